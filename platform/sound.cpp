// SPDX-License-Identifier: MIT
#include "sound.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace platform {

namespace {

qint64 NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// What the device callback mixes; guarded by Output::lock, which the callback takes too.
struct Mix {
    std::vector<Uint8> sound; // the wave sound, in the device's format
    size_t soundAt = 0;
    std::vector<Sint16> stream; // the stream's converted samples, interleaved
    size_t streamAt = 0;
    int streamNumber = 0;
    int streamRate = 0;
    bool onDevice = false; // the stream plays on the device: frames count at its rate
    SDL_AudioStream* converter = nullptr;
    qint64 writtenFrames = 0;  // device frames, or source frames without a device
    qint64 sourceFrames = 0;   // frames written in, at the stream's own rate
    qint64 takenFrames = 0;    // device frames the callback has taken
    qint64 takenBefore = 0;    // ... before its last call
    qint64 callbackNs = 0;     // when it was last called with stream samples to take
    qint64 firstTakenNs = 0;
    // Without a device the clock plays: the position advances with time over what is written.
    double clockMs = 0;
    qint64 clockNs = 0;
    // The last time the device had something to play, or something was given to it.
    qint64 busyNs = 0;
};

// A device left running fills silence for ever (a wake-up every buffer): paused when
// nothing plays for a moment, closed after a few seconds of silence, opened again on demand.
std::atomic<qint64> pauseAfterNs{250'000'000};
std::atomic<qint64> closeAfterNs{3'000'000'000};

struct Output {
    // Opening, pausing and closing the device, and the keeper that does it when idle.
    // Taken before `lock`, never inside the device callback.
    std::mutex deviceLock;
    bool tried = false;
    bool subsystem = false;
    std::atomic<SDL_AudioDeviceID> device{0};
    bool opened = false; // a device has opened since the subsystem started
    bool paused = false;
    SDL_AudioSpec spec{};
    std::thread keeper;
    std::condition_variable keeperWake;
    bool keeperQuit = false;
    // The mix, shared with the device callback.
    std::mutex lock;
    Mix mix;
};

Output& State()
{
    static Output out;
    return out;
}

Sint16 Saturate(int v) { return static_cast<Sint16>(std::clamp(v, -32768, 32767)); }

// The device pulls its next buffer: the sound and the stream mixed, silence where neither plays.
void SDLCALL Fill(void* userdata, Uint8* out, int length)
{
    auto& o = *static_cast<Output*>(userdata);
    std::memset(out, 0, static_cast<size_t>(length));
    std::lock_guard<std::mutex> guard(o.lock);
    Mix& m = o.mix;
    const size_t soundBytes = std::min(static_cast<size_t>(length), m.sound.size() - m.soundAt);
    if (soundBytes > 0) {
        std::memcpy(out, m.sound.data() + m.soundAt, soundBytes);
        m.busyNs = NowNs();
    }
    m.soundAt += soundBytes;
    if (m.soundAt == m.sound.size()) {
        m.sound.clear();
        m.soundAt = 0;
    }

    const size_t channels = o.spec.channels;
    const size_t wanted = static_cast<size_t>(length) / sizeof(Sint16);
    const size_t samples = std::min(wanted, m.stream.size() - m.streamAt) / channels * channels;
    if (samples > 0) {
        auto* target = reinterpret_cast<Sint16*>(out);
        const Sint16* source = m.stream.data() + m.streamAt;
        for (size_t i = 0; i < samples; ++i)
            target[i] = Saturate(target[i] + source[i]);
        m.streamAt += samples;
        const qint64 now = NowNs();
        if (m.takenFrames == 0)
            m.firstTakenNs = now;
        m.takenBefore = m.takenFrames;
        m.takenFrames += static_cast<qint64>(samples / channels);
        m.callbackNs = now;
        m.busyNs = now;
        // Played samples are dropped from the front now and then, not on every call.
        if (m.streamAt > 65536 && m.streamAt * 2 > m.stream.size()) {
            m.stream.erase(m.stream.begin(), m.stream.begin() + static_cast<std::ptrdiff_t>(m.streamAt));
            m.streamAt = 0;
        }
    }
}

// Starts the audio subsystem once; false when no driver is available. deviceLock held.
bool EnsureSubsystem()
{
    Output& o = State();
    if (o.tried)
        return o.subsystem;
    o.tried = true;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    o.subsystem = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    static bool registered = false;
    if (o.subsystem && !std::exchange(registered, true))
        std::atexit([] { Sound::Shutdown(); });
    return o.subsystem;
}

bool Idle(const Mix& m) { return m.soundAt >= m.sound.size() && m.streamAt >= m.stream.size(); }

// Pauses the device when nothing has played for a moment and closes it after seconds of
// silence; sleeps without waking while no device is open.
void Keep()
{
    Output& o = State();
    std::unique_lock<std::mutex> guard(o.deviceLock);
    while (!o.keeperQuit) {
        if (o.device == 0) {
            o.keeperWake.wait(guard, [&] { return o.keeperQuit || o.device != 0; });
            continue;
        }
        o.keeperWake.wait_for(guard, std::chrono::nanoseconds(std::clamp<qint64>(pauseAfterNs / 2, 10'000'000, 100'000'000)));
        if (o.keeperQuit || o.device == 0)
            continue;
        qint64 idleNs = 0;
        bool streamOpen = false;
        {
            std::lock_guard<std::mutex> mix(o.lock);
            idleNs = Idle(o.mix) ? NowNs() - o.mix.busyNs : 0;
            streamOpen = o.mix.converter != nullptr;
        }
        if (!o.paused && idleNs >= pauseAfterNs) {
            SDL_PauseAudioDevice(o.device, 1);
            o.paused = true;
        } else if (o.paused && idleNs >= closeAfterNs && !streamOpen) {
            // Closing waits for the callback, which takes `lock`: not held here.
            SDL_CloseAudioDevice(o.device);
            o.device = 0;
            o.paused = false;
        }
    }
}

// An open, running device, and the mix told that something comes. deviceLock held.
bool EnsureDevice()
{
    Output& o = State();
    if (o.device == 0) {
        if (!EnsureSubsystem())
            return false;
        SDL_AudioSpec want{};
        want.freq = 44100;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = Fill;
        want.userdata = &o;
        // Our fixed format is converted to the hardware's by SDL; sounds are converted to ours.
        o.device = SDL_OpenAudioDevice(nullptr, 0, &want, &o.spec, 0);
        if (o.device == 0)
            return false;
        o.opened = true;
        o.paused = true;
        if (!o.keeper.joinable()) {
            o.keeperQuit = false;
            o.keeper = std::thread(Keep);
        }
        o.keeperWake.notify_all();
    }
    {
        std::lock_guard<std::mutex> mix(o.lock);
        o.mix.busyNs = NowNs();
    }
    if (o.paused) {
        SDL_PauseAudioDevice(o.device, 0);
        o.paused = false;
    }
    return true;
}

// Converts what the stream's converter has ready into the mix. Caller holds the lock.
void Drain(Output& o)
{
    Mix& m = o.mix;
    const int available = SDL_AudioStreamAvailable(m.converter);
    if (available <= 0)
        return;
    const size_t at = m.stream.size();
    m.stream.resize(at + static_cast<size_t>(available) / sizeof(Sint16));
    const int got = SDL_AudioStreamGet(m.converter, m.stream.data() + at, available);
    m.stream.resize(at + static_cast<size_t>(std::max(got, 0)) / sizeof(Sint16));
    m.writtenFrames = static_cast<qint64>(m.stream.size() / o.spec.channels) + m.takenFrames -
                      static_cast<qint64>(m.streamAt / o.spec.channels);
}

void DropConverter(Mix& m)
{
    if (m.converter) {
        SDL_FreeAudioStream(m.converter);
        m.converter = nullptr;
    }
}

} // namespace

int Sound::DeviceCount()
{
    Output& o = State();
    std::lock_guard<std::mutex> device(o.deviceLock);
    if (!EnsureSubsystem())
        return 0;
    const int n = SDL_GetNumAudioDevices(0);
    if (n > 0)
        return n;
    // Drivers that only offer a default device may not list it.
    return EnsureDevice() ? 1 : 0;
}

bool Sound::Play(const QByteArray& waveFile)
{
    Output& o = State();
    // Held to the end: the keeper must not pause the device between its opening and the sound.
    std::lock_guard<std::mutex> device(o.deviceLock);
    if (!EnsureDevice())
        return false;
    {
        std::lock_guard<std::mutex> guard(o.lock);
        o.mix.sound.clear();
        o.mix.soundAt = 0;
    }
    if (waveFile.isEmpty())
        return false;

    SDL_RWops* rw = SDL_RWFromConstMem(waveFile.constData(), static_cast<int>(waveFile.size()));
    if (!rw)
        return false;
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV_RW(rw, 1, &spec, &buffer, &length))
        return false;

    // The header's rate comes from the file: a tiny rate would make the converted sound
    // far larger than the file. Such sounds are refused rather than allocated.
    constexpr double kMaxConvertedBytes = 256.0 * 1024 * 1024;
    const double inFrame = SDL_AUDIO_BITSIZE(spec.format) / 8.0 * spec.channels;
    const double outFrame = SDL_AUDIO_BITSIZE(o.spec.format) / 8.0 * o.spec.channels;
    if (spec.freq <= 0 || inFrame <= 0 ||
        length / inFrame * (static_cast<double>(o.spec.freq) / spec.freq) * outFrame > kMaxConvertedBytes) {
        SDL_FreeWAV(buffer);
        return false;
    }

    bool ok = false;
    SDL_AudioStream* stream = SDL_NewAudioStream(spec.format, spec.channels, spec.freq, o.spec.format,
                                                 o.spec.channels, o.spec.freq);
    if (stream) {
        // SDL's resampler keeps its last frames back even when flushed: silence pushes them
        // out, and the sound is cut to its own length again below.
        const std::vector<Uint8> padding(static_cast<size_t>(4096 * inFrame), SDL_AUDIO_ISSIGNED(spec.format) ? 0 : 0x80);
        if (SDL_AudioStreamPut(stream, buffer, static_cast<int>(length)) == 0 &&
            SDL_AudioStreamPut(stream, padding.data(), static_cast<int>(padding.size())) == 0 &&
            SDL_AudioStreamFlush(stream) == 0) {
            const int available = SDL_AudioStreamAvailable(stream);
            const auto frames = static_cast<size_t>(std::llround(std::floor(length / inFrame) * o.spec.freq / spec.freq));
            const size_t wanted = std::min(static_cast<size_t>(std::max(available, 0)), frames * static_cast<size_t>(outFrame));
            if (wanted > 0) {
                std::vector<Uint8> converted(static_cast<size_t>(available));
                const int got = SDL_AudioStreamGet(stream, converted.data(), available);
                if (got > 0) {
                    converted.resize(std::min(static_cast<size_t>(got), wanted));
                    std::lock_guard<std::mutex> guard(o.lock);
                    o.mix.sound = std::move(converted);
                    o.mix.soundAt = 0;
                    ok = true;
                }
            } else {
                ok = true; // a wave file without samples plays silence
            }
        }
        SDL_FreeAudioStream(stream);
    }
    SDL_FreeWAV(buffer);
    return ok;
}

bool Sound::Stop()
{
    Output& o = State();
    std::lock_guard<std::mutex> device(o.deviceLock);
    // A device closed for silence is still there, with nothing to stop: not opened for that.
    if (o.device == 0 && !o.opened && !EnsureDevice())
        return false;
    std::lock_guard<std::mutex> guard(o.lock);
    o.mix.sound.clear();
    o.mix.soundAt = 0;
    return true;
}

void Sound::SetIdleLimits(int pauseMs, int closeMs)
{
    pauseAfterNs = std::max(pauseMs, 0) * qint64(1'000'000);
    closeAfterNs = std::max(closeMs, pauseMs) * qint64(1'000'000);
}

Sound::DeviceState Sound::DeviceStatus()
{
    Output& o = State();
    std::lock_guard<std::mutex> device(o.deviceLock);
    if (o.device == 0)
        return DeviceState::Closed;
    switch (SDL_GetAudioDeviceStatus(o.device)) {
    case SDL_AUDIO_PLAYING:
        return DeviceState::Playing;
    case SDL_AUDIO_PAUSED:
        return DeviceState::Paused;
    default:
        return DeviceState::Closed;
    }
}

bool Sound::IsPlaying()
{
    Output& o = State();
    if (o.device == 0)
        return false;
    std::lock_guard<std::mutex> guard(o.lock);
    return o.mix.soundAt < o.mix.sound.size();
}

void Sound::Shutdown()
{
    Output& o = State();
    std::unique_lock<std::mutex> device(o.deviceLock);
    if (o.keeper.joinable()) {
        o.keeperQuit = true;
        o.keeperWake.notify_all();
        device.unlock();
        o.keeper.join();
        device.lock();
        o.keeper = std::thread();
    }
    o.paused = false;
    if (o.device != 0) {
        // Closing waits for the callback, which takes the lock: not held here.
        SDL_CloseAudioDevice(o.device);
        o.device = 0;
    }
    {
        std::lock_guard<std::mutex> guard(o.lock);
        DropConverter(o.mix);
        const int number = o.mix.streamNumber;
        o.mix = Mix();
        o.mix.streamNumber = number; // a writer of the old stream must not match a new one
    }
    if (o.subsystem) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        o.subsystem = false;
        o.tried = false;
        o.opened = false;
    }
}

// ---- the stream --------------------------------------------------------------------------

int SoundStream::Begin(int sampleRate)
{
    Output& o = State();
    std::lock_guard<std::mutex> opened(o.deviceLock);
    const bool device = sampleRate > 0 && EnsureDevice();
    std::lock_guard<std::mutex> guard(o.lock);
    Mix& m = o.mix;
    DropConverter(m);
    m.stream.clear();
    m.streamAt = 0;
    m.streamRate = std::max(sampleRate, 1);
    m.writtenFrames = m.takenFrames = m.takenBefore = m.sourceFrames = 0;
    m.callbackNs = m.firstTakenNs = 0;
    m.clockMs = 0;
    m.clockNs = 0;
    if (device)
        m.converter = SDL_NewAudioStream(AUDIO_S16SYS, 1, sampleRate, o.spec.format, o.spec.channels, o.spec.freq);
    m.onDevice = m.converter != nullptr;
    return ++m.streamNumber;
}

void SoundStream::Write(int stream, const qint16* samples, int count)
{
    if (count <= 0)
        return;
    Output& o = State();
    std::lock_guard<std::mutex> opened(o.deviceLock);
    // A device paused while the writer waited runs again; an open stream keeps it open.
    if (o.device != 0 && o.paused) {
        SDL_PauseAudioDevice(o.device, 0);
        o.paused = false;
    }
    std::lock_guard<std::mutex> guard(o.lock);
    Mix& m = o.mix;
    if (stream != m.streamNumber)
        return;
    m.busyNs = NowNs();
    if (m.onDevice) {
        if (o.device == 0 || !m.converter)
            return; // finished, or the device has gone
        if (SDL_AudioStreamPut(m.converter, samples, count * static_cast<int>(sizeof(qint16))) == 0) {
            m.sourceFrames += count;
            Drain(o);
        }
        return;
    }
    // No device: the clock starts with the first sample, as a device would take it at once.
    if (m.writtenFrames == 0) {
        m.clockNs = NowNs();
        m.firstTakenNs = m.clockNs;
    }
    m.writtenFrames += count;
}

void SoundStream::Finish(int stream)
{
    Output& o = State();
    std::lock_guard<std::mutex> guard(o.lock);
    Mix& m = o.mix;
    if (stream != m.streamNumber || !m.converter || o.device == 0)
        return;
    // SDL's resampler keeps its last frames back even when flushed: silence pushes them
    // out, and what it adds beyond the samples written is cut off again.
    const std::vector<qint16> silence(4096, 0);
    SDL_AudioStreamPut(m.converter, silence.data(), static_cast<int>(silence.size() * sizeof(qint16)));
    if (SDL_AudioStreamFlush(m.converter) == 0)
        Drain(o);
    const auto expected = static_cast<qint64>(std::llround(static_cast<double>(m.sourceFrames) * o.spec.freq / m.streamRate));
    const size_t channels = o.spec.channels;
    const qint64 excess = std::min<qint64>(m.writtenFrames - expected, static_cast<qint64>((m.stream.size() - m.streamAt) / channels));
    if (excess > 0) {
        m.stream.resize(m.stream.size() - static_cast<size_t>(excess) * channels);
        m.writtenFrames -= excess;
    }
    DropConverter(m); // nothing more comes
}

void SoundStream::Stop()
{
    Output& o = State();
    std::lock_guard<std::mutex> guard(o.lock);
    Mix& m = o.mix;
    DropConverter(m);
    m.stream.clear();
    m.streamAt = 0;
    ++m.streamNumber;
    // Nothing more plays: what was written ends where the position stands.
    m.writtenFrames = m.onDevice ? m.takenFrames : static_cast<qint64>(m.clockMs * m.streamRate / 1000.0);
}

double SoundStream::PlayedMs()
{
    Output& o = State();
    std::lock_guard<std::mutex> guard(o.lock);
    Mix& m = o.mix;
    const qint64 now = NowNs();
    // A stream that played on the device keeps its position after the device closed.
    if (m.onDevice) {
        if (m.takenFrames == 0)
            return 0;
        // Between two calls of the device the samples it took last play out in real time.
        const double since = (now - m.callbackNs) / 1e6;
        return std::min(m.takenFrames * 1000.0 / o.spec.freq, m.takenBefore * 1000.0 / o.spec.freq + since);
    }
    const double writtenMs = m.writtenFrames * 1000.0 / std::max(m.streamRate, 1);
    if (m.writtenFrames > 0) {
        m.clockMs = std::min(writtenMs, m.clockMs + (now - m.clockNs) / 1e6);
        m.clockNs = now;
    }
    return m.clockMs;
}

double SoundStream::WrittenMs()
{
    Output& o = State();
    std::lock_guard<std::mutex> guard(o.lock);
    const Mix& m = o.mix;
    if (m.onDevice)
        return m.writtenFrames * 1000.0 / o.spec.freq;
    return m.writtenFrames * 1000.0 / std::max(m.streamRate, 1);
}

qint64 SoundStream::FirstSampleTakenNs()
{
    Output& o = State();
    std::lock_guard<std::mutex> guard(o.lock);
    return o.mix.firstTakenNs;
}

bool SoundStream::OnDevice()
{
    Output& o = State();
    std::lock_guard<std::mutex> guard(o.lock);
    return o.mix.onDevice;
}

} // namespace platform
