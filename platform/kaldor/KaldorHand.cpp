/*
 * Forwards the calls on a hand object to the simulated device behind it. Each virtual method first
 * passes its name, arguments and kind to gate; a true answer ends the call with an empty, zero,
 * false or negative result, or with no action. Joint numbers are checked after that, so a call
 * with a bad joint number has still been through gate. The sim functions at the end reach the same
 * device directly, without gate, to read its state or to set up faults, values and clocks.
 */
#include "kaldor/KaldorHand.h"

#include "SimLibrary.h"

#include <cmath>
#include <stdexcept>

namespace corvane::kaldor {

using detail::ArgList;
using Kind = detail::SimHand::Kind;

Kaldor::Kaldor(std::shared_ptr<detail::SimHand> sim) : sim_(std::move(sim))
{
    // The device gets the address of the public connected flag, so it can change what callers read
    // there. That address is valid only as long as this object lives, hence the detach in the
    // destructor.
    sim_->attach(&connected);
}

Kaldor::~Kaldor()
{
    // The close is journalled under the device id before the hand lets go. The device is held by
    // shared_ptr and may outlive this object, so detach must run before the flag is destroyed.
    detail::journal(sim_->id(), "Close", "Close()");
    sim_->detach();
}

detail::SimHand* simOf(const Kaldor* hand)
{
    return hand ? hand->sim_.get() : nullptr;
}

void Kaldor::SetHandType(HandType type)
{
    // A true answer from gate means the setting must not be applied, hence the negation. The hand
    // type, log, interval and timeout calls pass Kind::Local, unlike the reads and commands.
    if (!sim().gate("SetHandType", ArgList()("type", type), Kind::Local))
        sim().setHandType(type);
}

void Kaldor::SetComLog(bool enable, ComLogSink sink)
{
    // Only whether a sink is set goes into the argument text; the sink itself is moved on to the
    // device.
    if (!sim().gate("SetComLog", ArgList()("enable", enable)("sink", sink ? "set" : "empty"), Kind::Local))
        sim().setComLog(enable, std::move(sink));
}

VendorInfo Kaldor::GetVendorInfo()
{
    if (sim().gate("GetVendorInfo", {}, Kind::Read))
        return {};
    return sim().vendorInfo();
}

uint8_t Kaldor::GetDeviceId()
{
    if (sim().gate("GetDeviceId", {}, Kind::Read))
        return 0;
    return sim().deviceId();
}

DeviceInfo Kaldor::GetDeviceInfo()
{
    if (sim().gate("GetDeviceInfo", {}, Kind::Read))
        return {};
    return sim().deviceInfo();
}

void Kaldor::SetRequestInterval(int ms)
{
    if (!sim().gate("SetRequestInterval", ArgList()("ms", ms), Kind::Local))
        sim().setRequestInterval(ms);
}

int Kaldor::GetRequestInterval()
{
    if (sim().gate("GetRequestInterval", {}, Kind::Local))
        return 0;
    return sim().requestInterval();
}

void Kaldor::SetReceiveTimeout(int ms)
{
    if (!sim().gate("SetReceiveTimeout", ArgList()("ms", ms), Kind::Local))
        sim().setReceiveTimeout(ms);
}

void Kaldor::SetSendTimeout(int ms)
{
    if (!sim().gate("SetSendTimeout", ArgList()("ms", ms), Kind::Local))
        sim().setSendTimeout(ms);
}

std::vector<int16_t> Kaldor::GetAllJointPositions()
{
    if (sim().gate("GetAllJointPositions", {}, Kind::Read))
        return {};
    return sim().positions();
}

std::vector<double> Kaldor::GetAllJointAngles()
{
    if (sim().gate("GetAllJointAngles", {}, Kind::Read))
        return {};
    return sim().angles();
}

std::vector<int16_t> Kaldor::GetAllJointMotorTemperature()
{
    if (sim().gate("GetAllJointMotorTemperature", {}, Kind::Read))
        return {};
    return sim().temperatures();
}

std::vector<int16_t> Kaldor::GetAllJointMotorCurrent()
{
    if (sim().gate("GetAllJointMotorCurrent", {}, Kind::Read))
        return {};
    return sim().currents();
}

std::vector<int16_t> Kaldor::GetAllJointMotorVelocity()
{
    if (sim().gate("GetAllJointMotorVelocity", {}, Kind::Read))
        return {};
    return sim().velocities();
}

int16_t Kaldor::GetJointMotorVelocity(uint8_t joint)
{
    if (sim().gate("GetJointMotorVelocity", ArgList()("joint", joint), Kind::Read))
        return 0;
    if (!sim().validJoint(joint))
        return 0;
    // Joints count from 1 and the list from 0, so joint 3 reads index 2; validJoint has to run
    // first.
    return sim().velocities()[joint - 1];
}

JointMotorErrorReports Kaldor::GetAllJointMotorErrorReport()
{
    if (sim().gate("GetAllJointMotorErrorReport", {}, Kind::Read))
        return {};
    return sim().errorReports();
}

int16_t Kaldor::SetJointPosition(uint8_t joint, uint16_t position)
{
    if (sim().gate("SetJointPosition", ArgList()("joint", joint)("position", position), Kind::Command))
        return -1;
    // -1 covers both a call ended by gate and an unknown joint, so the caller learns only that it
    // was refused.
    if (!sim().validJoint(joint))
        return -1;
    return sim().setJointTarget(joint, position);
}

std::vector<int16_t> Kaldor::SetAllJointPositions(const std::vector<uint16_t>& positions)
{
    if (sim().gate("SetAllJointPositions", ArgList()("positions", positions), Kind::Command))
        return {};
    // setTargets runs first and its answer then goes through shortenPositionAnswer, so do not
    // count on one element per position sent.
    return sim().shortenPositionAnswer(sim().setTargets(positions));
}

std::vector<JointFeedback> Kaldor::MixControlByPT(const std::vector<uint16_t>& positions,
                                                  const std::vector<uint16_t>& torques)
{
    if (sim().gate("MixControlByPT", ArgList()("positions", positions)("torques", torques), Kind::Command))
        return {};
    // Targets are set before a scripted answer is looked for, so a script replaces the reply and
    // not the set-points. The torques go no further than gate's argument list.
    sim().setTargets(positions);
    if (auto scripted = sim().scriptedMixAnswer())
        return *scripted;
    // Feedback is asked for as many joints as positions were sent, not for the joint count of the
    // hand.
    return sim().feedback(positions.size());
}

std::vector<JointFeedback> Kaldor::MixControlByPVT(const std::vector<uint16_t>& positions,
                                                   const std::vector<int16_t>& velocities,
                                                   const std::vector<uint16_t>& torques)
{
    if (sim().gate("MixControlByPVT",
                   ArgList()("positions", positions)("velocities", velocities)("torques", torques),
                   Kind::Command))
        return {};
    // Velocity units are a quarter of a position unit per second.
    std::vector<double> speeds;
    speeds.reserve(velocities.size());
    // The sign is dropped, so -400 and 400 both give 100.0. Widening to double before abs keeps
    // -32768 in range.
    for (int16_t v : velocities)
        speeds.push_back(std::abs(double(v)) / 4.0);
    sim().setTargets(positions, speeds);
    if (auto scripted = sim().scriptedMixAnswer())
        return *scripted;
    return sim().feedback(positions.size());
}

JointFeedback Kaldor::SetJointMixCtrlPT(uint8_t joint, uint16_t position, uint16_t torque)
{
    // Gate stands left of the ||, so it sees the call even when the joint is unknown; both cases
    // give an empty JointFeedback.
    if (sim().gate("SetJointMixCtrlPT", ArgList()("joint", joint)("position", position)("torque", torque),
                   Kind::Command)
        || !sim().validJoint(joint))
        return {};
    sim().setJointTarget(joint, position);
    return sim().feedbackOf(joint);
}

JointFeedback Kaldor::SetJointMixCtrlPVT(uint8_t joint, uint16_t position, int16_t velocity, uint16_t torque)
{
    if (sim().gate("SetJointMixCtrlPVT",
                   ArgList()("joint", joint)("position", position)("velocity", velocity)("torque", torque),
                   Kind::Command)
        || !sim().validJoint(joint))
        return {};
    sim().setJointTarget(joint, position, std::abs(double(velocity)) / 4.0);
    return sim().feedbackOf(joint);
}

void Kaldor::SetAllJointMotorVelocity(const std::vector<int16_t>& velocities)
{
    if (sim().gate("SetAllJointMotorVelocity", ArgList()("velocities", velocities), Kind::Command))
        return;
    // The smaller of joint count and list size wins: with ten joints and six values, joints 1 to 6
    // are commanded and the rest get no call.
    const int n = std::min<int>(sim().jointCount(), int(velocities.size()));
    for (int j = 1; j <= n; ++j)
        sim().setJointVelocity(j, velocities[j - 1] / 4.0);
}

void Kaldor::SetJointMotorVelocity(uint8_t joint, int16_t velocity)
{
    if (sim().gate("SetJointMotorVelocity", ArgList()("joint", joint)("velocity", velocity), Kind::Command))
        return;
    if (!sim().validJoint(joint))
        return;
    // Unlike in the mixed control calls, the sign is kept: -10 becomes -2.5. Dividing by 4.0 and
    // not by 4 saves the fraction.
    sim().setJointVelocity(joint, velocity / 4.0);
}

void Kaldor::SetHandGesture(int gesture)
{
    if (sim().gate("SetHandGesture", ArgList()("gesture", gesture), Kind::Command))
        return;
    sim().gesture(gesture, nullptr); // an unknown gesture is ignored, as the devices do
}

std::vector<int16_t> Kaldor::GetHandGesturePositions(int gesture)
{
    if (sim().gate("GetHandGesturePositions", ArgList()("gesture", gesture), Kind::Read))
        return {};
    return sim().gesturePositions(gesture);
}

void Kaldor::UpdateFirmware(const std::string& path, OtaProgressCallback progress)
{
    if (sim().gate("UpdateFirmware", ArgList()("path", path)("progress", progress ? "set" : "empty"),
                   Kind::Command))
        return;
    sim().updateFirmware(path, progress);
}

bool Kaldor::ExitUpgradeMode(uint8_t reserved)
{
    // Never throws on a lost link: answers false, the device did not respond.
    if (sim().gate("ExitUpgradeMode", ArgList()("reserved", reserved), Kind::Read))
        return false;
    return sim().exitUpgradeMode();
}

} // namespace corvane::kaldor

// ---- per-hand controls ----

namespace corvane::kaldor::sim {

namespace {
// The result of simOf can be dereferenced unchecked because a reference has no null case. The
// device comes back non-const, which lets functions taking a const Kaldor share this helper with
// those that change the device.
detail::SimHand& of(const Kaldor& hand)
{
    detail::ensureInit();
    return *kaldor::simOf(&hand);
}
} // namespace

int handId(const Kaldor& hand) { return of(hand).id(); }
HandState state(const Kaldor& hand) { return of(hand).state(); }
void addFault(Kaldor& hand, const Fault& fault) { of(hand).addFault(fault); }
void clearFaults(Kaldor& hand) { of(hand).clearFaults(); }
int faultsLeft(const Kaldor& hand) { return of(hand).faultsLeft(); }
void apply(Kaldor& hand, const HandScript& script) { of(hand).apply(script); }
void dropLink(Kaldor& hand) { of(hand).setLinkUp(false); }
void restoreLink(Kaldor& hand) { of(hand).setLinkUp(true); }
void setMotorErrors(Kaldor& hand, std::vector<uint16_t> codes) { of(hand).setMotorErrors(std::move(codes)); }
void setErrorWord(Kaldor& hand, uint16_t word) { of(hand).setErrorWord(word); }
void setJointTemperatures(Kaldor& hand, std::vector<int16_t> celsius) { of(hand).setHeldTemperatures(std::move(celsius)); }
void setJointCurrents(Kaldor& hand, std::vector<int16_t> centiAmps) { of(hand).setHeldCurrents(std::move(centiAmps)); }
void setMotorIds(Kaldor& hand, std::vector<uint8_t> ids) { of(hand).setMotorIds(std::move(ids)); }
void setVendorEmptyTries(Kaldor& hand, int tries) { of(hand).setVendorEmptyTries(tries); }
void setFirmwareSteps(Kaldor& hand, std::vector<FirmwareStep> steps) { of(hand).setFirmwareSteps(std::move(steps)); }
void useManualClock(Kaldor& hand) { of(hand).useOwnManualClock(); }
void advanceClock(Kaldor& hand, int ms) { of(hand).advanceOwnClock(ms); }

} // namespace corvane::kaldor::sim
