// SPDX-License-Identifier: MIT
#include "directory.h"

#include "bytes.h"
#include "failure.h"

#include <cstring>
#include <string>

namespace cfb {

namespace {

// Prefixes every error about one entry, so that each message names the entry by its index in the
// directory.
std::string EntryText(std::uint32_t id) { return "directory entry " + std::to_string(id); }

// A link passes when it is kNoStream or an index below count. ReadTree indexes the entry vector
// with these links without checking them again, so this check is what keeps its walk inside the
// vector.
void CheckLink(std::uint32_t link, std::uint32_t id, std::uint32_t count, const char* field)
{
    if (link != kNoStream && link >= count)
        throw CorruptFile(EntryText(id) + ": " + field + ": expected an entry below " + std::to_string(count) +
                          " or NOSTREAM, found " + std::to_string(link));
}

} // namespace

DirEntry ParseDirEntry(const std::uint8_t* p, std::uint32_t id, std::uint32_t count, std::uint16_t majorVersion)
{
    DirEntry e;
    // Only types 0, 1, 2 and 5 pass here. ReadTree later narrows which of them may stand where in
    // the tree.
    const std::uint8_t type = p[0x42];
    if (type != 0 && type != 1 && type != 2 && type != 5)
        throw CorruptFile(EntryText(id) + ": object type: expected 0, 1, 2 or 5, found " + std::to_string(type));
    e.type = static_cast<ObjectType>(type);
    if (e.type == ObjectType::Unallocated)
        return e; // free: nothing else in it matters

    // The length at 0x40 counts bytes and includes the terminating zero unit. For example, 10
    // means four characters, with the zero in bytes 8 and 9. Zero, odd values and anything beyond
    // the 64-byte name field are refused before any unit is read.
    const std::uint16_t nameBytes = Get16(p + 0x40);
    if (nameBytes < 2 || nameBytes > kNameFieldBytes || nameBytes % 2 != 0)
        throw CorruptFile(EntryText(id) + ": name length: expected an even number from 2 to 64, found " +
                          std::to_string(nameBytes));
    const int units = nameBytes / 2 - 1;
    if (Get16(p + 2 * units) != 0)
        throw CorruptFile(EntryText(id) + ": name: expected a terminating zero at unit " + std::to_string(units) +
                          ", found another character");
    // Only the units before the terminator become the name, so the stored zero never appears in
    // e.name.
    e.name.resize(units);
    for (int i = 0; i < units; ++i)
        e.name[i] = QChar(Get16(p + 2 * i));

    e.color = p[0x43] == 0 ? Color::Red : Color::Black; // the reader does not rely on colours
    e.left = Get32(p + 0x44);
    e.right = Get32(p + 0x48);
    e.child = Get32(p + 0x4C);
    // Free entries returned early, so their links are never checked. ReadTree refuses a free entry
    // by its type before it follows any of that entry's links.
    CheckLink(e.left, id, count, "left sibling");
    CheckLink(e.right, id, count, "right sibling");
    CheckLink(e.child, id, count, "child");
    // From 0x50 onward, fields are copied as stored. Only the size is then adjusted by version.
    std::memcpy(e.clsid.data(), p + 0x50, 16);
    e.stateBits = Get32(p + 0x60);
    e.created = Get64(p + 0x64);
    e.modified = Get64(p + 0x6C);
    e.start = Get32(p + 0x74);
    e.size = Get64(p + 0x78);
    if (majorVersion == 3)
        e.size &= 0xFFFFFFFFu; // writers of version 3 files may leave garbage in the high half
    return e;
}

void SerializeDirEntry(const DirEntry& e, std::uint8_t* p)
{
    // Zeroing first supplies the zero unit after the name, the padding of the name field, and
    // zeros in every byte not written below.
    std::memset(p, 0, kDirEntrySize);
    const int units = static_cast<int>(e.name.size());
    for (int i = 0; i < units && i < kMaxNameLength; ++i)
        Put16(p + 2 * i, e.name[i].unicode());
    // The length counts the terminator. "Root Entry" has ten units and is stored as 22.
    Put16(p + 0x40, static_cast<std::uint16_t>((units + 1) * 2));
    p[0x42] = static_cast<std::uint8_t>(e.type);
    p[0x43] = static_cast<std::uint8_t>(e.color);
    Put32(p + 0x44, e.left);
    Put32(p + 0x48, e.right);
    Put32(p + 0x4C, e.child);
    std::memcpy(p + 0x50, e.clsid.data(), 16);
    Put32(p + 0x60, e.stateBits);
    Put64(p + 0x64, e.created);
    Put64(p + 0x6C, e.modified);
    Put32(p + 0x74, e.start);
    Put64(p + 0x78, e.size);
}

// Writes an entry that reads back as free: every byte is zero except the three links, which hold
// kNoStream rather than index 0.
void SerializeFreeEntry(std::uint8_t* p)
{
    std::memset(p, 0, kDirEntrySize);
    Put32(p + 0x44, kNoStream);
    Put32(p + 0x48, kNoStream);
    Put32(p + 0x4C, kNoStream);
}

// Length decides first, so "B" sorts before "AA" because 1 < 2. Equal lengths are compared unit by
// unit after upper-casing: "abc" and "ABC" give 0, and "abc" against "ABD" gives -1 at the third
// unit.
int CompareNames(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].toUpper().unicode();
        const char16_t y = b[i].toUpper().unicode();
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

// Refuses empty names and names longer than kMaxNameLength units, as well as any name containing a
// NUL unit or one of the four separator characters.
bool IsValidName(QStringView name)
{
    if (name.isEmpty() || name.size() > kMaxNameLength)
        return false;
    for (QChar c : name)
        if (c == u'/' || c == u'\\' || c == u':' || c == u'!' || c.unicode() == 0)
            return false;
    return true;
}

std::vector<std::vector<std::uint32_t>> ReadTree(const std::vector<DirEntry>& entries)
{
    const auto count = static_cast<std::uint32_t>(entries.size());
    // Entry 0 must be the root. An empty vector is reported as if it had type 0.
    if (count == 0 || entries[0].type != ObjectType::Root)
        throw CorruptFile("directory entry 0: object type: expected 5 (root storage), found " +
                          std::to_string(count == 0 ? 0 : static_cast<int>(entries[0].type)));
    std::vector<std::vector<std::uint32_t>> children(count);
    // reached[0] is set in advance, so a sibling or child link back to entry 0 counts as a second
    // link and is refused.
    std::vector<bool> reached(count, false);
    reached[0] = true;
    // Holds the storages still to expand, taken last-in-first-out. The order does not matter,
    // because each result lands in children[parent].
    std::vector<std::uint32_t> storages{0};
    std::vector<std::uint32_t> stack;
    while (!storages.empty()) {
        const std::uint32_t parent = storages.back();
        storages.pop_back();
        auto& list = children[parent];
        std::uint32_t cur = entries[parent].child;
        // In-order walk of the sibling tree; every entry is pushed once at most.
        while (cur != kNoStream || !stack.empty()) {
            // Follows left links, pushing each entry after checking it for a repeat and for its
            // type. A cycle is therefore caught on its first repeat, and the walk ends after at
            // most count pushes.
            while (cur != kNoStream) {
                if (reached[cur])
                    throw CorruptFile(EntryText(cur) + ": expected to be linked once, found it linked again under " +
                                      EntryText(parent) + " (a loop or a shared entry)");
                const ObjectType type = entries[cur].type;
                if (type != ObjectType::Storage && type != ObjectType::Stream)
                    throw CorruptFile(EntryText(cur) + ": object type: expected 1 or 2 below " + EntryText(parent) +
                                      ", found " + std::to_string(static_cast<int>(type)));
                reached[cur] = true;
                stack.push_back(cur);
                cur = entries[cur].left;
            }
            // Pops the leftmost entry not yet listed. Appending here yields left subtree, then
            // node, then right subtree, which is the ascending order in which LinkSiblings links a
            // storage's children.
            cur = stack.back();
            stack.pop_back();
            list.push_back(cur);
            // Sub-storages are queued so that their own trees are walked later. Streams get no
            // children list of their own.
            if (entries[cur].type == ObjectType::Storage)
                storages.push_back(cur);
            cur = entries[cur].right;
        }
    }
    return children;
}

namespace {

std::uint32_t Build(std::span<const std::uint32_t> ids, int depth, int redDepth, std::vector<DirEntry>& entries)
{
    if (ids.empty())
        return kNoStream;
    // With mid = (size - 1) / 2, four ids give mid 1: one id goes to the left and two to the
    // right. The left half is therefore never larger than the right, and depth counts from 0 at
    // the subtree's root.
    const std::size_t mid = (ids.size() - 1) / 2;
    DirEntry& e = entries[ids[mid]];
    e.left = Build(ids.first(mid), depth + 1, redDepth, entries);
    e.right = Build(ids.subspan(mid + 1), depth + 1, redDepth, entries);
    e.color = depth == redDepth ? Color::Red : Color::Black;
    return ids[mid];
}

} // namespace

std::uint32_t LinkSiblings(std::span<const std::uint32_t> ids, std::vector<DirEntry>& entries)
{
    // Halving gives a tree whose empty links all lie at two neighbouring depths. All
    // nodes black but those on an incomplete last level, which are red: every path then
    // has the same number of black nodes and no red node has a red child.
    const std::size_t n = ids.size();
    // For n = 5, perfect trees of 1 and 3 nodes fit and 7 does not, so levels is 2. The tree is
    // not perfect, and its depth-2 nodes become red. With n = 3 the tree is perfect and every node
    // stays black. With n = 0, levels is 0, the tree counts as perfect, and Build returns
    // kNoStream.
    int levels = 0; // levels of a perfect tree with at most n nodes
    while ((std::size_t{1} << (levels + 1)) - 1 <= n)
        ++levels;
    const bool perfect = (std::size_t{1} << levels) - 1 == n;
    const int redDepth = perfect ? -1 : levels;
    return Build(ids, 0, redDepth, entries);
}

} // namespace cfb
