// SPDX-License-Identifier: MIT
// Scripts run through the interpreter with a recording console; the whole log is compared.
#include "recordingconsole.h"

#include "resmith/errors.h"
#include "resmith/interpreter.h"
#include "storage/storage.h"

#include "tests/support/testing.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using resmith::Interpreter;
using resmith_testing::RecordingConsole;

namespace {

// Builds the four lines a shown window starts with: the program name, the version, the notice from
// resmith::BannerNotice, and an empty QString that becomes the blank line before the first log
// line. Shown() puts these in front of an expected log. Silent runs that never show the banner
// compare against plain lists instead.
QStringList Banner()
{
    return {QStringLiteral("Velmora Animation Resource Maker"), QStringLiteral("Version 1.6.54"),
            QString::fromLatin1(resmith::BannerNotice), QString()};
}

// The log as lines, for readable failure messages.
std::string Lines(const QStringList& lines) { return lines.join(QLatin1Char('\n')).toStdString(); }

// Each test runs inside its own temporary directory, which is made the current directory. Relative
// names such as "a.anr" or "strip.bmp" therefore land there and vanish with it. The shared
// RecordingConsole collects the log text and the events ("show", "wait", "sleep N"), and it plays
// back the queued actions for key prompts.
class Script : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // The previous directory is kept so TearDown can go back to it. Without that, the next
        // test would start inside a directory that dir_ has already deleted.
        oldCwd_ = QDir::currentPath();
        QDir::setCurrent(dir_.path());
    }
    // This runs before the members are destroyed, so the process leaves the temporary directory
    // before dir_ removes it.
    void TearDown() override { QDir::setCurrent(oldCwd_); }

    // A relative name resolves against the temporary directory that SetUp made current. The ASSERT
    // only leaves this helper, so a caller carries on after a failed open.
    static void WriteFile(const QString& name, const QByteArray& bytes)
    {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray ReadFile(const QString& name)
    {
        QFile f(name);
        // A missing or unreadable file gives an empty array, so comparisons against expected
        // contents fail without crashing. That result looks the same as an empty file.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Runs the script (lines joined by CR LF) and keeps the exit status.
    int Run(const QString& script) { return RunBytes(script.toUtf8()); }
    // Each run overwrites build.rsc and passes its absolute path, so the interpreter finds the
    // script even though it reads it as a path argument.
    int RunBytes(const QByteArray& script)
    {
        WriteFile(QStringLiteral("build.rsc"), script);
        return RunPath(dir_.filePath(QStringLiteral("build.rsc")));
    }
    // Each run gets a fresh Storage and Interpreter, while the console stays in the fixture so the
    // test can inspect its log and events afterwards. The argument is the whole command-line text:
    // an empty or blank string tests the no-script cases.
    int RunPath(const QString& commandLine)
    {
        storage::Storage Storage1;
        Interpreter interpreter(console, Storage1);
        status = interpreter.Run(commandLine);
        // The line number is read after the run. ScriptWithoutCommandsShowsNothing expects 5 after
        // a five-line script that holds only comments, so lines read count even when no command
        // runs.
        lineNumber = interpreter.LineNumber();
        return status;
    }

    // The console separates lines with CR LF. An empty text still splits into one empty string, so
    // tests that expect nothing at all check console.Text() directly. A silent log starts with an
    // empty element because its text begins with a line break.
    QStringList Log() const { return console.Text().split(QStringLiteral("\r\n")); }
    static QStringList Shown(const QStringList& lines) { return Banner() + lines; }

    // A stream of a resource file, read back through a read-only storage.
    static QByteArray Stream(const QString& file, const QString& stream)
    {
        storage::Storage s;
        // Flag 0 opens the file read-only, so reading a stream back cannot change the file under
        // test.
        s.setFlagReadWrite(0);
        s.Open(file);
        s.OpenStream(1, stream);
        // Handle 1 is the stream opened just above. Its whole length is read as text, and toLatin1
        // then turns each character back into one byte. That is why TextIsWrittenByteForByte can
        // expect 0xFC for the character ü.
        const QString bytes = s.Input(1, static_cast<std::int32_t>(s.Length(1)));
        s.Close();
        return bytes.toLatin1();
    }

    RecordingConsole console;
    int status = -1;
    std::int64_t lineNumber = 0;
    QTemporaryDir dir_;
    QString oldCwd_;
};

// No line break follows the last line, so every script here also checks that an unterminated final
// line is still read.
QString Crlf(const QStringList& lines) { return lines.join(QStringLiteral("\r\n")); }

TEST_F(Script, TheSevenLineExampleBuildsTheVersionStream)
{
    EXPECT_EQ(Run(Crlf({"OpenFile demo.anr", "MkDir INFO", "OpenStream INFO\\Version", "WriteLine Velmora Hintbox 1.0",
                        "CloseStream", "SaveFile", "CloseFile"})),
              0);
    EXPECT_EQ(Lines(Log()), Lines(Shown({"OpenFile demo.anr  OK", "Make directory INFO  OK",
                                         "OpenStream INFO\\Version  OK", "WriteLine Velmora Hintbox 1.0  OK",
                                         "CloseStream INFO\\Version  OK", "SaveFile demo.anr  OK",
                                         "CloseFile demo.anr  OK"})));
    // Only "show" is recorded: a script that succeeds without a Pause does not wait for a key at
    // the end.
    EXPECT_EQ(console.events, QStringList{"show"}); // no wait at the end
    EXPECT_EQ(Stream("demo.anr", "INFO\\Version"), QByteArray("Velmora Hintbox 1.0\n"));
}

TEST_F(Script, EveryCommandWritesItsLineAndDoesItsWork)
{
    QImage strip(96, 32, QImage::Format_RGB32);
    strip.fill(qRgb(10, 200, 30));
    ASSERT_TRUE(strip.save("strip.bmp", "BMP"));
    // The length 16 is needed because the literal holds zero bytes, and without it QByteArray
    // would stop at the first one. The stream is expected back byte for byte, and no full wave
    // format check is implied.
    const QByteArray wave = QByteArray("RIFF\x24\x00\x00\x00WAVEfmt ", 16) + QByteArray(6000, '\x7f');
    WriteFile("bye.wav", wave);

    // Some lines here probe parsing: WriteLine trims the spaces around its text, and a bare
    // WriteLine stores just a line end. ImportWaveFile followed by two spaces still finds its file
    // name, unlike SetOverWrite with two spaces in the error cases. SetOverWrite 1 lets SaveAs and
    // Compress replace files without a prompt, and Pause 0.3 rounds to no sleep.
    EXPECT_EQ(Run(Crlf({"; a small resource file",
                        "OpenFile full.anr",
                        "MkDir INFO",
                        "ChDir INFO",
                        "OpenStream Version",
                        "WriteLine   Velmora Hintbox 1.0  ",
                        "CloseStream",
                        "OpenStream Empty",
                        "WriteLine",
                        "CloseStream",
                        "ChDir \\",
                        "MkDir BITMAPS",
                        "ImportBitmapFile strip.bmp BITMAPS\\Strip",
                        "MkDir WAVS",
                        "ImportWaveFile  bye.wav WAVS\\Bye",
                        "MkDir Scratch",
                        "Del Scratch",
                        "SetOverWrite 1",
                        "SaveFile",
                        "SaveAs copy.anr",
                        "SaveFile",
                        "Compress small.anr",
                        "SetOverWrite 0",
                        "Pause 0.3",
                        "CloseFile"})),
              0);
    EXPECT_EQ(Lines(Log()),
              Lines(Shown({"OpenFile full.anr  OK",
                           "Make directory INFO  OK",
                           "Change directory INFO  OK",
                           "OpenStream Version  OK",
                           "WriteLine Velmora Hintbox 1.0  OK",
                           "CloseStream Version  OK",
                           "OpenStream Empty  OK",
                           "WriteLine   OK",
                           "CloseStream Empty  OK",
                           "Change directory \\  OK",
                           "Make directory BITMAPS  OK",
                           "Load metafile from strip.bmp into stream BITMAPS\\Strip  OK",
                           "Make directory WAVS  OK",
                           "Load file from bye.wav into stream WAVS\\Bye  OK",
                           "Make directory Scratch  OK",
                           "Delete stream/directory Scratch  OK",
                           "SetOverWrite 1  OK",
                           "SaveFile full.anr  OK",
                           "SaveAs file to copy.anr  OK",
                           "SaveFile full.anr  OK", // names the opened file, not the SaveAs target
                           "Compress file to small.anr  OK",
                           "SetOverWrite 0  OK",
                           "Pause for 0.3 seconds.",
                           "CloseFile full.anr  OK"})));
    EXPECT_FALSE(console.events.contains("wait"));

    // All three outputs carry the same streams, so SaveAs and Compress both write the whole open
    // document, not only what changed.
    for (const QString file : {"full.anr", "copy.anr", "small.anr"}) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_EQ(Stream(file, "INFO\\Version"), QByteArray("Velmora Hintbox 1.0\n"));
        EXPECT_EQ(Stream(file, "INFO\\Empty"), QByteArray("\n"));
        EXPECT_EQ(Stream(file, "WAVS\\Bye"), wave);
        // The bitmap is stored as the file's own bytes, not re-encoded. The decode below then
        // confirms it is still a readable BMP of the right size and colour.
        EXPECT_EQ(Stream(file, "BITMAPS\\Strip"), ReadFile("strip.bmp")) << "the bitmap file as it was";
        const QImage stored = QImage::fromData(Stream(file, "BITMAPS\\Strip"), "BMP");
        ASSERT_EQ(stored.size(), strip.size());
        EXPECT_EQ(stored.pixel(50, 10) & 0xFFFFFF, strip.pixel(50, 10) & 0xFFFFFF);
        storage::Storage s;
        s.setFlagReadWrite(0);
        s.Open(file);
        // Scratch was made and then deleted with Del before any save, so no saved file holds it.
        EXPECT_THROW(s.ChDir("Scratch"), storage::StorageFailure);
    }
}

TEST_F(Script, CommentsBlanksAndKeywordCase)
{
    EXPECT_EQ(Run(Crlf({"/* a block that ends on its own line */",
                        "OpenFile swallowed.anr",
                        "*/ the block ends here",
                        "   // comment",
                        "' comment",
                        "  ; comment",
                        "",
                        "      ",
                        "openfile a.anr",
                        "/*",
                        "MkDir Swallowed",
                        "   */",
                        "OPENFILE b.anr"})),
              1);
    // The error names line 13: blank and comment lines count.
    EXPECT_EQ(Lines(Log()), Lines(Shown({"OpenFile a.anr  OK", "", "Error in line 13", "1001 Document Already Open.",
                                         "---> OPENFILE b.anr", "Press any key."})));
    EXPECT_FALSE(QFile::exists("swallowed.anr"));
}

// A named script together with its expected log after the banner. The name becomes the test name
// and the printed parameter.
struct ErrorCase {
    const char* name;
    QStringList script;
    QStringList log; // after the banner
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class Errors : public Script, public ::testing::WithParamInterface<ErrorCase> {};

// Both bitmap files are written for every case, so the bitmap cases can rely on them. Every error
// ends the run with status 1 and a wait for a key.
TEST_P(Errors, AreReportedWithLineNumberAndTheLineAsRead)
{
    const ErrorCase& c = GetParam();
    QImage(4, 4, QImage::Format_RGB32).save("tiny.bmp", "BMP");
    WriteFile("notapicture.bmp", "plain text");
    EXPECT_EQ(Run(Crlf(c.script)), 1);
    EXPECT_EQ(Lines(Log()), Lines(Shown(c.log)));
    EXPECT_TRUE(console.events.endsWith("wait"));
}

// Each error log starts with an empty line, then the line number, the message and the line as
// read. "No command." comes from parsing, codes in the thousands come from the storage component,
// and 53, 481 and 6 come from the resource maker. Keywords are split at the first space only, so a
// leading space, a tab or a doubled space changes what is parsed.
const ErrorCase kErrorCases[] = {
    // Command errors.
    {"UnknownKeywordAfterBlankAndComments",
     {"", "; c", "Frobnicate now"},
     {"", "Error in line 3", "No command.", "---> Frobnicate now", "Press any key."}},
    {"LeadingSpaceGivesAnEmptyKeyword",
     {" OpenFile a.anr"},
     {"", "Error in line 1", "No command.", "---> " " OpenFile a.anr", "Press any key."}},
    {"CommentEndOutsideABlock",
     {"; c", "*/"},
     {"", "Error in line 2", "No command.", "---> */", "Press any key."}},
    {"TabIsNoSeparator",
     {"OpenFile\ta.anr"},
     {"", "Error in line 1", "No command.", "---> OpenFile\ta.anr", "Press any key."}},
    {"SetOverWriteWithAWrongArgument",
     {"SetOverWrite 2"},
     {"", "Error in line 1", "Not correct argument (0/1)", "---> SetOverWrite 2", "Press any key."}},
    {"SetOverWriteWithTwoSpacesHasAnEmptyArgument",
     {"SetOverWrite  1"},
     {"", "Error in line 1", "Not correct argument (0/1)", "---> SetOverWrite  1", "Press any key."}},
    {"SetOverWriteWithoutArgument",
     {"SetOverWrite"},
     {"", "Error in line 1", "Not correct argument (0/1)", "---> SetOverWrite", "Press any key."}},
    // Run-time errors of the storage component.
    {"MkDirOfAnExistingStorage",
     {"OpenFile a.anr", "MkDir INFO", "MkDir info"},
     {"OpenFile a.anr  OK", "Make directory INFO  OK", "", "Error in line 3", "1113 File Already Exists.",
      "---> MkDir info", "Press any key."}},
    {"CloseStreamWithoutAStreamWritesNoLineOfItsOwn",
     {"OpenFile a.anr", "CloseStream"},
     {"OpenFile a.anr  OK", "", "Error in line 2", "1006 Stream Not Open.", "---> CloseStream", "Press any key."}},
    {"SecondOpenStream",
     {"OpenFile a.anr", "OpenStream One", "OpenStream Two"},
     {"OpenFile a.anr  OK", "OpenStream One  OK", "", "Error in line 3", "1005 Stream Already Open.",
      "---> OpenStream Two", "Press any key."}},
    {"SaveFileWhileAStreamIsOpen",
     {"OpenFile a.anr", "OpenStream One", "SaveFile"},
     {"OpenFile a.anr  OK", "OpenStream One  OK", "", "Error in line 3", "1008 Any Stream Is Open.", "---> SaveFile",
      "Press any key."}},
    {"CommandWithoutADocument",
     {"MkDir INFO"},
     {"", "Error in line 1", "1002 No Document Open.", "---> MkDir INFO", "Press any key."}},
    {"ChDirIntoAMissingStorage",
     {"OpenFile a.anr", "ChDir Nowhere"},
     {"OpenFile a.anr  OK", "", "Error in line 2", "1102 File Not Found.", "---> ChDir Nowhere", "Press any key."}},
    {"ImportWaveFileOfAMissingFile",
     {"OpenFile a.anr", "ImportWaveFile missing.wav Bye"},
     {"OpenFile a.anr  OK", "", "Error in line 2", "1004 Invalid Filename.", "---> ImportWaveFile missing.wav Bye",
      "Press any key."}},
    {"ImportBitmapFileWithoutStreamName",
     {"OpenFile a.anr", "ImportBitmapFile tiny.bmp"},
     {"OpenFile a.anr  OK", "", "Error in line 2", "1004 Invalid Filename.", "---> ImportBitmapFile tiny.bmp",
      "Press any key."}},
    // Run-time errors of the resource maker itself.
    {"ImportBitmapFileOfAMissingFile",
     {"OpenFile a.anr", "ImportBitmapFile missing.bmp Strip"},
     {"OpenFile a.anr  OK", "", "Error in line 2", "53 File not found.", "---> ImportBitmapFile missing.bmp Strip",
      "Press any key."}},
    {"ImportBitmapFileOfADirectory",
     {"OpenFile a.anr", "ImportBitmapFile . Strip"},
     {"OpenFile a.anr  OK", "", "Error in line 2", "53 File not found.", "---> ImportBitmapFile . Strip",
      "Press any key."}},
    {"ImportBitmapFileOfNoPicture",
     {"OpenFile a.anr", "ImportBitmapFile notapicture.bmp Strip"},
     {"OpenFile a.anr  OK", "", "Error in line 2", "481 Invalid picture.",
      "---> ImportBitmapFile notapicture.bmp Strip", "Press any key."}},
    {"PauseBeyond32SecondsOverflowsAfterItsLine",
     {"Pause 33"},
     {"Pause for 33 seconds.", "", "Error in line 1", "6 Overflow.", "---> Pause 33", "Press any key."}},
};

// The case names become the test-name suffixes, so they must be unique and made only of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Script, Errors, ::testing::ValuesIn(kErrorCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(Script, OpenFileWithTwoSpacesGetsTheEmptyNameAndTheStorageFailureIsReported)
{
    // With two spaces the file name is empty. Only the outline of the storage message is pinned: a
    // code starting with 1 and a final full stop.
    EXPECT_EQ(Run("OpenFile  a.anr"), 1);
    const QStringList log = Log();
    // Banner 0 to 3, then the empty line, the error line, the message, the echoed line and the key
    // prompt. No "OK" line for the OpenFile comes before the error.
    ASSERT_EQ(log.size(), Banner().size() + 5);
    EXPECT_EQ(log[4], "");
    EXPECT_EQ(log[5], "Error in line 1");
    EXPECT_TRUE(log[6].startsWith("1") && log[6].endsWith(".")) << log[6].toStdString();
    EXPECT_EQ(log[7], "---> OpenFile  a.anr");
    EXPECT_FALSE(QFile::exists("a.anr"));
}

TEST_F(Script, ChangesAfterTheLastSaveAreDroppedOnAnError)
{
    EXPECT_EQ(Run(Crlf({"OpenFile a.anr", "MkDir Kept", "SaveFile", "MkDir Lost", "Frobnicate"})), 1);
    storage::Storage s;
    s.setFlagReadWrite(0);
    s.Open("a.anr");
    EXPECT_NO_THROW(s.ChDir("Kept"));
    // The leading backslash names Lost from the root of the file.
    EXPECT_THROW(s.ChDir("\\Lost"), storage::StorageFailure);
}

TEST_F(Script, SilentAsFirstCommandShowsNoWindow)
{
    // With Silent first, the window never shows and the timed pause only sleeps; Pause 2 gives
    // 2000 ms.
    EXPECT_EQ(Run(Crlf({"; quiet", "Silent", "OpenFile a.anr", "MkDir INFO", "Pause 2", "SaveFile", "CloseFile"})), 0);
    EXPECT_EQ(console.events, QStringList{"sleep 2000"});
    // The hidden box keeps the lines; the first begins after an empty line.
    EXPECT_EQ(Lines(Log()), Lines({"", "OpenFile a.anr  OK", "Make directory INFO  OK", "Pause for 2 seconds.",
                                   "SaveFile a.anr  OK", "CloseFile a.anr  OK"}));
}

TEST_F(Script, SilentLaterSwitchesSilenceOffAndTheNextCommandShowsTheBanner)
{
    // The second Silent turns silence off. The next command then shows the window with the banner,
    // which empties the box, so the OpenFile line from the silent part disappears.
    EXPECT_EQ(Run(Crlf({"Silent", "OpenFile a.anr", "Silent", "MkDir INFO"})), 0);
    EXPECT_EQ(console.events, QStringList{"show"});
    // The banner empties the box, so the silent lines are gone from it.
    EXPECT_EQ(Lines(Log()), Lines(Shown({"Make directory INFO  OK"})));

    // A fresh console, so the events and text of the first run do not mix into the second. Silent
    // after a shown command hides nothing and writes no line of its own.
    console = RecordingConsole();
    EXPECT_EQ(Run(Crlf({"OpenFile a.anr", "Silent", "CloseFile"})), 0);
    EXPECT_EQ(Lines(Log()), Lines(Shown({"OpenFile a.anr  OK", "CloseFile a.anr  OK"})));
}

TEST_F(Script, SilentScriptShowsTheWindowForAPauseWithoutCount)
{
    // The queued "q" answers the key wait. A Pause without a count has to show the window, and
    // showing it brings the banner, which replaces the silent OpenFile line.
    console.actions = {"q"};
    EXPECT_EQ(Run(Crlf({"Silent", "OpenFile a.anr", "Pause", "CloseFile"})), 0);
    EXPECT_EQ(console.events, (QStringList{"show", "wait"}));
    EXPECT_EQ(Lines(Log()), Lines(Shown({"Pause. Press any key.", "CloseFile a.anr  OK"})));
}

TEST_F(Script, SilentRunTimeErrorShowsTheLinesSoFarWithoutBanner)
{
    // A storage error in a silent script shows the window but keeps the silent lines, with no
    // banner. The next test shows that a parse error does show the banner.
    EXPECT_EQ(Run(Crlf({"Silent", "OpenFile a.anr", "MkDir X", "MkDir X"})), 1);
    EXPECT_EQ(console.events, (QStringList{"show", "wait"}));
    EXPECT_EQ(Lines(Log()), Lines({"", "OpenFile a.anr  OK", "Make directory X  OK", "", "Error in line 4",
                                   "1113 File Already Exists.", "---> MkDir X", "Press any key."}));
}

TEST_F(Script, SilentCommandErrorShowsTheBanner)
{
    EXPECT_EQ(Run(Crlf({"Silent", "OpenFile a.anr", "Bogus"})), 1);
    EXPECT_EQ(Lines(Log()), Lines(Shown({"", "Error in line 3", "No command.", "---> Bogus", "Press any key."})));
}

TEST_F(Script, ScriptWithoutCommandsShowsNothing)
{
    // The only command sits inside the comment block, so nothing is shown or logged. The line
    // count still reaches the last line.
    EXPECT_EQ(Run(Crlf({"; only", "", "/*", "OpenFile a.anr", "*/"})), 0);
    EXPECT_TRUE(console.events.isEmpty());
    EXPECT_TRUE(console.Text().isEmpty());
    EXPECT_EQ(lineNumber, 5);
}

struct PauseCase {
    const char* name;
    const char* line;
    QStringList log;
    QStringList events;
};

void PrintTo(const PauseCase& c, std::ostream* os) { *os << c.line; }

class Pauses : public Script, public ::testing::WithParamInterface<PauseCase> {};

// The "k" action answers only the cases that wait for a key. The other cases leave it unused, and
// the events check shows which kind of case each one is.
TEST_P(Pauses, WriteTheirLineAndPauseForTheRoundedCount)
{
    console.actions = {"k"};
    EXPECT_EQ(Run(GetParam().line), 0);
    EXPECT_EQ(Lines(Log()), Lines(Shown(GetParam().log)));
    EXPECT_EQ(console.events, GetParam().events);
}

// Counts round half to even: 2.5 gives 2000 ms and 3.5 gives 4000 ms. A count that rounds to zero
// or below does not pause, while 0 itself, a word or no argument waits for a key. Every case
// echoes the count as written, and the keyword ignores case.
const PauseCase kPauseCases[] = {
    {"HalfRoundsToEven", "Pause 2.5", {"Pause for 2.5 seconds."}, {"show", "sleep 2000"}},
    {"HalfRoundsUpToEven", "Pause 3.5", {"Pause for 3.5 seconds."}, {"show", "sleep 4000"}},
    {"Longest", "Pause 32.5", {"Pause for 32.5 seconds."}, {"show", "sleep 32000"}},
    {"BelowHalfASecondDoesNotPause", "pause 0.3", {"Pause for 0.3 seconds."}, {"show"}},
    {"NegativeDoesNotPause", "PAUSE -5", {"Pause for -5 seconds."}, {"show"}},
    {"WordWaitsForAKey", "Pause abc", {"Pause. Press any key."}, {"show", "wait"}},
    {"NoArgumentWaitsForAKey", "Pause", {"Pause. Press any key."}, {"show", "wait"}},
    {"ZeroWaitsForAKey", "Pause 0", {"Pause. Press any key."}, {"show", "wait"}},
};

INSTANTIATE_TEST_SUITE_P(Script, Pauses, ::testing::ValuesIn(kPauseCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(Script, AClickEndsAPauseToo)
{
    console.actions = {"click"};
    EXPECT_EQ(Run("Pause"), 0);
    // The queued click was consumed, so it ended the key wait.
    EXPECT_TRUE(console.actions.isEmpty());
}

class Overwrite : public Script {
protected:
    void SetUp() override
    {
        Script::SetUp();
        // old.anr exists and is no storage file, so saving over it must first ask, and a refused
        // save must leave these bytes untouched.
        WriteFile("old.anr", "previous contents");
    }
    const QString script = Crlf({"OpenFile a.anr", "MkDir INFO", "SaveAs old.anr", "CloseFile"});
};

TEST_F(Overwrite, AnsweredYesReplacesTheFileAfterIgnoringOtherKeys)
{
    // Keys other than y and n are ignored until an answer arrives. All three actions are used up,
    // and the answer is echoed in upper case.
    console.actions = {"x", "1", "y"};
    EXPECT_EQ(Run(script), 0);
    EXPECT_TRUE(console.actions.isEmpty());
    EXPECT_EQ(Lines(Log()), Lines(Shown({"OpenFile a.anr  OK", "Make directory INFO  OK",
                                         "File old.anr overwrite (y/n)? Y", "SaveAs file to old.anr  OK",
                                         "CloseFile a.anr  OK"})));
    storage::Storage s;
    s.setFlagReadWrite(0);
    // Reading INFO back proves the old bytes were replaced by the saved document.
    s.Open("old.anr");
    EXPECT_NO_THROW(s.ChDir("INFO"));
}

TEST_F(Overwrite, AnsweredNoLeavesTheFileAndGoesOn)
{
    // After a no, the save is skipped without any "OK" line, and the script goes on to CloseFile
    // with status 0.
    console.actions = {"N"};
    EXPECT_EQ(Run(script), 0);
    EXPECT_EQ(Lines(Log()), Lines(Shown({"OpenFile a.anr  OK", "Make directory INFO  OK",
                                         "File old.anr overwrite (y/n)? N", "CloseFile a.anr  OK"})));
    EXPECT_EQ(ReadFile("old.anr"), QByteArray("previous contents"));
}

TEST_F(Overwrite, CompressAsksToo)
{
    console.actions = {"n"};
    // The declined Compress writes no line of its own. A lowercase "n" is echoed as "N".
    EXPECT_EQ(Run(Crlf({"OpenFile a.anr", "Compress old.anr"})), 0);
    EXPECT_EQ(Lines(Log()), Lines(Shown({"OpenFile a.anr  OK", "File old.anr overwrite (y/n)? N"})));
    EXPECT_EQ(ReadFile("old.anr"), QByteArray("previous contents"));
}

TEST_F(Overwrite, IsAskedEvenWhenSilent)
{
    console.actions = {"n"};
    // A prompt in a silent script shows the window and waits. The banner then replaces the silent
    // OpenFile line.
    EXPECT_EQ(Run(Crlf({"Silent", "OpenFile a.anr", "SaveAs old.anr"})), 0);
    EXPECT_EQ(console.events, (QStringList{"show", "wait"}));
    EXPECT_EQ(Lines(Log()), Lines(Shown({"File old.anr overwrite (y/n)? N"})));
}

TEST_F(Overwrite, SetOverWriteOneReplacesWithoutAsking)
{
    EXPECT_EQ(Run(Crlf({"OpenFile a.anr", "SetOverWrite 1", "SaveAs old.anr"})), 0);
    EXPECT_EQ(Lines(Log()), Lines(Shown({"OpenFile a.anr  OK", "SetOverWrite 1  OK", "SaveAs file to old.anr  OK"})));
    EXPECT_NE(ReadFile("old.anr"), QByteArray("previous contents"));
}

TEST_F(Overwrite, ClosingTheWindowAtThePromptEndsWithoutSaving)
{
    // Closing the window at the prompt stops the run with status 1. The prompt line stays without
    // an answer, and CloseFile never runs.
    console.actions = {"close"};
    EXPECT_EQ(Run(script), 1);
    EXPECT_EQ(Lines(Log()), Lines(Shown({"OpenFile a.anr  OK", "Make directory INFO  OK",
                                         "File old.anr overwrite (y/n)? "})));
    EXPECT_EQ(ReadFile("old.anr"), QByteArray("previous contents"));
}

TEST_F(Overwrite, NobodyToAnswerMeansNo)
{
    // Unattended, nobody can answer: Pause does not wait, and the overwrite prompt takes "n". The
    // echo callback gets every log line, the banner included, with '\n' endings. The comparison
    // comes after FinishEcho.
    console.setUnattended(true);
    QString echoed;
    console.setEcho([&](const QString& text) { echoed += text; });
    EXPECT_EQ(Run(Crlf({"OpenFile a.anr", "Pause", "SaveAs old.anr", "MkDir INFO"})), 0);
    console.FinishEcho();
    EXPECT_FALSE(console.events.contains("wait"));
    const QStringList log = Shown({"OpenFile a.anr  OK", "Pause. Press any key.", "File old.anr overwrite (y/n)? N",
                                   "Make directory INFO  OK"});
    EXPECT_EQ(Lines(Log()), Lines(log));
    EXPECT_EQ(echoed, log.join('\n') + '\n');
    EXPECT_EQ(ReadFile("old.anr"), QByteArray("previous contents"));
}

TEST_F(Script, ClosingTheWindowStopsAfterTheCurrentCommand)
{
    console.actions = {"close"};
    // The close arrives at the Pause, so the MkDir and SaveFile after it never run, and the run
    // ends with status 1.
    EXPECT_EQ(Run(Crlf({"OpenFile a.anr", "Pause", "MkDir INFO", "SaveFile"})), 1);
    EXPECT_EQ(Lines(Log()), Lines(Shown({"OpenFile a.anr  OK", "Pause. Press any key."})));

    // Closing at the last command: the script did run to its end.
    console = RecordingConsole();
    console.actions = {"close"};
    // Only comments follow the Pause, so no command was skipped and the status is 0.
    EXPECT_EQ(Run(Crlf({"OpenFile a.anr", "Pause", "; done", "/*", "CloseFile", "*/"})), 0);
}

TEST_F(Script, StartWithoutScript)
{
    console.actions = {"k"};
    // An empty argument text means no script path at all: the window shows, reports it and waits
    // for a key.
    EXPECT_EQ(RunPath(QString()), 1);
    EXPECT_EQ(Lines(Log()), Lines(Shown({"No file found...", "Press any key."})));
    EXPECT_EQ(console.events, (QStringList{"show", "wait"}));
}

TEST_F(Script, StartWithSomethingThatIsNoScriptFile)
{
    QDir().mkdir("folder");
    WriteFile(".hidden.rsc", "OpenFile a.anr");
    // A missing path, a directory, a hidden dotfile and blanks are all refused. The message joins
    // the path and the text with no space between them. Since a.anr is never created, the hidden
    // script did not run.
    for (const QString path : {"missing.rsc", "folder", ".hidden.rsc", "   "}) {
        SCOPED_TRACE(path.toStdString());
        console = RecordingConsole();
        console.actions = {"k"};
        EXPECT_EQ(RunPath(path), 1);
        EXPECT_EQ(Lines(Log()), Lines(Shown({path + "is not script file...", "Press any key."})));
    }
    EXPECT_FALSE(QFile::exists("a.anr"));
}

TEST_F(Script, LineEndsOfEveryKind)
{
    for (const QByteArray& end : {QByteArray("\r\n"), QByteArray("\n"), QByteArray("\r")}) {
        SCOPED_TRACE(end.toStdString());
        console = RecordingConsole();
        // Each pass starts without an a.anr left behind by the previous pass.
        QFile::remove("a.anr");
        EXPECT_EQ(RunBytes("; c" + end + "OpenFile a.anr" + end + end + "Bogus" + end), 1);
        EXPECT_EQ(Lines(Log()), Lines(Shown({"OpenFile a.anr  OK", "", "Error in line 4", "No command.", "---> Bogus",
                                             "Press any key."})));
    }
}

TEST_F(Script, TextIsWrittenByteForByte)
{
    // UTF-8 text reaches the stream as one byte per character; other bytes pass unchanged.
    EXPECT_EQ(RunBytes("OpenFile a.anr\nOpenStream T\nWriteLine Gr\xC3\xBC\xC3\x9F" "e\nWriteLine caf\xE9 \x01\x7F\n"
                       "CloseStream\nSaveFile"),
              0);
    // The two UTF-8 sequences become the single bytes 0xFC and 0xDF, and the rest arrives as
    // written.
    EXPECT_EQ(Stream("a.anr", "T"), QByteArray("Gr\xFC\xDF" "e\ncaf\xE9 \x01\x7F\n"));
    // Index 6 follows the four banner lines, OpenFile and OpenStream. The log shows the decoded
    // text.
    EXPECT_EQ(Log()[6], QString::fromUtf8("WriteLine Gr\xC3\xBC\xC3\x9F" "e  OK"));
}

TEST_F(Script, BinaryJunkEndsInAReportNotACrash)
{
    QByteArray junk;
    // The formula gives the same bytes on every run, so a failure can be repeated.
    for (int i = 0; i < 5000; ++i)
        junk += static_cast<char>((i * 7919 + 13) % 256);
    EXPECT_EQ(RunBytes(junk), 1);
    // Either message counts: the test only requires that the run ends in a reported error with
    // status 1.
    EXPECT_TRUE(Log().contains("No command.") || Log().contains("Press any key."));
}

TEST(FileExists, MatchesOrdinaryFilesAndWildcards)
{
    QTemporaryDir dir;
    // Each temporary QFile creates an empty file and closes it at the end of its statement.
    QFile(dir.filePath("a.rsc")).open(QIODevice::WriteOnly);
    QFile(dir.filePath(".b.rsc")).open(QIODevice::WriteOnly);
    QDir(dir.path()).mkdir("c.rsc");
    EXPECT_TRUE(resmith::FileExists(dir.filePath("a.rsc")));
    EXPECT_TRUE(resmith::FileExists(dir.filePath("*.rsc")));
    EXPECT_TRUE(resmith::FileExists(dir.filePath("?.rsc")));
    // Hidden files and directories do not count, not even through a wildcard such as "c*". Neither
    // does a device file like /dev/null, nor an empty or blank name.
    EXPECT_FALSE(resmith::FileExists(dir.filePath(".b.rsc")));
    EXPECT_FALSE(resmith::FileExists(dir.filePath("c.rsc")));
    EXPECT_FALSE(resmith::FileExists(dir.filePath("c*")));
    EXPECT_FALSE(resmith::FileExists(dir.filePath("z*")));
    EXPECT_FALSE(resmith::FileExists("/dev/null"));
    EXPECT_FALSE(resmith::FileExists(""));
    EXPECT_FALSE(resmith::FileExists("  "));
}

} // namespace
