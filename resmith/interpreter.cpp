// SPDX-License-Identifier: MIT
#include "interpreter.h"

#include "console.h"
#include "errors.h"
#include "scriptreader.h"
#include "spriteimport.h"

#include "platform/numeric.h"
#include "platform/picture.h"
#include "shared/textroutines.h"
#include "storage/errors.h"
#include "storage/storage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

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
    {"SetBackColor", &Interpreter::SetBackColor},
    {"ImportGifAnimation", &Interpreter::ImportGifAnimation},
    {"ImportSpriteSheet", &Interpreter::ImportSpriteSheet},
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
    scriptPath_.clear();
    scriptDir_.clear();
    inputs_.clear();
    saved_.clear();
    docPath_.clear();
    createdUnsaved_.clear();
    backColor_ = kDefaultBackColor;
    Storage1_.setPathSeparator(QStringLiteral("\\"));
    Storage1_.setErrorToEvent(false);
    Storage1_.setSaveMode(1);
    Storage1_.setFlagReadWrite(2);
    Storage1_.setFlagShare(1);
}

int Interpreter::Run(const QString& commandLine)
{
    Reset();
    scriptPath_ = commandLine;
    const int status = RunScript(commandLine);
    if (status != ExitRanToEnd) {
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

void Interpreter::Report(const QString& message)
{
    if (!diagnostics_)
        return;
    if (LineNumber_ > 0)
        diagnostics_(QStringLiteral("%1:%2: %3").arg(scriptPath_).arg(LineNumber_).arg(message));
    else
        diagnostics_(QStringLiteral("%1: %2").arg(scriptPath_, message));
}

void Interpreter::Warn(const QString& message) { Report(QStringLiteral("warning: ") + message); }

void Interpreter::DiscardUnsavedCreations()
{
    // The document holds the file locked; it is let go first, its changes dropped.
    try {
        if (Storage1_.Opened())
            Storage1_.Close();
    } catch (...) {
    }
    for (const QString& file : std::as_const(createdUnsaved_))
        QFile::remove(file);
    createdUnsaved_.clear();
}

int Interpreter::RunScript(const QString& commandLine)
{
    const QString& path = commandLine;
    if (path.isEmpty()) {
        if (diagnostics_)
            diagnostics_(QStringLiteral("Resmith: no script file given (Resmith --help shows the usage)"));
        console_.ShowLog();
        console_.LogText(QStringLiteral("No file found..."), true);
        console_.LogText(QStringLiteral("Press any key."), true, 0, true);
        return ExitFailed;
    }
    if (!FileExists(path)) {
        Report(QStringLiteral("no such script file (an ordinary, readable file is expected)"));
        console_.ShowLog();
        console_.LogText(path + QStringLiteral("is not script file..."), true);
        console_.LogText(QStringLiteral("Press any key."), true, 0, true);
        return ExitFailed;
    }

    scriptDir_ = QFileInfo(path).absolutePath();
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
    Report(reason);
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
    Report(QStringLiteral("%1 %2.").arg(number).arg(description));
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

Interpreter::Flow Interpreter::ImportWaveFile(const Args& a)
{
    const QString source = shared::FieldOf(a.rest, kSpace, 1);
    const QString stream = shared::FieldOf(a.rest, kSpace, 2);
    Storage1_.FileToStream(ImportSource(source), stream);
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

void Interpreter::DoSaveAs(const QString& file)
{
    Storage1_.SaveAs(file);
    // The document is this file from now on: SaveFile writes here.
    docPath_ = QFileInfo(file).absoluteFilePath();
    createdUnsaved_.removeAll(docPath_);
    saved_ << docPath_;
}

void Interpreter::DoCompress(const QString& file)
{
    Storage1_.Compress(file);
    const QString target = QFileInfo(file).absoluteFilePath();
    createdUnsaved_.removeAll(target);
    saved_ << target;
}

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
    createdUnsaved_.removeAll(docPath_);
    saved_ << docPath_;
    Log(QStringLiteral("SaveFile ") + LastFileName_ + QStringLiteral("  OK"));
    return Flow::Next;
}

Interpreter::Flow Interpreter::OpenFile(const Args& a)
{
    // A file made by this run is removed again if the run fails before saving it.
    const bool existed = !a.argument.isEmpty() && QFileInfo(a.argument).exists();
    Storage1_.Open(a.argument);
    docPath_ = QFileInfo(a.argument).absoluteFilePath();
    if (!existed && !createdUnsaved_.contains(docPath_))
        createdUnsaved_ << docPath_;
    LastFileName_ = a.argument;
    Log(QStringLiteral("OpenFile ") + a.argument + QStringLiteral("  OK"));
    return Flow::Next;
}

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
    QString file = source;
    if (searchBesideScript_ && !source.isEmpty() && QFileInfo(source).isRelative() && !QFileInfo::exists(source)) {
        const QString beside = QDir(scriptDir_).filePath(source);
        if (QFileInfo::exists(beside))
            file = beside;
    }
    inputs_ << QFileInfo(file).absoluteFilePath();
    return file;
}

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

void Interpreter::EnsureStorage(const QString& name)
{
    if (!HasElement(QStringLiteral("\\"), name))
        Storage1_.MkDir(QStringLiteral("\\") + name);
}

void Interpreter::StoreAnimation(const QString& name, const FrameStrip& frames)
{
    // Frame sizes are one for the whole file: a strip of another size would be cut wrong.
    EnsureStorage(QStringLiteral("INFO"));
    const struct {
        const char* stream;
        int px;
    } sizes[] = {{"Width", frames.frameWidth}, {"Height", frames.frameHeight}};
    bool write[2] = {true, true};
    for (int i = 0; i < 2; ++i) {
        const QString stream = QString::fromLatin1(sizes[i].stream);
        if (!HasElement(QStringLiteral("\\INFO"), stream))
            continue;
        write[i] = false;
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
    bool okColumns = false, okRows = false, okTime = true;
    const int columns = columnsText.toInt(&okColumns);
    const int rows = rowsText.toInt(&okRows);
    const int time = timeText.isEmpty() ? kSlowGifDelayMs : timeText.toInt(&okTime);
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

} // namespace resmith
