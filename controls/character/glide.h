// SPDX-License-Identifier: MIT
#pragma once

// A glide along a straight line at a steady speed, one position per refresh of the screen.
// Nothing ticks between frames: each frame schedules the next one only, at its due time
// counted from the start, so rounding never adds up to drift.

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QTimer>

#include <functional>

namespace hbctl {

class Glide : public QObject {
public:
    // `frame` gets each position on the way (pixels), the last one being `to` exactly; then
    // `arrived` runs. Either may delete the glide's owner: nothing of it is touched after.
    Glide(QPoint from, QPoint to, double speedPxPerSecond, double refreshHz, std::function<void(QPoint)> frame,
          std::function<void()> arrived);

    void Start();
    // Stays where the last frame put it.
    void Stop();
    bool Active() const { return active_; }
    // The time a frame is due after the previous one, in milliseconds.
    double FrameMs() const { return frameMs_; }
    // The refresh rate to use for a screen that reports `hz` (none or a strange value: 60).
    static double UsableRefresh(double hz);

private:
    void Tick();

    QPointF from_;
    QPointF to_;
    double durationMs_ = 0;
    double frameMs_ = 1000.0 / 60;
    std::function<void(QPoint)> frame_;
    std::function<void()> arrived_;
    QElapsedTimer clock_;
    QTimer timer_;
    QPoint last_;
    bool active_ = false;
};

} // namespace hbctl
