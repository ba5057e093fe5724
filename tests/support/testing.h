// SPDX-License-Identifier: MIT
#pragma once

// Small helpers the tests share.

#include <QByteArray>
#include <QtEndian>
#include <QList>
#include <QString>
// Programs that test pictures and widgets; the codec's and the text routines' tests link
// Qt Core only.
#ifdef QT_GUI_LIB
#include <QBuffer>
#include <QImage>
#endif
#ifdef QT_WIDGETS_LIB
#include <QPixmap>
#include <QWidget>
#endif

#include <ostream>

// Lets GoogleTest print texts in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace testing_support {

// A RIFF WAVE file of 16-bit mono PCM at 44.1 kHz holding a square wave.
inline QByteArray SquareWave(int samples, qint16 amplitude)
{
    QByteArray data(samples * 2, '\0');
    for (int i = 0; i < samples; ++i)
        qToLittleEndian<qint16>((i / 50) % 2 ? amplitude : static_cast<qint16>(-amplitude), data.data() + 2 * i);
    QByteArray wav;
    auto u32 = [&](quint32 v) { char b[4]; qToLittleEndian(v, b); wav.append(b, 4); };
    auto u16 = [&](quint16 v) { char b[2]; qToLittleEndian(v, b); wav.append(b, 2); };
    wav.append("RIFF");
    u32(36 + static_cast<quint32>(data.size()));
    wav.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(44100);
    u32(88200);
    u16(2);
    u16(16);
    wav.append("data");
    u32(static_cast<quint32>(data.size()));
    wav.append(data);
    return wav;
}

// Sets the defaults and then this test program's own variables (HB_TEST_ENV, "K=V|K=V").
inline void ApplyTestEnvironment()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER"))
        qputenv("SDL_AUDIODRIVER", "dummy");
#ifdef HB_TEST_ENV
    for (const QByteArray& item : QByteArray(HB_TEST_ENV).split('|')) {
        const qsizetype eq = item.indexOf('=');
        if (eq > 0)
            qputenv(item.left(eq).constData(), item.mid(eq + 1));
    }
#endif
}

// Saves a picture of the widget as <name>.png into $HB_SNAPSHOT_DIR when that is set, so
// a person can look at what a test showed.
#ifdef QT_WIDGETS_LIB
inline void Snapshot(QWidget* widget, const QString& name)
{
    const QString dir = qEnvironmentVariable("HB_SNAPSHOT_DIR");
    if (!dir.isEmpty() && widget)
        widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}
#endif

#ifdef QT_GUI_LIB
// "#" for pixels equal to the colour, "." for others: a picture as rows of text.
inline QString Ascii(const QImage& img, QRgb on)
{
    QString out;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x)
            out += (img.pixel(x, y) & 0xFFFFFFu) == (on & 0xFFFFFFu) ? QLatin1Char('#') : QLatin1Char('.');
        out += QLatin1Char('\n');
    }
    return out;
}

// The image as the bytes of a file in `format` ("PNG", "BMP", ...).
inline QByteArray ImageBytes(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}
#endif

} // namespace testing_support
