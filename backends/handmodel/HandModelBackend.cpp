/*
 * Turns a robot hand's joint feedback into joint and mimic angles in degrees for a hand model, and
 * notifies listeners when a value has moved enough. Angle updates are routed by the product's rig
 * to one of three calculations, while a second entry point derives angles from raw motor positions
 * through the side's joint table. The calculations share the angle lists, the side flag and the
 * table pointers, which configureForProduct must set to match the hand before updates arrive.
 * Calibration stores the latest angles as a zero that later angle updates subtract. The default
 * pose sequence drives the hand to a known pose twice and then captures that zero.
 */
#include "backends/handmodel/HandModelBackend.h"

#include "connection/ProductCatalog.h"

#include <QDebug>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace corvane::hmi {

using kaldor::ProductType;

// One joint's mapping from normalised motor travel to an angle in radians. Without coefficients
// the angle runs straight from lower to upper. With them, the travel is first mapped to
// driveLower..driveUpper and the polynomial of that value is the angle, so lower and upper are not
// read.
struct JointMapEntry
{
    const char* name;
    double lower;
    double upper;
    double driveLower;
    double driveUpper;
    const double* coefficients;
    int coefficientCount;
};

// A joint without its own motor, whose angle follows the joint at zero-based index sourceJoint.
// Coefficients, when present, replace the straight line factor * x + offset, which is why
// polynomial rows can carry a factor of 0.
struct MimicMapEntry
{
    const char* name;
    int sourceJoint;
    double factor;
    double offset;
    const double* coefficients;
    int coefficientCount;
};

namespace {

ModelRig rigOf(ProductType type)
{
    return productFacts(type).rig;
}

constexpr double kRadToDeg = 57.29577951308232;
// In degrees, since stored angles are compared after conversion from radians.
constexpr double kChangeThreshold = 0.5;

// Coefficients run from the constant term upwards, and both input and result are in radians. As a
// check, kPolyA at the right thumb's full drive of 1.33 gives about 0.84, close to that row's
// upper bound of 0.8416.
constexpr double kPolyA[] = {-0.000677604838762652, 1.05175893483608, -0.280133575638901, -0.115384415912668,
                             0.0676128925382166};
constexpr double kPolyB[] = {-0.000257594494466942, 1.57144033291557, 0.217395210463076, -0.768328304426314,
                             0.248168989312469};
constexpr double kPolyC[] = {0.0, 1.846, -0.853, 0.28};
constexpr double kPolyD[] = {0.0, 2.192, -1.425, 0.747, -0.167};

constexpr JointMapEntry kRightJoints[10] = {
    {"R_thumb_roll_joint", -0.0297, 1.21, -0.03, 1.21, nullptr, 0},
    {"R_thumb_abad_joint", -1.6424, 0.0454, -1.64, 0.05, nullptr, 0},
    {"R_thumb_mcp_joint", 0.0, 0.8416, 0.0, 1.33, kPolyA, 5},
    {"R_index_abad_joint", -0.1641, 0.0, -0.16, 0.0, nullptr, 0},
    {"R_index_pip_joint", 0.0, 1.4835, 0.0, 1.43, kPolyB, 5},
    {"R_middle_pip_joint", 0.0, 1.4835, 0.0, 1.43, kPolyB, 5},
    {"R_ring_abad_joint", 0.0, 0.1693, 0.0, 0.17, nullptr, 0},
    {"R_ring_pip_joint", 0.0, 1.4835, 0.0, 1.43, kPolyB, 5},
    {"R_pinky_abad_joint", 0.0, 0.185, 0.0, 0.19, nullptr, 0},
    {"R_pinky_pip_joint", 0.0, 1.4835, 0.0, 1.43, kPolyB, 5},
};

constexpr JointMapEntry kLeftJoints[10] = {
    {"L_thumb_roll_joint", -1.1214, 0.0297, -1.1214, 0.0297, nullptr, 0},
    {"L_thumb_abad_joint", -0.0454, 1.6424, -0.0454, 1.6424, nullptr, 0},
    {"L_thumb_mcp_joint", -0.8416, 0.0, -1.33, 0.0, kPolyA, 5},
    {"L_index_abad_joint", 0.0, 0.1641, 0.0, 0.16, nullptr, 0},
    {"L_index_pip_joint", 0.0, 1.4835, 0.0, 1.43, kPolyB, 5},
    {"L_middle_pip_joint", 0.0, 1.4835, 0.0, 1.43, kPolyB, 5},
    {"L_ring_abad_joint", -0.1693, 0.0, -0.17, 0.0, nullptr, 0},
    {"L_ring_pip_joint", 0.0, 1.4835, 0.0, 1.43, kPolyB, 5},
    {"L_pinky_abad_joint", -0.185, 0.0, -0.19, 0.0, nullptr, 0},
    {"L_pinky_pip_joint", 0.0, 1.4835, 0.0, 1.43, kPolyB, 5},
};

constexpr MimicMapEntry kRightMimics[6] = {
    {"R_thumb_pip_joint", 2, 1.33, 0.0, nullptr, 0},  {"R_thumb_dip_joint", 2, 0.0, 0.0, kPolyC, 4},
    {"R_index_dip_joint", 4, 0.0, 0.0, kPolyD, 5},    {"R_middle_dip_joint", 5, 0.0, 0.0, kPolyD, 5},
    {"R_ring_dip_joint", 7, 0.0, 0.0, kPolyD, 5},     {"R_pinky_dip_joint", 9, 0.0, 0.0, kPolyD, 5},
};

constexpr MimicMapEntry kLeftMimics[6] = {
    {"L_thumb_pip_joint", 2, 1.33, 0.0, nullptr, 0},  {"L_thumb_dip_joint", 2, 0.0, 0.0, kPolyC, 4},
    {"L_index_dip_joint", 4, 0.0, 0.0, kPolyD, 5},    {"L_middle_dip_joint", 5, 0.0, 0.0, kPolyD, 5},
    {"L_ring_dip_joint", 7, 0.0, 0.0, kPolyD, 5},     {"L_pinky_dip_joint", 9, 0.0, 0.0, kPolyD, 5},
};

// The 10-joint hand's angle table by library angle index: rescale bounds
// (radians), multiplier, left-hand rescale skip, and the final limits in degrees.
struct AngleEntry
{
    double lower, upper, multiplier;
    bool leftSkip;
    double rightMin, rightMax, leftMin, leftMax;
};

constexpr AngleEntry kAngles[16] = {
    {-0.03, 0.9, 1.0, true, -5, 120, -120, 5},   {-1.64, 0.05, 2.616, true, -80, 10, -10, 80},
    {0.0, 0.965, 1.0, true, -5, 48, -48, 5},     {0.0, 1.12, 2.0, true, -5, 65, -65, 5},
    {0.0, 1.12, 1.0, true, -5, 60, -60, 5},      {-0.16, 0.0, 1.0, true, -17, 17, -17, 17},
    {0.0, 1.48, 1.0, false, -5, 100, -5, 100},   {0.0, 1.75, 1.0, false, -5, 120, -5, 120},
    {0.0, 1.48, 1.0, false, -5, 100, -5, 100},   {0.0, 1.75, 1.0, false, -5, 120, -5, 120},
    {0.0, 0.17, 1.0, true, -2, 11, -11, 2},      {0.0, 1.48, 1.0, false, -5, 100, -5, 100},
    {0.0, 1.75, 1.0, false, -5, 120, -5, 120},   {0.0, 0.19, 1.0, true, -2, 12, -12, 2},
    {0.0, 1.48, 1.0, false, -5, 100, -5, 100},   {0.0, 1.75, 1.0, false, -5, 120, -5, 120},
};

// Replaces the angle table for one joint with a mapping from its raw motor position. The position
// center means 0 degrees, high gives upDegrees and low gives downDegrees; the signs of the degrees
// carry the direction, so they differ between the two hands.
struct AbductionOverride
{
    int joint;
    int center, high, low;
    double upDegrees, downDegrees;
};

constexpr AbductionOverride kRightAbduction[2] = {{3, 66, 230, 0, -15.0, 1.0}, {6, 39, 230, 0, 10.0, -1.0}};
constexpr AbductionOverride kLeftAbduction[2] = {{3, 2241, 2307, 2077, -1.0, 15.0}, {6, 2707, 2746, 2516, 1.0, -10.0}};

// The place in each list is the model's joint or mimic number and the value is the index into the
// incoming angle vector. For the 10-joint hand the two lists together use each index from 0 to 15
// once, and for the K12 hand each from 0 to 18 once, so an edit to one list must be checked
// against the other.
constexpr int kTenJointIndex[10] = {0, 1, 2, 5, 6, 8, 10, 11, 13, 14};
constexpr int kTenMimicIndex[6] = {3, 4, 7, 9, 12, 15};
constexpr int kK12JointIndex[12] = {5, 6, 9, 10, 1, 0, 7, 11, 13, 16, 3, 2};
constexpr int kK12MimicIndex[7] = {4, 8, 12, 14, 15, 17, 18};
constexpr int kK20JointIndex[20] = {16, 17, 18, 19, 12, 13, 14, 15, 8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3};

// KaldorM2 limits in degrees by library angle index; indices 0 and 1 differ per side.
constexpr double kK12Min[19] = {0.0, -79.4, -47.6, -74.5, -79.9, -14.9, 0, 0, 0, -14.9, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr double kK12Max[19] = {69.6, 0.0, 0.0, 0.0, 0.0, 14.9, 85.9, 89.9, 73.3, 14.9,
                                85.4, 89.9, 83.1, 89.3, 78.9, 73.5, 89.3, 78.9, 73.5};

// Indices 0 and 1 mirror on the left hand: 0..69.6 becomes -69.6..0 and -79.4..0 becomes 0..79.4.
// This must stay paired with k12Max, because std::clamp needs the lower limit not to exceed the
// upper one.
double k12Min(int k, bool right)
{
    if (!right && k == 0)
        return -69.6;
    if (!right && k == 1)
        return 0.0;
    return kK12Min[k];
}

double k12Max(int k, bool right)
{
    if (!right && k == 0)
        return 0.0;
    if (!right && k == 1)
        return 79.4;
    return kK12Max[k];
}

// One raw motor position per joint, in joint order. The length must match the hand's joint count,
// as the whole list is sent in a single command.
const std::vector<uint16_t> kTenRightPose = {4095, 0, 4095, 0, 4095, 4095, 0, 4095, 4095, 4095};
const std::vector<uint16_t> kTenLeftPose = {4095, 4095, 4095, 4095, 4095, 4095, 4095, 4095, 0, 4095};
const std::vector<uint16_t> kK12Pose(12, 2000);

// Sums the terms from the constant upwards, carrying the power of x along instead of calling pow.
// A count of 0 gives 0.
double evaluatePolynomial(const double* c, int count, double x)
{
    double sum = 0.0;
    double power = 1.0;
    for (int k = 0; k < count; ++k) {
        sum += c[k] * power;
        power *= x;
    }
    return sum;
}

// Short vectors are tolerated: an index the sample doesn't hold reads as 0, so an incomplete
// sample can't cause a read past the end.
double rawAngle(const std::vector<double>& angles, int k)
{
    return k >= 0 && k < int(angles.size()) ? angles[size_t(k)] : 0.0;
}

int rawPosition(const std::vector<int16_t>& positions, int i)
{
    return i >= 0 && i < int(positions.size()) ? int(positions[size_t(i)]) : 0;
}

double k12P(double x)
{
    return 0.7869 * x + 0.3884 * x * x - 0.4545 * x * x * x + 0.1578 * x * x * x * x;
}

double k12Q(double x)
{
    return 0.899 * x + 0.3138 * x * x - 0.1728 * x * x * x - 0.03666 * x * x * x * x;
}

} // namespace

HandModelBackend::HandModelBackend(QObject* parent)
    : QObject(parent)
    , jointTable_(kRightJoints)
    , mimicTable_(kRightMimics)
{
    rebuildAngleLists();
}

// Sets the length of all three lists and returns every value to zero. The store methods never grow
// a list and refuse an index beyond its end, so this has to run whenever jointCount_ or
// mimicCount_ changes.
void HandModelBackend::rebuildAngleLists()
{
    jointAngles_.clear();
    jointPositions_.clear();
    mimicAngles_.clear();
    for (int i = 0; i < jointCount_; ++i) {
        jointAngles_.append(0.0);
        jointPositions_.append(0);
    }
    for (int j = 0; j < mimicCount_; ++j)
        mimicAngles_.append(0.0);
}

// Reads rightHand_, so the flag must already hold the new side when this is called.
void HandModelBackend::useSideTables()
{
    jointTable_ = rightHand_ ? kRightJoints : kLeftJoints;
    mimicTable_ = rightHand_ ? kRightMimics : kLeftMimics;
}

// Measures a raw angle in radians from the captured zero, then stretches each side of the zero so
// that the remaining travel still covers the full range. For index 6 (0..1.48) with a zero of
// 0.08, a raw 0.78 gives 0.7, and 1.48 * 0.7 / 1.4 = 0.74; a raw 1.48 still gives 1.48. Without a
// valid zero, or for an index the zero doesn't cover, the raw angle is returned.
double HandModelBackend::applyZeroOffset(double raw, int index, bool noRescale) const
{
    if (!zeroOffsetValid_ || index < 0 || index >= int(zeroOffset_.size()))
        return raw;
    const double z = zeroOffset_[size_t(index)];
    const double x = raw - z;
    if (std::abs(x) < 1e-6)
        return 0.0;
    // kAngles has 16 rows, so an index above 15 must leave here before the lookup below. The
    // Twelve rig numbers its angles differently and only gets the plain difference.
    if (rigOf(productType_) == ModelRig::Twelve || noRescale || index > 15)
        return x;
    const double lo = kAngles[index].lower;
    const double up = kAngles[index].upper;
    if (std::abs(up - lo) < 1e-6)
        return x;
    // A zero captured on or beyond a bound would turn the stretch on that side
    // inside out and flip the joint's sign: then the angle is used as it is.
    if (!(lo < z && z < up))
        return x;
    if (x > 0)
        return std::abs(up - z) > 1e-6 ? (up - lo) * x / (up - z) : x;
    return std::abs(z - lo) > 1e-6 ? (up - lo) * x / (z - lo) : x;
}

// Returns whether the joint moved by more than the threshold. The comparison is with the stored
// value, not the previous sample, so slow drift still gets through: with 10.0 stored, 10.3 is
// dropped but 10.6 is kept. The raw position is stored only together with an accepted angle, which
// keeps the pair from the same sample.
bool HandModelBackend::storeJoint(int i, double v, const std::vector<int16_t>& positions)
{
    if (i < 0 || i >= jointAngles_.size())
        return false;
    if (std::abs(jointAngles_[i].toDouble() - v) <= kChangeThreshold)
        return false;
    jointPositions_[i] = rawPosition(positions, i);
    jointAngles_[i] = v;
    return true;
}

bool HandModelBackend::storeMimic(int j, double w)
{
    if (j < 0 || j >= mimicAngles_.size())
        return false;
    if (std::abs(mimicAngles_[j].toDouble() - w) <= kChangeThreshold)
        return false;
    mimicAngles_[j] = w;
    return true;
}

// Keeps the ring finger's sideways angle (joint 6) from passing the pinky's (joint 8) by more than
// one degree; the direction flips with the hand. On the right, ring 8 and pinky 5 bring the ring
// to 6; on the left, -8 and -5 give -6. It works on stored angles, so both joints must be stored
// first. An excess of up to 0.5 degrees is left alone, and the stored raw position is not altered.
bool HandModelBackend::applyRingRule()
{
    if (jointAngles_.size() < 9)
        return false;
    const double ring = jointAngles_[6].toDouble();
    const double pinky = jointAngles_[8].toDouble();
    double target = ring;
    bool hasTarget = false;
    if (rightHand_ && ring > pinky + 1) {
        target = pinky + 1;
        hasTarget = true;
    } else if (!rightHand_ && ring < pinky - 1) {
        target = pinky - 1;
        hasTarget = true;
    }
    if (!hasTarget || std::abs(ring - target) <= kChangeThreshold)
        return false;
    jointAngles_[6] = target;
    return true;
}

void HandModelBackend::updateFromJointAngles(const std::vector<double>& angles, const std::vector<int16_t>& positions)
{
    if (rigOf(productType_) == ModelRig::Twelve)
        updateK12(angles, positions);
    else if (rigOf(productType_) == ModelRig::Twenty)
        updateK20(angles, positions);
    else
        updateTenJoint(angles, positions);
}

// Computes the ten joints from the angle table, except the two abduction joints, which come from
// raw positions. Each stored change feeds one flag, so listeners get a single signal per sample
// however many joints moved.
void HandModelBackend::updateTenJoint(const std::vector<double>& angles, const std::vector<int16_t>& positions)
{
    lastSdkAngles_ = angles;
    const AbductionOverride* overrides = rightHand_ ? kRightAbduction : kLeftAbduction;
    bool changed = false;

    auto tableAngle = [&](int k) {
        const AngleEntry& e = kAngles[k];
        // A row with a multiplier is scaled by that factor instead of being stretched, so it
        // doesn't get both. Rows marked leftSkip have mirrored limits on the left hand, while
        // lower and upper carry only one sign, so those bounds don't fit left angles.
        const bool noRescale = e.multiplier > 1.001 || (!rightHand_ && e.leftSkip);
        const double a = applyZeroOffset(rawAngle(angles, k), k, noRescale);
        const double lo = rightHand_ ? e.rightMin : e.leftMin;
        const double hi = rightHand_ ? e.rightMax : e.leftMax;
        // Multiplies before clamping, because the limits are for the final degrees. On the right
        // hand with no zero, index 1 at -0.5 rad gives -0.5 * 2.616 * 57.296, about -74.9 degrees;
        // at -0.6 it would be -89.9 and is held at -80.
        return std::clamp(a * e.multiplier * kRadToDeg, lo, hi);
    };

    const int joints = std::min(jointCount_, 10);
    for (int i = 0; i < joints; ++i) {
        const AbductionOverride* row = nullptr;
        for (int r = 0; r < 2; ++r)
            if (overrides[r].joint == i)
                row = &overrides[r];
        double v = 0.0;
        if (row) {
            const int x = rawPosition(positions, i);
            const int d = x - row->center;
            // Positions within 15 counts of the center read as exactly 0, which hides jitter at
            // rest. Outside that band the slope still starts at the center: for right joint 3,
            // position 148 is 82 of 164 counts, giving 0.5 * -15 = -7.5 degrees, and position 0
            // gives the full 1 degree the other way.
            if (std::abs(d) <= 15) {
                v = 0.0;
            } else if (x >= row->center) {
                const double span = row->high - row->center;
                v = span > 1e-6 ? std::min(1.0, d / span) * row->upDegrees : 0.0;
            } else {
                const double span = row->center - row->low;
                v = span > 1e-6 ? std::min(1.0, (row->center - x) / span) * row->downDegrees : 0.0;
            }
        } else {
            v = tableAngle(kTenJointIndex[i]);
        }
        // The |= operator doesn't short-circuit, so every joint is stored even after a change has
        // been found. Rewriting it as changed || storeJoint(...) would skip the remaining joints.
        changed |= storeJoint(i, v, positions);
    }
    if (joints > 8)
        changed |= applyRingRule();
    const int mimics = std::min(mimicCount_, 6);
    for (int j = 0; j < mimics; ++j)
        changed |= storeMimic(j, tableAngle(kTenMimicIndex[j]));
    if (changed)
        emit jointAnglesChanged();
}

// Fills the twelve joints and seven mimic joints in degrees, clamped to per-side limits. It also
// keeps the raw positions, because captureZeroOffset needs them to work out the zero of joint 4.
void HandModelBackend::updateK12(const std::vector<double>& angles, const std::vector<int16_t>& positions)
{
    lastSdkAngles_ = angles;
    lastPositions_ = positions;
    bool changed = false;
    const int n = int(angles.size());
    const int joints = std::min(jointCount_, 12);
    for (int i = 0; i < joints; ++i) {
        const int k = kK12JointIndex[i];
        double a = 0.0;
        // Joint 4 is derived from its motor position when one is present: 2000 or more is 0 rad, 0
        // is -1.39 rad, and 1000 gives -0.695. The zero is subtracted before the sign flip for the
        // left hand, because captureZeroOffset stores it in the unflipped sense.
        if (i == 4 && positions.size() > 4) {
            const double f = std::clamp((2000.0 - positions[4]) / 2000.0, 0.0, 1.0);
            const double z = zeroOffsetValid_ && k < int(zeroOffset_.size()) ? zeroOffset_[size_t(k)] : 0.0;
            a = -1.39 * f - z;
            if (!rightHand_)
                a = -a;
        } else {
            a = applyZeroOffset(rawAngle(angles, k), k, false);
            // Joint 5 reads angle index 0, whose limits on the left hand are -69.6..0, so the sign
            // has to turn before the clamp.
            if (!rightHand_ && i == 5)
                a = -a;
        }
        const double v = std::clamp(a * kRadToDeg, k12Min(k, rightHand_), k12Max(k, rightHand_));
        changed |= storeJoint(i, v, positions);
    }
    // Angles 13 and 16 also drive joints 8 and 9. Here they are taken relative to the zero and fed
    // to the polynomials that supply the last four mimic joints, which therefore don't use their
    // own entries in the angle vector.
    double d = n > 13 ? angles[13] : 0.0;
    double e = n > 16 ? angles[16] : 0.0;
    if (zeroOffsetValid_) {
        if (zeroOffset_.size() > 13) {
            d -= zeroOffset_[13];
            if (std::abs(d) < 1e-6)
                d = 0.0;
        }
        if (zeroOffset_.size() > 16) {
            e -= zeroOffset_[16];
            if (std::abs(e) < 1e-6)
                e = 0.0;
        }
    }
    const int mimics = std::min(mimicCount_, 7);
    for (int j = 0; j < mimics; ++j) {
        const int k = kK12MimicIndex[j];
        double a = 0.0;
        // The cases are places in kK12MimicIndex, not angle indices: 3 and 4 stand for angles 14
        // and 15, 5 and 6 for 17 and 18. Reordering that list means changing these cases too.
        switch (j) {
        case 3: a = k12P(d); break;
        case 4: a = k12Q(d); break;
        case 5: a = k12P(e); break;
        case 6: a = k12Q(e); break;
        default: a = applyZeroOffset(rawAngle(angles, k), k, false); break;
        }
        const double w = std::clamp(a * kRadToDeg, k12Min(k, rightHand_), k12Max(k, rightHand_));
        changed |= storeMimic(j, w);
    }
    if (changed)
        emit jointAnglesChanged();
}

// Stores the twenty joints without limits, and has no mimic joints to fill. The index list
// reverses the order of the groups of four, so joint 0 reads angle 16 and joint 16 reads angle 0.
void HandModelBackend::updateK20(const std::vector<double>& angles, const std::vector<int16_t>& positions)
{
    lastSdkAngles_ = angles;
    bool changed = false;
    const int joints = std::min(jointCount_, 20);
    for (int i = 0; i < joints; ++i) {
        const int k = kK20JointIndex[i];
        changed |= storeJoint(i, applyZeroOffset(rawAngle(angles, k), k, false) * kRadToDeg, positions);
    }
    if (changed)
        emit jointAnglesChanged();
}

// Derives the angles from motor positions alone, for rigs that have a joint table; the others
// return at once. It neither applies the captured zero nor updates lastSdkAngles_, so samples
// arriving this way can't be used for a zero capture.
void HandModelBackend::updateFromPositions(const std::vector<int16_t>& positions)
{
    if (!jointTable_)
        return;
    bool changed = false;
    const int joints = std::min({jointCount_, int(positions.size()), 10});
    for (int i = 0; i < joints; ++i) {
        const int p = positions[size_t(i)];
        // Clamps first, so a negative or too large position lands on an end of the range. With
        // positionMax_ at 4096, position 2048 gives t = 0.5, and the right thumb roll becomes
        // -0.0297 + 1.2397 * 0.5 = 0.590 rad, about 33.8 degrees.
        const double t = double(std::clamp(p, 0, positionMax_)) / positionMax_;
        const JointMapEntry& row = jointTable_[i];
        double a = 0.0;
        if (row.coefficients && row.coefficientCount > 0)
            a = evaluatePolynomial(row.coefficients, row.coefficientCount,
                                   row.driveLower + (row.driveUpper - row.driveLower) * t);
        else
            a = row.lower + (row.upper - row.lower) * t;
        changed |= storeJoint(i, a * kRadToDeg, positions);
    }
    if (joints > 8)
        changed |= applyRingRule();
    if (mimicTable_) {
        for (int j = 0; j < mimicCount_ && j < 6; ++j) {
            const MimicMapEntry& row = mimicTable_[j];
            // Uses the stored source angle, so the mimics must come after the joint loop and the
            // ring rule. Stored angles are in degrees and the formulas work in radians, hence the
            // conversion both ways; a thumb joint at 30 degrees gives its first mimic 1.33 * 30 =
            // 39.9.
            const double s = row.sourceJoint >= 0 && row.sourceJoint < jointCount_
                                 ? jointAngles_[row.sourceJoint].toDouble()
                                 : 0.0;
            const double x = s / kRadToDeg;
            const double a = row.coefficients && row.coefficientCount > 0
                                 ? evaluatePolynomial(row.coefficients, row.coefficientCount, x)
                                 : row.factor * x + row.offset;
            changed |= storeMimic(j, a * kRadToDeg);
        }
    }
    if (changed)
        emit jointAnglesChanged();
}

// Makes the latest angle sample the new zero, and leaves the current one untouched if no sample
// has arrived. The angle lists aren't recalculated here: the new zero takes effect with the next
// angle update.
void HandModelBackend::captureZeroOffset()
{
    if (lastSdkAngles_.empty()) {
        qWarning().noquote() << "[HandModel] captureZeroOffset: no SDK data yet";
        return;
    }
    zeroOffset_ = lastSdkAngles_;
    // Joint 4 of this rig is shown from its motor position, so its zero, at angle index 1, must
    // come from the same formula as in updateK12. Position 1000 gives f = 0.5 and a zero of -0.695
    // rad; with the raw sensor angle instead, the joint wouldn't read 0 at the captured pose.
    if (rigOf(productType_) == ModelRig::Twelve && lastPositions_.size() > 4) {
        const double pos = lastPositions_[4];
        const double f = std::clamp((pos - 2000.0) / -2000.0, 0.0, 1.0);
        const double r = -1.39 * f;
        if (zeroOffset_.size() > 1)
            zeroOffset_[1] = r;
        qDebug().noquote() << QStringLiteral("[HandModel] K12 ThumbAbAd zero-offset from pos: pos=%1 jointRad=%2 rad (%3°)")
                                  .arg(pos, 0, 'f', 0)
                                  .arg(r, 0, 'f', 4)
                                  .arg(r * kRadToDeg, 0, 'f', 2);
    }
    zeroOffsetValid_ = true;
    QString line = QStringLiteral("[HandModel] zero-offset captured:");
    for (size_t i = 0; i < zeroOffset_.size(); ++i)
        line += QStringLiteral(" [%1]=%2°").arg(i).arg(zeroOffset_[i] * kRadToDeg, 0, 'f', 2);
    qDebug().noquote() << line;
    emit jointAnglesChanged();
}

void HandModelBackend::clearZeroOffset()
{
    zeroOffset_.clear();
    zeroOffsetValid_ = false;
    qDebug().noquote() << "[HandModel] zero-offset cleared";
    emit jointAnglesChanged();
}

// Timers already started aren't stopped. Raising the number makes their callbacks see a mismatch
// and return without sending or capturing anything.
void HandModelBackend::cancelDefaultPose()
{
    ++poseSequence_;
    poseStep_ = 0;
}

// Starts a timed sequence: send the pose, wait poseStepMs_, send it again, wait once more, then
// capture the zero. It needs a connected hand and a rig with a default pose, which the Twenty rig
// doesn't have.
void HandModelBackend::syncToDefaultPose()
{
    if (!connected_) {
        qWarning().noquote() << "[HandModel] syncToDefaultPose: not connected";
        return;
    }
    std::vector<uint16_t> pose;
    if (rigOf(productType_) == ModelRig::TenJoint)
        pose = rightHand_ ? kTenRightPose : kTenLeftPose;
    else if (rigOf(productType_) == ModelRig::Twelve)
        pose = kK12Pose;
    else {
        qWarning().noquote() << "[HandModel] syncToDefaultPose: not supported for this product type";
        return;
    }
    // A second press while a sequence runs starts it again from its first step.
    cancelDefaultPose();
    qDebug().noquote() << "[HandModel] syncToDefaultPose: sending 1st default position command"
                       << (rightHand_ ? "(right)" : "(left)") << QStringLiteral("joints=%1").arg(pose.size());
    emit requestSetAllPositions(pose);
    poseStep_ = 1;
    const quint64 sequence = poseSequence_;
    // The pose and sequence number are captured by value because both locals are gone when the
    // timer fires. Passing this as context drops the callback if the backend is destroyed first.
    QTimer::singleShot(poseStepMs_, this, [this, sequence, pose] { defaultPoseStep(sequence, pose); });
}

void HandModelBackend::defaultPoseStep(quint64 sequence, std::vector<uint16_t> pose)
{
    // A disconnect, a product or side change, or a new press since this timer
    // was started: the hand is not the one the pose was meant for.
    if (sequence != poseSequence_)
        return;
    if (poseStep_ == 1) {
        qDebug().noquote() << "[HandModel] syncToDefaultPose: sending 2nd default position command";
        emit requestSetAllPositions(pose);
        poseStep_ = 2;
        QTimer::singleShot(poseStepMs_, this, [this, sequence, pose] { defaultPoseStep(sequence, pose); });
        return;
    }
    poseStep_ = 0;
    captureZeroOffset();
    qDebug().noquote() << "[HandModel] syncToDefaultPose: auto zero-offset captured after delay";
}

// Switches to a product and side. The type and side are stored before the tables are chosen, and
// the counts before the lists are rebuilt, because those helpers read the members. A positionMax
// or jointCount of zero or less falls back to 4096 or 10.
void HandModelBackend::configureForProduct(int jointCount, int positionMax, bool rightHand,
                                           ProductType productType)
{
    if (productType != productType_ || rightHand != rightHand_)
        cancelDefaultPose();
    productType_ = productType;
    positionMax_ = positionMax <= 0 ? 4096 : positionMax;
    if (rightHand != rightHand_) {
        rightHand_ = rightHand;
        emit rightHandChanged();
    }
    int mimics = 6;
    const ModelRig newRig = productFacts(productType).rig;
    if (newRig == ModelRig::Twelve) {
        jointTable_ = nullptr;
        mimicTable_ = nullptr;
        mimics = 7;
    } else if (newRig == ModelRig::Twenty) {
        jointTable_ = nullptr;
        mimicTable_ = nullptr;
        mimics = 0;
    } else {
        useSideTables();
    }
    const int count = jointCount <= 0 ? 10 : jointCount;
    const bool countChanged = count != jointCount_;
    // The mimic list follows the product too, so it never keeps the length of
    // another hand's mimic joints.
    const bool mimicsChanged = mimics != mimicCount_;
    jointCount_ = count;
    mimicCount_ = mimics;
    // The rebuild comes before the signals, so a listener that reads angles in response finds
    // lists of the new length. If neither count changed, the last angles stay until the next
    // update.
    if (countChanged || mimicsChanged) {
        rebuildAngleLists();
        if (countChanged)
            emit jointCountChanged();
        emit jointAnglesChanged();
    }
}

// Changes the side without touching the product. A running pose sequence is cancelled because its
// pose was picked for the other hand, and only rigs that use joint tables get new ones.
void HandModelBackend::setHandSide(bool rightHand)
{
    if (rightHand == rightHand_)
        return;
    cancelDefaultPose();
    rightHand_ = rightHand;
    emit rightHandChanged();
    if (rigOf(productType_) != ModelRig::Twelve && rigOf(productType_) != ModelRig::Twenty)
        useSideTables();
}

void HandModelBackend::setConnected(bool value)
{
    if (value == connected_)
        return;
    connected_ = value;
    // A zero and its source angles belong to the hand that was connected, so they are dropped
    // here; a capture after reconnecting has to wait for a fresh sample. connectedChanged is
    // emitted last, when this cleanup is already done.
    if (!value) {
        cancelDefaultPose();
        zeroOffset_.clear();
        zeroOffsetValid_ = false;
        lastSdkAngles_.clear();
        if (deviceResponded_) {
            deviceResponded_ = false;
            emit deviceRespondedChanged();
        }
    }
    emit connectedChanged();
}

void HandModelBackend::setDeviceResponded(bool value)
{
    if (value == deviceResponded_)
        return;
    deviceResponded_ = value;
    emit deviceRespondedChanged();
}

void HandModelBackend::setRightHand(bool value)
{
    if (value == rightHand_)
        return;
    rightHand_ = value;
    emit rightHandChanged();
}

void HandModelBackend::setDebugLogEnabled(bool enabled)
{
    if (enabled == debugLogEnabled_)
        return;
    debugLogEnabled_ = enabled;
    qDebug().noquote() << "[HandModel] debug log" << (enabled ? "enabled" : "disabled");
}

// Takes a joint number counted from 1, unlike the zero-based lists inside. Number 0, or one past
// the end, returns 0.0, which can't be told apart from a joint resting at zero.
double HandModelBackend::angleAt(int jointIndex) const
{
    const int i = jointIndex - 1;
    return i >= 0 && i < jointCount_ && i < jointAngles_.size() ? jointAngles_[i].toDouble() : 0.0;
}

int HandModelBackend::positionAt(int jointIndex) const
{
    const int i = jointIndex - 1;
    return i >= 0 && i < jointCount_ && i < jointPositions_.size() ? jointPositions_[i].toInt() : 0;
}

double HandModelBackend::mimicAngleAt(int mimicIndex) const
{
    const int i = mimicIndex - 1;
    return i >= 0 && i < mimicCount_ && i < mimicAngles_.size() ? mimicAngles_[i].toDouble() : 0.0;
}

} // namespace corvane::hmi
