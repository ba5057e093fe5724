// SPDX-License-Identifier: MIT
#include "speaker.h"

#include "platform/sound.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>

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
        s = new Speaker;
        // Gone with the application, before static destruction, so the worker is joined
        // while the engine and the sound output still exist.
        s->setParent(QCoreApplication::instance());
    }
    return *s;
}

Speaker* Speaker::Existing() { return TheSpeaker(); }

int Speaker::NextNumber()
{
    static std::atomic<int> last{0};
    return ++last;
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
    {
        std::lock_guard<std::mutex> guard(lock_);
        quit_ = true;
        ++generation_;
    }
    wake_.notify_all();
    worker_.join();
    platform::SoundStream::Stop();
}

void Speaker::Run()
{
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
        wake_.wait(guard, [this] { return quit_ || jobWaiting_; });
        if (quit_)
            return;
        jobWaiting_ = false;
        const Utterance job = job_;
        const int stream = jobStream_;
        const int generation = jobGeneration_;
        guard.unlock();

        Engine::Instance().Synthesize(job.text, job.settings,
                                      [&](const qint16* samples, int count, const std::vector<EngineEvent>& events) {
                                          if (generation_ != generation)
                                              return false;
                                          platform::SoundStream::Write(stream, samples, count);
                                          if (!events.empty()) {
                                              std::lock_guard<std::mutex> g(lock_);
                                              if (generation_ == generation)
                                                  events_.insert(events_.end(), events.begin(), events.end());
                                          }
                                          return generation_ == generation;
                                      });
        platform::SoundStream::Finish(stream);
        guard.lock();
        if (generation_ == generation)
            synthesised_ = true;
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
        eventsTaken_ = 0;
        synthesised_ = false;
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
    {
        std::lock_guard<std::mutex> guard(lock_);
        synthesised = synthesised_;
        // Once all audio has played, events stamped at its very end (the closing pause,
        // rounded up by the engine) are due too.
        const bool over = synthesised && played + kSlackMs >= platform::SoundStream::WrittenMs();
        while (eventsTaken_ < events_.size() && (over || events_[eventsTaken_].audioMs <= played))
            due.push_back(events_[eventsTaken_++]);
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
        events_.clear();
        eventsTaken_ = 0;
    }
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
