// SPDX-License-Identifier: MIT
#pragma once

// The course list lives with the player, which needs no widgets; this name stays for the
// window code that knows it here.
#include "controls/playback/bitmapsdefs.h"
