// SPDX-License-Identifier: MIT
#include "windowmove.h"

#include "events.h"
#include "systemtray.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace platform {

namespace {

// Follows the pointer until the left button comes up. Works on every window system,
// because it watches the whole application's mouse events.
class ManualDrag : public QObject {
public:
    ManualDrag(QWidget* window, QPoint pressGlobal) : window_(window)
    {
        grab_ = window->pos() - pressGlobal;
        qApp->installEventFilter(this);
        window->grabMouse();
    }
    ~ManualDrag() override
    {
        qApp->removeEventFilter(this);
        if (window_)
            window_->releaseMouse();
    }
    // A window that goes away or is hidden meanwhile ends its drag.
    bool done() const { return done_ || !window_ || !window_->isVisible(); }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseMove: {
            auto* me = static_cast<QMouseEvent*>(e);
            if (window_)
                window_->move(me->globalPosition().toPoint() + grab_);
            if (!(me->buttons() & Qt::LeftButton))
                done_ = true;
            return true;
        }
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
                if (window_)
                    window_->move(static_cast<QMouseEvent*>(e)->globalPosition().toPoint() + grab_);
                done_ = true;
            }
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return true;
        default:
            return false;
        }
    }

private:
    QPointer<QWidget> window_;
    QPoint grab_;
    bool done_ = false;
};

} // namespace

bool DragWindow(QWidget* window, QPoint pressGlobal)
{
    if (!window)
        return false;
    if (!(QGuiApplication::mouseButtons() & Qt::LeftButton))
        return false; // the button is up already: nothing to drag
    window->winId();
    QWindow* handle = window->windowHandle();
    if (handle && IsX11() && handle->startSystemMove()) {
        // The window manager now owns the pointer and the program sees no release, so
        // ask the window system for the button every few milliseconds until it is up.
        for (;;) {
            const std::optional<bool> down = PointerLeftButtonDown();
            if (!down || !*down)
                break;
            WaitForEvents(15);
        }
        DoEvents();
        return true;
    }
    ManualDrag drag(window, pressGlobal);
    WaitUntil([&] { return drag.done() || !(QGuiApplication::mouseButtons() & Qt::LeftButton); });
    return false;
}

} // namespace platform
