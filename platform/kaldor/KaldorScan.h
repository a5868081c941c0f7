#pragma once

// Device scans. Each may throw std::exception.

#include "kaldor/KaldorTypes.h"

#include <vector>

namespace corvane::kaldor {

std::vector<ScannedCanfdDeviceInfo> ScanZlgCanfdDevices();
std::vector<ScannedCanfdDeviceInfo> ScanWcanDevices();
std::vector<ScannedSerialDeviceInfo> ScanSerialDevices();

} // namespace corvane::kaldor
