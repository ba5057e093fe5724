// SPDX-License-Identifier: MIT
#pragma once

// Run mode and design mode: controls placed in a form designer are in design mode.

class QWidget;

namespace platform {

// True at run time; false for a widget inside a designer's form (or when the whole
// process is a designer).
bool UserMode(const QWidget* widget);
// Marks a widget (and everything inside it) as being in a designer.
void SetDesignMode(QWidget* widget, bool design);
// Marks the whole process as a designer.
void SetProcessDesignMode(bool design);

// The form a control sits on: its window, or, for a form being designed, that form's top
// widget, which a designer embeds in a window of its own.
QWidget* FormOf(QWidget* control);
// Marks a widget as the top of a form being designed.
void SetDesignedForm(QWidget* form);

} // namespace platform
