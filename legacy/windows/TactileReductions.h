#pragma once

#include <QList>
#include <QMap>

#include <cstdint>
#include <vector>

// Turning raw tactile records into the pressure page's region values and
// totals. Pure functions, shared by the legacy windows.
namespace tactile {

struct RegionValues {
    QMap<int, QList<int>> regions; // keys 1..7: thumb .. little finger, palm, back
    QList<int> totals;             // the sum of each region, in key order
};

// The serial hand's seven records, sensor 1 first, each as the controller
// hands it out: 25 bytes, last received byte first. A record shorter than 25
// bytes counts its missing bytes as 0.
RegionValues reduceSerialRecords(const std::vector<std::vector<uint8_t>>& records);

// The CAN-FD driver's records, keyed by sensor number minus one, each the
// first 25 bytes of that sensor's reply in order. Fingers sum bytes 0-4,
// 5-9 and 10-15; palm and back as in the serial form. A missing record or
// byte counts as 0.
RegionValues reduceCanFdRecords(const QMap<int, QList<int>>& records);

} // namespace tactile
