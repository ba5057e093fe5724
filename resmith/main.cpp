// Resmith: builds an animation resource file by running the resource script named on
// the command line.
#include "resmith/form1.h"
#include "resmith/interpreter.h"
#include "resmith/startup.h"

#include "storage/storage.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    // The whole command line is the script's path, so none of it is meant for the toolkit.
    const QString commandLine = resmith::CommandLineFromArguments(argc, argv);
    resmith::ChooseWindowSystem();
    resmith::KeepFreedMemory();
    int appArgc = 1;
    char* appArgv[] = {argv[0], nullptr};
    QApplication app(appArgc, appArgv);
    QApplication::setApplicationName(QStringLiteral("Resmith"));

    int status = resmith::ExitFailed;
    {
        resmith::Form1 form;
        form.setEcho([](const QString& text) {
            const QByteArray bytes = text.toLocal8Bit();
            std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
            std::fflush(stdout);
        });
        QApplication::setWindowIcon(form.windowIcon());
        storage::Storage Storage1;
        resmith::Interpreter interpreter(form, Storage1);
        status = interpreter.Run(commandLine);
        form.FinishEcho();
    }
    return status;
}
