// SPDX-License-Identifier: MIT
#pragma once

// The assistant's speech: its settings, its utterances on the process's speaker, the
// events it raises for them, the mouth in the assistant window and message bubbles read
// aloud. Start() and UtteranceEnded are what a request queue drives: it starts an utterance
// it has numbered and learns when that one is over.

#include "speech/engine.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

class HelpAssistent;

namespace hbctl {

// Error numbers of the speech members (documented in helpassistent.h).
inline constexpr int kErrorUnknownVoice = 2001;
inline constexpr int kErrorSpeechUnavailable = 2002;

class AssistantSpeech : public QObject {
    Q_OBJECT

public:
    explicit AssistantSpeech(HelpAssistent* owner);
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
    // Ends this assistant's utterance and drops its queued ones.
    void Stop();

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
    void UtteranceEnded(int number, bool stopped);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Link();

    HelpAssistent* q;
    QSet<int> mine_;  // queued or speaking
    QSet<int> begun_; // of those, the ones that began
    QPointer<QWidget> bubble_;
    int bubbleUtterance_ = 0;
    bool linked_ = false;
};

} // namespace hbctl
