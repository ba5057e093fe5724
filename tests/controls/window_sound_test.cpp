// SPDX-License-Identifier: MIT
// The player's sound items against real SDL drivers: "disk" writes what plays to a file,
// a driver that does not exist stands for a machine without a sound device.
#include "window_support.h"

#include "controls/playback/bitmapsdefs.h"
#include "controls/window/frmassi.h"
#include "controls/common/funktionen.h"
#include "platform/events.h"
#include "platform/sound.h"
#include "platform/timer.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>

#include <gtest/gtest.h>

using namespace hbctl;

namespace {

class WindowSound : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new QTemporaryDir;
        output_ = dir_->filePath(QStringLiteral("played.raw"));
        qputenv("SDL_DISKAUDIOFILE", output_.toLocal8Bit());
        qputenv("SDL_DISKAUDIODELAY", "0");
    }
    static void TearDownTestSuite()
    {
        platform::Sound::Shutdown();
        delete dir_;
    }
    void SetUp() override
    {
        w = frmAssi::Instance();
        w->Load();
        w->setAnimatorWidth(32 * 15);
        w->setAnimatorHeight(24 * 15);
        w->setAnimatorBitmap(platform::Picture(window_test::Strip(4, 32, 24)));
        BitmapsDefs::Instance().Clear();
    }
    void TearDown() override
    {
        BitmapsDefs::Instance().Clear();
        w->Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Plays the course through the real timer until it ends; returns the tag.
    QString PlayToTheEnd(const std::vector<BitmapsDef>& items)
    {
        for (const BitmapsDef& i : items)
            BitmapsDefs::Instance().Add(i.NrOrWave, i.ShowTime, i.IsWave);
        w->setAnimatorLast(1);
        w->Timer1()->setTag(QString());
        w->Timer1()->setEnabled(true);
        w->Timer1()->setInterval(1);
        platform::WaitUntil([&] { return !w->Timer1()->Enabled(); }, 3000);
        return w->Timer1()->Tag();
    }

    // Samples louder than the level, in what the device has written so far.
    static int LoudSamples(int level)
    {
        QFile f(output_);
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray raw = f.readAll();
        int loud = 0;
        for (qsizetype i = 0; i + 1 < raw.size(); i += 2)
            loud += std::abs(qFromLittleEndian<qint16>(raw.constData() + i)) > level;
        return loud;
    }

    static inline QTemporaryDir* dir_ = nullptr;
    static inline QString output_;
    frmAssi* w = nullptr;
};

QString Wave(const QByteArray& bytes) { return QString::fromLatin1(bytes); }

} // namespace

#ifdef HB_SOUND_DISK
TEST_F(WindowSound, ASoundItemReachesTheDeviceAndEndsTheCourse)
{
    const QString tag = PlayToTheEnd({{"1", 10, false}, {"2", 10, false}, {Wave(window_test::SquareWave(4410, 12000)), 0, true}});
    EXPECT_EQ(tag, QStringLiteral("$$BEGINSOUND$$ANIMATIONEND"));
    platform::WaitUntil([] { return !platform::Sound::IsPlaying(); }, 3000);
    platform::ProcessEventsFor(100);
    platform::Sound::Shutdown();
    EXPECT_GT(LoudSamples(10000), 4410); // both channels of most samples
}

TEST_F(WindowSound, BytesThatAreNoWaveAreNotHeardButReportedAsBegun)
{
    platform::Sound::Shutdown(); // the device starts its file afresh when it opens
    EXPECT_TRUE(PlayWave(QStringLiteral("RIFF....WAVEjunk")));
    const QString tag = PlayToTheEnd({{"1", 10, false}, {QStringLiteral("not a sound at all"), 0, true}});
    EXPECT_EQ(tag, QStringLiteral("$$BEGINSOUND$$ANIMATIONEND"));
    platform::ProcessEventsFor(100);
    platform::Sound::Shutdown();
    EXPECT_EQ(LoudSamples(1000), 0);
}

TEST_F(WindowSound, ASoundWhoseRateWouldMakeItHugeIsRefused)
{
    // 64 KB of samples at 1 Hz: converted for the device they would take gigabytes.
    QByteArray slow = window_test::SquareWave(32768, 12000);
    qToLittleEndian<quint32>(1, slow.data() + 24);     // sample rate
    qToLittleEndian<quint32>(2, slow.data() + 28);     // byte rate
    EXPECT_FALSE(platform::Sound::Play(slow));
    EXPECT_FALSE(platform::Sound::IsPlaying());
    EXPECT_TRUE(platform::Sound::Play(window_test::SquareWave(441, 12000)));
    platform::Sound::Stop();
}

TEST_F(WindowSound, AStopItemEndsTheSoundThatPlays)
{
    EXPECT_TRUE(PlayWave(Wave(window_test::SquareWave(441000, 12000)))); // ten seconds
    EXPECT_TRUE(platform::Sound::IsPlaying());
    const QString tag = PlayToTheEnd({{"1", 10, false}, {QString(), 0, true}});
    EXPECT_EQ(tag, QStringLiteral("$$STOPSOUND$$ANIMATIONEND"));
    EXPECT_FALSE(platform::Sound::IsPlaying());
    EXPECT_TRUE(StopSoundNow());
}
#endif

#ifdef HB_SOUND_NONE
TEST_F(WindowSound, WithoutADeviceSoundItemsAreSilentAndTheCourseStillEnds)
{
    EXPECT_FALSE(PlayWave(Wave(window_test::SquareWave(441, 12000))));
    EXPECT_FALSE(StopSoundNow());
    const QString tag = PlayToTheEnd({{"1", 10, false}, {QString(), 0, true}, {"2", 10, false},
                                      {Wave(window_test::SquareWave(441, 12000)), 0, true}});
    EXPECT_EQ(tag, QStringLiteral("$$ANIMATIONEND"));
    EXPECT_EQ(w->AnimatorLast(), 4);
}
#endif
