// SPDX-License-Identifier: MIT
#include "speech.h"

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

// Used by Settings when neither the property nor the character gives a rate.
constexpr int kDefaultRate = 175;
constexpr int kDefaultPitch = 50;

// Utterances of characters with a window of their own: their mouth moves there, not in the
// shared window.
QSet<int>& OwnUtterances()
{
    // A single set shared by every AssistantSpeech in the process. Start adds a number when its
    // character's engine is not shared; the Ended handler or the destructor removes it.
    static QSet<int> numbers;
    return numbers;
}

// The shared window's mouth follows the speaker, whoever speaks there: linked once per process.
void LinkMouth(speech::Speaker& speaker)
{
    // The flag makes these connections once per process. It is reset when the speaker is
    // destroyed, so a new speaker instance is linked again. The lambdas use the speaker as their
    // context, so they end with it.
    static bool linked = false;
    if (linked)
        return;
    linked = true;
    QObject::connect(&speaker, &speech::Speaker::Began, &speaker, [](int number) {
        if (!OwnUtterances().contains(number))
            ShowWindowMouth(true, speech::Viseme::Rest);
    });
    QObject::connect(&speaker, &speech::Speaker::MouthChanged, &speaker, [&speaker](speech::Viseme v) {
        // MouthChanged carries no number, so the speaker's current utterance decides which window
        // owns the mouth.
        if (!OwnUtterances().contains(speaker.Current()))
            ShowWindowMouth(speaker.IsSpeaking(), v);
    });
    // Closes the shared window's mouth at the end of every utterance, whoever owns it.
    QObject::connect(&speaker, &speech::Speaker::Ended, &speaker, [] { ShowWindowMouth(false, speech::Viseme::Rest); });
    QObject::connect(&speaker, &QObject::destroyed, [] { linked = false; });
}

speech::Engine& StartedEngine()
{
    speech::Engine& engine = speech::Engine::Instance();
    // Failure throws Error 2002 with the engine's own description of the problem appended.
    if (!engine.Start())
        throw platform::Error(kErrorSpeechUnavailable, QStringLiteral("Speech unavailable: ") + engine.Problem());
    return engine;
}

} // namespace

AssistantSpeech::AssistantSpeech(SpeechContext& context) : d_(context) {}

AssistantSpeech::~AssistantSpeech()
{
    // Removes its own-window numbers so the shared lambdas in LinkMouth stop skipping them. It
    // disconnects before Stop, so none of the handlers below run for this object while it is being
    // destroyed.
    for (int number : std::as_const(mine_))
        OwnUtterances().remove(number);
    if (speech::Speaker* speaker = speech::Speaker::Existing()) {
        disconnect(speaker, nullptr, this, nullptr);
        speaker->Stop(this);
    }
}

void AssistantSpeech::Link()
{
    // Connects to the process's speaker once per object, on the first Start.
    if (linked_)
        return;
    linked_ = true;
    speech::Speaker& speaker = speech::Speaker::Instance();
    LinkMouth(speaker);
    connect(&speaker, &speech::Speaker::Began, this, [this](int number) {
        if (!mine_.contains(number))
            return;
        // begun_ records the utterances that actually started, so SpeechEnd is raised only after a
        // SpeechBegin.
        begun_.insert(number);
        if (OwnUtterances().contains(number))
            ShowWindowMouth(d_.Engine().OpenWindow(), true, speech::Viseme::Rest);
        d_.RaiseSpeechBegin();
    });
    connect(&speaker, &speech::Speaker::MouthChanged, this, [this, &speaker](speech::Viseme v) {
        if (const int number = speaker.Current(); begun_.contains(number) && OwnUtterances().contains(number))
            ShowWindowMouth(d_.Engine().OpenWindow(), speaker.IsSpeaking(), v);
    });
    connect(&speaker, &speech::Speaker::Word, this, [this](int number, int start, int length) {
        if (begun_.contains(number))
            d_.RaiseSpeechWord(start, length);
    });
    connect(&speaker, &speech::Speaker::Failed, this, [this](int number, const QString& problem) {
        if (mine_.contains(number))
            failed_.insert(number, problem);
    });
    connect(&speaker, &speech::Speaker::Ended, this, [this](int number, bool stopped) {
        // Ignores other owners' utterances. All bookkeeping is done before any event is raised,
        // because a host handler may delete this object.
        if (!mine_.remove(number))
            return;
        if (OwnUtterances().remove(number))
            ShowWindowMouth(d_.Engine().OpenWindow(), false, speech::Viseme::Rest);
        if (number == bubbleUtterance_)
            bubbleUtterance_ = 0;
        const bool began = begun_.remove(number);
        const QString failure = failed_.take(number);
        // Each event may be the host's last word to this control: it may delete it.
        QPointer<AssistantSpeech> alive(this);
        // The events come in this order: SpeechError, then SpeechEnd (only if the utterance
        // began), then UtteranceEnded, with each later step skipped once the object is gone.
        if (!failure.isEmpty())
            d_.RaiseSpeechError(kErrorSpeechFailed, failure);
        if (alive && began)
            d_.RaiseSpeechEnd();
        if (alive)
            emit UtteranceEnded(number, stopped, failure);
    });
}

speech::VoiceSettings AssistantSpeech::Settings() const
{
    const CharacterVoice character = ReadCharacterVoice(d_.Engine().Parts());
    speech::VoiceSettings s;
    // The property voice overrides the character's voice.
    s.voice = !voice.isEmpty() ? voice : character.voice;
    // A character's voice that is not installed here speaks with the default one, and a
    // name eSpeak NG must not be given never goes to it (a file may change after Speak).
    if (!s.voice.isEmpty() && (!speech::Engine::VoiceNameProblem(s.voice).isEmpty() ||
                               (voice.isEmpty() && !speech::Engine::Instance().KnowsVoice(s.voice))))
        s.voice.clear();
    // The first value above 0 wins: property, then character, then the default. For example, rate
    // 0 and character rate 0 give 175.
    s.rate = rate > 0 ? rate : character.rate > 0 ? character.rate : kDefaultRate;
    s.pitch = pitch > 0 ? pitch : character.pitch > 0 ? character.pitch : kDefaultPitch;
    // Volume has no fallback; 0 is a real value.
    s.volume = volume;
    return s;
}

void AssistantSpeech::CheckSpeakable() const
{
    // Only the form of the name is checked here, not whether it is installed, since Settings falls
    // back to the default voice for an unknown character voice.
    StartedEngine();
    const QString name = !voice.isEmpty() ? voice : ReadCharacterVoice(d_.Engine().Parts()).voice;
    if (const QString problem = speech::Engine::VoiceNameProblem(name); !name.isEmpty() && !problem.isEmpty())
        throw platform::Error(kErrorUnknownVoice, QStringLiteral("Invalid voice name: %1").arg(problem));
}

void AssistantSpeech::CharacterOpened()
{
    // Prepare starts the speech helper early, only for enabled speech and a character that speaks.
    if (enabled && CharacterSpeaks(d_.Engine().Parts()))
        speech::Speaker::Instance().Prepare();
}

int AssistantSpeech::Speak(const QString& text)
{
    // When speech is off, Speak returns 0 before any check runs.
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
    // Link and mine_ are set up before Say, so the Began for this number is not missed.
    Link();
    mine_.insert(number);
    if (!d_.Engine().IsShared())
        OwnUtterances().insert(number);
    // Passing this as the owner is what lets Stop() and the destructor stop all of this object's
    // utterances with a single call.
    speech::Speaker::Instance().Say({number, text, Settings(), this});
}

void AssistantSpeech::Stop()
{
    if (speech::Speaker* speaker = speech::Speaker::Existing())
        speaker->Stop(this);
}

void AssistantSpeech::Stop(int number)
{
    // Numbers belonging to other owners are left alone.
    if (speech::Speaker* speaker = speech::Speaker::Existing(); speaker && mine_.contains(number))
        speaker->StopUtterance(number);
}

void AssistantSpeech::CheckVoice(const QString& name)
{
    // eSpeak NG's own faults with odd names (a long variant overruns its buffer) are kept
    // away from it before anything else.
    if (const QString problem = speech::Engine::VoiceNameProblem(name); !problem.isEmpty())
        throw platform::Error(kErrorUnknownVoice, QStringLiteral("Invalid voice name: %1").arg(problem));
    // The name is checked against installed voices only after it passes the form check, which is
    // also what starts the engine.
    if (!StartedEngine().KnowsVoice(name))
        throw platform::Error(kErrorUnknownVoice, QStringLiteral("Unknown voice: ") + name);
}

QStringList AssistantSpeech::Voices()
{
    speech::Engine& engine = speech::Engine::Instance();
    // Returns an empty list, with no error, when the engine cannot start.
    return engine.Start() ? engine.Voices() : QStringList();
}

// ---- bubbles read aloud -----------------------------------------------------------------------

QString AssistantSpeech::BubbleText(QWidget* form)
{
    QStringList parts;
    // The text follows findChildren order, unlike a11y::BubbleText, which sorts by position.
    // Hidden widgets are skipped, and runs of whitespace collapse into one space.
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
    // The filter moves from the old form to the new one. It is installed only if BubbleSpeak and
    // speech are on when the form loads, so turning BubbleSpeak on affects only the next bubble.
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
    // Stops only the bubble's own reading; 0 means there is none.
    if (speech::Speaker* speaker = speech::Speaker::Existing(); speaker && number != 0)
        speaker->StopUtterance(number);
}

bool AssistantSpeech::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == bubble_ && event->type() == QEvent::Show && bubbleSpeak && enabled) {
        // Removing the filter on the first Show keeps later shows of the same form from reading it
        // again.
        bubble_->removeEventFilter(this); // once per bubble
        const QString text = BubbleText(bubble_);
        if (!text.isEmpty()) {
            try {
                // Speak returns 0 when speech is off, which leaves no bubble utterance to stop.
                bubbleUtterance_ = Speak(text);
            } catch (const platform::Error&) {
                // A message shows whether or not it can be read aloud.
            }
        }
    }
    // The event is never consumed; the bubble shows as usual.
    return QObject::eventFilter(watched, event);
}

} // namespace hbctl
