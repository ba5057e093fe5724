// SPDX-License-Identifier: MIT
#pragma once

// The widget-box icons of the four controls, drawn rather than shipped as files.

#include <QIcon>
#include <QString>

namespace hbctl::designer {

// For "HelpAssistent", "HelpBubble", "HelpButton" or "HelpLabel"; a null icon otherwise.
QIcon ControlIcon(const QString& className);

} // namespace hbctl::designer
