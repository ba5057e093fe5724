// SPDX-License-Identifier: MIT
#pragma once

// Small routines that several controls share: a seconds countdown, a loaded-window test,
// centring a window, opening a link and a mouse-button test.

#include <QString>

class QObject;
class QWidget;

namespace hbctl {

// A countdown shared by the whole process. A non-zero call starts it with that many
// seconds; every call then waits, processing events, and returns True once the time has
// run out, or False after at most about one second. A negative length runs it out at once,
// which also ends a wait in progress.
bool WaitSeconds(double seconds);

// True when the form is loaded; never loads it. Processes pending events.
bool IsFormLoaded(const QObject* form);

// Centres a window on the screen (twips, by its outer frame).
void CentreForm(QWidget* window);

// Opens a web, mail or file link through the desktop. Blanks at both ends are removed.
// False only when the desktop has nothing that can open the link.
bool OpenLink(QWidget* window, const QString& link, const QString& verb = QStringLiteral("Open"));

// True when the secondary mouse button is not held down.
bool SecondaryButtonUp();

// Plays a wave file's bytes (one character per byte) without waiting; a later sound
// replaces it. False only when there is no output device: bytes that are no playable
// wave file are silently not heard.
bool PlayWave(const QString& data);

// Ends the sound that plays. False when there is no output device.
bool StopSoundNow();

} // namespace hbctl
