// SPDX-License-Identifier: MIT
// The real Resmith program: run without a display, and on a virtual X server where its
// window is photographed.
#include "tests/support/desktop.h"
#include "tests/support/testing.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

const QString kExe = QStringLiteral(RESMITH_EXE);

struct Outcome {
    bool finished = false;
    int exitCode = -1;
    QString out;
    QString err;
};

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    void WriteScript(const QString& name, const QByteArray& text)
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    // No display at all, and no platform chosen: the program must pick one that works.
    static QProcessEnvironment Headless()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.remove("QT_QPA_PLATFORM");
        return env;
    }

    void Start(QProcess& p, const QStringList& args, QProcessEnvironment env)
    {
        // In the sanitizer build, the toolkit's process-lifetime caches are no leaks of ours.
        if (!env.contains("ASAN_OPTIONS"))
            env.insert("ASAN_OPTIONS", "detect_leaks=0");
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir.path());
        p.start(kExe, args);
        ASSERT_TRUE(p.waitForStarted(10000));
    }

    static Outcome Finish(QProcess& p, int timeoutMs)
    {
        Outcome o;
        o.finished = p.waitForFinished(timeoutMs);
        if (!o.finished) {
            p.kill();
            p.waitForFinished(5000);
        }
        o.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        o.out = QString::fromLocal8Bit(p.readAllStandardOutput());
        o.err = QString::fromLocal8Bit(p.readAllStandardError());
        return o;
    }

    Outcome RunHeadless(const QStringList& args, int timeoutMs = 30000)
    {
        QProcess p;
        Start(p, args, Headless());
        return Finish(p, timeoutMs);
    }

    QTemporaryDir dir;
};

const QString kBanner = QStringLiteral(
    "Velmora Animation Resource Maker\nVersion 1.6.54\nBuilds animation resource files from resource scripts.\n\n");

TEST_F(EndToEnd, ExampleScriptBuildsAFileThatAnIndependentReaderReads)
{
    WriteScript("demo script.rsc", "OpenFile demo.anr\r\nMkDir INFO\r\nOpenStream INFO\\Version\r\n"
                                   "WriteLine Velmora Hintbox 1.0\r\nCloseStream\r\nSaveFile\r\nCloseFile\r\n");
    // The whole argument text is the path: two arguments joined by one space.
    const Outcome o = RunHeadless({dir.filePath("demo"), "script.rsc"});
    ASSERT_TRUE(o.finished);
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(o.out, kBanner
                         + "OpenFile demo.anr  OK\nMake directory INFO  OK\nOpenStream INFO\\Version  OK\n"
                           "WriteLine Velmora Hintbox 1.0  OK\nCloseStream INFO\\Version  OK\nSaveFile demo.anr  OK\n"
                           "CloseFile demo.anr  OK\n");

    // Debian's olefile, not our own reader.
    const QString python = QFile::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3")
                                                             : QStandardPaths::findExecutable("python3");
    ASSERT_FALSE(python.isEmpty());
    QProcess py;
    py.start(python, {"-c", "import olefile, sys\n"
                            "ole = olefile.OleFileIO(sys.argv[1])\n"
                            "print(repr(ole.listdir(streams=True, storages=True)))\n"
                            "print(repr(ole.openstream('INFO/Version').read()))\n",
                      dir.filePath("demo.anr")});
    ASSERT_TRUE(py.waitForFinished(30000));
    EXPECT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()),
              "[['INFO'], ['INFO', 'Version']]\nb'Velmora Hintbox 1.0\\n'\n");
}

TEST_F(EndToEnd, WithoutDisplayNothingWaits)
{
    QFile old(dir.filePath("old.anr"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    WriteScript("s.rsc", "OpenFile a.anr\nPause\nSaveAs old.anr\nBogus\n");
    Outcome o = RunHeadless({dir.filePath("s.rsc")});
    ASSERT_TRUE(o.finished);
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_EQ(o.out, kBanner
                         + "OpenFile a.anr  OK\nPause. Press any key.\nFile old.anr overwrite (y/n)? N\n\n"
                           "Error in line 4\nNo command.\n---> Bogus\nPress any key.\n");

    o = RunHeadless({});
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_EQ(o.out, kBanner + "No file found...\nPress any key.\n");

    // A run-time error in a silent script: its lines so far, no banner.
    WriteScript("silent.rsc", "Silent\nOpenFile b.anr\nChDir Missing\n");
    o = RunHeadless({dir.filePath("silent.rsc")});
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_EQ(o.out, "\nOpenFile b.anr  OK\n\nError in line 3\n1102 File Not Found.\n---> ChDir Missing\nPress any key.\n");

    // The offscreen platform asked for explicitly counts as nobody at the screen too.
    WriteScript("pause.rsc", "Silent\nPause\n");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess p;
    Start(p, {dir.filePath("pause.rsc")}, env);
    o = Finish(p, 30000);
    EXPECT_TRUE(o.finished);
    EXPECT_EQ(o.exitCode, 0);
}

// A build runs Resmith --batch with whatever display its shell has, or none: the outputs
// are the same, a display is never touched, and nothing else ever reaches the terminal.
QList<QPair<const char*, QProcessEnvironment>> BuildEnvironments()
{
    QProcessEnvironment headless = QProcessEnvironment::systemEnvironment();
    headless.remove("DISPLAY");
    headless.remove("WAYLAND_DISPLAY");
    headless.remove("QT_QPA_PLATFORM");
    // A display that cannot be reached, with the platform that would abort for want of it.
    QProcessEnvironment unreachable = headless;
    unreachable.insert("DISPLAY", ":4917");
    unreachable.insert("QT_QPA_PLATFORM", "xcb");
    return {{"no display", headless}, {"unreachable display", unreachable}};
}

TEST_F(EndToEnd, AFailingBatchBuildPrintsOnlyItsDiagnosticsEachOnItsOwnLine)
{
    WriteScript("s.rsc", "OpenFile a.anr\r\nMkDir INFO\r\nSaveFile\r\nMkDir X\r\nCloseFile\r\n"
                         "OpenFile a.anr\r\nImportWaveFile hello.wav WAVS\\Hello\r\n");
    const QString diagnostics =
        "s.rsc:5: warning: CloseFile drops the unsaved changes to a.anr (no SaveFile since they were made)\n"
        "s.rsc:7: 1004 Invalid Filename. Looked for hello.wav in: " + QDir(dir.path()).canonicalPath() + ".\n";
    for (const auto& [name, env] : BuildEnvironments()) {
        SCOPED_TRACE(name);
        QFile::remove(dir.filePath("a.anr"));
        QProcess p;
        Start(p, {"--batch", "s.rsc"}, env);
        const Outcome o = Finish(p, 30000);
        ASSERT_TRUE(o.finished);
        EXPECT_EQ(o.exitCode, 1);
        EXPECT_EQ(o.out, QString());
        EXPECT_EQ(o.err, diagnostics);
        EXPECT_TRUE(QFile::exists(dir.filePath("a.anr"))) << "the file saved on line 3 stays";

        // With --verbose the log comes too, on standard output, without its key prompts.
        QFile::remove(dir.filePath("a.anr"));
        QProcess v;
        Start(v, {"--batch", "--verbose", "s.rsc"}, env);
        const Outcome verbose = Finish(v, 30000);
        EXPECT_EQ(verbose.exitCode, 1);
        EXPECT_EQ(verbose.out, kBanner
                                   + "OpenFile a.anr  OK\nMake directory INFO  OK\nSaveFile a.anr  OK\n"
                                     "Make directory X  OK\nCloseFile a.anr  OK\nOpenFile a.anr  OK\n\n"
                                     "Error in line 7\n1004 Invalid Filename.\n---> ImportWaveFile hello.wav WAVS\\Hello\n");
        EXPECT_EQ(verbose.err, diagnostics);
    }
}

TEST_F(EndToEnd, ABatchRunThatNeverSavesFailsAndLeavesNoFile)
{
    WriteScript("never.rsc", "Silent\r\nOpenFile out.anr\r\nMkDir INFO\r\n");
    QProcess p;
    Start(p, {"--batch", "--depfile", "never.d", "never.rsc"}, Headless());
    const Outcome o = Finish(p, 30000);
    ASSERT_TRUE(o.finished);
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_EQ(o.out, QString());
    EXPECT_EQ(o.err, "never.rsc:2: out.anr is made here but never saved, so it is removed (SaveFile missing?)\n");
    EXPECT_FALSE(QFile::exists(dir.filePath("out.anr")));
    EXPECT_FALSE(QFile::exists(dir.filePath("never.d")));
}

TEST_F(EndToEnd, ASucceedingBatchBuildPrintsOneSummaryLineOrNothingWhenSilent)
{
    WriteScript("ok.rsc", "; builds ok.anr\r\nOpenFile ok.anr\r\nMkDir INFO\r\nPause\r\nSaveFile\r\n");
    WriteScript("quiet.rsc", "Silent\r\nOpenFile quiet.anr\r\nSaveFile\r\n");
    for (const auto& [name, env] : BuildEnvironments()) {
        SCOPED_TRACE(name);
        QFile::remove(dir.filePath("ok.anr"));
        QFile::remove(dir.filePath("quiet.anr"));
        QProcess p;
        Start(p, {"--batch", "ok.rsc"}, env);
        Outcome o = Finish(p, 30000);
        EXPECT_EQ(o.exitCode, 0);
        EXPECT_EQ(o.out, "Resmith: ok.rsc: 4 commands, saved ok.anr\n");
        EXPECT_EQ(o.err, QString());
        QProcess q;
        Start(q, {"--batch", "quiet.rsc"}, env);
        o = Finish(q, 30000);
        EXPECT_EQ(o.exitCode, 0);
        EXPECT_EQ(o.out, QString());
        EXPECT_EQ(o.err, QString());
    }
}

// Bounding box of the pixels of one colour.
QRect Find(const QImage& img, QRgb colour, int* count)
{
    QRect box;
    *count = 0;
    for (int y = 0; y < img.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            if ((row[x] & 0xFFFFFF) == (colour & 0xFFFFFF)) {
                box |= QRect(x, y, 1, 1);
                ++*count;
            }
        }
    }
    return box;
}

// The whole screen of a virtual desktop, as ImageMagick's import sees it.
QImage GrabScreen(const testing_support::VirtualDesktop& desktop)
{
    QProcess import;
    import.setProcessEnvironment(desktop.Environment());
    import.start(QStringLiteral("import"), {"-window", "root", "png:-"});
    if (!import.waitForFinished(20000))
        return {};
    return QImage::fromData(import.readAllStandardOutput(), "PNG").convertToFormat(QImage::Format_RGB32);
}

TEST_F(EndToEnd, OnAScreenTheWindowShowsTheLogAndWaitsForAKey)
{
    for (const char* program : {"Xvfb", "openbox", "import", "xdotool"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            GTEST_SKIP() << "needs " << program << " (Debian packages xvfb, openbox, imagemagick, xdotool)";
    testing_support::VirtualDesktop desktop;
    if (!desktop.Start(121))
        GTEST_SKIP() << "no free X display";
    WriteScript("show.rsc", "OpenFile shown.anr\nMkDir INFO\nMkDir BITMAPS\nPause\nCloseFile\n");
    QProcessEnvironment env = desktop.Environment();
    env.remove("QT_QPA_PLATFORM");
    QProcess p;
    Start(p, {dir.filePath("show.rsc")}, env);

    // Wait until the console shows its dark blue box with text in it.
    QImage shot;
    QRect box;
    int navy = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60000 && p.state() == QProcess::Running) {
        QThread::msleep(200);
        shot = GrabScreen(desktop);
        box = Find(shot, qRgb(0, 0, 128), &navy);
        if (navy > 150000) {
            QThread::msleep(300); // let the last lines paint
            shot = GrabScreen(desktop);
            box = Find(shot, qRgb(0, 0, 128), &navy);
            break;
        }
    }
    shot.save(QStringLiteral(RESMITH_ARTIFACTS "/resmith_window.png"));
    ASSERT_EQ(p.state(), QProcess::Running) << "the program ended instead of waiting for a key";
    ASSERT_GT(navy, 150000) << "no console window on screen";

    // The box: the window's inner area less its scroll bars, in the middle of the screen.
    EXPECT_GE(box.width(), 520);
    EXPECT_LE(box.width(), 566);
    EXPECT_GE(box.height(), 400);
    EXPECT_LE(box.height(), 453);
    const QRect screen = shot.rect();
    EXPECT_NEAR(box.left(), (screen.width() - 566) / 2, 30);
    EXPECT_NEAR(box.top(), (screen.height() - 453) / 2, 40);
    // White text in the upper part of the box (banner and log lines), none far below it.
    int white = 0;
    Find(shot.copy(box.left(), box.top(), box.width(), 160), qRgb(255, 255, 255), &white);
    EXPECT_GT(white, 300);
    int whiteBelow = 0;
    Find(shot.copy(box.left(), box.top() + 220, box.width(), box.height() - 220), qRgb(255, 255, 255), &whiteBelow);
    EXPECT_EQ(whiteBelow, 0);

    // A click into the box ends the wait; the script then runs to its end.
    QProcess click;
    click.setProcessEnvironment(desktop.Environment());
    click.start(QStringLiteral("xdotool"), {"mousemove", "--sync", QString::number(box.center().x()), QString::number(box.center().y()),
                          "click", "1"});
    ASSERT_TRUE(click.waitForFinished(10000));
    const Outcome o = Finish(p, 20000);
    EXPECT_TRUE(o.finished);
    EXPECT_EQ(o.exitCode, 0);
}

} // namespace
