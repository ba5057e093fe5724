// SPDX-License-Identifier: MIT
// Uses what each package brings: the library's four controls and their change signals
// (libhbctl1, libhbctl-dev), the German texts (hbctl-l10n) and the tools' CMake targets
// (hbctl-tools). Prints what it saw; the test reads it.
#include <hbctl/error.h>
#include <hbctl/helpassistent.h>
#include <hbctl/helpbubble.h>
#include <hbctl/helpbutton.h>
#include <hbctl/helplabel.h>
#include <hbctl/version.h>

#include <QApplication>
#include <QFileInfo>
#include <QTimer>
#include <QTranslator>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::printf("hbctl %s\n", HbctlVersion());

    QTranslator german;
    // The translator tries file names built from "hbctl", the "_" separator and the German
    // locale's names in the HOST_TRANSLATIONS directory. A line is printed only when one loads, so
    // its absence in the output signals the failure.
    if (german.load(QLocale(QLocale::German), QStringLiteral("hbctl"), QStringLiteral("_"),
                    QStringLiteral(HOST_TRANSLATIONS))) {
        std::printf("translations: %s\n", qPrintable(QFileInfo(german.filePath()).fileName()));
    }
    // This only checks that a file at the given path exists and is executable; the file is not
    // run.
    std::printf("Resmith: %s\n", QFileInfo(QStringLiteral(HOST_RESMITH)).isExecutable() ? "found" : "missing");

    QWidget form;
    form.resize(400, 300);
    // The form owns all four controls, and the button and the label are children of the bubble, so
    // they are deleted with it.
    auto* assistant = new HelpAssistent(&form);
    auto* bubble = new HelpBubble(&form);
    auto* button = new HelpButton(bubble);
    auto* label = new HelpLabel(bubble);
    bubble->setGeometry(10, 10, 300, 200);
    button->setGeometry(20, 120, 120, 22);
    label->setGeometry(20, 20, 200, 40);
    QObject::connect(label, &HelpLabel::CaptionChanged,
                     [](const QString& caption) { std::printf("caption changed: %s\n", qPrintable(caption)); });
    label->setCaption(QStringLiteral("From the packages"));
    // The second, identical caption is expected to emit nothing, so the output should hold a
    // single "caption changed" line.
    label->setCaption(QStringLiteral("From the packages")); // no second signal
    button->setAligment(1);
    form.show();

    try {
        // If this call throws the library's error, its number is printed. If nothing is thrown, no
        // line is printed.
        assistant->AssistUserMessage(&form, nullptr);
    } catch (const VelmoraHintbox::Error& e) {
        std::printf("caught error %d\n", e.number());
    }

    // A zero-delay shot runs only once exec() has started and the shown form's events are being
    // processed. The [&] capture is valid because exec() blocks until quit(), so the locals
    // outlive the lambda.
    QTimer::singleShot(0, [&] {
        std::printf("assistant open: %s\n", assistant->AssistOpen(&form, 1000, 1000) ? "yes" : "no");
        std::printf("assistant visible: %s\n", assistant->AssistVisible() ? "yes" : "no");
        std::printf("bubble painted: %s\n", bubble->Picture().isNull() ? "no" : "yes");
        assistant->AssistDestroy();
        // quit() ends exec(), and its result becomes the process exit code.
        app.quit();
    });
    return app.exec();
}
