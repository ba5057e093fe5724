// SPDX-License-Identifier: MIT
#include "events.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace platform {

void DoEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void DoEventsThrottled()
{
    static QElapsedTimer last;
    if (last.isValid() && last.elapsed() < 5)
        return;
    DoEvents();
    last.start();
}

void WaitForEvents(int maxWaitMs)
{
    if (!QCoreApplication::instance())
        return;
    if (maxWaitMs == 0) {
        DoEvents();
        return;
    }
    // The wake-up timer only guarantees that the wait ends; any other event ends it sooner.
    QTimer wake;
    if (maxWaitMs > 0) {
        wake.setSingleShot(true);
        wake.setTimerType(Qt::PreciseTimer);
        QObject::connect(&wake, &QTimer::timeout, [] {});
        wake.start(maxWaitMs);
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void WaitUntil(const std::function<bool()>& done)
{
    while (!done())
        WaitForEvents(-1);
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0)
            return done();
        WaitForEvents(static_cast<int>(left));
    }
    return true;
}

void ProcessEventsFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    for (qint64 left = ms; left > 0; left = ms - clock.elapsed())
        WaitForEvents(static_cast<int>(left));
}

} // namespace platform
