// SPDX-License-Identifier: MIT
#include "allocationtable.h"

#include "bytes.h"
#include "constants.h"
#include "failure.h"

#include <algorithm>

namespace cfb {

// perSector_ is the number of 32-bit entries in one sector, so 512-byte sectors give 128. blocks_
// holds one empty slot per table sector, and Block fills each slot on first use.
AllocationTable::AllocationTable(const SectorFile& file, std::string name, std::vector<std::uint32_t> locations,
                                 std::uint32_t limit)
    : file_(&file), name_(std::move(name)), locations_(std::move(locations)), limit_(limit),
      perSector_(file.SectorSize() / 4), blocks_(locations_.size())
{
}

const std::uint32_t* AllocationTable::Block(std::uint32_t block) const
{
    if (!blocks_[block]) {
        // Table sectors that lie side by side in the file (as writers usually put them)
        // come in with one read, up to 64 KB; each is still loaded only once.
        const std::uint32_t size = file_->SectorSize();
        // For example, 512-byte sectors allow up to 128 per read. With locations 10, 11, 12, 20,
        // asking for block 0 reads three sectors at once and stops before block 3, because 20 is
        // not 13. The run also stops at a block already loaded, so no block is decoded twice.
        const std::uint32_t most = std::max<std::uint32_t>(1, 65536 / size);
        std::uint32_t count = 1;
        while (count < most && block + count < locations_.size() && !blocks_[block + count] &&
               locations_[block + count] == locations_[block] + count)
            ++count;
        std::vector<std::uint8_t> raw(static_cast<std::size_t>(count) * size);
        file_->Read(locations_[block], 0, raw.data(), raw.size(),
                    name_ + " sector " + std::to_string(block) + (count > 1 ? " and the next " + std::to_string(count - 1) : ""));
        for (std::uint32_t k = 0; k < count; ++k) {
            auto values = std::make_unique<std::uint32_t[]>(perSector_);
            const std::uint8_t* src = raw.data() + static_cast<std::size_t>(k) * size;
            for (std::uint32_t i = 0; i < perSector_; ++i)
                values[i] = Get32(src + 4 * i);
            blocks_[block + k] = std::move(values);
        }
    }
    // Expects block to be below locations_.size(). Next checks this before calling, and Block does
    // not check it itself.
    return blocks_[block].get();
}

std::uint32_t AllocationTable::Next(std::uint32_t index, const std::string& chain) const
{
    // For example, with 128 entries per sector, index 300 is entry 44 of block 2.
    const std::uint32_t block = index / perSector_;
    if (block >= locations_.size())
        throw CorruptFile(name_ + " entry " + std::to_string(index) + " (" + chain + "): expected an entry below " +
                          std::to_string(static_cast<std::uint64_t>(locations_.size()) * perSector_) +
                          ", found the table ends before it");
    const std::uint32_t next = Block(block)[index % perSector_];
    // Only ENDOFCHAIN and links below limit_ pass. Any other value, including the other special
    // markers, is reported as corruption.
    if (next == kEndOfChain || next < limit_)
        return next;
    throw CorruptFile(name_ + " entry " + std::to_string(index) + " (" + chain + "): expected a link below " +
                      std::to_string(limit_) + " or ENDOFCHAIN, found " + SectorText(next));
}

// Gathers the FAT's sector numbers: first those in the header, then those in the DIFAT sector
// chain. It can also hand back the DIFAT sectors it visited.
std::vector<std::uint32_t> ReadDifat(const SectorFile& file, const Header& header,
                                     std::vector<std::uint32_t>* difatSectors)
{
    const std::uint32_t count = file.SectorCount();
    const std::uint32_t fatSectors = header.numFatSectors;
    // Checked before the reserve below, so a damaged header cannot ask for a huge allocation.
    if (fatSectors > count)
        throw CorruptFile("header: FAT sector count: expected at most the file's " + std::to_string(count) +
                          " sectors, found " + std::to_string(fatSectors));

    std::vector<std::uint32_t> fat;
    fat.reserve(fatSectors);
    auto take = [&](std::uint32_t sector, const std::string& where) {
        if (sector >= count)
            throw CorruptFile(where + ": expected a FAT sector below " + std::to_string(count) + ", found " +
                              SectorText(sector));
        fat.push_back(sector);
    };
    for (std::uint32_t i = 0; i < fatSectors && i < kHeaderDifatEntries; ++i)
        take(header.difat[i], "header DIFAT entry " + std::to_string(i));

    if (fatSectors > kHeaderDifatEntries) {
        // For example, 512-byte sectors hold 128 entries: 127 FAT sector numbers and one link to
        // the next DIFAT sector.
        const std::uint32_t perSector = file.SectorSize() / 4 - 1; // the last entry links on
        // A division rounded up: with 127 entries per sector, 200 FAT sectors beyond the header
        // need (200 + 126) / 127 = 2 DIFAT sectors.
        const std::uint32_t needed = (fatSectors - kHeaderDifatEntries + perSector - 1) / perSector;
        // More DIFAT sectors than needed are accepted, but only the needed ones are read.
        if (header.numDifatSectors < needed)
            throw CorruptFile("header: DIFAT sector count: expected " + std::to_string(needed) + " for " +
                              std::to_string(fatSectors) + " FAT sectors, found " +
                              std::to_string(header.numDifatSectors));
        std::vector<std::uint32_t> seen;
        std::vector<std::uint8_t> raw(file.SectorSize());
        std::uint32_t sector = header.firstDifatSector;
        for (std::uint32_t d = 0; d < needed; ++d) {
            const std::string where = "DIFAT sector " + std::to_string(d);
            if (sector >= count)
                throw CorruptFile(where + ": expected a sector below " + std::to_string(count) + ", found " +
                                  SectorText(sector));
            if (std::find(seen.begin(), seen.end(), sector) != seen.end())
                throw CorruptFile(where + ": expected a new sector, found sector " + std::to_string(sector) +
                                  " again (the DIFAT chain loops)");
            seen.push_back(sector);
            file.Read(sector, 0, raw.data(), raw.size(), where);
            // The last DIFAT sector stops once all fatSectors entries are taken, so its unused
            // entries are never checked.
            for (std::uint32_t i = 0; i < perSector && fat.size() < fatSectors; ++i)
                take(Get32(raw.data() + 4 * i), where + " entry " + std::to_string(i));
            sector = Get32(raw.data() + 4 * perSector);
        }
        // When the header alone lists every FAT sector, *difatSectors is left as it was.
        if (difatSectors)
            *difatSectors = std::move(seen);
    }
    return fat;
}

} // namespace cfb
