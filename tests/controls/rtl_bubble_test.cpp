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
#include "tests/support/testing.h"

#include <QAccessible>
#include <QCryptographicHash>
#include <QGuiApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <optional>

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
                 s.form = Rect(b);
                 s.assistant = Rect(frmAssi::Existing());
                 s.icon = Rect(b->MsgIcon());
                 s.text = Rect(b->MsgText());
                 s.lineX1 = b->MsgLine()->X1() / 15;
                 s.lineX2 = b->MsgLine()->X2() / 15;
                 s.tipColumn = TipColumn(b->Bubble()->Picture());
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

} // namespace

TEST_F(RightToLeftMessage, MirrorsForARightToLeftTextOrApplication)
{
    struct Case {
        const char* what;
        QString text;
        Qt::LayoutDirection application;
        bool mirrored;
    };
    const Case cases[] = {
        {"Arabic text", kArabic, Qt::LeftToRight, true},
        {"English text, right-to-left application", kEnglish, Qt::RightToLeft, true},
        {"English text", kEnglish, Qt::LeftToRight, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Direction direction(c.application);
        const Shown s = Show(c.text);
        ASSERT_EQ(s.focused, 0) << "the first button is the default one";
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
