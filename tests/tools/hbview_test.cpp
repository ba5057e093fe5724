// SPDX-License-Identifier: MIT
// The previewer's checks: a file that plays is clean, and each planted fault is named.
#include "resourcefile.h"

#include "tools/hbview/resourcereport.h"

#include "tests/support/testing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tools_testing;

namespace {

// Tests for the resource file checker: each test writes an animation resource file into a
// temporary directory with WriteResource, runs CheckResourceFile on it and compares the report's
// opened flag, problems, notes and animation list with exact strings. GoodSpec gives a file with
// no problems, and SpeakingSpec widens it with speech settings and a full mouth set. Each case
// plants one change on a fresh copy and expects only the message for that change. The free tests
// call KeyFringePixels, VoiceNameProblem and IsValidTime directly, and the seed test runs the
// checker over the corpus files.
class HbviewCheck : public ::testing::Test {
protected:
    // If the temporary directory could not be made, every path File returns would be unusable, so
    // the test stops here.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString File(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
    // The sound bytes GoodSpec stores as WAVS\Pop, made once per test and shared by every spec the
    // test builds.
    const QByteArray wave = testing_support::SquareWave(400, 3000);
};

TEST_F(HbviewCheck, APlayableFileHasNoProblems)
{
    // The same frames for a 200 % screen, as Resmith stores them (PNG) and as a bitmap.
    for (const bool png : {true, false}) {
        SCOPED_TRACE(png ? "PNG" : "BMP");
        // The base strip BITMAPS\Walk is 2 frames of 4 x 4, so 8 x 4 pixels; SolidStrip(2, 8, 8)
        // is 16 x 8, exactly twice that in each direction, which is what the checker asks of a
        // BITMAPS2X strip.
        ResourceSpec spec = GoodSpec(wave);
        // The PNG variant goes in as raw bytes through waves, which WriteResource stores
        // unchanged, while pictures go through PictureToStream; both forms must pass.
        if (png)
            spec.waves["BITMAPS2X\\Walk"] = testing_support::ImageBytes(SolidStrip(2, 8, 8), "PNG");
        else
            spec.pictures["BITMAPS2X\\Walk"] = SolidStrip(2, 8, 8);
        const QString file = File(png ? "good-png.anr" : "good.anr");
        WriteResource(file, spec);
        const hbview::ResourceReport r = hbview::CheckResourceFile(file);
        EXPECT_TRUE(r.opened);
        EXPECT_TRUE(r.problems.isEmpty()) << r.problems.join('\n').toStdString();
        ASSERT_EQ(r.animations.size(), 1);
        EXPECT_EQ(r.animations[0].name, "Walk");
        EXPECT_EQ(r.animations[0].frames, 2);
        // Items counts every course entry, sound included: "1;200,2,*Pop" gives three items over
        // two frames.
        EXPECT_EQ(r.animations[0].items, 3);
        // The formatted report lists the INFO streams as path and value.
        EXPECT_TRUE(hbview::FormatReport(file, r).contains("INFO\\ProductName: Test character"));
    }
}

// One fault planted per case; the report names exactly that one.
TEST_F(HbviewCheck, EachPlantedFaultIsNamed)
{
    // One planted fault: a change to a good spec and the single problem text it must produce.
    struct Case {
        QString what;
        std::function<void(ResourceSpec&)> plant;
        QString problem;
    } cases[] = {
        {"frame beyond the strip", [](ResourceSpec& s) { s.texts["ANIMATIONS\\Walk\\Course"] = "1,2,3;50"; },
         "animation Walk: course item 3 (\"3;50\"): names frame 3, but BITMAPS\\Walk holds 2 frame(s)"},
        {"trailing comma", [](ResourceSpec& s) { s.texts["ANIMATIONS\\Walk\\Course"] = "1,2,"; },
         "animation Walk: course item 3 (\"\"): names no frame (frames are whole numbers from 1)"},
        {"blank before the star", [](ResourceSpec& s) { s.texts["ANIMATIONS\\Walk\\Course"] = "1, *Pop"; },
         "animation Walk: course item 2 (\" *Pop\"): names no frame (frames are whole numbers from 1)"},
        {"bad time", [](ResourceSpec& s) { s.texts["ANIMATIONS\\Walk\\Course"] = "1;fast,2"; },
         "animation Walk: course item 1 (\"1;fast\"): time \"fast\" is no time from 0 to 65535 ms"},
        {"time too long", [](ResourceSpec& s) { s.texts["ANIMATIONS\\Walk\\Course"] = "1;70000,2"; },
         "animation Walk: course item 1 (\"1;70000\"): time \"70000\" is no time from 0 to 65535 ms"},
        {"bad default time", [](ResourceSpec& s) { s.texts["ANIMATIONS\\Walk\\DefaultTime"] = "-5"; },
         "animation Walk: DefaultTime \"-5\" is no time from 0 to 65535 ms"},
        {"missing sound", [](ResourceSpec& s) { s.texts["ANIMATIONS\\Walk\\Course"] = "1,*Boom"; },
         "animation Walk: course item 2 (\"*Boom\"): sound WAVS\\Boom is missing, unreadable or empty"},
        {"sound no wave", [](ResourceSpec& s) { s.waves["WAVS\\Pop"] = "ID3 an mp3"; },
         "animation Walk: course item 3 (\"*Pop\"): sound WAVS\\Pop is no RIFF WAVE file"},
        {"strip missing", [](ResourceSpec& s) { s.texts["ANIMATIONS\\Walk\\Bitmap"] = "Run"; },
         "animation Walk: strip picture BITMAPS\\Run is missing or unreadable"},
        {"no marker", [](ResourceSpec& s) { s.texts.remove("INFO\\Version"); },
         "Version marker missing: INFO\\Version must hold \"Velmora Hintbox 1.0\""},
        {"double strip not twice the size", [](ResourceSpec& s) { s.pictures["BITMAPS2X\\Walk"] = SolidStrip(2, 4, 4); },
         "animation Walk: strip BITMAPS2X\\Walk is 8 x 4 pixels, twice BITMAPS\\Walk is 16 x 8"},
        {"double PNG strip not twice the size",
         [](ResourceSpec& s) { s.waves["BITMAPS2X\\Walk"] = testing_support::ImageBytes(SolidStrip(2, 8, 4), "PNG"); },
         "animation Walk: strip BITMAPS2X\\Walk is 16 x 4 pixels, twice BITMAPS\\Walk is 16 x 8"},
        {"double strip cut short",
         [](ResourceSpec& s) { s.waves["BITMAPS2X\\Walk"] = testing_support::ImageBytes(SolidStrip(2, 8, 8), "PNG").left(40); },
         "animation Walk: strip BITMAPS2X\\Walk is no picture (PNG or BMP) that can be read"},
        {"no frame size", [](ResourceSpec& s) { s.texts["INFO\\Width"] = "0"; },
         "INFO\\Width and INFO\\Height must give the frame size in pixels (found 0 x 4)"},
    };
    // Worked examples: "1,2," splits into three items, the last one empty; SolidStrip(2, 4, 4) is
    // 8 x 4 against twice 8 x 4, which is 16 x 8; Width "0" leaves Height at GoodSpec's 4, hence
    // "found 0 x 4"; 70000 is past 65535.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what.toStdString());
        ResourceSpec spec = GoodSpec(wave);
        // Each case changes a fresh GoodSpec, so faults never add up across cases.
        c.plant(spec);
        const QString file = File(c.what + ".anr");
        WriteResource(file, spec);
        // The whole list is compared, so a fault that also raised a second message would fail the
        // case.
        EXPECT_EQ(hbview::CheckResourceFile(file).problems, QStringList{c.problem});
    }
}

TEST_F(HbviewCheck, FilesThatCannotBeOpenedSayWhy)
{
    QFile text(File("notes.anr"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // 2048 bytes of 'x' exist and can be read but carry no compound file header, so opening fails
    // on the format rather than on a missing file.
    text.write(QByteArray(2048, 'x'));
    text.close();
    const hbview::ResourceReport missing = hbview::CheckResourceFile(File("none.anr"));
    EXPECT_FALSE(missing.opened);
    // A missing file is reported with its full path, and the report is marked not opened.
    EXPECT_EQ(missing.problems, QStringList{"File missing: " + File("none.anr") + " does not exist"});
    const hbview::ResourceReport notes = hbview::CheckResourceFile(File("notes.anr"));
    ASSERT_EQ(notes.problems.size(), 1);
    // Only the start of this message is fixed; the rest is not checked here.
    EXPECT_TRUE(notes.problems[0].startsWith("Not a compound file: ")) << notes.problems[0].toStdString();
}

// A mouth picture: a filled block on a key colour (see-through), 6 x 4 pixels.
QImage Mouth(QRgb colour = qRgb(200, 40, 40), QRgb key = qRgb(255, 0, 255))
{
    // RGB32 has no alpha, so the see-through part is marked only by the key colour filling the
    // picture first.
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(key);
    // The block covers x 1 to 4 and y 1 to 2, leaving a one-pixel key border on every side.
    for (int y = 1; y < 3; ++y)
        for (int x = 1; x < 5; ++x)
            image.setPixel(x, y, colour);
    return image;
}

// Every shape, at 0,0 of the 4 x 4 frames of GoodSpec: they are 6 x 4, so the frames are
// made wider here.
ResourceSpec SpeakingSpec(const QByteArray& wave)
{
    ResourceSpec spec = GoodSpec(wave);
    // GoodSpec's 4 x 4 frames are too small for 6 x 4 mouths; at 8 x 8 the strip below is replaced
    // with two 8 x 8 frames so the strip still matches the frame size.
    spec.texts["INFO\\Width"] = "8";
    spec.texts["INFO\\Height"] = "8";
    spec.pictures["BITMAPS\\Walk"] = SolidStrip(2, 8, 8);
    spec.texts["SPEECH\\Voice"] = "en-us+f3";
    spec.texts["SPEECH\\Rate"] = "160";
    // At 1,2 a 6 x 4 mouth ends at x 7 and y 6, inside the 8 x 8 frame.
    spec.texts["SPEECH\\MOUTH\\Position"] = "1,2";
    // All nine shape names the checker accepts get the same picture, so no shape is missing and
    // none is unknown.
    for (const char* shape : {"Rest", "AI", "E", "O", "U", "MBP", "FV", "L", "Etc"})
        spec.pictures[QStringLiteral("SPEECH\\MOUTH\\") + QLatin1String(shape)] = Mouth();
    return spec;
}

// Faults in the speech storage are problems: the character would not speak or look as meant.
TEST_F(HbviewCheck, BrokenSpeechStorageIsAProblem)
{
    ResourceSpec clean = SpeakingSpec(wave);
    WriteResource(File("speaks.anr"), clean);
    const hbview::ResourceReport good = hbview::CheckResourceFile(File("speaks.anr"));
    EXPECT_TRUE(good.problems.isEmpty()) << good.problems.join('\n').toStdString();
    // A complete, fitting mouth set with hard edges leaves no note about mouths either.
    EXPECT_FALSE(good.notes.join('\n').contains("mouth")) << good.notes.join('\n').toStdString();

    struct Case {
        QString what;
        std::function<void(ResourceSpec&)> plant;
        QStringList problems;
    } cases[] = {
        {"no position", [](ResourceSpec& s) { s.texts.remove("SPEECH\\MOUTH\\Position"); },
         {"mouth set SPEECH\\MOUTH has no Position, so none of its pictures is shown"}},
        {"position no pair", [](ResourceSpec& s) { s.texts["SPEECH\\MOUTH\\Position"] = "12"; },
         {"mouth set SPEECH\\MOUTH: Position \"12\" is not x,y in pixels"}},
        {"mouth off the frame", [](ResourceSpec& s) { s.texts["SPEECH\\MOUTH\\Position"] = "3, 5"; },
         [] {
             // At 3,5 a 6 x 4 shape reaches x 9 and y 9, past the 8 x 8 frame, so each of the nine
             // shapes gets its own problem, in the order of this list.
             QStringList all;
             for (const char* shape : {"Rest", "AI", "E", "O", "U", "MBP", "FV", "L", "Etc"})
                 all << QStringLiteral("mouth set SPEECH\\MOUTH: %1 (6 x 4 pixels) at 3,5 does not fit in the 8 x 8 pixel frame")
                            .arg(QLatin1String(shape));
             return all;
         }()},
        {"no rest", [](ResourceSpec& s) { s.pictures.remove("SPEECH\\MOUTH\\Rest"); },
         {"mouth set SPEECH\\MOUTH has no Rest picture: no mouth is drawn between words, nor for the shapes it lacks"}},
        {"no pictures", [](ResourceSpec& s) {
             // Removing all nine pictures leaves the Position alone in SPEECH\MOUTH, which gives a
             // different message from a missing Rest.
             for (const char* shape : {"Rest", "AI", "E", "O", "U", "MBP", "FV", "L", "Etc"})
                 s.pictures.remove(QStringLiteral("SPEECH\\MOUTH\\") + QLatin1String(shape));
         },
         {"mouth set SPEECH\\MOUTH has a Position but no mouth picture"}},
        {"unknown shape", [](ResourceSpec& s) { s.pictures["SPEECH\\MOUTH\\Open"] = Mouth(); },
         {"mouth set SPEECH\\MOUTH: Open is no mouth shape (the shapes are Rest, AI, E, O, U, MBP, FV, L, Etc)"}},
        {"shape no picture", [](ResourceSpec& s) { s.waves["SPEECH\\MOUTH\\AI"] = "not a picture"; s.pictures.remove("SPEECH\\MOUTH\\AI"); },
         {"mouth set SPEECH\\MOUTH: AI is no readable picture"}},
        {"set for no animation", [](ResourceSpec& s) {
             // A mouth set under SPEECH\ANIMATIONS\Talk is tied to an animation named Talk, and
             // the spec has only Walk.
             s.texts["SPEECH\\ANIMATIONS\\Talk\\Position"] = "0,0";
             s.pictures["SPEECH\\ANIMATIONS\\Talk\\Rest"] = Mouth();
         },
         {"SPEECH\\ANIMATIONS\\Talk: the file has no animation Talk, so this mouth set is never shown"}},
        {"voice with blanks around a plus", [](ResourceSpec& s) { s.texts["SPEECH\\Voice"] = "en + f3"; },
         {"SPEECH\\Voice \"en + f3\" is no voice name (a name, a path such as gmw/en or a language such as en-us, of "
          "letters, digits and - _ . ( ) /, and at most one +variant)"}},
        {"two lines of voice", [](ResourceSpec& s) { s.texts["SPEECH\\Voice"] = "en\r\nde"; },
         {"SPEECH\\Voice \"en / de\" is no voice name (a name, a path such as gmw/en or a language such as en-us, of "
          "letters, digits and - _ . ( ) /, and at most one +variant)"}},
        {"rate too fast", [](ResourceSpec& s) { s.texts["SPEECH\\Rate"] = "900"; },
         {"SPEECH\\Rate \"900\" is no rate in words per minute from 80 to 450 (175 is used)"}},
        {"pitch a word", [](ResourceSpec& s) { s.texts["SPEECH\\Pitch"] = "high"; },
         {"SPEECH\\Pitch \"high\" is no pitch from 1 to 100 (50 is used)"}},
        {"misspelt stream", [](ResourceSpec& s) { s.texts["SPEECH\\Voices"] = "en"; },
         {"SPEECH\\Voices is not read (SPEECH holds Voice, Rate, Pitch, MOUTH and ANIMATIONS)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what.toStdString());
        // Each case starts from a fresh SpeakingSpec.
        ResourceSpec spec = SpeakingSpec(wave);
        c.plant(spec);
        const QString file = File(c.what + ".anr");
        WriteResource(file, spec);
        // Problems are compared as an ordered list.
        EXPECT_EQ(hbview::CheckResourceFile(file).problems, c.problems);
    }
}

// What the character does without is said in notes, which fail no check.
TEST_F(HbviewCheck, MissingQueueAndIdleAnimationsAreNotes)
{
    // GoodSpec has no SPEECH storage and no Move, Gesture or Idle animation, so each absence gives
    // one note and no problem.
    WriteResource(File("plain.anr"), GoodSpec(wave));
    const hbview::ResourceReport plain = hbview::CheckResourceFile(File("plain.anr"));
    EXPECT_TRUE(plain.problems.isEmpty());
    EXPECT_EQ(plain.notes,
              (QStringList{"no SPEECH storage: the character speaks with the standard voice and shows no mouth",
                           "no MoveLeft, MoveRight, MoveUp, MoveDown: MoveTo glides that way on the frame shown",
                           "no GestureLeft, GestureRight, GestureUp, GestureDown: GestureAt that way fails with a reason",
                           "no Idle... animation: with IdleSeconds above 0 the character stands still when nobody needs it"}));
    const QString text = hbview::FormatReport("plain.anr", plain);
    EXPECT_TRUE(text.contains("\nplain.anr: note: no Idle... animation: "));
    // With no problems the closing line counts the notes.
    EXPECT_TRUE(text.endsWith("\nplain.anr: no problems found, 4 note(s)\n"));
    // The third argument asks for quiet output, which prints only problems, so a file with only
    // notes prints nothing.
    EXPECT_EQ(hbview::FormatReport("plain.anr", plain, true), QString()) << "quiet: only problems";

    // Present, but not as the queue plays them.
    ResourceSpec spec = GoodSpec(wave);
    // Every added animation reuses the Walk strip; only its course differs.
    auto animation = [&](const QString& name, const QString& course) {
        spec.texts["ANIMATIONS\\" + name + "\\Bitmap"] = "Walk";
        spec.texts["ANIMATIONS\\" + name + "\\Course"] = course;
    };
    // Starts with a sound item and ends with a time of 0, so it draws two notes: it plays once,
    // and it does not begin with a frame.
    animation("MoveLeft", "*Pop,1;100,2;0");
    // The lowercase name still counts as MoveRight: the expected notes no longer say any Move
    // animation is missing.
    animation("moveright", "1,2");
    animation("MoveUp", "1,2");
    // The time of 0 on its first item draws the same plays-once note as MoveLeft.
    animation("MoveDown", "1;0,2");
    // Ends with a time of 0, as a gesture should, so no note.
    animation("GestureLeft", "1,2;0");
    animation("GestureRight", "1,2,*Pop");
    // The same course as MoveUp, which draws no note, but for a gesture repeating draws one.
    animation("GestureUp", "1,2");
    animation("GestureDown", "1;0");
    // A name beginning with Idle is enough to drop the Idle note.
    animation("IdleNod", "1,2");
    // A voice alone is SPEECH storage, so the note changes from no speech to no mouth set.
    spec.texts["SPEECH\\Voice"] = "en";
    // A double-size strip with no BITMAPS\Jump to double.
    spec.pictures["BITMAPS2X\\Jump"] = SolidStrip(1, 8, 8);
    WriteResource(File("odd.anr"), spec);
    const hbview::ResourceReport odd = hbview::CheckResourceFile(File("odd.anr"));
    EXPECT_TRUE(odd.problems.isEmpty()) << odd.problems.join('\n').toStdString();
    EXPECT_EQ(odd.notes,
              (QStringList{"BITMAPS2X\\Jump doubles no strip of BITMAPS, so it is never shown",
                           "no mouth set (SPEECH\\MOUTH or SPEECH\\ANIMATIONS\\name): no mouth moves while the character speaks",
                           "MoveLeft plays once, but a walk should repeat while the window glides (give its last item a time above 0)",
                           "MoveLeft begins with a sound item; its first item should be the frame the character stands in when the walk ends",
                           "GestureUp repeats: GestureAt counts it done after one pass and it goes on playing (end it with a time of 0)",
                           "MoveDown plays once, but a walk should repeat while the window glides (give its last item a time above 0)"}));
}

TEST_F(HbviewCheck, MouthPicturesWithAlphaOrHardEdgesHaveNoFringe)
{
    ResourceSpec spec = SpeakingSpec(wave);
    // An edge drawn anti-aliased over magenta: half magenta, half the lip's red.
    QImage blended = Mouth();
    // Pixels 0,1 and 5,2 sit on the key border beside the lip block; each is the midpoint of key
    // 255,0,255 and lip 200,40,40 (455/2 ≈ 228, 40/2 = 20, 295/2 ≈ 148), so both count as fringe.
    blended.setPixel(0, 1, qRgb(228, 20, 148));
    blended.setPixel(5, 2, qRgb(228, 20, 148));
    spec.pictures["SPEECH\\MOUTH\\O"] = blended;
    // This picture has alpha and no key colour, so it draws no fringe note; only O appears in the
    // filtered notes.
    QImage alpha(6, 4, QImage::Format_ARGB32);
    alpha.fill(Qt::transparent);
    alpha.setPixel(2, 2, qRgba(200, 40, 40, 128));
    spec.pictures["SPEECH\\MOUTH\\U"] = alpha;
    WriteResource(File("fringe.anr"), spec);
    const hbview::ResourceReport r = hbview::CheckResourceFile(File("fringe.anr"));
    EXPECT_TRUE(r.problems.isEmpty()) << r.problems.join('\n').toStdString();
    EXPECT_EQ(r.notes.filter("fringe"),
              QStringList{"mouth set SPEECH\\MOUTH: O has 2 edge pixel(s) blending its see-through colour #FF00FF into "
                          "the mouth; they show as a fringe"});
}

// Each case is a 5 x 1 row of key, edge, then three lip pixels, so only the edge pixel can count.
// The half blend is the midpoint of key and lip, the quarter blend a quarter of the way from key
// to lip (255 - 55/4 ≈ 241, 40/4 = 10, 255 - 215/4 ≈ 201); colours a few steps from either end, or
// unrelated, count 0.
TEST(HbviewFringe, CountsOnlyBlendsOfTheKeyWithItsNeighbours)
{
    const QRgb key = qRgb(255, 0, 255);
    const QRgb lip = qRgb(200, 40, 40);
    struct Case {
        const char* what;
        QRgb edge; // the pixel between the key and the lip
        int fringe;
    } cases[] = {
        {"hard edge", lip, 0},
        {"half blend", qRgb(228, 20, 148), 1},
        {"quarter blend", qRgb(241, 10, 201), 1},
        {"almost the key", qRgb(252, 2, 245), 0},
        {"almost the lip", qRgb(203, 38, 50), 0},
        {"a colour of its own", qRgb(20, 200, 20), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QImage image(5, 1, QImage::Format_RGB32);
        image.setPixel(0, 0, key);
        image.setPixel(1, 0, c.edge);
        image.setPixel(2, 0, lip);
        image.setPixel(3, 0, lip);
        image.setPixel(4, 0, lip);
        EXPECT_EQ(hbview::KeyFringePixels(image), c.fringe);
    }
    // A null image counts no fringe pixels.
    EXPECT_EQ(hbview::KeyFringePixels(QImage()), 0);
}

TEST(HbviewVoice, NamesEspeakCanTake)
{
    // Blanks inside a name, paths with / and names with parentheses are all accepted.
    for (const char* ok : {"en", "en-us", "en+f3", "gmw/en-GB-x-rp", "English_(Great_Britain)", "de+klatt2", "Mbrola de2"})
        EXPECT_EQ(hbview::VoiceNameProblem(QString::fromLatin1(ok)), QString()) << ok;
    // Rejected: empty, a second +variant, a + with no name before or no variant after, characters
    // such as ; and tab, leading blanks, and letters outside the listed set.
    for (const char* bad : {"", "en+f3+m1", "+f3", "en+", "en;rm -rf", "en\tus", "  en", "\xc3\xa9"})
        EXPECT_NE(hbview::VoiceNameProblem(QString::fromUtf8(bad)), QString()) << bad;
    // Length has its own message: 81 letters is too long.
    EXPECT_EQ(hbview::VoiceNameProblem(QString(81, 'a')), "is too long for a voice name");
}

// The fuzzer's seeds for the check: a character that speaks, one whose speech storage is
// broken, one with double-size strips good and bad, and the damaged compound files of the storage's seeds, each checked to its end.
TEST(HbviewSeeds, EverySeedGivesAReport)
{
    // HB_FUZZ_CORPUS is the corpus directory compiled into the test; every seed is read from
    // there.
    const QDir corpus(QStringLiteral(HB_FUZZ_CORPUS));
    const hbview::ResourceReport speaking = hbview::CheckResourceFile(corpus.filePath("hbview/speaking.anr"));
    EXPECT_TRUE(speaking.opened);
    EXPECT_TRUE(speaking.problems.isEmpty()) << speaking.problems.join('\n').toStdString();
    EXPECT_EQ(speaking.notes.filter("fringe").size(), 1);
    const hbview::ResourceReport broken = hbview::CheckResourceFile(corpus.filePath("hbview/broken.anr"));
    // Only the count of problems in broken.anr is fixed, not their text.
    EXPECT_EQ(broken.problems.size(), 5) << broken.problems.join('\n').toStdString();
    // Double-size strips as PNG: two that are right (one with alpha), one cut short, one of
    // the wrong size.
    const hbview::ResourceReport dense = hbview::CheckResourceFile(corpus.filePath("hbview/dense.anr"));
    EXPECT_EQ(dense.problems,
              (QStringList{"animation Cut: strip BITMAPS2X\\Cut is no picture (PNG or BMP) that can be read",
                           "animation Wrong: strip BITMAPS2X\\Wrong is 12 x 8 pixels, twice BITMAPS\\Wrong is 16 x 8"}));
    // An empty storage directory would let the loop below pass without checking anything, so its
    // emptiness fails here.
    const QFileInfoList storageSeeds = QDir(corpus.filePath("storage")).entryInfoList(QDir::Files);
    EXPECT_FALSE(storageSeeds.isEmpty());
    for (const QFileInfo& seed : storageSeeds) {
        const hbview::ResourceReport r = hbview::CheckResourceFile(seed.filePath());
        // Every storage seed must give at least one problem.
        EXPECT_FALSE(r.problems.isEmpty()) << seed.fileName().toStdString() << ": none is a character";
    }
}

TEST(HbviewTimes, OnlyPlainNumbersInRange)
{
    // Blanks around the number and a decimal point are accepted.
    for (const char* ok : {"0", "100", "65535", " 250 ", "2.5"})
        EXPECT_TRUE(hbview::IsValidTime(QString::fromLatin1(ok))) << ok;
    // Rejected: empty, negative, past 65535, an exponent, a unit suffix and a &H prefix.
    for (const char* bad : {"", "-1", "65536", "1e3", "abc", "10ms", "&H10"})
        EXPECT_FALSE(hbview::IsValidTime(QString::fromLatin1(bad))) << bad;
}

} // namespace
