// SPDX-License-Identifier: MIT
#include "platform/region.h"

#include <QElapsedTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <array>

using platform::Region;

TEST(Region, RectangleLeavesOutRightAndBottom)
{
    // FromRect(2, 3, 6, 5) covers columns 2 to 5 and rows 3 to 4, so (6, 4) and (5, 5) fall just
    // past the right and bottom edges.
    const Region r = Region::FromRect(2, 3, 6, 5);
    EXPECT_TRUE(r.Contains(2, 3));
    EXPECT_TRUE(r.Contains(5, 4));
    EXPECT_FALSE(r.Contains(6, 4));
    EXPECT_FALSE(r.Contains(5, 5));
    EXPECT_EQ(Region::FromRect(6, 5, 2, 3).ToQRegion(), r.ToQRegion()); // corners in any order
    // Equal left and right coordinates (4 and 4) give zero width, so the region is empty whatever
    // its height.
    EXPECT_TRUE(Region::FromRect(4, 4, 4, 9).IsEmpty());
}

TEST(Region, RoundRectangleIsOnePixelSmallerWithCutCorners)
{
    // Without an ellipse: the rectangle less its last column and row.
    EXPECT_EQ(Region::FromRoundRect(0, 0, 10, 10, 0, 0).ToQRegion(), QRegion(0, 0, 9, 9));
    const Region r = Region::FromRoundRect(0, 0, 21, 21, 20, 20); // a 20 x 20 circle
    // Dropping the last column and row of (0, 0)-(21, 21) leaves columns and rows 0 to 19, hence
    // the 20 x 20 bounding rectangle.
    EXPECT_EQ(r.BoundingRect(), QRect(0, 0, 20, 20));
    EXPECT_TRUE(r.Contains(10, 10));
    EXPECT_TRUE(r.Contains(0, 10));
    EXPECT_TRUE(r.Contains(10, 0));
    EXPECT_TRUE(r.Contains(19, 10));
    EXPECT_TRUE(r.Contains(10, 19));
    // Points near the corners, such as (2, 2) and (17, 17), lie outside the circle even though
    // they sit inside its bounding rectangle.
    for (auto [x, y] : {std::pair{0, 0}, {19, 0}, {0, 19}, {19, 19}, {2, 2}, {17, 17}})
        EXPECT_FALSE(r.Contains(x, y)) << x << "," << y;
    // Symmetric: each row is cut alike on both sides.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(r.Contains(x, y), r.Contains(19 - x, y)) << x << "," << y;
    // An ellipse larger than the rectangle is limited to it.
    EXPECT_EQ(Region::FromRoundRect(0, 0, 11, 11, 400, 400).ToQRegion(), Region::FromRoundRect(0, 0, 11, 11, 10, 10).ToQRegion());
}

TEST(Region, PolygonIncludesLeftAndTopEdgesOnly)
{
    // The vertices reach 10, but as with rectangles only columns and rows 0 to 9 are filled.
    const std::array<QPoint, 4> square = {QPoint(0, 0), QPoint(10, 0), QPoint(10, 10), QPoint(0, 10)};
    EXPECT_EQ(Region::FromPolygon(square, Region::FillMode::Winding).ToQRegion(), QRegion(0, 0, 10, 10));

    // The last vertex repeats the first. The hypotenuse runs from (10, 0) to (0, 10), so (6, 6)
    // lies beyond it.
    const std::array<QPoint, 4> triangle = {QPoint(0, 0), QPoint(10, 0), QPoint(0, 10), QPoint(0, 0)};
    const Region t = Region::FromPolygon(triangle, Region::FillMode::Winding);
    EXPECT_TRUE(t.Contains(0, 0));
    EXPECT_TRUE(t.Contains(9, 0));
    EXPECT_FALSE(t.Contains(10, 0));
    EXPECT_TRUE(t.Contains(0, 9));
    EXPECT_FALSE(t.Contains(0, 10));
    EXPECT_FALSE(t.Contains(6, 6));
}

TEST(Region, WindingFillsOverlapsThatAlternateLeavesOpen)
{
    // A pentagram: its centre is wound twice.
    const std::array<QPoint, 5> star = {QPoint(50, 0), QPoint(80, 95), QPoint(2, 36), QPoint(98, 36), QPoint(20, 95)};
    EXPECT_TRUE(Region::FromPolygon(star, Region::FillMode::Winding).Contains(50, 50));
    EXPECT_FALSE(Region::FromPolygon(star, Region::FillMode::Alternate).Contains(50, 50));
    // (50, 10) lies in a tip of the star, which is wound only once, so the alternate fill includes
    // it too.
    EXPECT_TRUE(Region::FromPolygon(star, Region::FillMode::Alternate).Contains(50, 10));
}

TEST(Region, CombineAndHugeCoordinates)
{
    Region a = Region::FromRect(0, 0, 10, 10);
    // Or joins the two squares but leaves the gap between x 10 and x 20 unfilled.
    a.Combine(Region::FromRect(20, 0, 30, 10), Region::CombineMode::Or);
    EXPECT_TRUE(a.Contains(25, 5));
    EXPECT_FALSE(a.Contains(15, 5));

    // Coordinates far beyond any window are clipped, not walked.
    QElapsedTimer clock;
    clock.start();
    // The vertices lie far outside any window, yet the triangle covers the origin; the time limit
    // below catches a fill that visits every row.
    const std::array<QPoint, 3> huge = {QPoint(0, -200000000), QPoint(300000000, 200000000), QPoint(-5, 200000000)};
    const Region h = Region::FromPolygon(huge, Region::FillMode::Winding);
    EXPECT_TRUE(h.Contains(0, 0));
    // These corners and ellipse sizes come close to the int limits, and the centre must still be
    // found inside.
    EXPECT_TRUE(Region::FromRoundRect(-2000000000, -2000000000, 2000000000, 2000000000, 2000000000, 2000000000).Contains(0, 0));
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST(Region, AppliesToTheTopLevelWindow)
{
    QWidget window;
    window.resize(50, 40);
    // The region is set through a child, but only the top-level window receives the mask.
    auto* child = new QWidget(&window);
    const Region r = Region::FromRect(5, 5, 20, 20);
    platform::SetWindowRegion(child, &r);
    EXPECT_EQ(window.mask(), r.ToQRegion());
    EXPECT_TRUE(child->mask().isEmpty());
    const Region empty;
    platform::SetWindowRegion(child, &empty);
    EXPECT_FALSE(window.mask().isEmpty());                    // an empty region hides everything
    EXPECT_FALSE(window.mask().intersects(window.rect()));
    // Null removes the mask entirely, which leaves the window unclipped.
    platform::SetWindowRegion(child, nullptr);
    EXPECT_TRUE(window.mask().isEmpty());
}
