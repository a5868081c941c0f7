#pragma once

#include <array>

namespace corvane::hmi {

struct JointAngleRange {
    double min;
    double max;
};

// Angular range in degrees of the ten-joint hand's joints 1 to 10, spread
// over the positions 0 to kJointPositionSteps, for a hand that reports none.
inline constexpr std::array<JointAngleRange, 10> kTenJointAngleRanges{{
    {-10, 50},
    {-100, 0},
    {0, 49},
    {-12, 0},
    {0, 90},
    {0, 90},
    {0, 10},
    {0, 90},
    {0, 10},
    {0, 90},
}};

inline constexpr double kJointPositionSteps = 4096.0;

} // namespace corvane::hmi
