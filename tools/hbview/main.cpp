// SPDX-License-Identifier: MIT
// hbview: looks at an animation resource file as the assistant would play it.
//
//   hbview FILE.anr                   list, play and check in a window
//   hbview --check FILE.anr           check only, no window; exit 1 on a problem
#include "tools/hbview/commandline.h"
#include "tools/hbview/previewwindow.h"
#include "tools/hbview/resourcereport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <cstdio>

namespace {

void Write(std::FILE* to, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), to);
    std::fflush(to);
}

QStringList ArgumentsOf(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QFile::decodeName(argv[i]);
    return args;
}

// The report on standard output when the file is clean, on standard error otherwise.
hbview::ResourceReport CheckAndReport(const hbview::Options& o)
{
    const hbview::ResourceReport report = hbview::CheckResourceFile(o.file);
    const QString text = hbview::FormatReport(o.file, report, o.quiet);
    Write(report.problems.isEmpty() ? stdout : stderr, text);
    return report;
}

int Check(char* program, const hbview::Options& o)
{
    // Reading the file needs no window system at all.
    int appArgc = 1;
    char* appArgv[] = {program, nullptr};
    QCoreApplication app(appArgc, appArgv);
    return CheckAndReport(o).problems.isEmpty() ? 0 : 1;
}

int View(char* program, const hbview::Options& o)
{
    // Without a display Qt would abort; with one it cannot reach, fall back and say so.
    const bool display = !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    const bool chosen = !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    if (!display && !chosen) {
        Write(stderr, QStringLiteral("hbview: no display to show %1 on (DISPLAY and WAYLAND_DISPLAY are unset); "
                                     "hbview --check %1 checks it without one\n")
                          .arg(o.file));
        return 1;
    }
    if (!chosen)
        qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ? "xcb;offscreen" : "wayland;xcb;offscreen");
    int appArgc = 1;
    char* appArgv[] = {program, nullptr};
    QApplication app(appArgc, appArgv);
    QApplication::setApplicationName(QStringLiteral("hbview"));
    if (!chosen && QGuiApplication::platformName() == u"offscreen") {
        Write(stderr, QStringLiteral("hbview: cannot reach the display %1\n")
                          .arg(qEnvironmentVariable(qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ? "DISPLAY" : "WAYLAND_DISPLAY")));
        return 1;
    }

    const hbview::ResourceReport report = CheckAndReport(o);
    if (!report.opened)
        return 1;
    hbview::PreviewWindow window(o.file, report);
    QString why;
    if (!window.Start(&why)) {
        Write(stderr, QStringLiteral("%1: %2\n").arg(o.file, why));
        return 1;
    }
    const QString first = report.animations.isEmpty() ? QString() : report.animations.first().name;
    const QString name = o.play.isEmpty() ? first : o.play;
    if (!name.isEmpty() && !window.Play(name)) {
        Write(stderr, QStringLiteral("%1: animation %2 cannot be played\n").arg(o.file, name));
        if (!o.play.isEmpty())
            return 1;
    }
    if (o.quitAfterMs >= 0)
        QTimer::singleShot(o.quitAfterMs, &window, &QWidget::close);
    return app.exec();
}

} // namespace

int main(int argc, char** argv)
{
    const hbview::Options o = hbview::ParseOptions(ArgumentsOf(argc, argv));
    switch (o.mode) {
    case hbview::Options::Mode::Help:
        Write(stdout, hbview::HelpText());
        return 0;
    case hbview::Options::Mode::Version:
        Write(stdout, hbview::VersionText());
        return 0;
    case hbview::Options::Mode::Error:
        Write(stderr, QStringLiteral("hbview: %1 (hbview --help shows the usage)\n").arg(o.error));
        return 2;
    case hbview::Options::Mode::Check:
        return Check(argv[0], o);
    case hbview::Options::Mode::View:
        break;
    }
    return View(argv[0], o);
}
