// SPDX-License-Identifier: MIT
#include "engine.h"

#include "helperprocess.h"
#include "protocol.h"

#include <QByteArray>
#include <QStringView>

#include <algorithm>
#include <chrono>
#include <climits>

namespace speech {

namespace {

using Clock = std::chrono::steady_clock;

// A segment of text per Speak: a few seconds' to a minute's speech, and within the wire
// format's limit at 3 UTF-8 bytes per UTF-16 unit.
constexpr std::size_t kSegmentUnits = 4096;
static_assert(kSegmentUnits * 3 <= wire::kMaxTextBytes);
// The helper's start: loading eSpeak NG's data and listing its voices.
constexpr int kStartLimitMs = 10000;
// After a Stop the helper answers within one of its 20 ms buffers; one that does not is ended.
constexpr int kStopLimitMs = 1000;
// How often a wait for the helper looks whether the caller wants to stop.
constexpr int kSliceMs = 20;

double MsBetween(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

} // namespace

bool EventOfFrame(const wire::Message& m, const SegmentPlace& place, EngineEvent& event)
{
    if (m.type != wire::Type::Word && m.type != wire::Type::Phoneme)
        return false;
    // Times are the helper's word: kept in order and never ahead of the audio that came, so
    // every event falls due once that audio has played.
    const double latest = std::min<double>(place.receivedMs, INT_MAX);
    const double ms = std::max<double>(place.lastEventMs, std::min(latest, place.baseMs + m.audioMs));
    event = EngineEvent();
    event.audioMs = static_cast<int>(ms);
    if (m.type == wire::Type::Phoneme) {
        event.kind = EngineEvent::Phoneme;
        event.phoneme = QString::fromLatin1(m.text.data(), static_cast<qsizetype>(m.text.size()));
        return true;
    }
    // A word lies in its segment, else it is no word of this text.
    if (m.start > place.length)
        return false;
    event.kind = EngineEvent::Word;
    event.start = static_cast<int>(place.from + m.start);
    event.length = static_cast<int>(std::min<std::size_t>(m.length, place.length - m.start));
    return true;
}

Engine& Engine::Instance()
{
    static Engine engine;
    return engine;
}

Engine::Engine() : helper_(std::make_unique<HelperProcess>()) {}

Engine::~Engine() = default;

bool Engine::Start()
{
    std::lock_guard<std::mutex> guard(lock_);
    // Asked again while a long text is said: answered without waiting for the synthesis.
    if (tried_)
        return started_;
    std::lock_guard<std::mutex> synth(synthLock_);
    tried_ = true;
    HelperProcess::Greeting greeting;
    QString problem;
    const Clock::time_point t0 = Clock::now();
    if (!helper_->Start(greeting, problem, kStartLimitMs)) {
        problem_ = problem;
        return false;
    }
    lastStartMs_ = MsBetween(t0, Clock::now());
    pid_ = helper_->Pid();
    if (greeting.voices.isEmpty()) {
        helper_->Kill();
        pid_ = 0;
        problem_ = QStringLiteral("eSpeak NG has no voices installed.");
        return false;
    }
    voices_ = greeting.voices;
    voiceKeys_ = greeting.keys;
    sampleRate_ = greeting.sampleRate;
    started_ = true;
    return true;
}

QString Engine::Problem() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return problem_;
}

QStringList Engine::Voices() const { return started_ ? voices_ : QStringList(); }

QString Engine::VoiceNameProblem(const QString& name)
{
    return QString::fromStdString(wire::VoiceNameProblem(name.toUtf8().toStdString()));
}

bool Engine::KnowsVoice(const QString& name) const
{
    if (!started_ || !VoiceNameProblem(name).isEmpty())
        return false;
    const QString base = name.section(QLatin1Char('+'), 0, 0).trimmed().toLower();
    if (base.isEmpty() || !voiceKeys_.contains(base))
        return false;
    if (!name.contains(QLatin1Char('+')))
        return true;
    const QString variant = name.section(QLatin1Char('+'), 1).toLower();
    return variant.at(0).isDigit() || voiceKeys_.contains(QLatin1Char('+') + variant);
}

bool Engine::Restart(QString& problem)
{
    HelperProcess::Greeting greeting;
    const Clock::time_point t0 = Clock::now();
    if (!helper_->Start(greeting, problem, kStartLimitMs)) {
        pid_ = 0;
        return false;
    }
    lastStartMs_ = MsBetween(t0, Clock::now());
    pid_ = helper_->Pid();
    // Another eSpeak NG cannot have come in meanwhile, but its rate is the stream's.
    if (greeting.sampleRate != sampleRate_) {
        helper_->Kill();
        pid_ = 0;
        problem = QStringLiteral("The restarted speech helper speaks at another sample rate.");
        return false;
    }
    return true;
}

Engine::Result Engine::Abandon(Outcome outcome, const QString& problem)
{
    helper_->Kill();
    pid_ = 0;
    return {outcome, problem};
}

Engine::Result Engine::Synthesize(const QString& text, const VoiceSettings& settings, const Chunk& chunk,
                                  const std::function<bool()>& stop)
{
    std::lock_guard<std::mutex> guard(synthLock_);
    if (!started_)
        return {Outcome::Failed, QStringLiteral("The speech engine is not started.")};
    if (!helper_->Running()) {
        QString problem;
        if (!Restart(problem))
            return Abandon(Outcome::Failed, problem);
    }
    // A name eSpeak NG must not see never leaves the process; the helper checks again.
    const QByteArray voice = VoiceNameProblem(settings.voice).isEmpty() ? settings.voice.trimmed().toUtf8() : QByteArray();
    const double msPerSample = 1000.0 / sampleRate_;
    const int hangLimitMs = hangLimitMs_;
    qint64 samplesBefore = 0; // of the segments before this one
    qint64 samples = 0;       // of the whole utterance so far
    int lastEventMs = 0;
    const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
    const auto size = static_cast<std::size_t>(text.size());
    std::size_t from = 0;
    do {
        const std::size_t end = size == 0 ? 0 : wire::SegmentEnd(units, size, from, kSegmentUnits);
        const QByteArray utf8 = QStringView(text).mid(static_cast<qsizetype>(from), static_cast<qsizetype>(end - from)).toUtf8();
        const std::uint32_t id = ++lastId_;
        std::string request;
        wire::AppendSpeak(request, id, settings.rate, settings.pitch, settings.volume,
                          std::string_view(voice.constData(), static_cast<std::size_t>(voice.size())),
                          std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
        if (!helper_->Send(request, hangLimitMs)) {
            const QString how = helper_->Kill();
            return Abandon(Outcome::Failed, QStringLiteral("The speech helper takes no more text (%1).").arg(how));
        }

        bool stopping = false;
        double silentMs = 0;
        const auto askStop = [&] {
            stopping = true;
            silentMs = 0;
            std::string s;
            wire::AppendStop(s, id);
            return helper_->Send(s, kStopLimitMs);
        };
        for (;;) {
            if (!stopping && stop && stop() && !askStop())
                return Abandon(Outcome::Stopped);
            wire::Message m;
            const Clock::time_point waited = Clock::now();
            const HelperProcess::Read r = helper_->Next(m, kSliceMs);
            if (r == HelperProcess::Read::Timeout) {
                silentMs += MsBetween(waited, Clock::now());
                if (silentMs < (stopping ? kStopLimitMs : hangLimitMs))
                    continue;
                // One that does not answer a stop either is ended; the next text starts another.
                if (stopping)
                    return Abandon(Outcome::Stopped);
                return Abandon(Outcome::Failed,
                               QStringLiteral("The speech helper stopped answering for %1 ms and was ended.").arg(hangLimitMs));
            }
            if (r == HelperProcess::Read::Gone) {
                const QString how = helper_->Kill();
                return Abandon(stopping ? Outcome::Stopped : Outcome::Failed,
                               stopping ? QString() : QStringLiteral("The speech helper ended unexpectedly (%1).").arg(how));
            }
            if (r == HelperProcess::Read::Invalid)
                return Abandon(Outcome::Failed,
                               QStringLiteral("The speech helper sent data the library does not take: %1.").arg(helper_->Problem()));
            silentMs = 0;
            const bool ours = m.id == id && (m.type == wire::Type::Audio || m.type == wire::Type::Word ||
                                             m.type == wire::Type::Phoneme || m.type == wire::Type::Done);
            if (!ours)
                return Abandon(Outcome::Failed, QStringLiteral("The speech helper sent a frame out of turn."));
            if (m.type == wire::Type::Done) {
                if (stopping)
                    return {Outcome::Stopped, {}};
                break;
            }
            if (stopping)
                continue; // what was under way when the stop went out
            bool more = true;
            if (m.type == wire::Type::Audio) {
                samples += static_cast<qint64>(m.samples.size());
                more = chunk(m.samples.data(), static_cast<int>(m.samples.size()), {});
            } else {
                const SegmentPlace place{from, end - from, samplesBefore * msPerSample, samples * msPerSample, lastEventMs};
                EngineEvent e;
                if (!EventOfFrame(m, place, e))
                    continue;
                lastEventMs = e.audioMs;
                more = chunk(nullptr, 0, {e});
            }
            if (!more && !askStop())
                return Abandon(Outcome::Stopped);
        }
        samplesBefore = samples;
        from = end;
    } while (from < size);
    return {Outcome::Said, {}};
}

} // namespace speech
