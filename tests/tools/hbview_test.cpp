// SPDX-License-Identifier: MIT
// The previewer's checks: a file that plays is clean, and each planted fault is named.
#include "resourcefile.h"

#include "tools/hbview/resourcereport.h"

#include "tests/support/testing.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tools_testing;

namespace {

class HbviewCheck : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString File(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
    const QByteArray wave = testing_support::SquareWave(400, 3000);
};

TEST_F(HbviewCheck, APlayableFileHasNoProblems)
{
    WriteResource(File("good.anr"), GoodSpec(wave));
    const hbview::ResourceReport r = hbview::CheckResourceFile(File("good.anr"));
    EXPECT_TRUE(r.opened);
    EXPECT_TRUE(r.problems.isEmpty()) << r.problems.join('\n').toStdString();
    ASSERT_EQ(r.animations.size(), 1);
    EXPECT_EQ(r.animations[0].name, "Walk");
    EXPECT_EQ(r.animations[0].frames, 2);
    EXPECT_EQ(r.animations[0].items, 3);
    EXPECT_TRUE(hbview::FormatReport("good.anr", r).contains("INFO\\ProductName: Test character"));
}

// One fault planted per case; the report names exactly that one.
TEST_F(HbviewCheck, EachPlantedFaultIsNamed)
{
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
        {"no frame size", [](ResourceSpec& s) { s.texts["INFO\\Width"] = "0"; },
         "INFO\\Width and INFO\\Height must give the frame size in pixels (found 0 x 4)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what.toStdString());
        ResourceSpec spec = GoodSpec(wave);
        c.plant(spec);
        const QString file = File(c.what + ".anr");
        WriteResource(file, spec);
        EXPECT_EQ(hbview::CheckResourceFile(file).problems, QStringList{c.problem});
    }
}

TEST_F(HbviewCheck, FilesThatCannotBeOpenedSayWhy)
{
    QFile text(File("notes.anr"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QByteArray(2048, 'x'));
    text.close();
    const hbview::ResourceReport missing = hbview::CheckResourceFile(File("none.anr"));
    EXPECT_FALSE(missing.opened);
    EXPECT_EQ(missing.problems, QStringList{"File missing: " + File("none.anr") + " does not exist"});
    const hbview::ResourceReport notes = hbview::CheckResourceFile(File("notes.anr"));
    ASSERT_EQ(notes.problems.size(), 1);
    EXPECT_TRUE(notes.problems[0].startsWith("Not a compound file: ")) << notes.problems[0].toStdString();
}

TEST(HbviewTimes, OnlyPlainNumbersInRange)
{
    for (const char* ok : {"0", "100", "65535", " 250 ", "2.5"})
        EXPECT_TRUE(hbview::IsValidTime(QString::fromLatin1(ok))) << ok;
    for (const char* bad : {"", "-1", "65536", "1e3", "abc", "10ms", "&H10"})
        EXPECT_FALSE(hbview::IsValidTime(QString::fromLatin1(bad))) << bad;
}

} // namespace
