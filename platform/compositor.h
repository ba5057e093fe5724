// SPDX-License-Identifier: MIT
#pragma once

// Whether windows can be see-through pixel by pixel on this desktop.

namespace platform {

// True on Wayland and on X11 while a compositing manager owns the screen's _NET_WM_CM_S<n>
// selection; False elsewhere (a plain X server, the offscreen platform). Asked anew each
// time: a compositing manager may start or stop while the program runs.
bool IsComposited();

} // namespace platform
