// SPDX-License-Identifier: MIT
#pragma once

// Idling: after a set time without requests or clicks on the assistant, the character plays
// its Idle… animations, one at a time at random pauses, never the same one twice in a row.
// Only one single-shot timer is ever armed, for the next planned event.
//
// Idling reaches the control it idles for only through IdleContext: its character, its
// idle time, its animations and the two events it raises.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <random>

namespace hbctl {

class CharacterEngine;
class RequestQueue;

class IdleContext {
public:
    /// The character idling plays on.
    virtual CharacterEngine& Engine() const = 0;
    /// Seconds without activity before idling begins; 0: never.
    virtual int IdleSeconds() const = 0;
    /// The animations of the open file, in its order.
    virtual QStringList AnimationNames() const = 0;
    /// Plays an animation at once; False when it cannot start. Host handlers run: the
    /// control may be gone when it returns.
    virtual bool PlayAnimation(const QString& name) = 0;
    /// Raise IdleBegin and IdleEnd; host handlers may delete the control.
    virtual void RaiseIdleBegin() = 0;
    virtual void RaiseIdleEnd() = 0;

protected:
    ~IdleContext() = default;
};

class Idle : public QObject {
public:
    Idle(IdleContext& context, const RequestQueue& queue);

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

    IdleContext& d_;
    const RequestQueue& queue_;
    QTimer timer_; // the count before idling, then the pauses and repeating animations
    std::mt19937 random_{std::random_device{}()};
    QString last_;
    bool idling_ = false;
    bool playing_ = false;  // an idle animation plays
    bool starting_ = false; // our own ShowAnimation is under way
};

} // namespace hbctl
