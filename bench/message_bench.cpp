// SPDX-License-Identifier: MIT
// Long messages: wrapping 2,000 to 100,000 characters of ideographs and of "word ", and the
// time until a message of that length is on the screen (target: under 100 ms for 100,000).
// References measured in the same run: one measurement of the whole text in the bubble's
// font (what any layout of it must at least do), and the wrap that measured the whole rest
// at every line end (only the shorter texts; it takes seconds beyond).
#include "controls/assistant/helpassistent.h"
#include "controls/assistant/messagewrap.h"
#include "controls/bubble/frmbubble.h"
#include "controls/bubble/helpbutton.h"
#include "platform/events.h"
#include "platform/form.h"
#include "platform/screen.h"
#include "tests/support/wrapreference.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

enum Text { kIdeographs, kWords };

QString MakeText(int kind, int length)
{
    if (kind == kWords)
        return QStringLiteral("word ").repeated(length / 5);
    // A writer's stock of characters: a few thousand distinct ones.
    QString text(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i)
        text[i] = QChar(0x4E00 + (i * 7919) % 3000);
    return text;
}

// The limits a message gets on this screen, in the built-in bubble's fonts.
hbctl::WrapLimits BubbleLimits()
{
    hbctl::frmBubble* form = hbctl::frmBubble::Instance();
    hbctl::WrapLimits limits;
    limits.measured = form->font();
    limits.shown = QApplication::font();
    limits.twipsPerPixel = platform::Screen::TwipsPerPixelX();
    limits.limitTwips = platform::Screen::Width() / 3.0;
    limits.widestTwips = platform::Screen::WorkAreaPx().width() * static_cast<double>(limits.twipsPerPixel) - 1000;
    form->Unload();
    return limits;
}

double ThreadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

void SetLabel(benchmark::State& state)
{
    state.SetLabel(state.range(0) == kWords ? "\"word \"" : "ideographs");
    state.counters["chars"] = static_cast<double>(state.range(1));
}

void BM_Wrap(benchmark::State& state)
{
    const QString text = MakeText(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const hbctl::WrapLimits limits = BubbleLimits();
    for (auto _ : state)
        benchmark::DoNotOptimize(hbctl::WrapMessage(text, limits));
    SetLabel(state);
}

// The same when only the first 40 lines are shown, as in a bubble on this screen.
void BM_WrapFirstLines(benchmark::State& state)
{
    const QString text = MakeText(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const hbctl::WrapLimits limits = BubbleLimits();
    for (auto _ : state)
        benchmark::DoNotOptimize(hbctl::KeepLines(hbctl::WrapMessage(text, limits, 40), 40));
    SetLabel(state);
}

// Reference: one measurement of the whole text.
void BM_Reference_MeasureOnce(benchmark::State& state)
{
    const QString text = MakeText(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const QFontMetrics metrics(BubbleLimits().measured);
    for (auto _ : state)
        benchmark::DoNotOptimize(metrics.horizontalAdvance(text));
    SetLabel(state);
}

// Reference: the wrap that measures the whole rest at every line end.
void BM_Reference_RemeasuringWrap(benchmark::State& state)
{
    const QString text = MakeText(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const hbctl::WrapLimits limits = BubbleLimits();
    for (auto _ : state)
        benchmark::DoNotOptimize(wrap_reference::Wrap(text, limits));
    SetLabel(state);
}

// From AssistMessage to the bubble on the screen, the assistant open already and without
// the zoom; the first button answers as soon as the bubble shows.
void BM_MessageAppears(benchmark::State& state)
{
    const QString text = MakeText(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    platform::Form host;
    host.Show();
    HelpAssistent a(&host);
    a.setBubbleAnimation(false);
    a.AssistOpen(&host, 1500, 1500);
    platform::ProcessEventsFor(100);
    double cpuTotal = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        double shownMs = -1;
        double cpuStart = 0;
        double cpuMs = 0;
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            hbctl::frmBubble* b = hbctl::frmBubble::Existing();
            if (!b || !b->isVisible())
                return;
            if (shownMs < 0) {
                shownMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
                cpuMs = ThreadCpuMs() - cpuStart;
            }
            if (host.isEnabled())
                return; // the call waits for the answer only from here on
            watch.stop();
            emit b->Button(0)->Click();
        });
        watch.start();
        clock.start();
        cpuStart = ThreadCpuMs();
        a.AssistMessage(&host, text, true);
        state.SetIterationTime(shownMs / 1000.0);
        cpuTotal += cpuMs;
        // The answered bubble goes with the next pass of the loop; the next message must
        // not take it for its own.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (hbctl::frmBubble::Existing())
            state.SkipWithError("the answered bubble is still there");
        if (shownMs < 0)
            state.SkipWithError("the bubble did not show");
    }
    a.AssistClose();
    // Processor time of the program's thread until the bubble showed: the wall time on a
    // busy machine says more about the other programs.
    state.counters["cpu_ms_until_shown"] = cpuTotal / static_cast<double>(state.iterations());
    SetLabel(state);
}

void Sizes(benchmark::internal::Benchmark* b)
{
    for (int kind : {kIdeographs, kWords})
        for (int length : {2000, 8000, 16000, 100000})
            b->Args({kind, length});
}

void ShortSizes(benchmark::internal::Benchmark* b)
{
    for (int kind : {kIdeographs, kWords})
        for (int length : {2000, 8000})
            b->Args({kind, length});
}

BENCHMARK(BM_Wrap)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WrapFirstLines)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reference_MeasureOnce)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reference_RemeasuringWrap)->Apply(ShortSizes)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MessageAppears)->Apply(Sizes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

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
