/*
 * Carries a joint calibration page: it moves joints, sets and stores their limits, shows the
 * hand's state and runs a timed pose sequence. init ties the axis tiles and the connection to this
 * object and must come first, since tile requests, product ranges and the link state hang on it.
 * While polling runs, a timer reads positions and limits from the hand into the tiles and a limit
 * cache. Limits from the tiles and from a workbook take the same write path, which changes the
 * cache only once the hand has accepted them. The pose sequence and workbook reading run as
 * background tasks and report back through posts.
 */
#include "backends/tests/CalibrationBackend.h"

#include "app/AppContext.h"
#include "app/AppPaths.h"
#include "app/xlsx/XlsxDocument.h"
#include "backends/engineering/AxisActualBackend.h"
#include "connection/ConnectionBackend.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <memory>

namespace sdk = corvane::kaldor;

namespace corvane::hmi {

namespace {

// Runs one hand call; a library failure of any kind is logged and counts as
// the call having failed.
template <typename Fn>
bool guarded(const char* what, Fn&& fn)
{
    try {
        fn();
        // True only means that nothing was thrown. A call that reports refusal by its return value
        // needs a flag of its own, as stored, cleared and written are further down.
        return true;
    } catch (const std::exception& e) {
        qWarning() << "[CalibrationBackend]" << what << e.what();
    } catch (...) {
        qWarning() << "[CalibrationBackend]" << what << "unknown exception";
    }
    return false;
}

// Prefers the hand of the given connection and falls back to the application's one. The result can
// still be null, so callers test it.
sdk::Kaldor* handOf(ConnectionBackend* connection)
{
    sdk::Kaldor* hand = connection ? connection->hand() : nullptr;
    if (!hand) {
        AppContext* context = AppContext::instance();
        hand = context ? context->hand() : nullptr;
    }
    return hand;
}

// The connection's lease, found the way handOf finds the hand.
HandLease leaseOf(ConnectionBackend* connection)
{
    // A connection that is null or has no hand gives way to the application's shared connection.
    // When there is no shared one either, the given connection's own lease comes back, or an empty
    // one, so the caller has to check the lease before using it.
    if (!connection || !connection->hand()) {
        AppContext* context = AppContext::instance();
        if (ConnectionBackend* shared = context ? context->connectionBackend() : nullptr)
            return shared->lease();
    }
    return connection ? connection->lease() : HandLease();
}

// Null both when there is no hand and when the hand does not implement the calibrator interface,
// so one test by the caller covers both cases.
sdk::IKaldorCalibrator* calibratorOf(ConnectionBackend* connection)
{
    return dynamic_cast<sdk::IKaldorCalibrator*>(handOf(connection));
}

// The private interface is optional in the same way. Callers treat null as "not offered" and
// either use the public interface or refuse the request.
sdk::PrivateKaldor* privateOf(ConnectionBackend* connection)
{
    return dynamic_cast<sdk::PrivateKaldor*>(handOf(connection));
}

// The serial number is written as Latin-1 bytes and read back the same way,
// so a character such as "é" survives the round trip.
QString serialText(const sdk::ProductSerialNumber& serial)
{
    // The string is kept in a variable because its bytes must stay alive until fromLatin1 has
    // copied them.
    const std::string bytes = serial.ToString();
    return QString::fromLatin1(bytes.data(), qsizetype(bytes.size())).trimmed();
}

QString versionText(const sdk::Version& v)
{
    return QStringLiteral("%1.%2.%3").arg(v.major).arg(v.minor).arg(v.patch);
}

// Joints 4, 7 and 9 of the products with coupled limits: the span kept
// between a joint's minimum and maximum.
int coupledSpan(int joint)
{
    // Zero stands for a joint that is not coupled, which lets callers use the result directly as
    // their condition.
    switch (joint) {
    case 4:
        return 220;
    case 7:
        return 320;
    case 9:
        return 440;
    default:
        return 0;
    }
}

// Holds ten values, so initialPose cuts or extends it for other joint counts. oppositionSteps also
// returns to it between its other poses.
const std::vector<uint16_t> kRestPose = {4087, 18, 3963, 2026, 4094, 4094, 2072, 4094, 39, 4093};

// Sends a pose the way the page's buttons do: the raw command of the private
// interface when offered, else the public one.
void sendPose(sdk::PrivateKaldor* priv, sdk::Kaldor* hand, const std::vector<uint16_t>& pose)
{
    // Exceptions pass through to the caller, which has to catch them: initialPosClicked does so
    // with guarded, the opposition task with its own try block. With neither pointer set nothing
    // is sent.
    if (priv)
        priv->SetAllAxisPos(pose);
    else if (hand)
        hand->SetAllJointPositions(pose);
}

} // namespace

CalibrationBackend::CalibrationBackend(QObject* parent)
    : QObject(parent)
    , timer_update_(new QTimer(this))
{
    // Only the interval and the slot are set here; setPollingActive starts the timer once there is
    // a link and a calibrator.
    timer_update_->setInterval(kUpdateIntervalMs);
    connect(timer_update_, &QTimer::timeout, this, &CalibrationBackend::UpdateSlotFromSdk);
}

CalibrationBackend::~CalibrationBackend()
{
    // The opposition test ends first; its end, still on its way, is dropped.
    tasks_.shutdown();
    // A tile destroyed earlier reads as null through its QPointer and is passed over.
    for (const QPointer<AxisActualBackend>& tile : axis_backends_)
        if (tile)
            disconnect(tile, nullptr, this, nullptr);
}

bool CalibrationBackend::pollingActive() const { return timer_update_->isActive(); }

bool CalibrationBackend::linkUp() const
{
    // Asks only the connection given to init, while handOf may fall back to the application's
    // hand. A hand that was found therefore does not prove that this link is up, and code that
    // moves joints checks both.
    return connectionBackend_ && connectionBackend_->isPhysicallyConnected();
}

int CalibrationBackend::jointCount() const
{
    return connectionBackend_ ? productJointCount(connectionBackend_->productType()) : 10;
}

// Like the setters below, this stores the value before it emits, so a slot reading the property
// sees the new one, and it stays silent when nothing changed.
void CalibrationBackend::setCurrentJoint(int joint)
{
    if (joint == currentJoint_)
        return;
    currentJoint_ = joint;
    emit currentJointChanged();
}

void CalibrationBackend::setJointMax(int jointMax)
{
    if (jointMax == jointMax_)
        return;
    jointMax_ = jointMax;
    emit jointMaxChanged();
}

void CalibrationBackend::setEnableHighlighted(bool highlighted)
{
    if (highlighted == enableHighlighted_)
        return;
    enableHighlighted_ = highlighted;
    emit enableHighlightedChanged();
}

void CalibrationBackend::setInterferenceTestEnabled(bool enabled)
{
    if (enabled == interferenceTestEnabled_)
        return;
    interferenceTestEnabled_ = enabled;
    emit interferenceTestEnabledChanged();
}

void CalibrationBackend::setDeviceInfoValue(const QString& key, const QVariant& value)
{
    // value() returns an invalid QVariant for a missing key, which would compare equal to an
    // invalid value passed in. The contains test makes sure that a key's first value is stored and
    // announced in that case too.
    if (deviceInfo_.value(key) == value && deviceInfo_.contains(key))
        return;
    deviceInfo_.insert(key, value);
    emit deviceInfoChanged();
}

void CalibrationBackend::init(const QList<AxisActualBackend*>& tiles, ConnectionBackend* connection)
{
    // init can run more than once on the same object. Without dropping the old connections, tiles
    // of an earlier set would go on sending their requests here.
    for (const QPointer<AxisActualBackend>& tile : axis_backends_)
        if (tile)
            disconnect(tile, nullptr, this, nullptr);
    axis_backends_.clear();
    if (connectionWatch_)
        disconnect(connectionWatch_);
    // Set up again (a product change): a test or a workbook read started
    // before ends here.
    tasks_.stopAll();
    connectionBackend_ = connection;

    const ProductType product = connection ? connection->productType() : ProductType::KaldorM1;
    // Remembered for onMinLimitRequested and onMaxLimitRequested, which decide on coupled limits
    // by the product the tiles were set up for. jointCount, in contrast, asks the connection each
    // time.
    initProduct_ = product;
    const ProductEntry& facts = productFacts(product);
    // jointCount reads connectionBackend_, so this has to come after its assignment; before it,
    // the count of the former connection would be used.
    setJointMax(jointCount());

    for (AxisActualBackend* tile : tiles) {
        if (!tile)
            continue;
        axis_backends_.append(tile);
        // Clears whatever is still connected from this tile, so a tile that appears twice in the
        // list ends up with one set of connections. Qt::UniqueConnection could not do this for the
        // lambdas below, as Qt does not support it for them.
        disconnect(tile, nullptr, this, nullptr);
        const int k = tile->axisIndex();
        if (facts.calibrationMin < 0) {
            tile->setMinPosition(facts.calibrationMin);
            tile->setMaxPosition(facts.calibrationMax);
        } else {
            tile->setMinPosition(facts.calibrationMin);
            // Only products whose range does not start below zero can get the narrow range. With
            // coupled limits, joint 7 gets a maximum of 1024 while joint 5 keeps calibrationMax.
            const bool narrow = facts.coupledLimits && (k == 4 || k == 7 || k == 9);
            tile->setMaxPosition(narrow ? 1024 : facts.calibrationMax);
        }
        tile->setShowButtonVisible(false);
        connect(tile, &AxisActualBackend::setActualPosRequested, this, &CalibrationBackend::SetActualPosiionSlot);
        connect(tile, &AxisActualBackend::setPositionBDRequested, this, &CalibrationBackend::SetPosition_BD_clicked);
        connect(tile, &AxisActualBackend::actualHomingRequested, this, &CalibrationBackend::ActualHomingSlot);
        connect(tile, &AxisActualBackend::warningRequested, this, &CalibrationBackend::warningRequested);
        // The tile's own number decides the joint, not the signal's index.
        connect(tile, &AxisActualBackend::setMinPosRequested, this,
                [this, k](int, int16_t pos) { onMinLimitRequested(k, pos); });
        connect(tile, &AxisActualBackend::setMaxPosRequested, this,
                [this, k](int, int16_t pos) { onMaxLimitRequested(k, pos); });
    }
    if (connection) {
        // The signal connected below tells of later changes only, so the tiles are given the
        // present state first.
        const bool connected = connection->connected();
        for (const QPointer<AxisActualBackend>& tile : axis_backends_)
            tile->setConnected(connected);
        connectionWatch_ =
            connect(connection, &ConnectionBackend::connectedChanged, this, &CalibrationBackend::onConnectedChanged);
    }
}

void CalibrationBackend::onConnectedChanged()
{
    const bool connected = connectionBackend_ && connectionBackend_->connected();
    for (const QPointer<AxisActualBackend>& tile : axis_backends_) {
        if (!tile)
            continue;
        tile->setConnected(connected);
        // Without a connection the command goes back to the tile's lower bound. The hand's real
        // position replaces it when UpdateSlotFromSdk next seeds the commands, which requires
        // commandSeeded_ to be false.
        if (!connected)
            tile->setCommandPosition(int16_t(tile->minPosition()));
    }
}

void CalibrationBackend::SetActualPosiionSlot(int index, int16_t pos)
{
    // The cast to uint16_t keeps the 16 bits, so on a product with a negative range -100 travels
    // as 65436. UpdateSlotFromSdk casts the other way when it reads positions.
    if (sdk::IKaldorCalibrator* calibrator = calibratorOf(connectionBackend_))
        guarded("SetActualPosition:", [&] { calibrator->SetActualPosition(uint8_t(index), uint16_t(pos)); });
}

void CalibrationBackend::SetPosition_BD_clicked(int index, int16_t pos) { SetActualPosiionSlot(index, pos); }

void CalibrationBackend::ActualHomingSlot(int index, int value)
{
    if (sdk::IKaldorCalibrator* calibrator = calibratorOf(connectionBackend_))
        guarded("Homing:", [&] { calibrator->Homing(uint8_t(index), uint16_t(value)); });
}

void CalibrationBackend::ShowActualAxisSlot(int index)
{
    shownJoint_ = index;
    setCurrentJoint(index);
    updateLimitTexts();
}

// currentJoint_ can change without touching the limit texts; they follow shownJoint_, which is
// brought up to date here. ShowActualAxisSlot sets both at once.
void CalibrationBackend::switchJointClicked()
{
    shownJoint_ = currentJoint_;
    updateLimitTexts();
}

void CalibrationBackend::updateLimitTexts()
{
    // A joint without cached limits leaves the texts as they are. Each text has its own signal, so
    // a change of only the minimum does not announce the maximum.
    const auto it = axisLimits_.constFind(shownJoint_);
    if (it == axisLimits_.constEnd())
        return;
    const QString min = QString::number(it->min);
    const QString max = QString::number(it->max);
    if (min != minLimitText_) {
        minLimitText_ = min;
        emit minLimitTextChanged();
    }
    if (max != maxLimitText_) {
        maxLimitText_ = max;
        emit maxLimitTextChanged();
    }
}

void CalibrationBackend::SetMinAxisSlot(int index, int16_t pos)
{
    sdk::IKaldorCalibrator* calibrator = calibratorOf(connectionBackend_);
    if (!calibrator)
        return;
    // Stays false when the call throws as well as when the hand refuses, so the cache keeps the
    // last limit known to be in the hand.
    bool stored = false;
    guarded("SetMinLimit:", [&] { stored = calibrator->SetMinLimit(uint8_t(index), pos); });
    if (stored)
        axisLimits_[index].min = pos;
}

void CalibrationBackend::SetMaxAxisSlot(int index, int16_t pos)
{
    sdk::IKaldorCalibrator* calibrator = calibratorOf(connectionBackend_);
    if (!calibrator)
        return;
    bool stored = false;
    guarded("SetMaxLimit:", [&] { stored = calibrator->SetMaxLimit(uint8_t(index), pos); });
    if (stored)
        axisLimits_[index].max = pos;
}

// On a product with coupled limits a new minimum also moves the maximum, capped at 1023. For joint
// 7 (span 320), a minimum of 200 gives a maximum of 520, and 900 gives 1220, written as 1023. The
// second write goes to SetMaxAxisSlot and not to onMaxLimitRequested, which would in turn rewrite
// the minimum.
void CalibrationBackend::onMinLimitRequested(int joint, int16_t pos)
{
    SetMinAxisSlot(joint, pos);
    if (!productFacts(initProduct_).coupledLimits)
        return;
    if (const int span = coupledSpan(joint))
        SetMaxAxisSlot(joint, int16_t(std::min(int(pos) + span, 1023)));
}

// The mirror case: a new maximum pulls the minimum along, never below 0. For joint 4 (span 220), a
// maximum of 1000 gives a minimum of 780; for joint 9 (span 440), 300 gives -140, written as 0.
void CalibrationBackend::onMaxLimitRequested(int joint, int16_t pos)
{
    SetMaxAxisSlot(joint, pos);
    if (!productFacts(initProduct_).coupledLimits)
        return;
    if (const int span = coupledSpan(joint))
        SetMinAxisSlot(joint, int16_t(std::max(int(pos) - span, 0)));
}

void CalibrationBackend::autoZeroClicked()
{
    if (sdk::IKaldorCalibrator* calibrator = calibratorOf(connectionBackend_))
        guarded("Homing:", [&] { calibrator->Homing(0, 0); });
}

void CalibrationBackend::clearLimitClicked()
{
    sdk::IKaldorCalibrator* calibrator = calibratorOf(connectionBackend_);
    if (!calibrator)
        return;
    // The success message depends on the hand's own answer. An exception leaves this false, and
    // then only the log tells of the failure.
    bool cleared = false;
    guarded("ClearAllLimits:", [&] { cleared = calibrator->ClearAllLimits(); });
    if (cleared)
        emit infoRequested(tr("一键清空限位"), tr("清空限位成功"));
}

// Neither request changes the highlight here. That follows GetMotorEnable when the hand is next
// read, so it shows the hand's state and not the last button pressed.
void CalibrationBackend::enableClicked() { emit powerStateRequested(true); }
void CalibrationBackend::disableClicked() { emit powerStateRequested(false); }
void CalibrationBackend::loadLimitClicked() { emit openLimitFileRequested(); }

void CalibrationBackend::writeDeviceIdClicked(const QString&)
{
    emit infoRequested(tr("警告"), tr("当前按键不可用"));
}

void CalibrationBackend::setPollingActive(bool active)
{
    qDebug() << "[CalibrationBackend] setPollingActive:" << active << "timer_update_=" << timer_update_
             << "connectionBackend_=" << connectionBackend_.data() << "isConnected=" << linkUp()
             << "hand=" << handOf(connectionBackend_) << "calibrator=" << calibratorOf(connectionBackend_);
    // Kept to compare with the timer's state at the end, so the signal goes out only for a real
    // change. A start without a link or calibrator leaves the timer stopped and emits nothing.
    const bool wasActive = timer_update_->isActive();
    if (active) {
        if (!wasActive && linkUp() && calibratorOf(connectionBackend_)) {
            // Starts the count afresh, so an empty read left over from an earlier run cannot
            // combine with the first one of this run to drop the link.
            emptyReadCount_ = 0;
            timer_update_->start(kUpdateIntervalMs);
        }
    } else if (wasActive) {
        timer_update_->stop();
    }
    if (timer_update_->isActive() != wasActive)
        emit pollingActiveChanged();
}

void CalibrationBackend::stopPolling()
{
    // Lets the next run take the command values from the hand's real positions again.
    // setPollingActive(false) alone stops the timer but keeps the commands marked as seeded.
    commandSeeded_ = false;
    setPollingActive(false);
}

void CalibrationBackend::dropLink()
{
    // The opposition test holds a lease: it ends, and the link goes after
    // its call under way.
    opposition_.stop();
    if (connectionBackend_) {
        connectionBackend_->requestDisconnect();
        connectionBackend_->closePhysicalConnection();
    }
}

void CalibrationBackend::UpdateSlotFromSdk()
{
    if (!linkUp()) {
        // The timer is left running, so a link that comes back is noticed on a later tick.
        setDeviceInfoValue(QStringLiteral("connectState"), tr("设备离线"));
        return;
    }
    sdk::IKaldorCalibrator* calibrator = calibratorOf(connectionBackend_);
    if (!calibrator) {
        qDebug() << "[CalibrationBackend] UpdateSlotFromSdk: calibrator is null, skip";
        return;
    }
    setDeviceInfoValue(QStringLiteral("connectState"), tr("设备在线"));
    ++updateCount_;
    try {
        const std::vector<uint16_t> positions = calibrator->GetAllActualPositions();
        if (positions.empty()) {
            // One empty read is tolerated; two without a good one between them end the link.
            // Empty, good, empty counts 1, 0, 1 and keeps it, while empty, empty closes it. A read
            // that throws neither raises nor resets the count.
            if (++emptyReadCount_ >= 2) {
                emptyReadCount_ = 0;
                qWarning() << "[CalibrationBackend] two empty position reads, disconnecting";
                dropLink();
                // refreshDeviceInfo also calls this function, possibly with the timer stopped, and
                // then there is no polling to end.
                if (timer_update_->isActive()) {
                    commandSeeded_ = false;
                    setPollingActive(false);
                }
                // Replaces the online state that was set earlier in this same pass.
                setDeviceInfoValue(QStringLiteral("connectState"), tr("设备离线"));
            }
            return;
        }
        emptyReadCount_ = 0;
        if (sdk::PrivateKaldor* priv = privateOf(connectionBackend_)) {
            const uint16_t code = priv->GetErrorCode();
            // Shown in hexadecimal without leading zeros: a code of 18 appears as "0x12".
            setDeviceInfoValue(QStringLiteral("errorCode"), QStringLiteral("0x") + QString::number(code, 16));
            setEnableHighlighted(priv->GetMotorEnable());
        } else {
            setDeviceInfoValue(QStringLiteral("errorCode"), QStringLiteral("N/A"));
        }
        const int n = int(positions.size());
        for (const QPointer<AxisActualBackend>& tile : axis_backends_) {
            if (!tile)
                continue;
            // Tiles count joints from 1 and the position list from 0, so tile 3 reads
            // positions[2]. A tile beyond the reported joints keeps what it shows.
            const int k = tile->axisIndex();
            if (k < 1 || k > n)
                continue;
            // The cast back to int16_t restores negative positions: 65436 is shown as -100.
            tile->setPositionState(int16_t(positions[std::size_t(k - 1)]));
        }
        // Commands are copied from the hand only once per seeding. Doing it on each tick would
        // overwrite the value the operator is entering.
        if (!commandSeeded_) {
            for (const QPointer<AxisActualBackend>& tile : axis_backends_) {
                const int k = tile ? tile->axisIndex() : 0;
                if (k >= 1 && k <= n)
                    tile->setCommandPosition(int16_t(positions[std::size_t(k - 1)]));
            }
            commandSeeded_ = true;
        }
        const sdk::AxisLimitPos limits = calibrator->GetAxisLimitPos();
        if (!limits.empty()) {
            // Limited to the shorter list, so uneven lists are not read past their end. Entry i
            // belongs to joint i + 1, the numbering used by the cache and the tiles. An empty
            // report skips this and leaves the cached limits in place.
            const std::size_t m = std::min(limits.lower.size(), limits.upper.size());
            for (std::size_t i = 0; i < m; ++i)
                axisLimits_[int(i + 1)] = AxisLimit{int16_t(limits.lower[i]), int16_t(limits.upper[i])};
        }
        for (const QPointer<AxisActualBackend>& tile : axis_backends_) {
            if (!tile)
                continue;
            const auto it = axisLimits_.constFind(tile->axisIndex());
            if (it == axisLimits_.constEnd())
                tile->setCurrentLimits(0, 0);
            else
                tile->setCurrentLimits(it->min, it->max);
        }
    } catch (const std::exception& e) {
        // An exception ends only this pass. What was already handed to the tiles stays, and the
        // timer tries again on its next tick.
        qWarning() << "[CalibrationBackend] UpdateSlotFromSdk exception:" << e.what();
    } catch (...) {
        qWarning() << "[CalibrationBackend] UpdateSlotFromSdk unknown exception";
    }
}

void CalibrationBackend::refreshDeviceInfo()
{
    // Makes the UpdateSlotFromSdk call at the end set the tiles' commands to the positions it
    // reads, as if polling had just begun.
    commandSeeded_ = false;
    if (!linkUp()) {
        setDeviceInfoValue(QStringLiteral("connectState"), tr("设备离线"));
        return;
    }
    sdk::Kaldor* hand = handOf(connectionBackend_);
    if (!calibratorOf(connectionBackend_) || !hand) {
        updateLimitTexts();
        return;
    }
    QString serial, software, hardware, type, id;
    if (sdk::PrivateKaldor* priv = privateOf(connectionBackend_)) {
        // Each read is guarded by itself, so a serial number that cannot be read does not keep the
        // versions from being read.
        guarded("GetProductSerialNumber:",
                [&] { serial = serialText(priv->GetProductSerialNumber()); });
        guarded("GetVersionInfo:", [&] {
            const auto info = priv->GetVersionInfo();
            software = versionText(info.softwareVersion);
            hardware = versionText(info.hardwareVersion);
            type = QString::number(info.kind);
        });
    }
    // The public vendor data fills only what the private interface did not give. An empty software
    // version stands for the whole group of software, hardware and type, so these three come from
    // one source. If the private serial was read but the version call threw, the serial stays and
    // the other three come from the vendor data.
    if (serial.isEmpty() || software.isEmpty()) {
        guarded("GetVendorInfo:", [&] {
            const sdk::VendorInfo vendor = hand->GetVendorInfo();
            const QString vendorSerial = QString::fromStdString(vendor.serialNumber).trimmed();
            if (serial.isEmpty() && !vendorSerial.isEmpty())
                serial = vendorSerial;
            if (software.isEmpty()) {
                software = versionText(vendor.softwareVersion);
                hardware = versionText(vendor.hardwareVersion);
                type = QString::fromStdString(vendor.productModel);
            }
        });
    }
    guarded("GetDeviceInfo:", [&] { id = QString::number(hand->GetDeviceInfo().deviceId); });
    // All values are stored even when empty, so a read that failed clears the entry instead of
    // leaving the one of an earlier hand.
    setDeviceInfoValue(QStringLiteral("serialNumber"), serial);
    setDeviceInfoValue(QStringLiteral("softwareVersion"), software);
    setDeviceInfoValue(QStringLiteral("hardwareVersion"), hardware);
    setDeviceInfoValue(QStringLiteral("deviceType"), type);
    setDeviceInfoValue(QStringLiteral("deviceId"), id);
    if (sdk::PrivateKaldor* priv = privateOf(connectionBackend_)) {
        bool enabled = false;
        // A failed call leaves the highlight as it was instead of showing the initial false.
        if (guarded("GetMotorEnable:", [&] { enabled = priv->GetMotorEnable(); }))
            setEnableHighlighted(enabled);
    }
    // Must run before updateLimitTexts, which reads the limit cache that this call fills.
    UpdateSlotFromSdk();
    updateLimitTexts();
}

std::vector<uint16_t> CalibrationBackend::initialPose(int jointCount)
{
    if (jointCount == 4)
        return {4000, 4000, 4000, 2048};
    std::vector<uint16_t> pose = kRestPose;
    // Six joints get the first six values of kRestPose; twelve get all ten and then 2048 twice.
    // The lower bound of 0 matters because a negative count cast to size_t would become a huge
    // size.
    pose.resize(std::size_t(std::max(jointCount, 0)), 2048);
    return pose;
}

std::vector<std::vector<uint16_t>> CalibrationBackend::oppositionSteps(int jointCount)
{
    // The first step repeats initialPose(4), which the test sends just before without a pause. The
    // poses then close in stages, go back through the third one and end where they began. Six
    // steps mean six pauses of kOppositionStepMs.
    if (jointCount == 4)
        return {{4000, 4000, 4000, 2048}, {3600, 3200, 3200, 2048}, {2200, 1400, 1400, 1200},
                {1500, 900, 900, 700},    {2200, 1400, 1400, 1200}, {4000, 4000, 4000, 2048}};
    // Coming back to kRestPose after a pose lets the next one start from the same position.
    return {kRestPose,
            {2596, 1515, 468, 403, 1935, 3599, 438, 3601, 455, 3596},
            kRestPose,
            {1833, 1610, 371, 2026, 4094, 2033, 2072, 4094, 39, 4093},
            kRestPose,
            {1483, 2305, 177, 378, 3601, 3599, 298, 1902, 457, 3598},
            kRestPose,
            {1128, 1974, 445, 2026, 4094, 4094, 2072, 4094, 39, 1558}};
}

void CalibrationBackend::initialPosClicked()
{
    sdk::Kaldor* hand = handOf(connectionBackend_);
    sdk::PrivateKaldor* priv = privateOf(connectionBackend_);
    if (!linkUp() || (!hand && !priv)) {
        emit warningRequested(tr("警告"), tr("设备未连接"));
        return;
    }
    const std::vector<uint16_t> pose = initialPose(jointCount());
    // Sent directly on the calling thread. A failure is only logged and shows no message.
    guarded("initial pose:", [&] { sendPose(priv, hand, pose); });
}

bool CalibrationBackend::oppositionTestRunning() const { return opposition_.isRunning(); }

void CalibrationBackend::cancelAndWait() { opposition_.stopAndWait("InterferenceTest"); }

void CalibrationBackend::interferenceTestClicked()
{
    // The task holds the lease: the link stays open until its last call.
    const HandLease lease = leaseOf(connectionBackend_);
    // Both pointers come from the lease and not from handOf, so the task calls exactly the hand
    // that its lease keeps open.
    sdk::Kaldor* hand = lease.hand();
    sdk::PrivateKaldor* priv = lease.privateHand();
    if (!linkUp() || !lease.isLive() || (!hand && !priv)) {
        emit warningRequested(tr("警告"), tr("设备未连接"));
        return;
    }
    const int joints = jointCount();
    qDebug() << "[InterferenceTest] start, joint_count =" << joints;
    // Turned off before the task starts and on again by the task's closing post, so the button
    // cannot start a second test in between.
    setInterferenceTestEnabled(false);
    // A test still finishing (its end not yet delivered) is waited for first.
    if (oppositionTestRunning())
        cancelAndWait();

    // The task gets everything it needs now and touches no UI object; its
    // end comes back as a post, dropped when this object is gone by then.
    const std::vector<uint16_t> firstPose = initialPose(joints);
    const auto steps = oppositionSteps(joints);
    opposition_ = tasks_.start(
        [this, lease, priv, hand, firstPose, steps](TaskContext& context) {
            // A task stopped before its first line sends no pose at all, but it still reaches the
            // post at the end.
            bool complete = !context.stopped();
            try {
                if (complete)
                    sendPose(priv, hand, firstPose);
                for (const auto& step : steps) {
                    if (!complete)
                        break;
                    if (context.stopped()) {
                        complete = false;
                        break;
                    }
                    sendPose(priv, hand, step);
                    // A wait that returns false counts as a stop: the remaining poses are dropped
                    // and the completion message is left out.
                    if (!context.wait(kOppositionStepMs)) {
                        complete = false;
                        break;
                    }
                }
            } catch (const std::exception& e) {
                // sendPose does not catch anything itself. Catching here keeps the exception
                // inside the task and lets it go on to the post that enables the button again.
                qWarning() << "[InterferenceTest] hand call failed:" << e.what();
                complete = false;
            } catch (...) {
                qWarning() << "[InterferenceTest] hand call failed: unknown exception";
                complete = false;
            }
            // Posted after success, stop and failure alike, because the button has to be enabled
            // in each case; only the message depends on complete.
            context.post([this, complete] {
                setInterferenceTestEnabled(true);
                if (complete)
                    emit infoRequested(tr("提示"), tr("对指测试完成"));
            });
        },
        lease.session(), OwnerAccess::PostsOnly);
}

void CalibrationBackend::writeSerialNumberClicked(const QString& snText)
{
    sdk::PrivateKaldor* priv = privateOf(connectionBackend_);
    if (!priv) {
        emit warningRequested(tr("设置失败"), tr("当前设备不支持设置序列号"));
        return;
    }
    const QString text = snText.trimmed();
    // Measured after trimming, so spaces around the text do not count. Together with the Latin-1
    // check below, 19 characters become exactly 19 bytes.
    if (text.size() != 19) {
        emit warningRequested(tr("设置失败"), tr("序列号长度应为19"));
        return;
    }
    // Written only when every character has a Latin-1 byte: a character
    // without one would reach the hand as "?".
    for (const QChar c : text) {
        // "é" (0xE9) passes, while "€" (0x20AC) is refused.
        if (c.unicode() > 0xff) {
            emit warningRequested(tr("设置失败"), tr("序列号只能包含 Latin-1 字符"));
            return;
        }
    }
    const QByteArray bytes = text.toLatin1();
    bool written = false;
    guarded("SetProductSerialNumber:", [&] {
        written = priv->SetProductSerialNumber(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    });
    if (!written)
        return;
    // Read back from the hand instead of copied from the input, so the page shows what the hand
    // reports.
    QString serial;
    guarded("GetProductSerialNumber:",
            [&] { serial = serialText(priv->GetProductSerialNumber()); });
    setDeviceInfoValue(QStringLiteral("serialNumber"), serial);
    emit infoRequested(tr("设置序列号"), tr("设置成功"));
}

QString CalibrationBackend::limitWorkbookName(const QString& serial, const QString& timeStamp)
{
    // An empty serial keeps the plain "_<time>" name; any other is cleaned
    // so that a "/" or ".." in it cannot leave the workbook folder.
    const QString part = serial.isEmpty() ? QString() : sanitizeFileComponent(serial);
    return part + QLatin1Char('_') + timeStamp + QStringLiteral(".xlsx");
}

void CalibrationBackend::saveLimitClicked()
{
    if (!handOf(connectionBackend_) || !calibratorOf(connectionBackend_))
        return;
    const QString folder = exportDir() + QStringLiteral("/calibration_files");
    // Creates missing parent folders too and does nothing harmful when the folder already exists.
    // If it fails, the save below fails and shows the warning.
    QDir().mkpath(folder);
    const QString serial = deviceInfo_.value(QStringLiteral("serialNumber")).toString();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    const QString path = folder + QLatin1Char('/') + limitWorkbookName(serial, stamp);

    xlsx::Document doc;
    const QStringList header = {QStringLiteral("SN"), QStringLiteral("测试项目"), QStringLiteral("设备型号"),
                                QStringLiteral("软件版本"), QStringLiteral("硬件版本"), QStringLiteral("标定时间")};
    for (int c = 0; c < header.size(); ++c)
        doc.write(1, c + 1, header[c]);
    // The serial goes to row 2, column 1, which is the cell A2 that applyLimitWorkbook compares
    // with the hand's serial. Moving it would make saved workbooks unusable for loading.
    const QStringList second = {serial,
                                QStringLiteral("标定数据"),
                                deviceInfo_.value(QStringLiteral("deviceType")).toString(),
                                deviceInfo_.value(QStringLiteral("softwareVersion")).toString(),
                                deviceInfo_.value(QStringLiteral("hardwareVersion")).toString(),
                                stamp};
    for (int c = 0; c < second.size(); ++c)
        doc.write(2, c + 1, second[c]);
    doc.write(3, 1, QStringLiteral("当前设备限位情况"));
    doc.write(4, 1, QStringLiteral("当前关节"));
    doc.write(4, 2, QStringLiteral("低限位"));
    doc.write(4, 3, QStringLiteral("高限位"));
    // Has to stay the first joint row, since applyLimitWorkbook works out the joint from the row
    // number. The minimum belongs in column 2 and the maximum in column 3 for the same reason.
    int row = 5;
    for (auto it = axisLimits_.constBegin(); it != axisLimits_.constEnd(); ++it, ++row) {
        doc.write(row, 1, QString::number(it.key()) + QLatin1Char('#'));
        doc.write(row, 2, QString::number(it->min));
        doc.write(row, 3, QString::number(it->max));
    }
    if (doc.saveAs(path))
        emit infoRequested(tr("保存限位"), tr("保存成功"));
    else
        emit warningRequested(tr("保存限位"), tr("保存失败"));
}

void CalibrationBackend::setLimitFileReading(bool reading)
{
    if (reading == limitFileReading_)
        return;
    limitFileReading_ = reading;
    emit limitFileReadingChanged();
}

void CalibrationBackend::onLimitFileSelected(const QString& path)
{
    lastLimitFile_ = path;
    if (path.isEmpty())
        return;
    if (!handOf(connectionBackend_) || !calibratorOf(connectionBackend_))
        return;
    // One workbook at a time: a second choice made meanwhile is logged and dropped, not queued.
    if (limitFileReading_) {
        qWarning().noquote() << QStringLiteral("[CalibrationBackend] limit workbook %1 not read: another one is being read")
                                    .arg(path);
        return;
    }
    // A limit workbook holds a few dozen cells; a file that only looks like
    // one is held to bounds far above that, and it is read beside the UI
    // thread, so that even one at those bounds leaves the window answering.
    xlsx::ReadLimits limits;
    limits.fileBytes = 4 * 1024 * 1024;
    limits.partBytes = limits.totalBytes = 16 * 1024 * 1024;
    limits.sheets = 16;
    limits.cells = 100000;
    limits.merges = 10000;
    limits.sharedStrings = 100000;
    setLimitFileReading(true);
    // Bound to the open link: a workbook read for a hand that went away
    // meanwhile is not applied to the next one.
    const HandSession hand = connectionBackend_ && connectionBackend_->handLink().isReady()
                                 ? connectionBackend_->handLink().session()
                                 : HandSession();
    tasks_.start(
        [this, path, limits](TaskContext& context) {
            // Shared between the task and its post, so the document outlives the task body until
            // the post has used it.
            auto doc = std::make_shared<xlsx::Document>();
            // The result is not examined here; applyLimitWorkbook asks isLoaded and logs the
            // reason for a failure.
            doc->load(path, limits);
            context.post([this, path, doc, task = context.task()] {
                // Cleared before the stop check, because returning first would leave the flag set
                // and have later files turned away.
                setLimitFileReading(false);
                if (task.isStopped()) {
                    qWarning().noquote()
                        << QStringLiteral("[CalibrationBackend] limit workbook %1 not applied: the hand went away "
                                          "while it was read")
                               .arg(path);
                    return;
                }
                applyLimitWorkbook(path, *doc);
            });
        },
        hand);
}

void CalibrationBackend::applyLimitWorkbook(const QString& path, const xlsx::Document& doc)
{
    // Checked again, since the hand that was there when the file was chosen may be gone once the
    // reading is done.
    if (!handOf(connectionBackend_) || !calibratorOf(connectionBackend_))
        return;
    if (!doc.isLoaded()) {
        qWarning().noquote() << "[CalibrationBackend] limit workbook not read:" << doc.errorString();
        return;
    }
    const QString serial = deviceInfo_.value(QStringLiteral("serialNumber")).toString();
    const QString workbookSerial = doc.read(QStringLiteral("A2")).toString();
    // Limits belong to one particular hand, so the match has to be exact before the first one is
    // written.
    if (workbookSerial != serial) {
        qWarning().noquote() << QStringLiteral("[CalibrationBackend] limit workbook %1 not applied: it holds the serial "
                                               "number \"%2\", the hand's is \"%3\"")
                                    .arg(path, workbookSerial, serial);
        return;
    }
    const int rows = doc.dimension().rowCount();
    const int joints = jointCount();
    // The raw position range of a joint: a limit outside it would reach the
    // hand wrapped to 16 bits (70000 as 4464, -1 as 65535 on a 0-based hand).
    const ProductEntry& facts = productFacts(connectionBackend_ ? connectionBackend_->productType() : ProductType::KaldorM1);
    const int lowest = facts.calibrationMin;
    const int highest = facts.calibrationMax;
    for (int r = 5; r <= rows; ++r) {
        // The joint comes from the row alone: row 5 is joint 1 and row 11 is joint 7. The label in
        // column 1 is not read.
        const int joint = r - 4;
        // Rows beyond the product's joints are ignored. With 10 joints, row 14 is the last one
        // used, and a shorter workbook simply ends sooner.
        if (joint > joints)
            break;
        for (int column : {2, 3}) {
            // A cell that is empty, not a whole number or outside the joint's
            // range is left out rather than writing a wrong limit to the hand.
            bool ok = false;
            const QString text = doc.read(r, column).toString().trimmed();
            const int value = text.toInt(&ok);
            if (!ok || value < lowest || value > highest) {
                qWarning() << "[CalibrationBackend] limit workbook: row" << r << "column" << column
                           << "is not an integer in" << lowest << ".." << highest << ", skipped:" << text;
                // Skips this one cell only; the other limit in the same row is still checked and
                // written.
                continue;
            }
            // Calls the plain slots and not onMinLimitRequested or onMaxLimitRequested, whose
            // coupling would overwrite the other limit. A row for joint 7 with 100 and 400 is
            // written as it stands, without the minimum first forcing a maximum of 420.
            if (column == 2)
                SetMinAxisSlot(joint, int16_t(value));
            else
                SetMaxAxisSlot(joint, int16_t(value));
        }
    }
}

} // namespace corvane::hmi
