// SPDX-License-Identifier: MIT
// Draws and voices a demo character, Sprout or its companion Pim: frame strips and mouth
// pictures as BMP files on the window's colour (name.bmp, and drawn at twice the size
// name@2x.bmp), the same with an alpha channel as PNG files (name.png, name@2x.png), and
// sounds as RIFF WAVE files (16-bit PCM), written into the folder given.
//
//   charactergen sprout|pim <output folder>

#include "pim.h"
#include "sprout.h"
#include "synth.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <functional>

namespace {

using art::Direction;
using art::Render;
using Frames = std::function<QList<QImage>(const Render&)>;

// A character as generators: each strip's and the mouths' frames are drawn afresh for every Render
// asked for, and the sounds are ready-made samples written as they are.
struct Character {
    QString name;
    QList<QPair<QString, Frames>> strips; // file name without extension, frames
    Frames mouths;
    QList<QPair<QString, synth::Samples>> sounds;
};

// The same strip names for both, after what the resource scripts import.
template <typename Run, typename Peng, typename Hokus, typename Ending, typename Talk, typename Walk, typename Gesture,
          typename Blink, typename Stretch, typename Sway>
QList<QPair<QString, Frames>> Strips(Run run, Peng peng, Hokus hokus, Ending ending, Talk talk, Walk walk,
                                     Gesture gesture, Blink blink, Stretch stretch, Sway sway)
{
    // Order of the result: these five, then a walk and a gesture strip for each direction, then
    // the three idle strips.
    QList<QPair<QString, Frames>> strips = {
        {"run", run}, {"peng", peng}, {"hokus", hokus}, {"ending", ending}, {"talk", talk}};
    const struct {
        const char* file;
        Direction towards;
    } sides[] = {
        {"left", Direction::Left}, {"right", Direction::Right}, {"up", Direction::Up}, {"down", Direction::Down}};
    for (const auto& side : sides) {
        const Direction d = side.towards;
        // Each lambda copies the drawing function and the direction, so, for example, "walkleft"
        // later calls walk(Direction::Left, r) with only the Render given.
        strips.append({QStringLiteral("walk%1").arg(QLatin1String(side.file)),
                       [walk, d](const Render& r) { return walk(d, r); }});
        strips.append({QStringLiteral("gesture%1").arg(QLatin1String(side.file)),
                       [gesture, d](const Render& r) { return gesture(d, r); }});
    }
    strips.append({"idleblink", blink});
    strips.append({"idlestretch", stretch});
    strips.append({"idlesway", sway});
    return strips;
}

// The sound names become file names, as in pop.wav.
Character Sprout()
{
    using namespace sprout;
    return {QStringLiteral("Sprout"),
            Strips(RunFrames, PengFrames, HokusFrames, EndingFrames, TalkFrames, WalkFrames, GestureFrames,
                   IdleBlinkFrames, IdleStretchFrames, IdleSwayFrames),
            MouthShapes,
            {{"pop", synth::Pop()}, {"magic", synth::Magic()}, {"bye", synth::Bye()}}};
}

Character Pim()
{
    using namespace pim;
    return {QStringLiteral("Pim"),
            Strips(RunFrames, PengFrames, HokusFrames, EndingFrames, TalkFrames, WalkFrames, GestureFrames,
                   IdleBlinkFrames, IdleStretchFrames, IdleSwayFrames),
            MouthShapes,
            {{"poof", synth::Poof()}, {"trill", synth::Trill()}, {"chirp", synth::Chirp()}}};
}

// The four renderings of every picture and the file name ending each is saved under.
struct Output {
    Render render;
    const char* suffix;
};
const Output kOutputs[] = {{{1, false}, ".bmp"}, {{2, false}, "@2x.bmp"}, {{1, true}, ".png"}, {{2, true}, "@2x.png"}};

// PNG gets non-premultiplied ARGB, BMP gets RGB32 without alpha; the result is false when the file
// cannot be written.
bool Save(const QImage& image, const QString& path, const Render& r)
{
    return r.alpha ? image.convertToFormat(QImage::Format_ARGB32).save(path, "PNG")
                   : image.convertToFormat(QImage::Format_RGB32).save(path, "BMP");
}

bool SaveStrip(const QString& path, const QList<QImage>& frames, const Render& r)
{
    // The strip is the frames side by side: eight frames at scale 2 give a 2048 by 256 picture,
    // frame i starting at x = i * 256.
    const int size = r.Pixels();
    QImage strip(size * static_cast<int>(frames.size()), size,
                 r.alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    // Source mode copies each frame's pixels, alpha included, instead of blending them over the
    // fill.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (qsizetype i = 0; i < frames.size(); ++i)
        p.drawImage(static_cast<int>(i) * size, 0, frames[i]);
    p.end();
    return Save(strip, path, r);
}

// A single small opaque BMP with the character's name, written once and not in the four
// renderings.
bool SaveLegal(const QDir& dir, const QString& name)
{
    QImage img(160, 48, QImage::Format_RGB32);
    img.fill(QColor(255, 255, 240));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(40, 60, 110));
    p.drawRect(0, 0, 159, 47);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(12);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 6, 160, 18), Qt::AlignHCenter, QStringLiteral("%1 \u00A9 2026").arg(name));
    f.setBold(false);
    f.setPixelSize(10);
    p.setFont(f);
    p.drawText(QRect(0, 24, 160, 18), Qt::AlignHCenter, QStringLiteral("Velmora Software"));
    p.end();
    return img.save(dir.filePath(QStringLiteral("legal.bmp")), "BMP");
}

bool Write(const QDir& dir, const Character& c)
{
    // One picture per mouth shape, named as the resource file names them.
    const QStringList shapeNames = {QStringLiteral("rest"), QStringLiteral("ai"), QStringLiteral("e"),
                                    QStringLiteral("o"),    QStringLiteral("u"),  QStringLiteral("mbp"),
                                    QStringLiteral("fv"),   QStringLiteral("l"),  QStringLiteral("etc")};
    // The mouths generator may return at most nine pictures, since each one's name comes from
    // shapeNames by index.
    for (const Output& out : kOutputs) {
        // Writing stops at the first file that fails, and files already written stay in the
        // folder.
        for (const auto& [file, frames] : c.strips)
            if (!SaveStrip(dir.filePath(file + QLatin1String(out.suffix)), frames(out.render), out.render))
                return false;
        const QList<QImage> shapes = c.mouths(out.render);
        for (qsizetype i = 0; i < shapes.size(); ++i)
            if (!Save(shapes[i], dir.filePath(QStringLiteral("mouth_") + shapeNames[i] + QLatin1String(out.suffix)),
                      out.render))
                return false;
    }
    // Sounds do not depend on the rendering, so they are written once after all pictures.
    for (const auto& [file, samples] : c.sounds)
        if (!synth::WriteWave(dir.filePath(file + QStringLiteral(".wav")), samples))
            return false;
    return SaveLegal(dir, c.name);
}

} // namespace

int main(int argc, char** argv)
{
    // Drawing needs fonts and an image engine, not a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // With any count of arguments other than two, `which` stays empty and the usage message
    // follows, so argv[2] is read only when it exists.
    const QString which = argc == 3 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (which != QLatin1String("sprout") && which != QLatin1String("pim")) {
        std::fprintf(stderr, "usage: charactergen sprout|pim <output folder>\n");
        // Exit code 2 is for wrong usage, 1 for a folder that cannot be made or written, 0 for
        // success.
        return 2;
    }
    QDir dir(QString::fromLocal8Bit(argv[2]));
    // mkpath creates the folder and any missing parents, and also succeeds when it already exists.
    if (!dir.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "charactergen: cannot create %s\n", argv[2]);
        return 1;
    }
    // Only the chosen character is built and drawn.
    if (!Write(dir, which == QLatin1String("sprout") ? Sprout() : Pim())) {
        std::fprintf(stderr, "charactergen: cannot write into %s\n", argv[2]);
        return 1;
    }
    return 0;
}
