// SPDX-License-Identifier: MIT
// Figures for the foundation: recolouring the button template and walking a course.
#include "controls/bubble/bmptrans.h"
#include "shared/textroutines.h"

#include <QApplication>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

// A 101 x 22 picture with five key colours in bands, like the button template.
platform::Picture Template()
{
    // Builds the picture with the five key colours laid out diagonally, (x + y) % 5, so each
    // colour covers 444 or 445 of the 101 x 22 = 2222 pixels.
    QImage img(101, 22, QImage::Format_RGB32);
    const QRgb keys[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFF00FFFFu};
    for (int y = 0; y < 22; ++y)
        for (int x = 0; x < 101; ++x)
            img.setPixel(x, y, keys[(x + y) % 5]);
    return platform::Picture(img);
}

void BM_RecolourTemplateFiveTimes(benchmark::State& state)
{
    hbctl::BMPTrans painter;
    const platform::Picture source = Template();
    // These are the same five colours as the template's bands, in the same order, so every pass
    // finds pixels of its key.
    const platform::Colour keys[] = {platform::Rgb(255, 0, 0), platform::Rgb(0, 255, 0), platform::Rgb(0, 0, 255),
                                     platform::Rgb(255, 255, 0), platform::Rgb(0, 255, 255)};
    for (auto _ : state) {
        // Each iteration starts again from the unchanged template, and each of the five passes
        // takes the previous pass's output. The replacement colours differ only in red: 0, 10, 20,
        // 30 and 40.
        platform::Picture p = source;
        for (int i = 0; i < 5; ++i)
            p = painter.CreateTransparentBitmap(p, keys[i], platform::Rgb(10 * i, 20, 30));
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_RecolourTemplateFiveTimes)->Unit(benchmark::kMicrosecond);

// Reference: copying the same five pictures' bytes.
void BM_Reference_CopyFiveTemplates(benchmark::State& state)
{
    const QImage img = Template().Image();
    // The target is allocated once, outside the timed loop, so only the copying is measured.
    QImage out(img.size(), img.format());
    for (auto _ : state) {
        for (int i = 0; i < 5; ++i)
            std::memcpy(out.bits(), img.constBits(), static_cast<size_t>(img.sizeInBytes()));
        benchmark::DoNotOptimize(out.bits());
    }
}
BENCHMARK(BM_Reference_CopyFiveTemplates)->Unit(benchmark::kMicrosecond);

// One raster operation over the template's size, for scale.
void BM_OneBlit(benchmark::State& state)
{
    platform::Dc a = platform::Dc::Compatible(101, 22);
    platform::Dc b = platform::Dc::Compatible(101, 22);
    for (auto _ : state) {
        // Both surfaces are 101 x 22, so this one call covers the template's whole area.
        platform::BitBlt(a, 0, 0, 101, 22, b, 0, 0, platform::Rop::SrcAnd);
        benchmark::DoNotOptimize(a.Image().constBits());
    }
}
BENCHMARK(BM_OneBlit)->Unit(benchmark::kMicrosecond);

// Items have the form "n;100" with n cycling through 1 to 20, joined by commas; for example, 3
// items give "1;100,2;100,3;100".
QString Course(int items)
{
    QStringList parts;
    for (int i = 0; i < items; ++i)
        parts << QStringLiteral("%1;%2").arg(i % 20 + 1).arg(100);
    return parts.join(QLatin1Char(','));
}

// Every field of a course, in order, as the course reader walks it.
void BM_FieldOfWalk(benchmark::State& state)
{
    const int items = static_cast<int>(state.range(0));
    const QString course = Course(items);
    for (auto _ : state) {
        qsizetype total = 0;
        // The loop asks for indices 1 through items. Summing the sizes keeps every result in use.
        for (int i = 1; i <= items; ++i)
            total += shared::FieldOf(course, QStringLiteral(","), i).size();
        benchmark::DoNotOptimize(total);
    }
    // Complexity() fits the measured time against this N, so the report shows how a walk by index
    // grows compared with a single split.
    state.SetComplexityN(items);
}
BENCHMARK(BM_FieldOfWalk)->Arg(1000)->Arg(10000)->Arg(100000)->Complexity()->Unit(benchmark::kMillisecond);

// Reference: one split of the same course.
void BM_Reference_SplitOnce(benchmark::State& state)
{
    const QString course = Course(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(course.split(QLatin1Char(',')));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Reference_SplitOnce)->Arg(1000)->Arg(10000)->Arg(100000)->Complexity()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Set unconditionally, so it replaces any platform chosen in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
