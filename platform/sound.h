// SPDX-License-Identifier: MIT
#pragma once

// Sound output from memory: a RIFF WAVE file's bytes are decoded and played
// asynchronously; a new sound replaces the one that plays. Without an audio driver
// there is no output device and nothing fails.

#include <QByteArray>

namespace platform {

class Sound {
public:
    // Number of output devices; 0 when no audio driver can start.
    static int DeviceCount();
    // Decodes and starts the sound; returns false when there is no device or the bytes
    // are no playable wave file (nothing is heard then).
    static bool Play(const QByteArray& waveFile);
    // Ends the sound that plays. Returns false when there is no device.
    static bool Stop();
    // True while queued samples remain.
    static bool IsPlaying();
    // Closes the device; the next call opens it again.
    static void Shutdown();
};

} // namespace platform
