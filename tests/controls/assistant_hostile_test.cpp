// SPDX-License-Identifier: MIT
// Hostile hosts: a handler of any of the control's events deletes the control, deletes the
// host form that carries it, or quits the application. The call that raised the event
// returns, nothing freed is touched (the sanitized build checks that), what the control put
// on the screen goes, and a quit ends the application's event loop. Every case runs inside
// QApplication::exec(), as a host's handlers do.
#include "assistant_support.h"
#include "window_support.h"

#include "controls/bubble/frmbubble.h"
#include "controls/bubble/helpbutton.h"
#include "controls/playback/bitmapsdefs.h"
#include "controls/window/frmassi.h"
#include "controls/window/helpanimation.h"
#include "platform/events.h"
#include "platform/form.h"
#include "platform/picturebox.h"
#include "platform/screen.h"
#include "speech/recognizer.h"
#include "tests/support/spoken.h"

#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

using namespace VelmoraHintbox;
using assistant_test::CloseSharedWindows;
using assistant_test::MessageUp;
using assistant_test::When;
using hbctl::frmAssi;
using hbctl::frmBubble;

namespace {

// Long enough for anything these cases wait for; only a fault reaches it.
constexpr int kPatienceMs = 20000;

// The three things a hostile handler does when its event comes.
enum class Act { DeleteControl, DeleteHostForm, Quit };

const char* NameOf(Act act)
{
    switch (act) {
    case Act::DeleteControl: return "delete the control";
    case Act::DeleteHostForm: return "delete the host form";
    case Act::Quit: return "quit";
    }
    // Reached only for a value outside the three cases.
    return "";
}

// A host form with the control on it and the character open (not the assistant).
struct Host {
    // QPointer turns null when the object is deleted, so the checks after a handler has deleted
    // the form or the control see null instead of a freed object.
    QPointer<platform::Form> form;
    QPointer<HelpAssistent> a;
    // Somewhere to send the mouse when the assistant window has gone.
    QWidget* desk = nullptr;
    // The event has come (and the host has acted).
    const bool* fired = nullptr;

    // Null when no assistant window is loaded.
    frmAssi* Window() const { return frmAssi::IsInstanceLoaded() ? frmAssi::Existing() : nullptr; }
    bool Open()
    {
        // The control is checked again after AssistOpen, since a handler of an event raised inside
        // it may already have deleted the control.
        return a && a->AssistOpen(form, 1500, 1500) && a && a->ShowAnimation(QStringLiteral("Still"));
    }
    // Waits (serving events) until `done`, or the event has come.
    bool Until(const std::function<bool()>& done)
    {
        // True only when `done` came true while the control still exists and the event has not
        // come, so a provoke goes on only in that case.
        return platform::WaitUntil([&] { return !a || *fired || done(); }, kPatienceMs) && a && !*fired;
    }
};

// One event: how to hook a handler to it and how to make the control raise it.
struct EventCase {
    const char* event;
    // Connects `act` to the event.
    std::function<void(HelpAssistent*, QObject*, std::function<void()>)> hook;
    // Makes the control raise it, as a host would (it may block, as a message does).
    std::function<void(Host&)> provoke;
};

// Adapts any of the control's signals to a hook; the signal's arguments are dropped and the
// connection ends when `context` is destroyed.
template <typename... Args>
auto On(void (HelpAssistent::*signal)(Args...))
{
    return [signal](HelpAssistent* a, QObject* context, std::function<void()> act) {
        QObject::connect(a, signal, context, [act = std::move(act)] { act(); });
    };
}

// The user presses the message's first button once it is up.
void AnswerWhenUp(Host& h, QObject* context)
{
    // The form is held as a QPointer so the condition sees null once a handler has deleted it.
    QPointer<platform::Form> form = h.form;
    When([form] { return MessageUp(form); },
         [] {
             // The first button's Click is emitted directly instead of sending a mouse click.
             if (frmBubble* b = frmBubble::Existing())
                 emit b->Button(0)->Click();
         },
         context);
}

// A press and release of the left button on the character; the release goes to the screen
// when the window has gone meanwhile.
void Click(Host& h, bool release)
{
    // Held as a QPointer because a handler of the press may delete the window.
    QPointer<QWidget> pic = h.Window() ? h.Window()->Picture1() : nullptr;
    if (!pic)
        return;
    QTest::mousePress(pic, Qt::LeftButton, {}, QPoint(5, 5));
    if (release) {
        // When the window went during the press, the release goes to `desk` instead, so the button
        // still ends up released.
        if (pic && pic->isVisible())
            QTest::mouseRelease(pic, Qt::LeftButton, {}, QPoint(5, 5));
        else
            QTest::mouseRelease(h.desk, Qt::LeftButton, {}, QPoint(5, 5));
    }
    // The drag that a left press starts ends at once: the button is up.
    platform::ProcessEventsFor(20);
}

class HostileHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fixed 96 DPI makes logical units convert to the same pixels on any machine; a zero
        // step pause speeds the animations. TearDown restores both.
        platform::Screen::OverrideLogicalDpi(96);
        hbctl::HelpAnimation::setStepPauseMs(0);
        QList<window_test::ResourceAnimation> animations = {
            {"Still", "1;0", QString()},
            {"Wave", "1;20,2;20,3;0", QString()},
            {"EndWithSound", "1;20,*Beep", QString()}, // AnimationEnd and SoundBegin in one tick
            {"Sound", "1;10,*Beep,2;0", QString()},
            {"StopSound", "*Beep,*,1;0", QString()},
            {"IdleBlink", "1;20,2;20,1;0", QString()},
        };
        path = dir.filePath(QStringLiteral("hostile.anr"));
        // A four-frame 32 by 24 strip with one sound, "Beep", which the animations' "*Beep" steps
        // play.
        window_test::WriteResourceFile(path, window_test::Strip(4, 32, 24), 32, 24,
                                       {{"Beep", window_test::SquareWave(441, 8000)}}, animations);
        // `desk` must not quit the application when closed, and stays shown as a place for mouse
        // releases.
        desk.setAttribute(Qt::WA_QuitOnClose, false);
        desk.setGeometry(600, 600, 50, 50);
        desk.show();
    }
    void TearDown() override
    {
        CloseSharedWindows();
        hbctl::BitmapsDefs::Instance().Clear();
        hbctl::HelpAnimation::setStepPauseMs(15);
        platform::Screen::OverrideLogicalDpi(0);
    }

    Host MakeHost()
    {
        Host h;
        h.form = new platform::Form();
        h.form->setObjectName(QStringLiteral("HostForm"));
        h.form->Move(0, 0, 6000, 4500);
        h.form->Show();
        // The control is a child of the form, so deleting the form deletes it as well.
        h.a = new HelpAssistent(h.form);
        h.desk = &desk;
        // EXPECT, not ASSERT, because this function returns a value.
        EXPECT_TRUE(h.a->OpenResource(path));
        return h;
    }

    // Runs one case inside the application's event loop; true when it ran to its end.
    void Run(const EventCase& c, Act act)
    {
        SCOPED_TRACE(testing::Message() << c.event << ", " << NameOf(act));
        Host h = MakeHost();
        QObject context;
        bool fired = false;
        h.fired = &fired;
        bool provoked = false;
        bool timedOut = false;
        // Only the first emission acts; later emissions of the same signal, during the act or
        // after it, do nothing.
        c.hook(h.a, &context, [&] {
            if (fired)
                return;
            fired = true;
            switch (act) {
            case Act::DeleteControl: delete h.a.data(); break;
            case Act::DeleteHostForm: delete h.form.data(); break;
            case Act::Quit: QApplication::quit(); break;
            }
        });
        // Provoke is queued so it runs inside exec(); `provoked` is set only after the call
        // returns, which shows that it did.
        QTimer::singleShot(0, &context, [&] {
            c.provoke(h);
            provoked = true;
        });
        QTimer poll;
        poll.setInterval(5);
        // Every 5 ms: once the event came and the call returned, the loop ends with 0; for Quit,
        // the quit itself must end it.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (fired && provoked && act != Act::Quit)
                QCoreApplication::exit(0);
        });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        // After kPatienceMs the loop ends with 1 and `timedOut` is set.
        QObject::connect(&watchdog, &QTimer::timeout, [&] {
            timedOut = true;
            // Ends any wait of the control's, so that the loop can end too.
            CloseSharedWindows();
            QCoreApplication::exit(1);
        });
        poll.start();
        watchdog.start(kPatienceMs);
        // 0 comes from the poll or from QApplication::quit, 1 only from the watchdog.
        const int rc = QApplication::exec();
        poll.stop();
        watchdog.stop();

        EXPECT_TRUE(fired) << "the event never came";
        EXPECT_FALSE(timedOut) << (act == Act::Quit ? "the quit did not end the event loop" : "the call never returned");
        EXPECT_EQ(rc, 0);
        EXPECT_TRUE(provoked) << "the call that raised the event did not return";
        switch (act) {
        // The form outlives the control and must not be left disabled.
        case Act::DeleteControl:
            EXPECT_TRUE(h.a.isNull());
            ASSERT_TRUE(h.form);
            EXPECT_TRUE(h.form->isEnabled());
            break;
        case Act::DeleteHostForm:
            // Deleting the form takes the control with it, and the assistant window must go too.
            EXPECT_TRUE(h.form.isNull());
            EXPECT_TRUE(h.a.isNull());
            EXPECT_FALSE(frmAssi::IsInstanceLoaded()) << "the assistant stayed without its owner";
            break;
        case Act::Quit:
            // Quitting deletes nothing, but the assistant window must still have closed.
            ASSERT_TRUE(h.a);
            EXPECT_FALSE(frmAssi::IsInstanceLoaded()) << "the assistant window stayed";
            break;
        }
        frmBubble* bubble = frmBubble::Existing();
        EXPECT_TRUE(!bubble || !bubble->isVisible()) << "the message stayed on the screen";
        // Cleanup: no event loop runs now, so objects deleted later are flushed with
        // sendPostedEvents before the next case.
        CloseSharedWindows();
        if (h.a)
            h.a->CloseResource();
        delete h.form.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QTemporaryDir dir;
    QString path;
    QWidget desk;
};

} // namespace

TEST_F(HostileHost, EveryEventSurvivesItsHandler)
{
    // Each case is run once for each of the three acts.
    const EventCase cases[] = {
        {"AssistIsVisible", On(&HelpAssistent::AssistIsVisible), [](Host& h) { h.Open(); }},
        {"AssistIsHide", On(&HelpAssistent::AssistIsHide),
         [](Host& h) {
             if (h.Open())
                 h.a->AssistClose();
         }},
        {"AssistBeforeHide", On(&HelpAssistent::AssistBeforeHide),
         [](Host& h) {
             h.a->setAssistCloseSleep(0.2);
             if (h.Open())
                 h.a->AssistClose();
         }},
        {"AssistBeforeMove", On(&HelpAssistent::AssistBeforeMove),
         [](Host& h) {
             int x = 3000, y = 2000;
             if (h.Open())
                 h.a->AssistMove(x, y);
         }},
        {"AssistIsMove", On(&HelpAssistent::AssistIsMove),
         [](Host& h) {
             int x = 3000, y = 2000;
             if (h.Open())
                 h.a->AssistMove(x, y);
         }},
        {"AnimationBegin", On(&HelpAssistent::AnimationBegin), [](Host& h) { h.Open(); }},
        {"AnimationEnd", On(&HelpAssistent::AnimationEnd),
         [](Host& h) {
             if (h.Open())
                 h.a->ShowAnimation(QStringLiteral("EndWithSound"));
         }},
        {"SoundBegin", On(&HelpAssistent::SoundBegin),
         [](Host& h) {
             if (h.Open())
                 h.a->ShowAnimation(QStringLiteral("Sound"));
         }},
        {"SoundStop (player)", On(&HelpAssistent::SoundStop),
         [](Host& h) {
             if (h.Open())
                 h.a->ShowAnimation(QStringLiteral("StopSound"));
         }},
        {"SoundStop (StopSound)", On(&HelpAssistent::SoundStop),
         [](Host& h) {
             if (h.Open())
                 h.a->StopSound();
         }},
        {"BubbleIsVisible", On(&HelpAssistent::BubbleIsVisible),
         [](Host& h) { h.a->AssistMessage(h.form, QStringLiteral("Hello")); }},
        {"BubbleIsHide", On(&HelpAssistent::BubbleIsHide),
         [](Host& h) {
             // `user` is the context of the answer's connection, so it ends when this provoke
             // returns.
             QObject user;
             AnswerWhenUp(h, &user);
             h.a->AssistMessage(h.form, QStringLiteral("Hello"));
         }},
        {"BubbleIsHide (host bubble)", On(&HelpAssistent::BubbleIsHide),
         [](Host& h) {
             assistant_test::HostBubble user;
             // The host bubble unloads itself as soon as it is visible, which hides it.
             When([&user] { return user.isVisible(); }, [&user] { user.Unload(); }, &user);
             h.a->AssistUserMessage(h.form, &user, true);
         }},
        {"AssistMouseDown", On(&HelpAssistent::AssistMouseDown),
         [](Host& h) {
             if (h.Open())
                 Click(h, true);
         }},
        {"AssistMouseUp", On(&HelpAssistent::AssistMouseUp),
         [](Host& h) {
             if (h.Open())
                 Click(h, true);
         }},
        {"AssistMouseMove", On(&HelpAssistent::AssistMouseMove),
         [](Host& h) {
             if (!h.Open())
                 return;
             // Two places: a move to where the pointer is already is no move.
             for (const QPoint at : {QPoint(3, 3), QPoint(6, 6)})
                 if (frmAssi* w = h.Window())
                     QTest::mouseMove(w->windowHandle(), w->Picture1()->mapTo(w, at));
         }},
        {"AssistDblClick", On(&HelpAssistent::AssistDblClick),
         [](Host& h) {
             // A double-click with the right button on the character's picture.
             if (h.Open())
                 QTest::mouseDClick(h.Window()->Picture1(), Qt::RightButton, {}, QPoint(5, 5));
         }},
        {"RequestStart", On(&HelpAssistent::RequestStart),
         [](Host& h) {
             if (h.Open())
                 h.a->Play(QStringLiteral("Wave"));
         }},
        {"RequestComplete (a request that ends)", On(&HelpAssistent::RequestComplete),
         [](Host& h) {
             if (h.Open())
                 h.a->Play(QStringLiteral("Wave"));
         }},
        {"RequestComplete (a failing request)", On(&HelpAssistent::RequestComplete),
         [](Host& h) { h.a->Play(QStringLiteral("Wave")); }},
        {"RequestComplete (a report of StopAll)", On(&HelpAssistent::RequestComplete),
         [](Host& h) {
             if (!h.Open())
                 return;
             // MoveTo and two Waits queue requests; StopAll comes once the first has started.
             bool started = false;
             QObject::connect(h.a, &HelpAssistent::RequestStart, [&started] { started = true; });
             h.a->MoveTo(9000, 1500, 50);
             h.a->Wait(60);
             h.a->Wait(60);
             if (h.Until([&] { return started; }))
                 h.a->StopAll();
         }},
        {"RequestComplete (a report of Stop)", On(&HelpAssistent::RequestComplete),
         [](Host& h) {
             if (!h.Open())
                 return;
             // `n` identifies the move; it is stopped once the window has passed x 1500, so the
             // move is under way.
             const int n = h.a->MoveTo(9000, 1500, 50);
             h.a->Wait(60);
             if (h.Until([&] { return h.Window() && h.Window()->Left() > 1500; }))
                 h.a->Stop(n);
         }},
        {"IdleBegin", On(&HelpAssistent::IdleBegin),
         [](Host& h) {
             // The assistant starts idling after one second.
             if (h.Open())
                 h.a->setIdleSeconds(1);
         }},
        {"IdleEnd", On(&HelpAssistent::IdleEnd),
         [](Host& h) {
             if (!h.Open())
                 return;
             h.a->setIdleSeconds(1);
             // A request ends the idling, which raises IdleEnd.
             if (h.Until([&] { return h.a->Idling(); }))
                 h.a->Play(QStringLiteral("Wave"));
         }},
        {"IdleEnd (a modal message)", On(&HelpAssistent::IdleEnd),
         [](Host& h) {
             if (!h.Open())
                 return;
             h.a->setIdleSeconds(1);
             if (h.Until([&] { return h.a->Idling(); }))
                 h.a->AssistMessage(h.form, QStringLiteral("Stop dozing"));
         }},
        {"PropertyChanged (AssistTitle)", On(&HelpAssistent::PropertyChanged),
         [](Host& h) {
             if (h.Open())
                 h.a->setAssistTitle(QStringLiteral("Renamed"));
         }},
        // The report of the buttons, which the default button's follows.
        {"PropertyChanged (BubbleButtons)",
         [](HelpAssistent* a, QObject* context, std::function<void()> act) {
             // Only the report of BubbleButtons with the value meOne acts: the third setter below,
             // after the default button's report that follows the first one.
             QObject::connect(a, &HelpAssistent::PropertyChanged, context, [a, act](const QString& name) {
                 if (name == QLatin1String("BubbleButtons") && a->BubbleButtons() == meOne)
                     act();
             });
         },
         [](Host& h) {
             h.a->setBubbleButtons(meTree);
             h.a->setBubbleDefaultButton(meTree);
             h.a->setBubbleButtons(meOne);
         }},
        {"PropertyChanged (IdleSeconds)", On(&HelpAssistent::PropertyChanged),
         [](Host& h) {
             if (h.Open())
                 h.a->setIdleSeconds(5);
         }},
        {"PropertyChanged (SpeechEnabled)", On(&HelpAssistent::PropertyChanged),
         [](Host& h) { h.a->setSpeechEnabled(false); }},
    };
    for (const EventCase& c : cases)
        for (Act act : {Act::DeleteControl, Act::DeleteHostForm, Act::Quit})
            Run(c, act);
}

TEST_F(HostileHost, SpeechEventsSurviveTheirHandlers)
{
    {
        // A probe: speaking an empty text throws Error when speech is not available, and the whole
        // test is skipped.
        Host probe = MakeHost();
        const bool never = false;
        // Points at a flag that stays false, so Until never stops for an event.
        probe.fired = &never;
        try {
            probe.a->Speak(QString());
        } catch (const Error& e) {
            delete probe.form.data();
            GTEST_SKIP() << "speech unavailable: " << e.text().toStdString();
        }
        probe.a->StopSpeaking();
        delete probe.form.data();
    }
    // Speaks and then serves events until the event comes, the control is deleted or the patience
    // runs out.
    const auto say = [](Host& h) {
        h.a->Speak(QStringLiteral("Hello there, this is a sentence of several words."));
        h.Until([] { return false; });
    };
    const EventCase cases[] = {
        {"SpeechBegin", On(&HelpAssistent::SpeechBegin), say},
        {"SpeechWord", On(&HelpAssistent::SpeechWord), say},
        {"SpeechEnd", On(&HelpAssistent::SpeechEnd), say},
        {"SpeechEnd (StopSpeaking)", On(&HelpAssistent::SpeechEnd),
         [](Host& h) {
             bool begun = false;
             QObject::connect(h.a, &HelpAssistent::SpeechBegin, [&begun] { begun = true; });
             h.a->Speak(QStringLiteral("A long sentence that is stopped before it has been said."));
             // A second text waits in the queue while the first is being said.
             h.a->Speak(QStringLiteral("And one that waits."));
             if (h.Until([&] { return begun; }))
                 h.a->StopSpeaking();
         }},
        {"RequestComplete (a report of StopSpeaking)", On(&HelpAssistent::RequestComplete),
         [](Host& h) {
             bool begun = false;
             QObject::connect(h.a, &HelpAssistent::SpeechBegin, [&begun] { begun = true; });
             h.a->Speak(QStringLiteral("A long sentence that is stopped before it has been said."));
             h.a->Speak(QStringLiteral("And one that waits."));
             if (h.Until([&] { return begun; }))
                 h.a->StopSpeaking();
         }},
    };
    for (const EventCase& c : cases)
        for (Act act : {Act::DeleteControl, Act::DeleteHostForm, Act::Quit})
            Run(c, act);
}

// The listening events, with utterances fed to the listening helper through SDL's disk
// capture driver (the helper takes the environment it starts with).
TEST_F(HostileHost, ListenEventsSurviveTheirHandlers)
{
    QString problem;
    // An empty location means no recognizer; `problem` then says why.
    if (speech::Recognizer::Location(&problem).isEmpty())
        GTEST_SKIP() << problem.toStdString();
    if (!speech::Recognizer::Languages().contains(QStringLiteral("en-us")))
        GTEST_SKIP() << "no English model of pocketsphinx is installed";
    // The capture file holds the spoken words "walk left", which the recognizer is given as its
    // input.
    const QString capture = dir.filePath(QStringLiteral("capture.raw"));
    ASSERT_TRUE(spoken::FeedCapture(capture, spoken::Utterances({"walk left"}, spoken::kVoices[0])));
    // Kept to restore the driver after all cases.
    const QByteArray driver = qgetenv("SDL_AUDIODRIVER");
    // SDL's disk driver reads the input from the capture file and writes the output to /dev/null;
    // set before any listening starts, since the helper reads them when it starts.
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILEIN", QFile::encodeName(capture));
    qputenv("SDL_DISKAUDIOFILE", "/dev/null");
    const auto listen = [](Host& h) {
        // The command's phrase matches the utterance in the capture, so recognizing it raises
        // Command.
        h.a->AddCommand(QStringLiteral("left"), QStringLiteral("Walk left"), QStringLiteral("walk left"));
        h.a->setListen(true);
        h.Until([] { return false; });
    };
    const EventCase cases[] = {
        {"ListenBegin", On(&HelpAssistent::ListenBegin), listen},
        {"ListenEnd", On(&HelpAssistent::ListenEnd), listen},
        {"Command", On(&HelpAssistent::Command), listen},
        {"ListenEnd (Listen off)", On(&HelpAssistent::ListenEnd),
         [](Host& h) {
             h.a->setListen(true);
             h.a->setListen(false);
             h.Until([] { return false; });
         }},
        {"ListenError (the helper killed)", On(&HelpAssistent::ListenError),
         [](Host& h) {
             h.a->setListen(true);
             // A pid of 0 means no helper runs; killing it with SIGKILL makes the control report
             // ListenError.
             if (const long pid = spoken::ListenHelperPid())
                 ::kill(static_cast<pid_t>(pid), SIGKILL);
             h.Until([] { return false; });
         }},
    };
    for (const EventCase& c : cases)
        for (Act act : {Act::DeleteControl, Act::DeleteHostForm, Act::Quit})
            Run(c, act);
    qputenv("SDL_AUDIODRIVER", driver);
    // Once every control is gone, no listening helper may still be running.
    EXPECT_TRUE(QTest::qWaitFor([] { return spoken::ListenHelperPid() == 0; }, kPatienceMs))
        << "a helper outlived its control";
}
