// SPDX-License-Identifier: MIT
// The assistant's life: processor time while it glides across the screen, how evenly the
// glide's frames come at the screen's refresh rate, and processor time while it idles
// between two idle animations. Reference, measured in the same run: a bare toolkit event
// loop with the same windows on the screen. And the time StopAll takes per queued request,
// next to raising the same reports directly.
#include "controls/character/glide.h"
#include "controls/assistant/helpassistent.h"
#include "controls/window/frmassi.h"
#include "platform/events.h"
#include "platform/form.h"
#include "platform/geometry.h"
#include "platform/screen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QScreen>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <vector>

namespace {

double ProcessCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

void Report(benchmark::State& state, double cpu, double wall)
{
    state.counters["cpu_percent_of_core"] = 100.0 * cpu / wall;
    state.counters["cpu_ms"] = cpu * 1000.0;
    state.counters["wall_s"] = wall;
}

// A host form and an open assistant with the demo character.
struct Stage {
    platform::Form host;
    HelpAssistent* a = nullptr;
    bool ok = false;
    Stage()
    {
        host.Show();
        a = new HelpAssistent(&host);
        a->setAssistOpenAnimation(VelmoraHintbox::anNo);
        ok = a->OpenResource(QStringLiteral(HB_DEMO_RESOURCE)) && a->AssistOpen(&host, 0, 1500);
        platform::ProcessEventsFor(300);
    }
    ~Stage()
    {
        a->StopAll();
        a->AssistClose();
        a->CloseResource();
    }
};

// Records when the assistant window lands at each new place.
class MoveClock : public QObject {
public:
    explicit MoveClock(QObject* window) { window->installEventFilter(this); }
    std::vector<double> atMs;
    QElapsedTimer clock;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Move)
            atMs.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        return false;
    }
};

// Glides from the left edge to the right one at 200 pixels per second, walking.
void BM_GlideAcrossTheScreen(benchmark::State& state)
{
    for (auto _ : state) {
        Stage stage;
        hbctl::frmAssi* w = hbctl::frmAssi::Existing();
        if (!stage.ok || !w) {
            state.SkipWithError("the demo character did not open");
            return;
        }
        MoveClock moves(w);
        const double hz = hbctl::Glide::UsableRefresh(w->screen() ? w->screen()->refreshRate() : 0);
        bool done = false;
        QObject::connect(stage.a, &HelpAssistent::RequestComplete, [&] { done = true; });
        stage.a->MoveTo(platform::Screen::Width(), 1500, 200);
        const double cpu0 = ProcessCpuSeconds();
        QElapsedTimer clock;
        clock.start();
        moves.clock.start();
        platform::WaitUntil([&] { return done; });
        const double cpu = ProcessCpuSeconds() - cpu0;
        const double wall = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        Report(state, cpu, wall);

        // Frame pacing: each interval against the refresh period; the last, shorter step
        // that lands on the target exactly is left out.
        const double period = 1000.0 / hz;
        double sum = 0, worst = 0;
        int n = 0;
        for (size_t i = 1; i + 1 < moves.atMs.size(); ++i) {
            const double err = std::abs(moves.atMs[i] - moves.atMs[i - 1] - period);
            sum += err;
            worst = std::max(worst, err);
            ++n;
        }
        state.counters["refresh_hz"] = hz;
        state.counters["frames"] = n + 1;
        state.counters["pacing_mean_error_ms"] = n ? sum / n : 0;
        state.counters["pacing_worst_error_ms"] = worst;
    }
}
BENCHMARK(BM_GlideAcrossTheScreen)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Idling with IdleSeconds 4: from shortly after the end of the first idle animation to the
// start of the next one, a pause of 2 to 6 s in which nothing is planned but that start. The
// window closes when the next animation begins, so its loading (reading and decoding the
// strip) is inside the figure; the pause itself wakes the program once.
void BM_IdleBetweenAnimations(benchmark::State& state)
{
    for (auto _ : state) {
        Stage stage;
        if (!stage.ok) {
            state.SkipWithError("the demo character did not open");
            return;
        }
        int begins = 0, ends = 0;
        QObject::connect(stage.a, &HelpAssistent::AnimationBegin, [&] { ++begins; });
        QObject::connect(stage.a, &HelpAssistent::AnimationEnd, [&] { ++ends; });
        stage.a->setIdleSeconds(4);
        platform::WaitUntil([&] { return stage.a->Idling() && ends >= 1; });
        // The last frame's painting settles first; what is left is the pause itself.
        platform::ProcessEventsFor(300);
        const int before = begins;
        const double cpu0 = ProcessCpuSeconds();
        QElapsedTimer clock;
        clock.start();
        platform::WaitUntil([&] { return begins > before; });
        const double cpu = ProcessCpuSeconds() - cpu0;
        const double wall = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        Report(state, cpu, wall);
    }
}
BENCHMARK(BM_IdleBetweenAnimations)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Reference: the toolkit's own event loop idling for 4 s with the same windows shown.
void BM_Reference_EventLoopIdle4s(benchmark::State& state)
{
    for (auto _ : state) {
        Stage stage;
        QEventLoop loop;
        const double cpu0 = ProcessCpuSeconds();
        QElapsedTimer clock;
        clock.start();
        QTimer::singleShot(4000, &loop, &QEventLoop::quit);
        loop.exec();
        Report(state, ProcessCpuSeconds() - cpu0, static_cast<double>(clock.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_Reference_EventLoopIdle4s)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// StopAll with `range(0)` requests queued behind a running one: every one is reported as
// cancelled. The time per request should not grow with their number.
void BM_StopAllQueued(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        platform::Form host;
        auto* a = new HelpAssistent(&host);
        int reports = 0;
        QObject::connect(a, &HelpAssistent::RequestComplete, [&reports] { ++reports; });
        bool started = false;
        QObject::connect(a, &HelpAssistent::RequestStart, [&started] { started = true; });
        for (int i = 0; i <= n; ++i)
            a->Wait(60);
        platform::WaitUntil([&] { return started; });
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        a->StopAll();
        seconds += static_cast<double>(clock.nsecsElapsed()) / 1e9;
        state.PauseTiming();
        if (reports != n + 1)
            state.SkipWithError("not every request was reported");
        delete a;
        state.ResumeTiming();
    }
    state.counters["requests"] = n;
    state.counters["ns_per_request"] = seconds * 1e9 / static_cast<double>(state.iterations()) / (n + 1);
}
BENCHMARK(BM_StopAllQueued)->Arg(10000)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

// Reference: the same number of reports of the same event to the same receiver, raised
// directly (what StopAll cannot do with less).
void BM_Reference_ReportsOfTheSameEvent(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    platform::Form host;
    auto* a = new HelpAssistent(&host);
    int reports = 0;
    QObject::connect(a, &HelpAssistent::RequestComplete, [&reports] { ++reports; });
    double seconds = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i <= n; ++i)
            emit a->RequestComplete(i + 1, VelmoraHintbox::rsCancelled, QString());
        seconds += static_cast<double>(clock.nsecsElapsed()) / 1e9;
    }
    delete a;
    state.counters["requests"] = n;
    state.counters["ns_per_request"] = seconds * 1e9 / static_cast<double>(state.iterations()) / (n + 1);
}
BENCHMARK(BM_Reference_ReportsOfTheSameEvent)->Arg(10000)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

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
