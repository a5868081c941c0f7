#include "backends/control/ControlPanelBackend.h"

#include "app/AppPaths.h"
#include "app/UserLogBuffer.h"
#include "connection/ProductCatalog.h"

#include <QDateTime>
#include <QDebug>

#include <algorithm>

namespace corvane::hmi {

namespace sdk = corvane::kaldor;

ControlPanelBackend::ControlPanelBackend(QObject* parent)
    : QObject(parent)
{
    logBuffer_ = new UserLogBuffer(exportDir() + QStringLiteral("/system_logs"), this);
    // Log lines arrive in bursts; the text is published at most every 100 ms.
    logNotifyTimer_.setInterval(100);
    connect(&logNotifyTimer_, &QTimer::timeout, this, [this] {
        if (!logDirty_)
            return;
        logDirty_ = false;
        emit logTextChanged();
    });
    logNotifyTimer_.start();
}

ControlPanelBackend::~ControlPanelBackend() = default;

QString ControlPanelBackend::logText() const
{
    return logBuffer_ ? logBuffer_->text() : QString();
}

void ControlPanelBackend::setConnected(bool connected)
{
    if (connected_.load() == connected)
        return;
    connected_.store(connected);
    if (!connected && deviceResponded_.load()) {
        deviceResponded_.store(false);
        emit deviceRespondedChanged();
    }
    emit connectedChanged();
}

void ControlPanelBackend::setDeviceResponded(bool responded)
{
    if (deviceResponded_.load() == responded)
        return;
    deviceResponded_.store(responded);
    emit deviceRespondedChanged();
}

void ControlPanelBackend::setCsvLogEnabled(bool enabled)
{
    if (csvLogEnabled_ == enabled)
        return;
    csvLogEnabled_ = enabled;
    emit csvLogEnabledChanged();
}

void ControlPanelBackend::setCsvLogPath(const QString& path)
{
    if (csvLogPath_ == path)
        return;
    csvLogPath_ = path;
    emit csvLogPathChanged();
}

void ControlPanelBackend::setActionCsvLogEnabled(bool enabled)
{
    if (actionCsvLogEnabled_ == enabled)
        return;
    actionCsvLogEnabled_ = enabled;
    emit actionCsvLogEnabledChanged();
}

void ControlPanelBackend::setActionCsvLogPath(const QString& path)
{
    if (actionCsvLogPath_ == path)
        return;
    actionCsvLogPath_ = path;
    emit actionCsvLogPathChanged();
}

void ControlPanelBackend::setTesterRunning(bool running)
{
    if (testerRunning_ == running)
        return;
    testerRunning_ = running;
    emit testerRunningChanged();
}

void ControlPanelBackend::initForProduct(sdk::ProductType product)
{
    productType_ = product;
    const ProductEntry* entry = findProduct(product);
    const int count = entry ? entry->jointCount : 10;
    positionMin_ = 0;
    positionMax_ = product == sdk::ProductType::KaldorM2 ? 2000 : 4095;

    jointCount_ = count;
    jointLabels_.clear();
    sliderValues_.clear();
    dataLabels_.clear();
    for (int i = 0; i < count; ++i) {
        jointLabels_.append(tr("关节%1").arg(i + 1));
        sliderValues_.append(0);
        dataLabels_.append(0);
    }
    lastPositions_.assign(static_cast<size_t>(count), 0);
    emit controlRangesChanged();
    emit jointCountChanged();
    emit sliderValuesChanged();
    emit dataLabelsChanged();
}

void ControlPanelBackend::initControlModes(sdk::ProductType product)
{
    productType_ = product;
}

void ControlPanelBackend::setLeftHand(bool leftHand)
{
    if (leftHand_ == leftHand)
        return;
    leftHand_ = leftHand;
    emit actionNamesChanged();
}

void ControlPanelBackend::updateDataLabels(const std::vector<uint16_t>& positions)
{
    if (static_cast<int>(positions.size()) != jointCount_)
        return;
    dataLabels_.clear();
    for (uint16_t p : positions)
        dataLabels_.append(int(p));
    emit dataLabelsChanged();
}

void ControlPanelBackend::syncSliders(const std::vector<uint16_t>& positions)
{
    if (static_cast<int>(positions.size()) < jointCount_)
        return;
    lastPositions_.assign(positions.begin(), positions.begin() + jointCount_);
    sliderValues_.clear();
    for (int i = 0; i < jointCount_; ++i)
        sliderValues_.append(int(positions[static_cast<size_t>(i)]));
    emit sliderValuesChanged();
}

void ControlPanelBackend::onHandGesturePositionsFetched(const std::vector<uint16_t>& positions)
{
    Q_UNUSED(positions);
}

void ControlPanelBackend::setLogDeviceInfo(const QString& product, const QString& serialNumber,
                                           const QString& firmware)
{
    if (logBuffer_)
        logBuffer_->setDeviceInfo(product, serialNumber, firmware);
}

void ControlPanelBackend::applyControlMode(int modeIndex)
{
    if (modeIndex != 0) {
        appendLog(tr("控制模式索引无效"));
        return;
    }
    if (!connected()) {
        appendLog(tr("设置控制模式失败：设备未连接"));
        return;
    }
    emit setControlModeRequest(std::vector<uchar>(static_cast<size_t>(jointCount_), 0));
    appendLog(tr("已发送控制模式切换请求: %1").arg(tr("位置模式")));
}

void ControlPanelBackend::seqStopPlay()
{
}

void ControlPanelBackend::appendLogLine(const QString& message)
{
    if (message.isEmpty() || !logBuffer_)
        return;
    if (logBuffer_->appendLine(message))
        logBuffer_->flushBatch();
    logDirty_ = true;
}

void ControlPanelBackend::appendLog(const QString& message)
{
    appendLogLine(QStringLiteral("[%1] %2")
                      .arg(QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz")), message));
}

void ControlPanelBackend::clearLog()
{
    if (!logBuffer_)
        return;
    logBuffer_->clear();
    emit logTextChanged();
}

void ControlPanelBackend::stopAllMotion()
{
    if (!connected()) {
        appendLog(tr("停止失败：设备未连接"));
        return;
    }
    emit stopAllMotionRequest(jointCount_);
    appendLog(tr("已发送停止所有动作指令"));
}

void ControlPanelBackend::gestureFist()
{
    if (!connected()) {
        appendLog(tr("握拳失败：设备未连接"));
        return;
    }
    emit setHandGestureRequest(2);
    appendLog(tr("已发送握拳指令"));
}

void ControlPanelBackend::gestureOpen()
{
    if (!connected()) {
        appendLog(tr("张开失败：设备未连接"));
        return;
    }
    emit setHandGestureRequest(1);
    appendLog(tr("已发送张开指令"));
}

void ControlPanelBackend::setJointSlider(int index, int value)
{
    if (index < 0 || index >= sliderValues_.size())
        return;
    const int v = std::clamp(value, positionMin_, positionMax_);
    sliderValues_[index] = v;
    emit sliderValuesChanged();
    if (realtimeSliderEnabled_) {
        emit positionCommand(QDateTime::currentMSecsSinceEpoch(), index + 1, std::vector<int>{v});
        emit sendPositionRequest(index + 1, v);
        return;
    }
    executeAllSliders();
}

void ControlPanelBackend::executeAllSliders()
{
    std::vector<uint16_t> positions;
    positions.reserve(static_cast<size_t>(sliderValues_.size()));
    for (const QVariant& v : std::as_const(sliderValues_))
        positions.push_back(static_cast<uint16_t>(std::clamp(v.toInt(), positionMin_, positionMax_)));
    dispatchPositions(std::move(positions), false);
}

void ControlPanelBackend::dispatchPositions(std::vector<uint16_t> positions, bool immediate)
{
    std::vector<int> trace(positions.begin(), positions.end());
    emit positionCommand(QDateTime::currentMSecsSinceEpoch(), 0, trace);
    if (immediate)
        emit sendAllPositionRequestImmediate(std::move(positions));
    else
        emit sendAllPositionRequest(std::move(positions));
}

} // namespace corvane::hmi
