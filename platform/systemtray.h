// SPDX-License-Identifier: MIT
#pragma once

// The desktop's notification area and the pointer as the X11 window system reports them.
// On other window systems (and without a display) there is neither.

#include "geometry.h"

#include <optional>

namespace platform {

// The notification area's rectangle in screen pixels: the window that owns the
// system-tray selection of the default screen, or, when that one is hidden, the largest
// visible window of the same program (its panel). None when no tray runs.
std::optional<RectPx> SystemTrayRect();

// Whether the physical left button is down, asked from the window system itself (while
// the window manager moves a window, the program sees no button events). None when the
// window system cannot tell.
std::optional<bool> PointerLeftButtonDown();

// True when the program runs on X11.
bool IsX11();

// Keeps the toolkit's idea of where borderless top-level windows are in step with the
// window system: a window manager that reparents a newly shown window leaves the
// toolkit believing the window sits at (0, 0) of the screen. Installing twice is harmless.
void KeepBorderlessPositionsTrue();

} // namespace platform
