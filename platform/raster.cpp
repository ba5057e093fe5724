#include "raster.h"

#include <algorithm>

namespace platform {

Dc::Dc(std::shared_ptr<QImage> owned, QImage* image, bool mono)
    : owned_(std::move(owned)), image_(image), mono_(mono)
{
}

Dc Dc::Compatible(int widthPx, int heightPx)
{
    auto img = std::make_shared<QImage>(std::max(0, widthPx), std::max(0, heightPx), QImage::Format_RGB32);
    img->fill(0xFF000000u);
    QImage* raw = img.get();
    return Dc(std::move(img), raw, false);
}

Dc Dc::Monochrome(int widthPx, int heightPx)
{
    // Stored as black and white 32-bit pixels: the operations then work alike on both kinds.
    auto img = std::make_shared<QImage>(std::max(0, widthPx), std::max(0, heightPx), QImage::Format_RGB32);
    img->fill(0xFF000000u);
    QImage* raw = img.get();
    return Dc(std::move(img), raw, true);
}

Dc Dc::Over(QImage* image)
{
    return Dc(nullptr, image, false);
}

namespace {

constexpr std::uint32_t kBlack = 0xFF000000u;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

// The ternary raster code: bit (P<<2 | S<<1 | D) of the operation index gives the result.
// Without a brush the pattern is 0; every channel bit is combined independently.
inline std::uint32_t Combine(std::uint8_t index, std::uint32_t s, std::uint32_t d)
{
    switch (index) {
    case 0xCC: return s;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0x66: return s ^ d;
    case 0x44: return s & ~d;
    case 0x33: return ~s;
    case 0x11: return ~(s | d);
    case 0x55: return ~d;
    case 0xBB: return ~s | d;
    case 0x00: return 0;
    case 0xFF: return ~0u;
    default: break;
    }
    std::uint32_t out = 0;
    for (int bit = 0; bit < 32; ++bit) {
        const unsigned sb = (s >> bit) & 1u;
        const unsigned db = (d >> bit) & 1u;
        out |= ((index >> ((sb << 1) | db)) & 1u) << bit;
    }
    return out;
}

} // namespace

void BitBlt(Dc& dst, int x, int y, int w, int h, const Dc& src, int sx, int sy, Rop rop)
{
    // Clip the block to both bitmaps.
    if (sx < 0) { x -= sx; w += sx; sx = 0; }
    if (sy < 0) { y -= sy; h += sy; sy = 0; }
    if (x < 0) { sx -= x; w += x; x = 0; }
    if (y < 0) { sy -= y; h += y; y = 0; }
    w = std::min({w, dst.Width() - x, src.Width() - sx});
    h = std::min({h, dst.Height() - y, src.Height() - sy});
    if (w <= 0 || h <= 0)
        return;

    const auto index = static_cast<std::uint8_t>((static_cast<std::uint32_t>(rop) >> 16) & 0xFFu);
    const std::uint32_t srcBk = ToPixel(src.BkColor) & 0x00FFFFFFu;
    const std::uint32_t dstText = ToPixel(dst.TextColor);
    const std::uint32_t dstBk = ToPixel(dst.BkColor);
    const bool toMono = dst.IsMonochrome() && !src.IsMonochrome();
    const bool fromMono = src.IsMonochrome() && !dst.IsMonochrome();

    QImage& di = dst.Image();
    const QImage& si = src.Image();
    for (int row = 0; row < h; ++row) {
        auto* d = reinterpret_cast<std::uint32_t*>(di.scanLine(y + row)) + x;
        const auto* s = reinterpret_cast<const std::uint32_t*>(si.constScanLine(sy + row)) + sx;
        for (int col = 0; col < w; ++col) {
            std::uint32_t sv = s[col];
            if (toMono)
                sv = (sv & 0x00FFFFFFu) == srcBk ? kWhite : kBlack;
            else if (fromMono)
                sv = (sv & 0x00FFFFFFu) != 0 ? dstBk : dstText;
            std::uint32_t r = Combine(index, sv, d[col]);
            if (dst.IsMonochrome())
                r = (r & 0x00FFFFFFu) != 0 ? kWhite : kBlack;
            d[col] = r | 0xFF000000u;
        }
    }
}

} // namespace platform
