// SPDX-License-Identifier: MIT
#pragma once

// Outlines of the bubbles as paths in pixels, for any front end that draws them with a
// painter or a scene graph: the word bubble's rounded body with its centred tail, and the
// message bubble's rounded body with its right-angled pointer. Qt Gui only, no widgets.

#include <QPainterPath>
#include <QSizeF>

namespace hbctl {

// The word bubble's measures, in pixels.
namespace wordlook {
inline constexpr int kPad = 8;
inline constexpr int kTail = 12;
inline constexpr int kMaxTextWidth = 240;
inline constexpr int kRadius = 10;
// Characters shown at most: the end of a longer text, after an ellipsis.
inline constexpr int kMaxShown = 280;
} // namespace wordlook

// The word bubble: a body of `size` less the tail's height, rounded with `radius`, and a
// tail `tail` high and wide whose tip is at `tailX`, above the body when `below` (the
// bubble under the character), under it otherwise. Half-pixel insets keep a one-pixel
// line inside the window.
QPainterPath WordBubbleOutline(const QSizeF& size, double radius, double tail, double tailX, bool below);

// The message bubble's pointer placement, as the bubble control numbers it: 0 and 1 on the
// top edge at the left and right, 2 and 3 on the bottom edge, 4 and 5 on the left edge at
// the top and bottom, 6 and 7 on the right edge; 8 has none.
struct PointerShape {
    int style = 2;
    double radius = 9;         // of the body's corners
    double triangleHeight = 7; // how far the tip stands off the body
    double triangleWidth = 7;  // the base along the body's edge
    double offSet = 7;         // from the body's end to the pointer's square corner
};

// The message bubble's outline in a window of `size`: the body inset by the pointer's band
// on its side, and the pointer whose one leg stands square on the body's edge.
QPainterPath PointerOutline(const QSizeF& size, const PointerShape& shape);

// Where the pointer's tip is in that window.
QPointF PointerTip(const QSizeF& size, const PointerShape& shape);

} // namespace hbctl
