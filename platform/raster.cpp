// SPDX-License-Identifier: MIT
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
std::uint32_t CombineBits(std::uint8_t index, std::uint32_t s, std::uint32_t d)
{
    std::uint32_t out = 0;
    for (int bit = 0; bit < 32; ++bit) {
        const unsigned sb = (s >> bit) & 1u;
        const unsigned db = (d >> bit) & 1u;
        out |= ((index >> ((sb << 1) | db)) & 1u) << bit;
    }
    return out;
}

// Source pixels as the operation sees them: unchanged, or converted between colour and
// monochrome.
struct Plain {
    std::uint32_t operator()(std::uint32_t v) const { return v; }
};
struct ToMono {
    std::uint32_t bk;
    std::uint32_t operator()(std::uint32_t v) const { return (v & 0x00FFFFFFu) == bk ? kWhite : kBlack; }
};
struct FromMono {
    std::uint32_t one, zero;
    std::uint32_t operator()(std::uint32_t v) const { return (v & 0x00FFFFFFu) != 0 ? one : zero; }
};

template <typename Conv, typename Op>
inline void RowOp(std::uint32_t* __restrict d, const std::uint32_t* __restrict s, int w, Conv conv, Op op)
{
    for (int i = 0; i < w; ++i)
        d[i] = op(conv(s[i]), d[i]) | 0xFF000000u;
}

// One row of the operation; the switch sits outside the pixel loop so the common
// operations compile to tight vector loops (with a wider variant where the processor has it).
// clang clones no templates; its builds (the fuzzers) take the plain loop.
#if defined(__clang__)
#define HB_ROW_CLONES
#else
#define HB_ROW_CLONES __attribute__((target_clones("avx2", "default")))
#endif

template <typename Conv>
HB_ROW_CLONES
void CombineRow(std::uint8_t index, std::uint32_t* d, const std::uint32_t* s, int w, Conv c)
{
    switch (index) {
    case 0xCC: RowOp(d, s, w, c, [](std::uint32_t a, std::uint32_t) { return a; }); break;
    case 0x88: RowOp(d, s, w, c, [](std::uint32_t a, std::uint32_t b) { return a & b; }); break;
    case 0xEE: RowOp(d, s, w, c, [](std::uint32_t a, std::uint32_t b) { return a | b; }); break;
    case 0x66: RowOp(d, s, w, c, [](std::uint32_t a, std::uint32_t b) { return a ^ b; }); break;
    case 0x44: RowOp(d, s, w, c, [](std::uint32_t a, std::uint32_t b) { return a & ~b; }); break;
    case 0x33: RowOp(d, s, w, c, [](std::uint32_t a, std::uint32_t) { return ~a; }); break;
    case 0x11: RowOp(d, s, w, c, [](std::uint32_t a, std::uint32_t b) { return ~(a | b); }); break;
    case 0x55: RowOp(d, s, w, c, [](std::uint32_t, std::uint32_t b) { return ~b; }); break;
    case 0xBB: RowOp(d, s, w, c, [](std::uint32_t a, std::uint32_t b) { return ~a | b; }); break;
    case 0x00: RowOp(d, s, w, c, [](std::uint32_t, std::uint32_t) { return 0u; }); break;
    case 0xFF: RowOp(d, s, w, c, [](std::uint32_t, std::uint32_t) { return ~0u; }); break;
    default: RowOp(d, s, w, c, [index](std::uint32_t a, std::uint32_t b) { return CombineBits(index, a, b); }); break;
    }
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

    // Row pointers come from one detach of each image, not one per row.
    uchar* dBase = dst.Image().bits();
    const uchar* sBase = src.Image().constBits();
    const qsizetype dStride = dst.Image().bytesPerLine();
    const qsizetype sStride = src.Image().bytesPerLine();
    // Monochrome bitmaps hold only black and white, so every bitwise result on them is
    // black or white again.
    for (int row = 0; row < h; ++row) {
        auto* d = reinterpret_cast<std::uint32_t*>(dBase + (y + row) * dStride) + x;
        const auto* s = reinterpret_cast<const std::uint32_t*>(sBase + (sy + row) * sStride) + sx;
        if (toMono)
            CombineRow(index, d, s, w, ToMono{srcBk});
        else if (fromMono)
            CombineRow(index, d, s, w, FromMono{dstBk, dstText});
        else
            CombineRow(index, d, s, w, Plain{});
    }
}

} // namespace platform
