// SPDX-License-Identifier: MIT
// Draws and voices Sprout, the demo character: frame strips as BMP files and sounds as
// RIFF WAVE files (16-bit PCM), written into the folder given on the command line.
//
//   charactergen <output folder>

#include "sprout.h"
#include "synth.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

namespace {

bool SaveStrip(const QDir& dir, const QString& name, const QList<QImage>& frames)
{
    QImage strip(sprout::kFrameSize * static_cast<int>(frames.size()), sprout::kFrameSize, QImage::Format_RGB32);
    QPainter p(&strip);
    for (qsizetype i = 0; i < frames.size(); ++i)
        p.drawImage(static_cast<int>(i) * sprout::kFrameSize, 0, frames[i]);
    p.end();
    return strip.save(dir.filePath(name), "BMP");
}

bool SaveLegal(const QDir& dir)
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
    p.drawText(QRect(0, 6, 160, 18), Qt::AlignHCenter, QStringLiteral("Sprout \u00A9 2026"));
    f.setBold(false);
    f.setPixelSize(10);
    p.setFont(f);
    p.drawText(QRect(0, 24, 160, 18), Qt::AlignHCenter, QStringLiteral("Velmora Software"));
    p.end();
    return img.save(dir.filePath(QStringLiteral("legal.bmp")), "BMP");
}

} // namespace

int main(int argc, char** argv)
{
    // Drawing needs fonts and an image engine, not a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: charactergen <output folder>\n");
        return 2;
    }
    QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "charactergen: cannot create %s\n", argv[1]);
        return 1;
    }
    bool ok = SaveStrip(dir, QStringLiteral("run.bmp"), sprout::RunFrames()) &&
              SaveStrip(dir, QStringLiteral("peng.bmp"), sprout::PengFrames()) &&
              SaveStrip(dir, QStringLiteral("hokus.bmp"), sprout::HokusFrames()) &&
              SaveStrip(dir, QStringLiteral("ending.bmp"), sprout::EndingFrames()) &&
              SaveStrip(dir, QStringLiteral("talk.bmp"), sprout::TalkFrames()) && SaveLegal(dir);
    // One picture per mouth shape, named as the resource file names them.
    const QStringList shapeNames = {QStringLiteral("Rest"), QStringLiteral("AI"), QStringLiteral("E"),
                                    QStringLiteral("O"),    QStringLiteral("U"),  QStringLiteral("MBP"),
                                    QStringLiteral("FV"),   QStringLiteral("L"),  QStringLiteral("Etc")};
    const QList<QImage> shapes = sprout::MouthShapes();
    for (qsizetype i = 0; ok && i < shapes.size(); ++i)
        ok = shapes[i].convertToFormat(QImage::Format_RGB32).save(dir.filePath(QStringLiteral("mouth_%1.bmp").arg(shapeNames[i].toLower())), "BMP");
    // Walks, gestures and idle animations, named after what the assistant looks for.
    using sprout::Direction;
    const struct {
        const char* file;
        Direction towards;
    } sides[] = {{"left", Direction::Left}, {"right", Direction::Right}, {"up", Direction::Up}, {"down", Direction::Down}};
    for (const auto& side : sides) {
        ok = ok && SaveStrip(dir, QStringLiteral("walk%1.bmp").arg(QLatin1String(side.file)), sprout::WalkFrames(side.towards)) &&
             SaveStrip(dir, QStringLiteral("gesture%1.bmp").arg(QLatin1String(side.file)), sprout::GestureFrames(side.towards));
    }
    ok = ok && SaveStrip(dir, QStringLiteral("idleblink.bmp"), sprout::IdleBlinkFrames()) &&
         SaveStrip(dir, QStringLiteral("idlestretch.bmp"), sprout::IdleStretchFrames()) &&
         SaveStrip(dir, QStringLiteral("idlesway.bmp"), sprout::IdleSwayFrames());
    ok = ok && synth::WriteWave(dir.filePath(QStringLiteral("pop.wav")), synth::Pop()) &&
         synth::WriteWave(dir.filePath(QStringLiteral("magic.wav")), synth::Magic()) &&
         synth::WriteWave(dir.filePath(QStringLiteral("bye.wav")), synth::Bye());
    if (!ok) {
        std::fprintf(stderr, "charactergen: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
