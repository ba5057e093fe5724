// SPDX-License-Identifier: MIT
// Messages answered without a mouse, on a real X server with a window manager: real key
// presses (xdotool) on the built-in message and on a host's modal bubble; and a real
// assistive tool (AT-SPI, pyatspi) on a private session bus that reads the message and
// presses one of its buttons. Screen shots go to HB_SCREENSHOTS.
#include "assistant_support.h"
#include "window_support.h"

#include "controls/bubble/frmbubble.h"
#include "controls/bubble/helpbutton.h"
#include "controls/bubble/helpbutton_p.h"
#include "controls/bubble/helplabel.h"
#include "controls/window/frmassi.h"
#include "platform/commandbutton.h"
#include "platform/events.h"
#include "platform/label.h"
#include "platform/shape.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>

#include "tests/support/desktop.h"

// Turns off AddressSanitizer's leak report for this program; its other checks still run.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

using namespace VelmoraHintbox;
using assistant_test::When;
using hbctl::frmBubble;

namespace {

// Filled by main before any test runs; when not empty, every Keyboard test skips and main reports
// the whole program as skipped.
QString g_missing;      // what the desktop needs and does not have
// Also set to g_missing when the desktop is missing, so the ScreenReader tests skip too.
QString g_toolMissing;  // what the assistive tool needs and does not have
// Directory for screen shots; Shot writes nothing when it is empty.
QString g_shots;
// Set as the application name in main and passed as the first argument to the assistive-tool
// client.
const QString kApp = QStringLiteral("hbatspi");

// Runs the event loop for `ms` milliseconds so windows can show, move and repaint before the next
// step.
void Settle(int ms = 200) { platform::ProcessEventsFor(ms); }

// grabWindow(0) takes the whole screen, so the image shows the host, the assistant and the bubble
// together.
void Shot(const QString& name)
{
    if (!g_shots.isEmpty())
        QGuiApplication::primaryScreen()->grabWindow(0).toImage().save(QDir(g_shots).filePath(name + ".png"));
}

// Ends a message that was not answered: the assistant window's unload ends the wait.
void EndMessage()
{
    if (frmBubble* b = frmBubble::Existing())
        b->Unload();
    // Either window may be absent; each is unloaded only if it exists, so this may run after the
    // message has already ended.
    if (hbctl::frmAssi* w = hbctl::frmAssi::Existing()) {
        w->setCloseStop(false);
        w->Unload();
    }
}

// Reads the focused flag kept in the button's private data rather than asking Qt whether the
// widget has the keyboard focus.
bool Focused(HelpButton* b) { return hbctl::DataOf(b)->focused; }

// A host's modal bubble: a text and two buttons that end it, as a host designs one.
class AskBubble : public assistant_test::HostBubble {
public:
    AskBubble() : HostBubble(QStringLiteral("frmAsk"))
    {
        Move(0, 0, 4200, 1500);
        text = new platform::Label(bubble);
        text->setBackStyle(platform::Label::BackStyle::Transparent);
        text->setCaption(QStringLiteral("Save the changes?"));
        text->setAutoSize(true);
        ok = new HelpButton(bubble);
        ok->setCaption(QStringLiteral("|Save"));
        cancel = new HelpButton(bubble);
        // The cases below expect alt+c to press this button.
        cancel->setCaption(QStringLiteral("|Cancel"));
        QObject::connect(ok, &HelpButton::Click, this, [this] { End(1); });
        QObject::connect(cancel, &HelpButton::Click, this, [this] { End(2); });
        // The text and buttons are placed when the bubble raises ShowRoundedForm, one radius
        // inside its visible area; the buttons sit 400 units below the text and start 1700 units
        // apart.
        QObject::connect(bubble, &HelpBubble::ShowRoundedForm, this, [this] {
            const int x = bubble->LeftVisible() + bubble->Radius();
            const int y = bubble->TopVisible() + bubble->Radius();
            text->Move(x, y);
            platform::MoveTo(ok, x, y + 400, 1500, 330);
            platform::MoveTo(cancel, x + 1700, y + 400, 1500, 330);
        });
    }
    // The answer is stored before Unload, so it is set when AssistUserMessage returns.
    void End(int which)
    {
        answer = which;
        Unload();
    }
    platform::Label* text;
    HelpButton* ok;
    HelpButton* cancel;
    // Stays 0 until a button is pressed; each case expects 1 (Save) or 2 (Cancel).
    int answer = 0;
};

class Keyboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!g_missing.isEmpty())
            GTEST_SKIP() << "needs " << g_missing.toStdString() << " (Debian packages xvfb, openbox, xdotool)";
        host = std::make_unique<platform::Form>();
        host->setObjectName(QStringLiteral("HostForm"));
        host->setWindowTitle(QStringLiteral("Host program"));
        host->Move(600, 600, 6000, 3000);
        edit = new QLineEdit(host.get());
        edit->setObjectName(QStringLiteral("HostEdit"));
        edit->setGeometry(20, 20, 200, 24);
        host->Show();
        a = new HelpAssistent(host.get());
        a->setBubbleAnimation(false);
        a->setAssistTitle(QStringLiteral("Helper"));
        // The user is typing in the host when the message comes.
        host->activateWindow();
        edit->setFocus();
        // Waits up to 5 s for the state that ExpectFocusBack checks at the end, so each test
        // starts from it; the wait's result is not checked here.
        platform::WaitUntil([this] { return QApplication::activeWindow() == host.get() && edit->hasFocus(); }, 5000);
    }
    void TearDown() override
    {
        // Waiting for a still running xdotool keeps its keys out of the next test.
        if (keys.state() != QProcess::NotRunning)
            keys.waitForFinished(5000);
        // `a` is null when SetUp skipped before creating it, and then there is nothing to take
        // down.
        if (!a)
            return;
        // The assistant goes first, then the shared windows, then the host it was created with.
        a->AssistDestroy();
        assistant_test::CloseSharedWindows();
        host.reset();
        Settle(100);
    }

    // Types the keys (xdotool names) once ready() holds; a message that never gets ready
    // is ended by unloading it, so that the call returns and the test fails.
    void TypeWhen(std::function<bool()> ready, const QStringList& sequence)
    {
        // The timer is on the heap because both lambdas copy its pointer and outlive this call;
        // the action deletes it.
        auto* clock = new QElapsedTimer;
        clock->start();
        // The condition also turns true after 8 s, so the action runs once whether or not ready()
        // ever held.
        When([this, ready, clock] { return ready() || clock->elapsed() > 8000; },
             [this, ready, sequence, clock] {
                 delete clock;
                 // ready() is asked again to tell real readiness from the timeout.
                 if (!ready()) {
                     timedOut = true;
                     ADD_FAILURE() << "the bubble never took the keyboard";
                     EndMessage();
                     return;
                 }
                 Settle(300); // the bubble is drawn before the keys come
                 if (!shot.isEmpty())
                     Shot(shot);
                 // Example: the sequence {"Tab", "Return"} gives "key --delay 150 Tab Return", one
                 // key every 150 ms.
                 QStringList args{"key", "--delay", "150"};
                 args << sequence;
                 // Started without waiting, so the message's own loop keeps running while the keys
                 // arrive.
                 keys.start("xdotool", args);
             },
             host.get());
    }

    // The host has the keyboard again, in the control that had it.
    void ExpectFocusBack()
    {
        EXPECT_TRUE(platform::WaitUntil(
            [this] { return QApplication::activeWindow() == host.get() && edit->hasFocus(); }, 5000))
            << "active: " << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString() : "none");
        // An empty edit shows that no key of the sequence, such as the "x" typed in some cases,
        // reached the host.
        EXPECT_TRUE(edit->text().isEmpty()) << "keys meant for the bubble reached the host: " << edit->text().toStdString();
    }

    std::unique_ptr<platform::Form> host;
    QLineEdit* edit = nullptr;
    HelpAssistent* a = nullptr;
    QProcess keys;
    QString shot;
    bool timedOut = false;
};

// The built-in message is active with the focus on button `index` (0 to 2).
bool MessageHasKeyboard(const QWidget* host, int index)
{
    if (!assistant_test::MessageUp(host))
        return false;
    frmBubble* b = frmBubble::Existing();
    // Both must hold: the bubble is the active window and button `index` has the focus; `index`
    // counts from 0 while the default button counts from 1.
    return QApplication::activeWindow() == b && b->Button(index)->hasFocus();
}

} // namespace

TEST_F(Keyboard, TheBuiltInMessageIsAnsweredFromTheKeyboard)
{
    struct Case {
        const char* name;
        int buttons;
        QStringList captions;
        int defaultButton;
        QStringList keys;
        int answer;
    };
    const QStringList three{"|Ok", "|No", "|Cancel"};
    // Each case sets the number of buttons, their captions, the default button (from 1), the keys
    // and the expected answer; "Tab moves on" starts on button 1, Tab goes to No, Return answers
    // 2.
    const Case cases[] = {
        {"Enter presses the default button", 3, three, 2, {"Return"}, 2},
        {"the keypad's Enter too", 3, three, 3, {"KP_Enter"}, 3},
        {"Space presses the focused button", 3, three, 2, {"space"}, 2},
        {"an access key presses its button", 3, three, 1, {"alt+c"}, 3},
        {"Tab moves on in the tab order", 3, three, 1, {"Tab", "Return"}, 2},
        {"Tab after the last button goes to the first", 3, three, 3, {"Tab", "Return"}, 1},
        {"Shift+Tab goes back", 3, three, 1, {"shift+Tab", "Return"}, 3},
        {"Escape presses Cancel", 3, three, 1, {"Escape"}, 3},
        {"Escape presses the only button", 1, three, 1, {"Escape"}, 1},
        {"Escape does nothing without a Cancel-like button", 2, {"|Yes", "|No", "|Cancel"}, 1, {"Escape", "Return"}, 1},
        {"typed letters stay in the bubble", 3, three, 2, {"x", "Return"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        a->setBubbleButtons(static_cast<ButtonTyps>(c.buttons));
        a->setBubbleBtn1Caption(c.captions[0]);
        a->setBubbleBtn2Caption(c.captions[1]);
        a->setBubbleBtn3Caption(c.captions[2]);
        a->setBubbleDefaultButton(static_cast<ButtonTyps>(c.defaultButton));
        // Only the plain Enter case on button 2 takes a screen shot.
        shot = c.answer == 2 && c.keys == QStringList{"Return"} ? QStringLiteral("keyboard_message_default") : QString();
        timedOut = false;
        // Default button 3 means the focus is awaited on index 2.
        const int focused = c.defaultButton - 1;
        TypeWhen([this, focused] { return MessageHasKeyboard(host.get(), focused); }, c.keys);
        // AssistMessage returns only when the message is answered or ended; TypeWhen's action
        // types the keys from within its loop.
        const short answer = a->AssistMessage(host.get(), QStringLiteral("Answer me from the keyboard."));
        // Waits for xdotool, so one case's keys do not overlap the next case.
        keys.waitForFinished(5000);
        EXPECT_FALSE(timedOut);
        EXPECT_EQ(answer, c.answer);
        ExpectFocusBack();
        // Cleared so that a stray key in one case does not also fail the next.
        edit->clear();
    }
}

TEST_F(Keyboard, TheDefaultButtonShowsItsFocusRectangle)
{
    a->setBubbleButtons(meTree);
    a->setBubbleBtn1Caption(QStringLiteral("|Ok"));
    a->setBubbleBtn2Caption(QStringLiteral("|No"));
    a->setBubbleBtn3Caption(QStringLiteral("|Cancel"));
    a->setBubbleIcon(msQuestions);
    a->setBubbleDefaultButton(meTwo);
    bool shown = false, othersPlain = false;
    shot = QStringLiteral("keyboard_focus_rectangle");
    TypeWhen([this] { return MessageHasKeyboard(host.get(), 1); }, {"Return"});
    // Checked while the message is up, once the default button has the keyboard; the results are
    // read only after AssistMessage returns.
    When([this] { return MessageHasKeyboard(host.get(), 1); },
         [&] {
             frmBubble* b = frmBubble::Existing();
             // Shape1 is the drawn focus rectangle the test name refers to; it must be visible on
             // button 2 alone.
             shown = Focused(b->Button(1)) && b->Button(1)->findChild<platform::Shape*>("Shape1")->isVisible();
             othersPlain = !Focused(b->Button(0)) && !Focused(b->Button(2));
         },
         host.get());
    EXPECT_EQ(a->AssistMessage(host.get(), QStringLiteral("Which one has the focus?")), 2);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(othersPlain);
}

TEST_F(Keyboard, AClickIntoTheTextLeavesTheFocusOnTheDefaultButton)
{
    a->setBubbleButtons(meTree);
    a->setBubbleDefaultButton(meTree);
    QProcess click;
    When([this] { return MessageHasKeyboard(host.get(), 2); },
         [&] {
             Settle(300);
             platform::Label* text = frmBubble::Existing()->MsgText();
             // A point 5 pixels into the text, halfway down, in screen coordinates for xdotool.
             const QPoint at = text->mapToGlobal(QPoint(5, text->height() / 2));
             // --sync waits until the pointer arrives; the pauses let the click be handled before
             // Return, which must still press button 3.
             click.start("xdotool", {"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "sleep",
                                     "0.2", "click", "1", "sleep", "0.3", "key", "Return"});
         },
         host.get());
    EXPECT_EQ(a->AssistMessage(host.get(), QStringLiteral("Click on this text, then press Enter.")), 3);
    click.waitForFinished(5000);
    ExpectFocusBack();
}

TEST_F(Keyboard, AMessageThatComesBackTakesTheKeyboardAgain)
{
    // A click into the host hides the bubble; a double-click on the assistant's title band
    // brings it back, and the keys go to it again.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("back.anr"));
    // A resource file with a two-frame character strip and an Idle animation, so the assistant
    // window can be opened and animated.
    window_test::WriteResourceFile(file, window_test::CharacterStrip(2, 96, 96), 96, 96, {},
                                   {{QStringLiteral("Idle"), QStringLiteral("1;250,2;250"), QString()}});
    ASSERT_TRUE(a->OpenResource(file));
    ASSERT_TRUE(a->AssistOpen(host.get(), 9000, 6000));
    ASSERT_TRUE(a->ShowAnimation(QStringLiteral("Idle")));
    Settle(600);
    a->setBubbleButtons(meTwo);
    a->setBubbleDefaultButton(meTwo);
    QProcess user;
    When([this] { return MessageHasKeyboard(host.get(), 1); },
         [&] {
             Settle(300);
             // A point 20 pixels inside the host's lower right corner, clear of the edit.
             const QPoint inHost = host->mapToGlobal(QPoint(host->width() - 20, host->height() - 20));
             QWidget* band = hbctl::frmAssi::Existing()->TitelLabel();
             const QPoint onBand = band->mapToGlobal(band->rect().center());
             // One click into the host, a double click (two clicks 80 ms apart) on the title band,
             // then Return.
             user.start("xdotool", {"mousemove", "--sync", QString::number(inHost.x()), QString::number(inHost.y()),
                                    "click", "1", "sleep", "0.5", "mousemove", "--sync", QString::number(onBand.x()),
                                    QString::number(onBand.y()), "click", "--repeat", "2", "--delay", "80", "1",
                                    "sleep", "0.8", "key", "Return"});
         },
         host.get());
    bool hidden = false;
    // Records that the bubble was seen hidden at some point between the two clicks.
    When([] { return frmBubble::Existing() && frmBubble::Existing()->isHidden(); }, [&] { hidden = true; }, host.get());
    // If the sequence goes wrong, the message is ended after 15 s, so AssistMessage returns and
    // the failure shows.
    QTimer::singleShot(15000, host.get(), [] { EndMessage(); });
    EXPECT_EQ(a->AssistMessage(host.get(), QStringLiteral("Hide me, then bring me back.")), 2);
    user.waitForFinished(5000);
    EXPECT_TRUE(hidden);
    ExpectFocusBack();
}

TEST_F(Keyboard, AHostsModalBubbleIsAnsweredFromTheKeyboard)
{
    struct Case {
        const char* name;
        QStringList keys;
        int answer;
    };
    const Case cases[] = {
        {"Enter presses the first button", {"x", "Return"}, 1},
        {"Escape presses Cancel", {"Escape"}, 2},
        {"an access key", {"alt+c"}, 2},
        {"Tab then Space", {"Tab", "space"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AskBubble ask;
        timedOut = false;
        shot = c.answer == 1 ? QStringLiteral("keyboard_host_bubble") : QString();
        // Ready when the host's bubble is visible, active and its first button has the focus; "Tab
        // then Space" moves on to Cancel, answer 2.
        TypeWhen([&] { return ask.isVisible() && QApplication::activeWindow() == &ask && ask.ok->hasFocus(); }, c.keys);
        a->AssistUserMessage(host.get(), &ask, true);
        keys.waitForFinished(5000);
        EXPECT_FALSE(timedOut);
        EXPECT_EQ(ask.answer, c.answer);
        // The bubble must have unloaded itself through End.
        EXPECT_FALSE(ask.IsLoaded());
        ExpectFocusBack();
        edit->clear();
    }
}

// --- an assistive tool -------------------------------------------------------------------

class ScreenReader : public Keyboard {};

TEST_F(ScreenReader, AScreenReaderReadsTheMessageAndPressesAButton)
{
    if (!g_toolMissing.isEmpty())
        GTEST_SKIP() << "needs " << g_toolMissing.toStdString() << " (Debian packages at-spi2-core, python3-pyatspi, dbus-daemon)";
    a->setBubbleButtons(meTree);
    a->setBubbleBtn1Caption(QStringLiteral("|Ok"));
    a->setBubbleBtn2Caption(QStringLiteral("|No"));
    a->setBubbleBtn3Caption(QStringLiteral("|Cancel"));
    a->setBubbleDefaultButton(meOne);
    const QString text = QStringLiteral("Shall I read this aloud?");
    QProcess client;
    // Merged channels let readAll collect everything the tool printed, for the failure messages.
    client.setProcessChannelMode(QProcess::MergedChannels);
    When([this] { return assistant_test::MessageUp(host.get()); },
         [&] { client.start(QStringLiteral(HB_DEBIAN_PYTHON), {QStringLiteral(HB_ATSPI_CLIENT), kApp, text, "No", "Helper"}); },
         host.get());
    // The tool ends the message; should it fail, the bubble goes after a while so the
    // call returns and the failure is seen.
    QTimer::singleShot(60000, host.get(), [] { EndMessage(); });
    const short answer = a->AssistMessage(host.get(), text);
    client.waitForFinished(10000);
    const QString said = QString::fromLocal8Bit(client.readAll());
    std::printf("the tool said:\n%s", qPrintable(said));
    EXPECT_EQ(client.exitCode(), 0) << said.toStdString();
    EXPECT_EQ(answer, 2) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("assistant window: found"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("buttons: Cancel, No, Ok"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("default: Ok"))) << said.toStdString();
}

TEST_F(ScreenReader, ACaptionChangeAndAMessageAreTold)
{
    if (!g_toolMissing.isEmpty())
        GTEST_SKIP() << "needs " << g_toolMissing.toStdString() << " (Debian packages at-spi2-core, python3-pyatspi, dbus-daemon)";
    ASSERT_TRUE(QAccessible::isActive());
    // Static because installUpdateHandler takes a plain function, so the handler cannot capture;
    // clear() empties it if the test runs again.
    static QStringList seen;
    seen.clear();
    // The handler takes the events instead of the bridge while it is installed.
    const auto before = QAccessible::installUpdateHandler([](QAccessibleEvent* e) {
        if (e->type() == QAccessible::NameChanged || e->type() == QAccessible::Alert)
            seen << QStringLiteral("%1 %2").arg(e->object()->objectName()).arg(e->type() == QAccessible::Alert ? "alert" : "name");
    });
    auto* button = new HelpButton(host.get());
    button->setObjectName(QStringLiteral("HostButton"));
    button->setCaption(QStringLiteral("|Go"));
    auto* link = new HelpLabel(host.get());
    link->setObjectName(QStringLiteral("HostLink"));
    link->setCaption(QStringLiteral("Help"));
    a->setBubbleButtons(meOne);
    TypeWhen([this] { return MessageHasKeyboard(host.get(), 0); }, {"Return"});
    EXPECT_EQ(a->AssistMessage(host.get(), QStringLiteral("Heard?")), 1);
    // The previous handler is put back before the checks, so the events reach the bridge again.
    QAccessible::installUpdateHandler(before);
    EXPECT_TRUE(seen.contains(QStringLiteral("HostButton name")));
    EXPECT_TRUE(seen.contains(QStringLiteral("HostLink name")));
    // The two name events come from the captions set before the message, the alert from the bubble
    // while it is up.
    EXPECT_TRUE(seen.contains(QStringLiteral("frmBubble alert"))) << seen.join(QStringLiteral(", ")).toStdString();
}

TEST_F(ScreenReader, TheToolkitsWidgetsTellTheirChangesAsQtsDo)
{
    if (!g_toolMissing.isEmpty())
        GTEST_SKIP() << "needs " << g_toolMissing.toStdString() << " (Debian packages at-spi2-core, python3-pyatspi, dbus-daemon)";
    ASSERT_TRUE(QAccessible::isActive());
    auto* button = new platform::CommandButton(host.get());
    button->setObjectName(QStringLiteral("Button"));
    button->setGeometry(20, 60, 80, 24);
    auto* label = new platform::Label(host.get());
    label->setObjectName(QStringLiteral("Label"));
    label->setGeometry(20, 100, 80, 24);
    button->show();
    label->show();
    Settle(100);

    static QStringList seen;
    seen.clear();
    const auto before = QAccessible::installUpdateHandler([](QAccessibleEvent* e) {
        QString what;
        if (e->type() == QAccessible::NameChanged)
            what = QStringLiteral("name");
        else if (e->type() == QAccessible::Focus)
            what = QStringLiteral("focus");
        else if (e->type() == QAccessible::StateChanged) {
            const QAccessible::State s = static_cast<QAccessibleStateChangeEvent*>(e)->changedStates();
            what = s.pressed ? QStringLiteral("pressed") : s.disabled ? QStringLiteral("disabled") : QString();
        }
        const QString name = e->object() ? e->object()->objectName() : QString();
        if (!what.isEmpty() && (name == QLatin1String("Button") || name == QLatin1String("Label")))
            seen << name + QLatin1Char(' ') + what;
    });
    button->setCaption(QStringLiteral("Go"));
    button->setCaption(QStringLiteral("Go")); // the same again is no change
    label->setCaption(QStringLiteral("Ready"));
    label->setCaption(QStringLiteral("Ready"));
    button->setToolTip(QStringLiteral("Starts")); // it has a caption: the tooltip does not name it
    button->setCaption(QString());
    button->setToolTip(QStringLiteral("Close")); // now it does
    button->setFocus();
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // Queried while the mouse button is still down.
    const bool pressedWhileDown = QAccessible::queryAccessibleInterface(button)->state().pressed;
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    button->setEnabled(false);
    QAccessible::installUpdateHandler(before);
    // Repeated captions and the tooltip on a captioned button tell nothing; clearing the caption
    // and the tooltip that now names the button each tell a name, and press and release each tell
    // a pressed change.
    EXPECT_EQ(seen, (QStringList{"Button name", "Label name", "Button name", "Button name", "Button focus",
                                 "Button pressed", "Button pressed", "Button disabled"}));
    EXPECT_TRUE(pressedWhileDown);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(button)->state().pressed);
}

int main(int argc, char** argv)
{
    // Each missing program is appended, e.g. "Xvfb, xdotool" when openbox alone is found.
    for (const QString p : {"Xvfb", "openbox", "xdotool"})
        if (QStandardPaths::findExecutable(p).isEmpty())
            g_missing += (g_missing.isEmpty() ? "" : ", ") + p;
    QTemporaryDir busDir;
    std::unique_ptr<testing_support::VirtualDesktop> desktop;
    if (g_missing.isEmpty()) {
        desktop = std::make_unique<testing_support::VirtualDesktop>();
        // When the desktop cannot start, g_missing says so and every test skips.
        if (desktop->Start(181)) {
            qputenv("DISPLAY", desktop->Display().toLocal8Bit());
            g_toolMissing = testing_support::StartAccessibilityBus(*desktop, busDir.path(), QStringLiteral(HB_DEBIAN_PYTHON));
        } else {
            g_missing = QStringLiteral("a free X display");
        }
    }
    // Without a desktop there is no assistive tool either.
    if (!g_missing.isEmpty())
        g_toolMissing = g_missing;
    // Offscreen when the desktop is missing, so the application can still be created and the tests
    // report themselves skipped.
    qputenv("QT_QPA_PLATFORM", g_missing.isEmpty() ? "xcb" : "offscreen");
    qputenv("SDL_AUDIODRIVER", "dummy");
    g_shots = qEnvironmentVariable("HB_SCREENSHOTS", QStringLiteral(HB_SCREENSHOT_DEFAULT));
    QDir().mkpath(g_shots);
    int result = 0;
    {
        // The application lives in its own block, so it is destroyed before desktop.reset stops
        // the X server it is connected to.
        QApplication app(argc, argv);
        QCoreApplication::setApplicationName(kApp);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    desktop.reset();
    // Nothing could run: CTest reports the program as skipped, not passed.
    return result == 0 && !g_missing.isEmpty() ? testing_support::kSkipped : result;
}
