// Built-in gestures of the simulated hands, as real poses of each product's
// joints. A pose gives each joint a fraction of its travel: 0 is the zero
// position (fingers straight, side swings closed, thumb resting beside the
// palm), 1 the end of travel (finger fully bent, side swing fully spread,
// thumb fully rolled under the palm); which positions these are is the
// product's (SimJointAngles.h). Grippers: 0 closed, 1 fully open.

#include "kaldor/SimGestures.h"
#include "kaldor/SimJointAngles.h"

#include <algorithm>
#include <cmath>

namespace corvane::kaldor::detail {

namespace {

// Joints of the 10-joint hands (KaldorM1, KaldorM5), joint 1 first:
// thumb roll, thumb swing, thumb bend, index swing, index bend, middle bend,
// ring swing, ring bend, pinky swing, pinky bend.
struct Hand10 {
    double thumbRoll, thumbSwing, thumbBend;
    double index, middle, ring, pinky; // bends
    double spread;                     // side swings of index, ring, pinky
};

std::vector<double> hand10(const Hand10& p)
{
    return {p.thumbRoll, p.thumbSwing, p.thumbBend, p.spread, p.index, p.middle, p.spread * 0.8, p.ring,
            p.spread * 0.6, p.pinky};
}

std::vector<double> gesture10(int number)
{
    // thumb tucked over the bent fingers, as in a fist or a number sign
    constexpr double tRoll = 0.55, tSwing = 0.35, tBend = 0.7;
    switch (number) {
    case 0: return std::vector<double>(10, 0.0);
    case 1: return hand10({0.05, 0.7, 0.0, 0.0, 0.0, 0.0, 0.0, 0.35});        // open hand
    case 2: return hand10({tRoll, tSwing, tBend, 1.0, 1.0, 1.0, 1.0, 0.0});    // fist, thumb across
    case 3: return hand10({0.2, 0.05, 0.9, 1.0, 1.0, 1.0, 1.0, 0.0});         // fist, thumb alongside
    case 4: return hand10({0.6, 0.5, 0.5, 0.62, 0.0, 0.0, 0.0, 0.25});        // OK: thumb to index tip
    case 5: return hand10({0.45, 0.4, 0.35, 0.45, 1.0, 1.0, 1.0, 0.0});       // finger heart
    case 6: return hand10({0.0, 0.2, 0.0, 1.0, 1.0, 1.0, 1.0, 0.0});          // thumbs up
    case 7: return hand10({0.05, 0.7, 0.0, 0.0, 1.0, 1.0, 0.0, 0.3});         // I love you
    case 8: return hand10({tRoll, tSwing, tBend, 0.0, 1.0, 1.0, 1.0, 0.0});    // one: index points
    case 9: return hand10({tRoll, tSwing, tBend, 0.0, 0.0, 1.0, 1.0, 0.45});   // two
    case 10: return hand10({tRoll, tSwing, tBend, 0.0, 0.0, 0.0, 1.0, 0.3});   // three
    case 11: return hand10({0.8, 0.1, 0.9, 0.0, 0.0, 0.0, 0.0, 0.3});         // four, thumb folded
    case 12: return hand10({0.05, 0.75, 0.0, 1.0, 1.0, 1.0, 0.0, 0.0});       // six: thumb and pinky
    case 13: return hand10({0.05, 0.75, 0.0, 0.0, 1.0, 1.0, 1.0, 0.0});       // eight: thumb and index
    case 14: return hand10({0.3, 0.55, 0.3, 0.45, 0.45, 0.45, 0.45, 0.0});    // two-hand heart, wide
    case 15: return hand10({0.35, 0.5, 0.35, 0.6, 0.6, 0.6, 0.6, 0.0});       // two-hand heart
    case 16: return hand10({0.4, 0.45, 0.4, 0.75, 0.75, 0.75, 0.75, 0.0});    // two-hand heart, tight
    case 17: return hand10({0.7, 0.6, 0.5, 0.6, 0.6, 0.6, 0.6, 0.1});         // grasp a cylinder
    default: return {};
    }
}

// KaldorM2 joints: index swing 1 and 2, middle swing 1 and 2, thumb swing,
// thumb roll, index bend, middle bend, ring root bend, pinky root bend,
// thumb tip bend, thumb root bend.
std::vector<double> gesture12(int number)
{
    const auto pose = [](double spread, double thumbSwing, double thumbRoll, double index, double middle,
                         double ring, double pinky, double thumbTip, double thumbRoot) {
        return std::vector<double>{spread, spread * 0.5, spread * 0.4, spread * 0.2, thumbSwing, thumbRoll,
                                   index,  middle,       ring,         pinky,        thumbTip,   thumbRoot};
    };
    switch (number) {
    case 0: return std::vector<double>(12, 0.0);
    case 1: return pose(0.35, 0.7, 0.05, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0);      // open hand
    case 2: return pose(0.0, 0.35, 0.55, 1.0, 1.0, 1.0, 1.0, 0.6, 0.7);      // fist
    case 3: return pose(0.1, 0.55, 0.6, 0.6, 0.0, 0.0, 0.0, 0.45, 0.5);      // pinch
    case 4: return pose(0.0, 0.1, 0.8, 0.0, 0.0, 0.0, 0.0, 0.2, 0.9);        // box packing: flat, thumb in
    default: return {};
    }
}

// KaldorM4: pinky, ring, middle, index, thumb; each swing, root, middle and tip bend.
std::vector<double> gesture20(int number)
{
    struct Finger {
        double swing, bend;
    };
    const auto pose = [](Finger pinky, Finger ring, Finger middle, Finger index, Finger thumb) {
        std::vector<double> out;
        for (const Finger& f : {pinky, ring, middle, index, thumb}) {
            out.push_back(f.swing);
            out.push_back(f.bend);
            out.push_back(f.bend * 0.9);
            out.push_back(f.bend * 0.7);
        }
        return out;
    };
    switch (number) {
    case 0: return std::vector<double>(20, 0.0);
    case 1: return pose({0.3, 0}, {0.15, 0}, {0.0, 0}, {0.15, 0}, {0.7, 0});                 // open hand
    case 2: return pose({0, 1}, {0, 1}, {0, 1}, {0, 1}, {0.35, 0.7});                        // fist
    case 3: return pose({0, 0}, {0, 0}, {0, 0}, {0.1, 0.55}, {0.6, 0.5});                    // pinch
    case 4: return pose({0, 1}, {0, 1}, {0, 1}, {0, 0}, {0.35, 0.7});                        // point
    default: return {};
    }
}

// KaldorM3: a four-joint hand; every joint bends.
std::vector<double> gesture4(int number)
{
    switch (number) {
    case 0: return std::vector<double>(4, 0.0);
    case 1: return {1.0, 1.0, 1.0, 0.7}; // fist
    case 2: return {0.0, 0.0, 0.0, 0.0}; // open
    case 3: return {0.6, 0.0, 0.0, 0.5}; // pinch
    default: return {};
    }
}

std::vector<double> gripper(int number)
{
    switch (number) {
    case 0: return {0.0}; // zero position: closed
    case 1: return {0.5}; // half open
    case 2: return {1.0}; // full open
    default: return {};
    }
}

} // namespace

std::vector<double> gesturePose(ProductType cls, int number)
{
    switch (cls) {
    case ProductType::KaldorM2: return gesture12(number);
    case ProductType::KaldorM3: return gesture4(number);
    case ProductType::KaldorM4: return gesture20(number);
    case ProductType::GrapnelG3:
    case ProductType::GrapnelG1: return gripper(number);
    case ProductType::KaldorM1:
    case ProductType::KaldorM5:
    default: return gesture10(number);
    }
}

std::vector<int16_t> gesturePositionsFor(ProductType cls, int jointCount, double maxPosition, int number)
{
    const std::vector<double> pose = gesturePose(cls, number);
    if (pose.empty() || jointCount <= 0)
        return {};
    std::vector<int16_t> out(static_cast<size_t>(jointCount), 0);
    // A device scripted with another joint count repeats the class's pose.
    for (int j = 0; j < jointCount; ++j) {
        const double f = pose[static_cast<size_t>(j) % pose.size()];
        out[static_cast<size_t>(j)] = static_cast<int16_t>(std::lround(positionAtTravel(cls, f, maxPosition)));
    }
    return out;
}

} // namespace corvane::kaldor::detail
