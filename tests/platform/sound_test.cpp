// SPDX-License-Identifier: MIT
#include "platform/events.h"
#include "platform/sound.h"
#include "tests/support/testing.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>

#include <cmath>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

using namespace platform;

namespace {

using testing_support::SquareWave;

#ifdef HB_SOUND_DISK
// The device changes on its own threads, which post no events: the loop is woken to look.
bool Becomes(const std::function<bool()>& condition, int timeoutMs = 5000)
{
    QTimer look;
    look.start(5);
    return WaitUntil(condition, timeoutMs);
}

bool StatusBecomes(Sound::DeviceState state)
{
    return Becomes([state] { return Sound::DeviceStatus() == state; });
}
#endif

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

namespace {

// A RIFF WAVE file of 16-bit mono PCM at `rate` holding `samples` of one level.
QByteArray LevelWave(int rate, int samples, qint16 level)
{
    QByteArray data(samples * 2, '\0');
    for (int i = 0; i < samples; ++i)
        qToLittleEndian<qint16>(level, data.data() + 2 * i);
    QByteArray w("RIFF");
    auto u32 = [&w](quint32 v) { char b[4]; qToLittleEndian(v, b); w.append(b, 4); };
    auto u16 = [&w](quint16 v) { char b[2]; qToLittleEndian(v, b); w.append(b, 2); };
    u32(36 + static_cast<quint32>(data.size()));
    w.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(static_cast<quint32>(rate));
    u32(static_cast<quint32>(rate) * 2);
    u16(2);
    u16(16);
    w.append("data");
    u32(static_cast<quint32>(data.size()));
    return w + data;
}

} // namespace

TEST_F(SoundTest, SoundsAtOtherRatesPlayToTheirLastSample)
{
    for (const int rate : {22050, 11025, 8000}) {
        SCOPED_TRACE(rate);
        ASSERT_TRUE(Sound::Play(LevelWave(rate, rate / 2, 6000))); // half a second
        WaitUntil([] { return !Sound::IsPlaying(); }, 3000);
        ProcessEventsFor(100);
        Sound::Shutdown();
        QFile f(output_);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray raw = f.readAll();
        int level = 0;
        for (qsizetype i = 0; i + 1 < raw.size(); i += 2)
            level += std::abs(qFromLittleEndian<qint16>(raw.constData() + i) - 6000) < 200;
        // Both channels of half a second at 44.1 kHz, give or take the resampler's edges.
        EXPECT_NEAR(level, 44100, 60);
    }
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

TEST_F(SoundTest, TheStreamPlaysBesideASoundAndItsPositionFollowsTheDevice)
{
    // The device takes its samples in real time here, so the two overlap for sure.
    Sound::Shutdown();
    qunsetenv("SDL_DISKAUDIODELAY");
    const int stream = SoundStream::Begin(22050); // opens the device, which starts the file anew
    const std::vector<qint16> level(22050 / 2, 5000); // half a second of a constant level
    SoundStream::Write(stream, level.data(), static_cast<int>(level.size()));
    SoundStream::Finish(stream);
    ASSERT_TRUE(SoundStream::OnDevice());
    EXPECT_NEAR(SoundStream::WrittenMs(), 500, 5);
    ASSERT_TRUE(Sound::Play(SquareWave(4410, 8000)));
    double last = 0;
    bool monotonic = true;
    WaitUntil([&] {
        const double now = SoundStream::PlayedMs();
        monotonic = monotonic && now >= last;
        last = now;
        return now >= SoundStream::WrittenMs();
    }, 3000);
    EXPECT_TRUE(monotonic);
    EXPECT_NEAR(SoundStream::PlayedMs(), 500, 5);
    EXPECT_GT(SoundStream::FirstSampleTakenNs(), 0);
    ProcessEventsFor(100);
    Sound::Shutdown(); // the driver's file is complete once closed
    qputenv("SDL_DISKAUDIODELAY", "0");

    QFile f(output_);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray raw = f.readAll();
    int mixed = 0, alone = 0;
    for (qsizetype i = 0; i + 1 < raw.size(); i += 2) {
        const int v = qFromLittleEndian<qint16>(raw.constData() + i);
        // the square wave's two levels over the stream's (the resampler's filter leaves the
        // stream's level a little lower)
        mixed += std::abs(v - 13000) <= 20 || std::abs(v + 3000) <= 20;
        alone += std::abs(v - 5000) <= 20;
    }
    EXPECT_GT(mixed, 4410);  // both channels through the sound's tenth of a second
    EXPECT_GT(alone, 30000); // and the stream on after it
}

TEST_F(SoundTest, StoppingTheStreamDropsWhatIsNotPlayedAndIgnoresItsWriter)
{
    Sound::Shutdown();
    qunsetenv("SDL_DISKAUDIODELAY");
    const int stream = SoundStream::Begin(22050);
    const std::vector<qint16> level(22050 * 2, 5000);
    SoundStream::Write(stream, level.data(), static_cast<int>(level.size()));
    ProcessEventsFor(100);
    SoundStream::Stop();
    const double atStop = SoundStream::PlayedMs();
    SoundStream::Write(stream, level.data(), static_cast<int>(level.size())); // too late
    ProcessEventsFor(200);
    EXPECT_LT(SoundStream::PlayedMs(), 1000);
    EXPECT_LE(SoundStream::WrittenMs(), atStop + 30); // at most the buffer being played
    EXPECT_GE(SoundStream::PlayedMs(), atStop);
    Sound::Shutdown();
    qputenv("SDL_DISKAUDIODELAY", "0");
}

// The device runs only while something plays: it pauses, then closes after silence, and
// the driver lets go of its file; the next sound opens it again.
TEST_F(SoundTest, TheDeviceRunsOnlyWhileSomethingPlaysAndClosesAfterSilence)
{
    Sound::Shutdown();
    qunsetenv("SDL_DISKAUDIODELAY"); // real time: the driver's file grows while the device runs
    Sound::SetIdleLimits(50, 400);
    EXPECT_EQ(Sound::DeviceStatus(), Sound::DeviceState::Closed);
    ASSERT_TRUE(Sound::Play(SquareWave(4410, 8000))); // a tenth of a second
    EXPECT_EQ(Sound::DeviceStatus(), Sound::DeviceState::Playing);
    ASSERT_TRUE(StatusBecomes(Sound::DeviceState::Paused));
    EXPECT_FALSE(Sound::IsPlaying());
    ASSERT_TRUE(StatusBecomes(Sound::DeviceState::Closed));
    const qint64 closedAt = QFile(output_).size();
    EXPECT_GE(closedAt, 4410 * 4); // the sound, in 16-bit stereo
    ProcessEventsFor(200);
    EXPECT_EQ(QFile(output_).size(), closedAt);
    // Stopping needs no device to be opened; a new sound opens one.
    EXPECT_TRUE(Sound::Stop());
    EXPECT_EQ(Sound::DeviceStatus(), Sound::DeviceState::Closed);
    ASSERT_TRUE(Sound::Play(SquareWave(44100, 8000)));
    EXPECT_EQ(Sound::DeviceStatus(), Sound::DeviceState::Playing);
    EXPECT_TRUE(Sound::IsPlaying());
    Sound::Shutdown();
    Sound::SetIdleLimits(250, 3000);
    qputenv("SDL_DISKAUDIODELAY", "0");
}

// A stream whose writer may still send samples pauses the device but does not close it,
// and the next samples play at once; finished, the device closes and the position stays.
TEST_F(SoundTest, AnUnfinishedStreamKeepsTheDeviceOpen)
{
    Sound::Shutdown();
    qunsetenv("SDL_DISKAUDIODELAY");
    Sound::SetIdleLimits(20, 100);
    const int stream = SoundStream::Begin(22050);
    const std::vector<qint16> level(2205, 5000); // 100 ms
    SoundStream::Write(stream, level.data(), static_cast<int>(level.size()));
    // All that reached the device has played (the resampler holds the last frames back
    // until the stream is finished).
    ASSERT_TRUE(StatusBecomes(Sound::DeviceState::Paused));
    ASSERT_TRUE(Becomes([] { return SoundStream::PlayedMs() >= SoundStream::WrittenMs(); }));
    EXPECT_GT(SoundStream::PlayedMs(), 50);
    ProcessEventsFor(400); // four times the time after which an idle device closes
    EXPECT_EQ(Sound::DeviceStatus(), Sound::DeviceState::Paused);
    SoundStream::Write(stream, level.data(), static_cast<int>(level.size()));
    EXPECT_EQ(Sound::DeviceStatus(), Sound::DeviceState::Playing);
    SoundStream::Finish(stream);
    ASSERT_TRUE(Becomes([] { return SoundStream::PlayedMs() >= SoundStream::WrittenMs(); }));
    ASSERT_TRUE(StatusBecomes(Sound::DeviceState::Closed));
    EXPECT_NEAR(SoundStream::PlayedMs(), 200, 1);
    EXPECT_NEAR(SoundStream::WrittenMs(), 200, 1);
    EXPECT_TRUE(SoundStream::OnDevice());
    Sound::Shutdown();
    Sound::SetIdleLimits(250, 3000);
    qputenv("SDL_DISKAUDIODELAY", "0");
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
    EXPECT_EQ(Sound::DeviceStatus(), Sound::DeviceState::Closed);
}

TEST_F(SoundTest, WithoutADeviceTheStreamPlaysByTheClock)
{
    const int stream = SoundStream::Begin(22050);
    EXPECT_FALSE(SoundStream::OnDevice());
    EXPECT_EQ(SoundStream::PlayedMs(), 0);
    const std::vector<qint16> level(22050 / 5, 5000); // 200 ms
    SoundStream::Write(stream, level.data(), static_cast<int>(level.size()));
    EXPECT_NEAR(SoundStream::WrittenMs(), 200, 1);
    EXPECT_LT(SoundStream::PlayedMs(), 200);
    ProcessEventsFor(100);
    const double midway = SoundStream::PlayedMs();
    EXPECT_GT(midway, 50);
    ASSERT_TRUE(WaitUntil([] { return SoundStream::PlayedMs() >= 200; }, 2000));
    EXPECT_EQ(SoundStream::PlayedMs(), SoundStream::WrittenMs()); // never beyond what was written
}
#endif
