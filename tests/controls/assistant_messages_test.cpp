// SPDX-License-Identifier: MIT
// Messages: the built-in bubble filled, wrapped and laid out from the control's settings,
// the answer of a button press, host bubble forms, and the events around them.
#include "assistant_support.h"

#include "controls/bubble/frmbubble.h"
#include "controls/bubble/captionfont.h"
#include "controls/bubble/helpbutton.h"
#include "controls/bubble/helpbutton_p.h"
#include "controls/window/frmassi.h"
#include "platform/error.h"
#include "platform/geometry.h"
#include "platform/image.h"
#include "platform/label.h"
#include "platform/linecontrol.h"
#include "platform/commandbutton.h"
#include "platform/picturebox.h"
#include "platform/screen.h"
#include "tests/support/testing.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

using namespace VelmoraHintbox;
using assistant_test::CloseSharedWindows;
using assistant_test::EventLog;
using assistant_test::HostBubble;
using assistant_test::MessageUp;
using assistant_test::When;
using hbctl::frmAssi;
using hbctl::frmBubble;

namespace {

// Test fixture whose PressWhenUp schedules a button press for a message that has not been shown
// yet. Each test calls it before AssistMessage, because AssistMessage does not return until a
// button answers. The When condition fires once MessageUp reports the bubble on screen.
class AssistantMessages : public assistant_test::HostFixture {
public:
    // Presses button `index` (0-based) once the message is up; `look` sees the bubble first.
    void PressWhenUp(int index, std::function<void(frmBubble*)> look = {})
    {
        When([this] { return MessageUp(host.get()); },
             [index, look] {
                 // The bubble is already showing when this runs, so Existing is used to reach it.
                 // The look callback runs before the click, while the bubble's controls still hold
                 // the layout of the message being answered.
                 frmBubble* b = frmBubble::Existing();
                 if (look)
                     look(b);
                 // Clicking button `index` answers the message. Index 0 comes back from
                 // AssistMessage as 1, index 1 as 2, and so on, as the tests check with press + 1.
                 emit b->Button(index)->Click();
             },
             host.get());
    }
};

} // namespace

// With three captioned buttons and an icon, each round presses a different button and expects that
// button's number back. Every round also checks the state the control holds while the message is
// up.
TEST_F(AssistantMessages, ThreeButtonsWithAccessKeysAndAnIconAnswerTheirNumber)
{
    // meTree counts as three buttons. The layout test casts the enumeration to int to get the
    // count, so meOne is 1, meTwo is 2 and meTree is 3.
    a->setBubbleButtons(meTree);
    a->setBubbleBtn1Caption(QStringLiteral("|Ok"));
    a->setBubbleBtn2Caption(QStringLiteral("|No"));
    a->setBubbleBtn3Caption(QStringLiteral("|Cancel"));
    a->setBubbleIcon(msInformations);
    // Each round opens and closes a new message, so values captured in the look callback are
    // compared only after AssistMessage has returned.
    for (int press = 0; press < 3; ++press) {
        SCOPED_TRACE(press);
        QStringList captions;
        bool iconShown = false;
        PressWhenUp(press, [&](frmBubble* b) {
            for (int i = 0; i < 3; ++i)
                captions << b->Button(i)->Caption();
            // The icon counts as shown only when it has a picture and a width above zero. An empty
            // picture or a zero-width image control fails either half.
            iconShown = !b->MsgIcon()->Picture().isNull() && b->MsgIcon()->Width() > 0;
            // While the message waits, the assistant reports itself modal and its window's close
            // command is disabled, so the user cannot close it in the middle of the question.
            EXPECT_TRUE(a->AssistModal());
            EXPECT_FALSE(frmAssi::Existing()->CMDClose()->isEnabled());
        });
        EXPECT_EQ(a->AssistMessage(host.get(), QStringLiteral("Shall we?")), press + 1);
        EXPECT_EQ(captions, (QStringList{"|Ok", "|No", "|Cancel"}));
        EXPECT_TRUE(iconShown);
        // After the answer the host form is enabled again. The assistant, which was closed before
        // the message, is closed again.
        EXPECT_TRUE(host->isEnabled());
        EXPECT_FALSE(a->AssistVisible()); // opened by the message, closed after it
    }
}

// Each case runs an optional setup, clears the log, runs one action and compares the exact order
// of logged events and whether the assistant is still open. Built-in bubble events carry "()" and
// host bubble events carry the form's name.
TEST_F(AssistantMessages, EventOrdersOfMessages)
{
    struct Case {
        const char* name;
        std::function<void(AssistantMessages*)> before;
        std::function<void(AssistantMessages*)> action;
        QStringList events;
        bool openAfter;
    };
    // A shared pointer to a unique_ptr lets every lambda copied into the table reach the same
    // slot. The host bubble made in a setup therefore outlives that setup, and the loop frees it
    // at the end of each case.
    auto userBubble = std::make_shared<std::unique_ptr<HostBubble>>();
    const std::vector<Case> cases = {
        {"message, assistant closed", nullptr,
         [](auto* t) {
             // The assistant starts closed, so the message opens it first and closes it after the
             // bubble has hidden, which gives four events.
             t->PressWhenUp(0);
             t->a->AssistMessage(t->host.get(), QStringLiteral("Hi"));
         },
         {"AssistIsVisible", "BubbleIsVisible()", "BubbleIsHide()", "AssistIsHide"}, false},
        {"message, assistant closed, with a close sleep",
         [](auto* t) { t->a->setAssistCloseSleep(0.1); },
         [](auto* t) {
             // A non-zero close sleep adds AssistBeforeHide between the bubble hiding and the
             // assistant hiding.
             t->PressWhenUp(0);
             t->a->AssistMessage(t->host.get(), QStringLiteral("Hi"));
         },
         {"AssistIsVisible", "BubbleIsVisible()", "BubbleIsHide()", "AssistBeforeHide", "AssistIsHide"}, false},
        {"message, assistant closed, durable", nullptr,
         [](auto* t) {
             // Durable true keeps the assistant that the message opened, so no AssistIsHide
             // follows. Which button is pressed does not change the events.
             t->PressWhenUp(1);
             t->a->AssistMessage(t->host.get(), QStringLiteral("Hi"), true);
         },
         {"AssistIsVisible", "BubbleIsVisible()", "BubbleIsHide()"}, true},
        {"message, assistant open",
         [](auto* t) { ASSERT_TRUE(t->a->AssistOpen(t->host.get(), 0, 0)); },
         [](auto* t) {
             t->PressWhenUp(0);
             t->a->AssistMessage(t->host.get(), QStringLiteral("Hi"));
         },
         {"BubbleIsVisible()", "BubbleIsHide()"}, true},
        {"message, assistant open, not durable",
         [](auto* t) { ASSERT_TRUE(t->a->AssistOpen(t->host.get(), 0, 0)); },
         [](auto* t) {
             // An explicit durable false closes even an assistant that was open before the
             // message.
             t->PressWhenUp(0);
             t->a->AssistMessage(t->host.get(), QStringLiteral("Hi"), false);
         },
         {"BubbleIsVisible()", "BubbleIsHide()", "AssistIsHide"}, false},
        {"message replacing a host bubble",
         [userBubble](auto* t) {
             // A host bubble is already up, and the built-in message first hides it
             // ("BubbleIsHide(frmHint)") before showing its own bubble. frmHint is the name a
             // default HostBubble carries.
             ASSERT_TRUE(t->a->AssistOpen(t->host.get(), 0, 0));
             *userBubble = std::make_unique<HostBubble>();
             t->a->AssistUserMessage(t->host.get(), userBubble->get());
         },
         [](auto* t) {
             t->PressWhenUp(0);
             t->a->AssistMessage(t->host.get(), QStringLiteral("Hi"));
         },
         {"BubbleIsHide(frmHint)", "BubbleIsVisible()", "BubbleIsHide()"}, true},
        {"host bubble, assistant closed", nullptr,
         [userBubble](auto* t) {
             *userBubble = std::make_unique<HostBubble>();
             // Without the modal flag AssistUserMessage returns at once with the bubble still
             // visible. Unloading it then ends it. Unlike the built-in bubble, AssistIsHide is
             // logged before the host bubble's hide event here.
             t->a->AssistUserMessage(t->host.get(), userBubble->get());
             EXPECT_TRUE((*userBubble)->isVisible());
             (*userBubble)->Unload();
         },
         {"AssistIsVisible", "BubbleIsVisible(frmHint)", "AssistIsHide", "BubbleIsHide(frmHint)"}, false},
        {"host bubble, assistant closed, durable", nullptr,
         [userBubble](auto* t) {
             *userBubble = std::make_unique<HostBubble>();
             // The third argument is modal and the fourth is durable. Here the bubble is non-modal
             // and durable, so unloading it leaves the assistant open.
             t->a->AssistUserMessage(t->host.get(), userBubble->get(), false, true);
             (*userBubble)->Unload();
         },
         {"AssistIsVisible", "BubbleIsVisible(frmHint)", "BubbleIsHide(frmHint)"}, true},
        {"host bubble, assistant open",
         [](auto* t) { ASSERT_TRUE(t->a->AssistOpen(t->host.get(), 0, 0)); },
         [userBubble](auto* t) {
             *userBubble = std::make_unique<HostBubble>();
             t->a->AssistUserMessage(t->host.get(), userBubble->get());
             (*userBubble)->Unload();
         },
         {"BubbleIsVisible(frmHint)", "BubbleIsHide(frmHint)"}, true},
        {"host bubble, assistant open, not durable",
         [](auto* t) { ASSERT_TRUE(t->a->AssistOpen(t->host.get(), 0, 0)); },
         [userBubble](auto* t) {
             *userBubble = std::make_unique<HostBubble>();
             // Durable false closes the assistant when the bubble is shown on an already open
             // assistant. AssistIsHide comes before the bubble's own hide event.
             t->a->AssistUserMessage(t->host.get(), userBubble->get(), false, false);
             (*userBubble)->Unload();
         },
         {"BubbleIsVisible(frmHint)", "AssistIsHide", "BubbleIsHide(frmHint)"}, false},
        {"host bubble replacing another",
         [userBubble](auto* t) {
             // The first host bubble is named frmFirst so the replacing case can tell the two
             // forms apart in the log.
             ASSERT_TRUE(t->a->AssistOpen(t->host.get(), 0, 0));
             *userBubble = std::make_unique<HostBubble>(QStringLiteral("frmFirst"));
             t->a->AssistUserMessage(t->host.get(), userBubble->get());
         },
         [](auto* t) {
             // The second bubble lives on this lambda's stack, so it is unloaded before the lambda
             // ends. Showing it hides frmFirst without closing the assistant.
             HostBubble second(QStringLiteral("frmSecond"));
             t->a->AssistUserMessage(t->host.get(), &second);
             EXPECT_TRUE(t->a->AssistVisible());
             second.Unload();
         },
         {"BubbleIsHide(frmFirst)", "BubbleIsVisible(frmSecond)", "BubbleIsHide(frmSecond)"}, true},
        {"modal host bubble ended by the host",
         nullptr,
         [userBubble](auto* t) {
             *userBubble = std::make_unique<HostBubble>();
             // Only the raw pointer is captured, because the unique_ptr slot is reset by the loop
             // and not by this lambda.
             HostBubble* b = userBubble->get();
             // Hiding does not end the wait; unloading does.
             When([t] { return !t->host->isEnabled(); }, [b] {
                 b->hide();
                 QTimer::singleShot(50, b, [b] { b->Unload(); });
             }, t->host.get());
             // Modal true: this call returns only after the bubble has been unloaded.
             t->a->AssistUserMessage(t->host.get(), b, true);
             EXPECT_TRUE(t->host->isEnabled());
         },
         {"AssistIsVisible", "BubbleIsVisible(frmHint)", "AssistIsHide", "BubbleIsHide(frmHint)"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no shared windows from the previous case.
        CloseSharedWindows();
        // The close-sleep case sets 0.1 in its setup, so every case first sets it back to 0 to
        // keep the other event lists free of AssistBeforeHide.
        a->setAssistCloseSleep(0);
        if (c.before)
            c.before(this);
        // Cleared after the setup, so events from opening the assistant or showing a first bubble
        // are not compared.
        log.events.clear();
        c.action(this);
        EXPECT_EQ(log.events, c.events);
        EXPECT_EQ(a->AssistVisible(), c.openAfter);
        EXPECT_TRUE(host->isEnabled());
        // The assistant is closed before the host bubble is freed, so the window no longer refers
        // to that form when reset destroys it.
        a->AssistClose();
        userBubble->reset();
    }
}

// An empty QVariant means durable was not given, and then the assistant ends as it began. True
// always leaves it open and false always leaves it closed. The same table is applied to the
// built-in bubble and to a host bubble.
TEST_F(AssistantMessages, DurableDecidesWhetherTheAssistantStays)
{
    struct Case {
        bool openBefore;
        // QVariant rather than bool, so the table can also pass "not given".
        QVariant durable;
        bool openAfter;
    };
    const Case cases[] = {
        {false, QVariant(), false}, {false, true, true}, {false, false, false},
        {true, QVariant(), true},   {true, true, true},  {true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "open " << c.openBefore << " durable " << c.durable.toString().toStdString());
        CloseSharedWindows();
        if (c.openBefore) {
            ASSERT_TRUE(a->AssistOpen(host.get(), 0, 0));
        }
        // While the built-in bubble is up, BubbleForm holds an empty string and not a form.
        PressWhenUp(0, [&](frmBubble*) { EXPECT_EQ(a->BubbleForm(), QVariant(QString())); });
        EXPECT_EQ(a->AssistMessage(host.get(), QStringLiteral("x"), c.durable), 1);
        EXPECT_EQ(a->AssistVisible(), c.openAfter);
        if (c.openAfter) {
            // A kept assistant must not stay modal after the message's wait has ended.
            EXPECT_FALSE(a->AssistModal());
        }

        // The same with a host bubble form.
        CloseSharedWindows();
        if (c.openBefore) {
            ASSERT_TRUE(a->AssistOpen(host.get(), 0, 0));
        }
        // Declared inside the loop, so each round gets a fresh host bubble that is destroyed at
        // the end of the round.
        HostBubble b;
        a->AssistUserMessage(host.get(), &b, false, c.durable);
        // While a host bubble is shown, BubbleForm carries a pointer to that form.
        EXPECT_EQ(a->BubbleForm().value<QObject*>(), &b);
        b.Unload();
        EXPECT_EQ(a->AssistVisible(), c.openAfter);
    }
}

// A closed assistant is centred on the screen together with its bubble, as one block of window
// width plus bubble width.
TEST_F(AssistantMessages, AClosedAssistantOpensCentredTogetherWithItsBubble)
{
    frmAssi* seenWindow = nullptr;
    int left = 0, top = 0, width = 0, height = 0, bw = 0, bh = 0;
    PressWhenUp(0, [&](frmBubble* b) {
        seenWindow = frmAssi::Existing();
        bw = b->Width();
        bh = b->Height();
        left = seenWindow->Left();
        top = seenWindow->Top();
        width = seenWindow->Width();
        height = seenWindow->Height();
    });
    a->AssistMessage(host.get(), QStringLiteral("Centred"));
    ASSERT_NE(seenWindow, nullptr);
    // Centring happens before the bubble is placed; placement may then push the window.
    const double wantLeft = platform::Screen::Width() / 2.0 - (width + bw) / 2.0;
    const double wantTop = platform::Screen::Height() / 2.0 - (height + bh) / 2.0;
    EXPECT_NEAR(left, wantLeft, 15);
    EXPECT_NEAR(top, wantTop, 15);
}

// Wrapping uses a limit of one third of the screen width, measured in the bubble form's own font.
// The label then shows the text in the control's larger bubble font.
TEST_F(AssistantMessages, WrapsAtAThirdOfTheScreenInTheFormsOwnFont)
{
    // The form's own font measures; the control's bubble font only draws.
    // Larger than the form's font, small enough that the lines fit the working area.
    QFont big(QStringLiteral("DejaVu Sans"));
    big.setPointSize(16);
    a->setBubbleFont(big);
    // Screen::Width is in the same unit as the measure below: pixels times 15.
    const double limit = platform::Screen::Width() / 3.0;
    auto measure = [](const QString& s) {
        frmBubble* probe = frmBubble::Instance();
        // Pixel advance times 15 gives twips at this test's 15 twips per pixel. This makes it
        // comparable with the limit.
        const double w = QFontMetrics(probe->font()).horizontalAdvance(s) * 15.0;
        return w;
    };
    const QString word = QStringLiteral("word ");
    int fit = 0;
    // Counts how many "word " pieces stay under the limit. For example, at 600 each and a limit of
    // 6400, ten fit (6000) and the eleventh (6600) does not, so fit is 10.
    while (measure(word.repeated(fit + 1)) < limit)
        ++fit;
    CloseSharedWindows();
    // At least three words must fit, so the long text below gives several lines and each line can
    // be checked.
    ASSERT_GT(fit, 2);

    const QString long_ = word.repeated(fit * 3);
    // A word that reaches past the limit, and ends well inside the working area.
    int past = 1;
    // The smallest run of x's whose width reaches 1.25 times the limit. It is a word that crosses
    // the limit but still fits the working area.
    while (measure(QStringLiteral("x").repeated(past)) < 1.25 * limit)
        ++past;
    const QString xs = QStringLiteral("x").repeated(past);
    const QString noBreaks = QStringLiteral("x").repeated(400);
    // 400 characters with no blanks, for the case that breaks between any two of them.
    const QString ideographs = QString::fromUtf8("\u6f22\u5b57").repeated(200);
    struct Case {
        const char* name;
        QString text;
        std::function<void(const QString&)> check;
    };
    const std::vector<Case> cases = {
        {"short stays one line", QStringLiteral("Hello there"),
         [](const QString& c) { EXPECT_EQ(c, QStringLiteral("Hello there")); }},
        {"CR LF and LF CR become one CR", QStringLiteral("one\r\ntwo\n\rthree\rfour\nfive"),
         [](const QString& c) { EXPECT_EQ(c, QStringLiteral("one\rtwo\rthree\rfour\nfive")); }},
        // Not wrapped at the limit: the search for a break point runs on, here until the
        // line would be wider than the working area in the large font it is shown in.
        {"no break point after the limit", noBreaks,
         [&](const QString& c) {
             // The joined lines must equal the input, so the only change is the inserted CRs. Each
             // line must still fit the working area in the font that draws it.
             const QStringList lines = c.split(QLatin1Char('\r'));
             EXPECT_EQ(lines.join(QString()), noBreaks);
             const double widest = platform::Screen::WorkAreaPx().width();
             for (const QString& line : lines)
                 EXPECT_LE(QFontMetrics(big).horizontalAdvance(line), widest);
         }},
        {"the word that reaches the limit ends at a blank", xs + QStringLiteral(" y"),
         [&](const QString& c) { EXPECT_EQ(c, xs + QStringLiteral(" \ry")); }},
        {"long text breaks after the word that reaches the limit", long_,
         [&](const QString& c) {
             const QStringList lines = c.split(QLatin1Char('\r'));
             ASSERT_GE(lines.size(), 3);
             EXPECT_EQ(lines.join(QString()), long_); // nothing lost or added but the breaks
             for (int i = 0; i + 1 < lines.size(); ++i) {
                 // Each line but the last ends with its trailing blank, is at least the limit
                 // wide, and is under the limit once its last "word " (five characters) is
                 // removed. Together these show the break came right after the word that crossed
                 // the limit.
                 EXPECT_TRUE(lines[i].endsWith(QLatin1Char(' '))) << i;
                 EXPECT_GE(measure(lines[i]), limit) << i;               // broken only past the limit
                 EXPECT_LT(measure(lines[i].chopped(5)), limit) << i;    // right after that word
             }
         }},
        // Lines of ideographs break between any two; the line that reaches the limit ends
        // with the character after it, as a word would end.
        {"ideographs without blanks break where the limit is reached", ideographs,
         [&](const QString& c) {
             const QStringList lines = c.split(QLatin1Char('\r'));
             ASSERT_GE(lines.size(), 2);
             EXPECT_EQ(lines.join(QString()), ideographs);
             for (int i = 0; i + 1 < lines.size(); ++i) {
                 EXPECT_GE(measure(lines[i]), limit) << i;
                 // Dropping the last two characters brings the line under the limit. The line
                 // therefore reached the limit with the character before its last one, and the
                 // following character was kept as a word's end would be.
                 EXPECT_LT(measure(lines[i].chopped(2)), limit) << i;
             }
         }},
        {"a hyphen between Latin words is no break", xs + QStringLiteral("-y z"),
         [&](const QString& c) { EXPECT_EQ(c, xs + QStringLiteral("-y \rz")); }},
        {"a break on the last character leaves a trailing CR",
         QStringLiteral("short, ") + xs + QStringLiteral(";"),
         [&](const QString& c) {
             // The last character itself is where the line reaches its break, so the CR comes
             // after it and the caption ends with CR.
             EXPECT_EQ(c, QStringLiteral("short, ") + xs + QStringLiteral(";\r"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString caption;
        // The label's font must be the control's bubble font, even though wrapping was measured in
        // the form's font.
        QFont labelFont;
        PressWhenUp(0, [&](frmBubble* b) {
            caption = b->MsgText()->Caption();
            labelFont = b->MsgText()->font();
        });
        a->AssistMessage(host.get(), c.text);
        c.check(caption);
        EXPECT_EQ(labelFont, big);
    }
}

// Checks positions in twips. The icon is set in from the bubble's visible corner by the radius.
// The text, a separator line and the first button follow with 100-twip gaps, and the bubble's
// width mirrors the line's left margin on the right.
TEST_F(AssistantMessages, TextIconAndLinePlacement)
{
    struct Case {
        MessageIcons icon;
        QString text;
    };
    const Case cases[] = {{msNone, QStringLiteral("A")},
                          {msCriticals, QStringLiteral("A")},
                          {msQuestions, QStringLiteral("one\rtwo\rthree\rfour\rfive")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.icon));
        a->setBubbleIcon(c.icon);
        PressWhenUp(0, [&](frmBubble* b) {
            platform::Image* icon = b->MsgIcon();
            platform::Label* text = b->MsgText();
            platform::LineControl* line = b->MsgLine();
            HelpBubble* bubble = b->Bubble();
            // Positions are whole pixels: 15 twips here.
            EXPECT_NEAR(icon->Left(), bubble->LeftVisible() + bubble->Radius(), 15);
            EXPECT_NEAR(icon->Top(), bubble->TopVisible() + bubble->Radius(), 15);
            if (c.icon == msNone) {
                EXPECT_EQ(icon->Width(), 0);
                // Without an icon the image control has zero width and the text takes its place at
                // the same left.
                EXPECT_EQ(text->Left(), icon->Left());
            } else {
                EXPECT_EQ(icon->Width(), 480);
                // With an icon the text starts 100 twips after the 480-twip-wide image.
                EXPECT_NEAR(text->Left(), icon->Left() + 480 + 100, 15);
            }
            EXPECT_EQ(text->Top(), icon->Top());
            EXPECT_GE(text->Width(), 3000);
            // The line sits 100 twips below whichever of icon and text reaches lower.
            const int bottom = std::max(icon->Top() + icon->Height(), text->Top() + text->Height());
            EXPECT_NEAR(line->Y1(), bottom + 100, 15);
            EXPECT_EQ(line->Y2(), line->Y1());
            EXPECT_EQ(line->X1(), icon->Left());
            EXPECT_EQ(line->X2(), text->Left() + text->Width());
            EXPECT_NEAR(platform::TopOf(b->Button(0)), line->Y1() + 100, 15);
            // Width equal to X1 + X2 leaves a right margin as wide as the left one. For example,
            // X1 300 and X2 4000 give a bubble 4300 wide.
            EXPECT_NEAR(b->Width(), line->X1() + line->X2(), 15);
        });
        a->AssistMessage(host.get(), c.text);
    }
}

// Buttons share the line's span minus 350, split three ways whatever their number. The table gives
// the focused default button and the tab order, which starts at the default and wraps round the
// visible buttons.
TEST_F(AssistantMessages, ButtonLayoutAndTabOrder)
{
    struct Case {
        ButtonTyps buttons;
        ButtonTyps defaultButton;
        int focused;            // index of the button that has the focus
        std::vector<int> chain; // tab order of the buttons
    };
    const Case cases[] = {
        {meOne, meOne, 0, {0}},
        {meTwo, meOne, 0, {0, 1}},
        {meTwo, meTwo, 1, {1, 0}},
        {meTree, meOne, 0, {0, 1, 2}},
        {meTree, meTwo, 1, {1, 2, 0}},
        {meTree, meTree, 2, {2, 0, 1}},
    };
    a->setBubbleBtn2Color(0x00FF00);
    a->setBubbleFocusColor(0x0000FF);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.buttons << " buttons, default " << c.defaultButton);
        a->setBubbleButtons(c.buttons);
        a->setBubbleDefaultButton(c.defaultButton);
        PressWhenUp(0, [&](frmBubble* b) {
            platform::LineControl* line = b->MsgLine();
            const double x1 = line->X1(), x2 = line->X2();
            const double centre = x1 + (x2 - x1) / 2;
            // For example, a line from 300 to 5300 spans 5000, and each button is (5000 − 350) / 3
            // = 1550 wide.
            const double width = (x2 - x1 - 350) / 3;
            HelpButton* bt[3] = {b->Button(0), b->Button(1), b->Button(2)};
            const int count = static_cast<int>(c.buttons);
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(bt[i]->isVisibleTo(b), i < count) << i;
            for (int i = 0; i < count; ++i) {
                EXPECT_NEAR(platform::WidthOf(bt[i]), width, 15) << i;
                EXPECT_EQ(bt[i]->FocusColor(), 0x0000FFu);
            }
            auto left = [&](int i) { return platform::LeftOf(bt[i]); };
            auto right = [&](int i) { return left(i) + platform::WidthOf(bt[i]); };
            if (count == 1) {
                EXPECT_NEAR(left(0) + platform::WidthOf(bt[0]) / 2.0, centre, 15);
            }
            if (count == 2) {
                // With two buttons the second starts at the centre, so the 50-twip gap lies just
                // left of it.
                EXPECT_NEAR(left(1), centre, 15);
                EXPECT_NEAR(left(1) - right(0), 50, 15);
                // Only the second button takes BubbleBtn2Color. The focus colour reaches every
                // visible button.
                EXPECT_EQ(bt[1]->ButtonColor(), 0x00FF00u);
            }
            if (count == 3) {
                EXPECT_NEAR(left(1) + platform::WidthOf(bt[1]) / 2.0, centre, 15);
                EXPECT_NEAR(left(1) - right(0), 50, 15);
                EXPECT_NEAR(left(2) - right(1), 50, 15);
            }
            EXPECT_EQ(b->focusWidget(), bt[c.focused]);
            // Walk the tab chain from the focused button over the visible buttons.
            std::vector<int> seen;
            QWidget* at = bt[c.focused];
            // The walk is capped at 12 steps so it ends even if the focus chain never reaches
            // every expected button. Widgets other than the buttons are skipped.
            for (int step = 0; step < 12 && seen.size() < c.chain.size(); ++step, at = at->nextInFocusChain())
                for (int i = 0; i < count; ++i)
                    if (at == bt[i] && std::find(seen.begin(), seen.end(), i) == seen.end())
                        seen.push_back(i);
            EXPECT_EQ(seen, c.chain);
        });
        // The answer is 1 in every row, because button 0 is pressed whatever the default.
        EXPECT_EQ(a->AssistMessage(host.get(), QStringLiteral("Choose")), 1);
    }
}

// When the wait for an answer ends without any press, AssistMessage returns the answer kept from
// the message before, here 2.
TEST_F(AssistantMessages, AWaitEndedWithoutAPressGivesTheLastAnswer)
{
    PressWhenUp(1);
    ASSERT_EQ(a->AssistMessage(host.get(), QStringLiteral("first")), 2);
    ASSERT_TRUE(a->AssistOpen(host.get(), 0, 0));
    // The host's teardown asks the window to unload: the wait ends, the window stays.
    When([this] { return MessageUp(host.get()); }, [this] { a->AssistDestroy(); }, host.get());
    EXPECT_EQ(a->AssistMessage(host.get(), QStringLiteral("second")), 2);
    EXPECT_TRUE(a->AssistVisible());
    // The ended wait still clears the modal state and re-enables the host.
    EXPECT_FALSE(a->AssistModal());
    EXPECT_TRUE(host->isEnabled());
}

TEST_F(AssistantMessages, NonModalHiddenModalShown)
{
    ASSERT_TRUE(a->AssistOpen(host.get(), 0, 0));
    HostBubble hidden;
    // The fifth argument false leaves the bubble loaded but hidden. The visible event is logged
    // anyway.
    a->AssistUserMessage(host.get(), &hidden, false, QVariant(), false);
    EXPECT_TRUE(hidden.IsLoaded());
    EXPECT_FALSE(hidden.isVisible());
    EXPECT_EQ(log.events.last(), QStringLiteral("BubbleIsVisible(frmHint)"));
    // A double click on the window's picture shows the hidden bubble. Its resized counter shows
    // that its layout routine ran.
    emit frmAssi::Existing()->Picture1()->DblClick(); // the user asks for it
    EXPECT_TRUE(hidden.isVisible());
    EXPECT_GT(hidden.resized, 0); // the window called its layout method by name

    HostBubble modal(QStringLiteral("frmModal"));
    // Modal with display off still shows the bubble. While it waits, moving and closing the
    // assistant are both refused and leave the bubble up. Unloading it from inside ends the wait.
    When([this] { return !host->isEnabled(); },
         [&] {
             EXPECT_TRUE(modal.isVisible()); // modal implies display
             int x = 0, y = 0;
             EXPECT_FALSE(a->AssistMove(x, y));
             EXPECT_FALSE(a->AssistClose());
             EXPECT_TRUE(modal.isVisible());
             modal.Unload();
         },
         host.get());
    a->AssistUserMessage(host.get(), &modal, true, QVariant(), false);
    EXPECT_TRUE(a->AssistVisible());
}

// Any frameless top-level widget with a HelpBubble child named "Bubble" is accepted as a bubble
// form. Closing it ends it like Unload does.
TEST_F(AssistantMessages, PlainTopLevelWidgetsServeAsBubbleForms)
{
    auto* plain = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint);
    plain->setObjectName(QStringLiteral("plainHint"));
    auto* bubble = new HelpBubble(plain);
    bubble->setObjectName(QStringLiteral("Bubble"));
    plain->resize(200, 100);
    a->AssistUserMessage(host.get(), plain);
    EXPECT_TRUE(plain->isVisible());
    EXPECT_EQ(a->BubbleForm().value<QObject*>(), plain);
    plain->close();
    // The close is handled after the close call returns, so the test waits up to 2000 for the
    // assistant to close.
    platform::WaitUntil([this] { return !a->AssistVisible(); }, 2000);
    EXPECT_EQ(log.events, (QStringList{"AssistIsVisible", "BubbleIsVisible(plainHint)", "AssistIsHide", "BubbleIsHide(plainHint)"}));
    delete plain;
    // Deleting the already closed widget adds no second hide event.
    EXPECT_EQ(log.events.size(), 4); // once per close
}

// A form without a child named "Bubble" raises error 438, naming the form and the missing control.
// The form is left loaded and attached to the window. A null form raises error 91.
TEST_F(AssistantMessages, AFormWithoutABubbleControlFailsClearly)
{
    platform::Form notABubble;
    notABubble.setObjectName(QStringLiteral("frmPlain"));
    try {
        a->AssistUserMessage(host.get(), &notABubble);
        FAIL() << "no error";
    } catch (const platform::Error& e) {
        EXPECT_EQ(e.number(), 438);
        EXPECT_TRUE(e.text().contains(QStringLiteral("frmPlain")));
        EXPECT_TRUE(e.text().contains(QStringLiteral("\"Bubble\"")));
    }
    // Loaded and attached by then.
    EXPECT_TRUE(notABubble.IsLoaded());
    // The error comes after the window has taken the form, so the window still points at it. The
    // form is unloaded at the end of the test.
    EXPECT_EQ(frmAssi::Existing()->ThisBubbleForm(), &notABubble);
    try {
        a->AssistUserMessage(host.get(), nullptr);
        FAIL() << "no error";
    } catch (const platform::Error& e) {
        EXPECT_EQ(e.number(), 91);
    }
    notABubble.Unload();
}

// BubbleForm is an empty string both with no window and with an open assistant showing no bubble.
TEST_F(AssistantMessages, BubbleFormIsEmptyWithoutAHostBubble)
{
    EXPECT_EQ(a->BubbleForm(), QVariant(QString()));
    ASSERT_TRUE(a->AssistOpen(host.get(), 0, 0));
    EXPECT_EQ(a->BubbleForm(), QVariant(QString()));
}

// For short captions, the drawn text starts after the button's 17-pixel ball on the left and ends
// before its 10-pixel cap on the right.
TEST_F(AssistantMessages, ShortTextLeavesEveryCaptionClearOfItsBall)
{
    a->setBubbleButtons(meTree);
    a->setBubbleBtn1Caption(QStringLiteral("|Ok"));
    a->setBubbleBtn2Caption(QStringLiteral("|No"));
    a->setBubbleBtn3Caption(QStringLiteral("|Cancel"));
    // Twips per pixel turns the pixel measures of the ball, the cap and the text into the twips
    // used for positions.
    const int tppx = platform::Screen::TwipsPerPixelX();
    PressWhenUp(0, [&](frmBubble* b) {
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            HelpButton* button = b->Button(i);
            platform::Label* caption = hbctl::DataOf(button)->Label1;
            // The '|' markers are not drawn, so they are removed before the text is measured in
            // the font derived from the label's font.
            const QString text = QString(caption->Caption()).remove(QLatin1Char('|'));
            const int drawn = QFontMetrics(hbctl::CaptionFont(caption->font())).horizontalAdvance(text);
            // The ball is the left 17 pixels, the right cap the last 10.
            EXPECT_GE(platform::LeftOf(caption), 17.0 * tppx);
            EXPECT_LE(platform::LeftOf(caption) + drawn * tppx, platform::WidthOf(button) - 10.0 * tppx);
        }
    });
    a->AssistMessage(host.get(), QStringLiteral("Sure?"));
}

// A 1000-character word with no break points is cut into several lines, so the bubble fits the
// working area.
TEST_F(AssistantMessages, AWordWiderThanTheWorkingAreaIsBrokenToFitIt)
{
    const QRect area = platform::Screen::WorkAreaPx();
    const QString word = QStringLiteral("x").repeated(1000);
    QString caption;
    int bubbleWidth = 0;
    PressWhenUp(0, [&](frmBubble* b) {
        caption = b->MsgText()->Caption();
        bubbleWidth = b->width();
    });
    a->AssistMessage(host.get(), word);
    // SkipEmptyParts drops the empty piece after a trailing CR, so only real lines are counted and
    // joined.
    const QStringList lines = caption.split(QLatin1Char('\r'), Qt::SkipEmptyParts);
    EXPECT_GT(lines.size(), 1);
    EXPECT_EQ(lines.join(QString()), word); // nothing lost or added but the breaks
    EXPECT_LE(bubbleWidth, area.width());
}

// Text far taller than the working area is cut to the lines that fit. The bubble stays no taller
// than the area, and the answering button stays on screen.
TEST_F(AssistantMessages, AMessageTallerThanTheWorkingAreaShowsTheLinesThatFit)
{
    const QRect area = platform::Screen::WorkAreaPx();
    const QString text = QStringLiteral("word ").repeated(20000);
    QString caption;
    QRect bubble, button;
    PressWhenUp(0, [&](frmBubble* b) {
        caption = b->MsgText()->Caption();
        bubble = b->frameGeometry();
        button = QRect(b->Button(0)->mapToGlobal(QPoint(0, 0)), b->Button(0)->size());
    });
    EXPECT_EQ(a->AssistMessage(host.get(), text), 1);
    EXPECT_LE(bubble.height(), area.height());
    EXPECT_TRUE(area.contains(button)) << "the button that answers is on the screen";
    const QStringList lines = caption.split(QLatin1Char('\r'));
    ASSERT_GT(lines.size(), 3);
    // The last shown line ends with a mark character. Removing it with chopped(1) leaves the start
    // of the original text.
    EXPECT_TRUE(lines.last().endsWith(QChar(0x2026)));
    EXPECT_TRUE(text.startsWith(lines.join(QString()).chopped(1))); // the text's first lines
}
