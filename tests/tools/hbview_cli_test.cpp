// SPDX-License-Identifier: MIT
// The previewer as a command-line tool: its options, and the real program run where there
// is no display at all.
#include "resourcefile.h"

#include "controls/version.h"
#include "tools/hbview/commandline.h"

#include "tests/support/testing.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tools_testing;

namespace {

// Options may follow the file, and values may come as a separate argument or after '='. "--" makes
// the next argument a file even when it looks like an option. Arguments after -h are still parsed,
// so an unknown one is an error, while -h after a valid command line gives Help. --quit-after
// accepts 0 but not a negative or non-numeric value, and --check takes no value. Without them,
// quitAfterMs is -1 and play is empty.
TEST(HbviewOptions, ReadLikeACommandLineTool)
{
    using Mode = hbview::Options::Mode;
    struct Case {
        QStringList args;
        Mode mode;
        QString file;
        QString play;
        int quitAfterMs;
        bool quiet;
        QString error;
    } cases[] = {
        {{"a.anr"}, Mode::View, "a.anr", {}, -1, false, {}},
        {{"--check", "a.anr"}, Mode::Check, "a.anr", {}, -1, false, {}},
        {{"a.anr", "--check", "--quiet"}, Mode::Check, "a.anr", {}, -1, true, {}},
        {{"--play", "Walk", "--quit-after", "500", "a.anr"}, Mode::View, "a.anr", "Walk", 500, false, {}},
        {{"--play=Walk", "--quit-after=0", "a.anr"}, Mode::View, "a.anr", "Walk", 0, false, {}},
        {{"--", "--check"}, Mode::View, "--check", {}, -1, false, {}},
        {{"--help"}, Mode::Help, {}, {}, -1, false, {}},
        {{"-h", "--bogus-after-help"}, Mode::Error, {}, {}, -1, false, "unknown option --bogus-after-help"},
        {{"--check", "a.anr", "-h"}, Mode::Help, {}, {}, -1, false, {}},
        {{"--version"}, Mode::Version, {}, {}, -1, false, {}},
        {{}, Mode::Error, {}, {}, -1, false, "no resource file given"},
        {{"a.anr", "b.anr"}, Mode::Error, {}, {}, -1, false, "one resource file at a time"},
        {{"--play"}, Mode::Error, {}, {}, -1, false, "--play needs the name of an animation"},
        {{"--quit-after", "soon", "a.anr"}, Mode::Error, {}, {}, -1, false, "--quit-after needs a number of milliseconds"},
        {{"--quit-after", "-5", "a.anr"}, Mode::Error, {}, {}, -1, false, "--quit-after needs a number of milliseconds"},
        {{"--check=yes", "a.anr"}, Mode::Error, {}, {}, -1, false, "unknown option --check=yes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const hbview::Options o = hbview::ParseOptions(c.args);
        EXPECT_EQ(o.mode, c.mode);
        EXPECT_EQ(o.error, c.error);
        // The file, play, quit-after and quiet fields are checked only for the View and Check
        // modes.
        if (c.mode == Mode::View || c.mode == Mode::Check) {
            EXPECT_EQ(o.file, c.file);
            EXPECT_EQ(o.play, c.play);
            EXPECT_EQ(o.quitAfterMs, c.quitAfterMs);
            EXPECT_EQ(o.quiet, c.quiet);
        }
    }
}

// The defaults, exit code -1 and empty output, stay when the program does not finish in time, so
// the test's expectations fail.
struct Outcome {
    int exitCode = -1;
    bool crashed = false;
    QString out;
    QString err;
};

// No display at all and no platform chosen, as on a build server.
Outcome Hbview(const QStringList& args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    // Leak detection is turned off unless the caller's environment already sets ASAN_OPTIONS.
    if (!env.contains("ASAN_OPTIONS"))
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(HBVIEW_EXE), args);
    Outcome r;
    // After 60 s the program is killed and the default Outcome is returned.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished(5000);
        return r;
    }
    // A crash is told apart from a normal exit, whatever exit code it leaves.
    r.crashed = p.exitStatus() != QProcess::NormalExit;
    r.exitCode = p.exitCode();
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

TEST(HbviewProgram, HelpAndVersionNeedNoDisplay)
{
    // Both spellings print exactly HelpText() on standard output and exit with 0, without any
    // display.
    for (const char* help : {"--help", "-h"}) {
        const Outcome r = Hbview({QString::fromLatin1(help)});
        EXPECT_FALSE(r.crashed) << help;
        EXPECT_EQ(r.exitCode, 0) << help;
        EXPECT_EQ(r.out, hbview::HelpText()) << help;
        EXPECT_EQ(r.err, QString()) << help;
    }
    const Outcome version = Hbview({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, QStringLiteral("hbview %1\n").arg(QString::fromLatin1(HbctlVersion())));
    EXPECT_EQ(version.err, QString());

    // An unknown option exits with 2, prints nothing on standard output, and names the option on
    // standard error with a hint to --help.
    const Outcome wrong = Hbview({"--frobnicate"});
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_EQ(wrong.out, QString());
    EXPECT_EQ(wrong.err, "hbview: unknown option --frobnicate (hbview --help shows the usage)\n");
}

TEST(HbviewProgram, ChecksWithoutADisplayAndSaysWhyItCannotShowOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray wave = testing_support::SquareWave(400, 3000);
    const QString plain = dir.filePath("plain.anr");
    WriteResource(plain, GoodSpec(wave));
    ResourceSpec broken = GoodSpec(wave);
    // Adds a mouth Position without a mouth picture. The check is expected to report this problem.
    broken.texts["SPEECH\\MOUTH\\Position"] = "1,1";
    WriteResource(dir.filePath("broken.anr"), broken);
    const QString brokenFile = dir.filePath("broken.anr");

    // Notes only: the check passes.
    Outcome r = Hbview({"--check", plain});
    // Notes alone do not fail the check: exit 0, and standard output ends with the summary and its
    // count of 4 notes. With --quiet nothing is printed at all.
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.endsWith(plain + ": no problems found, 4 note(s)\n")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(plain + ": note: no Idle... animation: ")) << r.out.toStdString();
    EXPECT_EQ(r.err, QString());
    r = Hbview({"--check", "--quiet", plain});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out + r.err, QString());

    // A problem: the report on standard error, only the problem with --quiet.
    const QString problem = brokenFile + ": mouth set SPEECH\\MOUTH has a Position but no mouth picture\n";
    r = Hbview({"--check", brokenFile});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, QString());
    // The problem line comes after other report lines, hence the leading "\n". With --quiet it is
    // the only thing on standard error.
    EXPECT_TRUE(r.err.contains("\n" + problem)) << r.err.toStdString();
    r = Hbview({"--check", "--quiet", brokenFile});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, QString());
    EXPECT_EQ(r.err, problem);

    // The preview needs a screen: said so, instead of an abort.
    r = Hbview({plain});
    // Showing a preview without a display gives exit code 1 and a message naming the unset
    // variables and suggesting --check, rather than a crash.
    EXPECT_FALSE(r.crashed);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "hbview: no display to show " + plain + " on (DISPLAY and WAYLAND_DISPLAY are unset); hbview --check "
                         + plain + " checks it without one\n");
}

} // namespace
