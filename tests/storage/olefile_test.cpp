// SPDX-License-Identifier: MIT
// Compatibility with an independent reader and writer: Debian's python3-olefile.
#include "storage/storage.h"
#include "storagetesting.h"

#include <gtest/gtest.h>

using namespace storage_testing;
using storage::Storage;

namespace {

class OlefileTest : public ::testing::Test {
protected:
    QString PathOf(const QString& name) const { return dir.filePath(name); }

    // What olefile must see: its header facts, our own listing, and valid trees.
    void ExpectOlefileSees(const QString& path)
    {
        int exitCode = -1;
        const QStringList seen = OleCheck({QStringLiteral("tree"), path}, &exitCode);
        ASSERT_EQ(exitCode, 0);
        ASSERT_GE(seen.size(), 2);
        EXPECT_EQ(seen.first(), QStringLiteral("HEADER major=3 minor=62 sector=512 mini=64 cutoff=4096"));
        EXPECT_EQ(seen.last(), QStringLiteral("RB OK"));
        EXPECT_EQ(seen.mid(1, seen.size() - 2), TreeOfFile(path));
    }

    QTemporaryDir dir;
};

TEST_F(OlefileTest, SeesTheTreeAndBytesWeWrite)
{
    const QString path = PathOf(QStringLiteral("doc.anr"));
    Storage s;
    s.Open(path);
    s.MkDir(QStringLiteral("INFO"));
    PutStream(s, QStringLiteral("INFO\\Version"), "Velmora Hintbox 1.0\n");
    s.MkDir(QStringLiteral("Gr\xF6\xDF" "e"));
    s.MkDir(QStringLiteral("a"));
    s.MkDir(QStringLiteral("a\\b"));
    s.MkDir(QStringLiteral("a\\b\\c"));
    // Sizes around the mini stream's edges and the sector size.
    for (const qsizetype n : {0, 1, 63, 64, 65, 511, 512, 4095, 4096, 4097, 70000})
        PutStream(s, QStringLiteral("a\\b\\c\\s%1").arg(n), Pattern(n, static_cast<int>(n)));
    PutStream(s, QStringLiteral("Gr\xF6\xDF" "e\\\xE9t\xE9"), "accents");
    s.Save();
    s.Close();
    ExpectOlefileSees(path);
}

TEST_F(OlefileTest, EveryTreeShapeIsAValidRedBlackTree)
{
    // Storages with 1 to 40 children cover perfect, one-short and one-over trees.
    const QString path = PathOf(QStringLiteral("trees.anr"));
    Storage s;
    s.Open(path);
    for (int n = 1; n <= 40; ++n) {
        const QString storage = QStringLiteral("n%1").arg(n);
        s.MkDir(storage);
        for (int k = 0; k < n; ++k)
            s.MkDir(storage + QStringLiteral("\\e%1").arg(k * 7919 % 1000));
    }
    s.Save();
    s.Close();
    ExpectOlefileSees(path);
}

TEST_F(OlefileTest, ReadsALargeFileThatNeedsDifatSectors)
{
    // Over 109 FAT sectors: the DIFAT continues outside the header.
    const QString path = PathOf(QStringLiteral("large.anr"));
    Storage s;
    s.Open(path);
    PutStream(s, QStringLiteral("big"), Pattern(8 * 1024 * 1024));
    PutStream(s, QStringLiteral("small"), "tail");
    s.Save();
    s.Close();
    EXPECT_GT(QFileInfo(path).size(), 109ll * 128 * 512);
    ExpectOlefileSees(path);
}

TEST_F(OlefileTest, SeesImportsSavedInPlace)
{
    // Imported streams stay where they wait and the save adds the rest behind them:
    // streams before the tables, in import order, with a DIFAT beyond the header.
    const QString path = PathOf(QStringLiteral("doc.anr"));
    QTemporaryDir sources;
    Storage s;
    s.Open(path);
    s.MkDir(QStringLiteral("WAVS"));
    PutStream(s, QStringLiteral("written"), Pattern(5000, 1));
    for (const qsizetype n : {4096, 4097, 70000, 8 * 1024 * 1024, 100}) {
        const QString file = sources.filePath(QStringLiteral("%1.wav").arg(n));
        WriteFile(file, Pattern(n, static_cast<int>(n)));
        s.FileToStream(file, QStringLiteral("WAVS\\w%1").arg(n));
    }
    s.Save();
    s.Close();
    EXPECT_GT(QFileInfo(path).size(), 109ll * 128 * 512);
    ExpectOlefileSees(path);
}

TEST_F(OlefileTest, SeesWhatCompressWrites)
{
    const QString path = PathOf(QStringLiteral("doc.anr"));
    Storage s;
    s.Open(path);
    PutStream(s, QStringLiteral("gone"), Pattern(50000));
    PutStream(s, QStringLiteral("kept"), Pattern(5000));
    s.Save();
    s.Del(QStringLiteral("gone"));
    s.Compress(PathOf(QStringLiteral("small.anr")));
    s.Close();
    ExpectOlefileSees(PathOf(QStringLiteral("small.anr")));
}

TEST_F(OlefileTest, WeReadWhatOlefilesWriterChanges)
{
    // olefile can only overwrite existing streams with as many bytes.
    const QString path = PathOf(QStringLiteral("doc.anr"));
    Storage s;
    s.Open(path);
    s.MkDir(QStringLiteral("S"));
    PutStream(s, QStringLiteral("S\\mini"), QByteArray(100, 'a'));
    PutStream(s, QStringLiteral("S\\big"), QByteArray(6000, 'b'));
    s.Save();
    s.Close();
    const QByteArray mini = Pattern(100, 1), big = Pattern(6000, 2);
    OleCheck({QStringLiteral("write"), path, QStringLiteral("S\\mini"), QString::fromLatin1(mini.toHex())});
    OleCheck({QStringLiteral("write"), path, QStringLiteral("S\\big"), QString::fromLatin1(big.toHex())});
    s.setFlagReadWrite(0);
    s.Open(path);
    EXPECT_EQ(GetStream(s, QStringLiteral("S\\mini")), mini);
    EXPECT_EQ(GetStream(s, QStringLiteral("S\\big")), big);
}

} // namespace
