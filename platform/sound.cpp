// SPDX-License-Identifier: MIT
#include "sound.h"

#include <SDL.h>

#include <cstdlib>
#include <memory>

namespace platform {

namespace {

struct Output {
    bool tried = false;
    bool subsystem = false;
    SDL_AudioDeviceID device = 0;
    SDL_AudioSpec spec{};
};

Output& State()
{
    static Output out;
    return out;
}

// Starts the audio subsystem once; false when no driver is available.
bool EnsureSubsystem()
{
    Output& o = State();
    if (o.tried)
        return o.subsystem;
    o.tried = true;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    o.subsystem = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (o.subsystem)
        std::atexit([] { Sound::Shutdown(); });
    return o.subsystem;
}

bool EnsureDevice()
{
    Output& o = State();
    if (o.device != 0)
        return true;
    if (!EnsureSubsystem())
        return false;
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    // Our fixed format is converted to the hardware's by SDL; sounds are converted to ours.
    o.device = SDL_OpenAudioDevice(nullptr, 0, &want, &o.spec, 0);
    if (o.device == 0)
        return false;
    SDL_PauseAudioDevice(o.device, 0);
    return true;
}

} // namespace

int Sound::DeviceCount()
{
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
    if (!EnsureDevice())
        return false;
    Output& o = State();
    SDL_ClearQueuedAudio(o.device);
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
        if (SDL_AudioStreamPut(stream, buffer, static_cast<int>(length)) == 0 && SDL_AudioStreamFlush(stream) == 0) {
            const int available = SDL_AudioStreamAvailable(stream);
            if (available > 0) {
                std::unique_ptr<Uint8[]> converted(new Uint8[static_cast<size_t>(available)]);
                const int got = SDL_AudioStreamGet(stream, converted.get(), available);
                ok = got > 0 && SDL_QueueAudio(o.device, converted.get(), static_cast<Uint32>(got)) == 0;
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
    if (!EnsureDevice())
        return false;
    SDL_ClearQueuedAudio(State().device);
    return true;
}

bool Sound::IsPlaying()
{
    Output& o = State();
    return o.device != 0 && SDL_GetQueuedAudioSize(o.device) > 0;
}

void Sound::Shutdown()
{
    Output& o = State();
    if (o.device != 0) {
        SDL_CloseAudioDevice(o.device);
        o.device = 0;
    }
    if (o.subsystem) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        o.subsystem = false;
        o.tried = false;
    }
}

} // namespace platform
