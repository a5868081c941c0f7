// The control hub's control modes: the modes and mixed modes a product offers,
// the hub's mode list, switching modes, and the torque range of a mode.

#include "backends/control/ControlPanelBackend.h"

#include "backends/control/ControlPanelHelpers.h"

#include "connection/ProductCatalog.h"
#include "kaldor/kaldor.h"

#include <QDebug>

#include <algorithm>

namespace corvane::hmi {

namespace kal = corvane::kaldor;
using kal::ProductType;
using namespace controlpanel;

// ---- control modes ----

uint8_t ControlPanelBackend::currentModeByte() const
{
    // Products without a mode list end up at the fallback 0, the same byte the position modes use
    // in initControlModes.
    if (currentControlModeIndex_ >= 0 && currentControlModeIndex_ < static_cast<int>(controlModeBytes_.size()))
        return controlModeBytes_[static_cast<size_t>(currentControlModeIndex_)];
    return 0;
}

int ControlPanelBackend::currentMixCode() const
{
    // -1 lies outside the range of a stored code, so it cannot be mistaken for one. The None entry
    // is a valid index and gives 255.
    if (currentMixCtrlModeIndex_ >= 0 && currentMixCtrlModeIndex_ < static_cast<int>(mixCtrlModeBytes_.size()))
        return mixCtrlModeBytes_[static_cast<size_t>(currentMixCtrlModeIndex_)];
    return -1;
}

// These six getters use the range of joint 1 for the whole device. torqueMinForMode and its two
// siblings look up a given joint instead.
int ControlPanelBackend::mixCtrlTorqueMin() const { return mixCtrlTorqueRange(productType_, 1).min; }
int ControlPanelBackend::mixCtrlTorqueMax() const { return mixCtrlTorqueRange(productType_, 1).max; }
int ControlPanelBackend::mixCtrlTorqueDefault() const { return mixCtrlTorqueRange(productType_, 1).defaultValue; }
int ControlPanelBackend::singleCtrlTorqueMin() const { return singleCtrlTorqueRange(productType_, 1).min; }
int ControlPanelBackend::singleCtrlTorqueMax() const { return singleCtrlTorqueRange(productType_, 1).max; }
int ControlPanelBackend::singleCtrlTorqueDefault() const
{
    return singleCtrlTorqueRange(productType_, 1).defaultValue;
}

// Resets the mode state and fills it anew for a product. Whatever the switch does not set stays at
// the reset value, so a product missing from it ends with no control modes and None as its one
// mixed mode.
void ControlPanelBackend::initControlModes(ProductType type)
{
    // Set first, because rebuildHubControlModes and the torque range getters read productType_.
    productType_ = type;
    controlModeOptions_.clear();
    controlModeBytes_.clear();
    controlModeSupported_ = false;
    clearErrorsSupported_ = false;
    positionModeFineTuningSupported_ = false;
    voltageModeSupported_ = false;
    // -1 matches no index, so applyControlMode treats no option as fine tuning unless a product
    // sets this.
    fineTuneOptionIndex_ = -1;
    currentControlModeIndex_ = 0;

    // None has to stay at index 0: setCurrentHubControlModeIndex writes 0 to switch the mixed mode
    // off. Its code 255 matches neither 3 nor 5, so the hub list skips it.
    mixCtrlModeOptions_ = {tr("None")};
    mixCtrlModeBytes_ = {255};
    currentMixCtrlModeIndex_ = 0;

    refillValueLists();

    const auto addMix = [this](const QString& text, uint8_t code) {
        mixCtrlModeOptions_ << text;
        mixCtrlModeBytes_.push_back(code);
    };
    // Text and byte are added as a pair, because both lists are read with the same index.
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
        // Plain position and fine tuning share byte 0. What tells them apart is the index, 1 for
        // fine tuning, which fineTuneOptionIndex_ records below; inserting a mode before it means
        // changing that number too.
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

    // The signals wait until the fields are complete, so a handler that reads several of them does
    // not see the lists of one product with the flags of another.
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
    // Comes last, since it builds the hub list from the mode bytes and mixed codes collected
    // above.
    rebuildHubControlModes();
}

void ControlPanelBackend::rebuildHubControlModes()
{
    using M = ControlConfig;
    // The selection is kept by mode id, not by index, because the same mode can sit elsewhere in
    // the new list. Coming from KaldorM1 with position + torque at index 1, it is found again on
    // KaldorM2 at index 6.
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
        // Byte 0 has no case, as both options that use it were added above. The order follows
        // controlModeBytes_, so KaldorM2 lists servo, velocity, torque, voltage, whatever the
        // order of the cases.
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
    // indexOf gives -1 for a mode the new product lacks, and max() turns that into 0, the position
    // entry. Servo on KaldorM2 thus becomes position on KaldorM1. No mode request is sent from
    // here.
    currentHubControlModeIndex_ = std::max<int>(0, static_cast<int>(hubControlModeIds_.indexOf(previous)));
    emit hubControlModeOptionsChanged();
    emit currentHubControlModeIndexChanged();
}

// Changes the selection without a request to the device; applyControlMode is the way to send one.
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

// Splits one hub mode into the two settings behind it, the control mode and the mixed mode. The
// control mode goes through applyControlMode, which has its own connection check.
void ControlPanelBackend::setCurrentHubControlModeIndex(int index)
{
    using M = ControlConfig;
    if (index < 0 || index >= hubControlModeIds_.size() || index == currentHubControlModeIndex_)
        return;
    currentHubControlModeIndex_ = index;
    emit currentHubControlModeIndexChanged();

    const int id = hubControlModeIds_.at(index).toInt();
    // Returns the first index whose byte matches, or -1. The callback also gets the index, because
    // the byte alone cannot separate fine tuning from plain position.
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
        // Index 0 is None: a pure position mode must not leave a mixed mode selected.
        currentMixCtrlModeIndex_ = 0;
        emit currentMixCtrlModeIndexChanged();
        // A product without a mode list has nothing to switch on the device, so clearing the mixed
        // mode is the whole change.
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
        // The codes are those initControlModes stores with addMix: 3 for position + torque, 5 with
        // velocity added.
        const uint8_t code = id == M::PositionTorque ? 3 : 5;
        const auto it = std::find(mixCtrlModeBytes_.begin(), mixCtrlModeBytes_.end(), code);
        if (it != mixCtrlModeBytes_.end()) {
            currentMixCtrlModeIndex_ = static_cast<int>(it - mixCtrlModeBytes_.begin());
            emit currentMixCtrlModeIndexChanged();
        }
        // Mixed modes run on top of plain position mode. On KaldorM2 this selects index 0 and so
        // also leaves fine tuning or a servo mode chosen before.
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
            // Taken by index, since a search for byte 0 would stop at plain position.
            target = fineTuneOptionIndex_;
        } else {
            // Velocity gives byte 2, for example, which firstControl finds at index 3 of
            // KaldorM2's bytes 0, 0, 1, 2, 3, 4.
            const uint8_t byte = id == M::Servo ? 1 : id == M::Torque ? 3 : id == M::Velocity ? 2 : 4;
            target = firstControl([byte](int, uint8_t b) { return b == byte; });
        }
        // The lower bound catches both a failed search and an unset fineTuneOptionIndex_, as each
        // is -1.
        if (target >= 0 && target < static_cast<int>(controlModeBytes_.size()))
            applyControlMode(target);
        return;
    }
    default:
        return;
    }
}

// Selects a control mode and requests it for the whole device. The three checks come before the
// first change, so a refused call leaves index and fine-tuning state as they were.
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
    // Fine tuning is a separate switch next to the mode byte. It is turned off before the new mode
    // is requested and, below, turned on after it. From fine tuning to servo the requests are:
    // off, then byte 1.
    if (fineTuneActive_ && modeIndex != fineTuneOptionIndex_) {
        emit setPositionModeFineTuningRequest(false);
        fineTuneActive_ = false;
    }
    // The request holds one byte per joint, the same for the whole device.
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

// Turns a joint index counted from 0 into a joint number counted from 1 and keeps it within the
// device. With 6 joints, index 2 gives 3, index 9 gives 6 and index -1 gives 1. Without a joint
// count it gives 1.
static int torqueJoint(int jointIndex, int jointCount)
{
    const int count = jointCount <= 0 ? 1 : jointCount;
    return clampInt(jointIndex + 1, 1, count);
}

// Mixed and single modes have separate torque tables. A mode id that is not one of the two mixed
// ones, including modes without torque control, reads the single table.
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

} // namespace corvane::hmi
