// SPDX-License-Identifier: MIT
// Pictures in streams: stored as image files, loaded back, and the component's errors for
// them as for any stream operation.
#include "platform/picture.h"
#include "storage/storage.h"
#include "storagetesting.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace storage_testing;
using storage::Storage;

namespace {

// Each test gets its own temporary directory and one Storage, so a document opened in one test
// never carries into the next.
class StorageTest : public ::testing::Test {
protected:
    // Opens, and so creates, doc.anr in the temporary directory with whatever flags s has at the
    // time. The reference is returned for convenience; the tests use s directly.
    Storage& Fresh()
    {
        s.Open(dir.filePath(QStringLiteral("doc.anr")));
        return s;
    }

    QTemporaryDir dir;
    Storage s;
};

TEST_F(StorageTest, PicturesAreStoredAsImageFilesAndLoadBack)
{
    Fresh();
    // Every pixel gets a different colour from its x and y, with values from 0 to 160 per channel,
    // so a swapped row or column would make the round trip compare unequal.
    QImage image(5, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            image.setPixel(x, y, qRgb(40 * x, 80 * y, 7));
    const platform::Picture bitmap(image, platform::Picture::Kind::Bitmap);
    s.PictureToStream(bitmap, QStringLiteral("bmp"));
    // The stream holds exactly the bytes EncodeBmp gives, so a bitmap stream is a plain BMP file
    // that starts with the "BM" signature.
    EXPECT_EQ(GetStream(s, QStringLiteral("bmp")), platform::Picture::EncodeBmp(image));
    EXPECT_TRUE(GetStream(s, QStringLiteral("bmp")).startsWith("BM"));
    // Loading the stream back gives a Picture equal to the one stored, kind included.
    EXPECT_EQ(s.StreamToPicture(QStringLiteral("bmp")), bitmap);

    QImage iconImage(16, 16, QImage::Format_ARGB32);
    iconImage.fill(qRgba(200, 10, 10, 255));
    const platform::Picture icon(iconImage, platform::Picture::Kind::Icon);
    s.PictureToStream(icon, QStringLiteral("ico"));
    // An icon stream is an ICO file, whose header starts with a reserved zero word and the type 1
    // as little-endian 16-bit words: 00 00 01 00.
    EXPECT_TRUE(GetStream(s, QStringLiteral("ico")).startsWith(QByteArray("\0\0\1\0", 4)));
    EXPECT_EQ(s.StreamToPicture(QStringLiteral("ico")).kind(), platform::Picture::Kind::Icon);
}

TEST_F(StorageTest, StreamWithoutAnImageGivesAnEmptyPicture)
{
    Fresh();
    PutStream(s, QStringLiteral("text"), "not a picture");
    EXPECT_TRUE(s.StreamToPicture(QStringLiteral("text")).IsEmpty());
    // A bitmap file cut short is no image either: its first 60 bytes of a 5 x 3 one.
    QImage image(5, 3, QImage::Format_RGB32);
    image.fill(qRgb(1, 2, 3));
    PutStream(s, QStringLiteral("cut"), platform::Picture::EncodeBmp(image).left(60));
    EXPECT_TRUE(s.StreamToPicture(QStringLiteral("cut")).IsEmpty());
    // Storing an empty Picture does not fail; it leaves a stream with no bytes.
    s.PictureToStream(platform::Picture(), QStringLiteral("none"));
    EXPECT_EQ(GetStream(s, QStringLiteral("none")), QByteArray());
}

TEST_F(StorageTest, StreamToPictureOfAMissingStreamOpensItAsOpenStreamDoes)
{
    // Read-write: created empty, an empty picture; read only: Access Denied (below).
    Fresh();
    platform::Picture picture;
    // ErrorOf gives 0 when the call raises no Storage error.
    EXPECT_EQ(ErrorOf([&] { picture = s.StreamToPicture(QStringLiteral("missing")); }), 0);
    EXPECT_TRUE(picture.IsEmpty());
    EXPECT_EQ(s.Dir(QStringLiteral(".")), QStringLiteral("missing"));
    EXPECT_EQ(s.DirInfo(), 2);
    // Only the last name is created. A missing parent storage still fails with 1102, even
    // read-write.
    EXPECT_EQ(ErrorOf([&] { s.StreamToPicture(QStringLiteral("nodir\\x")); }), 1102);
}

TEST_F(StorageTest, PicturesNeedADocumentAndAWritableOne)
{
    // With no document open, both directions fail with 1002 before any stream is looked at.
    EXPECT_EQ(ErrorOf([&] { s.PictureToStream(platform::Picture(), QStringLiteral("a")); }), 1002);
    EXPECT_EQ(ErrorOf([&] { s.StreamToPicture(QStringLiteral("a")); }), 1002);
    Fresh();
    PutStream(s, QStringLiteral("p"), "x");
    s.Save();
    s.Close();
    // Reopened read-only: a missing stream can no longer be created, and an existing one cannot be
    // written, so both fail with 1101.
    s.setFlagReadWrite(0);
    s.Open(dir.filePath(QStringLiteral("doc.anr")));
    EXPECT_EQ(ErrorOf([&] { s.StreamToPicture(QStringLiteral("missing")); }), 1101);
    EXPECT_EQ(ErrorOf([&] { s.PictureToStream(platform::Picture(), QStringLiteral("p")); }), 1101);
}

} // namespace
