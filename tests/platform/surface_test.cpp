// SPDX-License-Identifier: MIT
#include "platform/screen.h"
#include "platform/surface.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

using namespace platform;
using testing_support::Ascii;

namespace {

// Builds a surface that is measured in pixels and has a white background, so that coordinates
// passed to drawing calls are the same as pixel indices in the image and in the expected Ascii
// rows.
Surface PixelSurface(int w, int h)
{
    Surface s(w, h);
    s.setScaleMode(Surface::ScaleMode::Pixels);
    s.setBackColor(Rgb(255, 255, 255));
    return s;
}

// Opaque black as QImage::pixel reports it, alpha included; the expected strings mark pixels of
// this colour with '#' and all others with '.'.
constexpr QRgb kBlack = 0xFF000000u;

} // namespace

TEST(Surface, LinesLeaveOutTheirEndPoint)
{
    Surface s = PixelSurface(5, 3);
    s.setForeColor(Rgb(0, 0, 0));
    // Only x 0 to 3 of row 1 are drawn because the end point (4,1) is left out, and the current
    // position moves to that end point, so CurrentX reads 4.
    s.Line(0, 1, 4, 1);
    EXPECT_EQ(Ascii(s.Image(), kBlack), QStringLiteral(".....\n####.\n.....\n"));
    EXPECT_EQ(s.CurrentX(), 4);
    // Draws from the current position (4,1) to (4,0): only (4,1) gets coloured, so row 1 becomes
    // five pixels long while row 0 stays blank.
    s.LineTo(4, 0); // from the current position
    EXPECT_EQ(Ascii(s.Image(), kBlack), QStringLiteral(".....\n#####\n.....\n"));
}

TEST(Surface, BoxesIncludeBothCorners)
{
    Surface s = PixelSurface(5, 4);
    // Unlike a plain line, a box outline includes both corners: columns 1 to 3 and rows 0 to 2.
    s.Line(1, 0, 3, 2, Rgb(0, 0, 0), Surface::LineBox::Box);
    EXPECT_EQ(Ascii(s.Image(), kBlack), QStringLiteral(".###.\n.#.#.\n.###.\n.....\n"));
    s.Line(0, 3, 1, 3, Rgb(0, 0, 0), Surface::LineBox::BoxFilled);
    // right(6) takes the last row and its newline; the filled box from (0,3) to (1,3) covers two
    // pixels.
    EXPECT_EQ(Ascii(s.Image(), kBlack).right(6), QStringLiteral("##...\n"));
}

TEST(Surface, CircleIsSymmetricAndFilled)
{
    Surface s = PixelSurface(11, 11);
    s.setFillStyle(Surface::FillStyle::Solid);
    s.setFillColor(Rgb(255, 0, 0));
    // With radius 4 around (5,5), the outline reaches x 1 and x 9 on the middle row, and the
    // inside takes the red fill colour.
    s.Circle(5, 5, 4, Rgb(0, 0, 0));
    const QImage& img = s.Image();
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 11; ++x) {
            // Mirror checks across the vertical axis (x against 10 - x) and across the diagonal
            // (x,y against y,x).
            EXPECT_EQ(img.pixel(x, y), img.pixel(10 - x, y)) << x << "," << y;
            EXPECT_EQ(img.pixel(x, y), img.pixel(y, x)) << x << "," << y;
        }
    EXPECT_EQ(img.pixel(5, 5), 0xFFFF0000u);  // inside filled
    EXPECT_EQ(img.pixel(1, 5), kBlack);       // outline at the radius
    EXPECT_EQ(img.pixel(0, 5), 0xFFFFFFFFu);  // outside untouched
    EXPECT_EQ(img.pixel(0, 0), 0xFFFFFFFFu);
}

TEST(Surface, FloodFillStopsAtTheBoundaryColour)
{
    Surface s = PixelSurface(7, 5);
    // The black box outline from (1,0) to (5,4) is the wall, which leaves an inside of columns 2
    // to 4 and rows 1 to 3.
    s.Line(1, 0, 5, 4, Rgb(0, 0, 0), Surface::LineBox::Box);
    s.setFillStyle(Surface::FillStyle::Solid);
    s.setFillColor(Rgb(0, 0, 255));
    // The fill starts at the seed and spreads until it meets the given boundary colour, painting
    // with the fill colour set just before.
    s.FloodFillPx(3, 2, Rgb(0, 0, 0));
    EXPECT_EQ(Ascii(s.Image(), 0xFF0000FFu), QStringLiteral(".......\n..###..\n..###..\n..###..\n.......\n"));
    // Pixels that already have the fill colour are filled through, not a wall.
    Surface t = PixelSurface(5, 1);
    t.PSet(2, 0, Rgb(0, 0, 255));
    t.setFillStyle(Surface::FillStyle::Solid);
    t.setFillColor(Rgb(0, 0, 255));
    // The blue pixel at x 2 is part of what gets filled, so the fill from x 0 reaches all five
    // pixels.
    t.FloodFillPx(0, 0, Rgb(0, 0, 0));
    EXPECT_EQ(Ascii(t.Image(), 0xFF0000FFu), QStringLiteral("#####\n"));
    // A seed on the boundary or outside fills nothing; a transparent fill style neither.
    t.FloodFillPx(9, 9, Rgb(0, 0, 0));
    Surface u = PixelSurface(3, 1);
    // The fill style is left at its default here, and the row stays white after the fill.
    u.FloodFillPx(0, 0, Rgb(0, 0, 0));
    EXPECT_EQ(Ascii(u.Image(), 0xFFFFFFFFu), QStringLiteral("###\n"));
}

TEST(Surface, ClsRestoresTheBackgroundPicture)
{
    Surface s = PixelSurface(4, 2);
    QImage pic(2, 2, QImage::Format_RGB32);
    pic.fill(0xFF00FF00u);
    // The 2 by 2 picture is smaller than the 4 by 2 surface, so Cls shows where the picture ends
    // and the back colour begins.
    s.setPicture(pic);
    s.Line(0, 0, 4, 0, Rgb(0, 0, 0));
    s.Cls();
    EXPECT_EQ(s.Image().pixel(0, 0), 0xFF00FF00u);
    EXPECT_EQ(s.Image().pixel(3, 0), 0xFFFFFFFFu);
    // Cls also sends the current position back to the origin, after the line had moved it to x 4.
    EXPECT_EQ(s.CurrentX(), 0);
}

TEST(Surface, TwipsCoordinatesConvertWithHalvesToEven)
{
    // At 96 dpi there are 1440 / 96 = 15 twips per pixel.
    Screen::OverrideLogicalDpi(96); // 15 twips per pixel
    Surface s(10, 10);
    s.setBackColor(Rgb(255, 255, 255));
    // 22.5 / 15 = 1.5 rounds to 2 and 37.5 / 15 = 2.5 rounds to 2, because halves round to the
    // even neighbour.
    s.PSet(22.5, 37.5, Rgb(0, 0, 0)); // 1.5 -> 2, 2.5 -> 2
    EXPECT_EQ(s.Image().pixel(2, 2), kBlack);
    // In twips the 10 pixel width is 10 * 15 = 150.
    EXPECT_EQ(s.ScaleWidth(), 150);
    // Undoes the override, so the following tests do not run at 96 dpi.
    Screen::OverrideLogicalDpi(0);
}

TEST(Surface, TextWidthIsThatOfTheWidestLine)
{
    Surface s = PixelSurface(10, 10);
    const double one = s.TextWidth(QStringLiteral("Hello world"));
    EXPECT_GT(one, 0);
    // A carriage return splits the text into lines, and the width is that of the widest line, not
    // of the whole string.
    EXPECT_EQ(s.TextWidth(QStringLiteral("Hi\rHello world")), one);
    EXPECT_EQ(s.TextHeight(QStringLiteral("a\rb")), 2 * s.TextHeight(QStringLiteral("a")));
}

TEST(Surface, HugeOrNegativeGeometryDoesNotCrash)
{
    Surface s = PixelSurface(4, 4);
    // These calls only have to return; the test makes no claim about what gets drawn.
    s.Line(-1e6, -1e6, 1e6, 1e6, Rgb(0, 0, 0));
    s.Circle(2, 2, 1e7, Rgb(0, 0, 0));
    s.Circle(-50, -50, 3, Rgb(0, 0, 0));
    s.RoundRectPx(5, 5, 1, 1, 3, 3);
    // A negative width is stored as zero, and the calls after this draw and fill on an empty
    // bitmap.
    s.ResizePx(-3, 0);
    EXPECT_EQ(s.WidthPx(), 0);
    s.Line(0, 0, 3, 3);
    s.FloodFillPx(0, 0, 0);
}
