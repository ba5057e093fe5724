// SPDX-License-Identifier: MIT
// The readers of animation resource files: results, and that no failure escapes.
#include "platform/picture.h"
#include "storage/streamreaders.h"
#include "storagetesting.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace storage_testing;
using storage::Storage;

namespace {

// The fixture writes a resource file with INFO, WAVS and BITMAPS folders through a second Storage,
// saves and closes it, and only then opens the saved file in `s` with flag 0. Each test therefore
// reads what was stored on disk, not the writer's state in memory.
class StreamReadersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The file lives in the fixture's QTemporaryDir, which removes it when the test ends.
        path = dir.filePath(QStringLiteral("res.anr"));
        Storage w;
        w.Open(path);
        w.MkDir(QStringLiteral("INFO"));
        PutStream(w, QStringLiteral("INFO\\Version"), "Velmora Hintbox 1.0\n");
        // The line ends are mixed, CRLF and then a bare LF, and the last line has none; the text
        // test expects all of them as CRLF.
        PutStream(w, QStringLiteral("INFO\\Lines"), "one\r\ntwo\nthree");
        // An empty stream, which reads as an empty QString.
        PutStream(w, QStringLiteral("INFO\\Empty"), QByteArray());
        w.MkDir(QStringLiteral("WAVS"));
        // The data test compares these 9000 bytes with Pattern(9000) byte for byte.
        PutStream(w, QStringLiteral("WAVS\\Bye"), Pattern(9000));
        w.MkDir(QStringLiteral("BITMAPS"));
        // The picture is kept in `picture`, so what is read back from BITMAPS\Strip can be
        // compared with it.
        QImage img(4, 2, QImage::Format_RGB32);
        img.fill(qRgb(1, 2, 3));
        picture = platform::Picture(img);
        w.PictureToStream(picture, QStringLiteral("BITMAPS\\Strip"));
        w.Save();
        w.Close();
        s.setFlagReadWrite(0);
        s.Open(path);
    }

    QTemporaryDir dir;
    QString path;
    Storage s;
    platform::Picture picture;
};

TEST_F(StreamReadersTest, TextIsTheLinesJoinedByCrLf)
{
    // Folder and stream names match regardless of case ("info", "VERSION"), and the Version line's
    // trailing "\n" is not part of the text.
    EXPECT_EQ(storage::ReadStreamText(s, QStringLiteral("INFO"), QStringLiteral("Lines")),
              QStringLiteral("one\r\ntwo\r\nthree"));
    EXPECT_EQ(storage::ReadStreamText(s, QStringLiteral("info"), QStringLiteral("VERSION")),
              QStringLiteral("Velmora Hintbox 1.0"));
    EXPECT_EQ(storage::ReadStreamText(s, QStringLiteral("INFO"), QStringLiteral("Empty")), QString());
}

TEST_F(StreamReadersTest, DataIsEveryByte)
{
    EXPECT_EQ(Bytes(storage::ReadStreamData(s, QStringLiteral("WAVS"), QStringLiteral("Bye"))), Pattern(9000));
}

TEST_F(StreamReadersTest, PictureLoadsOrReportsFalseWithAnEmptyPicture)
{
    platform::Picture out;
    EXPECT_TRUE(storage::ReadStreamPicture(s, QStringLiteral("BITMAPS"), QStringLiteral("Strip"), out));
    EXPECT_EQ(out, picture);
    // A text stream is no picture: the read fails and `out` is emptied.
    EXPECT_FALSE(storage::ReadStreamPicture(s, QStringLiteral("INFO"), QStringLiteral("Version"), out));
    EXPECT_TRUE(out.IsEmpty());
    // `out` is filled first, so the next check shows that a missing stream also empties a picture
    // that was already there.
    out = picture;
    EXPECT_FALSE(storage::ReadStreamPicture(s, QStringLiteral("BITMAPS"), QStringLiteral("None"), out));
    EXPECT_TRUE(out.IsEmpty());
}

TEST_F(StreamReadersTest, EveryFailureGivesTheEmptyResultAndLeavesNoStreamOpen)
{
    // The cases are a missing stream, a missing folder, an empty stream name, and an empty folder
    // with a folder's name as the stream.
    const std::pair<const char*, const char*> missing[] = {
        {"INFO", "Missing"}, {"NOFOLDER", "Version"}, {"WAVS", ""}, {"", "INFO"}};
    for (const auto& [folder, stream] : missing) {
        EXPECT_EQ(storage::ReadStreamText(s, QString::fromLatin1(folder), QString::fromLatin1(stream)), QString());
        EXPECT_EQ(storage::ReadStreamData(s, QString::fromLatin1(folder), QString::fromLatin1(stream)), QString());
        // FreeStream() must be 1 after each failed pair; the test takes this as no stream left
        // open by the readers.
        EXPECT_EQ(s.FreeStream(), 1);
    }
    // Once the file is closed, every reader gives its empty result or false instead of letting a
    // failure escape.
    s.Close();
    EXPECT_EQ(storage::ReadStreamText(s, QStringLiteral("INFO"), QStringLiteral("Version")), QString());
    EXPECT_FALSE(storage::CheckResourceVersion(s));
    platform::Picture out = picture;
    EXPECT_FALSE(storage::ReadStreamPicture(s, QStringLiteral("BITMAPS"), QStringLiteral("Strip"), out));
}

TEST_F(StreamReadersTest, FailuresReportedAsEventsStopTheReaders)
{
    // With ErrorToEvent, Eof of a stream that did not open answers false for ever.
    s.setErrorToEvent(true);
    int events = 0;
    // Counts StorageError signals. With ErrorToEvent set, failures arrive through this signal.
    QObject::connect(&s, &Storage::StorageError, [&] { ++events; });
    EXPECT_EQ(storage::ReadStreamText(s, QStringLiteral("INFO"), QStringLiteral("Missing")), QString());
    EXPECT_EQ(storage::ReadStreamData(s, QStringLiteral("INFO"), QStringLiteral("Missing")), QString());
    EXPECT_GT(events, 0);
    // The Version stream exists and matches, so the check still accepts here.
    EXPECT_TRUE(storage::CheckResourceVersion(s));
}

TEST_F(StreamReadersTest, VersionMustMatchExactly)
{
    struct Case {
        const char* content;
        bool accepted;
    };
    // The exact text is accepted with LF, with CRLF or with no line end. A change of case, a
    // trailing space, an extra line or empty content is rejected.
    const Case cases[] = {
        {"Velmora Hintbox 1.0\n", true},
        {"Velmora Hintbox 1.0\r\n", true},
        {"Velmora Hintbox 1.0", true},
        {"velmora hintbox 1.0\n", false},
        {"Velmora Hintbox 1.0 \n", false},
        {"Velmora Hintbox 1.0\nmore\n", false},
        {"", false},
    };
    s.Close();
    // Each case reopens the file with flag 2, writes its Version into `s`, checks it and closes
    // again, so the cases do not affect each other.
    s.setFlagReadWrite(2);
    for (const Case& c : cases) {
        s.Open(path);
        PutStream(s, QStringLiteral("INFO\\Version"), QByteArray(c.content));
        EXPECT_EQ(storage::CheckResourceVersion(s), c.accepted) << c.content;
        s.Close();
    }
    // The Version stream is deleted and the file is saved under a new name with flag 0, so the
    // last check reads a file that has no Version at all.
    s.Open(path);
    s.Del(QStringLiteral("INFO\\Version"));
    s.setFlagReadWrite(0);
    s.SaveAs(dir.filePath(QStringLiteral("noversion.anr")));
    s.Close();
    s.Open(dir.filePath(QStringLiteral("noversion.anr")));
    EXPECT_FALSE(storage::CheckResourceVersion(s));
}

} // namespace
