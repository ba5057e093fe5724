// SPDX-License-Identifier: MIT
#pragma once

// Pim, Sprout's companion: a round apricot bird with a feather tuft, short wings and a
// beak it talks with, drawn with QPainter frame by frame at any scale. Its animations
// carry the names Sprout's do, so the assistant walks, points and idles with it alike.

#include "art.h"

namespace pim {

using art::Direction;
using art::Render;

QList<QImage> RunFrames(const Render& r);    // a flapping hop cycle that repeats
QList<QImage> PengFrames(const Render& r);   // puffs itself up until its feathers fly
QList<QImage> HokusFrames(const Render& r);  // flutters up in a ring of sparkles, lands with a heart
QList<QImage> EndingFrames(const Render& r); // waves goodbye with a wing
QList<QImage> TalkFrames(const Render& r);   // stands and gestures a little, the face still: for speaking

// The beak shapes Pim speaks with in its Talk frames, in the speech engine's order (Rest,
// AI, E, O, U, MBP, FV, L, Etc): the mouth's area of the frame, see-through outside an
// oval around the beak. Position and size in logical pixels.
QList<QImage> MouthShapes(const Render& r);
inline constexpr int kMouthLeft = 50;
inline constexpr int kMouthTop = 78;
inline constexpr int kMouthWidth = 28;
inline constexpr int kMouthHeight = 24;

// A walking cycle that repeats; frame 1 is the pose Pim stands in when the walk ends.
// Sideways and down it waddles, up it flutters.
QList<QImage> WalkFrames(Direction towards, const Render& r);
// Points towards a side with a wing; starts and ends on the plain pose.
QList<QImage> GestureFrames(Direction towards, const Render& r);
QList<QImage> IdleBlinkFrames(const Render& r);   // blinks and looks about
QList<QImage> IdleStretchFrames(const Render& r); // stretches its wings and yawns
QList<QImage> IdleSwayFrames(const Render& r);    // whistles a tune, rocking

} // namespace pim
