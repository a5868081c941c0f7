#include "poll/PrivateMainPollWorker.h"

#include "poll/LibraryFailureLog.h"

#include <QCoreApplication>
#include <QDebug>

#include <exception>

namespace sdk = corvane::kaldor;

namespace corvane::hmi {

namespace {
constexpr int kEmptyReadsPerFailure = 5;

// Thrown inside a poll when its hand was taken away between two reads.
struct HandGone {};
} // namespace

PrivateMainPollWorker::PrivateMainPollWorker(QObject* parent)
    : LeasedWorker("PrivatePollWorker", parent)
{
}

PrivateMainPollWorker::~PrivateMainPollWorker() = default;

void PrivateMainPollWorker::setCache(std::shared_ptr<PrivatePollCache> cache) { cache_ = std::move(cache); }

template <typename Fn>
bool PrivateMainPollWorker::withHand(Fn&& fn)
{
    // The copy keeps the link open until the call has returned.
    const HandLease lease = callLease();
    sdk::PrivateKaldor* const hand = lease.privateHand();
    if (!hand)
        return false;
    fn(hand);
    return true;
}

void PrivateMainPollWorker::letEventsRun()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void PrivateMainPollWorker::doPoll()
{
    const PollEnd end{*this};
    // A request that arrives while a poll runs (through the event processing
    // between its reads) is dropped: the running poll delivers the data.
    if (polling_)
        return;
    const quint32 changes = handChanges();
    // Held for the whole poll: a hand taken away meanwhile is not called
    // again, and its link closes here once the poll's last call has returned.
    const HandLease lease = callLease();
    sdk::PrivateKaldor* const hand = lease.privateHand();
    if (!hand)
        return;
    polling_ = true;
    struct PollingReset {
        bool& flag;
        ~PollingReset() { flag = false; }
    } pollingReset{polling_};

    const std::shared_ptr<PrivatePollCache> cache = cache_;
    const uint32_t i = pollCounter_++;
    const auto failed = [this, &cache] {
        if (cache)
            cache->incrementFailureCount();
        emit pollFailed();
    };
    // One library call on this poll's hand; a hand taken away or replaced
    // since the poll began ends the poll without a result.
    const auto read = [this, hand, changes, &lease](auto&& call) {
        if (!stillCurrent(changes, lease))
            throw HandGone{};
        return call(hand);
    };

    try {
        const std::vector<uint16_t> positions = read([](sdk::PrivateKaldor* h) { return h->GetAllAxisPos(); });
        // A poll whose position read came back empty stores what it reads but
        // counts for nothing: a device that only answers empty must still
        // reach the failure limit.
        const bool answered = !positions.empty();
        if (!answered) {
            if (++emptyReadCount_ >= kEmptyReadsPerFailure) {
                emptyReadCount_ = 0;
                failed();
                return;
            }
        } else {
            emptyReadCount_ = 0;
        }
        if (cache)
            cache->setPositions(std::vector<int16_t>(positions.begin(), positions.end()), answered);
        else
            emit positionResult(positions);
        letEventsRun();

        std::vector<int16_t> currents = read([](sdk::PrivateKaldor* h) { return h->GetAllAxisCurrent(); });
        if (cache)
            cache->setCurrents(std::move(currents), answered);
        else
            emit currentResult(currents);
        letEventsRun();

        if (i % 3 == 0) {
            const std::vector<int8_t> rawTemperatures =
                read([](sdk::PrivateKaldor* h) { return h->GetAllAxisTemperature(); });
            std::vector<int16_t> temperatures(rawTemperatures.begin(), rawTemperatures.end());
            if (cache)
                cache->setTemperatures(std::move(temperatures), answered);
            else
                emit temperatureResult(temperatures);
            letEventsRun();

            std::vector<int16_t> velocities = read([](sdk::PrivateKaldor* h) { return h->GetAllAxisVelocity(); });
            if (cache)
                cache->setVelocities(std::move(velocities), answered);
            else
                emit velocityResult(velocities);
            letEventsRun();

            const std::vector<int16_t> rawLoads = read([](sdk::PrivateKaldor* h) { return h->GetAllAxisLoad(); });
            std::vector<int16_t> loads(rawLoads.begin(), rawLoads.end());
            if (cache)
                cache->setLoads(std::move(loads), answered);
            else
                emit loadResult(loads);
            letEventsRun();

            const uint16_t errorWord = read([](sdk::PrivateKaldor* h) { return h->GetErrorCode(); });
            if (cache)
                cache->setErrorCodes({int16_t(errorWord)}, answered);
            else
                emit errorResult({sdk::JointMotorErrorReport{errorWord}});
            letEventsRun();
        }

        if (cache) {
            if (tactileEnabled.load() && stillCurrent(changes, lease)) {
                if (auto* m1 = dynamic_cast<sdk::KaldorM1*>(hand)) {
                    try {
                        cache->setTactile(m1->GetAllTactileSensorData());
                    } catch (...) {
                        // the cache keeps the previous tactile data
                    }
                }
            }
            emit cacheUpdated();
        }
    } catch (const HandGone&) {
        // Paused, stopped or disconnected mid-poll: no result, no failure.
    } catch (const std::exception& e) {
        qDebug() << "[PrivatePollWorker] error:" << e.what();
        failed();
    } catch (...) {
        qDebug() << "[PrivatePollWorker] unknown error";
        failed();
    }
}

void PrivateMainPollWorker::requestSetSingleAxisPos(int index_zero_based, ushort position)
{
    // Joint ids are one byte; a larger index would wrap onto another joint.
    if (index_zero_based < 0 || index_zero_based > 254)
        return;
    withHand([&](sdk::PrivateKaldor* hand) {
        logLibraryFailure(QtDebugMsg, "[PrivatePollWorker] requestSetSingleAxisPos:", [&] {
            const uint16_t feedback = hand->SetSingleAxisPos(uint8_t(index_zero_based + 1), position);
            emit singleAxisSetCompleted(index_zero_based, feedback);
        });
    });
}

void PrivateMainPollWorker::requestSetAllAxisPos(std::vector<uint16_t> positions)
{
    if (positions.empty())
        return;
    withHand([&](sdk::PrivateKaldor* hand) {
        logLibraryFailure(QtDebugMsg, "[PrivatePollWorker] requestSetAllAxisPos:", [&] {
            sdk::SetAllAxisPosResponse response = hand->SetAllAxisPos(positions);
            if (!response.empty())
                emit allAxisSetCompleted(std::move(response.positions));
        });
    });
}

void PrivateMainPollWorker::requestSetPosSpeedTorque(std::vector<uint16_t> positions, std::vector<int16_t> speeds,
                                                     std::vector<uint16_t> torques)
{
    if (positions.empty())
        return;
    withHand([&](sdk::PrivateKaldor* hand) {
        logLibraryFailure(QtDebugMsg, "[PrivatePollWorker] requestSetPosSpeedTorque:", [&] {
            sdk::SetAllAxisPosResponse response = hand->SetAllAxisPosSpeedTorque(positions, speeds, torques);
            if (!response.empty())
                emit allAxisSetCompleted(std::move(response.positions));
        });
    });
}

void PrivateMainPollWorker::requestSetControlMode(std::vector<uchar> modes)
{
    const bool hadHand = withHand([&](sdk::PrivateKaldor* hand) {
        auto* const control = dynamic_cast<sdk::IControlMode*>(hand);
        if (!control) {
            qWarning() << "[PrivatePollWorker] requestSetControlMode: dynamic_cast to IControlMode failed";
            return;
        }
        logLibraryFailure(QtWarningMsg, "[PrivatePollWorker] requestSetControlMode exception:", [&] {
            control->SetAllJointControlMode(modes);
            qDebug() << "[PrivatePollWorker] requestSetControlMode: set" << modes.size() << "joints to mode"
                     << (modes.empty() ? 0 : int(modes.front()));
        });
    });
    if (!hadHand)
        qWarning() << "[PrivatePollWorker] requestSetControlMode: hand_ is null, skipping";
}

} // namespace corvane::hmi
