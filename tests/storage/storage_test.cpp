// SPDX-License-Identifier: MIT
// The component through its public surface: paths, streams, text lines, enumeration,
// documents and their modes, and the error of every failure.
#include "storage/cfb/fileio.h"
#include "storage/errors.h"
#include "storage/storage.h"
#include "cfbfixture.h"
#include "storagetesting.h"

#include <QFileInfo>

#include <functional>
#include <map>
#include <thread>

#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace storage_testing;
using storage::Storage;

namespace {

class StorageTest : public ::testing::Test {
protected:
    // Every file a test makes lives in this temporary directory, so tests never touch a path
    // outside it.
    QString PathOf(const QString& name) const { return dir.filePath(name); }

    // A read-write document at `name`, open.
    Storage& Fresh(const QString& name = QStringLiteral("doc.anr"))
    {
        // With the flags the test has set, a missing file is created here. A second call without
        // Close fails with 1001 (see OpenTwiceIsAlreadyOpen), so loops that reuse Fresh close
        // first.
        s.Open(PathOf(name));
        // Returns the member itself, so a caller holding the reference (as `st` does below) acts
        // on the fixture's own document.
        return s;
    }

    // Declared before `s`, so members are destroyed in reverse order and `s` goes first, while the
    // directory and its files still exist.
    QTemporaryDir dir;
    Storage s;
};

// --- Text lines and bytes -------------------------------------------------------------

TEST_F(StorageTest, WriteLineWritesTheBytesAndOneLineFeedOnly)
{
    Fresh();
    s.OpenStream(1, QStringLiteral("t"));
    s.WriteLine(1, QStringLiteral("ab"));
    // An empty text still writes its line feed, giving the second "\n" in the expected bytes.
    s.WriteLine(1, QString());
    // A character above 127 but below 256 is stored as its single Latin-1 byte, 0xE9, not as a
    // multi-byte sequence.
    s.WriteLine(1, QStringLiteral("\xE9z")); // above 127: one byte, Latin-1
    s.CloseStream(1);
    // Traced: "ab"+LF, then LF alone, then 0xE9 'z' LF, which is 7 bytes in all.
    EXPECT_EQ(GetStream(s, QStringLiteral("t")), QByteArray("ab\n\n\xE9z\n"));
}

TEST_F(StorageTest, EmptyLineReadsBackAsEmptyTextThenEof)
{
    Fresh();
    s.OpenStream(1, QStringLiteral("t"));
    s.WriteLine(1, QString());
    s.CloseStream(1);
    s.OpenStream(1, QStringLiteral("t"));
    // The one byte is the line feed from the empty line; Eof stays false until LineInput consumes
    // it.
    EXPECT_EQ(s.Length(1), 1u);
    EXPECT_FALSE(s.Eof(1));
    EXPECT_EQ(s.LineInput(1), QString());
    EXPECT_TRUE(s.Eof(1));
}

TEST_F(StorageTest, LineInputSplitsAtLineFeedsAndDropsCarriageReturns)
{
    struct Case {
        const char* bytes;
        QStringList lines;
    };
    // Traced: in "a\r\nb" the CR is dropped and the unterminated "b" is still a line. In "x\ry\n"
    // a lone CR vanishes mid-line, giving "xy". A final LF starts no extra empty line, so "\n\n"
    // gives two lines, not three.
    const Case cases[] = {
        {"a\r\nb", {"a", "b"}},
        {"x\ry\n", {"xy"}},
        {"one\ntwo\n", {"one", "two"}},
        {"last without end", {"last without end"}},
        {"\n\n", {"", ""}},
        {"\r\r\n", {""}},
    };
    Fresh();
    for (const Case& c : cases) {
        // Each case rewrites the same stream "t". The expectations rely on the rewrite leaving
        // none of a previous, longer case's bytes behind.
        PutStream(s, QStringLiteral("t"), QByteArray(c.bytes));
        s.OpenStream(1, QStringLiteral("t"));
        QStringList lines;
        while (!s.Eof(1))
            lines << s.LineInput(1);
        EXPECT_EQ(lines, c.lines) << c.bytes;
        // Reading past the end yields empty text rather than an error.
        EXPECT_EQ(s.LineInput(1), QString()) << "at the end";
        // Without this close, the next case's OpenStream(1, ...) would fail with 1005 because
        // number 1 is still open.
        s.CloseStream(1);
    }
}

TEST_F(StorageTest, LongLinesCrossReadBuffers)
{
    Fresh();
    // Ten thousand characters on one line, meant to span several read buffers before its line
    // feed.
    const QString longLine(10000, u'q');
    s.OpenStream(1, QStringLiteral("t"));
    s.WriteLine(1, longLine);
    s.WriteLine(1, QStringLiteral("next"));
    s.CloseStream(1);
    s.OpenStream(1, QStringLiteral("t"));
    EXPECT_EQ(s.LineInput(1), longLine);
    EXPECT_EQ(s.LineInput(1), QStringLiteral("next"));
    EXPECT_TRUE(s.Eof(1));
}

TEST_F(StorageTest, EmptyStreamIsAtEndAtOnce)
{
    Fresh();
    s.OpenStream(1, QStringLiteral("empty"));
    EXPECT_TRUE(s.Eof(1));
    EXPECT_EQ(s.Length(1), 0u);
    EXPECT_EQ(s.LineInput(1), QString());
    // Input on an empty stream returns empty text; it does not fail.
    EXPECT_EQ(s.Input(1, 10), QString());
}

TEST_F(StorageTest, InputReturnsWhatRemainsAndMovesOn)
{
    Fresh();
    PutStream(s, QStringLiteral("t"), "abcdef");
    s.OpenStream(1, QStringLiteral("t"));
    // Of six bytes, 2 are taken; asking for 100 then gets only the remaining 4, and a further read
    // gets nothing.
    EXPECT_EQ(s.Input(1, 2), QStringLiteral("ab"));
    EXPECT_EQ(s.Input(1, 100), QStringLiteral("cdef"));
    EXPECT_EQ(s.Input(1, 1), QString());
    EXPECT_TRUE(s.Eof(1));
}

TEST_F(StorageTest, EveryByteValueSurvivesARoundTrip)
{
    Fresh();
    // The lengths sit just below, at and above 4096, plus one spanning many sectors.
    for (const qsizetype n : {qsizetype{256}, qsizetype{4095}, qsizetype{4096}, qsizetype{70000}})
        PutStream(s, QStringLiteral("b%1").arg(n), Pattern(n));
    s.Save();
    s.Close();
    // Reopening makes the reads come from the saved file rather than from pending changes.
    s.Open(PathOf(QStringLiteral("doc.anr")));
    for (const qsizetype n : {qsizetype{256}, qsizetype{4095}, qsizetype{4096}, qsizetype{70000}})
        EXPECT_EQ(GetStream(s, QStringLiteral("b%1").arg(n)), Pattern(n)) << n;
}

TEST_F(StorageTest, InputOfEveryLengthGivesOneCharacterPerByte)
{
    // Lengths around the widening's 16-byte blocks, at odd positions.
    Fresh();
    const QByteArray bytes = Pattern(600, 3);
    PutStream(s, QStringLiteral("b"), bytes);
    s.OpenStream(1, QStringLiteral("b"));
    qsizetype at = 0;
    // Each length is read twice in a row, so the second read starts at whatever offset the first
    // left. The lengths sum to 299; twice that is 598 characters consumed.
    for (const int n : {0, 1, 15, 16, 17, 31, 32, 33, 47, 100, 7})
        for (int round = 0; round < 2; ++round) {
            const QString got = s.Input(1, n);
            // ASSERT rather than EXPECT: with a wrong size, `at` would drift and every later
            // comparison would fail for no new reason.
            ASSERT_EQ(got.size(), n);
            EXPECT_EQ(got, QString::fromLatin1(bytes.mid(at, n))) << n << " at " << at;
            at += n;
        }
    // Traced: 600 - 598 leaves 2 bytes, so a request for 1000 returns exactly 2 characters.
    EXPECT_EQ(s.Input(1, 1000).size(), bytes.size() - at);
}

TEST_F(StorageTest, LargeInputsAtOddPlacesGiveOneCharacterPerByte)
{
    // Large reads run as two halves at once: lengths and starts that split a sector or
    // a widening block, from a saved file, from pending data, and past the end.
    Fresh();
    // 5 MiB plus 77 bytes, 5242957 in all.
    const QByteArray a = Pattern((5 << 20) + 77, 4);
    PutStream(s, QStringLiteral("a"), a);
    const auto check = [&](const char* where) {
        s.OpenStream(1, QStringLiteral("a"));
        qsizetype at = 0;
        // Traced: the first three reads end at 4198405. The last asks for 1048576 but only 1044552
        // remain, so it comes back short and `at` ends exactly at a.size().
        for (const int n : {(2 << 20) + 1, 3, (2 << 20) + 4097, 1 << 20}) {
            const QString got = s.Input(1, n);
            const QByteArray want = a.mid(at, n);
            ASSERT_EQ(got.size(), want.size()) << where << " at " << at;
            // EXPECT_TRUE on == keeps a failure from printing two multi-megabyte strings.
            EXPECT_TRUE(got == QString::fromLatin1(want)) << where << " at " << at << " length " << n;
            at += got.size();
        }
        EXPECT_EQ(at, a.size()) << where;
        s.CloseStream(1);
    };
    // The same reads run first against data not yet saved, then (below) against the reopened file.
    check("pending");
    s.Save();
    s.Close();
    s.Open(PathOf(QStringLiteral("doc.anr")));
    check("saved");
}

TEST_F(StorageTest, LargeStreamsWrittenInPiecesReadBackWhateverTheOrder)
{
    // Written on in a file beside the document: appended, interleaved with another
    // stream, rewritten from the start and overwritten from the middle.
    Fresh();
    // Three MiB for "a" and 2 MiB + 123 bytes for "b".
    const QByteArray a = Pattern(3 << 20, 1), b = Pattern((2 << 20) + 123, 2);
    const qsizetype piece = 300000;
    s.OpenStream(1, QStringLiteral("a"));
    s.OpenStream(2, QStringLiteral("b"));
    // Traced with 300000-byte pieces: "a" needs 11 writes, the last of 145728 bytes; "b" needs 7,
    // the last of 297275. After the seventh round only "a" is still written.
    for (qsizetype at = 0; at < std::max(a.size(), b.size()); at += piece) {
        if (at < a.size())
            s.WriteData(1, Text(a.mid(at, piece)), static_cast<std::int32_t>(a.mid(at, piece).size()));
        if (at < b.size())
            s.WriteData(2, Text(b.mid(at, piece)), static_cast<std::int32_t>(b.mid(at, piece).size()));
    }
    // Number 0 closes both streams at once, as CloseStreamZeroClosesAll checks.
    s.CloseStream(0);
    EXPECT_EQ(GetStream(s, QStringLiteral("a")), a);
    EXPECT_EQ(GetStream(s, QStringLiteral("b")), b);

    s.OpenStream(1, QStringLiteral("b"));
    // Writing from position 0 ends the stream after the new bytes, so 2 MiB + 123 bytes shrink to
    // the 6 of "short\n".
    s.WriteLine(1, QStringLiteral("short"));
    s.CloseStream(1);
    EXPECT_EQ(GetStream(s, QStringLiteral("b")), QByteArray("short\n"));

    s.OpenStream(1, QStringLiteral("a"));
    // Reading moves the position to 2000000; the following write lands there and cuts off
    // everything after it.
    EXPECT_EQ(s.Input(1, 2000000).size(), 2000000);
    s.WriteData(1, QStringLiteral("tail"), 4);
    s.CloseStream(1);
    const QByteArray expected = a.left(2000000) + "tail";
    EXPECT_EQ(GetStream(s, QStringLiteral("a")), expected);
    s.Save();
    // Save must keep the cut: the stream is checked again once it lives in the file.
    EXPECT_EQ(GetStream(s, QStringLiteral("a")), expected);

    // Now from the saved file: read half, then written on.
    s.OpenStream(1, QStringLiteral("a"));
    // The read result is ignored; only the position matters, so "end" replaces all bytes from
    // 1500000 on.
    s.Input(1, 1500000);
    s.WriteData(1, QStringLiteral("end"), 3);
    s.CloseStream(1);
    s.Save();
    s.Close();
    s.Open(PathOf(QStringLiteral("doc.anr")));
    EXPECT_EQ(GetStream(s, QStringLiteral("a")), a.left(1500000) + "end");
    EXPECT_EQ(GetStream(s, QStringLiteral("b")), QByteArray("short\n"));
}

TEST_F(StorageTest, LinesReadAfterAnotherNumberWroteSeeTheNewBytes)
{
    Fresh();
    PutStream(s, QStringLiteral("t"), "one\ntwo\nthree\n");
    s.OpenStream(1, QStringLiteral("t"));
    // Two numbers open on one stream, each with its own position.
    s.OpenStream(2, QStringLiteral("t"));
    EXPECT_EQ(s.LineInput(1), QStringLiteral("one"));
    // Number 2 starts at 0 and writes "ONE\nTWO\n", ending the stream at 8 bytes.
    s.WriteLine(2, QStringLiteral("ONE"));
    s.WriteLine(2, QStringLiteral("TWO"));
    // Traced: number 1 had consumed "one\n", so it stands at byte 4, where "TWO" now begins; the
    // stream ends at byte 8, hence Eof.
    EXPECT_EQ(s.LineInput(1), QStringLiteral("TWO"));
    EXPECT_TRUE(s.Eof(1));
}

TEST_F(StorageTest, WritingEndsTheStreamAfterTheNewBytes)
{
    // A shorter text written over a longer one must not leave the old tail behind.
    Fresh();
    PutStream(s, QStringLiteral("v"), "a much longer old text\nsecond\n");
    s.OpenStream(1, QStringLiteral("v"));
    s.WriteLine(1, QStringLiteral("new"));
    s.CloseStream(1);
    EXPECT_EQ(GetStream(s, QStringLiteral("v")), QByteArray("new\n"));
}

TEST_F(StorageTest, ReadingThenWritingContinuesAtThePosition)
{
    Fresh();
    // Stream "v" holds "keep\n" then "drop\n".
    PutStream(s, QStringLiteral("v"), "keep\ndrop\n");
    s.OpenStream(1, QStringLiteral("v"));
    EXPECT_EQ(s.LineInput(1), QStringLiteral("keep"));
    // After "keep\n" the position is 5, so the new line replaces "drop\n" instead of following it.
    s.WriteLine(1, QStringLiteral("new"));
    s.CloseStream(1);
    EXPECT_EQ(GetStream(s, QStringLiteral("v")), QByteArray("keep\nnew\n"));
}

TEST_F(StorageTest, WriteDataWritesTheGivenLength)
{
    Fresh();
    s.OpenStream(1, QStringLiteral("d"));
    // Only the first 3 of the 6 characters are written.
    s.WriteData(1, QStringLiteral("abcdef"), 3);
    // A length of 0 writes nothing and is not an error.
    s.WriteData(1, QStringLiteral("xyz"), 0);
    s.CloseStream(1);
    EXPECT_EQ(GetStream(s, QStringLiteral("d")), QByteArray("abc"));
}

// --- Stream numbers ----------------------------------------------------------------------

TEST_F(StorageTest, FreeStreamIsOneMoreThanTheHighestInUse)
{
    Fresh();
    // With nothing open, the free number is 1.
    EXPECT_EQ(s.FreeStream(), 1);
    s.OpenStream(1, QStringLiteral("a"));
    s.OpenStream(5, QStringLiteral("b"));
    // The answer is one above the highest open number, here 5 + 1.
    EXPECT_EQ(s.FreeStream(), 6);
    s.CloseStream(1);
    EXPECT_EQ(s.FreeStream(), 6) << "lower numbers are not reused while 5 is open";
    s.CloseStream(5);
    EXPECT_EQ(s.FreeStream(), 1);
}

TEST_F(StorageTest, CloseStreamZeroClosesAll)
{
    Fresh();
    s.OpenStream(1, QStringLiteral("a"));
    s.OpenStream(2, QStringLiteral("b"));
    s.CloseStream(0);
    EXPECT_EQ(s.FreeStream(), 1);
    // After CloseStream(0), number 1 counts as not open: 1006.
    EXPECT_EQ(ErrorOf([&] { s.Eof(1); }), 1006);
}

TEST_F(StorageTest, TwoNumbersOnOneStreamHaveTheirOwnPositions)
{
    Fresh();
    PutStream(s, QStringLiteral("t"), "l1\nl2\n");
    s.OpenStream(1, QStringLiteral("t"));
    // "T" finds the same stream as "t" because names are matched without regard to case; number 2
    // starts at the beginning while number 1 has moved on.
    s.OpenStream(2, QStringLiteral("T"));
    EXPECT_EQ(s.LineInput(1), QStringLiteral("l1"));
    EXPECT_EQ(s.LineInput(1), QStringLiteral("l2"));
    EXPECT_EQ(s.LineInput(2), QStringLiteral("l1"));
}

TEST_F(StorageTest, NumberIsCheckedBeforeWhetherItIsOpen)
{
    Fresh();
    // 0 and negative numbers are invalid (1007) before any check for openness; 3 and 4 are valid
    // but not open (1006).
    EXPECT_EQ(ErrorOf([&] { s.Eof(0); }), 1007);
    EXPECT_EQ(ErrorOf([&] { s.Eof(-3); }), 1007);
    EXPECT_EQ(ErrorOf([&] { s.Eof(3); }), 1006);
    EXPECT_EQ(ErrorOf([&] { s.CloseStream(-1); }), 1007);
    EXPECT_EQ(ErrorOf([&] { s.CloseStream(4); }), 1006);
    EXPECT_EQ(ErrorOf([&] { s.OpenStream(0, QStringLiteral("a")); }), 1007);
}

TEST_F(StorageTest, AllStreamNumbersInUseIsTooManyOpenFiles)
{
    Fresh();
    // Opening 32767 leaves no higher number for FreeStream to return.
    s.OpenStream(32767, QStringLiteral("a"));
    EXPECT_EQ(ErrorOf([&] { s.FreeStream(); }), 1110);
    // FileToStream fails with the same 1110 even though the source file exists.
    EXPECT_EQ(ErrorOf([&] { s.FileToStream(PathOf(QStringLiteral("doc.anr")), QStringLiteral("b")); }), 1110);
}

// --- Paths and the current storage ------------------------------------------------------

TEST_F(StorageTest, PathsApplyTheirComponentsFromTheCurrentStorage)
{
    Fresh();
    s.MkDir(QStringLiteral("A"));
    s.MkDir(QStringLiteral("A\\B"));
    PutStream(s, QStringLiteral("A\\B\\s"), "deep");
    s.ChDir(QStringLiteral("A\\B"));
    EXPECT_EQ(GetStream(s, QStringLiteral("s")), QByteArray("deep"));
    EXPECT_EQ(GetStream(s, QStringLiteral(".\\s")), QByteArray("deep"));
    EXPECT_EQ(GetStream(s, QStringLiteral("..\\B\\s")), QByteArray("deep"));
    EXPECT_EQ(GetStream(s, QStringLiteral("\\A\\B\\s")), QByteArray("deep"));
    // Traced from A\B: the first ".." reaches A, the second the root, and the next two stay at the
    // root before A\B\s is followed.
    EXPECT_EQ(GetStream(s, QStringLiteral("..\\..\\..\\..\\A\\B\\s")), QByteArray("deep")) << ".. stops at the root";
    // Traced from A\B: ".." goes to A, the empty component to the root, and A\B\s follows from
    // there.
    EXPECT_EQ(GetStream(s, QStringLiteral("..\\\\A\\B\\s")), QByteArray("deep")) << "an empty component is the root";
}

TEST_F(StorageTest, ChDirUpAtTheRootStaysAndSeparatorAloneIsTheRoot)
{
    Fresh();
    s.MkDir(QStringLiteral("A"));
    PutStream(s, QStringLiteral("top"), "t");
    // ".." at the root stays at the root, so "top" still resolves.
    s.ChDir(QStringLiteral(".."));
    EXPECT_EQ(GetStream(s, QStringLiteral("top")), QByteArray("t"));
    s.ChDir(QStringLiteral("A"));
    // The separator alone goes back to the root from inside A.
    s.ChDir(QStringLiteral("\\"));
    EXPECT_EQ(GetStream(s, QStringLiteral("top")), QByteArray("t"));
    // An empty path raises no error and leaves the current storage at the root.
    s.ChDir(QString()); // nothing
    EXPECT_EQ(GetStream(s, QStringLiteral("top")), QByteArray("t"));
}

TEST_F(StorageTest, FailingChDirKeepsTheStepsBeforeTheFailure)
{
    Fresh();
    s.MkDir(QStringLiteral("A"));
    PutStream(s, QStringLiteral("A\\inA"), "1");
    // The step into A succeeds before "missing" fails, and that step is kept, so "inA" below
    // resolves relative to A.
    EXPECT_EQ(ErrorOf([&] { s.ChDir(QStringLiteral("A\\missing\\x")); }), 1102);
    EXPECT_EQ(GetStream(s, QStringLiteral("inA")), QByteArray("1"));
}

TEST_F(StorageTest, ChDirIntoAStreamOrNowhereIsFileNotFound)
{
    Fresh();
    PutStream(s, QStringLiteral("s"), "x");
    // A stream is not a storage to change into; the error is the same 1102 as for a name that does
    // not exist.
    EXPECT_EQ(ErrorOf([&] { s.ChDir(QStringLiteral("s")); }), 1102);
    EXPECT_EQ(ErrorOf([&] { s.ChDir(QStringLiteral("nothing")); }), 1102);
}

TEST_F(StorageTest, AnotherSeparatorWorksAlike)
{
    Fresh();
    // After this, "/" splits paths; a leading "/" means the root, as "\\" did before.
    s.setPathSeparator(QStringLiteral("/"));
    s.MkDir(QStringLiteral("A"));
    PutStream(s, QStringLiteral("/A/s"), "x");
    EXPECT_EQ(GetStream(s, QStringLiteral("A/s")), QByteArray("x"));
    EXPECT_EQ(ErrorOf([&] { s.OpenStream(1, QStringLiteral("A\\s")); }), 1106) << "\\ is no name character";
}

TEST_F(StorageTest, LastComponentMustNameAnElement)
{
    Fresh();
    // In each path the last component is empty, "." or "..". Traced: "A\\" ends in an empty name
    // and "x\\.." ends in "..".
    for (const QString& path : {QString(), QStringLiteral("A\\"), QStringLiteral("."), QStringLiteral(".."),
                                QStringLiteral("\\"), QStringLiteral("x\\..")}) {
        EXPECT_EQ(ErrorOf([&] { s.OpenStream(1, path); }), 1004) << path.toStdString();
        EXPECT_EQ(ErrorOf([&] { s.MkDir(path); }), 1004) << path.toStdString();
        EXPECT_EQ(ErrorOf([&] { s.Del(path); }), 1004) << path.toStdString();
    }
}

TEST_F(StorageTest, NamesFollowTheContainerRules)
{
    Fresh();
    // A 31-character name is accepted; one more character gives 1106.
    EXPECT_EQ(ErrorOf([&] { s.MkDir(QString(31, u'n')); }), 0);
    EXPECT_EQ(ErrorOf([&] { s.MkDir(QString(32, u'n')); }), 1106);
    // ':', '!' and '/' are each refused in names while "\\" is the separator.
    for (const char* bad : {"a:b", "a!b", "a/b"})
        EXPECT_EQ(ErrorOf([&] { s.OpenStream(1, QString::fromLatin1(bad)); }), 1106) << bad;
    // Readers disagree on a name with U+0000 in it: some cut it there, some do not.
    const QString withZero = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    EXPECT_EQ(ErrorOf([&] { s.OpenStream(1, withZero); }), 1106);
    EXPECT_EQ(ErrorOf([&] { s.MkDir(withZero); }), 1106);
    EXPECT_EQ(ErrorOf([&] { s.MkDir(QString(1, QChar(0))); }), 1106);
}

TEST_F(StorageTest, NamesAreFoundWithoutRegardToCase)
{
    Fresh();
    s.MkDir(QStringLiteral("INFO"));
    PutStream(s, QStringLiteral("INFO\\Version"), "v");
    // Stored as "INFO\\Version", found as "info\\VERSION".
    EXPECT_EQ(GetStream(s, QStringLiteral("info\\VERSION")), QByteArray("v"));
    // The new name differs only in case from "INFO", so it collides: 1113.
    EXPECT_EQ(ErrorOf([&] { s.MkDir(QStringLiteral("Info")); }), 1113);
}

// --- Enumeration ---------------------------------------------------------------------

TEST_F(StorageTest, DirListsInTheContainersOrderWithKinds)
{
    Fresh();
    for (const char* name : {"bb", "aaa", "c", "B1", "A"})
        PutStream(s, QString::fromLatin1(name), "x");
    s.MkDir(QStringLiteral("Zz"));
    auto list = [&] {
        QStringList seen;
        // Dir with a path starts the listing, Dir() with none continues it, and empty text ends
        // it. DirInfo gives the kind of the name just returned: 1 for the storage "Zz", 2 for each
        // stream.
        for (QString n = s.Dir(QStringLiteral(".")); !n.isEmpty(); n = s.Dir())
            seen << n + QString::number(s.DirInfo());
        return seen;
    };
    // Shorter names first; equal lengths compared upper-cased ("1" < "B" < "Z").
    const QStringList expected{"A2", "c2", "B12", "bb2", "Zz1", "aaa2"};
    EXPECT_EQ(list(), expected);
    s.Save();
    s.Close();
    s.Open(PathOf(QStringLiteral("doc.anr")));
    // The order must survive a save and reopen, not only hold in memory.
    EXPECT_EQ(list(), expected) << "after a round trip";
}

TEST_F(StorageTest, DirOfAnEmptyStorageIsEmptyAtOnce)
{
    Fresh();
    // A new document has nothing to list; the first call already returns empty text.
    EXPECT_EQ(s.Dir(QStringLiteral(".")), QString()) << "an empty document";
    s.MkDir(QStringLiteral("E"));
    EXPECT_EQ(s.Dir(QStringLiteral("E")), QString());
    // Further calls after the end keep returning empty text.
    EXPECT_EQ(s.Dir(), QString());
}

TEST_F(StorageTest, DirOfAMissingStorageFails)
{
    Fresh();
    EXPECT_EQ(ErrorOf([&] { s.Dir(QStringLiteral("nope")); }), 1102);
}

TEST_F(StorageTest, ChangesEndARunningEnumeration)
{
    Fresh();
    PutStream(s, QStringLiteral("a"), "1");
    PutStream(s, QStringLiteral("b"), "2");
    // The array's order matters: Del("new") only succeeds because MkDir("new") ran in the round
    // before.
    const std::function<void()> enders[] = {
        [&] { s.ChDir(QStringLiteral(".")); },
        [&] { s.MkDir(QStringLiteral("new")); },
        [&] { s.Del(QStringLiteral("new")); },
        [&] { s.Save(); },
        [&] { s.Compress(PathOf(QStringLiteral("copy.anr"))); },
    };
    for (const auto& end : enders) {
        // "a" comes first: both names have length 1 and "A" sorts before "B".
        EXPECT_EQ(s.Dir(QStringLiteral("\\")), QStringLiteral("a"));
        end();
        // The change in between ended the listing, so continuing gives nothing, although "b" was
        // still to come.
        EXPECT_EQ(s.Dir(), QString());
    }
}

// --- Storages -------------------------------------------------------------------------

TEST_F(StorageTest, DelRemovesAStorageWithEverythingInside)
{
    Fresh();
    s.MkDir(QStringLiteral("A"));
    s.MkDir(QStringLiteral("A\\B"));
    PutStream(s, QStringLiteral("A\\B\\s"), "x");
    PutStream(s, QStringLiteral("keep"), "k");
    // The lowercase "a" finds "A", and the storage goes with B and the stream inside B, leaving
    // only "keep".
    s.Del(QStringLiteral("a"));
    EXPECT_EQ(TreeOf(s).size(), 1);
    // A second delete finds nothing: 1102.
    EXPECT_EQ(ErrorOf([&] { s.Del(QStringLiteral("A")); }), 1102);
    s.MkDir(QStringLiteral("A"));
    // The recreated storage lists as empty: nothing of the old contents comes back.
    EXPECT_EQ(s.Dir(QStringLiteral("A")), QString()) << "a new storage of the old name is empty";
}

TEST_F(StorageTest, DelRefusesWhatIsInUse)
{
    Fresh();
    s.MkDir(QStringLiteral("A"));
    PutStream(s, QStringLiteral("A\\s"), "x");
    s.OpenStream(1, QStringLiteral("A\\s"));
    // A stream open inside A blocks the delete with 1101.
    EXPECT_EQ(ErrorOf([&] { s.Del(QStringLiteral("A")); }), 1101);
    s.CloseStream(1);
    s.ChDir(QStringLiteral("A"));
    // Standing inside A blocks its deletion too, even through an absolute path.
    EXPECT_EQ(ErrorOf([&] { s.Del(QStringLiteral("\\A")); }), 1101);
    s.ChDir(QStringLiteral(".."));
    EXPECT_EQ(ErrorOf([&] { s.Del(QStringLiteral("A")); }), 0);
}

TEST_F(StorageTest, OpenStreamNeverReplacesAStorage)
{
    Fresh();
    s.MkDir(QStringLiteral("A"));
    PutStream(s, QStringLiteral("A\\inside"), "x");
    // A stream may not take the name of a storage; the refusal is 1113 and the storage's contents
    // stay.
    EXPECT_EQ(ErrorOf([&] { s.OpenStream(1, QStringLiteral("A")); }), 1113);
    EXPECT_EQ(GetStream(s, QStringLiteral("A\\inside")), QByteArray("x"));
}

// --- Files into streams, pictures ----------------------------------------------------

TEST_F(StorageTest, FileToStreamCopiesEveryByte)
{
    Fresh();
    // Lengths 0, 511 and 5000; with 0 the import must empty the stream entirely.
    for (const qsizetype n : {qsizetype{0}, qsizetype{511}, qsizetype{5000}}) {
        const QByteArray bytes = Pattern(n, 3);
        WriteFile(PathOf(QStringLiteral("in.wav")), bytes);
        PutStream(s, QStringLiteral("w"), Pattern(9000)); // longer than any of them
        s.FileToStream(PathOf(QStringLiteral("in.wav")), QStringLiteral("w"));
        EXPECT_EQ(GetStream(s, QStringLiteral("w")), bytes) << n;
    }
}

// Imported streams wait beside the document until a save, which then writes only what
// lies around them. Whatever happens to them before, the saved file holds exactly the
// live streams and no free space (as large as a compressed copy).
TEST_F(StorageTest, ImportedStreamsReadBackBeforeAndAfterEverySave)
{
    struct Case {
        const char* what;
        std::function<void(Storage&)> change;
        std::map<QString, QByteArray> expected;
    };
    // Three sources of different sizes, 100000, 9000 and 700 bytes, so a lost or shifted stream
    // shows in its size.
    const QByteArray wave = Pattern(100000, 1), other = Pattern(9000, 2), small = Pattern(700, 3);
    const QByteArray bmp = Pattern(3654, 4); // a stream set whole, as pictures are
    // Each case changes the document after the three imports and lists the streams it expects
    // afterwards, with their bytes.
    const Case cases[] = {
        {"imports only", [](Storage&) {}, {{"w", wave}, {"p", bmp}, {"s", small}}},
        {"an import written into", [](Storage& st) {
             st.OpenStream(1, QStringLiteral("w"));
             st.WriteData(1, QStringLiteral("xyz"), 3);
             st.CloseStream(1);
         }, {{"w", QByteArray("xyz")}, {"p", bmp}, {"s", small}}},
        {"an import removed", [](Storage& st) { st.Del(QStringLiteral("w")); }, {{"p", bmp}, {"s", small}}},
        {"an import replaced by another", [&](Storage& st) {
             WriteFile(PathOf(QStringLiteral("other.wav")), other);
             st.FileToStream(PathOf(QStringLiteral("other.wav")), QStringLiteral("w"));
         }, {{"w", other}, {"p", bmp}, {"s", small}}},
        {"a compressed copy first", [&](Storage& st) { st.Compress(PathOf(QStringLiteral("first.anr"))); },
         {{"w", wave}, {"p", bmp}, {"s", small}}},
    };
    WriteFile(PathOf(QStringLiteral("in.wav")), wave);
    WriteFile(PathOf(QStringLiteral("in.bmp")), bmp);
    WriteFile(PathOf(QStringLiteral("small.wav")), small);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // `&c - cases` is the case's index, so the cases use files 0.anr to 4.anr and never reopen
        // one another's.
        const QString name = QStringLiteral("%1.anr").arg(&c - cases);
        // Works after the previous round's Close; Fresh reopens the same fixture instance.
        Storage& st = Fresh(name);
        st.FileToStream(PathOf(QStringLiteral("in.wav")), QStringLiteral("w"));
        st.BytesToStream(bmp, QStringLiteral("p"), QStringLiteral("test"));
        st.FileToStream(PathOf(QStringLiteral("small.wav")), QStringLiteral("s"));
        c.change(st);
        auto expectStreams = [&](const char* when) {
            for (const auto& [stream, bytes] : c.expected)
                EXPECT_EQ(GetStream(st, stream), bytes) << when << ": " << stream.toStdString();
        };
        expectStreams("pending");
        st.Save();
        expectStreams("saved");
        st.Compress(PathOf(QStringLiteral("compact.anr")));
        // Equal sizes show the saved file holds no free space beyond a compressed copy.
        EXPECT_EQ(QFileInfo(PathOf(name)).size(), QFileInfo(PathOf(QStringLiteral("compact.anr"))).size());
        // Once more: imports after a save wait in a new place.
        st.FileToStream(PathOf(QStringLiteral("in.wav")), QStringLiteral("again"));
        st.Save();
        st.Close();
        const QStringList tree = TreeOfFile(PathOf(name));
        // One more than expected because of the stream "again".
        EXPECT_EQ(tree.size(), static_cast<qsizetype>(c.expected.size() + 1));
        // Read-only, so the checks below read the saved file and no pending data.
        st.setFlagReadWrite(0);
        st.Open(PathOf(name));
        expectStreams("reopened");
        EXPECT_EQ(GetStream(st, QStringLiteral("again")), wave);
        st.Close();
        // Restored so the next round's Fresh opens read-write; read-only cannot create a missing
        // file (1102).
        st.setFlagReadWrite(2);
    }
}

TEST_F(StorageTest, ImportedStreamsGoWhereverTheDocumentIsSaved)
{
    const QByteArray wave = Pattern(50000, 4);
    WriteFile(PathOf(QStringLiteral("in.wav")), wave);
    // Another directory, and where there is one another file system.
    QTemporaryDir elsewhere;
    // Made under /dev/shm where it exists. When isValid() is false, only the first target is
    // tried.
    QTemporaryDir shm(QStringLiteral("/dev/shm/hbtest-XXXXXX"));
    QStringList targets{elsewhere.filePath(QStringLiteral("as.anr"))};
    if (shm.isValid())
        targets << shm.filePath(QStringLiteral("as.anr"));
    for (const QString& target : targets) {
        SCOPED_TRACE(target.toStdString());
        // Reopens doc.anr each round; it is removed at the end of the loop, so every round starts
        // from a new file.
        Fresh();
        s.FileToStream(PathOf(QStringLiteral("in.wav")), QStringLiteral("w"));
        s.SaveAs(target);
        EXPECT_EQ(GetStream(s, QStringLiteral("w")), wave);
        s.Close();
        EXPECT_EQ(TreeOfFile(target).size(), 1);
        // doc.anr was never saved, so it still holds an empty tree after SaveAs moved the document
        // away.
        EXPECT_EQ(TreeOfFile(PathOf(QStringLiteral("doc.anr"))), QStringList()) << "the former file as it was";
        QFile::remove(PathOf(QStringLiteral("doc.anr")));
    }
}

TEST_F(StorageTest, ImportsFromPipesAreCopiedThroughMemory)
{
    // A pipe cannot be copied by the kernel, and its length is known only at its end.
    const QString fifo = PathOf(QStringLiteral("fifo"));
    // A named pipe in the temporary directory; 0600 lets only the owner read and write it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QByteArray big = Pattern(70000, 6);
    WriteFile(PathOf(QStringLiteral("in.wav")), big);
    Fresh();
    for (const qsizetype n : {qsizetype{100}, qsizetype{50000}}) {
        const QByteArray bytes = Pattern(n, 7);
        // Opening a FIFO for writing blocks until a reader opens it, so the writer needs its own
        // thread while FileToStream reads.
        std::thread writer([&] {
            QFile f(fifo);
            if (f.open(QIODevice::WriteOnly))
                f.write(bytes);
        });
        s.FileToStream(fifo, QStringLiteral("p%1").arg(n));
        // Joined before the check, so the writer has finished and its QFile is closed.
        writer.join();
        EXPECT_EQ(GetStream(s, QStringLiteral("p%1").arg(n)), bytes);
        // After each pipe import comes an import from a regular file, so both kinds wait side by
        // side until the save.
        s.FileToStream(PathOf(QStringLiteral("in.wav")), QStringLiteral("f%1").arg(n));
    }
    s.Save();
    EXPECT_EQ(GetStream(s, QStringLiteral("p100")), Pattern(100, 7));
    EXPECT_EQ(GetStream(s, QStringLiteral("p50000")), Pattern(50000, 7));
    EXPECT_EQ(GetStream(s, QStringLiteral("f100")), big);
    s.Compress(PathOf(QStringLiteral("compact.anr")));
    // Equal sizes: the save left no free space, pipes included.
    EXPECT_EQ(QFileInfo(PathOf(QStringLiteral("doc.anr"))).size(), QFileInfo(PathOf(QStringLiteral("compact.anr"))).size());
}

TEST_F(StorageTest, ImportsInDirectModeReachTheFileWithoutASave)
{
    const QByteArray wave = Pattern(30000, 5);
    WriteFile(PathOf(QStringLiteral("in.wav")), wave);
    // Set before Open; the mode chosen at Open time is the one the document works in.
    s.setSaveMode(0);
    Fresh();
    s.FileToStream(PathOf(QStringLiteral("in.wav")), QStringLiteral("a"));
    s.FileToStream(PathOf(QStringLiteral("in.wav")), QStringLiteral("b"));
    // Polled, because direct changes are expected in the file only moments after the call.
    EXPECT_TRUE(Eventually([&] { return PeekTree(PathOf(QStringLiteral("doc.anr"))).size() == 2; }));
    s.Close();
    // After Close both imported streams are in the file.
    EXPECT_EQ(TreeOfFile(PathOf(QStringLiteral("doc.anr"))).size(), 2);
}

TEST_F(StorageTest, FileToStreamOfAMissingFileFailsBeforeAnyStream)
{
    Fresh();
    // A missing source gives 1004, and the check below shows that no empty "w" was made.
    EXPECT_EQ(ErrorOf([&] { s.FileToStream(PathOf(QStringLiteral("none.wav")), QStringLiteral("w")); }), 1004);
    EXPECT_EQ(s.Dir(QStringLiteral(".")), QString()) << "no stream was made";
    // A directory as source is refused with the same 1004.
    EXPECT_EQ(ErrorOf([&] { s.FileToStream(dir.path(), QStringLiteral("w")); }), 1004) << "a directory";
}

TEST_F(StorageTest, FileToStreamNeverWaitsForEver)
{
    // A device may never end: refused at once. A pipe nobody writes into would block a
    // reader for ever: its first bytes are waited for a while, then it fails (the wait
    // is shortened here). Nothing is made either way.
    const QString fifo = PathOf(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A wait of 200 instead of the normal one keeps the pipe case short.
    cfb::testing::SetPipeWait(200);
    Fresh();
    const struct {
        QString source;
        const char* detail;
    } cases[] = {
        {QStringLiteral("/dev/zero"), "neither a regular file nor a pipe"},
        {QStringLiteral("/dev/null"), "neither a regular file nor a pipe"},
        {fifo, "nothing was written into the pipe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        // FailureOf yields both the error number and its detail text.
        const auto [number, detail] = FailureOf([&] { s.FileToStream(c.source, QStringLiteral("w")); });
        EXPECT_EQ(number, 1004);
        // The detail tells the three refusals apart, although all share the number 1004.
        EXPECT_TRUE(detail.contains(QString::fromLatin1(c.detail))) << detail.toStdString();
        EXPECT_EQ(s.Dir(QStringLiteral(".")), QString()) << "no stream was made";
    }
    // Reset so the shortened wait does not carry into later tests in the same process.
    cfb::testing::SetPipeWait(0);
}

TEST_F(StorageTest, BytesSetWholeReadBackAndAMissingStreamOpensAsOpenStreamDoes)
{
    // Read-write: created empty, no bytes; read only: Access Denied (below).
    Fresh();
    QByteArray bytes("x");
    // In read-write mode the missing stream is created empty and returns no bytes, with no error.
    EXPECT_EQ(ErrorOf([&] { bytes = s.StreamToBytes(QStringLiteral("missing")); }), 0);
    EXPECT_TRUE(bytes.isEmpty());
    // The created stream now appears in the listing.
    EXPECT_EQ(s.Dir(QStringLiteral(".")), QStringLiteral("missing"));
    // A missing storage on the way still fails with 1102; nothing is created for it.
    EXPECT_EQ(ErrorOf([&] { s.StreamToBytes(QStringLiteral("nodir\\x")); }), 1102);

    // The length 4 is given explicitly so the NUL byte in the middle is kept.
    s.BytesToStream(QByteArray("BM\0\1", 4), QStringLiteral("bmp"), QStringLiteral("test"));
    EXPECT_EQ(GetStream(s, QStringLiteral("bmp")), QByteArray("BM\0\1", 4));
    EXPECT_EQ(s.StreamToBytes(QStringLiteral("bmp")), QByteArray("BM\0\1", 4));
}

// --- Errors in general -----------------------------------------------------------------

TEST_F(StorageTest, EveryOperationButOpenNeedsADocument)
{
    // On a Storage that was never opened, each of these fails with 1002, Close included.
    const std::function<void()> operations[] = {
        [&] { s.Close(); },
        [&] { s.Save(); },
        [&] { s.SaveAs(PathOf(QStringLiteral("x"))); },
        [&] { s.Compress(PathOf(QStringLiteral("x"))); },
        [&] { s.MkDir(QStringLiteral("a")); },
        [&] { s.ChDir(QStringLiteral("a")); },
        [&] { s.Del(QStringLiteral("a")); },
        [&] { s.Dir(QStringLiteral("a")); },
        [&] { s.Dir(); },
        [&] { s.FreeStream(); },
        [&] { s.OpenStream(1, QStringLiteral("a")); },
        [&] { s.CloseStream(1); },
        [&] { s.WriteLine(1, QStringLiteral("a")); },
        [&] { s.WriteData(1, QStringLiteral("a"), 1); },
        [&] { s.Eof(1); },
        [&] { s.LineInput(1); },
        [&] { s.Length(1); },
        [&] { s.Input(1, 1); },
        [&] { s.FileToStream(PathOf(QStringLiteral("x")), QStringLiteral("a")); },
        [&] { s.BytesToStream(QByteArray(), QStringLiteral("a"), QStringLiteral("test")); },
        [&] { s.StreamToBytes(QStringLiteral("a")); },
    };
    int i = 0;
    for (const auto& op : operations)
        EXPECT_EQ(ErrorOf(op), 1002) << "operation " << i++;
    // The failed calls leave the instance neither open nor bound to a file.
    EXPECT_FALSE(s.Opened());
    EXPECT_FALSE(s.Named());
}

TEST_F(StorageTest, ErrorsCarryTheirTexts)
{
    Fresh();
    try {
        // Number 0 is invalid; the failure carries both the number and its text.
        s.OpenStream(0, QStringLiteral("a"));
        FAIL() << "no error";
    } catch (const storage::StorageFailure& f) {
        EXPECT_EQ(f.number(), 1007);
        EXPECT_EQ(f.text(), QStringLiteral("Invalid Stream Number"));
    }
}

TEST_F(StorageTest, ParameterErrors)
{
    Fresh();
    s.OpenStream(1, QStringLiteral("a"));
    // A negative length, and a length greater than the 3 characters given, both fail with 1009.
    EXPECT_EQ(ErrorOf([&] { s.WriteData(1, QStringLiteral("abc"), -1); }), 1009);
    EXPECT_EQ(ErrorOf([&] { s.WriteData(1, QStringLiteral("abc"), 4); }), 1009) << "more than the data holds";
    // A negative count for Input is a different error, 1108.
    EXPECT_EQ(ErrorOf([&] { s.Input(1, -1); }), 1108);
    // Number 1 is already open: 1005, whatever the path.
    EXPECT_EQ(ErrorOf([&] { s.OpenStream(1, QStringLiteral("b")); }), 1005);
    // Save and SaveAs both refuse while any stream is open (1008).
    EXPECT_EQ(ErrorOf([&] { s.Save(); }), 1008);
    EXPECT_EQ(ErrorOf([&] { s.SaveAs(PathOf(QStringLiteral("other.anr"))); }), 1008);
}

TEST_F(StorageTest, AFailedOperationLeavesTheRestAsItWas)
{
    Fresh();
    PutStream(s, QStringLiteral("t"), "l1\nl2\n");
    s.OpenStream(1, QStringLiteral("t"));
    EXPECT_EQ(s.LineInput(1), QStringLiteral("l1"));
    // Both calls fail: number 1 is in use, and "t" already exists as a stream.
    EXPECT_NE(ErrorOf([&] { s.OpenStream(1, QStringLiteral("other")); }), 0);
    EXPECT_NE(ErrorOf([&] { s.MkDir(QStringLiteral("t")); }), 0);
    EXPECT_TRUE(s.Opened());
    // The open stream kept its position through both failures.
    EXPECT_EQ(s.LineInput(1), QStringLiteral("l2"));
}

TEST_F(StorageTest, ErrorToEventRaisesTheEventAndReturnsEmpty)
{
    Fresh();
    PutStream(s, QStringLiteral("t"), "x\n");
    // Errors now emit StorageError instead of throwing; the failing call returns empty text or
    // false.
    s.setErrorToEvent(true);
    QList<QPair<int, QString>> events;
    QObject::connect(&s, &Storage::StorageError,
                     [&](std::int16_t n, const QString& text) { events.append({n, text}); });
    // Each failing call below adds one event, in call order, matching `expected`.
    EXPECT_EQ(s.Dir(QStringLiteral("missing")), QString());
    EXPECT_FALSE(s.Eof(3));
    EXPECT_EQ(s.LineInput(0), QString());
    s.OpenStream(1, QStringLiteral("t"));
    // The second open fails with 1005, but the first stays open and readable.
    s.OpenStream(1, QStringLiteral("t"));
    EXPECT_EQ(s.LineInput(1), QStringLiteral("x")) << "the stream is still open";
    const QList<QPair<int, QString>> expected{{1102, "File Not Found"},
                                              {1006, "Stream Not Open"},
                                              {1007, "Invalid Stream Number"},
                                              {1005, "Stream Already Open"}};
    EXPECT_EQ(events, expected);
}

TEST(StorageErrors, StatusesMapToNumbersAndTexts)
{
    struct Case {
        std::uint32_t status;
        int number;
        const char* text;
    };
    // Each status maps to a number from 1101 to 1116 and that number's text.
    const Case cases[] = {
        {0x80030005, 1101, "Access Denied"},       {0x80030002, 1102, "File Not Found"},
        {0x80030008, 1103, "Insufficient Memory"}, {0x800300FF, 1104, "Invalid Flag"},
        {0x80030001, 1105, "Invalid Function"},    {0x800300FC, 1106, "Invalid Name"},
        {0x80030009, 1107, "Invalid Pointer"},     {0x80030057, 1108, "Invalid Parameter"},
        {0x80030102, 1109, "Reverted"},            {0x80030004, 1110, "Too Many Open Files"},
        {0x80030101, 1111, "Not Current"},         {0x80030070, 1112, "Medium Full"},
        {0x80030050, 1113, "File Already Exists"}, {0x80030103, 1114, "Can't Save"},
        {0x8003001D, 1115, "Write Fault"},         {0x80030021, 1116, "Lock Violation"},
        // Outside the list: 1200 plus the low 16 bits.
        {0x80030109, 1200 + 0x109, "???"}, // STG_E_DOCFILECORRUPT
        {0x800300FB, 1200 + 0xFB, "???"},  // STG_E_INVALIDHEADER
        {0x80030020, 1200 + 0x20, "???"},  // STG_E_SHAREVIOLATION
    };
    for (const Case& c : cases) {
        EXPECT_EQ(storage::NumberForStatus(c.status), c.number) << std::hex << c.status;
        EXPECT_EQ(storage::ErrorText(c.number), QString::fromLatin1(c.text)) << c.number;
    }
    // 1001 to 1009 are the component's own errors and come from no status.
    const std::pair<int, const char*> own[] = {
        {1001, "Document Already Open"}, {1002, "No Document Open"},   {1003, "Document Unnamed"},
        {1004, "Invalid Filename"},      {1005, "Stream Already Open"}, {1006, "Stream Not Open"},
        {1007, "Invalid Stream Number"}, {1008, "Any Stream Is Open"},  {1009, "Invalid Parameter"},
    };
    for (const auto& [number, text] : own)
        EXPECT_EQ(storage::ErrorText(number), QString::fromLatin1(text));
}

// --- Documents -------------------------------------------------------------------------

TEST_F(StorageTest, OpenTwiceIsAlreadyOpen)
{
    Fresh();
    // A second Open on an instance already holding a document fails with 1001, whatever the path.
    EXPECT_EQ(ErrorOf([&] { s.Open(PathOf(QStringLiteral("other.anr"))); }), 1001);
}

TEST_F(StorageTest, OpenFlagsOtherThanTheKnownOnesAreRefused)
{
    // FlagReadWrite 1 is refused with 1104.
    s.setFlagReadWrite(1);
    EXPECT_EQ(ErrorOf([&] { s.Open(PathOf(QStringLiteral("a.anr"))); }), 1104);
    s.setFlagReadWrite(2);
    // Back to read-write, FlagShare 0 is refused the same way.
    s.setFlagShare(0);
    EXPECT_EQ(ErrorOf([&] { s.Open(PathOf(QStringLiteral("a.anr"))); }), 1104);
    // Neither refused Open created the file.
    EXPECT_FALSE(QFile::exists(PathOf(QStringLiteral("a.anr"))));
}

TEST_F(StorageTest, SettingsKeepTheirValues)
{
    // The defaults: "\\" as separator, exceptions rather than events, transacted mode, read-write,
    // share flag 1.
    EXPECT_EQ(s.PathSeparator(), QStringLiteral("\\"));
    EXPECT_FALSE(s.ErrorToEvent());
    EXPECT_EQ(s.SaveMode(), 1);
    EXPECT_EQ(s.FlagReadWrite(), 2);
    EXPECT_EQ(s.FlagShare(), 1);
    s.setSaveMode(7);
    EXPECT_EQ(s.SaveMode(), 1) << "any value but 0 is transacted";
    s.setSaveMode(0);
    EXPECT_EQ(s.SaveMode(), 0);
}

TEST_F(StorageTest, MissingFileBecomesACompoundFileAtOnce)
{
    Fresh();
    EXPECT_TRUE(s.Opened());
    EXPECT_TRUE(s.Named());
    // The file exists on disk right after Open, already in the container format, with no Save.
    EXPECT_TRUE(ReadFile(PathOf(QStringLiteral("doc.anr"))).startsWith("\xD0\xCF\x11\xE0"));
    s.Close();
    EXPECT_FALSE(s.Opened());
    // Closing the new document leaves a file with an empty tree.
    EXPECT_TRUE(TreeOfFile(PathOf(QStringLiteral("doc.anr"))).isEmpty());
}

TEST_F(StorageTest, ReadOnlyCannotOpenAMissingFile)
{
    s.setFlagReadWrite(0);
    // Read-only Open of a missing file fails with 1102 and creates nothing.
    EXPECT_EQ(ErrorOf([&] { s.Open(PathOf(QStringLiteral("none.anr"))); }), 1102);
    EXPECT_FALSE(QFile::exists(PathOf(QStringLiteral("none.anr"))));
    // A directory, and below a FIFO, fail with 1101 instead of 1102.
    EXPECT_EQ(ErrorOf([&] { s.Open(dir.path()); }), 1101) << "a directory";
    const QString fifo = PathOf(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(ErrorOf([&] { s.Open(fifo); }), 1101) << "a FIFO, without waiting for a writer";
}

TEST_F(StorageTest, NonCompoundFileIsKeptInsideAsContents)
{
    const QString path = PathOf(QStringLiteral("plain.txt"));
    WriteFile(path, "former bytes\0!");
    {
        Storage ro;
        ro.setFlagReadWrite(0);
        // Read-only cannot wrap a file that is not a compound file: 1113.
        EXPECT_EQ(ErrorOf([&] { ro.Open(path); }), 1113);
    }
    // Read-write keeps the former bytes inside, as the stream "CONTENTS".
    s.Open(path);
    EXPECT_EQ(GetStream(s, QStringLiteral("CONTENTS")), QByteArray("former bytes\0!"));
    s.Close();
    EXPECT_EQ(ReadFile(path), QByteArray("former bytes\0!")) << "unchanged until saved";
    s.Open(path);
    // The file changes into the compound form only on Save, with CONTENTS as its one stream.
    s.Save();
    s.Close();
    EXPECT_EQ(TreeOfFile(path).size(), 1);
}

TEST_F(StorageTest, ReadOnlyRefusesEveryChange)
{
    Fresh();
    s.MkDir(QStringLiteral("A"));
    PutStream(s, QStringLiteral("s"), "x");
    s.Save();
    s.Close();
    const QByteArray before = ReadFile(PathOf(QStringLiteral("doc.anr")));
    s.setFlagReadWrite(0);
    // Read-only from here on: every change below must fail with 1101.
    s.Open(PathOf(QStringLiteral("doc.anr")));
    s.OpenStream(1, QStringLiteral("s"));
    EXPECT_EQ(ErrorOf([&] { s.WriteLine(1, QStringLiteral("y")); }), 1101);
    EXPECT_EQ(ErrorOf([&] { s.WriteData(1, QStringLiteral("y"), 1); }), 1101);
    s.CloseStream(1);
    // OpenStream would have to create "missing", so read-only refuses it; StreamToBytes likewise.
    EXPECT_EQ(ErrorOf([&] { s.OpenStream(1, QStringLiteral("missing")); }), 1101);
    EXPECT_EQ(ErrorOf([&] { s.StreamToBytes(QStringLiteral("missing")); }), 1101);
    EXPECT_EQ(ErrorOf([&] { s.MkDir(QStringLiteral("B")); }), 1101);
    EXPECT_EQ(ErrorOf([&] { s.Del(QStringLiteral("A")); }), 1101);
    EXPECT_EQ(ErrorOf([&] { s.BytesToStream(QByteArray(), QStringLiteral("p"), QStringLiteral("test")); }), 1101);
    WriteFile(PathOf(QStringLiteral("in")), "data");
    EXPECT_EQ(ErrorOf([&] { s.FileToStream(PathOf(QStringLiteral("in")), QStringLiteral("s")); }), 1101);
    s.Save(); // nothing to write
    s.Close();
    // The file is byte for byte as it was before the read-only session.
    EXPECT_EQ(ReadFile(PathOf(QStringLiteral("doc.anr"))), before);
}

TEST_F(StorageTest, TransactedChangesWaitForSave)
{
    Fresh();
    PutStream(s, QStringLiteral("kept"), "1");
    s.Save();
    const QByteArray saved = ReadFile(PathOf(QStringLiteral("doc.anr")));
    s.MkDir(QStringLiteral("New"));
    // After Save the document changes three times, and none of it is written out.
    PutStream(s, QStringLiteral("kept"), "2");
    // Deleting the saved stream is also only pending.
    s.Del(QStringLiteral("kept"));
    EXPECT_EQ(ReadFile(PathOf(QStringLiteral("doc.anr"))), saved) << "nothing reached the file";
    s.Close();
    // Close without Save drops every pending change, and the file matches the saved bytes.
    EXPECT_EQ(ReadFile(PathOf(QStringLiteral("doc.anr"))), saved) << "Close drops pending changes";
}

TEST_F(StorageTest, DirectChangesReachTheFileWithoutASave)
{
    // Each change on its own, moments after the call (once what it wrote is on the disk);
    // Close waits for the last.
    s.setSaveMode(0);
    Fresh();
    const QString file = PathOf(QStringLiteral("doc.anr"));
    s.MkDir(QStringLiteral("A"));
    // The new storage is visible in the file without a save.
    EXPECT_TRUE(Eventually([&] { return PeekTree(file) == QStringList{"A|S|0|"}; }));
    s.OpenStream(1, QStringLiteral("A\\s"));
    s.WriteLine(1, QStringLiteral("line"));
    s.CloseStream(1);
    // Two entries: storage A and the stream inside it.
    EXPECT_TRUE(Eventually([&] { return PeekTree(file).size() == 2; }));
    s.Del(QStringLiteral("A"));
    // Deleting A removes its stream along with it.
    EXPECT_TRUE(Eventually([&] { return PeekTree(file).isEmpty(); }));
    PutStream(s, QStringLiteral("last"), "x");
    s.Close();
    EXPECT_EQ(PeekTree(file).size(), 1);
}

TEST_F(StorageTest, DirectChangesAreWrittenInPlaceAndReuseTheSpaceOfEarlierStates)
{
    // Each change goes into the file as it is; the tables of the state before are free
    // for the one after, so the file keeps to its contents' size.
    s.setSaveMode(0);
    Fresh();
    // A 1 MiB stream, so space not reused would show quickly in the file's size.
    PutStream(s, QStringLiteral("big"), Pattern(1 << 20));
    const QString file = PathOf(QStringLiteral("doc.anr"));
    struct stat first {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &first), 0);
    // "big" is replaced whole at i = 0, 50, 100 and 150, so its final bytes are those of seed 150.
    for (int i = 0; i < 200; ++i) {
        PutStream(s, QStringLiteral("s%1").arg(i), QByteArray(1, char('a' + i % 26)));
        if (i % 50 == 0)
            PutStream(s, QStringLiteral("big"), Pattern(1 << 20, i)); // replaced whole
    }
    // Traced: 200 small streams minus "s7" plus "big" gives the 200 entries polled below.
    s.Del(QStringLiteral("s7"));
    struct stat last {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &last), 0);
    // Same inode: the file was changed in place, not replaced by a new one.
    EXPECT_EQ(first.st_ino, last.st_ino) << "the same file, not a new one";
    // With space reused, the file stays under 3 MiB despite five 1 MiB versions of "big".
    EXPECT_LT(last.st_size, 3 << 20);
    EXPECT_TRUE(Eventually([&] { return PeekTree(file).size() == 200; }));
    // A separate checker walks the file's tree and reports on its last line.
    EXPECT_EQ(OleCheck({QStringLiteral("tree"), file}).last(), QStringLiteral("RB OK"));
    Storage r;
    r.setFlagReadWrite(0);
    // Closed before the read-only reader opens the file.
    s.Close();
    r.Open(file);
    EXPECT_EQ(GetStream(r, QStringLiteral("big")), Pattern(1 << 20, 150));
    EXPECT_EQ(GetStream(r, QStringLiteral("s199")), QByteArray(1, char('a' + 199 % 26)));
    // In read-only mode opening the deleted "s7" would mean creating it, hence 1101.
    EXPECT_EQ(ErrorOf([&] { GetStream(r, QStringLiteral("s7")); }), 1101);
}

TEST_F(StorageTest, DirectChangesKeepWhatACarelessWritersTablesLeaveUnmarked)
{
    // Our reader follows a chain as far as the stream's size needs, so a writer may leave
    // the last link unmarked (free) or pointing on into another stream; a direct change
    // must neither write into that sector nor, when it replaces the stream, free what the
    // link points to.
    const struct {
        const char* what;
        std::uint32_t lastLink;
    } cases[] = {{"last link free", fixture::kFree}, {"last link into the next stream", 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fixture::Builder b;
        const std::uint32_t first = b.AddStream(QStringLiteral("a"), Pattern(4096, 1)); // sectors 0-7
        const std::uint32_t second = b.AddStream(QStringLiteral("b"), Pattern(4096, 2)); // sectors 8-15
        // The root's child is "a" and "a"'s right sibling is "b", so the tree holds both streams.
        b.entries[0].child = first;
        b.entries[first].right = second;
        b.entries[second].color = 0;
        QByteArray file = b.Build();
        // The link is overwritten after Build, so the rest of the file stays as the builder made
        // it.
        fixture::Put32(file, b.FatEntryOffset(7), c.lastLink);
        const QString path = PathOf(QStringLiteral("careless.anr"));
        WriteFile(path, file);
        // The altered file still reads as two streams before any change.
        ASSERT_EQ(TreeOfFile(path).size(), 2);

        Storage d;
        d.setSaveMode(0);
        d.Open(path);
        // New streams are written both before and after "a" is replaced (below).
        for (int i = 0; i < 4; ++i)
            PutStream(d, QStringLiteral("new%1").arg(i), Pattern(5000, 10 + i));
        PutStream(d, QStringLiteral("a"), Pattern(6000, 3)); // replaced: its old chain is freed
        for (int i = 4; i < 8; ++i)
            PutStream(d, QStringLiteral("new%1").arg(i), Pattern(5000, 10 + i));
        d.Close();
        Storage r;
        r.setFlagReadWrite(0);
        r.Open(path);
        EXPECT_EQ(GetStream(r, QStringLiteral("a")), Pattern(6000, 3));
        // "b" must be intact even in the case where "a"'s last link pointed into it.
        EXPECT_EQ(GetStream(r, QStringLiteral("b")), Pattern(4096, 2));
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(GetStream(r, QStringLiteral("new%1").arg(i)), Pattern(5000, 10 + i)) << i;
    }
}

TEST_F(StorageTest, DirectChangesInAStreamLeftOpenReachTheFileWhenTheInstanceGoes)
{
    {
        Storage d;
        d.setSaveMode(0);
        d.Open(PathOf(QStringLiteral("direct.anr")));
        d.OpenStream(1, QStringLiteral("s"));
        // Neither the stream nor the document is closed before `d` goes out of scope.
        d.WriteLine(1, QStringLiteral("kept"));
    }
    // The line reached the file, so destroying the instance wrote it.
    EXPECT_EQ(TreeOfFile(PathOf(QStringLiteral("direct.anr"))).size(), 1);
}

TEST_F(StorageTest, SaveMovesToTheRootAndKeepsEverything)
{
    Fresh();
    s.MkDir(QStringLiteral("A"));
    // Saving from inside A must still keep everything.
    s.ChDir(QStringLiteral("A"));
    PutStream(s, QStringLiteral("s"), "x");
    s.Save();
    PutStream(s, QStringLiteral("atRoot"), "r");
    // "atRoot", given no path, was made at the root, so Save also moved the current storage back
    // to the root.
    EXPECT_EQ(GetStream(s, QStringLiteral("\\atRoot")), QByteArray("r"));
    const QStringList before = TreeOf(s);
    s.Save();
    s.Close();
    // The reopened file holds exactly the tree that was live before the second save.
    EXPECT_EQ(TreeOfFile(PathOf(QStringLiteral("doc.anr"))), before);
}

TEST_F(StorageTest, SaveAsBindsToTheNewFileAndLeavesTheOldAsSaved)
{
    Fresh(QStringLiteral("old.anr"));
    // old.anr gets "saved"; the next change is still pending.
    PutStream(s, QStringLiteral("s"), "saved");
    s.Save();
    PutStream(s, QStringLiteral("s"), "pending");
    WriteFile(PathOf(QStringLiteral("new.anr")), "to be replaced");
    // new.anr is replaced entirely; its former text is not kept.
    s.SaveAs(PathOf(QStringLiteral("new.anr")));
    EXPECT_TRUE(s.Named());
    PutStream(s, QStringLiteral("t"), "after");
    s.Save();
    s.Close();
    // old.anr keeps only its saved state, one stream.
    EXPECT_EQ(TreeOfFile(PathOf(QStringLiteral("old.anr"))).size(), 1);
    Storage r;
    r.setFlagReadWrite(0);
    r.Open(PathOf(QStringLiteral("old.anr")));
    EXPECT_EQ(GetStream(r, QStringLiteral("s")), QByteArray("saved"));
    r.Close();
    r.Open(PathOf(QStringLiteral("new.anr")));
    EXPECT_EQ(GetStream(r, QStringLiteral("s")), QByteArray("pending"));
    // The later Save went into new.anr, to which the document is now bound.
    EXPECT_EQ(GetStream(r, QStringLiteral("t")), QByteArray("after"));
}

TEST_F(StorageTest, SaveAsOntoADirectoryCannotSave)
{
    Fresh();
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    // SaveAs onto a directory fails with 1114, and the document stays open.
    EXPECT_EQ(ErrorOf([&] { s.SaveAs(PathOf(QStringLiteral("sub"))); }), 1114);
    EXPECT_TRUE(s.Opened());
}

TEST_F(StorageTest, CompressWritesACopyWithPendingChangesAndStaysBound)
{
    Fresh();
    PutStream(s, QStringLiteral("a"), Pattern(10000));
    s.Save();
    const QByteArray saved = ReadFile(PathOf(QStringLiteral("doc.anr")));
    PutStream(s, QStringLiteral("b"), "pending");
    // The copy includes the pending "b", yet doc.anr keeps only what was saved.
    s.Compress(PathOf(QStringLiteral("copy.anr")));
    EXPECT_EQ(ReadFile(PathOf(QStringLiteral("doc.anr"))), saved) << "own file untouched";
    EXPECT_EQ(TreeOfFile(PathOf(QStringLiteral("copy.anr"))), TreeOf(s));
    // Compressing onto the document's own file fails with 1116.
    EXPECT_EQ(ErrorOf([&] { s.Compress(PathOf(QStringLiteral("doc.anr"))); }), 1116) << "its own file is held";
    s.Save();
    s.Close();
    // After a normal Save, the own file and the copy hold the same tree.
    EXPECT_EQ(TreeOfFile(PathOf(QStringLiteral("doc.anr"))), TreeOfFile(PathOf(QStringLiteral("copy.anr"))));
}

TEST_F(StorageTest, CompressLeavesOutDeletedStreams)
{
    Fresh();
    PutStream(s, QStringLiteral("big"), Pattern(200000));
    PutStream(s, QStringLiteral("small"), "x");
    s.Save();
    s.Del(QStringLiteral("big"));
    s.Compress(PathOf(QStringLiteral("copy.anr")));
    // The deleted 200000-byte stream leaves no trace: the copy stays below 10000 bytes.
    EXPECT_LT(QFileInfo(PathOf(QStringLiteral("copy.anr"))).size(), 10000);
    EXPECT_EQ(TreeOfFile(PathOf(QStringLiteral("copy.anr"))), TreeOf(s));
}

} // namespace
