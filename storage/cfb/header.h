// SPDX-License-Identifier: MIT
#pragma once

// The 512-byte header at the start of every compound file.

#include <array>
#include <cstdint>

namespace cfb {

struct Header {
    std::uint16_t minorVersion = 0;
    std::uint16_t majorVersion = 3;
    std::uint16_t sectorShift = 9;
    std::uint16_t miniSectorShift = 6;
    std::uint32_t numDirSectors = 0;
    std::uint32_t numFatSectors = 0;
    std::uint32_t firstDirSector = 0;
    std::uint32_t transactionSignature = 0;
    std::uint32_t miniStreamCutoff = 4096;
    std::uint32_t firstMiniFatSector = 0;
    std::uint32_t numMiniFatSectors = 0;
    std::uint32_t firstDifatSector = 0;
    std::uint32_t numDifatSectors = 0;
    std::array<std::uint32_t, 109> difat{};

    std::uint32_t SectorSize() const { return 1u << sectorShift; }

    // Whether the bytes start with the compound-file signature; anything else is not a
    // compound file at all (as opposed to a damaged one).
    static bool HasSignature(const std::uint8_t* bytes, std::uint64_t size);

    // Decodes and checks the header; every field the reader relies on must make sense.
    // Throws CorruptFile (InvalidHeader) naming the field, the expectation and the value.
    static Header Parse(const std::uint8_t* bytes);

    void Serialize(std::uint8_t* out) const; // 512 bytes
};

} // namespace cfb
