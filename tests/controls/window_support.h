#pragma once

// Fixtures of the assistant window's tests: strips of coloured frames, wave files, a
// bubble form stand-in and an in-memory resource file.

#include "controls/window/animationloader.h"
#include "platform/form.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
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

// A bubble form as the window sees one: a form with a child named "Bubble" that has
// the pointer height and offset, takes a style, and counts the calls it gets.
class BubbleStub : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int TriangleHeight MEMBER TriangleHeight)
    Q_PROPERTY(int OffSet MEMBER OffSet)
    Q_PROPERTY(int Style MEMBER Style)
    Q_PROPERTY(bool AutoSize MEMBER AutoSize)

public:
    using QWidget::QWidget;
    int TriangleHeight = 0;
    int OffSet = 0;
    int Style = -1;
    bool AutoSize = false;
    int rounded = 0;
    int refreshed = 0;

public slots:
    void MakeRoundedForm() { ++rounded; }
    void Refresh() { ++refreshed; }
};

class BubbleFormStub : public platform::Form {
    Q_OBJECT

public:
    BubbleFormStub()
    {
        setObjectName(QStringLiteral("BubbleFormStub"));
        setBorderStyle(BorderStyle::None);
        setShowInTaskbar(false);
        bubble = new BubbleStub(this);
        bubble->setObjectName(QStringLiteral("Bubble"));
    }
    BubbleStub* bubble;
    int resized = 0;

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

} // namespace window_test
