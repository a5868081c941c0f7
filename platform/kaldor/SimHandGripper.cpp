// The gripper calls of a simulated hand.

#include "SimHand.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace corvane::kaldor::detail {

// Serves the gripper through joint 0, the only joint its commands move. Both command forms become
// a target, a speed and a torque limit there; the CAN FD form also answers with feedback from the
// same moment. Calibration blocks its caller, then puts the joints at zero.
Gr1CanfdLimits SimHand::gr1Limits() const
{
    Gr1CanfdLimits g;
    g.positionMin = 0;
    g.positionMax = 255;
    g.velocityMin = 1;
    g.velocityMax = 255;
    g.velocityDefault = 128;
    g.torqueMin = 0;
    g.torqueMax = 255;
    g.torqueDefault = 100;
    g.accelerationMin = 1;
    g.accelerationMax = 255;
    g.accelerationDefault = 50;
    g.decelerationMin = 1;
    g.decelerationMax = 255;
    g.decelerationDefault = 50;
    return g;
}

Gr1UsbRanges SimHand::gr1Ranges() const
{
    return {{0.0f, 100.0f}, {0.0f, 200.0f}, {0.0f, 10.0f}, {0.0f, 50.0f}, {0.0f, 5.0f}};
}

// Rounds, then saturates: 254.6 and 300 both give 255, and -3 gives 0.
uint8_t SimHand::gr1Byte(double v) const
{
    return uint8_t(std::clamp(std::lround(v), 0L, 255L));
}

Gr1CanfdFeedback SimHand::gr1Canfd(const Gr1CanfdCommand& cmd)
{
    std::lock_guard l(m_);
    // Elapsed time is played out under the old target and speed before the new ones replace them.
    advanceLocked();
    drive_[0] = 0;
    target_[0] = clampTarget(0, cmd.position);
    // Velocity 128 gives 266; velocity 0 still leaves a speed of 10, so the joint can reach its
    // target.
    speed_[0] = 10.0 + 2.0 * cmd.velocity;
    torqueLimit_[0] = cmd.torque;

    Gr1CanfdFeedback fb;
    const uint16_t err = motorErrors_.empty() ? 0 : motorErrors_[0];
    // Codes 1 to 7 convert directly to the enum; a larger one, such as 9, is reported as
    // OverCurrent.
    fb.fault = err == 0 ? Gr1FaultCode::NoFault
                        : (err <= 7 ? Gr1FaultCode(err) : Gr1FaultCode::OverCurrent);
    // The order sets the precedence: calibration hides a fault, and a fault hides motion.
    if (calibrating_)
        fb.state = Gr1State::Calibrating;
    else if (err != 0)
        fb.state = Gr1State::Fault;
    else if (target_[0] != pos_[0])
        fb.state = Gr1State::Moving;
    else
        fb.state = cmd.torque > 0 && pos_[0] > 0 ? Gr1State::Holding : Gr1State::Idle;
    fb.position = gr1Byte(pos_[0]);
    fb.velocity = gr1Byte(std::abs(vel_[0]) / 2.0);
    // The estimate grows with speed up to the commanded torque: with a command of 100, a joint at
    // rest reports 20 and one at velocity 266 reports 73.
    fb.torque = gr1Byte(std::min<double>(cmd.torque, 20.0 + std::abs(vel_[0]) * 0.2));
    fb.valid = true;
    return fb;
}

void SimHand::gr1Usb(const Gr1UsbCommand& cmd)
{
    std::lock_guard l(m_);
    advanceLocked();
    const auto r = gr1Ranges();
    const double span = r.position.max - r.position.min;
    // Converts the position to a share of the travel: 25 in the range 0 to 100 gives 0.25 of
    // maxPos_.
    const double frac = span > 0 ? (double(cmd.position) - r.position.min) / span : 0.0;
    drive_[0] = 0;
    target_[0] = clampTarget(0, frac * maxPos_);
    speed_[0] = 10.0 + 2.5 * std::max(0.0f, cmd.velocity);
    torqueLimit_[0] = cmd.torque;
}

void SimHand::gr1Calibrate()
{
    int ms;
    {
        std::lock_guard l(m_);
        calibrating_ = true;
        ms = calibrationMs_;
    }
    // Sleeps without m_, so other calls go on and gr1Canfd() can report Calibrating meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    std::lock_guard l(m_);
    advanceLocked();
    calibrating_ = false;
    calibrated_ = true;
    for (int j = 0; j < n_; ++j) {
        // Position and target are zeroed together; an old target would pull the joint away again.
        pos_[j] = target_[j] = 0;
        vel_[j] = drive_[j] = 0;
    }
}

Gr1DeviceInfo SimHand::gr1Info()
{
    std::lock_guard l(m_);
    Gr1DeviceInfo i;
    i.deviceId = deviceId_;
    i.model = model_;
    i.serialNumber = serial_;
    i.hardwareVersion = hw_;
    i.softwareVersion = sw_;
    i.calibrated = calibrated_;
    return i;
}

} // namespace corvane::kaldor::detail
