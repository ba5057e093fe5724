// SPDX-License-Identifier: MIT
#pragma once

// The speaker: the process's one line of utterances, said one after another. Its line is
// the only place that orders utterances: whoever speaks (an assistant's Speak request when
// it starts, a bubble read aloud) joins it here. Each utterance is synthesised on a worker
// thread only a few seconds ahead of what the audio device has played, so any length of
// text costs the same memory; its words and mouth shapes are reported on the UI thread at
// the moment the device plays them (not when they are synthesised).
//
// One speaker per process, as there is one engine; it lives until the application object
// goes. Signals come from the UI thread's event loop; handlers may call back into it.

#include "engine.h"
#include "visemes.h"

#include <QObject>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace speech {

struct Utterance {
    int number = 0;
    QString text;
    VoiceSettings settings;
    const void* owner = nullptr; // whose it is, for stopping one speaker's utterances only
};

class Speaker : public QObject {
    Q_OBJECT

public:
    // The process's speaker; created on first use, on the UI thread.
    static Speaker& Instance();
    // The speaker when one exists; never creates it.
    static Speaker* Existing();
    // Utterance numbers: increasing over the whole process, never 0.
    static int NextNumber();

    // Starts the engine on the worker thread, so that a later Start finds it running.
    void Prepare();
    // Queues the utterance after what is being said; it begins at once when nothing is.
    void Say(const Utterance& utterance);
    // Ends the utterance being said and drops the queued ones, of `owner` only or, with
    // none, everybody's. Each gets Ended(number, true) before Stop returns.
    void Stop(const void* owner = nullptr);
    // Ends or drops utterance `number` only; the others go on.
    void StopUtterance(int number);
    bool IsQueuedOrSpeaking(int number) const;
    bool IsSpeaking() const { return current_.number != 0; }
    int Current() const { return current_.number; }
    Viseme Mouth() const { return mouth_; }
    // Where in the utterance's audio the phoneme of the last mouth change stands (ms).
    double MouthEventMs() const { return mouthEventMs_; }

    // How far synthesis runs ahead of the played audio (ms of audio).
    static constexpr int kLookAheadMs = 3000;

signals:
    void Began(int number);
    // Start and Length are QString positions in the utterance's text.
    void Word(int number, int start, int length);
    void MouthChanged(speech::Viseme viseme);
    // The engine failed under the utterance (its helper crashed, hung or broke the wire
    // format); Ended(number, true) follows at once.
    void Failed(int number, const QString& problem);
    // Done (stopped false) or stopped; also for queued utterances that are dropped.
    void Ended(int number, bool stopped);

private:
    Speaker();
    ~Speaker() override;

    // Ends the worker, waiting for what it is doing (an engine start, a synthesis step).
    void StopWorker();
    void Run();
    void StartNext();
    void Tick();
    void End(bool stopped);
    void SetMouth(Viseme v);
    // Waits, on the worker, while the audio is far enough ahead of the device or the
    // events have piled up; false when the utterance `generation` is over.
    bool Pace(int generation);

    std::deque<Utterance> queue_;
    Utterance current_;
    Viseme mouth_ = Viseme::Rest;
    double mouthEventMs_ = 0;
    QTimer tick_;

    // Shared with the worker.
    std::mutex lock_;
    std::condition_variable wake_;
    std::atomic<int> generation_{0}; // the utterance being synthesised; changes stop it
    bool quit_ = false;
    bool jobWaiting_ = false;
    bool prepare_ = false;
    Utterance job_;
    int jobStream_ = 0;
    int jobGeneration_ = 0;
    std::deque<EngineEvent> events_; // of the current utterance, in audio order, not yet due
    bool synthesised_ = false;
    QString failure_; // why the engine failed under the current utterance
    std::thread worker_;
};

} // namespace speech
