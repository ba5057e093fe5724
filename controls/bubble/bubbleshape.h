// SPDX-License-Identifier: MIT
#pragma once

// The geometry of a speech bubble: the rounded body with its pointer, painted in twips on
// a picture surface and cut as a window region in pixels. Both start from the same
// parameters; every call computes the derived values anew.

#include "helpbubble.h"

#include "platform/colour.h"
#include "platform/region.h"
#include "platform/surface.h"

#include <cstdint>

namespace hbctl {

// RGB(255, 0, 253): what the bubble leaves see-through; the control publishes it.
inline constexpr platform::Colour kBubbleMaskColour = HelpBubble::MaskColor;
static_assert(kBubbleMaskColour == platform::Rgb(255, 0, 253));

struct BubbleShape {
    std::int64_t widthTw = 0;  // the control's size
    std::int64_t heightTw = 0;
    int radius = 130;          // 16-bit; the clamped value is written back here
    std::int32_t triangleHeight = 100;
    std::int32_t triangleWidth = 100;
    std::int32_t offSet = 100;
    std::int32_t style = 0;
    platform::Colour backColor = 0x00C0FFFF;
    platform::Colour rectangleColor = 0;

    bool operator==(const BubbleShape&) const = default;
};

// The body's rectangle, in twips, as the painting leaves it; kept as 64-bit so that a
// huge bubble reads as an overflow instead of a wrapped number.
struct VisibleRect {
    std::int64_t top = 0;
    std::int64_t left = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
};

// Insets of the body: the pointer's band on the pointer's side.
struct Insets {
    std::int64_t left = 0, top = 0, right = 0, bottom = 0;
};
Insets InsetsOf(std::int32_t style, std::int32_t triangleHeight);

// W' and H': the coordinates of the last pixel column and row, in twips.
std::int64_t LastColumnTw(std::int64_t widthTw);
std::int64_t LastRowTw(std::int64_t heightTw);

// The radius limited to half of H' and then half of W'; written back into the shape.
int ClampRadius(BubbleShape& shape);

// The window region: rounded corners, two bands and the pointer, united.
platform::Region BubbleRegion(BubbleShape& shape);

// The window region trimmed to the painted picture (placed at offset in the window): the
// region's corners and pointer are a pixel off the painted outline here and there, so the
// window keeps exactly the painted pixels that lie in the region or next to its edge, and
// the region itself wherever the picture does not cover the window.
platform::Region TrimToPicture(const platform::Region& region, const QImage& picture, const QPoint& offset);

// Paints body and pointer on the surface (twips), which is first sized to the control and
// cleared to the mask colour; updates the visible rectangle for known styles. Surfaces
// never grow beyond kMaxPicturePx in either direction.
void PaintBubble(platform::Surface& surface, BubbleShape& shape, VisibleRect& visible);

inline constexpr int kMaxPicturePx = 4096;

} // namespace hbctl
