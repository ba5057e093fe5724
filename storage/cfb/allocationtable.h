// SPDX-License-Identifier: MIT
#pragma once

// Allocation tables: the FAT (whose sectors the DIFAT lists) and the mini FAT (whose
// sectors form a chain of their own). A table is read a sector at a time, when a chain
// first walks through it, so opening a document costs nothing proportional to its size.

#include "header.h"
#include "sectorfile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cfb {

class AllocationTable {
public:
    // `locations`: where each sector of the table lies in the file. `limit`: links must
    // stay below it (the number of sectors, or mini sectors, that exist).
    AllocationTable(const SectorFile& file, std::string name, std::vector<std::uint32_t> locations, std::uint32_t limit);

    const std::string& Name() const { return name_; }
    std::uint32_t Limit() const { return limit_; }

    // The link after `index`: a unit below Limit() or kEndOfChain; anything else is
    // corrupt. `chain` names what is being followed, for the message.
    std::uint32_t Next(std::uint32_t index, const std::string& chain) const;

private:
    const std::uint32_t* Block(std::uint32_t block) const;

    const SectorFile* file_;
    std::string name_;
    std::vector<std::uint32_t> locations_;
    std::uint32_t limit_;
    std::uint32_t perSector_;
    mutable std::vector<std::unique_ptr<std::uint32_t[]>> blocks_;
};

// The DIFAT: the file sectors that hold the FAT, from the header and the DIFAT chain.
// Checks every index, the count against the file, and the DIFAT chain for loops.
// `difatSectors`, if given, receives the sectors of the DIFAT chain itself.
std::vector<std::uint32_t> ReadDifat(const SectorFile& file, const Header& header,
                                     std::vector<std::uint32_t>* difatSectors = nullptr);

} // namespace cfb
