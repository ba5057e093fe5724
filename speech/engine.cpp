// SPDX-License-Identifier: MIT
#include "engine.h"

#include <espeak-ng/speak_lib.h>

#include <QByteArray>

#include <algorithm>
#include <cstring>

namespace speech {

namespace {

// Synthesis hands its chunks to this; the engine's lock keeps it to one at a time.
struct Sink {
    const Engine::Chunk* chunk = nullptr;
    std::vector<int> codePointToIndex; // eSpeak counts code points from 1
    int textSize = 0;
    std::vector<EngineEvent> events;
    bool stopped = false;
};

int IndexOf(const Sink& sink, int codePoint)
{
    if (sink.codePointToIndex.empty())
        return 0;
    const int at = std::clamp(codePoint - 1, 0, static_cast<int>(sink.codePointToIndex.size()) - 1);
    return sink.codePointToIndex[static_cast<size_t>(at)];
}

int OnSynth(short* wav, int count, espeak_EVENT* events)
{
    auto* sink = static_cast<Sink*>(events ? events->user_data : nullptr);
    if (!sink)
        return 1;
    sink->events.clear();
    for (espeak_EVENT* e = events; e->type != espeakEVENT_LIST_TERMINATED; ++e) {
        if (e->type == espeakEVENT_WORD && e->length > 0) { // the end of a clause comes as an empty word
            EngineEvent w;
            w.kind = EngineEvent::Word;
            w.audioMs = e->audio_position;
            w.start = IndexOf(*sink, e->text_position);
            w.length = IndexOf(*sink, e->text_position + e->length) - w.start;
            // A word that ends the text has no code point after it.
            if (e->text_position + e->length - 1 >= static_cast<int>(sink->codePointToIndex.size()))
                w.length = sink->textSize - w.start;
            sink->events.push_back(w);
        } else if (e->type == espeakEVENT_PHONEME) {
            EngineEvent p;
            p.kind = EngineEvent::Phoneme;
            p.audioMs = e->audio_position;
            p.phoneme = QString::fromLatin1(e->id.string, static_cast<qsizetype>(strnlen(e->id.string, sizeof e->id.string)));
            sink->events.push_back(p);
        }
    }
    if (!(*sink->chunk)(wav, wav ? count : 0, sink->events)) {
        sink->stopped = true;
        return 1;
    }
    return 0;
}

} // namespace

Engine& Engine::Instance()
{
    static Engine engine;
    return engine;
}

bool Engine::Start()
{
    std::lock_guard<std::mutex> guard(lock_);
    std::lock_guard<std::mutex> synth(synthLock_);
    if (tried_)
        return started_;
    tried_ = true;
    // Without DONT_EXIT a missing data folder would end the whole process.
    const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 20, nullptr,
                                       espeakINITIALIZE_PHONEME_EVENTS | espeakINITIALIZE_DONT_EXIT);
    if (rate <= 0) {
        problem_ = QStringLiteral("The speech data of eSpeak NG cannot be loaded.");
        return false;
    }
    espeak_SetSynthCallback(OnSynth);
    for (const espeak_VOICE** v = espeak_ListVoices(nullptr); v && *v; ++v) {
        const QString name = QString::fromUtf8((*v)->name);
        voices_ << name;
        voiceKeys_ << name.toLower();
        if ((*v)->identifier) {
            const QString file = QString::fromUtf8((*v)->identifier);
            voiceKeys_ << file.toLower() << file.section(QLatin1Char('/'), -1).toLower();
        }
        // Languages: a priority byte, then the name, each ended by a zero; an empty one ends.
        for (const char* l = (*v)->languages; l && *l; l += std::strlen(l + 1) + 2)
            voiceKeys_ << QString::fromUtf8(l + 1).toLower();
    }
    if (voices_.isEmpty()) {
        problem_ = QStringLiteral("eSpeak NG has no voices installed.");
        return false;
    }
    espeak_SetVoiceByName("en");
    sampleRate_ = rate;
    started_ = true;
    return true;
}

QString Engine::Problem() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return problem_;
}

bool Engine::KnowsVoice(const QString& name) const
{
    const QString base = name.section(QLatin1Char('+'), 0, 0).trimmed().toLower();
    return started_ && !base.isEmpty() && voiceKeys_.contains(base);
}

bool Engine::Synthesize(const QString& text, const VoiceSettings& settings, const Chunk& chunk)
{
    std::lock_guard<std::mutex> guard(synthLock_);
    if (!started_)
        return false;
    const QByteArray voice = (settings.voice.isEmpty() ? QStringLiteral("en") : settings.voice).toUtf8();
    if (espeak_SetVoiceByName(voice.constData()) != EE_OK && espeak_SetVoiceByName("en") != EE_OK)
        return false;
    espeak_SetParameter(espeakRATE, std::clamp(settings.rate, 80, 450), 0);
    espeak_SetParameter(espeakPITCH, std::clamp(settings.pitch, 0, 100), 0);
    espeak_SetParameter(espeakVOLUME, std::clamp(settings.volume, 0, 200), 0);

    Sink sink;
    sink.chunk = &chunk;
    sink.textSize = static_cast<int>(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        sink.codePointToIndex.push_back(static_cast<int>(i));
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
    }
    const QByteArray utf8 = text.toUtf8();
    espeak_Synth(utf8.constData(), static_cast<size_t>(utf8.size()) + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr,
                 &sink);
    return !sink.stopped;
}

} // namespace speech
