// SPDX-License-Identifier: MIT
#include "shape.h"

#include <QPainter>

namespace platform {

Shape::Shape(QWidget* parent) : Control(parent)
{
    // Clicks pass through to whatever lies beneath the shape.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void Shape::setFillColor(Colour c) { fill_ = c; update(); }
void Shape::setFillStyle(int style) { fillStyle_ = style; update(); }
void Shape::setBorderColor(Colour c) { border_ = c; update(); }
void Shape::setBorderStyle(int style) { borderStyle_ = style; update(); }

void Shape::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Only style 0 fills; with any other value nothing is painted here, and no system background
    // is drawn either.
    if (fillStyle_ == 0)
        p.fillRect(rect(), ToQColor(fill_));
    if (borderStyle_ != 0) {
        // 1 solid, 2 dash, 3 dot, 4 dash-dot, 5 dash-dot-dot, 6 inside solid.
        static constexpr Qt::PenStyle styles[] = {Qt::NoPen, Qt::SolidLine, Qt::DashLine, Qt::DotLine,
                                                  Qt::DashDotLine, Qt::DashDotDotLine, Qt::SolidLine};
        QPen pen(ToQColor(border_));
        // Negative styles and styles above 6 draw a solid line, and style 6 draws the same as
        // style 1.
        pen.setStyle(borderStyle_ > 0 && borderStyle_ < 7 ? styles[borderStyle_] : Qt::SolidLine);
        p.setPen(pen);
        // With a 1-pixel pen, drawRect covers one more column and row than the rectangle, so it is
        // shrunk to keep the right and bottom lines inside the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

} // namespace platform
