#pragma once

#include "kaldor/KaldorTypes.h"

#include <vector>

namespace corvane::kaldor::detail {

// The joint angles the library reports for a hand of class `cls` whose
// actuated joints stand at `positions` (joint 1 first): radians, in the
// library's own joint order, with the coupled (passive) joints computed from
// the joints that drive them. `maxPosition` is the device's largest position.
// The ten-joint hands answer 16 angles, KaldorM2 19; every other class has no
// such layout and gets an empty vector.
std::vector<double> libraryJointAngles(ProductType cls, bool rightHand, const std::vector<double>& positions,
                                       double maxPosition);

} // namespace corvane::kaldor::detail
