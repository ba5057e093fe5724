// SPDX-License-Identifier: MIT
#pragma once

// Bit-block transfers with raster operations, done per pixel so the result is exact.
// A Dc is a drawing target over a bitmap, colour (32-bit) or monochrome, with the
// background and text colours that govern colour <-> monochrome conversion:
//   colour -> monochrome: a pixel equal to the source's background colour becomes 1
//   (white), every other pixel 0 (black);
//   monochrome -> colour: 0 becomes the destination's text colour, 1 its background colour.

#include "colour.h"

#include <QImage>

#include <cstdint>
#include <memory>

namespace platform {

enum class Rop : std::uint32_t {
    SrcCopy = 0x00CC0020,
    SrcPaint = 0x00EE0086,
    SrcAnd = 0x008800C6,
    SrcInvert = 0x00660046,
    SrcErase = 0x00440328,
    NotSrcCopy = 0x00330008,
    NotSrcErase = 0x001100A6,
    DstInvert = 0x00550009,
    MergePaint = 0x00BB0226,
    Blackness = 0x00000042,
    Whiteness = 0x00FF0062,
};

class Dc {
public:
    // A colour bitmap of the given size, cleared to black.
    static Dc Compatible(int widthPx, int heightPx);
    // A monochrome bitmap, cleared to 0 (black).
    static Dc Monochrome(int widthPx, int heightPx);
    // A context that draws into an image owned elsewhere (a surface); the image must
    // outlive the context and be Format_RGB32 or Format_ARGB32.
    static Dc Over(QImage* image);

    bool IsMonochrome() const { return mono_; }
    int Width() const { return image_->width(); }
    int Height() const { return image_->height(); }
    QImage& Image() { return *image_; }
    const QImage& Image() const { return *image_; }

    Colour BkColor = Rgb(255, 255, 255);
    Colour TextColor = Rgb(0, 0, 0);

private:
    Dc(std::shared_ptr<QImage> owned, QImage* image, bool mono);
    std::shared_ptr<QImage> owned_;
    QImage* image_ = nullptr;
    bool mono_ = false;
};

// Copies the w x h block at (sx, sy) of src onto dst at (x, y), combining source and
// destination with the raster operation. The block is clipped to both bitmaps.
void BitBlt(Dc& dst, int x, int y, int w, int h, const Dc& src, int sx, int sy, Rop rop);

} // namespace platform
