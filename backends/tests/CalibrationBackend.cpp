#include "backends/tests/CalibrationBackend.h"

#include "app/AppContext.h"
#include "backends/engineering/AxisActualBackend.h"
#include "connection/ConnectionBackend.h"

#include <QDebug>
#include <QTimer>

#include <algorithm>
#include <exception>

namespace sdk = corvane::kaldor;

namespace corvane::hmi {

namespace {

// Runs one calibration call; a library failure of any kind is logged and
// changes nothing.
template <typename Fn>
bool guarded(const char* what, Fn&& fn)
{
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        qWarning() << "[CalibrationBackend]" << what << e.what();
    } catch (...) {
        qWarning() << "[CalibrationBackend]" << what << "unknown exception";
    }
    return false;
}

} // namespace

CalibrationBackend::CalibrationBackend(QObject* parent)
    : QObject(parent)
    , timer_update_(new QTimer(this))
{
    timer_update_->setInterval(kUpdateIntervalMs);
    connect(timer_update_, &QTimer::timeout, this, &CalibrationBackend::UpdateSlotFromSdk);
}

namespace {

sdk::IKaldorCalibrator* calibratorOf(ConnectionBackend* connection)
{
    sdk::Kaldor* hand = connection ? connection->hand() : nullptr;
    if (!hand) {
        AppContext* context = AppContext::instance();
        hand = context ? context->hand() : nullptr;
    }
    return dynamic_cast<sdk::IKaldorCalibrator*>(hand);
}

} // namespace

bool CalibrationBackend::pollingActive() const { return timer_update_->isActive(); }

void CalibrationBackend::init(const QList<AxisActualBackend*>& tiles, ConnectionBackend* connection)
{
    for (const QPointer<AxisActualBackend>& tile : tiles_)
        if (tile)
            disconnect(tile, nullptr, this, nullptr);
    tiles_.clear();
    if (connectionWatch_)
        disconnect(connectionWatch_);
    connection_ = connection;

    const ProductType product = connection ? connection->productType() : ProductType::KaldorM1;
    initProduct_ = product;
    const ProductEntry* entry = connection ? findProduct(product) : nullptr;
    const int jointMax = entry ? entry->jointCount : 10;
    if (jointMax != jointMax_) {
        jointMax_ = jointMax;
        emit jointMaxChanged();
    }

    for (AxisActualBackend* tile : tiles) {
        if (!tile)
            continue;
        tiles_.append(tile);
        disconnect(tile, nullptr, this, nullptr);
        const int k = tile->axisIndex();
        if (product == ProductType::KaldorM4) {
            tile->setMinPosition(-1800);
            tile->setMaxPosition(1800);
        } else if (product == ProductType::KaldorM3) {
            tile->setMinPosition(0);
            tile->setMaxPosition(4095);
        } else {
            tile->setMinPosition(0);
            tile->setMaxPosition(k == 4 || k == 7 || k == 9 ? 1024 : 4095);
        }
        tile->setShowButtonVisible(false);
        connect(tile, &AxisActualBackend::setActualPosRequested, this, &CalibrationBackend::SetActualPosiionSlot);
        connect(tile, &AxisActualBackend::actualHomingRequested, this, &CalibrationBackend::ActualHomingSlot);
        connect(tile, &AxisActualBackend::setPositionBDRequested, this, &CalibrationBackend::SetPosition_BD_clicked);
        connect(tile, &AxisActualBackend::warningRequested, this, &CalibrationBackend::warningRequested);
        // The tile's own number decides the joint, not the signal's index.
        connect(tile, &AxisActualBackend::setMinPosRequested, this,
                [this, k](int, int16_t pos) { onMinLimitRequested(k, pos); });
        connect(tile, &AxisActualBackend::setMaxPosRequested, this,
                [this, k](int, int16_t pos) { onMaxLimitRequested(k, pos); });
    }
    if (connection) {
        const bool connected = connection->connected();
        for (const QPointer<AxisActualBackend>& tile : tiles_)
            tile->setConnected(connected);
        connectionWatch_ =
            connect(connection, &ConnectionBackend::connectedChanged, this, &CalibrationBackend::onConnectedChanged);
    }
}

void CalibrationBackend::onConnectedChanged()
{
    const bool connected = connection_ && connection_->connected();
    for (const QPointer<AxisActualBackend>& tile : tiles_) {
        if (!tile)
            continue;
        tile->setConnected(connected);
        if (!connected)
            tile->setCommandPosition(int16_t(tile->minPosition()));
    }
}

void CalibrationBackend::SetActualPosiionSlot(int index, int16_t pos)
{
    if (sdk::IKaldorCalibrator* calibrator = calibratorOf(connection_))
        guarded("SetActualPosition:", [&] { calibrator->SetActualPosition(uint8_t(index), uint16_t(pos)); });
}

void CalibrationBackend::SetPosition_BD_clicked(int index, int16_t pos) { SetActualPosiionSlot(index, pos); }

void CalibrationBackend::ActualHomingSlot(int index, int value)
{
    if (sdk::IKaldorCalibrator* calibrator = calibratorOf(connection_))
        guarded("Homing:", [&] { calibrator->Homing(uint8_t(index), uint16_t(value)); });
}

void CalibrationBackend::SetMinAxisSlot(int index, int16_t pos)
{
    sdk::IKaldorCalibrator* calibrator = calibratorOf(connection_);
    if (!calibrator)
        return;
    bool stored = false;
    guarded("SetMinLimit:", [&] { stored = calibrator->SetMinLimit(uint8_t(index), pos); });
    if (stored)
        limits_[index].first = pos;
}

void CalibrationBackend::SetMaxAxisSlot(int index, int16_t pos)
{
    sdk::IKaldorCalibrator* calibrator = calibratorOf(connection_);
    if (!calibrator)
        return;
    bool stored = false;
    guarded("SetMaxLimit:", [&] { stored = calibrator->SetMaxLimit(uint8_t(index), pos); });
    if (stored)
        limits_[index].second = pos;
}

namespace {

// Joints 4, 7 and 9 of the products with coupled limits: the span kept
// between a joint's minimum and maximum.
int coupledSpan(int joint)
{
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

} // namespace

void CalibrationBackend::onMinLimitRequested(int joint, int16_t pos)
{
    SetMinAxisSlot(joint, pos);
    if (initProduct_ == ProductType::KaldorM3 || initProduct_ == ProductType::KaldorM4)
        return;
    if (const int span = coupledSpan(joint))
        SetMaxAxisSlot(joint, int16_t(std::min(int(pos) + span, 1023)));
}

void CalibrationBackend::onMaxLimitRequested(int joint, int16_t pos)
{
    SetMaxAxisSlot(joint, pos);
    if (initProduct_ == ProductType::KaldorM3 || initProduct_ == ProductType::KaldorM4)
        return;
    if (const int span = coupledSpan(joint))
        SetMinAxisSlot(joint, int16_t(std::max(int(pos) - span, 0)));
}

void CalibrationBackend::setPollingActive(bool active)
{
    qDebug() << "[CalibrationBackend] setPollingActive:" << active;
    const bool wasActive = timer_update_->isActive();
    if (active) {
        AppContext* context = AppContext::instance();
        if (!wasActive && context && context->hand() && calibratorOf(connection_)) {
            updateCount_ = 0;
            emptyReads_ = 0;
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
    firstRead_ = true;
    setPollingActive(false);
}

void CalibrationBackend::UpdateSlotFromSdk()
{
    sdk::IKaldorCalibrator* calibrator = calibratorOf(connection_);
    if (!calibrator)
        return;
    ++updateCount_;
    std::vector<uint16_t> positions;
    if (!guarded("UpdateSlotFromSdk:", [&] { positions = calibrator->GetAllActualPositions(); }))
        return;
    if (positions.empty()) {
        if (++emptyReads_ >= 2) {
            qWarning() << "[CalibrationBackend] two empty position reads, disconnecting";
            firstRead_ = true;
            setPollingActive(false);
            if (connection_)
                connection_->requestDisconnect();
        }
        return;
    }
    emptyReads_ = 0;
    const int n = int(positions.size());
    for (const QPointer<AxisActualBackend>& tile : tiles_) {
        if (!tile)
            continue;
        const int k = tile->axisIndex();
        if (k < 1 || k > n)
            continue;
        const int16_t value = int16_t(positions[std::size_t(k - 1)]);
        tile->setPositionState(value);
        if (firstRead_)
            tile->setCommandPosition(value);
    }
    firstRead_ = false;

    QVariantList list;
    list.reserve(qsizetype(positions.size()));
    for (uint16_t p : positions)
        list.append(int(p));
    if (list != actualPositions_) {
        actualPositions_ = std::move(list);
        emit actualPositionsChanged();
    }

    sdk::AxisLimitPos limits;
    if (guarded("GetAxisLimitPos:", [&] { limits = calibrator->GetAxisLimitPos(); }) && !limits.empty()) {
        for (std::size_t i = 0; i < limits.lower.size(); ++i)
            limits_[int(i + 1)].first = limits.lower[i];
        for (std::size_t i = 0; i < limits.upper.size(); ++i)
            limits_[int(i + 1)].second = limits.upper[i];
    }
    for (const QPointer<AxisActualBackend>& tile : tiles_) {
        if (!tile)
            continue;
        const auto it = limits_.constFind(tile->axisIndex());
        if (it == limits_.constEnd())
            tile->setCurrentLimits(0, 0);
        else
            tile->setCurrentLimits(it->first, it->second);
    }
}

void CalibrationBackend::onLimitFileSelected(const QString& path)
{
    // Reading the limit workbook arrives with the calibration tools; the
    // choice is kept for them.
    lastLimitFile_ = path;
    qDebug() << "[CalibrationBackend] limit file selected:" << path;
}

void CalibrationBackend::refreshDeviceInfo()
{
    sdk::Kaldor* hand = connection_ ? connection_->hand() : nullptr;
    if (!hand)
        return;
    sdk::VendorInfo vendor;
    if (!guarded("refreshDeviceInfo:", [&] { vendor = hand->GetVendorInfo(); }))
        return;
    QVariantMap info;
    info.insert(QStringLiteral("deviceType"), QString::fromStdString(vendor.productModel));
    info.insert(QStringLiteral("serialNumber"), QString::fromStdString(vendor.serialNumber).trimmed());
    if (info != deviceInfo_) {
        deviceInfo_ = std::move(info);
        emit deviceInfoChanged();
    }
}

void CalibrationBackend::setEnableHighlighted(bool highlighted)
{
    if (highlighted == enableHighlighted_)
        return;
    enableHighlighted_ = highlighted;
    emit enableHighlightedChanged();
}

} // namespace corvane::hmi
