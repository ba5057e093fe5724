// SPDX-License-Identifier: MIT
// The assistant's request queue, gliding, gestures and idling, as a host sees them: the
// numbers and events of the queue, where the window and its bubble end up, and when the
// character idles.
#include "assistant_support.h"
#include "window_support.h"

#include "controls/character/idle.h"
#include "controls/bubble/helpbutton.h"
#include "controls/assistant/requests.h"
#include "controls/playback/bitmapsdefs.h"
#include "controls/window/frmassi.h"
#include "platform/geometry.h"
#include "platform/picturebox.h"
#include "platform/screen.h"
#include "platform/timer.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace VelmoraHintbox;
using assistant_test::CloseSharedWindows;
using hbctl::frmAssi;

namespace {

// Long enough for anything these tests wait for; only a fault reaches it.
constexpr int kPatienceMs = 20000;

// Fixture for the control tests. On top of the host fixture's event log, it records the queue's
// start and completion events and the idling events. It also keeps every completed number and its
// reason in arrival order, so a test can check both the sequence and the outcome.
class AssistantLife : public assistant_test::HostFixture {
public:
    void SetUp() override
    {
        HostFixture::SetUp();
        // The handler keeps the name as a bare pointer, so only string literals, which live for
        // the whole run, are passed to it.
        auto add = [this](const char* name) { return [this, name] { log.events << QString::fromLatin1(name); }; };
        QObject::connect(a, &HelpAssistent::RequestStart, [this](int n) { log.events << QStringLiteral("RequestStart(%1)").arg(n); });
        QObject::connect(a, &HelpAssistent::RequestComplete, [this](int n, RequestStatus s, const QString& why) {
            // The status is logged as a number. As these tests read it, 0 is a normal end, 1 is
            // rsCancelled (from Stop or StopAll), and 2 is a failure that carries a reason.
            log.events << QStringLiteral("RequestComplete(%1,%2)").arg(n).arg(static_cast<int>(s));
            // completed and reasons grow together, so reasons[i] explains completed[i].
            completed << n;
            reasons << why;
        });
        QObject::connect(a, &HelpAssistent::IdleBegin, add("IdleBegin"));
        QObject::connect(a, &HelpAssistent::IdleEnd, add("IdleEnd"));
    }
    void TearDown() override
    {
        // Tests that delete the control set a to null, so the resource is closed only on a control
        // that still exists, and before the base fixture tears the host down.
        if (a)
            a->CloseResource();
        HostFixture::TearDown();
        // The bitmap definitions are one instance for the whole process; clearing it keeps one
        // test's frames from reaching the next.
        hbctl::BitmapsDefs::Instance().Clear();
    }

    // A character of 32 x 24 frames with the given animations (name, course), opened at
    // x, y (twips).
    void OpenWith(const QList<QPair<QString, QString>>& animations, int x = 1500, int y = 1500)
    {
        QList<window_test::ResourceAnimation> list;
        for (const auto& [name, course] : animations)
            list.append({name, course, QString()});
        // Each test writes its own life.anr into the temporary directory: a strip of four 32 x 24
        // frames and the listed animations, each with an empty third field.
        const QString path = dir.filePath(QStringLiteral("life.anr"));
        window_test::WriteResourceFile(path, window_test::Strip(4, 32, 24), 32, 24, {}, list);
        ASSERT_TRUE(a->OpenResource(path));
        ASSERT_TRUE(a->AssistOpen(host.get(), x, y));
        // Opening emits events of its own; clearing the log here leaves each test only what its
        // own calls cause.
        log.events.clear();
    }
    bool RunUntilComplete(int number)
    {
        // Returns false once kPatienceMs has passed without the number completing, so the callers'
        // ASSERT stops the test instead of hanging.
        return platform::WaitUntil([&] { return completed.contains(number); }, kPatienceMs);
    }
    // Null while no assistant window exists, for example after AssistClose, which the bubble
    // watcher below checks for.
    frmAssi* Window() const { return frmAssi::Existing(); }
    // In pixels, while Left(), Top() and the request coordinates are twips. The tests convert at
    // 15 twips a pixel, so 9000 twips is 600 pixels.
    QPoint WindowPx() const
    {
        const platform::RectPx r = platform::WindowRect(Window());
        return {r.left, r.top};
    }
    QStringList Without(const QStringList& events, const QStringList& left) const
    {
        // Drops every occurrence of the listed events and keeps the rest in order, for comparisons
        // that must not hinge on them.
        QStringList out;
        for (const QString& e : events)
            if (!left.contains(e))
                out << e;
        return out;
    }

    // Removed with its contents when the fixture ends. The deletion test reopens life.anr from
    // here after the fixture's control has closed it.
    QTemporaryDir dir;
    QList<int> completed;
    QStringList reasons;
};

// Of the direction animations, only MoveRight and GestureRight exist. Walks therefore show only on
// rightward moves, and a leftward gesture fails for lack of an animation.
const QList<QPair<QString, QString>> kWalker = {
    {"Wave", "1;30,2;30,3;0"},  // ends by itself
    {"Loop", "1;40,2;40"},      // repeats
    {"MoveRight", "3;40,4;40"}, // a walk
    {"GestureRight", "2;30,1;0"},
};

TEST_F(AssistantLife, RequestsRunInOrderNumberedFromOneAndStartAfterTheCallReturns)
{
    OpenWith(kWalker);
    // Each call returns its number at once and only queues the request.
    const int n1 = a->Play(QStringLiteral("wave")); // names in any case
    const int n2 = a->Wait(0.02);
    const int n3 = a->Play(QStringLiteral("Loop"));
    const int n4 = a->Play(QStringLiteral("NoSuchThing"));
    EXPECT_EQ((QList<int>{n1, n2, n3, n4}), (QList<int>{1, 2, 3, 4}));
    // Nothing has started yet: requests begin only once the event loop runs, after the calling
    // code has returned.
    EXPECT_TRUE(log.events.isEmpty());
    ASSERT_TRUE(RunUntilComplete(n4));
    // A repeating animation counts as done after one pass, and plays on.
    EXPECT_EQ(log.events, (QStringList{"RequestStart(1)", "AnimationBegin", "AnimationEnd", "RequestComplete(1,0)",
                                       "RequestStart(2)", "RequestComplete(2,0)", "RequestStart(3)", "AnimationBegin",
                                       "RequestComplete(3,0)", "RequestStart(4)", "RequestComplete(4,2)"}));
    // The failed play ends with status 2 and this reason, naming the animation as the caller
    // spelled it.
    EXPECT_EQ(reasons.last(), QStringLiteral("the character has no animation \"NoSuchThing\""));
    // Loop's request completed after one pass, yet the animation timer keeps running because Loop
    // repeats.
    EXPECT_TRUE(Window()->Timer1()->IsRunning());
    // Numbers are never reused.
    EXPECT_EQ(a->Wait(0), 5);
}

TEST_F(AssistantLife, ArgumentsThatCannotBeTakenGiveNoRequest)
{
    // Each rejected call returns 0 and uses up no number, as the last line shows: the first
    // accepted Wait gets 1.
    EXPECT_EQ(a->Wait(-1), 0);
    EXPECT_EQ(a->Wait(std::nan("")), 0);
    // MoveTo's third argument must be a positive number; zero, a negative value and a string are
    // all rejected.
    EXPECT_EQ(a->MoveTo(0, 0, 0), 0);
    EXPECT_EQ(a->MoveTo(0, 0, -5), 0);
    EXPECT_EQ(a->MoveTo(0, 0, QStringLiteral("fast")), 0);
    EXPECT_EQ(a->Wait(0), 1);
}

TEST_F(AssistantLife, RequestsThatNeedTheWindowFailWithoutIt)
{
    // No resource or window is opened here. The four requests that need the window fail with
    // status 2, while Hide, with nothing to hide, ends normally.
    const int numbers[] = {a->Play(QStringLiteral("Wave")), a->MoveTo(100, 100), a->GestureAt(0, 0),
                           a->Think(QStringLiteral("Hm")), a->Hide()};
    ASSERT_TRUE(RunUntilComplete(numbers[4]));
    EXPECT_EQ(log.events, (QStringList{"RequestStart(1)", "RequestComplete(1,2)", "RequestStart(2)", "RequestComplete(2,2)",
                                       "RequestStart(3)", "RequestComplete(3,2)", "RequestStart(4)", "RequestComplete(4,2)",
                                       "RequestStart(5)", "RequestComplete(5,0)"}));
    EXPECT_EQ(reasons[0], QStringLiteral("the assistant window is not open"));
}

TEST_F(AssistantLife, StopCancelsTheRunningAndAWaitingRequest)
{
    OpenWith(kWalker);
    // A 60-second wait that is still running while the next two are queued.
    const int running = a->Wait(60);
    const int waiting = a->Play(QStringLiteral("Wave"));
    const int last = a->Wait(0);
    // Stop is called only once request 1 has started, so 'running' really runs and 'waiting' is
    // still queued.
    ASSERT_TRUE(platform::WaitUntil([&] { return log.events.contains("RequestStart(1)"); }, kPatienceMs));
    // Stopping a queued request completes it at once with status 1, and it never starts. A second
    // Stop on the same number finds nothing and returns false.
    EXPECT_TRUE(a->Stop(waiting));
    EXPECT_FALSE(a->Stop(waiting));
    EXPECT_EQ(log.events, (QStringList{"RequestStart(1)", "RequestComplete(2,1)"}));
    // Stopping the running request reports it cancelled and lets the next queued one start.
    EXPECT_TRUE(a->Stop(running));
    ASSERT_TRUE(RunUntilComplete(last));
    EXPECT_EQ(log.events, (QStringList{"RequestStart(1)", "RequestComplete(2,1)", "RequestComplete(1,1)",
                                       "RequestStart(3)", "RequestComplete(3,0)"}));
    // Finished and unknown numbers both return false.
    EXPECT_FALSE(a->Stop(running));
    EXPECT_FALSE(a->Stop(99));
}

TEST_F(AssistantLife, StopAllReportsEveryRequestOnceInItsOrder)
{
    OpenWith(kWalker);
    // Number 1 is running before the rest are queued, so StopAll cancels one running request and
    // 20000 queued ones.
    a->Wait(60);
    ASSERT_TRUE(platform::WaitUntil([&] { return log.events.contains("RequestStart(1)"); }, kPatienceMs));
    constexpr int kQueued = 20000;
    for (int i = 0; i < kQueued; ++i)
        a->Wait(60);
    log.events.clear();
    QList<RequestStatus> statuses;
    // Connected after the queueing, so statuses holds only the reports StopAll makes. The handler
    // takes the first two signal arguments and ignores the reason.
    QObject::connect(a, &HelpAssistent::RequestComplete, [&](int, RequestStatus s) { statuses << s; });
    a->StopAll();
    // Checked right after the call: StopAll has reported all 20001 requests before it returns,
    // each once and by ascending number.
    ASSERT_EQ(completed.size(), kQueued + 1);
    for (int i = 0; i <= kQueued; ++i)
        ASSERT_EQ(completed[i], i + 1);
    EXPECT_EQ(statuses.count(rsCancelled), kQueued + 1);
    // Nothing is left to start, and a new request runs at once.
    const int next = a->Wait(0);
    ASSERT_TRUE(RunUntilComplete(next));
    // The log was cleared before StopAll, so the only start seen is the new request's; none of the
    // cancelled ones started later.
    EXPECT_EQ(log.events.filter(QStringLiteral("RequestStart")), QStringList{QStringLiteral("RequestStart(%1)").arg(next)});
}

TEST_F(AssistantLife, StopAllDuringAMoveLeavesTheWindowWhereItWas)
{
    OpenWith(kWalker, 0, 0);
    const QPoint start = WindowPx();
    const int move = a->MoveTo(9000, 0, 100); // 600 pixels: six seconds
    // Queued behind the move, so StopAll cancels it before it ever starts.
    const int wait = a->Wait(0);
    // Stopping after 5 pixels of travel catches the window partway along its 600 pixels.
    ASSERT_TRUE(platform::WaitUntil([&] { return WindowPx().x() >= start.x() + 5; }, kPatienceMs));
    a->StopAll();
    const QPoint stopped = WindowPx();
    // The window stays where the stop found it instead of jumping to the target.
    EXPECT_LT(stopped.x(), 600);
    // The cancelled move still reports AssistIsMove before its completion. AnimationBegin is left
    // out of the comparison, so the walk's begin does not decide it.
    EXPECT_EQ(Without(log.events, {"AnimationBegin"}),
              (QStringList{QStringLiteral("RequestStart(%1)").arg(move), "AssistBeforeMove", "AssistIsMove",
                           QStringLiteral("RequestComplete(%1,1)").arg(move), QStringLiteral("RequestComplete(%1,1)").arg(wait)}));
    // Nothing moves it any more, and the walk has stopped.
    platform::WaitUntil([] { return false; }, 100);
    EXPECT_EQ(WindowPx(), stopped);
    // Timer1 runs while an animation plays, so a stopped timer means the walk ended with the move.
    EXPECT_FALSE(Window()->Timer1()->IsRunning());
}

TEST_F(AssistantLife, AMoveEndsExactlyAtItsTarget)
{
    OpenWith(kWalker, 1500, 1500);
    // The first animation gives the window its size.
    ASSERT_TRUE(RunUntilComplete(a->Play(QStringLiteral("Wave"))));
    const platform::RectPx r = platform::WindowRect(Window());
    const int sw = platform::Screen::Width();
    const int sh = platform::Screen::Height();
    // The screen sizes are compared with Left() and Top(), so they are in twips, and the window's
    // pixel size is converted at 15 a pixel. maxX is the largest Left that keeps the whole window
    // on the desktop. For example, a 28800-twip screen and a 40-pixel window give 28800 - 600 =
    // 28200.
    const int maxX = sw - r.width() * 15;
    const int maxY = sh - r.height() * 15;
    const struct {
        const char* name;
        bool onlyDesktop;
        int x, y, wantX, wantY;
        bool walks; // the character has a walk for this direction
    } cases[] = {
        {"right, free", false, 4500, 1800, 4500, 1800, true},
        {"up, free", false, 4500, 300, 4500, 300, false},
        {"past the right edge, kept on the desktop", true, sw + 900, 300, maxX, 300, true},
        {"past the bottom right corner", true, sw * 2, sh * 2, maxX, maxY, false},
        {"past the top left corner", true, -3000, -3000, 0, 0, false},
        {"where it is", true, 0, 0, 0, 0, false},
    };
    // The cases run in order, and each starts where the last ended. From 1500,1500 the window goes
    // right (a walk), then straight up, right again to the edge (a walk), down to the bottom
    // corner, up-left to 0,0, and finally nowhere.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The setting stays in force, so each case sets it. When on, the target is clamped so the
        // window stays on the desktop, at 0 on the top and left.
        a->setMoveOnlyDesktop(c.onlyDesktop);
        log.events.clear();
        const int n = a->MoveTo(c.x, c.y, 3000);
        ASSERT_TRUE(RunUntilComplete(n));
        EXPECT_EQ(Window()->Left(), c.wantX);
        EXPECT_EQ(Window()->Top(), c.wantY);
        // AssistLeft reports the same twips as a float.
        EXPECT_EQ(a->AssistLeft(), static_cast<float>(c.wantX));
        // Even the move to where the window already is reports AssistBeforeMove and AssistIsMove.
        QStringList want = {QStringLiteral("RequestStart(%1)").arg(n), "AssistBeforeMove"};
        if (c.walks)
            want << "AnimationBegin";
        want << "AssistIsMove" << QStringLiteral("RequestComplete(%1,0)").arg(n);
        EXPECT_EQ(log.events, want);
        // The walk ends standing still.
        EXPECT_FALSE(Window()->Timer1()->IsRunning());
    }
}

TEST_F(AssistantLife, ClosingTheWindowDuringAMoveFailsIt)
{
    OpenWith(kWalker, 0, 0);
    const int move = a->MoveTo(9000, 0, 100);
    const int after = a->Play(QStringLiteral("Wave"));
    ASSERT_TRUE(platform::WaitUntil([&] { return WindowPx().x() > 2; }, kPatienceMs));
    // Closing mid-move fails the move with "the assistant window closed". The queued play then
    // fails because no window is open, and both complete in number order.
    ASSERT_TRUE(a->AssistClose());
    ASSERT_TRUE(RunUntilComplete(after));
    EXPECT_EQ(completed, (QList<int>{move, after}));
    EXPECT_EQ(reasons, (QStringList{"the assistant window closed", "the assistant window is not open"}));
}

TEST_F(AssistantLife, HideAndShowCloseAndReopenTheWindowAtItsPlace)
{
    OpenWith(kWalker, 3000, 1500);
    // Both are queued before either runs, and each reports its window event inside its own
    // request.
    const int hide = a->Hide();
    const int show = a->Show();
    ASSERT_TRUE(RunUntilComplete(show));
    EXPECT_EQ(log.events, (QStringList{"RequestStart(1)", "AssistIsHide", "RequestComplete(1,0)", "RequestStart(2)",
                                       "AssistIsVisible", "RequestComplete(2,0)"}));
    EXPECT_EQ(hide, 1);
    ASSERT_NE(Window(), nullptr);
    // The reopened window has the twips position it had before hiding.
    EXPECT_EQ(Window()->Left(), 3000);
    EXPECT_EQ(Window()->Top(), 1500);
}

// Where the bubble stands from the window's top-left corner, and its shape.
struct Attachment {
    // Pixels from the window's top-left corner to the bubble's.
    QPoint offset;
    int style;
    bool operator==(const Attachment&) const = default;
};
Attachment AttachmentOf(frmAssi* w, hbctl::frmBubble* bubble)
{
    const platform::RectPx me = platform::WindowRect(w);
    const platform::RectPx at = platform::WindowRect(bubble);
    // Both rectangles are screen pixels, so the offset stays the same while window and bubble
    // glide together.
    return {QPoint(at.left - me.left, at.top - me.top), bubble->Bubble()->Style()};
}

TEST_F(AssistantLife, AThoughtBubbleFollowsTheGlidingWindowToTheCornerWhereItFits)
{
    OpenWith(kWalker, 300, 3000);
    // Think completes while its bubble is still shown: the request does not wait for the bubble to
    // close.
    const int think = a->Think(QStringLiteral("Over there!"));
    ASSERT_TRUE(RunUntilComplete(think));
    hbctl::frmBubble* bubble = hbctl::frmBubble::Existing();
    ASSERT_NE(bubble, nullptr);
    ASSERT_TRUE(bubble->isVisible());
    const Attachment first = AttachmentOf(Window(), bubble);

    // Towards the right edge: the bubble has to change sides on the way, once.
    a->setMoveOnlyDesktop(true);
    // With MoveOnlyDesktop on, a target at the screen width is clamped to the right edge.
    const int move = a->MoveTo(platform::Screen::Width(), 3000, 1500);
    QList<Attachment> seen{first};
    int samples = 0;
    // Samples every 7 ms during the glide and records each distinct attachment. A bubble that
    // lagged behind or changed sides more than once would leave extra entries.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // Skips moments with no window or with a hidden bubble, when there is nothing to compare.
        if (!Window() || !bubble->isVisible())
            return;
        ++samples;
        const Attachment now = AttachmentOf(Window(), bubble);
        if (!(now == seen.last()))
            seen << now;
    });
    watch.start(7);
    ASSERT_TRUE(RunUntilComplete(move));
    watch.stop();
    // More than three samples shows the watch really ran during the move.
    EXPECT_GT(samples, 3);
    EXPECT_TRUE(bubble->isVisible());
    const Attachment last = AttachmentOf(Window(), bubble);
    // Catches a change made after the last sample.
    if (!(last == seen.last()))
        seen << last;
    // Exactly two entries: the start and the new side. The bubble therefore switched once and
    // otherwise kept its offset while gliding.
    ASSERT_EQ(seen.size(), 2);
    EXPECT_NE(last.style, first.style);
    // On the new side it stands where the bubble's placement puts it.
    const platform::RectPx want = Window()->BubbleRect(Window()->FittingPlacement());
    const platform::RectPx me = platform::WindowRect(Window());
    EXPECT_EQ(last.offset, QPoint(want.left - me.left, want.top - me.top));
    // A thought does not wait, and its button closes the bubble but not the window.
    EXPECT_EQ(log.events.count(QStringLiteral("BubbleIsVisible()")), 1);
    // Clicking the first button hides the bubble. The window stays visible, and no AssistIsHide is
    // logged.
    emit bubble->Button(0)->Click();
    ASSERT_TRUE(platform::WaitUntil([&] { return log.events.contains(QStringLiteral("BubbleIsHide()")); }, kPatienceMs));
    EXPECT_TRUE(a->AssistVisible());
    EXPECT_FALSE(log.events.contains(QStringLiteral("AssistIsHide")));
}

TEST_F(AssistantLife, IdlingBeginsOnlyAfterTheSetTimeAndARequestEndsItAtOnce)
{
    // IdleBlink and IdleLook are there for idling; Wave is played later as a request.
    OpenWith({{"IdleBlink", "1;40,2;40,1;0"}, {"IdleLook", "3;40,4;40,3;0"}, {"Wave", "1;30,2;0"}});
    a->setIdleSeconds(1);
    QElapsedTimer since;
    since.start();
    qint64 begunMs = -1;
    // Times the begin from the moment the idle time was set.
    QObject::connect(a, &HelpAssistent::IdleBegin, [&] { begunMs = since.elapsed(); });
    // Waiting for an AnimationEnd lets the first idle animation run to its end.
    ASSERT_TRUE(platform::WaitUntil([&] { return log.events.count(QStringLiteral("AnimationEnd")) >= 1; }, kPatienceMs));
    EXPECT_GE(begunMs, 1000);
    EXPECT_TRUE(a->Idling());
    EXPECT_EQ(log.events.mid(0, 3), (QStringList{"IdleBegin", "AnimationBegin", "AnimationEnd"}));
    log.events.clear();
    const int n = a->Play(QStringLiteral("Wave"));
    // Play ends idling inside the call, before its request starts, so at this point the log holds
    // IdleEnd alone.
    EXPECT_EQ(log.events, QStringList{"IdleEnd"});
    EXPECT_FALSE(a->Idling());
    ASSERT_TRUE(RunUntilComplete(n));
    // RequestStart follows IdleEnd.
    EXPECT_EQ(log.events.mid(0, 2), (QStringList{"IdleEnd", "RequestStart(1)"}));
    // Once the queue is empty the count starts again, and a click ends idling too.
    ASSERT_TRUE(platform::WaitUntil([&] { return a->Idling(); }, kPatienceMs));
    log.events.clear();
    // A mouse down on the picture ends idling first, and only then reaches the host as
    // AssistMouseDown.
    emit Window()->Picture1()->MouseDown(1, 0, 0, 0);
    EXPECT_EQ(log.events.mid(0, 2), (QStringList{"IdleEnd", "AssistMouseDown(1,0)"}));
    EXPECT_FALSE(a->Idling());
    // Off: nothing begins.
    a->setIdleSeconds(0);
    log.events.clear();
    platform::WaitUntil([] { return false; }, 1300);
    EXPECT_FALSE(log.events.contains(QStringLiteral("IdleBegin")));
}

TEST_F(AssistantLife, AModalMessageEndsIdlingUntilItIsAnswered)
{
    // A slow idle animation, so that the message comes while it plays.
    OpenWith({{"IdleSlow", "1;400,2;400,3;400,4;0"}});
    a->setIdleSeconds(1);
    ASSERT_TRUE(platform::WaitUntil([&] { return a->Idling() && log.events.contains("AnimationBegin"); }, kPatienceMs));
    log.events.clear();
    bool idlingDuringMessage = true;
    QStringList seenDuringMessage;
    QObject context;
    // When runs the handler once the host shows the message. AssistMessage does not return until
    // the handler has run and clicked, since idlingDuringMessage starts true and the checks below
    // read what the handler saw.
    assistant_test::When([this] { return assistant_test::MessageUp(host.get()); },
                         [&] {
                             idlingDuringMessage = a->Idling();
                             // Longer than the idle time: idling must not begin under a message.
                             platform::WaitUntil([] { return false; }, 1300);
                             seenDuringMessage = log.events;
                             // Clicking the button answers the message and lets AssistMessage
                             // return.
                             emit hbctl::frmBubble::Existing()->Button(0)->Click();
                         },
                         &context);
    a->AssistMessage(host.get(), QStringLiteral("Wake up"), true);
    EXPECT_FALSE(idlingDuringMessage);
    // The message ends idling once, before its bubble shows, and no new idling begins while it is
    // up.
    EXPECT_EQ(seenDuringMessage.count(QStringLiteral("IdleEnd")), 1);
    EXPECT_FALSE(seenDuringMessage.contains(QStringLiteral("IdleBegin")));
    EXPECT_LT(seenDuringMessage.indexOf(QStringLiteral("IdleEnd")), seenDuringMessage.indexOf(QStringLiteral("BubbleIsVisible()")));
    // Answered, the count starts again.
    ASSERT_TRUE(platform::WaitUntil([&] { return a->Idling(); }, kPatienceMs));
}

// Idling on a context of its own: the choice needs nothing of a control.
struct StillContext : hbctl::IdleContext {
    // Every answer says nothing can play, so Idle's choice and pause functions run with no control
    // behind them.
    virtual ~StillContext() = default;
    bool CanPlay() const override { return false; }
    int IdleSeconds() const override { return 0; }
    QStringList AnimationNames() const override { return {}; }
    bool PlayAnimation(const QString&) override { return false; }
    int PassWithoutEndMs() const override { return -1; }
    void StopAnimation() override {}
    void RaiseIdleBegin() override {}
    void RaiseIdleEnd() override {}
};

TEST_F(AssistantLife, IdleAnimationsNeverRepeatAtOnce)
{
    // Declared before idle, so both are destroyed after it.
    hbctl::RequestQueue queue;
    StillContext context;
    hbctl::Idle idle(context, queue);
    // A fixed seed makes the random choices the same on every run.
    idle.Seed(7);
    const QStringList names = {"IdleA", "IdleB", "IdleC"};
    QString last;
    QSet<QString> seen;
    // In 200 choices none repeats the one before it, and with three names all three appear.
    for (int i = 0; i < 200; ++i) {
        const QString next = idle.Choose(names, last);
        ASSERT_NE(next, last);
        seen.insert(next);
        last = next;
    }
    EXPECT_EQ(seen.size(), 3);
    // A lone name is returned even when it was the last one; an empty list gives an empty name.
    EXPECT_EQ(idle.Choose({"IdleOnly"}, "IdleOnly"), QStringLiteral("IdleOnly"));
    EXPECT_EQ(idle.Choose({}, QString()), QString());
    // Both idling tests bound the pause between half and one and a half times the idle seconds: 4
    // seconds gives 2000 to 6000 ms, and 2 seconds gives 1000 to 3000.
    for (int i = 0; i < 100; ++i) {
        const int pause = idle.NextPauseMs(4);
        ASSERT_GE(pause, 2000);
        ASSERT_LE(pause, 6000);
    }
}

// ---- idling on a clock of the test's -------------------------------------------------------

// An alarm that rings when the test says so; `armed` is its count in ms, -1 when off.
struct ManualAlarm : hbctl::IdleAlarm {
    // Records the count instead of running a clock; the test rings by hand.
    void Start(int ms) override { armed = ms; }
    void Stop() override { armed = -1; }
    bool IsActive() const override { return armed >= 0; }
    void Ring()
    {
        // Cleared before ring(), so a handler that starts the alarm again leaves it armed, as the
        // tests then check.
        armed = -1;
        ring();
    }
    int armed = -1;
};

// A character for idling alone: what idling asks and does is logged; the plays behave as
// the control's (AnimationBegin comes while the play starts).
struct ScriptedCharacter : hbctl::IdleContext {
    virtual ~ScriptedCharacter() = default;
    // canPlay false stands for a closed or modal window, as a case below names it.
    bool CanPlay() const override { return canPlay; }
    int IdleSeconds() const override { return seconds; }
    QStringList AnimationNames() const override { return names; }
    // Like the control, begins the animation within the call. Idle has to take this begin as its
    // own and keep idling.
    bool PlayAnimation(const QString& name) override
    {
        events << QStringLiteral("Play ") + name;
        idle->OnAnimationBegin();
        return true;
    }
    // -1 for an animation that ends by itself; otherwise one pass in ms, which Idle arms the alarm
    // with so it can stop a repeating animation.
    int PassWithoutEndMs() const override { return pass; }
    void StopAnimation() override { events << QStringLiteral("Stop"); }
    void RaiseIdleBegin() override
    {
        events << QStringLiteral("IdleBegin");
        // Resetting destroys the Idle that is raising this event; the deletion test needs Idle to
        // survive that.
        if (deleteOn == QStringLiteral("IdleBegin"))
            idle.reset();
    }
    void RaiseIdleEnd() override
    {
        events << QStringLiteral("IdleEnd");
        if (deleteOn == QStringLiteral("IdleEnd"))
            idle.reset();
    }

    bool canPlay = true;
    int seconds = 2;
    int pass = -1;
    // Wave is never chosen for idling, while idleB is, whatever its case.
    QStringList names = {QStringLiteral("Wave"), QStringLiteral("IdleA"), QStringLiteral("idleB")};
    QString deleteOn; // the event whose handler deletes the control, idling with it
    QStringList events;
    std::unique_ptr<hbctl::Idle> idle;
};

class IdleAlone : public ::testing::Test {
public:
    void SetUp() override { Fresh(); }
    // A character as SetUp leaves it, idling on a new alarm.
    void Fresh()
    {
        // Destroying the old Idle first also frees the alarm it owns, before alarm points at the
        // new one.
        character.idle.reset();
        character.canPlay = true;
        character.seconds = 2;
        character.pass = -1;
        character.deleteOn.clear();
        character.events.clear();
        // Removes a request that a previous case queued.
        queue.StopAll();
        auto owned = std::make_unique<ManualAlarm>();
        alarm = owned.get();
        character.idle = std::make_unique<hbctl::Idle>(character, queue, std::move(owned));
        // Seed 3 makes the choice of idle animations repeatable.
        character.idle->Seed(3);
    }
    hbctl::RequestQueue queue;
    ScriptedCharacter character;
    // Invalid once character.idle is reset, so it is used only while the idling exists.
    ManualAlarm* alarm = nullptr; // owned by the idling
};

TEST_F(IdleAlone, IdleAnimationsTakeTurnsAtPausesAndAnotherAnimationEndsIdling)
{
    // Activity starts the count at seconds x 1000 = 2000 ms.
    character.idle->Activity();
    ASSERT_EQ(alarm->armed, 2000);
    // Ringing starts idling: IdleBegin, then one idle animation.
    alarm->Ring();
    ASSERT_EQ(character.events.size(), 2);
    EXPECT_EQ(character.events[0], QStringLiteral("IdleBegin"));
    const QString first = character.events[1];
    EXPECT_TRUE(first == QStringLiteral("Play IdleA") || first == QStringLiteral("Play idleB")) << first.toStdString();
    EXPECT_TRUE(character.idle->Idling());
    EXPECT_EQ(alarm->armed, -1) << "an animation that ends by itself is waited for";

    // The end of an idle animation arms a pause of 1000 to 3000 ms before the next one.
    character.idle->OnAnimationEnd();
    EXPECT_GE(alarm->armed, 1000);
    EXPECT_LE(alarm->armed, 3000);
    // The next one is the other; it repeats without end, so it is stopped after one pass.
    character.pass = 700;
    alarm->Ring();
    EXPECT_EQ(character.events.last(), first == QStringLiteral("Play IdleA") ? QStringLiteral("Play idleB")
                                                                             : QStringLiteral("Play IdleA"));
    // The alarm now counts the one 700 ms pass. Ringing it stops the animation and arms the next
    // pause.
    EXPECT_EQ(alarm->armed, 700);
    alarm->Ring();
    EXPECT_EQ(character.events.last(), QStringLiteral("Stop"));
    EXPECT_GE(alarm->armed, 1000);

    // Someone else's animation: idling ends at once and the count starts again.
    character.idle->OnAnimationBegin();
    EXPECT_EQ(character.events.last(), QStringLiteral("IdleEnd"));
    EXPECT_FALSE(character.idle->Idling());
    // The count restarts at the full 2000 ms.
    EXPECT_EQ(alarm->armed, 2000);
}

TEST_F(IdleAlone, NoCountStartsWhileTheCharacterCannotIdle)
{
    struct Case {
        const char* why;
        std::function<void(IdleAlone&)> make;
    };
    // A request whose Start does nothing, so it stays queued until Fresh's StopAll removes it.
    struct Forever : hbctl::Request {
        void Start() override {}
    };
    const Case cases[] = {
        {"no idle time", [](IdleAlone& t) { t.character.seconds = 0; }},
        {"the window is closed or modal", [](IdleAlone& t) { t.character.canPlay = false; }},
        {"a request is queued", [](IdleAlone& t) { t.queue.Add(std::make_unique<Forever>()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Fresh();
        c.make(*this);
        // In none of the three cases is an alarm armed.
        character.idle->Activity();
        EXPECT_EQ(alarm->armed, -1);
        // An alarm that was armed before finds it so, and idles not.
        alarm->Ring();
        EXPECT_FALSE(character.idle->Idling());
        EXPECT_TRUE(character.events.isEmpty());
    }
}

TEST_F(IdleAlone, TheHostMayDeleteTheControlFromEitherEvent)
{
    // When deleted at IdleBegin, the Idle is gone before it plays anything. When deleted at
    // IdleEnd, it has played and is deleted when Activity ends idling.
    for (const char* event : {"IdleBegin", "IdleEnd"}) {
        SCOPED_TRACE(event);
        Fresh();
        character.deleteOn = QString::fromLatin1(event);
        character.idle->Activity();
        alarm->Ring(); // IdleBegin, and a play unless it was deleted
        if (character.idle)
            character.idle->Activity(); // IdleEnd
        // Either way nothing is logged after the deleting event.
        EXPECT_EQ(character.idle, nullptr);
        EXPECT_EQ(character.events.last(), QString::fromLatin1(event));
    }
}

TEST(GestureChoice, TheDirectionOfThePointPicksTheAnimation)
{
    const struct {
        double dx, dy;
        const char* want;
    } cases[] = {
        {100, 0, "GestureRight"}, {-100, 0, "GestureLeft"}, {0, 100, "GestureDown"}, {0, -100, "GestureUp"},
        {100, 99, "GestureRight"}, {99, 100, "GestureDown"}, {-40, -41, "GestureUp"},
        // A diagonal counts as sideways.
        {50, 50, "GestureRight"}, {-50, 50, "GestureLeft"}, {1, 0, "GestureRight"}, {0, 0, ""},
    };
    // The larger of |dx| and |dy| picks the axis, and y grows downwards. Equal sizes count as
    // sideways, so 99,100 is down while 50,50 is right; a zero offset gives no name.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        EXPECT_EQ(hbctl::DirectionAnimation(QStringLiteral("Gesture"), c.dx, c.dy), QString::fromLatin1(c.want));
    }
}

TEST_F(AssistantLife, GestureAtPlaysTheAnimationTowardsThePoint)
{
    OpenWith(kWalker, 1500, 1500);
    // The picture's centre in screen pixels; the targets below are converted to twips at 15 a
    // pixel.
    const QPoint centre = Window()->Picture1()->mapToGlobal(Window()->Picture1()->rect().center());
    // 200 pixels to the right picks GestureRight, which kWalker has.
    const int right = a->GestureAt((centre.x() + 200) * 15, centre.y() * 15);
    // 200 pixels left and 20 down is mostly sideways, so GestureLeft is picked; kWalker lacks it,
    // so the request fails with status 2.
    const int left = a->GestureAt((centre.x() - 200) * 15, (centre.y() + 20) * 15);
    // The centre itself gives no direction, so this request fails too.
    const int middle = a->GestureAt(centre.x() * 15, centre.y() * 15);
    ASSERT_TRUE(RunUntilComplete(middle));
    EXPECT_EQ(log.events, (QStringList{QStringLiteral("RequestStart(%1)").arg(right), "AnimationBegin", "AnimationEnd",
                                       QStringLiteral("RequestComplete(%1,0)").arg(right),
                                       QStringLiteral("RequestStart(%1)").arg(left),
                                       QStringLiteral("RequestComplete(%1,2)").arg(left),
                                       QStringLiteral("RequestStart(%1)").arg(middle),
                                       QStringLiteral("RequestComplete(%1,2)").arg(middle)}));
    EXPECT_EQ(reasons[1], QStringLiteral("the character has no animation \"GestureLeft\""));
}

TEST_F(AssistantLife, AHostAnimationCancelsAPlayingRequest)
{
    OpenWith(kWalker);
    // Loop keeps playing, so its request is still running when the host's animation comes.
    const int n = a->Play(QStringLiteral("Loop"));
    a->Wait(5);
    ASSERT_TRUE(platform::WaitUntil([&] { return log.events.contains(QStringLiteral("AnimationBegin")); }, kPatienceMs));
    // The host's own animation cancels the running request within the call: its completion is
    // logged before ShowAnimation returns.
    ASSERT_TRUE(a->ShowAnimation(QStringLiteral("Wave")));
    EXPECT_TRUE(completed.contains(n));
    EXPECT_TRUE(log.events.contains(QStringLiteral("RequestComplete(%1,1)").arg(n)));
    a->StopAll();
}

} // namespace

namespace {

TEST_F(AssistantLife, AHandlerThatWaitsInItsOwnLoopHoldsTheQueueUntilItReturns)
{
    OpenWith(kWalker);
    // A host that answers the end of a request with a wait of its own, as a modal message
    // does: the next request starts after the handler, and the ended one (still on the
    // stack under the handler) is not freed during the wait.
    QStringList duringWait;
    // The handler takes only the number; Qt drops the other arguments.
    QObject::connect(a, &HelpAssistent::RequestComplete, [&](int n) {
        if (n != 1)
            return;
        const qsizetype before = log.events.size();
        // Runs the event loop for 150 ms inside the handler; request 2 must not start meanwhile.
        platform::WaitUntil([] { return false; }, 150);
        duringWait = log.events.mid(before);
        // Number 1 has already completed, so Stop finds nothing even while its handler runs.
        EXPECT_FALSE(a->Stop(1));
    });
    a->Play(QStringLiteral("Wave"));
    a->Wait(0);
    const int last = a->MoveTo(3000, 1500, 3000);
    ASSERT_TRUE(RunUntilComplete(last));
    EXPECT_EQ(completed, (QList<int>{1, 2, 3}));
    EXPECT_FALSE(duringWait.contains(QStringLiteral("RequestStart(2)")));
}

TEST_F(AssistantLife, TheHostMayDeleteTheControlFromAnEventOfTheQueue)
{
    OpenWith(kWalker);
    // The file is the test controls' now.
    ASSERT_TRUE(a->CloseResource());
    struct Case {
        const char* name;
        // Connects the deleting handler, then queues and stops what makes it run.
        std::function<void(QPointer<HelpAssistent>&)> run;
    };
    auto deleteOn = [](QPointer<HelpAssistent>& c, int number, bool atStart) {
        // Captures a copy of the guarding pointer, so later calls see null once the control is
        // gone, and deleting a null pointer does nothing.
        auto gone = [c](int n) {
            return [c, n](int got) {
                if (got == n)
                    delete c.data();
            };
        };
        if (atStart)
            QObject::connect(c, &HelpAssistent::RequestStart, gone(number));
        else
            QObject::connect(c, &HelpAssistent::RequestComplete,
                             [f = gone(number)](int n, RequestStatus, const QString&) { f(n); });
    };
    const Case cases[] = {
        {"at the start of a request",
         [&](auto& c) {
             // The control is deleted as request 1 starts, with the wait still queued.
             deleteOn(c, 1, true);
             c->Play(QStringLiteral("Wave"));
             c->Wait(0);
         }},
        {"when a request is done, with more waiting",
         [&](auto& c) {
             deleteOn(c, 1, false);
             c->Play(QStringLiteral("Wave"));
             c->Wait(0);
         }},
        {"when a waiting request is stopped",
         [&](auto& c) {
             // Stopping the waiting request 2 reports it, which deletes the control inside Stop
             // while request 3 is still queued behind the playing Loop.
             deleteOn(c, 2, false);
             c->Play(QStringLiteral("Loop"));
             c->Wait(0);
             c->Wait(0);
             c->Stop(2);
         }},
        {"when everything is stopped",
         [&](auto& c) {
             // StopAll reports 1, 2 and 3 in turn, and the control is deleted at the second, in
             // the middle of StopAll.
             deleteOn(c, 2, false);
             c->Wait(5);
             c->Wait(0);
             c->Wait(0);
             c->StopAll();
         }},
        {"when the running request is stopped",
         [&](auto& c) {
             deleteOn(c, 1, false);
             bool started = false;
             QObject::connect(c, &HelpAssistent::RequestStart, [&started] { started = true; });
             c->Play(QStringLiteral("Loop"));
             c->Wait(0);
             // Stop is sent only once request 1 is running.
             ASSERT_TRUE(platform::WaitUntil([&] { return started; }, kPatienceMs));
             c->Stop(1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds its own control and window on the file closed above.
        CloseSharedWindows();
        // The QPointer turns null when the control is deleted, which is what the wait below looks
        // for.
        QPointer<HelpAssistent> control = new HelpAssistent(host.get());
        ASSERT_TRUE(control->OpenResource(dir.filePath(QStringLiteral("life.anr"))));
        ASSERT_TRUE(control->AssistOpen(host.get(), 1500, 1500));
        c.run(control);
        EXPECT_TRUE(platform::WaitUntil([&] { return control.isNull(); }, kPatienceMs));
        // What the queue had left to do finds nothing freed.
        QCoreApplication::processEvents();
    }
}

TEST_F(AssistantLife, TheHostMayDeleteTheControlWhileTheWindowClosesWithItsForm)
{
    OpenWith(kWalker);
    QPointer<HelpAssistent> control(a);
    // Cleared so that TearDown leaves the control alone.
    a = nullptr;
    // Runs inside the events the closing window processes.
    QTimer::singleShot(0, [control] { delete control.data(); });
    host.reset(); // the window goes with the form that owns it
    EXPECT_TRUE(control.isNull());
    // No loaded window is left afterwards.
    EXPECT_EQ(frmAssi::Existing() && frmAssi::Existing()->IsLoaded(), false);
}

TEST_F(AssistantLife, ADeletedControlLeavesTheWindowStillAndSilent)
{
    OpenWith(kWalker, 0, 0);
    a->MoveTo(9000, 0, 100);
    a->Wait(1);
    ASSERT_TRUE(platform::WaitUntil([&] { return WindowPx().x() > 2; }, kPatienceMs));
    // The control is deleted in the middle of the move, with the wait still queued.
    delete a;
    a = nullptr;
    const QPoint stopped = WindowPx();
    platform::WaitUntil([] { return false; }, 150);
    // The window stays where the deletion found it, and its animation timer has stopped.
    EXPECT_EQ(WindowPx(), stopped);
    EXPECT_FALSE(Window()->Timer1()->IsRunning());
    // Neither request is reported as completed after the deletion.
    EXPECT_EQ(completed, QList<int>{});
}

} // namespace

// The window's state is a binding's too: its change signals come once each, from the event
// loop, with the value the property then reads, and a host may delete the control there.
TEST_F(AssistantLife, TheWindowsStateTellsItsChanges)
{
    // The spies are attached before OpenWith, so the opening's changes are counted.
    QSignalSpy visible(a, &HelpAssistent::AssistVisibleChanged);
    QSignalSpy left(a, &HelpAssistent::AssistLeftChanged);
    OpenWith({{"Wave", "1;30,2;0"}}, 1500, 1500);
    // The signals come from the event loop rather than inside the call, so the test waits for
    // them.
    ASSERT_TRUE(platform::WaitUntil([&] { return visible.count() == 1 && left.count() == 1; }, kPatienceMs));
    EXPECT_EQ(visible.at(0).at(0).toBool(), true);
    // The value sent equals what AssistLeft reads afterwards.
    EXPECT_EQ(left.at(0).at(0).toFloat(), a->AssistLeft());

    const int n = a->MoveTo(3000, 1500);
    ASSERT_TRUE(RunUntilComplete(n));
    ASSERT_TRUE(platform::WaitUntil([&] { return left.count() == 2; }, kPatienceMs));
    EXPECT_EQ(left.at(1).at(0).toFloat(), a->AssistLeft());
    // Moving changes AssistLeft but not visibility.
    EXPECT_EQ(visible.count(), 1);

    QPointer<HelpAssistent> doomed(a);
    // With a as the context, the connection goes away with the control.
    QObject::connect(a, &HelpAssistent::AssistVisibleChanged, a, [&] { delete doomed.data(); });
    // Closing changes visibility, and the control is deleted in that signal's handler, from the
    // event loop.
    ASSERT_TRUE(a->AssistClose());
    ASSERT_TRUE(platform::WaitUntil([&] { return doomed.isNull(); }, kPatienceMs));
    // Cleared so that TearDown skips the deleted control.
    a = nullptr;
}
