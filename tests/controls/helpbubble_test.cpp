// SPDX-License-Identifier: MIT
#include "controls/bubble/bubbleshape.h"
#include "controls/bubble/helpbubble.h"

#include "platform/error.h"
#include "platform/propertybag.h"
#include "platform/form.h"
#include "platform/geometry.h"
#include "platform/screen.h"
#include "platform/usermode.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <array>
#include <vector>

using platform::Rgb;
using platform::Screen;

namespace {

constexpr QRgb kMask = 0xFFFF00FD;

QRgb Pixel(platform::Colour c) { return platform::ToPixel(c); }

// Every test pins the logical DPI to 96, so one pixel is 1440 / 96 = 15 twips and the pixel
// coordinates used below hold. TearDown passes 0 to lift the override again.
class BubbleTest : public ::testing::Test {
protected:
    void SetUp() override { Screen::OverrideLogicalDpi(96); }
    void TearDown() override { Screen::OverrideLogicalDpi(0); }
};

// A bubble of 333 x 233 pixels (4995 x 3495 twips) with the default shape.
hbctl::BubbleShape Shape(int style)
{
    hbctl::BubbleShape s;
    // 333 * 15 = 4995 twips. The painted area is 15 twips smaller on each axis (the W' and H' of
    // the table comment), so width 4995 gives 4980.
    s.widthTw = 333 * 15;
    s.heightTw = 233 * 15;
    s.style = style;
    return s;
}

// One row per pointer style: a pixel that must be inside the region or painted, a pixel that must
// stay outside, and the visible rectangle PaintBubble must report.
struct StyleCase {
    int style;
    QPoint pointer; // a pixel well inside the pointer
    QPoint band;    // a pixel of the pointer's band away from the pointer
    // The side carrying the pointer loses the 100 twips of its band. For style 0 that gives top
    // 100 and height 3480 - 100 = 3380; for style 4 it gives left 100 and width 4880.
    int top, left, width, height; // visible rectangle, twips
};

// W' = 4980, H' = 3480 twips; the pointer is 100 x 100 twips at 100 twips from the side's end.
const StyleCase kStyles[] = {
    {0, {8, 5}, {166, 3}, 100, 0, 4980, 3380},   {1, {323, 5}, {166, 3}, 100, 0, 4980, 3380},
    {2, {9, 228}, {166, 230}, 0, 0, 4980, 3380}, {3, {323, 229}, {166, 230}, 0, 0, 4980, 3380},
    {4, {3, 8}, {3, 116}, 0, 100, 4880, 3480},   {5, {5, 224}, {3, 116}, 0, 100, 4880, 3480},
    {6, {328, 8}, {330, 116}, 0, 0, 4880, 3480}, {7, {327, 222}, {330, 116}, 0, 0, 4880, 3480},
};

} // namespace

// For each of the eight pointer styles, the body centre and the pointer lie in the region, the
// band beside the pointer does not, and all four rounded corners are cut away.
TEST_F(BubbleTest, RegionOfEveryStyle)
{
    for (const StyleCase& c : kStyles) {
        // SCOPED_TRACE adds the style number to every failure inside the loop, since the same
        // assertions run eight times.
        SCOPED_TRACE(c.style);
        hbctl::BubbleShape s = Shape(c.style);
        const platform::Region r = hbctl::BubbleRegion(s);
        EXPECT_TRUE(r.Contains(166, 116));
        EXPECT_TRUE(r.Contains(c.pointer.x(), c.pointer.y()));
        EXPECT_FALSE(r.Contains(c.band.x(), c.band.y()));
        for (QPoint corner : {QPoint(0, 0), QPoint(332, 0), QPoint(0, 232), QPoint(332, 232)})
            EXPECT_FALSE(r.Contains(corner.x(), corner.y())) << corner.x() << "," << corner.y();
    }
    // Without a pointer the body fills the whole rectangle but for its rounded corners;
    // an unknown style draws no pointer either.
    for (int style : {8, 9, -1}) {
        hbctl::BubbleShape s = Shape(style);
        const platform::Region r = hbctl::BubbleRegion(s);
        EXPECT_TRUE(r.Contains(166, 0));
        EXPECT_TRUE(r.Contains(0, 116));
        EXPECT_TRUE(r.Contains(332, 116));
        EXPECT_TRUE(r.Contains(166, 232));
        EXPECT_FALSE(r.Contains(0, 0));
        // 333 is one past the last column, so the region ends at x = 332 even with no pointer on
        // the right.
        EXPECT_FALSE(r.Contains(333, 116));
        EXPECT_EQ(r.BoundingRect(), QRect(0, 0, 333, 233));
    }
    // The body of a top pointer starts at the band: 100 twips is 6.67 pixels.
    hbctl::BubbleShape s = Shape(0);
    // 100 / 15 = 6.67, so row 7 is the first row inside the body and row 6 still belongs to the
    // band.
    const platform::Region r = hbctl::BubbleRegion(s);
    EXPECT_TRUE(r.Contains(166, 7));
    EXPECT_FALSE(r.Contains(166, 6));
}

TEST_F(BubbleTest, RadiusIsClampedAndWrittenBack)
{
    hbctl::BubbleShape s = Shape(0);
    // 5000 is far above half of H' = 3480. BubbleRegion clamps it and stores the clamped value
    // back into s, which the next check reads.
    s.radius = 5000;
    hbctl::BubbleRegion(s);
    EXPECT_EQ(s.radius, 1740); // half of H' = 3480
    hbctl::BubbleShape narrow = Shape(8);
    // 40 * 15 = 600 twips wide. With 15 twips lost, W' = 585, which is smaller than H', so the
    // width limits the radius here.
    narrow.widthTw = 40 * 15;
    narrow.heightTw = 200 * 15;
    narrow.radius = 500;
    platform::Surface surface;
    hbctl::VisibleRect v;
    // PaintBubble clamps and writes back the radius in the same way BubbleRegion does.
    hbctl::PaintBubble(surface, narrow, v);
    // 585 / 2 = 292.5, which comes out as 292.
    EXPECT_EQ(narrow.radius, 292); // half of W' = 585, halves to even
}

TEST_F(BubbleTest, PaintedPicture)
{
    const platform::Colour back = Rgb(200, 230, 255), line = Rgb(10, 20, 30);
    for (const StyleCase& c : kStyles) {
        SCOPED_TRACE(c.style);
        hbctl::BubbleShape s = Shape(c.style);
        s.backColor = back;
        s.rectangleColor = line;
        platform::Surface surface;
        hbctl::VisibleRect v;
        hbctl::PaintBubble(surface, s, v);
        const QImage& img = surface.Image();
        // ASSERT rather than EXPECT, so a picture of the wrong size ends the test before any pixel
        // outside the image is read.
        ASSERT_EQ(img.size(), QSize(333, 233));
        EXPECT_EQ(img.pixel(166, 116), Pixel(back));
        EXPECT_EQ(img.pixel(c.pointer), Pixel(back)) << "pointer filled";
        // The band beside the pointer and the outer corners are left at the mask value, so they
        // are not painted.
        EXPECT_EQ(img.pixel(c.band), kMask);
        EXPECT_EQ(img.pixel(0, 0), kMask);
        EXPECT_EQ(img.pixel(332, 232), kMask);
        // The four fields are compared as one array, so a mismatch prints the whole rectangle at
        // once.
        EXPECT_EQ((std::array<std::int64_t, 4>{v.top, v.left, v.width, v.height}),
                  (std::array<std::int64_t, 4>{c.top, c.left, c.width, c.height}));
    }
}

TEST_F(BubbleTest, OutlineHasNoGapAtWholePixelRadius)
{
    // 135 twips is exactly 9 pixels: the straight edges must still reach the arcs.
    hbctl::BubbleShape s = Shape(8);
    s.radius = 135;
    s.backColor = Rgb(255, 255, 255);
    platform::Surface surface;
    hbctl::VisibleRect v;
    hbctl::PaintBubble(surface, s, v);
    const QImage& img = surface.Image();
    // No rectangleColor is set here, so the outline is expected in the default colour 0.
    const QRgb line = Pixel(0);
    // With a 9 pixel radius, the arcs take columns 0–8 and 324–332. Every column from 9 to 323
    // must be outline on both the top and the bottom row.
    for (int x = 9; x <= 332 - 9; ++x) {
        EXPECT_EQ(img.pixel(x, 0), line) << "top " << x;
        EXPECT_EQ(img.pixel(x, 232), line) << "bottom " << x;
    }
    for (int y = 9; y <= 232 - 9; ++y) {
        EXPECT_EQ(img.pixel(0, y), line) << "left " << y;
        EXPECT_EQ(img.pixel(332, y), line) << "right " << y;
    }
}

TEST_F(BubbleTest, MaskColourIsRefused)
{
    // The picture is 100 x 80, so (50, 40) is inside the body.
    HelpBubble b;
    b.resize(100, 80);
    QSignalSpy changed(&b, &HelpBubble::PropertyChanged);
    // Both setters ignore MaskColor. They emit no PropertyChanged, and the defaults 0x00C0FFFF and
    // 0 stay in place.
    b.setBackColor(HelpBubble::MaskColor);
    b.setRectangleColor(HelpBubble::MaskColor);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(b.BackColor(), 0x00C0FFFFu);
    EXPECT_EQ(b.RectangleColor(), 0u);
    b.setBackColor(Rgb(1, 2, 3));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(b.Picture().pixel(50, 40), Pixel(Rgb(1, 2, 3))); // repainted at once
}

TEST_F(BubbleTest, RadiusSetterLimitsToHalfTheHeight)
{
    HelpBubble b;
    // 100 pixels is 1500 twips, less the 15 lost, so h = 1485. Half of that is 742.5, which
    // setRadius stores as 742.
    b.resize(300, 100); // h = 1485 twips
    b.setRadius(1000);
    EXPECT_EQ(b.Radius(), 742);
    // 40000 is not clamped like 1000. setRadius throws platform::Error instead.
    EXPECT_THROW(b.setRadius(40000), platform::Error);
}

TEST_F(BubbleTest, StyleChangeComesAfterTheRepaint)
{
    HelpBubble b;
    // 4995 x 3495 twips is the same 333 x 233 pixel bubble as Shape, so the pixel coordinates in
    // kStyles apply here.
    platform::MoveTo(&b, 0, 0, 4995, 3495);
    b.setStyle(VelmoraHintbox::buBottomLeft);
    int top = -1;
    QRgb pointerPixel = 0;
    std::vector<std::pair<int, int>> seen;
    // The handler reads TopVisible and the picture while the signal is being emitted. This shows
    // that the repaint and the visible rectangle are already updated when StyleChange fires.
    QObject::connect(&b, &HelpBubble::StyleChange, [&](int oldStyle, int newStyle) {
        seen.emplace_back(oldStyle, newStyle);
        top = b.TopVisible();
        // (8, 5) is the pointer pixel of style 0 in kStyles, and style 0 is buTopLeft according to
        // the recorded pairs.
        pointerPixel = b.Picture().pixel(8, 5);
    });
    b.setStyle(VelmoraHintbox::buTopLeft);
    EXPECT_EQ(top, 100);
    EXPECT_EQ(pointerPixel, Pixel(0x00C0FFFF));
    b.setStyle(VelmoraHintbox::buTopLeft); // the same style still repaints and tells
    // 42 is no known style. It is stored and reported, the picture is drawn without a pointer, and
    // TopVisible keeps the 100 from style 0.
    b.setStyle(42);                        // stored, no pointer, rectangle kept
    EXPECT_EQ(b.Style(), 42);
    EXPECT_EQ(b.TopVisible(), 100);
    EXPECT_EQ(b.Picture().pixel(166, 3), Pixel(0x00C0FFFF)); // the body reaches the top
    // The pairs are old and new style. The first setStyle(buBottomLeft) ran before the connect, so
    // it is not recorded.
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{2, 0}, {0, 0}, {0, 42}}));
}

TEST_F(BubbleTest, VisibleRectangleOverflowsAbove32767Twips)
{
    HelpBubble b;
    // 3000 * 15 = 45000 twips, which does not fit the 32767 limit of the visible rectangle. The
    // height of 50 pixels gives (50 - 1) * 15 = 735 twips, which does fit.
    b.resize(3000, 50); // 45000 twips: wider than any screen
    b.setStyle(VelmoraHintbox::buNone);
    EXPECT_EQ(b.HeightVisible(), 49 * 15);
    try {
        (void)b.WidthVisible();
        FAIL() << "no overflow";
    } catch (const platform::Error& e) {
        // A width that does not fit raises platform::Error with number 6, not a truncated value.
        EXPECT_EQ(e.number(), 6);
    }
}

TEST_F(BubbleTest, ZeroAndHugeSizesDoNotBreak)
{
    // Sizes run from empty and one pixel up to larger than the picture limit, so the painting code
    // meets both zero-size and oversized cases.
    for (QSize size : {QSize(0, 0), QSize(1, 1), QSize(2, 300), QSize(2500, 1800)}) {
        platform::Form form;
        form.setBorderStyle(platform::Form::BorderStyle::None);
        auto* b = new HelpBubble(&form);
        b->resize(size);
        const bool large = size.width() > 1000;
        // Large sizes step by 4 and so visit styles -1, 3 and 7. Small sizes try every style from
        // -1 to 9, including the unknown ones.
        for (int style = -1; style <= 9; style += large ? 4 : 1) {
            b->setStyle(style);
            b->MakeRoundedForm();
        }
        // Extreme triangle sizes and offsets must still give a picture no larger than
        // kMaxPicturePx on each side.
        b->setTriangleHeight(2000000000);
        b->setTriangleWidth(-2000000000);
        b->setOffSet(2000000000);
        b->MakeRoundedForm();
        EXPECT_LE(b->Picture().width(), hbctl::kMaxPicturePx);
        EXPECT_LE(b->Picture().height(), hbctl::kMaxPicturePx);
    }
}

TEST_F(BubbleTest, RoundedAndStandardForm)
{
    platform::Form form;
    form.setBorderStyle(platform::Form::BorderStyle::None);
    form.resize(333, 233);
    auto* b = new HelpBubble(&form);
    b->setObjectName(QStringLiteral("Bubble"));
    // With AutoSize the bubble covers the 333 x 233 form, the same size as Shape. This makes the
    // style 0 reference region below comparable pixel by pixel.
    b->setAutoSize(true);
    form.Show();
    b->Refresh();
    QSignalSpy rounded(b, &HelpBubble::ShowRoundedForm);
    QSignalSpy standard(b, &HelpBubble::ShowStandardForm);
    b->MakeRoundedForm();
    const QRegion first = form.mask();
    // Building the rounded form twice gives the same mask, and each call emits ShowRoundedForm
    // again.
    b->MakeRoundedForm();
    EXPECT_EQ(form.mask(), first);
    EXPECT_EQ(rounded.count(), 2);

    // The window keeps exactly the bubble's painted pixels: no background at the corners,
    // no outline cut off.
    const QImage picture = b->Picture();
    hbctl::BubbleShape s = Shape(0);
    const platform::Region spec = hbctl::BubbleRegion(s);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            // A pixel counts as painted when its RGB part differs from the mask colour. Alpha is
            // ignored.
            const bool painted = (picture.pixel(x, y) & 0xFFFFFF) != (kMask & 0xFFFFFF);
            // Each pixel inside the window mask must be painted. A painted pixel outside the mask
            // is allowed only where the reference region does not reach, so the mask never cuts
            // off part of the drawn bubble.
            if (first.contains(QPoint(x, y))) {
                EXPECT_TRUE(painted) << x << "," << y;
            } else if (painted) {
                EXPECT_FALSE(spec.Contains(x, y)) << x << "," << y;
            }
        }
    // (8, 5) is inside the style 0 pointer, and (0, 0) is a cut corner.
    EXPECT_TRUE(first.contains(QPoint(8, 5)));
    EXPECT_FALSE(first.contains(QPoint(0, 0)));

    // The standard form removes the mask completely. It emits its own signal and does not emit
    // ShowRoundedForm.
    b->MakeStandardForm();
    EXPECT_TRUE(form.mask().isEmpty());
    EXPECT_EQ(standard.count(), 1);
    EXPECT_EQ(rounded.count(), 2);
}

TEST_F(BubbleTest, AutoSizeCoversTheFormWithoutRepainting)
{
    platform::Form form;
    form.setBorderStyle(platform::Form::BorderStyle::None);
    form.resize(400, 300);
    auto* b = new HelpBubble(&form);
    b->setGeometry(10, 10, 50, 50);
    form.Show();
    ASSERT_EQ(b->Picture().size(), QSize(50, 50));
    // Turning AutoSize on moves the bubble to cover the whole form at (0, 0), but keeps the old 50
    // x 50 picture.
    b->setAutoSize(true);
    EXPECT_EQ(b->geometry(), QRect(0, 0, 400, 300));
    EXPECT_EQ(b->Picture().size(), QSize(50, 50));
    // At run time a resize waits for Refresh.
    form.resize(420, 320);
    EXPECT_EQ(b->Picture().size(), QSize(50, 50));
    // Refresh applies both the new geometry and a repaint at the new size.
    b->Refresh();
    EXPECT_EQ(b->geometry(), QRect(0, 0, 420, 320));
    EXPECT_EQ(b->Picture().size(), QSize(420, 320));
}

TEST_F(BubbleTest, DesignModeFollowsResizes)
{
    platform::Form form;
    // In design mode every resize repaints at once, unlike the run-time case above.
    platform::SetDesignMode(&form, true);
    auto* b = new HelpBubble(&form);
    b->resize(50, 50);
    form.Show();
    b->resize(80, 60);
    EXPECT_EQ(b->Picture().size(), QSize(80, 60));
}

TEST_F(BubbleTest, TopMostWithoutHiding)
{
    QWidget window;
    window.show();
    HelpBubble b;
    // CreateTopForm sets the stay-on-top flag. Changing window flags in Qt hides a widget, yet the
    // window must still be visible afterwards.
    b.CreateTopForm(&window);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window.isVisible());
    // Passing false clears the flag, again without hiding the window.
    b.CreateTopForm(&window, false);
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window.isVisible());
    platform::Form form;
    form.Show();
    b.CreateTopForm(&form, true);
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(form.isVisible());
    // A null window is accepted and nothing is done.
    b.CreateTopForm(nullptr); // no window, nothing done
}

TEST_F(BubbleTest, PersistenceRoundTrip)
{
    HelpBubble fresh;
    platform::PropertyBag empty;
    fresh.WriteProperties(empty);
    // A fresh bubble writes nothing, because properties equal to their defaults are skipped.
    EXPECT_EQ(empty.Count(), 0); // defaults are left out

    HelpBubble a;
    a.resize(200, 150);
    a.setBackColor(Rgb(1, 2, 3));
    // This value is stored as given and must come back unchanged, not as a resolved colour.
    a.setRectangleColor(0x80000008);
    a.setRadius(60);
    a.setTriangleHeight(300);
    a.setTriangleWidth(250);
    a.setStyle(VelmoraHintbox::buRightBottom);
    a.setOffSet(150);
    a.setAutoSize(true);
    QImage icon(16, 16, QImage::Format_RGB32);
    icon.fill(Qt::red);
    a.setMouseIcon(icon);
    a.setMousePointer(99);
    platform::PropertyBag bag;
    a.WriteProperties(bag);
    // The keys are listed in the order WriteProperties writes them.
    EXPECT_EQ(bag.Keys(), (QStringList{"BackColor", "RectangleColor", "Radius", "TriangleHeight", "TriangleWidth",
                                       "Style", "OffSet", "AutoSize", "MouseIcon", "MousePointer"}));
    platform::PropertyBag reloaded;
    // The bag goes through JSON, so every value must survive serialisation.
    ASSERT_TRUE(reloaded.FromJson(bag.ToJson()));

    platform::Form form;
    auto* b = new HelpBubble(&form);
    // The geometry is set before reading, so it can show that ReadProperties does not resize the
    // control even though AutoSize comes back true.
    b->setGeometry(5, 5, 40, 40);
    QSignalSpy changed(b, &HelpBubble::PropertyChanged);
    b->ReadProperties(reloaded);
    EXPECT_EQ(b->BackColor(), a.BackColor());
    EXPECT_EQ(b->RectangleColor(), 0x80000008u);
    EXPECT_EQ(b->Radius(), 60);
    EXPECT_EQ(b->TriangleHeight(), 300);
    EXPECT_EQ(b->TriangleWidth(), 250);
    // buRightBottom is read back as 7.
    EXPECT_EQ(b->Style(), 7);
    EXPECT_EQ(b->OffSet(), 150);
    EXPECT_TRUE(b->AutoSize());
    EXPECT_EQ(b->MouseIcon().pixel(3, 3), QColor(Qt::red).rgb());
    EXPECT_EQ(b->MousePointer(), 99);
    // Only the icon goes through its setter; nothing is repainted or resized.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), QStringLiteral("MouseIcon"));
    EXPECT_EQ(b->geometry(), QRect(5, 5, 40, 40));
    // The picture stays null: reading properties paints nothing.
    EXPECT_TRUE(b->Picture().isNull());
}

TEST_F(BubbleTest, EventsPassTheSurfaceArguments)
{
    HelpBubble b;
    b.resize(100, 100);
    std::vector<QString> order;
    // KeyDown reports the key code (65 for Key_A), while KeyPress reports the typed character (97
    // for "a").
    QObject::connect(&b, &HelpBubble::KeyDown, [&](int k, int) { order.push_back(QStringLiteral("KeyDown %1").arg(k)); });
    QObject::connect(&b, &HelpBubble::KeyPress, [&](int k) { order.push_back(QStringLiteral("KeyPress %1").arg(k)); });
    QObject::connect(&b, &HelpBubble::KeyUp, [&](int k, int) { order.push_back(QStringLiteral("KeyUp %1").arg(k)); });
    QObject::connect(&b, &HelpBubble::MouseDown, [&](int button, int, float x, float y) {
        order.push_back(QStringLiteral("MouseDown %1 %2 %3").arg(button).arg(x).arg(y));
    });
    QObject::connect(&b, &HelpBubble::Click, [&] { order.push_back(QStringLiteral("Click")); });
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(&b, &press);
    QCoreApplication::sendEvent(&b, &release);
    // The press at pixel (2, 3) must be reported as (30, 45), which is 15 twips per pixel, with
    // button 1 for the left button.
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(2, 3), QPointF(2, 3), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(2, 3), QPointF(2, 3), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&b, &down);
    QCoreApplication::sendEvent(&b, &up);
    // The release after the press gives Click. No other events are connected, so the order shows
    // exactly these five.
    EXPECT_EQ(order, (std::vector<QString>{"KeyDown 65", "KeyPress 97", "KeyUp 65", "MouseDown 1 30 45", "Click"}));
}
