// SPDX-License-Identifier: MIT
// The kinds of request of the assistant's queue.
#include "requests.h"
#include "speakshow.h"

#include "controls/character/glide.h"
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

QString NoWindow() { return QStringLiteral("the assistant window is not open"); }

// Connections that end with the request.
class Links {
public:
    ~Links() { Drop(); }
    void Add(const QMetaObject::Connection& c) { links_ << c; }
    void Drop()
    {
        for (const auto& c : links_)
            QObject::disconnect(c);
        links_.clear();
    }

private:
    QList<QMetaObject::Connection> links_;
};

// Plays an animation to its end; one that repeats counts as done after one pass and goes on
// playing, one that halts on a frame as done when it gets there.
class PlayRequest : public Request {
public:
    PlayRequest(HelpAssistent* q, QString name) : q_(q), name_(std::move(name))
    {
        pass_.setSingleShot(true);
        QObject::connect(&pass_, &QTimer::timeout, [this] {
            links_.Drop();
            Done();
        });
    }
    void Cancel() override
    {
        links_.Drop();
        pass_.stop();
        StopPlayer(EngineOf(q_));
    }

protected:
    // The animation to play; empty, with the reason in `why`, when there is none.
    virtual QString Resolve(QString& why)
    {
        const QString name = AnimationNamed(q_, name_);
        if (name.isEmpty())
            why = QStringLiteral("the character has no animation \"%1\"").arg(name_);
        return name;
    }

    void Start() override
    {
        frmAssi* window = OpenWindow(EngineOf(q_));
        if (!window)
            return Fail(NoWindow());
        QString why;
        const QString name = Resolve(why);
        if (name.isEmpty())
            return Fail(why);
        // Another animation started by the host ends this one.
        links_.Add(QObject::connect(q_, &HelpAssistent::AnimationBegin, q_, [this] {
            if (starting_)
                return;
            links_.Drop();
            pass_.stop();
            Finish(VelmoraHintbox::rsCancelled);
        }));
        starting_ = true;
        const bool started = q_->ShowAnimation(name);
        if (Orphaned())
            return; // AnimationBegin's handler deleted the control
        starting_ = false;
        if (!started) {
            links_.Drop();
            return Fail(QStringLiteral("the animation \"%1\" could not be loaded").arg(name));
        }
        const int pass = PassWithoutEndMs(EngineOf(q_).Courses());
        if (pass >= 0) {
            pass_.start(pass);
            return;
        }
        auto ended = [this] {
            links_.Drop();
            Done();
        };
        // The control that opened the window hears AnimationEnd; every control sharing the
        // window hears from the window itself, once the tick is over.
        links_.Add(QObject::connect(q_, &HelpAssistent::AnimationEnd, q_, ended));
        if (window == OpenWindow(EngineOf(q_)))
            links_.Add(QObject::connect(window, &frmAssi::AnimationFinished, q_, ended));
    }

    HelpAssistent* q_;
    QString name_;

private:
    Links links_;
    QTimer pass_;
    bool starting_ = false;
};

class GestureRequest : public PlayRequest {
public:
    GestureRequest(HelpAssistent* q, int xTw, int yTw) : PlayRequest(q, QString()), x_(xTw), y_(yTw) {}

protected:
    QString Resolve(QString& why) override
    {
        frmAssi* w = OpenWindow(EngineOf(q_));
        const QWidget* body = w->Picture1();
        const QPoint centre = body->mapToGlobal(body->rect().center());
        const QPoint target(platform::Screen::ToPixelsX(x_), platform::Screen::ToPixelsY(y_));
        const QString wanted = DirectionAnimation(QStringLiteral("Gesture"), target.x() - centre.x(), target.y() - centre.y());
        if (wanted.isEmpty()) {
            why = QStringLiteral("the point is the character's centre: no direction to gesture in");
            return QString();
        }
        const QString name = AnimationNamed(q_, wanted);
        if (name.isEmpty())
            why = QStringLiteral("the character has no animation \"%1\"").arg(wanted);
        return name;
    }

private:
    int x_, y_;
};

class MoveRequest : public Request {
public:
    MoveRequest(RequestContext& d, int xTw, int yTw, double speedPx) : d_(d), x_(xTw), y_(yTw), speed_(speedPx) {}
    void Cancel() override
    {
        if (!glide_)
            return;
        glide_->Stop();
        if (walking_)
            StopPlayer(d_.Engine());
    }
    void AfterCancel() override
    {
        if (!glide_)
            return;
        QPointer<HelpAssistent> q(d_.Control());
        if (walking_)
            StandOnFirstFrame(d_.Engine());
        if (q && window_ && moved_)
            emit q->AssistIsMove();
    }

protected:
    void Start() override
    {
        window_ = OpenWindow(d_.Engine());
        if (!window_)
            return Fail(NoWindow());
        qint64 nx = 0;
        qint64 ny = 0;
        QPoint from, to;
        // The target as the window is now; once more after the walk has started, since the
        // first animation of a file gives the window its size.
        auto plan = [&] {
            const platform::RectPx r = platform::WindowRect(window_);
            nx = x_;
            ny = y_;
            if (d_.MoveOnlyDesktop())
                AssistantData::ClampToDesktop(r, nx, ny);
            from = QPoint(r.left, r.top);
            to = QPoint(platform::Screen::ToPixelsX(static_cast<double>(nx)), platform::Screen::ToPixelsY(static_cast<double>(ny)));
        };
        plan();
        emit d_.Control()->AssistBeforeMove();
        if (Orphaned())
            return;
        if (!window_)
            return Fail(NoWindow());
        const QString walk = AnimationNamed(d_.Control(), DirectionAnimation(QStringLiteral("Move"), to.x() - from.x(), to.y() - from.y()));
        walking_ = !walk.isEmpty() && d_.Control()->ShowAnimation(walk);
        if (Orphaned())
            return;
        if (!window_)
            return Fail(NoWindow());
        plan();
        window_->FollowBubble(true);
        const double hz = window_->screen() ? window_->screen()->refreshRate() : 0;
        glide_ = std::make_unique<Glide>(from, to, speed_, hz, [this](QPoint at) { Step(at); },
                                         [this, nx, ny] { Arrive(nx, ny); });
        glide_->Start();
    }

private:
    void Step(QPoint at)
    {
        if (Orphaned())
            return;
        if (!window_) {
            glide_->Stop();
            return Fail(NoWindow());
        }
        moved_ = true;
        window_->Move(static_cast<double>(at.x()) * platform::Screen::TwipsPerPixelX(),
                      static_cast<double>(at.y()) * platform::Screen::TwipsPerPixelY());
        window_->FollowBubble(); // a host bubble form lays itself out: host code runs
    }
    void Arrive(qint64 nx, qint64 ny)
    {
        if (Orphaned())
            return; // the last step's host code deleted the control
        if (!window_)
            return Fail(NoWindow());
        // The target as AssistMove would set it, to the twip.
        window_->Move(static_cast<double>(nx), static_cast<double>(ny));
        window_->FollowBubble();
        if (Orphaned())
            return;
        if (walking_)
            StandOnFirstFrame(d_.Engine()); // events run
        if (Orphaned())
            return;
        if (!window_)
            return Fail(NoWindow());
        emit d_.Control()->AssistIsMove();
        Done();
    }

    RequestContext& d_;
    int x_, y_;
    double speed_;
    QPointer<frmAssi> window_;
    std::unique_ptr<Glide> glide_;
    bool walking_ = false;
    bool moved_ = false;
};

class WaitRequest : public Request {
public:
    explicit WaitRequest(double seconds) : ms_(static_cast<int>(std::llround(seconds * 1000)))
    {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Done(); });
    }
    void Cancel() override { timer_.stop(); }
    bool NeedsWindow() const override { return false; }

protected:
    void Start() override { timer_.start(ms_); }

private:
    int ms_;
    QTimer timer_;
};

class ShowRequest : public Request {
public:
    explicit ShowRequest(RequestContext& d) : d_(d) {}
    bool NeedsWindow() const override { return false; }

protected:
    void Start() override
    {
        if (OpenWindow(d_.Engine()))
            return Done();
        // At its last place; the first time in the middle of the screen.
        const QPoint at = d_.LastPlace().value_or(
            QPoint(platform::Screen::Width() / 2 - 1200, platform::Screen::Height() / 2 - 1200));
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
    void Start() override
    {
        frmAssi* w = OpenWindow(d_.Engine());
        if (!w)
            return Done();
        d_.LastPlace() = QPoint(w->Left(), w->Top());
        QPointer<HelpAssistent> q(d_.Control());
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
        if (!d_.Speech().enabled)
            return Finish(VelmoraHintbox::rsCancelled, QStringLiteral("speech is switched off"));
        const int number = speech::Speaker::NextNumber();
        ended_ = QObject::connect(&d_.Speech(), &AssistantSpeech::UtteranceEnded, &d_.Speech(),
                                  [this, number](int ended, bool stopped, const QString& failure) {
                                      if (ended != number)
                                          return;
                                      QObject::disconnect(ended_);
                                      if (!failure.isEmpty())
                                          Fail(failure);
                                      else
                                          stopped ? Finish(VelmoraHintbox::rsCancelled) : Done();
                                  });
        try {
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
        if (!queue.Pending(number_))
            return Done();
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

frmAssi* OpenWindow(const CharacterEngine& engine) { return engine.OpenWindow(); }

CharacterEngine& EngineOf(HelpAssistent* q) { return *DataOf(q)->engine; }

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
    if (list.Count() > 0 && !list.Item(1).IsWave) {
        QPointer<frmAssi> window(w);
        w->setAnimatorLast(1);
        w->PlayerStep();
        if (!window)
            return;
    }
    w->Timer1()->setEnabled(false);
}

QString AnimationNamed(HelpAssistent* q, const QString& name)
{
    if (name.isEmpty())
        return QString();
    const QStringList names = q->AnimationList().toStringList();
    for (qsizetype i = 1; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return names[i];
    return QString();
}

std::unique_ptr<Request> MakePlayRequest(RequestContext& d, const QString& name)
{
    return std::make_unique<PlayRequest>(d.Control(), name);
}
std::unique_ptr<Request> MakeGestureRequest(RequestContext& d, int xTw, int yTw)
{
    return std::make_unique<GestureRequest>(d.Control(), xTw, yTw);
}
std::unique_ptr<Request> MakeMoveRequest(RequestContext& d, int xTw, int yTw, double speedPx)
{
    return std::make_unique<MoveRequest>(d, xTw, yTw, speedPx);
}
std::unique_ptr<Request> MakeWaitRequest(double seconds) { return std::make_unique<WaitRequest>(seconds); }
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
