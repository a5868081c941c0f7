#pragma once

// The user-role worker on a thread of its own, polling a simulated KaldorM1
// into a cache: the set-up most user-role poll tests start from.

#include "PollTestSupport.h"

#include "poll/MainPollWorker.h"

namespace polltest {

inline void requestPoll(corvane::hmi::MainPollWorker* worker)
{
    QMetaObject::invokeMethod(worker, &corvane::hmi::MainPollWorker::doPoll, Qt::QueuedConnection);
}

inline corvane::hmi::PollSnapshot snapshotOf(const corvane::hmi::PollCache& cache)
{
    corvane::hmi::PollSnapshot snap;
    cache.copyTo(snap);
    return snap;
}

// Members go in reverse order: the worker's thread ends before the cache and
// the hand it uses are destroyed.
struct UserPollRig {
    UserPollRig()
    {
        worker->setCache(&cache);
        worker->setHand(hand.get());
    }

    void poll() { requestPoll(worker); }
    corvane::hmi::PollSnapshot snapshot() const { return snapshotOf(cache); }

    std::unique_ptr<sdk::KaldorM1> hand = makeHand();
    corvane::hmi::PollCache cache;
    WorkerRig<corvane::hmi::MainPollWorker> rig;
    corvane::hmi::MainPollWorker* const worker = rig.worker;
};

} // namespace polltest
