#include "poll/MainPollWorker.h"

#include "app/FileLog.h"
#include "poll/LibraryFailureLog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QList>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <exception>

namespace sdk = corvane::kaldor;

namespace corvane::hmi {

namespace {

constexpr int kDefaultSendIntervalMs = 80;
constexpr int kStopAfterLastRequestMs = 600;

} // namespace

MainPollWorker::MainPollWorker(QObject* parent)
    : LeasedWorker("PollWorker", parent)
    , sendTimer_(new QTimer(this))
    , stopTimer_(new QTimer(this))
{
    sendTimer_->setInterval(kDefaultSendIntervalMs);
    sendTimer_->setSingleShot(false);
    connect(sendTimer_, &QTimer::timeout, this, &MainPollWorker::sendPendingControlFrame);

    stopTimer_->setInterval(kStopAfterLastRequestMs);
    stopTimer_->setSingleShot(true);
    connect(stopTimer_, &QTimer::timeout, sendTimer_, &QTimer::stop);
}

MainPollWorker::~MainPollWorker() = default;

void MainPollWorker::setCache(std::shared_ptr<PollCache> cache)
{
    // A cache put before and not taken yet goes here, the one the worker
    // used goes on the worker's thread.
    cacheHandover_.put(std::move(cache)).reset();
    postHandover();
}

void MainPollWorker::takeHandovers()
{
    LeasedWorker::takeHandovers();
    if (std::optional<std::shared_ptr<PollCache>> cache = cacheHandover_.take())
        cache_ = std::move(*cache);
    if (std::optional<std::shared_ptr<FileLog>> log = logHandover_.take())
        actionCsvLog_ = std::move(*log);
}

bool MainPollWorker::requestStop() { return stopRequested.exchange(true); }

void MainPollWorker::setDebounceIntervalMs(int ms)
{
    const int interval = std::max(0, ms);
    QMetaObject::invokeMethod(this, [this, interval] { sendTimer_->setInterval(interval); },
                              Qt::QueuedConnection);
}

void MainPollWorker::stopSendTimer()
{
    QMetaObject::invokeMethod(this, [this] { sendTimer_->stop(); }, Qt::QueuedConnection);
}

void MainPollWorker::setActionCsvLogEnabled(bool enabled) { actionCsvLogEnabled_.store(enabled); }

void MainPollWorker::setActionCsvLog(std::shared_ptr<FileLog> log)
{
    logHandover_.put(std::move(log)).reset();
    postHandover();
}

bool MainPollWorker::isSendTimerActive() const { return sendTimer_->isActive(); }

void MainPollWorker::processPendingEvents()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// ---- polling ----

// A call of the poll's: runs while the hand is still the poll's and the
// worker is not gated, with the cache the worker holds at that moment.
struct MainPollWorker::PollStep {
    MainPollWorker& worker;
    sdk::Kaldor* hand;
    quint32 changes;
    const HandLease& lease;

    template <typename Fn>
    bool operator()(Fn&& fn) const
    {
        if (!worker.stillCurrent(changes, lease) || worker.gated())
            return false;
        fn(hand, worker.cache_.get());
        return true;
    }
};

void MainPollWorker::failPoll()
{
    if (cache_)
        cache_->incrementFailureCount();
    emit pollFailed();
}

void MainPollWorker::doPoll()
{
    const PollEnd end{*this};
    if (gated())
        return;
    const quint32 changes = handChanges();
    // Held for the whole poll: a hand taken away meanwhile is not called
    // again, and its link closes here once the poll's last call has returned.
    const HandLease lease = callLease();
    sdk::Kaldor* const hand = lease.hand();
    if (!hand)
        return;
    if (busy_.exchange(true))
        return;
    struct BusyReset {
        std::atomic<bool>& flag;
        ~BusyReset() { flag.store(false); }
    } busyReset{busy_};

    // Each step makes one library call while the hand is still the poll's
    // and stores its answer into the cache the worker has at that moment: a
    // cache swapped in the event processing between two steps takes the rest
    // of the poll, and nothing the owner does waits for a step.
    const PollStep step{*this, hand, changes, lease};

    try {
        if (!pollJointReadings(step))
            return;

        const int mode = tactileMode.load();
        if (mode != int(TactilePollMode::None))
            pollTactile(step, mode);
        emit cacheUpdated();
    } catch (const std::exception& e) {
        qDebug() << "[PollWorker] timeout or error:" << e.what();
        failPoll();
    } catch (...) {
        qDebug() << "[PollWorker] unknown error (e.g. device already closed)";
        failPoll();
    }
}

bool MainPollWorker::pollJointReadings(const PollStep& step)
{
    if (pollPositionEnabled.load()) {
        bool empty = false;
        const bool ran = step([&](sdk::Kaldor* hand, PollCache* cache) {
            std::vector<int16_t> positions = hand->GetAllJointPositions();
            empty = positions.empty();
            if (empty)
                return;
            if (cache)
                cache->setPositions(std::move(positions));
            else
                emit positionResult(positions);
        });
        if (!ran)
            return false;
        if (empty) {
            failPoll();
            return false;
        }
        if (gated())
            return false;
        processPendingEvents();
    }

    if (jointAnglesSupported.load() && pollPositionEnabled.load()) {
        const bool ran = step([](sdk::Kaldor* hand, PollCache* cache) {
            if (!cache)
                return;
            try {
                cache->setJointAngles(hand->GetAllJointAngles());
            } catch (const std::exception& e) {
                qWarning() << "[PollWorker] GetAllJointAngles failed:" << e.what();
            } catch (...) {
            }
        });
        if (!ran)
            return false;
    }

    if (pollTemperatureEnabled.load()) {
        const bool ran = step([&](sdk::Kaldor* hand, PollCache* cache) {
            std::vector<int16_t> temperatures = hand->GetAllJointMotorTemperature();
            if (cache)
                cache->setTemperatures(std::move(temperatures));
            else
                emit temperatureResult(temperatures);
        });
        if (!ran || gated())
            return false;
        processPendingEvents();
    }

    if (pollCurrentEnabled.load()) {
        const bool ran = step([&](sdk::Kaldor* hand, PollCache* cache) {
            std::vector<int16_t> currents = hand->GetAllJointMotorCurrent();
            if (cache)
                cache->setCurrents(std::move(currents));
            else
                emit currentResult(currents);
        });
        if (!ran || gated())
            return false;
        processPendingEvents();
    }

    const bool readErrors = pollErrorEnabled.load();
    bool toCache = false;
    const bool ran = step([&](sdk::Kaldor* hand, PollCache* cache) {
        std::vector<sdk::JointMotorErrorReport> errors;
        if (readErrors)
            errors = hand->GetAllJointMotorErrorReport();
        toCache = cache != nullptr;
        if (!cache)
            emit errorResult(errors);
        else if (readErrors)
            cache->setErrorCodes(std::move(errors));
    });
    return ran && toCache;
}

void MainPollWorker::pollTactile(const PollStep& step, int mode)
{
    step([mode](sdk::Kaldor* hand, PollCache* cache) {
        if (!cache)
            return;
        try {
            switch (TactilePollMode(mode)) {
            case TactilePollMode::Downsampled:
                cache->setTactileDownsampled(readTactile1D(hand, false));
                break;
            case TactilePollMode::Raw:
                cache->setTactileRaw(readTactile1D(hand, true));
                break;
            case TactilePollMode::ThreeD:
                cache->setTactile3D(readTactileKaldorM2(hand));
                break;
            default:
                break;
            }
        } catch (const std::exception&) {
            // a failed tactile read keeps the previous data
        }
    });
}

void MainPollWorker::pausePollingAndWaitIdle()
{
    // This runs on the worker's thread, so no call of the worker is under way
    // now: a poll this was delivered inside sits between two calls, and it
    // makes no further call once it sees the pause.
    paused.store(true);
    dropPendingSetpoint();
}

void MainPollWorker::resumePolling()
{
    stopRequested.store(false);
    paused.store(false);
    dropPendingSetpoint();
}

} // namespace corvane::hmi
