// SPDX-License-Identifier: MIT
#include "flusher.h"

#include <atomic>

namespace cfb {

namespace {
// Atomic, so that a test may switch it on one thread while documents on other threads read it
// through FlushEveryChange.
std::atomic<bool> gFlushEveryChange{false};
}

namespace testing {
void SetFlushEveryChange(bool on) { gFlushEveryChange.store(on); }
bool FlushEveryChange() { return gFlushEveryChange.load(); }
} // namespace testing

Flusher::Flusher(const File& file, bool grouped) : file_(file), grouped_(grouped)
{
    // Started in the body, after every member is set up, since Run takes the mutex at once.
    if (grouped_)
        thread_ = std::thread([this] { Run(); });
}

Flusher::~Flusher()
{
    std::unique_lock<std::mutex> lock(mutex_);
    // Without a thread, the destructor runs the outstanding rounds itself. A failure ends the loop
    // quietly, as nothing may be thrown from here.
    if (!grouped_) {
        while (!failure_ && !Idle())
            Round(lock);
        return;
    }
    // Set under the lock so that Run's wait sees it. Run still does rounds until it is idle before
    // it returns, so the newest state reaches the disk.
    stop_ = true;
    lock.unlock();
    wake_.notify_one();
    thread_.join();
}

void Flusher::Run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || (!failure_ && !Idle()); });
        if (failure_ || Idle()) {
            if (stop_)
                return;
            continue;
        }
        Round(lock);
    }
}

// A state needs two rounds. Example: after Publish(2), round one syncs (durable_ = 1) and then
// writes header 2 (written_ = 2). Durable 1 is not published 2, so round two syncs and sets
// durable_ = 2.
void Flusher::Round(std::unique_lock<std::mutex>& lock)
{
    // What this flush will cover: the sectors of every state handed in so far, and the
    // header written last.
    const bool take = hasPending_;
    const std::uint64_t state = pendingState_;
    const HeaderBytes header = pending_;
    const std::uint64_t written = written_;
    hasPending_ = false;
    // The sync runs unlocked, so changes go on. A state published meanwhile sets hasPending_ again
    // and waits for the next round, since this sync need not cover its sectors.
    lock.unlock();
    try {
        file_.Sync();
    } catch (...) {
        lock.lock();
        Fail(lock);
        return;
    }
    lock.lock();
    // This is the header that was in the file before the sync began, not whatever was published
    // during it.
    durable_ = written;
    // Drops the states now durable, so that Pace measures the age of the oldest state still
    // waiting.
    while (!waiting_.empty() && waiting_.front().first <= durable_)
        waiting_.pop_front();
    if (take) {
        lock.unlock();
        try {
            file_.Overwrite(0, header.data(), header.size());
        } catch (...) {
            lock.lock();
            Fail(lock);
            return;
        }
        lock.lock();
        written_ = state;
    }
    done_.notify_all();
}

void Flusher::Fail(std::unique_lock<std::mutex>&)
{
    // The disk's state is unknown now: no later header may be written, so every later
    // change fails with this until the document is opened again.
    failure_ = std::current_exception();
    // Wakes WaitAll, which would otherwise wait on a round that will never make the state durable.
    done_.notify_all();
}

void Flusher::Publish(std::uint64_t state, const HeaderBytes& header)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (failure_)
        std::rethrow_exception(failure_);
    hasPending_ = true;
    pendingState_ = state;
    pending_ = header;
    published_ = state;
    waiting_.emplace_back(state, std::chrono::steady_clock::now());
    if (grouped_) {
        lock.unlock();
        wake_.notify_one();
        return;
    }
    // One round only writes this header; the state becomes durable on the next round, which
    // WaitAll or the destructor runs.
    Round(lock);
    if (failure_)
        std::rethrow_exception(failure_);
}

std::uint64_t Flusher::Durable() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return durable_;
}

void Flusher::WaitAll()
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (grouped_) {
        done_.wait(lock, [this] { return failure_ || Idle(); });
    } else {
        while (!failure_ && !Idle())
            Round(lock);
    }
    if (failure_)
        std::rethrow_exception(failure_);
}

void Flusher::Pace()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (failure_)
            std::rethrow_exception(failure_);
        // No wait while the oldest non-durable state is at most kMaxLag (100 ms) old.
        if (waiting_.empty() || std::chrono::steady_clock::now() - waiting_.front().second <= kMaxLag)
            return;
    }
    WaitAll();
}

} // namespace cfb
