// SPDX-License-Identifier: MIT
#pragma once

// The speech engine: text to 16-bit mono samples with word and phoneme events. eSpeak NG
// runs in our helper process (hbspeechd), never in the host's: a text or voice name that
// makes it crash or hang ends that process, and the utterance fails with a reason; the
// next one starts a new helper. One engine per process; its synthesis is serialised and
// runs on whichever thread calls Synthesize.
//
// Long texts go to the helper in segments, one after the other, so neither process holds
// more than a segment's work; the caller's chunk handler sets the pace (while it waits,
// the helper waits too).

#include "protocol.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace speech {

class HelperProcess;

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

// Where the frames of one segment belong in the utterance.
struct SegmentPlace {
    std::size_t from = 0, length = 0; // the segment's UTF-16 positions in the text
    double baseMs = 0;                // the audio of the segments before it
    double receivedMs = 0;            // the audio of the utterance received so far
    int lastEventMs = 0;              // the previous event's time
};
// A Word or Phoneme frame of the helper as an event of the utterance, checked against the
// segment; false when it is no event of this text.
bool EventOfFrame(const wire::Message& frame, const SegmentPlace& place, EngineEvent& event);

class Engine {
public:
    static Engine& Instance();
    ~Engine();

    // Starts the helper once and learns its voices; later calls give the first answer.
    // False when the helper or eSpeak NG's data cannot be loaded (Problem() says why).
    bool Start();
    QString Problem() const;
    int SampleRate() const { return sampleRate_; }
    // The installed voices' names, as eSpeak NG lists them.
    QStringList Voices() const;
    // True for a well-formed name (VoiceNameProblem) whose voice is installed: a listed
    // name, a voice file's name or a language code ("en-us"), with or without a variant
    // ("en+f3") that is installed or numbered.
    bool KnowsVoice(const QString& name) const;
    // Why eSpeak NG must not be given this name (length, characters, variant); empty when
    // it is well-formed.
    static QString VoiceNameProblem(const QString& name);

    enum class Outcome { Said, Stopped, Failed };
    struct Result {
        Outcome outcome = Outcome::Said;
        QString problem; // Failed: what happened to the helper
    };
    // Takes each piece of samples, or each event (with no samples), in audio order; returning
    // false stops the synthesis, as does `stop` returning true while the helper works.
    using Chunk = std::function<bool(const qint16* samples, int count, const std::vector<EngineEvent>& events)>;
    Result Synthesize(const QString& text, const VoiceSettings& settings, const Chunk& chunk,
                      const std::function<bool()>& stop = {});

    // How long the helper may keep silent while it should speak before it counts as hung and
    // is ended (tests shorten it).
    void SetHangLimitMs(int ms) { hangLimitMs_ = ms; }
    // For figures and tests: the helper's process id (0 when none runs) and how long its
    // last start took, from spawning to its greeting.
    long HelperPid() const { return pid_; }
    double LastStartMs() const { return lastStartMs_; }

private:
    Engine();
    bool Restart(QString& problem); // with synthLock_ held
    // Ends the helper (the next synthesis starts another) and answers with `outcome`.
    Result Abandon(Outcome outcome, const QString& problem = {});

    // Starting, and the problem text; the voice lists are fixed once started_ is set.
    mutable std::mutex lock_;
    // The helper's channel; held through a whole synthesis.
    std::mutex synthLock_;
    bool tried_ = false;
    std::atomic<bool> started_{false};
    QString problem_;
    int sampleRate_ = 0;
    QStringList voices_;
    QStringList voiceKeys_; // lower-case names, files, languages and "+variants"
    std::unique_ptr<HelperProcess> helper_;
    std::uint32_t lastId_ = 0;
    std::atomic<int> hangLimitMs_{5000};
    std::atomic<double> lastStartMs_{0};
    std::atomic<long> pid_{0};
};

} // namespace speech
