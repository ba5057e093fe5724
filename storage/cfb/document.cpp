// SPDX-License-Identifier: MIT
#include "document.h"

#include "allocationtable.h"
#include "bytes.h"
#include "failure.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>

#include <sys/stat.h>
#include <unistd.h>

namespace cfb {

// These overloads let a child set ordered by name be searched with a bare name (see Find) as well
// as with node ids. nodes must point at the document's node vector.
bool Document::NameOrder::operator()(NodeId a, NodeId b) const
{
    return CompareNames((*nodes)[a].name, (*nodes)[b].name) < 0;
}
bool Document::NameOrder::operator()(NodeId a, QStringView b) const { return CompareNames((*nodes)[a].name, b) < 0; }
bool Document::NameOrder::operator()(QStringView a, NodeId b) const { return CompareNames(a, (*nodes)[b].name) < 0; }

Document::Document() = default;
Document::~Document() = default;

// The root is the first node pushed. A document made this way has no sectors_ until something else
// gives it some, so Locate hands its streams empty chains.
std::unique_ptr<Document> Document::CreateEmpty(File file)
{
    std::unique_ptr<Document> doc(new Document);
    doc->file_ = std::move(file);
    Node root = doc->NewNode();
    root.name = QStringLiteral("Root Entry");
    root.type = ObjectType::Root;
    doc->nodes_.push_back(std::move(root));
    return doc;
}

// The order is required: ReadHeader supplies the sector shift and the DIFAT that OpenStructures
// needs, and ReadDirectory follows its chain through the FAT that OpenStructures builds.
std::unique_ptr<Document> Document::Load(File file)
{
    std::unique_ptr<Document> doc(new Document);
    doc->file_ = std::move(file);
    doc->ReadHeader();
    doc->OpenStructures();
    doc->ReadDirectory();
    return doc;
}

void Document::ReadHeader()
{
    std::uint8_t raw[kHeaderSize];
    // The size is checked before reading, so a short file is reported as a bad header rather than
    // failing in ReadAt.
    if (file_.Size() < kHeaderSize)
        throw CorruptFile("header: expected 512 bytes, found a file of " + std::to_string(file_.Size()),
                          Status::InvalidHeader);
    file_.ReadAt(0, raw, kHeaderSize);
    header_ = Header::Parse(raw);
}

// The mini FAT and mini stream are built lazily from fat_, so they are dropped whenever the FAT is
// rebuilt, as CutTail does after truncating.
void Document::OpenStructures()
{
    sectors_ = std::make_unique<SectorFile>(file_, header_.sectorShift);
    fat_ = std::make_unique<AllocationTable>(*sectors_, "FAT", ReadDifat(*sectors_, header_), sectors_->SectorCount());
    miniFat_.reset();
    miniStream_.reset();
}

void Document::ReadDirectory()
{
    const auto runs = FollowChainToEnd(*fat_, header_.firstDirSector, "directory chain");
    const std::uint32_t ss = sectors_->SectorSize();
    std::uint64_t units = 0;
    for (const Run& r : runs)
        units += r.count;
    // Entries per sector come from the sector size. For example, 512-byte sectors hold four
    // 128-byte entries, so three sectors give 12 entries. The total is capped at kMaxRegSid so
    // that every id fits in a 32-bit link.
    const std::uint64_t count64 = units * (ss / kDirEntrySize);
    if (count64 == 0)
        throw CorruptFile("directory chain: expected at least one sector, found none");
    if (count64 > kMaxRegSid)
        throw CorruptFile("directory chain: expected at most " + std::to_string(kMaxRegSid) + " entries, found " +
                          std::to_string(count64));
    // Each run is read as one contiguous block into its place in this buffer.
    std::vector<std::uint8_t> bytes(units * ss);
    std::uint64_t at = 0;
    for (const Run& r : runs) {
        sectors_->Read(r.first, 0, bytes.data() + at, static_cast<std::size_t>(r.count) * ss,
                       "directory sector " + std::to_string(r.first));
        at += static_cast<std::uint64_t>(r.count) * ss;
    }
    const auto count = static_cast<std::uint32_t>(count64);
    std::vector<DirEntry> entries(count);
    for (std::uint32_t i = 0; i < count; ++i)
        entries[i] = ParseDirEntry(bytes.data() + static_cast<std::size_t>(i) * kDirEntrySize, i, count,
                                   header_.majorVersion);
    // Releases the raw bytes before the node tree is built, since only the parsed entries are
    // needed from here on.
    bytes = {};
    const auto tree = ReadTree(entries);

    // Only streams and the root keep their size and start. The root's pair locates the mini
    // stream. A storage's stored size and start are ignored.
    auto makeNode = [&](const DirEntry& e, NodeId parent) {
        Node n = NewNode();
        n.name = e.name;
        n.type = e.type;
        n.parent = parent;
        n.clsid = e.clsid;
        n.stateBits = e.stateBits;
        n.created = e.created;
        n.modified = e.modified;
        if (e.type == ObjectType::Stream || e.type == ObjectType::Root) {
            n.size = e.size;
            n.start = e.start;
            n.fileSize = e.size;
        }
        nodes_.push_back(std::move(n));
        return static_cast<NodeId>(nodes_.size() - 1);
    };

    nodes_.clear();
    nodes_.reserve(count);
    makeNode(entries[0], kRootNode);
    // Expands storages breadth first. Node ids are therefore handed out level by level, and a
    // storage's children get consecutive ids.
    std::deque<std::pair<std::uint32_t, NodeId>> storages{{0u, kRootNode}};
    while (!storages.empty()) {
        const auto [entry, node] = storages.front();
        storages.pop_front();
        std::vector<NodeId> kids;
        kids.reserve(tree[entry].size());
        for (std::uint32_t c : tree[entry]) {
            const NodeId id = makeNode(entries[c], node);
            kids.push_back(id);
            if (entries[c].type == ObjectType::Storage)
                storages.emplace_back(c, id);
        }
        // Sorting is stable, so entries with equal names stay in tree order. The duplicate check
        // below then finds them as neighbours.
        auto less = [&](NodeId a, NodeId b) { return CompareNames(nodes_[a].name, nodes_[b].name) < 0; };
        // A file from a careless writer may have its tree out of order; lookups need order.
        if (!std::is_sorted(kids.begin(), kids.end(), less))
            std::stable_sort(kids.begin(), kids.end(), less);
        // After sorting, names that compare equal are adjacent. One pass over neighbours therefore
        // finds every duplicate, including names that differ only in case.
        for (std::size_t i = 1; i < kids.size(); ++i)
            if (CompareNames(nodes_[kids[i - 1]].name, nodes_[kids[i]].name) == 0)
                throw CorruptFile("directory: storage '" + Path(node).toStdString() +
                                  "': expected unique names, found '" + nodes_[kids[i]].name.toStdString() + "' twice");
        // Children are inserted in ascending order at the end, so each insertion lands where the
        // end hint points.
        auto& children = nodes_[node].children;
        for (NodeId k : kids)
            children.insert(children.end(), k);
    }
}

// Shortens a file that holds sectors nothing refers to. It does nothing for a document without
// sectors or without an open file.
void Document::CutTail()
{
    if (!sectors_ || !file_.IsOpen())
        return;
    const std::uint32_t shift = sectors_->SectorShift();
    const std::uint32_t per = sectors_->SectorSize() / 4;
    std::vector<std::uint32_t> difat;
    const std::vector<std::uint32_t> locations = ReadDifat(*sectors_, header_, &difat);
    // Starts from the sectors the FAT can describe. For example, two FAT sectors of 512 bytes
    // describe 2 × 128 = 256 sectors.
    std::uint64_t reach = static_cast<std::uint64_t>(locations.size()) * per;
    // Values above kMaxRegSect are markers, not sectors, so they never extend the reach.
    auto cover = [&](std::uint32_t sector) {
        if (sector <= kMaxRegSect)
            reach = std::max<std::uint64_t>(reach, std::uint64_t{sector} + 1);
    };
    for (std::uint32_t s : locations)
        cover(s);
    for (std::uint32_t s : difat)
        cover(s);
    // Sector s starts at (s + 1) << shift because the header occupies the first sector-sized slot.
    // A reach of 256 with 512-byte sectors therefore allows a file of 257 × 512 = 131,584 bytes.
    if (file_.Size() <= (reach + 1) << shift)
        return;
    // Only a file longer than its FAT gets this far. A careless writer may still point
    // past the FAT (a chain's last link, a start that is never followed); keep all that.
    cover(header_.firstDirSector);
    cover(header_.firstMiniFatSector);
    // Only the root and large streams start in the FAT's sectors. A small stream's start indexes
    // the mini stream and is left out.
    for (const Node& n : nodes_)
        if (n.type == ObjectType::Root || (n.type == ObjectType::Stream && n.size >= kMiniStreamCutoff))
            cover(n.start);
    std::vector<std::uint8_t> raw(sectors_->SectorSize());
    try {
        for (std::size_t k = 0; k < locations.size(); ++k) {
            sectors_->Read(locations[k], 0, raw.data(), raw.size(), "FAT sector " + std::to_string(k));
            // Every FAT value is covered, so a next-sector link pointing past the FAT's own range
            // still keeps that sector.
            for (std::uint32_t i = 0; i < per; ++i)
                cover(Get32(raw.data() + 4 * i));
        }
    } catch (const CorruptFile&) {
        return; // a FAT we cannot read whole: better a tail too many than a sector too few
    }
    const std::uint64_t end = (reach + 1) << shift;
    if (file_.Size() > end) {
        file_.CutBack(end);
        // The sector count changed with the file's length, so the sector file and FAT are built
        // again.
        OpenStructures();
    }
}

// Removed nodes keep their slots, so ids stay stable. Using a removed id or one never handed out
// throws Reverted.
Document::Node& Document::At(NodeId node)
{
    if (node >= nodes_.size() || !nodes_[node].alive)
        throw Misuse(Status::Reverted, "element " + std::to_string(node) + " no longer exists");
    return nodes_[node];
}

const Document::Node& Document::At(NodeId node) const { return const_cast<Document*>(this)->At(node); }

bool Document::IsAlive(NodeId node) const { return node < nodes_.size() && nodes_[node].alive; }

bool Document::IsStorage(NodeId node) const
{
    return IsAlive(node) && (nodes_[node].type == ObjectType::Storage || nodes_[node].type == ObjectType::Root);
}

bool Document::IsStream(NodeId node) const { return IsAlive(node) && nodes_[node].type == ObjectType::Stream; }

const QString& Document::Name(NodeId node) const { return At(node).name; }

NodeId Document::Parent(NodeId node) const { return At(node).parent; }

const Document::ChildSet& Document::Children(NodeId storage) const { return At(storage).children; }

std::optional<NodeId> Document::Find(NodeId storage, QStringView name) const
{
    const auto& kids = At(storage).children;
    const auto it = kids.find(name);
    if (it != kids.end())
        return *it;
    return std::nullopt;
}

// A node counts as inside itself, so IsInside(root, root) is true. A dead node on the way up makes
// At throw.
bool Document::IsInside(NodeId node, NodeId ancestor) const
{
    for (;;) {
        if (node == ancestor)
            return true;
        if (node == kRootNode)
            return false;
        node = At(node).parent;
    }
}

// Joins names with backslashes from just below the root. The root itself gives an empty string,
// and the walk stops at the first node that is no longer alive.
QString Document::Path(NodeId node) const
{
    QString path;
    while (IsAlive(node) && node != kRootNode) {
        path = path.isEmpty() ? nodes_[node].name : nodes_[node].name + u'\\' + path;
        node = nodes_[node].parent;
    }
    return path;
}

NodeId Document::Insert(NodeId parent, const QString& name, ObjectType type)
{
    if (!IsStorage(parent))
        throw Misuse(Status::InvalidFunction, "'" + Path(parent).toStdString() + "' is not a storage");
    if (!IsValidName(name))
        throw Misuse(Status::InvalidName, "'" + name.toStdString() +
                                              "' is no element name (1 to 31 characters, none of / \\ : ! U+0000)");
    if (Find(parent, name))
        throw Misuse(Status::FileAlreadyExists, "'" + name.toStdString() + "' exists already");
    Node n = NewNode();
    n.name = name;
    n.type = type;
    n.parent = parent;
    // A new stream starts with an empty in-memory buffer, so it never needs a chain in the file.
    if (type == ObjectType::Stream)
        n.data = std::make_unique<std::vector<char>>();
    const auto id = static_cast<NodeId>(nodes_.size());
    nodes_.push_back(std::move(n));
    // If the parent's set cannot take the child, the node just pushed is removed again, so ids and
    // slots stay in step. The parent is indexed after push_back because the push may move the
    // vector.
    try {
        nodes_[parent].children.insert(id);
    } catch (...) {
        nodes_.pop_back();
        throw;
    }
    changed_ = true;
    return id;
}

NodeId Document::CreateStorage(NodeId parent, const QString& name) { return Insert(parent, name, ObjectType::Storage); }

NodeId Document::CreateStream(NodeId parent, const QString& name) { return Insert(parent, name, ObjectType::Stream); }

void Document::Remove(NodeId node)
{
    if (node == kRootNode)
        throw Misuse(Status::InvalidFunction, "the root storage cannot be removed");
    Node& n = At(node);
    nodes_[n.parent].children.erase(node); // while its name still orders it
    // Clears the whole subtree without recursion. Each node's children are queued before that
    // node's set is cleared.
    std::vector<NodeId> pending{node};
    while (!pending.empty()) {
        Node& dead = nodes_[pending.back()];
        pending.pop_back();
        pending.insert(pending.end(), dead.children.begin(), dead.children.end());
        dead.alive = false;
        dead.children.clear();
        dead.data.reset();
        dead.spilled = false;
        dead.chain.reset();
        dead.name = QString();
    }
    changed_ = true;
}

// Rejects a recorded size larger than the bytes all sectors hold, before a chain of that length is
// followed.
void Document::CheckFits(std::uint64_t size, const std::string& what) const
{
    const std::uint64_t room = static_cast<std::uint64_t>(sectors_->SectorCount()) * sectors_->SectorSize();
    if (size > room)
        throw CorruptFile(what + ": size: expected at most the file's " + std::to_string(room) + " bytes, found " +
                          std::to_string(size));
}

const Chain& Document::MiniStream() const
{
    if (!miniStream_) {
        const Node& root = nodes_[kRootNode];
        const std::uint32_t ss = sectors_->SectorSize();
        CheckFits(root.size, "mini stream (root entry size)");
        // The number of sectors is rounded up. For example, a root size of 4,160 with 512-byte
        // sectors gives 9 sectors.
        const std::uint64_t sectors = (root.size + ss - 1) / ss;
        miniStream_ = std::make_unique<Chain>(FollowChain(*fat_, root.start, sectors, "mini stream"),
                                              sectors_->SectorShift());
    }
    return *miniStream_;
}

const AllocationTable& Document::MiniFat() const
{
    if (!miniFat_) {
        const auto runs = FollowChain(*fat_, header_.firstMiniFatSector, header_.numMiniFatSectors, "mini FAT chain");
        std::vector<std::uint32_t> locations;
        locations.reserve(header_.numMiniFatSectors);
        for (const Run& r : runs)
            for (std::uint32_t i = 0; i < r.count; ++i)
                locations.push_back(r.first + i);
        const std::uint64_t units = MiniStream().Bytes() / kMiniSectorSize;
        // Only mini sectors that both exist in the mini stream and lie within the root's size can
        // be addressed. The count is further capped at kMaxRegSect.
        const std::uint64_t limit = std::min<std::uint64_t>(units, (nodes_[kRootNode].size + kMiniSectorSize - 1) / kMiniSectorSize);
        miniFat_ = std::make_unique<AllocationTable>(*sectors_, "mini FAT", std::move(locations),
                                                     static_cast<std::uint32_t>(std::min<std::uint64_t>(limit, kMaxRegSect)));
    }
    return *miniFat_;
}

const Chain& Document::Locate(NodeId stream) const
{
    const Node& n = At(stream);
    if (n.chain)
        return *n.chain;
    const std::string what = "stream '" + Path(stream).toStdString() + "'";
    if (sectors_)
        CheckFits(n.size, what);
    // Empty streams and documents without sectors get an empty chain. Sizes below
    // kMiniStreamCutoff are located in mini sectors through the mini FAT, and larger ones in
    // sectors through the FAT.
    if (n.size == 0 || !sectors_) {
        n.chain = std::make_unique<Chain>();
    } else if (n.size < kMiniStreamCutoff) {
        const std::uint64_t units = (n.size + kMiniSectorSize - 1) / kMiniSectorSize;
        n.chain = std::make_unique<Chain>(FollowChain(MiniFat(), n.start, units, what), kMiniSectorShift);
    } else {
        const std::uint32_t ss = sectors_->SectorSize();
        auto runs = FollowChain(*fat_, n.start, (n.size + ss - 1) / ss, what);
        // The last byte must be inside the file, or reading would stop short later.
        const Run& last = runs.back();
        // Adds the bytes used in the last sector. For example, a size of 1,300 with 512-byte
        // sectors gives three sectors, and (1,300 - 1) % 512 + 1 = 276 bytes in the last one.
        const std::uint64_t end = sectors_->OffsetOf(last.first + last.count - 1) + (n.size - 1) % ss + 1;
        if (end > sectors_->FileSize())
            throw CorruptFile(what + ": expected its bytes to end by " + std::to_string(sectors_->FileSize()) +
                              ", found they end at " + std::to_string(end) + " (truncated)");
        n.chain = std::make_unique<Chain>(std::move(runs), sectors_->SectorShift());
    }
    return *n.chain;
}

void Document::Check(NodeId stream) const
{
    const Node& n = At(stream);
    if (n.type != ObjectType::Stream)
        throw Misuse(Status::InvalidFunction, "'" + Path(stream).toStdString() + "' is not a stream");
    // Follows the stream's chain now, so a broken chain is reported here rather than on a later
    // read. This is skipped when Pending holds.
    if (!n.Pending())
        Locate(stream);
}

std::uint64_t Document::Size(NodeId stream) const { return At(stream).size; }

std::size_t Document::Read(NodeId stream, std::uint64_t offset, void* out, std::size_t n) const
{
    const Node& node = At(stream);
    // The read is clamped to the stream's end. An offset at or past the size reads nothing.
    if (offset >= node.size || n == 0)
        return 0;
    const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(n, node.size - offset));
    auto* dst = static_cast<char*>(out);
    // Content lives in one of three places, tried in order: the memory buffer, a spill-file piece,
    // or the document's own sectors.
    if (node.data) {
        std::memcpy(dst, node.data->data() + offset, take);
        return take;
    }
    if (node.spilled) {
        spill_->ReadAt(node.spillAt + offset, dst, take);
        return take;
    }
    const Chain& chain = Locate(stream);
    if (node.size < kMiniStreamCutoff) {
        const Chain& mini = MiniStream();
        // Small streams take two steps. Their chain maps each piece to a unit of the mini stream,
        // and the mini stream's own chain maps that byte range to sectors of the file.
        chain.ForEachPiece(offset, take, [&](std::uint32_t unit, std::uint64_t within, std::uint64_t len) {
            mini.ForEachPiece(static_cast<std::uint64_t>(unit) * kMiniSectorSize + within, len,
                              [&](std::uint32_t sector, std::uint64_t w, std::uint64_t l) {
                                  sectors_->Read(sector, w, dst, l, "mini stream sector " + std::to_string(sector));
                                  dst += l;
                              });
        });
    } else {
        chain.ForEachPiece(offset, take, [&](std::uint32_t sector, std::uint64_t within, std::uint64_t len) {
            sectors_->Read(sector, within, dst, len, "stream sector " + std::to_string(sector));
            dst += len;
        });
    }
    return take;
}

void Document::Materialize(Node& node)
{
    if (node.data)
        return;
    auto data = std::make_unique<std::vector<char>>(node.size);
    // The id is recovered from the node's position, so node must be an element of nodes_. Read
    // runs before data is set, so it still uses the old source.
    const NodeId id = static_cast<NodeId>(&node - nodes_.data());
    Read(id, 0, data->data(), data->size());
    node.data = std::move(data);
    node.spilled = false;
    node.chain.reset();
}

void Document::Write(NodeId stream, std::uint64_t offset, const void* data, std::size_t n)
{
    Node& node = At(stream);
    if (node.type != ObjectType::Stream)
        throw Misuse(Status::InvalidFunction, "'" + Path(stream).toStdString() + "' is not a stream");
    // Writing may start at the end of the stream but not past it, so no hole is left. Like the
    // in-memory path, a write makes offset + n the new size and drops any bytes after it.
    if (offset > node.size || offset + n > 0xFFFFFFFFu)
        throw Misuse(Status::InvalidParameter, "a stream holds at most 4 GB - 1, in one piece");
    // Small streams and edits stay in memory; a large stream is written on in the spill
    // file, so memory stays bounded and nothing is copied as the stream grows.
    const bool small = !node.spilled && offset + n <= kInMemoryLimit && (node.data || node.size <= kInMemoryLimit);
    // Spill may give no file at all, in which case even a large write goes to memory.
    if (SpillFile* spill = small ? nullptr : Spill()) {
        WriteSpilled(node, stream, *spill, offset, data, n);
        return;
    }
    Materialize(node);
    node.data->resize(offset + n);
    if (n > 0)
        std::memcpy(node.data->data() + offset, data, n);
    node.size = offset + n;
    changed_ = true;
}

void Document::WriteSpilled(Node& node, NodeId stream, SpillFile& spill, std::uint64_t offset, const void* data,
                            std::size_t n)
{
    std::uint64_t start = node.spillAt;
    // The fast path appends in place. It applies only when the stream already lives in the spill
    // file, the write starts at its end, and its piece is the spill file's last one.
    if (!(node.spilled && offset == node.size && spill.IsLast(start))) {
        // A new piece holding the stream's bytes before `offset`, copied a block at a time.
        start = spill.Begin();
        try {
            // Copies at most 1 MiB at a time. Read still sees the old content, because Replace
            // runs only after the copy.
            std::vector<char> block(static_cast<std::size_t>(std::min<std::uint64_t>(offset, 1 << 20)));
            for (std::uint64_t at = 0; at < offset;) {
                const std::size_t got = Read(stream, at, block.data(), std::min<std::uint64_t>(block.size(), offset - at));
                if (got == 0)
                    throw Failure(Status::ReadFault, "stream '" + Path(stream).toStdString() + "' ended early");
                spill.Extend(start, at, block.data(), got);
                at += got;
            }
            spill.Extend(start, offset, data, n);
        } catch (...) {
            // On any failure the partial piece is dropped and the node keeps its old content.
            spill.DropLast(start);
            throw;
        }
        Replace(node, offset + n, start);
        return;
    }
    spill.Extend(start, offset, data, n);
    node.size = offset + n;
    changed_ = true;
}

void Document::SetContent(NodeId stream, std::vector<char> content)
{
    Node& node = At(stream);
    if (node.type != ObjectType::Stream)
        throw Misuse(Status::InvalidFunction, "'" + Path(stream).toStdString() + "' is not a stream");
    if (content.size() > 0xFFFFFFFFu)
        throw Misuse(Status::InvalidParameter, "a stream holds at most 4 GB - 1");
    node.size = content.size();
    node.data = std::make_unique<std::vector<char>>(std::move(content));
    node.spilled = false;
    node.chain.reset();
    changed_ = true;
}

SpillFile* Document::Spill()
{
    // Beside the document, so that its pieces can become the saved file; tried once only,
    // as a directory that has no room for it will not have it a moment later either.
    if (!spill_ && !spillTried_ && file_.IsOpen()) {
        spillTried_ = true;
        const auto slash = file_.path().rfind('/');
        // "a.cfb" gives ".", "/a.cfb" gives "/", and "/x/a.cfb" gives "/x".
        const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : file_.path().substr(0, slash);
        // Laid out as the saved file will be: a version 4 file keeps its 4,096-byte sectors.
        const std::uint32_t sector = header_.majorVersion == 4 ? 1u << kSectorShiftV4 : 1u << kSectorShiftV3;
        spill_ = SpillFile::Create(dir, sector, sector);
    }
    return spill_.get();
}

// Points the node at a spill piece and drops its memory buffer and cached chain, so every later
// read goes to the spill file.
void Document::Replace(Node& node, std::uint64_t size, std::uint64_t spillAt)
{
    node.size = size;
    node.data.reset();
    node.spilled = true;
    node.spillAt = spillAt;
    node.chain.reset();
    changed_ = true;
}

void Document::SetContent(NodeId stream, const void* data, std::size_t n)
{
    Node& node = At(stream);
    if (node.type != ObjectType::Stream)
        throw Misuse(Status::InvalidFunction, "'" + Path(stream).toStdString() + "' is not a stream");
    if (n > 0xFFFFFFFFu)
        throw Misuse(Status::InvalidParameter, "a stream holds at most 4 GB - 1");
    // Small streams go to the mini stream, through memory anyway.
    SpillFile* spill = n >= kMiniStreamCutoff ? Spill() : nullptr;
    if (!spill) {
        const auto* p = static_cast<const char*>(data);
        SetContent(stream, std::vector<char>(p, p + n));
        return;
    }
    Replace(node, n, spill->Append(data, n));
}

void Document::SetContentFromFile(NodeId stream, int fd)
{
    Node& node = At(stream);
    if (node.type != ObjectType::Stream)
        throw Misuse(Status::InvalidFunction, "'" + Path(stream).toStdString() + "' is not a stream");
    struct stat st {};
    // Only a regular file whose stat size is below kMiniStreamCutoff is read straight into memory.
    // Pipes and large files go through the spill file, and at most 0xFFFFFFFF bytes are copied.
    const bool small = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size < kMiniStreamCutoff;
    if (SpillFile* spill = small ? nullptr : Spill()) {
        std::uint64_t copied = 0;
        const std::uint64_t at = spill->AppendFrom(fd, 0xFFFFFFFFu, copied);
        if (copied >= kMiniStreamCutoff) {
            Replace(node, copied, at);
            return;
        }
        // Small after all (the file shrank, or is no regular file): the mini stream's.
        std::vector<char> content(static_cast<std::size_t>(copied));
        // The copy turned out small, so the bytes are moved into memory and the piece is dropped.
        spill->ReadAt(at, content.data(), content.size());
        spill->DropLast(at);
        SetContent(stream, std::move(content));
        return;
    }
    std::vector<char> content;
    char chunk[65536];
    for (;;) {
        // Reads are retried when interrupted. Other errors throw, and a read of 0 bytes ends the
        // copy.
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ThrowIo(errno, false, "reading a file into a stream");
        }
        if (got == 0)
            break;
        if (content.size() + static_cast<std::size_t>(got) > 0xFFFFFFFFu)
            throw Misuse(Status::InvalidParameter, "a stream holds at most 4 GB - 1");
        content.insert(content.end(), chunk, chunk + got);
    }
    SetContent(stream, std::move(content));
}

} // namespace cfb
