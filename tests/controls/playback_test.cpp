// SPDX-License-Identifier: MIT
// The sequencing of animations without a widget: a course read from a small character,
// played by the player into a recording view on a clock the test ticks by hand.
#include "controls/playback/animationview.h"
#include "controls/playback/bitmapsdefs.h"
#include "controls/playback/clock.h"
#include "controls/playback/course.h"
#include "controls/playback/player.h"
#include "controls/playback/soundoutput.h"

#include <QCoreApplication>
#include <QHash>
#include <QImage>
#include <QPointer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace hbctl;

namespace {

constexpr int kTwipsPerPixel = 15;
constexpr int kFramePx = 10;

// Frame n of the strip is kFramePx wide; the view tells frames by where their region starts.
class RecordingView : public AnimationView {
public:
    void ShowFrame(const QImage& strip, const QRect& region) override
    {
        // 0 for the background alone, else the frame's number in the strip.
        shown.push_back(region.isEmpty() ? 0 : region.x() / kFramePx + 1);
        if (!region.isEmpty()) {
            EXPECT_EQ(region.size(), QSize(kFramePx, 8));
            EXPECT_LE(region.right(), strip.width() - 1 + kFramePx);
        }
    }
    int TwipsPerPixelX() const override { return kTwipsPerPixel; }
    int TwipsPerPixelY() const override { return kTwipsPerPixel; }
    std::vector<int> shown;
};

class ManualClock : public Clock {
public:
    void setInterval(int ms) override { intervals.push_back(ms); }
    void setEnabled(bool on) override { enabled = on; }
    QString Tag() const override { return tag; }
    void setTag(const QString& text) override { tag = text; }
    std::vector<int> intervals;
    bool enabled = true;
    QString tag;
};

class RecordingSound : public SoundOutput {
public:
    bool Play(const QString& wave) override
    {
        played << wave;
        return device;
    }
    bool Stop() override
    {
        ++stops;
        return device;
    }
    bool device = true;
    QStringList played;
    int stops = 0;
};

// A character as small as it gets: a strip of three frames and its sounds.
struct TestCharacter {
    QImage strip = [] {
        QImage image(3 * kFramePx, 8, QImage::Format_RGB32);
        image.fill(Qt::white);
        return image;
    }();
    QHash<QString, QString> waves{{QStringLiteral("ding"), QStringLiteral("RIFF-ding")}};
};

class Playback : public ::testing::Test {
public:
    // Opens the character's animation with `course` as the loader would.
    void Open(const QString& course)
    {
        courses.Clear();
        for (const BitmapsDef& item : ParseCourse(course, QString(), [this](const QString& name) {
                 ++wavesRead;
                 return character.waves.value(name);
             }))
            courses.Add(item.NrOrWave, item.ShowTime, item.IsWave);
        player.setStrip(character.strip);
        player.setWidth(kFramePx * kTwipsPerPixel);
        player.setHeight(8 * kTwipsPerPixel);
        player.setLast(1);
        clock.enabled = true;
    }
    // Ticks until the course ends (or `limit` ticks); the number of ticks taken, -1 without end.
    int PlayToEnd(int limit)
    {
        for (int tick = 1; tick <= limit; ++tick)
            if (player.Step())
                return tick;
        return -1;
    }

    TestCharacter character;
    int wavesRead = 0;
    std::unique_ptr<QObject> owner = std::make_unique<QObject>();
    RecordingView view;
    ManualClock clock;
    RecordingSound sound;
    BitmapsDefs courses;
    Player player{owner.get(), view, clock, courses, sound};
};

TEST_F(Playback, PlaysFramesAndSoundsInCourseOrderAndReportsTheEnd)
{
    Open(QStringLiteral("1;50,*ding,2;30,3;0"));
    EXPECT_EQ(PlayToEnd(10), 4);
    EXPECT_EQ(view.shown, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(clock.intervals, (std::vector<int>{50, 1, 30, 0}));
    EXPECT_EQ(sound.played, QStringList{QStringLiteral("RIFF-ding")});
    EXPECT_EQ(clock.tag, QStringLiteral("$$BEGINSOUND$$ANIMATIONEND"));
    EXPECT_FALSE(clock.enabled);
}

// A course ends only on a last frame of time 0; otherwise it starts again.
TEST_F(Playback, EndsOnlyOnALastFrameOfTimeZero)
{
    struct Case {
        const char* course;
        int ticks;
        std::vector<int> shown;
        std::vector<int> intervals;
        bool ends;
    };
    const Case cases[] = {
        {"1;10,2;10", 5, {1, 2, 1, 2, 1}, {10, 10, 10, 10, 10}, false},
        {"1;10,2", 3, {1, 2, 1}, {10, 100, 10}, false}, // the default time is 100, not 0
        {"1;10,2;0", 2, {1, 2}, {10, 0}, true},
        {"3;0", 1, {3}, {0}, true},
        // A time of 0 in the middle stops the clock there, with no end to report.
        {"1;0,2;10", 1, {1}, {0}, false},
        {"2;65536000,1;-5", 2, {2, 1}, {65535, 0}, true}, // times are clamped into 0 .. 65535
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.course);
        view.shown.clear();
        clock.intervals.clear();
        Open(QString::fromLatin1(c.course));
        bool ended = false;
        for (int i = 0; i < c.ticks && !ended; ++i)
            ended = player.Step();
        EXPECT_EQ(view.shown, c.shown);
        EXPECT_EQ(clock.intervals, c.intervals);
        EXPECT_EQ(ended, c.ends);
    }
}

// Frames the strip does not have show the background: never a read outside the strip.
TEST_F(Playback, FramesOutsideTheStripShowTheBackground)
{
    for (const char* frame : {"0", "4", "-1", "abc", "1e308", "2.5"}) {
        SCOPED_TRACE(frame);
        view.shown.clear();
        Open(QString::fromLatin1(frame) + QStringLiteral(";0"));
        player.Step();
        // 2.5 starts inside the strip (half way into frame 2) and is drawn from there.
        ASSERT_EQ(view.shown.size(), 1u);
        if (QByteArray(frame) == "2.5")
            EXPECT_NE(view.shown[0], 0);
        else
            EXPECT_EQ(view.shown[0], 0);
    }
}

TEST_F(Playback, SoundItemsReportOnlyWhatTheDeviceDid)
{
    struct Case {
        bool device;
        const char* tag;
    };
    for (const Case c : {Case{true, "$$BEGINSOUND$$STOPSOUND"}, Case{false, ""}}) {
        SCOPED_TRACE(c.device);
        sound.device = c.device;
        sound.played.clear();
        sound.stops = 0;
        clock.tag.clear();
        Open(QStringLiteral("*ding,*,*ding,1;10"));
        player.Step();
        player.Step();
        EXPECT_EQ(clock.tag, QString::fromLatin1(c.tag));
        EXPECT_EQ(sound.played, QStringList{QStringLiteral("RIFF-ding")});
        EXPECT_EQ(sound.stops, 1);
    }
    // A sound used twice is read from the character once.
    EXPECT_EQ(wavesRead, 2);
}

TEST_F(Playback, AnEmptyCourseStopsTheClock)
{
    courses.Clear();
    EXPECT_FALSE(player.Step());
    EXPECT_FALSE(clock.enabled);
    EXPECT_TRUE(view.shown.empty());
}

// Events run inside a step: what a handler does there must not be undone by the step.
TEST_F(Playback, AStepGivesWayToWhatEventsInsideItDid)
{
    struct Case {
        const char* what;
        std::function<void(Playback&)> during;
    };
    // The owner's deletion comes last: a player whose owner is gone is never stepped again.
    const Case cases[] = {
        {"another animation is loaded", [](Playback& t) { t.Open(QStringLiteral("3;10,1;10")); }},
        {"the owner is deleted", [](Playback& t) { t.owner.reset(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(QStringLiteral("1;10,2;10"));
        view.shown.clear();
        QMetaObject::invokeMethod(QCoreApplication::instance(), [this, &c] { c.during(*this); }, Qt::QueuedConnection);
        EXPECT_FALSE(player.Step());
        EXPECT_TRUE(view.shown.empty());
        EXPECT_EQ(player.Last(), 1) << "the new course starts where it was put";
    }
}

} // namespace
