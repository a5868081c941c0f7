#pragma once

#include <QStringList>

#include <functional>

// The serial ports the legacy windows offer, in the system's order; in
// builds on the simulated platform the ports announced by the serial hand
// simulator follow them. Every legacy port list is filled from here.
QStringList legacySerialPortNames();

// Replaces the system's own port enumeration (tests give the windows a port
// list of their own, whatever ports the machine has); an empty function
// restores the system's.
void setLegacySystemPortSource(std::function<QStringList()> source);
