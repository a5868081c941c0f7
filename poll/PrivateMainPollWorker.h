#pragma once

#include "kaldor/kaldor.h"
#include "poll/PrivatePollCache.h"

#include <QObject>
#include <QRecursiveMutex>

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
class PrivateMainPollWorker : public QObject {
    Q_OBJECT

public:
    explicit PrivateMainPollWorker(QObject* parent = nullptr);
    ~PrivateMainPollWorker() override;

    // The cache is shared, so a worker abandoned on a stuck thread never
    // writes into freed memory. Call before the thread runs a poll.
    void setCache(std::shared_ptr<PrivatePollCache> cache);

    // Stores the hand under the hand mutex: returns only when no poll or
    // command is running, so after setHand(nullptr) the old hand object may
    // be destroyed.
    void setHand(corvane::kaldor::PrivateKaldor* hand);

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

    corvane::kaldor::PrivateKaldor* hand_ = nullptr; // guarded by handMutex_
    std::shared_ptr<PrivatePollCache> cache_;
    // Recursive: queued commands and polls nest inside a poll's event
    // processing on this thread.
    QRecursiveMutex handMutex_;
    uint32_t pollCounter_ = 0;
    int emptyReadCount_ = 0;
};

} // namespace corvane::hmi
