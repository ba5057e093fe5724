// SPDX-License-Identifier: MIT
// A contact sheet of frame strips, for looking at a character's art: one row per strip,
// labelled with its file name, the frames numbered and apart, see-through pixels over a
// checkerboard.
//
//   stripsheet [--frame WIDTH] OUT.png STRIP...
//
// WIDTH is a frame's width in pixels (default: the strip's height, square frames).

#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int frameWidth = 0;
    if (args.size() >= 2 && args[0] == QLatin1String("--frame")) {
        frameWidth = args[1].toInt();
        args = args.mid(2);
    }
    if (args.size() < 2 || frameWidth < 0) {
        std::fprintf(stderr, "usage: stripsheet [--frame WIDTH] OUT.png STRIP...\n");
        return 2;
    }
    const QString out = args.takeFirst();

    struct Row {
        QString label;
        QImage strip;
        int width;
    };
    QList<Row> rows;
    for (const QString& path : args) {
        QImage strip(path);
        if (strip.isNull()) {
            std::fprintf(stderr, "stripsheet: cannot read %s\n", qPrintable(path));
            return 1;
        }
        // Shown pixel for pixel: Qt reads name@2x files as high-density pictures.
        strip.setDevicePixelRatio(1);
        rows.append({QFileInfo(path).fileName(), strip.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                     frameWidth > 0 ? frameWidth : strip.height()});
    }

    const int gap = 6, label = 18;
    int sheetWidth = 0, sheetHeight = gap;
    for (const Row& row : rows) {
        const int frames = std::max(1, row.strip.width() / std::max(1, row.width));
        sheetWidth = std::max(sheetWidth, gap + frames * (row.width + gap));
        sheetHeight += label + row.strip.height() + gap;
    }
    QImage sheet(std::max(sheetWidth, 200), sheetHeight, QImage::Format_RGB32);
    sheet.fill(QColor(255, 255, 255));
    QPainter p(&sheet);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    p.setFont(font);
    int y = gap;
    for (const Row& row : rows) {
        p.setPen(QColor(40, 40, 40));
        p.drawText(gap, y + 13, row.label);
        y += label;
        const int frames = std::max(1, row.strip.width() / std::max(1, row.width));
        for (int i = 0; i < frames; ++i) {
            const QRect cell(gap + i * (row.width + gap), y, row.width, row.strip.height());
            // A checkerboard shows where the frame lets the desktop through.
            for (int cy = 0; cy < cell.height(); cy += 8)
                for (int cx = 0; cx < cell.width(); cx += 8)
                    p.fillRect(QRect(cell.x() + cx, cell.y() + cy, 8, 8).intersected(cell),
                               (cx / 8 + cy / 8) % 2 ? QColor(200, 200, 200) : QColor(235, 235, 235));
            p.drawImage(cell.topLeft(), row.strip, QRect(i * row.width, 0, row.width, row.strip.height()));
            p.setPen(QColor(120, 120, 220));
            p.drawText(cell.adjusted(3, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, QString::number(i + 1));
        }
        y += row.strip.height() + gap;
    }
    p.end();
    if (!sheet.save(out)) {
        std::fprintf(stderr, "stripsheet: cannot write %s\n", qPrintable(out));
        return 1;
    }
    return 0;
}
