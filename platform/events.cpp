// SPDX-License-Identifier: MIT
#include "events.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

namespace platform {

namespace {

// Sees the application's quit request on its way to the application object.
class QuitWatch : public QObject {
    Q_OBJECT

public:
    // Created once an application exists and parented to it, so it dies with the application. The
    // QPointer then reads null, and a later application gets a new watcher.
    static QuitWatch* Instance()
    {
        static QPointer<QuitWatch> watch;
        if (!watch && QCoreApplication::instance())
            watch = new QuitWatch(QCoreApplication::instance());
        return watch;
    }

signals:
    void Requested();

protected:
    // Only watches: every event is passed on, and only Quit sent to the application object raises
    // Requested.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Quit && watched == QCoreApplication::instance())
            emit Requested();
        return false;
    }

private:
    // As a filter on the application, it sees the Quit event before the application acts on it.
    explicit QuitWatch(QCoreApplication* app) : QObject(app) { app->installEventFilter(this); }
};

} // namespace

void OnQuitRequest(QObject* context, std::function<void()> handler)
{
    // With no application, the handler is never connected. The connection ends when `context` is
    // destroyed.
    if (QuitWatch* watch = QuitWatch::Instance())
        QObject::connect(watch, &QuitWatch::Requested, context, std::move(handler));
}

void DoEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void DoEventsThrottled()
{
    // One timer shared by all callers. The first call always processes; calls within 5 ms of the
    // last pass are skipped.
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
    // A zero wait becomes one pass that does not block.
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
        // At the deadline, done() is asked once more, so a condition met by the last pass still
        // reports true. A timeout of 0 just returns done().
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
    // Each wait may end early on any event, so it loops until the full time has passed.
    for (qint64 left = ms; left > 0; left = ms - clock.elapsed())
        WaitForEvents(static_cast<int>(left));
}

} // namespace platform

#include "events.moc"
