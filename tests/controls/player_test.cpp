// SPDX-License-Identifier: MIT
#include "window_support.h"

#include "controls/playback/bitmapsdefs.h"
#include "controls/window/frmassi.h"
#include "platform/colour.h"
#include "platform/events.h"
#include "platform/picturebox.h"
#include "platform/timer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

using namespace hbctl;
using window_test::FrameColour;

namespace {

// What a step left behind: the frame on display (0: background only), the interval,
// whether the timer still runs, the tag, and the item the next tick plays.
struct After {
    int frame;
    int interval;
    bool running;
    QString tag;
    int next;
    bool operator==(const After&) const = default;
};

void PrintTo(const After& a, std::ostream* os)
{
    *os << "{frame " << a.frame << ", interval " << a.interval << ", running " << a.running << ", tag "
        << a.tag.toStdString() << ", next " << a.next << "}";
}

class PlayerCourse : public ::testing::Test {
protected:
    void SetUp() override
    {
        w = frmAssi::Instance();
        w->Load();
        w->setAnimatorWidth(32 * 15);
        w->setAnimatorHeight(24 * 15);
        w->setAnimatorBitmap(platform::Picture(window_test::Strip(8, 32, 24)));
        BitmapsDefs::Instance().Clear();
    }
    void TearDown() override
    {
        BitmapsDefs::Instance().Clear();
        w->Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Fills the course list as the loader would and makes the timer ready, without
    // letting it tick: the test steps by hand.
    void Course(const std::vector<BitmapsDef>& items)
    {
        for (const BitmapsDef& i : items)
            BitmapsDefs::Instance().Add(i.NrOrWave, i.ShowTime, i.IsWave);
        w->setAnimatorLast(1);
        w->Timer1()->setEnabled(true);
        w->Timer1()->setInterval(60000);
    }

    int FrameOnDisplay() const
    {
        const QRgb p = w->Picture1()->surface().Image().pixel(5, 5);
        for (int n = 1; n <= 8; ++n)
            if ((p & 0xFFFFFF) == (FrameColour(n) & 0xFFFFFF))
                return n;
        return 0;
    }

    // One step as a tick runs it; a tick that comes due inside is dropped, as the timer
    // itself does while its handlers run.
    After Step()
    {
        w->Timer1()->blockSignals(true);
        w->PlayerStep();
        w->Timer1()->blockSignals(false);
        platform::Timer* t = w->Timer1();
        return {FrameOnDisplay(), t->Interval(), t->IsRunning(), t->Tag(), w->AnimatorLast()};
    }

    static BitmapsDef F(const char* nr, int ms) { return {QString::fromLatin1(nr), ms, false}; }
    static BitmapsDef S(const QByteArray& wave) { return {QString::fromLatin1(wave), 0, true}; }

    frmAssi* w = nullptr;
};

} // namespace

TEST_F(PlayerCourse, ARepeatingCourseGoesRoundForever)
{
    // 1;200,2,3,2 with the default time of 100.
    Course({F("1", 200), F("2", 100), F("3", 100), F("2", 100)});
    const std::vector<After> expected = {
        {1, 200, true, "", 2}, {2, 100, true, "", 3}, {3, 100, true, "", 4},
        {2, 100, true, "", 1}, {1, 200, true, "", 2},
    };
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(Step(), expected[i]) << "step " << i;
}

TEST_F(PlayerCourse, ACourseEndingWithASoundStartsItAndEnds)
{
    // 1,2,3,*Bye
    Course({F("1", 100), F("2", 100), F("3", 100), S(window_test::SquareWave(441, 8000))});
    Step();
    Step();
    EXPECT_EQ(Step(), (After{3, 100, true, "", 4}));
    EXPECT_EQ(Step(), (After{3, 1, false, "$$BEGINSOUND$$ANIMATIONEND", 4})); // frame 3 stays
}

TEST_F(PlayerCourse, ACourseEndingWithTimeZeroRestsOnItsLastFrame)
{
    // 4;150,5;150,6;0
    Course({F("4", 150), F("5", 150), F("6", 0)});
    EXPECT_EQ(Step(), (After{4, 150, true, "", 2}));
    EXPECT_EQ(Step(), (After{5, 150, true, "", 3}));
    EXPECT_EQ(Step(), (After{6, 0, false, "$$ANIMATIONEND", 3}));
}

TEST_F(PlayerCourse, TimeZeroInTheMiddleFreezesWithoutAnEnd)
{
    Course({F("1", 50), F("2", 0), F("3", 50)});
    Step();
    EXPECT_EQ(Step(), (After{2, 0, false, "", 3}));
    EXPECT_TRUE(w->Timer1()->Enabled()); // only the interval stopped it
}

TEST_F(PlayerCourse, AStopSoundItemSignalsEvenWhenNothingPlays)
{
    Course({S(""), F("1", 100)});
    EXPECT_EQ(Step(), (After{0, 1, true, "$$STOPSOUND", 2}));
}

TEST_F(PlayerCourse, ASoundThatIsNoWaveFileIsStillReportedAsBegun)
{
    Course({S("this is not a wave file"), F("1", 0)});
    EXPECT_EQ(Step().tag, QStringLiteral("$$BEGINSOUND"));
}

TEST_F(PlayerCourse, FramesOutsideTheStripShowTheBackground)
{
    Course({F("9", 100), F("0", 100), F("-3", 100), F("abc", 100), F("1e300", 100), F("2", 100)});
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Step().frame, 0) << i;
    EXPECT_EQ(Step().frame, 2);
}

TEST_F(PlayerCourse, AStripNarrowerThanAFrameShowsWhatThereIs)
{
    w->setAnimatorBitmap(platform::Picture(window_test::Strip(1, 10, 5))); // 10 x 5 of a 32 x 24 frame
    Course({F("1", 100), F("2", 100)});
    EXPECT_EQ(Step().frame, 0); // (5, 5) is below the strip's 5 rows: background
    const QImage& img = w->Picture1()->surface().Image();
    EXPECT_EQ(img.pixel(2, 2) & 0xFFFFFF, FrameColour(1) & 0xFFFFFF);
    EXPECT_EQ(Step().frame, 0);
}

TEST_F(PlayerCourse, ZeroOrNegativeFrameSizesPaintNothing)
{
    Course({F("1", 100)});
    w->setAnimatorWidth(0);
    EXPECT_EQ(Step(), (After{0, 100, true, "", 1}));
    w->setAnimatorWidth(-480);
    EXPECT_EQ(Step().interval, 100);
}

TEST_F(PlayerCourse, AnEmptyListOrAnIndexOutsideItDoesNotFail)
{
    w->Timer1()->setInterval(10);
    w->setAnimatorLast(1);
    w->PlayerStep();
    EXPECT_FALSE(w->Timer1()->IsRunning());

    Course({F("1", 100), F("2", 100)});
    w->setAnimatorLast(7);
    EXPECT_EQ(Step(), (After{1, 100, true, "", 2}));
}

TEST_F(PlayerCourse, ALongCoursePlaysPastSixteenBits)
{
    BitmapsDefs& list = BitmapsDefs::Instance();
    for (int i = 0; i < 50000; ++i)
        list.Add(QString::number(i % 8 + 1), 10, false);
    w->setAnimatorLast(49999);
    w->Timer1()->setInterval(60000);
    EXPECT_EQ(Step(), (After{7, 10, true, "", 50000}));
    EXPECT_EQ(Step(), (After{8, 10, true, "", 1}));
}

TEST_F(PlayerCourse, ALoadDuringTheStepsEventsKeepsItsCourse)
{
    Course({F("1", 100), F("2", 100), F("3", 100)});
    // Something processed inside the step starts another course.
    QTimer::singleShot(0, [] {
        BitmapsDefs& list = BitmapsDefs::Instance();
        list.Clear();
        list.Add("5", 70, false);
        frmAssi::Existing()->setAnimatorLast(1);
        frmAssi::Existing()->Timer1()->setInterval(1);
    });
    w->PlayerStep();
    EXPECT_EQ(w->AnimatorLast(), 1); // not moved on by the old course's step
    EXPECT_EQ(w->Timer1()->Interval(), 1);
}

TEST_F(PlayerCourse, TheTimerPlaysFramesAtTheirTimes)
{
    Course({F("1", 100), F("2", 60)});
    std::vector<std::pair<qint64, int>> seen; // time, frame shown by that tick
    QElapsedTimer clock;
    QObject::connect(w->Timer1(), &platform::Timer::Tick, [&] { seen.push_back({clock.elapsed(), FrameOnDisplay()}); });
    clock.start();
    w->Timer1()->setInterval(1);
    platform::WaitUntil([&] { return seen.size() >= 6; }, 3000);
    ASSERT_GE(seen.size(), 6u);
    for (size_t i = 1; i < seen.size(); ++i) {
        const int shownBefore = seen[i - 1].second;
        EXPECT_EQ(seen[i].second, shownBefore == 1 ? 2 : 1) << i;
        const qint64 gap = seen[i].first - seen[i - 1].first;
        const int wanted = shownBefore == 1 ? 100 : 60;
        // A frame never leaves early; how late it may leave depends on the machine's load,
        // so only a wildly wrong interval counts as a failure here.
        EXPECT_GE(gap, wanted - 5) << i;
        EXPECT_LT(gap, wanted + 1000) << i;
    }
}
