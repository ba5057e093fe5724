// SPDX-License-Identifier: MIT
#include "designmode.h"

#include "platform/usermode.h"

namespace VelmoraHintbox {

// Each of these passes its arguments unchanged to the platform routine of the same name.
bool UserMode(const QWidget* widget) { return platform::UserMode(widget); }
void SetDesignMode(QWidget* widget, bool design) { platform::SetDesignMode(widget, design); }
void SetDesignedForm(QWidget* form) { platform::SetDesignedForm(form); }

} // namespace VelmoraHintbox
