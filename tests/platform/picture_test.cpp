#include "platform/picture.h"

#include <QBuffer>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace platform;

namespace {

QByteArray Encode(const QImage& img, const char* format)
{
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    img.save(&b, format);
    return out;
}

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
    EXPECT_TRUE(Picture::FromBytes(QByteArray("RIFF....WAVEfmt ")).IsEmpty());
    QByteArray truncated = Encode(Sample(), "BMP");
    truncated.truncate(20);
    EXPECT_TRUE(Picture::FromBytes(truncated).IsEmpty());
    EXPECT_EQ(Picture::FromBytes("junk").kind(), Picture::Kind::None);
}

TEST(Picture, BitmapsSaveAsBottomUpTwentyFourBitBmp)
{
    const QByteArray bmp = Picture(Sample()).Save();
    ASSERT_GE(bmp.size(), 54);
    EXPECT_EQ(bmp.left(2), QByteArray("BM"));
    const auto* p = reinterpret_cast<const uchar*>(bmp.constData());
    EXPECT_EQ(qFromLittleEndian<quint32>(p + 2), static_cast<quint32>(bmp.size()));
    EXPECT_EQ(qFromLittleEndian<qint32>(p + 18), 5);
    EXPECT_EQ(qFromLittleEndian<qint32>(p + 22), 3);
    EXPECT_EQ(qFromLittleEndian<quint16>(p + 28), 24);
    EXPECT_EQ(bmp.size(), 54 + 3 * 16); // rows of 15 bytes padded to 16
    // First stored row is the bottom one: pixel (0, 2) = (0, 200, 7) as B, G, R.
    EXPECT_EQ(static_cast<uchar>(bmp[54]), 7);
    EXPECT_EQ(static_cast<uchar>(bmp[55]), 200);
    EXPECT_EQ(static_cast<uchar>(bmp[56]), 0);
    EXPECT_EQ(Picture::FromBytes(bmp).Image().convertToFormat(QImage::Format_RGB32), Sample());
}

TEST(Picture, IconsSaveAsIcons)
{
    const QByteArray ico = Encode(Sample(), "ICO");
    EXPECT_EQ(Picture::FromBytes(ico).Save(), ico);
    EXPECT_TRUE(Picture().Save().isEmpty());
}
