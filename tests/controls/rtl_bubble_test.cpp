// SPDX-License-Identifier: MIT
// Right-to-left bubbles: the built-in message, the bubble, its buttons and links and the
// word bubble mirrored for a right-to-left text or application, and left-to-right ones
// exactly as they were.
#include "assistant_support.h"

#include "controls/bubble/bubblekeys.h"
#include "controls/bubble/frmbubble.h"
#include "controls/bubble/helpbubble.h"
#include "controls/bubble/helpbutton.h"
#include "controls/bubble/helpbutton_p.h"
#include "controls/bubble/helplabel.h"
#include "controls/bubble/helplabel_p.h"
#include "controls/bubble/wordbubble.h"
#include "controls/window/frmassi.h"
#include "platform/form.h"
#include "platform/geometry.h"
#include "platform/image.h"
#include "platform/label.h"
#include "platform/linecontrol.h"
#include "platform/screen.h"
#include "platform/shape.h"
#include "tests/support/testing.h"

#include <QAccessible>
#include <QCryptographicHash>
#include <QGuiApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

using namespace VelmoraHintbox;
using assistant_test::MessageUp;
using assistant_test::When;
using hbctl::frmAssi;
using hbctl::frmBubble;

namespace {

// The bubble's see-through colour, RGB(255, 0, 253).
bool SeeThrough(QRgb p) { return (p & 0xFFFFFF) == 0xFF00FDu; }

// The application's direction for one test, put back after it.
class Direction {
public:
    explicit Direction(Qt::LayoutDirection d) : old_(QGuiApplication::layoutDirection())
    {
        QGuiApplication::setLayoutDirection(d);
    }
    ~Direction() { QGuiApplication::setLayoutDirection(old_); }

private:
    Qt::LayoutDirection old_;
};

// Whether a picture is another one turned left for right, pixel for pixel.
bool IsMirrorOf(const QImage& a, const QImage& b)
{

    return a.size() == b.size() && a.convertToFormat(QImage::Format_RGB32) ==
                                       b.convertToFormat(QImage::Format_RGB32).mirrored(true, false);
}

// The column of the pointer's tip: the see-through picture's top or bottom row holds
// nothing else. -1 without a pointer there.
int TipColumn(const QImage& picture)
{
    for (int y : {0, picture.height() - 1}) {
        int sum = 0, n = 0;
        for (int x = 0; x < picture.width(); ++x)
            if (!SeeThrough(picture.pixel(x, y)))
                sum += x, ++n;
        if (n > 0)
            return sum / n;
    }
    return -1;
}

QRect Rect(const QWidget* w) { return w->geometry(); }

// What a message looks like once it is up, in pixels of the bubble.
struct Shown {
    QRect form, assistant, icon, text;
    int lineX1 = 0, lineX2 = 0;
    QRect buttons[3];
    int tipColumn = -1; // in the bubble's picture
    QSize bubble, picture;
    int focused = -1;
    int afterTab = -1;            // the button Tab goes on to from the focused one
    int left = -1, right = -1;    // the buttons the arrows reach from the focused one
    QStringList names;            // the buttons' names for a screen reader
    bool rightAligned = false;
};

class RightToLeftMessage : public assistant_test::HostFixture {
public:
    void SetUp() override
    {
        HostFixture::SetUp();
        a->setBubbleButtons(meTree);
        a->setBubbleIcon(msQuestions);
        a->setBubbleBtn1Caption(QStringLiteral("|Yes"));
        a->setBubbleBtn2Caption(QStringLiteral("|No"));
        a->setBubbleBtn3Caption(QStringLiteral("|Cancel"));
    }

    Shown Show(const QString& text)
    {
        Shown s;
        When([this] { return MessageUp(host.get()); },
             [&s] {
                 frmBubble* b = frmBubble::Existing();
                 // As the user sees it, once everything has settled.
                 platform::ProcessEventsFor(300);
                 s.form = Rect(b);
                 s.assistant = Rect(frmAssi::Existing());
                 s.icon = Rect(b->MsgIcon());
                 s.text = Rect(b->MsgText());
                 s.lineX1 = b->MsgLine()->X1() / 15;
                 s.lineX2 = b->MsgLine()->X2() / 15;
                 s.tipColumn = TipColumn(b->Bubble()->Picture());
                 s.bubble = b->Bubble()->size();
                 s.picture = b->Bubble()->Picture().size();
                 s.rightAligned = b->MsgText()->alignment() == platform::Label::Alignment::Right;
                 auto index = [b](const QWidget* w) {
                     for (int i = 0; i < 3; ++i)
                         if (w == b->Button(i))
                             return i;
                     return -1;
                 };
                 for (int i = 0; i < 3; ++i) {
                     s.buttons[i] = Rect(b->Button(i));
                     s.names << QAccessible::queryAccessibleInterface(b->Button(i))->text(QAccessible::Name);
                 }
                 s.focused = index(b->focusWidget());
                 if (s.focused >= 0) {
                     HelpButton* from = b->Button(s.focused);
                     QWidget* next = from->nextInFocusChain();
                     while (next && index(next) < 0 && next != from)
                         next = next->nextInFocusChain();
                     s.afterTab = index(next);
                     s.left = index(hbctl::ArrowNeighbour(from, Qt::Key_Left));
                     s.right = index(hbctl::ArrowNeighbour(from, Qt::Key_Right));
                     // The arrow moves the focus as the row is seen.
                     QKeyEvent arrow(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
                     QCoreApplication::sendEvent(from, &arrow);
                     EXPECT_EQ(index(b->focusWidget()), s.left < 0 ? s.focused : s.left);
                 }
                 emit b->Button(0)->Click();
             },
             host.get());
        EXPECT_EQ(a->AssistMessage(host.get(), text), 1);
        return s;
    }
};

const QString kArabic = QString::fromUtf8("\u0647\u0644 \u062a\u0631\u064a\u062f "
                                          "\u0627\u0644\u0645\u062a\u0627\u0628\u0639\u0629\u061f");
const QString kEnglish = QStringLiteral("Do you want to continue?");

// What mirrors a bubble: a right-to-left text or application; and what does not.
struct DirectionCase {
    const char* what;
    QString text;
    Qt::LayoutDirection application;
    bool mirrored;
};
const DirectionCase kDirectionCases[] = {
    {"Arabic text", kArabic, Qt::LeftToRight, true},
    {"English text, right-to-left application", kEnglish, Qt::RightToLeft, true},
    {"English text", kEnglish, Qt::LeftToRight, false},
};

} // namespace

TEST_F(RightToLeftMessage, MirrorsForARightToLeftTextOrApplication)
{
    for (const DirectionCase& c : kDirectionCases) {
        SCOPED_TRACE(c.what);
        Direction direction(c.application);
        const Shown s = Show(c.text);
        ASSERT_EQ(s.focused, 0) << "the first button is the default one";
        // The bubble covers its form, no more.
        EXPECT_EQ(s.bubble, s.form.size());
        EXPECT_EQ(s.picture, s.form.size());
        const QRect* b = s.buttons;
        // One row, in reading order: the default button first, where reading starts.
        if (c.mirrored) {
            EXPECT_GT(b[0].left(), b[1].right());
            EXPECT_GT(b[1].left(), b[2].right());
            EXPECT_GT(s.icon.left(), s.text.right()) << "the icon on the right";
        } else {
            EXPECT_LT(b[0].right(), b[1].left());
            EXPECT_LT(b[1].right(), b[2].left());
            EXPECT_LT(s.icon.right(), s.text.left());
        }
        // Icon and text still fill the line from end to end, with the same margins.
        EXPECT_EQ(std::min(s.icon.left(), s.text.left()), s.lineX1);
        EXPECT_EQ(std::max(s.icon.right(), s.text.right()) + 1, s.lineX2);
        EXPECT_EQ(s.rightAligned, c.mirrored);
        // The pointer at the end of its side nearer to where reading starts.
        ASSERT_GE(s.tipColumn, 0);
        EXPECT_EQ(s.tipColumn > s.form.width() / 2, c.mirrored) << s.tipColumn << " of " << s.form.width();
        // It points at the assistant, beside which the bubble stands on the side where
        // reading goes on.
        const int tip = s.form.left() + s.tipColumn;
        EXPECT_LT(std::abs(tip - s.assistant.center().x()), s.form.width() / 4);
        EXPECT_EQ(s.form.center().x() < s.assistant.center().x(), c.mirrored);
        // Tab goes on in reading order, the arrows as the row is seen.
        EXPECT_EQ(s.afterTab, 1);
        EXPECT_EQ(s.left, c.mirrored ? 1 : -1);
        EXPECT_EQ(s.right, c.mirrored ? -1 : 1);
        EXPECT_EQ(s.names, (QStringList{"Yes", "No", "Cancel"}));
    }
}

// The left-to-right message as it was laid out before bubbles could be mirrored (96 dpi,
// the fonts the set-up installs).
TEST_F(RightToLeftMessage, ALeftToRightMessageIsLaidOutAsBefore)
{
    QImage picture;
    When([this] { return MessageUp(host.get()); },
         [&picture] {
             frmBubble* b = frmBubble::Existing();
             EXPECT_EQ(b->size(), QSize(329, 110));
             EXPECT_EQ(Rect(b->MsgIcon()), QRect(9, 35, 32, 32));
             EXPECT_EQ(Rect(b->MsgText()), QRect(48, 35, 272, 14));
             EXPECT_EQ(b->MsgLine()->X1(), 135);
             EXPECT_EQ(b->MsgLine()->X2(), 4800);
             EXPECT_EQ(b->MsgLine()->Y1(), 1110);
             const QRect buttons[] = {{17, 81, 96, 22}, {116, 81, 96, 22}, {215, 81, 96, 22}};
             for (int i = 0; i < 3; ++i)
                 EXPECT_EQ(Rect(b->Button(i)), buttons[i]) << i;
             picture = b->Bubble()->Picture().convertToFormat(QImage::Format_RGB32);
             emit b->Button(0)->Click();
         },
         host.get());
    a->AssistMessage(host.get(), kEnglish);
    const QByteArray bytes(reinterpret_cast<const char*>(picture.constBits()), picture.sizeInBytes());
    EXPECT_EQ(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex(), "bc7dc667de11163b7d64f4eae090c5ee");
}

TEST_F(RightToLeftMessage, AHostsRightToLeftBubbleStandsOnTheLeftWithItsPointerMirrored)
{
    for (const bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored);
        auto* form = new assistant_test::HostBubble;
        if (mirrored)
            form->setLayoutDirection(Qt::RightToLeft); // the host's form, in an application that is not
        a->AssistUserMessage(host.get(), form);
        ASSERT_TRUE(form->isVisible());
        const QRect assistant = Rect(frmAssi::Existing());
        const int tip = TipColumn(form->bubble->Picture());
        EXPECT_EQ(tip > form->width() / 2, mirrored) << tip;
        EXPECT_EQ(form->geometry().center().x() < assistant.center().x(), mirrored);
        form->Unload();
        delete form;
        assistant_test::CloseSharedWindows();
    }
}

namespace {

class Mirrored : public ::testing::Test {
protected:
    void SetUp() override { platform::Screen::OverrideLogicalDpi(96); }
    void TearDown() override { platform::Screen::OverrideLogicalDpi(0); }
};

// Dark pixels of a picture inside [x0, x1): the first and the last column, or -1.
std::pair<int, int> InkColumns(const QImage& img, int x0, int x1)
{
    int first = -1, last = -1;
    for (int x = std::max(0, x0); x < std::min(img.width(), x1); ++x)
        for (int y = 0; y < img.height(); ++y)
            if (QColor(img.pixel(x, y)).lightness() < 120) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

} // namespace

// Every style: picture, window outline and visible rectangle are those of the left-to-right
// bubble turned left for right.
TEST_F(Mirrored, BubblePictureOutlineAndVisibleRectangle)
{
    for (int style = 0; style <= 8; ++style) {
        SCOPED_TRACE(style);
        platform::Form form;
        form.setBorderStyle(platform::Form::BorderStyle::None);
        form.resize(333, 233);
        auto* b = new HelpBubble(&form);
        b->setObjectName(QStringLiteral("Bubble"));
        b->setAutoSize(true);
        b->setStyle(style);
        form.Show();
        b->Refresh();
        b->MakeRoundedForm();
        const QImage picture = b->Picture();
        const QRegion outline = form.mask();
        const int top = b->TopVisible(), left = b->LeftVisible(), width = b->WidthVisible(), height = b->HeightVisible();

        form.setLayoutDirection(Qt::RightToLeft);
        // The picture follows at once, the outline with the next MakeRoundedForm, as with
        // a new style.
        EXPECT_TRUE(IsMirrorOf(b->Picture(), picture));
        EXPECT_EQ(form.mask(), outline);
        b->MakeRoundedForm();
        const QRegion mirrored = form.mask();
        int wrong = 0;
        for (int y = -8; y < 241; ++y)
            for (int x = -8; x < 341; ++x)
                wrong += mirrored.contains(QPoint(x, y)) != outline.contains(QPoint(332 - x, y));
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(b->TopVisible(), top);
        EXPECT_EQ(b->HeightVisible(), height);
        EXPECT_EQ(b->WidthVisible(), width);
        EXPECT_EQ(b->LeftVisible(), 4980 - left - width); // W' = 332 pixels of 15 twips

        // And back: the left-to-right bubble exactly as before.
        form.setLayoutDirection(Qt::LeftToRight);
        b->MakeRoundedForm();
        EXPECT_EQ(b->Picture(), picture);
        EXPECT_EQ(form.mask(), outline);
        EXPECT_EQ(b->LeftVisible(), left);
    }
}

TEST_F(Mirrored, ButtonHasItsBallOnTheRightAndItsCaptionFromThere)
{
    QWidget window;
    window.resize(300, 100);
    auto* button = new HelpButton(&window);
    button->setGeometry(10, 10, 130, 22);
    button->setAutoRefresh(true);
    button->setCaption(QString());
    button->setFocusPolicy(Qt::NoFocus);
    window.show();
    const QImage ltr = button->grab().toImage();
    window.setLayoutDirection(Qt::RightToLeft);
    EXPECT_TRUE(IsMirrorOf(button->grab().toImage(), ltr)) << "the skin is the mirror image";

    // The caption's box keeps its distance from the ball, or from the far end.
    auto* d = hbctl::DataOf(button);
    button->setCaption(QStringLiteral("Go"));
    struct Case {
        AligmentTyp alignment;
        int ltrLeft;  // pixels from the left edge, left to right
    };
    const Case cases[] = {{alToLeft, 19}, {alToRight, 130 - d->Label1->width() - 13}, {alToMiddle, (130 - d->Label1->width()) / 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alignment);
        button->setAligment(c.alignment);
        EXPECT_NEAR(d->Label1->x(), 130 - c.ltrLeft - d->Label1->width(), 1);
        // The focus rectangle around it, mirrored too.
        QFocusEvent in(QEvent::FocusIn);
        QCoreApplication::sendEvent(button, &in);
        EXPECT_NEAR(d->Label1->x() - d->Shape1->x(), 35 / 15.0, 1);
        EXPECT_NEAR(d->Shape1->width(), d->Label1->width() + 85 / 15.0, 1);
    }
    EXPECT_EQ(button->Caption(), QStringLiteral("Go"));
}

TEST_F(Mirrored, LinkHasItsIconOnTheRightAndItsLinesEndBesideIt)
{
    QWidget window;
    window.resize(300, 200);
    auto* label = new HelpLabel(&window);
    label->setGeometry(10, 10, 200, 80);
    label->setCaption(QString());
    label->setFocusPolicy(Qt::NoFocus);
    window.show();
    const QImage ltr = label->grab().toImage();
    window.setLayoutDirection(Qt::RightToLeft);
    EXPECT_TRUE(IsMirrorOf(label->grab().toImage(), ltr)) << "the icon at the top right, mirrored";

    // Two lines of different length: each ends 350 twips (23 pixels) from the right edge,
    // clear of the icon.
    label->setFontColor(platform::Rgb(0, 0, 0));
    label->setCaption(QStringLiteral("a longer line\rshort"));
    auto* d = hbctl::DataOf(label);
    const QImage img = d->surface.Image();
    const int lineHeight = QFontMetrics(d->Label1->font()).height();
    for (int line = 0; line < 2; ++line) {
        const QImage band = img.copy(0, 1 + line * lineHeight, 182, lineHeight - 1);
        const auto [first, last] = InkColumns(band, 0, 182);
        EXPECT_GE(last, 200 - 23 - 3) << line;
        EXPECT_LE(last, 200 - 23) << line;
        EXPECT_GT(first, 40) << line;
    }
    // The focus rectangle is mirrored around the caption's box.
    QFocusEvent in(QEvent::FocusIn);
    QCoreApplication::sendEvent(label, &in);
    EXPECT_EQ(d->Shape1->x() + d->Shape1->width(), d->Label1->x() + d->Label1->width() + 2);
}

TEST_F(Mirrored, WordBubbleKeepsARightToLeftTextToTheRightWithItsTailNearIt)
{
    for (const DirectionCase& c : kDirectionCases) {
        SCOPED_TRACE(c.what);
        Direction direction(c.application);
        hbctl::WordBubble bubble;
        bubble.setText(c.text);
        bubble.PointAt(QRect(300, 300, 120, 120));
        // The tail: the lowest row of the outline.
        const QRegion outline = bubble.mask();
        const QRect bottom = (outline & QRect(0, outline.boundingRect().bottom(), bubble.width(), 1)).boundingRect();
        EXPECT_EQ(bottom.center().x() > bubble.width() / 2, c.mirrored) << bottom.center().x() << " of " << bubble.width();
        EXPECT_NEAR(bubble.x() + bottom.center().x(), 360, 8) << "the tail at the body";
        // The text at the side where it starts.
        const QImage shot = bubble.grab().toImage();
        const auto [first, last] = InkColumns(shot.copy(0, 4, shot.width(), shot.height() - 24), 4, shot.width() - 4);
        ASSERT_GE(first, 0);
        if (c.mirrored)
            EXPECT_GE(last, bubble.width() - 8 - 3);
        else
            EXPECT_LE(first, 8 + 3);
    }
}
