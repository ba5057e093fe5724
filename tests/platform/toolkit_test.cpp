// SPDX-License-Identifier: MIT
#include "platform/commandbutton.h"
#include "platform/image.h"
#include "platform/label.h"
#include "platform/linecontrol.h"
#include "platform/screen.h"
#include "platform/shape.h"

#include <QFontMetrics>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace platform;

class Toolkit : public ::testing::Test {
protected:
    // Pins the dpi at 96, which gives 15 twips per pixel, so the twip numbers in every test divide
    // evenly; TearDown puts it back to 0.
    void SetUp() override { Screen::OverrideLogicalDpi(96); }
    void TearDown() override { Screen::OverrideLogicalDpi(0); }
};

TEST_F(Toolkit, ControlsMeasureInTwipsSnappedToPixels)
{
    QWidget parent;
    Label l(&parent);
    // Left, top, width and height are in twips: 240/15 = 16, 675/15 = 45, 3375/15 = 225, 690/15 =
    // 46 pixels.
    l.Move(240, 675, 3375, 690);
    EXPECT_EQ(l.geometry(), QRect(16, 45, 225, 46));
    // 50 twips is 3.33 pixels, which snaps to 3, and reading the value back gives 3 * 15 = 45.
    l.setLeft(50); // 3.33 px -> 3 px -> 45 twips
    EXPECT_EQ(l.Left(), 45);
}

TEST_F(Toolkit, AutoSizedLabelFitsItsWidestLineAndAllLines)
{
    QWidget parent;
    Label l(&parent);
    l.setAutoSize(true);
    // "\r\n", a lone "\r" and a lone "\n" each end a line, which gives four lines.
    l.setCaption(QStringLiteral("short\r\na much longer line\rx\ny"));
    const QFontMetrics fm(l.font());
    EXPECT_EQ(l.Lines().size(), 4);
    EXPECT_EQ(l.width(), fm.horizontalAdvance(QStringLiteral("a much longer line")));
    EXPECT_EQ(l.height(), 4 * fm.height());
    // With AutoSize off, a new caption leaves the size that the four lines gave.
    l.setAutoSize(false);
    l.setCaption(QStringLiteral("x"));
    EXPECT_EQ(l.height(), 4 * fm.height()); // no longer follows the text
}

TEST_F(Toolkit, LabelsReportClicksInTwips)
{
    QWidget parent;
    Label l(&parent);
    l.resize(50, 20);
    QSignalSpy down(&l, &Control::MouseDown);
    QSignalSpy click(&l, &Control::Click);
    // A shift-click at pixel (10,4) is sent; MouseDown carries button 1, shift 1, and the position
    // in twips: 10 * 15 = 150 and 4 * 15 = 60.
    QTest::mouseClick(&l, Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 4));
    ASSERT_EQ(down.size(), 1);
    EXPECT_EQ(down[0][0].toInt(), 1);
    EXPECT_EQ(down[0][1].toInt(), 1);
    EXPECT_EQ(down[0][2].toFloat(), 150.f);
    EXPECT_EQ(down[0][3].toFloat(), 60.f);
    EXPECT_EQ(click.size(), 1);
}

TEST_F(Toolkit, LineCoversItsPointsAndIgnoresTheMouse)
{
    QWidget parent;
    LineControl line(&parent);
    // 240/15 = 16 and 4200/15 = 280, so the width is 280 - 16 + 1 = 265 pixels; the row is 1875/15
    // = 125, one pixel high.
    line.SetPoints(240, 1875, 4200, 1875);
    EXPECT_EQ(line.X1(), 240);
    EXPECT_EQ(line.X2(), 4200);
    EXPECT_EQ(line.geometry(), QRect(16, 125, 265, 1));
    EXPECT_TRUE(line.testAttribute(Qt::WA_TransparentForMouseEvents));
    // 1880 twips is 125.33 pixels, which snaps to 125, so reading it back gives 1875.
    line.setY2(1880); // snapped to the pixel below
    EXPECT_EQ(line.Y2(), 1875);
}

TEST_F(Toolkit, ImageTakesItsPictureSizeUnlessStretched)
{
    QWidget parent;
    Image img(&parent);
    img.Move(0, 0, 480, 480);
    // An empty picture leaves the size from Move unchanged, 480 twips.
    img.setPicture(QImage());
    EXPECT_EQ(img.Width(), 480);
    QImage pic(10, 20, QImage::Format_ARGB32);
    pic.fill(Qt::red);
    // A real picture resizes the control to the picture's 10 by 20 pixels.
    img.setPicture(pic);
    EXPECT_EQ(img.size(), QSize(10, 20));
    img.setStretch(true);
    // Once stretched, the control keeps the size it is given, and the picture covers the whole 40
    // by 40.
    img.resize(40, 40);
    EXPECT_EQ(img.grab().toImage().pixelColor(35, 35), QColor(Qt::red));
}

TEST_F(Toolkit, ShapePaintsItsFillWithoutBorder)
{
    QWidget parent;
    Shape s(&parent);
    s.resize(10, 6);
    s.setFillStyle(0);
    s.setFillColor(Rgb(0, 0, 255));
    // With fill style 0 and border style 0, the blue fill reaches both corner pixels, so no border
    // is drawn over it.
    s.setBorderStyle(0);
    const QImage img = s.grab().toImage();
    EXPECT_EQ(img.pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(img.pixelColor(9, 5), QColor(Qt::blue));
}

TEST_F(Toolkit, GraphicalButtonShowsItsPictureWithTheMaskSeeThrough)
{
    QWidget parent;
    CommandButton b(&parent);
    b.resize(20, 20);
    b.setGraphical(true);
    b.setUseMaskColor(true);
    b.setMaskColor(Rgb(255, 255, 255));
    // A white 4 by 4 glyph with one black pixel; centred on the 20 by 20 button it sits at (20 -
    // 4) / 2 = 8.
    QImage glyph(4, 4, QImage::Format_RGB32);
    glyph.fill(Qt::white);
    glyph.setPixel(1, 1, qRgb(0, 0, 0));
    b.setPicture(glyph);
    const QImage shown = b.grab().toImage();
    EXPECT_EQ(shown.pixelColor(8 + 1, 8 + 1), QColor(Qt::black));
    // The glyph's white is the mask colour, so (8,8) shows whatever lies behind the glyph rather
    // than white.
    EXPECT_NE(shown.pixelColor(8, 8), QColor(Qt::white)); // white of the glyph is see-through

    QSignalSpy click(&b, &Control::Click);
    QTest::mouseClick(&b, Qt::LeftButton);
    QTest::keyClick(&b, Qt::Key_Space);
    // Both a left click and the space key count as a Click.
    EXPECT_EQ(click.size(), 2);
}
