#pragma once

// What a poll worker shares with its owner about the hand: the lease it may
// call (connection/HandLease.h states the lease rule) and the end of its polls.
//
// Threading rule. The owner gives and takes the lease from its own thread
// without waiting for the worker: setLease counts a change of hand at once (an
// atomic that every call looks at first) and leaves the lease in a hand-over
// slot (Handover below, whose lock is held for a swap only, never across a
// call) for the worker's thread, which takes it before its next call or as
// soon as it is idle, and alone keeps it from then on. The worker
// calls a hand only through a lease that callLease() returned and that is
// still current when the call begins; a lease taken away or replaced since,
// or whose session has ended, is not called again, and the worker lets go of
// it on its own thread once the call it is in has returned, so that the link
// closes after that call, never under it. release() asks the worker's thread
// to answer once it is out of every call (a queued event runs there only
// between two calls), so the owner can hand the hand to another caller then,
// without having waited for it.

#include "connection/HandLease.h"

#include <QObject>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>

namespace corvane::hmi {

// A value on its way from the owner's thread to a worker's: the newest one
// put waits until the worker takes it. The lock is held for the swap only;
// what a put replaces, and what the worker's take replaces, goes outside it.
template <typename T>
class Handover {
public:
    // Any thread. Returns the value it replaces, not taken yet.
    std::optional<T> put(T value)
    {
        std::optional<T> replaced(std::move(value));
        std::lock_guard lock(mutex_);
        replaced.swap(value_);
        return replaced;
    }
    // The worker's thread: the value put last, once.
    std::optional<T> take()
    {
        std::optional<T> taken;
        std::lock_guard lock(mutex_);
        taken.swap(value_);
        return taken;
    }

private:
    std::mutex mutex_;
    std::optional<T> value_;
};

class LeasedWorker : public QObject {
    Q_OBJECT

public:
    explicit LeasedWorker(const char* logName, QObject* parent = nullptr);
    ~LeasedWorker() override;

    // Owner's thread: the hand to call from now on; an empty lease takes the
    // hand away. Never waits: a call under way on the old hand runs to its
    // end, and none starts on it afterwards.
    void setLease(HandLease lease);
    void dropLease() { setLease(HandLease()); }
    // dropLease(), then released(token) comes from the worker's thread once
    // no call of the worker runs on the old hand. Returns the token.
    quint64 release();
    // The hand the owner gave last (null once taken away); any thread.
    sdk::Kaldor* hand() const { return givenHand_.load(); }
    // The class name the worker's lines open with.
    const char* logName() const { return logName_; }

    // Worker's thread: runs `command` unless `session` has ended, in which
    // case a debug line names the dropped command: a command given for one
    // hand never reaches the next.
    template <typename Fn>
    void runFor(const HandSession& session, const char* what, Fn&& command)
    {
        if (session.isLost()) {
            noteDropped(what);
            return;
        }
        command();
    }

public slots:
    // One poll of the hand; every request ends with pollDone().
    virtual void doPoll() = 0;

signals:
    void released(quint64 token);
    // A poll request has been handled: the poll ran, failed, was refused or
    // found no hand.
    void pollDone();
    // Queued to the worker's own thread: something waits in a hand-over.
    void handoverPosted();
    void releaseAsked(quint64 token);

protected:
    // Worker's thread: takes whatever waits in the hand-overs (the lease, and
    // a subclass's own); queued there after every put, and done before every
    // call.
    virtual void takeHandovers();
    // Owner's thread, after a put into a hand-over of a subclass.
    void postHandover();

    // Worker's thread. The lease for a call: empty when the hand was taken
    // away or replaced (the one the worker kept is let go here) or when its
    // session has ended. Copy it for the call: the copy keeps the link open
    // until the call has returned.
    HandLease callLease();
    // Any thread: the count of hand changes; a poll that began with another
    // count makes no further call.
    quint32 handChanges() const { return changes_.load(); }
    // The lease is still the one to call: no change of hand since `changes`
    // and its session open.
    bool stillCurrent(quint32 changes, const HandLease& lease) const
    {
        return changes_.load() == changes && lease.isLive();
    }

    // Emits pollDone() as the poll it guards returns, whichever way.
    struct PollEnd {
        LeasedWorker& worker;
        ~PollEnd() { emit worker.pollDone(); }
    };

private:
    struct Given {
        HandLease lease;
        quint32 changes = 0;
    };
    void noteDropped(const char* what) const;

    const char* logName_;
    std::atomic<quint32> changes_{0};
    std::atomic<sdk::Kaldor*> givenHand_{nullptr};
    std::atomic<quint64> releases_{0};
    Handover<Given> given_;
    // Worker's thread only.
    HandLease lease_;
    quint32 leaseChanges_ = 0;
};

} // namespace corvane::hmi
