// SPDX-License-Identifier: MIT
#include "commandline.h"

#include "controls/version.h"

namespace hbview {

// Turns the arguments into Options in one pass: anything not starting with -, and - itself, is a
// file, -- makes every later argument a file, options beginning with -- may carry =value, and
// --play and --quit-after otherwise take the next argument. The first unknown option or bad value
// returns at once with mode Error and its reason; a flag given =value, or "-h=1", counts as
// unknown. Only after the loop do help and version win, so "--help a b" gives Help while "--help
// --bogus" stays an Error. Otherwise exactly one file must remain and --check picks Check over
// View. Example: "--quit-after=-5" fails; "--quit-after 500 x.anr" views x.anr with quitAfterMs
// 500.
Options ParseOptions(const QStringList& arguments)
{
    Options o;
    QStringList files;
    bool check = false, help = false, version = false;
    auto fail = [&o](const QString& why) {
        o.mode = Options::Mode::Error;
        o.error = why;
        return o;
    };
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (arg == u"--") {
            files += arguments.mid(i + 1);
            break;
        }
        if (!arg.startsWith(u'-') || arg == u"-") {
            files << arg;
            continue;
        }
        QString name = arg;
        QString value;
        bool hasValue = false;
        if (const qsizetype eq = arg.indexOf(u'='); arg.startsWith(QLatin1String("--")) && eq > 0) {
            name = arg.left(eq);
            value = arg.mid(eq + 1);
            hasValue = true;
        }
        auto takeValue = [&]() -> bool {
            if (hasValue)
                return true;
            if (i + 1 >= arguments.size())
                return false;
            value = arguments[++i];
            return true;
        };
        if ((name == u"--help" || name == u"-h") && !hasValue) {
            help = true;
        } else if (name == u"--version" && !hasValue) {
            version = true;
        } else if (name == u"--check" && !hasValue) {
            check = true;
        } else if (name == u"--quiet" && !hasValue) {
            o.quiet = true;
        } else if (name == u"--play") {
            if (!takeValue() || value.isEmpty())
                return fail(QStringLiteral("--play needs the name of an animation"));
            o.play = value;
        } else if (name == u"--quit-after") {
            bool ok = false;
            const int ms = takeValue() ? value.toInt(&ok) : 0;
            if (!ok || ms < 0)
                return fail(QStringLiteral("--quit-after needs a number of milliseconds"));
            o.quitAfterMs = ms;
        } else {
            return fail(QStringLiteral("unknown option %1").arg(arg));
        }
    }
    // Help and version answer whatever else the line holds, as command-line tools do.
    if (help) {
        o.mode = Options::Mode::Help;
        return o;
    }
    if (version) {
        o.mode = Options::Mode::Version;
        return o;
    }
    if (files.size() != 1)
        return fail(files.isEmpty() ? QStringLiteral("no resource file given") : QStringLiteral("one resource file at a time"));
    o.file = files.first();
    o.mode = check ? Options::Mode::Check : Options::Mode::View;
    return o;
}

// Lists every option ParseOptions accepts, with the forms it takes.
QString HelpText()
{
    return QStringLiteral(
        "Usage: hbview [--play NAME] [--quit-after MS] FILE.anr\n"
        "       hbview --check [--quiet] FILE.anr\n"
        "       hbview --help | -h | --version\n"
        "\n"
        "Previews and checks an animation resource file: prints its INFO block, its\n"
        "animations, every problem and notes, then plays the animations in the real\n"
        "assistant window.\n"
        "\n"
        "  --check           check only, without a window or a display\n"
        "  --quiet           with --check: print only the problems\n"
        "  --play NAME       start with the animation NAME\n"
        "  --quit-after MS   end after MS milliseconds\n"
        "  --help, -h        show this text\n"
        "  --version         show the version\n"
        "\n"
        "Problems are written as FILE: problem, notes as FILE: note: text.\n"
        "Exit status: 0 when no problem was found (notes are no problems), 1 when one\n"
        "was or the file cannot be shown, 2 for a wrong command line.\n");
}

// The version string from HbctlVersion, read as Latin-1 and ended with a newline like the help
// text.
QString VersionText() { return QStringLiteral("hbview %1\n").arg(QString::fromLatin1(HbctlVersion())); }

} // namespace hbview
