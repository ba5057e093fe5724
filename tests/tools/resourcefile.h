// SPDX-License-Identifier: MIT
#pragma once

// A small animation resource file written in the test: text streams, a strip of solid
// frames and sounds, each given as path and content.

#include "platform/picture.h"
#include "storage/storage.h"

#include <QImage>
#include <QMap>
#include <QString>

namespace tools_testing {

struct ResourceSpec {
    QMap<QString, QString> texts;    // "INFO\\Version" -> "Velmora Hintbox 1.0"
    QMap<QString, QImage> pictures;  // "BITMAPS\\Walk" -> strip
    QMap<QString, QByteArray> waves; // "WAVS\\Pop" -> bytes, stored as they are
};

inline QImage SolidStrip(int frames, int w, int h)
{
    QImage strip(frames * w, h, QImage::Format_RGB32);
    for (int i = 0; i < frames; ++i)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                strip.setPixel(i * w + x, y, qRgb(40 * i, 200, 255 - 40 * i));
    return strip;
}

// Storages are made as the paths need them.
inline void WriteResource(const QString& file, const ResourceSpec& spec)
{
    storage::Storage s;
    s.setPathSeparator(QStringLiteral("\\"));
    s.setFlagReadWrite(2);
    s.Open(file);
    auto ensure = [&](const QString& path) {
        const QStringList parts = path.split(u'\\');
        QString at;
        for (int i = 0; i + 1 < parts.size(); ++i) {
            at += QStringLiteral("\\") + parts[i];
            try {
                s.MkDir(at);
            } catch (const storage::StorageFailure&) {
            }
        }
    };
    for (auto it = spec.texts.cbegin(); it != spec.texts.cend(); ++it) {
        ensure(it.key());
        s.OpenStream(1, it.key());
        s.WriteLine(1, it.value());
        s.CloseStream(1);
    }
    for (auto it = spec.pictures.cbegin(); it != spec.pictures.cend(); ++it) {
        ensure(it.key());
        s.PictureToStream(platform::Picture(it.value()), it.key());
    }
    for (auto it = spec.waves.cbegin(); it != spec.waves.cend(); ++it) {
        ensure(it.key());
        s.OpenStream(1, it.key());
        s.WriteData(1, QString::fromLatin1(it.value()), static_cast<std::int32_t>(it.value().size()));
        s.CloseStream(1);
    }
    s.Save();
    s.Close();
}

// A playable file: 4 × 4 frames, the animation Walk (2 frames) with a sound.
inline ResourceSpec GoodSpec(const QByteArray& wave)
{
    ResourceSpec spec;
    spec.texts = {{"INFO\\Version", "Velmora Hintbox 1.0"}, {"INFO\\Width", "4"}, {"INFO\\Height", "4"},
                  {"INFO\\ProductName", "Test character"},  {"ANIMATIONS\\Walk\\Bitmap", "Walk"},
                  {"ANIMATIONS\\Walk\\Course", "1;200,2,*Pop"}};
    spec.pictures = {{"BITMAPS\\Walk", SolidStrip(2, 4, 4)}};
    spec.waves = {{"WAVS\\Pop", wave}};
    return spec;
}

} // namespace tools_testing
