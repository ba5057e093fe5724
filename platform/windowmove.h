// SPDX-License-Identifier: MIT
#pragma once

// Moving a window with the mouse, as when its caption is grabbed: the window system's
// own move where it offers one, otherwise the program follows the pointer itself.

#include <QPoint>

class QWidget;

namespace platform {

// Starts the move while the left button is down and returns once it is released.
// pressGlobal is where the button went down, in screen pixels. Returns true when the
// window system ran the move, false for the program's own.
bool DragWindow(QWidget* window, QPoint pressGlobal);

} // namespace platform
