// SPDX-License-Identifier: MIT
// Frames on a high-density screen (run at a scale factor of 2): the double-size strip when
// the file has one of the right size, the normal strip smoothly scaled otherwise.
#include "window_support.h"

#include "controls/window/frmassi.h"
#include "platform/events.h"
#include "platform/picturebox.h"
#include "platform/screen.h"
#include "platform/timer.h"

#include <QCoreApplication>
#include <QEvent>

#include <QPainter>

#include <gtest/gtest.h>

using namespace hbctl;

namespace {

// Two 16 x 16 frames: the left half red, the right half blue; frame 2 has them swapped.
QImage Strip1x()
{
    QImage img(32, 16, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(0, 0, 8, 16, Qt::red);
    p.fillRect(8, 0, 8, 16, Qt::blue);
    p.fillRect(16, 0, 8, 16, Qt::blue);
    p.fillRect(24, 0, 8, 16, Qt::red);
    return img;
}

// The same at twice the size, with detail the small one cannot have: a one-pixel grid.
QImage Strip2x(QSize size = QSize(64, 32))
{
    QImage img = Strip1x().scaled(size);
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb(0, 200, 0));
    return img;
}

class DenseFrames : public ::testing::Test {
protected:
    void SetUp() override
    {
        w = frmAssi::Instance();
        w->Load();
        if (w->devicePixelRatioF() < 2.0)
            GTEST_SKIP() << "needs a device pixel ratio of 2 (QT_SCALE_FACTOR=2)";
        source = window_test::MemorySource::Standard();
        source.Text("INFO\\Width", "16");
        source.Text("INFO\\Height", "16");
        source.Picture("BITMAPS\\Strip", Strip1x());
        source.Animation("Stand", "1;0");
    }
    void TearDown() override
    {
        if (frmAssi* f = frmAssi::Existing()) {
            f->setCloseStop(false);
            f->Unload();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QImage Shown()
    {
        EXPECT_TRUE(LoadAnimation(w, QStringLiteral("Stand"), source));
        platform::WaitUntil([&] { return !w->Timer1()->Enabled(); }, 3000);
        return w->Picture1()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    frmAssi* w = nullptr;
    window_test::MemorySource source;
};

} // namespace

TEST_F(DenseFrames, TheDoubleSizeStripIsDrawnPixelForPixel)
{
    source.Picture("BITMAPS2X\\Strip", Strip2x());
    for (const bool floating : {false, true}) {
        SCOPED_TRACE(floating ? "floating" : "boxed");
        w->setFloating(floating);
        const QImage shown = Shown();
        ASSERT_EQ(shown.size(), QSize(32, 32));
        const QImage expected = Strip2x().copy(0, 0, 32, 32);
        int differ = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                differ += shown.pixel(x, y) != expected.pixel(x, y);
        EXPECT_EQ(differ, 0);
    }
}

TEST_F(DenseFrames, WithoutOneOrWithOneOfAnotherSizeTheStripIsScaledSmoothly)
{
    for (const QSize wrong : {QSize(), QSize(48, 24), QSize(64, 33)}) {
        SCOPED_TRACE(wrong.width());
        if (!wrong.isEmpty())
            source.Picture("BITMAPS2X\\Strip", Strip2x(wrong));
        const QImage shown = Shown();
        ASSERT_EQ(shown.size(), QSize(32, 32));
        // No grid, and where red meets blue the colours blend.
        EXPECT_EQ(shown.pixel(2, 0), qRgb(255, 0, 0));
        EXPECT_EQ(shown.pixel(30, 0), qRgb(0, 0, 255));
        const QRgb seam = shown.pixel(15, 8);
        EXPECT_GT(qRed(seam), 0);
        EXPECT_GT(qBlue(seam), 0);
    }
}
