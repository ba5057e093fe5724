// SPDX-License-Identifier: MIT
#include "platform/surface.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using platform::Rgb;
using platform::Surface;

// Lines with end points far outside the bitmap (a shape parameter of two billion twips)
// are cut to the bitmap instead of walked pixel by pixel.
TEST(SurfaceLimits, FarLinesAreCutNotWalked)
{
    Surface s(20, 10);
    s.setScaleMode(Surface::ScaleMode::Pixels);
    s.setBackColor(Rgb(255, 255, 255));
    QElapsedTimer clock;
    clock.start();
    s.Line(-100000000, 5, 100000000, 5, Rgb(0, 0, 0));
    for (int x = 0; x < 20; ++x)
        EXPECT_EQ(s.Point(x, 5), Rgb(0, 0, 0)) << x;
    EXPECT_EQ(s.Point(3, 4), Rgb(255, 255, 255));

    // An end inside the bitmap is still left out.
    s.Line(5, -150000000, 5, 7, Rgb(255, 0, 0));
    EXPECT_EQ(s.Point(5, 0), Rgb(255, 0, 0));
    EXPECT_EQ(s.Point(5, 6), Rgb(255, 0, 0));
    EXPECT_NE(s.Point(5, 7), Rgb(255, 0, 0));

    // A line that passes by draws nothing.
    s.Line(-100000000, -3, 100000000, -90000000, Rgb(0, 0, 255));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            EXPECT_NE(s.Point(x, y), Rgb(0, 0, 255));
    EXPECT_LT(clock.elapsed(), 1000);
}

TEST(SurfaceLimits, FilledBoxIsClippedToTheBitmap)
{
    Surface s(8, 6);
    s.setScaleMode(Surface::ScaleMode::Pixels);
    s.setBackColor(Rgb(255, 255, 255));
    s.Line(-1000000, 2, 3, 1000000, Rgb(0, 0, 0), Surface::LineBox::BoxFilled);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(s.Point(x, y), x <= 3 && y >= 2 ? Rgb(0, 0, 0) : Rgb(255, 255, 255)) << x << "," << y;
}
