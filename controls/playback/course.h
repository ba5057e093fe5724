// SPDX-License-Identifier: MIT
#pragma once

// Reading an animation's course: the text "item,item,…" in which an item is a frame number
// with an optional display time ("3;120") or a sound ("*name"; "*" alone stops the sound).

#include "bitmapsdefs.h"

#include <QString>

#include <functional>
#include <vector>

namespace hbctl {

/// The items of `course`; frames without a time take `defaultTime` (100 when that is empty
/// too). `readWave` gives a sound's bytes by name; a name used twice is read once.
/// Linear in the course's length.
std::vector<BitmapsDef> ParseCourse(const QString& course, const QString& defaultTime,
                                    const std::function<QString(const QString&)>& readWave);

} // namespace hbctl
