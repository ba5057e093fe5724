// SPDX-License-Identifier: MIT
#pragma once

// Sector access: sector n of a file lies right after the header sector. Every read is
// checked against the file's length, so nothing past its end is ever asked for.

#include "fileio.h"

#include <cstdint>
#include <string>

namespace cfb {

class SectorFile {
public:
    SectorFile(const File& file, std::uint32_t sectorShift);

    std::uint32_t SectorSize() const { return sectorSize_; }
    std::uint32_t SectorShift() const { return shift_; }
    // Sectors that begin inside the file; a last sector may be cut short.
    std::uint32_t SectorCount() const { return count_; }
    std::uint64_t FileSize() const { return file_->Size(); }

    std::uint64_t OffsetOf(std::uint32_t sector) const { return (static_cast<std::uint64_t>(sector) + 1) << shift_; }

    // Bytes [offset, offset + n) of a sector (n may run into following sectors when the
    // caller knows they are contiguous). `what` names the structure for the message.
    void Read(std::uint32_t sector, std::uint64_t offset, void* out, std::size_t n, const std::string& what) const;

private:
    const File* file_;
    std::uint32_t shift_;
    std::uint32_t sectorSize_;
    std::uint32_t count_;
};

} // namespace cfb
