// SPDX-License-Identifier: MIT
#pragma once

// Sprout, the demo character: a round teal sprite with a leaf on its head, drawn with
// QPainter frame by frame.

#include <QColor>
#include <QImage>
#include <QList>

namespace sprout {

inline constexpr int kFrameSize = 128;
// The frames stand on the colour of the assistant window's picture area, so they blend in.
inline const QColor kBackground(239, 239, 239);

QList<QImage> RunFrames();    // a hop cycle that repeats
QList<QImage> PengFrames();   // blows a gum bubble that bursts
QList<QImage> HokusFrames();  // a small trick with a wand and sparkles
QList<QImage> EndingFrames(); // waves goodbye
QList<QImage> TalkFrames();   // stands and gestures a little, the face still: for speaking

// The mouth shapes Sprout speaks with in its Talk frames, in the speech engine's order
// (Rest, AI, E, O, U, MBP, FV, L, Etc): the mouth's area of the frame, see-through outside
// an oval around the mouth.
QList<QImage> MouthShapes();
inline constexpr int kMouthLeft = 50;
inline constexpr int kMouthTop = 75;
inline constexpr int kMouthWidth = 28;
inline constexpr int kMouthHeight = 22;
// No pixel of Sprout has this colour.
inline const QColor kSeeThrough(255, 0, 255);

// Where a walk or a gesture goes.
enum class Direction { Left, Right, Up, Down };
// A walking cycle that repeats; frame 1 is the pose Sprout stands in when the walk ends.
QList<QImage> WalkFrames(Direction towards);
// Points towards a side and lowers the arm again; starts and ends on the plain pose.
QList<QImage> GestureFrames(Direction towards);
QList<QImage> IdleBlinkFrames();   // blinks and looks about
QList<QImage> IdleStretchFrames(); // stretches and yawns
QList<QImage> IdleSwayFrames();    // hums, swaying its leaf

} // namespace sprout
