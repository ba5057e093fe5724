// SPDX-License-Identifier: MIT
#pragma once

// The keyboard of a bubble that the assistant brings up: a modal bubble takes the focus,
// Escape presses its Cancel-like button (or its only one), the arrows move along its
// buttons, and the host form gets the focus back when the bubble is gone.

#include <QPointer>
#include <QWidget>

class HelpButton;

namespace hbctl {

// Makes the bubble form the active window, with the focus on the control that its tab
// order puts first (the default button of a message).
void TakeFocus(QWidget* form);

// Lets Escape press the form's Escape button, and the Left and Right arrows move the focus
// along a row of its bubble buttons. Once per form; later calls do nothing.
void InstallEscape(QWidget* form);

// The bubble button that the arrow `key` (Qt::Key_Left or Qt::Key_Right) reaches from
// `from`: the nearest visible, enabled one on that side of it on the screen, in the same
// row of the same window. Arrows go where they point, so in a mirrored bubble Left goes on
// to the next button and Right back. nullptr at the end of the row.
HelpButton* ArrowNeighbour(const HelpButton* from, int key);

// What Escape presses: the one visible, enabled bubble button whose caption is Cancel,
// Close or Abort (in English or in the application's language), else the only visible
// bubble button; nullptr when there is none or the choice is not clear.
HelpButton* EscapeButton(const QWidget* form);

// The widget of a host form that has the focus, to be given it back later.
QPointer<QWidget> FocusOf(QWidget* hostForm);

// Activates the host form's window again and puts the focus back where it was (or on
// the first control of its tab order, when that widget has gone).
void GiveFocusBack(QWidget* hostForm, const QPointer<QWidget>& focus);

} // namespace hbctl
