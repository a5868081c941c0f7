#include "legacy/serial/protocol/LegacyPortList.h"

#include <QSerialPortInfo>

#ifdef BUILD_MOCK_SDK
#include "serialsim/SimAnnouncement.h"
#endif

QStringList legacySerialPortNames()
{
    QStringList names;
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : ports)
        names.append(info.portName());
#ifdef BUILD_MOCK_SDK
    for (const QString& path : serialsim::announcedPorts()) {
        if (!names.contains(path))
            names.append(path);
    }
#endif
    return names;
}
