// SPDX-License-Identifier: MIT
#include "speakshow.h"

#include "helpassistent.h"
#include "requests.h"

#include "controls/bubble/wordbubble.h"
#include "controls/engine/characterengine.h"
#include "controls/window/characterparts.h"
#include "controls/window/frmassi.h"
#include "platform/colour.h"
#include "platform/picturebox.h"
#include "speech/speaker.h"

namespace hbctl {

// Returns the control's one SpeakShow: it looks for a direct child with the object name the
// constructor sets and makes one, parented to the control, only when none is found. The control
// deletes it along with itself.
SpeakShow& SpeakShow::Of(HelpAssistent* q)
{
    if (auto* show = q->findChild<SpeakShow*>(QStringLiteral("SpeakShow"), Qt::FindDirectChildrenOnly))
        return *show;
    return *new SpeakShow(q);
}

SpeakShow::SpeakShow(HelpAssistent* owner) : QObject(owner), q(owner)
{
    // Of finds the instance by this name, so changing it would make Of create a second SpeakShow
    // on every call.
    setObjectName(QStringLiteral("SpeakShow"));
    // The single-shot linger timer is started by Ended and stopped by Began, so a bubble closes
    // kLingerMs after its last utterance unless a new Expect-ed utterance takes it over first.
    linger_.setSingleShot(true);
    linger_.setInterval(kLingerMs);
    connect(&linger_, &QTimer::timeout, this, &SpeakShow::CloseBubble);
    // The talking animation follows the control's own SpeechBegin/SpeechEnd signals, so it plays
    // for any of the control's utterances, not only those registered through Expect.
    connect(q, &HelpAssistent::SpeechBegin, this, &SpeakShow::TalkBegin);
    connect(q, &HelpAssistent::SpeechEnd, this, &SpeakShow::TalkEnd);
}

// The bubble is made with no parent in Began, so nothing else deletes it; the QPointer is null if
// deleteLater already ran.
SpeakShow::~SpeakShow() { delete bubble_.data(); }

void SpeakShow::Expect(int number, const QString& text)
{
    // The speaker is connected on the first Expect and never again; without the flag each Expect
    // would add another set of connections and run each slot once more per event.
    if (!linked_) {
        linked_ = true;
        speech::Speaker& speaker = speech::Speaker::Instance();
        connect(&speaker, &speech::Speaker::Began, this, &SpeakShow::Began);
        connect(&speaker, &speech::Speaker::Word, this, &SpeakShow::Word);
        // Whether the utterance was stopped makes no difference to the bubble.
        connect(&speaker, &speech::Speaker::Ended, this, [this](int n, bool) { Ended(n); });
    }
    texts_.insert(number, text);
}

void SpeakShow::TalkBegin()
{
    frmAssi* window = EngineOf(q).OpenWindow();
    const QString talk = AnimationNamed(q, q->SpeakAnimation());
    // Does nothing while already talking, so a second SpeechBegin cannot overwrite the snapshot of
    // what played before the first.
    if (!window || talk.isEmpty() || talking_)
        return;
    QPointer<SpeakShow> self(this);
    // The snapshot must be taken before ShowAnimation replaces what the player shows.
    PlayerSnapshot before = TakeSnapshot(window);
    // AnimationBegin reaches the host: it may take the control down.
    const bool started = q->ShowAnimation(talk);
    if (!self || !started)
        return;
    // The window is fetched again because the host may have closed it during ShowAnimation; if it
    // is gone, talking_ stays false and TalkEnd restores nothing.
    if (frmAssi* w = EngineOf(q).OpenWindow()) {
        before_ = std::move(before);
        talking_ = true;
        // The course generation is recorded so that TalkEnd can tell whether anything else has
        // started on the player since.
        talkCourse_ = w->Parts().courses.Generation();
    }
}

void SpeakShow::TalkEnd()
{
    if (!talking_)
        return;
    talking_ = false;
    frmAssi* w = EngineOf(q).OpenWindow();
    // Only when nothing else has started meanwhile: a request's animation keeps going.
    if (w && w->Parts().courses.Generation() == talkCourse_)
        RestoreSnapshot(w, before_);
    // The snapshot is dropped once it has been used or refused.
    before_ = PlayerSnapshot();
}

void SpeakShow::Began(int number)
{
    // Utterances not registered by Expect, such as bubble readings or other characters' speech,
    // never touch the bubble.
    if (!texts_.contains(number))
        return;
    current_ = number;
    text_ = texts_.value(number);
    shownEnd_ = 0;
    if (q->SpeakBubble()) {
        // Stopping the timer keeps a pending close from deleting the bubble that this utterance
        // reuses.
        linger_.stop();
        if (!bubble_)
            bubble_ = new WordBubble;
        bubble_->setLook(platform::ToQColor(q->BubbleBackColor()), platform::ToQColor(q->BubbleLineColor()),
                         q->BubbleFont(), platform::ToQColor(q->BubbleFontColor()));
        // The bubble stays empty and hidden until the first Word arrives.
        bubble_->setText(QString());
        bubble_->hide();
    }
}

void SpeakShow::Word(int number, int start, int length)
{
    // Only the current Expect-ed utterance writes to the bubble, and only while BubbleSpeak is on.
    if (number != current_ || !bubble_ || !q->SpeakBubble())
        return;
    // The end of the word is clamped to the text: for example, start 10, length 5 and a
    // 12-character text give 12, and a negative length counts as 0.
    const qsizetype end = std::clamp<qsizetype>(static_cast<qsizetype>(start) + std::max(0, length), 0, text_.size());
    // Words arrive in order; one that goes back never takes words away.
    if (end <= shownEnd_)
        return;
    shownEnd_ = end;
    // Only the end of a long text is shown: each word costs the same, however long it is.
    const qsizetype from = std::max<qsizetype>(0, end - WordBubble::kMaxShown - 1);
    bubble_->setText(from > 0 ? QChar(0x2026) + text_.mid(from + 1, end - from - 1) : text_.left(end));
    if (frmAssi* w = EngineOf(q).OpenWindow())
        bubble_->PointAt(QRect(w->mapToGlobal(w->BodyRectPx().topLeft()), w->BodyRectPx().size()));
    bubble_->show();
    bubble_->raise();
}

void SpeakShow::Ended(int number)
{
    // remove returns 0 for numbers Expect never saw. A finished utterance that is not the current
    // one is still removed from texts_.
    if (!texts_.remove(number) || number != current_)
        return;
    current_ = 0;
    if (bubble_ && bubble_->isVisible()) {
        bubble_->setText(text_); // words the engine never reported are shown all the same
        linger_.start();
    } else {
        // Closes at once when no word was ever shown, which includes a bubble that was created but
        // never made visible.
        CloseBubble();
    }
}

void SpeakShow::CloseBubble()
{
    // Deletion is deferred to the event loop. Clearing the pointer straight away makes the next
    // Began create a new bubble.
    if (bubble_)
        bubble_->deleteLater();
    bubble_ = nullptr;
}

} // namespace hbctl
