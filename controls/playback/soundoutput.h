// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace hbctl {

// Where a character's sounds go. One output per process plays one wave at a time: a sound
// of one character replaces a sound of another, as the sound device is one.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    /// Plays a wave file's bytes (one character per byte) asynchronously; False without a device.
    virtual bool Play(const QString& wave) = 0;
    /// Stops what plays; False without a device.
    virtual bool Stop() = 0;
};

} // namespace hbctl
