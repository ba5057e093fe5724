// SPDX-License-Identifier: MIT
#pragma once

// Sprout, the demo character: a round teal sprite with a leaf on its head, drawn with
// QPainter frame by frame at any scale.

#include "art.h"

namespace sprout {

using art::Direction;
using art::Render;

QList<QImage> RunFrames(const Render& r);    // a hop cycle that repeats
QList<QImage> PengFrames(const Render& r);   // blows a gum bubble that bursts
QList<QImage> HokusFrames(const Render& r);  // a small trick with a wand and sparkles
QList<QImage> EndingFrames(const Render& r); // waves goodbye
QList<QImage> TalkFrames(const Render& r);   // stands and gestures a little, the face still: for speaking

// The mouth shapes Sprout speaks with in its Talk frames, in the speech engine's order
// (Rest, AI, E, O, U, MBP, FV, L, Etc): the mouth's area of the frame, see-through outside
// an oval around the mouth. Position and size in logical pixels.
QList<QImage> MouthShapes(const Render& r);
inline constexpr int kMouthLeft = 50;
inline constexpr int kMouthTop = 75;
inline constexpr int kMouthWidth = 28;
inline constexpr int kMouthHeight = 22;
// A walking cycle that repeats; frame 1 is the pose Sprout stands in when the walk ends.
QList<QImage> WalkFrames(Direction towards, const Render& r);
// Points towards a side and lowers the arm again; starts and ends on the plain pose.
QList<QImage> GestureFrames(Direction towards, const Render& r);
QList<QImage> IdleBlinkFrames(const Render& r);   // blinks and looks about
QList<QImage> IdleStretchFrames(const Render& r); // stretches and yawns
QList<QImage> IdleSwayFrames(const Render& r);    // hums, swaying its leaf

} // namespace sprout
