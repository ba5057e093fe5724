// SPDX-License-Identifier: MIT
#pragma once

// What screen readers and other assistive tools see of the bubble controls: the bubble
// button as a push button, the link label as a link, a bubble as a dialog and the built-in
// message bubble as an alert, each named by its text and pressed through its action.

#include <QString>

class QObject;
class QWidget;

namespace hbctl::a11y {

// Registers the controls' accessible interfaces with Qt, once per process. Every control
// calls it when it is made, before anything can ask for its interface.
void Install();

// Tells listening tools that a control's name (its caption) has changed.
void NameChanged(QObject* control);

// A bubble that has come up: raised as an alert, so that a screen reader reads it.
void Announce(QWidget* bubbleForm);

// The text a bubble shows, as one text: its visible labels, top to bottom.
QString BubbleText(const QWidget* bubble);

// The button that Enter presses in a window: the first bubble button of its tab order
// that can take the focus (the one that has it when the bubble comes up).
QWidget* DefaultButton(const QWidget* window);

} // namespace hbctl::a11y
