// SPDX-License-Identifier: MIT
// Double-resolution strips as the demo character stores them (PNG): the time to read and
// decode Sprout's longest one from its file, next to the same pixels stored as an
// uncompressed bitmap and to its normal strip, and the bytes each takes in the file.
#include "platform/picture.h"
#include "storage/storage.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

QByteArray Stream(const QString& path)
{
    storage::Storage s;
    s.setFlagReadWrite(0);
    s.Open(QStringLiteral(HB_DEMO_RESOURCE));
    QByteArray bytes = s.StreamToBytes(path);
    s.Close();
    return bytes;
}

void Decode(benchmark::State& state, const QByteArray& bytes)
{
    if (bytes.isEmpty()) {
        state.SkipWithError("the demo character has no such strip");
        return;
    }
    QSize size;
    for (auto _ : state) {
        const platform::Picture p = platform::Picture::FromBytes(bytes);
        size = p.Image().size();
        benchmark::DoNotOptimize(p.Image().constBits());
    }
    state.counters["stored_bytes"] = static_cast<double>(bytes.size());
    state.counters["pixels"] = static_cast<double>(size.width()) * size.height();
}

// Hokus has the most frames of Sprout's strips.
void BM_DecodeStrip2x_Png(benchmark::State& state) { Decode(state, Stream(QStringLiteral("BITMAPS2X\\Hokus"))); }
void BM_Reference_DecodeStrip2x_Bmp(benchmark::State& state)
{
    const platform::Picture png = platform::Picture::FromBytes(Stream(QStringLiteral("BITMAPS2X\\Hokus")));
    Decode(state, platform::Picture::EncodeBmp(png.Image()));
}
void BM_Reference_DecodeStrip1x_Bmp(benchmark::State& state) { Decode(state, Stream(QStringLiteral("BITMAPS\\Hokus"))); }
BENCHMARK(BM_DecodeStrip2x_Png)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reference_DecodeStrip2x_Bmp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reference_DecodeStrip1x_Bmp)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The image readers are plugins, found through the application object.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
