// SPDX-License-Identifier: MIT
// The smallest host, built with pkg-config alone:
//   c++ host.cpp $(pkg-config --cflags --libs hbctl)
// It makes each public control by its class name and prints what it made.

#include <hbctl/controlfactory.h>
#include <hbctl/error.h>
#include <hbctl/helpassistent.h>
#include <hbctl/helpbubble.h>
#include <hbctl/helpbutton.h>
#include <hbctl/helplabel.h>
#include <hbctl/propertybag.h>
#include <hbctl/version.h>

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::printf("hbctl %s\n", HbctlVersion());
    for (const QString& name : VelmoraHintbox::ControlClassNames()) {
        std::unique_ptr<QWidget> control(VelmoraHintbox::CreateControl(name));
        if (!control) {
            std::fprintf(stderr, "no control for %s\n", qPrintable(name));
            return 1;
        }
        std::printf("%s\n", control->metaObject()->className());
    }

    // Settings round trip through a property bag, as a host form saves them.
    HelpAssistent assistant;
    assistant.setAssistTitle(QStringLiteral("Pkg"));
    assistant.setBubbleButtons(VelmoraHintbox::meTwo);
    VelmoraHintbox::PropertyBag bag;
    assistant.WriteProperties(bag);
    HelpAssistent copy;
    copy.ReadProperties(bag);
    if (copy.AssistTitle() != QLatin1String("Pkg") || copy.BubbleButtons() != VelmoraHintbox::meTwo) {
        std::fprintf(stderr, "settings were not kept\n");
        return 1;
    }
    std::printf("settings kept: %s\n", bag.ToJson().constData());

    // The library's errors are caught by their type, with their numbers.
    try {
        assistant.AssistUserMessage(nullptr, nullptr);
        std::fprintf(stderr, "no error for a missing bubble form\n");
        return 1;
    } catch (const VelmoraHintbox::Error& e) {
        std::printf("caught error %d: %s\n", e.number(), qPrintable(e.text()));
    }
    try {
        HelpLabel label;
        label.setStyle(7);
        std::fprintf(stderr, "no error for an unknown label style\n");
        return 1;
    } catch (const VelmoraHintbox::Error& e) {
        std::printf("caught error %d\n", e.number());
    }

    // Speech: the library starts its speech helper from where it is installed and says two
    // words (silently without a sound device, with the same events).
    HelpAssistent speaker;
    int words = 0;
    bool ended = false;
    QObject::connect(&speaker, &HelpAssistent::SpeechWord, [&](int, int) { ++words; });
    QObject::connect(&speaker, &HelpAssistent::SpeechEnd, [&] { ended = true; });
    QObject::connect(&speaker, &HelpAssistent::SpeechError, [](int number, const QString& description) {
        std::fprintf(stderr, "speech error %d: %s\n", number, qPrintable(description));
    });
    try {
        speaker.Speak(QStringLiteral("Hello host"));
    } catch (const VelmoraHintbox::Error& e) {
        std::fprintf(stderr, "cannot speak: %d %s\n", e.number(), qPrintable(e.text()));
        return 1;
    }
    QElapsedTimer clock;
    clock.start();
    while (!ended && clock.elapsed() < 30000)
        app.processEvents(QEventLoop::WaitForMoreEvents, 100);
    std::printf("spoke %d words\n", words);
    return ended ? 0 : 1;
}
