// SPDX-License-Identifier: MIT
#include "geometry.h"

#include "screen.h"

#include <QWidget>

namespace platform {

namespace {

// Frame extents of a top-level window: the difference between its outer frame and its
// client area. Zero for frameless windows and before the window system has framed it.
QMargins FrameOf(const QWidget* w)
{
    if (!w->isWindow())
        return {};
    const QRect frame = w->frameGeometry();
    const QRect inner = w->geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

QRect OuterPx(const QWidget* w)
{
    return w->isWindow() ? w->frameGeometry() : w->geometry();
}

} // namespace

int LeftOf(const QWidget* w) { return Screen::ToTwipsX(OuterPx(w).x()); }
int TopOf(const QWidget* w) { return Screen::ToTwipsY(OuterPx(w).y()); }
int WidthOf(const QWidget* w) { return Screen::ToTwipsX(OuterPx(w).width()); }
int HeightOf(const QWidget* w) { return Screen::ToTwipsY(OuterPx(w).height()); }

void MoveTo(QWidget* w, double left, double top, double width, double height)
{
    const QMargins m = FrameOf(w);
    const QRect outer = OuterPx(w);
    const int x = Screen::ToPixelsX(left);
    const int y = Screen::ToPixelsY(top);
    const int wpx = width < 0 ? outer.width() : std::max(0, Screen::ToPixelsX(width));
    const int hpx = height < 0 ? outer.height() : std::max(0, Screen::ToPixelsY(height));
    // move() places a top-level window by its frame, resize() sizes its client area.
    w->move(x, y);
    const QSize inner(std::max(0, wpx - m.left() - m.right()), std::max(0, hpx - m.top() - m.bottom()));
    if (inner != w->size())
        w->resize(inner);
}

void SetLeft(QWidget* w, double twips) { MoveTo(w, twips, TopOf(w)); }
void SetTop(QWidget* w, double twips) { MoveTo(w, LeftOf(w), twips); }
void SetWidth(QWidget* w, double twips) { MoveTo(w, LeftOf(w), TopOf(w), twips, -1); }
void SetHeight(QWidget* w, double twips) { MoveTo(w, LeftOf(w), TopOf(w), -1, twips); }

RectPx WindowRect(const QWidget* w)
{
    QRect r = OuterPx(w);
    if (!w->isWindow())
        r.moveTopLeft(w->mapToGlobal(QPoint(0, 0)));
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

} // namespace platform
