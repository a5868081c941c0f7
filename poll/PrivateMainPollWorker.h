#pragma once

#include "kaldor/kaldor.h"
#include "poll/PrivatePollCache.h"

#include <QObject>
#include <QMutex>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace corvane::hmi {

// The engineering role's poll worker: reads the hand through its private
// interface into a PrivatePollCache and carries out the joint commands of the
// engineering window, all on one thread of its own. Positions and currents are
// read on every poll; temperatures, velocities, loads and the error word on
// every third.
//
// Threading rule. Every slot runs on the worker's thread, and every library
// call runs there under the hand mutex, held for that call only, never across
// the event processing between a poll's reads. The owner gives and takes the
// hand without waiting (setHand); before the old hand may be destroyed it
// either waits for the mutex (detachHandAndWait) or leaves the closing of the
// link to the worker's thread (closeLinkAfterWorker, poll/LinkPark.h), which
// is back in its event loop only between calls.
class PrivateMainPollWorker : public QObject {
    Q_OBJECT

public:
    explicit PrivateMainPollWorker(QObject* parent = nullptr);
    ~PrivateMainPollWorker() override;

    // The cache is shared, so a worker abandoned on a stuck thread never
    // writes into freed memory. Call before the thread runs a poll.
    void setCache(std::shared_ptr<PrivatePollCache> cache);

    // Any thread: stores the hand without waiting. A poll in progress
    // notices the change at its next read and ends there; a call into the old
    // hand that is under way runs to its end.
    void setHand(corvane::kaldor::PrivateKaldor* hand);
    // Owner's thread (never the worker's): setHand(nullptr), then waits up to
    // timeoutMs (< 0: without bound, 0: only looks) for the hand mutex, which
    // every library call holds for its own length only. True once no call
    // into the old hand is running and none can start, so the old hand may be
    // destroyed; false while one still runs.
    bool detachHandAndWait(int timeoutMs = -1);

    // Tactile data are read while set (atomic, written from the owner's thread).
    std::atomic<bool> tactileEnabled{false};

signals:
    void positionResult(std::vector<uint16_t> pos);
    void temperatureResult(std::vector<int16_t> temp);
    void currentResult(std::vector<int16_t> cur);
    void velocityResult(std::vector<int16_t> vel);
    void loadResult(std::vector<int16_t> load);
    void errorResult(std::vector<corvane::kaldor::JointMotorErrorReport> errs);
    void cacheUpdated();
    void pollFailed();
    void singleAxisSetCompleted(int index_zero_based, ushort feedback_pos);
    void allAxisSetCompleted(std::vector<uint16_t> feedback_pos);

public slots:
    void doPoll();
    void requestSetSingleAxisPos(int index_zero_based, ushort position);
    void requestSetAllAxisPos(std::vector<uint16_t> positions);
    void requestSetPosSpeedTorque(std::vector<uint16_t> positions, std::vector<int16_t> speeds,
                                  std::vector<uint16_t> torques);
    void requestSetControlMode(std::vector<uchar> modes);

private:
    void letEventsRun();
    // Runs fn(hand) under the hand mutex when the current hand is `expected`
    // (any hand when expected is null); false when it is not.
    template <typename Fn>
    bool withHand(corvane::kaldor::PrivateKaldor* expected, Fn&& fn);

    // Written without the lock, read under it by every call.
    std::atomic<corvane::kaldor::PrivateKaldor*> hand_{nullptr};
    std::shared_ptr<PrivatePollCache> cache_;
    // Held for one library call at a time, never across the event processing
    // between a poll's reads, where queued commands run.
    QMutex handMutex_;
    // Counts setHand calls, taken before the lock: a running poll makes no
    // further call once a change of hand has begun.
    std::atomic<uint32_t> handChanges_{0};
    // Set while a poll runs: a poll requested meanwhile (the repeating timer
    // of a slow link) is dropped instead of nesting inside it.
    bool polling_ = false;
    uint32_t pollCounter_ = 0;
    int emptyReadCount_ = 0;
};

} // namespace corvane::hmi
