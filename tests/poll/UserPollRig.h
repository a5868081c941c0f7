#pragma once

// The user-role worker on a thread of its own, polling a simulated KaldorM1
// into a cache: the set-up most user-role poll tests start from.

#include "PollTestSupport.h"
#include "support/LeasedHand.h"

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

// Members go in reverse order: the worker's thread ends before the test lets
// go of the cache and of the link, which closes with the worker's lease.
struct UserPollRig {
    UserPollRig()
    {
        worker->setCache(cachePtr);
        worker->setLease(hand.lease());
    }

    void poll() { requestPoll(worker); }
    corvane::hmi::PollSnapshot snapshot() const { return snapshotOf(cache); }

    kbtest::LeasedHand<sdk::KaldorM1> hand{makeHand()};
    std::shared_ptr<corvane::hmi::PollCache> cachePtr = std::make_shared<corvane::hmi::PollCache>();
    corvane::hmi::PollCache& cache = *cachePtr;
    WorkerRig<corvane::hmi::MainPollWorker> rig;
    corvane::hmi::MainPollWorker* const worker = rig.worker;
};

} // namespace polltest
