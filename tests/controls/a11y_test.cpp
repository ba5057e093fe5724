// SPDX-License-Identifier: MIT
// What assistive tools see of the controls (their accessible interfaces, as Qt hands them
// to AT-SPI) and the keys a bubble answers, without a display.
#include "controls/bubble/accessible.h"
#include "controls/bubble/bubblekeys.h"
#include "controls/bubble/frmbubble.h"
#include "controls/bubble/helpbubble.h"
#include "controls/bubble/helpbutton.h"
#include "controls/bubble/helplabel.h"
#include "controls/window/frmassi.h"
#include "platform/commandbutton.h"
#include "platform/events.h"
#include "platform/form.h"
#include "platform/label.h"
#include "platform/picturebox.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Checks, under Google Test with a running Qt application, what Qt's accessibility layer reports
// for the help bubble controls and the assistant window, and how a bubble answers Space, Escape,
// clicks and focus changes. Of and Actions fetch an object's accessible interface and its action
// interface. The Bubble fixture builds a form holding a bubble with two labels, a link and two
// buttons; AssistantParts loads and shows the assistant window. Tests compare roles, names, states
// and press actions, or send keys and clicks and count Click signals with QSignalSpy. The message
// bubble and assistant window come from Instance, so every test that uses them unloads them and
// flushes deferred deletes before the next test runs.
QAccessibleInterface* Of(QObject* o) { return QAccessible::queryAccessibleInterface(o); }

// Returns null both when Qt has no interface for the object and when the interface offers no
// actions, so callers that dereference the result assume the control is accessible and actionable.
QAccessibleActionInterface* Actions(QObject* o)
{
    QAccessibleInterface* i = Of(o);
    return i ? i->actionInterface() : nullptr;
}

// A form with a bubble and controls on it, as a host lays one out.
class Bubble : public ::testing::Test {
protected:
    // Captions use the host's conventions: bare CR and CRLF line breaks, and a | in front of the
    // accelerator letter, so "Can|cel" yields the name "Cancel" with Alt+C. Creation order is also
    // the tab order, which puts ok before cancel. Show followed by DoEvents lets the widgets be
    // laid out and shown before any test queries them.
    void SetUp() override
    {
        form = std::make_unique<platform::Form>();
        form->setObjectName(QStringLiteral("frmTip"));
        form->Move(0, 0, 4500, 2400);
        bubble = new HelpBubble(form.get());
        bubble->setObjectName(QStringLiteral("Bubble"));
        platform::MoveTo(bubble, 0, 0, 4500, 2400);
        first = new platform::Label(bubble);
        first->setCaption(QStringLiteral("Did you know?"));
        first->setGeometry(20, 10, 150, 20);
        second = new platform::Label(bubble);
        second->setCaption(QStringLiteral("A double-click\r\nbrings it back."));
        second->setGeometry(20, 40, 150, 40);
        link = new HelpLabel(bubble);
        link->setCaption(QStringLiteral("More\rtips"));
        link->setGeometry(20, 90, 100, 30);
        ok = new HelpButton(bubble);
        ok->setCaption(QStringLiteral("|Ok"));
        ok->setGeometry(20, 130, 90, 22);
        cancel = new HelpButton(bubble);
        cancel->setCaption(QStringLiteral("Can|cel"));
        cancel->setGeometry(120, 130, 90, 22);
        form->Show();
        platform::DoEvents();
    }

    // Only the form is owned here; every other pointer is a child in its Qt parent chain and is
    // freed with it.
    std::unique_ptr<platform::Form> form;
    HelpBubble* bubble = nullptr;
    platform::Label* first = nullptr;
    platform::Label* second = nullptr;
    HelpLabel* link = nullptr;
    HelpButton* ok = nullptr;
    HelpButton* cancel = nullptr;
};

} // namespace

// Each name comes back with CR and CRLF turned into LF and the | removed, for example "More\rtips"
// becomes "More\ntips" and "|Ok" becomes "Ok".
TEST_F(Bubble, ControlsHaveTheRolesAndNamesOfWhatTheyAre)
{
    struct Case {
        QObject* object;
        QAccessible::Role role;
        QString name;
    };
    const Case cases[] = {
        {ok, QAccessible::Button, "Ok"},
        {cancel, QAccessible::Button, "Cancel"},
        {link, QAccessible::Link, "More\ntips"},
        {second, QAccessible::StaticText, "A double-click\nbrings it back."},
        // Its text: the labels, top to bottom; the link is a control of its own.
        {bubble, QAccessible::Dialog, "Did you know?\nA double-click\nbrings it back."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        QAccessibleInterface* i = Of(c.object);
        ASSERT_NE(i, nullptr);
        EXPECT_EQ(i->role(), c.role);
        EXPECT_EQ(i->text(QAccessible::Name), c.name);
    }
    // The accelerator is compared as Qt's platform text for Alt plus the letter that follows the |
    // in "Can|cel".
    EXPECT_EQ(Of(cancel)->text(QAccessible::Accelerator), QKeySequence(Qt::ALT | Qt::Key_C).toString(QKeySequence::NativeText));
}

// The button and link draw with inner widgets, yet each must report no accessible children.
TEST_F(Bubble, TheControlsHideTheWidgetsTheyDrawWith)
{
    for (QObject* o : {static_cast<QObject*>(ok), static_cast<QObject*>(link)})
        EXPECT_EQ(Of(o)->childCount(), 0);
    // The bubble's children are the host's controls, which tools can reach.
    QAccessibleInterface* b = Of(bubble);
    // Five: the two labels, the link and the two buttons, all created directly on the bubble.
    EXPECT_EQ(b->childCount(), 5);
    EXPECT_GE(b->indexOfChild(Of(ok)), 0);
}

// doAction must only queue the click: right after the call the spy counts none, and wait(2000)
// runs the event loop until exactly one queued Click arrives.
TEST_F(Bubble, ThePressActionClicksOnceTheRequestIsAnswered)
{
    struct Case {
        const char* name;
        QObject* control;
    };
    for (const Case& c : {Case{"button", ok}, Case{"link", link}}) {
        SCOPED_TRACE(c.name);
        QSignalSpy clicks(c.control, SIGNAL(Click()));
        QAccessibleActionInterface* a = Actions(c.control);
        ASSERT_NE(a, nullptr);
        ASSERT_TRUE(a->actionNames().contains(QAccessibleActionInterface::pressAction()));
        a->doAction(QAccessibleActionInterface::pressAction());
        // Not while the tool still waits for its reply: the click may take the bubble down.
        EXPECT_EQ(clicks.count(), 0);
        EXPECT_TRUE(clicks.wait(2000));
        EXPECT_EQ(clicks.count(), 1);
    }
}

// setEnable(false) must remove press from the offered actions and set the disabled state.
TEST_F(Bubble, ADisabledButtonOffersNoPress)
{
    ok->setEnable(false);
    EXPECT_FALSE(Actions(ok)->actionNames().contains(QAccessibleActionInterface::pressAction()));
    EXPECT_TRUE(Of(ok)->state().disabled);
    // Asked all the same (a tool with a stale list), it clicks nothing.
    QSignalSpy clicks(ok, &HelpButton::Click);
    Actions(ok)->doAction(QAccessibleActionInterface::pressAction());
    // Lets any wrongly queued click come through before counting, as the press test shows clicks
    // arrive later.
    platform::ProcessEventsFor(200);
    EXPECT_EQ(clicks.count(), 0);
}

// With creation order as tab order ok comes first; setTabOrder(cancel, ok) makes the chain link,
// cancel, ok, and setTabOrder(link, cancel) keeps it, so cancel becomes the first button. With
// both buttons hidden there is no default at all.
TEST_F(Bubble, TheFirstButtonOfTheTabOrderIsTheDefault)
{
    EXPECT_TRUE(Of(ok)->state().defaultButton);
    EXPECT_FALSE(Of(cancel)->state().defaultButton);
    QWidget::setTabOrder(cancel, ok);
    QWidget::setTabOrder(link, cancel);
    EXPECT_EQ(hbctl::a11y::DefaultButton(form.get()), cancel);
    ok->hide();
    cancel->hide();
    EXPECT_EQ(hbctl::a11y::DefaultButton(form.get()), nullptr);
}

// The message bubble's name follows its MsgText caption, with CR turned into LF, and the caption
// control reports the same name.
TEST(Message, TheBuiltInBubbleIsAnAlertNamedByItsMessage)
{
    hbctl::frmBubble* f = hbctl::frmBubble::Instance();
    f->MsgText()->setCaption(QStringLiteral("First line\rsecond line"));
    QAccessibleInterface* i = Of(f);
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->role(), QAccessible::AlertMessage);
    EXPECT_EQ(i->text(QAccessible::Name), QStringLiteral("First line\nsecond line"));
    EXPECT_EQ(Of(f->MsgText())->text(QAccessible::Name), QStringLiteral("First line\nsecond line"));
    // Unload then flushing DeferredDelete runs any deleteLater it queued, so later tests start
    // from a new instance.
    f->Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// setTitel follows Load, and the window's accessible name must equal the title text.
TEST(Assistant, TheWindowIsNamedByItsTitleBand)
{
    hbctl::frmAssi* w = hbctl::frmAssi::Instance();
    w->Load();
    w->setTitel(QStringLiteral("Helper"));
    QAccessibleInterface* i = Of(w);
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->role(), QAccessible::Window);
    EXPECT_EQ(i->text(QAccessible::Name), QStringLiteral("Helper"));
    // The close stop guards against closes, so it is cleared before Unload, as the fixture's
    // TearDown also does.
    w->setCloseStop(false);
    w->Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

namespace {

// The assistant window, loaded, with a title; taken down again at the end.
class AssistantParts : public ::testing::Test {
protected:
    void SetUp() override
    {
        w = hbctl::frmAssi::Instance();
        w->Load();
        w->setTitel(QStringLiteral("Helper"));
        // A character's size, so that the title band has room for its close button.
        w->setAnimatorWidth(1500);
        w->setAnimatorHeight(1500);
        // Showing and processing events places the controls on screen, which the offscreen checks
        // rely on.
        w->Show();
        platform::DoEvents();
    }
    // Asks Existing() rather than w because a test may already have closed and destroyed the
    // window; modal and close stop are cleared first, since either can keep the window from
    // closing.
    void TearDown() override
    {
        if (hbctl::frmAssi* f = hbctl::frmAssi::Existing()) {
            f->setModal(false);
            f->setCloseStop(false);
            f->Unload();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Turns null when the window is destroyed, which the close test uses to reload it between
    // rounds.
    QPointer<hbctl::frmAssi> w;
};

} // namespace

TEST_F(AssistantParts, TheTitleBandCloseButtonAndCharacterAreNamed)
{
    struct Case {
        const char* what;
        QWidget* widget;
        QAccessible::Role role;
        QString name;
        bool press;
    };
    const Case cases[] = {
        {"the title band's text", w->TitelLabel(), QAccessible::StaticText, "Helper", false},
        {"the close button, by its tooltip", w->CMDClose(), QAccessible::Button, "Close", true},
        {"the character, by its window", w->Picture1(), QAccessible::Graphic, "Helper", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QAccessibleInterface* i = Of(c.widget);
        ASSERT_NE(i, nullptr);
        EXPECT_EQ(i->role(), c.role);
        EXPECT_EQ(i->text(QAccessible::Name), c.name);
        // All three lie inside the shown window; only the focus sink, checked below, is meant to
        // be offscreen.
        EXPECT_FALSE(i->state().offscreen);
        // Only the close button offers a press.
        EXPECT_EQ(i->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()), c.press);
    }
    // The focus sink lies outside the window: tools reading the screen do not meet it.
    EXPECT_TRUE(Of(w->Dummy())->state().offscreen);
    // A new title renames the character too.
    w->setTitel(QStringLiteral("Pal"));
    // The character's name follows the window title, not a fixed value.
    EXPECT_EQ(Of(w->Picture1())->text(QAccessible::Name), QStringLiteral("Pal"));
}

// Runs twice, clicked by mouse then pressed through the accessible action; the first round
// destroys the window, so the second reloads it through Instance.
TEST_F(AssistantParts, PressingTheCloseButtonClosesAsAClickDoes)
{
    for (const bool byTool : {false, true}) {
        SCOPED_TRACE(byTool ? "pressed by a tool" : "clicked");
        if (!w) {
            w = hbctl::frmAssi::Instance();
            w->Load();
            w->Show();
        }
        // A bubble beside it; the close button clears the guard against other closes.
        platform::Form bubbleForm;
        auto* bubble = new HelpBubble(&bubbleForm);
        bubble->setObjectName(QStringLiteral("Bubble"));
        bubbleForm.Show();
        w->setBubbleAnimation(false);
        w->setThisBubbleForm(&bubbleForm);
        w->setCloseStop(true);
        // Records the Unloaded signals in order; the bubble form must go before the window.
        QStringList order;
        QObject::connect(&bubbleForm, &platform::Form::Unloaded, [&] { order << "bubble"; });
        QObject::connect(w, &platform::Form::Unloaded, [&] { order << "window"; });
        if (byTool)
            Actions(w->CMDClose())->doAction(QAccessibleActionInterface::pressAction());
        else
            QTest::mouseClick(w->CMDClose(), Qt::LeftButton);
        // Polls up to 5000 ms because a press only queues its click, so the close happens after
        // the action returns.
        EXPECT_TRUE(platform::WaitUntil([] { return !hbctl::frmAssi::IsInstanceLoaded(); }, 5000));
        EXPECT_EQ(order, (QStringList{"bubble", "window"}));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(AssistantParts, WhileAModalBubbleIsUpTheCloseButtonCannotBePressed)
{
    // Stands for a modal bubble being up: the close button must report disabled and drop its
    // press, and a forced press after 100 ms of events leaves the window loaded.
    w->setModal(true);
    QAccessibleInterface* close = Of(w->CMDClose());
    EXPECT_TRUE(close->state().disabled);
    EXPECT_FALSE(close->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    close->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    platform::ProcessEventsFor(100);
    EXPECT_TRUE(hbctl::frmAssi::IsInstanceLoaded());
}

// --- keys ----------------------------------------------------------------------------------

TEST_F(Bubble, SpacePressesAButtonButNotALink)
{
    // Space clicks a button once but not a link.
    QSignalSpy buttonClicks(ok, &HelpButton::Click);
    QSignalSpy linkClicks(link, &HelpLabel::Click);
    QTest::keyClick(ok, Qt::Key_Space);
    QTest::keyClick(link, Qt::Key_Space);
    EXPECT_EQ(buttonClicks.count(), 1);
    EXPECT_EQ(linkClicks.count(), 0);
    // A held Space repeats no clicks; Shift+Space is not a press.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
    QCoreApplication::sendEvent(ok, &repeat);
    QTest::keyClick(ok, Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_EQ(buttonClicks.count(), 1);
}

// Escape picks the single visible, enabled button with a cancel-like caption, or the only visible
// button whatever its caption. The cases show matching ignores the |, so "C|lose" counts, but
// works on whole words, so "Cancelled" does not. Two matches, such as "Cancel" and "cancel", give
// none.
TEST_F(Bubble, EscapeChoosesTheCancelLikeButtonOrTheOnlyOne)
{
    auto* third = new HelpButton(bubble);
    third->setGeometry(220, 130, 90, 22);
    third->show();
    struct Case {
        QStringList captions; // of ok, cancel, third; empty: hidden
        int expected;         // index, -1 for none
    };
    const Case cases[] = {
        {{"|Ok", "|No", "|Cancel"}, 2},
        {{"|Yes", "|No", "Abort."}, 2},
        {{"|Ok", "C|lose", ""}, 1},
        {{"|Ok", "", ""}, 0},
        {{"", "", "|Yes"}, 2},
        {{"|Yes", "|No", ""}, -1},
        {{"|Yes", "|No", "|Retry"}, -1},
        {{"Cancel", "cancel", ""}, -1}, // two: not clear which
        {{"Cancelled", "|Ok", ""}, -1},
    };
    HelpButton* buttons[3] = {ok, cancel, third};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.captions.join(',').toStdString());
        for (int i = 0; i < 3; ++i) {
            // A hidden button keeps its caption from an earlier case; only visible ones are
            // matched.
            buttons[i]->setVisible(!c.captions[i].isEmpty());
            if (!c.captions[i].isEmpty())
                buttons[i]->setCaption(c.captions[i]);
        }
        EXPECT_EQ(hbctl::EscapeButton(form.get()), c.expected < 0 ? nullptr : buttons[c.expected]);
    }
    // A disabled Cancel is no choice either.
    ok->show();
    ok->setCaption(QStringLiteral("|Cancel"));
    cancel->hide();
    third->hide();
    ok->setEnable(false);
    EXPECT_EQ(hbctl::EscapeButton(form.get()), nullptr);
}

TEST_F(Bubble, EscapePressesItOnlyInItsOwnWindow)
{
    // The second call must add nothing, since two shortcuts on the same key would leave Escape
    // ambiguous and neither would fire.
    hbctl::InstallEscape(form.get());
    hbctl::InstallEscape(form.get()); // once only: a second shortcut would make Escape ambiguous
    QSignalSpy clicks(cancel, &HelpButton::Click);
    form->activateWindow();
    ok->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(ok, Qt::Key_Escape);
    EXPECT_EQ(clicks.count(), 1);

    // Escape in another active window must not reach the bubble's Cancel, so the count stays at
    // one.
    platform::Form other;
    auto* edit = new QLineEdit(&other);
    other.Show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(clicks.count(), 1);
}

// The host's Escape shortcut must fire instead of Cancel, both when it sits on the bubble form and
// when it is an application-wide action on another window.
TEST_F(Bubble, TheHostsOwnShortcutOnEscapeWins)
{
    hbctl::InstallEscape(form.get());
    QSignalSpy clicks(cancel, &HelpButton::Click);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // The host's shortcut in the bubble's own window, and one for the whole application
    // on its main form.
    const struct {
        const char* name;
        // Builds the host's shortcut, hands out a spy on it through the reference, and returns the
        // object whose deletion removes the shortcut again.
        std::function<QObject*(QSignalSpy*&)> make;
    } cases[] = {
        {"a shortcut of the bubble form",
         [this](QSignalSpy*& spy) {
             auto* s = new QShortcut(QKeySequence(Qt::Key_Escape), form.get());
             spy = new QSignalSpy(s, &QShortcut::activated);
             return s;
         }},
        {"an application-wide action of another form",
         [](QSignalSpy*& spy) {
             auto* main = new QWidget;
             auto* action = new QAction(main);
             action->setShortcut(QKeySequence(Qt::Key_Escape));
             action->setShortcutContext(Qt::ApplicationShortcut);
             main->addAction(action);
             main->show();
             spy = new QSignalSpy(action, &QAction::triggered);
             return main;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QSignalSpy* hostSpy = nullptr;
        // Ends each round by deleting the owner, and with it the shortcut, before the next case
        // installs its own.
        std::unique_ptr<QObject> owner(c.make(hostSpy));
        std::unique_ptr<QSignalSpy> spy(hostSpy);
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        ok->setFocus();
        QTest::keyClick(ok, Qt::Key_Escape);
        EXPECT_EQ(spy->count(), 1);
        EXPECT_EQ(clicks.count(), 0) << "the bubble took the host's key";
    }
    // Without them Escape presses Cancel again.
    QTest::keyClick(ok, Qt::Key_Escape);
    // After both owners are gone, the installed Escape reaches Cancel for the first time.
    EXPECT_EQ(clicks.count(), 1);
}

// The point (200, 20) lies to the right of the first label, which spans x 20 to 170, so the click
// lands on the bubble itself and must not take the focus from cancel.
TEST_F(Bubble, AClickOnTheBubbleLeavesTheFocusWithItsButton)
{
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    cancel->setFocus();
    QTest::mouseClick(bubble, Qt::LeftButton, Qt::NoModifier, QPoint(200, 20));
    EXPECT_TRUE(cancel->hasFocus());
    // A bubble with nothing that takes the focus still gets its keys.
    ok->hide();
    cancel->hide();
    link->hide();
    QSignalSpy keys(bubble, &HelpBubble::KeyDown);
    QTest::mouseClick(bubble, Qt::LeftButton, Qt::NoModifier, QPoint(200, 20));
    // With no focusable control left visible, the click must focus the bubble so KeyDown still
    // fires.
    EXPECT_TRUE(bubble->hasFocus());
    QTest::keyClick(bubble, Qt::Key_A);
    EXPECT_EQ(keys.count(), 1);
}

// The link is hidden so that ok is the first focus candidate on the bubble.
TEST_F(Bubble, TakingTheFocusGivesItToTheFirstButton)
{
    link->hide();
    platform::Form host;
    auto* edit = new QLineEdit(&host);
    host.Show();
    host.activateWindow();
    edit->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    // FocusOf must report the edit as the host's focus; the QPointer turns null if the edit is
    // destroyed before it is given back.
    const QPointer<QWidget> saved = hbctl::FocusOf(&host);
    EXPECT_EQ(saved, edit);

    // TakeFocus activates the bubble's form and focuses its first button; GiveFocusBack then
    // reactivates the host and restores the saved widget.
    hbctl::TakeFocus(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    EXPECT_TRUE(ok->hasFocus());

    hbctl::GiveFocusBack(&host, saved);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    EXPECT_TRUE(edit->hasFocus());
}
