#include "interpreter.h"

#include "console.h"
#include "errors.h"
#include "scriptreader.h"

#include "platform/numeric.h"
#include "platform/picture.h"
#include "shared/textroutines.h"
#include "storage/storage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <new>

namespace resmith {

namespace {

const QString kSpace = QStringLiteral(" ");

QString WithoutSpaces(const QString& text)
{
    return shared::ReplaceText(text, kSpace, QString(), QStringLiteral("NORMAL"));
}

bool IsOrdinaryFile(const QFileInfo& info)
{
    // isFile() is false for directories, devices, pipes and sockets.
    return info.exists() && info.isFile() && !info.isHidden();
}

} // namespace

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
};

Interpreter::Interpreter(Console& console, storage::Storage& Storage1) : console_(console), Storage1_(Storage1) {}

Interpreter::~Interpreter() = default;

void Interpreter::Reset()
{
    LineNumber_ = 0;
    CommandCount_ = 0;
    InComment_ = false;
    SilentMode_ = false;
    OverWrite_ = false;
    LastFileName_.clear();
    LastStreamName_.clear();
    Storage1_.setPathSeparator(QStringLiteral("\\"));
    Storage1_.setErrorToEvent(false);
    Storage1_.setSaveMode(1);
    Storage1_.setFlagReadWrite(2);
    Storage1_.setFlagShare(1);
}

int Interpreter::Run(const QString& commandLine)
{
    Reset();
    const QString& path = commandLine;
    if (path.isEmpty()) {
        console_.ShowLog();
        console_.LogText(QStringLiteral("No file found..."), true);
        console_.LogText(QStringLiteral("Press any key."), true, 0, true);
        return ExitFailed;
    }
    if (!FileExists(path)) {
        console_.ShowLog();
        console_.LogText(path + QStringLiteral("is not script file..."), true);
        console_.LogText(QStringLiteral("Press any key."), true, 0, true);
        return ExitFailed;
    }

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
            if (read == ScriptReader::Result::Failed)
                throw platform::Error(errors::FileAccess, QString::fromLatin1(errors::FileAccessText));
            ++LineNumber_;
            if (ClassifyLine(line, InComment_) != LineKind::Command)
                continue;
            ++CommandCount_;
            const Flow flow = Perform(line);
            if (flow == Flow::Failed || flow == Flow::Closed)
                return ExitFailed;
        } catch (const platform::Error& e) {
            RunTimeError(e.number(), e.text(), line);
            return ExitFailed;
        } catch (const std::bad_alloc&) {
            RunTimeError(errors::OutOfMemory, QString::fromLatin1(errors::OutOfMemoryText), line);
            return ExitFailed;
        } catch (const std::exception&) {
            RunTimeError(errors::Internal, QString::fromLatin1(errors::InternalText), line);
            return ExitFailed;
        }

        if (console_.Closed()) {
            // The user closed the window: stop after this command. The run counts as
            // complete only when no command was left.
            bool inComment = InComment_;
            while (reader.ReadLine(line) == ScriptReader::Result::Line) {
                if (ClassifyLine(line, inComment) == LineKind::Command)
                    return ExitFailed;
            }
            return ExitRanToEnd;
        }
    }
    return ExitRanToEnd;
}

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
        return CommandError(QStringLiteral("No command."), line);

    Args args;
    args.line = line;
    args.argument = shared::FieldOf(line, kSpace, 2);
    args.rest = TrimSpaces(line.mid(keyword.size() + 1));
    if (command->handler != &Interpreter::Silent && !SilentMode_)
        console_.ShowLog();
    return (this->*command->handler)(args);
}

void Interpreter::Log(const QString& text) { console_.LogText(text, true); }

Interpreter::Flow Interpreter::CommandError(const QString& reason, const QString& line)
{
    console_.ShowLog();
    console_.LogText(QString(), true);
    console_.LogText(QStringLiteral("Error in line %1").arg(LineNumber_), true);
    console_.LogText(reason, true);
    console_.LogText(QStringLiteral("---> ") + line, true);
    console_.LogText(QStringLiteral("Press any key."), true, 0, true);
    return Flow::Failed;
}

void Interpreter::RunTimeError(int number, const QString& description, const QString& line)
{
    console_.ShowWindow();
    console_.LogText(QString(), true);
    console_.LogText(QStringLiteral("Error in line %1").arg(LineNumber_), true);
    console_.LogText(QStringLiteral("%1 %2.").arg(number).arg(description), true);
    console_.LogText(QStringLiteral("---> ") + line, true);
    console_.LogText(QStringLiteral("Press any key."), true, 0, true);
}

Interpreter::Flow Interpreter::Silent(const Args&)
{
    // Only the first command line can make a script silent; later it speaks again.
    SilentMode_ = CommandCount_ == 1;
    return Flow::Next;
}

Interpreter::Flow Interpreter::ImportBitmapFile(const Args& a)
{
    const QString source = shared::FieldOf(a.rest, kSpace, 1);
    const QString stream = shared::FieldOf(a.rest, kSpace, 2);
    // Only ordinary files are read: a pipe or a device could block the run for ever.
    const QFileInfo info(source);
    if (source.isEmpty() || !info.exists() || !info.isFile())
        throw platform::Error(errors::FileNotFound, QString::fromLatin1(errors::FileNotFoundText));
    const platform::Picture picture = platform::Picture::FromFile(source);
    if (picture.IsEmpty())
        throw platform::Error(errors::InvalidPicture, QString::fromLatin1(errors::InvalidPictureText));
    Storage1_.PictureToStream(picture, stream);
    Log(QStringLiteral("Load metafile from ") + source + QStringLiteral(" into stream ") + stream
        + QStringLiteral("  OK"));
    return Flow::Next;
}

Interpreter::Flow Interpreter::ImportWaveFile(const Args& a)
{
    const QString source = shared::FieldOf(a.rest, kSpace, 1);
    const QString stream = shared::FieldOf(a.rest, kSpace, 2);
    Storage1_.FileToStream(source, stream);
    Log(QStringLiteral("Load file from ") + source + QStringLiteral(" into stream ") + stream + QStringLiteral("  OK"));
    return Flow::Next;
}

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

void Interpreter::DoSaveAs(const QString& file) { Storage1_.SaveAs(file); }
void Interpreter::DoCompress(const QString& file) { Storage1_.Compress(file); }

Interpreter::Flow Interpreter::WithOverwriteCheck(const QString& file, void (Interpreter::*operation)(const QString&),
                                                  const QString& logLine)
{
    if (!FileExists(file) || OverWrite_) {
        (this->*operation)(file);
        Log(logLine);
        return Flow::Next;
    }
    console_.ClearLastKey();
    console_.ShowLog();
    Log(QStringLiteral("File ") + file + QStringLiteral(" overwrite (y/n)? "));
    const QString answer = console_.WaitForAnswer();
    if (answer.isEmpty())
        return Flow::Closed; // the window closed: the question has no answer, nothing is done
    console_.LogText(answer, false);
    if (answer == u"Y") {
        (this->*operation)(file);
        Log(logLine);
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

Interpreter::Flow Interpreter::WriteLine(const Args& a)
{
    Storage1_.WriteLine(1, a.rest);
    Log(QStringLiteral("WriteLine ") + a.rest + QStringLiteral("  OK"));
    return Flow::Next;
}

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

Interpreter::Flow Interpreter::SaveFile(const Args&)
{
    Storage1_.Save();
    Log(QStringLiteral("SaveFile ") + LastFileName_ + QStringLiteral("  OK"));
    return Flow::Next;
}

Interpreter::Flow Interpreter::OpenFile(const Args& a)
{
    Storage1_.Open(a.argument);
    LastFileName_ = a.argument;
    Log(QStringLiteral("OpenFile ") + a.argument + QStringLiteral("  OK"));
    return Flow::Next;
}

Interpreter::Flow Interpreter::CloseFile(const Args&)
{
    Storage1_.Close();
    Log(QStringLiteral("CloseFile ") + LastFileName_ + QStringLiteral("  OK"));
    return Flow::Next;
}

} // namespace resmith
