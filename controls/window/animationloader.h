// SPDX-License-Identifier: MIT
#pragma once

// Loading a named animation of the open resource file into the assistant window: strip
// picture, frame size and the course list, then starting the player.

#include "platform/picture.h"

#include <QString>

namespace storage {
class Storage;
}

namespace hbctl {

// Where the loader reads the resource file's streams. Every reader absorbs its failures:
// empty text, or false and an empty picture.
class AnimationSource {
public:
    virtual ~AnimationSource() = default;
    // The stream's lines joined by CR LF.
    virtual QString ReadText(const QString& folder, const QString& stream) = 0;
    // All bytes of the stream, one character per byte.
    virtual QString ReadData(const QString& folder, const QString& stream) = 0;
    virtual bool ReadPicture(const QString& folder, const QString& stream, platform::Picture& picture) = 0;
};

// An open resource file.
class StorageSource : public AnimationSource {
public:
    explicit StorageSource(storage::Storage& storage);
    QString ReadText(const QString& folder, const QString& stream) override;
    QString ReadData(const QString& folder, const QString& stream) override;
    bool ReadPicture(const QString& folder, const QString& stream, platform::Picture& picture) override;

private:
    storage::Storage& storage_;
};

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
