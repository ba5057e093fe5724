// SPDX-License-Identifier: MIT
// The shared library's own translation unit: everything else comes from hbcontrols.
#include "version.h"
