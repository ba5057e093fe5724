// SPDX-License-Identifier: MIT
#include "densestrip.h"

#include <QBuffer>
#include <QImageWriter>

#include <cstring>

namespace resmith {

QByteArray DoubleStripBytes(const QImage& image)
{
    if (image.isNull())
        return {};
    const QImage::Format format = image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    const QImage pixels = image.convertToFormat(format);
    // A fresh image carries none of the source's metadata, which the writer would copy.
    QImage bare(pixels.size(), format);
    if (bare.isNull())
        return {};
    const auto rowBytes = static_cast<std::size_t>(pixels.width()) * 4;
    for (int y = 0; y < pixels.height(); ++y)
        std::memcpy(bare.scanLine(y), pixels.constScanLine(y), rowBytes);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // The smallest file: it is written once and read often, and inflating costs the same.
    writer.setQuality(0);
    if (!writer.write(bare))
        return {};
    return out;
}

} // namespace resmith
