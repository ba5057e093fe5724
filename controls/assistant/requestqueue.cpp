// SPDX-License-Identifier: MIT
#include "requestqueue.h"

using VelmoraHintbox::RequestStatus;

namespace hbctl {

namespace {

class Retired : public QObject {
public:
    Retired(std::unique_ptr<Request> request, QObject* parent) : QObject(parent), request_(std::move(request)) {}

private:
    std::unique_ptr<Request> request_;
};

} // namespace

void RequestQueue::Retire(std::unique_ptr<Request> request)
{
    (new Retired(std::move(request), this))->deleteLater();
}

// The zero-interval single-shot timer makes StartNext run on a later pass of the event loop, never
// inside the caller of Add or OnFinished.
RequestQueue::RequestQueue()
{
    next_.setSingleShot(true);
    next_.setInterval(0);
    connect(&next_, &QTimer::timeout, this, &RequestQueue::StartNext);
}

RequestQueue::~RequestQueue()
{
    next_.stop();
    if (running_)
        running_->Cancel();
}

// Numbers start at 1 and rise with each request. Woken is emitted only when the queue was not busy
// before this request joined it.
int RequestQueue::Add(std::unique_ptr<Request> request)
{
    const bool wasBusy = Busy();
    request->number_ = ++lastNumber_;
    const int number = request->number_;
    waiting_.push_back(std::move(request));
    if (!running_)
        next_.start();
    if (!wasBusy)
        emit Woken();
    return number;
}

void RequestQueue::StartNext()
{
    // The timer may fire after a handler has already started the next request, so this guard
    // prevents a second start.
    if (running_ || waiting_.empty())
        return;
    running_ = std::move(waiting_.front());
    waiting_.pop_front();
    const int number = running_->number_;
    QPointer<RequestQueue> self(this);
    emit Started(number);
    // A handler of the start may have cancelled it, or deleted the control with its queue.
    if (!self || !running_ || running_->number_ != number)
        return;
    // The callback checks `self` because the request may report after the queue is gone.
    // OnFinished also compares numbers, so a late report from a request that was replaced is
    // ignored.
    running_->Begin([this, self, number](RequestStatus status, const QString& reason) {
        if (self)
            OnFinished(number, status, reason);
    });
}

void RequestQueue::OnFinished(int number, RequestStatus status, const QString& reason)
{
    if (!running_ || running_->number_ != number)
        return;
    running_->finish_ = nullptr;
    // This runs from inside the request's own callback. Retire hands the request to a deleteLater
    // object instead of destroying it here, so it is freed on a later pass of the event loop.
    Retire(std::move(running_));
    QPointer<RequestQueue> self(this);
    emit Completed(number, status, reason);
    // A handler may have deleted the control, and this queue with it.
    if (!self || running_)
        return; // a handler started something already
    if (!waiting_.empty())
        next_.start();
    else
        emit Drained();
}

// Precondition: a request is running. The function returns true only if the queue still exists and
// the same request still runs after AfterCancel, so the caller reports its end exactly once.
bool RequestQueue::CancelRunning()
{
    const int number = running_->number_;
    running_->finish_ = nullptr; // nothing it does from here on ends it twice
    running_->Cancel();
    QPointer<RequestQueue> self(this);
    running_->AfterCancel();
    return self && running_ && running_->number_ == number;
}

std::vector<int> RequestQueue::Speaking() const
{
    std::vector<int> numbers;
    if (running_ && running_->Speaks())
        numbers.push_back(running_->number_);
    for (const auto& r : waiting_)
        if (r->Speaks())
            numbers.push_back(r->number_);
    return numbers;
}

bool RequestQueue::Stop(int number)
{
    if (running_ && running_->number_ == number) {
        if (CancelRunning())
            OnFinished(number, VelmoraHintbox::rsCancelled, QString());
        return true;
    }
    for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
        if ((*it)->number_ != number)
            continue;
        // `gone` keeps the request alive until this function returns, so it is destroyed after its
        // Completed report.
        std::unique_ptr<Request> gone = std::move(*it);
        waiting_.erase(it);
        QPointer<RequestQueue> self(this);
        emit Completed(number, VelmoraHintbox::rsCancelled, QString());
        if (self && !Busy())
            emit Drained();
        return true;
    }
    return false;
}

void RequestQueue::StopAll()
{
    // What handlers of these reports add is new work and stays.
    std::deque<std::unique_ptr<Request>> dropped;
    // Swapping first keeps requests added by the Completed handlers below. If handlers queued work
    // and nothing runs, the timer starts it at the end.
    dropped.swap(waiting_);
    QPointer<RequestQueue> self(this);
    if (running_) {
        const int number = running_->number_;
        if (CancelRunning()) {
            Retire(std::move(running_));
            emit Completed(number, VelmoraHintbox::rsCancelled, QString());
        }
    }
    // A handler may have deleted the control, and this queue with it.
    for (const auto& r : dropped) {
        if (!self)
            return;
        emit Completed(r->number_, VelmoraHintbox::rsCancelled, QString());
    }
    if (!self)
        return;
    if (!Busy())
        emit Drained();
    else if (!running_)
        next_.start();
}

void RequestQueue::FailRunning(const QString& reason)
{
    // When nothing is running, this does nothing.
    if (!running_)
        return;
    const int number = running_->number_;
    if (CancelRunning())
        OnFinished(number, VelmoraHintbox::rsFailed, reason);
}

} // namespace hbctl
