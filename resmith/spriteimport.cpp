// SPDX-License-Identifier: MIT
#include "spriteimport.h"

#include "errors.h"

#include "platform/error.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <algorithm>

namespace resmith {

namespace {

// Every failure in this file goes through here and leaves by throwing, never by returning.
[[noreturn]] void Fail(int number, const QString& text) { throw platform::Error(number, text); }

void RequireFile(const QString& path)
{
    // Only ordinary files are read: a pipe or a device could block the run for ever.
    const QFileInfo info(path);
    // An empty path, a missing path or a directory all give the same file-not-found error.
    if (path.isEmpty() || !info.exists() || !info.isFile())
        Fail(errors::FileNotFound, QString::fromLatin1(errors::FileNotFoundText));
}

QImage StripOf(const QList<QImage>& frames, int w, int h, QRgb back)
{
    // The width is computed in 64 bits so the product cannot overflow int before the check. For
    // example, 300 frames of 120 pixels give 36000, above 32767, and fail.
    const qint64 width = static_cast<qint64>(w) * frames.size();
    if (width > kMaxStripWidthPx)
        Fail(errors::InvalidImport, QStringLiteral("%1 frames of %2 pixels make a strip %3 pixels wide, at most %4")
                                        .arg(frames.size()).arg(w).arg(width).arg(kMaxStripWidthPx));
    QImage strip(static_cast<int>(width), h, QImage::Format_RGB32);
    // QImage gives a null image when it cannot allocate the pixels.
    if (strip.isNull())
        Fail(errors::OutOfMemory, QString::fromLatin1(errors::OutOfMemoryText));
    strip.fill(back);
    QPainter p(&strip);
    // Source mode copies each opaque frame over the fill instead of blending it.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (int i = 0; i < frames.size(); ++i)
        p.drawImage(i * w, 0, Flatten(frames[i], back));
    return strip;
}

} // namespace

QImage Flatten(const QImage& image, QRgb back)
{
    QImage out(image.size(), QImage::Format_RGB32);
    // back is rebuilt without its alpha, so the fill is opaque whatever alpha back carries.
    out.fill(qRgb(qRed(back), qGreen(back), qBlue(back)));
    QPainter p(&out);
    // Straight composition: indexed GIF pixels are either see-through or not, PNG edges
    // blend with the background as they would on the window.
    p.drawImage(0, 0, image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    return out;
}

FrameStrip ReadGifAnimation(const QString& path, QRgb back)
{
    RequireFile(path);
    QImageReader reader(path, "gif");
    // With format detection off, a file that is not a GIF fails canRead instead of being read as
    // some other format.
    reader.setDecideFormatFromContent(false);
    if (!reader.canRead())
        Fail(errors::InvalidPicture, QString::fromLatin1(errors::InvalidPictureText));
    QList<QImage> frames;
    FrameStrip result;
    // The reader gives each frame composed with those before it, as a viewer shows it.
    for (;;) {
        QImage frame;
        if (!reader.read(&frame))
            break;
        // The first frame fixes the frame size. Any later frame of another size is cut to that
        // size at its top left corner.
        if (frames.isEmpty()) {
            result.frameWidth = frame.width();
            result.frameHeight = frame.height();
        } else if (frame.size() != frames.front().size()) {
            frame = frame.copy(0, 0, result.frameWidth, result.frameHeight);
        }
        int delay = reader.nextImageDelay();
        // For example, a delay of 0 or 10 ms becomes 100 ms, and 80000 ms is capped at 65535.
        if (delay < kMinGifDelayMs)
            delay = kSlowGifDelayMs;
        result.timesMs << std::min(delay, kMaxFrameTimeMs);
        frames << frame;
        // Reading stops once the strip is too wide, so a long GIF does not decode every frame
        // first. The check after the loop reports it.
        if (frames.size() * static_cast<qint64>(result.frameWidth) > kMaxStripWidthPx)
            break; // StripOf reports it
        if (!reader.supportsAnimation())
            break;
    }
    if (frames.isEmpty() || result.frameWidth <= 0 || result.frameHeight <= 0)
        Fail(errors::InvalidPicture, QString::fromLatin1(errors::InvalidPictureText));
    if (frames.size() * static_cast<qint64>(result.frameWidth) > kMaxStripWidthPx) {
        // Count them all for the message.
        int total = reader.imageCount();
        if (total < frames.size())
            total = static_cast<int>(frames.size());
        Fail(errors::InvalidImport, QStringLiteral("%1 frames of %2 pixels make a strip more than %3 pixels wide")
                                        .arg(total).arg(result.frameWidth).arg(kMaxStripWidthPx));
    }
    // 0: no loop extension, the GIF plays once; -1 or a count: it goes on.
    result.repeats = reader.loopCount() != 0;
    result.strip = StripOf(frames, result.frameWidth, result.frameHeight, back);
    return result;
}

// The format is left to the reader to detect. For example, a 256 × 128 sheet with 4 columns and 2
// rows gives eight 64 × 64 frames, ordered row by row, in a strip 512 pixels wide.
FrameStrip CutSpriteSheet(const QString& path, int columns, int rows, int timeMs, QRgb back)
{
    RequireFile(path);
    QImageReader reader(path);
    const QImage sheet = reader.read();
    if (sheet.isNull())
        Fail(errors::InvalidPicture, QString::fromLatin1(errors::InvalidPictureText));
    if (columns < 1 || rows < 1 || sheet.width() % columns != 0 || sheet.height() % rows != 0)
        Fail(errors::InvalidImport, QStringLiteral("A sheet of %1 x %2 pixels cannot be cut into %3 columns and %4 rows")
                                  .arg(sheet.width()).arg(sheet.height()).arg(columns).arg(rows));
    FrameStrip result;
    result.frameWidth = sheet.width() / columns;
    result.frameHeight = sheet.height() / rows;
    QList<QImage> frames;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            frames << sheet.copy(c * result.frameWidth, r * result.frameHeight, result.frameWidth, result.frameHeight);
            // Every cell gets the same time, and it is not capped here.
            result.timesMs << timeMs;
        }
    }
    result.strip = StripOf(frames, result.frameWidth, result.frameHeight, back);
    return result;
}

// Frames are numbered from 1. Three frames of 100, 100 and 200 ms give "1;100,2;100,3;0" when not
// repeating and "1;100,2;100,3;200" when repeating. An empty strip gives an empty text.
QString CourseOf(const FrameStrip& frames)
{
    QStringList items;
    for (int i = 0; i < frames.FrameCount(); ++i) {
        const bool last = i + 1 == frames.FrameCount();
        items << QStringLiteral("%1;%2").arg(i + 1).arg(last && !frames.repeats ? 0 : frames.timesMs[i]);
    }
    return items.join(QLatin1Char(','));
}

} // namespace resmith
