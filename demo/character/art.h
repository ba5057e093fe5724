// SPDX-License-Identifier: MIT
#pragma once

// What the demo characters' drawing code shares: the frame they are drawn on, at which
// scale and on which background, and the small props both use.

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRect>

class QPainter;

namespace art {

// Frames are drawn in these logical pixels whatever the scale.
inline constexpr int kFrameSize = 128;
// The colour of the assistant window's picture area, so that opaque frames blend in.
inline const QColor kBackground(239, 239, 239);
// The see-through colour of the mouth pictures; no character uses it.
inline const QColor kSeeThrough(255, 0, 255);

// How a frame is rendered: `scale` device pixels per logical pixel (drawn natively, never
// scaled up), on the window's background colour or on transparent pixels.
struct Render {
    int scale = 1;
    bool alpha = false;
    int Pixels() const { return kFrameSize * scale; }
};

// An empty frame for `r`.
QImage NewFrame(const Render& r);
// Prepares a painter on a frame from NewFrame to draw in logical pixels.
void Begin(QPainter& p, const Render& r);

// Where a walk or a gesture goes.
enum class Direction { Left, Right, Up, Down };

struct Sparkle {
    QPointF at;
    double size;
    QColor colour;
};
// A four-pointed star with a bright centre.
void DrawSparkle(QPainter& p, const Sparkle& s);

// The mouth's area `logical` of a frame drawn with `r`. Opaque: the see-through colour
// outside an oval, and in the top-left pixel, which the reader takes as its key. Alpha:
// transparent outside the oval with a soft edge, so no fringe shows over anti-aliased art.
QImage CutMouth(const QImage& frame, const QRect& logical, const Render& r);

} // namespace art
