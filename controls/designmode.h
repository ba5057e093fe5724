// SPDX-License-Identifier: MIT
#pragma once

/// \file designmode.h
/// \brief Design mode, for programs that place the controls on forms being designed (a form
/// designer or a designer plugin).
///
/// Controls in design mode show themselves but open no windows, play nothing and raise no
/// user events.

#include "hbctl/hbctl_export.h"

class QWidget;

namespace VelmoraHintbox {

/// True at run time; false for a control (or any widget) inside a form being designed.
HBCTL_EXPORT bool UserMode(const QWidget* widget);
/// Marks \a widget, and everything placed inside it now or later, as being designed
/// (\a design true) or as running again (false).
HBCTL_EXPORT void SetDesignMode(QWidget* widget, bool design);
/// Marks \a form as the top of a form being designed: the controls on it take it as their
/// form, although a designer embeds it in a window of its own.
HBCTL_EXPORT void SetDesignedForm(QWidget* form);

} // namespace VelmoraHintbox
