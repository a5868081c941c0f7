#include "backends/engineering/MainPageBackend.h"

#include "backends/pressure/PressureDisplayBackend.h"

#include <QDebug>
#include <QVariantMap>

#include <algorithm>

namespace sdk = corvane::kaldor;

namespace corvane::hmi {

namespace {

QString versionText(const sdk::Version& v)
{
    return QStringLiteral("%1.%2.%3").arg(v[0]).arg(v[1]).arg(v[2]);
}

} // namespace

MainPageBackend::MainPageBackend(QObject* parent)
    : QObject(parent)
    , dataCache_(new AxisDataCache(this))
{
    connect(dataCache_, &AxisDataCache::currentDetailJointChanged, this,
            &MainPageBackend::currentDetailJointChanged);
}

MainPageBackend::~MainPageBackend()
{
    for (const QPointer<AxisSimpleBackend>& tile : tiles_)
        if (tile)
            disconnect(tile, nullptr, this, nullptr);
    // Only the flags: the event loop must not run inside a destructor.
    if (axisPlotBackend_)
        axisPlotBackend_->closeWindow(AxisPlotBackend::CloseContext::Destructor);
}

void MainPageBackend::setPressureBackend(PressureDisplayBackend* backend)
{
    if (backend == pressureBackend_)
        return;
    pressureBackend_ = backend;
    emit pressureBackendChanged();
}

void MainPageBackend::setAxisPlotBackend(AxisPlotBackend* backend)
{
    if (backend == axisPlotBackend_)
        return;
    axisPlotBackend_ = backend;
    emit axisPlotBackendChanged();
}

void MainPageBackend::init(const QList<AxisSimpleBackend*>& tiles, int jointCount, ProductType productType)
{
    productType_ = productType;
    for (const QPointer<AxisSimpleBackend>& tile : tiles_)
        if (tile)
            disconnect(tile, nullptr, this, nullptr);
    tiles_.clear();
    for (AxisSimpleBackend* tile : tiles)
        tiles_.append(tile);
    const int n = jointCount < 1 ? 10 : jointCount;
    if (n != jointCount_) {
        jointCount_ = n;
        emit jointCountChanged();
    }
    const int max = productType == ProductType::KaldorM2 ? 2000 : 4095;
    for (AxisSimpleBackend* tile : tiles) {
        if (!tile)
            continue;
        tile->setAxisTitle(QString());
        tile->setMaxPosition(max);
        connect(tile, &AxisSimpleBackend::setPositionRequested, this, &MainPageBackend::positionSetRequested);
        connect(tile, &AxisSimpleBackend::showRequested, this,
                [this](int index) { dataCache_->switchDetailJoint(index); });
    }
    dataCache_->setTiles(tiles, axisPlotBackend_);
}

void MainPageBackend::updateControlModeOptions(ProductType productType)
{
    controlModeOptions_.clear();
    controlModes_.clear();
    controlModeSupported_ = false;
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
}

void MainPageBackend::applyControlMode(int modeIndex)
{
    if (!controlModeSupported_) {
        emit warningRequested(tr("提示"), tr("当前产品不支持控制模式切换"));
        return;
    }
    if (modeIndex < 0 || modeIndex >= int(controlModes_.size())) {
        emit warningRequested(tr("提示"), tr("控制模式索引无效"));
        return;
    }
    emit setControlModeRequest(std::vector<uchar>(std::size_t(jointCount_), controlModes_[std::size_t(modeIndex)]));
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

void MainPageBackend::setConnected(bool connected)
{
    connected_.exchange(connected);
    dataCache_->reset();
    if (!connected) {
        setEnableState(tr("失能"));
        setEnableHighlighted(false);
    }
}

void MainPageBackend::resetOnDisconnect()
{
    deviceInfo_.clear();
    deviceInfo_.insert(QStringLiteral("connectState"), tr("设备离线"));
    emit deviceInfoChanged();
    setEnableState(tr("失能"));
}

void MainPageBackend::setDeviceInfoValue(const QString& key, const QString& value)
{
    const auto it = deviceInfo_.constFind(key);
    if (it != deviceInfo_.constEnd() && it->toString() == value)
        return;
    deviceInfo_.insert(key, value);
    emit deviceInfoChanged();
}

void MainPageBackend::updateDeviceInfo(const sdk::VendorInfo& vendor, const sdk::DeviceInfo& device,
                                       const QString& serialNumber)
{
    setDeviceInfoValue(QStringLiteral("connectState"), tr("设备在线"));
    setDeviceInfoValue(QStringLiteral("deviceType"), QString::fromStdString(vendor.productModel));
    setDeviceInfoValue(QStringLiteral("softwareVersion"), versionText(vendor.softwareVersion));
    setDeviceInfoValue(QStringLiteral("hardwareVersion"), versionText(vendor.hardwareVersion));
    setDeviceInfoValue(QStringLiteral("deviceId"), QString::number(device.deviceId));
    const QString serial =
        serialNumber.isEmpty() ? QString::fromStdString(vendor.serialNumber).trimmed() : serialNumber;
    setDeviceInfoValue(QStringLiteral("serialNumber"), serial);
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

void MainPageBackend::setJointRanges(const std::vector<uint16_t>& ranges) { jointRanges_ = ranges; }

void MainPageBackend::onActionNameEntered(const QString& name)
{
    // The action store of the playback tab takes the name; until then the
    // page keeps it.
    lastActionName_ = name;
    qDebug() << "[MainPageBackend] action name entered:" << name;
}

void MainPageBackend::setPressureWindowVisible(bool visible)
{
    if (visible == pressureWindowVisible_)
        return;
    pressureWindowVisible_ = visible;
    emit pressureWindowVisibleChanged();
    emit pressurePollToggled(visible);
}

void MainPageBackend::updateJointFeedback(const std::vector<int16_t>& positions,
                                          const std::vector<int16_t>& temperatures,
                                          const std::vector<int16_t>& currents)
{
    positions_ = positions;
    temperatures_ = temperatures;
    currents_ = currents;
    dataCache_->updateJointFeedback(positions, temperatures, currents);
    rebuildRows();
}

void MainPageBackend::updateJointVelocities(const std::vector<int16_t>& velocities)
{
    velocities_ = velocities;
    rebuildRows();
}

void MainPageBackend::updateJointLoads(const std::vector<int16_t>& loads)
{
    loads_ = loads;
    rebuildRows();
}

void MainPageBackend::updateTactileData(const QList<int>& thumb, const QList<int>& indexFinger,
                                        const QList<int>& middleFinger, const QList<int>& ringFinger,
                                        const QList<int>& pinkyFinger, const QList<int>& palm,
                                        const QList<int>& back)
{
    tactileSample_ = {thumb, indexFinger, middleFinger, ringFinger, pinkyFinger, palm, back};
    const bool first = !hasTactileData_;
    hasTactileData_ = true;
    if (pressureBackend_)
        pressureBackend_->setRegionData(thumb, indexFinger, middleFinger, ringFinger, pinkyFinger, palm, back);
    if (first)
        emit tactileDataChanged();
}

void MainPageBackend::rebuildRows()
{
    const auto cell = [](const std::vector<int16_t>& values, std::size_t i) {
        return i < values.size() ? QVariant(int(values[i])) : QVariant();
    };
    QVariantList rows;
    rows.reserve(qsizetype(positions_.size()));
    for (std::size_t i = 0; i < positions_.size(); ++i) {
        QVariantMap row;
        row.insert(QStringLiteral("joint"), int(i + 1));
        row.insert(QStringLiteral("position"), cell(positions_, i));
        row.insert(QStringLiteral("temperature"), cell(temperatures_, i));
        row.insert(QStringLiteral("current"), cell(currents_, i));
        row.insert(QStringLiteral("velocity"), cell(velocities_, i));
        row.insert(QStringLiteral("load"), cell(loads_, i));
        rows.append(row);
    }
    if (rows == jointRows_)
        return;
    jointRows_ = std::move(rows);
    emit jointRowsChanged();
}

} // namespace corvane::hmi
