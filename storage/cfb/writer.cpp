// SPDX-License-Identifier: MIT
// Writing a document as a version 3 file (512-byte sectors), or as a version 4 file
// (4,096-byte sectors) where it was one or where version 3's 2 GB would not hold it. Everything is laid out
// first, then written front to back in one pass: stream data, the mini stream, the mini
// FAT, the directory, the FAT and the DIFAT, and last the header. Each structure is one
// contiguous run of sectors, so the file holds no free space.
//
// Saved in place, the spill file becomes the new file: the streams it holds stay where
// they are, at the front, and only the rest is written after them. That is done only
// while the spill file holds nothing but live streams, so the rule above still holds.

#include "document.h"

#include "bytes.h"
#include "failure.h"

#include <algorithm>
#include <cstring>
#include <deque>

#include <sys/stat.h>

namespace cfb {

namespace {

// Version 3 files are limited to 2 GB; peers reject larger ones.
constexpr std::uint64_t kVersion3Limit = std::uint64_t{1} << 31;

std::uint64_t DivUp(std::uint64_t a, std::uint64_t b) { return (a + b - 1) / b; }

void LinkRun(std::vector<std::uint32_t>& table, std::uint32_t first, std::uint32_t count)
{
    for (std::uint32_t i = 0; i < count; ++i)
        table[first + i] = i + 1 < count ? first + i + 1 : kEndOfChain;
}

void WriteLinks(OutputFile& out, const std::vector<std::uint32_t>& links, std::uint32_t kLinksPerSector)
{
    // A sector at a time: no second copy of a large table.
    std::uint8_t raw[1u << kSectorShiftV4];
    for (std::size_t i = 0; i < links.size();) {
        std::size_t k = 0;
        for (; k < kLinksPerSector && i < links.size(); ++k, ++i)
            Put32(raw + 4 * k, links[i]);
        out.Write(raw, 4 * k);
    }
}

} // namespace

void Document::CopyContent(NodeId stream, OutputFile& out, std::vector<char>& buffer) const
{
    const Node& n = nodes_[stream];
    if (n.data) {
        out.Write(n.data->data(), n.data->size());
        return;
    }
    if (n.spilled) {
        out.CopyFrom(spill_->fd(), n.spillAt, n.size);
        return;
    }
    for (std::uint64_t at = 0; at < n.size;) {
        const std::size_t got = Read(stream, at, buffer.data(), buffer.size());
        out.Write(buffer.data(), got);
        at += got;
    }
}

std::vector<DirEntry> Document::BuildEntries(const std::vector<NodeId>& order, const std::vector<std::uint32_t>& entryOf,
                                             const std::vector<Placement>& placed, std::uint64_t miniBytes) const
{
    // The directory, with a balanced red-black tree in every storage.
    std::vector<DirEntry> entries(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        const Node& n = nodes_[order[i]];
        DirEntry& e = entries[i];
        e.name = n.name;
        e.type = n.type;
        e.clsid = n.clsid;
        e.stateBits = n.stateBits;
        e.created = n.created;
        e.modified = n.modified;
        e.start = n.type == ObjectType::Stream ? kEndOfChain : 0;
        e.size = n.type == ObjectType::Stream ? n.size : 0;
    }
    for (const Placement& p : placed)
        entries[entryOf[p.node]].start = p.start;
    entries[0].size = miniBytes;
    std::vector<std::uint32_t> ids;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const Node& n = nodes_[order[i]];
        if (n.type == ObjectType::Stream)
            continue;
        ids.clear();
        for (NodeId c : n.children)
            ids.push_back(entryOf[c]);
        entries[i].child = LinkSiblings(ids, entries);
    }
    entries[0].color = Color::Black;
    return entries;
}

std::vector<NodeId> Document::EntryOrder(std::vector<std::uint32_t>& entryOf) const
{
    std::vector<NodeId> order{kRootNode};
    for (std::size_t i = 0; i < order.size(); ++i)
        for (NodeId c : nodes_[order[i]].children)
            order.push_back(c);
    if (order.size() > kMaxRegSid)
        throw Misuse(Status::DocfileTooLarge, "too many elements for one document");
    entryOf.assign(nodes_.size(), kNoStream);
    for (std::size_t i = 0; i < order.size(); ++i)
        entryOf[order[i]] = static_cast<std::uint32_t>(i);
    return order;
}

std::uint32_t Document::SectorShiftForSave() const
{
    if (header_.majorVersion == 4 || (spill_ && spill_->Alignment() == (1u << kSectorShiftV4)))
        return kSectorShiftV4;
    // An estimate from above of the version 3 file: every stream padded to a sector and
    // the allocation tables for all of it.
    std::uint64_t bytes = kHeaderSize;
    for (const Node& n : nodes_)
        if (n.alive)
            bytes += kDirEntrySize + (n.type == ObjectType::Stream ? DivUp(n.size, 512) * 512 : 0);
    bytes += bytes / 64 + 4 * 512;
    return bytes < kVersion3Limit ? kSectorShiftV3 : kSectorShiftV4;
}

void Document::WriteFile(OutputFile& out, std::vector<Placement>& placed, bool inPlace, std::uint32_t kShift) const
{
    const std::uint32_t kSector = 1u << kShift;
    const std::uint32_t kLinksPerSector = kSector / 4;
    const bool v4 = kShift == kSectorShiftV4;
    std::vector<std::uint32_t> entryOf;
    const std::vector<NodeId> order = EntryOrder(entryOf);

    std::vector<NodeId> big, small;
    std::uint64_t bigSectors = 0, miniUnits = 0;
    const std::uint64_t spilledSectors = inPlace ? (spill_->End() - kSector) / kSector : 0;
    for (NodeId id : order) {
        const Node& n = nodes_[id];
        if (n.type != ObjectType::Stream || n.size == 0)
            continue;
        if (!n.Pending())
            Locate(id); // a damaged stream fails the save before anything is replaced
        if (n.size >= kMiniStreamCutoff) {
            big.push_back(id);
            if (!(inPlace && n.spilled))
                bigSectors += DivUp(n.size, kSector);
        } else {
            small.push_back(id);
            miniUnits += DivUp(n.size, kMiniSectorSize);
        }
    }
    const std::uint64_t miniStreamSectors = DivUp(miniUnits * kMiniSectorSize, kSector);
    const std::uint64_t miniFatSectors = DivUp(miniUnits, kLinksPerSector);
    const std::uint64_t dirSectors = DivUp(order.size(), kSector / kDirEntrySize);
    const std::uint64_t dataSectors = spilledSectors + bigSectors + miniStreamSectors + miniFatSectors + dirSectors;
    std::uint64_t fatSectors = DivUp(dataSectors, kLinksPerSector);
    std::uint64_t difatSectors = 0;
    for (;;) {
        difatSectors = fatSectors > kHeaderDifatEntries ? DivUp(fatSectors - kHeaderDifatEntries, kLinksPerSector - 1) : 0;
        if (fatSectors * kLinksPerSector >= dataSectors + fatSectors + difatSectors)
            break;
        ++fatSectors;
    }
    const std::uint64_t total = dataSectors + fatSectors + difatSectors;
    if (total >= kMaxRegSect || (!v4 && kHeaderSize + total * kSector >= kVersion3Limit))
        throw Misuse(Status::DocfileTooLarge, std::string("the document is too large for a version ") + (v4 ? "4" : "3") +
                                                  " file");

    // Where everything goes.
    auto next = static_cast<std::uint32_t>(spilledSectors);
    auto take = [&](std::uint64_t n) {
        const std::uint32_t first = next;
        next += static_cast<std::uint32_t>(n);
        return first;
    };
    std::vector<std::uint32_t> fat(fatSectors * kLinksPerSector, kFreeSect);
    std::vector<std::uint32_t> miniFat(miniFatSectors * kLinksPerSector, kFreeSect);
    placed.clear();
    for (NodeId id : big) {
        const auto n = static_cast<std::uint32_t>(DivUp(nodes_[id].size, kSector));
        const std::uint32_t first = inPlace && nodes_[id].spilled
                                        ? static_cast<std::uint32_t>((nodes_[id].spillAt - kSector) / kSector)
                                        : take(n);
        LinkRun(fat, first, n);
        placed.push_back({id, first});
    }
    std::uint32_t miniNext = 0;
    for (NodeId id : small) {
        const auto n = static_cast<std::uint32_t>(DivUp(nodes_[id].size, kMiniSectorSize));
        LinkRun(miniFat, miniNext, n);
        placed.push_back({id, miniNext});
        miniNext += n;
    }
    const std::uint32_t miniStreamStart = take(miniStreamSectors);
    LinkRun(fat, miniStreamStart, static_cast<std::uint32_t>(miniStreamSectors));
    const std::uint32_t miniFatStart = take(miniFatSectors);
    LinkRun(fat, miniFatStart, static_cast<std::uint32_t>(miniFatSectors));
    const std::uint32_t dirStart = take(dirSectors);
    LinkRun(fat, dirStart, static_cast<std::uint32_t>(dirSectors));
    const std::uint32_t fatStart = take(fatSectors);
    for (std::uint32_t i = 0; i < fatSectors; ++i)
        fat[fatStart + i] = kFatSect;
    const std::uint32_t difatStart = take(difatSectors);
    for (std::uint32_t i = 0; i < difatSectors; ++i)
        fat[difatStart + i] = kDifSect;
    placed.push_back({kRootNode, miniStreamSectors ? miniStreamStart : kEndOfChain});

    std::vector<DirEntry> entries = BuildEntries(order, entryOf, placed, miniUnits * kMiniSectorSize);

    // Out it goes, front to back (in place, after what is there).
    if (!inPlace)
        out.WriteZeros(kSector); // the header, padded to a sector in version 4
    // Big enough for the largest stream that comes from the file, at most 1 MB.
    std::uint64_t largest = 0;
    for (NodeId id : order)
        if (nodes_[id].type == ObjectType::Stream && !nodes_[id].Pending())
            largest = std::max(largest, nodes_[id].size);
    std::vector<char> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(largest, 1 << 20)));
    for (NodeId id : big) {
        if (inPlace && nodes_[id].spilled)
            continue;
        CopyContent(id, out, buffer);
        out.WriteZeros((kSector - nodes_[id].size % kSector) % kSector);
    }
    for (NodeId id : small) {
        CopyContent(id, out, buffer);
        out.WriteZeros((kMiniSectorSize - nodes_[id].size % kMiniSectorSize) % kMiniSectorSize);
    }
    out.WriteZeros(miniStreamSectors * kSector - miniUnits * kMiniSectorSize);
    WriteLinks(out, miniFat, kLinksPerSector);
    std::vector<std::uint8_t> raw(dirSectors * kSector);
    for (std::size_t i = 0; i < dirSectors * (kSector / kDirEntrySize); ++i) {
        if (i < entries.size())
            SerializeDirEntry(entries[i], raw.data() + i * kDirEntrySize);
        else
            SerializeFreeEntry(raw.data() + i * kDirEntrySize);
    }
    out.Write(raw.data(), raw.size());
    WriteLinks(out, fat, kLinksPerSector);
    std::vector<std::uint32_t> difat(difatSectors * kLinksPerSector, kFreeSect);
    for (std::uint64_t f = kHeaderDifatEntries; f < fatSectors; ++f) {
        const std::uint64_t k = f - kHeaderDifatEntries;
        difat[(k / (kLinksPerSector - 1)) * kLinksPerSector + k % (kLinksPerSector - 1)] =
            fatStart + static_cast<std::uint32_t>(f);
    }
    for (std::uint32_t d = 0; d < difatSectors; ++d)
        difat[d * kLinksPerSector + kLinksPerSector - 1] = d + 1 < difatSectors ? difatStart + d + 1 : kEndOfChain;
    WriteLinks(out, difat, kLinksPerSector);

    if (out.Position() != kSector + total * kSector)
        throw Failure(Status::WriteFault, "the new file came out at " + std::to_string(out.Position()) +
                                              " bytes instead of " + std::to_string(kSector + total * kSector));

    Header h;
    h.minorVersion = kMinorVersion;
    h.majorVersion = v4 ? 4 : 3;
    h.sectorShift = static_cast<std::uint16_t>(kShift);
    h.numDirSectors = v4 ? static_cast<std::uint32_t>(dirSectors) : 0;
    h.miniSectorShift = kMiniSectorShift;
    h.numFatSectors = static_cast<std::uint32_t>(fatSectors);
    h.firstDirSector = dirStart;
    h.miniStreamCutoff = kMiniStreamCutoff;
    h.firstMiniFatSector = miniFatSectors ? miniFatStart : kEndOfChain;
    h.numMiniFatSectors = static_cast<std::uint32_t>(miniFatSectors);
    h.firstDifatSector = difatSectors ? difatStart : kEndOfChain;
    h.numDifatSectors = static_cast<std::uint32_t>(difatSectors);
    h.difat.fill(kFreeSect);
    for (std::uint32_t i = 0; i < fatSectors && i < kHeaderDifatEntries; ++i)
        h.difat[i] = fatStart + i;
    std::uint8_t header[kHeaderSize];
    h.Serialize(header);
    out.Flush();
    out.WriteAt(0, header, sizeof header);
}

bool Document::CanSaveInPlace(const std::string& target, std::uint32_t shift) const
{
    const std::uint32_t sector = 1u << shift;
    if (!spill_ || !spill_->Reusable() || spill_->Alignment() != sector)
        return false;
    // Nothing but live streams, big ones, back to back.
    std::uint64_t live = sector;
    for (const Node& n : nodes_) {
        if (!n.alive || !n.spilled)
            continue;
        if (n.size < kMiniStreamCutoff)
            return false;
        live += DivUp(n.size, sector) * sector;
    }
    if (live != spill_->End())
        return false;
    // Linked into the target's directory, which must be on the same file system.
    const auto slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    struct stat mine {}, there {};
    return ::fstat(spill_->fd(), &mine) == 0 && ::stat(dir.c_str(), &there) == 0 && mine.st_dev == there.st_dev;
}

void Document::SaveTo(const std::string& target, unsigned mode, bool rebind)
{
    std::vector<Placement> placed;
    const std::uint32_t shift = SectorShiftForSave();
    if (rebind && CanSaveInPlace(target, shift)) {
        File file;
        try {
            file = ReplaceFileFrom(spill_->fd(), spill_->End(), target, mode,
                                   [&](OutputFile& out) { WriteFile(out, placed, true, shift); });
        } catch (...) {
            // Named already (only the directory's flush failed): it is the target now and
            // must not be written again; its contents stay readable for the next save.
            struct stat st {};
            if (::fstat(spill_->fd(), &st) != 0 || st.st_nlink > 0)
                spill_->Retire();
            throw;
        }
        spill_->Release(); // the document's file now
        Rebind(std::move(file), placed);
        return;
    }
    File file = ReplaceFile(target, mode, rebind, [&](OutputFile& out) { WriteFile(out, placed, false, shift); });
    if (rebind)
        Rebind(std::move(file), placed);
}

void Document::Rebind(File file, const std::vector<Placement>& placed)
{
    // The old file goes (and its lock with it) only now that the new one holds everything;
    // the new one was flushed before its rename.
    StopFlushing();
    file_ = std::move(file);
    presentFat_.clear();
    for (Node& n : nodes_) {
        n.data.reset();
        n.spilled = false;
        n.chain.reset();
    }
    spill_.reset(); // its contents are in the new file now
    spillTried_ = false;
    for (const Placement& p : placed)
        nodes_[p.node].start = p.start;
    for (Node& n : nodes_) {
        if (!n.alive)
            n.start = kEndOfChain; // nothing of it is in the new file
        n.fileSize = n.alive ? n.size : 0;
    }
    ReadHeader();
    OpenStructures();
    Node& root = nodes_[kRootNode];
    root.size = 0;
    for (const Node& n : nodes_)
        if (n.alive && n.type == ObjectType::Stream && n.size > 0 && n.size < kMiniStreamCutoff)
            root.size += DivUp(n.size, kMiniSectorSize) * kMiniSectorSize;
    changed_ = false;
}

} // namespace cfb
