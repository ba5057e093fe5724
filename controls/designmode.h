// SPDX-License-Identifier: MIT
#pragma once

// Design mode, for programs that place the controls on forms being designed (a form
// designer or a designer plugin): controls in design mode show themselves but open no
// windows, play nothing and raise no user events.

#include "hbctl/hbctl_export.h"

class QWidget;

namespace VelmoraHintbox {

// True at run time; false for a control inside a form being designed.
HBCTL_EXPORT bool UserMode(const QWidget* widget);
// Marks a widget, and everything placed inside it, as being designed (or as running again).
HBCTL_EXPORT void SetDesignMode(QWidget* widget, bool design);
// Marks a widget as the top of a form being designed: the controls on it take it as their
// form, although a designer embeds it in a window of its own.
HBCTL_EXPORT void SetDesignedForm(QWidget* form);

} // namespace VelmoraHintbox
