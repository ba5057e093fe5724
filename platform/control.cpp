// SPDX-License-Identifier: MIT
#include "control.h"

#include "accessible.h"
#include "geometry.h"
#include "screen.h"

#include <QMouseEvent>

#include <cmath>

namespace platform {

// Bits are combined: left plus middle gives 5. Other buttons are ignored.
int ButtonCode(Qt::MouseButtons buttons)
{
    int code = 0;
    if (buttons & Qt::LeftButton)
        code |= 1;
    if (buttons & Qt::RightButton)
        code |= 2;
    if (buttons & Qt::MiddleButton)
        code |= 4;
    return code;
}

// Shift plus Alt gives 5. Other modifiers, such as Meta, are ignored.
int ShiftCode(Qt::KeyboardModifiers modifiers)
{
    int code = 0;
    if (modifiers & Qt::ShiftModifier)
        code |= 1;
    if (modifiers & Qt::ControlModifier)
        code |= 2;
    if (modifiers & Qt::AltModifier)
        code |= 4;
    return code;
}

Control::Control(QWidget* parent) : QWidget(parent)
{
    // Installs the accessibility factory before anything can ask for this control's interface.
    a11y::Install();
    // Moves are reported without a button held, too.
    setMouseTracking(true);
}

int Control::Left() const { return LeftOf(this); }
int Control::Top() const { return TopOf(this); }
int Control::Width() const { return WidthOf(this); }
int Control::Height() const { return HeightOf(this); }
void Control::setLeft(double twips) { SetLeft(this, twips); }
void Control::setTop(double twips) { SetTop(this, twips); }
void Control::setWidth(double twips) { SetWidth(this, twips); }
void Control::setHeight(double twips) { SetHeight(this, twips); }
void Control::Move(double left, double top, double width, double height) { MoveTo(this, left, top, width, height); }

namespace {
// Pixels to twips, using the screen's ratio for each axis.
float Tx(double px) { return static_cast<float>(px * Screen::TwipsPerPixelX()); }
float Ty(double px) { return static_cast<float>(px * Screen::TwipsPerPixelY()); }
} // namespace

void Control::mousePressEvent(QMouseEvent* event)
{
    pressedInside_ = true;
    const QPointF p = event->position();
    // Coordinates are floored to whole pixels before conversion, so 10.7 px is reported as 10 px
    // in twips.
    emit MouseDown(ButtonCode(event->button()), ShiftCode(event->modifiers()), Tx(std::floor(p.x())), Ty(std::floor(p.y())));
}

void Control::mouseReleaseEvent(QMouseEvent* event)
{
    const QPointF p = event->position();
    // Click needs a left-button release inside the control after a press on it. Dragging off
    // before releasing cancels the click, but MouseUp is still raised.
    const bool inside = rect().contains(p.toPoint());
    emit MouseUp(ButtonCode(event->button()), ShiftCode(event->modifiers()), Tx(std::floor(p.x())), Ty(std::floor(p.y())));
    if (pressedInside_ && inside && event->button() == Qt::LeftButton)
        emit Click();
    // Reset after every release, whatever the button.
    pressedInside_ = false;
}

void Control::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF p = event->position();
    // Uses the buttons held (buttons()), because a move has no single triggering button.
    emit MouseMove(ButtonCode(event->buttons()), ShiftCode(event->modifiers()), Tx(std::floor(p.x())), Ty(std::floor(p.y())));
}

void Control::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click is not passed to mousePressEvent, so it raises no
    // MouseDown and sets no pressedInside_. The release that follows raises MouseUp but no Click.
    Q_UNUSED(event);
    emit DblClick();
}

} // namespace platform
