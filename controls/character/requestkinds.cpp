// SPDX-License-Identifier: MIT
#include "requestkinds.h"

#include "courseplay.h"
#include "glide.h"

#include <QList>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace hbctl {

namespace {

// Connections that end with the request.
class Links {
public:
    // Disconnecting on destruction keeps the lambdas, which capture the request's `this`, from
    // running after it is gone.
    ~Links() { Drop(); }
    void Add(const QMetaObject::Connection& c) { links_ << c; }
    // Clearing the list makes a second Drop, such as the destructor's after an explicit one,
    // disconnect nothing again.
    void Drop()
    {
        for (const auto& c : std::as_const(links_))
            QObject::disconnect(c);
        links_.clear();
    }

private:
    QList<QMetaObject::Connection> links_;
};

QString NoAnimation(const QString& name) { return QStringLiteral("the character has no animation \"%1\"").arg(name); }

// Plays one animation: Done when it ends or, for one that never reports its end, after one pass on
// the single-shot timer; cancelled when another animation begins.
class PlayRequest : public Request {
public:
    PlayRequest(std::unique_ptr<Performer> performer, QString name) : p_(std::move(performer)), name_(std::move(name))
    {
        pass_.setSingleShot(true);
        QObject::connect(&pass_, &QTimer::timeout, [this] {
            links_.Drop();
            Done();
        });
    }
    void Cancel() override
    {
        // The links go first, so nothing the front end reports while the player stops reaches this
        // request.
        links_.Drop();
        pass_.stop();
        p_->StopPlayer();
    }

protected:
    // The animation to play; empty, with the reason in `why`, when there is none.
    virtual QString Resolve(QString& why)
    {
        const QString name = p_->AnimationNamed(name_);
        if (name.isEmpty())
            why = NoAnimation(name_);
        return name;
    }

    void Start() override
    {
        if (const QString why = p_->Prepare(); !why.isEmpty())
            return Fail(why);
        QString why;
        const QString name = Resolve(why);
        if (name.isEmpty())
            return Fail(why);
        // Another animation started meanwhile ends this one.
        links_.Add(p_->OnAnimationBegin([this] {
            if (starting_)
                return;
            links_.Drop();
            pass_.stop();
            Finish(VelmoraHintbox::rsCancelled);
        }));
        starting_ = true;
        const bool started = p_->StartAnimation(name);
        // StartAnimation runs host code; once orphaned, nothing of the request or the performer
        // may be touched.
        if (Orphaned())
            return; // AnimationBegin's handler deleted the front end
        starting_ = false;
        if (!started) {
            // A failed start must not leave the begin link behind, or a later animation would
            // finish this request again.
            links_.Drop();
            return Fail(QStringLiteral("the animation \"%1\" could not be loaded").arg(name));
        }
        const int pass = p_->PassWithoutEndMs();
        // A non-negative pass means the animation never reports its end, so the timer alone
        // finishes it and no end links are made.
        if (pass >= 0)
            return pass_.start(pass);
        for (const auto& link : p_->OnAnimationEnd([this] {
                 links_.Drop();
                 Done();
             }))
            links_.Add(link);
    }

    std::unique_ptr<Performer> p_;

private:
    QString name_;
    Links links_;
    QTimer pass_;
    bool starting_ = false;
};

// The Gesture… animation for the direction from the body's centre to a point.
class GestureRequest : public PlayRequest {
public:
    // The name stays empty: Resolve is overridden and finds the animation from the point instead.
    GestureRequest(std::unique_ptr<Performer> performer, QPoint point) : PlayRequest(std::move(performer), QString()), point_(point) {}

protected:
    QString Resolve(QString& why) override
    {
        const QPoint centre = p_->BodyCentre();
        const QPoint target = p_->PixelsOf(point_);
        // The offset from the body's centre picks the direction; an empty result is reported as
        // the point being the centre.
        const QString wanted = DirectionAnimation(QStringLiteral("Gesture"), target.x() - centre.x(), target.y() - centre.y());
        if (wanted.isEmpty()) {
            why = QStringLiteral("the point is the character's centre: no direction to gesture in");
            return QString();
        }
        const QString name = p_->AnimationNamed(wanted);
        if (name.isEmpty())
            why = NoAnimation(wanted);
        return name;
    }

private:
    QPoint point_;
};

// A straight glide; the Move… animation of the direction plays on the way when the file has
// it, and the character stands on its first frame at the end.
class MoveRequest : public Request {
public:
    // `speed` is in pixels per second, as Glide takes it.
    MoveRequest(std::unique_ptr<Performer> performer, QPoint target, double speed)
        : p_(std::move(performer)), target_(target), speed_(speed)
    {
    }
    void Cancel() override
    {
        // A request cancelled before its glide existed has nothing to stop.
        if (!glide_)
            return;
        glide_->Stop();
        // The player is stopped only when a walk animation was started; a glide without one leaves
        // it alone.
        if (walking_)
            p_->StopPlayer();
    }
    void AfterCancel() override
    {
        if (!glide_)
            return;
        if (walking_)
            p_->StandOnFirstFrame();
        // Moved is raised only when at least one step was taken, the front end still exists and
        // what Prepare found is not lost.
        if (!Orphaned() && moved_ && p_->Lost().isEmpty())
            p_->Moved();
    }

protected:
    void Start() override
    {
        if (const QString why = p_->Prepare(); !why.isEmpty())
            return Fail(why);
        // This first plan chooses the Move direction; it is planned again after the animation
        // starts.
        Performer::Walk walk = p_->PlanWalk(target_);
        p_->BeforeMove();
        // Over() is true when a host handler finished or cancelled the request during BeforeMove.
        if (Orphaned() || Over())
            return; // deleted, or stopped, by the host before it set off
        if (const QString why = p_->Lost(); !why.isEmpty())
            return Fail(why);
        const QString animation = p_->AnimationNamed(
            DirectionAnimation(QStringLiteral("Move"), walk.to.x() - walk.from.x(), walk.to.y() - walk.from.y()));
        // Without a matching animation walking_ stays false and the character glides in its
        // current pose.
        walking_ = !animation.isEmpty() && p_->StartAnimation(animation);
        if (Orphaned() || StoppedMeanwhile())
            return;
        if (const QString why = p_->Lost(); !why.isEmpty())
            return Fail(why);
        // The first animation of a file may have given the character its size.
        walk = p_->PlanWalk(target_);
        p_->WalkStarts();
        if (Orphaned() || StoppedMeanwhile())
            return;
        // The exact end place is copied into the arrival callback so Arrive sets the planned place
        // even when steps rounded.
        const QPoint end = walk.end;
        // The glide is owned by the request, so its callbacks capturing `this` die with it.
        glide_ = std::make_unique<Glide>(walk.from, walk.to, speed_, p_->RefreshRate(), [this](QPoint at) { Step(at); },
                                         [this, end] { Arrive(end); });
        glide_->Start();
    }

private:
    // Stopped by a host handler before the glide set off, which Cancel could not see to: no
    // walk on the spot.
    bool StoppedMeanwhile()
    {
        if (!Over())
            return false;
        if (walking_) {
            p_->StopPlayer();
            p_->StandOnFirstFrame();
        }
        return true;
    }
    void Step(QPoint at)
    {
        if (Orphaned())
            return;
        // A lost front end stops the glide before failing, so no further steps arrive.
        if (const QString why = p_->Lost(); !why.isEmpty()) {
            glide_->Stop();
            return Fail(why);
        }
        // Marks that the character left its place, which AfterCancel needs to decide on Moved.
        moved_ = true;
        p_->StepTo(at);
    }
    void Arrive(QPoint end)
    {
        if (Orphaned())
            return; // the last step's host code deleted the front end
        if (const QString why = p_->Lost(); !why.isEmpty())
            return Fail(why);
        p_->ArriveAt(end);
        // ArriveAt runs host code; each later call is guarded again for the same reason.
        if (Orphaned())
            return;
        if (walking_)
            p_->StandOnFirstFrame();
        if (Orphaned())
            return;
        if (const QString why = p_->Lost(); !why.isEmpty())
            return Fail(why);
        p_->Moved();
        Done();
    }

    std::unique_ptr<Performer> p_;
    QPoint target_;
    double speed_;
    std::unique_ptr<Glide> glide_;
    bool walking_ = false;
    bool moved_ = false;
};

class WaitRequest : public Request {
public:
    // A negative wait becomes 0 and finishes on the next timer event.
    explicit WaitRequest(int ms) : ms_(std::max(0, ms))
    {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Done(); });
    }
    void Cancel() override { timer_.stop(); }
    // Waiting touches no character, so it goes on without a window.
    bool NeedsWindow() const override { return false; }

protected:
    void Start() override { timer_.start(ms_); }

private:
    int ms_;
    QTimer timer_;
};

} // namespace

std::unique_ptr<Request> MakePlayRequest(std::unique_ptr<Performer> performer, const QString& name)
{
    return std::make_unique<PlayRequest>(std::move(performer), name);
}

std::unique_ptr<Request> MakeGestureRequest(std::unique_ptr<Performer> performer, QPoint point)
{
    return std::make_unique<GestureRequest>(std::move(performer), point);
}

std::unique_ptr<Request> MakeMoveRequest(std::unique_ptr<Performer> performer, QPoint target, double speedPx)
{
    return std::make_unique<MoveRequest>(std::move(performer), target, speedPx);
}

std::unique_ptr<Request> MakeWaitRequest(int ms) { return std::make_unique<WaitRequest>(ms); }

} // namespace hbctl
