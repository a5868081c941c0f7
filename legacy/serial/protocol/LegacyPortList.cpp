/*
 * Builds the list of serial ports from either Qt's enumeration or a replacement function, which is
 * held for the whole program, and adds announced simulator devices in mock builds. The names-only
 * list is taken from the full one, so both follow the same rules.
 */
#include "legacy/serial/protocol/LegacyPortList.h"

#include <QSerialPortInfo>

#ifdef BUILD_MOCK_SDK
#include "serialsim/SimAnnouncement.h"
#endif

namespace {

std::function<QStringList()>& systemPortSource()
{
    static std::function<QStringList()> source;
    return source;
}

QList<LegacySerialPort> systemPorts()
{
    QList<LegacySerialPort> ports;
    if (systemPortSource()) {
        for (const QString& name : systemPortSource()())
            ports.append({name, QString()});
        return ports;
    }
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        ports.append({info.portName(), info.description()});
    return ports;
}

} // namespace

void setLegacySystemPortSource(std::function<QStringList()> source)
{
    systemPortSource() = std::move(source);
}

QList<LegacySerialPort> legacySerialPorts()
{
    QList<LegacySerialPort> ports = systemPorts();
#ifdef BUILD_MOCK_SDK
    QStringList names;
    for (const LegacySerialPort& port : ports)
        names.append(port.name);
    for (const auto& [kind, path] : serialsim::announcedDevices()) {
        // Names already listed are skipped, and each added path joins the list, so a device
        // announced twice or also enumerated by the system appears once.
        if (!names.contains(path)) {
            ports.append({path, kind});
            names.append(path);
        }
    }
#endif
    return ports;
}

QStringList legacySerialPortNames()
{
    QStringList names;
    for (const LegacySerialPort& port : legacySerialPorts())
        names.append(port.name);
    return names;
}
