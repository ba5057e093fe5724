// SPDX-License-Identifier: MIT
// An example host of the hbctl controls: a form with an assistant, designed in Qt Designer,
// and a bubble form of its own that the assistant shows beside its window.
//
//   hbctl_example [--quit-after MS] [RESOURCE.anr]
//
// The assistant plays the first animation of RESOURCE.anr, or of the example's own
// character (built from character/example.rsc) when none is named. The program ends when the
// bubble's button is pressed, or after MS milliseconds. Exit status: 0 when the assistant
// opened, 2 when the resource file could not be opened, 3 when the assistant did not open.

#include "ui_bubbleform.h"
#include "ui_hostform.h"

#include <hbctl/helpassistent.h>
#include <hbctl/version.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QScreen>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("An example host of the hbctl controls"));
    options.addHelpOption();
    const QCommandLineOption quitAfter(QStringLiteral("quit-after"),
                                       QStringLiteral("End after <ms> milliseconds."), QStringLiteral("ms"));
    options.addOption(quitAfter);
    options.addPositionalArgument(QStringLiteral("resource"), QStringLiteral("An animation resource file (.anr)."));
    options.process(app);

    QWidget host;
    Ui::HostForm hostUi;
    hostUi.setupUi(&host);
    // A bubble form is a borderless window; its bubble control gives it its shape.
    QWidget bubbleForm(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    Ui::BubbleForm bubbleUi;
    bubbleUi.setupUi(&bubbleForm);
    HelpAssistent* assistant = hostUi.HelpAssistent1;

    auto finish = [&] {
        assistant->StopSound();
        assistant->AssistDestroy();
        app.quit();
    };
    QObject::connect(bubbleUi.HelpButton1, &HelpButton::Click, &app, finish);
    if (options.isSet(quitAfter))
        QTimer::singleShot(options.value(quitAfter).toInt(), &app, finish);

    QObject::connect(assistant, &HelpAssistent::BubbleIsVisible, &app, [](const QString& name) {
        std::printf("bubble shown: %s\n", qPrintable(name));
        std::fflush(stdout);
    });

    // Place the host before asking for its position: the assistant stands at its right edge.
    host.move(host.screen()->availableGeometry().center() - host.rect().center());
    host.show();
    hostUi.Status->setText(QStringLiteral("hbctl %1, assistant \"%2\"").arg(QString::fromLatin1(HbctlVersion()),
                                                                           assistant->AssistTitle()));

    QStringList resources = options.positionalArguments();
#ifdef HBCTL_EXAMPLE_CHARACTER
    if (resources.isEmpty())
        resources << QStringLiteral(HBCTL_EXAMPLE_CHARACTER);
#endif
    if (!resources.isEmpty() && !assistant->OpenResource(resources.first())) {
        std::fprintf(stderr, "cannot open the resource file %s: %s\n", qPrintable(resources.first()),
                     qPrintable(assistant->ResourceError()));
        return 2;
    }
    // Positions of forms are in twips (1440 per inch).
    const double twipsPerPixel = 1440.0 / host.logicalDpiX();
    const int right = static_cast<int>((host.frameGeometry().right() + 1) * twipsPerPixel);
    const int top = static_cast<int>(host.frameGeometry().top() * twipsPerPixel);
    if (!assistant->AssistOpen(&host, right, top)) {
        std::fprintf(stderr, "the assistant did not open\n");
        return 3;
    }
    std::printf("assistant open: %s\n", qPrintable(assistant->AssistTitle()));
    const QStringList animations = assistant->AnimationList().toStringList();
    if (animations.size() > 1 && assistant->ShowAnimation(animations.at(1)))
        std::printf("playing: %s\n", qPrintable(animations.at(1)));
    std::fflush(stdout);

    assistant->AssistUserMessage(&host, &bubbleForm);
    return app.exec();
}
