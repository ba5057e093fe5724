// SPDX-License-Identifier: MIT
#include "timer.h"

#include <QPointer>

namespace platform {

Timer::Timer(QObject* parent) : QObject(parent)
{
    // Frames are timed by this clock: ask for millisecond accuracy.
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &Timer::Fire);
}

void Timer::setInterval(int ms)
{
    interval_ = ms < 0 ? 0 : ms;
    Apply();
}

void Timer::setEnabled(bool on)
{
    enabled_ = on;
    Apply();
}

void Timer::Apply()
{
    if (enabled_ && interval_ > 0)
        timer_.start(interval_);
    else
        timer_.stop();
}

void Timer::Fire()
{
    // Handlers process pending events; a tick that comes due meanwhile is dropped,
    // as a message-based timer would coalesce it.
    if (inTick_)
        return;
    inTick_ = true;
    QPointer<Timer> alive(this); // a handler may unload the form that owns this timer
    emit Tick();
    if (alive)
        inTick_ = false;
}

} // namespace platform
