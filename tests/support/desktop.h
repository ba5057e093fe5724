// SPDX-License-Identifier: MIT
#pragma once

// A virtual X display with a window manager, for tests that need real windows, focus and
// real mouse input. The processes it starts end with it, in reverse order.

#include <QDir>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QThread>

namespace testing_support {

// The exit status of a test program none of whose tests could run (SKIP_RETURN_CODE in
// CTest): reported as skipped, never as passed.
inline constexpr int kSkipped = 77;

class VirtualDesktop {
public:
    VirtualDesktop() = default;
    VirtualDesktop(const VirtualDesktop&) = delete;
    VirtualDesktop& operator=(const VirtualDesktop&) = delete;

    ~VirtualDesktop()
    {
        for (QProcess* p : processes_) {
            p->terminate();
            if (!p->waitForFinished(3000)) {
                p->kill();
                p->waitForFinished(3000);
            }
            delete p;
        }
    }

    // Starts Xvfb (1280 x 1024) on the first free display from firstDisplay on, then openbox.
    // Test programs that run side by side start from different numbers.
    bool Start(int firstDisplay)
    {
        for (int n = firstDisplay; n < firstDisplay + 60 && display_.isEmpty(); ++n) {
            const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(n);
            if (QFile::exists(socket) || QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
                continue;
            QProcess* x = Launch("Xvfb", {QStringLiteral(":%1").arg(n), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
            for (int i = 0; i < 100 && !QFile::exists(socket) && x->state() != QProcess::NotRunning; ++i)
                QThread::msleep(50);
            if (QFile::exists(socket))
                display_ = QStringLiteral(":%1").arg(n);
        }
        if (display_.isEmpty())
            return false;
        Launch("openbox", {"--sm-disable"});
        QThread::msleep(700); // the window manager takes over the screen
        return true;
    }

    QString Display() const { return display_; }

    // This process's environment, pointed at the virtual display.
    QProcessEnvironment Environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!display_.isEmpty())
            env.insert("DISPLAY", display_);
        env.remove("WAYLAND_DISPLAY");
        return env;
    }

    // Starts a program on the virtual display; it is stopped when the desktop ends.
    QProcess* Launch(const QString& program, const QStringList& args)
    {
        auto* p = new QProcess;
        p->setProcessEnvironment(Environment());
        p->setStandardOutputFile(QProcess::nullDevice());
        p->setStandardErrorFile(QProcess::nullDevice());
        p->start(program, args);
        p->waitForStarted(5000);
        processes_.prepend(p);
        return p;
    }

private:
    QList<QProcess*> processes_;
    QString display_;
};

// Starts a session bus of the test's own in `dir`, with the accessibility bus on it, and
// points this process (and what it starts from now on) at them, with Qt's accessibility
// switched on. Returns what is missing for that (empty when all is there); `python` is the
// interpreter the test's AT-SPI client runs with.
inline QString StartAccessibilityBus(VirtualDesktop& desktop, const QString& dir, const QString& python)
{
    const QString launcher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");
    if (QStandardPaths::findExecutable("dbus-daemon").isEmpty())
        return QStringLiteral("dbus-daemon");
    if (!QFile::exists(launcher))
        return QStringLiteral("at-spi-bus-launcher");
    if (QProcess::execute(python, {"-c", "import pyatspi"}) != 0)
        return QStringLiteral("pyatspi");
    const QString socket = QDir(dir).filePath(QStringLiteral("bus"));
    const QString address = QStringLiteral("unix:path=") + socket;
    desktop.Launch("dbus-daemon", {"--session", "--nofork", "--address=" + address});
    for (int i = 0; i < 100 && !QFile::exists(socket); ++i)
        QThread::msleep(50);
    if (!QFile::exists(socket))
        return QStringLiteral("a private session bus");
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toLocal8Bit());
    desktop.Launch(launcher, {"--launch-immediately"});
    // A Qt program asks for the accessibility bus when it starts: it must be there by then.
    bool up = false;
    for (int i = 0; i < 100 && !up; ++i) {
        QProcess ask;
        ask.start("dbus-send", {"--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress"});
        up = ask.waitForFinished(2000) && ask.exitCode() == 0;
        if (!up)
            QThread::msleep(100);
    }
    if (!up)
        return QStringLiteral("a running at-spi bus");
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    return QString();
}

} // namespace testing_support
