/*
 * Reduces tactile records to region sums and one total per sensor, with one reducer for each
 * record layout. Both reducers walk sensors 1 to 7 in order and add a region entry and a total on
 * each pass, so totals.at(i) belongs to region key i + 1. Empty input still yields seven entries,
 * filled with zeros.
 */
#include "legacy/windows/TactileReductions.h"

namespace tactile {

namespace {

// Both ends are inclusive. An index past the end adds 0, so callers may pass short or empty
// records, but from must not be negative.
int sumOf(const std::vector<uint8_t>& r, int from, int to)
{
    int s = 0;
    for (int k = from; k <= to; ++k)
        s += k < int(r.size()) ? r[size_t(k)] : 0;
    return s;
}

} // namespace

RegionValues reduceSerialRecords(const std::vector<std::vector<uint8_t>>& records)
{
    RegionValues out;
    for (int sensor = 1; sensor <= 7; ++sensor) {
        const std::vector<uint8_t> empty;
        const std::vector<uint8_t>& r = size_t(sensor - 1) < records.size() ? records[size_t(sensor - 1)] : empty;
        QList<int> values;
        if (sensor <= 5) {
            // Fingers use 5 + 5 + 6 bytes; bytes 0 to 8 enter neither a region nor the total.
            values = {sumOf(r, 9, 13), sumOf(r, 14, 18), sumOf(r, 19, 24)};
        } else if (sensor == 6) {
            // Eight triples cover bytes 0 to 23, which leaves byte 24 as a ninth region of its
            // own.
            for (int k = 0; k < 24; k += 3)
                values << sumOf(r, k, k + 2);
            values << sumOf(r, 24, 24);
        } else {
            for (int k = 0; k < 25; k += 5)
                values << sumOf(r, k, k + 4);
        }
        int total = 0;
        for (int v : values)
            total += v;
        out.regions.insert(sensor, values);
        out.totals << total;
    }
    return out;
}

RegionValues reduceCanFdRecords(const QMap<int, QList<int>>& records)
{
    RegionValues out;
    for (int sensor = 1; sensor <= 7; ++sensor) {
        const QList<int> list = records.value(sensor - 1);
        // The lambda below does no bounds check, so the copy is fixed at 25 entries: a list of 3
        // values leaves r[3] to r[24] at 0, and entries beyond 25 are dropped.
        std::vector<int> r(25, 0);
        for (int k = 0; k < 25 && k < list.size(); ++k)
            r[size_t(k)] = list.at(k);
        auto sum = [&r](int from, int to) {
            int s = 0;
            for (int k = from; k <= to; ++k)
                s += r[size_t(k)];
            return s;
        };
        QList<int> values;
        int total = 0;
        if (sensor <= 5) {
            values = {sum(0, 4), sum(5, 9), sum(10, 15)};
            total = values.at(0) + values.at(1) + values.at(2);
        } else if (sensor == 6) {
            for (int k = 0; k < 24; k += 3)
                values << sum(k, k + 2);
            values << r[24];
            total = sum(0, 24);
        } else {
            for (int k = 0; k < 25; k += 5)
                values << sum(k, k + 4);
            total = sum(0, 24);
        }
        out.regions.insert(sensor, values);
        out.totals << total;
    }
    return out;
}

} // namespace tactile
