#pragma once

// The set-point ranges of a product, as its class in the hand library states
// them. The catalogue's part that needs the library's range getters.

#include "connection/ProductCatalog.h"

namespace corvane::hmi {

struct ProductControlRanges {
    sdk::Int16Bound position{0, 4096};
    sdk::Int16Range velocity{0, 0, 0};
    sdk::Int16Range voltage{0, 0, 0};
};

// Position, mixed-control velocity and voltage ranges the control page offers.
ProductControlRanges productControlRanges(ProductType type);

// Torque of single-joint control, and of mixed control.
sdk::Int16Range singleCtrlTorqueRange(ProductType product, uint8_t joint);
sdk::Int16Range mixCtrlTorqueRange(ProductType product, uint8_t joint);

} // namespace corvane::hmi
