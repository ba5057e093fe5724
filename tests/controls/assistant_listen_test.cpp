// SPDX-License-Identifier: MIT
// The assistant listens: commands and their errors, and utterances synthesised here with
// eSpeak NG (several voices and rates) fed to the listening helper through SDL's disk
// capture driver (this program's environment points it at one file, rewritten per case).
// Skipped, never passed, when the helper or its English model is missing.
#include "assistant_support.h"

#include "controls/assistant/listening.h"
#include "speech/listenwire.h"
#include "speech/recognizer.h"
#include "tests/support/spoken.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <unistd.h>

using namespace assistant_test;
using namespace VelmoraHintbox;

namespace {

// This returns the number of an Error thrown by call, or 0 when nothing is thrown. Other exception
// types pass through.
int ErrorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const Error& e) {
        return e.number();
    }
    return 0;
}

using spoken::kRate;
using spoken::kVoices;
using spoken::Voice;

// This writes a 44-byte RIFF header for mono 16-bit PCM at kRate: byte rate kRate * 2, block align
// 2, chunk size 36 plus the data length. The samples follow as they lie in memory.
void WriteWav(const QString& path, const std::vector<short>& samples)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const auto put32 = [&](quint32 v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    const auto put16 = [&](quint16 v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    const quint32 bytes = static_cast<quint32>(samples.size() * 2);
    f.write("RIFF");
    put32(36 + bytes);
    f.write("WAVEfmt ");
    put32(16);
    put16(1);
    put16(1);
    put32(kRate);
    put32(kRate * 2);
    put16(2);
    put16(16);
    f.write("data");
    put32(bytes);
    f.write(reinterpret_cast<const char*>(samples.data()), bytes);
}

// The file the disk driver reads, from this program's environment.
QString CaptureFile() { return QString::fromLocal8Bit(qgetenv("SDL_DISKAUDIOFILEIN")); }

// Utterances with pauses between them, as the WAV file of the case (kept beside the build
// for a listen) and the raw samples the disk driver reads.
void Feed(const std::vector<std::string>& texts, const Voice& voice, const QString& name)
{
    // The same samples go both to a .wav file beside the capture file and, as raw data, into the
    // capture file itself.
    const std::vector<short> audio = spoken::Utterances(texts, voice);
    WriteWav(QFileInfo(CaptureFile()).dir().filePath(name + QStringLiteral(".wav")), audio);
    QFile raw(CaptureFile());
    // Truncating replaces the previous case's audio rather than appending to it.
    ASSERT_TRUE(raw.open(QIODevice::WriteOnly | QIODevice::Truncate));
    raw.write(reinterpret_cast<const char*>(audio.data()), static_cast<qint64>(audio.size() * 2));
}

// Whether process `pid` holds the capture file open.
bool HoldsCaptureFile(long pid)
{
    // Each entry in /proc/<pid>/fd is a symlink to an open file; the capture file is matched by
    // its canonical path.
    const QString target = QFileInfo(CaptureFile()).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
        if (fd.symLinkTarget() == target)
            return true;
    return false;
}

long HelperPid() { return spoken::ListenHelperPid(); }

struct ListenLog {
    QStringList events;
    void Attach(HelpAssistent* a)
    {
        QObject::connect(a, &HelpAssistent::ListenBegin, [this] { events << QStringLiteral("Begin"); });
        // End events carry the heard text after "End ", so an End with nothing heard is logged as
        // "End ".
        QObject::connect(a, &HelpAssistent::ListenEnd, [this](const QString& h) { events << QStringLiteral("End ") + h; });
        QObject::connect(a, &HelpAssistent::Command, [this](const QString& name, const QString&, int confidence) {
            events << QStringLiteral("Command ") + name;
            // Every Command must carry a confidence from 1 to 100.
            EXPECT_GE(confidence, 1);
            EXPECT_LE(confidence, 100);
        });
        QObject::connect(a, &HelpAssistent::ListenError,
                         [this](int n, const QString&) { events << QStringLiteral("Error %1").arg(n); });
    }
    // The prefix is anchored at the start but not escaped, so it should be plain text.
    QStringList Only(const QString& prefix) const { return events.filter(QRegularExpression(QLatin1Char('^') + prefix)); }
};

const struct {
    const char* name;
    const char* caption;
    const char* phrases;
} kCommands[] = {
    {"menu", "Open the menu", "open the menu"},
    {"joke", "Tell me a joke", "tell me a joke"},
    {"left", "Walk left", "walk left"},
    {"right", "Walk right", "walk right"},
    {"quiet", "Be quiet", "be quiet|hush"},
};

class AssistantListen : public HostFixture {
public:
    void SetUp() override
    {
        HostFixture::SetUp();
        // The log is connected before any test body runs, so a ListenBegin raised synchronously is
        // caught.
        listen.Attach(a);
    }
    void TearDown() override
    {
        // The fixture deletes the control itself before the base teardown runs.
        delete a;
        HostFixture::TearDown();
    }
    // Skips the case when listening cannot run here.
    bool Available()
    {
        QString problem;
        // An empty location means the helper was not found; the problem text becomes the skip
        // reason.
        if (speech::Recognizer::Location(&problem).isEmpty()) {
            reason = problem;
            return false;
        }
        if (!speech::Recognizer::Languages().contains(QStringLiteral("en-us"))) {
            reason = QStringLiteral("no English model of pocketsphinx is installed");
            return false;
        }
        return true;
    }
    void AddAll()
    {
        for (const auto& c : kCommands)
            a->AddCommand(QString::fromLatin1(c.name), QString::fromLatin1(c.caption), QString::fromLatin1(c.phrases));
    }
    // Listens until `ends` utterances have ended, then stops.
    void ListenFor(int ends)
    {
        // This waits up to 60 s for the End events. EXPECT rather than ASSERT makes sure listening
        // is still switched off on a timeout.
        a->setListen(true);
        EXPECT_TRUE(QTest::qWaitFor([&] { return listen.Only(QStringLiteral("End")).size() >= ends; }, 60000));
        a->setListen(false);
    }

    ListenLog listen;
    QString reason;
};

} // namespace

// GTEST_SKIP returns from the enclosing function, so the macro has to be used directly in a test
// body.
#define SKIP_UNLESS_AVAILABLE()                                                                                       \
    if (!Available())                                                                                                  \
    GTEST_SKIP() << reason.toStdString()

// ---- commands and settings (no helper needed) -----------------------------------------------------

TEST_F(AssistantListen, CommandsAreValidatedAndListedInOrder)
{
    const struct {
        const char* name;
        const char* phrases;
        int error;
    } cases[] = {
        {"a", "walk left", 0},
        {"b", "Walk, LEFT!|go left|don't stop", 0},
        {"", "walk left", 2105},
        {"c", "", 2105},
        {"c", "walk||left", 2105},
        {"c", "gehe nach l\xc3\xa4nks", 2105},
        {"c", "<c0> = x;", 2105},
        {"c", "one two three four five six seven eight nine ten eleven twelve thirteen", 2105},
    };
    // Punctuation and capitals are accepted. An empty name, an empty phrase, an empty alternative
    // between '|', a non-ASCII word, markup characters and a thirteen-word phrase are all refused
    // with 2105.
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf([&] { a->AddCommand(QString::fromUtf8(c.name), {}, QString::fromUtf8(c.phrases)); }), c.error)
            << c.phrases;
    // Re-adding "a" replaces its phrases but keeps it before "b" in Commands().
    a->AddCommand(QStringLiteral("a"), {}, QStringLiteral("stroll left")); // replaces, keeps its place
    EXPECT_EQ(a->Commands(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_TRUE(a->RemoveCommand(QStringLiteral("a")));
    EXPECT_FALSE(a->RemoveCommand(QStringLiteral("a")));
    EXPECT_EQ(a->Commands(), QStringList{QStringLiteral("b")});
}

TEST_F(AssistantListen, UnknownLanguagesAreRefused)
{
    // A path-like name, an empty string and an option-like name are all refused with 2101. The
    // language stays en-us, and listening does not start.
    for (const char* l : {"xx-yy", "../en-us", "en-us/en-us", "", "-v"})
        EXPECT_EQ(ErrorOf([&] { a->setListenLanguage(QString::fromLatin1(l)); }), 2101) << l;
    EXPECT_EQ(a->ListenLanguage(), QStringLiteral("en-us"));
    EXPECT_FALSE(a->Listen());
}

// ---- listening through the helper ----------------------------------------------------------------

TEST_F(AssistantListen, EachCommandIsRecognisedWithItsNameInSeveralVoices)
{
    SKIP_UNLESS_AVAILABLE();
    AddAll();
    for (const Voice& voice : kVoices) {
        SCOPED_TRACE(voice.name);
        listen.events.clear();
        Feed({"walk left", "tell me a joke", "open the menu", "be quiet", "walk right"}, voice,
             QStringLiteral("commands-") + QString::fromLatin1(voice.name));
        // There are five utterances, so the wait is for five End events. Commands must then arrive
        // in the order spoken.
        ListenFor(5);
        EXPECT_EQ(listen.Only(QStringLiteral("Command")),
                  (QStringList{QStringLiteral("Command left"), QStringLiteral("Command joke"), QStringLiteral("Command menu"),
                               QStringLiteral("Command quiet"), QStringLiteral("Command right")}))
            << listen.events.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(listen.events.value(0), QStringLiteral("Begin"));
    }
}

TEST_F(AssistantListen, SpeechOutsideTheCommandsRaisesNoCommand)
{
    SKIP_UNLESS_AVAILABLE();
    AddAll();
    Feed({"the weather is nice today", "I like cheese", "please close the window"}, kVoices[0], QStringLiteral("outside"));
    ListenFor(3);
    EXPECT_TRUE(listen.Only(QStringLiteral("Command")).isEmpty()) << listen.events.join(QLatin1Char(',')).toStdString();
}

TEST_F(AssistantListen, TheDeviceIsOpenOnlyWhileListening)
{
    SKIP_UNLESS_AVAILABLE();
    AddAll();
    Feed({"walk left"}, kVoices[0], QStringLiteral("device"));
    // HelperPid is 0 when no helper is running: adding commands does not start one.
    EXPECT_EQ(HelperPid(), 0) << "commands alone start nothing";
    a->setListen(true);
    ASSERT_TRUE(a->Listen());
    // ListenBegin is raised before setListen returns, because it is checked immediately.
    EXPECT_EQ(listen.events.value(0), QStringLiteral("Begin"));
    const long pid = HelperPid();
    ASSERT_NE(pid, 0);
    EXPECT_TRUE(HoldsCaptureFile(pid));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !listen.Only(QStringLiteral("Command")).isEmpty(); }, 30000));
    a->setListen(false);
    EXPECT_FALSE(a->Listen());
    // Stopping closes the capture file within 10 s while the helper process keeps running.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !HoldsCaptureFile(pid); }, 10000));
    EXPECT_EQ(HelperPid(), pid) << "the helper stays for the next Listen";
}

TEST_F(AssistantListen, AKilledHelperRaisesAnErrorAndTheNextListenWorks)
{
    SKIP_UNLESS_AVAILABLE();
    AddAll();
    Feed({"walk left"}, kVoices[0], QStringLiteral("killed"));
    a->setListen(true);
    const long pid = HelperPid();
    ASSERT_NE(pid, 0);
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    ASSERT_TRUE(QTest::qWaitFor([&] { return listen.events.contains(QStringLiteral("Error 2104")); }, 10000));
    EXPECT_FALSE(a->Listen());
    EXPECT_EQ(listen.events.last(), QStringLiteral("End "));
    listen.events.clear();
    a->setListen(true);
    EXPECT_EQ(listen.events.value(0), QStringLiteral("Begin"));
    // The next setListen starts a new helper, which hears the command again.
    EXPECT_NE(HelperPid(), pid);
    EXPECT_TRUE(QTest::qWaitFor([&] { return listen.events.contains(QStringLiteral("Command left")); }, 30000))
        << listen.events.join(QLatin1Char(',')).toStdString();
    a->setListen(false);
}

TEST_F(AssistantListen, NoCaptureDeviceIsAnErrorNotACrash)
{
    SKIP_UNLESS_AVAILABLE();
    AddAll();
    const QByteArray driver = qgetenv("SDL_AUDIODRIVER");
    // The helper takes the environment it starts with.
    qputenv("SDL_AUDIODRIVER", "no-such-driver");
    EXPECT_EQ(ErrorOf([&] { a->setListen(true); }), 2102);
    qputenv("SDL_AUDIODRIVER", driver);
    EXPECT_FALSE(a->Listen());
    EXPECT_TRUE(listen.events.isEmpty());
}

// The host may delete the control from each of the new events; the helper goes with it.
TEST_F(AssistantListen, TheHostMayDeleteTheControlFromEveryEvent)
{
    SKIP_UNLESS_AVAILABLE();
    Feed({"walk left"}, kVoices[0], QStringLiteral("hostile"));
    for (const char* event : {"Begin", "End", "Command", "Error"}) {
        SCOPED_TRACE(event);
        QPointer<HelpAssistent> victim = new HelpAssistent(host.get());
        victim->AddCommand(QStringLiteral("left"), {}, QStringLiteral("walk left"));
        // The lambda captures the QPointer, so it deletes the control while the signal that
        // triggered it is being emitted.
        const auto kill = [victim] { delete victim.data(); };
        const QString e = QString::fromLatin1(event);
        if (e == QLatin1String("Begin"))
            QObject::connect(victim, &HelpAssistent::ListenBegin, kill);
        else if (e == QLatin1String("End"))
            QObject::connect(victim, &HelpAssistent::ListenEnd, kill);
        else if (e == QLatin1String("Command"))
            QObject::connect(victim, &HelpAssistent::Command, kill);
        else
            QObject::connect(victim, &HelpAssistent::ListenError, kill);
        victim->setListen(true);
        // For the Error case, the helper is killed only if the control survived setListen.
        if (e == QLatin1String("Error") && victim)
            ::kill(static_cast<pid_t>(HelperPid()), SIGKILL);
        EXPECT_TRUE(QTest::qWaitFor([&] { return victim.isNull(); }, 30000));
        // Deleting the control must also stop the helper, which is seen as HelperPid returning to
        // 0.
        EXPECT_TRUE(QTest::qWaitFor([&] { return HelperPid() == 0; }, 10000));
    }
}

TEST_F(AssistantListen, RemovingACommandWhileListening)
{
    SKIP_UNLESS_AVAILABLE();
    AddAll();
    Feed({"tell me a joke", "walk right"}, kVoices[0], QStringLiteral("remove"));
    a->setListen(true);
    // "joke" is removed after listening starts, so the spoken "tell me a joke" raises no Command
    // and only "Command right" is expected.
    ASSERT_TRUE(a->RemoveCommand(QStringLiteral("joke")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return listen.Only(QStringLiteral("End")).size() >= 2; }, 30000));
    a->setListen(false);
    EXPECT_EQ(listen.Only(QStringLiteral("Command")), QStringList{QStringLiteral("Command right")})
        << listen.events.join(QLatin1Char(',')).toStdString();
}
