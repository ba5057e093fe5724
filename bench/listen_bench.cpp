// SPDX-License-Identifier: MIT
// Figures for voice commands, through the listening helper and SDL's disk capture driver
// (in real time, as a microphone delivers): how many of 20 commands said by 3 synthetic
// voices are recognised as themselves, how many of 20 phrases outside the commands raise a
// command, the time from the end of an utterance's audio to its result, and the helper's
// processor time while it listens to a quiet room, next to the same helper's while it is
// not listening. Targets: >= 95 %, <= 1, < 300 ms, < 3 % of a core.
#include "speech/recognizer.h"
#include "tests/support/spoken.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace {

const char* const kCommands[] = {
    "open the menu",   "tell me a joke",      "walk left",       "walk right",         "be quiet",
    "show the time",   "read my mail",        "go to sleep",     "wake up",            "what is the weather",
    "play some music", "stop the music",      "next page",       "previous page",      "print the document",
    "save the file",   "close the window",    "call my mother",  "start the timer",    "turn up the volume",
};
const char* const kOutside[] = {
    "the cat sat on the mat", "i like cheese",          "how old are you",     "please pass the salt",
    "it is raining again",    "my name is john",        "the train is late",   "do you speak french",
    "where is the station",   "bring me a coffee",      "this is a test",      "good morning everyone",
    "the sky is blue",        "i need a holiday",       "my car is red",       "let us go shopping",
    "the book is on the table", "he plays football",   "open the door",       "walk to the park",
};

struct Result {
    QString words;
    bool accepted = false;
    double atMs = 0;    // since the device opened, on the clock
    double audioMs = 0; // since the device opened, in audio taken by the device
};

// The helper's processor time in ms (user and system).
double CpuMs(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> f = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return f.size() > 12 ? (f[11].toDouble() + f[12].toDouble()) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK)) : 0;
}

void Wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Feeds `audio` and collects what the helper makes of it.
std::vector<Result> Listen(speech::Recognizer& r, const QString& file, const std::vector<short>& audio)
{
    QFile raw(file);
    if (!raw.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::exit(1);
    raw.write(reinterpret_cast<const char*>(audio.data()), static_cast<qint64>(audio.size() * 2));
    raw.close();
    std::vector<Result> results;
    QElapsedTimer clock;
    const QMetaObject::Connection c = QObject::connect(&r, &speech::Recognizer::Heard,
                                                       [&](bool accepted, int, const QString& words, qint64 audioMs) {
                                                           results.push_back({words, accepted, static_cast<double>(clock.nsecsElapsed()) / 1e6,
                                                                              static_cast<double>(audioMs)});
                                                       });
    QString problem;
    if (r.Start(QStringLiteral("en-us"), problem) != speech::Recognizer::Failure::None) {
        std::fprintf(stderr, "cannot listen: %s\n", qPrintable(problem));
        std::exit(1);
    }
    clock.start();
    // SDL's disk driver takes the file a little slower than the clock runs: the wait ends
    // when the helper has taken all of it (its results say how far it is), or much later.
    const double lengthMs = static_cast<double>(audio.size()) * 1000.0 / spoken::kRate;
    double takenMs = 0;
    const QMetaObject::Connection progress = QObject::connect(&r, &speech::Recognizer::Heard,
        [&](bool, int, const QString&, qint64 audioMs) { takenMs = static_cast<double>(audioMs); });
    QElapsedTimer patience;
    patience.start();
    while (takenMs < lengthMs - 1500 && patience.elapsed() < static_cast<qint64>(lengthMs * 1.5) + 3000)
        Wait(100);
    Wait(1500);
    QObject::disconnect(progress);
    r.Stop();
    Wait(200);
    QObject::disconnect(c);
    return results;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("capture.raw"));
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILEIN", QFile::encodeName(file));
    qputenv("SDL_DISKAUDIOFILE", "/dev/null");
    QCoreApplication app(argc, argv);
    QString problem;
    if (speech::Recognizer::Location(&problem).isEmpty() || !speech::Recognizer::Languages().contains(QStringLiteral("en-us"))) {
        std::printf("skipped: %s\n", problem.isEmpty() ? "no English model" : qPrintable(problem));
        return 0;
    }
    speech::Recognizer r;
    std::vector<speech::listen::Phrase> phrases;
    std::vector<std::string> commands(std::begin(kCommands), std::end(kCommands));
    for (std::size_t i = 0; i < commands.size(); ++i)
        phrases.push_back({static_cast<std::uint32_t>(i), commands[i]});
    r.SetPhrases(phrases);

    int right = 0, total = 0;
    std::vector<double> latencies;
    for (const spoken::Voice& voice : spoken::kVoices) {
        std::vector<std::size_t> ends;
        const std::vector<short> audio = spoken::Utterances(commands, voice, 1.2, &ends);
        const std::vector<Result> results = Listen(r, file, audio);
        int voiceRight = 0;
        // Each utterance's result is the first one after its end.
        std::size_t next = 0;
        for (std::size_t i = 0; i < ends.size(); ++i) {
            const double endMs = static_cast<double>(ends[i]) * 1000.0 / spoken::kRate;
            while (next < results.size() && results[next].audioMs < endMs)
                ++next;
            if (next == results.size())
                break;
            const Result& res = results[next++];
            if (res.accepted && res.words.toStdString() == commands[i]) {
                ++voiceRight;
                latencies.push_back(res.audioMs - endMs);
            } else {
                std::printf("  %-9s \"%s\" -> \"%s\"%s\n", voice.name, commands[i].c_str(), qPrintable(res.words),
                            res.accepted ? "" : " (no command)");
            }
        }
        std::printf("%-9s %2d of %zu commands recognised\n", voice.name, voiceRight, commands.size());
        right += voiceRight;
        total += static_cast<int>(commands.size());
    }
    std::printf("recognised: %d of %d = %.1f %% (target >= 95 %%)\n", right, total, 100.0 * right / total);

    std::vector<std::string> outside(std::begin(kOutside), std::end(kOutside));
    int falseCommands = 0;
    for (const Result& res : Listen(r, file, spoken::Utterances(outside, spoken::kVoices[0]))) {
        if (res.accepted) {
            ++falseCommands;
            std::printf("  false command: \"%s\"\n", qPrintable(res.words));
        }
    }
    std::printf("false commands for %zu phrases outside the commands: %d (target <= 1)\n", outside.size(), falseCommands);

    std::sort(latencies.begin(), latencies.end());
    if (!latencies.empty())
        std::printf("end of utterance to result: median %.0f ms, 90th percentile %.0f ms, worst %.0f ms "
                    "(target < 300 ms), counted in audio the device took after the utterance's last loud sample "
                    "(SDL's disk driver runs slower than the clock, so the clock would count its lag too)\n",
                    latencies[latencies.size() / 2], latencies[latencies.size() * 9 / 10], latencies.back());

    // Processor time: listening to hiss, and the same helper idle, over the same time.
    std::mt19937 random(3);
    std::vector<short> hiss;
    spoken::Hiss(hiss, 12, random);
    const pid_t pid = r.HelperPid();
    constexpr int kSpanMs = 10000;
    const double idle0 = CpuMs(pid);
    Wait(kSpanMs);
    const double idle = CpuMs(pid) - idle0;
    QFile raw(file);
    if (raw.open(QIODevice::WriteOnly | QIODevice::Truncate))
        raw.write(reinterpret_cast<const char*>(hiss.data()), static_cast<qint64>(hiss.size() * 2));
    raw.close();
    if (r.Start(QStringLiteral("en-us"), problem) != speech::Recognizer::Failure::None)
        return 1;
    const double busy0 = CpuMs(pid);
    Wait(kSpanMs);
    const double busy = CpuMs(pid) - busy0;
    r.Stop();
    std::printf("helper processor time listening to a quiet room: %.2f %% of a core (target < 3 %%); "
                "reference, the helper not listening: %.2f %%\n",
                100.0 * busy / kSpanMs, 100.0 * idle / kSpanMs);
    return 0;
}
