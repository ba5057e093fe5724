// SPDX-License-Identifier: MIT
#pragma once

// What the plugin adds to Designer beyond the widget box: controls in design mode with the
// design-time size rules, settings equal to their defaults left out of the saved form, and
// the controls' task menu.

#include <QString>
#include <QVariantMap>

class QDesignerFormEditorInterface;
class QObject;
class QWidget;

namespace hbctl::designer {

// Once per Designer core: the task menu and the watch on edited settings.
void InstallDesignerSupport(QDesignerFormEditorInterface* core);

// A control just made inside Designer (placed from the widget box or loaded with a form).
void PrepareForDesigner(QDesignerFormEditorInterface* core, QWidget* control);

// Whether the object is one of the four public controls.
bool IsControl(const QObject* object);

// The value a newly made control of the class has for each of the class's own settings.
// A form loader leaves a setting that is not in the form at this value.
QVariantMap DefaultSettings(const QString& className);

// The settings of the class that are colours (0x00BBGGRR or a system colour), and those that
// hold one of the public enumerations, with that enumeration's name.
QStringList ColourSettings(const QString& className);
QString EnumerationOf(const QString& className, const QString& setting);

// Marks each setting of the control that equals its default as not changed, so Designer
// leaves it out of the form it saves.
void ForgetDefaults(QDesignerFormEditorInterface* core, QWidget* control);

} // namespace hbctl::designer
