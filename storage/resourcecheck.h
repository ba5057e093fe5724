// SPDX-License-Identifier: MIT
#pragma once

// Why a file cannot be used as an animation resource file, in words a host can show to
// the person who made the file. Shared by the assistant control and the previewer.

#include "storage.h"

#include <QString>

#include <exception>

namespace storage {

// The version marker every resource file carries as INFO\Version.
inline constexpr auto kResourceVersion = "Velmora Hintbox 1.0";
// Strips drawn at twice the resolution, under the same names as in BITMAPS; optional.
inline constexpr auto kDoubleBitmaps = "BITMAPS2X";

// The reason an Open of fileName failed with e: file missing, not a compound file,
// locked, corrupt, a file already open, or the component's number and text.
QString OpenFailureReason(const QString& fileName, const std::exception& e);

// Empty when INFO\Version of the open file is the marker; otherwise what is wrong.
QString VersionProblem(Storage& storage);

} // namespace storage
