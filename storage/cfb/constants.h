// SPDX-License-Identifier: MIT
#pragma once

// Numbers fixed by the Compound File Binary Format. Everything else in cfb/ derives
// from these.

#include <cstdint>

namespace cfb {

inline constexpr std::uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

inline constexpr std::uint32_t kHeaderSize = 512;
inline constexpr std::uint16_t kByteOrderMark = 0xFFFE;
inline constexpr std::uint16_t kMinorVersion = 0x003E;
inline constexpr std::uint16_t kSectorShiftV3 = 9;  // 512-byte sectors
inline constexpr std::uint16_t kSectorShiftV4 = 12; // 4096-byte sectors
inline constexpr std::uint16_t kMiniSectorShift = 6;
inline constexpr std::uint32_t kMiniSectorSize = 1u << kMiniSectorShift;
inline constexpr std::uint32_t kMiniStreamCutoff = 4096;
inline constexpr std::uint32_t kHeaderDifatEntries = 109;

// Sector numbers with a meaning of their own.
inline constexpr std::uint32_t kMaxRegSect = 0xFFFFFFFA;
inline constexpr std::uint32_t kDifSect = 0xFFFFFFFC;
inline constexpr std::uint32_t kFatSect = 0xFFFFFFFD;
inline constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
inline constexpr std::uint32_t kFreeSect = 0xFFFFFFFF;

// Directory.
inline constexpr std::uint32_t kDirEntrySize = 128;
inline constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
inline constexpr std::uint32_t kMaxRegSid = 0xFFFFFFFA;
inline constexpr int kMaxNameLength = 31; // UTF-16 units, without the terminating zero
inline constexpr int kNameFieldBytes = 64;

enum class ObjectType : std::uint8_t { Unallocated = 0, Storage = 1, Stream = 2, Root = 5 };
enum class Color : std::uint8_t { Red = 0, Black = 1 };

} // namespace cfb
