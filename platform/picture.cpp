#include "picture.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QtEndian>

namespace platform {

Picture::Picture(QImage image, Kind kind) : image_(std::move(image)), kind_(kind) {}

Picture Picture::FromBytes(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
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
        p.iconBytes_ = bytes;
        return p;
    }
    return Picture(std::move(image), bytes.startsWith("BM") ? Kind::Bitmap : Kind::Other);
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
    if (kind_ == Kind::Icon && !iconBytes_.isEmpty())
        return iconBytes_;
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
    const quint32 headerSize = 14 + 40;
    const quint32 imageSize = static_cast<quint32>(stride) * static_cast<quint32>(h);

    QByteArray out(static_cast<qsizetype>(headerSize + imageSize), '\0');
    auto* p = reinterpret_cast<uchar*>(out.data());
    p[0] = 'B';
    p[1] = 'M';
    qToLittleEndian<quint32>(headerSize + imageSize, p + 2);
    qToLittleEndian<quint32>(headerSize, p + 10);
    qToLittleEndian<quint32>(40, p + 14);
    qToLittleEndian<qint32>(w, p + 18);
    qToLittleEndian<qint32>(h, p + 22); // positive height: rows bottom-up
    qToLittleEndian<quint16>(1, p + 26);
    qToLittleEndian<quint16>(static_cast<quint16>(bpp), p + 28);
    qToLittleEndian<quint32>(0, p + 30); // BI_RGB
    qToLittleEndian<quint32>(imageSize, p + 34);
    qToLittleEndian<qint32>(3780, p + 38); // 96 DPI in pixels per metre
    qToLittleEndian<qint32>(3780, p + 42);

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

} // namespace platform
