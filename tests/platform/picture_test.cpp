// SPDX-License-Identifier: MIT
#include "platform/picture.h"

#include "tests/support/testing.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Tests picture loading and saving from bytes. BMP, PNG and ICO bytes are read, and bytes that are
// not a whole image give an empty picture. On saving, icons and unchanged Windows bitmaps are
// written back as they were loaded, while other pictures are encoded afresh as BMP. Hand-built
// bitmap files set each header field. Qt's image reader, run on its own, is the reference for
// pixels, format and resolution. Truncated files must fail outright, where the reader would fill
// in what is missing.
QByteArray Encode(const QImage& img, const char* format) { return testing_support::ImageBytes(img, format); }

// A 5 by 3 opaque image whose pixel (x, y) is (x*50, y*100, 7), so every pixel differs and the row
// order can be checked.
QImage Sample()
{
    QImage img(5, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            img.setPixel(x, y, qRgb(x * 50, y * 100, 7));
    return img;
}

} // namespace

TEST(Picture, LoadsCommonFormatsFromBytes)
{
    const QImage img = Sample();
    // Each format must give back the same pixels once converted to RGB32.
    for (const char* fmt : {"BMP", "PNG", "ICO"}) {
        const Picture p = Picture::FromBytes(Encode(img, fmt));
        ASSERT_FALSE(p.IsEmpty()) << fmt;
        EXPECT_EQ(p.Image().convertToFormat(QImage::Format_RGB32), img) << fmt;
    }
    EXPECT_EQ(Picture::FromBytes(Encode(img, "ICO")).kind(), Picture::Kind::Icon);
    EXPECT_EQ(Picture::FromBytes(Encode(img, "BMP")).kind(), Picture::Kind::Bitmap);
}

TEST(Picture, BytesThatAreNoImageGiveAnEmptyPicture)
{
    EXPECT_TRUE(Picture::FromBytes(QByteArray()).IsEmpty());
    // A RIFF WAVE header is no image and must give an empty picture.
    EXPECT_TRUE(Picture::FromBytes(QByteArray("RIFF....WAVEfmt ")).IsEmpty());
    QByteArray truncated = Encode(Sample(), "BMP");
    // Twenty bytes end inside the headers, so no pixels can be read.
    truncated.truncate(20);
    EXPECT_TRUE(Picture::FromBytes(truncated).IsEmpty());
    EXPECT_EQ(Picture::FromBytes("junk").kind(), Picture::Kind::None);
}

TEST(Picture, BitmapsSaveAsBottomUpTwentyFourBitBmp)
{
    // A picture made from an image saves as a 24-bit BMP: width at offset 18, height at 22,
    // positive so rows run bottom-up, and bits per pixel at 28.
    const QByteArray bmp = Picture(Sample()).Save();
    ASSERT_GE(bmp.size(), 54);
    EXPECT_EQ(bmp.left(2), QByteArray("BM"));
    const auto* p = reinterpret_cast<const uchar*>(bmp.constData());
    // Offset 2 holds the whole file size.
    EXPECT_EQ(qFromLittleEndian<quint32>(p + 2), static_cast<quint32>(bmp.size()));
    EXPECT_EQ(qFromLittleEndian<qint32>(p + 18), 5);
    EXPECT_EQ(qFromLittleEndian<qint32>(p + 22), 3);
    EXPECT_EQ(qFromLittleEndian<quint16>(p + 28), 24);
    EXPECT_EQ(bmp.size(), 54 + 3 * 16); // rows of 15 bytes padded to 16
    // First stored row is the bottom one: pixel (0, 2) = (0, 200, 7) as B, G, R.
    EXPECT_EQ(static_cast<uchar>(bmp[54]), 7);
    EXPECT_EQ(static_cast<uchar>(bmp[55]), 200);
    EXPECT_EQ(static_cast<uchar>(bmp[56]), 0);
    // Reading the saved bytes gives back the original pixels.
    EXPECT_EQ(Picture::FromBytes(bmp).Image().convertToFormat(QImage::Format_RGB32), Sample());
}

TEST(Picture, IconsSaveAsIcons)
{
    const QByteArray ico = Encode(Sample(), "ICO");
    // An icon loaded from ICO bytes saves as those same bytes; an empty picture saves nothing.
    EXPECT_EQ(Picture::FromBytes(ico).Save(), ico);
    EXPECT_TRUE(Picture().Save().isEmpty());
}

namespace {

// A 24-bit bitmap file written by hand, so that every header field is ours to choose.
QByteArray Bmp24(int width, int height, qint32 dpm = 2835, int extraTail = 0)
{
    // A negative height means top-down rows, but the pixel data needs the row count either way.
    const int rows = height < 0 ? -height : height;
    // Rows are padded to a multiple of four bytes: width 5 gives 15 bytes, and (15 + 3) & ~3 = 16.
    const int stride = (width * 3 + 3) & ~3;
    QByteArray out(54 + stride * rows + extraTail, '\0');
    auto* p = reinterpret_cast<uchar*>(out.data());
    p[0] = 'B';
    p[1] = 'M';
    qToLittleEndian<quint32>(static_cast<quint32>(out.size()), p + 2);
    // Pixels start right after the 14-byte file header and the 40-byte information header.
    qToLittleEndian<quint32>(54, p + 10);
    qToLittleEndian<quint32>(40, p + 14);
    qToLittleEndian<qint32>(width, p + 18);
    qToLittleEndian<qint32>(height, p + 22);
    qToLittleEndian<quint16>(1, p + 26);
    qToLittleEndian<quint16>(24, p + 28);
    qToLittleEndian<qint32>(dpm, p + 38);
    // The vertical resolution is one more than the horizontal, so swapping the two is caught.
    qToLittleEndian<qint32>(dpm + 1, p + 42);
    // Fills the pixels and any tail with varying bytes, so a load that drops or shifts bytes shows
    // up.
    for (int i = 54; i < out.size(); ++i)
        p[i] = static_cast<uchar>(i * 37 + (i >> 7));
    return out;
}

// What the image reader makes of the bytes on its own.
QImage ReaderImage(const QByteArray& bytes)
{
    QBuffer b;
    b.setData(bytes);
    b.open(QIODevice::ReadOnly);
    // The BMP format is forced, so the reader does not guess it from the bytes.
    QImageReader reader(&b, "BMP");
    return reader.read();
}

} // namespace

TEST(Picture, BitmapFilesLoadAsTheImageReaderReadsThemAndSaveUnchanged)
{
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // A three-colour 8-bit image, saved by the image writer with a colour table.
    QImage indexed(7, 4, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 0, 255)});
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 7; ++x)
            indexed.setPixel(x, y, static_cast<uint>((x + y) % 3));
    QImage withAlpha(6, 5, QImage::Format_ARGB32);
    withAlpha.fill(qRgba(10, 20, 30, 128));
    QByteArray gap = Bmp24(5, 3);
    // Ten filler bytes go between the headers and the pixels, and the offset at 10 is moved to 64
    // to match.
    gap.insert(54, QByteArray(10, 'x'));
    qToLittleEndian<quint32>(64, reinterpret_cast<uchar*>(gap.data()) + 10); // pixels further on
    const Case cases[] = {
        {"rows without padding", Bmp24(4, 3)},
        {"rows padded by one to three bytes", Bmp24(5, 7)},
        {"one pixel", Bmp24(1, 1)},
        {"top-down rows", Bmp24(6, -4)},
        {"bytes after the pixels", Bmp24(3, 2, 3780, 9)},
        {"no resolution", Bmp24(9, 2, 0)},
        {"pixels after a gap", gap},
        {"8 bits with a colour table", Encode(indexed, "BMP")},
        {"32 bits", Encode(withAlpha, "BMP")},
        {"written by the image writer", Encode(Sample(), "BMP")},
    };
    for (const Case& c : cases) {
        // The reader is the reference: the picture must be empty exactly where the reader fails,
        // and otherwise match its format, pixels and resolution.
        const QImage expected = ReaderImage(c.bytes);
        const Picture p = Picture::FromBytes(c.bytes);
        ASSERT_EQ(p.IsEmpty(), expected.isNull()) << c.what;
        if (p.IsEmpty())
            continue;
        EXPECT_EQ(p.kind(), Picture::Kind::Bitmap) << c.what;
        EXPECT_EQ(p.Image().format(), expected.format()) << c.what;
        EXPECT_EQ(p.Image(), expected) << c.what;
        EXPECT_EQ(p.Image().dotsPerMeterX(), expected.dotsPerMeterX()) << c.what;
        EXPECT_EQ(p.Image().dotsPerMeterY(), expected.dotsPerMeterY()) << c.what;
        // Every case that loads must save back as its exact input bytes, gap and trailing bytes
        // included.
        EXPECT_EQ(p.Save(), c.bytes) << c.what << ": saved as loaded, byte for byte";
    }
}

TEST(Picture, BitmapFilesCutShortAreNoPicture)
{
    // The image reader makes up what is missing; a picture must not.
    QImage indexed(7, 4, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 0, 255)});
    // Every pixel takes index 1 of the colour table.
    indexed.fill(1);
    QImage withAlpha(6, 5, QImage::Format_ARGB32);
    withAlpha.fill(qRgba(10, 20, 30, 128));
    // 4 x 2 pixels of 8 bits, run-length coded: a run of four, end of line, a run of four,
    // end of bitmap.
    QByteArray rle(54 + 2 * 4, '\0');
    auto* p = reinterpret_cast<uchar*>(rle.data());
    p[0] = 'B';
    p[1] = 'M';
    // Pixels start at 62: the 54 header bytes and a colour table of two four-byte entries.
    qToLittleEndian<quint32>(54 + 8, p + 10);
    qToLittleEndian<quint32>(40, p + 14);
    qToLittleEndian<qint32>(4, p + 18);
    qToLittleEndian<qint32>(2, p + 22);
    qToLittleEndian<quint16>(1, p + 26);
    qToLittleEndian<quint16>(8, p + 28);
    qToLittleEndian<quint32>(1, p + 30); // BI_RLE8
    // The coded pixel data is 8 bytes; offset 46 gives two colours used.
    qToLittleEndian<quint32>(8, p + 34);
    qToLittleEndian<quint32>(2, p + 46);
    rle.append(QByteArray::fromHex("0401000004000001"));
    // The file size is written last, once the coded data has been appended.
    qToLittleEndian<quint32>(static_cast<quint32>(rle.size()), reinterpret_cast<uchar*>(rle.data()) + 2);
    ASSERT_FALSE(Picture::FromBytes(rle).IsEmpty()) << "whole, it is a picture";

    const struct {
        const char* what;
        QByteArray whole;
        qsizetype keep;
    } cases[] = {
        {"24 bits, the first 60 bytes", Bmp24(5, 3), 60},
        {"24 bits, the last row short by a byte", Bmp24(5, 3), 54 + 3 * 16 - 1},
        {"24 bits, top-down, a row missing", Bmp24(6, -4), 54 + 3 * 20},
        {"24 bits, within the information header", Bmp24(5, 3), 40},
        {"8 bits, within the colour table", Encode(indexed, "BMP"), 54 + 6},
        {"8 bits, the last row short", Encode(indexed, "BMP"), Encode(indexed, "BMP").size() - 1},
        {"32 bits, the last pixel short", Encode(withAlpha, "BMP"), Encode(withAlpha, "BMP").size() - 2},
        {"32 bits with channel masks, a row missing", Picture::EncodeBmp(withAlpha),
         Picture::EncodeBmp(withAlpha).size() - 6 * 4},
        {"run-length coded, the end missing", rle, rle.size() - 2},
    };
    // Each case cuts a file that loads whole. For example, 54 + 3 * 16 - 1 keeps all but the last
    // byte of the third 16-byte row, and rle.size() - 2 drops the final end-of-bitmap pair.
    for (const auto& c : cases) {
        ASSERT_FALSE(Picture::FromBytes(c.whole).IsEmpty()) << c.what << ": whole";
        // Keeping only the first keep bytes must give an empty picture.
        EXPECT_TRUE(Picture::FromBytes(c.whole.left(c.keep)).IsEmpty()) << c.what;
    }
}

// Double-size strips are stored as PNG: read with their pixels and alpha as they were, and
// one cut short is no picture either (noise under the art would be drawn).
TEST(Picture, PngFilesGiveTheirPixelsAndCutShortAreNoPicture)
{
    // Each pixel gets its own colour and alpha, so any change in decoding shows.
    QImage soft(64, 48, QImage::Format_ARGB32);
    for (int y = 0; y < soft.height(); ++y)
        for (int x = 0; x < soft.width(); ++x)
            soft.setPixel(x, y, qRgba((x * 37 + y * 11) % 256, (x * y) % 256, (y * 53) % 256, (x * 7 + y) % 256));
    const QByteArray png = Encode(soft, "PNG");
    const Picture whole = Picture::FromBytes(png);
    ASSERT_FALSE(whole.IsEmpty());
    // A PNG loads as kind Other, not Bitmap.
    EXPECT_EQ(whole.kind(), Picture::Kind::Other);
    EXPECT_EQ(whole.Image().convertToFormat(QImage::Format_ARGB32), soft);

    // The cuts are placed around the first IDAT chunk, where the compressed pixels begin.
    const qsizetype idat = png.indexOf("IDAT");
    ASSERT_GT(idat, 0);
    const struct {
        const char* what;
        qsizetype keep;
    } cases[] = {
        {"within the header chunk", 20},
        {"before the pixels", idat},
        {"in the middle of the pixels", (idat + png.size()) / 2},
        {"the last pixel bytes missing", png.size() - 12 - 6},
    };
    // A PNG ends with a 12-byte IEND chunk, so size - 12 - 6 also drops the six bytes before it.
    for (const auto& c : cases)
        EXPECT_TRUE(Picture::FromBytes(png.left(c.keep)).IsEmpty()) << c.what;
}

// A picture with an alpha channel comes back with it: a mouth drawn over a frame needs its
// soft edges. Opaque pictures stay plain 24-bit bitmaps.
TEST(Picture, AlphaSurvivesTheBitmapFile)
{
    // Alphas 255, 128, 0, 1, 254 and 64 cover opaque, fully transparent and the values next to
    // each.
    QImage soft(3, 2, QImage::Format_ARGB32);
    soft.setPixel(0, 0, qRgba(200, 40, 40, 255));
    soft.setPixel(1, 0, qRgba(200, 40, 40, 128));
    soft.setPixel(2, 0, qRgba(0, 0, 0, 0));
    soft.setPixel(0, 1, qRgba(10, 20, 30, 1));
    soft.setPixel(1, 1, qRgba(255, 255, 255, 254));
    soft.setPixel(2, 1, qRgba(90, 80, 70, 64));
    // EncodeBmp keeps the alpha, and a plain BMP reader must read it back too.
    const QByteArray bytes = Picture::EncodeBmp(soft);
    const Picture back = Picture::FromBytes(bytes);
    ASSERT_FALSE(back.IsEmpty());
    EXPECT_TRUE(back.Image().hasAlphaChannel());
    EXPECT_EQ(back.Image().convertToFormat(QImage::Format_ARGB32), soft);
    EXPECT_EQ(ReaderImage(bytes).convertToFormat(QImage::Format_ARGB32), soft) << "any reader sees the alpha";

    const QByteArray opaque = Picture::EncodeBmp(Sample());
    // Opaque images use the plain 40-byte information header and 24 bits per pixel.
    EXPECT_EQ(qFromLittleEndian<quint32>(opaque.constData() + 14), 40u);
    EXPECT_EQ(qFromLittleEndian<quint16>(opaque.constData() + 28), 24u);
}

TEST(Picture, OnlyUnchangedWindowsBitmapsKeepTheirFile)
{
    // A picture made from a changed image is a new bitmap: encoded afresh.
    const QByteArray original = Bmp24(5, 3);
    // Changed pixels in an image marked Bitmap: Save encodes it anew instead of returning the
    // original file.
    QImage changed = Picture::FromBytes(original).Image();
    changed.setPixel(0, 0, qRgb(1, 2, 3));
    const Picture edited(changed, Picture::Kind::Bitmap);
    EXPECT_EQ(edited.Save(), Picture::EncodeBmp(changed));
    EXPECT_NE(edited.Save(), original);

    // An OS/2 bitmap is no Windows bitmap file: it is written as one.
    QByteArray os2(26 + 3 * 4, '\0');
    auto* p = reinterpret_cast<uchar*>(os2.data());
    p[0] = 'B';
    p[1] = 'M';
    qToLittleEndian<quint32>(static_cast<quint32>(os2.size()), p + 2);
    // A 12-byte core header follows the file header, so pixels start at 26; width and height are
    // 16-bit here.
    qToLittleEndian<quint32>(26, p + 10);
    qToLittleEndian<quint32>(12, p + 14);
    qToLittleEndian<quint16>(1, p + 18); // width
    qToLittleEndian<quint16>(3, p + 20); // height
    qToLittleEndian<quint16>(1, p + 22);
    qToLittleEndian<quint16>(24, p + 24);
    // 1 by 3 pixels of 24 bits, each row of 3 bytes padded to 4.
    const Picture fromOs2 = Picture::FromBytes(os2);
    ASSERT_FALSE(fromOs2.IsEmpty());
    {
        // Save writes it as a Windows bitmap with a 40-byte information header.
        EXPECT_EQ(fromOs2.Save(), Picture::EncodeBmp(fromOs2.Image()));
        EXPECT_EQ(qFromLittleEndian<quint32>(fromOs2.Save().constData() + 14), 40u);
    }

    // Other formats are still written as bitmaps.
    const QByteArray png = Encode(Sample(), "PNG");
    // PNG input saves as a BMP encoding of its image.
    EXPECT_EQ(Picture::FromBytes(png).Save(), Picture::EncodeBmp(Picture::FromBytes(png).Image()));
}
