// SPDX-License-Identifier: MIT
#include "platform/events.h"
#include "platform/sound.h"
#include "tests/support/testing.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>

#include <gtest/gtest.h>

using namespace platform;

namespace {

using testing_support::SquareWave;

} // namespace

class SoundTest : public ::testing::Test {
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
        Sound::Shutdown();
        delete dir_;
    }
    static inline QTemporaryDir* dir_ = nullptr;
    static inline QString output_;
};

#ifdef HB_SOUND_DISK
TEST_F(SoundTest, PlayedSamplesReachTheDevice)
{
    ASSERT_GE(Sound::DeviceCount(), 1);
    ASSERT_TRUE(Sound::Play(SquareWave(4410, 12000)));
    WaitUntil([] { return !Sound::IsPlaying(); }, 3000);
    ProcessEventsFor(100);
    Sound::Shutdown();

    QFile f(output_);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray raw = f.readAll();
    // The device format is 16-bit stereo: find the wave's level among the written samples.
    int loud = 0;
    for (qsizetype i = 0; i + 1 < raw.size(); i += 2)
        loud += std::abs(qFromLittleEndian<qint16>(raw.constData() + i)) > 10000;
    EXPECT_GT(loud, 4410); // both channels of most samples
}

TEST_F(SoundTest, ANewSoundReplacesTheOneThatPlaysAndStopEndsIt)
{
    ASSERT_TRUE(Sound::Play(SquareWave(44100 * 5, 8000)));
    ASSERT_TRUE(Sound::Play(SquareWave(100, 8000)));
    WaitUntil([] { return !Sound::IsPlaying(); }, 2000);
    EXPECT_FALSE(Sound::IsPlaying()); // the five seconds were dropped
    ASSERT_TRUE(Sound::Play(SquareWave(44100 * 5, 8000)));
    EXPECT_TRUE(Sound::IsPlaying());
    EXPECT_TRUE(Sound::Stop());
    EXPECT_FALSE(Sound::IsPlaying());
}

TEST_F(SoundTest, BytesThatAreNoWaveFilePlayNothing)
{
    EXPECT_FALSE(Sound::Play(QByteArray("0")));
    EXPECT_FALSE(Sound::Play(QByteArray()));
    QByteArray truncated = SquareWave(1000, 100);
    truncated.truncate(30);
    EXPECT_FALSE(Sound::Play(truncated));
    EXPECT_FALSE(Sound::IsPlaying());
}

#endif

#ifdef HB_SOUND_NONE
TEST_F(SoundTest, WithoutADriverThereIsNoDeviceAndNothingFails)
{
    EXPECT_EQ(Sound::DeviceCount(), 0);
    EXPECT_FALSE(Sound::Play(SquareWave(100, 100)));
    EXPECT_FALSE(Sound::Stop());
    EXPECT_FALSE(Sound::IsPlaying());
}
#endif
