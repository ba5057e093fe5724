// SPDX-License-Identifier: MIT
#pragma once

// Fixtures of the assistant window's tests: strips of coloured frames, wave files, a
// bubble form stand-in and an in-memory resource file.

#include "controls/bubble/helpbubble.h"
#include "controls/window/animationloader.h"
#include "platform/form.h"
#include "storage/storage.h"
#include "tests/support/testing.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QtEndian>
#include <QWidget>

namespace window_test {

// Frame colours: frame n (from 1) is filled with Colour(n).
inline QRgb FrameColour(int n) { return qRgb((n * 53) % 256, (n * 97) % 256, 40 + n); }

// A strip of `frames` frames of w x h pixels side by side.
inline QImage Strip(int frames, int w, int h)
{
    QImage img(frames * w, h, QImage::Format_RGB32);
    for (int f = 0; f < frames; ++f)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                img.setPixel(f * w + x, y, FrameColour(f + 1));
    return img;
}

using testing_support::SquareWave;

// A bubble form as the window sees one: a form with a bubble control named "Bubble";
// it counts the layout requests it gets and the rounded shapes it is given.
class BubbleFormStub : public platform::Form {
    Q_OBJECT

public:
    BubbleFormStub()
    {
        setObjectName(QStringLiteral("BubbleFormStub"));
        setBorderStyle(BorderStyle::None);
        setShowInTaskbar(false);
        bubble = new HelpBubble(this);
        bubble->setObjectName(QStringLiteral("Bubble"));
        QObject::connect(bubble, &HelpBubble::ShowRoundedForm, this, [this] { ++rounded; });
    }
    HelpBubble* bubble;
    int resized = 0;
    int rounded = 0;

public slots:
    void ThisResizing() { ++resized; }
};

// A resource file in memory: text, data and picture streams by path "FOLDER\stream".
class MemorySource : public hbctl::AnimationSource {
public:
    QHash<QString, QString> texts;
    QHash<QString, QString> data;
    QHash<QString, QImage> pictures;
    int reads = 0;

    static QString Key(const QString& folder, const QString& stream) { return (folder + "\\" + stream).toUpper(); }
    void Text(const QString& path, const QString& text) { texts.insert(path.toUpper(), text); }
    void Data(const QString& path, const QByteArray& bytes) { data.insert(path.toUpper(), QString::fromLatin1(bytes)); }
    void Picture(const QString& path, const QImage& image) { pictures.insert(path.toUpper(), image); }

    QString ReadText(const QString& folder, const QString& stream) override
    {
        ++reads;
        return texts.value(Key(folder, stream));
    }
    QString ReadData(const QString& folder, const QString& stream) override
    {
        ++reads;
        return data.value(Key(folder, stream));
    }
    bool ReadPicture(const QString& folder, const QString& stream, platform::Picture& picture) override
    {
        ++reads;
        const QImage img = pictures.value(Key(folder, stream));
        picture = img.isNull() ? platform::Picture() : platform::Picture(img);
        return !img.isNull();
    }

    // A file with 32 x 24 frames (at 15 twips per pixel), a 4-frame strip and one sound.
    static MemorySource Standard()
    {
        MemorySource s;
        s.Text("INFO\\Width", "32");
        s.Text("INFO\\Height", "24");
        s.Picture("BITMAPS\\Strip", Strip(4, 32, 24));
        s.Data("WAVS\\Bye", SquareWave(441, 8000));
        return s;
    }
    void Animation(const QString& name, const QString& course, const QString& defaultTime = QString(),
                   const QString& bitmap = QStringLiteral("Strip"))
    {
        Text("ANIMATIONS\\" + name + "\\Bitmap", bitmap);
        Text("ANIMATIONS\\" + name + "\\Course", course);
        if (!defaultTime.isNull())
            Text("ANIMATIONS\\" + name + "\\DefaultTime", defaultTime);
    }
};

// A character of `frames` frames: a round face that blinks, looks about and opens its
// mouth, so that a screen shot shows which frame is up.
inline QImage CharacterStrip(int frames, int w, int h)
{
    QImage img(frames * w, h, QImage::Format_RGB32);
    img.fill(qRgb(236, 233, 216));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    for (int f = 0; f < frames; ++f) {
        const QRectF cell(f * w, 0, w, h);
        const QRectF face = cell.adjusted(w * 0.12, h * 0.10, -w * 0.12, -h * 0.06);
        p.setPen(QPen(QColor(90, 60, 20), 2));
        p.setBrush(QColor(255, 205, 60));
        p.drawEllipse(face);
        const double look = (f % 3 - 1) * w * 0.05;
        const double eyeY = face.top() + face.height() * 0.38;
        for (double ex : {face.left() + face.width() * 0.32, face.left() + face.width() * 0.68}) {
            p.setBrush(Qt::white);
            p.drawEllipse(QPointF(ex, eyeY), w * 0.09, f == 3 ? 1.5 : h * 0.10);
            if (f != 3) {
                p.setBrush(QColor(30, 30, 30));
                p.drawEllipse(QPointF(ex + look, eyeY), w * 0.04, h * 0.05);
            }
        }
        p.setBrush(QColor(160, 40, 40));
        const double open = (f % 4) * h * 0.04 + 2;
        p.drawEllipse(QPointF(face.center().x(), face.top() + face.height() * 0.72), w * 0.16, open);
    }
    return img;
}

// Writes an animation resource file as the resource maker would: text streams with
// line-feed ends, the strip as a picture stream, sounds as their file bytes.
struct ResourceAnimation {
    QString name, course, defaultTime;
};
// Everything such a file may hold; the texts are written as they stand, so a test may give
// a wrong version marker or a size that is no number.
struct ResourceSpec {
    QString version = QStringLiteral("Velmora Hintbox 1.0");
    QString width, height;
    QList<QPair<QString, QString>> info; // further INFO texts by name
    QImage legal;                        // INFO\LegalBitmap when not null
    QImage strip;                        // BITMAPS\Strip
    QList<QPair<QString, QByteArray>> waves;
    QList<ResourceAnimation> animations;
    bool wavsStorage = true;       // a WAVS storage even without sounds
    bool animationsStorage = true; // false: no ANIMATIONS storage at all
};
inline void WriteResourceFile(const QString& path, const ResourceSpec& spec)
{
    storage::Storage s;
    s.setFlagReadWrite(2);
    s.Open(path);
    auto text = [&](const QString& stream, const QString& value) {
        const std::int16_t nr = s.FreeStream();
        s.OpenStream(nr, stream);
        s.WriteLine(nr, value);
        s.CloseStream(nr);
    };
    s.MkDir(QStringLiteral("INFO"));
    text(QStringLiteral("INFO\\Version"), spec.version);
    text(QStringLiteral("INFO\\Width"), spec.width);
    text(QStringLiteral("INFO\\Height"), spec.height);
    for (const auto& [name, value] : spec.info)
        text(QStringLiteral("INFO\\") + name, value);
    if (!spec.legal.isNull())
        s.PictureToStream(platform::Picture(spec.legal), QStringLiteral("INFO\\LegalBitmap"));
    s.MkDir(QStringLiteral("BITMAPS"));
    s.PictureToStream(platform::Picture(spec.strip), QStringLiteral("BITMAPS\\Strip"));
    if (spec.wavsStorage || !spec.waves.isEmpty()) {
        s.MkDir(QStringLiteral("WAVS"));
        for (const auto& [name, bytes] : spec.waves) {
            const std::int16_t nr = s.FreeStream();
            s.OpenStream(nr, QStringLiteral("WAVS\\") + name);
            s.WriteData(nr, QString::fromLatin1(bytes), static_cast<std::int32_t>(bytes.size()));
            s.CloseStream(nr);
        }
    }
    if (spec.animationsStorage)
        s.MkDir(QStringLiteral("ANIMATIONS"));
    for (const ResourceAnimation& a : spec.animations) {
        s.MkDir(QStringLiteral("ANIMATIONS\\") + a.name);
        text(QStringLiteral("ANIMATIONS\\") + a.name + QStringLiteral("\\Bitmap"), QStringLiteral("Strip"));
        text(QStringLiteral("ANIMATIONS\\") + a.name + QStringLiteral("\\Course"), a.course);
        if (!a.defaultTime.isEmpty())
            text(QStringLiteral("ANIMATIONS\\") + a.name + QStringLiteral("\\DefaultTime"), a.defaultTime);
    }
    s.Save();
    s.Close();
}
// The usual file: a strip of frames of one size, sounds and animations.
inline void WriteResourceFile(const QString& path, const QImage& strip, int frameW, int frameH,
                              const QList<QPair<QString, QByteArray>>& waves,
                              const QList<ResourceAnimation>& animations)
{
    ResourceSpec spec;
    spec.width = QString::number(frameW);
    spec.height = QString::number(frameH);
    spec.strip = strip;
    spec.waves = waves;
    spec.animations = animations;
    WriteResourceFile(path, spec);
}

} // namespace window_test
