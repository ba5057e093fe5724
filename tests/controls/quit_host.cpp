// SPDX-License-Identifier: MIT
// A host program that quits while its assistant is busy, as a host's main() would run: the
// scenario named on the command line, then QApplication::exec(). It prints what happened
// and returns the event loop's result; a program that does not end is what the test catches.
#include "assistant_support.h"
#include "window_support.h"

#include "controls/assistant/helpassistent.h"
#include "controls/bubble/frmbubble.h"
#include "controls/window/frmassi.h"
#include "platform/events.h"
#include "tests/support/testing.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

constexpr int kSkip = 77;

void Say(const char* what)
{
    std::printf("%s\n", what);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    testing_support::ApplyTestEnvironment();
    QApplication app(argc, argv);
    const QString scenario = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    platform::Screen::OverrideLogicalDpi(96);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("quit.anr"));
    window_test::WriteResourceFile(path, window_test::Strip(4, 32, 24), 32, 24, {},
                                   {{"Loop", "1;40,2;40,3;40", QString()}});

    // The host's main window: the application quits when it closes.
    QWidget main;
    main.setGeometry(0, 0, 400, 300);
    main.show();
    auto* a = new HelpAssistent(&main);
    a->setBubbleAnimation(false);
    if (!a->OpenResource(path)) {
        Say("no resource file");
        return 1;
    }
    auto quit = [] { QApplication::quit(); };
    auto closeLastWindow = [&main] { main.close(); };
    const bool lastWindow = scenario.startsWith(QLatin1String("last-window"));

    if (scenario == QLatin1String("shown") || scenario == QLatin1String("last-window")) {
        QTimer::singleShot(0, &main, [&] {
            if (!a->AssistOpen(&main, 1500, 1500) || !a->ShowAnimation(QStringLiteral("Loop")))
                Say("the assistant did not open");
            // Anything else that asks the window to close is still refused.
            if (!hbctl::frmAssi::Existing()->close() && hbctl::frmAssi::IsInstanceLoaded())
                Say("the close guard holds");
            QTimer::singleShot(100, &main, lastWindow ? std::function<void()>(closeLastWindow) : quit);
        });
    } else if (scenario == QLatin1String("message") || scenario == QLatin1String("last-window-message")) {
        assistant_test::When([&main] { return assistant_test::MessageUp(&main); },
                             lastWindow ? std::function<void()>(closeLastWindow) : quit, &app);
        QTimer::singleShot(0, &main, [&] {
            a->AssistMessage(&main, QStringLiteral("Are you leaving?"));
            Say("the message returned");
        });
    } else if (scenario == QLatin1String("speech")) {
        try {
            a->AssistOpen(&main, 1500, 1500);
            a->Speak(QStringLiteral("This sentence is long enough to be still under way when the host quits, "
                                    "and then some more words follow it."));
        } catch (const VelmoraHintbox::Error& e) {
            std::printf("speech unavailable: %s\n", qPrintable(e.text()));
            return kSkip;
        }
        QObject::connect(a, &HelpAssistent::SpeechBegin, &main, [] {
            Say("speaking");
            QTimer::singleShot(50, [] { QApplication::quit(); });
        });
    } else {
        Say("unknown scenario");
        return 2;
    }

    const int rc = QApplication::exec();
    std::printf("the event loop ended with %d\n", rc);
    std::fflush(stdout);
    return rc;
}
