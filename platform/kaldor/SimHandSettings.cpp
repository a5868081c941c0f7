// The motor settings of a simulated hand: joint limits, registers, control
// modes, fine tuning and the clearing of errors.

#include "SimHand.h"

namespace corvane::kaldor::detail {

// Stores the settings that motion and reads consult later, each access under m_. Changing a limit
// neither advances the joints nor clamps a set-point already given; the next advance or new target
// uses it. Registers are kept in a map, and numbers 9 and 11 are also written through to the lower
// and upper limits.
AxisLimitPos SimHand::limits()
{
    std::lock_guard l(m_);
    return {lower_, upper_};
}

bool SimHand::setLimit(int joint, int16_t value, bool upper)
{
    if (!validJoint(joint))
        return false;
    std::lock_guard l(m_);
    (upper ? upper_ : lower_)[joint - 1] = value;
    return true;
}

void SimHand::clearLimits()
{
    std::lock_guard l(m_);
    lower_.assign(n_, 0);
    upper_.assign(n_, int16_t(maxPos_));
}

void SimHand::setRegister(int joint, int reg, int value)
{
    std::lock_guard l(m_);
    registers_[{joint, reg}] = value;
    // A value for a joint outside 1..n_ is stored and can be read back, but touches no limit.
    if (joint >= 1 && joint <= n_) {
        if (reg == 9)
            lower_[joint - 1] = int16_t(value);
        else if (reg == 11)
            upper_[joint - 1] = int16_t(value);
    }
}

int SimHand::reg(int joint, int r, int fallback)
{
    std::lock_guard l(m_);
    auto it = registers_.find({joint, r});
    // The fallback answers only for a register never written; a stored 0 comes back as 0.
    return it == registers_.end() ? fallback : it->second;
}

std::vector<uint8_t> SimHand::controlModes()
{
    std::lock_guard l(m_);
    return modes_;
}

void SimHand::setControlModes(const std::vector<uint8_t>& modes)
{
    std::lock_guard l(m_);
    // A short list leaves the remaining modes unchanged, and extra entries are ignored.
    for (int j = 0; j < n_ && std::size_t(j) < modes.size(); ++j)
        modes_[j] = modes[j];
}

void SimHand::setControlMode(int joint, uint8_t mode)
{
    std::lock_guard l(m_);
    modes_[joint - 1] = mode;
}

uint8_t SimHand::controlMode(int joint)
{
    std::lock_guard l(m_);
    return modes_[joint - 1];
}

void SimHand::setFineTune(bool on)
{
    std::lock_guard l(m_);
    fineTune_ = on;
}

void SimHand::clearErrors()
{
    std::lock_guard l(m_);
    motorErrors_.assign(n_, 0);
    errorWord_ = 0;
}

} // namespace corvane::kaldor::detail
