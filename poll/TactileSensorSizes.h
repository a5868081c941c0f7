#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

namespace corvane::hmi {

// Tactile sensor ids as the hand library reports them.
enum class TactileRegion : uint8_t {
    Thumb = 1,
    Index = 2,
    Middle = 3,
    Ring = 4,
    Pinky = 5,
    Palm = 6,
    Back = 7,
};

// Number of points of each tactile sensor, by sensor id. Built during static
// initialisation and never written, so any thread may read it.
inline const std::map<uint8_t, std::size_t> TactileSensorSizes{
    {1, 16}, {2, 18}, {3, 18}, {4, 18}, {5, 18}, {6, 78}, {7, 102},
};

} // namespace corvane::hmi
