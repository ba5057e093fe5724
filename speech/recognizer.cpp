// SPDX-License-Identifier: MIT
#include "recognizer.h"

#include <QPointer>
#include <QSocketNotifier>

#include <chrono>

namespace speech {

namespace {

// Loading a model takes about a second; a helper silent for much longer has hung.
constexpr int kGreetingMs = 5000;
// The longest wait for Start's Began or Failure.
constexpr int kStartMs = 15000;
// The longest time a single write to the helper may block.
constexpr int kSendMs = 2000;
// Closing its socket ends a healthy helper (and closes the device); one that does not end
// soon is killed.
constexpr int kEndGraceMs = 100;

using Clock = std::chrono::steady_clock;

// Elapsed milliseconds on the steady clock, so changes to the wall clock cannot shorten or stretch
// Wait's timeout.
int MsSince(Clock::time_point t)
{
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

} // namespace

Recognizer::Recognizer(QObject* parent) : QObject(parent) {}

// Destroying the recognizer ends its helper through Kill.
Recognizer::~Recognizer() { Kill(); }

QString Recognizer::Location(QString* problem)
{
    return LaunchedHelper::Find(QStringLiteral("hblistend"), QStringLiteral("Listening is not installed: %1 is missing."),
                                problem);
}

// Without HB_LISTEN_MODEL_DIR at build time the list is always empty, so Start refuses every
// language.
QStringList Recognizer::Languages()
{
    QStringList list;
#ifdef HB_LISTEN_MODEL_DIR
    for (const std::string& l : listen::Languages(HB_LISTEN_MODEL_DIR))
        list << QString::fromStdString(l);
#endif
    return list;
}

bool Recognizer::Spawn(QString& problem)
{
    // Kill drops any earlier helper along with its notifier and decoder.
    Kill();
    const QString path = Location(&problem);
    if (path.isEmpty() || !child_.Start(path, QStringLiteral("listening helper"), problem))
        return false;
    // Each helper gets a fresh decoder, so leftover bytes and a sticky Invalid from a dead
    // helper's stream cannot carry over.
    decoder_ = std::make_unique<listen::Decoder>(listen::Side::Host);
    listen::Message m;
    // The greeting is read synchronously through Wait. The notifier takes over reading only
    // afterwards, so the two never compete for bytes.
    if (!Wait(m, kGreetingMs, problem) || m.type != listen::Type::Ready) {
        if (problem.isEmpty())
            problem = QStringLiteral("The listening helper did not greet.");
        Kill();
        return false;
    }
    notifier_ = std::make_unique<QSocketNotifier>(child_.Socket(), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &Recognizer::Readable);
    // Phrases set while no helper was running are sent now; Send's result is not checked here.
    if (!phrases_.empty()) {
        std::string out;
        listen::AppendCommands(out, phrases_);
        Send(out);
    }
    return true;
}

bool Recognizer::Send(const std::string& bytes) { return child_.Send(bytes, kSendMs); }

bool Recognizer::Wait(listen::Message& message, int timeoutMs, QString& problem)
{
    const Clock::time_point begun = Clock::now();
    for (;;) {
        // Checked on every round because Kill resets decoder_.
        if (!child_.Running() || !decoder_) {
            problem = QStringLiteral("The listening helper is not running.");
            return false;
        }
        // Frames already buffered are taken first. More is read only when no whole frame is
        // buffered, with whatever time is left of the whole wait.
        const listen::Decoder::Result r = decoder_->Next(message);
        if (r == listen::Decoder::Result::Frame)
            return true;
        if (r == listen::Decoder::Result::Invalid) {
            problem = QStringLiteral("The listening helper sent bytes the library does not take: %1")
                          .arg(QString::fromStdString(decoder_->Problem()));
            return false;
        }
        switch (child_.Receive(*decoder_, timeoutMs - MsSince(begun))) {
        case LaunchedHelper::Io::Data:
        case LaunchedHelper::Io::Again:
            break;
        case LaunchedHelper::Io::Timeout:
            problem = QStringLiteral("The listening helper did not answer within %1 ms.").arg(timeoutMs);
            return false;
        case LaunchedHelper::Io::Gone:
            // Kill's return value, the text child_.End gives back, goes into the problem.
            problem = QStringLiteral("The listening helper ended (%1).").arg(Kill());
            return false;
        }
    }
}

Recognizer::Failure Recognizer::Start(const QString& language, QString& problem)
{
    const std::string name = language.toStdString();
    // The name's form is checked before the model list is built; Languages is computed afresh on
    // each call.
    if (!listen::IsLanguageName(name) || !Languages().contains(language)) {
        problem = QStringLiteral("No speech model is installed for the language \"%1\".").arg(language);
        return Failure::Model;
    }
    // A running helper is reused, and one is spawned only when none runs.
    if (!child_.Running() && !Spawn(problem))
        return Failure::Unavailable;
    std::string out;
    listen::AppendStart(out, name);
    if (!Send(out)) {
        problem = QStringLiteral("The listening helper takes nothing (%1).").arg(Kill());
        return Failure::Unavailable;
    }
    for (;;) {
        listen::Message m;
        if (!Wait(m, kStartMs, problem)) {
            Kill();
            return Failure::Unavailable;
        }
        // Heard and Ended of an earlier session are over.
        if (m.type == listen::Type::Began) {
            listening_ = true;
            return Failure::None;
        }
        if (m.type == listen::Type::Failure) {
            problem = QString::fromUtf8(m.text);
            // Model and Device keep their meaning, while Engine and any other code become
            // Unavailable. The helper is left running here, unlike after a failed Wait, which
            // kills it.
            return m.fault == listen::Fault::Model ? Failure::Model
                   : m.fault == listen::Fault::Device ? Failure::Device
                                                      : Failure::Unavailable;
        }
    }
}

void Recognizer::Stop()
{
    // A Stop is sent only after a successful Start; its Ended arrives later through Readable and
    // Handle.
    if (!listening_)
        return;
    listening_ = false;
    std::string out;
    listen::AppendStop(out);
    Send(out);
}

void Recognizer::SetPhrases(const std::vector<listen::Phrase>& phrases)
{
    // The phrases are kept even when no helper runs, so Spawn sends them to the next one.
    phrases_ = phrases;
    if (!child_.Running())
        return;
    std::string out;
    listen::AppendCommands(out, phrases_);
    Send(out);
}

void Recognizer::Readable()
{
    if (!child_.Running())
        return;
    // Again means there is nothing to read yet; any result other than Data means the helper is
    // gone.
    const LaunchedHelper::Io io = child_.ReceiveNow(*decoder_);
    if (io == LaunchedHelper::Io::Again)
        return;
    QString problem;
    if (io != LaunchedHelper::Io::Data) {
        problem = QStringLiteral("The listening helper ended (%1).").arg(Kill());
    } else {
        // Each signal may be the host's last word to us: it may delete this object.
        QPointer<Recognizer> alive(this);
        // One read may carry several frames, so every whole frame is handled before returning.
        for (;;) {
            listen::Message m;
            const listen::Decoder::Result r = decoder_->Next(m);
            if (r == listen::Decoder::Result::NeedMore)
                return;
            if (r == listen::Decoder::Result::Invalid) {
                problem = QStringLiteral("The listening helper sent bytes the library does not take: %1")
                              .arg(QString::fromStdString(decoder_->Problem()));
                Kill();
                break;
            }
            Handle(m);
            // Returns at once if a slot deleted this object or killed the helper, so no Lost is
            // emitted then.
            if (!alive || !child_.Running())
                return;
        }
    }
    // Reached when the helper ended or sent an invalid stream; either way listening is over.
    listening_ = false;
    emit Lost(problem);
}

void Recognizer::Handle(const listen::Message& m)
{
    // Only Heard and Ended reach the signals, so frames of other types that arrive here are
    // dropped.
    if (m.type == listen::Type::Heard)
        emit Heard(m.accepted, m.confidence, QString::fromUtf8(m.text), static_cast<qint64>(m.audioMs));
    else if (m.type == listen::Type::Ended)
        emit Ended();
}

QString Recognizer::Kill()
{
    // Often called from the notifier's own signal: it goes once that has returned.
    if (notifier_) {
        // Disabled first so that no further activation fires before the deferred deletion.
        notifier_->setEnabled(false);
        notifier_.release()->deleteLater();
    }
    decoder_.reset();
    listening_ = false;
    // Returns the text child_.End gives back, which callers put into their problem messages.
    return child_.End(kEndGraceMs);
}

} // namespace speech
