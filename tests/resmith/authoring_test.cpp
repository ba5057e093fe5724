// SPDX-License-Identifier: MIT
// What a character maker meets: sprite imports, error reports in the SCRIPT:LINE: form,
// files a failed run leaves behind, the command line and the dependency file.
#include "recordingconsole.h"

#include "resmith/interpreter.h"
#include "resmith/spriteimport.h"
#include "resmith/startup.h"
#include "platform/picture.h"
#include "storage/storage.h"

#include "tests/support/testing.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using resmith::Interpreter;
using resmith_testing::RecordingConsole;

namespace {

// Joins script lines with CR LF, the line ending the scripts are written with and the ending the
// log uses, since console.Text() is later split on "\r\n". For example, {"Silent", "SaveFile"}
// becomes "Silent\r\nSaveFile".
QString Crlf(const QStringList& lines) { return lines.join(QStringLiteral("\r\n")); }

// Each test runs in its own temporary folder, made the working directory, so the relative names of
// scripts, pictures and .anr files all land there and disappear with it. Run copies what the
// interpreter reports into the fields below, for the test to check afterwards.
class Authoring : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stops the test before the working directory is changed if the temporary folder could not
        // be made.
        ASSERT_TRUE(dir_.isValid());
        // Kept so that TearDown can go back to it. Every relative path in the tests relies on the
        // change made on the next line.
        oldCwd_ = QDir::currentPath();
        QDir::setCurrent(dir_.path());
    }
    // Runs before the fixture's fields are destroyed, so the working directory has left the
    // temporary folder by the time dir_ removes it.
    void TearDown() override { QDir::setCurrent(oldCwd_); }

    // Gives an absolute path inside the temporary folder. This is the form in which the
    // interpreter reports input and saved files.
    QString Path(const QString& name) const { return dir_.filePath(name); }

    // Writes the script to a file (build.rsc by default, or a relative path such as src/char.rsc)
    // and runs it with a new Storage and Interpreter, so no storage state carries over between
    // calls. The console and diagnostics fields are not cleared here and keep growing across calls
    // unless the test resets them. Returns the interpreter's exit status. batch switches on batch
    // mode.
    int Run(const QString& script, const QString& name = QStringLiteral("build.rsc"), bool batch = false)
    {
        QFile f(name);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function
        // that returns int. A failed open is reported and the run still goes ahead.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(script.toUtf8());
        f.close();
        storage::Storage Storage1;
        Interpreter interpreter(console, Storage1);
        // Appends each diagnostic line (the SCRIPT:LINE reports and warnings) to diagnostics. The
        // lambda captures this, which holds because the interpreter is local to this call.
        interpreter.setDiagnostics([this](const QString& line) { diagnostics << line; });
        interpreter.setBatch(batch);
        const int status = interpreter.Run(name);
        // Copied out now because the interpreter is destroyed when this function returns.
        inputs = interpreter.InputFiles();
        saved = interpreter.SavedFiles();
        savedNames = interpreter.SavedNames();
        silentScript = interpreter.SilentScript();
        return status;
    }

    // Opens the file in a Storage of its own and returns the first line of the stream on channel
    // 1. An empty stream gives an empty string, because LineInput is only called when Eof says
    // there is something to read.
    static QString Text(const QString& file, const QString& stream)
    {
        storage::Storage s;
        s.setFlagReadWrite(0);
        s.Open(file);
        s.OpenStream(1, stream);
        QString text = s.Eof(1) ? QString() : s.LineInput(1);
        s.Close();
        return text;
    }
    // Returns the raw stored bytes, so a test can tell PNG from BMP by the signature at the start.
    static QByteArray Bytes(const QString& file, const QString& stream)
    {
        storage::Storage s;
        s.setFlagReadWrite(0);
        s.Open(file);
        const QByteArray bytes = s.StreamToBytes(stream);
        s.Close();
        return bytes;
    }
    // Decodes the stored stream as a picture, giving pixels that can be compared with what was
    // imported.
    static QImage Picture(const QString& file, const QString& stream)
    {
        storage::Storage s;
        s.setFlagReadWrite(0);
        s.Open(file);
        const QImage image = s.StreamToPicture(stream).Image();
        s.Close();
        return image;
    }

    // An animated GIF made by ImageMagick; empty when it is not installed.
    QString MakeGif(const QStringList& args, const QString& name)
    {
        // Looks for ImageMagick's convert on the PATH. When it is missing, the caller skips the
        // test instead of failing it.
        const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
        if (convert.isEmpty())
            return QString();
        QProcess p;
        // The output file name goes last, after all of convert's operations.
        p.start(convert, args + QStringList{name});
        // Waits up to 60 s. A timeout or a nonzero exit code also returns an empty string, so the
        // GIF tests skip just as they do when convert is absent.
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return QString();
        return name;
    }

    // Holds the log text of the runs. Loops over cases assign a new RecordingConsole so that
    // Text() covers a single run.
    RecordingConsole console;
    QStringList diagnostics;
    QStringList inputs;
    QStringList saved;
    // Each saved file once, in order, by the name the script used. saved lists every save as an
    // absolute path, duplicates included.
    QStringList savedNames;
    // True only when the script is silent from its first line (see
    // WhatARunSavedAndWhetherItWasSilent).
    bool silentScript = false;
    QTemporaryDir dir_;
    QString oldCwd_;
};

// Opaque, pure colours, so pixels read back from stored strips can be compared exactly.
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kGreen = qRgb(0, 255, 0);
const QRgb kBlue = qRgb(0, 0, 255);

// Three 8 x 6 frames: red with a see-through left column, green, blue; delays 200 ms,
// 0 (played as 100 ms, as browsers do) and 500 ms.
QStringList ThreeFrameGif()
{
    // ImageMagick's -delay counts hundredths of a second: 20 gives 200 ms and 50 gives 500 ms. The
    // first frame is a 1 x 6 transparent column appended to a 7 x 6 red block, making 8 x 6.
    // -dispose background keeps the frames from drawing over each other, and -loop 0 repeats the
    // animation forever.
    return {"-dispose", "background", "-delay", "20", "(", "-size", "1x6", "xc:none", "-size", "7x6", "xc:red",
            "+append", ")", "-delay", "0", "-size", "8x6", "xc:lime", "-delay", "50", "-size", "8x6", "xc:blue",
            "-loop", "0"};
}

TEST_F(Authoring, ImportGifAnimationMakesStripCourseAndFrameSize)
{
    if (MakeGif(ThreeFrameGif(), QStringLiteral("walk.gif")).isEmpty())
        GTEST_SKIP() << "ImageMagick convert is not installed";
    // When the run fails, the log is printed with the failure.
    ASSERT_EQ(Run(Crlf({"Silent", "OpenFile c.anr", "ImportGifAnimation walk.gif Walk", "SaveFile"})), 0)
        << console.Text().toStdString();
    // The log ends with the import line and then the save line, each followed by two blanks and
    // OK.
    EXPECT_TRUE(console.Text().endsWith(
        QStringLiteral("Load GIF animation from walk.gif into animation Walk, 3 frames  OK\r\nSaveFile c.anr  OK")));
    EXPECT_EQ(Text("c.anr", "ANIMATIONS\\Walk\\Bitmap"), QStringLiteral("Walk"));
    // Course lists frame;milliseconds pairs: 200 from delay 20, 100 for the zero delay, and 500
    // from delay 50.
    EXPECT_EQ(Text("c.anr", "ANIMATIONS\\Walk\\Course"), QStringLiteral("1;200,2;100,3;500"));
    // INFO\Width and INFO\Height are taken from the GIF's frame size when the script has not set
    // them.
    EXPECT_EQ(Text("c.anr", "INFO\\Width"), QStringLiteral("8"));
    EXPECT_EQ(Text("c.anr", "INFO\\Height"), QStringLiteral("6"));
    const QImage strip = Picture("c.anr", "BITMAPS\\Walk");
    // The frames sit side by side in one strip, so three 8-pixel frames make 24 x 6.
    ASSERT_EQ(strip.size(), QSize(24, 6));
    EXPECT_EQ(strip.pixel(0, 3), resmith::kDefaultBackColor); // see-through: the window's background
    // x 4 falls in frame 1's red part (x 1 to 7), x 12 in frame 2 (x 8 to 15) and x 20 in frame 3
    // (x 16 to 23), all on row 3.
    EXPECT_EQ(strip.pixel(4, 3), kRed);
    EXPECT_EQ(strip.pixel(12, 3), kGreen);
    EXPECT_EQ(strip.pixel(20, 3), kBlue);
    EXPECT_TRUE(diagnostics.isEmpty()) << diagnostics.join('\n').toStdString();
}

TEST_F(Authoring, SeeThroughPixelsTakeTheChosenBackColor)
{
    if (MakeGif(ThreeFrameGif(), QStringLiteral("walk.gif")).isEmpty())
        GTEST_SKIP() << "ImageMagick convert is not installed";
    // SetBackColor comes before the import, because it sets the colour that see-through pixels
    // take in the frames imported after it.
    ASSERT_EQ(Run(Crlf({"Silent", "OpenFile c.anr", "SetBackColor #336699", "ImportGifAnimation walk.gif Walk",
                        "SaveFile"})),
              0);
    EXPECT_TRUE(console.Text().contains(QStringLiteral("SetBackColor #336699  OK")));
    // Pixel (0, 0) lies in the transparent column of the first frame.
    EXPECT_EQ(Picture("c.anr", "BITMAPS\\Walk").pixel(0, 0), qRgb(0x33, 0x66, 0x99));
}

TEST_F(Authoring, ImportSpriteSheetCutsRowsLeftToRightAndBlendsAlpha)
{
    // 2 columns × 2 rows of 4 × 3 cells: red, green / blue, half-transparent black.
    QImage sheet(8, 6, QImage::Format_ARGB32);
    // Cell i is drawn at column i % 2 and row i / 2. For example, i = 3 (the half-transparent
    // black) covers x 4 to 7 and y 3 to 5 of the sheet.
    sheet.fill(Qt::transparent);
    const QRgb cells[] = {kRed, kGreen, kBlue, qRgba(0, 0, 0, 128)};
    for (int i = 0; i < 4; ++i)
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                sheet.setPixel((i % 2) * 4 + x, (i / 2) * 3 + y, cells[i]);
    // Makes one pixel of the red cell fully transparent, to show that it takes the back colour.
    sheet.setPixel(0, 0, qRgba(0, 0, 0, 0));
    ASSERT_TRUE(sheet.save("sheet.png"));
    // Arguments: 2 columns, 2 rows and 80 ms per frame. SetBackColor #FFFFFF sets what alpha is
    // blended onto.
    ASSERT_EQ(Run(Crlf({"Silent", "OpenFile c.anr", "SetBackColor #FFFFFF", "ImportSpriteSheet sheet.png Jump 2 2 80",
                        "SaveFile"})),
              0)
        << console.Text().toStdString();
    EXPECT_TRUE(console.Text().contains(QStringLiteral("Load sprite sheet from sheet.png into animation Jump, 4 frames  OK")));
    // Every frame gets the same time, the 80 ms given on the command line.
    EXPECT_EQ(Text("c.anr", "ANIMATIONS\\Jump\\Course"), QStringLiteral("1;80,2;80,3;80,4;80"));
    const QImage strip = Picture("c.anr", "BITMAPS\\Jump");
    // Four 4 x 3 cells in one row make 16 x 3. The first sheet row is read left to right and then
    // the second, so red, green, blue and black start at x 0, 4, 8 and 12.
    ASSERT_EQ(strip.size(), QSize(16, 3));
    // The fully transparent pixel becomes the white back colour.
    EXPECT_EQ(strip.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(strip.pixel(1, 1), kRed);
    EXPECT_EQ(strip.pixel(5, 1), kGreen);
    EXPECT_EQ(strip.pixel(9, 1), kBlue);
    // Black at alpha 128 over white gives about 255 × (1 − 128/255) ≈ 127 in each channel.
    // EXPECT_NEAR allows for rounding, and red equal to blue shows the result is grey, not tinted.
    const QRgb half = strip.pixel(13, 1);
    EXPECT_NEAR(qRed(half), 127, 2);
    EXPECT_EQ(qRed(half), qBlue(half));
}

TEST_F(Authoring, ImportDoubleBitmapStoresTheStripAtTwiceItsSizeBesideTheOther)
{
    // The normal sheet is 8 x 3, cut into 2 frames of 4 x 3. The double strip is exactly twice its
    // size, 16 x 6.
    QImage sheet(8, 3, QImage::Format_RGB32);
    sheet.fill(kRed);
    ASSERT_TRUE(sheet.save("sheet.png"));
    QImage twice(16, 6, QImage::Format_ARGB32);
    twice.fill(qRgba(0, 0, 255, 128));
    ASSERT_TRUE(twice.save("sheet@2x.png"));
    // The double strip names the animation Jump, which must be imported first. The bad-import
    // cases show the error given otherwise.
    ASSERT_EQ(Run(Crlf({"Silent", "OpenFile c.anr", "ImportSpriteSheet sheet.png Jump 2 1",
                        "ImportDoubleBitmap sheet@2x.png Jump", "SaveFile"})),
              0)
        << console.Text().toStdString();
    EXPECT_TRUE(console.Text().contains(
        QStringLiteral("Load double-resolution strip from sheet@2x.png into stream BITMAPS2X\\Jump  OK")));
    const QImage stored = Picture("c.anr", "BITMAPS2X\\Jump");
    // Stored at its own 16 x 6 size, not scaled down.
    ASSERT_EQ(stored.size(), QSize(16, 6));
    // Drawn for a 200 % screen over whatever is behind: the alpha channel stays.
    EXPECT_EQ(qAlpha(stored.pixel(3, 3)), 128);
    // The normal strip keeps its 8 x 3 size next to the double one.
    EXPECT_EQ(Picture("c.anr", "BITMAPS\\Jump").size(), QSize(8, 3));
}

// Double strips are stored as PNG whatever the source, and give back every pixel: opaque
// art on its key colour, soft alpha, a palette. The normal strip stays a bitmap.
TEST_F(Authoring, ImportDoubleBitmapStoresPngThatGivesBackEveryPixel)
{
    // Detail in every pixel: a gradient with a one-pixel checker over it.
    auto art = [](QImage::Format format, int alpha) {
        // Odd (x + y) pixels are magenta at the given alpha. Even pixels are a gradient with alpha
        // 255 − x (for example, 240 at x 15), so neighbouring pixels always differ and any
        // resampling or lossy step would change some of them.
        QImage image(16, 6, format);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, (x + y) % 2 ? qRgba(255, 0, 255, alpha) : qRgba(x * 15, y * 40, 255 - x * 9, 255 - x));
        return image;
    };
    // Threshold dithering to an 8-bit palette gives the palette case. Its own colours are what it
    // is compared with later.
    QImage palette = art(QImage::Format_RGB32, 255).convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    // Alpha 0 makes the checker fully transparent. The text chunk must not end up in the stored
    // PNG.
    QImage annotated = art(QImage::Format_ARGB32, 0);
    annotated.setText(QStringLiteral("Comment"), QStringLiteral("drawn for the test"));
    const struct {
        const char* file;
        QImage image;
        // The opaque BMP and the palette picture come back without an alpha channel. The other two
        // keep theirs.
        bool alpha; // what the stored picture carries
    } cases[] = {
        {"opaque.bmp", art(QImage::Format_RGB32, 255), false},
        {"soft.png", art(QImage::Format_ARGB32, 77), true},
        {"annotated.png", annotated, true},
        {"palette.png", palette, false},
    };
    QImage sheet(8, 3, QImage::Format_RGB32);
    sheet.fill(kRed);
    // A BMP normal strip, which must stay BMP ("BM") while the double strip becomes PNG.
    ASSERT_TRUE(sheet.save("sheet.bmp"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(c.image.save(c.file));
        // Starts each case with a new file. Importing into an existing Jump again would fail with
        // 1113, as a later case shows.
        QFile::remove("c.anr");
        ASSERT_EQ(Run(Crlf({"Silent", "OpenFile c.anr", "ImportSpriteSheet sheet.bmp Jump 2 1",
                            QStringLiteral("ImportDoubleBitmap %1 Jump").arg(c.file), "SaveFile"})),
                  0)
            << console.Text().toStdString();
        const QByteArray stored = Bytes("c.anr", "BITMAPS2X\\Jump");
        // The eight-byte PNG signature.
        EXPECT_TRUE(stored.startsWith("\x89PNG\r\n\x1a\n"));
        EXPECT_TRUE(Bytes("c.anr", "BITMAPS\\Jump").startsWith("BM"));
        const QImage back = Picture("c.anr", "BITMAPS2X\\Jump");
        EXPECT_EQ(back.hasAlphaChannel(), c.alpha);
        // Both pictures are converted to ARGB32, so the comparison does not depend on the stored
        // format. The count of differing pixels must be 0.
        const QImage want = c.image.convertToFormat(QImage::Format_ARGB32);
        const QImage got = back.convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(got.size(), want.size());
        int differ = 0;
        for (int y = 0; y < want.height(); ++y)
            for (int x = 0; x < want.width(); ++x)
                differ += got.pixel(x, y) != want.pixel(x, y);
        EXPECT_EQ(differ, 0);
        // Nothing of the source but its pixels: no text chunk.
        EXPECT_FALSE(stored.contains("drawn for the test"));
    }
}

// Each bad import stops the run with its report, on the log and on standard error.
TEST_F(Authoring, BadImportsAreReportedWithScriptAndLine)
{
    // 10 x 4 cannot be cut into 3 columns. Cut into 2 columns it gives 5 x 4 frames, which the
    // INFO\Width case and the double-strip case (twice is 20 x 8) rely on.
    QImage sheet(10, 4, QImage::Format_RGB32);
    sheet.fill(kRed);
    ASSERT_TRUE(sheet.save("sheet.png"));
    // A file that exists but holds no picture, for the 481 reports.
    QFile text("notes.txt");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("no picture");
    text.close();
    // A folder named art, used both as a file argument (it is a folder) and as the folder a
    // relative path is looked for in.
    ASSERT_TRUE(QDir().mkdir("art"));
    // The detail of a missing file names the absolute folder that was searched.
    const QString here = QDir::currentPath();
    struct Case {
        QStringList lines;
        QString report; // the log line after "Error in line n"
        QString detail; // what the diagnostic adds to it
    } cases[] = {
        {{"ImportSpriteSheet sheet.png Jump 3 1"},
         QStringLiteral("380 A sheet of 10 x 4 pixels cannot be cut into 3 columns and 1 rows."), {}},
        {{"ImportSpriteSheet sheet.png Jump 0 1"},
         QStringLiteral("Not correct argument (source animation columns rows [time 1-65535])"), {}},
        {{"ImportSpriteSheet sheet.png Jump 2 1 0"},
         QStringLiteral("Not correct argument (source animation columns rows [time 1-65535])"), {}},
        {{"ImportGifAnimation walk.gif"}, QStringLiteral("Not correct argument (source animation)"), {}},
        {{"ImportGifAnimation missing.gif Walk"}, QStringLiteral("53 File not found."),
         "Looked for missing.gif in: " + here + "."},
        {{"ImportBitmapFile art/missing.bmp BITMAPS\\A"}, QStringLiteral("53 File not found."),
         "Looked for art/missing.bmp in: " + here + "/art."},
        {{"ImportBitmapFile /nowhere/a.bmp BITMAPS\\A"}, QStringLiteral("53 File not found."),
         "/nowhere/a.bmp does not exist."},
        {{"ImportSpriteSheet art Jump 1 1"}, QStringLiteral("53 File not found."), "art is a folder, not a file."},
        {{"ImportWaveFile missing.wav WAVS\\A"}, QStringLiteral("1004 Invalid Filename."),
         "Looked for missing.wav in: " + here + "."},
        {{"ImportGifAnimation notes.txt Walk"}, QStringLiteral("481 Invalid picture."), {}},
        {{"ImportSpriteSheet notes.txt Walk 1 1"}, QStringLiteral("481 Invalid picture."), {}},
        {{"MkDir INFO", "OpenStream INFO\\Width", "WriteLine 64", "CloseStream", "ImportSpriteSheet sheet.png Jump 2 1"},
         QStringLiteral("380 Frames of 5 x 4 pixels do not fit INFO\\Width 64."), {}},
        {{"ImportSpriteSheet sheet.png Jump 2 1", "ImportSpriteSheet sheet.png Jump 2 1"},
         QStringLiteral("1113 File Already Exists."), "(BITMAPS\\Jump)"},
        {{"SetBackColor red"}, QStringLiteral("Not correct argument (#RRGGBB)"), {}},
        {{"ImportDoubleBitmap sheet.png"}, QStringLiteral("Not correct argument (source bitmap)"), {}},
        {{"ImportDoubleBitmap sheet.png Jump"},
         QStringLiteral("380 Import BITMAPS\\Jump before its double-resolution strip."), {}},
        {{"ImportSpriteSheet sheet.png Jump 2 1", "ImportDoubleBitmap sheet.png Jump"},
         QStringLiteral("380 sheet.png is 10 x 4 pixels, twice BITMAPS\\Jump is 20 x 8."), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.join(" | ").toStdString());
        // Each case gets a new log and an empty diagnostics list, so the checks below see only
        // that case.
        console = RecordingConsole();
        diagnostics.clear();
        QFile::remove("c.anr");
        const QStringList script = QStringList{"; comment", "OpenFile c.anr"} + c.lines;
        EXPECT_EQ(Run(Crlf(script)), resmith::ExitFailed);
        // The report is third from the end, before the "---> " line and "Press any key.", as the
        // NoCommand test shows.
        const QStringList log = console.Text().split(QStringLiteral("\r\n"));
        ASSERT_GE(log.size(), 4);
        EXPECT_EQ(log[log.size() - 3], c.report);
        // The diagnostic is the log report, plus the detail after one blank when there is one.
        const QString reason = c.detail.isEmpty() ? c.report : c.report + ' ' + c.detail;
        EXPECT_EQ(diagnostics, QStringList{QStringLiteral("build.rsc:%1: %2").arg(script.size()).arg(reason)});
        // The run's own c.anr, made and never saved, is removed when the run fails.
        EXPECT_FALSE(QFile::exists("c.anr")) << "a file made by the failed run was left behind";
    }
}

TEST_F(Authoring, ReportsAndWarningsOnStandardErrorInGnuForm)
{
    struct Case {
        QStringList lines;
        int status;
        QStringList diagnostics;
    } cases[] = {
        {{"OpenFile a.anr", "  OpenFile b.anr"}, 1,
         {"build.rsc:2: No command. The line begins with a blank; write \"OpenFile\" in the line's first column."}},
        {{"", "OpenFile a.anr", "CloseStream"}, 1, {"build.rsc:3: 1006 Stream Not Open."}},
        {{"OpenFile a.anr", "MkDir INFO", "CloseFile"}, 0,
         {"build.rsc:3: warning: CloseFile drops the unsaved changes to a.anr (no SaveFile since they were made)"}},
        {{"OpenFile a.anr", "MkDir INFO"}, 0,
         {"build.rsc: warning: the script ended with unsaved changes to a.anr; they are dropped (SaveFile missing?)"}},
        {{"OpenFile a.anr", "MkDir INFO", "SaveFile", "CloseFile"}, 0, {}},
        {{"OpenFile a.anr", "CloseFile"}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.join(" | ").toStdString());
        console = RecordingConsole();
        diagnostics.clear();
        // Removed so that each OpenFile makes a.anr anew instead of reopening the previous case's
        // file.
        QFile::remove("a.anr");
        EXPECT_EQ(Run(Crlf(c.lines)), c.status);
        EXPECT_EQ(diagnostics, c.diagnostics);
    }
    // The log lines stay as they were: no warning reaches the log.
    EXPECT_FALSE(console.Text().contains(QStringLiteral("warning")));
}

TEST_F(Authoring, ScriptsThatCannotRunSayWhyOnStandardError)
{
    // A folder whose name looks like a script.
    ASSERT_TRUE(QDir().mkdir("folder.rsc"));
    // An empty hidden file, refused because it is hidden, not because it is empty.
    QFile hidden(".hidden.rsc");
    ASSERT_TRUE(hidden.open(QIODevice::WriteOnly));
    hidden.close();
    const struct {
        QString path;
        QString diagnostic;
    } cases[] = {
        {"nothing.rsc", "nothing.rsc: no such script file"},
        {"folder.rsc", "folder.rsc: a folder, not a script file"},
        {".hidden.rsc", ".hidden.rsc: a hidden file is not run as a script"},
        {"  ", "Resmith: the script's path is blank (Resmith --help shows the usage)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        console = RecordingConsole();
        diagnostics.clear();
        storage::Storage Storage1;
        Interpreter interpreter(console, Storage1);
        interpreter.setDiagnostics([this](const QString& line) { diagnostics << line; });
        // Each path fails before any line runs, with one diagnostic.
        EXPECT_EQ(interpreter.Run(c.path), resmith::ExitFailed);
        EXPECT_EQ(diagnostics, QStringList{c.diagnostic});
        // The log keeps its own words, path and text run together.
        EXPECT_TRUE(console.Text().contains("\r\n" + c.path + "is not script file...\r\n"));
    }
}

// The log says "No command." and nothing more; the diagnostic says what the line holds and
// which command was probably meant.
TEST_F(Authoring, NoCommandNamesTheKeywordAndTheNearestCommand)
{
    const struct {
        QString line;
        QString hint;
    } cases[] = {
        {"Opnefile a.anr", "Unknown keyword \"Opnefile\"; did you mean \"OpenFile\"?"},
        {"mkdri INFO", "Unknown keyword \"mkdri\"; did you mean \"MkDir\"?"},
        {"SAVEFIL", "Unknown keyword \"SAVEFIL\"; did you mean \"SaveFile\"?"},
        {"Pasue 2", "Unknown keyword \"Pasue\"; did you mean \"Pause\"?"},
        {"ImportGifAnimations a.gif A", "Unknown keyword \"ImportGifAnimations\"; did you mean \"ImportGifAnimation\"?"},
        {"Frobnicate now", "Unknown keyword \"Frobnicate\"."},
        {"Cd INFO", "Unknown keyword \"Cd\"."},
        {"  MkDir INFO", "The line begins with a blank; write \"MkDir\" in the line's first column."},
        {" Whatever", "The line begins with a blank; a command begins in the line's first column."},
        {"OpenFile\ta.anr", "Unknown keyword \"OpenFile\ta.anr\": a tab separates nothing, put one blank after \"OpenFile\"."},
        {"*/", "\"*/\" ends a comment block only after a line beginning with \"/*\"."},
        {QString(60, 'x'), "Unknown keyword \"" + QString(40, 'x') + QChar(0x2026) + "\"."},
        {QString("Mk") + QChar(7) + "Dir", QString("Unknown keyword \"Mk") + QChar(0xFFFD) + "Dir\"; did you mean \"MkDir\"?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        console = RecordingConsole();
        diagnostics.clear();
        EXPECT_EQ(Run(Crlf({"; a comment", c.line})), resmith::ExitFailed);
        EXPECT_EQ(diagnostics, QStringList{"build.rsc:2: No command. " + c.hint});
        // The log shows only "No command." and the line itself after "---> ".
        EXPECT_TRUE(console.Text().endsWith("\r\nError in line 2\r\nNo command.\r\n---> " + c.line + "\r\nPress any key."));
    }
}

TEST(ResmithKeywords, ClosestCommandOnlyWhenNearEnough)
{
    const struct {
        QString keyword;
        QString closest;
    } cases[] = {
        {"del", "Del"},       {"Dl", "Del"},           {"Dle", "Del"},           {"chdri", "ChDir"},
        {"SaveAss", "SaveAs"}, {"WriteLn", "WriteLine"}, {"closestram", "CloseStream"}, {"Sav", ""},
        {"", ""},             {"Silence", "Silent"},   {"x", ""},                 {QString(100000, 'a'), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyword.left(20).toStdString());
        // Matching ignores case ("del" → "Del") and allows small misspellings. "Sav", "x", the
        // empty string and a 100000-character keyword get no suggestion.
        EXPECT_EQ(resmith::ClosestCommand(c.keyword), c.closest);
    }
    // Twenty keywords, with Silent listed first.
    EXPECT_EQ(Interpreter::Keywords().size(), 20);
    EXPECT_TRUE(Interpreter::Keywords().contains("ImportDoubleBitmap"));
    EXPECT_EQ(Interpreter::Keywords().first(), "Silent");
}

// A batch run is for a build, which wants a file: one made and never saved fails the run
// and is removed, and so does a run that saves nothing.
TEST_F(Authoring, BatchRunsThatLeaveTheirOutputUnsavedFail)
{
    // kept.anr exists before every case, and the loop below never removes it. This shows the
    // difference between opening a file that was already there and making a new one.
    ASSERT_EQ(Run(Crlf({"OpenFile kept.anr", "MkDir A", "SaveFile", "CloseFile"})), 0);
    // In a batch run, a file made and never saved fails the run, is reported at its OpenFile line
    // and is removed. An existing file opened and changed is reported but kept. A script that
    // saves nothing fails. Compress counts as saving.
    const struct {
        QStringList lines;
        int status;
        QStringList diagnostics;
        QStringList left; // .anr files there afterwards
    } cases[] = {
        {{"OpenFile out.anr", "MkDir INFO"}, 1,
         {"build.rsc:1: out.anr is made here but never saved, so it is removed (SaveFile missing?)"}, {"kept.anr"}},
        {{"Silent", "OpenFile out.anr", "CloseFile"}, 1,
         {"build.rsc:2: out.anr is made here but never saved, so it is removed (SaveFile missing?)"}, {"kept.anr"}},
        {{"OpenFile a.anr", "SaveFile", "CloseFile", "OpenFile b.anr", "MkDir X", "CloseFile"}, 1,
         {"build.rsc:6: warning: CloseFile drops the unsaved changes to b.anr (no SaveFile since they were made)",
          "build.rsc:4: b.anr is made here but never saved, so it is removed (SaveFile missing?)"},
         {"a.anr", "kept.anr"}},
        {{"OpenFile kept.anr", "MkDir B"}, 1, {"build.rsc:1: kept.anr is opened here but never saved (SaveFile missing?)"},
         {"kept.anr"}},
        {{"; nothing to do"}, 1, {"build.rsc: the script saves no file (a build needs OpenFile ... SaveFile)"}, {"kept.anr"}},
        {{"OpenFile a.anr", "SaveFile", "CloseFile"}, 0, {}, {"a.anr", "kept.anr"}},
        {{"OpenFile kept.anr", "Compress small.anr", "CloseFile"}, 0, {}, {"kept.anr", "small.anr"}},
        // Saved once and changed again: the output exists, the lost change is a warning.
        {{"OpenFile a.anr", "SaveFile", "MkDir C"}, 0,
         {"build.rsc: warning: the script ended with unsaved changes to a.anr; they are dropped (SaveFile missing?)"},
         {"a.anr", "kept.anr"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines.join(" | ").toStdString());
        // Removes the .anr files of the previous case, leaving only kept.anr.
        for (const QString& f : QDir().entryList({"*.anr"}))
            if (f != u"kept.anr")
                QFile::remove(f);
        console = RecordingConsole();
        // Runs the way a build runs it, with no one at the console.
        console.setUnattended(true);
        diagnostics.clear();
        EXPECT_EQ(Run(Crlf(c.lines), QStringLiteral("build.rsc"), true), c.status);
        EXPECT_EQ(diagnostics, c.diagnostics);
        // Sorted by name, so the order matches the expected list.
        EXPECT_EQ(QDir().entryList({"*.anr"}, QDir::Files, QDir::Name), c.left);
    }
    // Outside a batch run the script is only run, as it always was.
    QFile::remove("out.anr");
    diagnostics.clear();
    // Without batch mode, the same kind of script that fails in a batch run succeeds, keeps
    // out.anr and reports nothing.
    EXPECT_EQ(Run(Crlf({"OpenFile out.anr", "CloseFile"})), 0);
    EXPECT_TRUE(QFile::exists("out.anr"));
    EXPECT_TRUE(diagnostics.isEmpty());
}

TEST_F(Authoring, BatchRunsWarnWhenTheyKeepAFileTheyWereToReplace)
{
    // old.anr exists before the batch run.
    ASSERT_EQ(Run(Crlf({"OpenFile old.anr", "SaveFile", "CloseFile"})), 0);
    console = RecordingConsole();
    console.setUnattended(true);
    EXPECT_EQ(Run(Crlf({"OpenFile new.anr", "SaveFile", "SaveAs old.anr"}), QStringLiteral("build.rsc"), true), 0);
    EXPECT_EQ(diagnostics, QStringList{"build.rsc:3: warning: old.anr exists and is kept: a batch run answers the "
                                       "overwrite question with n (SetOverWrite 1 before this line replaces it)"});
    EXPECT_TRUE(console.Text().endsWith("File old.anr overwrite (y/n)? N"));
}

TEST_F(Authoring, WhatARunSavedAndWhetherItWasSilent)
{
    // SaveFile after SaveAs saves to b.anr, so saved holds b.anr twice and savedNames holds it
    // once. Compress adds c.anr.
    EXPECT_EQ(Run(Crlf({"Silent", "OpenFile a.anr", "SaveFile", "SaveAs b.anr", "SaveFile", "Compress c.anr", "CloseFile"})), 0);
    EXPECT_EQ(savedNames, (QStringList{"a.anr", "b.anr", "c.anr"}));
    EXPECT_EQ(saved, (QStringList{Path("a.anr"), Path("b.anr"), Path("b.anr"), Path("c.anr")}));
    EXPECT_TRUE(silentScript);
    // Silent later in the script switches the window on; the script was not silent.
    EXPECT_EQ(Run(Crlf({"OpenFile a.anr", "Silent", "CloseFile"})), 0);
    EXPECT_FALSE(silentScript);
    EXPECT_TRUE(savedNames.isEmpty());
}

TEST_F(Authoring, FailedRunRemovesOnlyFilesItMadeAndNeverSaved)
{
    // kept.anr exists before the run; saved.anr is made and saved; lost.anr is made and not.
    ASSERT_EQ(Run(Crlf({"OpenFile kept.anr", "MkDir A", "SaveFile", "CloseFile"})), 0);
    // The bytes before the failing run, to show afterwards that the run did not change the file.
    const QByteArray before = [] {
        QFile f("kept.anr");
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // The run fails while lost.anr, made here, is open and unsaved. saved.anr was saved, and
    // kept.anr was only opened and closed.
    EXPECT_EQ(Run(Crlf({"OpenFile saved.anr", "MkDir A", "SaveFile", "CloseFile", "OpenFile kept.anr", "CloseFile",
                        "OpenFile lost.anr", "MkDir A", "MkDir A"})),
              resmith::ExitFailed);
    EXPECT_TRUE(QFile::exists("saved.anr"));
    EXPECT_TRUE(QFile::exists("kept.anr"));
    EXPECT_FALSE(QFile::exists("lost.anr"));
    QFile kept("kept.anr");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // Opened and closed without a save, the existing file is byte for byte the same.
    EXPECT_EQ(kept.readAll(), before);
}

TEST_F(Authoring, BatchRunsFindImportsBesideTheScriptAndListThemForTheBuild)
{
    // The script and the picture it imports sit together in src, away from the working folder.
    ASSERT_TRUE(QDir().mkpath("src"));
    QImage sheet(4, 2, QImage::Format_RGB32);
    sheet.fill(kBlue);
    ASSERT_TRUE(sheet.save("src/sheet.png"));
    const QString script = Crlf({"Silent", "OpenFile out.anr", "ImportSpriteSheet sheet.png Blink 2 1", "SaveFile"});
    // From the working folder alone the sheet is not found, as always.
    EXPECT_EQ(Run(script, QStringLiteral("src/char.rsc")), resmith::ExitFailed);
    // A batch run looks for imports beside the script. inputs lists the script and each import as
    // absolute paths.
    EXPECT_EQ(Run(script, QStringLiteral("src/char.rsc"), true), 0) << console.Text().toStdString();
    EXPECT_EQ(inputs, (QStringList{Path("src/char.rsc"), Path("src/sheet.png")}));
    EXPECT_EQ(saved, QStringList{Path("out.anr")});
    // Make's depfile form: the target, a colon, then each input on a continuation line indented by
    // two blanks, with a final newline.
    EXPECT_EQ(QString::fromLatin1(resmith::DepfileText(saved, inputs)),
              Path("out.anr") + ": \\\n  " + Path("src/char.rsc") + " \\\n  " + Path("src/sheet.png") + "\n");
}

TEST(ResmithCommandLine, OnlyTheExactOptionFormsAreOptions)
{
    using Mode = resmith::Invocation::Mode;
    struct Case {
        QStringList args;
        Mode mode;
        bool batch;
        QString depfile;
        QString script;
        // Defaults to false, so most cases leave it out.
        bool verbose = false;
    } cases[] = {
        {{"--help"}, Mode::Help, false, {}, {}},
        {{"-h"}, Mode::Help, false, {}, {}},
        {{"--version"}, Mode::Version, false, {}, {}},
        {{"--help", "me"}, Mode::Run, false, {}, "--help me"},
        {{"my", "script.rsc"}, Mode::Run, false, {}, "my script.rsc"},
        {{"--batch", "a", "b.rsc"}, Mode::Run, true, {}, "a b.rsc"},
        {{"--batch", "--depfile", "x.d", "c.rsc"}, Mode::Run, true, "x.d", "c.rsc"},
        {{"--batch", "--verbose", "--depfile", "x.d", "c.rsc"}, Mode::Run, true, "x.d", "c.rsc", true},
        {{"--batch", "--depfile", "x.d", "--verbose", "c.rsc"}, Mode::Run, true, "x.d", "c.rsc", true},
        {{"--batch", "--verbose", "--verbose", "c.rsc"}, Mode::Run, true, {}, "--verbose c.rsc", true},
        {{"--verbose", "c.rsc"}, Mode::Run, false, {}, "--verbose c.rsc"},
        {{"--batch"}, Mode::Run, true, {}, {}},
        {{"c.rsc", "--batch"}, Mode::Run, false, {}, "c.rsc --batch"},
        {{}, Mode::Run, false, {}, {}},
    };
    // Options count only at the start and only once each. "--help" followed by anything is a
    // script name. The remaining arguments are joined by blanks into the script path. --verbose is
    // an option only after --batch, and --depfile takes the next argument.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const resmith::Invocation inv = resmith::ParseInvocation(c.args);
        EXPECT_EQ(inv.mode, c.mode);
        EXPECT_EQ(inv.batch, c.batch);
        EXPECT_EQ(inv.verbose, c.verbose);
        EXPECT_EQ(inv.depfile, c.depfile);
        EXPECT_EQ(inv.script, c.script);
    }
}

TEST(ResmithCommandLine, BatchSummaryNamesScriptCommandsAndSavedFiles)
{
    // "command" is singular for 1, and the saved list is left out when nothing was saved.
    EXPECT_EQ(resmith::BatchSummary("a.rsc", 7, {"a.anr", "b.anr"}), "Resmith: a.rsc: 7 commands, saved a.anr, b.anr\n");
    EXPECT_EQ(resmith::BatchSummary("a.rsc", 1, {}), "Resmith: a.rsc: 1 command\n");
}

TEST(ResmithCommandLine, DepfileEscapesWhatMakeAndNinjaWouldSplit)
{
    // A blank and '#' are escaped with a backslash, and '$' is doubled. The repeated input appears
    // once. With no targets the text is empty.
    EXPECT_EQ(resmith::DepfileText({"/o/my char.anr"}, {"/s/a#b.rsc", "/s/$x.gif", "/s/a#b.rsc"}),
              QByteArray("/o/my\\ char.anr: \\\n  /s/a\\#b.rsc \\\n  /s/$$x.gif\n"));
    EXPECT_EQ(resmith::DepfileText({}, {"/s/a.rsc"}), QByteArray());
}

} // namespace
