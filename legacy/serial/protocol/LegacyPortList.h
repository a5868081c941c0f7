#pragma once

#include <QStringList>

// The serial ports the legacy windows offer, in the system's order; in
// builds on the simulated platform the ports announced by the serial hand
// simulator follow them. Every legacy port list is filled from here.
QStringList legacySerialPortNames();
