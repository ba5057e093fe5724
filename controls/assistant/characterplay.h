// SPDX-License-Identifier: MIT
#pragma once

// What the requests and idling do with a character's player, apart from any control.

#include "controls/character/courseplay.h"

namespace hbctl {

class BitmapsDefs;
class CharacterEngine;
class frmAssi;

// The engine's assistant window when it is open. Unlike the loaded-form test of the shared
// routines it processes no events, so a request's start or the idle check runs in one piece.
frmAssi* OpenWindow(const CharacterEngine& engine);

// Stops the player: the character stays on the frame it shows.
void StopPlayer(const CharacterEngine& engine);
// Ends a repeating animation on its first frame, the pose a walk stands in.
void StandOnFirstFrame(const CharacterEngine& engine);

} // namespace hbctl
