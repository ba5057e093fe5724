// SPDX-License-Identifier: MIT
#pragma once

/// \file controlfactory.h
/// \brief Creating the library's public controls by their class names, as a host that
/// knows them only by name does.

#include "hbctl/hbctl_export.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace VelmoraHintbox {

/// A new control of the class \a className: "VelmoraHintbox.HelpAssistent",
/// "VelmoraHintbox.HelpBubble", "VelmoraHintbox.HelpButton" or "VelmoraHintbox.HelpLabel"
/// (case does not count), as a child of \a parent. nullptr for any other name.
HBCTL_EXPORT QWidget* CreateControl(const QString& className, QWidget* parent = nullptr);

/// The class names CreateControl() knows, in the order given there.
HBCTL_EXPORT QStringList ControlClassNames();

} // namespace VelmoraHintbox
