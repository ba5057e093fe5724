// SPDX-License-Identifier: MIT
#pragma once

// What the requests and idling do with a character's player, apart from any control.

namespace hbctl {

class BitmapsDefs;
class CharacterEngine;
class frmAssi;

// The engine's assistant window when it is open. Unlike the loaded-form test of the shared
// routines it processes no events, so a request's start or the idle check runs in one piece.
frmAssi* OpenWindow(const CharacterEngine& engine);

// For a course that never reports its end: how long until it repeats (one pass) or halts
// on a frame of time 0 in its middle, in milliseconds. -1 when it ends with AnimationEnd
// (or nothing plays).
int PassWithoutEndMs(BitmapsDefs& list);

// Stops the player: the character stays on the frame it shows.
void StopPlayer(const CharacterEngine& engine);
// Ends a repeating animation on its first frame, the pose a walk stands in.
void StandOnFirstFrame(const CharacterEngine& engine);

} // namespace hbctl
