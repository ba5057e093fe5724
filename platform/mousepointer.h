// SPDX-License-Identifier: MIT
#pragma once

// Mouse-pointer constants of the controls (0 default, 1 arrow, 2 cross, 3 I-beam, ...,
// 99 custom) applied as a widget's cursor; 99 uses the mouse icon.

#include <QImage>

class QWidget;

namespace platform {

namespace mousepointer {
inline constexpr int Default = 0;
inline constexpr int Custom = 99;
} // namespace mousepointer

void ApplyMousePointer(QWidget* widget, int pointer, const QImage& icon);

} // namespace platform
