// SPDX-License-Identifier: MIT
#include "platform/raster.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Tests BitBlt between device contexts. The listed raster operations combine source and
// destination bits per channel. A colour-to-monochrome copy turns the source's background colour
// white, and a monochrome-to-colour copy takes the destination's text and background colours.
// Copies are clipped to both bitmaps.
Dc Filled(int w, int h, QRgb pixel)
{
    Dc dc = Dc::Compatible(w, h);
    dc.Image().fill(pixel);
    return dc;
}

} // namespace

TEST(BitBlt, BinaryOperationsPerChannel)
{
    struct Case { Rop rop; QRgb expected; };
    // s and d pair 0F, F0, 00 and FF across channels: SrcAnd gives 0F & 00 = 00, 0F & FF = 0F, F0
    // & 0F = 00, so 0xFF000F00, and alpha stays FF in every result.
    const QRgb s = 0xFF0F0FF0u, d = 0xFF00FF0Fu;
    const Case cases[] = {
        {Rop::SrcCopy, 0xFF0F0FF0u},
        {Rop::SrcAnd, 0xFF000F00u},
        {Rop::SrcPaint, 0xFF0FFFFFu},
        {Rop::SrcInvert, 0xFF0FF0FFu},
        {Rop::NotSrcCopy, 0xFFF0F00Fu},
        {Rop::Blackness, 0xFF000000u},
        {Rop::Whiteness, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        Dc src = Filled(2, 2, s);
        Dc dst = Filled(2, 2, d);
        BitBlt(dst, 0, 0, 2, 2, src, 0, 0, c.rop);
        EXPECT_EQ(dst.Image().pixel(1, 1), c.expected) << std::hex << static_cast<unsigned>(c.rop);
    }
}

TEST(BitBlt, ColourToMonochromeUsesTheSourceBackground)
{
    Dc src = Filled(3, 1, 0xFF112233u);
    // Only the middle pixel equals BkColor, Rgb(255, 0, 255), so only it turns white.
    src.Image().setPixel(1, 0, 0xFFFF00FFu);
    src.BkColor = Rgb(255, 0, 255);
    Dc mono = Dc::Monochrome(3, 1);
    BitBlt(mono, 0, 0, 3, 1, src, 0, 0, Rop::SrcCopy);
    EXPECT_EQ(mono.Image().pixel(0, 0), 0xFF000000u);
    EXPECT_EQ(mono.Image().pixel(1, 0), 0xFFFFFFFFu);
    EXPECT_EQ(mono.Image().pixel(2, 0), 0xFF000000u);
}

TEST(BitBlt, MonochromeToColourUsesTheDestinationColours)
{
    Dc mono = Dc::Monochrome(2, 1);
    mono.Image().setPixel(1, 0, 0xFFFFFFFFu);
    Dc dst = Filled(2, 1, 0xFF808080u);
    dst.TextColor = Rgb(255, 0, 0);
    dst.BkColor = Rgb(0, 0, 255);
    BitBlt(dst, 0, 0, 2, 1, mono, 0, 0, Rop::SrcCopy);
    EXPECT_EQ(dst.Image().pixel(0, 0), 0xFFFF0000u); // 0 -> text colour
    EXPECT_EQ(dst.Image().pixel(1, 0), 0xFF0000FFu); // 1 -> background colour
}

TEST(BitBlt, ClipsToBothBitmaps)
{
    Dc src = Filled(4, 4, 0xFFFFFFFFu);
    Dc dst = Filled(4, 4, 0xFF000000u);
    BitBlt(dst, 2, 2, 10, 10, src, -1, 0, Rop::SrcCopy); // source starts left of the bitmap
    int white = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            white += dst.Image().pixel(x, y) == 0xFFFFFFFFu;
    EXPECT_EQ(white, 2); // column 3 (moved right by the clipped source column), rows 2 and 3
    BitBlt(dst, -100, -100, 5, 5, src, 0, 0, Rop::SrcCopy); // nothing inside: no effect, no crash
    // A negative width must leave the destination alone and not crash.
    BitBlt(dst, 0, 0, -3, 2, src, 0, 0, Rop::SrcCopy);
}
