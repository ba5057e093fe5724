// SPDX-License-Identifier: MIT
#pragma once

// The resource script interpreter: runs a script of storage commands from its first line
// to its last, writing progress and error reports through a Console and reaching files
// only through the storage component. The first error ends the run.

#include <QRgb>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace storage {
class Storage;
}

namespace resmith {

class Console;
struct FrameStrip;

// Exit status of a run.
inline constexpr int ExitRanToEnd = 0;
inline constexpr int ExitFailed = 1;

// True when path names an ordinary file: not a directory, hidden file, device, pipe or
// socket. A path of nothing but spaces, or one that cannot be looked at, gives false. The
// file name may hold the wildcards * and ?, and is then true when any ordinary file matches.
bool FileExists(const QString& path);

// How the reader sees one line. inComment carries a comment block over lines.
enum class LineKind { Blank, Comment, Command };
LineKind ClassifyLine(const QString& line, bool& inComment);

// The line without spaces at either end (tabs stay).
QString TrimSpaces(const QString& text);

// The keyword of the command table nearest to keyword (letter case aside, a swap of two
// neighbouring letters counting as one change), as the table spells it; empty when none
// is near enough to be what was meant.
QString ClosestCommand(const QString& keyword);

// What to tell the script's writer about a command line whose keyword is no command.
QString NoCommandHint(const QString& line);

class Interpreter {
public:
    Interpreter(Console& console, storage::Storage& Storage1);
    ~Interpreter();

    // The commands' keywords, as the table spells them, in the order they are compared.
    static QStringList Keywords();

    // Runs the script whose path is the whole command line. Returns ExitRanToEnd when
    // every command ran, ExitFailed after an error report, when the script could not be
    // read, or when the user closed the window before the script's last command.
    int Run(const QString& commandLine);

    // Receives each error report and warning as one line in the form "SCRIPT:LINE: message"
    // (editors and IDEs jump to it), without a line end. The log's fixed texts are followed
    // there by what they leave out (which file, which folders, which keyword was meant).
    void setDiagnostics(std::function<void(const QString&)> sink) { diagnostics_ = std::move(sink); }
    // A batch run, for a build: an import source not found from the working folder is
    // looked for beside the script (so the script can run from its output folder); a run
    // fails when it leaves a file it made unsaved, which is removed, or saves no file at
    // all; an overwrite question answered n is a warning.
    void setBatch(bool on) { batch_ = on; }

    // After a run: every file read (the script and each import source, absolute) and
    // every file written by a save (absolute), for a build's dependency file.
    const QStringList& InputFiles() const { return inputs_; }
    const QStringList& SavedFiles() const { return saved_; }
    // The files saved, as the script names them, each once.
    const QStringList& SavedNames() const { return savedNames_; }
    // The script's first command was Silent.
    bool SilentScript() const { return silentScript_; }

    std::int64_t LineNumber() const { return LineNumber_; }
    std::int64_t CommandCount() const { return CommandCount_; }
    bool SilentMode() const { return SilentMode_; }
    bool OverWrite() const { return OverWrite_; }
    const QString& LastFileName() const { return LastFileName_; }
    const QString& LastStreamName() const { return LastStreamName_; }

private:
    enum class Flow { Next, Failed, Closed };
    struct Args;
    using Handler = Flow (Interpreter::*)(const Args&);
    struct Command {
        const char* keyword;
        Handler handler;
    };

    // A file this run made with OpenFile that no save has written yet.
    struct Created {
        QString path; // absolute
        QString name; // as the script names it
        std::int64_t line = 0;
    };

    void Reset();
    int RunScript(const QString& path);
    int CheckBatchOutput();
    void Report(const QString& message);
    void ReportAt(std::int64_t line, const QString& message);
    void Warn(const QString& message);
    void DiscardUnsavedCreations();
    void Saved(const QString& path, const QString& name);
    QString ImportSource(const QString& source);
    void WriteTextStream(const QString& path, const QString& text);
    QString ReadTextStream(const QString& path);
    bool HasElement(const QString& storagePath, const QString& name);
    void EnsureStorage(const QString& path);
    void StoreAnimation(const QString& name, const FrameStrip& frames);
    Flow Perform(const QString& line);
    Flow CommandError(const QString& reason, const QString& line, const QString& detail = QString());
    void RunTimeError(int number, const QString& description, const QString& line, const QString& detail = QString());
    void Log(const QString& text);
    Flow WithOverwriteCheck(const QString& file, void (Interpreter::*operation)(const QString&),
                            const QString& logLine);

    Flow Silent(const Args& a);
    Flow ImportBitmapFile(const Args& a);
    Flow ImportWaveFile(const Args& a);
    Flow SetOverWrite(const Args& a);
    Flow SaveAs(const Args& a);
    Flow Compress(const Args& a);
    Flow WriteLine(const Args& a);
    Flow Pause(const Args& a);
    Flow ChDir(const Args& a);
    Flow Del(const Args& a);
    Flow MkDir(const Args& a);
    Flow OpenStream(const Args& a);
    Flow CloseStream(const Args& a);
    Flow SaveFile(const Args& a);
    Flow OpenFile(const Args& a);
    Flow CloseFile(const Args& a);
    Flow SetBackColor(const Args& a);
    Flow ImportGifAnimation(const Args& a);
    Flow ImportSpriteSheet(const Args& a);
    Flow ImportDoubleBitmap(const Args& a);

    void DoSaveAs(const QString& file);
    void DoCompress(const QString& file);

    static const Command kCommands[];

    Console& console_;
    storage::Storage& Storage1_;

    std::int64_t LineNumber_ = 0;
    std::int64_t CommandCount_ = 0;
    bool InComment_ = false;
    bool SilentMode_ = false;
    bool OverWrite_ = false;
    QString LastFileName_;
    QString LastStreamName_;

    std::function<void(const QString&)> diagnostics_;
    bool batch_ = false;
    bool silentScript_ = false;
    QString scriptPath_;
    QString scriptDir_;
    QStringList inputs_;
    QStringList saved_;
    QStringList savedNames_;
    QString docPath_;                // absolute path of the file that SaveFile writes
    QString docName_;                // the same, as the script names it
    std::int64_t openLine_ = 0;      // the line of the last OpenFile
    QList<Created> createdUnsaved_;
    QString lineDetail_;             // what the current line's error report leaves out
    QRgb backColor_ = 0;
};

} // namespace resmith
