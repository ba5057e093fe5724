// SPDX-License-Identifier: MIT
// The floating character: processor time while the demo's Sprout animates without its box,
// next to the same character in its box in the same run; and the time to cut one frame out
// at twice the size (256 x 256, soft edge from the key colour and from an alpha channel),
// next to copying the same pixels.
#include "controls/assistant/helpassistent.h"
#include "controls/character/floatingframe.h"
#include "controls/window/frmassi.h"
#include "platform/events.h"
#include "platform/form.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstring>
#include <ctime>

namespace {

double ProcessCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Sprout playing its repeating walk for three seconds, floating or in its box.
void Animate(benchmark::State& state, bool floating)
{
    for (auto _ : state) {
        platform::Form host;
        host.Show();
        auto* a = new HelpAssistent(&host);
        a->setAssistOpenAnimation(VelmoraHintbox::anNo);
        a->setFloating(floating);
        if (!a->OpenResource(QStringLiteral(HB_DEMO_RESOURCE)) || !a->AssistOpen(&host, 0, 1500) ||
            !a->ShowAnimation(QStringLiteral("MoveRight"))) {
            state.SkipWithError("the demo character did not open");
            return;
        }
        platform::ProcessEventsFor(500);
        const double cpu0 = ProcessCpuSeconds();
        QElapsedTimer clock;
        clock.start();
        platform::ProcessEventsFor(3000);
        const double cpu = ProcessCpuSeconds() - cpu0;
        const double wall = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        state.counters["cpu_percent_of_core"] = 100.0 * cpu / wall;
        state.counters["translucent"] = hbctl::frmAssi::Existing() && hbctl::frmAssi::Existing()->Translucent();
        a->AssistClose();
        a->CloseResource();
    }
}
void BM_FloatingAnimating(benchmark::State& state) { Animate(state, true); }
void BM_Reference_BoxedAnimating(benchmark::State& state) { Animate(state, false); }
BENCHMARK(BM_FloatingAnimating)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_Reference_BoxedAnimating)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// A strip of four 256 x 256 frames: a smooth round body on a key colour (or on transparent).
QImage Strip2x(bool alpha)
{
    QImage img(4 * 256, 256, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    img.fill(alpha ? QColor(Qt::transparent) : QColor(239, 239, 239));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    for (int f = 0; f < 4; ++f) {
        p.setBrush(QColor(40, 160, 150));
        p.drawEllipse(QRectF(f * 256 + 40, 30, 176, 200));
    }
    return img;
}

void CutFrame(benchmark::State& state, bool alpha)
{
    const QImage strip = Strip2x(alpha);
    const QImage drawn = strip.copy(256, 0, 256, 256).convertToFormat(QImage::Format_RGB32);
    const hbctl::floating::StripKey key = hbctl::floating::KeyOf(strip);
    for (auto _ : state)
        benchmark::DoNotOptimize(hbctl::floating::Cutout(drawn, strip, 256, key));
}
void BM_CutFrame2x_KeyColour(benchmark::State& state) { CutFrame(state, false); }
void BM_CutFrame2x_Alpha(benchmark::State& state) { CutFrame(state, true); }
BENCHMARK(BM_CutFrame2x_KeyColour)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CutFrame2x_Alpha)->Unit(benchmark::kMicrosecond);

// Reference: copying the frame's pixels.
void BM_Reference_CopyFrame2x(benchmark::State& state)
{
    const QImage strip = Strip2x(false);
    QImage out(256, 256, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        for (int y = 0; y < 256; ++y)
            std::memcpy(out.scanLine(y), strip.constScanLine(y) + 256 * 4, 256 * 4);
        benchmark::DoNotOptimize(out.constBits());
    }
}
BENCHMARK(BM_Reference_CopyFrame2x)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("SDL_AUDIODRIVER", "dummy");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
