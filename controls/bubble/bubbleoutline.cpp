// SPDX-License-Identifier: MIT
#include "bubbleoutline.h"

#include <algorithm>

namespace hbctl {

// The body's height leaves room for the tail. With a 100x50 size, tail 12 and below false, the
// body is the rectangle 0.5, 0.5, 99, 37, and the tip reaches y 49.5, half a pixel inside the
// window.
QPainterPath WordBubbleOutline(const QSizeF& size, double radius, double tail, double tailX, bool below)
{
    const double w = size.width();
    const double h = size.height() - tail;
    const double y0 = below ? tail : 0;
    QPainterPath body;
    body.addRoundedRect(QRectF(0.5, y0 + 0.5, w - 1, h - 1), radius, radius);
    QPainterPath tip;
    if (below) {
        // The tail's base starts half a pixel inside the body's edge, so the union leaves no gap
        // between them.
        tip.moveTo(tailX - tail / 2.0, y0 + 1);
        tip.lineTo(tailX, 0.5);
        tip.lineTo(tailX + tail / 2.0, y0 + 1);
    } else {
        tip.moveTo(tailX - tail / 2.0, h - 1);
        tip.lineTo(tailX, h + tail - 0.5);
        tip.lineTo(tailX + tail / 2.0, h - 1);
    }
    tip.closeSubpath();
    return body.united(tip);
}

namespace {

// square is on the body's edge, tip is the point, and base is the far end of the base.
struct Corners {
    QPointF square, tip, base;
};

// w and h are the last pixel's coordinates. For style 2 with the defaults and w 99, h 59, this
// gives square (7, 52), tip (7, 59) and base (14, 52).
Corners PointerCorners(double w, double h, const PointerShape& s)
{
    const double off = s.offSet, th = s.triangleHeight, tw = s.triangleWidth;
    switch (s.style) {
    case 0: return {{off, th}, {off, 0}, {off + tw, th}};
    case 1: return {{w - off, th}, {w - off, 0}, {w - off - tw, th}};
    case 2: return {{off, h - th}, {off, h}, {off + tw, h - th}};
    case 3: return {{w - off, h - th}, {w - off, h}, {w - off - tw, h - th}};
    case 4: return {{th, off}, {0, off}, {th, off + tw}};
    case 5: return {{th, h - off}, {0, h - off}, {th, h - off - tw}};
    case 6: return {{w - th, off}, {w, off}, {w - th, off + tw}};
    case 7: return {{w - th, h - off}, {w, h - off}, {w - th, h - off - tw}};
    // Any other style gives three zero points.
    default: return {};
    }
}

} // namespace

QPainterPath PointerOutline(const QSizeF& size, const PointerShape& shape)
{
    // Drawn on pixel centres, so that a one-pixel line falls on whole pixels.
    const double w = size.width() - 1, h = size.height() - 1;
    const double th = shape.triangleHeight;
    double l = 0, t = 0, r = 0, b = 0;
    // Only the side that carries the pointer gives up a band of triangleHeight.
    switch (shape.style) {
    case 0: case 1: t = th; break;
    case 2: case 3: b = th; break;
    case 4: case 5: l = th; break;
    case 6: case 7: r = th; break;
    default: break;
    }
    const QRectF body(0.5 + l, 0.5 + t, std::max(0.0, w - l - r), std::max(0.0, h - t - b));
    // The radius is limited to half the body's shorter side, and a negative radius becomes 0.
    const double radius = std::clamp(shape.radius, 0.0, std::min(body.width(), body.height()) / 2);
    QPainterPath outline;
    outline.addRoundedRect(body, radius, radius);
    if (shape.style < 0 || shape.style > 7)
        return outline;
    const Corners c = PointerCorners(w, h, shape);
    const QPointF half(0.5, 0.5);
    QPainterPath pointer;
    // A tip on the top or left edge goes half a pixel further, or the painter's rounding
    // leaves the window's first row or column empty.
    const QPointF edge = shape.style <= 1 ? QPointF(0, -0.5) : (shape.style == 4 || shape.style == 5) ? QPointF(-0.5, 0) : QPointF();
    pointer.moveTo(c.square + half);
    pointer.lineTo(c.tip + half + edge);
    pointer.lineTo(c.base + half);
    // Reaches a pixel into the body, so the union leaves no seam at the base.
    const QPointF into = shape.style <= 3 ? QPointF(0, shape.style <= 1 ? 1 : -1) : QPointF(shape.style <= 5 ? 1 : -1, 0);
    pointer.lineTo(c.base + half + into);
    pointer.lineTo(c.square + half + into);
    pointer.closeSubpath();
    return outline.united(pointer).simplified();
}

QPointF PointerTip(const QSizeF& size, const PointerShape& shape)
{
    // The corners match PointerOutline's, but without its half-pixel edge shift. For styles 0, 1,
    // 4 and 5 the drawn tip lies half a pixel beyond this point, and a style outside 0 to 7 gives
    // (0.5, 0.5).
    return PointerCorners(size.width() - 1, size.height() - 1, shape).tip + QPointF(0.5, 0.5);
}

} // namespace hbctl
