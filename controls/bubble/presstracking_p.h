// SPDX-License-Identifier: MIT
#pragma once

// Mouse and keyboard behaviour that the bubble button and the link label share: hover
// tracking with a held mouse, the pressed flash before Click, Enter, and the focus flag.
// Q is the control, D its private part with hover, pressed, focused, pressedInside,
// mousePointer, mouseIcon, Repaint(bool) and PlaceFocus().

#include "controls/common/funktionen.h"
#include "platform/control.h"
#include "platform/keys.h"
#include "platform/mousepointer.h"
#include "platform/screen.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QThread>
#include <QWidget>

#include <cmath>

namespace hbctl::press {

inline constexpr int kFlashMs = 100;

// Mouse coordinates are reported in twips.
inline float Tx(double px) { return static_cast<float>(std::floor(px) * platform::Screen::TwipsPerPixelX()); }
inline float Ty(double px) { return static_cast<float>(std::floor(px) * platform::Screen::TwipsPerPixelY()); }

template <class Q>
void ReleaseCapture(Q* q)
{
    if (QWidget::mouseGrabber() == q)
        q->releaseMouse();
}

// The pressed look for a moment, then Click. Nothing else may run meanwhile.
template <class Q, class D>
void Flash(Q* q, D* d)
{
    QPointer<Q> self(q);
    d->hover = d->pressed = true;
    d->Repaint(false);
    if (!self)
        return;
    if (q->isVisible())
        q->repaint();
    QThread::msleep(kFlashMs);
    d->hover = d->pressed = false;
    d->Repaint(false);
    if (!self)
        return;
    ReleaseCapture(q);
    d->hover = false;
    emit q->Click();
}

// Whether Space presses the control as Enter does: a push button, not a link.
enum SpaceKey { SpaceTypes, SpacePresses };

// Enter (and Space, where it presses) flashes and clicks before KeyDown is raised. A held
// Space repeats no clicks, as a push button's does not.
template <class Q, class D>
void KeyPress(Q* q, D* d, QKeyEvent* event, SpaceKey space = SpaceTypes)
{
    QPointer<Q> self(q);
    const int code = platform::KeyCodeOf(event);
    const int shift = platform::ShiftCode(event->modifiers());
    if (code == platform::keycode::Return ||
        (space == SpacePresses && code == platform::keycode::Space && !event->isAutoRepeat() && shift == 0))
        d->Flash();
    if (!self)
        return;
    emit q->KeyDown(code, shift);
    if (!self)
        return;
    if (const int ascii = platform::KeyAsciiOf(event))
        emit q->KeyPress(ascii);
    // Escape goes on to the bubble's window, which presses its Cancel-like button.
    if (self && event->key() == Qt::Key_Escape)
        event->ignore();
}

template <class Q, class D>
void KeyRelease(Q* q, D* d, QKeyEvent* event)
{
    QPointer<Q> self(q);
    if (d->pressed) {
        d->pressed = false;
        d->Repaint(false);
    }
    if (self)
        emit q->KeyUp(platform::KeyCodeOf(event), platform::ShiftCode(event->modifiers()));
}

template <class Q, class D>
void MousePress(Q* q, D* d, QMouseEvent* event)
{
    d->pressedInside = true;
    const QPointF p = event->position();
    emit q->MouseDown(platform::ButtonCode(event->button()), platform::ShiftCode(event->modifiers()), Tx(p.x()),
                      Ty(p.y()));
}

template <class Q, class D>
void MouseRelease(Q* q, D* d, QMouseEvent* event)
{
    QPointer<Q> self(q);
    const QPointF p = event->position();
    const bool click = d->pressedInside && q->rect().contains(p.toPoint()) && event->button() == Qt::LeftButton;
    d->pressedInside = false;
    d->pressed = false;
    d->Repaint(false);
    if (!self)
        return;
    emit q->MouseUp(platform::ButtonCode(event->button()), platform::ShiftCode(event->modifiers()), Tx(p.x()),
                    Ty(p.y()));
    // A click while the other button is held is dropped.
    if (self && click && hbctl::SecondaryButtonUp())
        d->Flash();
}

// Holding the mouse tells when the pointer leaves, even across other windows. Entering
// sets hover (and raises MouseOver where the control has it); leaving raises MouseOut.
template <class Q, class D>
void MouseMove(Q* q, D* d, QMouseEvent* event)
{
    platform::ApplyMousePointer(q, d->mousePointer, d->mouseIcon);
    if (QWidget::mouseGrabber() != q && q->isVisible())
        q->grabMouse();
    const QPointF p = event->position();
    // Repainting lets events run, and a host handler may delete the control meanwhile.
    QPointer<Q> self(q);
    if (p.x() > q->width() || p.x() < 0 || p.y() < 0 || p.y() > q->height()) {
        ReleaseCapture(q);
        d->hover = d->pressed = false;
        d->Repaint(false);
        if (self)
            emit q->MouseOut();
        return;
    }
    if (!d->hover) {
        d->hover = true;
        d->Repaint(false);
        if (!self)
            return;
        if constexpr (requires { q->MouseOver(); }) {
            emit q->MouseOver();
            if (!self)
                return;
        }
    }
    emit q->MouseMove(platform::ButtonCode(event->buttons()), platform::ShiftCode(event->modifiers()), Tx(p.x()),
                      Ty(p.y()));
}

// Where the window system refused the capture, leaving is reported this way.
template <class Q, class D>
void Leave(Q* q, D* d)
{
    if (d->hover && QWidget::mouseGrabber() != q) {
        QPointer<Q> self(q);
        d->hover = d->pressed = false;
        d->Repaint(false);
        if (self)
            emit q->MouseOut();
    }
}

template <class D>
void Focus(D* d, bool in)
{
    d->focused = in;
    d->PlaceFocus();
}

} // namespace hbctl::press
