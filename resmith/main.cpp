// SPDX-License-Identifier: MIT
// Resmith: builds an animation resource file by running the resource script named on
// the command line.
#include "resmith/form1.h"
#include "resmith/interpreter.h"
#include "resmith/startup.h"

#include "storage/storage.h"

#include <QApplication>
#include <QSaveFile>

#include <cstdio>

namespace {

void Write(std::FILE* to, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), to);
    std::fflush(to);
}

} // namespace

int main(int argc, char** argv)
{
    const resmith::Invocation invocation = resmith::ParseInvocation(resmith::ArgumentsOf(argc, argv));
    if (invocation.mode == resmith::Invocation::Mode::Help) {
        Write(stdout, resmith::UsageText());
        return 0;
    }
    if (invocation.mode == resmith::Invocation::Mode::Version) {
        Write(stdout, resmith::VersionText());
        return 0;
    }
    // A batch run answers as a run without a display does: no window, no waits.
    if (invocation.batch)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    resmith::ChooseWindowSystem();
    resmith::KeepFreedMemory();
    // None of the command line is meant for the toolkit.
    int appArgc = 1;
    char* appArgv[] = {argv[0], nullptr};
    QApplication app(appArgc, appArgv);
    QApplication::setApplicationName(QStringLiteral("Resmith"));

    int status = resmith::ExitFailed;
    {
        resmith::Form1 form;
        form.setEcho([](const QString& text) { Write(stdout, text); });
        QApplication::setWindowIcon(form.windowIcon());
        storage::Storage Storage1;
        resmith::Interpreter interpreter(form, Storage1);
        interpreter.setDiagnostics([](const QString& line) { Write(stderr, line + QLatin1Char('\n')); });
        interpreter.setSearchBesideScript(invocation.batch);
        status = interpreter.Run(invocation.script);
        form.FinishEcho();
        if (status == resmith::ExitRanToEnd && !invocation.depfile.isEmpty()) {
            QSaveFile depfile(invocation.depfile);
            const QByteArray text = resmith::DepfileText(interpreter.SavedFiles(), interpreter.InputFiles());
            if (!depfile.open(QIODevice::WriteOnly) || depfile.write(text) != text.size() || !depfile.commit()) {
                Write(stderr, QStringLiteral("Resmith: cannot write the dependency file %1: %2\n")
                                  .arg(invocation.depfile, depfile.errorString()));
                status = resmith::ExitFailed;
            }
        }
    }
    return status;
}
