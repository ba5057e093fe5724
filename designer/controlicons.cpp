// SPDX-License-Identifier: MIT
#include "controlicons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace hbctl::designer {

namespace {

// These colours are shared by every icon, so all four read as one family.
const QColor kPaleYellow(255, 255, 192);
const QColor kOutline(30, 60, 120);
const QColor kBlue(40, 90, 200);

// A glossy ball, as the bubble button and the link label draw theirs.
void Ball(QPainter& p, const QRectF& r)
{
    // The gradient's centre sits a fifth of the size up and left of the middle, with a radius of
    // width/1.6. This gives a pale highlight at the upper left that fades to blue at the far edge.
    QRadialGradient g(r.center() - QPointF(r.width() / 5, r.height() / 5), r.width() / 1.6);
    g.setColorAt(0, QColor(220, 235, 255));
    g.setColorAt(1, kBlue);
    p.setPen(QPen(kOutline, 1));
    p.setBrush(g);
    p.drawEllipse(r);
}

// The corner radius is a quarter of the body's height, and the tail reaches down by height/2.5.
// For example, a body 12 high gets radius 3 and a tail 4.8 deep.
void SpeechBubble(QPainter& p, const QRectF& body, qreal tailX)
{
    QPainterPath path;
    path.addRoundedRect(body, body.height() / 4, body.height() / 4);
    QPainterPath tail;
    // The tail starts one unit inside the body, so the united path has no seam. The single outline
    // drawn around the union then runs round body and tail together.
    tail.moveTo(tailX, body.bottom() - 1);
    tail.lineTo(tailX - 3, body.bottom() + body.height() / 2.5);
    tail.lineTo(tailX + body.height() / 2.5, body.bottom() - 1);
    tail.closeSubpath();
    p.setPen(QPen(kOutline, 1.5));
    p.setBrush(kPaleYellow);
    p.drawPath(path.united(tail));
}

QPixmap Draw(const QString& className, int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Everything below is drawn on a 32-unit grid. At size 16 each unit is half a pixel; at 22 it
    // is 0.6875 pixels.
    p.scale(size / 32.0, size / 32.0);
    if (className == QLatin1String("HelpAssistent")) {
        // The assistant: a face under its speech bubble.
        SpeechBubble(p, QRectF(9.5, 1.5, 21, 12), 14);
        Ball(p, QRectF(2, 13, 17, 17));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(6, 18, 3.5, 4));
        p.drawEllipse(QRectF(11, 18, 3.5, 4));
        p.setPen(QPen(Qt::white, 1.3));
        // Arc angles are in sixteenths of a degree: the arc starts at 200° and spans 140° to 340°,
        // the lower part of the ellipse, which makes a smile under the eyes.
        p.drawArc(QRectF(6.5, 20, 8, 6), 200 * 16, 140 * 16);
    } else if (className == QLatin1String("HelpBubble")) {
        SpeechBubble(p, QRectF(1.5, 3.5, 29, 18), 9);
        p.setPen(QPen(kOutline, 1.2));
        p.drawLine(QPointF(6, 10), QPointF(25, 10));
        p.drawLine(QPointF(6, 15), QPointF(19, 15));
    } else if (className == QLatin1String("HelpButton")) {
        // The capsule with its ball at the left end.
        p.setPen(QPen(kOutline, 1.2));
        p.setBrush(kPaleYellow);
        p.drawRoundedRect(QRectF(1.5, 9.5, 29, 13), 6.5, 6.5);
        Ball(p, QRectF(3, 11, 10, 10));
        p.setPen(QPen(Qt::black, 1.4));
        p.drawLine(QPointF(16, 16), QPointF(27, 16));
    } else if (className == QLatin1String("HelpLabel")) {
        Ball(p, QRectF(2, 4, 10, 10));
        p.setPen(QPen(kBlue, 1.6));
        p.drawLine(QPointF(15, 9), QPointF(30, 9));
        p.drawLine(QPointF(15, 15), QPointF(26, 15));
        p.drawLine(QPointF(15, 21), QPointF(29, 21));
    } else {
        // An unknown class draws nothing and returns a null pixmap, which ControlIcon turns into a
        // null icon.
        return {};
    }
    return pm;
}

} // namespace

QIcon ControlIcon(const QString& className)
{
    QIcon icon;
    // Three sizes are added so Qt can pick the nearest one for the widget box and menus. The first
    // null pixmap abandons the whole icon.
    for (int size : {16, 22, 32}) {
        const QPixmap pm = Draw(className, size);
        if (pm.isNull())
            return {};
        icon.addPixmap(pm);
    }
    return icon;
}

} // namespace hbctl::designer
