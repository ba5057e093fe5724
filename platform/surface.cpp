// SPDX-License-Identifier: MIT
#include "surface.h"

#include "numeric.h"
#include "screen.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace platform {

// Negative sizes are clamped to zero, which leaves a null image; the bitmap starts filled with the
// back colour only, since Cls is not called and no picture exists yet.
Surface::Surface(int widthPx, int heightPx)
    : image_(std::max(0, widthPx), std::max(0, heightPx), QImage::Format_RGB32)
{
    image_.fill(ToPixel(back_));
}

void Surface::ResizePx(int widthPx, int heightPx)
{
    widthPx = std::max(0, widthPx);
    heightPx = std::max(0, heightPx);
    // An unchanged size returns at once, so the drawing is kept untouched.
    if (widthPx == image_.width() && heightPx == image_.height())
        return;
    // The new bitmap is filled with the back colour first, so the area that growing adds shows
    // that colour.
    QImage next(widthPx, heightPx, QImage::Format_RGB32);
    next.fill(ToPixel(back_));
    // No painter is opened when either size is zero, since the target would then be a null image.
    if (!image_.isNull() && widthPx > 0 && heightPx > 0) {
        QPainter p(&next);
        // Source composition makes the old pixels replace the new ones instead of blending with
        // them; shrinking crops the right and bottom.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, image_);
    }
    image_ = std::move(next);
}

void Surface::setBackColor(Colour c)
{
    // Clearing here makes the whole bitmap take the new colour, with the picture put back on top.
    back_ = c;
    Cls();
}

void Surface::setPicture(const QImage& picture)
{
    picture_ = picture;
    Cls();
}

void Surface::Cls()
{
    curX_ = 0;
    curY_ = 0;
    if (image_.isNull())
        return;
    // Only the overlap of bitmap and picture is copied. For example, a 100x80 bitmap and a 120x60
    // picture give w = 100 and h = 60, so covers is false: the back colour is filled and 60 rows
    // of 100 pixels are copied.
    const int w = std::min(image_.width(), picture_.width());
    const int h = std::min(image_.height(), picture_.height());
    const bool covers = !picture_.isNull() && w == image_.width() && h == image_.height();
    if (!covers)
        image_.fill(ToPixel(back_));
    if (picture_.isNull())
        return;
    if (picture_.format() == QImage::Format_RGB32) {
        // Opaque pictures are copied row by row: clearing happens on every frame.
        const size_t bytes = static_cast<size_t>(w) * sizeof(QRgb);
        for (int y = 0; y < h; ++y)
            std::memcpy(image_.scanLine(y), picture_.constScanLine(y), bytes);
        return;
    }
    // Here a covering picture may have alpha, and the fill above was skipped for it, so the back
    // colour is filled now; transparent parts then show it and not the old drawing.
    if (covers)
        image_.fill(ToPixel(back_));
    QPainter p(&image_);
    p.drawImage(0, 0, picture_);
}

int Surface::ToPxX(double v) const
{
    // Twips are divided by the screen's twips per pixel before rounding. With 15 twips per pixel,
    // 300 twips gives 20 pixels; in pixel mode the value is only rounded.
    return static_cast<int>(RoundHalfEven(scale_ == ScaleMode::Twips ? v / Screen::TwipsPerPixelX() : v));
}

int Surface::ToPxY(double v) const
{
    return static_cast<int>(RoundHalfEven(scale_ == ScaleMode::Twips ? v / Screen::TwipsPerPixelY() : v));
}

double Surface::FromPxX(int px) const
{
    // This is the inverse of ToPxX without rounding: pixels are multiplied by twips per pixel in
    // twips mode and returned as they are otherwise.
    return scale_ == ScaleMode::Twips ? static_cast<double>(px) * Screen::TwipsPerPixelX() : px;
}

double Surface::FromPxY(int px) const
{
    return scale_ == ScaleMode::Twips ? static_cast<double>(px) * Screen::TwipsPerPixelY() : px;
}

void Surface::SetPixelPx(int x, int y, std::uint32_t pixel)
{
    // Out-of-range points are dropped silently; most drawing here relies on this check alone for
    // its bounds.
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height())
        return;
    reinterpret_cast<std::uint32_t*>(image_.scanLine(y))[x] = pixel;
}

// Bresenham from (x0, y0) towards (x1, y1), leaving out the end point as the system's
// line drawing does; wider pens draw a square around each point.
void Surface::LinePx(int x0, int y0, int x1, int y1, std::uint32_t pixel)
{
    // A long line that reaches outside the bitmap is first cut to the bitmap's
    // neighbourhood: walking millions of pixels that can never show would stall the
    // caller. Lines of ordinary length keep their exact pixels.
    bool lightEnd = false;
    {
        const int w = image_.width(), h = image_.height();
        // Differences are taken in long long, so extreme int endpoints cannot overflow. The span
        // is the larger of the two axis distances.
        const long long span = std::max(std::llabs(static_cast<long long>(x1) - x0), std::llabs(static_cast<long long>(y1) - y0));
        auto outside = [&](int x, int y) { return x < 0 || y < 0 || x >= w || y >= h; };
        // For a 100x50 bitmap the threshold is 616 pixels, and at least one end must lie outside
        // the bitmap.
        if (span > 4ll * (w + h) + 16 && (outside(x0, y0) || outside(x1, y1))) {
            // The margin is the pen width plus 2, so a wide pen's square at a cut end still
            // reaches pixels just inside the edge.
            const double m = drawWidth_ + 2.0;
            const double minX = -m, maxX = w - 1 + m, minY = -m, maxY = h - 1 + m;
            const double fx = x0, fy = y0, ddx = static_cast<double>(x1) - x0, ddy = static_cast<double>(y1) - y0;
            double t0 = 0, t1 = 1;
            // This is a parametric clip of the segment against one edge. p is the direction along
            // the edge's normal and q the distance to the edge. With p == 0 the line is parallel
            // and is kept only if it lies inside. Entering edges raise t0 and leaving edges lower
            // t1; if they cross, the segment misses.
            auto clip = [&](double p, double q) {
                if (p == 0)
                    return q >= 0;
                const double r = q / p;
                if (p < 0) {
                    if (r > t1)
                        return false;
                    t0 = std::max(t0, r);
                } else {
                    if (r < t0)
                        return false;
                    t1 = std::min(t1, r);
                }
                return true;
            };
            if (!clip(-ddx, fx - minX) || !clip(ddx, maxX - fx) || !clip(-ddy, fy - minY) || !clip(ddy, maxY - fy))
                return;
            // The clipped ends are rounded to the nearest pixel from the parameters t0 and t1.
            const int nx1 = static_cast<int>(std::lround(fx + t1 * ddx));
            const int ny1 = static_cast<int>(std::lround(fy + t1 * ddy));
            lightEnd = t1 < 1; // a cut end is not the line's own end point
            x0 = static_cast<int>(std::lround(fx + t0 * ddx));
            y0 = static_cast<int>(std::lround(fy + t0 * ddy));
            x1 = nx1;
            y1 = ny1;
        }
    }
    // The walk leaves out its end point, so a cut end would stay dark; it is lit here, as one
    // pixel even for wide pens.
    if (lightEnd)
        SetPixelPx(x1, y1, pixel);
    // The error form of Bresenham: dx is positive, dy negative and err = dx + dy. For
    // (0,0)->(3,1): err starts at 2 and the walk lights (0,0), (1,0) and (2,1), then stops on
    // (3,1) without lighting it.
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int stepX = x0 < x1 ? 1 : -1;
    const int stepY = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    // The pen square covers offsets -half to drawWidth-half-1. Width 3 gives -1..1; width 4 gives
    // -1..2, so even widths lean right and down.
    const int half = (drawWidth_ - 1) / 2;
    // Coordinates far outside the bitmap cannot light a pixel; clamp the walk's length.
    const long long limit = 4ll * (image_.width() + image_.height()) + 4ll * (dx - dy);
    long long steps = 0;
    while (!(x0 == x1 && y0 == y1) && steps++ <= limit) {
        if (drawWidth_ == 1) {
            SetPixelPx(x0, y0, pixel);
        } else {
            for (int oy = -half; oy < drawWidth_ - half; ++oy)
                for (int ox = -half; ox < drawWidth_ - half; ++ox)
                    SetPixelPx(x0 + ox, y0 + oy, pixel);
        }
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += stepX;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += stepY;
        }
    }
}

void Surface::Line(double x1, double y1, double x2, double y2, std::optional<Colour> colour, LineBox box)
{
    const std::uint32_t pixel = ToPixel(colour.value_or(fore_));
    // The current position is kept afterwards in scale units, unrounded; only drawing uses the
    // pixel values.
    const int px1 = ToPxX(x1), py1 = ToPxY(y1), px2 = ToPxX(x2), py2 = ToPxY(y2);
    if (box == LineBox::None) {
        LinePx(px1, py1, px2, py2, pixel);
    } else {
        // The corners are normalised, so a box can be given from any corner.
        const int l = std::min(px1, px2), r = std::max(px1, px2);
        const int t = std::min(py1, py2), b = std::max(py1, py2);
        if (box == LineBox::BoxFilled) {
            // A filled box includes its right and bottom edges and uses the line colour, whatever
            // the fill style. If the box lies wholly beside the bitmap, from > to and the loop
            // does not run.
            const int from = std::max(l, 0), to = std::min(r, image_.width() - 1);
            for (int y = std::max(t, 0); from <= to && y <= std::min(b, image_.height() - 1); ++y) {
                auto* row = reinterpret_cast<std::uint32_t*>(image_.scanLine(y));
                std::fill(row + from, row + to + 1, pixel);
            }
        } else {
            // The interior strictly inside the edges is filled before the outline, so the outline
            // stays on top.
            if (fillStyle_ == FillStyle::Solid) {
                const std::uint32_t fill = ToPixel(fill_);
                for (int y = std::max(t + 1, 0); y < std::min(b, image_.height()); ++y)
                    for (int x = std::max(l + 1, 0); x < std::min(r, image_.width()); ++x)
                        SetPixelPx(x, y, fill);
            }
            // Each edge leaves out its end, which is the next edge's start, so no corner is set
            // twice along the way.
            LinePx(l, t, r, t, pixel);
            LinePx(r, t, r, b, pixel);
            LinePx(r, b, l, b, pixel);
            LinePx(l, b, l, t, pixel);
            // For a box with l == r and t == b all four edges are empty, and this call lights its
            // single pixel.
            SetPixelPx(l, t, pixel); // the closing corner
        }
    }
    curX_ = x2;
    curY_ = y2;
}

void Surface::LineTo(double x2, double y2, std::optional<Colour> colour)
{
    // The start is the current position; Line then moves the position to (x2, y2).
    Line(curX_, curY_, x2, y2, colour);
}

void Surface::PSet(double x, double y, std::optional<Colour> colour)
{
    // A single pixel is set whatever the draw width.
    SetPixelPx(ToPxX(x), ToPxY(y), ToPixel(colour.value_or(fore_)));
    curX_ = x;
    curY_ = y;
}

Colour Surface::Point(double x, double y) const
{
    const int px = ToPxX(x), py = ToPxY(y);
    if (px < 0 || py < 0 || px >= image_.width() || py >= image_.height())
        return 0xFFFFFFFFu; // outside: the "no colour" answer
    // The stored RGB32 value is turned back into a Colour.
    return FromPixel(image_.pixel(px, py));
}

void Surface::Circle(double x, double y, double radius, std::optional<Colour> colour)
{
    const int cx = ToPxX(x), cy = ToPxY(y);
    // The radius uses the horizontal scale only, and a negative radius draws the same circle as
    // its absolute value.
    const int r = std::abs(ToPxX(radius));
    curX_ = x;
    curY_ = y;
    const std::uint32_t line = ToPixel(colour.value_or(fore_));
    // The span table below has r + 1 entries, so a huge radius is refused before allocating it.
    // The position has already moved by then.
    if (r > 4 * (image_.width() + image_.height()) + std::abs(cx) + std::abs(cy))
        return; // a circle this large cannot touch the bitmap's inside in a useful way
    if (r == 0) {
        SetPixelPx(cx, cy, line);
        return;
    }
    // Midpoint circle: spans per row for the fill, the outline's points on top.
    std::vector<int> span(static_cast<size_t>(r) + 1, -1);
    int px = r, py = 0, err = 1 - r;
    while (px >= py) {
        span[static_cast<size_t>(py)] = std::max(span[static_cast<size_t>(py)], px);
        span[static_cast<size_t>(px)] = std::max(span[static_cast<size_t>(px)], py);
        ++py;
        if (err < 0) {
            err += 2 * py + 1;
        } else {
            --px;
            err += 2 * (py - px) + 1;
        }
    }
    if (fillStyle_ == FillStyle::Solid) {
        const std::uint32_t fill = ToPixel(fill_);
        for (int dy = 0; dy <= r; ++dy) {
            const int ext = span[static_cast<size_t>(dy)];
            // Rows above and below the centre share one span.
            for (int row : {cy - dy, cy + dy}) {
                if (row < 0 || row >= image_.height())
                    continue;
                for (int xx = std::max(cx - ext, 0); xx <= std::min(cx + ext, image_.width() - 1); ++xx)
                    SetPixelPx(xx, row, fill);
                // At dy == 0 both rows are the centre row, so the second pass is skipped.
                if (dy == 0)
                    break;
            }
        }
    }
    // The same walk runs again and sets the eight symmetric points of each step after the fill, so
    // the outline sits on top. The draw width is ignored here.
    px = r;
    py = 0;
    err = 1 - r;
    while (px >= py) {
        const int pts[8][2] = {{px, py}, {py, px}, {-py, px}, {-px, py}, {-px, -py}, {-py, -px}, {py, -px}, {px, -py}};
        for (const auto& p : pts)
            SetPixelPx(cx + p[0], cy + p[1], line);
        ++py;
        if (err < 0) {
            err += 2 * py + 1;
        } else {
            --px;
            err += 2 * (py - px) + 1;
        }
    }
}

void Surface::RoundRectPx(int left, int top, int right, int bottom, int ellipseW, int ellipseH)
{
    if (right <= left || bottom <= top || image_.isNull())
        return;
    QPainter p(&image_);
    // With antialiasing off, the outline and fill get no blended edge pixels.
    p.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(ToQColor(fore_));
    pen.setWidth(0); // cosmetic one-pixel line
    p.setPen(pen);
    if (fillStyle_ == FillStyle::Solid)
        p.setBrush(ToQColor(fill_));
    else
        p.setBrush(Qt::NoBrush);
    // The rectangle's right and bottom are exclusive; a one-pixel outline covers
    // right - 1 and bottom - 1.
    const QRectF r(left, top, right - left - 1, bottom - top - 1);
    // Radii are half the ellipse sizes, capped at half the rectangle, and negative sizes become 0.
    // For left 0, right 11 and ellipseW 30, r.width() is 10, so rx = min(15, 5) = 5.
    const double rx = std::min(std::max(0, ellipseW) / 2.0, r.width() / 2.0);
    const double ry = std::min(std::max(0, ellipseH) / 2.0, r.height() / 2.0);
    p.drawRoundedRect(r, rx, ry, Qt::AbsoluteSize);
}

void Surface::FloodFillPx(int x, int y, Colour boundary)
{
    const int w = image_.width(), h = image_.height();
    if (fillStyle_ != FillStyle::Solid || x < 0 || y < 0 || x >= w || y >= h)
        return;
    // The top byte is masked off, so only red, green and blue decide the border.
    const std::uint32_t border = ToPixel(boundary) & 0x00FFFFFFu;
    const std::uint32_t fill = ToPixel(fill_);
    auto px = [&](int xx, int yy) -> std::uint32_t& {
        return reinterpret_cast<std::uint32_t*>(image_.scanLine(yy))[xx];
    };
    // A seed on the border colour fills nothing.
    if ((px(x, y) & 0x00FFFFFFu) == border)
        return;
    // Scanline fill with a visited map: pixels that already have the fill colour are
    // still inside the area and must not stop it, nor loop it.
    std::vector<std::uint8_t> seen(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    // An explicit stack keeps deep areas off the call stack; the seen map costs one byte per
    // bitmap pixel.
    std::vector<std::pair<int, int>> stack{{x, y}};
    auto inside = [&](int xx, int yy) {
        return !seen[static_cast<size_t>(yy) * static_cast<size_t>(w) + static_cast<size_t>(xx)] &&
               (px(xx, yy) & 0x00FFFFFFu) != border;
    };
    while (!stack.empty()) {
        auto [sx, sy] = stack.back();
        stack.pop_back();
        if (!inside(sx, sy))
            continue;
        // The seed's run is widened left and right while pixels are unseen and not the border.
        int l = sx, r = sx;
        while (l > 0 && inside(l - 1, sy))
            --l;
        while (r < w - 1 && inside(r + 1, sy))
            ++r;
        for (int xx = l; xx <= r; ++xx) {
            seen[static_cast<size_t>(sy) * static_cast<size_t>(w) + static_cast<size_t>(xx)] = 1;
            px(xx, sy) = fill;
        }
        // Each contiguous inside run in the row above and the row below pushes only one seed, at
        // its left end.
        for (int ny : {sy - 1, sy + 1}) {
            if (ny < 0 || ny >= h)
                continue;
            bool run = false;
            for (int xx = l; xx <= r; ++xx) {
                if (inside(xx, ny)) {
                    if (!run)
                        stack.emplace_back(xx, ny);
                    run = true;
                } else {
                    run = false;
                }
            }
        }
    }
}

void Surface::PaintPicture(const QImage& picture, double x, double y, std::optional<double> w,
                           std::optional<double> h, Rop rop)
{
    if (picture.isNull() || image_.isNull())
        return;
    const int px = ToPxX(x), py = ToPxY(y);
    // Width and height use the horizontal and vertical scales; a zero or negative result draws
    // nothing.
    const int pw = w ? ToPxX(*w) : picture.width();
    const int ph = h ? ToPxY(*h) : picture.height();
    if (pw <= 0 || ph <= 0)
        return;
    const QImage scaled = (pw == picture.width() && ph == picture.height())
                              ? picture
                              : picture.scaled(pw, ph, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (rop == Rop::SrcCopy) {
        // The painter's default composition blends the picture's alpha over the bitmap.
        QPainter p(&image_);
        p.drawImage(px, py, scaled);
        return;
    }
    // Other raster operations work on RGB32 pixels, so alpha is dropped before BitBlt combines
    // them with the surface's context.
    QImage src = scaled.convertToFormat(QImage::Format_RGB32);
    Dc source = Dc::Over(&src);
    Dc target = dc();
    BitBlt(target, px, py, pw, ph, source, 0, 0, rop);
}

void Surface::CopyFromPx(const QImage& source, int sx, int sy, int w, int h, int dx, int dy)
{
    if (source.isNull() || image_.isNull())
        return;
    // RGB32 and ARGB32 sources are used as they are; other formats are converted first. The copy
    // always uses SrcCopy.
    QImage src = source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32
                     ? source
                     : source.convertToFormat(QImage::Format_RGB32);
    Dc from = Dc::Over(&src);
    Dc to = dc();
    BitBlt(to, dx, dy, w, h, from, sx, sy, Rop::SrcCopy);
}

void Surface::Print(const QString& text)
{
    const QFontMetrics fm(font_);
    // Lines are split on '\n' and '\r' is removed from each, so "\r\n" endings work; a trailing
    // '\n' yields an empty last line.
    const QStringList lines = text.split(QLatin1Char('\n'));
    if (!image_.isNull()) {
        QPainter p(&image_);
        p.setFont(font_);
        p.setPen(ToQColor(fore_));
        int x = ToPxX(curX_), y = ToPxY(curY_);
        for (const QString& line : lines) {
            QString l = line;
            l.remove(QLatin1Char('\r'));
            // Unless the font is transparent, each line's box is filled with the back colour under
            // the text.
            if (!fontTransparent_)
                p.fillRect(QRect(x, y, fm.horizontalAdvance(l), fm.height()), ToQColor(back_));
            // The baseline is at y + ascent, so y is the top of the line.
            p.drawText(x, y + fm.ascent(), l);
            y += fm.height();
        }
    }
    curX_ = 0;
    // The position advances by the line count even when there is no bitmap; "ab\n" gives two
    // lines.
    curY_ += FromPxY(fm.height() * static_cast<int>(lines.size()));
}

double Surface::TextWidth(const QString& text) const
{
    const QFontMetrics fm(font_);
    int widest = 0;
    // Width splits on '\r' and removes '\n', so "a\r\nbcd" measures "a" and "bcd" and returns the
    // wider one.
    for (QString line : text.split(QLatin1Char('\r'))) {
        line.remove(QLatin1Char('\n'));
        widest = std::max(widest, fm.horizontalAdvance(line));
    }
    return FromPxX(widest);
}

double Surface::TextHeight(const QString& text) const
{
    const QFontMetrics fm(font_);
    // Height counts '\r' plus one, so "x\r\ny" is two font heights.
    const int lines = static_cast<int>(text.count(QLatin1Char('\r')) + 1);
    return FromPxY(fm.height() * lines);
}

Dc Surface::dc()
{
    Dc d = Dc::Over(&image_);
    // Raster operations that use the context's background and text colours take the surface's back
    // and fore colours.
    d.BkColor = back_;
    d.TextColor = fore_;
    return d;
}

} // namespace platform
