// SPDX-License-Identifier: MIT
#pragma once

// The assistant's request queue: requests run one after another, each announced when it
// starts and reported once when it ends (done, cancelled or failed with a reason).
//
// A kind of request is a small class: Start() begins its work and calls Finish() when the
// work is over (at once or later, from a timer or a signal); Cancel() stops work under way
// without reporting, the queue reports the cancellation itself.
//
// The queue orders one control's requests. An utterance's place among everybody's (other
// characters', bubbles read aloud) is the speaker's line alone (assistant/speech.h): a
// Speak request only joins that line when it starts.

#include "hbctl/enums.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace hbctl {

class Request {
public:
    using Finisher = std::function<void(VelmoraHintbox::RequestStatus, const QString&)>;
    virtual ~Request() = default;

    int Number() const { return number_; }
    // Begins the work; `finish` may be called from inside Start. Events may run inside.
    void Begin(Finisher finish)
    {
        finish_ = std::move(finish);
        Start();
    }
    // Stops the work under way; no report follows from the request itself, and no event
    // of the host's runs (it is also called while the control is destroyed).
    virtual void Cancel() {}
    // After a cancel by the host or a failure: what the host should still hear of the
    // work that was under way (events may run).
    virtual void AfterCancel() {}
    // Whether the request fails when the assistant window closes under it.
    virtual bool NeedsWindow() const { return true; }
    // Whether the request is an utterance, which StopSpeaking ends as well.
    virtual bool Speaks() const { return false; }
    // The queue (and the control with it) was deleted under the request, by a host handler
    // that ran inside its work: nothing but the request's own members may be touched.
    bool Orphaned() const { return orphaned_; }
    // The request has ended: reported, cancelled (by a host handler inside its work, say) or
    // orphaned. Work still on the stack stops.
    bool Over() const { return !finish_; }

protected:
    virtual void Start() = 0;
    void Finish(VelmoraHintbox::RequestStatus status, const QString& reason = QString())
    {
        // A finisher runs once: a request may see its end from more than one side.
        if (Finisher f = std::exchange(finish_, nullptr))
            f(status, reason);
    }
    void Done() { Finish(VelmoraHintbox::rsDone); }
    void Fail(const QString& reason) { Finish(VelmoraHintbox::rsFailed, reason); }

private:
    friend class RequestQueue;
    int number_ = 0;
    bool orphaned_ = false;
    Finisher finish_;
};

class RequestQueue : public QObject {
    Q_OBJECT

public:
    RequestQueue();
    // Drops every request without reports: nobody is left to hear them.
    ~RequestQueue() override;

    // Numbers the request and queues it; it starts from the event loop, so the caller has
    // its number before RequestStart.
    int Add(std::unique_ptr<Request> request);
    // Cancels a waiting or running request; False when there is none with that number.
    bool Stop(int number);
    void StopAll();
    // Cancels the running and waiting requests that speak, in their order.
    void StopSpeaking();
    // Ends the running request as failed (its window went away, for instance).
    void FailRunning(const QString& reason);

    bool Busy() const { return running_ != nullptr || !waiting_.empty(); }
    // Whether request `number` runs or waits.
    bool Pending(int number) const;
    const Request* Running() const { return running_.get(); }
    // The numbers of the running and waiting requests that speak, in their order.
    std::vector<int> Speaking() const;

signals:
    void Started(int number);
    void Completed(int number, VelmoraHintbox::RequestStatus status, const QString& reason);
    // Something was added while nothing was queued.
    void Woken();
    // The last request has ended and nothing waits.
    void Drained();

private:
    void StartNext();
    void OnFinished(int number, VelmoraHintbox::RequestStatus status, const QString& reason);
    // Cancels the running request; False when a handler ended or replaced it meanwhile, or
    // deleted the queue.
    bool CancelRunning();
    // Cancels the running request (when `which` takes it) and the waiting ones it takes,
    // reporting each; what handlers of the reports add stays.
    template <typename Which>
    void StopWhere(Which which);

    int lastNumber_ = 0;
    std::unique_ptr<Request> running_;
    std::deque<std::unique_ptr<Request>> waiting_;
    // An ended request may still be on the stack, under a host handler that waits in an
    // event loop of its own or deletes the control: it is deleted when control is back in
    // the loop it ended in, whether the queue still exists or not.
    static void Retire(std::unique_ptr<Request> request);
    QTimer next_; // single shot: the next request starts outside the caller's stack
};

} // namespace hbctl
