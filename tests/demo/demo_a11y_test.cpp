// SPDX-License-Identifier: MIT
// hbdemo as a screen-reader user meets it: the shipped program on a real X server, its
// accessibility on a private AT-SPI bus, read and operated by an AT-SPI client (pyatspi)
// alone. What the program then shows is read from its test hook (HBDEMO_INSPECT).
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include "tests/support/desktop.h"

#include <cstdio>
#include <functional>

extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

QString g_missing;
testing_support::VirtualDesktop* g_desktop = nullptr; // lives in main()
QString g_shots;
const QString kPython = QStringLiteral(HB_DEBIAN_PYTHON);

bool Eventually(const std::function<bool()>& done, int timeoutMs = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QThread::msleep(50);
    }
    return true;
}

// The program, started with its accessibility on, and its state as its test hook writes it.
class DemoRun {
public:
    DemoRun()
    {
        statePath_ = dir_.filePath("state.json");
        QProcessEnvironment env = g_desktop->Environment();
        env.insert("HBDEMO_INSPECT", statePath_);
        env.insert("SDL_AUDIODRIVER", "dummy");
        env.insert("QT_QPA_PLATFORM", "xcb");
        // English, whatever this machine speaks: the names below are the English ones.
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
            env.remove(QString::fromLatin1(name));
        env.insert("LANG", QStringLiteral("C"));
        if (!env.contains("ASAN_OPTIONS"))
            env.insert("ASAN_OPTIONS", "detect_leaks=0");
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QStringLiteral(HB_DEMO_PROGRAM), {});
        process.waitForStarted(5000);
    }
    ~DemoRun()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    QJsonObject Window(const QString& name) const
    {
        QFile file(statePath_);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        for (const QJsonValue& w : QJsonDocument::fromJson(file.readAll()).object().value("windows").toArray())
            if (w.toObject().value("name").toString() == name)
                return w.toObject();
        return {};
    }
    QString Text(const QString& window, const QString& control) const
    {
        for (const QJsonValue& c : Window(window).value("controls").toArray())
            if (c.toObject().value("name").toString() == control)
                return c.toObject().value("text").toString();
        return {};
    }
    bool WaitText(const QString& window, const QString& control, const QString& text) const
    {
        return Eventually([&] { return Text(window, control) == text; });
    }

    QProcess process;

private:
    QTemporaryDir dir_;
    QString statePath_;
};

// The AT-SPI client, asked one command at a time.
class ScreenReader {
public:
    ScreenReader()
    {
        client_.setProcessEnvironment(g_desktop->Environment());
        client_.setProcessChannelMode(QProcess::MergedChannels);
        client_.start(kPython, {QStringLiteral(HB_ATSPI_DEMO_CLIENT), QStringLiteral("hbdemo")});
        client_.waitForStarted(5000);
    }
    ~ScreenReader()
    {
        client_.write("quit\n");
        client_.closeWriteChannel();
        if (!client_.waitForFinished(5000))
            client_.kill();
    }

    // The answer's lines, the last one "ok ..." or "fail ...".
    QStringList Ask(const QStringList& command)
    {
        client_.write((command.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8());
        QStringList lines;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 90000) {
            while (client_.canReadLine())
                lines << QString::fromUtf8(client_.readLine()).trimmed();
            if (!lines.isEmpty() && (lines.last().startsWith("ok") || lines.last().startsWith("fail")))
                return lines;
            if (client_.state() == QProcess::NotRunning && !client_.canReadLine())
                break;
            client_.waitForReadyRead(500);
        }
        lines << QStringLiteral("fail no answer to ") + command.join(' ');
        return lines;
    }
    // True when the command succeeded; its answer goes to `said`.
    bool Do(const QStringList& command, QStringList* said = nullptr)
    {
        const QStringList answer = Ask(command);
        if (said)
            *said = answer;
        std::printf("%s -> %s\n", qPrintable(command.join(' ')), qPrintable(answer.join(" | ")));
        return answer.last().startsWith("ok");
    }

private:
    QProcess client_;
};

void Shot(const QString& name)
{
    if (!QStandardPaths::findExecutable("import").isEmpty()) {
        QProcess p;
        p.setProcessEnvironment(g_desktop->Environment());
        p.start("import", {"-window", "root", g_shots + QLatin1Char('/') + name + QStringLiteral(".png")});
        p.waitForFinished(10000);
    }
}

} // namespace

TEST(DemoScreenReader, EveryControlIsNamedAndOperableWithoutAMouse)
{
    if (!g_missing.isEmpty())
        GTEST_SKIP() << "needs " << g_missing.toStdString()
                     << " (Debian packages xvfb, openbox, at-spi2-core, python3-pyatspi, dbus-daemon)";
    DemoRun demo;
    ASSERT_TRUE(demo.WaitText("Form1", "Label6", "Visible")) << "the assistant opens at the start";
    const QString assistant = demo.Text("frmAssi", "TitelLabel");
    ASSERT_FALSE(assistant.isEmpty());
    ScreenReader reader;
    ASSERT_TRUE(reader.Do({"ready", "Form1", assistant}));

    // A demo button pressed through its action does what a click does: the text bubble.
    ASSERT_TRUE(reader.Do({"press", "Form1", "push button", "Text-Bubble (Nonmodal)"}));
    EXPECT_TRUE(demo.WaitText("Form1", "Label1", "Visible: Form2"));
    ASSERT_TRUE(reader.Do({"ready", "Form2"}));
    Shot("a11y_text_bubble");

    // The whole tree, the bubble included: every control a user operates has a name and
    // its default action.
    QStringList said;
    ASSERT_TRUE(reader.Do({"walk"}, &said));
    EXPECT_EQ(said.filter(QStringLiteral("fault")), QStringList()) << said.join('\n').toStdString();
    if (!said.filter(QStringLiteral("fault")).isEmpty() || qEnvironmentVariableIsSet("HB_A11Y_DUMP"))
        reader.Do({"dump"}); // the whole tree, to see what a screen reader got
    // Each kind was met: the demo's buttons, check boxes, combo box, text boxes and lists.
    for (const char* role : {"push button", "check box", "combo box", "list"})
        EXPECT_FALSE(said.filter(QStringLiteral("count ") + QLatin1String(role) + QLatin1Char(' ')).isEmpty())
            << role << " not met:\n" << said.join('\n').toStdString();
    EXPECT_FALSE(said.filter(QRegularExpression(QStringLiteral("^count (text|entry) "))).isEmpty());

    // The assistant's close button: the bubble goes, then the assistant, as after a click.
    ASSERT_TRUE(reader.Do({"press", assistant, "push button", "Close"}));
    EXPECT_TRUE(reader.Do({"gone", assistant}));
    EXPECT_TRUE(demo.WaitText("Form1", "Label6", "Hide"));
    EXPECT_TRUE(demo.WaitText("Form1", "Label1", "Hide: Form2"));
    EXPECT_TRUE(demo.Window("frmAssi").isEmpty());
    EXPECT_TRUE(demo.Window("Form2").isEmpty());

    // "Open" brings it back, "Exit" ends the program.
    ASSERT_TRUE(reader.Do({"press", "Form1", "push button", "Open"}));
    EXPECT_TRUE(demo.WaitText("Form1", "Label6", "Visible"));
    EXPECT_TRUE(reader.Do({"ready", assistant}));
    Shot("a11y_reopened");
    ASSERT_TRUE(reader.Do({"press", "Form1", "push button", "Exit"}));
    EXPECT_TRUE(demo.process.waitForFinished(30000));
    EXPECT_EQ(demo.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(demo.process.exitCode(), 0);
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    for (const QString p : {"Xvfb", "openbox"})
        if (QStandardPaths::findExecutable(p).isEmpty())
            g_missing += (g_missing.isEmpty() ? "" : ", ") + p;
    testing_support::VirtualDesktop desktop;
    g_desktop = &desktop;
    QTemporaryDir busDir;
    if (g_missing.isEmpty() && !desktop.Start(221))
        g_missing = QStringLiteral("a free X display");
    if (g_missing.isEmpty())
        g_missing = testing_support::StartAccessibilityBus(desktop, busDir.path(), kPython);
    if (!g_missing.isEmpty())
        std::fprintf(stderr, "demo_a11y: skipping, missing %s\n", qPrintable(g_missing));
    g_shots = qEnvironmentVariable("HB_SCREENSHOT_DIR", QStringLiteral(HB_SCREENSHOT_DEFAULT));
    QDir().mkpath(g_shots);
    const int result = RUN_ALL_TESTS();
    return result == 0 && !g_missing.isEmpty() ? testing_support::kSkipped : result;
}
