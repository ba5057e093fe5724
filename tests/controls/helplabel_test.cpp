// SPDX-License-Identifier: MIT
#include "controls/bubble/captionfont.h"
#include "controls/bubble/helplabel.h"
#include "controls/bubble/helplabel_p.h"
#include "controls/bubble/resources.h"

#include "platform/error.h"
#include "platform/propertybag.h"
#include "platform/label.h"
#include "platform/screen.h"
#include "platform/shape.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using platform::Rgb;
using platform::Screen;

namespace {

// A 200 x 80 label inside a shown window. DataOf exposes the surface, the pressed flag and the
// child Label1 and Shape1.
class LabelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Screen::OverrideLogicalDpi(96);
        window = std::make_unique<QWidget>();
        window->resize(300, 200);
        label = new HelpLabel(window.get());
        label->setGeometry(10, 10, 200, 80);
        window->show();
        d = hbctl::DataOf(label);
    }
    void TearDown() override
    {
        window.reset();
        Screen::OverrideLogicalDpi(0);
    }

    // The icon as it should look over the label's back colour.
    QImage Expected(int id) const
    {
        QImage img(32, 32, QImage::Format_RGB32);
        img.fill(platform::ToPixel(label->BackColor()));
        QPainter p(&img);
        p.drawImage(0, 0, hbctl::LoadResIcon(id).Image());
        return img;
    }
    // Compares only the top-left 17 x 17 pixels, the area of the ball and triangle icons.
    bool ShowsIcon(int id) const
    {
        const QImage want = Expected(id);
        for (int y = 0; y < 17; ++y)
            for (int x = 0; x < 17; ++x)
                if (d->surface.Image().pixel(x, y) != want.pixel(x, y))
                    return false;
        return true;
    }
    void Move(QPoint p)
    {
        QMouseEvent e(QEvent::MouseMove, p, label->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(label, &e);
    }

    std::unique_ptr<QWidget> window;
    HelpLabel* label = nullptr;
    hbctl::PrivateType<HelpLabel>* d = nullptr;
};

} // namespace

// Each style has three icons from 1101 + 3 * style: bright, then dark, then medium. The label
// shows dark at rest, medium on hover and bright when pressed.
TEST_F(LabelTest, IconsPerStyleAndState)
{
    for (int style = 0; style < 3; ++style) {
        SCOPED_TRACE(style);
        label->setStyle(style);
        EXPECT_TRUE(ShowsIcon(1102 + 3 * style)) << "dark";
        Move(QPoint(5, 5));
        EXPECT_TRUE(ShowsIcon(1103 + 3 * style)) << "medium";
        d->pressed = true;
        label->Refresh();
        EXPECT_TRUE(ShowsIcon(1101 + 3 * style)) << "bright";
        d->pressed = false;
        // (500, 5) is outside the label, which counts as leaving and brings the dark icon back.
        Move(QPoint(500, 5));
        EXPECT_TRUE(ShowsIcon(1102 + 3 * style)) << "dark again";
    }
}

TEST_F(LabelTest, IconArtHasItsShapes)
{
    // Ball 15 x 15 at the top left; triangles 17 x 9 from row 4, pointing down and up.
    for (int id = 1101; id <= 1109; ++id) {
        SCOPED_TRACE(id);
        const QImage img = hbctl::LoadResIcon(id).Image().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(img.size(), QSize(32, 32));
        QRect opaque;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                if (qAlpha(img.pixel(x, y)) > 0)
                    opaque |= QRect(x, y, 1, 1);
        // Three icons per style, for example 1105 gives (1105 - 1101) / 3 = 1.
        const int style = (id - 1101) / 3;
        EXPECT_EQ(opaque, style == 0 ? QRect(0, 0, 15, 15) : QRect(0, 4, 17, 9));
        // The centre of the ball is (7, 7), and the centre of a triangle is (8, 8).
        const QColor middle(img.pixel(style == 0 ? 7 : 8, style == 0 ? 7 : 8));
        EXPECT_GT(middle.blue(), middle.red()) << "blue";
        if (style == 1) {
            EXPECT_GT(qAlpha(img.pixel(1, 4)), 0) << "wide side on top";
        }
        if (style == 2) {
            EXPECT_GT(qAlpha(img.pixel(1, 12)), 0) << "wide side at the bottom";
        }
    }
    // Bright, dark and medium differ in that order of lightness.
    for (int style = 0; style < 3; ++style) {
        auto light = [&](int id) {
            const QImage img = hbctl::LoadResIcon(id).Image();
            // Lightness is sampled at (9, 9) for the ball and (8, 7) for the triangles.
            return QColor(img.pixel(style == 0 ? 9 : 8, style == 0 ? 9 : 7)).lightness();
        };
        EXPECT_GT(light(1101 + 3 * style), light(1103 + 3 * style));
        EXPECT_GT(light(1103 + 3 * style), light(1102 + 3 * style));
    }
}

TEST_F(LabelTest, StyleOutsideTheRangeFails)
{
    label->setStyle(1);
    QSignalSpy changed(label, &HelpLabel::PropertyChanged);
    try {
        // Style 3 is stored and reported through PropertyChanged first, and then error 326 is
        // thrown.
        label->setStyle(3);
        FAIL() << "no error";
    } catch (const platform::Error& e) {
        EXPECT_EQ(e.number(), 326);
    }
    EXPECT_EQ(label->Style(), 3);
    EXPECT_EQ(changed.count(), 1);
    label->Refresh(false, true);
    // Style 3 has no icons, so a full refresh keeps the style 1 dark icon, 1105.
    EXPECT_TRUE(ShowsIcon(1105)); // the old icons stay

    platform::PropertyBag bag;
    // Reading a Style outside 0–2 from a bag raises the same kind of error.
    bag.WriteProperty(QStringLiteral("Style"), 7, 0);
    HelpLabel other;
    EXPECT_THROW(other.ReadProperties(bag), platform::Error);
}

TEST_F(LabelTest, MultiLineCaptionAndFocusRectangle)
{
    label->setFontColor(Rgb(0, 0, 0));
    // CR, CR LF and a lone LF (as Designer and uic write line ends) each end a line.
    label->setCaption(QStringLiteral("one\rtwo\r\nthree\nfour"));
    const QFontMetrics fm(hbctl::CaptionFont(d->Label1->font()));
    // Four lines: the box is 10 twips plus four line heights tall.
    const int height = static_cast<int>(std::lround((10 + 4 * fm.height() * 15) / 15.0));
    EXPECT_NEAR(d->Shape1->height(), height, 1);
    EXPECT_EQ(d->Label1->height(), d->Shape1->height());
    // Every line starts at 350 twips (23 pixels): ink in each line's band, none left of it.
    const QImage& img = d->surface.Image();
    for (int line = 0; line < 4; ++line) {
        int first = 1000;
        // Line bands start at y = 1 and are one line height tall. Ink is searched from x = 18 to x
        // = 119.
        for (int y = 1 + line * fm.height(); y < 1 + (line + 1) * fm.height(); ++y)
            for (int x = 18; x < 120; ++x)
                if (QColor(img.pixel(x, y)).lightness() < 120)
                    first = std::min(first, x);
        EXPECT_GE(first, 23) << "line " << line;
        EXPECT_LE(first, 26) << "line " << line;
    }
    QFocusEvent in(QEvent::FocusIn);
    QCoreApplication::sendEvent(label, &in);
    EXPECT_TRUE(d->Shape1->isVisibleTo(label));
    // The focus box starts two pixels left of the caption.
    EXPECT_EQ(d->Shape1->x(), d->Label1->x() - 2);
}

TEST_F(LabelTest, RefreshWithAndWithoutClearing)
{
    // Paints a red square onto the surface behind the control's back.
    QPainter(&d->surface.Image()).fillRect(100, 40, 5, 5, Qt::red);
    // Refresh(true, false) keeps the red square. Refresh(false, true) paints over it.
    label->Refresh(true, false);
    EXPECT_EQ(d->surface.Image().pixel(102, 42), QColor(Qt::red).rgb());
    label->Refresh(false, true);
    EXPECT_NE(d->surface.Image().pixel(102, 42), QColor(Qt::red).rgb());
}

TEST_F(LabelTest, OverOutAndEnter)
{
    QSignalSpy over(label, &HelpLabel::MouseOver);
    QSignalSpy out(label, &HelpLabel::MouseOut);
    Move(QPoint(5, 5));
    Move(QPoint(6, 6));
    // Two moves inside give only one MouseOver. MouseOver is emitted on entry, not on every move.
    EXPECT_EQ(over.count(), 1);
    Move(QPoint(400, 6));
    EXPECT_EQ(out.count(), 1);

    std::vector<QString> order;
    QObject::connect(label, &HelpLabel::Click, [&] { order.push_back(QStringLiteral("Click")); });
    QObject::connect(label, &HelpLabel::KeyDown, [&](int code, int) { order.push_back(QStringLiteral("KeyDown %1").arg(code)); });
    // Return emits Click before KeyDown, as the button does. Afterwards the icon is back to dark.
    QTest::keyClick(label, Qt::Key_Return);
    EXPECT_EQ(order, (std::vector<QString>{"Click", "KeyDown 13"}));
    EXPECT_TRUE(ShowsIcon(1102));
}

TEST_F(LabelTest, PersistenceRoundTripAndReadingOrder)
{
    label->setStyle(2);
    label->setBackColor(Rgb(1, 2, 3));
    label->setMousePointer(3);
    label->setCaption(QStringLiteral("mail\rme"));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(10);
    label->setFont(font);
    label->setFontColor(Rgb(4, 5, 6));
    label->setFocusColor(Rgb(7, 8, 9));
    platform::PropertyBag bag;
    label->WriteProperties(bag);
    // The keys are in the order they are written. They are read back in the same order.
    EXPECT_EQ(bag.Keys(), (QStringList{"Style", "BackColor", "MousePointer", "Caption", "Font", "FontColor", "FocusColor"}));
    platform::PropertyBag reloaded;
    ASSERT_TRUE(reloaded.FromJson(bag.ToJson()));

    HelpLabel b;
    QSignalSpy changed(&b, &HelpLabel::PropertyChanged);
    b.ReadProperties(reloaded);
    for (const char* name : {"Style", "BackColor", "MousePointer", "Caption", "FontColor", "FocusColor"})
        EXPECT_EQ(b.property(name), label->property(name)) << name;
    EXPECT_EQ(b.Font().family(), font.family());
    // Only the icon and the font go through their setters, in that order.
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(0).at(0).toString(), QStringLiteral("MouseIcon"));
    EXPECT_EQ(changed.at(1).at(0).toString(), QStringLiteral("Font"));

    HelpLabel fresh;
    platform::PropertyBag defaults;
    fresh.WriteProperties(defaults);
    // Its design back colour and focus colour differ from the stored defaults.
    EXPECT_EQ(defaults.Keys(), (QStringList{"BackColor", "Font", "FocusColor"}));
}
