// SPDX-License-Identifier: MIT
// The speaker end to end: eSpeak NG's samples through the sound output, words and mouth
// shapes when the device plays them, queueing and stopping.
#include "platform/events.h"
#include "platform/sound.h"
#include "speech/speaker.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace speech;

namespace {

// What the speaker reported, in order, with the played position at each mouth change.
struct Record {
    QStringList log;
    QStringList words; // the slices of the text that the word events point at
    QStringList mouths;
    QList<int> ended;
    QList<int> stoppedOnes;
    QList<QMetaObject::Connection> links;

    explicit Record(const QString& text = QString())
    {
        Speaker& s = Speaker::Instance();
        links << QObject::connect(&s, &Speaker::Began, [this](int n) { log << QStringLiteral("Began %1").arg(n); });
        links << QObject::connect(&s, &Speaker::Word, [this, text](int n, int start, int length) {
            log << QStringLiteral("Word %1").arg(n);
            words << text.mid(start, length);
        });
        links << QObject::connect(&s, &Speaker::MouthChanged, [this](Viseme v) { mouths << VisemeName(v); });
        links << QObject::connect(&s, &Speaker::Ended, [this](int n, bool stopped) {
            log << QStringLiteral("Ended %1%2").arg(n).arg(stopped ? " stopped" : "");
            ended << n;
            if (stopped)
                stoppedOnes << n;
        });
    }
    ~Record()
    {
        for (const auto& l : links)
            QObject::disconnect(l);
    }
};

Utterance Say(const QString& text, const void* owner = nullptr)
{
    Utterance u;
    u.number = Speaker::NextNumber();
    u.text = text;
    u.settings.voice = QStringLiteral("en");
    u.owner = owner;
    return u;
}

} // namespace

class SpeakerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new QTemporaryDir;
        output_ = dir_->filePath(QStringLiteral("played.raw"));
        qputenv("SDL_DISKAUDIOFILE", output_.toLocal8Bit());
    }
    static void TearDownTestSuite()
    {
        platform::Sound::Shutdown();
        delete dir_;
    }
    void SetUp() override { ASSERT_TRUE(Engine::Instance().Start()) << Engine::Instance().Problem().toStdString(); }
    void TearDown() override { Speaker::Instance().Stop(); }

    static bool Ends(const Record& r, int number) { return platform::WaitUntil([&] { return r.ended.contains(number); }, 20000); }

    static inline QTemporaryDir* dir_ = nullptr;
    static inline QString output_;
};

TEST_F(SpeakerTest, WordsArriveInOrderAtTheirPlaceInTheText)
{
    const struct {
        QString text;
        QStringList words;
    } cases[] = {
        {QStringLiteral("Hello brave new world"), {"Hello", "brave", "new", "world"}},
        // Positions are QString positions: characters beyond the 16-bit range count twice.
        {QString::fromUtf8("Gr\xC3\xBC\xC3\x9F" "e \xF0\x9D\x84\x9E from K\xC3\xB6ln, my friend"),
         {QString::fromUtf8("Gr\xC3\xBC\xC3\x9F" "e"), QString::fromUtf8("\xF0\x9D\x84\x9E"), "from",
          QString::fromUtf8("K\xC3\xB6ln"), "my", "friend"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        Record r(c.text);
        const Utterance u = Say(c.text);
        Speaker::Instance().Say(u);
        ASSERT_TRUE(Ends(r, u.number));
        // Words the engine does not read (a symbol it has no name for) may be left out.
        QStringList expected = c.words;
        if (r.words.size() < expected.size())
            expected.removeAll(QString::fromUtf8("\xF0\x9D\x84\x9E"));
        EXPECT_EQ(r.words, expected);
        EXPECT_EQ(r.log.first(), QStringLiteral("Began %1").arg(u.number));
        EXPECT_EQ(r.log.last(), QStringLiteral("Ended %1").arg(u.number));
    }
}

TEST_F(SpeakerTest, MouthShapesFollowThePhonemes)
{
    // Recorded once for this sentence with eSpeak NG's English voice at 175 words a minute.
    const QString text = QStringLiteral("Bob will fetch a blue boat.");
    Record r(text);
    const Utterance u = Say(text);
    Speaker::Instance().Say(u);
    ASSERT_TRUE(Ends(r, u.number));
    EXPECT_EQ(r.mouths.join(QLatin1Char(' ')), QStringLiteral("MBP O MBP U E L FV E Etc AI MBP L U MBP O Etc Rest"));
    EXPECT_EQ(Speaker::Instance().Mouth(), Viseme::Rest);
}

TEST_F(SpeakerTest, QueuedUtterancesFollowEachOtherAndStopTakesOnlyTheOwners)
{
    int mine = 0, theirs = 0;
    Record r;
    const Utterance first = Say(QStringLiteral("One."), &mine);
    const Utterance second = Say(QStringLiteral("Two."), &theirs);
    const Utterance third = Say(QStringLiteral("Three."), &mine);
    Speaker::Instance().Say(first);
    Speaker::Instance().Say(second);
    Speaker::Instance().Say(third);
    EXPECT_TRUE(Speaker::Instance().IsQueuedOrSpeaking(third.number));
    ASSERT_TRUE(Ends(r, first.number));
    // The first has ended; the second speaks; stopping "mine" drops only the third.
    ASSERT_TRUE(platform::WaitUntil([&] { return Speaker::Instance().Current() == second.number; }, 5000));
    Speaker::Instance().Stop(&mine);
    EXPECT_EQ(r.stoppedOnes, QList<int>{third.number});
    ASSERT_TRUE(Ends(r, second.number));
    r.log.removeIf([](const QString& s) { return s.startsWith(QLatin1String("Word")); });
    EXPECT_EQ(r.log, (QStringList{QStringLiteral("Began %1").arg(first.number), QStringLiteral("Ended %1").arg(first.number),
                                  QStringLiteral("Began %1").arg(second.number),
                                  QStringLiteral("Ended %1 stopped").arg(third.number),
                                  QStringLiteral("Ended %1").arg(second.number)}));
}

TEST_F(SpeakerTest, AnEmptyTextBeginsAndEnds)
{
    Record r;
    const Utterance u = Say(QString());
    Speaker::Instance().Say(u);
    ASSERT_TRUE(Ends(r, u.number));
    EXPECT_EQ(r.log, (QStringList{QStringLiteral("Began %1").arg(u.number), QStringLiteral("Ended %1").arg(u.number)}));
}

TEST_F(SpeakerTest, TheUtteranceLastsAsLongAsItsAudio)
{
    // With a device or without one: the end comes when the audio has played, not when it
    // has been synthesised (which is many times faster).
    Record r;
    const Utterance u = Say(QStringLiteral("This sentence takes a good second to say."));
    QElapsedTimer clock;
    clock.start();
    Speaker::Instance().Say(u);
    ASSERT_TRUE(Ends(r, u.number));
    const double audioMs = platform::SoundStream::WrittenMs();
    EXPECT_GT(audioMs, 1000);
    EXPECT_GE(clock.elapsed(), audioMs * 0.9);
}

#ifdef HB_SOUND_DISK
namespace {

// 16-bit samples of the disk driver's file from byte `from` on.
QVector<qint16> Samples(const QString& file, qint64 from = 0)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(from))
        return {};
    const QByteArray raw = f.readAll();
    QVector<qint16> out(raw.size() / 2);
    for (qsizetype i = 0; i < out.size(); ++i)
        out[i] = qFromLittleEndian<qint16>(raw.constData() + 2 * i);
    return out;
}

} // namespace

TEST_F(SpeakerTest, ASentenceBecomesAudibleSamplesOfAPlausibleLength)
{
    const qint64 before = QFile(output_).size();
    Record r;
    const Utterance u = Say(QStringLiteral("The quick brown fox jumps over the lazy dog."));
    Speaker::Instance().Say(u);
    ASSERT_TRUE(Ends(r, u.number));
    ASSERT_TRUE(platform::SoundStream::OnDevice());
    // Nine words at 175 a minute: about three seconds.
    const double ms = platform::SoundStream::WrittenMs();
    EXPECT_GT(ms, 1500);
    EXPECT_LT(ms, 6000);
    const QVector<qint16> played = Samples(output_, before);
    const auto loud = std::count_if(played.begin(), played.end(), [](qint16 s) { return std::abs(s) > 1000; });
    // Stereo at 44.1 kHz: well over half a second of voice.
    EXPECT_GT(loud, 44100);
}

TEST_F(SpeakerTest, StopEndsAudioAndEventsAtOnce)
{
    const QString text = QStringLiteral("This is a long sentence that will not be finished, because it is stopped early on.");
    Record r(text);
    const Utterance u = Say(text);
    Speaker::Instance().Say(u);
    ASSERT_TRUE(platform::WaitUntil([&] { return r.words.size() >= 2; }, 10000));
    Speaker::Instance().Stop();
    EXPECT_EQ(r.log.last(), QStringLiteral("Ended %1 stopped").arg(u.number));
    EXPECT_EQ(Speaker::Instance().Mouth(), Viseme::Rest);
    const qint64 atStop = QFile(output_).size();
    const int events = r.log.size() + r.mouths.size();
    platform::ProcessEventsFor(600);
    EXPECT_EQ(r.log.size() + r.mouths.size(), events);
    // The device may have taken two more buffers (1024 stereo frames each) before the stop.
    const QVector<qint16> after = Samples(output_, atStop + 2 * 4096);
    ASSERT_GT(after.size(), 0);
    EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](qint16 s) { return s == 0; }));
}
#endif

#ifdef HB_SOUND_NONE
TEST_F(SpeakerTest, WithoutADeviceTheClockPlaysTheStream)
{
    EXPECT_EQ(platform::Sound::DeviceCount(), 0);
    Record r;
    Speaker::Instance().Say(Say(QStringLiteral("Quiet.")));
    EXPECT_FALSE(platform::SoundStream::OnDevice());
}
#endif
