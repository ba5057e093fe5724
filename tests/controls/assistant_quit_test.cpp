// SPDX-License-Identifier: MIT
// A host program quits while its assistant is shown, while a message waits for its answer
// and while the assistant speaks, by QApplication::quit() or by closing its last window:
// the program ends, with exit code 0, after the message call has returned.
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <gtest/gtest.h>

namespace {

// Only a program that never ends waits this long.
constexpr int kPatienceMs = 120000;
constexpr int kSkip = 77;

struct Ended {
    bool finished = false;
    int exitCode = -1;
    QString output;
};

Ended RunHost(const QString& scenario)
{
    QProcess host;
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start(QStringLiteral(HB_QUIT_HOST), {scenario});
    Ended e;
    e.finished = host.waitForStarted() && host.waitForFinished(kPatienceMs);
    if (!e.finished) {
        host.kill();
        host.waitForFinished();
    }
    e.exitCode = host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1;
    e.output = QString::fromLocal8Bit(host.readAll());
    return e;
}

} // namespace

TEST(AssistantQuit, TheHostProgramEndsWhateverTheAssistantDoes)
{
    const struct {
        const char* scenario;
        QStringList said; // in this order
    } cases[] = {
        {"shown", {"the close guard holds", "the event loop ended with 0"}},
        {"message", {"the message returned", "the event loop ended with 0"}},
        {"last-window", {"the close guard holds", "the event loop ended with 0"}},
        {"last-window-message", {"the message returned", "the event loop ended with 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        const Ended e = RunHost(QString::fromLatin1(c.scenario));
        EXPECT_TRUE(e.finished) << "the program did not end";
        EXPECT_EQ(e.exitCode, 0) << e.output.toStdString();
        qsizetype from = 0;
        for (const QString& line : c.said) {
            const qsizetype at = e.output.indexOf(line, from);
            EXPECT_GE(at, 0) << "missing: " << line.toStdString() << "\n" << e.output.toStdString();
            if (at >= 0)
                from = at + line.size();
        }
    }
}

TEST(AssistantQuit, TheHostProgramEndsWhileTheAssistantSpeaks)
{
    const Ended e = RunHost(QStringLiteral("speech"));
    if (e.exitCode == kSkip)
        GTEST_SKIP() << e.output.toStdString();
    EXPECT_TRUE(e.finished) << "the program did not end";
    EXPECT_EQ(e.exitCode, 0) << e.output.toStdString();
    EXPECT_TRUE(e.output.contains(QStringLiteral("speaking"))) << e.output.toStdString();
    EXPECT_TRUE(e.output.contains(QStringLiteral("the event loop ended with 0"))) << e.output.toStdString();
}
