#pragma once

// The resource script interpreter: runs a script of storage commands from its first line
// to its last, writing progress and error reports through a Console and reaching files
// only through the storage component. The first error ends the run.

#include <QString>

#include <cstdint>

namespace storage {
class Storage;
}

namespace resmith {

class Console;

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

class Interpreter {
public:
    Interpreter(Console& console, storage::Storage& Storage1);
    ~Interpreter();

    // Runs the script whose path is the whole command line. Returns ExitRanToEnd when
    // every command ran, ExitFailed after an error report, when the script could not be
    // read, or when the user closed the window before the script's last command.
    int Run(const QString& commandLine);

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

    void Reset();
    Flow Perform(const QString& line);
    Flow CommandError(const QString& reason, const QString& line);
    void RunTimeError(int number, const QString& description, const QString& line);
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
};

} // namespace resmith
