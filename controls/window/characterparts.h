// SPDX-License-Identifier: MIT
#pragma once

// What one character keeps apart from its assistant window, which is remade on every open:
// its course list, the mouth set of the animation that plays, its open resource file and
// the sound output its sounds go to. The window and everything that plays in it reach
// these through the window, never through a process-wide instance; the parts live as long
// as the last window made for them, so a tick on the stack never outlives its list.

#include "controls/playback/bitmapsdefs.h"
#include "mouth.h"

#include "controls/playback/soundoutput.h"

#include <QPointer>

#include <memory>

namespace hbctl {

class frmStorage;

struct CharacterParts {
    BitmapsDefs courses;
    MouthSet mouth;
    // The hidden form holding a character's own resource file; none for the shared
    // character, whose file is the process's frmStorage.
    QPointer<frmStorage> ownStorage;
    bool shared = false;
    // None: the process's sound routines.
    std::shared_ptr<SoundOutput> sound;

    // The form holding the character's open file; none when no file has been opened.
    frmStorage* Storage() const;
    bool PlayWave(const QString& wave) const;
    bool StopSound() const;

    // The parts of the process's shared character.
    static const std::shared_ptr<CharacterParts>& Shared();
};

} // namespace hbctl
