// SPDX-License-Identifier: MIT
#pragma once

// The demo's fonts. The classic dialog face "MS Sans Serif" is asked for first, so it is
// used where it is installed; elsewhere the nearest metric-compatible face stands in.

#include <QFont>

namespace hbdemo {

QFont DialogFont(double pointSize = 8.25, bool bold = false, bool italic = false);
// The link labels' face.
QFont ArialFont(double pointSize = 8.25);

} // namespace hbdemo
