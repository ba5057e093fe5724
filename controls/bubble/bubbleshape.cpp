// SPDX-License-Identifier: MIT
#include "bubbleshape.h"

#include "platform/numeric.h"
#include "platform/screen.h"

#include <algorithm>
#include <array>
#include <vector>

namespace hbctl {

using platform::IntDiv;
using platform::Region;
using platform::RoundHalfEven;

namespace {

int Tpx() { return platform::Screen::TwipsPerPixelX(); }
int Tpy() { return platform::Screen::TwipsPerPixelY(); }

// Region coordinates: the rounded value, kept inside the range a window can have.
int Px(double v)
{
    return static_cast<int>(std::clamp<std::int64_t>(RoundHalfEven(v), -4 * Region::kLimit, 4 * Region::kLimit));
}

int PxI(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, -4 * Region::kLimit, 4 * Region::kLimit)); }

} // namespace

Insets InsetsOf(std::int32_t style, std::int32_t triangleHeight)
{
    Insets in;
    switch (style) {
    case 0:
    case 1: in.top = triangleHeight; break;
    case 2:
    case 3: in.bottom = triangleHeight; break;
    case 4:
    case 5: in.left = triangleHeight; break;
    case 6:
    case 7: in.right = triangleHeight; break;
    default: break;
    }
    return in;
}

std::int64_t LastColumnTw(std::int64_t widthTw) { return widthTw - Tpx(); }
std::int64_t LastRowTw(std::int64_t heightTw) { return heightTw - Tpy(); }

int ClampRadius(BubbleShape& shape)
{
    const double w = static_cast<double>(LastColumnTw(shape.widthTw));
    const double h = static_cast<double>(LastRowTw(shape.heightTw));
    double r = shape.radius;
    if (r > h / 2)
        r = static_cast<double>(RoundHalfEven(h / 2));
    if (r > w / 2)
        r = static_cast<double>(RoundHalfEven(w / 2));
    // Only ever smaller than a 16-bit value, so it fits.
    shape.radius = static_cast<int>(r);
    return shape.radius;
}

Region BubbleRegion(BubbleShape& shape)
{
    const int tpx = Tpx(), tpy = Tpy();
    const std::int64_t wt = LastColumnTw(shape.widthTw);
    const std::int64_t ht = LastRowTw(shape.heightTw);
    const int radius = ClampRadius(shape);
    const Insets in = InsetsOf(shape.style, shape.triangleHeight);

    const double r = static_cast<double>(RoundHalfEven(static_cast<double>(radius) / tpx));
    const double w = static_cast<double>(RoundHalfEven(static_cast<double>(wt) / tpx));
    const double h = static_cast<double>(RoundHalfEven(static_cast<double>(ht) / tpy));
    const double l = static_cast<double>(in.left) / tpx;
    const double rt = static_cast<double>(in.right) / tpx;
    const double t = static_cast<double>(in.top) / tpy;
    const double b = static_cast<double>(in.bottom) / tpy;

    // Four corners and two bands that reach a few pixels into them.
    Region region = Region::FromRoundRect(Px(l), Px(t), Px(l + 2 * r + 1), Px(t + 2 * r + 1), Px(l + 2 * r - 1),
                                          Px(l + 2 * r - 1));
    const Region parts[] = {
        Region::FromRoundRect(Px(w - rt - 2 * r + 1), Px(t), Px(w - rt + 2), Px(t + 2 * r + 1), Px(2 * r), Px(2 * r)),
        Region::FromRoundRect(Px(l), Px(h - b - 2 * r), Px(l + 2 * r), Px(h - b + 2), Px(2 * r), Px(2 * r)),
        Region::FromRoundRect(Px(w - rt - 2 * r), Px(h - b - 2 * r + 1), Px(w - rt + 2), Px(h - b + 2), Px(2 * r),
                              Px(2 * r)),
        Region::FromRect(Px(l + r - 4), Px(t), Px(w - rt - r + 5), Px(h - b + 1)),
        Region::FromRect(Px(l), Px(t + r - 4), Px(w - rt + 1), Px(h - b - r + 5)),
    };
    for (const Region& part : parts)
        region.Combine(part, Region::CombineMode::Or);

    if (shape.style < 0 || shape.style > 7)
        return region;

    // The pointer: square corner P1 on the body's edge, tip P2, base end P3. The small
    // constants put the tip on the window's edge.
    const std::int64_t off = shape.offSet, th = shape.triangleHeight, tw = shape.triangleWidth;
    auto dx = [tpx](std::int64_t v) { return IntDiv(static_cast<double>(v), tpx); };
    auto dy = [tpy](std::int64_t v) { return IntDiv(static_cast<double>(v), tpy); };
    std::int64_t p1x = 0, p1y = 0, p2x = 0, p2y = 0, p3x = 0, p3y = 0;
    switch (shape.style) {
    case 0:
        p1x = 1 + dx(off), p1y = 1 + dy(th);
        p2x = p1x, p2y = p1y - (2 + dy(th));
        p3x = p1x + 1 + dx(tw), p3y = p1y;
        break;
    case 1:
        p1x = 1 + dx(wt - off), p1y = 1 + dy(th);
        p2x = p1x, p2y = p1y - (4 + dy(th));
        p3x = p1x - (2 + dx(tw)), p3y = p1y;
        break;
    case 2:
        p1x = 1 + dx(off), p1y = dy(ht - th);
        p2x = p1x, p2y = p1y + 3 + dy(th);
        p3x = p1x + 1 + dx(tw), p3y = p1y;
        break;
    case 3:
        p1x = 1 + dx(wt - off), p1y = 1 + dy(ht - th);
        p2x = p1x, p2y = p1y + 3 + dy(th);
        p3x = p1x - (2 + dx(tw)), p3y = p1y;
        break;
    case 4:
        p1x = 1 + dx(th), p1y = 1 + dy(off);
        p2x = p1x - (1 + dx(th)), p2y = p1y;
        p3x = p1x, p3y = p1y + 1 + dy(tw);
        break;
    case 5:
        p1x = 1 + dx(th), p1y = 1 + dy(ht - off);
        p2x = p1x - (3 + dx(th)), p2y = p1y;
        p3x = p1x, p3y = p1y - (2 + dy(tw));
        break;
    case 6:
        p1x = dx(wt - th), p1y = 1 + dy(off);
        p2x = p1x + 2 + dx(th), p2y = p1y;
        p3x = p1x, p3y = p1y + 1 + dy(tw);
        break;
    case 7:
        p1x = 1 + dx(wt - th), p1y = 1 + dy(ht - off);
        p2x = p1x + 2 + dx(th), p2y = p1y;
        p3x = p1x, p3y = p1y - (2 + dy(tw));
        break;
    }
    const std::array<QPoint, 4> points = {QPoint(PxI(p1x), PxI(p1y)), QPoint(PxI(p2x), PxI(p2y)),
                                          QPoint(PxI(p3x), PxI(p3y)), QPoint(PxI(p1x), PxI(p1y))};
    region.Combine(Region::FromPolygon(points, Region::FillMode::Winding), Region::CombineMode::Or);
    return region;
}

namespace {

void DrawBody(platform::Surface& s, BubbleShape& shape, VisibleRect& visible, double wt, double ht)
{
    const double tpx = Tpx();
    const double r = ClampRadius(shape);
    const Insets in = InsetsOf(shape.style, shape.triangleHeight);
    const double l = static_cast<double>(in.left), t = static_cast<double>(in.top);
    const double rt = static_cast<double>(in.right), b = static_cast<double>(in.bottom);
    const auto wt64 = static_cast<std::int64_t>(wt), ht64 = static_cast<std::int64_t>(ht);
    const std::int64_t th = shape.triangleHeight;
    switch (shape.style) {
    case 0:
    case 1: visible = {th, 0, wt64, ht64 - th}; break;
    case 2:
    case 3: visible = {0, 0, wt64, ht64 - th}; break;
    case 4:
    case 5: visible = {0, th, wt64 - th, ht64}; break;
    case 6:
    case 7: visible = {0, 0, wt64 - th, ht64}; break;
    case 8: visible = {0, 0, wt64, ht64}; break;
    default: break; // an unknown style keeps the last rectangle
    }

    const platform::Colour back = shape.backColor, line = shape.rectangleColor;
    s.setFillColor(back);
    s.setForeColor(line);
    // Outlined corner circles, then the same circles a pixel smaller in the back colour:
    // only their outermost ring keeps the line colour.
    const double cx[] = {l + r, wt - rt - r, l + r, wt - rt - r};
    const double cy[] = {t + r, t + r, ht - b - r, ht - b - r};
    for (int i = 0; i < 4; ++i)
        s.Circle(cx[i], cy[i], r);
    s.setForeColor(back);
    for (int i = 0; i < 4; ++i)
        s.Circle(cx[i], cy[i], r - tpx);
    // Two boxes cover the circles but for their outer quarter arcs.
    s.Line(l, t + r, wt - rt, ht - b - r, back, platform::Surface::LineBox::BoxFilled);
    s.Line(l + r, t, wt - rt - r, ht - b, back, platform::Surface::LineBox::BoxFilled);
    // The straight edges; the 4 twips carry them onto the arcs' end pixels. When the
    // radius is a whole number of pixels the 4 twips fall short and the box above has
    // already covered the arc's end pixel, so each edge also sets its end point.
    s.setForeColor(line);
    const double edges[4][4] = {{l, t + r, l, ht - b - r + 4},
                                {wt - rt, t + r, wt - rt, ht - b - r + 4},
                                {l + r, t, wt - rt - r + 4, t},
                                {l + r, ht - b, wt - rt - r + 4, ht - b}};
    for (const auto& e : edges) {
        s.Line(e[0], e[1], e[2], e[3]);
        s.PSet(e[2], e[3]);
    }
}

void DrawPointer(platform::Surface& s, const BubbleShape& shape, double wt, double ht)
{
    if (shape.style < 0 || shape.style > 7)
        return;
    const double tpx = Tpx();
    const double off = shape.offSet, th = shape.triangleHeight, tw = shape.triangleWidth;
    const platform::Colour back = shape.backColor, line = shape.rectangleColor;
    s.setFillStyle(platform::Surface::FillStyle::Solid);
    s.setFillColor(back);
    s.setForeColor(line);

    // Per style: the square corner, the tip, the base end, the seed of the fill.
    double x0 = 0, y0 = 0, tipX = 0, tipY = 0, baseX = 0, baseY = 0, seedX = 0, seedY = 0;
    switch (shape.style) {
    case 0: x0 = off, y0 = th, tipX = x0, tipY = 0, baseX = x0 + tw, baseY = y0, seedX = x0 + tw / 3, seedY = y0 - th / 3; break;
    case 1: x0 = wt - off, y0 = th, tipX = x0, tipY = 0, baseX = x0 - tw, baseY = y0, seedX = x0 - tw / 3, seedY = y0 - th / 3; break;
    case 2: x0 = off, y0 = ht - th, tipX = x0, tipY = ht, baseX = x0 + tw, baseY = y0, seedX = x0 + tw / 3, seedY = y0 + th / 3; break;
    case 3: x0 = wt - off, y0 = ht - th, tipX = x0, tipY = ht, baseX = x0 - tw, baseY = y0, seedX = x0 - tw / 3, seedY = y0 + th / 3; break;
    case 4: x0 = th, y0 = off, baseX = x0, baseY = y0 + tw, tipX = 0, tipY = y0, seedX = x0 - th / 3, seedY = y0 + tw / 3; break;
    case 5: x0 = th, y0 = ht - off, baseX = x0, baseY = y0 - tw, tipX = 0, tipY = y0, seedX = x0 - th / 3, seedY = y0 - tw / 3; break;
    case 6: x0 = wt - th, y0 = off, baseX = x0, baseY = y0 + tw, tipX = wt, tipY = y0, seedX = x0 + th / 3, seedY = y0 + tw / 3; break;
    case 7: x0 = wt - th, y0 = ht - off, baseX = x0, baseY = y0 - tw, tipX = wt, tipY = y0, seedX = x0 + th / 3, seedY = y0 - tw / 3; break;
    }

    if (shape.style <= 3) {
        // Pointer on the top or bottom: the straight leg runs from the corner to the tip.
        s.Line(x0, y0, tipX, tipY);
        s.LineTo(baseX, baseY);
        s.LineTo(x0, y0);
    } else {
        // Pointer on a side: the base first, then the slanted side to the tip.
        s.Line(x0, y0, baseX, baseY);
        s.LineTo(tipX, tipY);
        s.LineTo(x0, y0);
    }
    s.FloodFillPx(static_cast<int>(IntDiv(static_cast<double>(RoundHalfEven(seedX)), Tpx())),
                  static_cast<int>(IntDiv(static_cast<double>(RoundHalfEven(seedY)), Tpy())), s.ForeColor());

    // Open the base into the body and draw the two sides again.
    const double dir = (shape.style == 1 || shape.style == 3) ? -1 : 1;
    if (shape.style <= 3) {
        s.Line(x0 + dir * tpx, y0, baseX, baseY, back);
        s.Line(x0, y0, tipX, tipY, line);
        s.LineTo(baseX, baseY, line);
    } else {
        const double inward = shape.style <= 5 ? tpx : -tpx;
        s.Line(x0, y0, baseX, baseY, back);
        s.LineTo(tipX, tipY, line);
        s.LineTo(x0 + inward, y0, line);
    }
}

// The pointer may sit over a rounded corner (an offset smaller than the radius), and the
// corner's arc then stays inside the pointer as a stray line, with the outline broken where
// the arc leaves it. The outline is made the boundary of the filled shape again: line
// pixels with no see-through neighbour become fill, fill pixels next to see-through
// become line. Outside the picture counts as see-through.
void CleanOutline(QImage& img, platform::Colour back, platform::Colour line)
{
    const int w = img.width(), h = img.height();
    if (w == 0 || h == 0)
        return;
    const std::uint32_t mask = platform::ToPixel(kBubbleMaskColour) & 0x00FFFFFFu;
    const std::uint32_t fill = platform::ToPixel(back), edge = platform::ToPixel(line);
    if (fill == edge)
        return;
    std::vector<std::uint8_t> clear(static_cast<size_t>(w + 2) * static_cast<size_t>(h + 2), 1);
    auto at = [&](int x, int y) -> std::uint8_t& { return clear[static_cast<size_t>(y + 1) * static_cast<size_t>(w + 2) + static_cast<size_t>(x + 1)]; };
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(img.constScanLine(y));
        for (int x = 0; x < w; ++x)
            at(x, y) = (row[x] & 0x00FFFFFFu) == mask ? 1 : 0;
    }
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = row[x] | 0xFF000000u;
            if (p != fill && p != edge)
                continue;
            const bool side = at(x - 1, y) | at(x + 1, y) | at(x, y - 1) | at(x, y + 1);
            if (p == fill && side)
                row[x] = edge;
            else if (p == edge && !side && !(at(x - 1, y - 1) | at(x + 1, y - 1) | at(x - 1, y + 1) | at(x + 1, y + 1)))
                row[x] = fill;
        }
    }
}

} // namespace

QRegion OpaqueRegion(const QImage& picture)
{
    const std::uint32_t mask = platform::ToPixel(kBubbleMaskColour) & 0x00FFFFFFu;
    std::vector<QRect> rects;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(picture.constScanLine(y));
        int x = 0;
        const int w = picture.width();
        while (x < w) {
            while (x < w && (row[x] & 0x00FFFFFFu) == mask)
                ++x;
            const int start = x;
            while (x < w && (row[x] & 0x00FFFFFFu) != mask)
                ++x;
            if (x > start)
                rects.emplace_back(start, y, x - start, 1);
        }
    }
    QRegion region;
    if (!rects.empty())
        region.setRects(rects.data(), static_cast<int>(rects.size()));
    return region;
}

platform::Region TrimToPicture(const platform::Region& region, const QImage& picture, const QPoint& offset)
{
    const QRegion& r = region.ToQRegion();
    const QRegion widened = r | r.translated(1, 0) | r.translated(-1, 0) | r.translated(0, 1) | r.translated(0, -1);
    const QRegion opaque = OpaqueRegion(picture).translated(offset);
    const QRegion outside = r - QRegion(QRect(offset, picture.size()));
    return platform::Region((widened & opaque) | outside);
}

void PaintBubble(platform::Surface& surface, BubbleShape& shape, VisibleRect& visible)
{
    const double wt = static_cast<double>(LastColumnTw(shape.widthTw));
    const double ht = static_cast<double>(LastRowTw(shape.heightTw));
    const auto px = [](std::int64_t tw, int tpp) {
        return static_cast<int>(std::clamp<std::int64_t>(RoundHalfEven(static_cast<double>(tw) / tpp), 0, kMaxPicturePx));
    };
    surface.setScaleMode(platform::Surface::ScaleMode::Twips);
    surface.setFillStyle(platform::Surface::FillStyle::Solid);
    surface.ResizePx(px(shape.widthTw, Tpx()), px(shape.heightTw, Tpy()));
    surface.setBackColor(kBubbleMaskColour); // clears
    DrawBody(surface, shape, visible, wt, ht);
    DrawPointer(surface, shape, wt, ht);
    CleanOutline(surface.Image(), shape.backColor, shape.rectangleColor);
}

} // namespace hbctl
