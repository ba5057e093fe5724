// SPDX-License-Identifier: MIT
#include "speaker.h"

#include "platform/sound.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <utility>

namespace speech {

namespace {

// The position is polled this often while speaking: a mouth change is at most this late.
constexpr int kTickMs = 10;
// Positions are sums of samples in milliseconds: equal ones may differ in the last bits.
constexpr double kSlackMs = 0.01;

QPointer<Speaker>& TheSpeaker()
{
    static QPointer<Speaker> speaker;
    return speaker;
}

} // namespace

Speaker& Speaker::Instance()
{
    QPointer<Speaker>& s = TheSpeaker();
    if (!s) {
        // The engine first, so that it is destroyed after the exit handler below has run.
        Engine::Instance();
        s = new Speaker;
        // Gone with the application, before static destruction, so the worker is joined
        // while the engine and the sound output still exist.
        s->setParent(QCoreApplication::instance());
        // A process may end with the application still there (std::exit, an application
        // object never deleted): the worker stops before the engine it uses is destroyed.
        static const int atExit = std::atexit([] {
            if (Speaker* speaker = TheSpeaker())
                speaker->StopWorker();
        });
        (void)atExit;
    }
    return *s;
}

Speaker* Speaker::Existing() { return TheSpeaker(); }

int Speaker::NextNumber()
{
    static std::atomic<int> last{0};
    return ++last;
}

void Speaker::Prepare()
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        prepare_ = true;
    }
    wake_.notify_all();
}

Speaker::Speaker()
{
    tick_.setTimerType(Qt::PreciseTimer);
    tick_.setInterval(kTickMs);
    connect(&tick_, &QTimer::timeout, this, &Speaker::Tick);
    worker_ = std::thread([this] { Run(); });
}

Speaker::~Speaker()
{
    StopWorker();
    platform::SoundStream::Stop();
}

void Speaker::StopWorker()
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        quit_ = true;
        ++generation_;
    }
    wake_.notify_all();
    if (worker_.joinable())
        worker_.join();
}

void Speaker::Run()
{
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
        wake_.wait(guard, [this] { return quit_ || jobWaiting_ || prepare_; });
        if (quit_)
            return;
        if (prepare_ && !jobWaiting_) {
            prepare_ = false;
            guard.unlock();
            Engine::Instance().Start();
            guard.lock();
            continue;
        }
        jobWaiting_ = false;
        // Taken, not copied: a long text is given back as soon as its utterance is over.
        const Utterance job = std::exchange(job_, Utterance());
        const int stream = jobStream_;
        const int generation = jobGeneration_;
        guard.unlock();

        const Engine::Result result = Engine::Instance().Synthesize(
            job.text, job.settings,
            [&](const qint16* samples, int count, const std::vector<EngineEvent>& events) {
                if (generation_ != generation)
                    return false;
                platform::SoundStream::Write(stream, samples, count);
                if (!events.empty()) {
                    std::lock_guard<std::mutex> g(lock_);
                    if (generation_ == generation)
                        events_.insert(events_.end(), events.begin(), events.end());
                }
                return Pace(generation);
            },
            [&] { return generation_ != generation; });
        platform::SoundStream::Finish(stream);
        guard.lock();
        if (generation_ == generation) {
            synthesised_ = true;
            if (result.outcome == Engine::Outcome::Failed)
                failure_ = result.problem.isEmpty() ? QStringLiteral("The speech engine failed.") : result.problem;
        }
    }
}

bool Speaker::Pace(int generation)
{
    // Events are at most a few seconds' worth; more means the helper floods us.
    constexpr size_t kMaxPendingEvents = 4096;
    for (;;) {
        if (generation_ != generation)
            return false;
        const double ahead = platform::SoundStream::WrittenMs() - platform::SoundStream::PlayedMs();
        size_t pending = 0;
        std::unique_lock<std::mutex> guard(lock_);
        pending = events_.size();
        if (ahead <= kLookAheadMs && pending <= kMaxPendingEvents)
            return generation_ == generation;
        // Woken by a stop; else back when about the excess has played.
        const int waitMs = std::clamp(static_cast<int>(ahead) - kLookAheadMs, 5, 50);
        wake_.wait_for(guard, std::chrono::milliseconds(waitMs), [&] { return quit_ || generation_ != generation; });
    }
}

void Speaker::Say(const Utterance& utterance)
{
    queue_.push_back(utterance);
    if (!IsSpeaking())
        StartNext();
}

void Speaker::StartNext()
{
    if (IsSpeaking() || queue_.empty())
        return;
    current_ = queue_.front();
    queue_.pop_front();
    const int stream = platform::SoundStream::Begin(Engine::Instance().SampleRate());
    {
        std::lock_guard<std::mutex> guard(lock_);
        job_ = current_;
        jobStream_ = stream;
        jobGeneration_ = ++generation_;
        jobWaiting_ = true;
        events_.clear();
        synthesised_ = false;
        failure_.clear();
    }
    wake_.notify_all();
    tick_.start();
    const int number = current_.number;
    emit Began(number);
}

void Speaker::Tick()
{
    if (!IsSpeaking()) {
        tick_.stop();
        return;
    }
    const int number = current_.number;
    const double played = platform::SoundStream::PlayedMs();
    std::vector<EngineEvent> due;
    bool synthesised = false;
    QString failure;
    {
        std::lock_guard<std::mutex> guard(lock_);
        synthesised = synthesised_;
        failure = failure_;
        // Once all audio has played, events stamped at its very end (the closing pause,
        // rounded up by the engine) are due too.
        const bool over = synthesised && played + kSlackMs >= platform::SoundStream::WrittenMs();
        while (!events_.empty() && (over || events_.front().audioMs <= played)) {
            due.push_back(std::move(events_.front()));
            events_.pop_front();
        }
    }
    // The worker may be waiting for these to be taken.
    wake_.notify_all();
    if (!failure.isEmpty()) {
        // What the engine said before it failed is not worth finishing.
        emit Failed(number, failure);
        if (current_.number == number)
            End(true);
        return;
    }
    for (const EngineEvent& e : due) {
        if (e.kind == EngineEvent::Word)
            emit Word(number, e.start, e.length);
        else {
            mouthEventMs_ = e.audioMs;
            SetMouth(VisemeOfPhoneme(e.phoneme));
        }
        if (current_.number != number)
            return; // a handler stopped it
    }
    if (synthesised && played + kSlackMs >= platform::SoundStream::WrittenMs())
        End(false);
}

void Speaker::SetMouth(Viseme v)
{
    if (v == mouth_)
        return;
    mouth_ = v;
    emit MouthChanged(v);
}

void Speaker::End(bool stopped)
{
    const int number = current_.number;
    {
        std::lock_guard<std::mutex> guard(lock_);
        ++generation_;
        jobWaiting_ = false;
        job_ = Utterance();
        // Given back now, not when the next utterance begins.
        std::deque<EngineEvent>().swap(events_);
        failure_.clear();
    }
    wake_.notify_all();
    if (stopped)
        platform::SoundStream::Stop();
    current_ = Utterance();
    tick_.stop();
    SetMouth(Viseme::Rest);
    emit Ended(number, stopped);
    // The next one begins from the event loop, not inside the handlers of this end.
    if (!queue_.empty())
        QTimer::singleShot(0, this, &Speaker::StartNext);
}

void Speaker::Stop(const void* owner)
{
    std::vector<int> dropped;
    for (auto it = queue_.begin(); it != queue_.end();) {
        if (!owner || it->owner == owner) {
            dropped.push_back(it->number);
            it = queue_.erase(it);
        } else {
            ++it;
        }
    }
    if (IsSpeaking() && (!owner || current_.owner == owner))
        End(true);
    for (int number : dropped)
        emit Ended(number, true);
}


void Speaker::StopUtterance(int number)
{
    const auto it = std::find_if(queue_.begin(), queue_.end(), [&](const Utterance& u) { return u.number == number; });
    if (it != queue_.end()) {
        queue_.erase(it);
        emit Ended(number, true);
    } else if (current_.number == number && number != 0) {
        End(true);
    }
}

bool Speaker::IsQueuedOrSpeaking(int number) const
{
    return number != 0 && (current_.number == number ||
                           std::any_of(queue_.begin(), queue_.end(), [&](const Utterance& u) { return u.number == number; }));
}

} // namespace speech
