// SPDX-License-Identifier: MIT
#include "linecontrol.h"

#include "numeric.h"
#include "screen.h"

#include <QPainter>

namespace platform {

namespace {
// A coordinate set in twips reads back as the whole pixel it lands on.
int SnapX(double twips) { return Screen::ToPixelsX(twips) * Screen::TwipsPerPixelX(); }
int SnapY(double twips) { return Screen::ToPixelsY(twips) * Screen::TwipsPerPixelY(); }
} // namespace

LineControl::LineControl(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    Place();
}

// With 15 twips per pixel, a value that lands on pixel 7 is stored as 105, and X1() returns 105
// and not the value that was passed in.
void LineControl::setX1(double twips) { x1_ = SnapX(twips); Place(); }
void LineControl::setY1(double twips) { y1_ = SnapY(twips); Place(); }
void LineControl::setX2(double twips) { x2_ = SnapX(twips); Place(); }
// Each setter moves and resizes the widget at once, so the line never shows with one endpoint old
// and one new.
void LineControl::setY2(double twips) { y2_ = SnapY(twips); Place(); }

void LineControl::SetPoints(double x1, double y1, double x2, double y2)
{
    x1_ = SnapX(x1);
    y1_ = SnapY(y1);
    x2_ = SnapX(x2);
    y2_ = SnapY(y2);
    Place();
}

void LineControl::setBorderColor(Colour c)
{
    colour_ = c;
    update();
}

// A width of zero or less becomes 1, which keeps pad and the widget size positive.
void LineControl::setBorderWidth(int px)
{
    width_ = std::max(1, px);
    Place();
}

void LineControl::Place()
{
    const int tx = Screen::TwipsPerPixelX(), ty = Screen::TwipsPerPixelY();
    // The stored values are whole multiples of twips per pixel, so these divisions are exact pixel
    // coordinates.
    const int l = std::min(x1_, x2_) / tx, r = std::max(x1_, x2_) / tx;
    const int t = std::min(y1_, y2_) / ty, b = std::max(y1_, y2_) / ty;
    const int pad = width_ / 2;
    // The widget is the endpoints' bounding box grown by half the pen width on each side. A line
    // from (10,10) to (50,10) with width 3 gives pad 1 and geometry (9, 9, 43, 3).
    setGeometry(l - pad, t - pad, r - l + width_, b - t + width_);
    update();
}

void LineControl::paintEvent(QPaintEvent*)
{
    const int tx = Screen::TwipsPerPixelX(), ty = Screen::TwipsPerPixelY();
    const QPoint origin = pos();
    QPainter p(this);
    QPen pen(ToQColor(colour_));
    // Width 0 makes Qt draw a cosmetic one-pixel line, which is how BorderWidth 1 is drawn.
    pen.setWidth(width_ > 1 ? width_ : 0);
    p.setPen(pen);
    // The endpoints are in container pixels, so subtracting the widget's own position turns them
    // into widget coordinates.
    p.drawLine(QPoint(x1_ / tx, y1_ / ty) - origin, QPoint(x2_ / tx, y2_ / ty) - origin);
}

} // namespace platform
