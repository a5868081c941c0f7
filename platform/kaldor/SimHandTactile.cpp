// The tactile sensors of a simulated hand.

#include "SimHand.h"
#include "SimTactile.h"

#include <algorithm>

namespace corvane::kaldor::detail {

// Produces tactile readings from the sensor id and the time. The product class decides which ids
// tactile8() and tactile16() report. A read takes the time once under m_, so its records share one
// instant, and computes the patterns after releasing the lock. Those two reads then pass through
// applyRecordLengths(), which can cut or stretch the records.
std::vector<uint8_t> SimHand::tactileIds() const
{
    switch (cls_) {
    case ProductType::KaldorM1: return {1, 2, 3, 4, 5, 6, 7};
    case ProductType::KaldorM3: return {1, 2, 3, 4, 5, 6};
    case ProductType::GrapnelG3: return {1, 2};
    case ProductType::KaldorM2: return {1, 2, 3, 4, 5, 6};
    default: return {};
    }
}

std::size_t SimHand::tactilePoints(uint8_t id) const
{
    const auto ids = tactileIds();
    // An id this class does not have counts 0 points.
    if (std::find(ids.begin(), ids.end(), id) == ids.end())
        return 0;
    return cls_ == ProductType::GrapnelG3 ? simtactile::kGripperFacePoints : simtactile::regionPoints(id);
}

template <typename Record> void SimHand::applyRecordLengths(std::vector<Record>& records)
{
    std::vector<int> lengths;
    {
        std::lock_guard l(m_);
        // The lengths are copied so the lock is not held while records are resized.
        lengths = tactileLengths_;
    }
    for (std::size_t i = 0; i < records.size() && i < lengths.size(); ++i) {
        auto& v = records[i].values;
        // A negative length counts as 0 and empties the record; records beyond the list keep their
        // size.
        const std::size_t want = std::size_t(std::max(0, lengths[i]));
        // A longer record repeats its pattern so the extra points still move.
        const std::size_t had = v.size();
        v.resize(want);
        // Three values stretched to five become a, b, c, a, b. An empty record has nothing to
        // repeat, and the had > 0 test also avoids a modulo by zero, so its new points stay zero.
        for (std::size_t k = had; k < want && had > 0; ++k)
            v[k] = v[k % had];
    }
}

std::vector<TactileSensorData> SimHand::tactile8(bool downsampled)
{
    double t;
    {
        std::lock_guard l(m_);
        t = double(nowMs()) / 1000.0;
    }
    std::vector<TactileSensorData> out;
    for (uint8_t id : tactileIds()) {
        // Downsampled records have fixed sizes: 16 points for ids 1 to 5, 25 for the others.
        const std::size_t n = downsampled ? (id <= 5 ? 16 : 25) : tactilePoints(id);
        TactileSensorData d;
        d.sensorId = id;
        d.values = simtactile::handRegion(id, n, downsampled, t);
        out.push_back(std::move(d));
    }
    applyRecordLengths(out);
    return out;
}

std::vector<TactileSensorDataU16> SimHand::tactile16()
{
    double t;
    {
        std::lock_guard l(m_);
        t = double(nowMs()) / 1000.0;
    }
    std::vector<TactileSensorDataU16> out;
    for (uint8_t id : tactileIds()) {
        const std::size_t n = tactilePoints(id);
        TactileSensorDataU16 d;
        d.sensorId = id;
        d.values = simtactile::gripperFace(id, n, t);
        out.push_back(std::move(d));
    }
    applyRecordLengths(out);
    return out;
}

void SimHand::startTactile()
{
    std::lock_guard l(m_);
    tactileStarted_ = true;
}

TactileSensor3DData SimHand::tactile3D(uint8_t id)
{
    if (id < 1 || id > 6)
        return {}; // no such sensor: an offline, all-zero record
    double t;
    {
        std::lock_guard l(m_);
        t = double(nowMs()) / 1000.0;
    }
    return simtactile::record3D(id, t);
}

} // namespace corvane::kaldor::detail
