// SPDX-License-Identifier: MIT
#include "requestqueue.h"

#include <algorithm>

using VelmoraHintbox::RequestStatus;

namespace hbctl {

namespace {

// No parent: a host handler may delete the queue while the request is still on the stack.
class Retired : public QObject {
public:
    explicit Retired(std::unique_ptr<Request> request) : request_(std::move(request)) {}

private:
    std::unique_ptr<Request> request_;
};

} // namespace

void RequestQueue::Retire(std::unique_ptr<Request> request)
{
    (new Retired(std::move(request)))->deleteLater();
}

RequestQueue::RequestQueue()
{
    next_.setSingleShot(true);
    next_.setInterval(0);
    connect(&next_, &QTimer::timeout, this, &RequestQueue::StartNext);
}

RequestQueue::~RequestQueue()
{
    next_.stop();
    if (running_) {
        // The control is going, perhaps from a handler that runs inside this request's work.
        running_->orphaned_ = true;
        running_->finish_ = nullptr;
        running_->Cancel();
        Retire(std::move(running_));
    }
}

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
    if (running_ || waiting_.empty())
        return;
    running_ = std::move(waiting_.front());
    waiting_.pop_front();
    const int number = running_->number_;
    QPointer<RequestQueue> self(this);
    emit Started(number);
    // A handler of the start may have deleted the control, or cancelled the request.
    if (!self || !running_ || running_->number_ != number)
        return;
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
    Retire(std::move(running_));
    QPointer<RequestQueue> self(this);
    emit Completed(number, status, reason);
    if (!self || running_)
        return; // the control was deleted, or a handler started something already
    if (!waiting_.empty())
        next_.start();
    else
        emit Drained();
}

bool RequestQueue::CancelRunning()
{
    QPointer<RequestQueue> self(this);
    const int number = running_->number_;
    // Stays alive if a handler deletes the queue: then it is retired, not freed.
    Request* request = running_.get();
    request->finish_ = nullptr; // nothing it does from here on ends it twice
    request->Cancel();
    request->AfterCancel();
    return self && running_ && running_->number_ == number;
}

bool RequestQueue::Pending(int number) const
{
    if (running_ && running_->number_ == number)
        return true;
    return std::any_of(waiting_.begin(), waiting_.end(), [number](const auto& r) { return r->number_ == number; });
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

template <typename Which>
void RequestQueue::StopWhere(Which which)
{
    QPointer<RequestQueue> self(this);
    // Taken out in one pass, so that the reports cost what they report.
    std::deque<std::unique_ptr<Request>> dropped;
    std::deque<std::unique_ptr<Request>> kept;
    for (auto& r : waiting_)
        (which(*r) ? dropped : kept).push_back(std::move(r));
    waiting_.swap(kept);
    if (running_ && which(*running_)) {
        const int number = running_->number_;
        if (CancelRunning()) {
            Retire(std::move(running_));
            emit Completed(number, VelmoraHintbox::rsCancelled, QString());
        }
        if (!self)
            return;
    }
    for (const auto& r : dropped) {
        emit Completed(r->number_, VelmoraHintbox::rsCancelled, QString());
        if (!self)
            return; // a handler deleted the control: nobody is left to hear the rest
    }
    if (!Busy())
        emit Drained();
    else if (!running_)
        next_.start();
}

void RequestQueue::StopAll()
{
    StopWhere([](const Request&) { return true; });
}

void RequestQueue::StopSpeaking()
{
    StopWhere([](const Request& r) { return r.Speaks(); });
}

void RequestQueue::FailRunning(const QString& reason)
{
    if (!running_)
        return;
    const int number = running_->number_;
    if (CancelRunning())
        OnFinished(number, VelmoraHintbox::rsFailed, reason);
}

} // namespace hbctl
