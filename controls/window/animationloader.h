// SPDX-License-Identifier: MIT
#pragma once

// Loading a named animation of the open resource file into the assistant window: strip
// picture, frame size and the course list, then starting the player.

#include "controls/character/animationsource.h"

#include <QString>

namespace hbctl {

// Loads the animation from the process's open resource file and starts it. False when it
// cannot be started (unknown name, no strip, empty course, no frame size, no assistant
// window): nothing has changed then and the animation that plays goes on.
bool LoadAnimation(const QString& name);
bool LoadAnimation(const QString& name, AnimationSource& source);
// The same for the character that `window` shows, from its own resource file.
class frmAssi;
bool LoadAnimation(frmAssi* window, const QString& name);
bool LoadAnimation(frmAssi* window, const QString& name, AnimationSource& source);

// Gives a window that plays nothing yet the frame size of its character's open file, so
// that it has its size before the first animation. False when no file or size is there.
bool SizeFromFile(frmAssi* window);
bool SizeFromFile(frmAssi* window, AnimationSource& source);


} // namespace hbctl
