// SPDX-License-Identifier: MIT
// Figures for the assistant window: one player step, the processor time and the timing
// accuracy of a looping animation, and loading an animation from a resource file. Each
// is printed next to a reference measured in the same run.
#include "controls/window/animationloader.h"
#include "controls/playback/bitmapsdefs.h"
#include "controls/window/frmassi.h"
#include "controls/window/frmstorage.h"
#include "platform/events.h"
#include "platform/picturebox.h"
#include "platform/timer.h"
#include "storage/storage.h"
#include "storage/streamreaders.h"
#include "tests/controls/window_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

using namespace hbctl;

namespace {

double ProcessCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

frmAssi* Window(int frameW, int frameH, int frames)
{
    frmAssi* w = frmAssi::Instance();
    w->Load();
    w->setAnimatorWidth(frameW * 15);
    w->setAnimatorHeight(frameH * 15);
    w->setAnimatorBitmap(platform::Picture(window_test::CharacterStrip(frames, frameW, frameH)));
    w->Show();
    platform::ProcessEventsFor(50);
    return w;
}

void Close(frmAssi* w)
{
    w->Timer1()->setEnabled(false);
    BitmapsDefs::Instance().Clear();
    w->Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// One tick of the player on a 128 x 128 frame: take the item, paint the frame into the
// picture box, paint the box on the window, move on.
void BM_PlayerStep128(benchmark::State& state)
{
    frmAssi* w = Window(128, 128, 8);
    for (int i = 1; i <= 8; ++i)
        BitmapsDefs::Instance().Add(QString::number(i), 100, false);
    w->setAnimatorLast(1);
    w->Timer1()->setEnabled(true);
    w->Timer1()->setInterval(60000);
    for (auto _ : state) {
        w->PlayerStep();
        w->Picture1()->repaint();
    }
    Close(w);
}
BENCHMARK(BM_PlayerStep128)->Unit(benchmark::kMicrosecond);

// Reference: copying a 128 x 128 frame's pixels once.
void BM_Reference_CopyFrame128(benchmark::State& state)
{
    const QImage strip = window_test::Strip(8, 128, 128);
    QImage frame(128, 128, QImage::Format_RGB32);
    int f = 0;
    for (auto _ : state) {
        for (int y = 0; y < 128; ++y)
            std::memcpy(frame.scanLine(y), strip.constScanLine(y) + f * 128 * 4, 128 * 4);
        f = (f + 1) % 8;
        benchmark::DoNotOptimize(frame.bits());
    }
}
BENCHMARK(BM_Reference_CopyFrame128)->Unit(benchmark::kMicrosecond);

// A course of 100 ms frames loops for 10 s: processor time of the whole process as a
// share of one core, and how far each frame's actual time lies from its course time.
void BM_LoopingAnimation10s(benchmark::State& state)
{
    for (auto _ : state) {
        frmAssi* w = Window(128, 128, 6);
        for (int i = 1; i <= 6; ++i)
            BitmapsDefs::Instance().Add(QString::number(i), 100, false);
        std::vector<qint64> ticks;
        QElapsedTimer clock;
        QObject::connect(w->Timer1(), &platform::Timer::Tick, w, [&] { ticks.push_back(clock.nsecsElapsed()); });
        w->setAnimatorLast(1);
        const double cpu0 = ProcessCpuSeconds();
        clock.start();
        w->Timer1()->setEnabled(true);
        w->Timer1()->setInterval(1);
        platform::ProcessEventsFor(10000);
        const double cpu = ProcessCpuSeconds() - cpu0;
        const double wall = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        Close(w);

        double sum = 0, worst = 0;
        int n = 0;
        for (size_t i = 2; i < ticks.size(); ++i) { // from the second frame on: all 100 ms
            const double dev = std::abs(static_cast<double>(ticks[i] - ticks[i - 1]) / 1e6 - 100.0);
            sum += dev;
            worst = std::max(worst, dev);
            ++n;
        }
        state.counters["cpu_percent_of_core"] = 100.0 * cpu / wall;
        state.counters["frames"] = static_cast<double>(ticks.size());
        state.counters["mean_dev_ms"] = n ? sum / n : 0;
        state.counters["worst_dev_ms"] = worst;
    }
}
BENCHMARK(BM_LoopingAnimation10s)->Iterations(1)->Unit(benchmark::kSecond);

// Reference: the same 10 s with the window shown and no animation, and a plain toolkit
// timer of 100 ms for the interval accuracy.
void BM_Reference_Idle10s(benchmark::State& state)
{
    for (auto _ : state) {
        frmAssi* w = Window(128, 128, 6);
        std::vector<qint64> ticks;
        QElapsedTimer clock;
        QTimer plain;
        plain.setTimerType(Qt::PreciseTimer);
        QObject::connect(&plain, &QTimer::timeout, [&] { ticks.push_back(clock.nsecsElapsed()); });
        const double cpu0 = ProcessCpuSeconds();
        clock.start();
        plain.start(100);
        platform::ProcessEventsFor(10000);
        const double cpu = ProcessCpuSeconds() - cpu0;
        const double wall = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        plain.stop();
        Close(w);
        double sum = 0, worst = 0;
        int n = 0;
        for (size_t i = 1; i < ticks.size(); ++i) {
            const double dev = std::abs(static_cast<double>(ticks[i] - ticks[i - 1]) / 1e6 - 100.0);
            sum += dev;
            worst = std::max(worst, dev);
            ++n;
        }
        state.counters["cpu_percent_of_core"] = 100.0 * cpu / wall;
        state.counters["mean_dev_ms"] = n ? sum / n : 0;
        state.counters["worst_dev_ms"] = worst;
    }
}
BENCHMARK(BM_Reference_Idle10s)->Iterations(1)->Unit(benchmark::kSecond);

// Loading an animation with a 20-frame strip and two sounds from a resource file.
struct ResourceFile {
    QTemporaryDir dir;
    QString path;
    ResourceFile()
    {
        path = dir.filePath("bench.anr");
        window_test::WriteResourceFile(path, window_test::CharacterStrip(20, 128, 128), 128, 128,
                                       {{"Hello", window_test::SquareWave(22050, 8000)},
                                        {"Bye", window_test::SquareWave(11025, 8000)}},
                                       {{"Show", "1,2,3,4,5,*Hello,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,*Bye", "100"}});
    }
};

void BM_LoadAnimation20FramesTwoSounds(benchmark::State& state)
{
    ResourceFile file;
    frmAssi* w = Window(128, 128, 1);
    frmStorage::Instance()->Storage1().Open(file.path);
    for (auto _ : state) {
        if (!LoadAnimation("Show"))
            state.SkipWithError("LoadAnimation failed");
        w->Timer1()->setEnabled(false);
    }
    frmStorage::Existing()->Unload();
    Close(w);
}
BENCHMARK(BM_LoadAnimation20FramesTwoSounds)->Unit(benchmark::kMillisecond);

// Reference: reading the same streams' bytes with the stream readers, nothing decoded.
void BM_Reference_ReadTheSameStreams(benchmark::State& state)
{
    ResourceFile file;
    storage::Storage s;
    s.setFlagReadWrite(0);
    s.Open(file.path);
    for (auto _ : state) {
        benchmark::DoNotOptimize(storage::ReadStreamData(s, "BITMAPS", "Strip"));
        benchmark::DoNotOptimize(storage::ReadStreamData(s, "WAVS", "Hello"));
        benchmark::DoNotOptimize(storage::ReadStreamData(s, "WAVS", "Bye"));
    }
    s.Close();
}
BENCHMARK(BM_Reference_ReadTheSameStreams)->Unit(benchmark::kMillisecond);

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
