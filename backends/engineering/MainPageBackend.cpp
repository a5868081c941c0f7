/*
 * Builds the page's behaviour from small forwarding steps around a handful of optional helper
 * objects. init resets the tiles, hands the joint count and tiles to the helpers and rewires their
 * signals; after that a click becomes a signal for the outside or a call into a helper, and poll
 * data fans out to the data cache, the pressure view and the aging test. The helpers are held
 * weakly, so they are tested for null before use and a missing one turns its step into a no-op.
 * Setters that skip an unchanged value store the new one before they emit, so handlers read the
 * current state.
 */
#include "backends/engineering/MainPageBackend.h"

#include "backends/pressure/PressureDisplayBackend.h"

#include <QDateTime>
#include <QDebug>
#include <QVariantMap>

#include <algorithm>

namespace sdk = corvane::kaldor;

namespace corvane::hmi {

namespace {

// Joins the first three parts with dots, so 1, 4 and 2 give "1.4.2"; v must hold at least three
// elements.
QString versionText(const sdk::Version& v)
{
    return QStringLiteral("%1.%2.%3").arg(v[0]).arg(v[1]).arg(v[2]);
}

} // namespace

// The fault dialog is a widget and this object is not, so it gets no parent and is owned by the
// unique_ptr instead. Being a widget, it also needs the QApplication to exist before this
// constructor runs.
MainPageBackend::MainPageBackend(QObject* parent)
    : QObject(parent)
    , faultDialog_(std::make_unique<ErrorData>())
{
}

MainPageBackend::~MainPageBackend()
{
    // Only the flags: the event loop must not run inside a destructor.
    if (axisPlotBackend_)
        axisPlotBackend_->closeWindow(AxisPlotBackend::CloseContext::Destructor);
    // A tile can outlive this object, and its showRequested signal runs a lambda that uses
    // dataCache_. Cutting the links here keeps that lambda from running while the members are
    // being destroyed.
    for (const QPointer<AxisSimpleBackend>& tile : tiles_)
        if (tile)
            disconnect(tile, nullptr, this, nullptr);
}

// The count sizes the position and mode lists sent out, one entry per joint. init replaces values
// below 1 by 10 before it calls this.
void MainPageBackend::setJointCount(int count)
{
    if (count == jointCount_)
        return;
    jointCount_ = count;
    emit jointCountChanged();
}

void MainPageBackend::setPressureBackend(PressureDisplayBackend* backend)
{
    if (backend == pressureBackend_)
        return;
    pressureBackend_ = backend;
    emit pressureBackendChanged();
}

void MainPageBackend::setResistanceBackend(ResistanceTestBackend* backend)
{
    if (backend == resistanceBackend_)
        return;
    resistanceBackend_ = backend;
    emit resistanceBackendChanged();
}

// Hands the plot to the cache at once when there is one; if the plot was set before the cache,
// init makes up for it.
void MainPageBackend::setAxisPlotBackend(AxisPlotBackend* backend)
{
    if (backend == axisPlotBackend_)
        return;
    axisPlotBackend_ = backend;
    if (dataCache_)
        dataCache_->setPlotBackend(backend);
    emit axisPlotBackendChanged();
}

// The detail joint and the detail texts are read through the cache, so another cache changes them
// all and their signals are sent as well.
void MainPageBackend::setDataCache(AxisDataCache* cache)
{
    if (cache == dataCache_)
        return;
    dataCache_ = cache;
    emit dataCacheChanged();
    emit currentDetailJointChanged();
    emit detailDataChanged();
}

void MainPageBackend::setAgingBackend(AgingTestBackend* backend)
{
    if (backend == agingBackend_)
        return;
    agingBackend_ = backend;
    emit agingBackendChanged();
    // The values passed through come from the new test now.
    emit agingActionListChanged();
    emit agingCountTextChanged();
    emit agingLogChanged();
    emit agingRunningChanged();
    emit agingLogRecordEnabledChanged();
    emit csvLogStatsChanged();
}

void MainPageBackend::setAgingLogRecordEnabled(bool enabled)
{
    // The aging test's own signal, relayed, announces the change.
    if (agingBackend_)
        agingBackend_->setAgingLogRecordEnabled(enabled);
}

void MainPageBackend::setClockForTests(Clock clock) { clock_ = std::move(clock); }

// An empty std::function tests as false, so clock_ is called only when a clock has been put in.
qint64 MainPageBackend::nowMs() const { return clock_ ? clock_() : QDateTime::currentMSecsSinceEpoch(); }

// The action list is read through this pointer, so it is announced together with the backend.
void MainPageBackend::setActionBackend(ActionPlaybackBackend* backend)
{
    if (backend == actionBackend_)
        return;
    actionBackend_ = backend;
    emit actionBackendChanged();
    emit actionListChanged();
}

void MainPageBackend::setPressureButtonVisible(bool visible)
{
    if (visible == pressureButtonVisible_)
        return;
    pressureButtonVisible_ = visible;
    emit pressureButtonVisibleChanged();
}

void MainPageBackend::setResistanceButtonVisible(bool visible)
{
    if (visible == resistanceButtonVisible_)
        return;
    resistanceButtonVisible_ = visible;
    emit resistanceButtonVisibleChanged();
}

// Fits the page to a product and may be run again at any time after a product change. The
// sub-backends should be set before the call, because those present at this moment are the ones
// initialised and connected. The control modes are not touched here; updateControlModeOptions sets
// them.
void MainPageBackend::init(const QList<AxisSimpleBackend*>& tiles, int jointCount, ProductType productType)
{
    // Stored first because the torque limit getters look the product up, and handlers of the
    // signals sent below may read them.
    productType_ = productType;
    // Every product change runs init again: drop the tiles' earlier links so
    // that each tile request reaches the window exactly once.
    for (const QPointer<AxisSimpleBackend>& tile : tiles_)
        if (tile)
            disconnect(tile, nullptr, this, nullptr);
    tiles_.clear();
    for (AxisSimpleBackend* tile : tiles)
        tiles_.append(tile);

    // A count below 1 is replaced by 10. The lines below use jointCount_ and not the argument, so
    // a count of 0 also shows the resistance button through the test for 10 joints.
    setJointCount(jointCount < 1 ? 10 : jointCount);
    const ProductEntry& facts = productFacts(productType);
    setPressureButtonVisible(facts.engineeringPressure);
    setResistanceButtonVisible(jointCount_ == 10 || facts.resistanceTest);

    // Upper end of the position range of a tile: 2000 for KaldorM2, 4095 for the other products.
    const int max = productType == ProductType::KaldorM2 ? 2000 : 4095;
    for (AxisSimpleBackend* tile : tiles) {
        if (!tile)
            continue;
        // The loop above covered the tiles of the previous run. This call also covers a tile that
        // stands twice in the new list, which would otherwise pass each of its requests on twice.
        disconnect(tile, nullptr, this, nullptr);
        tile->setAxisTitle(QString());
        tile->setMaxPosition(max);
        connect(tile, &AxisSimpleBackend::setPositionRequested, this, &MainPageBackend::positionSetRequested);
        // dataCache_ is read when the signal arrives, so a cache set after init is the one that
        // gets switched.
        connect(tile, &AxisSimpleBackend::showRequested, this, [this](int index) {
            if (dataCache_)
                dataCache_->switchDetailJoint(index);
        });
    }

    if (dataCache_) {
        dataCache_->init(jointCount_, tiles);
        dataCache_->setPlotBackend(axisPlotBackend_);
    }
    if (actionBackend_)
        actionBackend_->init(jointCount_, productType, tiles);
    if (agingBackend_)
        agingBackend_->init(jointCount_, tiles, uint8_t(productType));
    // The torque limits are looked up from the product and have no stored value to compare with,
    // so they are announced on every init.
    emit agingMixTorqueLimitsChanged();
    connectRelays();
    // Comes after connectRelays, so that a configLoaded sent during this reload already refreshes
    // the aging test's action list.
    if (actionBackend_)
        actionBackend_->reloadActions();
}

// Connects the helpers' signals to this object's signals of the same name; configLoaded is the
// exception and runs a lambda. Each block first drops every link from its helper to this object,
// so a second init does not double the relays. A link from a helper to this object that was made
// elsewhere would be dropped as well.
void MainPageBackend::connectRelays()
{
    if (dataCache_) {
        disconnect(dataCache_, nullptr, this, nullptr);
        connect(dataCache_, &AxisDataCache::currentDetailJointChanged, this,
                &MainPageBackend::currentDetailJointChanged);
        connect(dataCache_, &AxisDataCache::detailDataChanged, this, &MainPageBackend::detailDataChanged);
    }
    if (ActionPlaybackBackend* a = actionBackend_) {
        disconnect(a, nullptr, this, nullptr);
        connect(a, &ActionPlaybackBackend::allPositionSetRequested, this, &MainPageBackend::allPositionSetRequested);
        connect(a, &ActionPlaybackBackend::setHandGestureRequest, this, &MainPageBackend::setHandGestureRequest);
        connect(a, &ActionPlaybackBackend::warningRequested, this, &MainPageBackend::warningRequested);
        connect(a, &ActionPlaybackBackend::infoRequested, this, &MainPageBackend::infoRequested);
        connect(a, &ActionPlaybackBackend::inputActionNameRequested, this, &MainPageBackend::inputActionNameRequested);
        connect(a, &ActionPlaybackBackend::actionPositionsLoaded, this, &MainPageBackend::actionPositionsLoaded);
        connect(a, &ActionPlaybackBackend::actionListChanged, this, &MainPageBackend::actionListChanged);
        // The aging tab's action boxes follow every reload of the store.
        connect(a, &ActionPlaybackBackend::configLoaded, this, [this] {
            if (agingBackend_)
                agingBackend_->refreshActionList();
        });
    }
    if (AgingTestBackend* g = agingBackend_) {
        disconnect(g, nullptr, this, nullptr);
        connect(g, &AgingTestBackend::allPositionSetRequested, this, &MainPageBackend::allPositionSetRequested);
        connect(g, &AgingTestBackend::allPosSpeedTorqueSetRequested, this,
                &MainPageBackend::allPosSpeedTorqueSetRequested);
        connect(g, &AgingTestBackend::warningRequested, this, &MainPageBackend::warningRequested);
        connect(g, &AgingTestBackend::saveLogFileRequested, this, &MainPageBackend::saveLogFileRequested);
        connect(g, &AgingTestBackend::agingActionListChanged, this, &MainPageBackend::agingActionListChanged);
        connect(g, &AgingTestBackend::agingCountTextChanged, this, &MainPageBackend::agingCountTextChanged);
        connect(g, &AgingTestBackend::agingLogChanged, this, &MainPageBackend::agingLogChanged);
        connect(g, &AgingTestBackend::agingRunningChanged, this, &MainPageBackend::agingRunningChanged);
        connect(g, &AgingTestBackend::agingLogRecordEnabledChanged, this,
                &MainPageBackend::agingLogRecordEnabledChanged);
        connect(g, &AgingTestBackend::csvLogStatsChanged, this, &MainPageBackend::csvLogStatsChanged);
    }
}

// Rebuilds the labels and the mode bytes as two parallel lists, so that one index selects from
// both. On KaldorM4 index 1 stands for the second label and the byte 7, which is why the index
// itself must not be sent as the mode. Products other than KaldorM2 and KaldorM4 end with empty
// lists and no support. The signals come last, when all four fields agree.
void MainPageBackend::updateControlModeOptions(ProductType productType)
{
    controlModeOptions_.clear();
    controlModes_.clear();
    controlModeSupported_ = false;
    currentControlModeIndex_ = 0;
    if (productType == ProductType::KaldorM2) {
        controlModeOptions_ = {tr("位置模式"), tr("伺服模式"), tr("速度模式"), tr("力矩模式")};
        controlModes_ = {0, 1, 2, 3};
        controlModeSupported_ = true;
    } else if (productType == ProductType::KaldorM4) {
        controlModeOptions_ = {tr("位置模式CSP"), tr("位置轮廓模式PP")};
        controlModes_ = {0, 7};
        controlModeSupported_ = true;
    }
    emit controlModeOptionsChanged();
    emit controlModeSupportedChanged();
    emit currentControlModeIndexChanged();
}

// Turns an index into the option list into one mode byte per joint: KaldorM4 with ten joints and
// index 1 gives a request of ten bytes, each 7. An unsupported product or an index outside the
// list ends in a warning without a request.
void MainPageBackend::applyControlMode(int modeIndex)
{
    if (!controlModeSupported_) {
        emit warningRequested(tr("提示"), tr("当前产品不支持控制模式切换"));
        return;
    }
    // Both ends are checked while the index is still signed; -1 cast to std::size_t would become a
    // huge index.
    if (modeIndex < 0 || modeIndex >= int(controlModes_.size())) {
        emit warningRequested(tr("提示"), tr("控制模式索引无效"));
        return;
    }
    emit setControlModeRequest(std::vector<uchar>(std::size_t(jointCount_), controlModes_[std::size_t(modeIndex)]));
}

// Relies on the flag kept by setConnected; while it is false the operator gets a warning in place
// of the request.
void MainPageBackend::saveClicked()
{
    if (connected_.load())
        emit saveConfigRequested();
    else
        emit warningRequested(tr("保存"), tr("请先连接设备"));
}

void MainPageBackend::initialPosClicked()
{
    // Joints beyond the table keep 2048. Six joints take the first six table values; twelve joints
    // take all ten and leave the last two at 2048.
    std::vector<uint16_t> positions(std::size_t(jointCount_), 2048);
    const std::size_t n = std::min(positions.size(), kInitialPositionTable.size());
    std::copy_n(kInitialPositionTable.begin(), n, positions.begin());
    emit allPositionSetRequested(positions);
}

// Shows the one dialog made in the constructor without blocking the page, and its rows stay
// between openings.
void MainPageBackend::faultListClicked() { faultDialog_->show(); }

// First half of saving a pose: asks for a name, which comes back through onActionNameEntered.
// Without an action backend there is nowhere to save, so no name is asked for.
void MainPageBackend::saveCurrentPosClicked()
{
    if (actionBackend_)
        emit inputActionNameRequested();
}

void MainPageBackend::loadActionClicked(const QString& name)
{
    if (actionBackend_)
        actionBackend_->loadActionClicked(name);
}

void MainPageBackend::playActionClicked(const QVariantList& positions)
{
    if (actionBackend_)
        actionBackend_->playActionClicked(positions);
}

void MainPageBackend::presetPlayClicked(int gestureId)
{
    if (actionBackend_)
        actionBackend_->presetPlayClicked(gestureId);
}

void MainPageBackend::refreshConfigClicked()
{
    if (actionBackend_)
        actionBackend_->refreshConfigClicked();
}

void MainPageBackend::openConfigClicked()
{
    if (actionBackend_)
        actionBackend_->openConfigClicked();
}

void MainPageBackend::switchDetailJoint(int joint)
{
    if (dataCache_)
        dataCache_->switchDetailJoint(joint);
}

// Start and stop are forwarded as the same call, and agingRunning tells beforehand which of the
// two it is. The guard below uses this to hold back a start while letting a stop through.
void MainPageBackend::agingStartStopClicked(const QStringList& actionNames, const QVariantList& intervalList,
                                            int repeatCount, const QVariantList& torques, bool compoundControl,
                                            bool infiniteRepeat)
{
    if (!agingBackend_)
        return;
    // While the resistance test window is open the test has the hand and
    // polling is paused: aging steps would be counted without reaching it.
    // A running test can always be stopped.
    if (!agingBackend_->agingRunning() && resistanceBackend_ && resistanceBackend_->isVisible()) {
        emit warningRequested(tr("老化测试"), tr("阻力测试窗口已打开，请先关闭阻力测试窗口。"));
        return;
    }
    agingBackend_->agingStartStopClicked(actionNames, intervalList, repeatCount, torques, compoundControl,
                                         infiniteRepeat);
}

void MainPageBackend::agingSaveLogClicked()
{
    if (agingBackend_)
        agingBackend_->agingSaveLogClicked();
}

void MainPageBackend::agingClearLogClicked()
{
    if (agingBackend_)
        agingBackend_->agingClearLogClicked();
}

void MainPageBackend::closeAxisPlot()
{
    if (axisPlotBackend_)
        axisPlotBackend_->closeWindow();
}

void MainPageBackend::realtimePlotClicked()
{
    if (!axisPlotBackend_)
        return;
    axisPlotBackend_->setVisible(true);
    axisPlotBackend_->start();
}

// Called for both directions. Each resets the cache's first-feedback state and informs the action
// and aging backends; a disconnect then also puts the enable text and highlight back to off. The
// session goes to the aging backend alone, so it is moved there.
void MainPageBackend::setConnected(bool connected, HandSession session)
{
    connected_.exchange(connected);
    if (dataCache_)
        dataCache_->resetFirstFeedback();
    if (actionBackend_)
        actionBackend_->setConnected(connected);
    if (agingBackend_)
        agingBackend_->setConnected(connected, std::move(session));
    if (!connected) {
        setEnableState(tr("失能"));
        setEnableHighlighted(false);
    } else if (dataCache_) {
        // Changes no joint; only refreshes the detail texts.
        dataCache_->updateJointFeedback({}, {}, {});
    }
}

void MainPageBackend::endHandTasks()
{
    if (agingBackend_)
        agingBackend_->endHandTasks();
}

// Clearing the map drops the last hand's model, versions and ID and leaves connectState as the
// single key. The map is written directly here, so one deviceInfoChanged covers the whole change.
void MainPageBackend::resetOnDisconnect()
{
    deviceInfo_.clear();
    deviceInfo_.insert(QStringLiteral("connectState"), tr("设备离线"));
    emit deviceInfoChanged();
    setEnableState(tr("失能"));
}

// Emits nothing when the key already holds this text. The test against the end matters for a key
// that is not there yet: an empty value is still stored and announced for it.
void MainPageBackend::setDeviceInfoValue(const QString& key, const QString& value)
{
    const auto it = deviceInfo_.constFind(key);
    if (it != deviceInfo_.constEnd() && it->toString() == value)
        return;
    deviceInfo_.insert(key, value);
    emit deviceInfoChanged();
}

// Every value goes through setDeviceInfoValue, so a repeated report with the same content stays
// silent, while the first one after a reset emits once for each key it adds or changes.
void MainPageBackend::updateDeviceInfo(const sdk::VendorInfo& vendor, const sdk::DeviceInfo& device,
                                       const QString& serialNumber)
{
    setDeviceInfoValue(QStringLiteral("connectState"), tr("设备在线"));
    setDeviceInfoValue(QStringLiteral("deviceType"), QString::fromStdString(vendor.productModel));
    setDeviceInfoValue(QStringLiteral("softwareVersion"), versionText(vendor.softwareVersion));
    setDeviceInfoValue(QStringLiteral("hardwareVersion"), versionText(vendor.hardwareVersion));
    setDeviceInfoValue(QStringLiteral("deviceId"), QString::number(device.deviceId));
    setDeviceInfoValue(QStringLiteral("errorCode"), QStringLiteral("0"));
    if (agingBackend_) {
        // A serial number passed in is used as it is; only when it is empty does the vendor
        // record's own number step in, with surrounding white space removed.
        const QString serial = serialNumber.isEmpty()
            ? QString::fromStdString(vendor.serialNumber).trimmed()
            : serialNumber;
        agingBackend_->setDeviceInfo(serial, deviceInfo_.value(QStringLiteral("softwareVersion")).toString());
    }
}

void MainPageBackend::setEnableState(const QString& text)
{
    if (text == enableState_)
        return;
    enableState_ = text;
    emit enableStateChanged();
}

void MainPageBackend::updateEnableState(bool enabled) { setEnableState(enabled ? tr("使能") : tr("失能")); }

void MainPageBackend::setEnableHighlighted(bool highlighted)
{
    if (highlighted == enableHighlighted_)
        return;
    enableHighlighted_ = highlighted;
    emit enableHighlightedChanged();
}

// The copy is kept for jointRanges() even when there is no cache to pass the ranges to.
void MainPageBackend::setJointRanges(const std::vector<uint16_t>& ranges)
{
    jointRanges_ = ranges;
    if (dataCache_)
        dataCache_->setJointRanges(ranges);
}

// Second half of saving a pose. The pose comes from the data cache, which updateJointFeedback
// feeds, and not from the tiles. Without an action backend or a cache the name is dropped
// silently.
void MainPageBackend::onActionNameEntered(const QString& name)
{
    if (!actionBackend_ || !dataCache_)
        return;
    const std::vector<int16_t>& fed = dataCache_->positions();
    actionBackend_->saveAction(name, std::vector<uint16_t>(fed.begin(), fed.end()));
}

// Opening or closing the window also switches the tactile poll, the aging test's tactile logging
// and the pressure lines in the aging log. The equality test keeps a second open from writing the
// opening lines again.
void MainPageBackend::setPressureWindowVisible(bool visible)
{
    if (visible == pressureWindowVisible_)
        return;
    pressureWindowVisible_ = visible;
    emit pressureWindowVisibleChanged();
    emit pressurePollToggled(visible);
    if (agingBackend_)
        agingBackend_->setTactileLoggingEnabled(visible);
    if (!visible) {
        if (agingBackend_)
            agingBackend_->appendLogLine(tr("[压力] 已关闭压力传感器窗口"));
        // 0 marks that no line is waiting to be spaced from, so after reopening the next sample is
        // logged at once.
        lastPressureLogMs_ = 0;
        return;
    }
    if (!agingBackend_)
        return;
    agingBackend_->appendLogLine(
        tr("[压力] 已打开压力传感器窗口；采样约每 %1 ms 写入本页「老化测试」日志区，可用「保存日志」导出")
            .arg(kPressureLogIntervalMs));
    // A sample kept from before is logged right away and starts the spacing: with the window
    // opened at 10000 ms, a sample at 10300 gives no line and one at 10500 does.
    if (hasTactileData_) {
        agingBackend_->appendLogLine(pressureSampleLine());
        lastPressureLogMs_ = nowMs();
    } else {
        lastPressureLogMs_ = 0;
        agingBackend_->appendLogLine(
            tr("[压力] 当前尚无触觉数据，请等待轮询（需已连接且本窗口打开以拉取触觉）"));
    }
}

// Writes the kept sample as one line with each region's values joined by commas: 3, 0 and 12 for
// the thumb give 拇指[3,0,12], and a region without values gives empty brackets.
QString MainPageBackend::pressureSampleLine() const
{
    QStringList regions;
    for (const QList<int>& values : tactileSample_) {
        QStringList cells;
        cells.reserve(values.size());
        for (int v : values)
            cells.append(QString::number(v));
        regions.append(cells.join(QLatin1Char(',')));
    }
    // The text below reads regions[0] to regions[6]; the padding keeps those indexes valid while
    // no sample has arrived.
    while (regions.size() < 7)
        regions.append(QString());
    return QStringLiteral("[压力采样] 拇指[%1] 食指[%2] 中指[%3] 无名指[%4] 小指[%5] 掌心[%6] 手背[%7]")
        .arg(regions[0], regions[1], regions[2], regions[3], regions[4], regions[5], regions[6]);
}

void MainPageBackend::updateJointFeedback(const std::vector<int16_t>& positions,
                                          const std::vector<int16_t>& temperatures,
                                          const std::vector<int16_t>& currents)
{
    if (dataCache_)
        dataCache_->updateJointFeedback(positions, temperatures, currents);
    // Here the currents go before the temperatures, the reverse of the call above. Both lists have
    // the same type, so the compiler would not notice a swap.
    if (agingBackend_)
        agingBackend_->recordJointFeedback(std::vector<uint16_t>(positions.begin(), positions.end()), currents,
                                           temperatures);
}

void MainPageBackend::updateJointVelocities(const std::vector<int16_t>& velocities)
{
    if (dataCache_)
        dataCache_->updateVelocities(velocities);
}

void MainPageBackend::updateJointLoads(const std::vector<int16_t>& loads)
{
    if (dataCache_)
        dataCache_->updateLoads(loads);
}

// Hands each sample to the pressure view and to the aging test's record whether or not the window
// is open; only the text line in the aging log depends on the window and is thinned out.
void MainPageBackend::updateTactileData(const QList<int>& thumb, const QList<int>& indexFinger,
                                        const QList<int>& middleFinger, const QList<int>& ringFinger,
                                        const QList<int>& pinkyFinger, const QList<int>& palm,
                                        const QList<int>& back)
{
    // Stored before the log step, since pressureSampleLine reads the sample from this member.
    tactileSample_ = {thumb, indexFinger, middleFinger, ringFinger, pinkyFinger, palm, back};
    hasTactileData_ = true;
    if (pressureBackend_)
        pressureBackend_->setRegionData(thumb, indexFinger, middleFinger, ringFinger, pinkyFinger, palm, back);
    if (pressureWindowVisible_) {
        const qint64 now = nowMs();
        // Logs the first sample after a reset to 0, then one per interval: after a line at 1000
        // ms, samples at 1200 and 1499 are passed over and one at 1500 is written.
        if (lastPressureLogMs_ == 0 || now - lastPressureLogMs_ >= kPressureLogIntervalMs) {
            lastPressureLogMs_ = now;
            if (agingBackend_)
                agingBackend_->appendLogLine(pressureSampleLine());
        }
    }
    if (agingBackend_)
        agingBackend_->recordTactileData(thumb, indexFinger, middleFinger, ringFinger, pinkyFinger, palm, back);
}

} // namespace corvane::hmi
