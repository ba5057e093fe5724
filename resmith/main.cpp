// SPDX-License-Identifier: MIT
// Resmith: builds an animation resource file by running the resource script named on
// the command line.
#include "resmith/console.h"
#include "resmith/form1.h"
#include "resmith/interpreter.h"
#include "resmith/startup.h"

#include "storage/storage.h"

#include <QApplication>
#include <QCoreApplication>
#include <QSaveFile>

#include <cstdio>

namespace {

// Converts to the local 8-bit encoding and flushes after every write, so log text on standard
// output and diagnostics on standard error appear in the order they were written, even when both
// streams go to one terminal or file.
void Write(std::FILE* to, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), to);
    std::fflush(to);
}

// The interpreter's sink hands over each report without a line end, so one is added here to give
// one report per line.
void Diagnose(const QString& line) { Write(stderr, line + QLatin1Char('\n')); }

// Writes nothing and succeeds when no dependency file was asked for. QSaveFile writes to a
// temporary file and replaces the target only on commit, so a failed or short write leaves any
// earlier dependency file as it was.
int WriteDepfile(const resmith::Invocation& invocation, const resmith::Interpreter& interpreter)
{
    if (invocation.depfile.isEmpty())
        return resmith::ExitRanToEnd;
    QSaveFile depfile(invocation.depfile);
    const QByteArray text = resmith::DepfileText(interpreter.SavedFiles(), interpreter.InputFiles());
    // The checks short-circuit in order: commit runs only after the whole text went out.
    if (!depfile.open(QIODevice::WriteOnly) || depfile.write(text) != text.size() || !depfile.commit()) {
        Diagnose(QStringLiteral("Resmith: cannot write the dependency file %1: %2")
                     .arg(invocation.depfile, depfile.errorString()));
        return resmith::ExitFailed;
    }
    return resmith::ExitRanToEnd;
}

// For a build: no window system at all (so none can be missing or talk on the terminal),
// diagnostics on standard error, the log only when asked for.
int RunBatch(char* program, const resmith::Invocation& invocation)
{
    // QCoreApplication keeps argc by reference and argv for its lifetime, so both live in this
    // frame; only the program name is passed.
    int appArgc = 1;
    char* appArgv[] = {program, nullptr};
    QCoreApplication app(appArgc, appArgv);
    QCoreApplication::setApplicationName(QStringLiteral("Resmith"));

    resmith::BatchConsole console;
    // A batch run never waits for a key, so when the log is echoed, the echo of key waits is
    // switched off.
    if (invocation.verbose) {
        console.setEcho([](const QString& text) { Write(stdout, text); });
        console.setEchoKeyWaits(false);
    }
    storage::Storage Storage1;
    resmith::Interpreter interpreter(console, Storage1);
    interpreter.setDiagnostics(Diagnose);
    interpreter.setBatch(true);
    int status = interpreter.Run(invocation.script);
    console.FinishEcho();
    // The dependency file is written only after a run that reached its end. A failure to write it
    // turns the status into ExitFailed, which also suppresses the summary line.
    if (status == resmith::ExitRanToEnd)
        status = WriteDepfile(invocation, interpreter);
    if (status == resmith::ExitRanToEnd && !interpreter.SilentScript())
        Write(stdout, resmith::BatchSummary(invocation.script, interpreter.CommandCount(), interpreter.SavedNames()));
    return status;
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
    resmith::KeepFreedMemory();
    // A batch run branches off before ChooseWindowSystem, so it never touches the window system
    // settings.
    if (invocation.batch)
        return RunBatch(argv[0], invocation);

    // This must run before the QApplication is built, since the platform plugin is picked from the
    // environment at construction.
    resmith::ChooseWindowSystem();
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
        interpreter.setDiagnostics(Diagnose);
        status = interpreter.Run(invocation.script);
        form.FinishEcho();
    }
    return status;
}
