// SPDX-License-Identifier: MIT
// Several characters at once: processor time of three characters with windows of their own,
// animating and idling together for about ten seconds (target: under 1.5 % of a core for
// all three), next to a bare event loop with three plain windows on the screen; and the
// resident memory each added character costs once it shows a frame (target: under 8 MB),
// apart from what the process pays once for the first of them (the toolkit's first window,
// fonts, styles, the sound device, the library's code): that is measured as what stays
// after a character has come and gone, next to the cost of the host's plain window.
#include "controls/assistant/helpassistent.h"
#include "platform/events.h"
#include "platform/form.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>

#include <ctime>
#include <malloc.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

constexpr double kTargetCpuPercent = 1.5;
constexpr double kTargetMbPerCharacter = 8;
constexpr int kMeasureMs = 10000;

double ProcessCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Live memory only: what the allocator keeps of freed blocks goes back first.
double ResidentMb()
{
    malloc_trim(0);
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    if (fields.size() < 2)
        return 0;
    return fields[1].toDouble() * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

const QString kFiles[3] = {QStringLiteral(HB_DEMO_RESOURCE), QStringLiteral(HB_COMPANION_RESOURCE),
                           QStringLiteral(HB_DEMO_RESOURCE)};

// Opens a character of its own at a place of its own and plays an animation to its end.
HelpAssistent* OpenCharacter(platform::Form& host, int index)
{
    auto* a = new HelpAssistent(&host);
    a->setOwnWindow(true);
    a->setAssistOpenAnimation(VelmoraHintbox::anNo);
    if (!a->OpenResource(kFiles[index]) || !a->AssistOpen(&host, 1500 + 3000 * index, 1500))
        return nullptr;
    bool done = false;
    QObject::connect(a, &HelpAssistent::RequestComplete, [&done] { done = true; });
    a->Play(QStringLiteral("Hokus"));
    platform::WaitUntil([&] { return done; }, 20000);
    QObject::disconnect(a, &HelpAssistent::RequestComplete, nullptr, nullptr);
    return a;
}

// Lets deleted windows go and settles the event queue.
void Settle(int ms)
{
    platform::ProcessEventsFor(ms);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_ThreeCharactersAnimateAndIdle(benchmark::State& state)
{
    for (auto _ : state) {
        const double bare = ResidentMb();
        platform::Form host;
        host.Show();
        Settle(300);
        const double hostMb = ResidentMb() - bare;
        // The process's one-off costs: what a character that came and went leaves behind.
        {
            const double before = ResidentMb();
            HelpAssistent* once = OpenCharacter(host, 1);
            if (!once) {
                state.SkipWithError("a demo character did not open");
                return;
            }
            delete once;
            Settle(300);
            state.counters["startup_once_mb"] = ResidentMb() - before;
        }
        state.counters["reference_host_window_mb"] = hostMb;
        std::vector<HelpAssistent*> characters;
        std::vector<double> addedMb;
        for (int i = 0; i < 3; ++i) {
            Settle(200);
            const double before = ResidentMb();
            HelpAssistent* a = OpenCharacter(host, i);
            if (!a) {
                state.SkipWithError("a demo character did not open");
                return;
            }
            Settle(200);
            addedMb.push_back(ResidentMb() - before);
            characters.push_back(a);
        }
        // One walks on the spot without end, the others idle at their quickest.
        characters[0]->Play(QStringLiteral("MoveLeft"));
        for (size_t i = 1; i < characters.size(); ++i)
            characters[i]->setIdleSeconds(1);
        platform::ProcessEventsFor(1500);
        const double cpu0 = ProcessCpuSeconds();
        QElapsedTimer clock;
        clock.start();
        platform::ProcessEventsFor(kMeasureMs);
        const double cpu = ProcessCpuSeconds() - cpu0;
        const double wall = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        state.counters["cpu_percent_of_core"] = 100.0 * cpu / wall;
        state.counters["target_cpu_percent"] = kTargetCpuPercent;
        state.counters["first_character_mb"] = addedMb[0];
        state.counters["second_character_mb"] = addedMb[1];
        state.counters["third_character_mb"] = addedMb[2];
        state.counters["target_mb_per_character"] = kTargetMbPerCharacter;
        for (HelpAssistent* a : characters)
            delete a;
    }
}
BENCHMARK(BM_ThreeCharactersAnimateAndIdle)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Reference: the toolkit's event loop with three plain windows of the same size shown.
void BM_Reference_EventLoopThreeWindows(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<std::unique_ptr<platform::Form>> forms;
        for (int i = 0; i < 3; ++i) {
            forms.push_back(std::make_unique<platform::Form>());
            forms.back()->Move(1500 + 3000 * i, 1500, 2400, 2400);
            forms.back()->Show();
        }
        platform::ProcessEventsFor(1500);
        const double cpu0 = ProcessCpuSeconds();
        QElapsedTimer clock;
        clock.start();
        platform::ProcessEventsFor(kMeasureMs);
        const double cpu = ProcessCpuSeconds() - cpu0;
        const double wall = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        state.counters["cpu_percent_of_core"] = 100.0 * cpu / wall;
    }
}
BENCHMARK(BM_Reference_EventLoopThreeWindows)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("SDL_AUDIODRIVER", "dummy");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
