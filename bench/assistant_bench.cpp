// SPDX-License-Identifier: MIT
// Processor time while the assistant waits for the answer to a modal message: the wait
// must sleep until the next event, not spin. Reference, measured in the same run: a bare
// toolkit event loop that waits just as long with the same windows on the screen.
#include "controls/assistant/helpassistent.h"
#include "controls/bubble/frmbubble.h"
#include "controls/bubble/helpbutton.h"
#include "controls/window/frmassi.h"
#include "platform/events.h"
#include "platform/form.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

constexpr int kWaitMs = 10000;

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

// A modal message, answered by its first button after 10 s.
void BM_ModalMessageWait10s(benchmark::State& state)
{
    for (auto _ : state) {
        platform::Form host;
        host.Show();
        HelpAssistent a(&host);
        a.setBubbleAnimation(false);
        a.setBubbleButtons(VelmoraHintbox::meTree);
        double cpu0 = 0;
        QElapsedTimer clock;
        // The clock starts once the bubble is up and the control waits.
        QTimer up;
        up.setInterval(5);
        QObject::connect(&up, &QTimer::timeout, [&] {
            hbctl::frmBubble* b = hbctl::frmBubble::Existing();
            if (!b || !b->isVisible() || host.isEnabled())
                return;
            up.stop();
            cpu0 = ProcessCpuSeconds();
            clock.start();
            QTimer::singleShot(kWaitMs, [] {
                if (hbctl::frmBubble* bubble = hbctl::frmBubble::Existing())
                    emit bubble->Button(0)->Click();
            });
        });
        up.start();
        const short answer = a.AssistMessage(&host, QStringLiteral("Waiting for the user to make up their mind."));
        const double cpu = ProcessCpuSeconds() - cpu0;
        const double wall = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        if (answer != 1)
            state.SkipWithError("the message did not answer 1");
        Report(state, cpu, wall);
    }
}
BENCHMARK(BM_ModalMessageWait10s)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Reference: the toolkit's own event loop idling as long, with a host form and the
// assistant window shown.
void BM_Reference_EventLoopIdle10s(benchmark::State& state)
{
    for (auto _ : state) {
        platform::Form host;
        host.Show();
        HelpAssistent a(&host);
        a.AssistOpen(&host, 1500, 1500);
        platform::ProcessEventsFor(200);
        QEventLoop loop;
        const double cpu0 = ProcessCpuSeconds();
        QElapsedTimer clock;
        clock.start();
        QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit);
        loop.exec();
        const double cpu = ProcessCpuSeconds() - cpu0;
        const double wall = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        a.AssistClose();
        Report(state, cpu, wall);
    }
}
BENCHMARK(BM_Reference_EventLoopIdle10s)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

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
