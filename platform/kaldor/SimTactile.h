#pragma once

// Tactile readings of the simulated hands (private to the library).
//
// The hand grasps an object over and over: each sensor region presses in,
// holds with a slight tremor while the contact spot rolls a little, lets go
// and rests, the regions a little out of step with each other. Pressure is a
// patch around the contact spot, laid over the sensor's real point geometry,
// so neighbouring points read alike and the spot moves smoothly between
// reads. All functions are pure: the reading is a function of the time.

#include "kaldor/KaldorTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvane::kaldor::detail::simtactile {

// Point count of one face of the two-face gripper.
constexpr std::size_t kGripperFacePoints = 92;

// Full point count of a hand's tactile region by sensor id (0 for an unknown id).
std::size_t regionPoints(uint8_t id);

// Grip level of a region at time t (seconds), 0 (released) to about 1.05 (held).
double gripLevel(uint8_t id, double t);

// 8-bit readings of a hand region: `downsampled` gives the coarse frame
// (a square grid), otherwise the full sensor layout.
std::vector<uint8_t> handRegion(uint8_t id, std::size_t points, bool downsampled, double t);

// 16-bit readings of one gripper face (1 = A, 2 = B).
std::vector<uint16_t> gripperFace(uint8_t face, std::size_t points, double t);

// The record of one 3D sensor (1..5 fingertips, 6 palm); other ids give an
// offline, all-zero record.
TactileSensor3DData record3D(uint8_t id, double t);

} // namespace corvane::kaldor::detail::simtactile
