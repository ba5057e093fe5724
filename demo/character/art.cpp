// SPDX-License-Identifier: MIT
#include "art.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace art {

// Returns a square frame of Pixels() per side, 128 at scale 1 and 256 at scale 2; with alpha it is
// premultiplied ARGB filled transparent, otherwise RGB32 filled with kBackground.
QImage NewFrame(const Render& r)
{
    QImage img(r.Pixels(), r.Pixels(), r.alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    img.fill(r.alpha ? QColor(Qt::transparent) : kBackground);
    return img;
}

void Begin(QPainter& p, const Render& r)
{
    p.setRenderHint(QPainter::Antialiasing);
    // Only when needed: the 1x frames stay exactly as they were drawn before there was a scale.
    if (r.scale != 1)
        p.scale(r.scale, r.scale);
}

// Builds the star from four quadratic curves between the tips at `size` above, right, below and
// left of the centre, with control points pulled in near the centre so the sides curve inwards;
// the painter is left with no pen and the translucent white brush.
void DrawSparkle(QPainter& p, const Sparkle& s)
{
    QPainterPath star;
    const double r = s.size, k = s.size * 0.28;
    star.moveTo(s.at + QPointF(0, -r));
    star.quadTo(s.at + QPointF(k * 0.3, -k * 0.3), s.at + QPointF(r, 0));
    star.quadTo(s.at + QPointF(k * 0.3, k * 0.3), s.at + QPointF(0, r));
    star.quadTo(s.at + QPointF(-k * 0.3, k * 0.3), s.at + QPointF(-r, 0));
    star.quadTo(s.at + QPointF(-k * 0.3, -k * 0.3), s.at + QPointF(0, -r));
    p.setPen(Qt::NoPen);
    p.setBrush(s.colour);
    p.drawPath(star);
    p.setBrush(QColor(255, 255, 255, 220));
    p.drawEllipse(s.at, s.size * 0.18, s.size * 0.18);
}

QImage CutMouth(const QImage& frame, const QRect& logical, const Render& r)
{
    const int s = r.scale;
    // The logical area is scaled into device pixels, so a 20 by 12 area at scale 2 is cut as 40 by
    // 24.
    QImage cut = frame.copy(QRect(logical.topLeft() * s, logical.size() * s));
    const double w = cut.width(), h = cut.height();
    // The oval sits a little low: mouths open downwards.
    const QPointF centre(w / 2.0, h / 2.0 + s);
    // Radii half a pixel short of half the size put the oval's edge on the outer pixel centres.
    const double rx = w / 2.0 - 0.5, ry = h / 2.0 - 0.5;
    if (!r.alpha) {
        cut = cut.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < cut.height(); ++y)
            for (int x = 0; x < cut.width(); ++x) {
                // Pixel centres are normalised to the oval, so dx*dx + dy*dy above 1 means
                // outside.
                const double dx = (x + 0.5 - centre.x()) / rx;
                const double dy = (y + 0.5 - centre.y()) / ry;
                if (dx * dx + dy * dy > 1 || (x == 0 && y == 0))
                    cut.setPixel(x, y, kSeeThrough.rgb());
            }
        return cut;
    }
    // Non-premultiplied ARGB lets the loop change alpha while keeping the colour channels as they
    // are.
    cut = cut.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < cut.height(); ++y)
        for (int x = 0; x < cut.width(); ++x) {
            const double dx = (x + 0.5 - centre.x()) / rx;
            const double dy = (y + 0.5 - centre.y()) / ry;
            // About one device pixel of ramp across the oval's edge.
            const double inside = (1.0 - std::sqrt(dx * dx + dy * dy)) * std::min(rx, ry) + 0.5;
            // Worked number: a pixel centred on the oval's edge has distance 1, so inside is 0.5
            // and its alpha is halved; half a pixel further in it reaches full alpha.
            const double a = std::clamp(inside, 0.0, 1.0);
            const QRgb px = cut.pixel(x, y);
            // The frame's own alpha is multiplied, so pixels already transparent stay transparent.
            cut.setPixel(x, y, qRgba(qRed(px), qGreen(px), qBlue(px), static_cast<int>(std::lround(qAlpha(px) * a))));
        }
    return cut;
}

} // namespace art
