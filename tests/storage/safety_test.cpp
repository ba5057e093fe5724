// SPDX-License-Identifier: MIT
// Exclusive access and saves that never lose data, across processes and failures.
#include "storage/cfb/fileio.h"
#include "storage/storage.h"
#include "cfbfixture.h"
#include "storagetesting.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <thread>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace storage_testing;
using storage::Storage;

namespace {

// Where the sectors that a file's FAT covers end.
qint64 ReachOf(const QByteArray& file)
{
    // Offset 0x1E holds the sector shift in its low 16 bits, and 0x2C holds the count of FAT
    // sectors. Each FAT sector has sector/4 four-byte entries, and each entry covers one sector
    // after the one-sector header. For one FAT sector of 512 bytes this gives (1 * 128 + 1) * 512
    // = 66048.
    const std::uint32_t sector = 1u << fixture::Get32(file, 0x1E) % 65536;
    return (qint64{fixture::Get32(file, 0x2C)} * (sector / 4) + 1) * sector;
}

// SetUp writes a document with three entries and keeps its bytes in saved. Later checks compare
// against saved to prove the file was left untouched.
class SafetyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = dir.filePath(QStringLiteral("doc.anr"));
        Storage s;
        s.Open(path);
        s.MkDir(QStringLiteral("INFO"));
        PutStream(s, QStringLiteral("INFO\\Version"), "Velmora Hintbox 1.0\n");
        PutStream(s, QStringLiteral("data"), Pattern(20000));
        s.Save();
        s.Close();
        saved = ReadFile(path);
    }
    // The write hook is global, so it is cleared after every test, including one that failed while
    // the hook was still installed.
    void TearDown() override { cfb::testing::SetWriteHook(nullptr); }

    // Another process holding the document until its stdin closes ("hold" for writing,
    // "holdread" read only).
    void StartHolder(QProcess& p, const QString& mode = QStringLiteral("hold"))
    {
        // The helper program prints "held" once it has the document open, and keeps it open until
        // its stdin closes.
        p.start(QStringLiteral(HB_STORAGE_HELPER), {mode, path});
        ASSERT_TRUE(p.waitForReadyRead(20000));
        ASSERT_EQ(p.readLine().trimmed(), QByteArray("held"));
    }

    // What another process gets that opens the document so: "held" or "error N".
    QByteArray Attempt(const QString& mode)
    {
        // Closing stdin after the answer lets a helper that did get the document release it and
        // exit, so no lock outlives the call. If nothing is printed within 20 s, the answer is "no
        // answer".
        QProcess p;
        p.start(QStringLiteral(HB_STORAGE_HELPER), {mode, path});
        if (!p.waitForReadyRead(20000))
            return "no answer";
        const QByteArray answer = p.readLine().trimmed();
        p.closeWriteChannel();
        p.waitForFinished(20000);
        return answer;
    }

    QStringList FilesInDir() const
    {
        // Hidden entries are included because leftover save files start with a dot. Dot and
        // dot-dot are left out, so an untouched directory lists only doc.anr.
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    QTemporaryDir dir;
    QTemporaryDir sources; // files to import, apart from the document's directory
    QString path;
    QByteArray saved;
};

TEST_F(SafetyTest, AnotherProcessHoldingTheFileLocksEveryOpenOut)
{
    QProcess holder;
    StartHolder(holder);
    Storage rw, ro;
    ro.setFlagReadWrite(0);
    // A writer elsewhere locks out read-only opens as well as read-write ones. A failed open
    // leaves the instance closed.
    EXPECT_EQ(ErrorOf([&] { rw.Open(path); }), 1116);
    EXPECT_EQ(ErrorOf([&] { ro.Open(path); }), 1116);
    EXPECT_FALSE(rw.Opened());
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(20000));
    EXPECT_EQ(ErrorOf([&] { ro.Open(path); }), 0);
}

TEST_F(SafetyTest, ReadersShareAFileAndAWriterHasItAlone)
{
    // Two programs show the file: a third may show it too, nobody may write it, neither
    // by opening it nor by saving or compressing another document over it.
    QProcess reader1, reader2;
    StartHolder(reader1, QStringLiteral("holdread"));
    StartHolder(reader2, QStringLiteral("holdread"));
    EXPECT_EQ(Attempt(QStringLiteral("holdread")), QByteArray("held"));
    EXPECT_EQ(Attempt(QStringLiteral("hold")), QByteArray("error 1116"));
    Storage rw, ro, other;
    ro.setFlagReadWrite(0);
    EXPECT_EQ(ErrorOf([&] { rw.Open(path); }), 1116);
    EXPECT_EQ(ErrorOf([&] { ro.Open(path); }), 0);
    // The read-only instance sees the three entries SetUp wrote.
    EXPECT_EQ(TreeOf(ro).size(), 3);
    ro.Close();
    other.Open(dir.filePath(QStringLiteral("other.anr")));
    // Writing another document over a file that readers hold is refused like opening it, so SaveAs
    // and Compress cannot replace it either.
    EXPECT_EQ(ErrorOf([&] { other.SaveAs(path); }), 1116);
    EXPECT_EQ(ErrorOf([&] { other.Compress(path); }), 1116);
    other.Close();
    reader1.closeWriteChannel();
    reader2.closeWriteChannel();
    ASSERT_TRUE(reader1.waitForFinished(20000));
    ASSERT_TRUE(reader2.waitForFinished(20000));

    // A program writes it: nobody else opens it, to read or to write.
    QProcess writer;
    StartHolder(writer);
    EXPECT_EQ(Attempt(QStringLiteral("holdread")), QByteArray("error 1116"));
    EXPECT_EQ(Attempt(QStringLiteral("hold")), QByteArray("error 1116"));
    EXPECT_EQ(ErrorOf([&] { ro.Open(path); }), 1116);
    writer.closeWriteChannel();
    ASSERT_TRUE(writer.waitForFinished(20000));
    // No one was able to write in the meantime, so the file still has the bytes SetUp saved.
    EXPECT_EQ(ReadFile(path), saved);
}

TEST_F(SafetyTest, InstancesOfOneProcessShareReadingAsProcessesDo)
{
    // The lock belongs to each open of the file, not to the process: two characters of
    // one program read the same file, and a writer in it is still alone.
    Storage a, b, w;
    a.setFlagReadWrite(0);
    b.setFlagReadWrite(0);
    ASSERT_EQ(ErrorOf([&] { a.Open(path); }), 0);
    ASSERT_EQ(ErrorOf([&] { b.Open(path); }), 0);
    EXPECT_EQ(GetStream(a, QStringLiteral("data")), Pattern(20000));
    EXPECT_EQ(GetStream(b, QStringLiteral("data")), Pattern(20000));
    EXPECT_EQ(ErrorOf([&] { w.Open(path); }), 1116);
    EXPECT_EQ(Attempt(QStringLiteral("hold")), QByteArray("error 1116"));
    EXPECT_EQ(Attempt(QStringLiteral("holdread")), QByteArray("held"));
    a.Close();
    EXPECT_EQ(ErrorOf([&] { w.Open(path); }), 1116) << "the other reader still has it";
    b.Close();
    ASSERT_EQ(ErrorOf([&] { w.Open(path); }), 0);
    // Once w has the file for writing, even a read-only open in the same process is refused.
    EXPECT_EQ(ErrorOf([&] { a.Open(path); }), 1116);
    EXPECT_EQ(Attempt(QStringLiteral("holdread")), QByteArray("error 1116"));
}

TEST_F(SafetyTest, AKilledHolderLeavesNoLockBehind)
{
    QProcess holder;
    StartHolder(holder);
    // kill() sends SIGKILL, so the helper runs no cleanup. The lock must go with the process, and
    // no extra file may stay in the directory.
    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(20000));
    Storage s;
    EXPECT_EQ(ErrorOf([&] { s.Open(path); }), 0);
    EXPECT_EQ(FilesInDir(), QStringList{"doc.anr"});
}

TEST_F(SafetyTest, TwoInstancesOfOneProcessExcludeEachOther)
{
    Storage a, b;
    a.Open(path);
    EXPECT_EQ(ErrorOf([&] { b.Open(path); }), 1116);
    a.Close();
    EXPECT_EQ(ErrorOf([&] { b.Open(path); }), 0);
}

TEST_F(SafetyTest, TheLockSurvivesSavesThatReplaceTheFile)
{
    Storage a;
    a.Open(path);
    PutStream(a, QStringLiteral("more"), "x");
    a.Save();
    Storage b;
    EXPECT_EQ(ErrorOf([&] { b.Open(path); }), 1116);
    QProcess other;
    // Started without waiting for "held": the helper is refused, prints its error and exits at
    // once, so its whole output is read after it finishes.
    other.start(QStringLiteral(HB_STORAGE_HELPER), {QStringLiteral("hold"), path});
    ASSERT_TRUE(other.waitForFinished(20000));
    EXPECT_EQ(other.readAllStandardOutput().trimmed(), QByteArray("error 1116"));
    a.Close();
    EXPECT_EQ(ErrorOf([&] { b.Open(path); }), 0);
}

TEST_F(SafetyTest, SaveAsMovesTheLockToTheNewFile)
{
    Storage a, b;
    a.Open(path);
    const QString other = dir.filePath(QStringLiteral("other.anr"));
    // After SaveAs, a holds the new file, and the old path is free for another instance.
    a.SaveAs(other);
    EXPECT_EQ(ErrorOf([&] { b.Open(other); }), 1116);
    EXPECT_EQ(ErrorOf([&] { b.Open(path); }), 0) << "the old file is free";
    // b now holds the old path, so a cannot write back to it, by SaveAs or by Compress.
    EXPECT_EQ(ErrorOf([&] { a.SaveAs(path); }), 1116) << "and now held by b";
    EXPECT_EQ(ErrorOf([&] { a.Compress(path); }), 1116);
}

TEST_F(SafetyTest, AProcessKilledWhileSavingLeavesThePreviousFile)
{
    // A stream written through the component, and one imported from a file.
    const QString source = sources.filePath(QStringLiteral("big.wav"));
    WriteFile(source, Pattern(3000000));
    // In killsave the helper writes a 3,000,000-byte stream itself. In killsaveimport it imports
    // the source file. Either way it is killed during its save.
    const QStringList runs[] = {{QStringLiteral("killsave"), path, QStringLiteral("3000000")},
                                {QStringLiteral("killsaveimport"), path, source}};
    for (const QStringList& args : runs) {
        SCOPED_TRACE(args.first().toStdString());
        QProcess p;
        p.start(QStringLiteral(HB_STORAGE_HELPER), args);
        ASSERT_TRUE(p.waitForFinished(60000));
        // The helper's output is printed only if it exited normally instead of being killed
        // mid-save.
        EXPECT_EQ(p.exitStatus(), QProcess::CrashExit) << p.readAllStandardOutput().toStdString();
        // After each killed save: the old bytes, no temporary file, and a lock that can be taken
        // again.
        EXPECT_EQ(ReadFile(path), saved);
        EXPECT_EQ(FilesInDir(), QStringList{"doc.anr"}) << "nothing half-written is left";
        Storage s;
        EXPECT_EQ(ErrorOf([&] { s.Open(path); }), 0) << "no stale lock";
    }
}

// A failing write of the new file, whatever the cause, leaves the old file as it was and
// the document open with its changes, so that the save can be tried again.
struct Fault {
    // The errno that the write hook injects.
    int err;
    // The Storage error number that the failure must surface as.
    int number;
};
// Lets gtest print a parameter as "errno E -> N" in failure messages.
void PrintTo(const Fault& f, std::ostream* os) { *os << "errno " << f.err << " -> " << f.number; }
int gFaultErrno = 0;
// Writes succeed until the count passed in reaches 100000, and fail with gFaultErrno after that,
// so the save breaks partway through the file rather than at its first write.
int FailAfter100k(std::uint64_t written) { return written >= 100000 ? gFaultErrno : 0; }

class WriteFaultTest : public SafetyTest, public ::testing::WithParamInterface<Fault> {};

TEST_P(WriteFaultTest, SaveFailsAndTheFileStaysAsItWas)
{
    // Written through the component (kept in memory), and imported (kept in the spill
    // file that a save completes in place).
    const QString source = sources.filePath(QStringLiteral("big.wav"));
    WriteFile(source, Pattern(300000));
    const std::pair<const char*, std::function<void(Storage&)>> fills[] = {
        {"written", [](Storage& s) { PutStream(s, QStringLiteral("big"), Pattern(300000)); }},
        {"imported", [&](Storage& s) { s.FileToStream(source, QStringLiteral("big")); }},
    };
    for (const auto& [how, fill] : fills) {
        SCOPED_TRACE(how);
        // Each pass starts again from the file SetUp saved, since the previous pass saved over it.
        WriteFile(path, saved);
        Storage s;
        s.Open(path);
        fill(s);
        // The errno is set before the hook is installed, so the hook never returns a value from an
        // earlier parameter.
        gFaultErrno = GetParam().err;
        cfb::testing::SetWriteHook(&FailAfter100k);
        EXPECT_EQ(ErrorOf([&] { s.Save(); }), GetParam().number);
        // A retry, a SaveAs and a Compress all fail with the same number. None of them leaves a
        // target file behind, which the directory listing below confirms.
        EXPECT_EQ(ErrorOf([&] { s.Save(); }), GetParam().number) << "and again";
        EXPECT_EQ(ErrorOf([&] { s.SaveAs(dir.filePath(QStringLiteral("as.anr"))); }), GetParam().number);
        EXPECT_EQ(ErrorOf([&] { s.Compress(dir.filePath(QStringLiteral("copy.anr"))); }), GetParam().number);
        EXPECT_EQ(ReadFile(path), saved);
        EXPECT_EQ(FilesInDir(), QStringList{"doc.anr"});
        EXPECT_TRUE(s.Opened());
        // The unsaved change is still in the open document after four failed attempts.
        EXPECT_EQ(GetStream(s, QStringLiteral("big")), Pattern(300000));

        // With the hook removed, the same open document saves. The new stream and SetUp's data
        // both read back from a fresh open.
        cfb::testing::SetWriteHook(nullptr);
        s.Save();
        s.Close();
        Storage r;
        r.Open(path);
        EXPECT_EQ(GetStream(r, QStringLiteral("big")), Pattern(300000));
        EXPECT_EQ(GetStream(r, QStringLiteral("data")), Pattern(20000));
    }
}

// Several errno values share one number: ENOSPC and EDQUOT both give 1112, and EIO and ENXIO both
// give 1115.
INSTANTIATE_TEST_SUITE_P(Errno, WriteFaultTest,
                         ::testing::Values(Fault{EIO, 1115}, Fault{ENOSPC, 1112}, Fault{EDQUOT, 1112},
                                           Fault{ENOMEM, 1103}, Fault{EROFS, 1101}, Fault{EMFILE, 1110},
                                           Fault{ENXIO, 1115}));

TEST_F(SafetyTest, AFileSizeLimitHitWhileSavingIsMediumFull)
{
    // The kernel's own refusal, not an injected one: writes past RLIMIT_FSIZE fail.
    Storage s;
    s.Open(path);
    PutStream(s, QStringLiteral("big"), Pattern(2000000));
    rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // With SIGXFSZ at its default action, writing past the limit would kill the test process.
    // Ignored, the write fails with EFBIG instead.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // A 1,000,000-byte limit sits below the 2,000,000-byte stream, so the save's writes go past
    // it.
    small.rlim_cur = 1000000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int number = ErrorOf([&] { s.Save(); });
    // The limit and the signal handler are restored before any check, so the rest of the test run
    // is not limited.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(number, 1112);
    EXPECT_EQ(ReadFile(path), saved);
    EXPECT_EQ(FilesInDir(), QStringList{"doc.anr"});
}

TEST_F(SafetyTest, AFileSizeLimitHitWhileImportingIsMediumFull)
{
    // Imports wait in a file beside the document; a limit hit there fails the import
    // alone, and the document goes on as if it had not been tried.
    const QString tooBig = sources.filePath(QStringLiteral("big.wav"));
    const QString fits = sources.filePath(QStringLiteral("fits.wav"));
    WriteFile(tooBig, Pattern(2000000));
    // The 300000-byte import stays under the 1,000,000-byte limit. The 2,000,000-byte one does
    // not.
    WriteFile(fits, Pattern(300000, 9));
    Storage s;
    s.Open(path);
    s.FileToStream(fits, QStringLiteral("before"));
    rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 1000000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int number = ErrorOf([&] { s.FileToStream(tooBig, QStringLiteral("big")); });
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(number, 1112);
    // The same document still imports and saves after the refused import. Both good imports and
    // SetUp's data read back.
    s.FileToStream(fits, QStringLiteral("after"));
    s.Save();
    s.Close();
    Storage r;
    r.Open(path);
    EXPECT_EQ(GetStream(r, QStringLiteral("before")), Pattern(300000, 9));
    EXPECT_EQ(GetStream(r, QStringLiteral("after")), Pattern(300000, 9));
    EXPECT_EQ(GetStream(r, QStringLiteral("data")), Pattern(20000));
    r.Close();
    EXPECT_EQ(OleCheck({QStringLiteral("tree"), path}).last(), QStringLiteral("RB OK"));
}

TEST_F(SafetyTest, SaveKeepsTheFilesPermissions)
{
    // This gives mode 0640, which differs from what a new file would get under a common umask.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    WriteFile(sources.filePath(QStringLiteral("in.wav")), Pattern(10000));
    // QFile::permissions also reports user flags for the running user, so the check keeps only the
    // nine owner, group and other bits.
    const auto mask = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::WriteGroup |
                      QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    Storage s;
    s.Open(path);
    PutStream(s, QStringLiteral("x"), "1");
    s.Save(); // a new file
    EXPECT_EQ(QFile::permissions(path) & mask, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    s.FileToStream(sources.filePath(QStringLiteral("in.wav")), QStringLiteral("y"));
    s.Save(); // the spill file completed in place
    EXPECT_EQ(QFile::permissions(path) & mask, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
}

TEST_F(SafetyTest, SavingThroughASymbolicLinkReplacesTheFileItPointsTo)
{
    const QString link = dir.filePath(QStringLiteral("link.anr"));
    // QFile::link makes a symbolic link. The save must write the target and leave link.anr a link.
    ASSERT_TRUE(QFile::link(path, link));
    Storage s;
    s.Open(link);
    PutStream(s, QStringLiteral("x"), "1");
    s.Save();
    s.Close();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    Storage r;
    r.Open(path);
    EXPECT_EQ(GetStream(r, QStringLiteral("x")), QByteArray("1"));
}

TEST_F(SafetyTest, SaveAsIntoAMissingDirectoryFailsAndKeepsTheDocument)
{
    Storage s;
    s.Open(path);
    // A missing directory gives 1102. The document stays open and can still be saved to its own
    // path.
    EXPECT_EQ(ErrorOf([&] { s.SaveAs(dir.filePath(QStringLiteral("no/such/dir.anr"))); }), 1102);
    EXPECT_TRUE(s.Opened());
    s.Save();
}

} // namespace

namespace {

// Every write fails with ENOSPC, whatever has been written so far.
int AlwaysFull(std::uint64_t) { return ENOSPC; }

TEST_F(SafetyTest, CloseInDirectModeReleasesTheFileEvenWhenTheLastWriteFails)
{
    Storage s;
    // Save mode 0 is the direct mode the test name refers to. The 300000 characters written here
    // are still unwritten when Close is called.
    s.setSaveMode(0);
    s.Open(path);
    const QByteArray before = ReadFile(path);
    s.OpenStream(1, QStringLiteral("open"));
    s.WriteData(1, QString(300000, u'z'), 300000);
    cfb::testing::SetWriteHook(&AlwaysFull);
    // Close reports the failed write once, yet closes the document anyway. A second Close finds no
    // document and gives 1002.
    EXPECT_EQ(ErrorOf([&] { s.Close(); }), 1112) << "reported once";
    cfb::testing::SetWriteHook(nullptr);
    EXPECT_FALSE(s.Opened());
    EXPECT_EQ(ErrorOf([&] { s.Close(); }), 1002);
    EXPECT_EQ(ReadFile(path), before) << "the last committed state";
    Storage other;
    EXPECT_EQ(ErrorOf([&] { other.Open(path); }), 0) << "the lock is gone";
    EXPECT_EQ(GetStream(other, QStringLiteral("data")), Pattern(20000));
}

TEST_F(SafetyTest, ASaveRemovesWhatKilledSavesOfTheDocumentLeftBehind)
{
    // A child that exits at once and is reaped gives a process id that is no longer running.
    const pid_t dead = ::fork();
    if (dead == 0)
        ::_exit(0);
    ASSERT_GT(dead, 0);
    ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);
    auto leftover = [&](const char* base, pid_t pid, int n) {
        const QString name = QStringLiteral(".%1.hbsave-%2-%3").arg(QString::fromLatin1(base)).arg(pid).arg(n);
        WriteFile(dir.filePath(name), saved);
        return name;
    };
    const QString stale0 = leftover("doc.anr", dead, 0);
    const QString stale7 = leftover("doc.anr", dead, 7);
    // getppid() is a running process, so its file counts as a save still under way and must stay.
    const QString alive = leftover("doc.anr", ::getppid(), 0); // a save under way elsewhere
    const QString otherDocument = leftover("other.anr", dead, 0);
    Storage s;
    s.Open(path);
    PutStream(s, QStringLiteral("x"), "1");
    s.Save();
    const QStringList files = FilesInDir();
    EXPECT_FALSE(files.contains(stale0));
    EXPECT_FALSE(files.contains(stale7));
    EXPECT_TRUE(files.contains(alive));
    EXPECT_TRUE(files.contains(otherDocument));
    EXPECT_EQ(GetStream(s, QStringLiteral("data")), Pattern(20000));
}

TEST_F(SafetyTest, AProcessKilledInADirectChangeLeavesTheStateBefore)
{
    const QStringList before = TreeOfFile(path);
    QProcess p;
    p.start(QStringLiteral(HB_STORAGE_HELPER), {QStringLiteral("killdirect"), path, QStringLiteral("300000")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::CrashExit) << p.readAllStandardOutput().toStdString();
    EXPECT_EQ(TreeOfFile(path), before);
    EXPECT_EQ(OleCheck({QStringLiteral("tree"), path}).last(), QStringLiteral("RB OK"));

    // What the killed change wrote past the end is cut by the next read-write open; a
    // read-only one leaves the file alone.
    const qint64 killed = QFileInfo(path).size();
    EXPECT_GT(killed, saved.size());
    EXPECT_EQ(TreeOfFile(path), before);
    EXPECT_EQ(QFileInfo(path).size(), killed);
    Storage s;
    // Direct mode again. The read-write open below cuts the file back to where SetUp's FAT reach
    // ends.
    s.setSaveMode(0);
    s.Open(path);
    // The cut goes to the FAT's reach, not to saved.size(), so the trailing space the tables cover
    // stays.
    EXPECT_EQ(QFileInfo(path).size(), ReachOf(saved));
    // The cut file still takes a new 300000-byte stream, which reads back, with SetUp's data,
    // after Close.
    PutStream(s, QStringLiteral("big"), Pattern(300000, 4));
    s.Close();
    Storage r;
    r.Open(path);
    EXPECT_EQ(GetStream(r, QStringLiteral("big")), Pattern(300000, 4));
    EXPECT_EQ(GetStream(r, QStringLiteral("data")), Pattern(20000));
    r.Close();
    EXPECT_EQ(OleCheck({QStringLiteral("tree"), path}).last(), QStringLiteral("RB OK"));
}

TEST_F(SafetyTest, AReadWriteOpenCutsWhatLiesPastEverythingTheTablesReach)
{
    // A file whose chain ends past its FAT (a careless writer's: our reader follows a
    // chain as far as the size needs, so the last sector needs no entry): that sector
    // stays, only what lies after it goes.
    fixture::Builder b;
    b.entries[0].child = b.AddStream(QStringLiteral("s"), Pattern(4096, 6));
    // Three builder sectors follow the header, so with 512-byte sectors sector n starts at (n + 1)
    // * 512.
    QByteArray careless = b.Build(); // sectors 0-7 the stream, 8 the directory, 9 the FAT
    const auto sector = [&](std::uint32_t n) { return careless.mid(b.SectorOffset(n), 512); };
    const QByteArray last = sector(7);
    // Zero sectors fill 10 to 199, then a copy of sector 7 becomes sector 200.
    careless.append(QByteArray((200 - 10) * 512, '\0'));
    careless.append(last); // sector 200, past the FAT's 128
    // The chain now runs 0..6 and then 200. Sector 7 is freed, and sector 200 lies beyond the 128
    // entries one FAT sector holds.
    fixture::Put32(careless, b.FatEntryOffset(6), 200);
    fixture::Put32(careless, b.FatEntryOffset(7), fixture::kFree);
    // Nine sectors of 'x' after sector 200 are what a read-write open must cut, so it leaves
    // exactly careless.size() bytes.
    const QByteArray carelessTail = careless + QByteArray(9 * 512, 'x');

    // Padding up to the reach is covered by the FAT and stays. The 365 sectors beyond it go.
    const QByteArray tail = saved + QByteArray(static_cast<qsizetype>(ReachOf(saved) - saved.size()) + 365 * 512, 'x');
    const struct {
        const char* what;
        QByteArray file;
        // The file size expected right after a read-write open.
        qint64 afterReadWrite;
    } cases[] = {
        {"a tail past the FAT", tail, ReachOf(saved)},
        {"no tail", saved, saved.size()},
        {"a chain ending past the FAT, and a tail after it", carelessTail, careless.size()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(path, c.file);
        const QStringList tree = TreeOfFile(path);
        EXPECT_FALSE(tree.isEmpty());
        // TreeOfFile opens read-only, and the bytes stay exactly as written.
        EXPECT_EQ(ReadFile(path), c.file) << "a read-only open changes nothing";
        Storage s;
        s.Open(path);
        EXPECT_EQ(QFileInfo(path).size(), c.afterReadWrite);
        // The cut removes nothing the tree needs.
        EXPECT_EQ(TreeOf(s), tree);
        s.Close();
        // Closing with no changes writes nothing, so the file is the cut prefix.
        EXPECT_EQ(ReadFile(path), c.file.left(static_cast<qsizetype>(c.afterReadWrite)));
    }
    // The last case leaves the careless file, whose only entry is the stream s.
    EXPECT_EQ(TreeOfFile(path).size(), 1);
    Storage r;
    r.setFlagReadWrite(0);
    r.Open(path);
    EXPECT_EQ(GetStream(r, QStringLiteral("s")), Pattern(4096, 6));
}

TEST_F(SafetyTest, AnyOpenRemovesWhatKilledSavesOfTheDocumentLeftBehind)
{
    // Only regular files named exactly as a save of this document names its new file, of
    // a process that no longer exists; never through a link, never outside the folder.
    const pid_t dead = ::fork();
    if (dead == 0)
        ::_exit(0);
    ASSERT_GT(dead, 0);
    ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);
    const QString target = sources.filePath(QStringLiteral("elsewhere.anr"));
    // Flag 2 opens read-write and 0 read-only. Both must remove the same leftovers.
    for (const bool writable : {true, false}) {
        SCOPED_TRACE(writable ? "read-write" : "read only");
        auto name = [&](const char* base, const QString& pid, const char* rest) {
            return QStringLiteral(".%1.hbsave-%2%3").arg(QString::fromLatin1(base), pid, QString::fromLatin1(rest));
        };
        const QString deadPid = QString::number(dead);
        const QStringList stale = {name("doc.anr", deadPid, "-0"), name("doc.anr", deadPid, "-17")};
        // Near misses that must stay: a live process, another document, text after the number, a
        // non-numeric number, a prefixed pid, and no number at all.
        const QStringList kept = {
            name("doc.anr", QString::number(::getppid()), "-0"), // a save under way elsewhere
            name("other.anr", deadPid, "-0"),
            name("doc.anr", deadPid, "-0.bak"),
            name("doc.anr", deadPid, "-x"),
            name("doc.anr", QStringLiteral("x") + deadPid, "-0"),
            name("doc.anr", deadPid, ""),
        };
        for (const QString& f : stale + kept)
            WriteFile(dir.filePath(f), saved);
        // A link and a directory that both carry matching names. Neither is removed, and the file
        // the link points to keeps its contents.
        const QString link = name("doc.anr", deadPid, "-3"), folder = name("doc.anr", deadPid, "-4");
        WriteFile(target, "not ours");
        ASSERT_TRUE(QFile::link(target, dir.filePath(link)));
        ASSERT_TRUE(QDir(dir.path()).mkdir(folder));

        Storage s;
        s.setFlagReadWrite(writable ? 2 : 0);
        s.Open(path);
        const QStringList files = FilesInDir();
        for (const QString& f : stale)
            EXPECT_FALSE(files.contains(f)) << f.toStdString();
        for (const QString& f : kept + QStringList{link, folder})
            EXPECT_TRUE(files.contains(f)) << f.toStdString();
        EXPECT_EQ(ReadFile(target), QByteArray("not ours"));
        EXPECT_EQ(GetStream(s, QStringLiteral("data")), Pattern(20000));
        s.Close();
        // Everything the pass made is removed, so the next pass starts from the same directory.
        for (const QString& f : kept + QStringList{link})
            QFile::remove(dir.filePath(f));
        QDir(dir.path()).rmdir(folder);
    }
}

// Returns the permission bits, including set-id and sticky, or 0 when stat fails.
unsigned ModeOfFile(const QString& p)
{
    struct stat st {};
    return ::stat(QFile::encodeName(p).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Reads the umask from Linux's /proc/self/status, where it is written in octal. A real umask is
// never above 0777, so 07777 marks that it could not be read.
unsigned UmaskFromProc()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 07777;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("Umask:"))
            return line.mid(6).trimmed().toUInt(nullptr, 8);
    return 07777;
}

TEST_F(SafetyTest, NewFilesFollowTheUmaskWhichIsNeverChanged)
{
    if (UmaskFromProc() == 07777)
        GTEST_SKIP() << "no Umask line in /proc/self/status";
    const QString source = sources.filePath(QStringLiteral("in.wav"));
    WriteFile(source, Pattern(10000));
    // Under umask 027, a file created with 0666 gets 0666 & ~027 = 0640.
    const mode_t old = ::umask(027);
    // Another thread of the host sees the umask it set, all the time.
    std::atomic<bool> stop{false};
    std::atomic<int> changed{0};
    std::thread watcher([&] {
        while (!stop.load())
            if (UmaskFromProc() != 027)
                changed.fetch_add(1);
    });
    // Twenty rounds of creating, compressing and saving-as with an import widen the window for the
    // watcher.
    for (int round = 0; round < 20; ++round) {
        const QString fresh = dir.filePath(QStringLiteral("new%1.anr").arg(round));
        Storage s;
        s.Open(fresh); // created
        PutStream(s, QStringLiteral("x"), "1");
        s.Compress(dir.filePath(QStringLiteral("copy%1.anr").arg(round)));
        s.FileToStream(source, QStringLiteral("y"));
        s.SaveAs(dir.filePath(QStringLiteral("as%1.anr").arg(round))); // the spill file, in place
        s.Close();
    }
    stop = true;
    watcher.join();
    ::umask(old);
    EXPECT_EQ(changed.load(), 0);
    // Files from the first and last rounds, each made a different way, all get 0640.
    for (const char* name : {"new0.anr", "copy0.anr", "as0.anr", "new19.anr", "as19.anr"})
        EXPECT_EQ(ModeOfFile(dir.filePath(QString::fromLatin1(name))), 0640u) << name;
}

} // namespace
