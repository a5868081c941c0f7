#pragma once

#include "kaldor/KaldorTypes.h"

#include <cstdint>
#include <vector>

namespace corvane::kaldor::detail {

// The built-in gesture `number` of a product class as fractions of each
// joint's travel; empty for a gesture the class does not have.
std::vector<double> gesturePose(ProductType cls, int number);

// The same as positions of a device with jointCount joints and the given
// largest position.
std::vector<int16_t> gesturePositionsFor(ProductType cls, int jointCount, double maxPosition, int number);

} // namespace corvane::kaldor::detail
