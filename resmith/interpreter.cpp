// SPDX-License-Identifier: MIT
#include "interpreter.h"

#include "console.h"
#include "densestrip.h"
#include "errors.h"
#include "scriptreader.h"
#include "spriteimport.h"

#include "platform/numeric.h"
#include "platform/picture.h"
#include "shared/textroutines.h"
#include "storage/errors.h"
#include "storage/resourcecheck.h"
#include "storage/storage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace resmith {

namespace {

// Both the field separator handed to shared::FieldOf and the only character WithoutSpaces removes;
// tabs are not separators, so a tab stays inside the field it sits in.
const QString kSpace = QStringLiteral(" ");

// Removes every blank, not just the outer ones. Callers use it to tell a blank path or argument
// from a real one, and to read numeric arguments such as "1 " as "1".
QString WithoutSpaces(const QString& text)
{
    return shared::ReplaceText(text, kSpace, QString(), QStringLiteral("NORMAL"));
}

// FileExists uses this both for a plain path and as the predicate over every wildcard match, so
// both cases accept the same kinds of files.
bool IsOrdinaryFile(const QFileInfo& info)
{
    // isFile() is false for directories, devices, pipes and sockets.
    return info.exists() && info.isFile() && !info.isHidden();
}

// Text from a script quoted in a message: a keyword can be a whole line of anything.
QString Quoted(const QString& text)
{
    // Long keywords are cut to 40 characters plus an ellipsis. Control characters other than tab
    // become U+FFFD, so the quoted text cannot break or garble a one-line diagnostic.
    constexpr qsizetype kMax = 40;
    QString shown = text.size() > kMax ? text.left(kMax) + QChar(0x2026) : text;
    for (QChar& c : shown)
        if (c.category() == QChar::Other_Control && c != u'\t')
            c = QChar(0xFFFD);
    return QLatin1Char('"') + shown + QLatin1Char('"');
}

// Edits that turn a into b, letter case aside; a swap of neighbours is one edit.
int Distance(const QString& a, const QString& b)
{
    // Uses the optimal-string-alignment form of edit distance with three rolling rows of length
    // |b|+1. For example, "Pasue" against "Pause" costs 1 through the neighbour swap, not 2
    // through two substitutions.
    const QString x = a.toLower();
    const QString y = b.toLower();
    const qsizetype m = y.size();
    std::vector<int> before(static_cast<size_t>(m + 1)), previous(static_cast<size_t>(m + 1)),
        current(static_cast<size_t>(m + 1));
    // Row 0 holds the cost of building the first j letters of y from nothing, which is j
    // insertions.
    for (qsizetype j = 0; j <= m; ++j)
        previous[static_cast<size_t>(j)] = static_cast<int>(j);
    for (qsizetype i = 1; i <= x.size(); ++i) {
        // Column 0 holds the cost of reducing the first i letters of x to nothing, which is i
        // deletions.
        current[0] = static_cast<int>(i);
        for (qsizetype j = 1; j <= m; ++j) {
            const auto J = static_cast<size_t>(j);
            const int change = x[i - 1] == y[j - 1] ? 0 : 1;
            // Takes the cheapest of deleting x[i-1], inserting y[j-1], or substituting, where a
            // substitution is free when the letters match.
            int d = std::min({previous[J] + 1, current[J - 1] + 1, previous[J - 1] + change});
            // Checks for a swap of two neighbours. `before` holds row i-2, so the swap costs one
            // more than the distance before both letters.
            if (i > 1 && j > 1 && x[i - 1] == y[j - 2] && x[i - 2] == y[j - 1])
                d = std::min(d, before[J - 2] + 1);
            current[J] = d;
        }
        // Rotates the rows: `before` takes the old previous row, `previous` takes the row just
        // built, and the old `before` becomes `current` to be overwritten. Every cell from 0 to m
        // is rewritten on each pass.
        std::swap(before, previous);
        std::swap(previous, current);
    }
    // After the loop `previous` is the last row built. When a is empty no pass runs, and the
    // result is row 0's m.
    return previous[static_cast<size_t>(m)];
}

// Why a file named by the script is not there to be read, or empty when it is.
QString FileProblem(const QString& name, const QFileInfo& info)
{
    // A missing file gives an empty string here; ImportSource reports missing files in its own
    // branches before it calls this.
    if (!info.exists())
        return QString();
    if (info.isDir())
        return QStringLiteral("%1 is a folder, not a file").arg(name);
    if (!info.isFile())
        return QStringLiteral("%1 is no ordinary file (a device, pipe or socket)").arg(name);
    return QString();
}

} // namespace

// Trims only U+0020 blanks, so a leading or trailing tab survives. NoCommandHint relies on this to
// spot a tab glued to a keyword.
QString TrimSpaces(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == u' ')
        ++begin;
    while (end > begin && text[end - 1] == u' ')
        --end;
    return text.mid(begin, end - begin);
}

// Returns the keyword nearest to the given text, or empty when nothing is close enough.
QString ClosestCommand(const QString& keyword)
{
    // Longer than any keyword by more than a few letters: nothing is near.
    if (keyword.isEmpty() || keyword.size() > 24)
        return QString();
    // `best` starts empty, so the first keyword is always taken. Only a strictly smaller distance
    // replaces it, so ties go to the keyword that comes earlier in kCommands.
    QString best;
    int bestDistance = 0;
    for (const QString& candidate : Interpreter::Keywords()) {
        const int d = Distance(keyword, candidate);
        if (best.isEmpty() || d < bestDistance) {
            best = candidate;
            bestDistance = d;
        }
    }
    // About a quarter of the letters may be wrong, and one of a short word.
    const qsizetype allowed = 1 + std::min(keyword.size(), best.size()) / 4;
    return bestDistance <= allowed ? best : QString();
}

// ClassifyLine has already found text on this line. An empty field 1 can therefore only mean the
// line begins with a blank, so the hint then looks at the first word after the blanks.
QString NoCommandHint(const QString& line)
{
    const QString keyword = shared::FieldOf(line, kSpace, 1);
    if (keyword.isEmpty()) {
        const QString first = shared::FieldOf(TrimSpaces(line), kSpace, 1);
        if (first.startsWith(QLatin1String("*/")))
            return QStringLiteral("The line begins with a blank; a \"*/\" outside a comment block is no comment.");
        const QString meant = ClosestCommand(first);
        if (meant.isEmpty())
            return QStringLiteral("The line begins with a blank; a command begins in the line's first column.");
        return QStringLiteral("The line begins with a blank; write \"%1\" in the line's first column.").arg(meant);
    }
    if (keyword.startsWith(QLatin1String("*/")))
        return QStringLiteral("\"*/\" ends a comment block only after a line beginning with \"/*\".");
    // FieldOf splits only on blanks, so "Pause\t2" arrives as one keyword. The text before the tab
    // is matched on its own to name the keyword the user meant.
    const qsizetype tab = keyword.indexOf(QLatin1Char('\t'));
    if (tab >= 0) {
        const QString meant = ClosestCommand(keyword.left(tab));
        return QStringLiteral("Unknown keyword %1: a tab separates nothing, put one blank after %2.")
            .arg(Quoted(keyword), meant.isEmpty() ? QStringLiteral("the keyword") : QStringLiteral("\"%1\"").arg(meant));
    }
    const QString meant = ClosestCommand(keyword);
    if (meant.isEmpty())
        return QStringLiteral("Unknown keyword %1.").arg(Quoted(keyword));
    return QStringLiteral("Unknown keyword %1; did you mean \"%2\"?").arg(Quoted(keyword), meant);
}

// Returns false for a blank path and for any thrown exception. Wildcards count only in the
// file-name part: a name such as "*.res" is true when at least one ordinary, non-hidden file in
// that folder matches.
bool FileExists(const QString& path)
{
    if (WithoutSpaces(path).isEmpty())
        return false;
    try {
        const QFileInfo info(path);
        const QString name = info.fileName();
        if (!name.contains(u'*') && !name.contains(u'?'))
            return IsOrdinaryFile(info);
        // Files only: no directories, no hidden files, no devices, pipes or sockets.
        const QDir dir = info.dir();
        // A listing is used only for wildcard names; a plain name goes straight to IsOrdinaryFile
        // without reading the folder.
        const QFileInfoList found = dir.entryInfoList({name}, QDir::Files | QDir::NoDotAndDotDot);
        return std::any_of(found.cbegin(), found.cend(), IsOrdinaryFile);
    } catch (...) {
        return false;
    }
}

LineKind ClassifyLine(const QString& line, bool& inComment)
{
    const QString trimmed = TrimSpaces(line);
    if (trimmed.isEmpty())
        return LineKind::Blank;
    if (!inComment && trimmed.startsWith(QLatin1String("/*"))) {
        inComment = true;
        return LineKind::Comment;
    }
    if (inComment) {
        if (trimmed.startsWith(QLatin1String("*/")))
            inComment = false;
        return LineKind::Comment;
    }
    const QChar first = trimmed.front();
    if (first == u';' || first == u'/' || first == u'\'')
        return LineKind::Comment;
    return LineKind::Command;
}

// The parsed pieces of one command line, built by Perform and handed to every handler.
struct Interpreter::Args {
    QString line;     // as read
    QString argument; // field 2
    QString rest;     // the text after the keyword, without spaces at either end
};

// In the order in which keywords are compared.
const Interpreter::Command Interpreter::kCommands[] = {
    {"Silent", &Interpreter::Silent},
    {"ImportBitmapFile", &Interpreter::ImportBitmapFile},
    {"ImportWaveFile", &Interpreter::ImportWaveFile},
    {"SetOverWrite", &Interpreter::SetOverWrite},
    {"SaveAs", &Interpreter::SaveAs},
    {"Compress", &Interpreter::Compress},
    {"WriteLine", &Interpreter::WriteLine},
    {"Pause", &Interpreter::Pause},
    {"ChDir", &Interpreter::ChDir},
    {"Del", &Interpreter::Del},
    {"MkDir", &Interpreter::MkDir},
    {"OpenStream", &Interpreter::OpenStream},
    {"CloseStream", &Interpreter::CloseStream},
    {"SaveFile", &Interpreter::SaveFile},
    {"OpenFile", &Interpreter::OpenFile},
    {"CloseFile", &Interpreter::CloseFile},
    {"SetBackColor", &Interpreter::SetBackColor},
    {"ImportGifAnimation", &Interpreter::ImportGifAnimation},
    {"ImportSpriteSheet", &Interpreter::ImportSpriteSheet},
    {"ImportDoubleBitmap", &Interpreter::ImportDoubleBitmap},
};

// Both references are kept, not copied; the console and the storage must outlive the interpreter.
Interpreter::Interpreter(Console& console, storage::Storage& Storage1) : console_(console), Storage1_(Storage1) {}

// Lists the keywords in kCommands order, which is the order ClosestCommand uses to break ties.
QStringList Interpreter::Keywords()
{
    QStringList names;
    for (const Command& c : kCommands)
        names << QString::fromLatin1(c.keyword);
    return names;
}

Interpreter::~Interpreter() = default;

// Clears all per-run state so that one Interpreter can run several scripts. The storage settings
// are also reapplied each run; the backslash separator matches the storage paths such as "\\INFO"
// used below.
void Interpreter::Reset()
{
    LineNumber_ = 0;
    CommandCount_ = 0;
    InComment_ = false;
    SilentMode_ = false;
    OverWrite_ = false;
    LastFileName_.clear();
    LastStreamName_.clear();
    silentScript_ = false;
    scriptPath_.clear();
    scriptDir_.clear();
    inputs_.clear();
    saved_.clear();
    savedNames_.clear();
    docPath_.clear();
    docName_.clear();
    openLine_ = 0;
    createdUnsaved_.clear();
    lineDetail_.clear();
    backColor_ = kDefaultBackColor;
    Storage1_.setPathSeparator(QStringLiteral("\\"));
    Storage1_.setErrorToEvent(false);
    Storage1_.setSaveMode(1);
    Storage1_.setFlagReadWrite(2);
    Storage1_.setFlagShare(1);
}

// The steps depend on each other: the batch check can turn a complete run into a failure, and any
// failure then deletes the files this run made but never saved.
int Interpreter::Run(const QString& commandLine)
{
    Reset();
    scriptPath_ = commandLine;
    int status = RunScript(commandLine);
    // The batch output is checked only after a run that reached its end.
    if (status == ExitRanToEnd && batch_)
        status = CheckBatchOutput();
    if (status != ExitRanToEnd) {
        // Covers script errors, a window closed mid-script and failed batch checks alike.
        DiscardUnsavedCreations();
    } else if (Storage1_.Opened() && Storage1_.HasChanges()) {
        // The end of the program drops them, as CloseFile does; say so where builds look.
        if (diagnostics_)
            diagnostics_(QStringLiteral("%1: warning: the script ended with unsaved changes to %2; they are dropped "
                                        "(SaveFile missing?)")
                             .arg(scriptPath_, LastFileName_));
    }
    return status;
}

// Any file that was made but never saved fails the build. When nothing was made or saved at all,
// the report points at the last OpenFile line if there was one, otherwise at the script as a
// whole.
int Interpreter::CheckBatchOutput()
{
    // A build wants a file: one made and never written is a mistake, not a result.
    for (const Created& c : std::as_const(createdUnsaved_))
        ReportAt(c.line, QStringLiteral("%1 is made here but never saved, so it is removed (SaveFile missing?)").arg(c.name));
    if (!createdUnsaved_.isEmpty())
        return ExitFailed;
    if (!saved_.isEmpty())
        return ExitRanToEnd;
    if (openLine_ > 0)
        ReportAt(openLine_, QStringLiteral("%1 is opened here but never saved (SaveFile missing?)").arg(LastFileName_));
    else if (diagnostics_)
        diagnostics_(QStringLiteral("%1: the script saves no file (a build needs OpenFile ... SaveFile)").arg(scriptPath_));
    return ExitFailed;
}

// LineNumber_ is 0 until the first line is read, so problems with the script file itself come out
// without a line number.
void Interpreter::Report(const QString& message)
{
    if (LineNumber_ > 0)
        ReportAt(LineNumber_, message);
    else if (diagnostics_)
        diagnostics_(QStringLiteral("%1: %2").arg(scriptPath_, message));
}

// The message comes out as "path:line: message", the form build tools read; nothing is emitted
// when no diagnostics callback is set.
void Interpreter::ReportAt(std::int64_t line, const QString& message)
{
    if (diagnostics_)
        diagnostics_(QStringLiteral("%1:%2: %3").arg(scriptPath_).arg(line).arg(message));
}

void Interpreter::Warn(const QString& message) { Report(QStringLiteral("warning: ") + message); }

// Closing errors are swallowed so that the files below are still removed.
void Interpreter::DiscardUnsavedCreations()
{
    // The document holds the file locked; it is let go first, its changes dropped.
    try {
        if (Storage1_.Opened())
            Storage1_.Close();
    } catch (...) {
    }
    for (const Created& c : std::as_const(createdUnsaved_))
        QFile::remove(c.path);
    createdUnsaved_.clear();
}

// Taking the path out of createdUnsaved_ means a later failure will not delete a file that has
// been saved. `saved_` may list a path more than once, while `savedNames_` keeps each name only
// once.
void Interpreter::Saved(const QString& path, const QString& name)
{
    createdUnsaved_.removeIf([&](const Created& c) { return c.path == path; });
    saved_ << path;
    if (!savedNames_.contains(name))
        savedNames_ << name;
}

// Reads and performs the script one line at a time. Errors from any command end the run with
// ExitFailed after one report to the diagnostics and the log.
int Interpreter::RunScript(const QString& commandLine)
{
    const QString& path = commandLine;
    // An empty command line gets a usage hint rather than a path-based message.
    if (path.isEmpty()) {
        if (diagnostics_)
            diagnostics_(QStringLiteral("Resmith: no script file given (Resmith --help shows the usage)"));
        console_.ShowLog();
        console_.LogText(QStringLiteral("No file found..."), true);
        console_.LogText(QStringLiteral("Press any key."), true, 0, true);
        return ExitFailed;
    }
    if (!FileExists(path)) {
        // The log's line runs the path into its text; the diagnostic says what is wrong.
        const QFileInfo info(path);
        // The checks run from the most specific cause to the general one, so a blank path is never
        // reported as "no such file".
        if (WithoutSpaces(path).isEmpty() && diagnostics_)
            diagnostics_(QStringLiteral("Resmith: the script's path is blank (Resmith --help shows the usage)"));
        else if (!info.exists())
            Report(QStringLiteral("no such script file"));
        else if (info.isDir())
            Report(QStringLiteral("a folder, not a script file"));
        else if (info.isHidden())
            Report(QStringLiteral("a hidden file is not run as a script"));
        else
            Report(QStringLiteral("no ordinary file (a device, pipe or socket), so no script file"));
        console_.ShowLog();
        console_.LogText(path + QStringLiteral("is not script file..."), true);
        console_.LogText(QStringLiteral("Press any key."), true, 0, true);
        return ExitFailed;
    }

    // scriptDir_ is where ImportSource looks in a batch run when a relative source is not found
    // from the current directory.
    scriptDir_ = QFileInfo(path).absolutePath();
    // inputs_ collects the absolute paths of the script and of every import source named during
    // the run.
    inputs_ << QFileInfo(path).absoluteFilePath();
    QFile script(path);
    if (!script.open(QIODevice::ReadOnly)) {
        RunTimeError(errors::FileAccess, QString::fromLatin1(errors::FileAccessText), QString());
        return ExitFailed;
    }
    ScriptReader reader(script);
    QString line;
    for (;;) {
        try {
            const ScriptReader::Result read = reader.ReadLine(line);
            if (read == ScriptReader::Result::End)
                break;
            // A failed read becomes the same FileAccess error that other commands throw, so the
            // catch below reports it as usual.
            if (read == ScriptReader::Result::Failed)
                throw platform::Error(errors::FileAccess, QString::fromLatin1(errors::FileAccessText));
            ++LineNumber_;
            // Cleared for each line, so that a detail set by ImportSource is attached only to the
            // line that set it.
            lineDetail_.clear();
            // InComment_ is the member that the loop after a closed window copies, so that the
            // later scan keeps the same comment state.
            if (ClassifyLine(line, InComment_) != LineKind::Command)
                continue;
            ++CommandCount_;
            const Flow flow = Perform(line);
            // Failed means the error has already been shown and reported; Closed means the window
            // closed during an overwrite question.
            if (flow == Flow::Failed || flow == Flow::Closed)
                return ExitFailed;
        } catch (const platform::Error& e) {
            // The line's own detail wins. Otherwise a storage failure's detail is appended in
            // parentheses, but only if it contains at least one ASCII letter.
            QString detail = lineDetail_;
            if (const auto* failure = dynamic_cast<const storage::StorageFailure*>(&e);
                failure && detail.isEmpty() && failure->detail().contains(QRegularExpression(QStringLiteral("[A-Za-z]"))))
                detail = QStringLiteral("(%1)").arg(failure->detail());
            RunTimeError(e.number(), e.text(), line, detail);
            return ExitFailed;
        } catch (const std::bad_alloc&) {
            RunTimeError(errors::OutOfMemory, QString::fromLatin1(errors::OutOfMemoryText), line);
            return ExitFailed;
        } catch (const std::exception&) {
            RunTimeError(errors::Internal, QString::fromLatin1(errors::InternalText), line);
            return ExitFailed;
        }

        // This is checked only after a command has finished, so a command is never cut off
        // halfway.
        if (console_.Closed()) {
            // The user closed the window: stop after this command. The run counts as
            // complete only when no command was left.
            bool inComment = InComment_;
            // The scan uses a local copy of the comment state and stops at the first real command.
            // For example, a script ending in blanks and comments still counts as complete.
            while (reader.ReadLine(line) == ScriptReader::Result::Line) {
                if (ClassifyLine(line, inComment) == LineKind::Command)
                    return ExitFailed;
            }
            return ExitRanToEnd;
        }
    }
    return ExitRanToEnd;
}

// Keywords are matched case-insensitively, and the first match in kCommands wins, so "savefile"
// runs SaveFile.
Interpreter::Flow Interpreter::Perform(const QString& line)
{
    const QString keyword = shared::FieldOf(line, kSpace, 1);
    const Command* command = nullptr;
    for (const Command& c : kCommands) {
        if (keyword.compare(QLatin1String(c.keyword), Qt::CaseInsensitive) == 0) {
            command = &c;
            break;
        }
    }
    if (!command)
        return CommandError(QStringLiteral("No command."), line, NoCommandHint(line));

    Args args;
    args.line = line;
    args.argument = shared::FieldOf(line, kSpace, 2);
    // Takes everything after the keyword and one separator. For "WriteLine  Hello " this is
    // mid(10) = " Hello ", trimmed to "Hello"; a bare keyword gives an empty rest.
    args.rest = TrimSpaces(line.mid(keyword.size() + 1));
    // Silent itself never shows the log, so a silent first line keeps the window hidden.
    if (command->handler != &Interpreter::Silent && !SilentMode_)
        console_.ShowLog();
    return (this->*command->handler)(args);
}

void Interpreter::Log(const QString& text) { console_.LogText(text, true); }

// The diagnostic carries the hint while the log shows only the reason and the line, then waits for
// a key.
Interpreter::Flow Interpreter::CommandError(const QString& reason, const QString& line, const QString& detail)
{
    Report(detail.isEmpty() ? reason : reason + QLatin1Char(' ') + detail);
    console_.ShowLog();
    console_.LogText(QString(), true);
    console_.LogText(QStringLiteral("Error in line %1").arg(LineNumber_), true);
    console_.LogText(reason, true);
    console_.LogText(QStringLiteral("---> ") + line, true);
    console_.LogText(QStringLiteral("Press any key."), true, 0, true);
    return Flow::Failed;
}

// Unlike CommandError, this calls ShowWindow. The reason reads "number description.", for example
// "53 File not found.", in both the diagnostic and the log.
void Interpreter::RunTimeError(int number, const QString& description, const QString& line, const QString& detail)
{
    const QString reason = QStringLiteral("%1 %2.").arg(number).arg(description);
    Report(detail.isEmpty() ? reason : reason + QLatin1Char(' ') + detail);
    console_.ShowWindow();
    console_.LogText(QString(), true);
    console_.LogText(QStringLiteral("Error in line %1").arg(LineNumber_), true);
    console_.LogText(QStringLiteral("%1 %2.").arg(number).arg(description), true);
    console_.LogText(QStringLiteral("---> ") + line, true);
    console_.LogText(QStringLiteral("Press any key."), true, 0, true);
}

// CommandCount_ is raised before Perform, so it is 1 only on the first command line. A later
// Silent clears SilentMode_, while silentScript_ stays set once it has been set.
Interpreter::Flow Interpreter::Silent(const Args&)
{
    // Only the first command line can make a script silent; later it speaks again.
    SilentMode_ = CommandCount_ == 1;
    if (SilentMode_)
        silentScript_ = true;
    return Flow::Next;
}

// ImportSource resolves the path and records why a file is missing. The checks here then refuse
// empty names and anything that is not an ordinary file before the picture is read.
Interpreter::Flow Interpreter::ImportBitmapFile(const Args& a)
{
    const QString source = shared::FieldOf(a.rest, kSpace, 1);
    const QString stream = shared::FieldOf(a.rest, kSpace, 2);
    const QString file = ImportSource(source);
    // Only ordinary files are read: a pipe or a device could block the run for ever.
    const QFileInfo info(file);
    if (source.isEmpty() || !info.exists() || !info.isFile())
        throw platform::Error(errors::FileNotFound, QString::fromLatin1(errors::FileNotFoundText));
    const platform::Picture picture = platform::Picture::FromFile(file);
    if (picture.IsEmpty())
        throw platform::Error(errors::InvalidPicture, QString::fromLatin1(errors::InvalidPictureText));
    Storage1_.PictureToStream(picture, stream);
    Log(QStringLiteral("Load metafile from ") + source + QStringLiteral(" into stream ") + stream
        + QStringLiteral("  OK"));
    return Flow::Next;
}

// Nothing is checked here; a missing source fails inside FileToStream, and the detail recorded by
// ImportSource explains it.
Interpreter::Flow Interpreter::ImportWaveFile(const Args& a)
{
    const QString source = shared::FieldOf(a.rest, kSpace, 1);
    const QString stream = shared::FieldOf(a.rest, kSpace, 2);
    Storage1_.FileToStream(ImportSource(source), stream);
    Log(QStringLiteral("Load file from ") + source + QStringLiteral(" into stream ") + stream + QStringLiteral("  OK"));
    return Flow::Next;
}

// Only "0" or "1" is accepted once blanks are removed; anything else is a command error.
Interpreter::Flow Interpreter::SetOverWrite(const Args& a)
{
    const QString value = WithoutSpaces(a.argument);
    if (value == u"0")
        OverWrite_ = false;
    else if (value == u"1")
        OverWrite_ = true;
    else
        return CommandError(QStringLiteral("Not correct argument (0/1)"), a.line);
    Log(QStringLiteral("SetOverWrite ") + a.argument + QStringLiteral("  OK"));
    return Flow::Next;
}

// Saved takes the path out of the unsaved creations, so a later failure keeps this file.
void Interpreter::DoSaveAs(const QString& file)
{
    Storage1_.SaveAs(file);
    // The document is this file from now on: SaveFile writes here.
    docPath_ = QFileInfo(file).absoluteFilePath();
    docName_ = file;
    Saved(docPath_, docName_);
}

// Unlike DoSaveAs, this leaves docPath_ alone, so SaveFile still writes to the open document.
void Interpreter::DoCompress(const QString& file)
{
    Storage1_.Compress(file);
    Saved(QFileInfo(file).absoluteFilePath(), file);
}

// No question is asked when the file is missing or OverWrite_ is 1. FileExists honours wildcards,
// so a target name containing '*' matched against existing files also asks.
Interpreter::Flow Interpreter::WithOverwriteCheck(const QString& file, void (Interpreter::*operation)(const QString&),
                                                  const QString& logLine)
{
    if (!FileExists(file) || OverWrite_) {
        (this->*operation)(file);
        Log(logLine);
        return Flow::Next;
    }
    // Clears any key pressed earlier so that it cannot answer this question.
    console_.ClearLastKey();
    console_.ShowLog();
    Log(QStringLiteral("File ") + file + QStringLiteral(" overwrite (y/n)? "));
    const QString answer = console_.WaitForAnswer();
    if (answer.isEmpty())
        return Flow::Closed; // the window closed: the question has no answer, nothing is done
    console_.LogText(answer, false);
    // Only an exact "Y" overwrites. Every other answer keeps the file, and in a batch run a
    // warning names the kept file.
    if (answer == u"Y") {
        (this->*operation)(file);
        Log(logLine);
    } else if (batch_) {
        Warn(QStringLiteral("%1 exists and is kept: a batch run answers the overwrite question with n "
                            "(SetOverWrite 1 before this line replaces it)")
                 .arg(file));
    }
    return Flow::Next;
}

Interpreter::Flow Interpreter::SaveAs(const Args& a)
{
    return WithOverwriteCheck(a.argument, &Interpreter::DoSaveAs,
                              QStringLiteral("SaveAs file to ") + a.argument + QStringLiteral("  OK"));
}

Interpreter::Flow Interpreter::Compress(const Args& a)
{
    return WithOverwriteCheck(a.argument, &Interpreter::DoCompress,
                              QStringLiteral("Compress file to ") + a.argument + QStringLiteral("  OK"));
}

// Writes to stream number 1, the one OpenStream opens; WriteTextStream uses free numbers to leave
// it alone.
Interpreter::Flow Interpreter::WriteLine(const Args& a)
{
    Storage1_.WriteLine(1, a.rest);
    Log(QStringLiteral("WriteLine ") + a.rest + QStringLiteral("  OK"));
    return Flow::Next;
}

// The argument is read as a number. For example, "2.5" rounds half-even to 2, "3.5" to 4, and "-2"
// is logged with a count of 0. A value of 0, or text that is not a number, waits for a key
// instead.
Interpreter::Flow Interpreter::Pause(const Args& a)
{
    const QString argument = WithoutSpaces(a.argument);
    const double seconds = platform::Val(argument);
    if (seconds != 0 && !std::isnan(seconds)) {
        // Far beyond the 16-bit pause either way; clamped only so that rounding stays defined.
        const double bounded = std::clamp(seconds, -1.0e6, 1.0e6);
        const auto count = static_cast<int>(platform::RoundHalfEven(bounded));
        // A negative count does not pause.
        console_.LogText(QStringLiteral("Pause for ") + argument + QStringLiteral(" seconds."), true,
                         count > 0 ? count : 0);
        return Flow::Next;
    }
    console_.ShowLog();
    console_.LogText(QStringLiteral("Pause. Press any key."), true, 0, true);
    return Flow::Next;
}

// These directory and stream commands pass their argument straight to the storage; any failure
// there is thrown and reported by RunScript.
Interpreter::Flow Interpreter::ChDir(const Args& a)
{
    Storage1_.ChDir(a.argument);
    Log(QStringLiteral("Change directory ") + a.argument + QStringLiteral("  OK"));
    return Flow::Next;
}

Interpreter::Flow Interpreter::Del(const Args& a)
{
    Storage1_.Del(a.argument);
    Log(QStringLiteral("Delete stream/directory ") + a.argument + QStringLiteral("  OK"));
    return Flow::Next;
}

Interpreter::Flow Interpreter::MkDir(const Args& a)
{
    Storage1_.MkDir(a.argument);
    Log(QStringLiteral("Make directory ") + a.argument + QStringLiteral("  OK"));
    return Flow::Next;
}

// Always uses stream 1. The name is kept because CloseStream takes no argument but logs which
// stream it closed.
Interpreter::Flow Interpreter::OpenStream(const Args& a)
{
    Storage1_.OpenStream(1, a.argument);
    LastStreamName_ = a.argument;
    Log(QStringLiteral("OpenStream ") + a.argument + QStringLiteral("  OK"));
    return Flow::Next;
}

Interpreter::Flow Interpreter::CloseStream(const Args&)
{
    Storage1_.CloseStream(1);
    Log(QStringLiteral("CloseStream ") + LastStreamName_ + QStringLiteral("  OK"));
    return Flow::Next;
}

// Marks docPath_, set by OpenFile or SaveAs, as saved, so that the batch check and the clean-up
// after a failure treat it as a result.
Interpreter::Flow Interpreter::SaveFile(const Args&)
{
    Storage1_.Save();
    Saved(docPath_, docName_);
    Log(QStringLiteral("SaveFile ") + LastFileName_ + QStringLiteral("  OK"));
    return Flow::Next;
}

// `existed` is read before Open, because Open may create the file. The path is recorded only once,
// together with the line for CheckBatchOutput's report.
Interpreter::Flow Interpreter::OpenFile(const Args& a)
{
    // A file made by this run is removed again if the run fails before saving it.
    const bool existed = !a.argument.isEmpty() && QFileInfo(a.argument).exists();
    Storage1_.Open(a.argument);
    docPath_ = QFileInfo(a.argument).absoluteFilePath();
    docName_ = a.argument;
    openLine_ = LineNumber_;
    const bool known = std::any_of(createdUnsaved_.cbegin(), createdUnsaved_.cend(),
                                   [this](const Created& c) { return c.path == docPath_; });
    if (!existed && !known)
        createdUnsaved_ << Created{docPath_, a.argument, LineNumber_};
    LastFileName_ = a.argument;
    Log(QStringLiteral("OpenFile ") + a.argument + QStringLiteral("  OK"));
    return Flow::Next;
}

// The warning goes out before Close, while HasChanges can still tell whether anything is dropped.
Interpreter::Flow Interpreter::CloseFile(const Args&)
{
    if (Storage1_.Opened() && Storage1_.HasChanges())
        Warn(QStringLiteral("CloseFile drops the unsaved changes to %1 (no SaveFile since they were made)")
                 .arg(LastFileName_));
    Storage1_.Close();
    Log(QStringLiteral("CloseFile ") + LastFileName_ + QStringLiteral("  OK"));
    return Flow::Next;
}

// --- importing images from image editors --------------------------------------------------

QString Interpreter::ImportSource(const QString& source)
{
    // In a batch run, a relative source missing from the current directory is tried beside the
    // script. For example, with the script at /work/s.rsm, "art/a.png" is looked for in ./art,
    // then in /work/art. Every folder tried goes into the detail.
    QString file = source;
    QStringList looked{QFileInfo(source).absolutePath()};
    if (batch_ && !source.isEmpty() && QFileInfo(source).isRelative() && !QFileInfo::exists(source)) {
        const QString beside = QDir(scriptDir_).filePath(source);
        if (QFileInfo::exists(beside))
            file = beside;
        else if (!looked.contains(QFileInfo(beside).absolutePath()))
            looked << QFileInfo(beside).absolutePath();
    }
    // Recorded even when the file is missing, so inputs_ names every source that the script named.
    inputs_ << QFileInfo(file).absoluteFilePath();
    // The log's report names no file; the diagnostic says which and where it was sought.
    const QFileInfo info(file);
    // Only the first fitting reason is kept: no name, an absolute path that is missing, a relative
    // path missing in every folder tried, or a path that is not an ordinary file.
    if (source.isEmpty())
        lineDetail_ = QStringLiteral("No source file is named.");
    else if (!info.exists() && QFileInfo(source).isAbsolute())
        lineDetail_ = QStringLiteral("%1 does not exist.").arg(source);
    else if (!info.exists())
        lineDetail_ = QStringLiteral("Looked for %1 in: %2.").arg(source, looked.join(QStringLiteral(", ")));
    else if (const QString problem = FileProblem(source, info); !problem.isEmpty())
        lineDetail_ = problem + QLatin1Char('.');
    return file;
}

// Takes a free stream number so that the script's own stream 1 stays open and untouched. The
// stream is closed before any error is passed on.
void Interpreter::WriteTextStream(const QString& path, const QString& text)
{
    const std::int16_t n = Storage1_.FreeStream();
    Storage1_.OpenStream(n, path);
    try {
        Storage1_.WriteLine(n, text);
    } catch (...) {
        Storage1_.CloseStream(n);
        throw;
    }
    Storage1_.CloseStream(n);
}

// Returns only the first line, or empty for an empty stream. The stream is closed on both paths.
QString Interpreter::ReadTextStream(const QString& path)
{
    const std::int16_t n = Storage1_.FreeStream();
    Storage1_.OpenStream(n, path);
    QString text;
    try {
        if (!Storage1_.Eof(n))
            text = Storage1_.LineInput(n);
    } catch (...) {
        Storage1_.CloseStream(n);
        throw;
    }
    Storage1_.CloseStream(n);
    return text;
}

// Dir with a path starts a listing, Dir with an empty string continues it, and an empty result
// ends it. Names are compared without regard to case.
bool Interpreter::HasElement(const QString& storagePath, const QString& name)
{
    for (QString e = Storage1_.Dir(storagePath); !e.isEmpty(); e = Storage1_.Dir(QString())) {
        if (e.compare(name, Qt::CaseInsensitive) == 0) {
            Storage1_.Dir(QString()); // let the listing run out
            return true;
        }
    }
    return false;
}

// Makes the folder under the root only if it is missing.
void Interpreter::EnsureStorage(const QString& name)
{
    if (!HasElement(QStringLiteral("\\"), name))
        Storage1_.MkDir(QStringLiteral("\\") + name);
}

// All animations share one INFO\Width and INFO\Height. Existing values are checked before anything
// is written, so a size mismatch throws while the file is still unchanged.
void Interpreter::StoreAnimation(const QString& name, const FrameStrip& frames)
{
    // Frame sizes are one for the whole file: a strip of another size would be cut wrong.
    EnsureStorage(QStringLiteral("INFO"));
    const struct {
        const char* stream;
        int px;
    } sizes[] = {{"Width", frames.frameWidth}, {"Height", frames.frameHeight}};
    // A size is written only when INFO does not yet have it; one that is present must match.
    bool write[2] = {true, true};
    for (int i = 0; i < 2; ++i) {
        const QString stream = QString::fromLatin1(sizes[i].stream);
        if (!HasElement(QStringLiteral("\\INFO"), stream))
            continue;
        write[i] = false;
        // For example, a stored "32" against frames 48 pixels wide throws an InvalidImport that
        // names both sizes.
        const double has = platform::Val(ReadTextStream(QStringLiteral("\\INFO\\") + stream));
        if (has != sizes[i].px)
            throw platform::Error(errors::InvalidImport,
                                  QStringLiteral("Frames of %1 x %2 pixels do not fit INFO\\%3 %4")
                                      .arg(frames.frameWidth).arg(frames.frameHeight).arg(stream).arg(has));
    }
    EnsureStorage(QStringLiteral("BITMAPS"));
    EnsureStorage(QStringLiteral("ANIMATIONS"));
    // Another animation's strip is never replaced behind its back.
    if (HasElement(QStringLiteral("\\BITMAPS"), name))
        throw storage::Failure(storage::errors::FileAlreadyExists, QStringLiteral("BITMAPS\\") + name);
    // The strip goes to BITMAPS\name, and ANIMATIONS\name holds two text streams: Bitmap names the
    // strip, and Course holds CourseOf's text.
    Storage1_.MkDir(QStringLiteral("\\ANIMATIONS\\") + name);
    Storage1_.PictureToStream(platform::Picture(frames.strip), QStringLiteral("\\BITMAPS\\") + name);
    const QString folder = QStringLiteral("\\ANIMATIONS\\") + name + QStringLiteral("\\");
    WriteTextStream(folder + QStringLiteral("Bitmap"), name);
    WriteTextStream(folder + QStringLiteral("Course"), CourseOf(frames));
    if (write[0])
        WriteTextStream(QStringLiteral("\\INFO\\Width"), QString::number(frames.frameWidth));
    if (write[1])
        WriteTextStream(QStringLiteral("\\INFO\\Height"), QString::number(frames.frameHeight));
}

// Only "#RRGGBB" is accepted. "#FF8000" becomes 0xFFFF8000, with the alpha forced fully opaque;
// the colour is used by later GIF and sprite-sheet imports.
Interpreter::Flow Interpreter::SetBackColor(const Args& a)
{
    const QString value = WithoutSpaces(a.argument);
    static const QRegularExpression hex(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    if (!hex.match(value).hasMatch())
        return CommandError(QStringLiteral("Not correct argument (#RRGGBB)"), a.line);
    backColor_ = 0xFF000000u | value.mid(1).toUInt(nullptr, 16);
    Log(QStringLiteral("SetBackColor ") + a.argument + QStringLiteral("  OK"));
    return Flow::Next;
}

Interpreter::Flow Interpreter::ImportGifAnimation(const Args& a)
{
    const QString source = shared::FieldOf(a.rest, kSpace, 1);
    const QString name = shared::FieldOf(a.rest, kSpace, 2);
    // A backslash would make the name a storage path, so it is refused along with empty fields.
    if (source.isEmpty() || name.isEmpty() || name.contains(u'\\'))
        return CommandError(QStringLiteral("Not correct argument (source animation)"), a.line);
    const FrameStrip frames = ReadGifAnimation(ImportSource(source), backColor_);
    StoreAnimation(name, frames);
    Log(QStringLiteral("Load GIF animation from ") + source + QStringLiteral(" into animation ") + name
        + QStringLiteral(", %1 frames  OK").arg(frames.FrameCount()));
    return Flow::Next;
}

Interpreter::Flow Interpreter::ImportSpriteSheet(const Args& a)
{
    const QString source = shared::FieldOf(a.rest, kSpace, 1);
    const QString name = shared::FieldOf(a.rest, kSpace, 2);
    const QString columnsText = shared::FieldOf(a.rest, kSpace, 3);
    const QString rowsText = shared::FieldOf(a.rest, kSpace, 4);
    const QString timeText = shared::FieldOf(a.rest, kSpace, 5);
    // okTime starts true because an empty time field takes kSlowGifDelayMs without being parsed.
    bool okColumns = false, okRows = false, okTime = true;
    const int columns = columnsText.toInt(&okColumns);
    const int rows = rowsText.toInt(&okRows);
    const int time = timeText.isEmpty() ? kSlowGifDelayMs : timeText.toInt(&okTime);
    // For example, "ImportSpriteSheet run.png Run 4 2 80" passes, with 4 columns, 2 rows and 80 as
    // the time. A time of 0, a time above kMaxFrameTimeMs, or a column count such as "x" is a
    // command error.
    if (source.isEmpty() || name.isEmpty() || name.contains(u'\\') || !okColumns || !okRows || columns < 1
        || rows < 1 || !okTime || time < 1 || time > kMaxFrameTimeMs)
        return CommandError(QStringLiteral("Not correct argument (source animation columns rows [time 1-65535])"),
                            a.line);
    const FrameStrip frames = CutSpriteSheet(ImportSource(source), columns, rows, time, backColor_);
    StoreAnimation(name, frames);
    Log(QStringLiteral("Load sprite sheet from ") + source + QStringLiteral(" into animation ") + name
        + QStringLiteral(", %1 frames  OK").arg(frames.FrameCount()));
    return Flow::Next;
}

Interpreter::Flow Interpreter::ImportDoubleBitmap(const Args& a)
{
    const QString source = shared::FieldOf(a.rest, kSpace, 1);
    const QString name = shared::FieldOf(a.rest, kSpace, 2);
    // Exactly two fields are allowed; a third is refused.
    if (source.isEmpty() || name.isEmpty() || name.contains(u'\\') || !shared::FieldOf(a.rest, kSpace, 3).isEmpty())
        return CommandError(QStringLiteral("Not correct argument (source bitmap)"), a.line);
    // The strip it doubles comes first: its size is what this one must be twice of.
    const QString normal = QStringLiteral("\\BITMAPS\\") + name;
    // BITMAPS is checked at the root before its listing is read, so a file without that folder
    // gets the same message as a missing strip.
    if (!HasElement(QStringLiteral("\\"), QStringLiteral("BITMAPS")) || !HasElement(QStringLiteral("\\BITMAPS"), name))
        throw platform::Error(errors::InvalidImport,
                              QStringLiteral("Import BITMAPS\\%1 before its double-resolution strip").arg(name));
    const platform::Picture strip = Storage1_.StreamToPicture(normal);
    const QString file = ImportSource(source);
    const QFileInfo info(file);
    if (!info.exists() || !info.isFile())
        throw platform::Error(errors::FileNotFound, QString::fromLatin1(errors::FileNotFoundText));
    const platform::Picture twice = platform::Picture::FromFile(file);
    if (twice.IsEmpty())
        throw platform::Error(errors::InvalidPicture, QString::fromLatin1(errors::InvalidPictureText));
    // For example, a 64 x 16 strip needs a source of exactly 128 x 32 pixels.
    if (strip.IsEmpty() || twice.WidthPx() != 2 * strip.WidthPx() || twice.HeightPx() != 2 * strip.HeightPx())
        throw platform::Error(errors::InvalidImport, QStringLiteral("%1 is %2 x %3 pixels, twice BITMAPS\\%4 is %5 x %6")
                                                         .arg(source).arg(twice.WidthPx()).arg(twice.HeightPx()).arg(name)
                                                         .arg(2 * strip.WidthPx()).arg(2 * strip.HeightPx()));
    // Created on first use, like the animation folders.
    const QString folder = QString::fromLatin1(storage::kDoubleBitmaps);
    EnsureStorage(folder);
    // PNG, whatever the source was: see densestrip.h.
    const QByteArray bytes = DoubleStripBytes(twice.Image());
    // Empty bytes mean the strip could not be encoded; this is reported as an invalid picture.
    if (bytes.isEmpty())
        throw platform::Error(errors::InvalidPicture, QString::fromLatin1(errors::InvalidPictureText));
    Storage1_.BytesToStream(bytes, QStringLiteral("\\") + folder + QStringLiteral("\\") + name,
                            QStringLiteral("ImportDoubleBitmap"));
    Log(QStringLiteral("Load double-resolution strip from ") + source + QStringLiteral(" into stream ") + folder
        + QStringLiteral("\\") + name + QStringLiteral("  OK"));
    return Flow::Next;
}

} // namespace resmith
