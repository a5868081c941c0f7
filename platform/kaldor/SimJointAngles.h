#pragma once

#include "kaldor/KaldorTypes.h"

#include <vector>

namespace corvane::kaldor::detail {

// Joint travel. Each joint runs from its zero position (fingers straight, side
// swings closed, thumb beside the palm) to its end of travel; a pose gives
// each joint a fraction of that travel. Most hands stand at position 0 in
// their zero position and count up to their full scale. KaldorM2 counts the
// other way: its positions run 0..2000 with the open hand at 2000 (its default
// pose), and a joint bends or swings as its position runs down toward 0.

// The largest position a joint of class `cls` takes.
double classMaxPosition(ProductType cls);
// Where every joint of class `cls` stands in its zero position, the pose a
// hand comes up in.
double restPosition(ProductType cls, double maxPosition);
// The fraction of its travel a joint at `position` has covered, held to [0, 1].
double travelAt(ProductType cls, double position, double maxPosition);
// The position at fraction `travel` (held to [0, 1]) of a joint's travel.
double positionAtTravel(ProductType cls, double travel, double maxPosition);

// The joint angles the library reports for a hand of class `cls` whose
// actuated joints stand at `positions` (joint 1 first): radians, in the
// library's own joint order, with the coupled (passive) joints computed from
// the joints that drive them. `maxPosition` is the device's largest position;
// each angle follows the joint's travel (see above).
// The ten-joint hands answer 16 angles, KaldorM2 19; every other class has no
// such layout and gets an empty vector.
std::vector<double> libraryJointAngles(ProductType cls, bool rightHand, const std::vector<double>& positions,
                                       double maxPosition);

} // namespace corvane::kaldor::detail
