// SPDX-License-Identifier: MIT
#include "glide.h"

#include <QPointer>

#include <chrono>
#include <algorithm>
#include <cmath>

namespace hbctl {

Glide::Glide(QPoint from, QPoint to, double speedPxPerSecond, double refreshHz, std::function<void(QPoint)> frame,
             std::function<void()> arrived)
    : from_(from), to_(to), frame_(std::move(frame)), arrived_(std::move(arrived)), last_(from)
{
    const double distance = std::hypot(to_.x() - from_.x(), to_.y() - from_.y());
    // Duration is distance over speed: 300 px at 600 px/s gives 500 ms. A speed of zero or below
    // gives 0, so the first Tick ends the glide at `to` at once.
    durationMs_ = speedPxPerSecond > 0 ? distance / speedPxPerSecond * 1000.0 : 0.0;
    frameMs_ = 1000.0 / UsableRefresh(refreshHz);
    timer_.setSingleShot(true);
    // A coarse timer may fire up to 5 % late, which a 16 ms frame would show.
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &Glide::Tick);
}

double Glide::UsableRefresh(double hz)
{
    // NaN, infinite and out-of-range rates fall back to 60 Hz, so a reported 0 gives frames of
    // about 16.7 ms.
    return std::isfinite(hz) && hz >= 10 && hz <= 1000 ? hz : 60.0;
}

void Glide::Start()
{
    active_ = true;
    clock_.start();
    Tick();
}

void Glide::Stop()
{
    active_ = false;
    timer_.stop();
}

void Glide::Tick()
{
    if (!active_)
        return;
    const double elapsedMs = static_cast<double>(clock_.nsecsElapsed()) / 1e6;
    QPointer<Glide> self(this);
    if (elapsedMs >= durationMs_) {
        active_ = false;
        // The end position is sent once: when the last frame already rounded to `to`, it is not
        // sent again.
        if (last_ != to_.toPoint())
            frame_(to_.toPoint());
        if (self)
            arrived_();
        return;
    }
    const double f = elapsedMs / durationMs_;
    const QPoint at((from_ + (to_ - from_) * f).toPoint());
    if (at != last_) {
        last_ = at;
        frame_(at);
        // frame_ may have deleted or stopped the glide; then nothing more is scheduled.
        if (!self || !active_)
            return;
    }
    // The next frame is due at the next multiple of the frame time since the start.
    const double dueMs = (std::floor(elapsedMs / frameMs_) + 1) * frameMs_;
    const double nowMs = static_cast<double>(clock_.nsecsElapsed()) / 1e6;
    // A frame that took past its due time waits 0 ms rather than a negative time.
    const auto wait = std::chrono::milliseconds(std::max<long long>(0, std::llround(dueMs - nowMs)));
    timer_.start(wait);
}

} // namespace hbctl
