/*
 * Turns the tactile sensors of a hand into plain point lists, finding out by dynamic_cast which
 * interface the hand offers. readTactile1D picks one reader in a fixed order, and that reader keys
 * each sensor's points by its place in the hand's id list. The 3D reading goes its own way through
 * KaldorM2. Exceptions from the library calls end inside the reader that met them, so a caller
 * sees a smaller or empty result, not an error.
 */
#include "poll/TactileReaders.h"

#include <algorithm>

namespace sdk = corvane::kaldor;

namespace corvane::hmi {

namespace {

// The pointer leads into the caller's vector and lasts only as long as that vector is unchanged.
// With duplicate ids the first record wins.
template <typename Record>
const Record* firstRecordOf(const std::vector<Record>& records, uint8_t id)
{
    const auto it = std::find_if(records.begin(), records.end(),
                                 [id](const Record& r) { return r.sensorId == id; });
    return it == records.end() ? nullptr : &*it;
}

// The downsampled frames of a KaldorM1: the bulk read, else one read per sensor.
QMap<int, QList<int>> readKaldorM1Downsampled(sdk::KaldorM1& hand, sdk::Kaldor* base)
{
    try {
        const std::vector<sdk::TactileSensorData> records = hand.GetAllTactileSensorData();
        // An empty bulk read falls through to the per-sensor reads below, just as an exception
        // does.
        if (!records.empty()) {
            QMap<int, QList<int>> result;
            auto* k10 = dynamic_cast<sdk::IK10TactileSensor1D*>(base);
            if (!k10)
                return result;
            const std::vector<uint8_t> ids = k10->GetTactileSensorIds();
            for (std::size_t i = 0; i < ids.size(); ++i) {
                // A sensor without a record leaves a gap in the keys: ids {1, 2, 3} with no record
                // for 2 give keys 0 and 2.
                if (const auto* record = firstRecordOf(records, ids[i]))
                    result.insert(int(i), tactile::fitPoints(record->values, record->values.size()));
            }
            return result;
        }
    } catch (...) {
        // falls back to the per-sensor reads
    }

    // Starts from a fresh map, so nothing of a failed bulk read is mixed in. If the third sensor
    // throws, keys 0 and 1 are still returned.
    QMap<int, QList<int>> result;
    try {
        const std::vector<uint8_t> ids = hand.GetTactileSensorIds();
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const sdk::TactileSensorData record = hand.GetTactileSensorData(ids[i]);
            result.insert(int(i), tactile::fitPoints(record.values, record.values.size()));
        }
    } catch (...) {
        // keep what was read so far
    }
    return result;
}

} // namespace

namespace tactile {

QMap<int, QList<int>> readU16(sdk::ITactileSensor1DU16& sensors)
{
    try {
        const std::vector<sdk::TactileSensorDataU16> records = sensors.GetAllTactileDataU16();
        const std::vector<uint8_t> ids = sensors.GetTactileSensorIds();
        // The map lives inside the try block, so one failing call discards every sensor read
        // before it.
        QMap<int, QList<int>> result;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (const auto* record = firstRecordOf(records, ids[i]))
                result.insert(int(i), fitPoints(record->values, sensors.GetTactilePointCount(ids[i])));
        }
        return result;
    } catch (...) {
        return {};
    }
}

QMap<int, QList<int>> readK10Raw(sdk::IK10TactileSensor1D& sensors)
{
    try {
        const std::vector<sdk::TactileSensorData> records = sensors.GetAllTactileData();
        const std::vector<uint8_t> ids = sensors.GetTactileSensorIds();
        QMap<int, QList<int>> result;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const auto* record = firstRecordOf(records, ids[i]);
            if (!record)
                continue;
            std::size_t count = sensors.GetTactilePointCount(ids[i]);
            // A count of zero falls back to the table, and from there to the record's own length,
            // which neither cuts nor pads. For id 7 the table gives 102, so a record of 100 values
            // gains two zeros.
            if (count == 0) {
                const auto size = TactileSensorSizes.find(ids[i]);
                count = (size == TactileSensorSizes.end() || size->second == 0) ? record->values.size()
                                                                                 : size->second;
            }
            result.insert(int(i), fitPoints(record->values, count));
        }
        return result;
    } catch (...) {
        return {};
    }
}

} // namespace tactile

QMap<int, QList<int>> readTactile1D(sdk::Kaldor* hand, bool raw)
{
    if (!hand)
        return {};
    // Tested first, so for a hand with this interface `raw` makes no difference.
    if (auto* u16 = dynamic_cast<sdk::ITactileSensor1DU16*>(hand))
        return tactile::readU16(*u16);
    if (!raw) {
        if (auto* m1 = dynamic_cast<sdk::KaldorM1*>(hand))
            return readKaldorM1Downsampled(*m1, hand);
        return {};
    }
    if (auto* k10 = dynamic_cast<sdk::IK10TactileSensor1D*>(hand))
        return tactile::readK10Raw(*k10);
    return {};
}

Tactile3DReading readTactileKaldorM2(sdk::Kaldor* hand)
{
    Tactile3DReading reading;
    // The cast of a null pointer is null, so a missing hand also ends in the empty reading.
    auto* m2 = dynamic_cast<sdk::KaldorM2*>(hand);
    if (!m2)
        return reading;
    try {
        reading.fingers.reserve(5);
        for (uint8_t id = 1; id <= 5; ++id)
            reading.fingers.push_back(m2->GetTactileSensor3DData(id));
        reading.palm = m2->GetTactileSensor3DData(6);
    } catch (...) {
        // A failure at the palm also drops the five fingers already read, so `fingers` holds
        // either five records or none.
        reading.fingers.clear();
    }
    return reading;
}

} // namespace corvane::hmi
