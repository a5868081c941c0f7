#pragma once

// The device scan behind quick connect: asks the hand library for every
// CAN-FD adapter (one entry per channel) and, when the product offers a
// serial kind, every serial port, and labels each entry for the drop-down.

#include "connection/ProductCatalog.h"

#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

namespace corvane::hmi {

struct QuickConnectDevice {
    int connectionType = 0; // ConnectionType: ZlgCan, Wcan, Usb or Rs485
    int deviceIndex = 0;    // adapter index; 0 for serial entries
    uint8_t channel = 0;    // adapter channel; 0 for serial entries
    std::string name;       // adapter serial text (may be empty); empty for serial entries
    std::string portName;   // serial port; empty for CAN-FD entries
};

struct ScanResult {
    std::vector<QuickConnectDevice> devices;
    QStringList labels; // one per device, same order
};

// Runs on a pool thread; touches nothing but the library's scans. A family
// whose scan throws contributes the entries made before the throw.
ScanResult scanQuickConnectDevices(bool offerUsb, bool offerRs485);

} // namespace corvane::hmi
