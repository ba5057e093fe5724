// SPDX-License-Identifier: MIT
// How the bubble button's and the link label's captions come out on the screen: as dark as
// text in the same font beside them, and at a device pixel ratio of 2 drawn at device
// resolution over the art scaled smoothly. Built twice: at 1x and with QT_SCALE_FACTOR=2.
#include "controls/bubble/captionfont.h"
#include "controls/bubble/helpbutton.h"
#include "controls/bubble/helpbutton_p.h"
#include "controls/bubble/helplabel.h"
#include "controls/bubble/helplabel_p.h"

#include "platform/colour.h"
#include "platform/label.h"
#include "platform/screen.h"

#include <QFontDatabase>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

constexpr quint32 kBlack = 0;

// The ink of an area: how much darker than `back` its pixels are, summed.
double Ink(const QImage& img, const QRect& box, QRgb back)
{
    double ink = 0;
    const QRect r = box.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ink += std::max(0, qGray(back) - qGray(img.pixel(x, y)));
    return ink;
}

#ifdef HB_SCALE_2
// The share of aligned 2 x 2 blocks in the box whose pixels are not all equal: none for a
// picture drawn at 1x and doubled.
double MixedBlocks(const QImage& img, const QRect& box)
{
    int mixed = 0;
    int blocks = 0;
    for (int y = box.top() & ~1; y + 1 <= box.bottom(); y += 2)
        for (int x = box.left() & ~1; x + 1 <= box.right(); x += 2) {
            const QRgb p = img.pixel(x, y);
            ++blocks;
            mixed += img.pixel(x + 1, y) != p || img.pixel(x, y + 1) != p || img.pixel(x + 1, y + 1) != p;
        }
    return blocks ? static_cast<double>(mixed) / blocks : 0;
}
#endif

class CaptionRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::Screen::OverrideLogicalDpi(96);
        window = std::make_unique<QWidget>();
        window->resize(300, 200);
        window->show();
    }
    void TearDown() override
    {
        window.reset();
        platform::Screen::OverrideLogicalDpi(0);
    }

    // A family of the machine's font set with many weights, or none.
    static QString ManyWeightsFamily()
    {
        const QString family = QStringLiteral("DejaVu Sans");
        return QFontDatabase::styles(family).contains(QStringLiteral("ExtraLight")) ? family : QString();
    }

    HelpButton* Button(const QFont& font, const QString& caption)
    {
        auto* button = new HelpButton(window.get());
        button->setGeometry(10, 10, 150, 22);
        button->setFont(font);
        button->setFontColor(kBlack);
        button->setCaption(caption);
        button->setAutoRefresh(true);
        button->show();
        button->Refresh();
        return button;
    }

    std::unique_ptr<QWidget> window;
};

} // namespace

#ifndef HB_SCALE_2
TEST_F(CaptionRender, ButtonCaptionsAreAsDarkAsTextInTheirFont)
{
    const QString family = ManyWeightsFamily();
    if (family.isEmpty())
        GTEST_SKIP() << "no font family with a light face installed (fonts-dejavu-extra)";
    QFont font(family);
    font.setPointSize(8);
    const QString text = QStringLiteral("Hamburg");
    HelpButton* button = Button(font, text);
    hbctl::PrivateType<HelpButton>* d = hbctl::DataOf(button);
    const QImage& caption = d->surface.Image();
    const QRgb back = caption.pixel(button->width() / 2, 1);

    // The same text as a label beside the button draws it, in the weight the font asks for.
    QFont plain = hbctl::CaptionFont(font);
    plain.setWeight(font.weight());
    QImage reference(caption.size(), QImage::Format_RGB32);
    reference.fill(back);
    {
        QPainter p(&reference);
        p.setFont(plain);
        p.setPen(Qt::black);
        p.drawText(d->Label1->x(), d->Label1->y() + QFontMetrics(plain).ascent(), text);
    }
    const QRect box(d->Label1->x() - 2, 0, QFontMetrics(plain).horizontalAdvance(text) + 4, caption.height());
    const double want = Ink(reference, box, back);
    ASSERT_GT(want, 0);
    EXPECT_GT(Ink(caption, box, back), 0.85 * want) << "the caption is fainter than text in its font";
}

#else
TEST_F(CaptionRender, AtTheDevicePixelRatioCaptionsAreSharpAndTheArtScaled)
{
    ASSERT_EQ(window->devicePixelRatioF(), 2.0) << "runs with QT_SCALE_FACTOR=2";

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(8);
    HelpButton* button = Button(font, QStringLiteral("Cancel"));
    hbctl::PrivateType<HelpButton>* d = hbctl::DataOf(button);
    const QImage onScreen = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(onScreen.size(), button->size() * 2);

    // The 1x surface is what it is at 1x: the caption there, and only there, is what the
    // 1x tests check.
    const QImage& surface = d->surface.Image();
    ASSERT_EQ(surface.size(), QSize(button->width(), std::max(button->height(), 22)));

    // The caption at device resolution, with as much ink as at 1x.
    const QRect caption1x(d->Label1->x() - 1, 2, QFontMetrics(hbctl::CaptionFont(font)).horizontalAdvance("Cancel") + 2,
                          18);
    const QRect caption2x(caption1x.topLeft() * 2, caption1x.size() * 2);
    const QRgb back = surface.pixel(button->width() / 2, 1);
    EXPECT_GT(MixedBlocks(onScreen, caption2x), 0.15) << "the caption is drawn at 1x and doubled";
    const double ink1 = Ink(surface, caption1x, back) * 4;
    const double ink2 = Ink(onScreen, caption2x, back);
    EXPECT_GT(ink2, 0.6 * ink1);
    EXPECT_LT(ink2, 1.6 * ink1);

    // The ball: each block of four device pixels averages to its 1x pixel.
    double off = 0;
    for (int y = 0; y < 22; ++y)
        for (int x = 0; x < 17; ++x) {
            int sum = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                    sum += qGray(onScreen.pixel(2 * x + dx, 2 * y + dy));
            off += std::abs(sum / 4.0 - qGray(surface.pixel(x, y)));
        }
    EXPECT_LT(off / (22 * 17), 24.0) << "the ball art is not the 1x art scaled";

    // The link label's caption likewise.
    auto* label = new HelpLabel(window.get());
    label->setGeometry(10, 60, 200, 60);
    label->setFont(font);
    label->setCaption(QStringLiteral("Visit the page"));
    label->show();
    label->Refresh(false, true);
    hbctl::PrivateType<HelpLabel>* ld = hbctl::DataOf(label);
    const QImage labelOnScreen = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect labelCaption(ld->Label1->x(), ld->Label1->y(), ld->Label1->width(), ld->Label1->height());
    EXPECT_GT(MixedBlocks(labelOnScreen, QRect(labelCaption.topLeft() * 2, labelCaption.size() * 2)), 0.1);
}
#endif
