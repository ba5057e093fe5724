// SPDX-License-Identifier: MIT
// hbview: looks at an animation resource file as the assistant would play it.
//
//   hbview FILE.anr                   list, play and check in a window
//   hbview --check FILE.anr           check only, no window; exit 1 on a problem
#include "tools/hbview/previewwindow.h"
#include "tools/hbview/resourcereport.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    // The check needs no display; decide before the application object exists.
    bool checkOnly = false;
    for (int i = 1; i < argc; ++i)
        checkOnly = checkOnly || QByteArray(argv[i]) == "--check";
    if (checkOnly && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("hbview"));
    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Previews and checks an animation resource file."));
    options.addHelpOption();
    const QCommandLineOption check(QStringLiteral("check"), QStringLiteral("Check without a window; exit 1 on a problem."));
    const QCommandLineOption play(QStringLiteral("play"), QStringLiteral("Start playing <animation>."), QStringLiteral("animation"));
    const QCommandLineOption quitAfter(QStringLiteral("quit-after"), QStringLiteral("End after <ms> milliseconds."),
                                       QStringLiteral("ms"));
    options.addOptions({check, play, quitAfter});
    options.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The animation resource file (.anr)."));
    options.process(app);
    if (options.positionalArguments().size() != 1) {
        std::fputs(qPrintable(options.helpText()), stderr);
        return 2;
    }
    const QString path = options.positionalArguments().first();
    const hbview::ResourceReport report = hbview::CheckResourceFile(path);
    const QByteArray text = hbview::FormatReport(path, report).toLocal8Bit();
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), report.problems.isEmpty() ? stdout : stderr);
    if (options.isSet(check))
        return report.problems.isEmpty() ? 0 : 1;
    if (!report.opened)
        return 1;

    hbview::PreviewWindow window(path, report);
    QString why;
    if (!window.Start(&why)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(why));
        return 1;
    }
    const QString first = report.animations.isEmpty() ? QString() : report.animations.first().name;
    const QString name = options.isSet(play) ? options.value(play) : first;
    if (!name.isEmpty() && !window.Play(name)) {
        std::fprintf(stderr, "%s: animation %s cannot be played\n", qPrintable(path), qPrintable(name));
        if (options.isSet(play))
            return 1;
    }
    if (options.isSet(quitAfter))
        QTimer::singleShot(options.value(quitAfter).toInt(), &window, &QWidget::close);
    return app.exec();
}
