#include "backends/control/ControlPanelBackend.h"

#include "app/AppPaths.h"
#include "app/UserLogBuffer.h"
#include "backends/components/LogLinesModel.h"
#include "backends/control/ActionConfigService.h"
#include "backends/engineering/DirectoryHelpers.h"
#include "backends/ota/OtaBackend.h"
#include "connection/ProductCatalog.h"
#include "kaldor/kaldor.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QUrl>

#include <algorithm>

namespace corvane::hmi {

namespace kal = corvane::kaldor;
using kal::ProductType;

namespace {

qlonglong nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// max(lo, min(v, hi)): the lower bound wins when the bounds cross.
int clampInt(int v, int lo, int hi)
{
    return std::max(lo, std::min(v, hi));
}

// Stores a property's new value and announces it only when it changed.
template <typename Owner, typename T>
void assignProperty(Owner* owner, T& field, const T& value, void (Owner::*changed)())
{
    if (field == value)
        return;
    field = value;
    emit(owner->*changed)();
}

std::vector<int> toInts(const std::vector<uint16_t>& values)
{
    return std::vector<int>(values.begin(), values.end());
}

const QString kNone = QStringLiteral("None");

} // namespace

bool alignSequencePositionsToJointCount(std::vector<uint16_t>& positions, int jointCount)
{
    if (jointCount <= 0 || positions.empty()) {
        qWarning() << "alignSequencePositionsToJointCount: jointCount <= 0 or positions.empty";
        return false;
    }
    const size_t target = static_cast<size_t>(jointCount);
    if (positions.size() == target)
        return false;
    if (positions.size() > target) {
        qWarning() << "alignSequencePositionsToJointCount: positions.size() > target";
        positions.resize(target);
    } else {
        qWarning() << "alignSequencePositionsToJointCount: positions.size() < target";
        positions.resize(target, 0);
    }
    return true;
}

// ---- construction ----

ControlPanelBackend::ControlPanelBackend(QObject* parent)
    : QObject(parent)
{
    const QString logFolder = exportDir() + QStringLiteral("/system_logs");
    QDir().mkpath(logFolder);
    logBuffer_ = new UserLogBuffer(logFolder, this);
    logLines_ = new LogLinesModel(UserLogBuffer::kSlots, this);
    // Log lines arrive in bursts; the text is published at most every 100 ms.
    logNotifyTimer_ = new QTimer(this);
    logNotifyTimer_->setInterval(100);
    connect(logNotifyTimer_, &QTimer::timeout, this, &ControlPanelBackend::onLogNotifyTimeout);
    logNotifyTimer_->start();

    gestureWaitTimer_.setSingleShot(true);
    gestureWaitTimer_.setInterval(3000);
    connect(&gestureWaitTimer_, &QTimer::timeout, this, [this] {
        if (!awaitingGesturePositions_)
            return;
        awaitingGesturePositions_ = false;
        continuePlayStart();
    });
}

ControlPanelBackend::~ControlPanelBackend()
{
    cancelActionsImport(QString());
    stopTester();
    seqStopPlay();
    logDirty_ = false;
    // The tester and the player only wait, and the stops above have woken
    // them: the members they read are declared before their groups, which end
    // first, waiting for them and dropping what they still post.
}

// ---- state ----

void ControlPanelBackend::setConnected(bool connected, HandSession session)
{
    if (connected)
        session_ = std::move(session);
    if (connected_.load() == connected)
        return;
    connected_.store(connected);
    if (!connected && deviceResponded_.load()) {
        deviceResponded_.store(false);
        stopTester();
        if (seqPlayerRunning_.load())
            seqStopPlay();
        emit deviceRespondedChanged();
    }
    // After the stops above, which keep their lines: a task they did not stop
    // (one waiting for a silent device) looks again now and ends as one that
    // lost its link; the connection's session, which ends right after a
    // disconnect, ends it too should the hand come back first.
    if (!connected) {
        session_ = HandSession::ended();
        tester_.notify();
        playTask_.notify();
    }
    emit connectedChanged();
}

void ControlPanelBackend::setDeviceResponded(bool responded)
{
    if (deviceResponded_.load() == responded)
        return;
    deviceResponded_.store(responded);
    if (!responded) {
        stopTester();
        if (seqPlayerRunning_.load())
            seqStopPlay();
    } else {
        // A task waiting for the device sees the answer at once.
        tester_.notify();
        playTask_.notify();
    }
    emit deviceRespondedChanged();
}

void ControlPanelBackend::setCsvLogEnabled(bool enabled)
{
    assignProperty(this, csvLogEnabled_, enabled, &ControlPanelBackend::csvLogEnabledChanged);
}

void ControlPanelBackend::setCsvLogPath(const QString& path)
{
    assignProperty(this, csvLogPath_, path, &ControlPanelBackend::csvLogPathChanged);
}

void ControlPanelBackend::setActionCsvLogEnabled(bool enabled)
{
    assignProperty(this, actionCsvLogEnabled_, enabled, &ControlPanelBackend::actionCsvLogEnabledChanged);
}

void ControlPanelBackend::setActionCsvLogPath(const QString& path)
{
    assignProperty(this, actionCsvLogPath_, path, &ControlPanelBackend::actionCsvLogPathChanged);
}

// ---- product setup ----

void ControlPanelBackend::initForProduct(ProductType type)
{
    cancelActionsImport(QString());
    productType_ = type;
    jointCount_ = productJointCount(type);

    const ProductControlRanges ranges = productControlRanges(type);
    const kal::Int16Bound position = ranges.position;
    const kal::Int16Range velocity = ranges.velocity;
    const kal::Int16Range voltage = ranges.voltage;
    positionMin_ = position.min;
    positionMax_ = position.max;
    velocityMin_ = velocity.min;
    velocityMax_ = velocity.max;
    velocityDefault_ = velocity.defaultValue;
    torqueMin_ = singleCtrlTorqueRange(productType_, 1).min;
    voltageMin_ = voltage.min;
    voltageMax_ = voltage.max;
    voltageDefault_ = voltage.defaultValue;
    emit controlRangesChanged();

    lastPositions_.resize(static_cast<size_t>(jointCount_), static_cast<uint16_t>(positionMin_));

    jointLabels_.clear();
    switch (type) {
    case ProductType::KaldorM1:
    case ProductType::KaldorM5:
        jointLabels_ = {tr("1#拇指自旋"), tr("2#拇指侧摆"), tr("3#拇指弯曲"), tr("4#食指侧摆"), tr("5#食指弯曲"),
                        tr("6#中指弯曲"), tr("7#无名指侧摆"), tr("8#无名指弯曲"), tr("9#小指侧摆"), tr("10#小指弯曲")};
        break;
    case ProductType::KaldorM2:
        jointLabels_ = {tr("1#食指侧摆1"),     tr("2#食指侧摆2"),     tr("3#中指侧摆1"),     tr("4#中指侧摆2"),
                        tr("5#拇指侧摆"),      tr("6#拇指自旋"),      tr("7#食指指肚弯曲"),  tr("8#中指指肚弯曲"),
                        tr("9#无名指指根弯曲"), tr("10#小指指根弯曲"), tr("11#拇指指肚弯曲"), tr("12#拇指指根弯曲")};
        break;
    case ProductType::KaldorM3:
        jointLabels_ = {tr("1#关节1"), tr("2#关节2"), tr("3#关节3"), tr("4#关节4")};
        break;
    case ProductType::KaldorM4:
        jointLabels_ = {tr("小指侧摆"),     tr("小指指根弯曲"),   tr("小指指肚弯曲"),   tr("小指指尖弯曲"),
                        tr("无名指侧摆"),   tr("无名指指根弯曲"), tr("无名指指肚弯曲"), tr("无名指指尖弯曲"),
                        tr("中指侧摆"),     tr("中指指根弯曲"),   tr("中指指肚弯曲"),   tr("中指指尖弯曲"),
                        tr("食指侧摆"),     tr("食指指根弯曲"),   tr("食指指肚弯曲"),   tr("食指指尖弯曲"),
                        tr("大拇指侧摆"),   tr("大拇指指根弯曲"), tr("大拇指指肚弯曲"), tr("大拇指指尖弯曲")};
        break;
    case ProductType::GrapnelG1:
        jointLabels_ = {tr("1#夹爪")};
        break;
    default:
        for (int i = 1; i <= jointCount_; ++i)
            jointLabels_ << tr("%1#关节").arg(i);
        break;
    }
    // The label tables follow the catalogue; a catalogue with other counts still gets one label per joint.
    while (jointLabels_.size() < jointCount_)
        jointLabels_ << tr("%1#关节").arg(jointLabels_.size() + 1);
    while (jointLabels_.size() > jointCount_)
        jointLabels_.removeLast();

    sliderValues_.clear();
    dataLabels_.clear();
    for (int i = 0; i < jointCount_; ++i) {
        sliderValues_.append(positionMin_);
        dataLabels_.append(0);
    }
    emit jointCountChanged();
    emit sliderValuesChanged();
    emit dataLabelsChanged();

    if (jointCount_ != mixCtrlTorqueValues_.size()) {
        refillValueLists();
        emit mixCtrlTorqueValuesChanged();
        emit mixCtrlVelocityValuesChanged();
        if (productFacts(type).motorSetPoints) {
            emit singleCtrlVelocityValuesChanged();
            emit singleCtrlTorqueValuesChanged();
            emit singleCtrlVoltageValuesChanged();
        }
    }

    if (ActionConfigService* store = ActionConfigService::instance()) {
        connect(store, &ActionConfigService::actionMapChanged, this, &ControlPanelBackend::actionNamesChanged,
                Qt::UniqueConnection);
        store->loadForProduct(productType_, jointCount_);
    }

    selectedBuiltinPresetIndex_ = -1;
    buildBuiltinPresets();
    emit builtinPresetListChanged();
    emit selectedBuiltinPresetIndexChanged();

    actionEntries_.clear();
    for (int i = 0; i < 4; ++i)
        actionEntries_.append(QVariantMap{{QStringLiteral("name"), QString()}, {QStringLiteral("interval"), 1000}});
    emit actionEntriesChanged();

    loadSequenceStore();

    appendLog(tr("机型初始化：%1，%2 轴").arg(QString::fromStdString(productDisplayName(productType_))).arg(jointCount_));
    appendLog(tr("系统启动完成"));
    appendLog(tr("所有模块初始化成功"));
    appendLog(tr("就绪等待用户操作"));
}

void ControlPanelBackend::refillValueLists()
{
    mixCtrlTorqueValues_.clear();
    mixCtrlVelocityValues_.clear();
    singleCtrlVelocityValues_.clear();
    singleCtrlTorqueValues_.clear();
    singleCtrlVoltageValues_.clear();
    for (int j = 1; j <= jointCount_; ++j) {
        mixCtrlTorqueValues_.append(int(mixCtrlTorqueRange(productType_, uint8_t(j)).defaultValue));
        mixCtrlVelocityValues_.append(velocityDefault_);
        if (productFacts(productType_).motorSetPoints) {
            singleCtrlVelocityValues_.append(velocityDefault_);
            singleCtrlTorqueValues_.append(int(singleCtrlTorqueRange(productType_, uint8_t(j)).defaultValue));
            singleCtrlVoltageValues_.append(voltageDefault_);
        }
    }
}

void ControlPanelBackend::updateDataLabels(const std::vector<uint16_t>& positions)
{
    if (static_cast<int>(positions.size()) != jointCount_)
        return;
    for (int i = 0; i < jointCount_; ++i)
        dataLabels_[i] = int(positions[static_cast<size_t>(i)]);
    emit dataLabelsChanged();
}

void ControlPanelBackend::syncSliders(const std::vector<uint16_t>& positions)
{
    if (static_cast<int>(positions.size()) < jointCount_)
        return;
    lastPositions_.assign(positions.begin(), positions.begin() + jointCount_);
    for (int i = 0; i < jointCount_ && i < sliderValues_.size(); ++i)
        sliderValues_[i] = int(positions[static_cast<size_t>(i)]);
    emit sliderValuesChanged();
}

void ControlPanelBackend::mirrorToSliders(const std::vector<uint16_t>& positions)
{
    const int n = std::min<int>(jointCount_, static_cast<int>(positions.size()));
    for (int i = 0; i < n && i < sliderValues_.size(); ++i)
        sliderValues_[i] = int(positions[static_cast<size_t>(i)]);
    emit sliderValuesChanged();
}

// ---- control modes ----

uint8_t ControlPanelBackend::currentModeByte() const
{
    if (currentControlModeIndex_ >= 0 && currentControlModeIndex_ < static_cast<int>(controlModeBytes_.size()))
        return controlModeBytes_[static_cast<size_t>(currentControlModeIndex_)];
    return 0;
}

int ControlPanelBackend::currentMixCode() const
{
    if (currentMixCtrlModeIndex_ >= 0 && currentMixCtrlModeIndex_ < static_cast<int>(mixCtrlModeBytes_.size()))
        return mixCtrlModeBytes_[static_cast<size_t>(currentMixCtrlModeIndex_)];
    return -1;
}

int ControlPanelBackend::mixCtrlTorqueMin() const { return mixCtrlTorqueRange(productType_, 1).min; }
int ControlPanelBackend::mixCtrlTorqueMax() const { return mixCtrlTorqueRange(productType_, 1).max; }
int ControlPanelBackend::mixCtrlTorqueDefault() const { return mixCtrlTorqueRange(productType_, 1).defaultValue; }
int ControlPanelBackend::singleCtrlTorqueMin() const { return singleCtrlTorqueRange(productType_, 1).min; }
int ControlPanelBackend::singleCtrlTorqueMax() const { return singleCtrlTorqueRange(productType_, 1).max; }
int ControlPanelBackend::singleCtrlTorqueDefault() const
{
    return singleCtrlTorqueRange(productType_, 1).defaultValue;
}

void ControlPanelBackend::initControlModes(ProductType type)
{
    productType_ = type;
    controlModeOptions_.clear();
    controlModeBytes_.clear();
    controlModeSupported_ = false;
    clearErrorsSupported_ = false;
    positionModeFineTuningSupported_ = false;
    voltageModeSupported_ = false;
    fineTuneOptionIndex_ = -1;
    currentControlModeIndex_ = 0;

    mixCtrlModeOptions_ = {tr("None")};
    mixCtrlModeBytes_ = {255};
    currentMixCtrlModeIndex_ = 0;

    refillValueLists();

    const auto addMix = [this](const QString& text, uint8_t code) {
        mixCtrlModeOptions_ << text;
        mixCtrlModeBytes_.push_back(code);
    };
    const auto addMode = [this](const QString& text, uint8_t byte) {
        controlModeOptions_ << text;
        controlModeBytes_.push_back(byte);
    };
    switch (type) {
    case ProductType::KaldorM1:
    case ProductType::KaldorM3:
        addMix(tr("位置 + 力矩"), 3);
        addMix(tr("位置 + 速度 + 力矩"), 5);
        break;
    case ProductType::KaldorM2:
        addMode(tr("位置模式"), 0);
        addMode(tr("位置模式微调"), 0);
        addMode(tr("伺服模式"), 1);
        addMode(tr("速度模式"), 2);
        addMode(tr("力控模式"), 3);
        addMode(tr("电压模式"), 4);
        controlModeSupported_ = true;
        positionModeFineTuningSupported_ = true;
        voltageModeSupported_ = true;
        fineTuneOptionIndex_ = 1;
        addMix(tr("位置 + 力矩"), 3);
        break;
    case ProductType::KaldorM4:
        addMode(tr("位置模式CSP"), 0);
        addMode(tr("位置轮廓模式PP"), 7);
        controlModeSupported_ = true;
        clearErrorsSupported_ = true;
        break;
    case ProductType::GrapnelG3:
        addMix(tr("位置 + 力矩"), 3);
        break;
    default:
        break;
    }

    emit controlModeOptionsChanged();
    emit controlModeSupportedChanged();
    emit clearErrorsSupportedChanged();
    emit positionModeFineTuningSupportedChanged();
    emit currentControlModeIndexChanged();
    emit mixCtrlModeOptionsChanged();
    emit mixCtrlModeSupportedChanged();
    emit currentMixCtrlModeIndexChanged();
    emit mixCtrlTorqueRangeChanged();
    emit singleCtrlTorqueRangeChanged();
    emit mixCtrlTorqueValuesChanged();
    emit mixCtrlVelocityValuesChanged();
    emit voltageModeSupportedChanged();
    emit singleCtrlVelocityValuesChanged();
    emit singleCtrlTorqueValuesChanged();
    emit singleCtrlVoltageValuesChanged();
    rebuildHubControlModes();
}

void ControlPanelBackend::rebuildHubControlModes()
{
    using M = ControlConfig;
    int previous = M::Position;
    if (currentHubControlModeIndex_ >= 0 && currentHubControlModeIndex_ < hubControlModeIds_.size())
        previous = hubControlModeIds_.at(currentHubControlModeIndex_).toInt();

    hubControlModeOptions_.clear();
    hubControlModeIds_.clear();
    const auto add = [this](const QString& text, int id) {
        hubControlModeOptions_ << text;
        hubControlModeIds_ << id;
    };
    if (productType_ == ProductType::KaldorM4) {
        add(tr("位置模式CSP"), M::Csp);
        add(tr("位置轮廓模式PP"), M::ProfilePosition);
    } else {
        add(tr("位置"), M::Position);
    }
    if (productType_ == ProductType::KaldorM2) {
        if (positionModeFineTuningSupported_)
            add(tr("位置微调"), M::PositionFineTune);
        for (uint8_t b : controlModeBytes_) {
            switch (b) {
            case 1: add(tr("伺服"), M::Servo); break;
            case 3: add(tr("力矩"), M::Torque); break;
            case 2: add(tr("速度"), M::Velocity); break;
            case 4: add(tr("电压"), M::Voltage); break;
            default: break;
            }
        }
        for (uint8_t c : mixCtrlModeBytes_)
            if (c == 3)
                add(tr("位置+力矩"), M::PositionTorque);
    } else {
        for (uint8_t c : mixCtrlModeBytes_) {
            if (c == 3)
                add(tr("位置+力矩"), M::PositionTorque);
            else if (c == 5)
                add(tr("位置+速度+力矩"), M::PositionVelocityTorque);
        }
    }
    currentHubControlModeIndex_ = std::max<int>(0, static_cast<int>(hubControlModeIds_.indexOf(previous)));
    emit hubControlModeOptionsChanged();
    emit currentHubControlModeIndexChanged();
}

void ControlPanelBackend::setCurrentControlModeIndex(int index)
{
    if (index < 0 || index >= static_cast<int>(controlModeBytes_.size()) || index == currentControlModeIndex_)
        return;
    currentControlModeIndex_ = index;
    emit currentControlModeIndexChanged();
}

void ControlPanelBackend::setCurrentMixCtrlModeIndex(int index)
{
    if (index < 0 || index >= mixCtrlModeOptions_.size() || index == currentMixCtrlModeIndex_)
        return;
    currentMixCtrlModeIndex_ = index;
    emit currentMixCtrlModeIndexChanged();
}

void ControlPanelBackend::setCurrentHubControlModeIndex(int index)
{
    using M = ControlConfig;
    if (index < 0 || index >= hubControlModeIds_.size() || index == currentHubControlModeIndex_)
        return;
    currentHubControlModeIndex_ = index;
    emit currentHubControlModeIndexChanged();

    const int id = hubControlModeIds_.at(index).toInt();
    const auto firstControl = [this](auto match) {
        for (size_t i = 0; i < controlModeBytes_.size(); ++i)
            if (match(static_cast<int>(i), controlModeBytes_[i]))
                return static_cast<int>(i);
        return -1;
    };
    const auto plainPosition = [this](int i, uint8_t b) { return b == 0 && i != fineTuneOptionIndex_; };
    switch (id) {
    case M::Position:
    case M::Csp:
    case M::ProfilePosition: {
        currentMixCtrlModeIndex_ = 0;
        emit currentMixCtrlModeIndexChanged();
        if (!controlModeSupported_)
            return;
        int target = -1;
        if (id == M::Position)
            target = firstControl(plainPosition);
        else if (id == M::Csp)
            target = firstControl([](int, uint8_t b) { return b == 0; });
        else
            target = firstControl([](int, uint8_t b) { return b == 7; });
        if (target >= 0)
            applyControlMode(target);
        return;
    }
    case M::PositionTorque:
    case M::PositionVelocityTorque: {
        const uint8_t code = id == M::PositionTorque ? 3 : 5;
        const auto it = std::find(mixCtrlModeBytes_.begin(), mixCtrlModeBytes_.end(), code);
        if (it != mixCtrlModeBytes_.end()) {
            currentMixCtrlModeIndex_ = static_cast<int>(it - mixCtrlModeBytes_.begin());
            emit currentMixCtrlModeIndexChanged();
        }
        if (controlModeSupported_) {
            const int target = firstControl(plainPosition);
            if (target >= 0)
                applyControlMode(target);
        }
        return;
    }
    case M::PositionFineTune:
    case M::Servo:
    case M::Torque:
    case M::Velocity:
    case M::Voltage: {
        if (!controlModeSupported_)
            return;
        if (currentMixCtrlModeIndex_ != 0) {
            currentMixCtrlModeIndex_ = 0;
            emit currentMixCtrlModeIndexChanged();
        }
        int target = -1;
        if (id == M::PositionFineTune) {
            target = fineTuneOptionIndex_;
        } else {
            const uint8_t byte = id == M::Servo ? 1 : id == M::Torque ? 3 : id == M::Velocity ? 2 : 4;
            target = firstControl([byte](int, uint8_t b) { return b == byte; });
        }
        if (target >= 0 && target < static_cast<int>(controlModeBytes_.size()))
            applyControlMode(target);
        return;
    }
    default:
        return;
    }
}

void ControlPanelBackend::applyControlMode(int modeIndex)
{
    if (!controlModeSupported_) {
        appendLog(tr("当前产品不支持控制模式切换"));
        return;
    }
    if (modeIndex < 0 || modeIndex >= static_cast<int>(controlModeBytes_.size())) {
        appendLog(tr("控制模式索引无效"));
        return;
    }
    if (!connected()) {
        appendLog(tr("设置控制模式失败：设备未连接"));
        return;
    }
    currentControlModeIndex_ = modeIndex;
    emit currentControlModeIndexChanged();
    if (fineTuneActive_ && modeIndex != fineTuneOptionIndex_) {
        emit setPositionModeFineTuningRequest(false);
        fineTuneActive_ = false;
    }
    emit setControlModeRequest(
        std::vector<uchar>(static_cast<size_t>(jointCount_), controlModeBytes_[static_cast<size_t>(modeIndex)]));
    if (modeIndex == fineTuneOptionIndex_ && !fineTuneActive_) {
        emit setPositionModeFineTuningRequest(true);
        fineTuneActive_ = true;
    }
    appendLog(tr("已发送控制模式切换请求: %1").arg(modeIndex < controlModeOptions_.size()
                                                          ? controlModeOptions_.at(modeIndex)
                                                          : QString()));
}

static int torqueJoint(int jointIndex, int jointCount)
{
    const int count = jointCount <= 0 ? 1 : jointCount;
    return clampInt(jointIndex + 1, 1, count);
}

int ControlPanelBackend::torqueMinForMode(int modeId, int jointIndex) const
{
    const uint8_t j = uint8_t(torqueJoint(jointIndex, jointCount_));
    const bool mixed = modeId == ControlConfig::PositionTorque || modeId == ControlConfig::PositionVelocityTorque;
    return mixed ? mixCtrlTorqueRange(productType_, j).min : singleCtrlTorqueRange(productType_, j).min;
}

int ControlPanelBackend::torqueMaxForMode(int modeId, int jointIndex) const
{
    const uint8_t j = uint8_t(torqueJoint(jointIndex, jointCount_));
    const bool mixed = modeId == ControlConfig::PositionTorque || modeId == ControlConfig::PositionVelocityTorque;
    return mixed ? mixCtrlTorqueRange(productType_, j).max : singleCtrlTorqueRange(productType_, j).max;
}

int ControlPanelBackend::torqueDefaultForMode(int modeId, int jointIndex) const
{
    const uint8_t j = uint8_t(torqueJoint(jointIndex, jointCount_));
    const bool mixed = modeId == ControlConfig::PositionTorque || modeId == ControlConfig::PositionVelocityTorque;
    return mixed ? mixCtrlTorqueRange(productType_, j).defaultValue
                 : singleCtrlTorqueRange(productType_, j).defaultValue;
}

// ---- set-point dispatch ----

void ControlPanelBackend::dispatchPositions(std::vector<uint16_t> positions, bool immediate)
{
    if (jointCount_ > 0 && !positions.empty() && static_cast<int>(positions.size()) != jointCount_)
        alignSequencePositionsToJointCount(positions, jointCount_);
    emit positionCommand(nowMs(), 0, toInts(positions));

    const uint8_t byte = currentModeByte();
    if (controlModeSupported_ && (byte == 2 || byte == 3 || byte == 4)) {
        if (byte == 2) {
            std::vector<int16_t> velocities;
            for (int i = 0; i < singleCtrlVelocityValues_.size() && i < jointCount_; ++i)
                velocities.push_back(static_cast<int16_t>(singleCtrlVelocityValues_.at(i).toInt()));
            qDebug() << "[dispatchPositions] VELOCITY mode transaction:"
                     << "velocity values:" << velocities << "position values:" << positions;
            emit velocityCommand(nowMs(), 0, std::vector<int>(velocities.begin(), velocities.end()));
            if (immediate)
                emit sendAllVelocityRequestImmediate(velocities);
            else
                emit sendAllVelocityRequest(velocities);
            emit sendAllPositionRequestImmediate(positions);
        } else if (byte == 3) {
            std::vector<uint16_t> torques;
            for (int i = 0; i < singleCtrlTorqueValues_.size() && i < jointCount_; ++i) {
                const auto r = singleCtrlTorqueRange(productType_, uint8_t(i + 1));
                torques.push_back(static_cast<uint16_t>(clampInt(singleCtrlTorqueValues_.at(i).toInt(), r.min, r.max)));
            }
            std::vector<int> trace;
            for (uint16_t t : torques)
                trace.push_back(static_cast<int16_t>(t));
            emit torqueCommand(nowMs(), 0, trace);
            if (immediate)
                emit sendAllTorqueRequestImmediate(positions, torques);
            else
                emit sendAllTorqueRequest(positions, torques);
        } else {
            std::vector<int16_t> voltages;
            for (int i = 0; i < singleCtrlVoltageValues_.size() && i < jointCount_; ++i)
                voltages.push_back(static_cast<int16_t>(singleCtrlVoltageValues_.at(i).toInt()));
            if (immediate)
                emit sendAllVoltageRequestImmediate(voltages);
            else
                emit sendAllVoltageRequest(voltages);
        }
        return;
    }

    if (mixCtrlPosTorqueEnabled() || mixCtrlPosVelTorqueEnabled())
        emit mixCtrlInputsCommitRequested();
    if (mixCtrlPosTorqueEnabled() || mixCtrlPosVelTorqueEnabled()) {
        std::vector<int> torques;
        for (int i = 0; i < jointCount_; ++i) {
            const auto r = mixCtrlTorqueRange(productType_, uint8_t(i + 1));
            const int t = i < mixCtrlTorqueValues_.size() ? mixCtrlTorqueValues_.at(i).toInt() : r.defaultValue;
            torques.push_back(clampInt(t, r.min, r.max));
        }
        emit torqueCommand(nowMs(), 0, torques);
        if (mixCtrlPosTorqueEnabled()) {
            if (immediate)
                emit sendAllMixPtRequestImmediate(positions, torques);
            else
                emit sendAllMixPtRequest(positions, torques);
            return;
        }
        std::vector<int> velocities;
        for (int i = 0; i < jointCount_; ++i)
            velocities.push_back(i < mixCtrlVelocityValues_.size() ? mixCtrlVelocityValues_.at(i).toInt() : 8000);
        emit velocityCommand(nowMs(), 0, velocities);
        if (immediate)
            emit sendAllMixPvtRequestImmediate(positions, torques, velocities);
        else
            emit sendAllMixPvtRequest(positions, torques, velocities);
        return;
    }
    if (immediate)
        emit sendAllPositionRequestImmediate(positions);
    else
        emit sendAllPositionRequest(positions);
}

void ControlPanelBackend::sendSliderPositions()
{
    std::vector<uint16_t> positions;
    for (int i = 0; i < jointCount_; ++i) {
        const int v = i < sliderValues_.size() ? sliderValues_.at(i).toInt() : positionMin_;
        positions.push_back(static_cast<uint16_t>(clampInt(v, positionMin_, positionMax_)));
    }
    dispatchPositions(std::move(positions), false);
}

void ControlPanelBackend::executeAllSliders()
{
    std::vector<uint16_t> positions;
    for (int i = 0; i < jointCount_; ++i) {
        const int v = i < sliderValues_.size() ? sliderValues_.at(i).toInt() : positionMin_;
        positions.push_back(static_cast<uint16_t>(clampInt(v, positionMin_, positionMax_)));
    }
    dispatchPositions(std::move(positions), true);
}

void ControlPanelBackend::sendInitialPosition()
{
    if (lastPositions_.empty())
        return;
    for (int i = 0; i < sliderValues_.size() && i < static_cast<int>(lastPositions_.size()); ++i)
        sliderValues_[i] = int(lastPositions_[static_cast<size_t>(i)]);
    emit sliderValuesChanged();
    dispatchPositions(lastPositions_, true);
}

void ControlPanelBackend::setJointSlider(int index, int value)
{
    if (index < 0 || index >= jointCount_ || index >= sliderValues_.size())
        return;
    const int pos = clampInt(value, positionMin_, positionMax_);
    sliderValues_[index] = pos;
    emit sliderValuesChanged();
    if (realtimeSliderEnabled_) {
        emit positionCommand(nowMs(), index + 1, std::vector<int>{pos});
        emit sendPositionRequest(index + 1, pos);
        return;
    }
    sendSliderPositions();
}

void ControlPanelBackend::setJointInput(int index, int value)
{
    setJointSlider(index, value);
}

void ControlPanelBackend::hubSetValue(int modeId, const QString& paramId, int jointIndex, int value, bool commit)
{
    Q_UNUSED(commit);
    using M = ControlConfig;
    if (jointIndex < 0 || jointIndex >= jointCount_ || !connected())
        return;
    const bool realtime = realtimeSliderEnabled_;
    const uint8_t joint = uint8_t(jointIndex + 1);
    const bool mixedMode = modeId == M::PositionTorque || modeId == M::PositionVelocityTorque;

    if (paramId == QLatin1String("position")) {
        if (jointIndex < sliderValues_.size())
            sliderValues_[jointIndex] = clampInt(value, positionMin_, positionMax_);
        emit sliderValuesChanged();
    } else if (paramId == QLatin1String("torque")) {
        if (mixedMode) {
            const auto r = mixCtrlTorqueRange(productType_, joint);
            if (jointIndex < mixCtrlTorqueValues_.size())
                mixCtrlTorqueValues_[jointIndex] = clampInt(value, r.min, r.max);
            emit mixCtrlTorqueValuesChanged();
        } else {
            const auto r = singleCtrlTorqueRange(productType_, joint);
            if (jointIndex < singleCtrlTorqueValues_.size())
                singleCtrlTorqueValues_[jointIndex] = clampInt(value, r.min, r.max);
            emit singleCtrlTorqueValuesChanged();
        }
    } else if (paramId == QLatin1String("velocity")) {
        const int v = clampInt(value, 0, 32767);
        if (jointIndex < mixCtrlVelocityValues_.size())
            mixCtrlVelocityValues_[jointIndex] = v;
        if (jointIndex < singleCtrlVelocityValues_.size())
            singleCtrlVelocityValues_[jointIndex] = clampInt(v, 1, 4000);
        emit mixCtrlVelocityValuesChanged();
        emit singleCtrlVelocityValuesChanged();
    } else if (paramId == QLatin1String("voltage")) {
        if (jointIndex < singleCtrlVoltageValues_.size())
            singleCtrlVoltageValues_[jointIndex] = clampInt(value, -1000, 1000);
        emit singleCtrlVoltageValuesChanged();
    }

    if (modeId == M::Voltage)
        return;

    if (realtime) {
        const int j = jointIndex + 1;
        const int sliderPos =
            jointIndex < sliderValues_.size() ? clampInt(sliderValues_.at(jointIndex).toInt(), positionMin_, positionMax_) : 0;
        const auto torqueFor = [&](bool singleFirst) {
            if (singleFirst && jointIndex < singleCtrlTorqueValues_.size())
                return singleCtrlTorqueValues_.at(jointIndex).toInt();
            if (jointIndex < mixCtrlTorqueValues_.size())
                return mixCtrlTorqueValues_.at(jointIndex).toInt();
            return torqueDefaultForMode(modeId, jointIndex);
        };
        const auto velocityFor = [&] {
            if (jointIndex < singleCtrlVelocityValues_.size())
                return singleCtrlVelocityValues_.at(jointIndex).toInt();
            if (jointIndex < mixCtrlVelocityValues_.size())
                return mixCtrlVelocityValues_.at(jointIndex).toInt();
            return 8000;
        };
        const bool positionLike = modeId == M::Position || modeId == M::PositionFineTune || modeId == M::Servo
                                  || modeId == M::Csp || modeId == M::ProfilePosition
                                  || (modeId == M::Torque && paramId != QLatin1String("torque"))
                                  || (modeId == M::Velocity && paramId != QLatin1String("velocity"));
        if (positionLike) {
            emit positionCommand(nowMs(), j, std::vector<int>{sliderPos});
            emit sendPositionRequest(j, sliderPos);
        } else if (modeId == M::Torque) {
            const int t = torqueFor(true);
            emit torqueCommand(nowMs(), j, std::vector<int>{t});
            emit sendSingleTorqueRequest(j, static_cast<int16_t>(t));
        } else if (modeId == M::Velocity) {
            const int v = velocityFor();
            emit velocityCommand(nowMs(), j, std::vector<int>{v});
            emit sendSingleVelocityRequest(j, static_cast<int16_t>(clampInt(v, 1, 4000)));
        } else if (modeId == M::PositionTorque) {
            const int t = torqueFor(false);
            emit positionCommand(nowMs(), j, std::vector<int>{sliderPos});
            emit torqueCommand(nowMs(), j, std::vector<int>{t});
            emit sendSingleMixPtRequest(j, static_cast<int16_t>(sliderPos), static_cast<int16_t>(t));
        } else if (modeId == M::PositionVelocityTorque) {
            const int v = velocityFor();
            const int t = torqueFor(false);
            emit positionCommand(nowMs(), j, std::vector<int>{sliderPos});
            emit torqueCommand(nowMs(), j, std::vector<int>{t});
            emit velocityCommand(nowMs(), j, std::vector<int>{v});
            emit sendSingleMixPvtRequest(j, static_cast<int16_t>(sliderPos), static_cast<int16_t>(v),
                                         static_cast<int16_t>(t));
        }
        return;
    }
    switch (modeId) {
    case M::Torque:
        sendSingleCtrlValues(false);
        break;
    case M::Position:
    case M::PositionFineTune:
    case M::Servo:
    case M::Velocity:
    case M::PositionTorque:
    case M::PositionVelocityTorque:
    case M::Csp:
    case M::ProfilePosition:
        sendSliderPositions();
        break;
    default:
        break;
    }
}

void ControlPanelBackend::sendSingleCtrlValues(bool immediate)
{
    if (!controlModeSupported_)
        return;
    const uint8_t byte = currentModeByte();
    if (byte == 2) {
        std::vector<int16_t> velocities;
        for (int i = 0; i < singleCtrlVelocityValues_.size() && i < jointCount_; ++i)
            velocities.push_back(static_cast<int16_t>(singleCtrlVelocityValues_.at(i).toInt()));
        if (immediate)
            emit sendAllVelocityRequestImmediate(velocities);
        else
            emit sendAllVelocityRequest(velocities);
    } else if (byte == 3) {
        std::vector<uint16_t> torques;
        for (int i = 0; i < singleCtrlTorqueValues_.size() && i < jointCount_; ++i) {
            const auto r = singleCtrlTorqueRange(productType_, uint8_t(i + 1));
            torques.push_back(static_cast<uint16_t>(clampInt(singleCtrlTorqueValues_.at(i).toInt(), r.min, r.max)));
        }
        std::vector<uint16_t> positions;
        for (int i = 0; i < jointCount_; ++i) {
            const int v = i < sliderValues_.size() ? sliderValues_.at(i).toInt() : positionMin_;
            positions.push_back(static_cast<uint16_t>(clampInt(v, positionMin_, positionMax_)));
        }
        if (immediate)
            emit sendAllTorqueRequestImmediate(positions, torques);
        else
            emit sendAllTorqueRequest(positions, torques);
    } else if (byte == 4) {
        std::vector<int16_t> voltages;
        for (int i = 0; i < singleCtrlVoltageValues_.size() && i < jointCount_; ++i)
            voltages.push_back(static_cast<int16_t>(singleCtrlVoltageValues_.at(i).toInt()));
        if (immediate)
            emit sendAllVoltageRequestImmediate(voltages);
        else
            emit sendAllVoltageRequest(voltages);
    }
}

void ControlPanelBackend::setMixCtrlTorqueAt(int index, int value)
{
    if (index < 0 || index >= mixCtrlTorqueValues_.size())
        return;
    const auto r = mixCtrlTorqueRange(productType_, uint8_t(index + 1));
    const int v = clampInt(value, r.min, r.max);
    if (mixCtrlTorqueValues_.at(index).toInt() == v)
        return;
    mixCtrlTorqueValues_[index] = v;
    emit mixCtrlTorqueValuesChanged();
}

void ControlPanelBackend::setMixCtrlVelocityAt(int index, int value)
{
    if (index < 0 || index >= mixCtrlVelocityValues_.size())
        return;
    const int v = clampInt(value, 0, 32767);
    if (mixCtrlVelocityValues_.at(index).toInt() == v)
        return;
    mixCtrlVelocityValues_[index] = v;
    emit mixCtrlVelocityValuesChanged();
}

void ControlPanelBackend::setSingleCtrlTorqueAt(int index, int value)
{
    if (index < 0 || index >= singleCtrlTorqueValues_.size())
        return;
    const auto r = singleCtrlTorqueRange(productType_, uint8_t(index + 1));
    const int v = clampInt(value, r.min, r.max);
    if (singleCtrlTorqueValues_.at(index).toInt() == v)
        return;
    singleCtrlTorqueValues_[index] = v;
    emit singleCtrlTorqueValuesChanged();
    qDebug() << "[setSingleCtrlTorqueAt] TORQUE mode: motor" << index + 1 << "=" << v;
    if (currentModeByte() == 3)
        sendSingleCtrlValues(false);
}

void ControlPanelBackend::setSingleCtrlVelocityAt(int index, int value)
{
    if (index < 0 || index >= singleCtrlVelocityValues_.size())
        return;
    const int v = clampInt(value, 1, 4000);
    if (singleCtrlVelocityValues_.at(index).toInt() == v)
        return;
    singleCtrlVelocityValues_[index] = v;
    emit singleCtrlVelocityValuesChanged();
    qDebug() << "[setSingleCtrlVelocityAt] VELOCITY mode: motor" << index + 1 << "=" << v;
    if (currentModeByte() == 2)
        sendSingleCtrlValues(false);
}

void ControlPanelBackend::setSingleCtrlVoltageAt(int index, int value)
{
    if (index < 0 || index >= singleCtrlVoltageValues_.size())
        return;
    const int v = clampInt(value, -1000, 1000);
    if (singleCtrlVoltageValues_.at(index).toInt() == v)
        return;
    singleCtrlVoltageValues_[index] = v;
    emit singleCtrlVoltageValuesChanged();
    if (currentModeByte() == 4) {
        qDebug() << "[setSingleCtrlVoltageAt] VOLTAGE mode: motor" << index + 1 << "=" << v;
        // The stored, clamped value goes to the hand, never the raw input.
        emit sendSingleVoltageRequest(index + 1, static_cast<int16_t>(v));
    }
}

namespace {
// Walks the stored list, takes the given value or the default, clamps and
// stores the changed entries; true when anything changed.
template <typename DefaultFn, typename RangeFn>
bool applyList(QVariantList& stored, const QVariantList& given, DefaultFn defaultFor, RangeFn rangeFor)
{
    bool changed = false;
    for (int i = 0; i < stored.size(); ++i) {
        const auto [lo, hi] = rangeFor(i);
        const int v = clampInt(i < given.size() ? given.at(i).toInt() : defaultFor(i), lo, hi);
        if (stored.at(i).toInt() != v) {
            stored[i] = v;
            changed = true;
        }
    }
    return changed;
}

// Torque lists take each joint's range and default from the product's table.
bool applyTorqueList(QVariantList& stored, const QVariantList& given, kaldor::ProductType product,
                     kaldor::Int16Range (*rangeOf)(kaldor::ProductType, uint8_t))
{
    const auto range = [&](int i) {
        const auto r = rangeOf(product, uint8_t(i + 1));
        return std::pair<int, int>(r.min, r.max);
    };
    const auto def = [&](int i) { return int(rangeOf(product, uint8_t(i + 1)).defaultValue); };
    return applyList(stored, given, def, range);
}
} // namespace

void ControlPanelBackend::applyMixCtrlTorqueValues(const QVariantList& torques)
{
    if (applyTorqueList(mixCtrlTorqueValues_, torques, productType_, mixCtrlTorqueRange))
        emit mixCtrlTorqueValuesChanged();
}

void ControlPanelBackend::applyMixCtrlVelocityValues(const QVariantList& velocities)
{
    if (applyList(mixCtrlVelocityValues_, velocities, [](int) { return 8000; },
                  [](int) { return std::pair<int, int>(1, 32767); }))
        emit mixCtrlVelocityValuesChanged();
}

void ControlPanelBackend::applySingleCtrlTorqueValues(const QVariantList& torques)
{
    if (applyTorqueList(singleCtrlTorqueValues_, torques, productType_, singleCtrlTorqueRange))
        emit singleCtrlTorqueValuesChanged();
}

void ControlPanelBackend::applySingleCtrlVelocityValues(const QVariantList& velocities)
{
    if (applyList(singleCtrlVelocityValues_, velocities, [](int) { return 4000; },
                  [](int) { return std::pair<int, int>(1, 4000); }))
        emit singleCtrlVelocityValuesChanged();
}

void ControlPanelBackend::applySingleCtrlVoltageValues(const QVariantList& voltages)
{
    if (applyList(singleCtrlVoltageValues_, voltages, [](int) { return 0; },
                  [](int) { return std::pair<int, int>(-1000, 1000); }))
        emit singleCtrlVoltageValuesChanged();
}

void ControlPanelBackend::hubConfirmVoltageAt(int jointIndex)
{
    if (jointIndex < 0 || jointIndex >= jointCount_ || !connected() || currentModeByte() != 4
        || jointIndex >= singleCtrlVoltageValues_.size())
        return;
    emit sendSingleVoltageRequest(jointIndex + 1,
                                  static_cast<int16_t>(clampInt(singleCtrlVoltageValues_.at(jointIndex).toInt(), -1000, 1000)));
}

void ControlPanelBackend::hubConfirmAllVoltages()
{
    if (!connected() || currentModeByte() != 4)
        return;
    std::vector<int16_t> voltages;
    for (int i = 0; i < jointCount_; ++i) {
        const int v = i < singleCtrlVoltageValues_.size() ? singleCtrlVoltageValues_.at(i).toInt() : voltageDefault_;
        voltages.push_back(static_cast<int16_t>(clampInt(v, -1000, 1000)));
    }
    emit sendAllVoltageRequestImmediate(voltages);
}

void ControlPanelBackend::stopAllMotion()
{
    if (testerRunning_.load())
        stopTester();
    if (!connected()) {
        appendLog(tr("停止失败：设备未连接"));
        return;
    }
    emit stopAllMotionRequest(jointCount_);
    appendLog(tr("已发送停止所有动作指令"));
}

void ControlPanelBackend::clearAllErrors()
{
    if (!connected()) {
        appendLog(tr("清除错误失败：设备未连接"));
        return;
    }
    if (!clearErrorsSupported_) {
        appendLog(tr("当前产品不支持清除错误指令"));
        return;
    }
    emit clearAllErrorsRequest(jointCount_);
    appendLog(tr("已发送清除错误指令"));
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

// ---- built-in presets ----

void ControlPanelBackend::buildBuiltinPresets()
{
    builtinPresets_.clear();
    const auto gesture = [this](const QString& name, const QString& icon, int id) {
        builtinPresets_.push_back({name, icon, {}, id});
    };
    switch (productType_) {
    case ProductType::KaldorM1:
    case ProductType::KaldorM5:
        gesture(tr("全零位"), QStringLiteral("AllZero"), 0);
        gesture(tr("张开手"), QString::fromUtf8("\U0001F590"), 1);
        gesture(tr("拳头1"), QString::fromUtf8("\u270A"), 2);
        gesture(tr("拳头2"), QString::fromUtf8("\U0001F44A"), 3);
        gesture(tr("OK"), QString::fromUtf8("\U0001F44C"), 4);
        gesture(tr("单手比心"), QString::fromUtf8("\U0001FAF0"), 5);
        gesture(tr("点赞"), QString::fromUtf8("\U0001F44D"), 6);
        gesture(tr("我爱你"), QString::fromUtf8("\U0001F91F"), 7);
        gesture(tr("数字1"), QStringLiteral("1"), 8);
        gesture(tr("数字2"), QStringLiteral("2"), 9);
        gesture(tr("数字3"), QStringLiteral("3"), 10);
        gesture(tr("数字4"), QStringLiteral("4"), 11);
        gesture(tr("数字6"), QStringLiteral("6"), 12);
        gesture(tr("数字8"), QStringLiteral("8"), 13);
        gesture(tr("双手比心1"), QString::fromUtf8("\U0001FAF6"), 14);
        gesture(tr("双手比心2"), QString::fromUtf8("\U0001FAF6"), 15);
        gesture(tr("双手比心3"), QString::fromUtf8("\U0001FAF6"), 16);
        gesture(tr("抓握"), QStringLiteral("Clasp"), 17);
        break;
    case ProductType::KaldorM2:
        gesture(tr("全零位"), QStringLiteral("AllZero"), 0);
        gesture(tr("张开手"), QString::fromUtf8("\U0001F590"), 1);
        gesture(tr("握拳"), QString::fromUtf8("\u270A"), 2);
        gesture(tr("装箱"), QStringLiteral("Pack"), 4);
        break;
    case ProductType::KaldorM3:
        gesture(tr("全零位"), QStringLiteral("AllZero"), 0);
        gesture(tr("握拳"), QString::fromUtf8("\u270A"), 1);
        gesture(tr("打开"), QString::fromUtf8("\U0001F590"), 2);
        break;
    case ProductType::KaldorM4:
        builtinPresets_.push_back({tr("全零位"), QStringLiteral("AllZero"), std::vector<uint16_t>(20, 0), -1});
        break;
    case ProductType::GrapnelG3:
    case ProductType::GrapnelG1:
        gesture(tr("零位"), QStringLiteral("Zero"), 0);
        gesture(tr("半开"), QStringLiteral("HalfOpen"), 1);
        gesture(tr("全开"), QStringLiteral("FullOpen"), 2);
        break;
    default:
        builtinPresets_.push_back({tr("全零位"), QStringLiteral("AllZero"),
                                   std::vector<uint16_t>(static_cast<size_t>(std::max(jointCount_, 0)), 0), -1});
        break;
    }
}

QVariantList ControlPanelBackend::builtinPresetList() const
{
    QVariantList list;
    for (const BuiltinPreset& p : builtinPresets_)
        list.append(QVariantMap{{QStringLiteral("name"), p.name}, {QStringLiteral("icon"), p.icon}});
    return list;
}

void ControlPanelBackend::setSelectedBuiltinPresetIndex(int index)
{
    if (selectedBuiltinPresetIndex_ == index)
        return;
    selectedBuiltinPresetIndex_ = index;
    emit selectedBuiltinPresetIndexChanged();
}

void ControlPanelBackend::applyBuiltinPreset(int index)
{
    if (index < 0 || index >= static_cast<int>(builtinPresets_.size())) {
        appendLog(tr("内置预设索引无效"));
        return;
    }
    const BuiltinPreset preset = builtinPresets_[static_cast<size_t>(index)];
    if (preset.gestureId < 0) {
        mirrorToSliders(preset.positions);
        if (connected()) {
            dispatchPositions(preset.positions, true);
            appendLog(tr("已应用内置预设: %1").arg(preset.name));
        } else {
            appendLog(tr("已同步滑块「%1」，但设备未连接，未发送到设备").arg(preset.name));
        }
        return;
    }
    if (connected()) {
        emit setHandGestureRequest(preset.gestureId);
        appendLog(tr("已应用内置预设: %1").arg(preset.name));
    } else {
        appendLog(tr("「%1」设备未连接，未发送").arg(preset.name));
    }
}

// ---- action library ----

QStringList ControlPanelBackend::actionNames() const
{
    ActionConfigService* store = ActionConfigService::instance();
    if (!store || store->isEmpty())
        return {kNone};
    QStringList names = store->actionNamesForHand(handSide());
    names.prepend(kNone);
    return names;
}

void ControlPanelBackend::setLeftHand(bool leftHand)
{
    if (leftHand_ == leftHand)
        return;
    leftHand_ = leftHand;
    emit actionNamesChanged();
}

void ControlPanelBackend::saveAction(const QString& name)
{
    if (testerRunning_.load()) {
        emit showWarning(tr("保存失败"), tr("失败，请停止当前当前动作"));
        return;
    }
    if (name.isEmpty()) {
        emit showWarning(tr("保存动作"), tr("失败，取消保存或动作名为空"));
        return;
    }
    std::vector<uint16_t> positions;
    for (int i = 0; i < jointCount_; ++i) {
        const int v = i < sliderValues_.size() ? sliderValues_.at(i).toInt() : positionMin_;
        positions.push_back(static_cast<uint16_t>(std::max(std::min(v, positionMax_), positionMin_)));
    }
    ActionConfigService* store = ActionConfigService::instance();
    if (!store) {
        emit showWarning(tr("保存动作"), tr("动作文件保存失败"));
        return;
    }
    if (store->saveAction(name, positions, productType_, jointCount_, handSide()))
        emit showInfo(tr("保存动作"), tr("保存成功"));
    else
        emit showWarning(tr("保存动作"), tr("动作文件保存失败"));
}

void ControlPanelBackend::selectAction(const QString& name)
{
    ActionConfigService* store = ActionConfigService::instance();
    if (name.isEmpty() || name == kNone || !store)
        return;
    const std::vector<uint16_t> positions = store->actionPositions(name);
    if (positions.empty())
        return;
    mirrorToSliders(positions);
}

bool ControlPanelBackend::canDeleteAction(const QString& name) const
{
    ActionConfigService* store = ActionConfigService::instance();
    if (name.isEmpty() || name == kNone || !store)
        return false;
    const int flags = store->actionOriginFlags(name, productType_, jointCount_);
    return flags == 1 || flags == 3;
}

QString ControlPanelBackend::actionDeleteConfirmText(const QString& name) const
{
    ActionConfigService* store = ActionConfigService::instance();
    if (!store)
        return QStringLiteral("动作配置服务未就绪");
    switch (store->actionOriginFlags(name, productType_, jointCount_)) {
    case 1: return QStringLiteral("确定要删除动作 \"%1\" 吗？此操作不可撤销。").arg(name);
    case 2: return QStringLiteral("动作 \"%1\" 来自出厂动作库，无法删除。").arg(name);
    case 3:
        return QStringLiteral("动作 \"%1\" 在出厂动作库中也存在。删除自定义版本后，它会恢复为出厂值并留在列表中。确定继续吗？")
            .arg(name);
    default: return QStringLiteral("未找到动作 \"%1\"。").arg(name);
    }
}

void ControlPanelBackend::deleteAction(const QString& name)
{
    const QString title = QStringLiteral("删除动作");
    if (testerRunning_.load()) {
        emit showWarning(title, QStringLiteral("失败，请停止当前动作"));
        return;
    }
    if (name.isEmpty() || name == kNone)
        return;
    ActionConfigService* store = ActionConfigService::instance();
    if (!store) {
        emit showWarning(title, QStringLiteral("动作配置服务未就绪"));
        return;
    }
    const int flags = store->actionOriginFlags(name, productType_, jointCount_);
    QString message;
    if (!store->deleteAction(name, productType_, jointCount_, &message)) {
        emit showWarning(title, message);
        return;
    }
    if (flags == 3)
        emit showInfo(title, QStringLiteral("已删除自定义版本，\"%1\" 已恢复为出厂值").arg(name));
    else
        emit showInfo(title, QStringLiteral("已删除 \"%1\"").arg(name));
}

void ControlPanelBackend::exportActionsJson(const QString& path)
{
    if (testerRunning_.load()) {
        emit showWarning(tr("导出文件"), tr("失败，请停止当前当前动作"));
        return;
    }
    ActionConfigService* store = ActionConfigService::instance();
    if (!store || store->isEmpty()) {
        emit showWarning(tr("导出文件"), tr("失败，无动作可导出"));
        return;
    }
    if (path.isEmpty())
        return;
    if (store->exportToJson(toLocalFilePath(path), jointCount_))
        emit showInfo(tr("导出文件"), tr("导出成功"));
    else
        emit showWarning(tr("导出文件"), tr("文件导出失败"));
}

void ControlPanelBackend::loadActionsJson(const QString& path)
{
    const QString title = QStringLiteral("导入动作文件");
    if (path.isEmpty())
        return;
    const QString local = toLocalFilePath(path);
    ActionConfigService* store = ActionConfigService::instance();
    if (!store) {
        emit showWarning(title, QStringLiteral("动作配置服务未就绪"));
        return;
    }
    const ActionImportPreview preview = store->prepareImport(local, productType_, jointCount_);
    if (preview.token.isEmpty()) {
        emit showWarning(title, preview.errorMessage);
        return;
    }
    pendingImportToken_ = preview.token;
    emit actionsImportPreview(preview.token, local, preview.addedNames, preview.overwrittenNames);
}

void ControlPanelBackend::commitActionsImport(const QString& token)
{
    ActionConfigService* store = ActionConfigService::instance();
    if (!store)
        return;
    pendingImportToken_.clear();
    QString message;
    if (store->commitImport(token, productType_, &message))
        emit showInfo(QStringLiteral("导入动作文件"), QStringLiteral("导入成功"));
    else
        emit showWarning(QStringLiteral("导入动作文件"), message);
}

void ControlPanelBackend::cancelActionsImport(const QString& token)
{
    const QString target = token.isEmpty() ? pendingImportToken_ : token;
    if (target.isEmpty())
        return;
    if (ActionConfigService* store = ActionConfigService::instance())
        store->cancelImport(target);
    pendingImportToken_.clear();
}

// ---- log and folders ----

QString ControlPanelBackend::logText() const
{
    return logBuffer_ ? logBuffer_->text() : QString();
}

void ControlPanelBackend::appendLog(const QString& message)
{
    appendLogLine(QStringLiteral("[") + QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss"))
                  + QStringLiteral("] ") + message);
}

void ControlPanelBackend::appendLogLine(const QString& message)
{
    if (message.isEmpty())
        return;
    if (logBuffer_->appendLine(message))
        logBuffer_->flushBatch();
    // The line as the buffer keeps it (cut, with its notice).
    logLines_->appendLines(logBuffer_->linesSince(logPublished_));
    logPublished_ = logBuffer_->totalLines();
    logDirty_ = true;
}

void ControlPanelBackend::onLogNotifyTimeout()
{
    if (!logDirty_)
        return;
    logDirty_ = false;
    emit logTextChanged();
}

void ControlPanelBackend::clearLog()
{
    logBuffer_->clear();
    logLines_->clear();
    logPublished_ = logBuffer_->totalLines();
    logDirty_ = false;
    emit logTextChanged();
}

void ControlPanelBackend::saveLog(const QString& path)
{
    if (path.isEmpty())
        return;
    const QString local = toLocalFilePath(path);
    switch (logBuffer_->saveTo(local)) {
    case 0:
        emit showInfo(tr("提示"), QStringLiteral("日志保存成功：%1").arg(local));
        break;
    case 1:
        emit showInfo(tr("提示"), QStringLiteral("暂无新日志内容可保存"));
        break;
    default:
        emit showWarning(tr("保存失败"), QStringLiteral("写入文件失败，请检查路径权限"));
        break;
    }
}

QString ControlPanelBackend::suggestManualSaveFileName() const
{
    return toFileDialogUrl(logBuffer_->manualSaveFilePath());
}

QString ControlPanelBackend::getActionsDirectory() const
{
    return ensureDirectory(exportDir() + QStringLiteral("/Actions"));
}

QString ControlPanelBackend::getSequencesDirectory() const
{
    return ensureDirectory(exportDir() + QStringLiteral("/Sequences"));
}

QString ControlPanelBackend::getSystemLogDirectory() const
{
    return ensureDirectory(exportDir() + QStringLiteral("/system_logs"));
}

QString ControlPanelBackend::toFileDialogUrl(const QString& local_dir) const
{
    if (local_dir.isEmpty())
        return QString();
    return QUrl::fromLocalFile(local_dir).toString();
}

void ControlPanelBackend::setLogDeviceInfo(const QString& product, const QString& serialNumber,
                                           const QString& firmware)
{
    logBuffer_->setDeviceInfo(product, serialNumber, firmware);
}

} // namespace corvane::hmi
