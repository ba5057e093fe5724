// SPDX-License-Identifier: MIT
// Draws the control library's resource art into controls/resources/: the button template
// (bitmap 100), the link-label icons 1101-1109 and the message icons 600-603.
// Run it after changing the art; its output is committed.
//
//   resart <output folder>

#include "platform/picture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The button template, frames 0 (highlighted), 1 (pressed) and 2 (normal), 25 x 22 each.
// '.' background key, 'G' button, 'M' border, 'Y' and 'P' highlights, 'o' the ball.
const char* const kFrames[3][22] = {
    {".......MMMMMMMMMMM.......", ".....MMPPPPPPPPPPPPM.....", "....MPPYYYYYYYYYYYYPM....",
     "...MPYYYYYYYYYYYYYYYPM...", "..MPYYYGGGGGGGGGGGGYMPM..", ".MPYYYGGGGGGGGGGGGGGGMP..",
     ".MPYYGGoooooGGGGGGGGGGPM.", "MPYYGGoooooooGGGGGGGGGMP.", "MPYYGoooooooooGGGGGGGGMP.",
     "MPYYGooooooooooGGGGGGGMP.", "MPYYGooooooooooGGGGGGGMP.", "MPYYGooooooooooGGGGGGGMP.",
     "MPYYGooooooooooGGGGGGGMP.", "MPYYGGooooooooGGGGGGGGMP.", "MPYYGGGooooooGGGGGGGGGMP.",
     ".MPYGGGGooooGGGGGGGGGMPM.", ".MPYYGGGGGGGGGGGGGGGMMP..", "..MPMGGGGGGGGGGGGGGMMPM..",
     "...MPMMGGGGGGGGGGGMMPM...", "....MPPMMMMMMMMMMMPPM....", "......MPPPPPPPPPPPM......",
     "........................."},
    {".......MMMMMMMMMMM.......", ".....MMPPPPPPPPPPPPM.....", "....MPPMYYYYYYYYYYMPM....",
     "...MPMYYYYYYYYYYYYYYPM...", "..MPMYYGGGGGGGGGGGGYYPY..", ".MPMYYGGGGGGGGGGGGGGGYMY.",
     ".MPYYGGGGGGGGGGGGGGGGGMY.", "MPMYYGGGGooooGGGGGGGGGGMY", "MPMYYGGGoooooooGGGGGGGGMY",
     "MPMYYGGoooooooooGGGGGGGMY", "MPMYYGooooooooooGGGGGGGMY", "MPMYYGooooooooooGGGGGGGMY",
     "MPMYYGooooooooooGGGGGGGMY", "MPMYYGooooooooooGGGGGGGMY", "MPMYYGGoooooooooGGGGGGGMY",
     ".MPYYGGooooooooGGGGGGGMYY", ".MPMYGGGooooooGGGGGGGGMYY", "..MPYGGGGGGGGGGGGGGGGMYYY",
     "...MMGGGGGGGGGGGGGGGMYYY.", "....YMMGGGGGGGGGGGMMYYY..", ".....YYMMMMMMMMMMMYYYY...",
     "......YYYYYYYYYYYYYY....."},
    {".........................", ".......MMMMMMMMMMM.......", ".....MMGGGGGGGGGGGMM.....",
     "....MGGGGGGGGGGGGGGGM....", "...MGGGGGGGGGGGGGGGGGM...", "..MGGGGGGGGGGGGGGGGGGGM..",
     "..MGGGGoooooGGGGGGGGGGM..", ".MGGGGoooooooGGGGGGGGGGM.", ".MGGGoooooooooGGGGGGGGGM.",
     ".MGGGooooooooooGGGGGGGGM.", ".MGGGooooooooooGGGGGGGGM.", ".MGGGooooooooooGGGGGGGGM.",
     ".MGGGooooooooooGGGGGGGGM.", ".MGGGGooooooooGGGGGGGGGM.", ".MGGGGGooooooGGGGGGGGGGM.",
     "..MGGGGGooooGGGGGGGGGGM..", "..MGGGGGGGGGGGGGGGGGGGM..", "...MGGGGGGGGGGGGGGGGGM...",
     "....MGGGGGGGGGGGGGGGM....", ".....MMGGGGGGGGGGGMM.....", ".......MMMMMMMMMMM.......",
     "........................."},
};

// In frame 3 these (row, column) pixels of the ball are button colour: a smaller ball.
const int kFrame3Button[][2] = {{6, 7}, {6, 11}, {7, 6}, {7, 12}, {8, 5}, {8, 13}, {11, 5}, {12, 5}, {13, 6}};

// Maps a template character to its exact pixel colour; '.' gives pure red, 'G' pure green and so
// on. Any other character yields 0, but callers never pass 'o', whose pixels DrawBall paints.
QRgb KeyColour(char c)
{
    switch (c) {
    case '.': return qRgb(255, 0, 0);
    case 'G': return qRgb(0, 255, 0);
    case 'M': return qRgb(255, 0, 255);
    case 'Y': return qRgb(255, 255, 0);
    case 'P': return qRgb(128, 0, 128);
    default: return 0;
    }
}

// Compares only the low 24 bits, because qRgb sets the alpha byte to 0xFF and a shaded colour must
// not match a key on RGB alone.
bool IsKey(QRgb c)
{
    for (char k : {'.', 'G', 'M', 'Y', 'P'})
        if ((c & 0xFFFFFF) == (KeyColour(k) & 0xFFFFFF))
            return true;
    return false;
}

// dark is the unlit colour, light the fully lit one, and rim the tint blended toward the ball's
// edge.
struct Shade {
    QColor dark, light, rim;
};

// Linear blend per channel, with t clamped to 0..1 and the result fully opaque. Mix(black, white,
// 0.25) gives a grey of 0.25 in each channel.
QColor Mix(const QColor& a, const QColor& b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                            static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                            static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t));
}

// A lit sphere: diffuse light from the upper left, a darker rim, light bounced back from
// below, and a white glint where the highlight is brightest.
QColor SpherePixel(double nx, double ny, const Shade& s)
{
    // nx, ny are the offset from the centre in radii; nz is the sphere's depth there, 0 on or
    // beyond the outline.
    const double r2 = nx * nx + ny * ny;
    const double nz = std::sqrt(std::max(0.0, 1.0 - r2));
    // Light direction, up and to the left and toward the viewer. At the centre (nx = ny = 0)
    // diffuse is 0.66, so the colour lies 66% of the way from dark to light.
    const double lx = -0.45, ly = -0.6, lz = 0.66;
    const double diffuse = std::max(0.0, nx * lx + ny * ly + nz * lz);
    QColor c = Mix(s.dark, s.light, diffuse);
    // The glass look: light that comes through the ball brightens its lower part.
    if (ny > 0.2)
        c = Mix(c, s.light, (ny - 0.2) * 0.55 * nz);
    // The rim starts at 0.72 of the squared radius and reaches 70% rim colour at the outline (r2 =
    // 1).
    if (r2 > 0.72)
        c = Mix(c, s.rim, (r2 - 0.72) / 0.28 * 0.7);
    return c;
}

// Paints the 'o' pixels of one frame as a shaded sphere, then adds a white glint. frameX is the
// frame's left column in the strip.
void DrawBall(QImage& img, int frameX, const char* const rows[22], const Shade& shade, bool smaller)
{
    // The ball's centre and radius from its pixels in the table.
    double sx = 0, sy = 0;
    int n = 0, minX = 99, maxX = -1, minY = 99, maxY = -1;
    for (int y = 0; y < 22; ++y)
        for (int x = 0; x < 25; ++x)
            if (rows[y][x] == 'o') {
                sx += x + 0.5, sy += y + 0.5, ++n;
                minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    // Centre and radius come from the bounding box of the 'o' pixels. In frame 2 the ball spans
    // columns 5..14 and rows 6..15, so cx = 10, cy = 11 and radius = 10 / 2 + 0.2 = 5.2. The extra
    // 0.2 keeps the outermost pixels inside the sphere.
    const double cx = (minX + maxX + 1) / 2.0, cy = (minY + maxY + 1) / 2.0;
    const double radius = std::max(maxX - minX + 1, maxY - minY + 1) / 2.0 + 0.2;
    int glintX = -1, glintY = -1;
    double best = -1;
    for (int y = 0; y < 22; ++y) {
        for (int x = 0; x < 25; ++x) {
            if (rows[y][x] != 'o')
                continue;
            // Frame 3 reuses frame 2's table; the listed pixels turn to button colour and are left
            // out of shading and glint selection.
            if (smaller) {
                bool button = false;
                for (const auto& p : kFrame3Button)
                    button = button || (p[0] == y && p[1] == x);
                if (button) {
                    img.setPixel(frameX + x, y, KeyColour('G'));
                    continue;
                }
            }
            const double nx = (x + 0.5 - cx) / radius, ny = (y + 0.5 - cy) / radius;
            QRgb c = SpherePixel(nx, ny, shade).rgb();
            if (IsKey(c))
                c ^= 0x010101; // never a key colour
            img.setPixel(frameX + x, y, c);
            // Negative squared distance in radii from the point (-0.45, -0.5), so the largest
            // value belongs to the ball pixel nearest the upper-left highlight.
            const double toLight = -(nx + 0.45) * (nx + 0.45) - (ny + 0.5) * (ny + 0.5);
            if (toLight > best)
                best = toLight, glintX = x, glintY = y;
        }
    }
    // The halo lightens only the right and lower neighbours, and only where the table has 'o'.
    if (glintX >= 0) {
        img.setPixel(frameX + glintX, glintY, qRgb(255, 255, 255));
        // A softer halo around the glint, only on ball pixels.
        for (auto [ox, oy] : {std::pair{1, 0}, std::pair{0, 1}}) {
            const int x = glintX + ox, y = glintY + oy;
            if (rows[y][x] == 'o')
                img.setPixel(frameX + x, y, Mix(QColor(img.pixel(frameX + x, y)), Qt::white, 0.6).rgb());
        }
    }
}

QImage ButtonTemplate()
{
    // Four 25-pixel frames side by side make 100 columns; the 101st is never drawn, so it keeps
    // the fill colour '.'.
    QImage img(101, 22, QImage::Format_RGB32);
    img.fill(KeyColour('.'));
    const Shade blue{QColor(12, 44, 132), QColor(110, 175, 250), QColor(6, 22, 80)};
    const Shade lightBlue{QColor(58, 118, 214), QColor(190, 226, 255), QColor(36, 80, 170)};
    const Shade grey{QColor(92, 92, 96), QColor(206, 206, 210), QColor(64, 64, 68)};
    // Frames 0 and 2 use the same blue, frame 1 a lighter blue, and frame 3 grey.
    const Shade* shades[4] = {&blue, &lightBlue, &blue, &grey};
    for (int f = 0; f < 4; ++f) {
        // Frame 3 has no table of its own and borrows frame 2's layout.
        const char* const* rows = kFrames[f == 3 ? 2 : f];
        for (int y = 0; y < 22; ++y)
            for (int x = 0; x < 25; ++x)
                if (rows[y][x] != 'o')
                    img.setPixel(25 * f + x, y, KeyColour(rows[y][x]));
        DrawBall(img, 25 * f, rows, *shades[f], f == 3);
    }
    return img;
}

// Coverage of a pixel by a shape, by 4 x 4 samples: smooth edges through alpha.
template <typename Inside>
double Coverage(int x, int y, Inside inside)
{
    // Samples the centres of a 4 x 4 grid inside the pixel, so the result is a multiple of 1/16. A
    // pixel whose left half lies inside scores 8 hits, giving 0.5.
    int hits = 0;
    for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx)
            hits += inside(x + (sx + 0.5) / 4.0, y + (sy + 0.5) / 4.0) ? 1 : 0;
    return hits / 16.0;
}

QRgb WithAlpha(const QColor& c, double a)
{
    // The alpha is clamped and then rounded; coverage 0.5 gives 128.
    return qRgba(c.red(), c.green(), c.blue(), static_cast<int>(std::lround(std::clamp(a, 0.0, 1.0) * 255)));
}

// The link label's icons: shades 0 bright, 1 dark, 2 medium.
const Shade kLabelShades[3] = {
    {QColor(40, 120, 235), QColor(200, 235, 255), QColor(20, 80, 190)},
    {QColor(8, 30, 100), QColor(70, 120, 200), QColor(4, 16, 60)},
    {QColor(20, 70, 170), QColor(130, 190, 250), QColor(10, 44, 130)},
};

// shape 0 is a ball and shapes 1 and 2 are triangles, all in the top-left corner of a transparent
// 32 x 32 image. Pixels with no coverage stay fully transparent.
QImage LabelIcon(int shape, const Shade& s)
{
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    if (shape == 0) {
        // A glass ball of 15 x 15 pixels.
        const double cx = 7.5, cy = 7.5, r = 7.5;
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 15; ++x) {
                const double cov = Coverage(x, y, [&](double px, double py) {
                    return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= r * r;
                });
                if (cov <= 0)
                    continue;
                QColor c = SpherePixel((x + 0.5 - cx) / r, (y + 0.5 - cy) / r, s);
                // Glint centred at (5, 4.5) with a radius of about 1.6 pixels. Its white weight
                // falls from 0.9 at the centre to about 0.25 at its edge.
                const double gx = x + 0.5 - 5.0, gy = y + 0.5 - 4.5;
                if (gx * gx + gy * gy < 2.6)
                    c = Mix(c, Qt::white, 0.9 - (gx * gx + gy * gy) / 4.0);
                img.setPixel(x, y, WithAlpha(c, cov));
            }
        return img;
    }
    // Triangles of 17 x 9 pixels from row 4, pointing down (1) or up (2).
    const bool down = shape == 1;
    auto inside = [down](double px, double py) {
        // For a downward triangle with py = 8.5, v = 0.5 and the half width is 4.25, so columns
        // from 4.25 to 12.75 are inside.
        const double v = down ? (py - 4.0) / 9.0 : (13.0 - py) / 9.0; // 0 at the wide side
        if (v < 0 || v > 1)
            return false;
        const double half = 8.5 * (1.0 - v);
        return std::abs(px - 8.5) <= half;
    };
    for (int y = 4; y < 13; ++y)
        for (int x = 0; x < 17; ++x) {
            const double cov = Coverage(x, y, inside);
            if (cov <= 0)
                continue;
            // Lit from the top left, a glassy band along the wide side.
            const double v = down ? (y + 0.5 - 4.0) / 9.0 : (13.0 - y - 0.5) / 9.0;
            const double u = (x + 0.5) / 17.0;
            // The (down ? v : 1 - v) term is 0 on the top row for both directions, so each
            // triangle is lighter at the top. The u term darkens the right side by up to 0.125
            // more.
            QColor c = Mix(s.light, s.dark, 0.25 + 0.55 * (down ? v : 1.0 - v) + 0.25 * (u - 0.5));
            // The band covers the 30% of height next to the wide side, inset 1.5 pixels from the
            // slanted edges.
            if (v < 0.3 && std::abs(x + 0.5 - 8.5) < 8.5 * (1 - v) - 1.5)
                c = Mix(c, Qt::white, 0.45 * (1 - v / 0.3));
            // Partly covered edge pixels and the last 15% toward the point get half rim colour,
            // which outlines the shape.
            if (cov < 1 || v > 0.85)
                c = Mix(c, s.rim, 0.5);
            img.setPixel(x, y, WithAlpha(c, cov));
        }
    return img;
}

// The message icons: critical, exclamation, information, question.
QImage MessageIcon(int kind)
{
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    // kind 1 returns early, so index 1 of the colour arrays below is never read.
    if (kind == 1) {
        QPainterPath tri;
        tri.moveTo(16, 2.5);
        tri.lineTo(30.5, 28.5);
        tri.lineTo(1.5, 28.5);
        tri.closeSubpath();
        QLinearGradient g(0, 2, 0, 29);
        g.setColorAt(0, QColor(255, 236, 120));
        g.setColorAt(1, QColor(236, 176, 0));
        p.setPen(QPen(QColor(150, 100, 0), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(g);
        p.drawPath(tri);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 30, 30));
        p.drawRoundedRect(QRectF(14.3, 10, 3.4, 11), 1.5, 1.5);
        p.drawEllipse(QRectF(14.2, 22.4, 3.6, 3.6));
        return img;
    }
    const QColor edge[4] = {QColor(140, 0, 0), {}, QColor(20, 70, 160), QColor(20, 70, 160)};
    const QColor top[4] = {QColor(255, 110, 90), {}, QColor(255, 255, 255), QColor(120, 180, 255)};
    const QColor bottom[4] = {QColor(200, 20, 10), {}, QColor(200, 222, 255), QColor(30, 100, 210)};
    // The gradient is centred up and to the left of the disc's centre, so that corner is the
    // lightest.
    QRadialGradient g(12, 10, 20);
    g.setColorAt(0, top[kind]);
    g.setColorAt(1, bottom[kind]);
    p.setPen(QPen(edge[kind], 1.3));
    p.setBrush(g);
    p.drawEllipse(QRectF(1.5, 1.5, 29, 29));
    if (kind == 0) {
        p.setPen(QPen(Qt::white, 3.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10.5, 10.5), QPointF(21.5, 21.5));
        p.drawLine(QPointF(21.5, 10.5), QPointF(10.5, 21.5));
    } else if (kind == 2) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(20, 80, 190));
        p.drawEllipse(QRectF(14, 6.5, 4.2, 4.2));
        p.drawRoundedRect(QRectF(14.1, 12.5, 4, 13), 1, 1);
        p.drawRect(QRectF(12, 12.5, 3, 2.2));
        p.drawRect(QRectF(12, 23.8, 8.2, 2.2));
    } else {
        font.setPixelSize(22);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(1.5, 2, 29, 29), Qt::AlignCenter, QStringLiteral("?"));
    }
    return img;
}

bool WriteIcon(const QString& path, const QImage& img)
{
    // Depends on Qt's ico image-format plugin; if it is absent or the file cannot be created, the
    // write fails and the reason is printed.
    QImageWriter w(path, "ico");
    if (!w.write(img)) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(w.errorString()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Constructed before the argument check because QApplication removes its own options from argc
    // and argv. It is also needed before QFont and QPainter text are used.
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: resart <output folder>\n");
        return 2;
    }
    // Each row must hold exactly 25 characters, since the drawing code indexes columns 0..24
    // without bounds checks. The run stops before any file is written.
    for (const auto& frame : kFrames)
        for (const char* row : frame)
            if (std::strlen(row) != 25) {
                std::fprintf(stderr, "template row of %zu pixels: %s\n", std::strlen(row), row);
                return 1;
            }
    // The folder is not created here; if it is missing, the first open fails and the program
    // returns 1.
    const QDir out(QString::fromLocal8Bit(argv[1]));
    bool ok = true;
    QFile bmp(out.filePath(QStringLiteral("bitmap100.bmp")));
    // Because of && short-circuiting, each later step is skipped once one step fails, so a failure
    // stops further writes.
    ok = ok && bmp.open(QIODevice::WriteOnly) && bmp.write(platform::Picture::EncodeBmp(ButtonTemplate())) > 0;
    bmp.close();
    // Icon numbers are 1101 + 3 * style + shade; for example the downward triangle (style 1) in
    // medium shade (2) becomes icon1106.ico.
    for (int style = 0; style < 3; ++style)
        for (int shade = 0; shade < 3; ++shade)
            ok = ok && WriteIcon(out.filePath(QStringLiteral("icon%1.ico").arg(1101 + 3 * style + shade)),
                                 LabelIcon(style, kLabelShades[shade]));
    for (int kind = 0; kind < 4; ++kind)
        ok = ok && WriteIcon(out.filePath(QStringLiteral("icon%1.ico").arg(600 + kind)), MessageIcon(kind));
    return ok ? 0 : 1;
}
