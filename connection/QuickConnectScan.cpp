/*
 * Runs the library's scans in turn, CAN-FD adapters first and then serial ports, and appends what
 * they find to one result. A device and its label are added together, so an index into one list
 * fits the other. Each scan has its own exception handling: a failing one is logged and the next
 * still runs.
 */
#include "connection/QuickConnectScan.h"

#include <QDebug>

#include <exception>

namespace corvane::hmi {

namespace {

void appendAdapters(ScanResult& result, ConnectionType kind, const char* family,
                    std::vector<sdk::ScannedCanfdDeviceInfo> (*scan)())
{
    try {
        for (const sdk::ScannedCanfdDeviceInfo& adapter : scan()) {
            // Only the label falls back to the index; the device record keeps the empty serial. A
            // ZLG adapter with index 3 and no serial shows as "ZLG idx3".
            const QString name = adapter.serial.empty() ? QStringLiteral("idx%1").arg(adapter.index)
                                                        : QString::fromStdString(adapter.serial);
            // A reported count of 0 still yields one entry, for channel 0 and labelled without CH;
            // a count of 2 yields CH0 and CH1.
            const int channels = adapter.channelCount == 0 ? 1 : adapter.channelCount;
            for (int c = 0; c < channels; ++c) {
                result.devices.push_back({static_cast<int>(kind), adapter.index, static_cast<uint8_t>(c),
                                          adapter.serial, std::string()});
                result.labels << (adapter.channelCount <= 1
                                      ? QStringLiteral("%1 %2").arg(QLatin1String(family), name)
                                      : QStringLiteral("%1 %2 CH%3").arg(QLatin1String(family), name, QString::number(c)));
            }
        }
    } catch (const std::exception& e) {
        qWarning() << "[ConnectionBackend] scan of" << family << "adapters failed:" << e.what();
    } catch (...) {
        qWarning() << "[ConnectionBackend] scan of" << family << "adapters failed";
    }
}

} // namespace

ScanResult scanQuickConnectDevices(bool offerUsb, bool offerRs485)
{
    ScanResult result;
    appendAdapters(result, ConnectionType::ZlgCan, "ZLG", &sdk::ScanZlgCanfdDevices);
    appendAdapters(result, ConnectionType::Wcan, "WCAN", &sdk::ScanWcanDevices);
    // With no serial kind on offer the ports are not enumerated at all.
    if (!offerUsb && !offerRs485)
        return result;
    try {
        for (const sdk::ScannedSerialDeviceInfo& port : sdk::ScanSerialDevices()) {
            const QString portName = QString::fromStdString(port.portName);
            // With both kinds on offer one port gives two entries, USB first: COM3 becomes "COM3
            // (USB)" and "COM3 (RS485)", and connectionType tells them apart.
            if (offerUsb) {
                result.devices.push_back({static_cast<int>(ConnectionType::Usb), 0, 0, std::string(), port.portName});
                result.labels << QStringLiteral("%1 (USB)").arg(portName);
            }
            if (offerRs485) {
                result.devices.push_back({static_cast<int>(ConnectionType::Rs485), 0, 0, std::string(), port.portName});
                result.labels << QStringLiteral("%1 (RS485)").arg(portName);
            }
        }
    } catch (const std::exception& e) {
        qWarning() << "[ConnectionBackend] serial port scan failed:" << e.what();
    } catch (...) {
        qWarning() << "[ConnectionBackend] serial port scan failed";
    }
    return result;
}

} // namespace corvane::hmi
