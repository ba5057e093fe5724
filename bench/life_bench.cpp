// SPDX-License-Identifier: MIT
// The assistant's life: processor time while it glides across the screen, how evenly the
// glide's frames come at the screen's refresh rate, and processor time while it idles
// between two idle animations. Reference, measured in the same run: a bare toolkit event
// loop with the same windows on the screen.
#include "controls/assistant/glide.h"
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
