#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// A serial port as the legacy windows offer it: the name a link opens and
// what the port is, for the operator to tell ports apart (empty when the
// system says nothing).
struct LegacySerialPort {
    QString name;
    QString description;
};

// The serial ports the legacy windows offer, in the system's order; in
// builds on the simulated platform the ports announced by the serial hand
// simulator follow them, described by the kind of hand each announces.
// Every legacy port list is filled from here.
QList<LegacySerialPort> legacySerialPorts();
QStringList legacySerialPortNames();

// Replaces the system's own port enumeration (tests give the windows a port
// list of their own, whatever ports the machine has); an empty function
// restores the system's.
void setLegacySystemPortSource(std::function<QStringList()> source);
