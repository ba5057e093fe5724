// SPDX-License-Identifier: MIT
#pragma once

// The library's resource pictures by number: bitmap 100 (the button template), icons
// 600-603 (message icons) and 1101-1109 (link-label icons).

#include "platform/picture.h"

namespace hbctl {

// A bitmap resource; an unknown number raises platform::Error 326.
platform::Picture LoadResBitmap(int id);
// An icon resource (with its transparency); an unknown number raises platform::Error 326.
platform::Picture LoadResIcon(int id);

} // namespace hbctl
