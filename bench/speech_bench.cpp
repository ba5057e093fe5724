// SPDX-License-Identifier: MIT
// Figures for speech: from Speak to the first sample the audio device takes for a 30-word
// sentence, the start of the speech helper, the processor time while speaking (ours and the
// helper's), how far a mouth change lies from the audio position of its phoneme, and what a
// megabyte of text costs in memory and in event-loop stalls. Each is printed next to a
// reference from the same run.
#include "platform/events.h"
#include "platform/sound.h"
#include "speech/helperprocess.h"
#include "speech/speaker.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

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

// Resident memory of a process in MB (/proc/PID/statm), 0 when it cannot be read.
double ResidentMb(long pid = 0)
{
    QFile f(pid ? QStringLiteral("/proc/%1/statm").arg(pid) : QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// Processor seconds a process has used (/proc/PID/stat: user and system time).
double CpuSecondsOf(long pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = f.readAll();
    // The fields after the program's name, which is in parentheses and may hold blanks.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? (fields[11].toDouble() + fields[12].toDouble()) / static_cast<double>(sysconf(_SC_CLK_TCK)) : 0;
}

// Runs the event loop for `ms` and gives the longest time the loop did not come round
// (a timer due every 5 ms measures it).
double LongestStallMs(int ms)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    double longest = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, (now - last) / 1e6);
        last = now;
    });
    probe.start(5);
    platform::ProcessEventsFor(ms);
    return longest;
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

// The speech helper's start: spawning it until its greeting (eSpeak NG's data loaded, its
// voices listed). Reference: spawning /bin/true and collecting it.
void BM_HelperStart(benchmark::State& state)
{
    double sum = 0, worst = 0, reference = 0;
    int n = 0;
    for (auto _ : state) {
        HelperProcess helper;
        HelperProcess::Greeting greeting;
        QString problem;
        const qint64 t0 = NowNs();
        if (!helper.Start(greeting, problem, 10000)) {
            state.SkipWithError(problem.toStdString().c_str());
            return;
        }
        const double ms = (NowNs() - t0) / 1e6;
        helper.Kill();
        sum += ms;
        worst = std::max(worst, ms);
        ++n;

        const qint64 r0 = NowNs();
        pid_t pid = 0;
        char* argv[] = {const_cast<char*>("/bin/true"), nullptr};
        if (posix_spawn(&pid, "/bin/true", nullptr, nullptr, argv, environ) == 0)
            waitpid(pid, nullptr, 0);
        reference += (NowNs() - r0) / 1e6;
    }
    state.counters["helper_start_ms_mean"] = n ? sum / n : 0;
    state.counters["helper_start_ms_worst"] = worst;
    state.counters["ref_spawn_true_ms"] = n ? reference / n : 0;
}
BENCHMARK(BM_HelperStart)->Iterations(10)->Unit(benchmark::kMillisecond);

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
        const long helper = Engine::Instance().HelperPid();
        const double cpu0 = ProcessCpuSeconds();
        const double helperCpu0 = CpuSecondsOf(helper);
        wall.start();
        SpeakToEnd(Sentence());
        const double cpu = ProcessCpuSeconds() - cpu0;
        const double helperCpu = CpuSecondsOf(helper) - helperCpu0;
        const double seconds = wall.nsecsElapsed() / 1e9;
        QObject::disconnect(link);
        double sum = 0, worst = 0;
        for (double o : offsets) {
            sum += std::abs(o);
            worst = std::max(worst, std::abs(o));
        }
        state.counters["cpu_percent_of_core"] = 100.0 * cpu / seconds;
        state.counters["helper_cpu_percent_of_core"] = 100.0 * helperCpu / seconds;
        state.counters["spoken_s"] = seconds;
        state.counters["mouth_changes"] = static_cast<double>(offsets.size());
        state.counters["lipsync_mean_ms"] = offsets.empty() ? 0 : sum / offsets.size();
        state.counters["lipsync_worst_ms"] = worst;
    }
}
BENCHMARK(BM_Speaking30Words)->Iterations(1)->Unit(benchmark::kSecond);

// A megabyte of text: hours of speech. Memory of our process and of the helper after ten
// seconds of it and after StopSpeaking, and the longest stall of the event loop meanwhile.
// Reference: the same for the 30-word sentence, said to its end.
void BM_Speaking1MBText(benchmark::State& state)
{
    Engine::Instance().Start();
    // The speaker, its worker and the sound device exist before the count begins.
    SpeakToEnd(Sentence(QStringLiteral("Ready.")));
    for (auto _ : state) {
        const double before = ResidentMb();
        const QString sentence = QStringLiteral("The quick brown fox jumps over the lazy dog. ");
        QString text = sentence.repeated((1 << 20) / sentence.size());
        const double textMb = text.size() * 2 / (1024.0 * 1024.0);
        Speaker::Instance().Say(Sentence(text));
        text.clear();
        const double stall = LongestStallMs(10000);
        const double speaking = ResidentMb() - before;
        const double helperSpeaking = ResidentMb(Engine::Instance().HelperPid());
        Speaker::Instance().Stop();
        platform::ProcessEventsFor(500);
        const double stopped = ResidentMb() - before;

        const double refBefore = ResidentMb();
        bool ended = false;
        const Utterance u = Sentence();
        auto link = QObject::connect(&Speaker::Instance(), &Speaker::Ended, [&](int n) { ended = ended || n == u.number; });
        Speaker::Instance().Say(u);
        double refStall = 0;
        while (!ended)
            refStall = std::max(refStall, LongestStallMs(500));
        QObject::disconnect(link);
        state.counters["rss_growth_speaking_mb"] = speaking;
        state.counters["rss_growth_after_stop_mb"] = stopped;
        state.counters["helper_rss_mb"] = helperSpeaking;
        state.counters["text_mb"] = textMb;
        state.counters["loop_stall_max_ms"] = stall;
        state.counters["ref_sentence_rss_growth_mb"] = ResidentMb() - refBefore;
        state.counters["ref_sentence_loop_stall_max_ms"] = refStall;
    }
}
BENCHMARK(BM_Speaking1MBText)->Iterations(1)->Unit(benchmark::kSecond);

// After one short sound, ten seconds of nothing: the device pauses and then closes, so the
// process idles as if it had never played (the reference below). A device left open fills
// silence every 23 ms.
void BM_IdleAfterASound(benchmark::State& state)
{
    QByteArray wave("RIFF");
    const auto u32 = [&wave](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        wave.append(b, 4);
    };
    const auto u16 = [&wave](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        wave.append(b, 2);
    };
    const int samples = 4410;
    u32(36 + samples * 2);
    wave.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(44100);
    u32(88200);
    u16(2);
    u16(16);
    wave.append("data");
    u32(samples * 2);
    wave.append(QByteArray(samples * 2, '\x10'));
    for (auto _ : state) {
        platform::Sound::Play(wave);
        platform::ProcessEventsFor(500);
        QElapsedTimer wall;
        const double cpu0 = ProcessCpuSeconds();
        wall.start();
        platform::ProcessEventsFor(10000);
        state.counters["cpu_percent_of_core"] = 100.0 * (ProcessCpuSeconds() - cpu0) / (wall.nsecsElapsed() / 1e9);
        state.counters["device_closed"] = platform::Sound::DeviceStatus() == platform::Sound::DeviceState::Closed ? 1 : 0;
    }
}
BENCHMARK(BM_IdleAfterASound)->Iterations(1)->Unit(benchmark::kSecond);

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
    // A real device's timing without a sound card: the dummy driver takes samples in time.
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER"))
        qputenv("SDL_AUDIODRIVER", "dummy");
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
