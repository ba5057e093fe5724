// SPDX-License-Identifier: MIT
#include "sectorfile.h"

#include "constants.h"
#include "failure.h"

namespace cfb {

SectorFile::SectorFile(const File& file, std::uint32_t sectorShift)
    : file_(&file), shift_(sectorShift), sectorSize_(1u << sectorShift), count_(0)
{
    const std::uint64_t size = file.Size();
    const std::uint64_t first = sectorSize_; // the header occupies sector -1
    // A file no longer than one sector leaves count_ at 0, so every Read throws.
    if (size > first) {
        // Counts the sectors that begin past the header, rounding up. Example: with 512-byte
        // sectors and a 1,300-byte file, (788 + 511) >> 9 gives 2, and sector 1 holds only 276
        // bytes.
        const std::uint64_t n = (size - first + sectorSize_ - 1) >> shift_;
        count_ = static_cast<std::uint32_t>(n > kMaxRegSect ? kMaxRegSect : n);
    }
}

void SectorFile::Read(std::uint32_t sector, std::uint64_t offset, void* out, std::size_t n, const std::string& what) const
{
    if (sector >= count_)
        throw CorruptFile(what + ": expected a sector below " + std::to_string(count_) + ", found " + SectorText(sector));
    const std::uint64_t at = OffsetOf(sector) + offset;
    // A cut-short last sector passes the check above but fails here when a read crosses the file's
    // end.
    if (at + n > file_->Size())
        throw CorruptFile(what + ": expected bytes up to " + std::to_string(at + n) + ", found the file ends at " +
                          std::to_string(file_->Size()) + " (truncated)");
    file_->ReadAt(at, out, n);
}

} // namespace cfb
