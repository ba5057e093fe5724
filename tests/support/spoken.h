// SPDX-License-Identifier: MIT
#pragma once

// Spoken commands made at test time: eSpeak NG's voice at 16 kHz mono, with a faint hiss
// between utterances as a room has (the recogniser's voice detector measures speech
// against it). Used by the listening tests and the listening benchmark.

#include <espeak-ng/speak_lib.h>

#include <SDL.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace spoken {

inline constexpr int kRate = 16000;

struct Voice {
    const char* name;
    int rate; // words per minute
};
inline constexpr Voice kVoices[] = {{"en-us", 160}, {"en+f3", 140}, {"en-gb+m3", 175}};

inline std::vector<short>*& Collecting()
{
    static std::vector<short>* samples = nullptr;
    return samples;
}

inline int Collect(short* wav, int count, espeak_EVENT*)
{
    if (wav && count > 0 && Collecting())
        Collecting()->insert(Collecting()->end(), wav, wav + count);
    return 0;
}

// eSpeak NG's samples of `text`, at 16 kHz.
inline std::vector<short> Say(const std::string& text, const Voice& voice)
{
    static const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0);
    espeak_SetSynthCallback(Collect);
    espeak_SetVoiceByName(voice.name);
    espeak_SetParameter(espeakRATE, voice.rate, 0);
    std::vector<short> raw;
    Collecting() = &raw;
    espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
    Collecting() = nullptr;
    SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_S16SYS, 1, rate, AUDIO_S16SYS, 1, kRate);
    SDL_AudioStreamPut(stream, raw.data(), static_cast<int>(raw.size() * sizeof(short)));
    SDL_AudioStreamFlush(stream);
    std::vector<short> out(static_cast<std::size_t>(SDL_AudioStreamAvailable(stream)) / sizeof(short));
    SDL_AudioStreamGet(stream, out.data(), static_cast<int>(out.size() * sizeof(short)));
    SDL_FreeAudioStream(stream);
    return out;
}

inline void Hiss(std::vector<short>& audio, double seconds, std::mt19937& random)
{
    std::uniform_int_distribution<int> level(-40, 40);
    for (int i = 0; i < static_cast<int>(seconds * kRate); ++i)
        audio.push_back(static_cast<short>(level(random)));
}

// Utterances after half a second of hiss, each followed by `pause` seconds of it. `ends`
// gets where each utterance's last loud sample lies (in samples).
inline std::vector<short> Utterances(const std::vector<std::string>& texts, const Voice& voice, double pause = 1.2,
                                     std::vector<std::size_t>* ends = nullptr)
{
    std::mt19937 random(7);
    std::vector<short> audio;
    Hiss(audio, 0.5, random);
    for (const std::string& t : texts) {
        std::vector<short> words = Say(t, voice);
        std::size_t last = 0;
        for (std::size_t i = 0; i < words.size(); ++i) {
            if (words[i] > 500 || words[i] < -500)
                last = i;
            words[i] = static_cast<short>(std::clamp(words[i] + static_cast<int>(random() % 81) - 40, -32768, 32767));
        }
        if (ends)
            ends->push_back(audio.size() + last);
        audio.insert(audio.end(), words.begin(), words.end());
        Hiss(audio, pause, random);
    }
    return audio;
}

// This process's listening helper, 0 when none runs.
inline long ListenHelperPid()
{
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const long pid = entry.toLong(&number);
        if (!number)
            continue;
        QFile stat(proc.filePath(entry + QStringLiteral("/stat")));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (line.contains("(hblistend)") && fields.size() > 1 && fields[1].toLong() == ::getpid() && fields[0] != "Z")
            return pid;
    }
    return 0;
}

// Writes the utterances where SDL's disk capture driver reads them (SDL_DISKAUDIOFILEIN).
inline bool FeedCapture(const QString& file, const std::vector<short>& audio)
{
    QFile raw(file);
    if (!raw.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return raw.write(reinterpret_cast<const char*>(audio.data()), static_cast<qint64>(audio.size() * 2)) ==
           static_cast<qint64>(audio.size() * 2);
}

} // namespace spoken
