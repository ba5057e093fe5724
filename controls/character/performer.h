// SPDX-License-Identifier: MIT
#pragma once

// What the requests that play, gesture, walk and wait (requestkinds.h) need of a front end:
// the widget control and the widget-free character each give one of these to every such
// request, so that the requests themselves are written once.
//
// Calls marked "host code may run" may end in a host handler that deletes the front end and
// its queue; the request checks Orphaned() after each of them and then calls nothing here.

#include <QList>
#include <QMetaObject>
#include <QPoint>
#include <QString>

#include <functional>

namespace hbctl {

class Performer {
public:
    virtual ~Performer() = default;

    // Why the character cannot act now (no file open, no window); empty when it can. What
    // it finds there now is what the request acts on until it ends.
    virtual QString Prepare() = 0;
    // Why the request cannot go on after host code ran: what Prepare found is gone.
    virtual QString Lost() const = 0;

    // The file's spelling of animation `name` (any case); empty when it has none.
    virtual QString AnimationNamed(const QString& name) const = 0;
    // Starts an animation at once; it announces itself as AnimationBegin (host code may
    // run). False when it did not start.
    virtual bool StartAnimation(const QString& name) = 0;
    // For the animation just started, when it never reports its end: how long one pass
    // takes (ms); -1 when it reports its end.
    virtual int PassWithoutEndMs() const = 0;
    // Calls `heard` on every AnimationBegin from now on, until the request drops the link.
    virtual QMetaObject::Connection OnAnimationBegin(std::function<void()> heard) = 0;
    // Calls `heard` whenever an animation ends, on every way the front end hears it.
    virtual QList<QMetaObject::Connection> OnAnimationEnd(std::function<void()> heard) = 0;
    // Stops the player on the frame it shows. Also called from Cancel while the front end is
    // being destroyed (its queue going), so it must hold up then.
    virtual void StopPlayer() = 0;
    // Ends the animation on its first frame, the pose a walk stands in (host code may run).
    virtual void StandOnFirstFrame() = 0;

    // The centre of the character's body on the screen, pixels.
    virtual QPoint BodyCentre() const = 0;
    // A point the host gave, in pixels.
    virtual QPoint PixelsOf(QPoint point) const { return point; }

    // A walk: from where the character stands to where it is to stand (pixels, its top-left
    // corner), and the exact place (the host's units) set at the end.
    struct Walk {
        QPoint from;
        QPoint to;
        QPoint end;
    };
    // Where a walk to `target` (the host's units) goes, as the character stands now. Asked
    // once more after the walk animation started, which may have changed its size.
    virtual Walk PlanWalk(QPoint target) const = 0;
    // Before the walk's animation starts (host code may run).
    virtual void BeforeMove() {}
    // Right before the first step (host code may run).
    virtual void WalkStarts() {}
    // One step of the walk (host code may run).
    virtual void StepTo(QPoint topLeftPx) = 0;
    // The last one, to the exact place (host code may run).
    virtual void ArriveAt(QPoint end) = 0;
    // The character has moved: it arrived, or it was stopped on its way (host code may run).
    virtual void Moved() {}
    // The screen's refresh rate, 0 when unknown.
    virtual double RefreshRate() const { return 0; }
};

} // namespace hbctl
