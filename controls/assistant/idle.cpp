// SPDX-License-Identifier: MIT
#include "idle.h"

#include "requestqueue.h"
#include "characterplay.h"

#include "controls/engine/characterengine.h"
#include "controls/window/frmassi.h"

#include <QPointer>

namespace hbctl {

Idle::Idle(IdleContext& context, const RequestQueue& queue) : d_(context), queue_(queue)
{
    timer_.setSingleShot(true);
    // A coarse timer may fire a little early, and idling must not begin before its time.
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (!idling_) {
            Begin();
        } else if (playing_) {
            // One pass of a repeating idle animation is over.
            playing_ = false;
            StopPlayer(d_.Engine());
            timer_.start(NextPauseMs(d_.IdleSeconds()));
        } else {
            PlayNext();
        }
    });
}

bool Idle::CanIdle() const
{
    const frmAssi* w = OpenWindow(d_.Engine());
    return d_.IdleSeconds() > 0 && w && !w->Modal() && !queue_.Busy();
}

void Idle::Activity()
{
    QPointer<Idle> self(this);
    End(); // IdleEnd's handler may delete the control, and this with it
    if (!self)
        return;
    timer_.stop();
    if (CanIdle())
        timer_.start(d_.IdleSeconds() * 1000);
}

void Idle::Halt()
{
    QPointer<Idle> self(this);
    End();
    if (self)
        timer_.stop();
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
    timer_.stop();
    if (playing_) {
        playing_ = false;
        StopPlayer(d_.Engine());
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
        timer_.start(NextPauseMs(d_.IdleSeconds()));
        return;
    }
    playing_ = true;
    // One that repeats without end is stopped after one pass.
    if (const int pass = PassWithoutEndMs(d_.Engine().Courses()); pass >= 0)
        timer_.start(pass);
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
        if (timer_.isActive())
            Activity();
        return;
    }
    if (!playing_)
        return;
    playing_ = false;
    timer_.start(NextPauseMs(d_.IdleSeconds()));
}

} // namespace hbctl
