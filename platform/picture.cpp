// SPDX-License-Identifier: MIT
#include "picture.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>

namespace platform {

Picture::Picture(QImage image, Kind kind) : image_(std::move(image)), kind_(kind) {}

namespace {

// Information headers of Windows bitmap files (the 12-byte OS/2 header is not one).
bool IsWindowsBitmap(const QByteArray& bytes)
{
    if (bytes.size() < 18 || !bytes.startsWith("BM"))
        return false;
    const quint32 infoSize = qFromLittleEndian<quint32>(bytes.constData() + 14);
    return infoSize == 40 || infoSize == 52 || infoSize == 56 || infoSize == 108 || infoSize == 124;
}

// Does a bitmap file hold every byte its headers promise? One cut short (a stream or a
// copy that ended early) is no picture: the image reader would make up the missing rows.
bool BitmapComplete(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    const qint64 size = bytes.size();
    if (size < 14 + 12)
        return false;
    const quint32 offBits = qFromLittleEndian<quint32>(p + 10);
    const quint32 infoSize = qFromLittleEndian<quint32>(p + 14);
    if (infoSize < 12 || size < 14 + qint64{infoSize})
        return false;
    qint64 width = 0, height = 0;
    quint32 bitCount = 0, compression = 0, sizeImage = 0, colorsUsed = 0;
    if (infoSize == 12) { // OS/2
        width = qFromLittleEndian<quint16>(p + 18);
        height = qFromLittleEndian<quint16>(p + 20);
        bitCount = qFromLittleEndian<quint16>(p + 24);
    } else {
        if (infoSize < 36)
            return false;
        width = qFromLittleEndian<qint32>(p + 18);
        height = qFromLittleEndian<qint32>(p + 22);
        bitCount = qFromLittleEndian<quint16>(p + 28);
        compression = qFromLittleEndian<quint32>(p + 30);
        sizeImage = qFromLittleEndian<quint32>(p + 34);
        colorsUsed = infoSize >= 40 ? qFromLittleEndian<quint32>(p + 46) : 0;
    }
    // The colour table follows the headers (and bit masks, for BI_BITFIELDS with the
    // 40-byte header); the pixels start at offBits, or right after it where that is 0.
    qint64 table = bitCount <= 8 ? (colorsUsed && colorsUsed < (1u << bitCount) ? colorsUsed : 1u << bitCount) : 0;
    table *= infoSize == 12 ? 3 : 4;
    const qint64 masks = infoSize == 40 && (compression == 3 || compression == 6) ? (compression == 3 ? 12 : 16) : 0;
    const qint64 headers = 14 + qint64{infoSize} + masks;
    const qint64 pixels = offBits != 0 ? qint64{offBits} : headers + table;
    if (size < std::max(pixels, headers))
        return false;
    if (compression == 0 || compression == 3 || compression == 6) {
        if (width <= 0 || bitCount == 0 || bitCount > 32)
            return true; // nothing a reader could fill in: its own checks refuse it
        const qint64 rows = height < 0 ? -height : height;
        const qint64 stride = ((width * bitCount + 31) / 32) * 4;
        return rows <= (size - pixels) / stride;
    }
    // Run-length and embedded images: the headers give the size of the pixel data.
    return size - pixels >= qint64{sizeImage};
}

// The commonest bitmap file, uncompressed 24 bits per pixel with the pixels right after a
// 40-byte header, decoded directly: the image reader goes through a device row by row and
// is several times slower. Anything else, or anything incomplete, is left to the reader
// (null result), which also decides what such files mean. The result is what the reader
// makes of these files: RGB32, its resolution taken from the header.
QImage DecodePlainBmp(const QByteArray& bytes)
{
    constexpr qsizetype kHeaders = 14 + 40;
    constexpr qint64 kMaxPixels = 16ll * 1024 * 1024; // larger ones take the reader's checks
    if (bytes.size() < kHeaders || !bytes.startsWith("BM"))
        return {};
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    const quint32 offBits = qFromLittleEndian<quint32>(p + 10);
    const quint32 infoSize = qFromLittleEndian<quint32>(p + 14);
    const qint32 width = qFromLittleEndian<qint32>(p + 18);
    const qint32 height = qFromLittleEndian<qint32>(p + 22);
    const quint16 planes = qFromLittleEndian<quint16>(p + 26);
    const quint16 bitCount = qFromLittleEndian<quint16>(p + 28);
    const quint32 compression = qFromLittleEndian<quint32>(p + 30);
    const quint32 colorsUsed = qFromLittleEndian<quint32>(p + 46);
    if (offBits != kHeaders || infoSize != 40 || planes != 1 || bitCount != 24 || compression != 0 || colorsUsed != 0)
        return {};
    if (width <= 0 || height == 0 || height == std::numeric_limits<qint32>::min())
        return {};
    const qint64 rows = height < 0 ? -static_cast<qint64>(height) : height;
    if (static_cast<qint64>(width) * rows > kMaxPixels)
        return {};
    const qint64 stride = (static_cast<qint64>(width) * 3 + 3) & ~qint64(3);
    if (bytes.size() - kHeaders < stride * rows)
        return {};

    QImage image(width, static_cast<int>(rows), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    const bool bottomUp = height > 0;
    const qsizetype lineBytes = image.bytesPerLine();
    uchar* const bits = image.bits();
    for (qint64 row = 0; row < rows; ++row) {
        const uchar* src = p + kHeaders + row * stride;
        auto* dst = reinterpret_cast<QRgb*>(bits + (bottomUp ? rows - 1 - row : row) * lineBytes);
        // Blue, green and red are the low three bytes of a little-endian word: one load
        // per pixel, the fourth byte replaced by opaque alpha. The last pixel of a row is
        // taken bytewise, as its word could reach past the file.
        const qint32 wide = width - 1;
        for (qint32 x = 0; x < wide; ++x) {
            quint32 word;
            std::memcpy(&word, src + 3 * x, sizeof word);
            dst[x] = 0xFF000000u | qFromLittleEndian(word);
        }
        const uchar* last = src + 3 * wide;
        dst[wide] = 0xFF000000u | (static_cast<QRgb>(last[2]) << 16) | (static_cast<QRgb>(last[1]) << 8) | last[0];
    }
    image.setDotsPerMeterX(qFromLittleEndian<qint32>(p + 38));
    image.setDotsPerMeterY(qFromLittleEndian<qint32>(p + 42));
    return image;
}

} // namespace

Picture Picture::FromBytes(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    if (bytes.startsWith("BM") && !BitmapComplete(bytes))
        return {};
    if (QImage plain = DecodePlainBmp(bytes); !plain.isNull()) {
        Picture p(std::move(plain), Kind::Bitmap);
        p.fileBytes_ = bytes;
        return p;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    // A corrupt header must not make us allocate a huge image.
    const QSize size = reader.size();
    if (size.isValid() && static_cast<qint64>(size.width()) * size.height() > 64ll * 1024 * 1024)
        return {};
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // The kind comes from the file's signature: icon and cursor directories, bitmap files.
    const bool icon = bytes.startsWith(QByteArray("\0\0\1\0", 4)) || bytes.startsWith(QByteArray("\0\0\2\0", 4));
    if (icon) {
        Picture p(std::move(image), Kind::Icon);
        p.fileBytes_ = bytes;
        return p;
    }
    if (!bytes.startsWith("BM"))
        return Picture(std::move(image), Kind::Other);
    Picture p(std::move(image), Kind::Bitmap);
    if (IsWindowsBitmap(bytes))
        p.fileBytes_ = bytes;
    return p;
}

Picture Picture::FromFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return FromBytes(f.readAll());
}

QByteArray Picture::Save() const
{
    if (image_.isNull())
        return {};
    if (!fileBytes_.isEmpty())
        return fileBytes_;
    if (kind_ == Kind::Icon) {
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        if (image_.save(&buffer, "ICO"))
            return out;
    }
    return EncodeBmp(image_);
}

QByteArray Picture::EncodeBmp(const QImage& source)
{
    if (source.isNull())
        return {};
    const bool alpha = source.hasAlphaChannel();
    const QImage image = source.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const int w = image.width();
    const int h = image.height();
    const int bpp = alpha ? 32 : 24;
    const int stride = ((w * bpp + 31) / 32) * 4;
    // With alpha the information header is the version that carries channel masks: the
    // plain one has no alpha channel, and readers rightly drop the fourth byte.
    const quint32 infoSize = alpha ? 108 : 40;
    const quint32 headerSize = 14 + infoSize;
    const quint32 imageSize = static_cast<quint32>(stride) * static_cast<quint32>(h);

    QByteArray out(static_cast<qsizetype>(headerSize + imageSize), '\0');
    auto* p = reinterpret_cast<uchar*>(out.data());
    p[0] = 'B';
    p[1] = 'M';
    qToLittleEndian<quint32>(headerSize + imageSize, p + 2);
    qToLittleEndian<quint32>(headerSize, p + 10);
    qToLittleEndian<quint32>(infoSize, p + 14);
    qToLittleEndian<qint32>(w, p + 18);
    qToLittleEndian<qint32>(h, p + 22); // positive height: rows bottom-up
    qToLittleEndian<quint16>(1, p + 26);
    qToLittleEndian<quint16>(static_cast<quint16>(bpp), p + 28);
    qToLittleEndian<quint32>(alpha ? 3 : 0, p + 30); // BI_BITFIELDS or BI_RGB
    qToLittleEndian<quint32>(imageSize, p + 34);
    qToLittleEndian<qint32>(3780, p + 38); // 96 DPI in pixels per metre
    qToLittleEndian<qint32>(3780, p + 42);
    if (alpha) {
        qToLittleEndian<quint32>(0x00FF0000u, p + 54); // red, green, blue, alpha masks
        qToLittleEndian<quint32>(0x0000FF00u, p + 58);
        qToLittleEndian<quint32>(0x000000FFu, p + 62);
        qToLittleEndian<quint32>(0xFF000000u, p + 66);
        qToLittleEndian<quint32>(0x73524742u, p + 70); // 'sRGB'
    }

    uchar* pixels = p + headerSize;
    for (int y = 0; y < h; ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(image.constScanLine(h - 1 - y));
        uchar* dst = pixels + static_cast<qsizetype>(y) * stride;
        for (int x = 0; x < w; ++x) {
            *dst++ = static_cast<uchar>(qBlue(src[x]));
            *dst++ = static_cast<uchar>(qGreen(src[x]));
            *dst++ = static_cast<uchar>(qRed(src[x]));
            if (alpha)
                *dst++ = static_cast<uchar>(qAlpha(src[x]));
        }
    }
    return out;
}

bool Picture::operator==(const Picture& other) const
{
    return kind() == other.kind() && image_ == other.image_;
}

QImage KeyedTransparent(const QImage& image, QRgb key)
{
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    key &= 0x00FFFFFFu;
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((row[x] & 0x00FFFFFFu) == key)
                row[x] = 0;
    }
    return out;
}

} // namespace platform
