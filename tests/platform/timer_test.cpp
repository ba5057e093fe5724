// SPDX-License-Identifier: MIT
#include "platform/events.h"
#include "platform/timer.h"

#include <QElapsedTimer>

#include <sys/resource.h>

#include <gtest/gtest.h>

using namespace platform;

TEST(Timer, ZeroIntervalOrDisabledGivesNoTicks)
{
    Timer t;
    int ticks = 0;
    // Counts every Tick, so the test can tell whether the timer fired while the event loop ran.
    QObject::connect(&t, &Timer::Tick, [&] { ++ticks; });
    t.setInterval(0);
    // Runs the event loop for 50 ms; an interval of 0 must give no ticks in that time.
    ProcessEventsFor(50);
    EXPECT_EQ(ticks, 0);
    t.setInterval(5);
    t.setEnabled(false);
    ProcessEventsFor(50);
    EXPECT_EQ(ticks, 0);
    t.setEnabled(true);
    // WaitUntil runs events until the predicate holds, and gives up after 2000 ms.
    EXPECT_TRUE(WaitUntil([&] { return ticks >= 3; }, 2000));
    // A negative interval stops the ticks just as 0 does; the count must not move during the 30 ms
    // that follow.
    t.setInterval(-4); // counts as 0
    const int seen = ticks;
    ProcessEventsFor(30);
    EXPECT_EQ(ticks, seen);
}

TEST(Timer, TagTravelsWithTheTimerAndHandlersMayDeleteIt)
{
    auto* t = new Timer;
    t->setTag(QStringLiteral("$$BEGINSOUND"));
    EXPECT_EQ(t->Tag(), QStringLiteral("$$BEGINSOUND"));
    bool fired = false;
    QObject::connect(t, &Timer::Tick, [&] {
        fired = true;
        // The timer gets deleted from inside its own Tick handler, and the event loop has to
        // survive that.
        delete t;
    });
    t->setInterval(1);
    EXPECT_TRUE(WaitUntil([&] { return fired; }, 2000));
}

TEST(Timer, NestedTicksAreNotStarted)
{
    Timer t;
    int depth = 0, deepest = 0, ticks = 0;
    QObject::connect(&t, &Timer::Tick, [&] {
        ++ticks;
        deepest = std::max(deepest, ++depth);
        // The handler runs a nested event loop while more ticks come due; deepest staying at 1
        // shows that no Tick starts while another one is still running.
        ProcessEventsFor(20); // the handler processes events while ticks come due
        --depth;
    });
    t.setInterval(2);
    WaitUntil([&] { return ticks >= 3; }, 3000);
    t.setEnabled(false);
    EXPECT_EQ(deepest, 1);
}

namespace {
double CpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // Adds up the user and system processor time of this process, in seconds.
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
} // namespace

TEST(Events, WaitsSleepInsteadOfSpinning)
{
    const double before = CpuSeconds();
    QElapsedTimer clock;
    clock.start();
    // The predicate is never true, so the wait runs its full 400 ms and returns false.
    EXPECT_FALSE(WaitUntil([] { return false; }, 400));
    EXPECT_GE(clock.elapsed(), 400);
    // A spinning loop would use the whole 0.4 s of processor time.
    EXPECT_LT(CpuSeconds() - before, 0.15);
}
