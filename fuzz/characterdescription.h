// SPDX-License-Identifier: MIT
#pragma once

// A character file described by fuzz input, for the targets that load characters: the
// bytes are a list of records, each a kind byte and its fields (INFO values, strips,
// sounds, courses, the SPEECH storage with its mouths and positions, streams anywhere);
// texts are a length byte and that many bytes (one character per byte). Unless a record
// says otherwise the file carries the right version text and a frame size, so that most
// inputs get past the opening.

#include "platform/picture.h"
#include "speech/visemes.h"
#include "storage/storage.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QtEndian>

#include <cstdint>
#include <map>

namespace fuzz_character {

struct Reader {
    const std::uint8_t* p;
    std::size_t n;
    std::uint8_t Take() { return n ? (--n, *p++) : 0; }
    QByteArray Bytes(std::size_t count)
    {
        count = std::min(count, n);
        QByteArray out(reinterpret_cast<const char*>(p), static_cast<qsizetype>(count));
        p += count;
        n -= count;
        return out;
    }
    QString Text() { return QString::fromLatin1(Bytes(Take())); }
    // Up to 64 KiB of raw bytes.
    QByteArray Blob()
    {
        const std::size_t length = Take() | static_cast<std::size_t>(Take()) << 8;
        return Bytes(length);
    }
};

// A strip of coloured frames, with or without alpha, as a bitmap (the encoding of normal
// strips) or as PNG (that of double-size ones).
inline QByteArray StripBytes(Reader& in, bool png = false)
{
    const int frames = 1 + in.Take() % 8;
    const int w = 1 + in.Take() % 40;
    const int h = 1 + in.Take() % 40;
    const std::uint8_t look = in.Take();
    QImage image(frames * w, h, look & 1 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.fill(QColor::fromRgb(look * 37 % 256, look * 91 % 256, look * 13 % 256, look & 2 ? 0 : 255));
    QPainter p(&image);
    for (int f = 0; f < frames; ++f)
        p.fillRect(f * w + w / 4, h / 4, w / 2, h / 2, QColor::fromHsv(f * 40 % 360, 200, 200));
    p.end();
    if (png) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }
    return platform::Picture(image).Save();
}

// A RIFF WAVE file of PCM: rate, channels and bits from the input.
inline QByteArray WaveBytes(Reader& in)
{
    static const quint32 rates[] = {8000, 11025, 22050, 44100, 48000, 1, 0, 400000};
    const quint32 rate = rates[in.Take() % 8];
    const quint16 channels = static_cast<quint16>(in.Take() % 3);
    const quint16 bits = in.Take() & 1 ? 16 : 8;
    const QByteArray samples = in.Bytes(in.Take() * 4u);
    QByteArray wav;
    auto u32 = [&](quint32 v) { char b[4]; qToLittleEndian(v, b); wav.append(b, 4); };
    auto u16 = [&](quint16 v) { char b[2]; qToLittleEndian(v, b); wav.append(b, 2); };
    wav.append("RIFF");
    u32(36 + static_cast<quint32>(samples.size()));
    wav.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(channels);
    u32(rate);
    u32(rate * channels * bits / 8);
    u16(static_cast<quint16>(channels * bits / 8));
    u16(bits);
    wav.append("data");
    u32(static_cast<quint32>(samples.size()));
    wav.append(samples);
    return wav;
}

// The file described by the input: stream paths and their bytes, written as the resource
// maker writes them (texts with a line feed after each line).
struct Description {
    std::map<QString, QByteArray> streams;
    void Text(const QString& path, const QString& value) { streams[path] = value.toLatin1() + '\n'; }
};

inline Description Describe(Reader& in)
{
    static const char* const kInfo[] = {"Version", "Width", "Height", "CompanyName", "FileDescription",
                                        "LegalCopyright", "ProductName", "VersionMajor", "VersionMinor",
                                        "VersionRevision"};
    const QStringList visemes = speech::VisemeNames();
    Description d;
    d.Text(QStringLiteral("INFO\\Version"), QStringLiteral("Velmora Hintbox 1.0"));
    d.Text(QStringLiteral("INFO\\Width"), QStringLiteral("32"));
    d.Text(QStringLiteral("INFO\\Height"), QStringLiteral("24"));
    for (int record = 0; record < 48 && in.n > 0; ++record) {
        switch (in.Take() % 9) {
        case 0: { // an INFO value
            const std::uint8_t which = in.Take();
            const QString name = which < std::size(kInfo) ? QString::fromLatin1(kInfo[which]) : in.Text();
            d.Text(QStringLiteral("INFO\\") + name, in.Text());
            break;
        }
        case 1: { // a strip
            const QString name = in.Text();
            d.streams[QStringLiteral("BITMAPS\\") + name] = StripBytes(in);
            // Its double-size twin, of any size, as a bitmap or as PNG.
            const std::uint8_t twin = in.n > 0 ? in.Take() : 0;
            if (twin & 1)
                d.streams[QStringLiteral("BITMAPS2X\\") + name] = StripBytes(in, twin & 2);
            break;
        }
        case 2: { // bytes where a picture is read
            const std::uint8_t where = in.Take() % 3;
            const QString path = where == 0   ? QStringLiteral("BITMAPS\\") + in.Text()
                                 : where == 1 ? QStringLiteral("INFO\\LegalBitmap")
                                              : QStringLiteral("SPEECH\\MOUTH\\") + visemes[in.Take() % speech::kVisemeCount];
            d.streams[path] = in.Blob();
            break;
        }
        case 3: { // a sound, made or raw
            const QString name = in.Text();
            const bool made = in.Take() & 1;
            d.streams[QStringLiteral("WAVS\\") + name] = made ? WaveBytes(in) : in.Blob();
            break;
        }
        case 4: { // an animation
            const QString folder = QStringLiteral("ANIMATIONS\\") + in.Text();
            d.Text(folder + QStringLiteral("\\Bitmap"), in.Text());
            d.Text(folder + QStringLiteral("\\Course"), in.Text());
            if (in.Take() & 1)
                d.Text(folder + QStringLiteral("\\DefaultTime"), in.Text());
            break;
        }
        case 5: { // a set of mouths, the default one or an animation's own
            const QString folder = in.Take() & 1 ? QStringLiteral("SPEECH\\ANIMATIONS\\") + in.Text()
                                                 : QStringLiteral("SPEECH\\MOUTH");
            d.Text(folder + QStringLiteral("\\Position"), in.Text());
            const std::uint8_t which = in.Take();
            for (int v = 0; v < speech::kVisemeCount; ++v)
                if (which & (1u << (v % 8)))
                    d.streams[folder + QLatin1Char('\\') + visemes[v]] = StripBytes(in);
            break;
        }
        case 6: { // the voice
            static const char* const kVoice[] = {"Voice", "Rate", "Pitch"};
            const QString name = QString::fromLatin1(kVoice[in.Take() % 3]);
            d.Text(QStringLiteral("SPEECH\\") + name, in.Text());
            break;
        }
        case 7: { // any stream, anywhere
            const QString path = in.Text();
            d.streams[path] = in.Blob();
            break;
        }
        default: { // a text anywhere
            const QString path = in.Text();
            d.Text(path, in.Text());
            break;
        }
        }
    }
    return d;
}

// Writes the file; paths the component refuses are left out.
inline void Write(const Description& d, const QString& path)
{
    QFile::remove(path);
    storage::Storage s;
    s.setFlagReadWrite(2);
    s.Open(path);
    for (const auto& [stream, bytes] : d.streams) {
        try {
            const QStringList parts = stream.split(QLatin1Char('\\'));
            QString folder;
            for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
                folder += (i ? QStringLiteral("\\") : QString()) + parts[i];
                try {
                    s.MkDir(folder);
                } catch (const storage::StorageFailure&) {
                    // there already, or a name the component refuses (then the stream fails too)
                }
            }
            s.BytesToStream(bytes, stream, QStringLiteral("fuzz"));
        } catch (const storage::StorageFailure&) {
        }
    }
    s.Save();
    s.Close();
}

} // namespace fuzz_character
