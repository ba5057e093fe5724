// SPDX-License-Identifier: MIT
#pragma once

// What the program does before its window exists: reading the command line and choosing
// a window system that cannot fail.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace resmith {

// The arguments after the program's name, decoded as file names are.
QStringList ArgumentsOf(int argc, char** argv);

// What the command line asks for. Only these exact forms are options; any other text is
// the script's path, whole, as it has always been.
//   --help | -h          usage on standard output
//   --version            the version on standard output
//   --batch [--verbose] [--depfile FILE] SCRIPT...
//                        no window, no key waits, no questions; only diagnostics and a
//                        summary, or the log too with --verbose; FILE gets the files read
//                        and written, for the build tool
struct Invocation {
    enum class Mode { Run, Help, Version };
    Mode mode = Mode::Run;
    bool batch = false;
    bool verbose = false;
    QString depfile;
    QString script; // the remaining arguments joined by single spaces
};
Invocation ParseInvocation(const QStringList& arguments);

QString UsageText();
QString VersionText();

// The one line a batch run ends with when it succeeded: the script, the commands it ran
// and the files it saved, as the script names them.
QString BatchSummary(const QString& script, qint64 commands, const QStringList& saved);

// A make-style dependency file: every target depends on every input. Paths are written
// with blanks, '#' and '$' escaped as make and Ninja read them.
QByteArray DepfileText(const QStringList& targets, const QStringList& inputs);

// Keeps memory that was freed for the next file instead of handing it back to the system
// after each one: every file imported reads, decodes and writes through buffers of a few
// hundred kilobytes, and memory new to the process costs a page fault for every page.
void KeepFreedMemory();

// With no display at all the program still runs, on the offscreen platform, so a build
// that calls it can never hang or fail for want of a screen. Call before the application
// object exists.
void ChooseWindowSystem();

} // namespace resmith
