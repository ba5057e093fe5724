// SPDX-License-Identifier: MIT
#pragma once

// The character without its box: which pixels of a frame are its body. A strip with an
// alpha channel says so itself; in any other strip the colour of its top-left pixel is
// see-through, and the body's outermost pixels are half covered, so the edge is soft.

#include <QImage>
#include <QRect>
#include <QRegion>

namespace hbctl::floating {

// How a strip tells its see-through pixels.
struct StripKey {
    bool alpha = false; // the strip's own alpha channel
    QRgb key = 0;       // otherwise: this colour (RGB only) is see-through
};

StripKey KeyOf(const QImage& strip);

// The frame as drawn (`drawn`: RGB, the mouth included) with the coverage of the strip's
// frame at `sx` (pixels from the strip's left); premultiplied ARGB of drawn's size. Pixels
// beyond the strip are see-through.
QImage Cutout(const QImage& drawn, const QImage& strip, int sx, const StripKey& key);

// A shape for a window system without per-pixel alpha: the pixels at least half covered.
// A cut-out drawn at `scale` times the window's pixels gives a shape in window pixels, each
// one in when its block is half covered, so it follows the finer drawing.
QRegion MaskOf(const QImage& cutout, int scale = 1);

// The smallest rectangle holding every frame's body, in frame pixels; the whole frame
// when the strip shows no body at all.
QRect BodyBounds(const QImage& strip, int frameWidthPx, int frameHeightPx, const StripKey& key);

} // namespace hbctl::floating
