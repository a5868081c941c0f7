#include "legacy/canfd/driver/CanFdFrame.h"

#include <QString>

namespace {

QString dotted(const QByteArray& b, int at)
{
    return QStringLiteral("%1.%2.%3").arg(uint8_t(b[at])).arg(uint8_t(b[at + 1])).arg(uint8_t(b[at + 2]));
}

// A fixed-width text field: the hand pads a shorter text with NULs, which
// are not part of it (a label would draw them as boxes).
QString paddedText(const char* bytes, qsizetype width)
{
    while (width > 0 && bytes[width - 1] == '\0')
        --width;
    return QString::fromLatin1(bytes, width);
}

} // namespace

QStringList decodeManufacturerRecord(const QByteArray& payload)
{
    if (payload.size() < kManufacturerRecordSize)
        return {};
    const unsigned millivolts = uint8_t(payload[38]) | (unsigned(uint8_t(payload[39])) << 8);
    return {
        paddedText(payload.constData(), 16),
        paddedText(payload.constData() + 16, 14),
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
