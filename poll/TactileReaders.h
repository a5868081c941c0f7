#pragma once

#include "kaldor/kaldor.h"
#include "poll/TactileSensorSizes.h"

#include <QList>
#include <QMap>

#include <vector>

namespace corvane::hmi {

// One 3D tactile reading of a KaldorM2: the five fingertip records (sensor ids
// 1 to 5, in this order) and the palm (id 6, all zero when it was not read).
struct Tactile3DReading {
    std::vector<corvane::kaldor::TactileSensor3DData> fingers;
    corvane::kaldor::TactileSensor3DData palm;
};

// Reads the one-dimensional tactile sensors of whatever the hand offers.
// Key = position of the sensor in the hand's id list (not the id); value = the
// sensor's points as ints. `raw` false prefers the downsampled KaldorM1 frames;
// `raw` true cuts or pads each sensor to its point count (falling back to
// TactileSensorSizes). An empty map means nothing was read. Never throws.
QMap<int, QList<int>> readTactile1D(corvane::kaldor::Kaldor* hand, bool raw);

// Reads the 3D tactile sensors of a KaldorM2; any failure leaves `fingers`
// empty. Other products give an empty reading. Never throws.
Tactile3DReading readTactileKaldorM2(corvane::kaldor::Kaldor* hand);

namespace tactile {

// The first `count` values widened to int, padded with zeros up to `count`.
template <typename T>
QList<int> fitPoints(const std::vector<T>& values, std::size_t count)
{
    QList<int> points;
    points.reserve(qsizetype(count));
    const std::size_t taken = values.size() < count ? values.size() : count;
    for (std::size_t i = 0; i < taken; ++i)
        points.append(int(values[i]));
    for (std::size_t i = taken; i < count; ++i)
        points.append(0);
    return points;
}

// The two interface-level reads behind readTactile1D; a failing call gives
// an empty map.
QMap<int, QList<int>> readU16(corvane::kaldor::ITactileSensor1DU16& sensors);
QMap<int, QList<int>> readK10Raw(corvane::kaldor::IK10TactileSensor1D& sensors);

} // namespace tactile

} // namespace corvane::hmi
