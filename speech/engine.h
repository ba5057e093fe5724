// SPDX-License-Identifier: MIT
#pragma once

// The speech engine: eSpeak NG in the process, text to 16-bit mono samples with word and
// phoneme events. eSpeak NG keeps global state, so there is one engine per process and its
// calls are serialised; synthesis runs on whichever thread calls Synthesize.

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace speech {

// How a text is spoken. Rate in words per minute, pitch 0-100, volume 0-200 (100 normal).
struct VoiceSettings {
    QString voice; // empty: the engine's default ("en")
    int rate = 175;
    int pitch = 50;
    int volume = 100;
};

struct EngineEvent {
    enum Kind { Word, Phoneme };
    Kind kind = Word;
    int audioMs = 0; // where in the utterance's audio it happens
    int start = 0;   // a word's first character in the text (QString index)
    int length = 0;  // a word's length in QString characters
    QString phoneme; // a phoneme's mnemonic
};

class Engine {
public:
    static Engine& Instance();

    // Starts the engine once; later calls give the first answer. False when its data
    // cannot be loaded (Problem() says why).
    bool Start();
    QString Problem() const;
    int SampleRate() const { return sampleRate_; }
    // The installed voices' names, as eSpeak NG lists them.
    QStringList Voices() const { return started_ ? voices_ : QStringList(); }
    // True for a listed name, a voice file's name or a language code ("en-us"), with or
    // without a variant ("en+f3"), as eSpeak NG's voice selection takes them.
    bool KnowsVoice(const QString& name) const;

    // Takes each chunk of samples with the events that fall in it; returning false stops
    // the synthesis. Returns false when the engine is not started or the voice cannot be set.
    using Chunk = std::function<bool(const qint16* samples, int count, const std::vector<EngineEvent>& events)>;
    bool Synthesize(const QString& text, const VoiceSettings& settings, const Chunk& chunk);

private:
    Engine() = default;
    // Starting, and the problem text; the voice lists are fixed once started_ is set.
    mutable std::mutex lock_;
    // eSpeak NG's own calls; held through a whole synthesis.
    std::mutex synthLock_;
    bool tried_ = false;
    std::atomic<bool> started_{false};
    QString problem_;
    int sampleRate_ = 0;
    QStringList voices_;
    QStringList voiceKeys_; // lower-case names, files and languages
};

} // namespace speech
