// SPDX-License-Identifier: MIT
#include "idle.h"

#include "requestqueue.h"

#include <QPointer>
#include <QTimer>

namespace hbctl {

namespace {

class TimerAlarm : public IdleAlarm {
public:
    TimerAlarm()
    {
        timer_.setSingleShot(true);
        // A coarse timer may fire a little early, and idling must not begin before its time.
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] { ring(); });
    }
    void Start(int ms) override { timer_.start(ms); }
    void Stop() override { timer_.stop(); }
    bool IsActive() const override { return timer_.isActive(); }

private:
    QTimer timer_;
};

} // namespace

Idle::Idle(IdleContext& context, const RequestQueue& queue, std::unique_ptr<IdleAlarm> alarm)
    : d_(context), queue_(queue), timer_(alarm ? std::move(alarm) : std::make_unique<TimerAlarm>())
{
    timer_->ring = [this] { Ring(); };
}

void Idle::Ring()
{
    if (!idling_) {
        Begin();
    } else if (playing_) {
        // One pass of a repeating idle animation is over.
        playing_ = false;
        d_.StopAnimation();
        timer_->Start(NextPauseMs(d_.IdleSeconds()));
    } else {
        PlayNext();
    }
}

bool Idle::CanIdle() const
{
    return d_.IdleSeconds() > 0 && d_.CanPlay() && !queue_.Busy();
}

void Idle::Activity()
{
    QPointer<Idle> self(this);
    End(); // IdleEnd's handler may delete the control, and this with it
    if (!self)
        return;
    timer_->Stop();
    if (CanIdle())
        timer_->Start(d_.IdleSeconds() * 1000);
}

void Idle::Halt()
{
    QPointer<Idle> self(this);
    End();
    if (self)
        timer_->Stop();
}

void Idle::Begin()
{
    if (!CanIdle())
        return;
    idling_ = true;
    QPointer<Idle> self(this);
    d_.RaiseIdleBegin();
    if (self && idling_)
        PlayNext();
}

void Idle::End()
{
    if (!idling_)
        return;
    idling_ = false;
    timer_->Stop();
    if (playing_) {
        playing_ = false;
        d_.StopAnimation();
    }
    d_.RaiseIdleEnd();
}

int Idle::NextPauseMs(int seconds)
{
    // Half to one and a half times the idle time: alive, but not restless.
    const int ms = std::max(1, seconds) * 1000;
    return std::uniform_int_distribution<int>(ms / 2, ms + ms / 2)(random_);
}

QString Idle::Choose(const QStringList& names, const QString& previous)
{
    QStringList pick = names;
    if (pick.size() > 1)
        pick.removeAll(previous);
    if (pick.isEmpty())
        return QString();
    return pick.at(std::uniform_int_distribution<qsizetype>(0, pick.size() - 1)(random_));
}

void Idle::PlayNext()
{
    if (!CanIdle()) {
        End();
        return;
    }
    const QStringList names = d_.AnimationNames();
    QStringList idle;
    for (const QString& n : names)
        if (n.startsWith(QStringLiteral("Idle"), Qt::CaseInsensitive))
            idle << n;
    // A character without idle animations idles standing still: nothing more is planned.
    if (idle.isEmpty())
        return;
    last_ = Choose(idle, last_);
    QPointer<Idle> self(this);
    starting_ = true;
    const bool started = d_.PlayAnimation(last_);
    if (!self)
        return;
    starting_ = false;
    if (!idling_)
        return;
    if (!started) {
        timer_->Start(NextPauseMs(d_.IdleSeconds()));
        return;
    }
    playing_ = true;
    // One that repeats without end is stopped after one pass.
    if (const int pass = d_.PassWithoutEndMs(); pass >= 0)
        timer_->Start(pass);
}

void Idle::OnAnimationBegin()
{
    if (starting_)
        return;
    // Someone else's animation: idling ends, and the count starts again.
    Activity();
}

void Idle::OnAnimationEnd()
{
    if (!idling_) {
        // The end of someone else's animation counts as activity only while counting.
        if (timer_->IsActive())
            Activity();
        return;
    }
    if (!playing_)
        return;
    playing_ = false;
    timer_->Start(NextPauseMs(d_.IdleSeconds()));
}

} // namespace hbctl
