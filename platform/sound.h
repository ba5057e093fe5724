// SPDX-License-Identifier: MIT
#pragma once

// Sound output from memory: a RIFF WAVE file's bytes are decoded and played
// asynchronously; a new sound replaces the one that plays. Without an audio driver
// there is no output device and nothing fails.
//
// The device runs only while something plays: it is paused a quarter of a second after
// the last sample, closed after three seconds of silence, and opened again by the next
// sound or stream. Qt Core and SDL2 only, so that speech needs no widgets for it.
//
// Beside the sounds plays one stream of samples that arrive while it plays (speech): the
// two are mixed, so an animation's sound does not cut the voice off.

#include <QByteArray>
#include <QtGlobal>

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

    // What SDL says of our output device: none open, open and paused, or playing.
    enum class DeviceState { Closed, Paused, Playing };
    static DeviceState DeviceStatus();
    // How long the device runs with nothing to play before it pauses, and how long after its
    // last sample it closes (250 ms and 3 s); tests shorten them.
    static void SetIdleLimits(int pauseMs, int closeMs);
};

// The stream: 16-bit mono samples, written from any thread while earlier ones play. Its
// position is what the device has taken from it; without a device the position follows the
// clock over the samples written, so a silent machine sees the same timing.
class SoundStream {
public:
    // Starts a new stream at sampleRate (samples per second), dropping any earlier one.
    // Returns the stream's number, which writers pass back.
    static int Begin(int sampleRate);
    // Appends samples to stream `stream`; ignored once another stream has begun or Stop ran.
    static void Write(int stream, const qint16* samples, int count);
    // No more samples follow: what the converter still holds is handed on.
    static void Finish(int stream);
    // Drops what has not been played; the position stays where it is.
    static void Stop();
    // Milliseconds of the current stream played so far, and written so far.
    static double PlayedMs();
    static double WrittenMs();
    // Steady-clock time (std::chrono::steady_clock, ns) when the device took the stream's first
    // sample; 0 before that. Without a device: when the first sample was written.
    static qint64 FirstSampleTakenNs();
    // True when the stream plays, or played, on a device (false: the clock stands in).
    static bool OnDevice();
};

} // namespace platform
