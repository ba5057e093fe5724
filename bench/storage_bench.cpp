// SPDX-License-Identifier: MIT
// Figures for the compound-file storage, each against its reference measured in the same
// run (counters reference_ms and x_reference = ours / reference):
//   - reading every stream of a 200 MB document of 4 MB streams, against one read() of
//     the whole file from the page cache (target: at most 1.5x);
//   - opening a document of 10,000 elements (target: under 5 ms), with the heap it holds
//     while open next to the size of its directory;
//   - saving a 200 MB document, against write() and fsync() of 200 MB (target: at most 2x);
//   - reading every stream of the 200 MB document through the component's text interface,
//     against the codec and against one read() (targets: at most 1.2x and 1.3x);
//   - WriteData of 1 GiB in 1 MiB pieces, then Save, against write() and fsync() of the
//     same bytes (target: at most 1.3x), with the peak memory above the start (at most
//     64 MB);
//   - 100,000 siblings created in descending name order against ascending (at most 1.5x);
//   - direct mode: 50 one-byte streams written beside a 20 MB stream (at most 50 ms), with
//     flushes grouped and with one per change, next to one flush of a page.
// Scratch files live in a folder under /tmp that is removed at the end.
#include "storage/cfb/document.h"
#include "storage/cfb/flusher.h"
#include "storage/storage.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <time.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kStreams = 50;
constexpr qsizetype kStreamBytes = 4 * 1024 * 1024;

QTemporaryDir& Scratch()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/hbbench-XXXXXX"));
    return dir;
}

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// 50 streams of 4 MB in two storages, written once.
const QString& BigDocument()
{
    static const QString path = [] {
        const QString p = Scratch().filePath(QStringLiteral("big.anr"));
        storage::Storage s;
        s.Open(p);
        s.MkDir(QStringLiteral("WAVS"));
        s.MkDir(QStringLiteral("BITMAPS"));
        for (int i = 0; i < kStreams; ++i) {
            const QString data(kStreamBytes, QChar(u'a' + i % 26));
            s.OpenStream(1, QStringLiteral("%1\\s%2").arg(i % 2 ? "WAVS" : "BITMAPS").arg(i));
            s.WriteData(1, data, static_cast<std::int32_t>(data.size()));
            s.CloseStream(1);
        }
        s.Save();
        s.Close();
        return p;
    }();
    return path;
}

// One read() of the whole file into memory.
double ReadWholeFile(const QString& path, std::vector<char>& buffer)
{
    const auto t0 = Clock::now();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    std::size_t total = 0;
    for (ssize_t got; (got = ::read(fd, buffer.data() + total, buffer.size() - total)) > 0;)
        total += static_cast<std::size_t>(got);
    ::close(fd);
    benchmark::DoNotOptimize(buffer.data());
    return Seconds(t0, Clock::now());
}

void Report(benchmark::State& state, double ours, double reference)
{
    state.counters["reference_ms"] = benchmark::Counter(reference * 1000 / static_cast<double>(state.iterations()));
    state.counters["x_reference"] = ours / reference;
}

// Reading every stream's bytes through the codec (what the component's Input reads from).
void BM_ReadEveryStream(benchmark::State& state)
{
    const QString path = BigDocument();
    std::vector<char> whole(static_cast<std::size_t>(QFileInfo(path).size()));
    std::vector<char> buffer(kStreamBytes);
    ReadWholeFile(path, whole); // into the page cache
    double ours = 0, reference = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
        auto doc = cfb::Document::Load(cfb::File::Adopt(fd, path.toStdString()));
        std::uint64_t total = 0;
        for (cfb::NodeId storage : doc->Children(cfb::kRootNode))
            for (cfb::NodeId stream : doc->Children(storage))
                total += doc->Read(stream, 0, buffer.data(), buffer.size());
        benchmark::DoNotOptimize(total);
        doc.reset();
        const double t = Seconds(t0, Clock::now());
        state.SetIterationTime(t);
        ours += t;
        reference += ReadWholeFile(path, whole);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kStreams * kStreamBytes);
    Report(state, ours, reference);
}
BENCHMARK(BM_ReadEveryStream)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// Every stream through the component's text interface, as hbctl reads sounds.
void ReadAllAsText(const QString& path)
{
    storage::Storage s;
    s.setFlagReadWrite(0);
    s.Open(path);
    qsizetype total = 0;
    for (int i = 0; i < kStreams; ++i) {
        s.OpenStream(1, QStringLiteral("%1\\s%2").arg(i % 2 ? "WAVS" : "BITMAPS").arg(i));
        total += s.Input(1, static_cast<std::int32_t>(s.Length(1))).size();
        s.CloseStream(1);
    }
    s.Close();
    benchmark::DoNotOptimize(total);
}

// The same through the component, as hbctl reads sounds: Length, then Input of that many
// bytes, one character per byte.
void BM_ReadEveryStreamAsText(benchmark::State& state)
{
    const QString path = BigDocument();
    std::vector<char> whole(static_cast<std::size_t>(QFileInfo(path).size()));
    ReadWholeFile(path, whole);
    double ours = 0, reference = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        ReadAllAsText(path);
        const double t = Seconds(t0, Clock::now());
        state.SetIterationTime(t);
        ours += t;
        reference += ReadWholeFile(path, whole);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kStreams * kStreamBytes);
    Report(state, ours, reference);
}
BENCHMARK(BM_ReadEveryStreamAsText)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// 100 storages of 99 streams each: 10,000 elements with the storages. `bytes` per stream.
QString ManyElements(int bytes)
{
    const QString p = Scratch().filePath(QStringLiteral("many-%1.anr").arg(bytes));
    if (QFile::exists(p))
        return p;
    storage::Storage s;
    s.Open(p);
    const QString data(bytes, u'x');
    for (int d = 0; d < 100; ++d) {
        s.MkDir(QStringLiteral("Animation%1").arg(d));
        for (int k = 0; k < 99; ++k) {
            s.OpenStream(1, QStringLiteral("Animation%1\\Frame%2").arg(d).arg(k));
            s.WriteData(1, data, bytes);
            s.CloseStream(1);
        }
    }
    s.Save();
    s.Close();
    return p;
}

void BM_Open10000Elements(benchmark::State& state)
{
    const QString path = ManyElements(static_cast<int>(state.range(0)));
    std::vector<char> whole(static_cast<std::size_t>(QFileInfo(path).size()));
    ReadWholeFile(path, whole);
    double ours = 0, reference = 0;
    std::size_t heap = 0;
    for (auto _ : state) {
        const std::size_t before = mallinfo2().uordblks;
        const auto t0 = Clock::now();
        storage::Storage s;
        s.setFlagReadWrite(0);
        s.Open(path);
        const double t = Seconds(t0, Clock::now());
        heap = mallinfo2().uordblks - before;
        s.Close();
        state.SetIterationTime(t);
        ours += t;
        // The reference: reading as many bytes as the directory holds.
        std::vector<char> dir(10000 * 128);
        const auto r0 = Clock::now();
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
        benchmark::DoNotOptimize(::pread(fd, dir.data(), dir.size(), 0));
        ::close(fd);
        reference += Seconds(r0, Clock::now());
    }
    Report(state, ours, reference);
    state.counters["heap_bytes_open"] = static_cast<double>(heap);
    state.counters["directory_bytes"] = 10001.0 * 128; // the elements and the root
    state.counters["file_bytes"] = static_cast<double>(QFileInfo(path).size());
}
// Tiny streams (a 1.6 MB file) and 16 KB streams (a 160 MB file): the cost of opening
// must follow the directory, not the file.
BENCHMARK(BM_Open10000Elements)->Arg(16)->Arg(16384)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);

// Writing and flushing 200 MB with plain write(), as the reference for saving.
double WriteAndSync(const QString& path, const std::vector<char>& data)
{
    const auto t0 = Clock::now();
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (std::size_t at = 0; at < data.size();) {
        const ssize_t put = ::write(fd, data.data() + at, std::min<std::size_t>(data.size() - at, 1 << 20));
        if (put <= 0)
            std::abort();
        at += static_cast<std::size_t>(put);
    }
    ::fsync(fd);
    ::close(fd);
    const double t = Seconds(t0, Clock::now());
    ::unlink(QFile::encodeName(path).constData());
    return t;
}

void BM_Save200MB(benchmark::State& state)
{
    const QString path = Scratch().filePath(QStringLiteral("save.anr"));
    QFile::remove(path);
    QFile::copy(BigDocument(), path);
    const std::vector<char> plain(static_cast<std::size_t>(QFileInfo(path).size()), 'p');
    storage::Storage s;
    s.Open(path);
    double ours = 0, reference = 0;
    int round = 0;
    for (auto _ : state) {
        // A small change, as a resource script makes, then the whole file is rewritten.
        s.OpenStream(1, QStringLiteral("Changed"));
        s.WriteLine(1, QString::number(++round));
        s.CloseStream(1);
        const auto t0 = Clock::now();
        s.Save();
        const double t = Seconds(t0, Clock::now());
        state.SetIterationTime(t);
        ours += t;
        reference += WriteAndSync(Scratch().filePath(QStringLiteral("plain.bin")), plain);
    }
    s.Close();
    QFile::remove(path);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(plain.size()));
    Report(state, ours, reference);
}
BENCHMARK(BM_Save200MB)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

double CpuSeconds()
{
    timespec t {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// The same bytes through the codec, the file opened and locked as the component opens it.
void ReadAllThroughCodec(const QString& path, std::vector<char>& buffer)
{
    auto doc = cfb::Document::Load(
        cfb::File::OpenLocked(QFile::encodeName(path).toStdString(), false, cfb::File::Lock::Shared));
    std::uint64_t total = 0;
    for (cfb::NodeId storage : doc->Children(cfb::kRootNode))
        for (cfb::NodeId stream : doc->Children(storage))
            total += doc->Read(stream, 0, buffer.data(), buffer.size());
    benchmark::DoNotOptimize(total);
}

// Only writing what the text interface hands out: a fresh string per stream, two bytes
// per stream byte, nothing read: what widening adds to the codec can hardly be less.
void WriteCharactersOnly()
{
    for (int i = 0; i < kStreams; ++i) {
        QString text(kStreamBytes, Qt::Uninitialized);
        std::memset(static_cast<void*>(text.data()), 'a' + i % 26, static_cast<std::size_t>(text.size()) * sizeof(QChar));
        benchmark::DoNotOptimize(text.data());
    }
}

// Text interface, codec, one read() of the file and the characters' stores, in the same
// iteration, their order turned each round so that none always runs on the caches another
// left. The page cache is warm for all. Figures are medians: ms of wall time, and ratios
// taken within each iteration, of wall and of process CPU time (on a shared machine,
// waiting for a core adds wall time but no CPU time). Text hands out two bytes per byte
// read, so its ratio to the codec cannot come near 1.
void BM_TextAgainstCodecAndCat(benchmark::State& state)
{
    const QString path = BigDocument();
    std::vector<char> whole(static_cast<std::size_t>(QFileInfo(path).size()));
    std::vector<char> buffer(kStreamBytes);
    ReadWholeFile(path, whole);
    enum { Text, Codec, Cat, Store, Passes };
    std::vector<double> wall[Passes], cpu[Passes], xCodec, xCat, xCodecCpu, xCatCpu, xPlusStore;
    int round = 0;
    for (auto _ : state) {
        double w[Passes] = {}, c[Passes] = {};
        for (int k = 0; k < Passes; ++k) {
            const int pass = (k + round) % Passes;
            const double c0 = CpuSeconds();
            const auto t0 = Clock::now();
            switch (pass) {
            case Text: ReadAllAsText(path); break;
            case Codec: ReadAllThroughCodec(path, buffer); break;
            case Cat: ReadWholeFile(path, whole); break;
            default: WriteCharactersOnly(); break;
            }
            w[pass] = Seconds(t0, Clock::now());
            c[pass] = CpuSeconds() - c0;
        }
        ++round;
        for (int p = 0; p < Passes; ++p) {
            wall[p].push_back(w[p]);
            cpu[p].push_back(c[p]);
        }
        xCodec.push_back(w[Text] / w[Codec]);
        xCat.push_back(w[Text] / w[Cat]);
        xCodecCpu.push_back(c[Text] / c[Codec]);
        xCatCpu.push_back(c[Text] / c[Cat]);
        xPlusStore.push_back((c[Codec] + c[Store]) / c[Codec]);
        state.SetIterationTime(w[Text]);
    }
    state.counters["text_ms"] = Median(wall[Text]) * 1000;
    state.counters["codec_ms"] = Median(wall[Codec]) * 1000;
    state.counters["cat_ms"] = Median(wall[Cat]) * 1000;
    state.counters["store_ms"] = Median(wall[Store]) * 1000;
    state.counters["text_cpu_ms"] = Median(cpu[Text]) * 1000;
    state.counters["codec_cpu_ms"] = Median(cpu[Codec]) * 1000;
    state.counters["cat_cpu_ms"] = Median(cpu[Cat]) * 1000;
    state.counters["store_cpu_ms"] = Median(cpu[Store]) * 1000;
    state.counters["x_codec"] = Median(xCodec);
    state.counters["x_cat"] = Median(xCat);
    state.counters["x_codec_cpu"] = Median(xCodecCpu);
    state.counters["x_cat_cpu"] = Median(xCatCpu);
    // Near the least x_codec_cpu can be: the codec plus only storing the characters.
    state.counters["x_codec_plus_store"] = Median(xPlusStore);
}
BENCHMARK(BM_TextAgainstCodecAndCat)->UseManualTime()->Iterations(31)->Unit(benchmark::kMillisecond);

std::uint64_t StatusKb(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(static_cast<qsizetype>(std::strlen(field))).trimmed().split(' ').first().toULongLong();
    return 0;
}

// 1 GiB through WriteData in 1 MiB pieces, then Save; the peak resident memory above
// what the process held before.
void BM_WriteData1GiBThenSave(benchmark::State& state)
{
    constexpr qsizetype kPiece = 1 << 20;
    constexpr int kPieces = 1024;
    const QString piece(kPiece, u'w');
    const std::vector<char> plain(static_cast<std::size_t>(kPiece) * kPieces, 'w');
    double ours = 0, reference = 0, peakMb = 0;
    for (auto _ : state) {
        const QString path = Scratch().filePath(QStringLiteral("gib.anr"));
        QFile::remove(path);
        {
            QFile clear(QStringLiteral("/proc/self/clear_refs"));
            if (clear.open(QIODevice::WriteOnly))
                clear.write("5"); // resets the peak
        }
        const std::uint64_t base = StatusKb("VmRSS:");
        const auto t0 = Clock::now();
        {
            storage::Storage s;
            s.Open(path);
            s.OpenStream(1, QStringLiteral("big"));
            for (int i = 0; i < kPieces; ++i)
                s.WriteData(1, piece, static_cast<std::int32_t>(kPiece));
            s.CloseStream(1);
            s.Save();
            s.Close();
        }
        const double t = Seconds(t0, Clock::now());
        peakMb = std::max(peakMb, static_cast<double>(StatusKb("VmHWM:") - std::min(base, StatusKb("VmHWM:"))) / 1024);
        QFile::remove(path);
        state.SetIterationTime(t);
        ours += t;
        reference += WriteAndSync(Scratch().filePath(QStringLiteral("plain.bin")), plain);
    }
    Report(state, ours, reference);
    state.counters["peak_mb_above_start"] = peakMb;
}
BENCHMARK(BM_WriteData1GiBThenSave)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

// 100,000 siblings made in descending name order, against ascending.
void BM_SiblingsDescendingAgainstAscending(benchmark::State& state)
{
    constexpr int kCount = 100000;
    auto make = [](bool descending) {
        const QString path = Scratch().filePath(QStringLiteral("siblings.anr"));
        QFile::remove(path);
        storage::Storage s;
        s.Open(path);
        const auto t0 = Clock::now();
        for (int i = 0; i < kCount; ++i)
            s.MkDir(QStringLiteral("E%1").arg(descending ? kCount - i : i, 6, 10, QChar(u'0')));
        const double t = Seconds(t0, Clock::now());
        s.Close();
        QFile::remove(path);
        return t;
    };
    double down = 0, up = 0;
    for (auto _ : state) {
        const double t = make(true);
        state.SetIterationTime(t);
        down += t;
        up += make(false);
    }
    state.counters["x_ascending"] = down / up;
}
BENCHMARK(BM_SiblingsDescendingAgainstAscending)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// One page written and flushed to the disk, in the scratch folder: the disk round trip
// that each durable change costs.
double FlushSeconds()
{
    const QString path = Scratch().filePath(QStringLiteral("flush.bin"));
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return 0;
    const std::vector<char> page(4096, 'f');
    std::vector<double> times;
    for (int i = 0; i < 9; ++i) {
        const auto t0 = Clock::now();
        if (::pwrite(fd, page.data(), page.size(), 0) != static_cast<ssize_t>(page.size()) || ::fdatasync(fd) != 0)
            break;
        times.push_back(Seconds(t0, Clock::now()));
    }
    ::close(fd);
    QFile::remove(path);
    return times.empty() ? 0 : Median(times);
}

// Direct mode: 50 one-byte streams, each a change of its own, beside a 20 MB stream
// (target: at most 50 ms). Argument 0: flushes grouped, as the component runs; 1: every
// change waits for a flush of its own. durable_ms: until Close returns, every change on
// the disk. The reference is one page written and flushed (flush_ms).
void BM_DirectModeSmallChanges(benchmark::State& state)
{
    const QString path = Scratch().filePath(QStringLiteral("direct.anr"));
    cfb::testing::SetFlushEveryChange(state.range(0) == 1);
    double durable = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(path);
        {
            storage::Storage s;
            s.Open(path);
            const QString data(20 << 20, u'd');
            s.OpenStream(1, QStringLiteral("big"));
            s.WriteData(1, data, static_cast<std::int32_t>(data.size()));
            s.CloseStream(1);
            s.Save();
            s.Close();
        }
        storage::Storage s;
        s.setSaveMode(0);
        s.Open(path);
        state.ResumeTiming();
        const auto t0 = Clock::now();
        for (int i = 0; i < 50; ++i) {
            s.OpenStream(1, QStringLiteral("s%1").arg(i));
            s.WriteData(1, QStringLiteral("x"), 1);
            s.CloseStream(1);
        }
        const auto t1 = Clock::now();
        state.SetIterationTime(Seconds(t0, t1));
        state.PauseTiming();
        s.Close();
        durable += Seconds(t0, Clock::now());
        state.ResumeTiming();
    }
    cfb::testing::SetFlushEveryChange(false);
    QFile::remove(path);
    const double flush = FlushSeconds();
    state.counters["durable_ms"] = 1000 * durable / static_cast<double>(state.iterations());
    state.counters["flush_ms"] = 1000 * flush;
}
BENCHMARK(BM_DirectModeSmallChanges)->Arg(0)->Arg(1)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Scratch().remove();
    return 0;
}
