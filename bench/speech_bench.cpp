// SPDX-License-Identifier: MIT
// Figures for speech: from Speak to the first sample the audio device takes for a 30-word
// sentence, the processor time while speaking, and how far a mouth change lies from the
// audio position of its phoneme. Each is printed next to a reference from the same run.
#include "platform/events.h"
#include "platform/sound.h"
#include "speech/speaker.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>

using namespace speech;

namespace {

const QString kThirtyWords = QStringLiteral(
    "Good morning! Today we will look at the new report together, check the numbers for the last "
    "quarter, and then decide which of the three plans we want to follow next week.");

double ProcessCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

qint64 NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

Utterance Sentence(const QString& text = kThirtyWords)
{
    Utterance u;
    u.number = Speaker::NextNumber();
    u.text = text;
    u.settings.voice = QStringLiteral("en");
    return u;
}

bool SpeakToEnd(const Utterance& u)
{
    bool ended = false;
    auto link = QObject::connect(&Speaker::Instance(), &Speaker::Ended, [&](int n) { ended = ended || n == u.number; });
    Speaker::Instance().Say(u);
    platform::WaitUntil([&] { return ended; }, 60000);
    QObject::disconnect(link);
    return ended;
}

// Speak -> the device takes the first sample of the sentence. The engine is started before
// (once per process); the cold start is its own counter.
void BM_SpeakToFirstSample30Words(benchmark::State& state)
{
    const qint64 c0 = NowNs();
    Engine::Instance().Start();
    const double coldStartMs = (NowNs() - c0) / 1e6;
    double worst = 0, sum = 0;
    int n = 0;
    for (auto _ : state) {
        const qint64 t0 = NowNs();
        Speaker::Instance().Say(Sentence());
        platform::WaitUntil([] { return platform::SoundStream::FirstSampleTakenNs() != 0; }, 5000);
        const double ms = (platform::SoundStream::FirstSampleTakenNs() - t0) / 1e6;
        Speaker::Instance().Stop();
        platform::ProcessEventsFor(30);
        sum += ms;
        worst = std::max(worst, ms);
        ++n;
    }
    state.counters["first_sample_ms_mean"] = n ? sum / n : 0;
    state.counters["first_sample_ms_worst"] = worst;
    state.counters["engine_start_ms"] = coldStartMs;
    state.counters["on_device"] = platform::SoundStream::OnDevice() ? 1 : 0;
}
BENCHMARK(BM_SpeakToFirstSample30Words)->Iterations(10)->Unit(benchmark::kMillisecond);

// Reference: synthesising the whole sentence before playing anything.
void BM_Reference_SynthesiseWhole30Words(benchmark::State& state)
{
    Engine::Instance().Start();
    VoiceSettings voice;
    voice.voice = QStringLiteral("en");
    for (auto _ : state) {
        int samples = 0;
        Engine::Instance().Synthesize(kThirtyWords, voice, [&](const qint16*, int count, const std::vector<EngineEvent>&) {
            samples += count;
            return true;
        });
        benchmark::DoNotOptimize(samples);
        state.counters["audio_s"] = samples / static_cast<double>(Engine::Instance().SampleRate());
    }
}
BENCHMARK(BM_Reference_SynthesiseWhole30Words)->Iterations(5)->Unit(benchmark::kMillisecond);

// Processor time of the whole process while the sentence is said, and the lip-sync offset:
// at each mouth change, the played position minus the audio position of its phoneme.
void BM_Speaking30Words(benchmark::State& state)
{
    Engine::Instance().Start();
    for (auto _ : state) {
        std::vector<double> offsets;
        auto link = QObject::connect(&Speaker::Instance(), &Speaker::MouthChanged, [&] {
            if (Speaker::Instance().IsSpeaking())
                offsets.push_back(platform::SoundStream::PlayedMs() - Speaker::Instance().MouthEventMs());
        });
        QElapsedTimer wall;
        const double cpu0 = ProcessCpuSeconds();
        wall.start();
        SpeakToEnd(Sentence());
        const double cpu = ProcessCpuSeconds() - cpu0;
        const double seconds = wall.nsecsElapsed() / 1e9;
        QObject::disconnect(link);
        double sum = 0, worst = 0;
        for (double o : offsets) {
            sum += std::abs(o);
            worst = std::max(worst, std::abs(o));
        }
        state.counters["cpu_percent_of_core"] = 100.0 * cpu / seconds;
        state.counters["spoken_s"] = seconds;
        state.counters["mouth_changes"] = static_cast<double>(offsets.size());
        state.counters["lipsync_mean_ms"] = offsets.empty() ? 0 : sum / offsets.size();
        state.counters["lipsync_worst_ms"] = worst;
    }
}
BENCHMARK(BM_Speaking30Words)->Iterations(1)->Unit(benchmark::kSecond);

// Reference: the same process idle for as long, its event loop running.
void BM_Reference_Idle10s(benchmark::State& state)
{
    for (auto _ : state) {
        QElapsedTimer wall;
        const double cpu0 = ProcessCpuSeconds();
        wall.start();
        platform::ProcessEventsFor(10000);
        state.counters["cpu_percent_of_core"] = 100.0 * (ProcessCpuSeconds() - cpu0) / (wall.nsecsElapsed() / 1e9);
    }
}
BENCHMARK(BM_Reference_Idle10s)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A real device's timing without a sound card: the dummy driver takes samples in time.
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER"))
        qputenv("SDL_AUDIODRIVER", "dummy");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
