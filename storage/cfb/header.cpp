// SPDX-License-Identifier: MIT
#include "header.h"

#include "bytes.h"
#include "constants.h"
#include "failure.h"

#include <cstring>
#include <string>

namespace cfb {

namespace {

// Builds messages such as "header: mini stream cutoff: expected 4096, found 512". Being noreturn,
// its callers need no else branch.
[[noreturn]] void Bad(const std::string& field, const std::string& expected, std::uint64_t found)
{
    throw CorruptFile("header: " + field + ": expected " + expected + ", found " + std::to_string(found),
                      Status::InvalidHeader);
}

} // namespace

bool Header::HasSignature(const std::uint8_t* bytes, std::uint64_t size)
{
    // Checking the size first keeps memcmp within the buffer, and a file shorter than the
    // signature counts as no compound file at all.
    return size >= sizeof kSignature && std::memcmp(bytes, kSignature, sizeof kSignature) == 0;
}

Header Header::Parse(const std::uint8_t* p)
{
    // The caller must supply kHeaderSize readable bytes, since nothing here checks the length.
    if (std::memcmp(p, kSignature, sizeof kSignature) != 0)
        throw CorruptFile("header: signature: expected D0 CF 11 E0 A1 B1 1A E1, found other bytes", Status::InvalidHeader);
    Header h;
    h.minorVersion = Get16(p + 0x18);
    h.majorVersion = Get16(p + 0x1A);
    // The minor version is kept as found and never checked.
    if (h.majorVersion != 3 && h.majorVersion != 4)
        Bad("major version", "3 or 4", h.majorVersion);
    if (const auto bom = Get16(p + 0x1C); bom != kByteOrderMark)
        Bad("byte order", "65534 (FFFE)", bom);
    h.sectorShift = Get16(p + 0x1E);
    // Each major version has one sector shift; for example, a version 3 header carrying version
    // 4's shift fails here.
    const std::uint16_t wantShift = h.majorVersion == 3 ? kSectorShiftV3 : kSectorShiftV4;
    if (h.sectorShift != wantShift)
        Bad("sector shift of a version " + std::to_string(h.majorVersion) + " file", std::to_string(wantShift),
            h.sectorShift);
    h.miniSectorShift = Get16(p + 0x20);
    if (h.miniSectorShift != kMiniSectorShift)
        Bad("mini sector shift", "6", h.miniSectorShift);
    // The counts and chain starts from here on are stored as found; only the first directory
    // sector is range-checked, below.
    h.numDirSectors = Get32(p + 0x28);
    h.numFatSectors = Get32(p + 0x2C);
    h.firstDirSector = Get32(p + 0x30);
    h.transactionSignature = Get32(p + 0x34);
    h.miniStreamCutoff = Get32(p + 0x38);
    if (h.miniStreamCutoff != kMiniStreamCutoff)
        Bad("mini stream cutoff", "4096", h.miniStreamCutoff);
    h.firstMiniFatSector = Get32(p + 0x3C);
    h.numMiniFatSectors = Get32(p + 0x40);
    h.firstDifatSector = Get32(p + 0x44);
    h.numDifatSectors = Get32(p + 0x48);
    for (std::uint32_t i = 0; i < kHeaderDifatEntries; ++i)
        h.difat[i] = Get32(p + 0x4C + 4 * i);
    // Values above kMaxRegSect, which include the chain markers such as end-of-chain, cannot start
    // a directory.
    if (h.firstDirSector > kMaxRegSect)
        Bad("first directory sector", "a sector number", h.firstDirSector);
    return h;
}

void Header::Serialize(std::uint8_t* p) const
{
    // Zeroing first leaves every byte that no field covers, such as 0x08–0x17 and 0x22–0x27, at
    // zero.
    std::memset(p, 0, kHeaderSize);
    std::memcpy(p, kSignature, sizeof kSignature);
    Put16(p + 0x18, minorVersion);
    Put16(p + 0x1A, majorVersion);
    // Written as the constant, since the struct holds no byte-order field and Parse accepts no
    // other value.
    Put16(p + 0x1C, kByteOrderMark);
    Put16(p + 0x1E, sectorShift);
    Put16(p + 0x20, miniSectorShift);
    Put32(p + 0x28, numDirSectors);
    Put32(p + 0x2C, numFatSectors);
    Put32(p + 0x30, firstDirSector);
    Put32(p + 0x34, transactionSignature);
    Put32(p + 0x38, miniStreamCutoff);
    Put32(p + 0x3C, firstMiniFatSector);
    Put32(p + 0x40, numMiniFatSectors);
    Put32(p + 0x44, firstDifatSector);
    Put32(p + 0x48, numDifatSectors);
    for (std::uint32_t i = 0; i < kHeaderDifatEntries; ++i)
        Put32(p + 0x4C + 4 * i, difat[i]);
}

} // namespace cfb
