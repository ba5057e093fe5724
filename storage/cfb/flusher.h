// SPDX-License-Identifier: MIT
#pragma once

// The order in which direct-mode changes reach the disk. A change (a state, numbered
// after kOpened, the state the file was opened in) writes its sectors where no state
// that the disk may hold lies, then hands its header here. The header is written only
// after a flush has brought everything under it to the disk, and a state counts as
// durable once a flush has followed its header too: only then may the sectors that it
// stopped using be written again.
//
// Flushing costs a disk round trip (milliseconds), so with `grouped` the flushes run on a
// thread of their own while changes go on; each flush serves every change made before it
// began, and only the newest of them gets its header written. Without it every change
// waits for its flush.

#include "constants.h"
#include "fileio.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace cfb {

class Flusher {
public:
    using HeaderBytes = std::array<std::uint8_t, kHeaderSize>;
    // The state the file was opened in: its header is in the file, and on the disk after
    // the first flush (a killed process may have left it in the page cache only).
    static constexpr std::uint64_t kOpened = 1;
    // The longest that changes wait for the disk before the next change waits for them.
    static constexpr std::chrono::milliseconds kMaxLag{100};

    Flusher(const File& file, bool grouped);
    // Brings the newest state to the disk, errors ignored: a document that goes away
    // keeps every change it made.
    ~Flusher();
    Flusher(const Flusher&) = delete;
    Flusher& operator=(const Flusher&) = delete;

    // State `state`, whose sectors are all written, is to become the file's.
    void Publish(std::uint64_t state, const HeaderBytes& header);
    // The newest state that a power cut cannot take any more.
    std::uint64_t Durable() const;
    // Waits until every published state is durable; rethrows a failed flush or write.
    void WaitAll();
    // Before a change: waits for the disk when it lags more than kMaxLag behind, and
    // reports a failure of the thread.
    void Pace();

private:
    void Run();
    // One round: a flush, then the newest header whose sectors it covered.
    void Round(std::unique_lock<std::mutex>& lock);
    bool Idle() const { return durable_ == published_; }
    void Fail(std::unique_lock<std::mutex>& lock);

    const File& file_;
    const bool grouped_;
    mutable std::mutex mutex_;
    std::condition_variable wake_; // work for the thread
    std::condition_variable done_; // a round finished
    bool stop_ = false;
    bool hasPending_ = false;
    std::uint64_t pendingState_ = 0;
    HeaderBytes pending_{};
    std::uint64_t published_ = kOpened; // newest state handed in
    std::uint64_t written_ = kOpened;   // newest header in the file
    std::uint64_t durable_ = 0;         // newest header on the disk
    std::exception_ptr failure_;
    // When each state not yet durable was handed in, oldest first.
    std::deque<std::pair<std::uint64_t, std::chrono::steady_clock::time_point>> waiting_;
    std::thread thread_;
};

namespace testing {
// Every change waits for a flush of its own instead, for measuring what grouping saves.
// Takes effect for documents that have not changed in place yet.
void SetFlushEveryChange(bool on);
bool FlushEveryChange();
} // namespace testing

} // namespace cfb
