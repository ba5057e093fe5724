// SPDX-License-Identifier: MIT
#include "formanimation.h"

#include "platform/animaterects.h"
#include "platform/error.h"
#include "platform/events.h"
#include "platform/form.h"
#include "platform/numeric.h"
#include "platform/screen.h"
#include "platform/systemtray.h"

#include <QCursor>
#include <QPointer>

namespace hbctl {

namespace {

using platform::RectPx;

QWidget* WindowOf(QObject* object)
{
    // Error 91 for a null object, 438 for an object that is not a widget, as the header states.
    if (!object)
        throw platform::Error(91, QStringLiteral("Object variable or With block variable not set"));
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        throw platform::Error(438, QStringLiteral("Object doesn't support this property or method"));
    return widget;
}

// Halves go to the even neighbour, e.g. 2.5 gives 2 and 3.5 gives 4.
int Round(double v) { return static_cast<int>(platform::RoundHalfEven(v)); }

// SkipHiddenHide makes a hide of a window that is not visible do nothing: no flight, no unload.
enum class Guard { None, SkipHiddenHide };

// The common frame: fly from the spot to the window and show it, or from the window to
// the spot, hide it and unload it.
void Run(platform::Form* form, const RectPx& spot, int action, bool asModal, Guard guard, bool pumpAfterHide)
{
    // Any action other than 0 or 1 does nothing.
    if (!form || (action != 0 && action != 1))
        return;
    if (action == 1 && guard == Guard::SkipHiddenHide && !form->isVisible())
        return;
    // Measured before the flight, so the rectangles fly to or from where the window stands now.
    const RectPx window = platform::WindowRect(form);
    QPointer<platform::Form> alive(form);
    if (action == 0) {
        platform::AnimateRects(spot, window);
        // The form may be gone once the flight is over, so it is checked before it is shown.
        if (!alive)
            return;
        if (asModal)
            form->ShowModal();
        else
            form->Show();
        platform::DoEvents();
        platform::DoEvents();
        return;
    }
    platform::AnimateRects(window, spot);
    platform::DoEvents();
    if (!alive)
        return;
    // Hidden only after the flight has ended at the spot.
    form->Hide();
    if (pumpAfterHide)
        platform::DoEvents();
    // Checked again because the events pumped after hiding may already have deleted the form.
    if (alive)
        form->Unload();
}

} // namespace

FormAnimation::FormAnimation(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FormAnimation"));
    // A control without a face at run time; in a designer it keeps 420 x 360 twips.
    setFixedSize(platform::Screen::ToPixelsX(420), platform::Screen::ToPixelsY(360));
    setVisible(false);
}

RectPx FormAnimation::TraySpot()
{
    // No notification area: its rectangle stays all zeros.
    const RectPx area = platform::SystemTrayRect().value_or(RectPx{});
    // The middle of the notification area, one pixel wide and as tall as the area, e.g. left 1000,
    // right 1400 gives x 1200 and the rectangle (1200, top, 1201, bottom); with no area it is (0,
    // 0, 1, 0).
    const int x = Round(area.right - (area.right - area.left) / 2.0);
    return {x, area.top, x + 1, area.bottom};
}

RectPx FormAnimation::DirectionSpot(int Direction)
{
    const QRect g = platform::Screen::GeometryPx();
    const RectPx d{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    int x = d.left;
    int y = d.top;
    // Directions 0 to 8 read row by row over a 3 x 3 grid: column is Direction % 3, row is
    // Direction / 3. On a 1920 x 1080 screen at the origin, 5 gives column 2, row 1, so (1919,
    // 540) and the rectangle (1919, 540, 1920, 541); any other value gives the screen's top-left
    // corner.
    if (Direction >= 0 && Direction <= 8) {
        const int column = Direction % 3;
        const int row = Direction / 3;
        x = column == 0 ? 0 : column == 1 ? Round((d.right - d.left) / 2.0) : d.right - 1;
        y = row == 0 ? 0 : row == 1 ? Round((d.bottom - d.top) / 2.0) : d.bottom - 1;
    }
    return {x, y, x + 1, y + 1};
}

RectPx FormAnimation::ParentSpot(const QWidget* parentForm)
{
    const RectPx r = platform::WindowRect(parentForm);
    // An empty rectangle at the parent's top-left corner.
    return {r.left, r.top, r.left, r.top};
}

RectPx FormAnimation::MouseSpot()
{
    const QPoint p = QCursor::pos();
    // One pixel at the mouse pointer, in screen coordinates.
    return {p.x(), p.y(), p.x() + 1, p.y() + 1};
}

void FormAnimation::ActionObjectForm(platform::Form* AnimatedForm, QObject* ZoomObject, int Action, bool AsModal)
{
    const QWidget* object = WindowOf(ZoomObject);
    // The spot is the whole window of the object; unlike the other actions, no events are pumped
    // between hiding and unloading.
    Run(AnimatedForm, platform::WindowRect(object), Action, AsModal, Guard::SkipHiddenHide, false);
}

void FormAnimation::ActionTrayForm(platform::Form* AnimatedForm, int Action, bool AsModal)
{
    // No guard: a hidden window still flies to the tray and is unloaded.
    Run(AnimatedForm, TraySpot(), Action, AsModal, Guard::None, true);
}

void FormAnimation::ActionDirectionForm(platform::Form* AnimatedForm, int Direction, int Action, bool AsModal)
{
    Run(AnimatedForm, DirectionSpot(Direction), Action, AsModal, Guard::None, true);
}

void FormAnimation::ActionParentForm(platform::Form* AnimatedForm, QObject* ParentForm, int Action, bool AsModal)
{
    const QWidget* parent = WindowOf(ParentForm);
    Run(AnimatedForm, ParentSpot(parent), Action, AsModal, Guard::SkipHiddenHide, true);
}

void FormAnimation::ActionMouseForm(platform::Form* AnimatedForm, int Action, bool AsModal)
{
    Run(AnimatedForm, MouseSpot(), Action, AsModal, Guard::SkipHiddenHide, true);
}

} // namespace hbctl
