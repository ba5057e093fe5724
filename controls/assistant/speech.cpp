// SPDX-License-Identifier: MIT
#include "speech.h"

#include "helpassistent_p.h"
#include "requestqueue.h"
#include "requests.h"

#include "controls/bubble/helplabel.h"
#include "controls/engine/characterengine.h"
#include "controls/window/mouth.h"
#include "platform/error.h"
#include "platform/label.h"
#include "speech/speaker.h"

#include <QEvent>
#include <QLabel>

namespace hbctl {

namespace {

constexpr int kDefaultRate = 175;
constexpr int kDefaultPitch = 50;

// Utterances of characters with a window of their own: their mouth moves there, not in the
// shared window.
QSet<int>& OwnUtterances()
{
    static QSet<int> numbers;
    return numbers;
}

// The shared window's mouth follows the speaker, whoever speaks there: linked once per process.
void LinkMouth(speech::Speaker& speaker)
{
    static bool linked = false;
    if (linked)
        return;
    linked = true;
    QObject::connect(&speaker, &speech::Speaker::Began, &speaker, [](int number) {
        if (!OwnUtterances().contains(number))
            ShowWindowMouth(true, speech::Viseme::Rest);
    });
    QObject::connect(&speaker, &speech::Speaker::MouthChanged, &speaker, [&speaker](speech::Viseme v) {
        if (!OwnUtterances().contains(speaker.Current()))
            ShowWindowMouth(speaker.IsSpeaking(), v);
    });
    QObject::connect(&speaker, &speech::Speaker::Ended, &speaker, [] { ShowWindowMouth(false, speech::Viseme::Rest); });
    QObject::connect(&speaker, &QObject::destroyed, [] { linked = false; });
}

speech::Engine& StartedEngine()
{
    speech::Engine& engine = speech::Engine::Instance();
    if (!engine.Start())
        throw platform::Error(kErrorSpeechUnavailable, QStringLiteral("Speech unavailable: ") + engine.Problem());
    return engine;
}

} // namespace

AssistantSpeech::AssistantSpeech(HelpAssistent* owner) : q(owner) {}

AssistantSpeech::~AssistantSpeech()
{
    for (int number : std::as_const(mine_))
        OwnUtterances().remove(number);
    if (speech::Speaker* speaker = speech::Speaker::Existing()) {
        disconnect(speaker, nullptr, this, nullptr);
        speaker->Stop(this);
    }
}

void AssistantSpeech::Link()
{
    if (linked_)
        return;
    linked_ = true;
    speech::Speaker& speaker = speech::Speaker::Instance();
    LinkMouth(speaker);
    connect(&speaker, &speech::Speaker::Began, this, [this](int number) {
        if (!mine_.contains(number))
            return;
        begun_.insert(number);
        if (OwnUtterances().contains(number))
            ShowWindowMouth(EngineOf(q).OpenWindow(), true, speech::Viseme::Rest);
        emit q->SpeechBegin();
    });
    connect(&speaker, &speech::Speaker::MouthChanged, this, [this, &speaker](speech::Viseme v) {
        if (const int number = speaker.Current(); begun_.contains(number) && OwnUtterances().contains(number))
            ShowWindowMouth(EngineOf(q).OpenWindow(), speaker.IsSpeaking(), v);
    });
    connect(&speaker, &speech::Speaker::Word, this, [this](int number, int start, int length) {
        if (begun_.contains(number))
            emit q->SpeechWord(start, length);
    });
    connect(&speaker, &speech::Speaker::Failed, this, [this](int number, const QString& problem) {
        if (mine_.contains(number))
            failed_.insert(number, problem);
    });
    connect(&speaker, &speech::Speaker::Ended, this, [this](int number, bool stopped) {
        if (!mine_.remove(number))
            return;
        if (OwnUtterances().remove(number))
            ShowWindowMouth(EngineOf(q).OpenWindow(), false, speech::Viseme::Rest);
        if (number == bubbleUtterance_)
            bubbleUtterance_ = 0;
        const bool began = begun_.remove(number);
        const QString failure = failed_.take(number);
        // Each event may be the host's last word to this control: it may delete it.
        QPointer<AssistantSpeech> alive(this);
        if (!failure.isEmpty())
            emit q->SpeechError(kErrorSpeechFailed, failure);
        if (alive && began)
            emit q->SpeechEnd();
        if (alive)
            emit UtteranceEnded(number, stopped, failure);
    });
}

speech::VoiceSettings AssistantSpeech::Settings() const
{
    const CharacterVoice character = ReadCharacterVoice(EngineOf(q).Parts());
    speech::VoiceSettings s;
    s.voice = !voice.isEmpty() ? voice : character.voice;
    // A character's voice that is not installed here speaks with the default one, and a
    // name eSpeak NG must not be given never goes to it (a file may change after Speak).
    if (!s.voice.isEmpty() && (!speech::Engine::VoiceNameProblem(s.voice).isEmpty() ||
                               (voice.isEmpty() && !speech::Engine::Instance().KnowsVoice(s.voice))))
        s.voice.clear();
    s.rate = rate > 0 ? rate : character.rate > 0 ? character.rate : kDefaultRate;
    s.pitch = pitch > 0 ? pitch : character.pitch > 0 ? character.pitch : kDefaultPitch;
    s.volume = volume;
    return s;
}

void AssistantSpeech::CheckSpeakable() const
{
    StartedEngine();
    const QString name = !voice.isEmpty() ? voice : ReadCharacterVoice(EngineOf(q).Parts()).voice;
    if (const QString problem = speech::Engine::VoiceNameProblem(name); !name.isEmpty() && !problem.isEmpty())
        throw platform::Error(kErrorUnknownVoice, QStringLiteral("Invalid voice name: %1").arg(problem));
}

void AssistantSpeech::CharacterOpened()
{
    if (enabled && CharacterSpeaks(EngineOf(q).Parts()))
        speech::Speaker::Instance().Prepare();
}

int AssistantSpeech::Speak(const QString& text)
{
    if (!enabled)
        return 0;
    CheckSpeakable();
    const int number = speech::Speaker::NextNumber();
    Start(number, text);
    return number;
}

void AssistantSpeech::Start(int number, const QString& text)
{
    StartedEngine();
    Link();
    mine_.insert(number);
    if (!EngineOf(q).IsShared())
        OwnUtterances().insert(number);
    speech::Speaker::Instance().Say({number, text, Settings(), this});
}

void AssistantSpeech::Stop()
{
    if (speech::Speaker* speaker = speech::Speaker::Existing())
        speaker->Stop(this);
}

void AssistantSpeech::CheckVoice(const QString& name)
{
    // eSpeak NG's own faults with odd names (a long variant overruns its buffer) are kept
    // away from it before anything else.
    if (const QString problem = speech::Engine::VoiceNameProblem(name); !problem.isEmpty())
        throw platform::Error(kErrorUnknownVoice, QStringLiteral("Invalid voice name: %1").arg(problem));
    if (!StartedEngine().KnowsVoice(name))
        throw platform::Error(kErrorUnknownVoice, QStringLiteral("Unknown voice: ") + name);
}

QStringList AssistantSpeech::Voices()
{
    speech::Engine& engine = speech::Engine::Instance();
    return engine.Start() ? engine.Voices() : QStringList();
}

// ---- bubbles read aloud -----------------------------------------------------------------------

QString AssistantSpeech::BubbleText(QWidget* form)
{
    QStringList parts;
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(form))
            continue;
        QString text;
        if (auto* label = qobject_cast<platform::Label*>(w))
            text = label->Caption();
        else if (auto* link = qobject_cast<HelpLabel*>(w))
            text = link->Caption();
        else if (auto* plain = qobject_cast<QLabel*>(w))
            text = plain->text();
        text = text.simplified();
        if (!text.isEmpty())
            parts << text;
    }
    return parts.join(QLatin1Char(' '));
}

void AssistantSpeech::BubbleLoaded(QWidget* form)
{
    if (bubble_)
        bubble_->removeEventFilter(this);
    bubble_ = form;
    if (form && bubbleSpeak && enabled)
        form->installEventFilter(this);
}

void AssistantSpeech::BubbleGone()
{
    if (bubble_)
        bubble_->removeEventFilter(this);
    bubble_ = nullptr;
    const int number = bubbleUtterance_;
    bubbleUtterance_ = 0;
    if (speech::Speaker* speaker = speech::Speaker::Existing(); speaker && number != 0)
        speaker->StopUtterance(number);
}

bool AssistantSpeech::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == bubble_ && event->type() == QEvent::Show && bubbleSpeak && enabled) {
        bubble_->removeEventFilter(this); // once per bubble
        const QString text = BubbleText(bubble_);
        if (!text.isEmpty()) {
            try {
                bubbleUtterance_ = Speak(text);
            } catch (const platform::Error&) {
                // A message shows whether or not it can be read aloud.
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace hbctl

// ---- the control's speech members ----------------------------------------------------------

// An utterance is a request like the others: it waits for what is queued before it.
int HelpAssistent::Speak(const QString& Text)
{
    if (!d->speech->enabled)
        return 0;
    d->speech->CheckSpeakable();
    return d->Enqueue(hbctl::MakeSpeakRequest(*d, Text));
}

void HelpAssistent::StopSpeaking()
{
    // A handler of the reports may delete the control.
    QPointer<HelpAssistent> self(this);
    d->queue->StopSpeaking();
    if (self)
        d->speech->Stop();
}

bool HelpAssistent::SpeechEnabled() const { return d->speech->enabled; }
void HelpAssistent::setSpeechEnabled(bool value)
{
    d->speech->enabled = value;
    QPointer<HelpAssistent> self(this);
    emit PropertyChanged(QStringLiteral("SpeechEnabled"));
    if (self && !value)
        d->speech->Stop();
}

QString HelpAssistent::SpeechVoice() const { return d->speech->voice; }
void HelpAssistent::setSpeechVoice(const QString& value)
{
    const QString name = value.trimmed();
    if (!name.isEmpty())
        hbctl::AssistantSpeech::CheckVoice(name);
    d->speech->voice = name;
    emit PropertyChanged(QStringLiteral("SpeechVoice"));
}

namespace {

// A value outside low..high (or the 0 that means "default" where allowed) is refused.
void CheckRange(int value, int low, int high, bool zero, const char* name)
{
    if ((value < low || value > high) && !(zero && value == 0))
        throw platform::Error(platform::errors::InvalidPropertyValue,
                              QStringLiteral("Invalid property value: %1 = %2").arg(QLatin1String(name)).arg(value));
}

} // namespace

int HelpAssistent::SpeechRate() const { return d->speech->rate; }
void HelpAssistent::setSpeechRate(int value)
{
    CheckRange(value, 80, 450, true, "SpeechRate");
    d->speech->rate = value;
    emit PropertyChanged(QStringLiteral("SpeechRate"));
}

int HelpAssistent::SpeechPitch() const { return d->speech->pitch; }
void HelpAssistent::setSpeechPitch(int value)
{
    CheckRange(value, 0, 100, true, "SpeechPitch");
    d->speech->pitch = value;
    emit PropertyChanged(QStringLiteral("SpeechPitch"));
}

int HelpAssistent::SpeechVolume() const { return d->speech->volume; }
void HelpAssistent::setSpeechVolume(int value)
{
    CheckRange(value, 0, 100, false, "SpeechVolume");
    d->speech->volume = value;
    emit PropertyChanged(QStringLiteral("SpeechVolume"));
}

QStringList HelpAssistent::SpeechVoices() const { return hbctl::AssistantSpeech::Voices(); }

bool HelpAssistent::BubbleSpeak() const { return d->speech->bubbleSpeak; }
void HelpAssistent::setBubbleSpeak(bool value)
{
    d->speech->bubbleSpeak = value;
    emit PropertyChanged(QStringLiteral("BubbleSpeak"));
}
