// SPDX-License-Identifier: MIT
#pragma once

#include "bitmapsdefs.h"
#include "mouth.h"
#include "platform/picture.h"

#include <QImage>

#include <vector>

namespace hbctl {

class frmAssi;

// What the window plays, taken so that it can go on after an animation played in between.
struct PlayerSnapshot {
    bool valid = false;
    platform::Picture strip;
    QImage strip2x;
    int widthTw = 0, heightTw = 0, last = 0, intervalMs = 0;
    bool running = false;
    std::vector<BitmapsDef> course;
    MouthSet mouth;
};
PlayerSnapshot TakeSnapshot(frmAssi* window);
// Puts the snapshot back (the course at the item it had come to); False without a window.
bool RestoreSnapshot(frmAssi* window, const PlayerSnapshot& snapshot);

} // namespace hbctl
