// The user window's poll stack: the worker on its thread, the poll timer,
// what an answered poll shows and the poll's settings.
#include "backends/user/UserMainWindow.h"
#include "backends/user/UserMainWindowParts.h"

#include "app/AppContext.h"
#include "backends/control/ControlPanelBackend.h"
#include "backends/handmodel/HandModelBackend.h"
#include "backends/joints/JointCurveBackend.h"
#include "backends/joints/JointMatrixBackend.h"
#include "backends/ota/OtaBackend.h"
#include "backends/pressure/Pressure3DBackend.h"
#include "connection/ConnectionBackend.h"
#include "connection/ProductCatalog.h"
#include "poll/MainPollWorker.h"
#include "poll/PollCache.h"
#include "poll/PollMetaTypes.h"
#include "poll/PollStack.h"

#include <QDateTime>
#include <QDebug>
#include <QTimer>

#include <algorithm>
#include <cstdlib>

namespace corvane::hmi {

namespace {

// A hand is at rest once no joint has moved more than kRestJitter for kRestMs.
constexpr int kRestJitter = 3;
constexpr int kRestMs = 300;

// Compares two poses joint by joint within kRestJitter. Empty or differently sized poses count as
// different, so a poll without positions never counts as rest.
bool samePose(const std::vector<int16_t>& before, const std::vector<int16_t>& now)
{
    if (before.size() != now.size() || now.empty())
        return false;
    for (std::size_t i = 0; i < now.size(); ++i) {
        // Taken in int, so even the widest int16_t distance, 32767 to -32768, gives 65535 and does
        // not wrap.
        if (std::abs(int(now[i]) - int(before[i])) > kRestJitter)
            return false;
    }
    return true;
}

} // namespace

using namespace userwindow;

// Fills the last values with zeros, one per joint, so they have the product's size before the
// first poll has answered.
void UserMainWindow::resetLastPollData(int jointCount)
{
    lastPositions_.assign(static_cast<size_t>(jointCount), 0);
    lastTemperatures_.assign(static_cast<size_t>(jointCount), 0);
    lastCurrents_.assign(static_cast<size_t>(jointCount), 0);
    lastErrorCodes_.assign(static_cast<size_t>(jointCount), 0);
}

// Builds everything that depends on the connected product, then the polling around it. One poll
// runs from onPollTick through requestPoll to doPoll on the worker's thread, and comes back as
// onCacheUpdated or onPollFailed on the window's thread.
void UserMainWindow::setupStack()
{
    AppContext* context = AppContext::instance();
    const sdk::ProductType product = connectionBackend_->productType();
    const int jointCount = productJointCount(product);
    const int handType = connectionBackend_->handTypeIndex();

    resetLastPollData(jointCount);
    context->setProductType(product);
    updateTactileCapabilities();

    jointMatrixBackend_->init(jointCount);
    jointCurveBackend_->init(jointCount);
    controlPanelBackend_->initForProduct(product);
    // Hand type 0 is the right hand. The panel takes a flag for left and the hand model one for
    // the opposite, so the two comparisons are inverted on purpose.
    controlPanelBackend_->setLeftHand(handType != 0);
    controlPanelBackend_->initControlModes(product);
    handModelBackend_->configureForProduct(jointCount, productFacts(product).modelPositionMax, handType == 0, product);

    // The same poll stack as the engineering window's: the worker on its own
    // thread, fed with the connection's lease, its commands bound to the
    // connection's session.
    pollWorker_ = new MainPollWorker(nullptr);
    // The worker and the window share this cache: cacheUpdated carries no values, and
    // onCacheUpdated copies them from here.
    pollWorker_->setCache(pollCache_);
    registerPollMetaTypes();
    pollStack_ = new PollStack(pollWorker_, QStringLiteral("UserPollThread"), this);
    pollStack_->setHandLink(&connectionBackend_->handLink());

    pollTimer_ = new QTimer(this);
    pollTimer_->setInterval(mainPollIntervalMs_);

    // Qt can pass an argument through a queued connection only when its type is registered, so
    // these come before the connections below.
    qRegisterMetaType<std::vector<int16_t>>("std::vector<int16_t>");
    qRegisterMetaType<std::vector<uint16_t>>("std::vector<uint16_t>");
    qRegisterMetaType<std::vector<unsigned char>>("std::vector<unsigned char>");
    qRegisterMetaType<std::vector<int>>("std::vector<int>");
    qRegisterMetaType<std::vector<sdk::JointMotorErrorReport>>("std::vector<corvane::kaldor::JointMotorErrorReport>");

    // Queued both ways: the poll runs on the worker's thread and its results on the window's, so
    // the last values are touched without a lock. A result can therefore arrive after the link or
    // an update has changed, which is why the handlers check the state again.
    connect(this, &UserMainWindow::requestPoll, pollWorker_, &MainPollWorker::doPoll, Qt::QueuedConnection);
    connect(pollWorker_, &MainPollWorker::cacheUpdated, this, &UserMainWindow::onCacheUpdated, Qt::QueuedConnection);
    connect(pollWorker_, &MainPollWorker::pollFailed, this, &UserMainWindow::onPollFailed, Qt::QueuedConnection);
    connect(pollTimer_, &QTimer::timeout, this, &UserMainWindow::onPollTick);
    connect(this, &UserMainWindow::currentPageIndexChanged, this, &UserMainWindow::updateTactilePollMode);
    connect(connectionBackend_, &ConnectionBackend::productTypeChanged, this,
            &UserMainWindow::onProductTypeChangedFromConnection);

    setupCommandRoutes();

    if (otaBackend_) {
        otaBackend_->setConnectBackend(context->connectionBackend());
        otaBackend_->setUpgradeCallback([this](const QString& path) { startOtaUpdate(path); });
        otaBackend_->setExitUpgradeCallback([this] { exitUpgradeMode(); });
        // Both checks are needed: otaInProgress_ is cleared by a confirmed exit while the library
        // call may still be running.
        otaBackend_->setUpdateRunningCheck([this] { return otaInProgress_.load() || firmwareCallRunning(); });
        otaBackend_->setExitUpgradeButtonVisible(currentFacts().exitUpgrade);
        connect(otaBackend_, &OtaBackend::warningRequested, this, &UserMainWindow::showWarning);
        connect(otaBackend_, &OtaBackend::infoRequested, this, &UserMainWindow::showInfo);
    }

    setControlPageSupported(currentFacts().controlPage);
    setPressurePageSupported(false);
}

void UserMainWindow::onPollTick()
{
    AppContext* context = AppContext::instance();
    // The timer may still tick while the link is not ready, so the conditions are checked on each
    // tick and not only when the timer starts.
    if (otaInProgress_.load() || !vendorInfoReceived_ || !context || !context->hand() || !context->connected())
        return;
    // A poll still on its way or running is not asked for again: after a
    // stalled call one poll follows, not one per tick of the stall.
    if (pollStack_->beginPoll())
        emit requestPoll();
}

// Takes one poll's result to the views: first whether the hand answers, then whether it is at
// rest, then the log, table, curves, model and labels, and last the tactile data. The order
// matters, as the log row and the views read the last values stored midway.
void UserMainWindow::onCacheUpdated()
{
    // A poll that ends after its link went shows nothing: the joint values
    // stay "--" until the next hand's first poll.
    AppContext* context = AppContext::instance();
    if (otaInProgress_.load() || !context || !context->connected())
        return;
    // The rest works on this copy, so a poll finishing meanwhile cannot mix its values into this
    // pass.
    PollSnapshot snapshot;
    pollCache_->copyTo(snapshot);

    // An answered poll of the open link: what the views show is live.
    if (snapshot.consecutiveFailures == 0 && vendorInfoReceived_)
        setValuesLive(true);
    // Entered until the hand has answered, and again after onPollFailed. While failures are
    // counted the method ends here, so old values are not shown as new.
    if (!deviceResponding_) {
        if (snapshot.consecutiveFailures > 0)
            return;
        const int n = controlPanelBackend_ ? controlPanelBackend_->jointCount() : 0;
        // An answer needs at least n positions with one of the first n not zero. For n = 3, {0, 0,
        // 0} is not taken as an answer, while {0, 40, 0} is.
        const bool answered = !snapshot.positions.empty() && n > 0
            && static_cast<int>(snapshot.positions.size()) >= n
            && std::any_of(snapshot.positions.begin(), snapshot.positions.begin() + n,
                           [](int16_t p) { return p != 0; });
        // Runs once per return of the hand: the settings are applied again and the sliders are
        // released to take its position anew. The panel needs no null check here, because answered
        // requires n > 0 and n is 0 without a panel.
        if (answered) {
            deviceResponding_ = true;
            controlPanelBackend_->setDeviceResponded(true);
            controlSlidersSynced_ = false;
            applyLinkSettings();
            applyDefaultControlMode();
            updateTactilePollMode();
            pollTimer_->setInterval(mainPollIntervalMs_);
            startPollTimerIfReady();
        }
    }

    // The sliders take the hand's position once it is at rest: a hand that
    // answers again may still be on its way to where it was sent. Two polls
    // alike are not enough: a busy window may read one poll's answer twice.
    if (!samePose(restPose_, snapshot.positions)) {
        // The reference moves only when the pose leaves it, so slow drift adds up. With a joint
        // reading 100, 102, 104, the second value stays within 3 of 100, but the third is 4 away
        // and restarts the clock.
        restPose_ = snapshot.positions;
        restClock_.start();
    }
    // The clock is invalid until the first pose has started it. If the pose last changed at 0 ms,
    // a poll at 250 ms is too early and one at 310 ms counts as rest.
    const bool atRest = restClock_.isValid() && restClock_.elapsed() >= kRestMs;
    lastPositions_ = snapshot.positions;
    lastTemperatures_ = snapshot.temperatures;
    lastCurrents_ = snapshot.currents;
    lastErrorCodes_.assign(snapshot.errorCodes.begin(), snapshot.errorCodes.end());

    // Follows the assignments above because the row is made from the last values. The check for
    // pollCsvLog_ is required, as appendPollCsvRow uses it unchecked.
    if (controlPanelBackend_ && controlPanelBackend_->csvLogEnabled() && pollCsvLog_)
        appendPollCsvRow();

    if (jointMatrixBackend_)
        jointMatrixBackend_->updateJointData(lastPositions_, lastTemperatures_, lastCurrents_, lastErrorCodes_);
    if (jointCurveBackend_)
        jointCurveBackend_->appendAllJointSamples(lastPositions_, lastTemperatures_, lastCurrents_, lastErrorCodes_);
    // Measured joint angles are preferred; without them the model's pose is worked out from the
    // positions alone.
    if (handModelBackend_) {
        if (!snapshot.jointAngles.empty())
            handModelBackend_->updateFromJointAngles(snapshot.jointAngles, lastPositions_);
        else
            handModelBackend_->updateFromPositions(lastPositions_);
    }
    if (controlPanelBackend_ && !lastPositions_.empty()) {
        std::vector<uint16_t> labels;
        labels.reserve(lastPositions_.size());
        // Negative positions become 0 before the unsigned conversion; otherwise -5 would turn into
        // 65531.
        for (int16_t p : lastPositions_)
            labels.push_back(p < 0 ? 0 : static_cast<uint16_t>(p));
        controlPanelBackend_->updateDataLabels(labels);
        // Tried on each poll until syncControlSliders succeeds, then not again until the hand is
        // lost and answers anew, so polls do not keep moving the sliders under the user.
        if (!controlSlidersSynced_ && deviceResponding_ && vendorInfoReceived_ && atRest)
            syncControlSliders();
    }

    // Tactile data is passed on only while a page that shows it is open: page 0 with any of the
    // three kinds supported, or page 1 when the pressure page is. Nothing but tactile work may
    // follow the return below.
    const bool feedTactile = (currentPageIndex_ == 0
                              && (pressureRawTactileSupported_ || pressure3DInControlSupported_
                                  || pressureDownsampledTactileSupported_))
        || (currentPageIndex_ == 1 && pressurePageSupported_);
    if (!feedTactile)
        return;
    const int product = context ? context->productTypeInt() : 0;
    if (snapshot.tactileDownsampled)
        feedPressureDisplay(*snapshot.tactileDownsampled, pressureDownsampledBackend_, product);
    if (snapshot.tactileRaw)
        feedPressureDisplay(*snapshot.tactileRaw, pressureRawBackend_, product);
    if (snapshot.tactile3D && pressure3DBackend_)
        pressure3DBackend_->updateFingerData(*snapshot.tactile3D);

    // Downsampled data is preferred for the sums and raw data is the fallback; 3D data alone gives
    // none. The pointer refers into snapshot, which outlives its use here.
    const QMap<int, QList<int>>* sumsFrom = snapshot.tactileDownsampled ? &*snapshot.tactileDownsampled
        : snapshot.tactileRaw                                           ? &*snapshot.tactileRaw
                                                                        : nullptr;
    if (!sumsFrom || sumsFrom->isEmpty() || !jointCurveBackend_)
        return;
    // One sum per key of the tactile map: the values {3, 0, 7} under key 2 are passed to the
    // curves as 2 -> 10.
    QMap<int, int> sums;
    for (auto it = sumsFrom->cbegin(); it != sumsFrom->cend(); ++it) {
        int sum = 0;
        for (int v : it.value())
            sum += v;
        sums.insert(it.key(), sum);
    }
    jointCurveBackend_->updateTactileSums(sums, QDateTime::currentMSecsSinceEpoch());
}

// Moves the sliders to the last polled positions. An early return leaves controlSlidersSynced_
// false, so a later poll tries again.
void UserMainWindow::syncControlSliders()
{
    AppContext* context = AppContext::instance();
    if (otaInProgress_.load() || !controlPanelBackend_ || !deviceResponding_ || !context || !context->connected()
        || !vendorInfoReceived_)
        return;
    const int n = controlPanelBackend_->jointCount();
    // Surplus positions are ignored, but too few stop the sync. Refusing n = 0 also keeps front()
    // and back() below from reading an empty vector.
    if (n == 0 || static_cast<int>(lastPositions_.size()) < n)
        return;
    std::vector<uint16_t> values;
    values.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const int16_t p = lastPositions_[static_cast<size_t>(i)];
        values.push_back(p < 0 ? 0 : static_cast<uint16_t>(p));
    }
    qDebug() << "[UserMainWindow] control slider sync:" << values.front() << "..." << values.back() << "joints=" << n;
    controlPanelBackend_->syncSliders(values);
    controlSlidersSynced_ = true;
}

// The strips over the joint table, the curves and the tactile view, their
// dimming, the preview's header and the tactile reads follow the polls: an
// answered poll shows the values live again, whatever positions it read.
void UserMainWindow::setValuesLive(bool live)
{
    // Noted before the store, since the tactile mode is recomputed only on a real change and not
    // on every answered poll.
    const bool changed = live != valuesLive_;
    valuesLive_ = live;
    // Compared with the map's own entry rather than with valuesLive_, so an entry that disagrees
    // is corrected even when the live state itself has not changed.
    if (deviceInfo_.value(QStringLiteral("connected")).toBool() != live) {
        deviceInfo_.insert(QStringLiteral("connected"), live);
        emit deviceInfoChanged();
    }
    if (handModelBackend_)
        handModelBackend_->setDeviceResponded(live);
    if (changed)
        updateTactilePollMode();
}

// Marks the hand as silent but asks for polling to go on, so that onCacheUpdated can notice its
// return and set it up again. A failure during an update is ignored, since polling is paused on
// purpose then.
void UserMainWindow::onPollFailed()
{
    if (otaInProgress_.load())
        return;
    deviceResponding_ = false;
    controlPanelBackend_->setDeviceResponded(false);
    setValuesLive(false);
    // Must follow setValuesLive, which may recompute the tactile mode; here the reads are to end
    // up switched off.
    setWorkerTactileMode(kTactileNone);
    startPollTimerIfReady();
}

void UserMainWindow::setCurrentPageIndex(int index)
{
    // Out-of-range pages are moved to the nearest end: -1 gives 0 and 7 gives 4.
    const int v = std::clamp(index, 0, 4);
    if (v == currentPageIndex_)
        return;
    currentPageIndex_ = v;
    updateTactilePollMode();
    emit currentPageIndexChanged();
}

void UserMainWindow::setMainPollIntervalMs(int ms)
{
    // The lower bound of 1 matters, as a QTimer with interval 0 fires on every pass of the event
    // loop. A request for 5000 is stored as 2000.
    const int v = std::clamp(ms, 1, 2000);
    if (v == mainPollIntervalMs_)
        return;
    mainPollIntervalMs_ = v;
    emit mainPollIntervalMsChanged();
    // Before setupStack there is no timer; the stored value is then used when the timer is
    // created.
    if (!pollTimer_)
        return;
    pollTimer_->setInterval(v);
    AppContext* context = AppContext::instance();
    // setInterval does not start a stopped timer, so it is started here, but only under the
    // conditions in which onPollTick would poll.
    if (pollTimerEnabled_ && context && context->connected() && vendorInfoReceived_ && !otaInProgress_.load())
        pollTimer_->start(v);
}

// Couples the send delay with polling: 0 switches the poll timer off and any other value switches
// it back on. Values are held to 0 to 500.
void UserMainWindow::setDebounceIntervalMs(int ms)
{
    const int v = std::clamp(ms, 0, 500);
    if (v == debounceIntervalMs_)
        return;
    // Stored before setPollTimerEnabled is called, because that method reads it to decide on the
    // real-time sliders.
    debounceIntervalMs_ = v;
    emit debounceIntervalMsChanged();
    if (pollWorker_)
        pollWorker_->setDebounceIntervalMs(v);
    if (v == 0) {
        if (pollWorker_)
            pollWorker_->stopSendTimer();
        setPollTimerEnabled(false);
    } else if (!pollTimerEnabled_) {
        setPollTimerEnabled(true);
    }
    qDebug() << "[UserMainWindow] debounceIntervalMs changed to" << v;
}

void UserMainWindow::setPollTimerEnabled(bool enabled)
{
    if (pollTimerEnabled_ == enabled)
        return;
    pollTimerEnabled_ = enabled;
    emit pollTimerEnabledChanged();
    // Real-time sliders need both the poll timer off and a debounce of 0; with a debounce of 20
    // they stay off even without polling.
    if (controlPanelBackend_)
        controlPanelBackend_->setRealtimeSliderEnabled(!enabled && debounceIntervalMs_ == 0);
    if (jointCurveBackend_)
        jointCurveBackend_->setAcceptPollPosition(pollTimerEnabled_ && pollPositionEnabled_);
    if (enabled) {
        AppContext* context = AppContext::instance();
        if (pollTimer_ && context && context->connected() && vendorInfoReceived_)
            startPollTimerIfReady();
        qDebug() << "[UserMainWindow] pollTimer enabled, restarting poll timer";
    } else {
        // Stopping the timer ends further ticks only; a poll already asked for still finishes and
        // reports its result.
        if (pollTimer_)
            pollTimer_->stop();
        qDebug() << "[UserMainWindow] pollTimer disabled, slider control in real-time mode";
    }
}

// Stores one poll read switch and hands it to the worker's flag of the same name.
bool UserMainWindow::setPollReadFlag(bool& member, std::atomic<bool> MainPollWorker::*workerFlag, bool enabled)
{
    // Returning false for an unchanged value lets the setters below skip their signals. The
    // worker's flags are atomic because they are written here while its own thread may read them.
    if (!assignChanged(member, enabled))
        return false;
    if (pollWorker_)
        (pollWorker_->*workerFlag).store(enabled);
    return true;
}

void UserMainWindow::setPollPositionEnabled(bool enabled)
{
    if (!setPollReadFlag(pollPositionEnabled_, &MainPollWorker::pollPositionEnabled, enabled))
        return;
    // Unlike the other three switches, this one also reaches the curves, which accept polled
    // positions only while both the timer and this read are on. setPollTimerEnabled applies the
    // same rule from its side.
    if (jointCurveBackend_)
        jointCurveBackend_->setAcceptPollPosition(pollTimerEnabled_ && pollPositionEnabled_);
    emit pollPositionEnabledChanged();
}

void UserMainWindow::setPollCurrentEnabled(bool enabled)
{
    if (setPollReadFlag(pollCurrentEnabled_, &MainPollWorker::pollCurrentEnabled, enabled))
        emit pollCurrentEnabledChanged();
}

void UserMainWindow::setPollTemperatureEnabled(bool enabled)
{
    if (setPollReadFlag(pollTemperatureEnabled_, &MainPollWorker::pollTemperatureEnabled, enabled))
        emit pollTemperatureEnabledChanged();
}

void UserMainWindow::setPollErrorEnabled(bool enabled)
{
    if (setPollReadFlag(pollErrorEnabled_, &MainPollWorker::pollErrorEnabled, enabled))
        emit pollErrorEnabledChanged();
}

} // namespace corvane::hmi
