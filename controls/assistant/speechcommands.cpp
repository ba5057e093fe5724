// SPDX-License-Identifier: MIT
// HelpAssistent's speech members as the host calls them.
#include "helpassistent_p.h"

#include "controls/character/requestqueue.h"
#include "requests.h"
#include "speech.h"

#include "platform/error.h"

// ---- the control's speech members ----------------------------------------------------------

void HelpAssistent::Private::RaiseSpeechBegin() { emit q->SpeechBegin(); }
// Each Raise function only re-emits its event as the control's signal; handlers connected to it
// may delete the control.
void HelpAssistent::Private::RaiseSpeechWord(int start, int length) { emit q->SpeechWord(start, length); }
void HelpAssistent::Private::RaiseSpeechEnd() { emit q->SpeechEnd(); }
void HelpAssistent::Private::RaiseSpeechError(int number, const QString& description)
{
    emit q->SpeechError(number, description);
}

// An utterance is a request like the others: it waits for what is queued before it.
int HelpAssistent::Speak(const QString& Text)
{
    if (!d->speech->enabled)
        return 0;
    // CheckSpeakable throws before anything is queued, so a missing engine or a malformed voice
    // name fails at the Speak call.
    d->speech->CheckSpeakable();
    return d->Enqueue(hbctl::MakeSpeakRequest(*d, Text));
}

void HelpAssistent::StopSpeaking()
{
    // A handler of the reports may delete the control.
    QPointer<HelpAssistent> self(this);
    // The queue drops its Speak requests first; the speech object is stopped only if the control
    // survived the reports.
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
    // Utterances are stopped only when speech is turned off, and only if a PropertyChanged handler
    // did not delete the control.
    if (self && !value)
        d->speech->Stop();
}

QString HelpAssistent::SpeechVoice() const { return d->speech->voice; }
void HelpAssistent::setSpeechVoice(const QString& value)
{
    // An empty name after trimming selects the character's voice without a check. Any other name
    // must pass CheckVoice, which throws before the property changes.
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
    // For example, SpeechRate 0 passes as the default while 79 is refused. SpeechVolume 0 passes
    // because it lies inside 0..100, not because of the zero flag.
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
    // Takes effect at the next BubbleLoaded, where the event filter is installed.
    d->speech->bubbleSpeak = value;
    emit PropertyChanged(QStringLiteral("BubbleSpeak"));
}
