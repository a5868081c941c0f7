#include "SimJointAngles.h"

#include <algorithm>
#include <cmath>

namespace corvane::kaldor::detail {

namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

double polynomial(const std::vector<double>& c, double x)
{
    double sum = 0.0;
    double power = 1.0;
    for (double k : c) {
        sum += k * power;
        power *= x;
    }
    return sum;
}

// A curve written for bending in the positive sense, mirrored for a joint
// that bends the other way (the thumb of a left hand).
double coupled(const std::vector<double>& c, double driver)
{
    return driver < 0 ? -polynomial(c, -driver) : polynomial(c, driver);
}

// ---- ten-joint hands (KaldorM1, KaldorM5) ----

// One actuated joint: its angle at position 0 and at full scale, or, with a
// curve, the curve's input range over the same travel.
struct TenJoint {
    double lower, upper;
    double driveLower, driveUpper;
    const std::vector<double>* curve;
};

const std::vector<double> kCurveA = {-0.000677604838762652, 1.05175893483608, -0.280133575638901,
                                     -0.115384415912668, 0.0676128925382166};
const std::vector<double> kCurveB = {-0.000257594494466942, 1.57144033291557, 0.217395210463076,
                                     -0.768328304426314, 0.248168989312469};
const std::vector<double> kCurveThumbDip = {0.0, 1.846, -0.853, 0.28};
const std::vector<double> kCurveFingerDip = {0.0, 2.192, -1.425, 0.747, -0.167};

const TenJoint kTenRight[10] = {
    {-0.0297, 1.21, -0.03, 1.21, nullptr},   {-1.6424, 0.0454, -1.64, 0.05, nullptr},
    {0.0, 0.8416, 0.0, 1.33, &kCurveA},      {-0.1641, 0.0, -0.16, 0.0, nullptr},
    {0.0, 1.4835, 0.0, 1.43, &kCurveB},      {0.0, 1.4835, 0.0, 1.43, &kCurveB},
    {0.0, 0.1693, 0.0, 0.17, nullptr},       {0.0, 1.4835, 0.0, 1.43, &kCurveB},
    {0.0, 0.185, 0.0, 0.19, nullptr},        {0.0, 1.4835, 0.0, 1.43, &kCurveB},
};

const TenJoint kTenLeft[10] = {
    {-1.1214, 0.0297, -1.1214, 0.0297, nullptr}, {-0.0454, 1.6424, -0.0454, 1.6424, nullptr},
    {-0.8416, 0.0, -1.33, 0.0, &kCurveA},        {0.0, 0.1641, 0.0, 0.16, nullptr},
    {0.0, 1.4835, 0.0, 1.43, &kCurveB},          {0.0, 1.4835, 0.0, 1.43, &kCurveB},
    {-0.1693, 0.0, -0.17, 0.0, nullptr},         {0.0, 1.4835, 0.0, 1.43, &kCurveB},
    {-0.185, 0.0, -0.19, 0.0, nullptr},          {0.0, 1.4835, 0.0, 1.43, &kCurveB},
};

// Library order: thumb roll, ab/ad, MCP, PIP, DIP; index ab/ad, PIP, DIP;
// middle PIP, DIP; ring ab/ad, PIP, DIP; pinky ab/ad, PIP, DIP.
constexpr int kTenLibraryIndex[10] = {0, 1, 2, 5, 6, 8, 10, 11, 13, 14};
constexpr double kTenFullScale = 4096.0;

std::vector<double> tenJointAngles(bool rightHand, const std::vector<double>& positions)
{
    const TenJoint* table = rightHand ? kTenRight : kTenLeft;
    std::vector<double> out(16, 0.0);
    for (int j = 0; j < 10; ++j) {
        const double p = std::size_t(j) < positions.size() ? positions[std::size_t(j)] : 0.0;
        const double t = std::clamp(p / kTenFullScale, 0.0, 1.0);
        const TenJoint& row = table[j];
        out[std::size_t(kTenLibraryIndex[j])] =
            row.curve ? coupled(*row.curve, row.driveLower + (row.driveUpper - row.driveLower) * t)
                      : row.lower + (row.upper - row.lower) * t;
    }
    // Passive joints follow the joint that drives them.
    out[3] = 1.33 * out[2];
    out[4] = coupled(kCurveThumbDip, out[2]);
    out[7] = coupled(kCurveFingerDip, out[6]);
    out[9] = coupled(kCurveFingerDip, out[8]);
    out[12] = coupled(kCurveFingerDip, out[11]);
    out[15] = coupled(kCurveFingerDip, out[14]);
    return out;
}

// ---- KaldorM2 ----

// Library order: thumb roll, ab/ad, MCP, PIP, DIP; index ab/ad, MCP, PIP,
// DIP; middle ab/ad, MCP, PIP, DIP; ring MCP, PIP, DIP; pinky MCP, PIP, DIP.
// Each joint's end of travel in degrees, from its zero position; the library
// reports the same sense on both hands.
constexpr double kK12Travel[19] = {69.6, -79.4, -47.6, -74.5, -79.9, 14.9, 85.9, 89.9, 73.3, 14.9,
                                   85.4, 89.9,  83.1,  89.3,  78.9,  73.5, 89.3, 78.9, 73.5};
constexpr int kK12LibraryIndex[12] = {5, 6, 9, 10, 1, 0, 7, 11, 13, 16, 3, 2};

double k12RingPip(double mcp)
{
    return 0.7869 * mcp + 0.3884 * mcp * mcp - 0.4545 * mcp * mcp * mcp + 0.1578 * mcp * mcp * mcp * mcp;
}

double k12RingDip(double mcp)
{
    return 0.899 * mcp + 0.3138 * mcp * mcp - 0.1728 * mcp * mcp * mcp - 0.03666 * mcp * mcp * mcp * mcp;
}

std::vector<double> k12JointAngles(const std::vector<double>& positions, double maxPosition)
{
    std::vector<double> travel(19, 0.0); // fraction of each joint's travel
    for (int j = 0; j < 12; ++j) {
        // A joint the answer lacks counts as resting.
        const double p = std::size_t(j) < positions.size() ? positions[std::size_t(j)]
                                                           : restPosition(ProductType::KaldorM2, maxPosition);
        travel[std::size_t(kK12LibraryIndex[j])] = travelAt(ProductType::KaldorM2, p, maxPosition);
    }
    // The last link of thumb, index and middle finger bends with the link before it.
    travel[4] = travel[3];
    travel[8] = travel[7];
    travel[12] = travel[11];
    std::vector<double> out(19, 0.0);
    for (std::size_t k = 0; k < out.size(); ++k)
        out[k] = travel[k] * kK12Travel[k] * kDegToRad;
    // Ring and pinky curl from their root joint.
    out[14] = k12RingPip(out[13]);
    out[15] = k12RingDip(out[13]);
    out[17] = k12RingPip(out[16]);
    out[18] = k12RingDip(out[16]);
    return out;
}

} // namespace

double classMaxPosition(ProductType cls)
{
    switch (cls) {
    case ProductType::KaldorM2: return 2000;
    case ProductType::GrapnelG1: return 255;
    default: return 4095;
    }
}

double restPosition(ProductType cls, double maxPosition)
{
    return cls == ProductType::KaldorM2 ? maxPosition : 0.0;
}

double travelAt(ProductType cls, double position, double maxPosition)
{
    if (maxPosition <= 0)
        return 0.0;
    const double t = position / maxPosition;
    return std::clamp(cls == ProductType::KaldorM2 ? 1.0 - t : t, 0.0, 1.0);
}

double positionAtTravel(ProductType cls, double travel, double maxPosition)
{
    const double t = std::clamp(travel, 0.0, 1.0);
    return (cls == ProductType::KaldorM2 ? 1.0 - t : t) * maxPosition;
}

std::vector<double> libraryJointAngles(ProductType cls, bool rightHand, const std::vector<double>& positions,
                                       double maxPosition)
{
    switch (cls) {
    case ProductType::KaldorM1:
    case ProductType::KaldorM5: return tenJointAngles(rightHand, positions);
    case ProductType::KaldorM2: return k12JointAngles(positions, maxPosition);
    default: return {};
    }
}

} // namespace corvane::kaldor::detail
