#pragma once

#include "kaldor/kaldor.h"
#include "poll/LeasedWorker.h"
#include "poll/PrivatePollCache.h"

#include <QObject>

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
// Threading rule. Every slot runs on the worker's thread, and so does every
// library call, each on the lease its owner gave it (poll/LeasedWorker.h):
// the owner gives and takes the hand without waiting, and no lock the
// owner's thread takes is ever held across a call. A poll in progress notices a change of hand at its
// next read and ends there; the link of a hand taken away closes on this
// thread once the call under way has returned.
class PrivateMainPollWorker : public LeasedWorker {
    Q_OBJECT

public:
    explicit PrivateMainPollWorker(QObject* parent = nullptr);
    ~PrivateMainPollWorker() override;

    // The cache is shared, so a worker abandoned on a stuck thread never
    // writes into freed memory. Call before the thread runs a poll.
    void setCache(std::shared_ptr<PrivatePollCache> cache);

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
    void doPoll() override;
    void requestSetSingleAxisPos(int index_zero_based, ushort position);
    void requestSetAllAxisPos(std::vector<uint16_t> positions);
    void requestSetPosSpeedTorque(std::vector<uint16_t> positions, std::vector<int16_t> speeds,
                                  std::vector<uint16_t> torques);
    void requestSetControlMode(std::vector<uchar> modes);

private:
    void letEventsRun();
    // Runs fn(hand) on the hand of the current lease; false without one.
    template <typename Fn>
    bool withHand(Fn&& fn);

    std::shared_ptr<PrivatePollCache> cache_;
    // Set while a poll runs: a poll requested meanwhile (the repeating timer
    // of a slow link) is dropped instead of nesting inside it.
    bool polling_ = false;
    uint32_t pollCounter_ = 0;
    int emptyReadCount_ = 0;
};

} // namespace corvane::hmi
