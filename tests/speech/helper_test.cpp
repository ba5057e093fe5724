// SPDX-License-Identifier: MIT
// eSpeak NG in our helper process: a helper that crashes, hangs or sends what no reader
// takes (its test-only switch, set by this program's environment) ends the utterance with
// the reason and the next one gets a new helper; the helper checks what it is given; long
// texts go in segments whose words point into the whole text, synthesised only a few
// seconds ahead of the audio. The sound plays by the clock (no driver).
#include "platform/events.h"
#include "platform/sound.h"
#include "speech/helperprocess.h"
#include "speech/protocol.h"
#include "speech/speaker.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <unistd.h>

#include <gtest/gtest.h>

using namespace speech;

namespace {

// What the speaker reported, in order.
struct Record {
    QStringList log;
    QStringList words;
    QStringList problems;
    QList<int> ended;
    QList<QMetaObject::Connection> links;

    explicit Record(const QString& text = QString())
    {
        Speaker& s = Speaker::Instance();
        links << QObject::connect(&s, &Speaker::Began, [this](int n) { log << QStringLiteral("Began %1").arg(n); });
        links << QObject::connect(&s, &Speaker::Word, [this, text](int, int start, int length) { words << text.mid(start, length); });
        links << QObject::connect(&s, &Speaker::Failed, [this](int n, const QString& problem) {
            log << QStringLiteral("Failed %1").arg(n);
            problems << problem;
        });
        links << QObject::connect(&s, &Speaker::Ended, [this](int n, bool stopped) {
            log << QStringLiteral("Ended %1%2").arg(n).arg(stopped ? " stopped" : "");
            ended << n;
        });
    }
    ~Record()
    {
        for (const auto& l : links)
            QObject::disconnect(l);
    }
    bool Ends(int number) const { return platform::WaitUntil([&] { return ended.contains(number); }, 30000); }
};

Utterance Say(const QString& text)
{
    Utterance u;
    u.number = Speaker::NextNumber();
    u.text = text;
    u.settings.voice = QStringLiteral("en");
    return u;
}

// True once the process is gone and collected (no zombie left behind).
bool Collected(long pid) { return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == -1 && errno == ESRCH; }

} // namespace

class SpeechHelper : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Engine::Instance().Start()) << Engine::Instance().Problem().toStdString(); }
    void TearDown() override
    {
        Speaker::Instance().Stop();
        Engine::Instance().SetHangLimitMs(5000);
    }
};

TEST_F(SpeechHelper, AFailingHelperEndsTheUtteranceWithTheReasonAndTheNextOneSpeaks)
{
    const struct {
        const char* text;
        const char* problem;
    } cases[] = {
        {"Say this, CrashOnPurpose, and more.", "ended unexpectedly \\(signal 6\\)"},
        {"Say this, HangOnPurpose, and more.", "stopped answering"},
        {"Say this, GarbleOnPurpose, and more.", "data the library does not take"},
    };
    Engine::Instance().SetHangLimitMs(1000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const long before = Engine::Instance().HelperPid();
        ASSERT_GT(before, 0);
        Record r;
        const Utterance bad = Say(QString::fromLatin1(c.text));
        Speaker::Instance().Say(bad);
        ASSERT_TRUE(r.Ends(bad.number));
        EXPECT_EQ(r.log, (QStringList{QStringLiteral("Began %1").arg(bad.number), QStringLiteral("Failed %1").arg(bad.number),
                                      QStringLiteral("Ended %1 stopped").arg(bad.number)}));
        ASSERT_EQ(r.problems.size(), 1);
        EXPECT_TRUE(r.problems[0].contains(QRegularExpression(QString::fromLatin1(c.problem)))) << r.problems[0].toStdString();
        EXPECT_TRUE(Collected(before));

        const QString text = QStringLiteral("Hello there.");
        Record next(text);
        const Utterance good = Say(text);
        Speaker::Instance().Say(good);
        ASSERT_TRUE(next.Ends(good.number));
        EXPECT_EQ(next.log.last(), QStringLiteral("Ended %1").arg(good.number));
        EXPECT_EQ(next.words, (QStringList{"Hello", "there"}));
        EXPECT_GT(Engine::Instance().HelperPid(), 0);
        EXPECT_NE(Engine::Instance().HelperPid(), before);
    }
}

TEST_F(SpeechHelper, StoppingWhileTheHelperHangsEndsAtOnceAndTheNextUtteranceSpeaks)
{
    // The watchdog is far off: the stop itself ends the helper that does not answer it.
    Engine::Instance().SetHangLimitMs(600000);
    Record r;
    const Utterance hung = Say(QStringLiteral("HangOnPurpose"));
    Speaker::Instance().Say(hung);
    ASSERT_TRUE(platform::WaitUntil([&] { return r.log.contains(QStringLiteral("Began %1").arg(hung.number)); }, 5000));
    Speaker::Instance().Stop();
    EXPECT_EQ(r.log.last(), QStringLiteral("Ended %1 stopped").arg(hung.number));
    const Utterance next = Say(QStringLiteral("Still here."));
    Speaker::Instance().Say(next);
    ASSERT_TRUE(r.Ends(next.number));
    EXPECT_EQ(r.log.last(), QStringLiteral("Ended %1").arg(next.number));
    EXPECT_FALSE(r.log.contains(QStringLiteral("Failed %1").arg(next.number)));
}

TEST_F(SpeechHelper, ALongTextIsSynthesisedOnlyAFewSecondsAheadOfTheAudio)
{
    // About a megabyte: hours of speech, of which only seconds exist at any time.
    const QString sentence = QStringLiteral("The quick brown fox jumps over the lazy dog. ");
    const QString text = sentence.repeated((1 << 20) / sentence.size());
    Record r(text);
    const long helper = Engine::Instance().HelperPid();
    const Utterance u = Say(text);
    Speaker::Instance().Say(u);
    // Synthesis runs ahead as far as it may, and no further.
    ASSERT_TRUE(platform::WaitUntil(
        [] { return platform::SoundStream::WrittenMs() - platform::SoundStream::PlayedMs() >= Speaker::kLookAheadMs - 500; }, 20000));
    // A frame of audio beyond the look-ahead at most (8192 samples at 22 kHz: 372 ms).
    double furthest = 0;
    for (int i = 0; i < 50; ++i) {
        furthest = std::max(furthest, platform::SoundStream::WrittenMs() - platform::SoundStream::PlayedMs());
        platform::ProcessEventsFor(20);
    }
    EXPECT_LE(furthest, Speaker::kLookAheadMs + 400);
    // The engine answers while it is busy with the text (every Speak asks it).
    EXPECT_TRUE(Engine::Instance().Start());
    ASSERT_TRUE(platform::WaitUntil([&] { return r.words.size() >= 4; }, 10000));
    EXPECT_EQ(r.words.mid(0, 4), (QStringList{"The", "quick", "brown", "fox"}));

    Speaker::Instance().Stop();
    EXPECT_EQ(r.log.last(), QStringLiteral("Ended %1 stopped").arg(u.number));
    // The helper was told to stop, not ended: the next utterance is said by the same one.
    const Utterance next = Say(QStringLiteral("Next."));
    Speaker::Instance().Say(next);
    ASSERT_TRUE(r.Ends(next.number));
    EXPECT_EQ(r.log.last(), QStringLiteral("Ended %1").arg(next.number));
    EXPECT_EQ(Engine::Instance().HelperPid(), helper);
}

TEST_F(SpeechHelper, WordsOfATextOfSeveralSegmentsPointIntoTheWholeText)
{
    // Three segments; no sentence ends, so they are cut after blanks.
    const QStringList vocabulary = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot"};
    QStringList words;
    while (words.join(QLatin1Char(' ')).size() < 9000)
        words << vocabulary[words.size() % vocabulary.size()];
    const QString text = words.join(QLatin1Char(' '));
    VoiceSettings fast;
    fast.voice = QStringLiteral("en");
    fast.rate = 450;
    QStringList said;
    int lastStart = -1, lastMs = -1;
    bool ordered = true;
    const Engine::Result result =
        Engine::Instance().Synthesize(text, fast, [&](const qint16*, int, const std::vector<EngineEvent>& events) {
            for (const EngineEvent& e : events) {
                ordered = ordered && e.audioMs >= lastMs;
                lastMs = e.audioMs;
                if (e.kind != EngineEvent::Word)
                    continue;
                ordered = ordered && e.start > lastStart;
                lastStart = e.start;
                said << text.mid(e.start, e.length);
            }
            return true;
        });
    EXPECT_EQ(result.outcome, Engine::Outcome::Said);
    EXPECT_TRUE(ordered);
    EXPECT_EQ(said, words);
}

TEST_F(SpeechHelper, ANameESpeakNGMustNotSeeIsSpokenWithTheDefaultVoice)
{
    VoiceSettings bad;
    bad.voice = QStringLiteral("en+") + QString(37, QLatin1Char('a'));
    int samples = 0;
    const Engine::Result result = Engine::Instance().Synthesize(QStringLiteral("Hello."), bad, [&](const qint16*, int count, const auto&) {
        samples += count;
        return true;
    });
    EXPECT_EQ(result.outcome, Engine::Outcome::Said);
    EXPECT_GT(samples, 0);
    EXPECT_FALSE(Engine::Instance().KnowsVoice(bad.voice));
    EXPECT_TRUE(Engine::Instance().KnowsVoice(QStringLiteral("en+f3")));
    EXPECT_FALSE(Engine::Instance().KnowsVoice(QStringLiteral("en+nosuchvariant")));
}

// The helper on its own, spoken to in the wire format: it checks what it is given itself.
TEST(SpeechHelperProcess, TheHelperRefusesBadNamesIgnoresLateStopsAndLeavesOnBrokenFrames)
{
    HelperProcess helper;
    HelperProcess::Greeting greeting;
    QString problem;
    ASSERT_TRUE(helper.Start(greeting, problem, 20000)) << problem.toStdString();
    EXPECT_GT(greeting.sampleRate, 0);
    EXPECT_TRUE(greeting.voices.contains(QStringLiteral("English (America)")));
    EXPECT_TRUE(greeting.keys.contains(QStringLiteral("en-us")));
    EXPECT_TRUE(greeting.keys.contains(QStringLiteral("+f3")));

    // Until the Done of `id`: the samples said, or -1 when the helper went or broke the format.
    const auto said = [&](std::uint32_t id) {
        int samples = 0;
        for (;;) {
            wire::Message m;
            if (helper.Next(m, 20000) != HelperProcess::Read::Frame || m.id != id)
                return -1;
            if (m.type == wire::Type::Done)
                return samples;
            samples += static_cast<int>(m.samples.size());
        }
    };
    std::string bytes;
    // Past the library's own check: the overrunning variant goes to the helper directly.
    wire::AppendSpeak(bytes, 1, 175, 50, 100, "en+" + std::string(37, 'a'), "Hi.");
    ASSERT_TRUE(helper.Send(bytes, 5000));
    EXPECT_GT(said(1), 0);

    bytes.clear();
    wire::AppendStop(bytes, 1); // too late: ignored
    wire::AppendSpeak(bytes, 2, 175, 50, 100, "en", "Hi.");
    ASSERT_TRUE(helper.Send(bytes, 5000));
    EXPECT_GT(said(2), 0);

    // A frame it cannot take: it leaves, with its own status.
    ASSERT_TRUE(helper.Send(std::string("\0\0\0\0\x63\0\0\0", 8), 5000));
    wire::Message m;
    EXPECT_EQ(helper.Next(m, 20000), HelperProcess::Read::Gone);
    EXPECT_EQ(helper.Kill(), QStringLiteral("status 2"));
}

// Whether a helper of this process runs (its program started, not yet greeted or greeted).
bool HelperRuns()
{
    const QByteArray self = QByteArray::number(::getpid());
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (name) state ppid ...
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (line.contains("(hbspeechd)") && fields.size() > 1 && fields[1] == self)
            return true;
    }
    return false;
}

// A host that ends its process while the helper is still starting (std::exit from a handler,
// or an application object that is never deleted): the speaker's worker is stopped before
// the engine it uses goes with the other statics, and the process ends normally.
TEST(SpeechAtExit, AProcessThatEndsWhileTheHelperStartsEndsNormally)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Engine::Instance();
            Speaker::Instance().Prepare();
            platform::WaitUntil(HelperRuns, 20000);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
