// SPDX-License-Identifier: MIT
#pragma once

// Entrance and exit of a window: the window system's caption rectangle flies from a spot
// on the screen to the window before it is shown, or from the window to the spot before
// it is hidden and unloaded. Spots: an object, the notification area, one of nine screen
// points, a parent window, the mouse pointer.

#include "platform/geometry.h"

#include <QWidget>

namespace platform {
class Form;
}

namespace hbctl {

class FormAnimation : public QWidget {
    Q_OBJECT

public:
    // Action codes: 0 shows the window, 1 hides and unloads it; others do nothing.
    static constexpr int ShowAction = 0;
    static constexpr int HideAction = 1;

    explicit FormAnimation(QWidget* parent = nullptr);

    // ZoomObject and ParentForm must be widgets (they stand for objects with a window
    // handle); anything else raises platform::Error.
    void ActionObjectForm(platform::Form* AnimatedForm, QObject* ZoomObject, int Action, bool AsModal = false);
    void ActionTrayForm(platform::Form* AnimatedForm, int Action, bool AsModal = false);
    void ActionDirectionForm(platform::Form* AnimatedForm, int Direction, int Action, bool AsModal = false);
    void ActionParentForm(platform::Form* AnimatedForm, QObject* ParentForm, int Action, bool AsModal = false);
    void ActionMouseForm(platform::Form* AnimatedForm, int Action, bool AsModal = false);

    // The spot rectangles, in screen pixels.
    static platform::RectPx TraySpot();
    static platform::RectPx DirectionSpot(int Direction);
    static platform::RectPx ParentSpot(const QWidget* parentForm);
    static platform::RectPx MouseSpot();
};

} // namespace hbctl
