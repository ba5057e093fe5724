// Figure for the resource maker: a script that imports 100 bitmaps of 256 x 256 pixels
// and 20 sounds of 100 KB and saves, against copying the same bytes into one file.
#include "resmith/console.h"
#include "resmith/interpreter.h"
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

// Reference: the same source files read and written one after the other into one file.
void BM_Reference_CopySameBytesIntoOneFile(benchmark::State& state)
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
        out.close();
    }
    state.counters["file_bytes"] = static_cast<double>(QFile(target).size());
}
BENCHMARK(BM_Reference_CopySameBytesIntoOneFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Prints the ratio of the two figures after the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration)
                times_[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto script = times_.find("BM_ResmithImport100Bitmaps20WavesAndSave/min_time:2.000");
        const auto copy = times_.find("BM_Reference_CopySameBytesIntoOneFile/min_time:2.000");
        if (script != times_.end() && copy != times_.end() && copy->second > 0)
            std::printf("Resmith script / copying the same bytes: %.2fx (target at most 3x)\n",
                        script->second / copy->second);
    }

private:
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
