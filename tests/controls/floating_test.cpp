// SPDX-License-Identifier: MIT
// The character without its box: which pixels are its body, the window's shape and size,
// where a message points, and dragging it by the body.
#include "window_support.h"

#include "controls/character/floatingframe.h"
#include "controls/window/frmassi.h"
#include "platform/commandbutton.h"
#include "platform/events.h"
#include "platform/label.h"
#include "platform/metrics.h"
#include "platform/picturebox.h"
#include "platform/screen.h"
#include "platform/shape.h"

#include <QPainter>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace hbctl;
namespace fl = hbctl::floating;

namespace {

const QRgb kKey = qRgb(239, 239, 239);
const QRgb kBody = qRgb(200, 40, 40);

// `frames` frames of w x h on the key colour, each with a body rectangle `body` moved
// `step` pixels right per frame.
QImage KeyedStrip(int frames, int w, int h, QRect body, int step = 0)
{
    QImage img(frames * w, h, QImage::Format_RGB32);
    img.fill(kKey);
    QPainter p(&img);
    for (int f = 0; f < frames; ++f)
        p.fillRect(body.translated(f * w + f * step, 0), QColor(kBody));
    return img;
}

int AlphaAt(const QImage& img, int x, int y) { return qAlpha(img.pixel(x, y)); }

} // namespace

TEST(FloatingFrame, KeyColourIsSeeThroughWithASoftOnePixelEdge)
{
    const QImage strip = KeyedStrip(2, 10, 10, QRect(2, 2, 6, 6));
    const fl::StripKey key = fl::KeyOf(strip);
    ASSERT_FALSE(key.alpha);
    EXPECT_EQ(key.key, kKey & 0x00FFFFFFu);
    const QImage drawn = strip.copy(10, 0, 10, 10);
    const QImage cut = fl::Cutout(drawn, strip, 10, key);
    ASSERT_EQ(cut.size(), QSize(10, 10));
    const struct {
        QPoint at;
        int minAlpha, maxAlpha;
    } cases[] = {
        {{0, 0}, 0, 0},     // key colour
        {{1, 4}, 0, 0},     // key colour beside the body
        {{4, 4}, 255, 255}, // inside
        {{2, 4}, 96, 254},  // left edge: soft
        {{2, 2}, 96, 200},  // corner: softer than a straight edge
        {{7, 7}, 96, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x() << "," << c.at.y());
        EXPECT_GE(AlphaAt(cut, c.at.x(), c.at.y()), c.minAlpha);
        EXPECT_LE(AlphaAt(cut, c.at.x(), c.at.y()), c.maxAlpha);
    }
    EXPECT_LT(AlphaAt(cut, 2, 2), AlphaAt(cut, 2, 4));
    // Premultiplied: an edge pixel keeps its hue.
    const QRgb edge = qUnpremultiply(cut.pixel(2, 4));
    EXPECT_NEAR(qRed(edge), qRed(kBody), 2);
    EXPECT_NEAR(qGreen(edge), qGreen(kBody), 2);
}

TEST(FloatingFrame, WhatIsDrawnOverTheFrameShowsWhereTheBodyIs)
{
    // The mouth drawn over the frame: its colour, the frame's coverage.
    const QImage strip = KeyedStrip(1, 10, 10, QRect(2, 2, 6, 6));
    QImage drawn = strip;
    drawn.setPixel(4, 4, qRgb(0, 0, 255));
    drawn.setPixel(0, 0, qRgb(0, 0, 255)); // on the see-through part
    const QImage cut = fl::Cutout(drawn, strip, 0, fl::KeyOf(strip));
    EXPECT_EQ(cut.pixel(4, 4), qRgba(0, 0, 255, 255));
    EXPECT_EQ(AlphaAt(cut, 0, 0), 0);
}

TEST(FloatingFrame, AStripWithAlphaKeepsIt)
{
    QImage strip(8, 4, QImage::Format_ARGB32);
    strip.fill(Qt::transparent);
    for (int x = 0; x < 8; ++x)
        strip.setPixel(x, 2, qRgba(10, 20, 30, x * 32));
    const fl::StripKey key = fl::KeyOf(strip);
    EXPECT_TRUE(key.alpha);
    const QImage cut = fl::Cutout(strip.convertToFormat(QImage::Format_RGB32).copy(4, 0, 4, 4), strip, 4, key);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(AlphaAt(cut, x, 2), (x + 4) * 32) << x;
    EXPECT_EQ(AlphaAt(cut, 0, 0), 0);
}

TEST(FloatingFrame, FramesBeyondTheStripAreSeeThrough)
{
    const QImage strip = KeyedStrip(2, 10, 10, QRect(0, 0, 10, 10));
    const fl::StripKey key{false, 0};
    for (const int sx : {-10, -1, 15, 20, 1000}) {
        const QImage cut = fl::Cutout(strip.copy(0, 0, 10, 10), strip, sx, key);
        for (int x = 0; x < 10; ++x) {
            const bool inStrip = sx + x >= 0 && sx + x < strip.width();
            EXPECT_EQ(AlphaAt(cut, x, 5) > 0, inStrip) << sx << " " << x;
        }
    }
    EXPECT_TRUE(fl::Cutout(QImage(4, 4, QImage::Format_RGB32), QImage(), 0, key).pixel(1, 1) == 0u);
}

TEST(FloatingFrame, TheShapeHoldsThePixelsAtLeastHalfCovered)
{
    const QImage strip = KeyedStrip(1, 12, 12, QRect(3, 3, 6, 6));
    const QRegion shape = fl::MaskOf(fl::Cutout(strip, strip, 0, fl::KeyOf(strip)));
    EXPECT_TRUE(shape.contains(QPoint(5, 5)));
    EXPECT_TRUE(shape.contains(QPoint(3, 5))); // the edge stays in the shape
    EXPECT_FALSE(shape.contains(QPoint(1, 1)));
    EXPECT_FALSE(shape.contains(QPoint(10, 5)));
    EXPECT_EQ(shape.boundingRect(), QRect(3, 3, 6, 6));
}

// A double-size drawing gives a shape in window pixels: a window pixel is in when its 2x2
// block is at least half covered, so the shape follows the finer outline.
TEST(FloatingFrame, TheShapeOfADoubleSizeDrawingIsInWindowPixels)
{
    QImage cut(8, 4, QImage::Format_ARGB32_Premultiplied);
    cut.fill(Qt::transparent);
    const QRgb solid = qRgba(0, 0, 0, 255);
    // Window pixel x covers columns 2x and 2x+1: 0, 1, 2, 3 and 4 of the 4 device pixels.
    const int covered[4] = {1, 2, 3, 4};
    for (int wx = 0; wx < 4; ++wx)
        for (int n = 0; n < covered[wx]; ++n)
            cut.setPixel(2 * wx + n % 2, n / 2, solid);
    const QRegion shape = fl::MaskOf(cut, 2);
    EXPECT_EQ(shape.boundingRect(), QRect(1, 0, 3, 1));
    EXPECT_FALSE(shape.contains(QPoint(0, 0))); // a quarter covered
    EXPECT_TRUE(shape.contains(QPoint(1, 0)));  // half
    EXPECT_FALSE(shape.contains(QPoint(1, 1))); // the rows below are empty
}

TEST(FloatingFrame, BodyBoundsJoinEveryFrame)
{
    const struct {
        QImage strip;
        QRect body;
    } cases[] = {
        {KeyedStrip(3, 20, 10, QRect(2, 3, 4, 5), 3), QRect(2, 3, 10, 5)}, // moves right by 3 per frame
        {KeyedStrip(1, 20, 10, QRect()), QRect(0, 0, 20, 10)},            // no body: the whole frame
        {KeyedStrip(1, 20, 10, QRect(0, 0, 20, 10)), QRect(0, 0, 20, 10)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fl::BodyBounds(c.strip, 20, 10, fl::KeyOf(c.strip)), c.body);
    // Sizes that give no frame never divide by zero.
    const QImage strip = KeyedStrip(1, 20, 10, QRect(2, 3, 4, 5));
    EXPECT_EQ(fl::BodyBounds(strip, 0, 10, fl::KeyOf(strip)), QRect(0, 0, 0, 10));
    EXPECT_EQ(fl::BodyBounds(strip, -3, -1, fl::KeyOf(strip)), QRect());
}

namespace {

// The shared window, loaded, showing a 40 x 30 character whose body is (10, 5, 20, 20).
class FloatingWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::Screen::OverrideLogicalDpi(96);
        w = frmAssi::Instance();
        w->Load();
        source = window_test::MemorySource::Standard();
        source.Text("INFO\\Width", "40");
        source.Text("INFO\\Height", "30");
        source.Picture("BITMAPS\\Strip", KeyedStrip(2, 40, 30, QRect(10, 5, 20, 20)));
        source.Animation("Stand", "1;50,2;50");
    }
    void TearDown() override
    {
        if (frmAssi* f = frmAssi::Existing()) {
            f->setCloseStop(false);
            f->Unload();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        platform::Screen::OverrideLogicalDpi(0);
    }
    // Starts the animation and waits for its first frame.
    void Play()
    {
        ASSERT_TRUE(LoadAnimation(w, QStringLiteral("Stand"), source));
        platform::WaitUntil(
            [&] {
                const QImage& img = w->Picture1()->surface().Image();
                return img.width() > 20 && img.height() > 15 && img.pixel(20, 15) == kBody;
            },
            3000);
        QCoreApplication::processEvents();
    }

    frmAssi* w = nullptr;
    window_test::MemorySource source;
};

} // namespace

TEST_F(FloatingWindow, NoBandNoBoxAndBackAgain)
{
    Play();
    w->Move(1500, 1500);
    w->Show();
    const QSize boxed = w->size();
    ASSERT_GT(boxed.height(), 30);

    w->setFloating(true);
    EXPECT_TRUE(w->Floating());
    EXPECT_EQ(w->size(), QSize(40, 30));
    EXPECT_EQ(w->Picture1()->mapTo(w, QPoint(0, 0)), QPoint(0, 0));
    EXPECT_FALSE(w->TitelShape()->isVisible());
    EXPECT_FALSE(w->TitelLabel()->isVisible());
    EXPECT_FALSE(w->CMDClose()->isVisible());
    EXPECT_TRUE(w->isVisible());
    // No compositor on this platform: a shape of the body.
    EXPECT_FALSE(w->Translucent());
    platform::WaitUntil([&] { return !w->mask().isEmpty(); }, 3000);
    EXPECT_EQ(w->mask().boundingRect(), QRect(10, 5, 20, 20));
    EXPECT_EQ(w->BodyRectPx(), QRect(10, 5, 20, 20));

    w->setFloating(false);
    EXPECT_EQ(w->size(), boxed);
    EXPECT_TRUE(w->mask().isEmpty());
    EXPECT_TRUE(w->TitelShape()->isVisible());
    EXPECT_TRUE(w->CMDClose()->isVisible());
    EXPECT_EQ(w->BodyRectPx().size(), QSize(40, 30));
}

TEST_F(FloatingWindow, AMessagePointsAtTheBody)
{
    w->setFloating(true);
    Play();
    w->Move(3000, 3000);
    auto form = std::make_unique<window_test::BubbleFormStub>();
    form->Load();
    form->Move(0, 0, 3000, 1800);
    form->bubble->setTriangleHeight(300);
    w->setThisBubbleForm(form.get());
    const int tpp = 15;
    EXPECT_EQ(w->BodyRectPx(), QRect(10, 5, 20, 20));
    for (int P = 0; P < 4; ++P) {
        SCOPED_TRACE(P);
        const platform::RectPx expected = frmAssi::BubbleRectFor(P, w->Left() + 10 * tpp, w->Top() + 5 * tpp, 20 * tpp,
                                                                 20 * tpp, 3000, 1800, 300, form->bubble->OffSet(), tpp, tpp);
        const platform::RectPx got = w->BubbleRect(P);
        EXPECT_EQ(got.left, expected.left);
        EXPECT_EQ(got.top, expected.top);
    }
    w->setThisBubbleForm(nullptr);
}

TEST_F(FloatingWindow, DraggingTheBodyMovesTheWindow)
{
    w->setFloating(true);
    Play();
    w->Move(1500, 1500);
    w->Show();
    const QPoint start = w->pos();
    QWidget* pic = w->Picture1();
    const QPoint press = pic->mapToGlobal(QPoint(20, 15)); // on the body
    QTimer::singleShot(30, [&] { QTest::mouseMove(pic, pic->mapFromGlobal(press + QPoint(20, 20))); });
    QTimer::singleShot(60, [&] { QTest::mouseMove(pic, pic->mapFromGlobal(press + QPoint(40, 30))); });
    bool released = false;
    QTimer::singleShot(90, [&] {
        QTest::mouseRelease(pic, Qt::LeftButton, {}, pic->mapFromGlobal(press + QPoint(40, 30)));
        released = true;
    });
    QTest::mousePress(pic, Qt::LeftButton, {}, QPoint(20, 15));
    platform::WaitUntil([&] { return released; }, 3000);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->pos(), start + QPoint(40, 30));
}

TEST_F(FloatingWindow, TheBodyIsPaintedOverNothing)
{
    w->setFloating(true);
    Play();
    // What the picture box paints: the body, the rest left to the shape.
    QImage shot(w->size(), QImage::Format_ARGB32_Premultiplied);
    shot.fill(Qt::transparent);
    w->Picture1()->render(&shot);
    EXPECT_EQ(shot.pixel(20, 15), kBody | 0xFF000000u);
}
