// SPDX-License-Identifier: MIT
#pragma once

// The assistant's speech: its settings, its utterances on the process's speaker, the
// events it raises for them, the mouth in the assistant window and message bubbles read
// aloud. Start() and UtteranceEnded are what a request queue drives: it starts an utterance
// it has numbered and learns when that one is over.
//
// The order of utterances has one owner: the speaker's line (speech/speaker.h), the one
// place every utterance of the process passes, whichever character or bubble it comes
// from. A control's request queue only decides when its Speak joins that line (after the
// control's earlier requests; never more than one at a time), and this object only hands
// utterances to the line and reports them; neither holds any back nor reorders them. So
// stopping works on single utterances: a cancelled Speak request takes its own utterance
// off the line and leaves a bubble's reading, or another character's turn, where it stands.

#include "speech/engine.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

namespace hbctl {

class CharacterEngine;

// Error numbers of the speech members (documented in helpassistent.h).
inline constexpr int kErrorUnknownVoice = 2001;
inline constexpr int kErrorSpeechUnavailable = 2002;
// Raised as the SpeechError event: the speech helper crashed, hung or sent bad data.
inline constexpr int kErrorSpeechFailed = 2003;

// What speech reaches of the control it speaks for: its character and the events it raises.
class SpeechContext {
public:
    /// The character whose voice and mouth the utterances use.
    virtual CharacterEngine& Engine() const = 0;
    /// The speech events; host handlers may delete the control.
    virtual void RaiseSpeechBegin() = 0;
    virtual void RaiseSpeechWord(int start, int length) = 0;
    virtual void RaiseSpeechEnd() = 0;
    virtual void RaiseSpeechError(int number, const QString& description) = 0;

protected:
    ~SpeechContext() = default;
};

class AssistantSpeech : public QObject {
    Q_OBJECT

public:
    explicit AssistantSpeech(SpeechContext& context);
    ~AssistantSpeech() override;

    // Settings; 0 for rate and pitch and the empty voice mean the character's own, else the
    // engine's default.
    bool enabled = true;
    QString voice;
    int rate = 0;
    int pitch = 0;
    int volume = 100;
    bool bubbleSpeak = false;

    // Numbers a new utterance and starts it after what is being said; 0 when speech is off.
    int Speak(const QString& text);
    // Starts utterance `number`, queued after what is being said. Raises Error 2002 when
    // the engine cannot start.
    void Start(int number, const QString& text);
    // Raises 2002 when the engine cannot start, 2001 when the voice Start would ask for (the
    // setting's, else the character's) is no voice name eSpeak NG may be given.
    void CheckSpeakable() const;
    // A character file was opened: with speech in it the helper starts now, not at the first
    // utterance.
    void CharacterOpened();
    // Ends this assistant's utterance and drops its queued ones.
    void Stop();
    /// Ends or drops utterance `number` only (when it is this assistant's).
    void Stop(int number);

    // What Start would speak with now: the settings over the character's voice.
    speech::VoiceSettings Settings() const;
    // Raises Error 2002 when the engine cannot start, 2001 when it has no such voice.
    static void CheckVoice(const QString& name);
    static QStringList Voices();

    // A bubble form was loaded / is going: with BubbleSpeak its text is read when it shows,
    // and stopped when it goes.
    void BubbleLoaded(QWidget* form);
    void BubbleGone();
    // The text a bubble form shows: its labels' captions, in order.
    static QString BubbleText(QWidget* form);

signals:
    // `failure`: why the engine failed under it (the assistant has raised SpeechError).
    void UtteranceEnded(int number, bool stopped, const QString& failure);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Link();

    SpeechContext& d_;
    QSet<int> mine_;  // queued or speaking
    QSet<int> begun_; // of those, the ones that began
    QHash<int, QString> failed_; // of those, the ones the engine failed under
    QPointer<QWidget> bubble_;
    int bubbleUtterance_ = 0;
    bool linked_ = false;
};

} // namespace hbctl
