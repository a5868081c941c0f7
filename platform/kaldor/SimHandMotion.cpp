// How the joints of a simulated hand move: the clock, the motion toward the
// set-points or under a continuous drive, and the calls that set them.

#include "SimHand.h"
#include "SimGestures.h"

#include <algorithm>
#include <cmath>

namespace corvane::kaldor::detail {

// Moves the joints on demand: a call that reads or changes the motion takes m_ and runs
// advanceLocked(), which carries each joint from lastMs_ to the present. The setters advance
// before they store a new command, so elapsed time still counts under the old one. A joint either
// runs at its drive_ or approaches target_ at speed_. Time comes from the hand's own manual clock
// or from the library's.
int64_t SimHand::nowMs()
{
    if (ownManual_)
        return ownNowMs_;
    bool manual = false;
    return libraryNowMs(&manual);
}

void SimHand::advanceLocked()
{
    bool manual = false;
    int64_t now;
    int source;
    if (ownManual_) {
        now = ownNowMs_;
        source = 2;
    } else {
        now = libraryNowMs(&manual);
        source = manual ? 1 : 0;
    }
    // The clocks need not share an origin, so a change of source only sets a new base. Subtracting
    // the old lastMs_ from the new clock could throw the joints far ahead.
    if (source != clockSource_) {
        clockSource_ = source;
        lastMs_ = now;
        return;
    }
    if (now <= lastMs_)
        return;
    const double dt = double(now - lastMs_) / 1000.0;
    lastMs_ = now;
    for (int j = 0; j < n_; ++j) {
        if (!motorsOn_) {
            vel_[j] = 0;
        } else if (drive_[j] != 0) {
            double p = pos_[j] + drive_[j] * dt;
            const double lo = lower_[j], hi = upper_[j];
            vel_[j] = drive_[j];
            // A drive ends at the limit: from 4090 at 100 units/s, 0.2 s gives 4110, which becomes
            // an upper limit of 4095 with the drive cleared.
            if (p <= lo || p >= hi) {
                p = std::clamp(p, lo, hi);
                drive_[j] = 0;
                vel_[j] = 0;
            }
            pos_[j] = p;
            // The set-point follows the driven joint, so when the drive ends the joint stays there
            // instead of returning to an older target.
            target_[j] = p;
        } else {
            const double diff = target_[j] - pos_[j];
            const double step = speed_[j] * dt;
            // Landing exactly on the target prevents overshoot: at speed 1000 and 0.05 s the step
            // is 50, so a gap of 30 closes at once and a gap of 80 leaves 30.
            if (std::abs(diff) <= step) {
                pos_[j] = target_[j];
                vel_[j] = 0;
            } else {
                pos_[j] += diff > 0 ? step : -step;
                vel_[j] = diff > 0 ? speed_[j] : -speed_[j];
            }
        }
        // Motors warm while they work and cool toward the ambient when idle.
        const double goal = 30.0 + 0.3 * j + (vel_[j] != 0 ? 12.0 : 0.0) + (motorsOn_ ? 3.0 : 0.0);
        // The exponential closes about 63% of the gap in 120 s, however many calls divide that
        // time.
        temp_[j] += (goal - temp_[j]) * (1.0 - std::exp(-dt / 120.0));
    }
}

double SimHand::clampTarget(int j, double v) const
{
    const double lo = std::max<double>(0, lower_[j]);
    const double hi = std::min<double>(maxPos_, std::max<double>(lo, upper_[j]));
    return std::clamp(v, lo, hi);
}

// Joints count from 1 and are not checked here. The answer is the position before the new command.
int16_t SimHand::setJointTarget(int joint, double target, double speed)
{
    std::lock_guard l(m_);
    advanceLocked();
    const int j = joint - 1;
    const int16_t before = toI16(pos_[j]);
    drive_[j] = 0;
    target_[j] = clampTarget(j, target);
    speed_[j] = speed > 0 ? speed : defaultSpeed_;
    return before;
}

std::vector<int16_t> SimHand::setTargets(const std::vector<uint16_t>& targets, const std::vector<double>& speeds)
{
    std::lock_guard l(m_);
    advanceLocked();
    std::vector<int16_t> out(n_);
    for (int j = 0; j < n_; ++j) {
        out[j] = toI16(pos_[j]);
        // Joints past the end of the list keep their present command but still report their
        // position.
        if (std::size_t(j) >= targets.size())
            continue;
        drive_[j] = 0;
        target_[j] = clampTarget(j, targets[j]);
        speed_[j] = std::size_t(j) < speeds.size() && speeds[j] > 0 ? speeds[j] : defaultSpeed_;
    }
    return out;
}

void SimHand::setJointVelocity(int joint, double unitsPerSecond)
{
    std::lock_guard l(m_);
    advanceLocked();
    const int j = joint - 1;
    drive_[j] = unitsPerSecond;
    // With the set-point here, a velocity of 0 means stop and hold.
    target_[j] = pos_[j];
    if (unitsPerSecond == 0)
        vel_[j] = 0;
}

void SimHand::holdAll()
{
    std::lock_guard l(m_);
    advanceLocked();
    for (int j = 0; j < n_; ++j) {
        drive_[j] = 0;
        target_[j] = pos_[j];
        vel_[j] = 0;
    }
}

std::vector<int16_t> SimHand::gesturePositions(int number) const
{
    return gesturePositionsFor(cls_, n_, maxPos_, number);
}

bool SimHand::gesture(int number, std::vector<int16_t>* positions)
{
    auto target = gesturePositions(number);
    if (target.empty())
        return false;
    std::vector<uint16_t> t(target.begin(), target.end());
    // setTargets() takes m_ itself, so no lock is held here.
    setTargets(t);
    if (positions)
        *positions = std::move(target);
    return true;
}

bool SimHand::motorEnable()
{
    std::lock_guard l(m_);
    return motorsOn_;
}

void SimHand::setMotorEnable(bool on)
{
    std::lock_guard l(m_);
    advanceLocked();
    motorsOn_ = on;
    if (!on) {
        // Motors go limp: no set-point is kept.
        for (int j = 0; j < n_; ++j) {
            drive_[j] = 0;
            target_[j] = pos_[j];
            vel_[j] = 0;
        }
    }
}

void SimHand::redefinePosition(int joint, uint16_t pos)
{
    std::lock_guard l(m_);
    advanceLocked();
    const int j = joint - 1;
    // Rewrites the position without motion; homing(), by contrast, travels to its value.
    pos_[j] = std::min<double>(pos, maxPos_);
    target_[j] = pos_[j];
    drive_[j] = 0;
    vel_[j] = 0;
}

void SimHand::homing(int joint, uint16_t value)
{
    std::lock_guard l(m_);
    advanceLocked();
    for (int j = 0; j < n_; ++j) {
        // Joint 0 homes all joints.
        if (joint != 0 && j != joint - 1)
            continue;
        drive_[j] = 0;
        target_[j] = clampTarget(j, value);
        speed_[j] = defaultSpeed_;
    }
}

} // namespace corvane::kaldor::detail
