// SPDX-License-Identifier: MIT
// Files that this project did not write, built sector by sector: other versions and
// layouts must read, and damaged files must fail with a Storage error that says what is
// wrong, at the point where the damage is met.
#include "cfbfixture.h"
#include "storage/cfb/directory.h"
#include "storage/storage.h"
#include "storagetesting.h"

#include <gtest/gtest.h>

#include <functional>

using namespace storage_testing;
using fixture::Builder;
using storage::Storage;

namespace {

// Each test gets its own temporary directory, so files written by one test never meet those of
// another; Put and Read are the only ways the tests place bytes on disk.
class CodecTest : public ::testing::Test {
protected:
    // Writes the bytes under the given name in the test's directory and returns the full path.
    // When HB_SEED_DIR is set, the same bytes are also copied there, named after the current test
    // plus the file name.
    QString Put(const QByteArray& bytes, const QString& name = QStringLiteral("f.cfb"))
    {
        const QString path = dir.filePath(name);
        WriteFile(path, bytes);
        // The fuzzer's seed corpus comes from these fixtures (see fuzz/).
        if (const QString seeds = qEnvironmentVariable("HB_SEED_DIR"); !seeds.isEmpty()) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            // Parameterized test names contain '/' (for example
            // "FailsWithTheExpectedError/major_version"), so it is replaced by '_' to keep the
            // copy a single file name inside the seed directory.
            WriteFile(seeds + u'/' + QString::fromLatin1(info->name()).replace(u'/', u'_') + u'-' + name, bytes);
        }
        return path;
    }

    // Every call writes to the same default name f.cfb, overwriting the previous one, and returns
    // the listing TreeOfFile makes of it.
    QStringList Read(const QByteArray& bytes) { return TreeOfFile(Put(bytes)); }

    QTemporaryDir dir;
};

// Builds the expected listing line of a stream: path, type F, byte count and lowercase hex SHA-1.
// For example, the empty stream "zz" gives "zz|F|0|" followed by the hash of no bytes.
QString Line(const QString& path, const QByteArray& bytes)
{
    return QStringLiteral("%1|F|%2|%3")
        .arg(path)
        .arg(bytes.size())
        .arg(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex()));
}

// Root with storage "Dir" (holding "inner", a big stream) and streams "a" (small) and
// "zz" (empty), linked as a proper tree: a < zz < Dir in the container's order.
Builder Sample(int version)
{
    // Entry 0 of the builder is the root; the entries added below get the ids returned by the Add
    // calls, and the links set afterwards form the sibling tree.
    Builder b(version);
    const auto dirId = b.AddStorage(QStringLiteral("Dir"));
    const auto a = b.AddStream(QStringLiteral("a"), QByteArray("small bytes").repeated(10));
    const auto zz = b.AddStream(QStringLiteral("zz"), QByteArray());
    // 9000 bytes is above the 4096-byte mini stream cutoff, so "inner" lives in regular sectors:
    // 18 of 512 bytes in version 3, 3 of 4096 in version 4. The 110-byte "a" goes to the mini
    // stream.
    const auto inner = b.AddStream(QStringLiteral("inner"), Pattern(9000));
    b.entries[0].child = zz;
    b.entries[zz].left = a;
    b.entries[zz].right = dirId;
    b.entries[dirId].child = inner;
    return b;
}

// Listing order is the tree's in-order walk, a storage line with size 0 and no hash, then the
// storage's contents under a backslash path.
const QStringList kSampleTree{
    Line(QStringLiteral("a"), QByteArray("small bytes").repeated(10)),
    Line(QStringLiteral("zz"), QByteArray()),
    QStringLiteral("Dir|S|0|"),
    Line(QStringLiteral("Dir\\inner"), Pattern(9000)),
};

TEST_F(CodecTest, ReadsVersion3AndVersion4Files)
{
    // Both versions must give exactly the same listing; only the sector size differs between them.
    for (int version : {3, 4}) {
        Builder b = Sample(version);
        EXPECT_EQ(Read(b.Build()), kSampleTree) << "version " << version;
    }
}

TEST_F(CodecTest, Version4FilesStayVersion4WhenChanged)
{
    // Saved whole, saved with an import in place, and changed in direct mode.
    const QString source = dir.filePath(QStringLiteral("import.bin"));
    WriteFile(source, Pattern(50000, 5));
    const std::function<void(Storage&)> changes[] = {
        [](Storage& s) { PutStream(s, QStringLiteral("new"), Pattern(10000, 1)); s.Save(); },
        [&](Storage& s) { s.FileToStream(source, QStringLiteral("new")); s.Save(); },
        [](Storage& s) { s.setSaveMode(0); PutStream(s, QStringLiteral("new"), Pattern(10000, 1)); },
    };
    // round is incremented inside the Put argument, so in the loop body it is 1, 2, 3 for the
    // three changes; round == 3 picks the direct-mode change.
    int round = 0;
    for (const auto& change : changes) {
        SCOPED_TRACE(round);
        const QString path = Put(Sample(4).Build(), QStringLiteral("v4-%1.cfb").arg(round++));
        {
            Storage s;
            // The save mode is set before Open so that the file is opened in direct mode from the
            // start, not only switched to it by the change.
            if (round == 3)
                s.setSaveMode(0);
            s.Open(path);
            change(s);
            s.Close();
        }
        const QByteArray bytes = ReadFile(path);
        ASSERT_GE(bytes.size(), 4096);
        // Reading 32 bits at 0x18 takes the minor version (low half) and the major version at 0x1A
        // (high half); shifting by 16 leaves the major.
        EXPECT_EQ(fixture::Get32(bytes, 0x18) >> 16, 4u) << "major version";
        // Version 4 sectors are 4096 bytes, and the 4096-byte header takes one sector, so the
        // whole file must be a whole number of them.
        EXPECT_EQ(bytes.size() % 4096, 0);
        const QStringList tree = TreeOfFile(path);
        for (const QString& line : kSampleTree)
            EXPECT_TRUE(tree.contains(line)) << line.toStdString();
        // The one extra line is the stream "new" that each change adds.
        EXPECT_EQ(tree.size(), kSampleTree.size() + 1);
        // The independent checker's last output line must be "RB OK" for the changed file.
        EXPECT_EQ(OleCheck({QStringLiteral("tree"), path}).last(), QStringLiteral("RB OK"));
    }
}

TEST_F(CodecTest, Version4BigStreamSpansSeveralSectors)
{
    Builder b(4);
    // 3 * 4096 + 5 bytes fill three 4096-byte sectors and put 5 bytes in a fourth, so the chain
    // must be followed across all four.
    const auto s = b.AddStream(QStringLiteral("big"), Pattern(3 * 4096 + 5));
    b.entries[0].child = s;
    EXPECT_EQ(Read(b.Build()), QStringList{Line(QStringLiteral("big"), Pattern(3 * 4096 + 5))});
}

TEST_F(CodecTest, DirectoryOverSeveralScatteredSectors)
{
    // 23 streams: six directory sectors, chained backwards through the file.
    Builder b(3);
    b.reverseDirectory = true;
    std::vector<std::uint32_t> ids;
    QStringList expected;
    for (int i = 0; i < 23; ++i) {
        // Zero-padded names such as "s07" all have length 3, so the container's order (length,
        // then upper-cased units) matches the numeric order in which expected is built.
        const QString name = QStringLiteral("s%1").arg(i, 2, 10, QLatin1Char('0'));
        ids.push_back(b.AddStream(name, Pattern(i * 300, i)));
        expected << Line(name, Pattern(i * 300, i));
    }
    // A degenerate tree (a right-leaning list) is still a tree; the reader must not
    // rely on the writer's balancing.
    b.entries[0].child = ids[0];
    for (std::size_t i = 0; i + 1 < ids.size(); ++i)
        b.entries[ids[i]].right = ids[i + 1];
    EXPECT_EQ(Read(b.Build()), expected);
}

TEST_F(CodecTest, DifatSectorsListTheFatBeyondTheHeader)
{
    Builder b(3);
    // 300 FAT sectors leave 191 beyond the header's 109; a 512-byte DIFAT sector lists 127 and
    // links to the next, so 127 plus 64 need two.
    b.minimumFatSectors = 300; // 109 in the header, the rest in two DIFAT sectors
    const auto s = b.AddStream(QStringLiteral("s"), Pattern(5000));
    b.entries[0].child = s;
    EXPECT_EQ(Read(b.Build()), QStringList{Line(QStringLiteral("s"), Pattern(5000))});
}

TEST_F(CodecTest, FreeSpaceAndFreeEntriesAreSkipped)
{
    Builder b(3);
    b.AddFreeSectors(40);
    b.freeDirectoryEntries = 5;
    const auto s = b.AddStream(QStringLiteral("s"), Pattern(6000));
    b.entries[0].child = s;
    EXPECT_EQ(Read(b.Build()), QStringList{Line(QStringLiteral("s"), Pattern(6000))});
}

TEST_F(CodecTest, CompressOfAFileWithFreeSpaceIsSmallerWithTheSameContent)
{
    Builder b(3);
    // 200 sectors of 512 bytes are 102400 bytes that Compress must drop.
    b.AddFreeSectors(200); // a deleted stream's sectors
    b.freeDirectoryEntries = 3;
    const auto s = b.AddStream(QStringLiteral("kept"), Pattern(7000));
    b.entries[0].child = s;
    const QString path = Put(b.Build());
    Storage doc;
    doc.Open(path);
    doc.Compress(dir.filePath(QStringLiteral("small.cfb")));
    doc.Close();
    // With the +1, EXPECT_LT means the compressed file is at most the original size minus 102400
    // bytes.
    EXPECT_LT(QFileInfo(dir.filePath(QStringLiteral("small.cfb"))).size(), QFileInfo(path).size() - 200 * 512 + 1);
    EXPECT_EQ(TreeOfFile(dir.filePath(QStringLiteral("small.cfb"))), TreeOfFile(path));
}

TEST_F(CodecTest, HighHalfOfAVersion3SizeIsIgnored)
{
    Builder b(3);
    const auto s = b.AddStream(QStringLiteral("s"), "abc");
    b.entries[0].child = s;
    // Only the high 32 bits are set; a version 3 reader must use just the low half, which still
    // says 3, so the stream reads as "abc".
    b.entries[s].size |= 0xFFFFFFFF00000000ull;
    EXPECT_EQ(Read(b.Build()), QStringList{Line(QStringLiteral("s"), "abc")});
}

TEST_F(CodecTest, ATreeOutOfOrderIsStillReadAndFound)
{
    Builder b(3);
    const auto x = b.AddStream(QStringLiteral("x"), "1");
    const auto y = b.AddStream(QStringLiteral("yy"), "2");
    b.entries[0].child = y;
    // "x" has length 1 and "yy" length 2, so by the container's order "x" sorts first; linking it
    // on the right makes the tree misordered.
    b.entries[y].right = x; // "x" belongs on the left of "yy"
    const QString path = Put(b.Build());
    Storage r;
    r.setFlagReadWrite(0);
    r.Open(path);
    // Lookups use upper-cased names ("X", "YY") and must still find both entries despite the
    // misordered tree.
    EXPECT_EQ(GetStream(r, QStringLiteral("X")), QByteArray("1"));
    EXPECT_EQ(GetStream(r, QStringLiteral("YY")), QByteArray("2"));
}

// --- Damage ------------------------------------------------------------------------

struct Damage {
    // Used as the test name, sanitized by the name generator below.
    const char* name;
    std::function<void(Builder&)> before;                 // on the builder
    std::function<void(Builder&, QByteArray&)> after;      // on the built bytes
    // When false, Open must succeed and the error must come only while walking the tree.
    bool failsOnOpen;
    // The expected error number reported by FailureOf; 0 there means no failure.
    int number;
    // A substring that the failure's detail text must contain.
    const char* detail;
};

// Lets googletest print a Damage by its name instead of dumping its bytes.
void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

void Field32(QByteArray& f, qsizetype at, std::uint32_t v) { fixture::Put32(f, at, v); }

class DamageTest : public CodecTest, public ::testing::WithParamInterface<Damage> {};

// Every case starts from the version 3 sample, applies the builder change, builds, then applies
// the byte change, so a case may use either or both.
TEST_P(DamageTest, FailsWithTheExpectedError)
{
    const Damage& d = GetParam();
    Builder b = Sample(3);
    if (d.before)
        d.before(b);
    QByteArray bytes = b.Build();
    if (d.after)
        d.after(b, bytes);
    const QString path = Put(bytes);
    Storage r;
    r.setFlagReadWrite(0);
    // Opened read-only, so a damaged file is only read, never rewritten.
    auto [number, detail] = FailureOf([&] { r.Open(path); });
    if (!d.failsOnOpen) {
        ASSERT_EQ(number, 0) << detail.toStdString();
        // When Open passes, walking the whole tree must be where the damage is met.
        std::tie(number, detail) = FailureOf([&] { TreeOf(r); });
    }
    EXPECT_EQ(number, d.number) << detail.toStdString();
    EXPECT_TRUE(detail.contains(QString::fromLatin1(d.detail))) << detail.toStdString();
}

// Returns 0, the root's id, when no entry has the name.
std::uint32_t EntryIdOf(Builder& b, const char* name)
{
    for (std::uint32_t i = 0; i < b.entries.size(); ++i)
        if (b.entries[i].name == QLatin1String(name))
            return i;
    return 0;
}

// Header offsets used here: 0x1A major version, 0x1C byte order, 0x1E sector shift, 0x2C FAT
// count, 0x30 directory start, 0x38 mini cutoff, 0x40 mini FAT count, 0x4C first header DIFAT
// entry. In an entry: 0x40 name length, 0x42 type, 0x4C child, 0x74 start, 0x78 size. A FAT count
// of 110 exceeds the header's 109 slots with no DIFAT sector listed.
const Damage kDamage[] = {
    {"major version", nullptr, [](Builder&, QByteArray& f) { fixture::Put16(f, 0x1A, 7); }, true, 1200 + 0xFB,
     "header: major version: expected 3 or 4, found 7"},
    {"byte order", nullptr, [](Builder&, QByteArray& f) { fixture::Put16(f, 0x1C, 0xFEFF); }, true, 1200 + 0xFB,
     "header: byte order"},
    {"sector shift", nullptr, [](Builder&, QByteArray& f) { fixture::Put16(f, 0x1E, 12); }, true, 1200 + 0xFB,
     "sector shift of a version 3 file: expected 9, found 12"},
    {"mini cutoff", nullptr, [](Builder&, QByteArray& f) { Field32(f, 0x38, 512); }, true, 1200 + 0xFB,
     "mini stream cutoff: expected 4096, found 512"},
    {"short header", nullptr, [](Builder&, QByteArray& f) { f.truncate(300); }, true, 1200 + 0xFB,
     "header: expected 512 bytes"},
    {"FAT count", nullptr, [](Builder&, QByteArray& f) { Field32(f, 0x2C, 100000); }, true, 1200 + 0x109,
     "FAT sector count: expected at most"},
    {"FAT sector outside", nullptr, [](Builder&, QByteArray& f) { Field32(f, 0x4C, 9999); }, true, 1200 + 0x109,
     "header DIFAT entry 0: expected a FAT sector below"},
    {"DIFAT count", nullptr, [](Builder&, QByteArray& f) { Field32(f, 0x2C, 110); }, true, 1200 + 0x109,
     "expected at most"},
    {"directory start outside", nullptr, [](Builder&, QByteArray& f) { Field32(f, 0x30, 5000); }, true, 1200 + 0x109,
     "directory chain: start: expected a unit below"},
    {"directory loop", nullptr,
     [](Builder& b, QByteArray& f) { Field32(f, b.FatEntryOffset(b.dirStart), b.dirStart); }, true, 1200 + 0x109,
     "directory chain: expected ENDOFCHAIN, found unit"},
    {"directory link to free", nullptr,
     [](Builder& b, QByteArray& f) { Field32(f, b.FatEntryOffset(b.dirStart), fixture::kFat); }, true, 1200 + 0x109,
     "(directory chain): expected a link below"},
    {"entry type", nullptr, [](Builder& b, QByteArray& f) { f[b.EntryOffset(f, 1) + 0x42] = 7; }, true, 1200 + 0x109,
     "directory entry 1: object type: expected 0, 1, 2 or 5, found 7"},
    {"odd name length", nullptr, [](Builder& b, QByteArray& f) { fixture::Put16(f, b.EntryOffset(f, 1) + 0x40, 7); },
     true, 1200 + 0x109, "directory entry 1: name length: expected an even number from 2 to 64, found 7"},
    {"name too long", nullptr, [](Builder& b, QByteArray& f) { fixture::Put16(f, b.EntryOffset(f, 1) + 0x40, 66); },
     true, 1200 + 0x109, "found 66"},
    {"name not ended", nullptr, [](Builder& b, QByteArray& f) { fixture::Put16(f, b.EntryOffset(f, 1) + 0x40, 4); },
     true, 1200 + 0x109, "name: expected a terminating zero at unit 1"},
    {"child outside", nullptr, [](Builder& b, QByteArray& f) { Field32(f, b.EntryOffset(f, 1) + 0x4C, 77); }, true,
     1200 + 0x109, "directory entry 1: child: expected an entry below"},
    {"sibling loop", [](Builder& b) { b.entries[EntryIdOf(b, "a")].left = EntryIdOf(b, "zz"); }, nullptr, true,
     1200 + 0x109, "linked again"},
    {"root not root", [](Builder& b) { b.entries[0].type = 1; }, nullptr, true, 1200 + 0x109,
     "directory entry 0: object type: expected 5"},
    {"second root", [](Builder& b) { b.entries[EntryIdOf(b, "a")].type = 5; }, nullptr, true, 1200 + 0x109,
     "expected 1 or 2"},
    {"storage shared twice", [](Builder& b) { b.entries[EntryIdOf(b, "Dir")].child = EntryIdOf(b, "zz"); }, nullptr,
     true, 1200 + 0x109, "linked again"},
    {"duplicate names", [](Builder& b) { b.entries[EntryIdOf(b, "zz")].name = QStringLiteral("A"); }, nullptr, true,
     1200 + 0x109, "expected unique names, found 'A' twice"},
    {"stream start outside", nullptr,
     [](Builder& b, QByteArray& f) { Field32(f, b.EntryOffset(f, EntryIdOf(b, "inner")) + 0x74, 4000); }, false,
     1200 + 0x109, "stream 'Dir\\inner': start: expected a unit below"},
    {"stream chain loop", nullptr,
     [](Builder& b, QByteArray& f) {
         // The builder lays "inner"'s sectors one after another from start, so start + 1 is its
         // second sector.
         const std::uint32_t start = b.entries[EntryIdOf(b, "inner")].start;
         // Pointing the second sector's FAT entry back to the first makes the chain loop after two
         // units.
         Field32(f, b.FatEntryOffset(start + 1), start);
     },
     false, 1200 + 0x109, "twice (the chain loops)"},
    {"stream chain ends early", nullptr,
     [](Builder& b, QByteArray& f) {
         // Ending the chain at its first sector leaves 1 of the 18 units the 9000-byte size needs.
         Field32(f, b.FatEntryOffset(b.entries[EntryIdOf(b, "inner")].start), fixture::kEnd);
     },
     false, 1200 + 0x109, "expected 18 units, found ENDOFCHAIN after 1"},
    {"stream chain into free", nullptr,
     [](Builder& b, QByteArray& f) {
         // The third sector's link becomes FREESECT, so the chain runs into free space.
         Field32(f, b.FatEntryOffset(b.entries[EntryIdOf(b, "inner")].start + 2), fixture::kFree);
     },
     false, 1200 + 0x109, "found 4294967295 (FREESECT)"},
    {"impossible size", nullptr,
     [](Builder& b, QByteArray& f) { Field32(f, b.EntryOffset(f, EntryIdOf(b, "inner")) + 0x78, 0x7FFFFFFF); }, false,
     1200 + 0x109, "size: expected at most the file's"},
    {"mini start outside", nullptr,
     [](Builder& b, QByteArray& f) { Field32(f, b.EntryOffset(f, EntryIdOf(b, "a")) + 0x74, 500); }, false,
     1200 + 0x109, "stream 'a': start: expected a unit below"},
    {"mini FAT missing", nullptr, [](Builder&, QByteArray& f) { Field32(f, 0x40, 0); }, false, 1200 + 0x109,
     "mini FAT entry"},
    {"mini stream bigger than the file", nullptr,
     [](Builder& b, QByteArray& f) { Field32(f, b.EntryOffset(f, 0) + 0x78, 0x40000000); }, false, 1200 + 0x109,
     "mini stream (root entry size)"},
    {"truncated stream", nullptr,
     [](Builder& b, QByteArray& f) {
         // The big stream's last sector swapped with the FAT's, so that the stream ends
         // the file with its tables intact; then the file is cut inside that sector.
         const std::uint32_t start = b.entries[EntryIdOf(b, "inner")].start;
         // start + 17 is the 18th, last sector of the 9000-byte stream; fat is the first FAT
         // sector, the last sector in the file.
         const std::uint32_t last = start + 17, fat = b.fatStart;
         const qsizetype ss = b.SectorSize();
         const QByteArray fatBytes = f.mid(b.SectorOffset(fat), ss);
         const QByteArray lastBytes = f.mid(b.SectorOffset(last), ss);
         // The two sectors swap contents, so the stream's tail now sits at the file's end.
         f.replace(b.SectorOffset(fat), ss, lastBytes);
         f.replace(b.SectorOffset(last), ss, fatBytes);
         // The header's first DIFAT entry now points to the FAT's new place.
         Field32(f, 0x4C, last);
         // In the moved FAT, the stream's 17th sector now links to where its last data went.
         Field32(f, b.SectorOffset(last) + 4 * (start + 16), fat);
         // The FAT's new sector is marked as a FAT sector.
         Field32(f, b.SectorOffset(last) + 4 * last, fixture::kFat);
         // The stream's chain ends at its moved last sector.
         Field32(f, b.SectorOffset(last) + 4 * fat, fixture::kEnd);
         // The last sector holds 9000 - 17 * 512 = 296 bytes of the stream; keeping 100 bytes of
         // it cuts the stream short while every table stays whole.
         f.truncate(b.SectorOffset(fat) + 100);
     },
     false, 1200 + 0x109, "(truncated)"},
};

INSTANTIATE_TEST_SUITE_P(Damage, DamageTest, ::testing::ValuesIn(kDamage),
                         [](const ::testing::TestParamInfo<Damage>& param) {
                             // googletest names allow only letters, digits and '_', so every other
                             // character becomes '_': "FAT sector outside" gives
                             // "FAT_sector_outside".
                             std::string n;
                             for (const char* p = param.param.name; *p; ++p)
                                 n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return n;
                         });

TEST_F(CodecTest, DamagedStreamDoesNotSpoilTheRest)
{
    Builder b = Sample(3);
    QByteArray bytes = b.Build();
    // Only "inner"'s chain is cut to one unit; the directory and the other streams are untouched.
    Field32(bytes, b.FatEntryOffset(b.entries[EntryIdOf(b, "inner")].start), fixture::kEnd);
    const QString path = Put(bytes);
    Storage r;
    r.setFlagReadWrite(0);
    r.Open(path);
    // Opening the file succeeds; the error appears only when the damaged stream itself is opened.
    EXPECT_EQ(ErrorOf([&] { r.OpenStream(1, QStringLiteral("Dir\\inner")); }), 1200 + 0x109);
    EXPECT_EQ(GetStream(r, QStringLiteral("a")), QByteArray("small bytes").repeated(10));
}

TEST_F(CodecTest, DamagedStreamFailsASaveAndLeavesTheFile)
{
    Builder b = Sample(3);
    QByteArray bytes = b.Build();
    Field32(bytes, b.FatEntryOffset(b.entries[EntryIdOf(b, "inner")].start), fixture::kEnd);
    const QString path = Put(bytes);
    Storage w;
    w.Open(path);
    PutStream(w, QStringLiteral("new"), "x");
    // Saving must copy every stream, so the damaged one fails the save.
    EXPECT_EQ(ErrorOf([&] { w.Save(); }), 1200 + 0x109);
    w.Close();
    // The failed save must leave the file byte for byte as it was.
    EXPECT_EQ(ReadFile(path), bytes);
}

TEST_F(CodecTest, DamagedCompoundFileIsNeverReplacedOnOpen)
{
    QByteArray bytes = Sample(3).Build();
    // Major version 9 makes the header invalid, though the file is still recognisably compound.
    fixture::Put16(bytes, 0x1A, 9);
    const QString path = Put(bytes);
    Storage w; // read-write: a file that is not compound would be converted, a damaged one never
    EXPECT_EQ(ErrorOf([&] { w.Open(path); }), 1200 + 0xFB);
    EXPECT_EQ(ReadFile(path), bytes);
}

// --- Names ---------------------------------------------------------------------------

TEST(CfbNames, OrderIsLengthThenUpperCasedUnits)
{
    using cfb::CompareNames;
    // Length comes first: "zz" has 2 units, "aaa" 3, so "zz" sorts first.
    EXPECT_LT(CompareNames(u"zz", u"aaa"), 0);
    // Upper-cased, "B1" against "BB" compares '1' (0x31) with 'B' (0x42).
    EXPECT_LT(CompareNames(u"B1", u"bb"), 0);
    EXPECT_EQ(CompareNames(u"Info", u"INFO"), 0);
    // Upper-casing applies beyond ASCII: é becomes É, so both names are equal.
    EXPECT_EQ(CompareNames(u"\u00E9t\u00E9", u"\u00C9T\u00C9"), 0);
    EXPECT_GT(CompareNames(u"_", u"a"), 0) << "'_' (0x5F) sorts after 'A' (0x41)";
}

} // namespace

namespace {

// Black height of the subtree, or -1 when it breaks a red-black rule.
int BlackHeight(const std::vector<cfb::DirEntry>& e, std::uint32_t id, bool parentRed, std::vector<std::uint32_t>& order)
{
    // An empty subtree counts as one black leaf.
    if (id == cfb::kNoStream)
        return 1;
    const bool red = e[id].color == cfb::Color::Red;
    // A red node under a red parent breaks the rule at once.
    if (red && parentRed)
        return -1;
    const int left = BlackHeight(e, e[id].left, red, order);
    // Recording the node between its two subtrees gives the in-order walk.
    order.push_back(id);
    const int right = BlackHeight(e, e[id].right, red, order);
    // A right result of -1 differs from any valid left height, so this check also catches a broken
    // right subtree.
    if (left < 0 || left != right)
        return -1;
    return left + (red ? 0 : 1);
}

TEST(CfbTree, SiblingsFormAValidRedBlackTreeOfEverySize)
{
    // Each size from 0 to 600 is linked and checked separately.
    for (std::uint32_t n = 0; n <= 600; ++n) {
        std::vector<cfb::DirEntry> entries(n);
        std::vector<std::uint32_t> ids(n);
        for (std::uint32_t i = 0; i < n; ++i)
            ids[i] = i;
        // With n = 0 the entries are empty, so the check can pass only if the returned root is
        // kNoStream.
        const std::uint32_t root = cfb::LinkSiblings(ids, entries);
        std::vector<std::uint32_t> order;
        EXPECT_GT(BlackHeight(entries, root, false, order), 0) << n;
        // The in-order walk must give back ids 0 to n-1 in their given order.
        EXPECT_EQ(order, ids) << "in-order walk keeps the given order, " << n;
        if (n > 0) {
            // The root of a non-empty tree must be black.
            EXPECT_EQ(entries[root].color, cfb::Color::Black) << n;
        }
    }
}

} // namespace
