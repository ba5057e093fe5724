// SPDX-License-Identifier: MIT
#pragma once

// The directory: 128-byte entries, one per storage or stream, each storage's children
// linked as a red-black tree ordered by the container's name rule.

#include "constants.h"

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace cfb {

struct DirEntry {
    QString name;
    ObjectType type = ObjectType::Unallocated;
    Color color = Color::Black;
    std::uint32_t left = kNoStream;
    std::uint32_t right = kNoStream;
    std::uint32_t child = kNoStream;
    std::array<std::uint8_t, 16> clsid{};
    std::uint32_t stateBits = 0;
    std::uint64_t created = 0;
    std::uint64_t modified = 0;
    std::uint32_t start = 0;
    std::uint64_t size = 0;
};

// Decodes entry `id` of a directory of `count` entries and checks what a reader relies
// on: the name field, the type, and that links stay inside the directory.
DirEntry ParseDirEntry(const std::uint8_t* bytes, std::uint32_t id, std::uint32_t count, std::uint16_t majorVersion);
void SerializeDirEntry(const DirEntry& entry, std::uint8_t* out);
void SerializeFreeEntry(std::uint8_t* out);

// The container's order of names: shorter names first, names of equal length compared
// unit by unit after upper-casing. Equal means the same element (case does not count).
int CompareNames(QStringView a, QStringView b);

// 1 to 31 UTF-16 units, none of them / \ : or !.
bool IsValidName(QStringView name);

// For the root (entry 0) and every storage reached from it, its children in the tree's
// order; other slots stay empty. Every link is followed once: an entry reached twice (a
// loop or a shared node), a link outside the directory or an entry of the wrong type is
// corrupt.
std::vector<std::vector<std::uint32_t>> ReadTree(const std::vector<DirEntry>& entries);

// Links `ids` (children of one storage, already in the container's order) as a balanced
// red-black tree through left/right/colour of `entries`; returns the tree's root.
std::uint32_t LinkSiblings(std::span<const std::uint32_t> ids, std::vector<DirEntry>& entries);

} // namespace cfb
