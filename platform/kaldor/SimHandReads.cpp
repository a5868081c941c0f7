// The readings of a simulated hand's joints, each taken from the state
// advanced to now.

#include "SimHand.h"
#include "SimJointAngles.h"

#include <algorithm>
#include <cmath>

namespace corvane::kaldor::detail {

namespace {

// Turns the joint state into the values a hand answers with. The plain per-joint readings go
// through sampleJoints(), which locks, advances and samples all joints at one instant; angles()
// and feedback() do the same themselves. Error codes and scripted answers do not depend on time,
// so they are only copied under the lock. cvpReport() joins three of the readings into bytes.
constexpr double kPi = 3.14159265358979323846;

} // namespace

// The callback runs with m_ held and after the advance, so it may read the joint arrays directly
// and should take no lock.
template <typename Value>
std::vector<int16_t> SimHand::sampleJoints(Value value)
{
    std::lock_guard l(m_);
    advanceLocked();
    std::vector<int16_t> out(n_);
    for (int j = 0; j < n_; ++j)
        out[j] = toI16(value(j));
    return out;
}

std::vector<int16_t> SimHand::positions()
{
    return sampleJoints([this](int j) { return pos_[j]; });
}

std::vector<uint16_t> SimHand::angleRanges() const
{
    std::vector<uint16_t> r(n_);
    // Joint index 5 gets 900, or 90.0 degrees; index 4 gets 1000 + 50 * 1 = 1050, or 105.0
    // degrees.
    for (int j = 0; j < n_; ++j)
        r[j] = uint16_t(j % 5 == 0 ? 900 : 1000 + 50 * (j % 3)); // 0.1 degree
    // KaldorM4's fingers (pinky, ring, middle, index) start with their side
    // swing, the thumb with its own: a finger spreads by a fraction of the
    // angle it bends through, the thumb swings wider.
    if (cls_ == ProductType::KaldorM4) {
        // With 20 joints this touches indices 0, 4, 8 and 12 with 25.0 degrees and 16 with 60.0.
        for (int j = 0; j + 3 < n_; j += 4)
            r[j] = uint16_t(j < 16 ? 250 : 600);
    }
    return r;
}

std::vector<double> SimHand::angles()
{
    std::lock_guard l(m_);
    advanceLocked();
    // Hands with coupled joints answer in the library's own joint order.
    std::vector<double> library = libraryJointAngles(cls_, handType_ == HandType::Right, pos_, maxPos_);
    // An empty answer means the class has no coupled layout, and the linear scaling below applies.
    if (!library.empty())
        return library;
    const auto ranges = angleRanges();
    std::vector<double> out(n_);
    // Half of full scale with a range of 900 gives 0.5 * 90 degrees, about 0.785 rad.
    for (int j = 0; j < n_; ++j)
        out[j] = pos_[j] / maxPos_ * (ranges[j] / 10.0) * kPi / 180.0;
    return out;
}

std::vector<int16_t> SimHand::temperatures()
{
    // A held temperature wins; joints beyond the held list show the simulated one.
    return sampleJoints([this](int j) { return std::size_t(j) < heldTemp_.size() ? double(heldTemp_[j]) : temp_[j]; });
}

// Disabled motors draw no current and carry no load.
std::vector<int16_t> SimHand::currents()
{
    return sampleJoints([this](int j) {
        // A held current is reported even while the motors are off.
        if (std::size_t(j) < heldCurrent_.size())
            return double(heldCurrent_[j]);
        return motorsOn_ ? 40.0 + std::abs(vel_[j]) * 0.05 + (j % 4) : 0.0;
    });
}

std::vector<int16_t> SimHand::velocities()
{
    // command units: 0.25 position units per second
    return sampleJoints([this](int j) { return vel_[j] * 4.0; });
}

std::vector<int16_t> SimHand::loads()
{
    return sampleJoints([this](int j) { return motorsOn_ ? std::abs(vel_[j]) * 0.1 + 5.0 * (j % 3) : 0.0; });
}

JointMotorErrorReports SimHand::errorReports()
{
    std::lock_guard l(m_);
    JointMotorErrorReports out(n_);
    for (int j = 0; j < n_; ++j)
        out[j].errorCode = motorErrors_[j];
    return out;
}

uint16_t SimHand::errorWord()
{
    std::lock_guard l(m_);
    return errorWord_;
}

std::vector<JointFeedback> SimHand::feedback(std::size_t count)
{
    std::lock_guard l(m_);
    advanceLocked();
    std::vector<JointFeedback> out;
    // A count above the number of joints is cut to n_, so the answer may be shorter than asked.
    const int m = std::min<int>(n_, int(count));
    out.reserve(m);
    for (int j = 0; j < m; ++j) {
        JointFeedback f;
        f.idByte = uint8_t(j + 1);
        f.position = toI16(pos_[j]);
        f.velocity = toI16(vel_[j] * 4.0);
        f.current = motorsOn_ ? toI16(40.0 + std::abs(vel_[j]) * 0.05 + (j % 4)) : int16_t(0);
        out.push_back(f);
    }
    return out;
}

// The joint must lie in 1..n_, since it indexes the full list directly.
JointFeedback SimHand::feedbackOf(int joint)
{
    auto all = feedback(std::size_t(n_));
    return all[joint - 1];
}

std::optional<std::vector<JointFeedback>> SimHand::scriptedMixAnswer()
{
    std::lock_guard l(m_);
    return mixAnswer_;
}

std::vector<int16_t> SimHand::shortenPositionAnswer(std::vector<int16_t> answer)
{
    std::lock_guard l(m_);
    // A negative length leaves the answer alone, and a larger one never pads it: 3 cuts ten values
    // to three, 12 keeps all ten.
    if (positionAnswerLength_ >= 0 && answer.size() > std::size_t(positionAnswerLength_))
        answer.resize(std::size_t(positionAnswerLength_));
    return answer;
}

bool SimHand::setCvpInterval(uint8_t ms)
{
    std::lock_guard l(m_);
    cvpIntervalMs_ = ms;
    return true;
}

// Each reading locks and advances on its own, so on a running clock the three blocks may stem from
// slightly different moments.
std::vector<uint8_t> SimHand::cvpReport()
{
    const auto p = positions();
    const auto v = velocities();
    const auto c = currents();
    std::vector<uint8_t> out;
    out.reserve(6 * p.size());
    for (const auto* block : {&p, &v, &c})
        for (int16_t x : *block) {
            // Low byte first: -2 is 0xFFFE and goes out as FE, FF.
            out.push_back(uint8_t(uint16_t(x) & 0xFF));
            out.push_back(uint8_t(uint16_t(x) >> 8));
        }
    return out;
}

} // namespace corvane::kaldor::detail
