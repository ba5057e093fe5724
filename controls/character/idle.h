// SPDX-License-Identifier: MIT
#pragma once

// Idling: after a set time without requests or clicks on the assistant, the character plays
// its Idle… animations, one at a time at random pauses, never the same one twice in a row.
// Only one single-shot alarm is ever armed, for the next planned event.
//
// Idling reaches the control it idles for only through IdleContext (whether its character
// may play, its idle time, its animations and the two events it raises) and keeps time on
// an IdleAlarm; it needs neither widgets nor a control.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <random>

namespace hbctl {

class RequestQueue;

class IdleContext {
public:
    /// Whether the character may play now: its window is open and no modal message is up.
    virtual bool CanPlay() const = 0;
    /// Seconds without activity before idling begins; 0: never.
    virtual int IdleSeconds() const = 0;
    /// The animations of the open file, in its order.
    virtual QStringList AnimationNames() const = 0;
    /// Plays an animation at once; False when it cannot start. Host handlers run: the
    /// control may be gone when it returns.
    virtual bool PlayAnimation(const QString& name) = 0;
    /// For the animation that plays, when it never reports its end: one pass in
    /// milliseconds (-1 when it ends by itself).
    virtual int PassWithoutEndMs() const = 0;
    /// Stops the player: the character stays on the frame it shows.
    virtual void StopAnimation() = 0;
    /// Raise IdleBegin and IdleEnd; host handlers may delete the control.
    virtual void RaiseIdleBegin() = 0;
    virtual void RaiseIdleEnd() = 0;

protected:
    ~IdleContext() = default;
};

/// A single-shot alarm: the desktop's runs on a precise QTimer, a test's rings when told.
class IdleAlarm {
public:
    virtual ~IdleAlarm() = default;
    /// Rings once after `ms` milliseconds; a running count starts again.
    virtual void Start(int ms) = 0;
    virtual void Stop() = 0;
    virtual bool IsActive() const = 0;
    /// What ringing calls; set once, before the first Start.
    std::function<void()> ring;
};

class Idle : public QObject {
public:
    /// Without an alarm, idling keeps time on a precise QTimer.
    Idle(IdleContext& context, const RequestQueue& queue, std::unique_ptr<IdleAlarm> alarm = nullptr);

    /// An animation began (someone else's ends idling) / ended; the control connects them to
    /// its AnimationBegin and AnimationEnd events.
    void OnAnimationBegin();
    void OnAnimationEnd();

    // Something happened: idling ends, and the count starts again when nothing is queued
    // and the window is open.
    void Activity();
    // Idling ends and nothing is counted (the window went away).
    void Halt();
    bool Idling() const { return idling_; }
    // The animations and pauses follow this seed from now on.
    void Seed(quint32 seed) { random_.seed(seed); }
    // The pause before the next idle animation, in milliseconds, for `seconds` of idle time.
    int NextPauseMs(int seconds);
    // One of `names` at random, never `previous` unless it is the only one.
    QString Choose(const QStringList& names, const QString& previous);

private:
    bool CanIdle() const;
    void Begin();
    void End();
    void PlayNext();
    void Ring();

    IdleContext& d_;
    const RequestQueue& queue_;
    std::unique_ptr<IdleAlarm> timer_; // the count before idling, then the pauses and repeating animations
    std::mt19937 random_{std::random_device{}()};
    QString last_;
    bool idling_ = false;
    bool playing_ = false;  // an idle animation plays
    bool starting_ = false; // our own ShowAnimation is under way
};

} // namespace hbctl
