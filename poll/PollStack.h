#pragma once

// A poll worker on a thread of its own and the hand-over of the hand to it:
// the poll stack of both main windows (the engineering window's PollManager
// holds one, the user-role window another).
//
// Threading rule. The stack lives on its owner's thread (the UI thread); the
// worker on its own thread, reached only by queued calls. The stack gives and
// takes the worker's lease without waiting (poll/LeasedWorker.h); release()
// runs its continuation here once the worker is out of every call, so a test
// or a firmware update can start on the hand then without the UI thread
// having waited for a call. A command goes to the worker with the session it
// was given in and is dropped there if that session has ended meanwhile. At
// most one poll is asked for at a time: ticks while one is queued or running
// ask for nothing, so a stalled call is followed by one poll, not a backlog.
// The stack's end never waits for a call: the worker lets go of its lease,
// and one still inside a call keeps its thread, and whatever it shares, until
// the call has returned; both go then.

#include "connection/HandLease.h"
#include "poll/LeasedWorker.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

class QThread;

namespace corvane::hmi {

class PollStack : public QObject {
    Q_OBJECT

public:
    // Takes `worker` (without a parent) over and starts it on a new thread
    // named `threadName`.
    PollStack(LeasedWorker* worker, const QString& threadName, QObject* parent = nullptr);
    ~PollStack() override;

    LeasedWorker* worker() const { return worker_; }
    QThread* workerThread() const { return thread_; }

    // The session the commands are given in: the one the owner's connection
    // is in. Unset, commands carry no session and are never dropped.
    void setHandLink(const HandLink* link) { handLink_ = link; }
    HandSession session() const { return handLink_ ? handLink_->session() : HandSession(); }

    void setLease(HandLease lease);
    void dropLease();
    // Takes the hand away from the worker and runs `idle` on this thread once
    // the worker is out of every call: at once when its thread does not run
    // or when it has been given no hand since it last said so, else when the
    // worker answers. Dropped with the stack.
    void release(std::function<void()> idle);
    // A release has not been answered yet.
    bool releasePending() const { return !releases_.empty(); }

    // Queues command() on the worker's thread, bound to the session of now:
    // `what` names it in the line that says it was dropped.
    template <typename Fn>
    void command(const char* what, Fn command)
    {
        LeasedWorker* const w = worker_;
        QMetaObject::invokeMethod(
            w, [w, session = session(), what, command = std::move(command)]() mutable { w->runFor(session, what, command); },
            Qt::QueuedConnection);
    }

    // Marks a poll as asked for; false, and nothing is to be asked, while one
    // is queued or running.
    bool beginPoll();
    // beginPoll(), and the worker's doPoll queued when it may.
    bool requestPoll();
    bool pollOutstanding() const { return pollOutstanding_; }

    // How long the stack's end gives an idle worker's thread to end before it
    // leaves the thread to end by itself.
    static constexpr int kQuickEndMs = 100;

private:
    void onReleased(quint64 token);

    LeasedWorker* worker_ = nullptr;
    QThread* thread_ = nullptr;
    const HandLink* handLink_ = nullptr;
    bool pollOutstanding_ = false;
    // Hands given so far; a release remembers the count it was asked at.
    quint64 leasesGiven_ = 0;
    // The worker has said it is out of every call, and has been given no hand
    // since: it cannot call any.
    bool idle_ = true;
    struct Release {
        quint64 token;
        quint64 leasesGiven;
        std::function<void()> idle;
    };
    std::vector<Release> releases_;
};

} // namespace corvane::hmi
