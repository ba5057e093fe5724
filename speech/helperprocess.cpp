// SPDX-License-Identifier: MIT
#include "helperprocess.h"

#include <chrono>

namespace speech {

namespace {

using Clock = std::chrono::steady_clock;

// Whole milliseconds elapsed on the steady clock since t. Callers subtract this from one timeout
// so that a deadline holds across several waits.
int MsSince(Clock::time_point t)
{
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

// A helper that crashed is usually collected at once; a short grace tells its own end from ours.
constexpr int kEndGraceMs = 20;

} // namespace

QString HelperProcess::Location(QString* problem)
{
    return LaunchedHelper::Find(QStringLiteral("hbspeechd"), QStringLiteral("The speech helper is not installed: %1 is missing."),
                                problem);
}

bool HelperProcess::Start(Greeting& greeting, QString& problem, int timeoutMs)
{
    // Any helper started earlier is ended first, so Start can be called again on the same object.
    // The decoder is made only after the new child runs, so it holds no bytes from a former
    // helper.
    Kill();
    const QString path = Location(&problem);
    if (path.isEmpty() || !child_.Start(path, QStringLiteral("speech helper"), problem))
        return false;
    decoder_ = std::make_unique<wire::Decoder>(wire::Side::Host);

    greeting = Greeting();
    const Clock::time_point begun = Clock::now();
    for (;;) {
        wire::Message m;
        // One deadline covers the whole greeting. With timeoutMs 500 and 120 ms already spent, the
        // next read waits at most 380 ms. Once nothing is left, the loop takes the timeout branch
        // without reading.
        const int left = timeoutMs - MsSince(begun);
        const Read r = left > 0 ? Next(m, left) : Read::Timeout;
        if (r == Read::Frame && m.type == wire::Type::Ready) {
            greeting.sampleRate = static_cast<int>(m.sampleRate);
            return true;
        }
        // Voice and Key frames may come in any order before Ready. Once their combined count
        // reaches wire::kMaxGreetingEntries, a further one falls to the unexpected-frame branch
        // and the start fails.
        if (r == Read::Frame && (m.type == wire::Type::Voice || m.type == wire::Type::Key) &&
            static_cast<std::size_t>(greeting.voices.size() + greeting.keys.size()) < wire::kMaxGreetingEntries) {
            (m.type == wire::Type::Voice ? greeting.voices : greeting.keys) << QString::fromUtf8(m.text);
            continue;
        }
        // Here an Invalid read takes the decoder's reason through Problem() before Kill drops the
        // decoder, which would leave Problem() empty.
        if (r == Read::Frame && m.type == wire::Type::Failure)
            problem = QString::fromUtf8(m.text);
        else if (r == Read::Timeout)
            problem = QStringLiteral("The speech helper did not answer within %1 ms.").arg(timeoutMs);
        else if (r == Read::Gone)
            problem = QStringLiteral("The speech helper ended while starting (%1).").arg(Kill());
        else
            problem = QStringLiteral("The speech helper sent a greeting the library does not take: %1")
                          .arg(r == Read::Invalid ? Problem() : QStringLiteral("unexpected frame"));
        Kill();
        return false;
    }
}

bool HelperProcess::Send(const std::string& bytes, int timeoutMs) { return child_.Send(bytes, timeoutMs); }

HelperProcess::Read HelperProcess::Next(wire::Message& message, int timeoutMs)
{
    // With no running child or no decoder, as after Kill, the call answers Gone at once without
    // waiting.
    if (!child_.Running() || !decoder_)
        return Read::Gone;
    const Clock::time_point begun = Clock::now();
    for (;;) {
        // Frames already buffered are handed out before any new bytes are read, so one Receive can
        // feed several calls.
        switch (decoder_->Next(message)) {
        case wire::Decoder::Result::Frame:
            return Read::Frame;
        case wire::Decoder::Result::Invalid:
            return Read::Invalid;
        case wire::Decoder::Result::NeedMore:
            break;
        }
        // The wait shrinks as time passes. Data and Again loop back so the decoder is tried again
        // on whatever arrived.
        switch (child_.Receive(*decoder_, timeoutMs - MsSince(begun))) {
        case LaunchedHelper::Io::Data:
        case LaunchedHelper::Io::Again:
            break;
        case LaunchedHelper::Io::Timeout:
            return Read::Timeout;
        case LaunchedHelper::Io::Gone:
            return Read::Gone;
        }
    }
}

QString HelperProcess::Problem() const { return decoder_ ? QString::fromStdString(decoder_->Problem()) : QString(); }

QString HelperProcess::Kill()
{
    // Once the decoder is dropped, Next answers Gone and Problem() is empty until the next Start.
    decoder_.reset();
    return child_.End(kEndGraceMs);
}

} // namespace speech
