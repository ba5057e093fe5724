// SPDX-License-Identifier: MIT
#include "controls/bubble/bmptrans.h"
#include "platform/screen.h"

#include <gtest/gtest.h>

using hbctl::BMPTrans;
using platform::Picture;
using platform::Rgb;

namespace {

// Pure primaries. The near-red Rgb(254, 0, 0) used below is one step away from kRed, so it shows
// that matching is exact and not approximate.
constexpr platform::Colour kRed = Rgb(255, 0, 0);
constexpr platform::Colour kGreen = Rgb(0, 255, 0);
constexpr platform::Colour kBlue = Rgb(0, 0, 255);

// Row of pixels in the given colours.
Picture Row(std::initializer_list<platform::Colour> colours)
{
    // The image is one pixel high and as wide as the list, and pixel x takes the x-th colour. For
    // example, Row({kRed, kGreen}) is a 2 x 1 picture with red at x = 0.
    QImage img(static_cast<int>(colours.size()), 1, QImage::Format_RGB32);
    int x = 0;
    for (platform::Colour c : colours)
        img.setPixel(x++, 0, platform::ToPixel(c));
    return Picture(img);
}

// Reads row 0 back as colours from left to right, so a whole picture can be compared with one
// EXPECT_EQ.
QList<platform::Colour> Colours(const Picture& p)
{
    QList<platform::Colour> out;
    for (int x = 0; x < p.WidthPx(); ++x)
        out << platform::FromPixel(p.Image().pixel(x, 0));
    return out;
}

} // namespace

TEST(BMPTrans, ReplacesExactlyTheOldColour)
{
    BMPTrans t;
    const Picture src = Row({kRed, kGreen, Rgb(254, 0, 0), kRed});
    // The result is a new picture: only pixels equal to kRed turn blue, and the near-red pixel at
    // x = 2 stays as it is.
    const Picture out = t.CreateTransparentBitmap(src, kRed, kBlue);
    EXPECT_EQ(Colours(out), (QList<platform::Colour>{kBlue, kGreen, Rgb(254, 0, 0), kBlue}));
    EXPECT_EQ(Colours(src), (QList<platform::Colour>{kRed, kGreen, Rgb(254, 0, 0), kRed})); // source unchanged
}

TEST(BMPTrans, EdgeCases)
{
    BMPTrans t;
    const Picture src = Row({kRed, kGreen});
    // When the old and new colours are the same, or the old colour is absent, the pixels come back
    // unchanged. An all-red row turns all green, and an empty picture gives an empty result.
    EXPECT_EQ(Colours(t.CreateTransparentBitmap(src, kRed, kRed)), Colours(src));     // same colour
    EXPECT_EQ(Colours(t.CreateTransparentBitmap(src, kBlue, kRed)), Colours(src));    // absent colour
    EXPECT_EQ(Colours(t.CreateTransparentBitmap(Row({kRed, kRed}), kRed, kGreen)),   // only old colour
              (QList<platform::Colour>{kGreen, kGreen}));
    EXPECT_TRUE(t.CreateTransparentBitmap(Picture(), kRed, kGreen).IsEmpty());
}

TEST(BMPTrans, ChainedKeysRecolourIndependently)
{
    BMPTrans t;
    // No target equals any key, so one pass's output is never recoloured by a later pass. Pixel i
    // ends as targets[i], and Rgb(1, 2, 3) is no key and survives all five passes.
    const platform::Colour keys[] = {Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(0, 0, 255), Rgb(255, 255, 0), Rgb(0, 255, 255)};
    const platform::Colour targets[] = {Rgb(10, 10, 10), Rgb(20, 20, 20), Rgb(30, 30, 30), Rgb(40, 40, 40), Rgb(50, 50, 50)};
    Picture p = Row({keys[0], keys[1], keys[2], keys[3], keys[4], Rgb(1, 2, 3)});
    for (int i = 0; i < 5; ++i)
        p = t.CreateTransparentBitmap(p, keys[i], targets[i]);
    EXPECT_EQ(Colours(p), (QList<platform::Colour>{targets[0], targets[1], targets[2], targets[3], targets[4], Rgb(1, 2, 3)}));
}

TEST(BMPTrans, PaintTransparentLeavesTheDestinationWhereTheSourceIsTransparent)
{
    // The source is painted at x = 1. Its red pixel is the key and leaves the green destination
    // pixel at x = 1, and its blue pixel lands on x = 2.
    platform::Surface dst(4, 1), src(2, 1);
    dst.setBackColor(kGreen);
    src.Image().setPixel(0, 0, platform::ToPixel(kRed));
    src.Image().setPixel(1, 0, platform::ToPixel(kBlue));
    BMPTrans::PaintTransparent(&dst, 1, 0, &src, 0, 0, 2, 1, kRed);
    EXPECT_EQ(platform::FromPixel(dst.Image().pixel(1, 0)), kGreen);
    EXPECT_EQ(platform::FromPixel(dst.Image().pixel(2, 0)), kBlue);
    // With a null destination the call has to return without drawing; the test only checks that it
    // returns.
    BMPTrans::PaintTransparent(nullptr, 0, 0, &src, 0, 0, 2, 1, kRed); // no destination: nothing
}

TEST(BMPTrans, KeepsItsFixedSize)
{
    BMPTrans t;
    // The requested 500 x 500 is ignored; the size stays at 795 and 660 converted by
    // Screen::ToPixelsX and ToPixelsY.
    t.resize(500, 500);
    EXPECT_EQ(t.width(), platform::Screen::ToPixelsX(795));
    EXPECT_EQ(t.height(), platform::Screen::ToPixelsY(660));
}
