// SPDX-License-Identifier: MIT
#pragma once

// Choices about a character's animations that every front end makes the same way.

#include <QString>

namespace hbctl {

class AnimationSource;
class BitmapsDefs;

// Frame sizes come from the file. No screen shows a side beyond this, and the surfaces a
// frame is drawn on must stay allocatable: larger ones are refused.
inline constexpr double kMaxFrameSidePx = 16384;
inline constexpr double kMaxFramePixels = 64.0 * 1024 * 1024;

// The frame side in pixels as the file gives it (INFO\Width or INFO\Height); 0 when it is
// not a usable size.
double FrameSidePx(AnimationSource& source, const QString& stream);

// The animation for a direction (dx, dy in pixels, y downwards): `prefix` + Left, Right,
// Up or Down. Mostly sideways (a diagonal counts as sideways) is Left or Right; no
// direction at all is the empty text.
QString DirectionAnimation(const QString& prefix, double dx, double dy);

// For a course that never reports its end: how long until it repeats (one pass) or halts
// on a frame of time 0 in its middle, in milliseconds. -1 when it ends with AnimationEnd
// (or nothing plays).
int PassWithoutEndMs(BitmapsDefs& list);

} // namespace hbctl
