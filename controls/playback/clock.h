// SPDX-License-Identifier: MIT
#pragma once

// The clock that drives the animation player: an interval, an on/off switch and the text
// tag through which a tick's outcome ($$BEGINSOUND, $$STOPSOUND, $$ANIMATIONEND) reaches
// whoever listens. Its owner calls the player on every tick; the desktop's clock is a
// platform timer, a test's clock ticks when the test says so.

#include <QString>

namespace hbctl {

class Clock {
public:
    virtual ~Clock() = default;
    /// Milliseconds to the next tick; setting it restarts the count, 0 stops the ticks.
    virtual void setInterval(int ms) = 0;
    /// Switches the ticks on or off; the interval stays.
    virtual void setEnabled(bool on) = 0;
    /// The text that travels with the clock: the player appends its reports to it.
    virtual QString Tag() const = 0;
    virtual void setTag(const QString& tag) = 0;
};

} // namespace hbctl
