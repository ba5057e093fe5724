// SPDX-License-Identifier: MIT
// Direct mode: pending changes written into the document's own file in place. Nothing
// that a state the disk may hold uses is overwritten: new contents, the mini stream, the
// mini FAT, the directory and the FAT go to sectors that the present FAT marks free and
// that no older state still on its way to the disk uses, or after the file's end. Then
// the header, the commit point, goes to the flusher, which writes it over the old one
// once everything under it is on the disk (see Flusher). A killed process or a power cut
// leaves the one state or another whole one; the sectors that a state stopped using are
// free for later changes once that state's header is on the disk.
#include "allocationtable.h"
#include "bytes.h"
#include "document.h"
#include "failure.h"

#include <algorithm>
#include <cstring>

namespace cfb {

namespace {

std::uint64_t DivUp(std::uint64_t a, std::uint64_t b) { return (a + b - 1) / b; }

// Sectors for the new state: first those the present state leaves free and no state
// on its way to the disk uses, then new ones. Without `reuse` only new ones.
class SectorAllocator {
public:
    SectorAllocator(const std::vector<std::uint32_t>& present, const std::vector<bool>& blocked,
                    std::uint32_t fileSectors, bool reuse)
        : present_(present), blocked_(blocked), fileSectors_(fileSectors), scan_(reuse ? 0 : fileSectors),
          end_(fileSectors)
    {
    }
    bool Usable(std::uint32_t s) const
    {
        return s < present_.size() && present_[s] == kFreeSect && !(s < blocked_.size() && blocked_[s]);
    }
    std::uint32_t Take()
    {
        while (scan_ < fileSectors_ && !Usable(scan_))
            ++scan_;
        if (scan_ < fileSectors_)
            return scan_++;
        if (end_ >= kMaxRegSect - 1)
            throw Misuse(Status::DocfileTooLarge, "the document is too large for its file's version");
        return end_++;
    }
    std::vector<std::uint32_t> Take(std::uint64_t n)
    {
        std::vector<std::uint32_t> out;
        out.reserve(static_cast<std::size_t>(n));
        for (std::uint64_t i = 0; i < n; ++i)
            out.push_back(Take());
        return out;
    }
    std::uint32_t End() const { return end_; } // every sector in use lies below it

private:
    const std::vector<std::uint32_t>& present_;
    const std::vector<bool>& blocked_;
    std::uint32_t fileSectors_;
    std::uint32_t scan_;
    std::uint32_t end_;
};

// Calls f(sector) for the sectors of a chain in `table`, at most `count` of them, as the
// reader follows it: by count, so a chain may end without ENDOFCHAIN; stops at anything
// that is no link.
template <class F>
void Walk(const std::vector<std::uint32_t>& table, std::uint32_t at, std::uint64_t count, F&& f)
{
    count = std::min<std::uint64_t>(count, table.size());
    for (std::uint64_t i = 0; i < count && at < table.size(); ++i) {
        if (!f(at))
            return;
        at = table[at];
    }
}

void Link(std::vector<std::uint32_t>& table, const std::vector<std::uint32_t>& chain)
{
    for (std::size_t i = 0; i < chain.size(); ++i)
        table[chain[i]] = i + 1 < chain.size() ? chain[i + 1] : kEndOfChain;
}

} // namespace

std::vector<std::uint32_t> Document::PresentFat(std::vector<std::uint32_t>& locations)
{
    const std::uint32_t per = sectors_->SectorSize() / 4;
    std::vector<std::uint32_t> difat;
    locations = ReadDifat(*sectors_, header_, &difat);
    std::vector<std::uint32_t> present(locations.size() * per);
    std::vector<std::uint8_t> raw(sectors_->SectorSize());
    for (std::size_t k = 0; k < locations.size(); ++k) {
        sectors_->Read(locations[k], 0, raw.data(), raw.size(), "FAT sector " + std::to_string(k));
        for (std::uint32_t i = 0; i < per; ++i)
            present[k * per + i] = Get32(raw.data() + 4 * i);
    }
    // A careless writer may not mark its tables in the FAT; they are in use all the same.
    for (std::uint32_t s : locations)
        if (s < present.size())
            present[s] = kFatSect;
    for (std::uint32_t s : difat)
        if (s < present.size())
            present[s] = kDifSect;
    // Nor need the last sector of a chain, which the reader reaches by the chain's size,
    // be marked: every sector the present state reads is in use.
    const std::uint32_t sector = sectors_->SectorSize();
    auto hold = [&](std::uint32_t s) {
        if (present[s] == kFreeSect)
            present[s] = kEndOfChain;
        return true;
    };
    Walk(present, header_.firstDirSector, present.size(), hold);
    Walk(present, header_.firstMiniFatSector, header_.numMiniFatSectors, hold);
    Walk(present, nodes_[kRootNode].start, (nodes_[kRootNode].size + sector - 1) / sector, hold);
    for (const Node& n : nodes_)
        if (n.type == ObjectType::Stream && n.fileSize >= kMiniStreamCutoff)
            Walk(present, n.start, (n.fileSize + sector - 1) / sector, hold);
    return present;
}

void Document::Unblock(std::uint64_t durable)
{
    while (!freed_.empty() && freed_.front().first <= durable) {
        for (std::uint32_t s : freed_.front().second)
            blocked_[s] = false;
        blockedCount_ -= freed_.front().second.size();
        freed_.pop_front();
    }
}

void Document::StopFlushing()
{
    // Whatever the old file's last flush did: the document leaves it now.
    if (flusher_) {
        try {
            flusher_->WaitAll();
        } catch (const Failure&) {
        }
        flusher_.reset();
    }
    state_ = Flusher::kOpened;
    presentFat_.clear();
    presentFatLoc_.clear();
    blocked_.clear();
    freed_.clear();
    blockedCount_ = 0;
}

bool Document::CommitInPlace()
{
    if (!sectors_ || !file_.IsOpen() || SectorShiftForSave() != sectors_->SectorShift())
        return false;
    const std::uint32_t shift = sectors_->SectorShift();
    const std::uint32_t sector = 1u << shift;
    const std::uint32_t per = sector / 4;

    std::vector<std::uint32_t> entryOf;
    const std::vector<NodeId> order = EntryOrder(entryOf);
    for (NodeId id : order)
        if (nodes_[id].type == ObjectType::Stream && nodes_[id].size > 0 && nodes_[id].size < kMiniStreamCutoff &&
            !nodes_[id].Pending())
            Locate(id); // a damaged stream that must move fails before anything is written

    if (!flusher_)
        flusher_ = std::make_unique<Flusher>(file_, !testing::FlushEveryChange());
    flusher_->Pace();
    std::uint64_t durable = flusher_->Durable();
    Unblock(durable);
    const std::uint64_t fileSize = file_.Size();
    // Sectors kept for states on their way to the disk make the file grow; past a limit
    // the change waits for the disk instead.
    if (blockedCount_ > std::max<std::uint64_t>((std::uint64_t{1} << 20) >> shift, fileSize / sector / 8)) {
        flusher_->WaitAll();
        durable = flusher_->Durable();
        Unblock(durable);
    }

    // The present FAT, whole: the one the last change wrote, or the file's.
    std::vector<std::uint32_t> present = std::move(presentFat_);
    presentFat_.clear();
    if (present.empty())
        present = PresentFat(presentFatLoc_);
    const auto fileSectors =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(fileSize > sector ? DivUp(fileSize - sector, sector) : 0, kMaxRegSect));

    // What the new state no longer uses: the old tables, and the chains of contents that
    // were replaced or removed.
    std::vector<std::uint32_t> fat = present;
    // A chain as far as its size reaches, never into what another chain already gave up.
    auto release = [&](std::uint32_t at, std::uint64_t count) {
        Walk(present, at, count, [&](std::uint32_t s) {
            if (fat[s] == kFreeSect || fat[s] == kFatSect || fat[s] == kDifSect)
                return false;
            fat[s] = kFreeSect;
            return true;
        });
    };
    release(header_.firstDirSector, present.size());
    release(header_.firstMiniFatSector, header_.numMiniFatSectors);
    release(nodes_[kRootNode].start, DivUp(nodes_[kRootNode].size, sector));
    for (const Node& n : nodes_)
        if (n.type == ObjectType::Stream && n.fileSize >= kMiniStreamCutoff && (!n.alive || n.Pending()))
            release(n.start, DivUp(n.fileSize, sector));
    for (std::uint32_t& v : fat)
        if (v == kFatSect || v == kDifSect)
            v = kFreeSect;

    // The state the file was opened in may still be on its way to the disk, with an older
    // one there now (left by a killed process): until it is there for sure, whatever
    // the file holds may be in use.
    SectorAllocator alloc(present, blocked_, fileSectors, durable >= Flusher::kOpened);
    std::vector<Placement> placed;
    std::vector<char> buffer;
    // Writes `bytes` (or, without them, stream `id`) into `chain`, a run of neighbours at
    // a time, each sector whole.
    auto put = [&](const std::vector<std::uint32_t>& chain, const char* bytes, NodeId id, std::uint64_t size) {
        constexpr std::size_t kPiece = 1 << 20;
        std::uint64_t at = 0;
        for (std::size_t i = 0; i < chain.size();) {
            std::size_t k = 1;
            while (i + k < chain.size() && chain[i + k] == chain[i] + k && k * sector < kPiece)
                ++k;
            const std::size_t runBytes = k * sector;
            buffer.assign(runBytes, '\0');
            const auto take = static_cast<std::size_t>(std::min<std::uint64_t>(runBytes, size - std::min(size, at)));
            if (bytes)
                std::memcpy(buffer.data(), bytes + at, take);
            else if (take > 0 && Read(id, at, buffer.data(), take) != take)
                throw Failure(Status::ReadFault, "stream '" + Path(id).toStdString() + "' ended early");
            file_.WriteAt(sectors_->OffsetOf(chain[i]), buffer.data(), runBytes);
            at += runBytes;
            i += k;
        }
    };

    std::vector<std::uint32_t> fatChain;
    try {
        // Big streams: new contents to new sectors; the others keep theirs.
        std::vector<NodeId> small;
        std::uint64_t miniUnits = 0;
        for (NodeId id : order) {
            const Node& n = nodes_[id];
            if (n.type != ObjectType::Stream || n.size == 0)
                continue;
            if (n.size < kMiniStreamCutoff) {
                small.push_back(id);
                miniUnits += DivUp(n.size, kMiniSectorSize);
            } else if (!n.Pending()) {
                placed.push_back({id, n.start});
            } else {
                const auto chain = alloc.Take(DivUp(n.size, sector));
                if (fat.size() < alloc.End())
                    fat.resize(DivUp(alloc.End(), per) * per, kFreeSect);
                Link(fat, chain);
                put(chain, nullptr, id, n.size);
                placed.push_back({id, chain.front()});
            }
        }

        // The mini stream and its table, whole: small streams are small.
        const std::uint64_t miniBytes = miniUnits * kMiniSectorSize;
        std::vector<char> mini(static_cast<std::size_t>(miniBytes));
        std::vector<std::uint32_t> miniFat(DivUp(miniUnits, per) * per, kFreeSect);
        std::uint32_t unit = 0;
        for (NodeId id : small) {
            const auto units = static_cast<std::uint32_t>(DivUp(nodes_[id].size, kMiniSectorSize));
            Read(id, 0, mini.data() + static_cast<std::size_t>(unit) * kMiniSectorSize, nodes_[id].size);
            for (std::uint32_t k = 0; k < units; ++k)
                miniFat[unit + k] = k + 1 < units ? unit + k + 1 : kEndOfChain;
            placed.push_back({id, unit});
            unit += units;
        }
        const auto miniChain = alloc.Take(DivUp(miniBytes, sector));
        const auto miniFatChain = alloc.Take(miniFat.size() / per);
        const auto dirChain = alloc.Take(DivUp(order.size(), sector / kDirEntrySize));
        placed.push_back({kRootNode, miniChain.empty() ? kEndOfChain : miniChain.front()});

        if (fat.size() < alloc.End())
            fat.resize(DivUp(alloc.End(), per) * per, kFreeSect);
        Link(fat, miniChain);
        Link(fat, miniFatChain);
        Link(fat, dirChain);

        // The FAT and the DIFAT cover everything, themselves too. A FAT sector whose
        // entries stay as they were stays where it is; the others go to new sectors, as
        // does the DIFAT, which lists them. A move changes the entries of the sectors
        // that mark the old place and the new one: again until nothing moves.
        std::uint64_t used = 0;
        for (std::size_t i = fat.size(); i > 0; --i)
            if (fat[i - 1] != kFreeSect) {
                used = i;
                break;
            }
        const std::vector<std::uint32_t>& wasAt = presentFatLoc_;
        std::vector<std::uint32_t> difChain, marked;
        std::vector<bool> fresh;
        for (;;) {
            for (;;) {
                const std::uint64_t top = std::max<std::uint64_t>(used, alloc.End());
                const std::size_t k = fatChain.size();
                if (k < DivUp(top, per)) {
                    const bool keep = k < wasAt.size();
                    fatChain.push_back(keep ? wasAt[k] : alloc.Take());
                    fresh.push_back(!keep);
                    continue;
                }
                if (difChain.size() < (k > kHeaderDifatEntries ? DivUp(k - kHeaderDifatEntries, per - 1) : 0)) {
                    difChain.push_back(alloc.Take());
                    continue;
                }
                break;
            }
            if (fat.size() < fatChain.size() * per)
                fat.resize(fatChain.size() * per, kFreeSect);
            for (std::uint32_t s : marked)
                fat[s] = kFreeSect;
            marked.clear();
            for (std::uint32_t s : fatChain) {
                fat[s] = kFatSect;
                marked.push_back(s);
            }
            for (std::uint32_t s : difChain) {
                fat[s] = kDifSect;
                marked.push_back(s);
            }
            bool moved = false;
            for (std::size_t k = 0; k < fatChain.size(); ++k) {
                const auto from = static_cast<std::ptrdiff_t>(k * per);
                if (!fresh[k] && !std::equal(fat.begin() + from, fat.begin() + from + per, present.begin() + from)) {
                    fatChain[k] = alloc.Take();
                    fresh[k] = true;
                    moved = true;
                }
            }
            if (!moved)
                break;
        }
        fat.resize(fatChain.size() * per, kFreeSect);

        put(miniChain, mini.data(), 0, mini.size());
        std::vector<char> raw(miniFat.size() * 4);
        for (std::size_t i = 0; i < miniFat.size(); ++i)
            Put32(reinterpret_cast<std::uint8_t*>(raw.data()) + 4 * i, miniFat[i]);
        put(miniFatChain, raw.data(), 0, raw.size());

        const std::vector<DirEntry> entries = BuildEntries(order, entryOf, placed, miniBytes);
        raw.assign(dirChain.size() * sector, '\0');
        for (std::size_t i = 0; i < raw.size() / kDirEntrySize; ++i) {
            auto* at = reinterpret_cast<std::uint8_t*>(raw.data()) + i * kDirEntrySize;
            if (i < entries.size())
                SerializeDirEntry(entries[i], at);
            else
                SerializeFreeEntry(at);
        }
        put(dirChain, raw.data(), 0, raw.size());

        // The FAT sectors that moved, neighbours in one write.
        for (std::size_t k = 0; k < fatChain.size();) {
            if (!fresh[k]) {
                ++k;
                continue;
            }
            std::size_t n = 1;
            while (k + n < fatChain.size() && fresh[k + n] && fatChain[k + n] == fatChain[k] + n && n * sector < (1u << 20))
                ++n;
            raw.assign(n * sector, '\0');
            for (std::size_t i = 0; i < n * per; ++i)
                Put32(reinterpret_cast<std::uint8_t*>(raw.data()) + 4 * i, fat[k * per + i]);
            file_.WriteAt(sectors_->OffsetOf(fatChain[k]), raw.data(), raw.size());
            k += n;
        }
        std::vector<std::uint32_t> difat(difChain.size() * per, kFreeSect);
        for (std::size_t f = kHeaderDifatEntries; f < fatChain.size(); ++f) {
            const std::size_t k = f - kHeaderDifatEntries;
            difat[(k / (per - 1)) * per + k % (per - 1)] = fatChain[f];
        }
        for (std::size_t d = 0; d < difChain.size(); ++d)
            difat[d * per + per - 1] = d + 1 < difChain.size() ? difChain[d + 1] : kEndOfChain;
        raw.assign(difat.size() * 4, '\0');
        for (std::size_t i = 0; i < difat.size(); ++i)
            Put32(reinterpret_cast<std::uint8_t*>(raw.data()) + 4 * i, difat[i]);
        put(difChain, raw.data(), 0, raw.size());

        Header h = header_;
        h.numDirSectors = shift == kSectorShiftV4 ? static_cast<std::uint32_t>(dirChain.size()) : 0;
        h.numFatSectors = static_cast<std::uint32_t>(fatChain.size());
        h.firstDirSector = dirChain.front();
        h.firstMiniFatSector = miniFatChain.empty() ? kEndOfChain : miniFatChain.front();
        h.numMiniFatSectors = static_cast<std::uint32_t>(miniFatChain.size());
        h.firstDifatSector = difChain.empty() ? kEndOfChain : difChain.front();
        h.numDifatSectors = static_cast<std::uint32_t>(difChain.size());
        h.difat.fill(kFreeSect);
        for (std::size_t i = 0; i < fatChain.size() && i < kHeaderDifatEntries; ++i)
            h.difat[i] = fatChain[i];
        Flusher::HeaderBytes header;
        h.Serialize(header.data());
        flusher_->Publish(state_ + 1, header);
        header_ = h;
    } catch (...) {
        // Only sectors no state uses and the file's tail were written: the states before
        // stand. The sectors the failed change took stay usable.
        presentFat_ = std::move(present);
        file_.CutBack(fileSize);
        throw;
    }

    // What the present state used and the new one does not is kept until the new
    // state's header is on the disk.
    ++state_;
    std::vector<std::uint32_t> freed;
    for (std::uint32_t s = 0; s < present.size(); ++s)
        if (present[s] != kFreeSect && (s >= fat.size() || fat[s] == kFreeSect))
            freed.push_back(s);
    if (!freed.empty()) {
        if (blocked_.size() < present.size())
            blocked_.resize(present.size(), false);
        for (std::uint32_t s : freed)
            blocked_[s] = true;
        blockedCount_ += freed.size();
        freed_.emplace_back(state_, std::move(freed));
    }

    // The new state is the file's.
    for (const Placement& p : placed)
        nodes_[p.node].start = p.start;
    std::uint64_t miniBytes = 0;
    for (Node& n : nodes_) {
        n.data.reset();
        n.spilled = false;
        n.chain.reset();
        if (!n.alive)
            n.start = kEndOfChain;
        n.fileSize = n.alive ? n.size : 0;
        if (n.alive && n.type == ObjectType::Stream && n.size > 0 && n.size < kMiniStreamCutoff)
            miniBytes += DivUp(n.size, kMiniSectorSize) * kMiniSectorSize;
    }
    nodes_[kRootNode].size = miniBytes;
    presentFat_ = std::move(fat);
    presentFatLoc_ = std::move(fatChain);
    spill_.reset();
    spillTried_ = false;
    changed_ = false;
    OpenStructures();
    return true;
}

void Document::Flush()
{
    if (flusher_)
        flusher_->WaitAll();
}

} // namespace cfb
