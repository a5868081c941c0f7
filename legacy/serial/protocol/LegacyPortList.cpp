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

QStringList systemPortNames()
{
    if (systemPortSource())
        return systemPortSource()();
    QStringList names;
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : ports)
        names.append(info.portName());
    return names;
}

} // namespace

void setLegacySystemPortSource(std::function<QStringList()> source)
{
    systemPortSource() = std::move(source);
}

QStringList legacySerialPortNames()
{
    QStringList names = systemPortNames();
#ifdef BUILD_MOCK_SDK
    for (const QString& path : serialsim::announcedPorts()) {
        if (!names.contains(path))
            names.append(path);
    }
#endif
    return names;
}
