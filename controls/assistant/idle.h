// SPDX-License-Identifier: MIT
#pragma once

// Idling: after a set time without requests or clicks on the assistant, the character plays
// its Idle… animations, one at a time at random pauses, never the same one twice in a row.
// Only one single-shot timer is ever armed, for the next planned event.

#include <QObject>
#include <QString>
#include <QTimer>

#include <random>

class HelpAssistent;

namespace hbctl {

class RequestQueue;

class Idle : public QObject {
public:
    Idle(HelpAssistent* q, const RequestQueue& queue);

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
    void OnAnimationBegin();
    void OnAnimationEnd();

    HelpAssistent* q_;
    const RequestQueue& queue_;
    QTimer timer_; // the count before idling, then the pauses and repeating animations
    std::mt19937 random_{std::random_device{}()};
    QString last_;
    bool idling_ = false;
    bool playing_ = false;  // an idle animation plays
    bool starting_ = false; // our own ShowAnimation is under way
};

} // namespace hbctl
