// The control hub's set-points: positions from the sliders and inputs, the
// per-joint torque, velocity and voltage lists, and the one-shot commands.

#include "backends/control/ControlPanelBackend.h"

#include "backends/control/ControlPanelHelpers.h"

#include "connection/ProductCatalog.h"
#include "kaldor/kaldor.h"

#include <QDebug>

namespace corvane::hmi {

namespace kal = corvane::kaldor;
using kal::ProductType;
using namespace controlpanel;

// ---- set-point dispatch ----

void ControlPanelBackend::dispatchPositions(std::vector<uint16_t> positions, bool immediate)
{
    // Only a non-empty list of the wrong length is realigned, and only once the joint count is
    // known; an empty list or a zero joint count passes through as it is.
    if (jointCount_ > 0 && !positions.empty() && static_cast<int>(positions.size()) != jointCount_)
        alignSequencePositionsToJointCount(positions, jointCount_);
    // Joint number 0 marks a whole-hand list here, while the single-joint paths below pass a
    // 1-based joint number. This signal goes out before the mode is examined, so it fires
    // whichever request follows.
    emit positionCommand(nowMs(), 0, toInts(positions));

    // The mode byte picks the request: 2 sends velocities, 3 torques and 4 voltages. Any other
    // byte, or a product without control modes, falls through to the mixed-control and plain
    // position paths further down.
    const uint8_t byte = currentModeByte();
    if (controlModeSupported_ && (byte == 2 || byte == 3 || byte == 4)) {
        if (byte == 2) {
            std::vector<int16_t> velocities;
            // The list stops at the shorter of the stored values and the joint count and is not
            // padded. With 4 stored values and 6 joints, 4 velocities are sent.
            for (int i = 0; i < singleCtrlVelocityValues_.size() && i < jointCount_; ++i)
                velocities.push_back(static_cast<int16_t>(singleCtrlVelocityValues_.at(i).toInt()));
            qDebug() << "[dispatchPositions] VELOCITY mode transaction:"
                     << "velocity values:" << velocities << "position values:" << positions;
            emit velocityCommand(nowMs(), 0, std::vector<int>(velocities.begin(), velocities.end()));
            if (immediate)
                emit sendAllVelocityRequestImmediate(velocities);
            else
                emit sendAllVelocityRequest(velocities);
            // In velocity mode the positions follow the velocities, and they use the immediate
            // signal even when the velocities took the ordinary one.
            emit sendAllPositionRequestImmediate(positions);
        } else if (byte == 3) {
            std::vector<uint16_t> torques;
            for (int i = 0; i < singleCtrlTorqueValues_.size() && i < jointCount_; ++i) {
                // The torque tables are keyed by joint number starting at 1, so list index 0 looks
                // up joint 1.
                const auto r = singleCtrlTorqueRange(productType_, uint8_t(i + 1));
                // Clamping happens on the int, before the cast to 16 bits. A negative torque would
                // be carried as its two's complement pattern, for example -5 as 65531.
                torques.push_back(static_cast<uint16_t>(clampInt(singleCtrlTorqueValues_.at(i).toInt(), r.min, r.max)));
            }
            // The trace turns each unsigned word back into a signed value, so a pattern of 65531
            // is reported as -5 and not as a huge torque.
            std::vector<int> trace;
            for (uint16_t t : torques)
                trace.push_back(static_cast<int16_t>(t));
            emit torqueCommand(nowMs(), 0, trace);
            if (immediate)
                emit sendAllTorqueRequestImmediate(positions, torques);
            else
                emit sendAllTorqueRequest(positions, torques);
        } else {
            // The voltage request carries only voltages; the positions passed in went out through
            // positionCommand above and take no further part.
            std::vector<int16_t> voltages;
            for (int i = 0; i < singleCtrlVoltageValues_.size() && i < jointCount_; ++i)
                voltages.push_back(static_cast<int16_t>(singleCtrlVoltageValues_.at(i).toInt()));
            if (immediate)
                emit sendAllVoltageRequestImmediate(voltages);
            else
                emit sendAllVoltageRequest(voltages);
        }
        // The mode-specific request replaces the plain position request, so leaving here keeps a
        // second set of positions from being sent.
        return;
    }

    // This asks for pending edits to be committed before the mixed lists are read. Directly
    // connected slots run before the emit returns, so what they store is picked up below, and the
    // flags are tested again afterwards because a slot may have changed them. Moving the emit
    // after the loops would send the older values.
    if (mixCtrlPosTorqueEnabled() || mixCtrlPosVelTorqueEnabled())
        emit mixCtrlInputsCommitRequested();
    if (mixCtrlPosTorqueEnabled() || mixCtrlPosVelTorqueEnabled()) {
        std::vector<int> torques;
        for (int i = 0; i < jointCount_; ++i) {
            const auto r = mixCtrlTorqueRange(productType_, uint8_t(i + 1));
            // A joint beyond the end of the stored list gets its default from the range table, so
            // the torque list has exactly one entry per joint.
            const int t = i < mixCtrlTorqueValues_.size() ? mixCtrlTorqueValues_.at(i).toInt() : r.defaultValue;
            torques.push_back(clampInt(t, r.min, r.max));
        }
        emit torqueCommand(nowMs(), 0, torques);
        // Position with torque is tested first, so it wins if both mixed flags are set, and no
        // velocities are built in that case.
        if (mixCtrlPosTorqueEnabled()) {
            if (immediate)
                emit sendAllMixPtRequestImmediate(positions, torques);
            else
                emit sendAllMixPtRequest(positions, torques);
            return;
        }
        std::vector<int> velocities;
        // Joints with no stored velocity are sent 8000, which keeps this list as long as the
        // torque list.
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

// Builds one position per joint from the sliders and queues it through the non-immediate requests.
// A joint without a slider entry is sent positionMin_.
void ControlPanelBackend::sendSliderPositions()
{
    std::vector<uint16_t> positions;
    for (int i = 0; i < jointCount_; ++i) {
        const int v = i < sliderValues_.size() ? sliderValues_.at(i).toInt() : positionMin_;
        // The clamp must come before the narrowing cast, since a value outside 16 bits would
        // otherwise wrap into an unrelated position.
        positions.push_back(static_cast<uint16_t>(clampInt(v, positionMin_, positionMax_)));
    }
    dispatchPositions(std::move(positions), false);
}

// Takes the same slider values as sendSliderPositions but asks dispatchPositions for the immediate
// variants.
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
    // With no remembered positions there is nothing to return to, so neither the sliders nor the
    // hand are touched.
    if (lastPositions_.empty())
        return;
    // Only the overlap of the two lists is copied, so a length mismatch cannot index past either
    // end. Sliders beyond the remembered list keep their values.
    for (int i = 0; i < sliderValues_.size() && i < static_cast<int>(lastPositions_.size()); ++i)
        sliderValues_[i] = int(lastPositions_[static_cast<size_t>(i)]);
    emit sliderValuesChanged();
    // The list is passed by value, so any realignment inside dispatchPositions changes a copy and
    // lastPositions_ stays intact.
    dispatchPositions(lastPositions_, true);
}

void ControlPanelBackend::setJointSlider(int index, int value)
{
    // The index must fit both the joint count and the slider list, because the two lengths can
    // differ.
    if (index < 0 || index >= jointCount_ || index >= sliderValues_.size())
        return;
    const int pos = clampInt(value, positionMin_, positionMax_);
    sliderValues_[index] = pos;
    emit sliderValuesChanged();
    // In realtime mode only the moved joint is sent, so index 2 becomes a request for joint 3.
    // Otherwise one moved slider resends the whole hand through sendSliderPositions, which also
    // brings in the torque, velocity or voltage list of the active mode.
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

// Works in two stages: the value is first clamped and stored in the list that paramId names, then
// a request is built from the stored lists according to modeId. An unknown paramId stores nothing
// but still reaches the sending stage.
void ControlPanelBackend::hubSetValue(int modeId, const QString& paramId, int jointIndex, int value, bool commit)
{
    Q_UNUSED(commit);
    using M = ControlConfig;
    if (jointIndex < 0 || jointIndex >= jointCount_ || !connected())
        return;
    const bool realtime = realtimeSliderEnabled_;
    const uint8_t joint = uint8_t(jointIndex + 1);
    // The two mixed modes keep their torques in a separate list with its own range table, so the
    // same torque edit lands in a different list depending on the mode.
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
        // One velocity edit updates both lists, each with its own limits. An input of 5000 is
        // stored as 5000 in the mixed list and 4000 in the single list; an input of 0 becomes 0
        // and 1.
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

    // In voltage mode the edit is only stored. Sending waits for hubConfirmVoltageAt or
    // hubConfirmAllVoltages.
    if (modeId == M::Voltage)
        return;

    if (realtime) {
        const int j = jointIndex + 1;
        const int sliderPos =
            jointIndex < sliderValues_.size() ? clampInt(sliderValues_.at(jointIndex).toInt(), positionMin_, positionMax_) : 0;
        // Looks for the torque in the single list first when asked to, then in the mixed list, and
        // falls back to the mode's default when neither reaches this joint.
        const auto torqueFor = [&](bool singleFirst) {
            if (singleFirst && jointIndex < singleCtrlTorqueValues_.size())
                return singleCtrlTorqueValues_.at(jointIndex).toInt();
            if (jointIndex < mixCtrlTorqueValues_.size())
                return mixCtrlTorqueValues_.at(jointIndex).toInt();
            return torqueDefaultForMode(modeId, jointIndex);
        };
        // The single list is read before the mixed one, and 8000 applies only when neither has an
        // entry for this joint.
        const auto velocityFor = [&] {
            if (jointIndex < singleCtrlVelocityValues_.size())
                return singleCtrlVelocityValues_.at(jointIndex).toInt();
            if (jointIndex < mixCtrlVelocityValues_.size())
                return mixCtrlVelocityValues_.at(jointIndex).toInt();
            return 8000;
        };
        // Torque and velocity modes count as position-like when the edited parameter is something
        // else. Moving the position in torque mode therefore sends a position, while editing the
        // torque sends a torque.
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
            // The request is held to 1 to 4000 whatever list the value came from, so a value of
            // 8000 goes out as 4000.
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
        // Realtime edits end here, so a single-joint request is not followed by the whole-hand
        // send below.
        return;
    }
    switch (modeId) {
    // sendSingleCtrlValues chooses by the current mode byte and not by modeId, so this sends
    // torques only while the byte is 3.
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
        // These modes share one path because dispatchPositions sorts them out itself from the mode
        // byte and the mixed-control flags. With byte 2, for instance, the velocities go out ahead
        // of the positions.
        sendSliderPositions();
        break;
    default:
        break;
    }
}

// Sends the stored list that matches the current mode byte, without the command trace signals
// dispatchPositions emits. Bytes other than 2, 3 and 4 send nothing.
void ControlPanelBackend::sendSingleCtrlValues(bool immediate)
{
    if (!controlModeSupported_)
        return;
    const uint8_t byte = currentModeByte();
    if (byte == 2) {
        std::vector<int16_t> velocities;
        for (int i = 0; i < singleCtrlVelocityValues_.size() && i < jointCount_; ++i)
            velocities.push_back(static_cast<int16_t>(singleCtrlVelocityValues_.at(i).toInt()));
        // Only velocities are sent here; no position request follows, unlike the velocity branch
        // of dispatchPositions.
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
        // The torque request needs positions as well, so they are rebuilt from the sliders with
        // the same fallback and clamp as sendSliderPositions.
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

// Stores one mixed torque and signals the change without sending anything; the value reaches the
// hand with a later dispatch.
void ControlPanelBackend::setMixCtrlTorqueAt(int index, int value)
{
    if (index < 0 || index >= mixCtrlTorqueValues_.size())
        return;
    const auto r = mixCtrlTorqueRange(productType_, uint8_t(index + 1));
    const int v = clampInt(value, r.min, r.max);
    // The comparison uses the clamped value, so an input beyond the limit causes no signal when
    // the limit is already stored.
    if (mixCtrlTorqueValues_.at(index).toInt() == v)
        return;
    mixCtrlTorqueValues_[index] = v;
    emit mixCtrlTorqueValuesChanged();
}

void ControlPanelBackend::setMixCtrlVelocityAt(int index, int value)
{
    if (index < 0 || index >= mixCtrlVelocityValues_.size())
        return;
    // The upper bound is the largest value a signed 16-bit field can hold, so the int16_t cast in
    // the mixed single-joint request cannot overflow.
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
    // The value is stored in any mode but sent only in torque mode, and then as the full torque
    // list with the slider positions, not for this joint alone.
    if (currentModeByte() == 3)
        sendSingleCtrlValues(false);
}

void ControlPanelBackend::setSingleCtrlVelocityAt(int index, int value)
{
    if (index < 0 || index >= singleCtrlVelocityValues_.size())
        return;
    // An input of 9000 becomes 4000; if 4000 is already stored, the call ends below with no signal
    // and no request.
    const int v = clampInt(value, 1, 4000);
    if (singleCtrlVelocityValues_.at(index).toInt() == v)
        return;
    singleCtrlVelocityValues_[index] = v;
    emit singleCtrlVelocityValuesChanged();
    qDebug() << "[setSingleCtrlVelocityAt] VELOCITY mode: motor" << index + 1 << "=" << v;
    // A change made outside velocity mode stays in the list and is used by the next velocity send.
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
    // Unlike the torque and velocity setters, this sends just the one changed joint.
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
    // The stored list sets the length: extra given entries are ignored and an empty stored list
    // reports no change. Entries missing from the given list are reset to the default, not left
    // alone. With a default of 4000, stored 100, 200, 300 and given 150 end as 150, 4000, 4000.
    for (int i = 0; i < stored.size(); ++i) {
        const auto [lo, hi] = rangeFor(i);
        // The default passes through the clamp too, so no stored entry can end up outside its
        // range.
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
    // Adapts the product table to the index-based callbacks of applyList, turning the list index
    // into a 1-based joint number.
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
    // The change signal fires at most once per call, however many joints changed, and nothing is
    // sent to the hand.
    if (applyTorqueList(mixCtrlTorqueValues_, torques, productType_, mixCtrlTorqueRange))
        emit mixCtrlTorqueValuesChanged();
}

void ControlPanelBackend::applyMixCtrlVelocityValues(const QVariantList& velocities)
{
    // A given value of 0 is raised to 1, and a joint missing from the given list returns to 8000.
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
    // The default equals the upper limit, so an empty input list sets each stored joint to full
    // range, 4000.
    if (applyList(singleCtrlVelocityValues_, velocities, [](int) { return 4000; },
                  [](int) { return std::pair<int, int>(1, 4000); }))
        emit singleCtrlVelocityValuesChanged();
}

void ControlPanelBackend::applySingleCtrlVoltageValues(const QVariantList& voltages)
{
    // An empty input list resets each stored voltage to 0. That changes the stored values only; a
    // confirm call or another voltage send has to follow before the hand sees them.
    if (applyList(singleCtrlVoltageValues_, voltages, [](int) { return 0; },
                  [](int) { return std::pair<int, int>(-1000, 1000); }))
        emit singleCtrlVoltageValuesChanged();
}

void ControlPanelBackend::hubConfirmVoltageAt(int jointIndex)
{
    // The mode byte is checked as well as the connection, so a late confirmation after leaving
    // voltage mode sends nothing.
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
        // Missing entries are filled with voltageDefault_, so the list covers each joint, unlike
        // the voltage branch of sendSingleCtrlValues, which stops at the stored length.
        const int v = i < singleCtrlVoltageValues_.size() ? singleCtrlVoltageValues_.at(i).toInt() : voltageDefault_;
        voltages.push_back(static_cast<int16_t>(clampInt(v, -1000, 1000)));
    }
    emit sendAllVoltageRequestImmediate(voltages);
}

void ControlPanelBackend::stopAllMotion()
{
    // The tester is stopped before the connection check, so it is told to stop even when no device
    // is connected and the stop request itself cannot be sent.
    if (testerRunning_.load())
        stopTester();
    if (!connected()) {
        appendLog(tr("停止失败：设备未连接"));
        return;
    }
    emit stopAllMotionRequest(jointCount_);
    // The log line records that the request was emitted; no reply from the device is awaited here.
    appendLog(tr("已发送停止所有动作指令"));
}

void ControlPanelBackend::clearAllErrors()
{
    if (!connected()) {
        appendLog(tr("清除错误失败：设备未连接"));
        return;
    }
    // The connection is checked first, so a disconnected device is logged as such even when the
    // product also lacks this command.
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
    // Gesture number 2 is the fist and 1 in gestureOpen is the open hand. The sliders are not
    // updated here, so they keep their earlier values until something else sets them.
    emit setHandGestureRequest(2);
    appendLog(tr("已发送握拳指令"));
}

void ControlPanelBackend::gestureOpen()
{
    // Without a connection the failure is logged and no gesture is requested or kept for later.
    if (!connected()) {
        appendLog(tr("张开失败：设备未连接"));
        return;
    }
    emit setHandGestureRequest(1);
    appendLog(tr("已发送张开指令"));
}

} // namespace corvane::hmi
