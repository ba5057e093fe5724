// SPDX-License-Identifier: MIT
// Direct mode against power cuts: every change of a series is recorded as the file layer
// makes it (writes, flushes), and from the record the test builds what a disk may hold
// after a power cut at any moment: everything before the last completed flush, and any
// part of what came after it. Every such file must open in one whole state of the series.
#include "storage/cfb/fileio.h"
#include "storage/cfb/flusher.h"
#include "storage/storage.h"
#include "cfbfixture.h"
#include "storagetesting.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include <sys/mman.h>
#include <unistd.h>

using namespace storage_testing;
using storage::Storage;

namespace {

struct Event {
    enum Kind { Write, FlushBegins, FlushEnds, Cut } kind;
    std::uint64_t offset = 0; // where a write goes; the size a cut leaves
    QByteArray bytes;
    bool IsHeader() const { return kind == Write && offset == 0; }
};

class DiskLog : public cfb::testing::DiskRecorder {
public:
    DiskLog() { cfb::testing::SetDiskRecorder(this); }
    ~DiskLog() override { cfb::testing::SetDiskRecorder(nullptr); }
    void Wrote(std::uint64_t offset, const void* data, std::size_t n) override
    {
        Add({Event::Write, offset, QByteArray(static_cast<const char*>(data), static_cast<qsizetype>(n))});
    }
    void FlushBegins() override
    {
        // A closed gate holds the flush back, as a slow disk would.
        std::unique_lock<std::mutex> lock(mutex_);
        opened_.wait(lock, [this] { return gateOpen_; });
        events_.push_back({Event::FlushBegins, 0, {}});
    }
    void FlushEnds() override { Add({Event::FlushEnds, 0, {}}); }
    void CutTo(std::uint64_t size) override { Add({Event::Cut, size, {}}); }
    std::vector<Event> Events() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }
    void SetGate(bool open)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            gateOpen_ = open;
        }
        opened_.notify_all();
    }
    std::size_t Headers() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return static_cast<std::size_t>(
            std::count_if(events_.begin(), events_.end(), [](const Event& e) { return e.IsHeader(); }));
    }

private:
    void Add(Event e)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(std::move(e));
    }
    mutable std::mutex mutex_;
    std::condition_variable opened_;
    bool gateOpen_ = true;
    std::vector<Event> events_;
};

// The file after events [0, end) of the log, all but the one at `drop`.
QByteArray Apply(QByteArray image, const std::vector<Event>& log, std::size_t end,
                 std::size_t drop = static_cast<std::size_t>(-1))
{
    for (std::size_t i = 0; i < end; ++i) {
        const Event& e = log[i];
        if (i == drop)
            continue;
        if (e.kind == Event::Write) {
            const auto at = static_cast<qsizetype>(e.offset);
            if (image.size() < at + e.bytes.size())
                image.resize(at + e.bytes.size(), '\0');
            std::memcpy(image.data() + at, e.bytes.constData(), static_cast<std::size_t>(e.bytes.size()));
        } else if (e.kind == Event::Cut && static_cast<qsizetype>(e.offset) < image.size()) {
            image.truncate(static_cast<qsizetype>(e.offset));
        }
    }
    return image;
}

// Events before this index are on the disk once events [0, end) have happened: those
// before the start of the last flush that completed.
std::size_t DurableBefore(const std::vector<Event>& log, std::size_t end)
{
    std::size_t begun = 0, durable = 0;
    for (std::size_t i = 0; i < end; ++i) {
        if (log[i].kind == Event::FlushBegins)
            begun = i;
        else if (log[i].kind == Event::FlushEnds)
            durable = begun;
    }
    return durable;
}

// The tree of a file image as the component reads it, none when it cannot be read.
std::optional<QStringList> TreeOfImage(const QByteArray& image)
{
    const int fd = ::memfd_create("hbimage", MFD_CLOEXEC);
    if (fd < 0 || ::write(fd, image.constData(), static_cast<std::size_t>(image.size())) != image.size()) {
        ADD_FAILURE() << "memfd";
        return std::nullopt;
    }
    std::optional<QStringList> tree;
    try {
        tree = TreeOfFile(QStringLiteral("/proc/self/fd/%1").arg(fd));
    } catch (const storage::StorageFailure&) {
    }
    ::close(fd);
    return tree;
}

// What the file's tables say, read with none of the codec's code.
struct Layout {
    std::uint32_t sectorSize = 512;
    std::vector<std::uint32_t> fat;
    std::vector<std::uint32_t> fatSectors, difatSectors;
    std::uint32_t dirStart = fixture::kEnd, miniFatStart = fixture::kEnd, rootStart = fixture::kEnd;

    bool Used(std::uint32_t s) const { return s < fat.size() && fat[s] != fixture::kFree; }
    std::vector<std::uint32_t> Chain(std::uint32_t s) const
    {
        std::vector<std::uint32_t> out;
        while (s < fat.size() && out.size() <= fat.size()) {
            out.push_back(s);
            s = fat[s];
        }
        return out;
    }
    std::uint64_t Offset(std::uint32_t s) const { return (std::uint64_t{s} + 1) * sectorSize; }
};

Layout LayoutOf(const QByteArray& image)
{
    using fixture::Get32;
    Layout l;
    l.sectorSize = 1u << (static_cast<std::uint8_t>(image[0x1E]) | static_cast<std::uint8_t>(image[0x1F]) << 8);
    const std::uint32_t numFat = Get32(image, 0x2C);
    l.dirStart = Get32(image, 0x30);
    l.miniFatStart = Get32(image, 0x3C);
    for (std::uint32_t i = 0; i < numFat && i < 109; ++i)
        l.fatSectors.push_back(Get32(image, 0x4C + 4 * i));
    const std::uint32_t per = l.sectorSize / 4;
    for (std::uint32_t d = Get32(image, 0x44); d < 0xFFFFFFFA && l.fatSectors.size() < numFat;) {
        l.difatSectors.push_back(d);
        const auto at = static_cast<qsizetype>(l.Offset(d));
        for (std::uint32_t i = 0; i + 1 < per && l.fatSectors.size() < numFat; ++i)
            l.fatSectors.push_back(Get32(image, at + 4 * i));
        d = Get32(image, at + 4 * (per - 1));
    }
    for (std::uint32_t s : l.fatSectors)
        for (std::uint32_t i = 0; i < per; ++i)
            l.fat.push_back(Get32(image, static_cast<qsizetype>(l.Offset(s)) + 4 * i));
    l.rootStart = Get32(image, static_cast<qsizetype>(l.Offset(l.dirStart)) + 0x74);
    return l;
}

// The sectors a write touches.
std::pair<std::uint32_t, std::uint32_t> SectorsOf(const Event& e, std::uint32_t sectorSize)
{
    const std::uint64_t first = e.offset / sectorSize - 1;
    const std::uint64_t last = (e.offset + static_cast<std::uint64_t>(e.bytes.size()) - 1) / sectorSize - 1;
    return {static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(last)};
}

// The order of a recorded direct-mode series, checked against what a disk may hold: no
// header is written before a flush that began after every write under it completed, and
// no write goes into a sector that a state the disk may hold uses (the state of the last
// header known to be on the disk, and of every header written since). `before` are the
// states that the disk may hold at the start, oldest first.
void CheckOrder(const std::vector<QByteArray>& before, const std::vector<Event>& log)
{
    struct State {
        std::size_t header; // where its header was written; npos for the states before
        Layout layout;
    };
    constexpr auto kBefore = static_cast<std::size_t>(-1);
    std::vector<State> mayHold;
    for (const QByteArray& image : before)
        mayHold.push_back({kBefore, LayoutOf(image)});
    QByteArray image = before.back();
    const std::uint32_t ss = mayHold.back().layout.sectorSize;
    std::map<std::uint32_t, std::size_t> lastWrite; // sector -> event
    std::size_t begun = 0, durable = 0;
    for (std::size_t i = 0; i < log.size(); ++i) {
        const Event& e = log[i];
        SCOPED_TRACE("event " + std::to_string(i));
        if (e.kind == Event::FlushBegins) {
            begun = i;
        } else if (e.kind == Event::FlushEnds) {
            durable = begun;
            // The newest header written before that flush began is on the disk: older
            // states are gone for good.
            std::size_t keep = 0;
            for (std::size_t k = 0; k < mayHold.size(); ++k)
                if (mayHold[k].header == kBefore || mayHold[k].header < begun)
                    keep = k;
            mayHold.erase(mayHold.begin(), mayHold.begin() + static_cast<std::ptrdiff_t>(keep));
        } else if (e.kind == Event::Cut) {
            image.truncate(static_cast<qsizetype>(e.offset));
        } else if (e.IsHeader()) {
            image.replace(0, e.bytes.size(), e.bytes);
            const Layout layout = LayoutOf(image);
            for (std::uint32_t s = 0; s < layout.fat.size(); ++s) {
                if (layout.Used(s) && lastWrite.count(s)) {
                    EXPECT_LT(lastWrite[s], durable) << "sector " << s << " under the header is not on the disk yet";
                }
            }
            mayHold.push_back({i, layout});
        } else {
            const auto [first, last] = SectorsOf(e, ss);
            for (const State& st : mayHold)
                for (std::uint32_t s = first; s <= last; ++s)
                    EXPECT_FALSE(st.layout.Used(s)) << "sector " << s << " belongs to the state of the header at event "
                                                    << static_cast<long long>(st.header);
            for (std::uint32_t s = first; s <= last; ++s)
                lastWrite[s] = i;
            const auto at = static_cast<qsizetype>(e.offset);
            if (image.size() < at + e.bytes.size())
                image.resize(at + e.bytes.size(), '\0');
            image.replace(at, e.bytes.size(), e.bytes);
        }
    }
}

class DurabilityTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        cfb::testing::SetFlushEveryChange(GetParam());
        path = dir.filePath(QStringLiteral("doc.anr"));
        Storage s;
        s.Open(path);
        s.MkDir(QStringLiteral("INFO"));
        PutStream(s, QStringLiteral("INFO\\Version"), "Velmora Hintbox 1.0\n");
        PutStream(s, QStringLiteral("data"), Pattern(20000));
        s.Save();
        s.Close();
        base = ReadFile(path);
    }
    void TearDown() override { cfb::testing::SetFlushEveryChange(false); }

    // A series of direct changes of every kind, recorded; the states after each change.
    // Each change waits until its header is written, not until that is on the disk, so
    // that the next one is made while the flush after it runs.
    std::vector<Event> RunSeries(QList<QStringList>& states)
    {
        const QString source = dir.filePath(QStringLiteral("in.wav"));
        WriteFile(source, Pattern(30000, 3));
        const std::function<void(Storage&)> changes[] = {
            [](Storage& s) { s.MkDir(QStringLiteral("A")); },
            [](Storage& s) { PutStream(s, QStringLiteral("A\\s"), "small\n"); },
            [](Storage& s) { PutStream(s, QStringLiteral("big"), Pattern(100000, 1)); },
            [](Storage& s) { PutStream(s, QStringLiteral("data"), Pattern(20000, 2)); },
            [](Storage& s) { s.Del(QStringLiteral("A")); },
            [](Storage& s) { PutStream(s, QStringLiteral("t"), "tiny"); },
            [&](Storage& s) { s.FileToStream(source, QStringLiteral("w")); },
            [](Storage& s) { PutStream(s, QStringLiteral("big"), Pattern(5000, 4)); },
            [](Storage& s) { PutStream(s, QStringLiteral("INFO\\Version"), "Velmora Hintbox 1.1\n"); },
        };
        DiskLog log;
        Storage s;
        s.setSaveMode(0);
        s.Open(path);
        states << TreeOf(s);
        for (const auto& change : changes) {
            const std::size_t headers = log.Headers();
            change(s);
            states << TreeOf(s);
            EXPECT_TRUE(Eventually([&] { return log.Headers() > headers; }));
        }
        s.Close();
        return log.Events();
    }

    QTemporaryDir dir;
    QString path;
    QByteArray base;
};

TEST_P(DurabilityTest, NoHeaderBeforeItsSectorsAndNoWriteIntoAStateTheDiskMayHold)
{
    QList<QStringList> states;
    const std::vector<Event> log = RunSeries(states);
    ASSERT_GT(std::count_if(log.begin(), log.end(), [](const Event& e) { return e.IsHeader(); }), 0);
    CheckOrder({base}, log);
}

TEST_P(DurabilityTest, APowerCutAtAnyMomentLeavesOneWholeState)
{
    // At every moment: the writes on the disk for sure, with none, each one alone missing,
    // or all of those that may not be there yet. The file must hold a state of the series
    // no older than the one on the disk for sure, never a mixture.
    QList<QStringList> states;
    const std::vector<Event> log = RunSeries(states);
    auto stateOf = [&](const QByteArray& image, const std::string& what) {
        const auto tree = TreeOfImage(image);
        EXPECT_TRUE(tree.has_value()) << what << ": unreadable";
        const qsizetype at = tree ? states.lastIndexOf(*tree) : -1;
        EXPECT_GE(at, 0) << what << ": a mixed state:\n" << (tree ? tree->join(u'\n').toStdString() : "");
        return at;
    };
    for (std::size_t end = 0; end <= log.size(); ++end) {
        const std::size_t durable = DurableBefore(log, end);
        const std::string at = "cut before event " + std::to_string(end);
        const qsizetype floor = stateOf(Apply(base, log, durable), at + ", only what is on the disk");
        EXPECT_GE(stateOf(Apply(base, log, end), at + ", everything"), floor) << at;
        // Each write that may be missing, alone, where the most may be there besides:
        // just before a flush completes.
        if (end < log.size() && log[end].kind != Event::FlushEnds)
            continue;
        for (std::size_t w = durable; w < end; ++w) {
            if (log[w].kind == Event::Write) {
                EXPECT_GE(stateOf(Apply(base, log, end, w), at + ", without write " + std::to_string(w)), floor);
            }
        }
    }
    EXPECT_EQ(TreeOfImage(Apply(base, log, log.size())), std::optional<QStringList>(states.last()))
        << "Close leaves the last state on the disk";
    EXPECT_EQ(TreeOfImage(Apply(base, log, DurableBefore(log, log.size()))), std::optional<QStringList>(states.last()));
}

std::string FlushesName(const ::testing::TestParamInfo<bool>& p)
{
    return p.param ? "OnePerChange" : "Grouped";
}
INSTANTIATE_TEST_SUITE_P(Flushes, DurabilityTest, ::testing::Values(false, true), FlushesName);

// A process killed after writing a header leaves it in the page cache, maybe not on the
// disk, where the state before it may still be. The next process must not write into what
// that older state uses before a flush has brought the newer one to the disk, however
// slow that flush is. The record of a whole series stands in for the killed one, its
// closing flushes left out.
TEST(PowerCut, AfterAKillTheOpenedStateMayStillBeOnItsWayToTheDisk)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.anr"));
    {
        Storage s; // saved whole: no free sectors but those the direct change frees
        s.Open(path);
        PutStream(s, QStringLiteral("small"), "one");
        PutStream(s, QStringLiteral("data"), Pattern(20000));
        s.Save();
        s.Close();
    }
    const QByteArray base = ReadFile(path);
    std::vector<Event> log;
    {
        DiskLog killed;
        Storage s;
        s.setSaveMode(0);
        s.Open(path);
        PutStream(s, QStringLiteral("small"), "two");
        s.Close();
        log = killed.Events();
    }
    const auto lastHeader = std::find_if(log.rbegin(), log.rend(), [](const Event& e) { return e.IsHeader(); });
    ASSERT_NE(lastHeader, log.rend());
    log.erase(lastHeader.base(), log.end());
    {
        DiskLog next;
        next.SetGate(false);
        Storage s;
        s.setSaveMode(0);
        s.Open(path);
        PutStream(s, QStringLiteral("small"), "three");
        next.SetGate(true);
        s.Close();
        const std::vector<Event> more = next.Events();
        log.insert(log.end(), more.begin(), more.end());
    }
    CheckOrder({base}, log);
    Storage r;
    r.setFlagReadWrite(0);
    r.Open(path);
    EXPECT_EQ(GetStream(r, QStringLiteral("small")), QByteArray("three"));
}

// A write of each table that a change rewrites goes missing on the way to the disk, the
// header after it does not: the file opens in its state before the change, for us and for
// the independent reader. The document has a DIFAT (more than 109 FAT sectors).
TEST(PowerCut, ALostTableWriteLeavesThePreviousState)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.anr"));
    {
        Storage s;
        s.Open(path);
        s.MkDir(QStringLiteral("INFO"));
        PutStream(s, QStringLiteral("INFO\\Version"), "Velmora Hintbox 1.0\n");
        PutStream(s, QStringLiteral("small"), Pattern(300, 1));
        PutStream(s, QStringLiteral("data"), Pattern(7500000));
        s.Save();
        s.Close();
    }
    const QByteArray base = ReadFile(path);
    ASSERT_FALSE(LayoutOf(base).difatSectors.empty());

    DiskLog recorder;
    Storage s;
    s.setSaveMode(0);
    s.Open(path);
    PutStream(s, QStringLiteral("INFO\\Version"), "Velmora Hintbox 1.1\n");
    s.Save(); // direct mode: waits until the change is on the disk
    const QStringList previous = TreeOf(s);
    const std::size_t changeStarts = recorder.Events().size();
    PutStream(s, QStringLiteral("small"), Pattern(300, 2));
    const QStringList changed = TreeOf(s);
    s.Close();
    const std::vector<Event> log = recorder.Events();
    ASSERT_EQ(TreeOfImage(Apply(base, log, log.size())), std::optional<QStringList>(changed));

    const Layout after = LayoutOf(Apply(base, log, log.size()));
    auto sectorsOf = [&](const std::vector<std::uint32_t>& list) { return std::set<std::uint32_t>(list.begin(), list.end()); };
    const struct {
        const char* what;
        std::set<std::uint32_t> sectors;
    } kinds[] = {
        {"mini stream", sectorsOf(after.Chain(after.rootStart))},
        {"mini FAT", sectorsOf(after.Chain(after.miniFatStart))},
        {"directory", sectorsOf(after.Chain(after.dirStart))},
        {"FAT", sectorsOf(after.fatSectors)},
        {"DIFAT", sectorsOf(after.difatSectors)},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.what);
        // The change's last write into that table.
        std::size_t lost = log.size();
        for (std::size_t i = changeStarts; i < log.size(); ++i) {
            if (log[i].kind != Event::Write || log[i].IsHeader())
                continue;
            const auto [first, last] = SectorsOf(log[i], after.sectorSize);
            for (std::uint32_t sector = first; sector <= last; ++sector)
                if (kind.sectors.count(sector))
                    lost = i;
        }
        ASSERT_LT(lost, log.size()) << "the change wrote no such sector";
        // The power goes just before the flush that would have brought it to the disk
        // completes; everything else written by then, the header included, is there.
        std::size_t cut = lost;
        while (cut < log.size() && log[cut].kind != Event::FlushBegins)
            ++cut;
        while (cut < log.size() && log[cut].kind != Event::FlushEnds)
            ++cut;
        ASSERT_LT(cut, log.size());
        const QByteArray image = Apply(base, log, cut, lost);
        EXPECT_EQ(TreeOfImage(image), std::optional<QStringList>(previous));
        const QString copy = dir.filePath(QStringLiteral("cut.anr"));
        WriteFile(copy, image);
        QStringList seen = OleCheck({QStringLiteral("tree"), copy});
        ASSERT_GE(seen.size(), 2);
        EXPECT_EQ(seen.takeLast(), QStringLiteral("RB OK"));
        seen.removeFirst(); // the header facts
        EXPECT_EQ(seen, previous) << "as the independent reader sees it";
    }
}

} // namespace
