#include "legacy/canfd/driver/CanFdFrame.h"

#include <QString>

namespace {

QString dotted(const QByteArray& b, int at)
{
    return QStringLiteral("%1.%2.%3").arg(uint8_t(b[at])).arg(uint8_t(b[at + 1])).arg(uint8_t(b[at + 2]));
}

} // namespace

QStringList decodeManufacturerRecord(const QByteArray& payload)
{
    if (payload.size() < kManufacturerRecordSize)
        return {};
    const unsigned millivolts = uint8_t(payload[38]) | (unsigned(uint8_t(payload[39])) << 8);
    return {
        QString::fromLatin1(payload.constData(), 16),
        QString::fromLatin1(payload.constData() + 16, 14),
        dotted(payload, 30),
        dotted(payload, 34),
        QString::number(millivolts / 1000.0, 'g', 6),
        QString::number(uint8_t(payload[40])),
    };
}

void registerCanFdFrameType()
{
    qRegisterMetaType<CanFdFrame>("CanFdFrame");
}
