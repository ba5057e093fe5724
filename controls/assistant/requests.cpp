// SPDX-License-Identifier: MIT
// The kinds of request of the assistant's queue.
#include "requests.h"
#include "speakshow.h"

#include "helpassistent_p.h"
#include "speech.h"
#include "speech/speaker.h"

#include "controls/engine/characterengine.h"
#include "controls/playback/bitmapsdefs.h"
#include "controls/window/frmassi.h"
#include "platform/error.h"
#include "platform/geometry.h"
#include "platform/picturebox.h"
#include "platform/screen.h"
#include "platform/timer.h"

#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <cmath>

namespace hbctl {

namespace {

// The failure text for a request that needs the window when none is open, shared by
// ControlPerformer::Lost and ThinkRequest.
QString NoWindow() { return QStringLiteral("the assistant window is not open"); }

// Connections that end with the request.
class Links {
public:
    // Dropping on destruction matters because the lambdas added here capture the request's `this`;
    // a request destroyed while it waits then leaves no handler that could reach it.
    ~Links() { Drop(); }
    void Add(const QMetaObject::Connection& c) { links_ << c; }
    // Disconnects each connection and empties the list, so a second Drop (the destructor after
    // Cancel, or a handler after it fired) does nothing.
    void Drop()
    {
        for (const auto& c : links_)
            QObject::disconnect(c);
        links_.clear();
    }

private:
    QList<QMetaObject::Connection> links_;
};

// What the shared requests (requestkinds.h) reach of the control: the window open when the
// request starts, and the control's events.
class ControlPerformer : public Performer {
public:
    explicit ControlPerformer(RequestContext& d) : d_(d) {}
    // Takes the window that is open as the request starts; every later call acts on that window
    // rather than asking the engine again, and the result is the failure text, empty when there is
    // a window.
    QString Prepare() override
    {
        window_ = OpenWindow(d_.Engine());
        return Lost();
    }
    // window_ is a QPointer, so this also reports a window that was destroyed after Prepare found
    // it.
    QString Lost() const override { return window_ ? QString() : NoWindow(); }
    QString AnimationNamed(const QString& name) const override { return hbctl::AnimationNamed(d_.Control(), name); }
    bool StartAnimation(const QString& name) override { return d_.Control()->ShowAnimation(name); }
    int PassWithoutEndMs() const override { return hbctl::PassWithoutEndMs(d_.Engine().Courses()); }
    // The control is the connection's context, so the connection ends with the control; the caller
    // keeps the returned connection to disconnect it.
    QMetaObject::Connection OnAnimationBegin(std::function<void()> heard) override
    {
        HelpAssistent* q = d_.Control();
        return QObject::connect(q, &HelpAssistent::AnimationBegin, q, std::move(heard));
    }
    QList<QMetaObject::Connection> OnAnimationEnd(std::function<void()> heard) override
    {
        HelpAssistent* q = d_.Control();
        // The control that opened the window hears AnimationEnd; every control sharing the
        // window hears from the window itself, once the tick is over.
        QList<QMetaObject::Connection> links{QObject::connect(q, &HelpAssistent::AnimationEnd, q, heard)};
        // The window's own signal is joined only while the window taken at Prepare is still the
        // engine's open window; a window opened since is not connected.
        if (window_ && window_ == OpenWindow(d_.Engine()))
            links << QObject::connect(window_, &frmAssi::AnimationFinished, q, std::move(heard));
        return links;
    }
    // Also while the control is destroyed: its engine outlives its queue.
    void StopPlayer() override { hbctl::StopPlayer(d_.Engine()); }
    void StandOnFirstFrame() override { hbctl::StandOnFirstFrame(d_.Engine()); }
    // Dereferences window_ without a check: callers must first see an empty Lost. The result is
    // the centre of Picture1 in global pixels.
    QPoint BodyCentre() const override
    {
        const QWidget* body = window_->Picture1();
        return body->mapToGlobal(body->rect().center());
    }
    // Converts each axis on its own with the screen's twip-per-pixel factors.
    QPoint PixelsOf(QPoint twips) const override
    {
        return {platform::Screen::ToPixelsX(twips.x()), platform::Screen::ToPixelsY(twips.y())};
    }
    // The target in twips, pulled onto the desktop with MoveOnlyDesktop for the window's size.
    Walk PlanWalk(QPoint target) const override
    {
        // The window's rectangle in pixels; its top-left corner is where the walk starts.
        const platform::RectPx r = platform::WindowRect(window_);
        // Held as 64-bit while ClampToDesktop may change them, then narrowed to int for the twip
        // end point.
        qint64 nx = target.x();
        qint64 ny = target.y();
        if (d_.MoveOnlyDesktop())
            AssistantData::ClampToDesktop(r, nx, ny);
        const QPoint to(platform::Screen::ToPixelsX(static_cast<double>(nx)),
                        platform::Screen::ToPixelsY(static_cast<double>(ny)));
        // Start and target are in pixels for the steps; the twip point is kept for ArriveAt, so
        // the last placement is not rounded through pixels.
        return {QPoint(r.left, r.top), to, QPoint(static_cast<int>(nx), static_cast<int>(ny))};
    }
    void BeforeMove() override { emit d_.Control()->AssistBeforeMove(); }
    void WalkStarts() override { window_->FollowBubble(true); }
    // Steps arrive in pixels and are turned back into twips: with 15 twips per pixel, the point
    // (100, 40) moves the window to (1500, 600).
    void StepTo(QPoint at) override
    {
        window_->Move(static_cast<double>(at.x()) * platform::Screen::TwipsPerPixelX(),
                      static_cast<double>(at.y()) * platform::Screen::TwipsPerPixelY());
        window_->FollowBubble(); // a host bubble form lays itself out: host code runs
    }
    // The target as AssistMove would set it, to the twip.
    void ArriveAt(QPoint end) override
    {
        window_->Move(static_cast<double>(end.x()), static_cast<double>(end.y()));
        window_->FollowBubble();
    }
    void Moved() override { emit d_.Control()->AssistIsMove(); }
    // Zero when the window is gone or not on a screen.
    double RefreshRate() const override { return window_ && window_->screen() ? window_->screen()->refreshRate() : 0; }

private:
    RequestContext& d_;
    // A QPointer, so it becomes null when the window is destroyed and Lost and OnAnimationEnd see
    // that.
    QPointer<frmAssi> window_;
};

class ShowRequest : public Request {
public:
    explicit ShowRequest(RequestContext& d) : d_(d) {}
    // It opens the window itself, so it does not need one to start.
    bool NeedsWindow() const override { return false; }

protected:
    void Start() override
    {
        // An open window counts as shown; it is not moved to the remembered place.
        if (OpenWindow(d_.Engine()))
            return Done();
        // At its last place; the first time in the middle of the screen.
        const QPoint at = d_.LastPlace().value_or(
            QPoint(platform::Screen::Width() / 2 - 1200, platform::Screen::Height() / 2 - 1200));
        // AssistOpen can run host code that deletes the control; if it did, the request ends
        // neither done nor failed and touches nothing more.
        QPointer<HelpAssistent> q(d_.Control());
        const bool opened = q->AssistOpen(q->window(), at.x(), at.y());
        if (!q)
            return;
        if (opened)
            Done();
        else
            Fail(QStringLiteral("the assistant window could not be opened"));
    }

private:
    RequestContext& d_;
};

class HideRequest : public Request {
public:
    explicit HideRequest(RequestContext& d) : d_(d) {}
    bool NeedsWindow() const override { return false; }

protected:
    // The place is stored before AssistClose, so the next ShowRequest reopens the window where it
    // was; with no window open, Hide is already done.
    void Start() override
    {
        frmAssi* w = OpenWindow(d_.Engine());
        if (!w)
            return Done();
        d_.LastPlace() = QPoint(w->Left(), w->Top());
        QPointer<HelpAssistent> q(d_.Control());
        // As with Show, host code may delete the control during the close; the request then
        // returns without reporting.
        const bool closed = q->AssistClose();
        if (!q)
            return;
        if (closed)
            Done();
        else
            Fail(QStringLiteral("a modal message is up"));
    }

private:
    RequestContext& d_;
};

// An utterance: done when it has been said, cancelled when StopSpeaking or switching
// speech off ended it first. It joins the speaker's line when the request starts; the line
// decides when it is said.
class SpeakRequest : public Request {
public:
    SpeakRequest(RequestContext& d, QString text) : d_(d), text_(std::move(text)) {}
    // The handler captures `this`; disconnecting here keeps a later UtteranceEnded from reaching a
    // destroyed request.
    ~SpeakRequest() override { QObject::disconnect(ended_); }
    void Cancel() override
    {
        QObject::disconnect(ended_);
        // Its own utterance only: a bubble read aloud meanwhile stays on the speaker's line.
        if (utterance_)
            d_.Speech().Stop(utterance_);
    }
    bool NeedsWindow() const override { return false; }
    bool Speaks() const override { return true; }

protected:
    void Start() override
    {
        // Speech switched off cancels the request rather than failing it.
        if (!d_.Speech().enabled)
            return Finish(VelmoraHintbox::rsCancelled, QStringLiteral("speech is switched off"));
        // The number is taken before connecting, so the handler can ignore every utterance but
        // this one.
        const int number = speech::Speaker::NextNumber();
        ended_ = QObject::connect(&d_.Speech(), &AssistantSpeech::UtteranceEnded, &d_.Speech(),
                                  [this, number](int ended, bool stopped, const QString& failure) {
                                      if (ended != number)
                                          return;
                                      // Disconnected before Fail or Done end the request. A
                                      // failure text wins over a stop; a stop without failure is a
                                      // cancel.
                                      QObject::disconnect(ended_);
                                      if (!failure.isEmpty())
                                          Fail(failure);
                                      else
                                          stopped ? Finish(VelmoraHintbox::rsCancelled) : Done();
                                  });
        try {
            // Set before the speaker starts, so a Cancel from then on stops this utterance;
            // cleared on error, so Cancel stops nothing that never began.
            utterance_ = number;
            SpeakShow::Of(d_.Control()).Expect(number, text_);
            d_.Speech().Start(number, text_);
        } catch (const platform::Error& e) {
            QObject::disconnect(ended_);
            utterance_ = 0;
            Fail(e.text());
        }
    }

private:
    RequestContext& d_;
    QString text_;
    int utterance_ = 0;
    QMetaObject::Connection ended_;
};

class ThinkRequest : public Request {
public:
    ThinkRequest(RequestContext& d, QString text) : d_(d), text_(std::move(text)) {}

protected:
    // Fails with no window or while a modal message is up; ShowThought runs host handlers, so Done
    // is called only if the control survived them.
    void Start() override
    {
        frmAssi* w = OpenWindow(d_.Engine());
        if (!w)
            return Fail(NoWindow());
        if (w->Modal())
            return Fail(QStringLiteral("a modal message is up"));
        QPointer<HelpAssistent> q(d_.Control());
        d_.ShowThought(text_);
        if (q)
            Done();
    }

private:
    RequestContext& d_;
    QString text_;
};

// Waits for a request of another control's queue (or an earlier one of its own).
class WaitForRequest : public Request {
public:
    // other_ is a QPointer, so a control deleted before Start is seen there as gone.
    WaitForRequest(RequestContext& d, HelpAssistent* other, int number) : d_(d), other_(other), number_(number) {}
    void Cancel() override { links_.Drop(); }
    bool NeedsWindow() const override { return false; }

protected:
    void Start() override
    {
        if (!other_)
            return Fail(Gone());
        if (other_ == d_.Control()) {
            // Its own queue runs one request at a time: earlier ones are over, later ones
            // could never start while this one waits.
            if (number_ >= Number())
                return Fail(QStringLiteral("a request cannot wait for itself or a later request of its own assistant"));
            return Done();
        }
        const RequestQueue& queue = d_.QueueOf(other_);
        // A number not pending in the other queue counts as finished, and the wait is done without
        // connecting.
        if (!queue.Pending(number_))
            return Done();
        // Both connections have this control as context and live in links_, so they end with the
        // control or the request, whichever goes first.
        links_.Add(QObject::connect(&queue, &RequestQueue::Completed, d_.Control(), [this](int n) {
            if (n != number_)
                return;
            links_.Drop();
            Done();
        }));
        links_.Add(QObject::connect(other_, &QObject::destroyed, d_.Control(), [this] {
            links_.Drop();
            Fail(Gone());
        }));
    }

private:
    static QString Gone() { return QStringLiteral("the assistant waited for was deleted"); }

    RequestContext& d_;
    QPointer<HelpAssistent> other_;
    int number_;
    Links links_;
};

} // namespace

// Null when the engine has no window open; each caller here checks for that.
frmAssi* OpenWindow(const CharacterEngine& engine) { return engine.OpenWindow(); }

CharacterEngine& EngineOf(HelpAssistent* q) { return *DataOf(q)->engine; }

// Disabling the window's Timer1 stops the player on the frame it shows; with no window there is
// nothing to stop.
void StopPlayer(const CharacterEngine& engine)
{
    if (frmAssi* w = OpenWindow(engine))
        w->Timer1()->setEnabled(false);
}

void StandOnFirstFrame(const CharacterEngine& engine)
{
    frmAssi* w = OpenWindow(engine);
    if (!w)
        return;
    BitmapsDefs& list = w->Parts().courses;
    // Courses are counted from 1; a first course that is a wave has no frame to stand on and is
    // skipped.
    if (list.Count() > 0 && !list.Item(1).IsWave) {
        QPointer<frmAssi> window(w);
        // Sets the player to course 1 and draws it with one step; that step can destroy the
        // window, hence the check before the timer is touched.
        w->setAnimatorLast(1);
        w->PlayerStep();
        if (!window)
            return;
    }
    // Stopping the timer keeps the window on the frame just drawn.
    w->Timer1()->setEnabled(false);
}

QString AnimationNamed(HelpAssistent* q, const QString& name)
{
    // An empty name is answered without reading the animation list.
    if (name.isEmpty())
        return QString();
    const QStringList names = q->AnimationList().toStringList();
    // Starts at 1 because element 0 of AnimationList is an empty placeholder. With the list {"",
    // "Wave", "Talk"}, the name "talk" returns "Talk".
    for (qsizetype i = 1; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return names[i];
    return QString();
}

// Each call makes a new performer, which has no window until its Prepare runs.
std::unique_ptr<Performer> PerformerFor(RequestContext& d) { return std::make_unique<ControlPerformer>(d); }
std::unique_ptr<Request> MakeShowRequest(RequestContext& d) { return std::make_unique<ShowRequest>(d); }
std::unique_ptr<Request> MakeHideRequest(RequestContext& d) { return std::make_unique<HideRequest>(d); }
std::unique_ptr<Request> MakeSpeakRequest(RequestContext& d, const QString& text)
{
    return std::make_unique<SpeakRequest>(d, text);
}
std::unique_ptr<Request> MakeThinkRequest(RequestContext& d, const QString& text)
{
    return std::make_unique<ThinkRequest>(d, text);
}
std::unique_ptr<Request> MakeWaitForRequest(RequestContext& d, HelpAssistent* other, int number)
{
    return std::make_unique<WaitForRequest>(d, other, number);
}

} // namespace hbctl
