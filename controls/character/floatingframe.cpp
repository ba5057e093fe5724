// SPDX-License-Identifier: MIT
#include "floatingframe.h"

#include <QBitmap>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace hbctl::floating {

namespace {

// True when pixel (x, y) of the strip is not body: outside the strip, fully transparent in a strip
// with alpha, or matching the key colour (alpha ignored) in one without.
bool SeeThrough(const QImage& strip, int x, int y, const StripKey& key)
{
    if (x < 0 || y < 0 || x >= strip.width() || y >= strip.height())
        return true;
    const QRgb p = strip.pixel(x, y);
    return key.alpha ? qAlpha(p) == 0 : (p & 0x00FFFFFFu) == key.key;
}

} // namespace

// Strips without alpha take the colour of their top-left pixel as the see-through key; strips with
// alpha go by alpha alone.
StripKey KeyOf(const QImage& strip)
{
    StripKey k;
    // A null strip gives a default-constructed key.
    if (strip.isNull())
        return k;
    k.alpha = strip.hasAlphaChannel();
    k.key = strip.pixel(0, 0) & 0x00FFFFFFu;
    return k;
}

// Gives the frame `drawn` with every pixel outside the body (as strip column sx onwards decides)
// fully transparent, premultiplied.
QImage Cutout(const QImage& drawn, const QImage& strip, int sx, const StripKey& key)
{
    const QImage rgb = drawn.format() == QImage::Format_RGB32 ? drawn : drawn.convertToFormat(QImage::Format_RGB32);
    QImage out(rgb.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    if (strip.isNull())
        return out;
    // Other formats are converted so scan lines can be read as QRgb; a strip with alpha keeps it.
    const QImage src = strip.format() == QImage::Format_ARGB32 || strip.format() == QImage::Format_RGB32
                           ? strip
                           : strip.convertToFormat(key.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // Rows below the strip's height stay transparent.
    const int h = std::min(rgb.height(), src.height());
    const int w = rgb.width();
    // Body (1) or not (0) per pixel of the frame, with a see-through border of one pixel;
    // the frame's neighbours in the strip never count.
    const int mw = w + 2;
    // The mask has one extra row and column on each side, left at 0, so the eight-neighbour sums
    // below never need bounds checks.
    std::vector<std::uint8_t> body(static_cast<size_t>(mw) * static_cast<size_t>(h + 2), 0);
    for (int y = 0; y < h; ++y) {
        const auto* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        std::uint8_t* m = body.data() + static_cast<size_t>(y + 1) * mw + 1;
        // Columns left of the strip (negative sx) or past its right edge stay 0.
        for (int x = std::max(0, -sx); x < w && sx + x < src.width(); ++x)
            m[x] = key.alpha ? (qAlpha(s[sx + x]) != 0) : ((s[sx + x] & 0x00FFFFFFu) != key.key);
    }
    for (int y = 0; y < h; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        const auto* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        const std::uint8_t* up = body.data() + static_cast<size_t>(y) * mw + 1;
        const std::uint8_t* mid = up + mw;
        const std::uint8_t* down = mid + mw;
        for (int x = 0; x < w; ++x) {
            if (!mid[x])
                continue;
            int alpha = 255;
            if (key.alpha) {
                alpha = qAlpha(s[sx + x]);
            } else {
                // A body pixel beside see-through ones covers part of its square only:
                // the fewer body neighbours, the less of it.
                const int near = up[x - 1] + up[x] + up[x + 1] + mid[x - 1] + mid[x + 1] + down[x - 1] + down[x] + down[x + 1];
                // With near body neighbours alpha is 255·(1+near)/9, floored at 96: near 7 gives
                // 226, near 4 gives 141, near 0 gives 28, raised to 96.
                if (near < 8)
                    alpha = std::max(96, 255 * (1 + near) / 9);
            }
            const QRgb c = in[x];
            o[x] = qPremultiply(qRgba(qRed(c), qGreen(c), qBlue(c), alpha));
        }
    }
    return out;
}

// Shrinks the cutout by `scale` in each direction and marks a cell when its pixels are at least
// half opaque on average; leftover edge pixels are dropped.
QRegion MaskOf(const QImage& cutout, int scale)
{
    scale = std::max(1, scale);
    const int w = cutout.width() / scale;
    const int h = cutout.height() / scale;
    // At least 1×1, so a tiny cutout still yields a valid (empty) bitmap.
    QImage bits(std::max(1, w), std::max(1, h), QImage::Format_Mono);
    bits.setColor(0, qRgb(255, 255, 255));
    bits.setColor(1, qRgb(0, 0, 0));
    bits.fill(0);
    const int whole = 255 * scale * scale;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int cover = 0;
            for (int dy = 0; dy < scale; ++dy) {
                const auto* row = reinterpret_cast<const QRgb*>(cutout.constScanLine(y * scale + dy)) + x * scale;
                for (int dx = 0; dx < scale; ++dx)
                    cover += qAlpha(row[dx]);
            }
            // With scale 2, whole is 1020, so a cell counts from a summed alpha of 510, e.g. two
            // opaque pixels of four.
            if (2 * cover >= whole)
                bits.setPixel(x, y, 1);
        }
    return QRegion(QBitmap::fromImage(bits));
}

// Gives the smallest rectangle holding the body in any frame of the strip, with every frame folded
// onto one by x modulo the frame width.
QRect BodyBounds(const QImage& strip, int frameWidthPx, int frameHeightPx, const StripKey& key)
{
    const QRect frame(0, 0, std::max(0, frameWidthPx), std::max(0, frameHeightPx));
    // A null strip or empty frame gives the whole (possibly empty) frame.
    if (strip.isNull() || frame.isEmpty())
        return frame;
    int left = frame.width(), top = frame.height(), right = -1, bottom = -1;
    const int h = std::min(frameHeightPx, strip.height());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < strip.width(); ++x) {
            if (SeeThrough(strip, x, y, key))
                continue;
            const int fx = x % frameWidthPx;
            left = std::min(left, fx);
            right = std::max(right, fx);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    // No body pixel found: the whole frame.
    if (right < 0)
        return frame;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace hbctl::floating
