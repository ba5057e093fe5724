// SPDX-License-Identifier: MIT
#pragma once

// The requests both front ends run alike, each against the performer its front end gives:
// Play plays an animation to its end (one that repeats or halts in its middle counts as
// done after one pass), another animation started meanwhile cancels it; GestureAt plays
// the Gesture… animation of the direction to a point; MoveTo glides the character to a
// place while the Move… animation of the direction plays, and stands it on that
// animation's first frame at the end; Wait waits.

#include "performer.h"
#include "requestqueue.h"

#include <QPoint>
#include <QString>

#include <memory>

namespace hbctl {

std::unique_ptr<Request> MakePlayRequest(std::unique_ptr<Performer> performer, const QString& name);
// `point` in the host's units (Performer::PixelsOf).
std::unique_ptr<Request> MakeGestureRequest(std::unique_ptr<Performer> performer, QPoint point);
// `target` in the host's units (Performer::PlanWalk); `speedPx` pixels a second, above 0.
std::unique_ptr<Request> MakeMoveRequest(std::unique_ptr<Performer> performer, QPoint target, double speedPx);
// Needs no window; below 0 counts as 0.
std::unique_ptr<Request> MakeWaitRequest(int ms);

} // namespace hbctl
