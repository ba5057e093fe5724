// SPDX-License-Identifier: MIT
#include "startup.h"

#include "console.h"

#include <QFile>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace resmith {

QStringList ArgumentsOf(int argc, char** argv)
{
    QStringList args;
    // argv[0] is skipped. Each argument is decoded with the file-name encoding, so a path passed
    // in comes back as the same file name.
    for (int i = 1; i < argc; ++i)
        args << QFile::decodeName(argv[i]);
    return args;
}

Invocation ParseInvocation(const QStringList& arguments)
{
    Invocation inv;
    // Help and version apply only as the sole argument. "--help x" becomes the script path "--help
    // x".
    if (arguments.size() == 1 && (arguments[0] == u"--help" || arguments[0] == u"-h")) {
        inv.mode = Invocation::Mode::Help;
        return inv;
    }
    if (arguments.size() == 1 && arguments[0] == u"--version") {
        inv.mode = Invocation::Mode::Version;
        return inv;
    }
    QStringList rest = arguments;
    // --batch must come first. After it, --verbose and --depfile FILE may follow in either order,
    // each once. A repeated option, or --depfile with no value, ends the options and becomes part
    // of the script path.
    if (!rest.isEmpty() && rest[0] == u"--batch") {
        inv.batch = true;
        rest.removeFirst();
        for (;;) {
            if (!rest.isEmpty() && rest[0] == u"--verbose" && !inv.verbose) {
                inv.verbose = true;
                rest.removeFirst();
            } else if (rest.size() >= 2 && rest[0] == u"--depfile" && inv.depfile.isEmpty()) {
                inv.depfile = rest[1];
                rest.remove(0, 2);
            } else {
                break;
            }
        }
    }
    // The words are joined with single spaces, so an unquoted path split by the shell is rebuilt.
    // No words at all give an empty script path.
    inv.script = rest.join(QLatin1Char(' '));
    return inv;
}

QString UsageText()
{
    return QStringLiteral(
        "Usage: Resmith SCRIPT\n"
        "       Resmith --batch [--verbose] [--depfile FILE] SCRIPT\n"
        "       Resmith --help | -h | --version\n"
        "\n"
        "Builds an animation resource file (.anr) by running the resource script SCRIPT.\n"
        "The whole argument text is the script's path; blanks need no quotes.\n"
        "\n"
        "  --batch           for builds: no window, never wait for a key or ask a question\n"
        "                    (an overwrite question is answered n); prints only errors and\n"
        "                    warnings, and one summary line unless the script is Silent;\n"
        "                    a script that leaves a file it made unsaved, or saves nothing,\n"
        "                    fails\n"
        "  --verbose         with --batch: print the log too, on standard output\n"
        "  --depfile FILE    with --batch: write the files the script read and saved to\n"
        "                    FILE as a make-style dependency file\n"
        "  --help, -h        show this text\n"
        "  --version         show the version\n"
        "\n"
        "Errors and warnings go to standard error, one a line, as SCRIPT:LINE: message.\n"
        "Exit status: 0 when the script ran to its end, 1 otherwise.\n");
}

QString VersionText()
{
    return QStringLiteral("Resmith %1.%2.%3\n").arg(VersionMajor).arg(VersionMinor).arg(VersionRevision);
}

QString BatchSummary(const QString& script, qint64 commands, const QStringList& saved)
{
    // For example: "Resmith: a.rs: 1 command, saved x.anr", with "commands" for any count but 1.
    QString text = QStringLiteral("Resmith: %1: %2 command%3").arg(script).arg(commands).arg(commands == 1 ? "" : "s");
    if (!saved.isEmpty())
        text += QStringLiteral(", saved ") + saved.join(QStringLiteral(", "));
    return text + QLatin1Char('\n');
}

QByteArray DepfileText(const QStringList& targets, const QStringList& inputs)
{
    auto escape = [](const QString& path) {
        QByteArray out;
        for (const char c : QFile::encodeName(path)) {
            if (c == ' ' || c == '#' || c == '\\')
                out += '\\';
            if (c == '$')
                out += '$';
            out += c;
        }
        return out;
    };
    QByteArray text;
    QStringList seenTargets;
    for (const QString& t : targets) {
        if (seenTargets.contains(t))
            continue;
        seenTargets << t;
        text += escape(t) + ' ';
    }
    // With no targets, the text is empty and no rule is written.
    if (text.isEmpty())
        return text;
    // The space after the last target is replaced by the colon. Each input, once each, then goes
    // on its own continuation line.
    text.chop(1);
    text += ':';
    QStringList seen;
    for (const QString& in : inputs) {
        if (seen.contains(in))
            continue;
        seen << in;
        text += " \\\n  " + escape(in);
    }
    text += '\n';
    return text;
}

void KeepFreedMemory()
{
#if defined(__GLIBC__)
    // Large blocks from the heap rather than fresh mappings, and the heap's top kept.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
#endif
}

void ChooseWindowSystem()
{
    const bool display = !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    const QByteArray chosen = qgetenv("QT_QPA_PLATFORM");
    // Without a display, an unset, xcb or wayland choice would fail, so it becomes offscreen. Any
    // other platform the user chose stays.
    if (!display) {
        if (chosen.isEmpty() || chosen.startsWith("xcb") || chosen.startsWith("wayland"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return;
    }
    // A display that cannot be reached falls back to offscreen instead of aborting.
    if (chosen.isEmpty())
        qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ? "xcb;offscreen" : "wayland;xcb;offscreen");
}

} // namespace resmith
