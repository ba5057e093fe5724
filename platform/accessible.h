// SPDX-License-Identifier: MIT
#pragma once

// What screen readers and other assistive tools see of the toolkit's own widgets: each
// reports the role, name, states and actions of the Qt widget it stands in for. The
// command button is a push button named by its caption (or its tooltip) with a press
// action, the label static text, the picture box and the image control a picture (a
// picture box that holds other controls is a panel), a form a window or a dialog. One
// accessibility factory serves these and the widgets of the layers above, which add their
// own makers to it.

#include <QAccessible>
#include <QString>

class QAccessibleInterface;
class QObject;

namespace platform::a11y {

// Makes the interface of an object a layer above knows, or returns nullptr.
using Maker = QAccessibleInterface* (*)(QObject* object);

// Registers the factory with Qt, once per process, and `maker` with the factory (once);
// makers are asked before the toolkit's own interfaces. Every toolkit widget calls it
// when it is made, before anything can ask for its interface.
void Install(Maker maker = nullptr);

// Tells listening tools that an object's name has changed.
void NameChanged(QObject* object);

// Tells listening tools that the states marked in `changed` have changed.
void StateChanged(QObject* object, QAccessible::State changed);

// A caption as tools read it: CR, CR LF and LF line breaks become plain new lines.
QString PlainLines(QString text);

// A caption whose "&" marks an access key, as it is drawn: "&&" is a literal "&".
QString WithoutAmpersands(const QString& caption);

} // namespace platform::a11y
