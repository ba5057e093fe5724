// SPDX-License-Identifier: MIT
// Figure for the resource maker: a script that imports 100 bitmaps of 256 x 256 pixels
// and 20 sounds of 100 KB and saves, against copying the same bytes into one file. A
// save flushes the new file and its directory to the disk, which a plain copy does not,
// so there is a second reference that does: the copy, then fsync of file and directory.
#include "resmith/console.h"
#include "resmith/interpreter.h"
#include "resmith/startup.h"
#include "storage/storage.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Keeps the log and never shows or waits: the figure is the interpreter and the storage.
class QuietConsole : public resmith::ConsoleCore {
protected:
    void Present() override {}
    void Display(const QString&, bool) override {}
    void ClearDisplay() override {}
    void ProcessEvents() override {}
    void Block(int) override {}
    void WaitFor(const std::function<bool()>&) override {}
};

struct Fixture {
    QTemporaryDir dir;
    QString script;
    QStringList sources;

    Fixture()
    {
        QString text = QStringLiteral("Silent\nOpenFile out.anr\nMkDir BITMAPS\nMkDir WAVS\n");
        for (int i = 0; i < 100; ++i) {
            QImage img(256, 256, QImage::Format_RGB32);
            for (int y = 0; y < 256; ++y)
                for (int x = 0; x < 256; ++x)
                    img.setPixel(x, y, qRgb((x + i) & 0xFF, (y * 3) & 0xFF, (x ^ y) & 0xFF));
            const QString name = dir.filePath(QStringLiteral("strip%1.bmp").arg(i));
            img.save(name, "BMP");
            sources << name;
            text += QStringLiteral("ImportBitmapFile %1 BITMAPS\\Strip%2\n").arg(name).arg(i);
        }
        for (int i = 0; i < 20; ++i) {
            QByteArray wave("RIFF");
            wave.resize(100 * 1024);
            for (qsizetype b = 4; b < wave.size(); ++b)
                wave[b] = static_cast<char>((b * 31 + i) & 0xFF);
            const QString name = dir.filePath(QStringLiteral("sound%1.wav").arg(i));
            QFile f(name);
            f.open(QIODevice::WriteOnly);
            f.write(wave);
            sources << name;
            text += QStringLiteral("ImportWaveFile %1 WAVS\\Sound%2\n").arg(name).arg(i);
        }
        text += QStringLiteral("SaveFile\nCloseFile\n");
        script = dir.filePath(QStringLiteral("build.rsc"));
        QFile f(script);
        f.open(QIODevice::WriteOnly);
        f.write(text.toUtf8());
        QDir::setCurrent(dir.path());
    }
};

Fixture& Files()
{
    static Fixture fixture;
    return fixture;
}

void BM_ResmithImport100Bitmaps20WavesAndSave(benchmark::State& state)
{
    Fixture& f = Files();
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(f.dir.filePath(QStringLiteral("out.anr")));
        state.ResumeTiming();
        QuietConsole console;
        storage::Storage Storage1;
        resmith::Interpreter interpreter(console, Storage1);
        if (interpreter.Run(f.script) != resmith::ExitRanToEnd) {
            state.SkipWithError(qPrintable(console.Text()));
            break;
        }
    }
    state.counters["file_bytes"] = static_cast<double>(QFile(f.dir.filePath(QStringLiteral("out.anr"))).size());
}
BENCHMARK(BM_ResmithImport100Bitmaps20WavesAndSave)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// References: the same source files read and written one after the other into one file;
// the second one then flushes the file and its directory, as a durable save must.
void CopySameBytes(benchmark::State& state, bool flush)
{
    Fixture& f = Files();
    const QString target = f.dir.filePath(QStringLiteral("copy.bin"));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(target);
        state.ResumeTiming();
        QFile out(target);
        out.open(QIODevice::WriteOnly);
        for (const QString& name : f.sources) {
            QFile in(name);
            in.open(QIODevice::ReadOnly);
            out.write(in.readAll());
        }
        if (flush) {
            out.flush();
            ::fsync(out.handle());
            const int dir = ::open(QFile::encodeName(f.dir.path()).constData(), O_RDONLY | O_DIRECTORY);
            ::fsync(dir);
            ::close(dir);
        }
        out.close();
    }
    state.counters["file_bytes"] = static_cast<double>(QFile(target).size());
}

void BM_Reference_CopySameBytesIntoOneFile(benchmark::State& state) { CopySameBytes(state, false); }
BENCHMARK(BM_Reference_CopySameBytesIntoOneFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Reference_CopySameBytesIntoOneFileAndFsync(benchmark::State& state) { CopySameBytes(state, true); }
BENCHMARK(BM_Reference_CopySameBytesIntoOneFileAndFsync)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Prints the ratios of the figures after the usual table, in wall-clock and in CPU time:
// the flush is time spent waiting for the disk, not working.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration)
                times_[r.run_name.function_name] = {r.GetAdjustedRealTime(), r.GetAdjustedCPUTime()};
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto script = times_.find("BM_ResmithImport100Bitmaps20WavesAndSave");
        if (script == times_.end())
            return;
        const std::pair<const char*, const char*> references[] = {
            {"BM_Reference_CopySameBytesIntoOneFile", "copying the same bytes"},
            {"BM_Reference_CopySameBytesIntoOneFileAndFsync", "copying the same bytes and flushing them"},
        };
        for (const auto& [name, what] : references) {
            const auto ref = times_.find(name);
            if (ref == times_.end() || ref->second.real <= 0 || ref->second.cpu <= 0)
                continue;
            std::printf("Resmith script / %s: %.2fx wall-clock, %.2fx CPU (target at most 3x)\n", what,
                        script->second.real / ref->second.real, script->second.cpu / ref->second.cpu);
        }
    }

private:
    struct Times {
        double real = 0;
        double cpu = 0;
    };
    std::map<std::string, Times> times_;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    resmith::KeepFreedMemory(); // as the program does
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
