/*
 * Answers requests framed as EE AA, two address bytes, command, child, write flag, payload length,
 * payload and a low-byte-first check. cutRequest() finds such a frame, answer() reads its fields
 * by fixed offset and may change the stored joint lists or the firmware receiver, and
 * encodeReply() builds replies in the same layout. answer() relies on cutRequest() having seen the
 * whole frame, since it does not check the request's size itself.
 */
#include "serialsim/SimKeystoneHand.h"

#include "serialsim/SimChecks.h"

namespace serialsim {

SimKeystoneHand::SimKeystoneHand(QObject* parent)
    : SimSerialDevice(parent)
    , model_(QByteArray("KALDOR-M4").leftJustified(16, '\0'))
    , serial_("KB20SIM0000001")
{
    for (int i = 0; i < kJoints; ++i) {
        currentThresholds_.append(1500);
        temperatureThresholds_.append(70);
        positions_.append(300 + 50 * i);
        errors_.append(0);
        temperatures_.append(32 + i % 5);
        currents_.append(150 + 7 * i);
    }
}

void SimKeystoneHand::setErrorCode(int joint, int code)
{
    if (joint >= 1 && joint <= kJoints)
        errors_[joint - 1] = code;
}

int SimKeystoneHand::cutRequest(const QByteArray& buffer, uint8_t& cmd, bool& checkOk) const
{
    if (buffer.size() < 2)
        return 0;
    if (uint8_t(buffer[0]) != 0xEE || uint8_t(buffer[1]) != 0xAA)
        return -1;
    if (buffer.size() < 8)
        return 0;
    // Eight header bytes and two check bytes surround the payload, so a length byte of 40 gives a
    // frame of 50 bytes.
    const int size = uint8_t(buffer[7]) + 10;
    if (buffer.size() < size)
        return 0;
    cmd = uint8_t(buffer[4]);
    // A wrong address counts as a failed check; the size is still returned, so the frame is
    // consumed whole rather than searched byte by byte.
    checkOk = uint8_t(buffer[2]) == 1 && uint8_t(buffer[3]) == 1
        && u16At(buffer, size - 2) == simXmodem(buffer.constData(), size - 2);
    return size;
}

QByteArray SimKeystoneHand::encodeReply(const Reply& reply, bool otherId, bool badCheck) const
{
    QByteArray f;
    f.append(char(0xEE)).append(char(0xAA)).append(char(1)).append(char(otherId ? 2 : 1));
    f.append(char(reply.cmd)).append(char(reply.childId)).append(char(0));
    f.append(char(reply.payload.size())).append(reply.payload);
    uint16_t crc = simXmodem(f);
    if (badCheck)
        crc ^= 0x0001;
    appendU16(f, crc);
    return f;
}

void SimKeystoneHand::refuse(Reply& reply) const
{
    if (reply.cmd == 242) {
        reply.payload.clear();
        appendU32(reply.payload, 1);
    }
}

SimSerialDevice::Reply SimKeystoneHand::listReply(uint8_t cmd, const QList<int>& values) const
{
    QByteArray p;
    for (int v : values)
        appendU16(p, unsigned(v));
    return Reply {cmd, p, 0, false};
}

SimSerialDevice::Reply SimKeystoneHand::otaReply(uint8_t step, quint32 status) const
{
    QByteArray p;
    appendU32(p, status);
    return Reply {242, p, step, true};
}

void SimKeystoneHand::writeValues(QList<int>& list, uint8_t childId, const QByteArray& data)
{
    // Child 0 writes joints from the first on, as far as whole values reach: 5 bytes set two
    // joints. Another child number names one joint, counted from 1.
    if (childId == 0) {
        for (int i = 0; i < kJoints && 2 * i + 1 < data.size(); ++i)
            list[i] = int(u16At(data, 2 * i));
    } else if (childId <= kJoints && data.size() >= 2) {
        list[childId - 1] = int(u16At(data, 0));
    }
}

QList<SimSerialDevice::Reply> SimKeystoneHand::answer(const QByteArray& request)
{
    const uint8_t cmd = uint8_t(request[4]);
    const uint8_t child = uint8_t(request[5]);
    const bool write = request[6] != 0;
    const QByteArray data = request.mid(8, uint8_t(request[7]));
    switch (cmd) {
    case 1: {
        // Model and serial are always 16 and 14 bytes, so the supply voltage lands at offset 38 of
        // the 41-byte payload.
        QByteArray r = model_ + serial_;
        r.append(char(1)).append(char(2)).append(char(0)).append(char(0));
        r.append(char(2)).append(char(3)).append(char(1)).append(char(0));
        appendU16(r, millivolts_);
        r.append(char(kJoints));
        return {Reply {cmd, r, 0, false}};
    }
    case 2:
        return {Reply {cmd, QByteArray::fromHex("0401140000"), 0, false}};
    case 3:
    case 4: {
        // A reference, so a write changes the stored list and the reply carries all of it back,
        // even after a single-joint write.
        QList<int>& list = cmd == 3 ? currentThresholds_ : temperatureThresholds_;
        if (write)
            writeValues(list, child, data);
        return {listReply(cmd, list)};
    }
    case 19:
        if (write)
            writeValues(positions_, child, data);
        return {listReply(cmd, positions_)};
    case 32:
        return {listReply(cmd, errors_)};
    case 33:
        return {listReply(cmd, temperatures_)};
    case 34:
        return {listReply(cmd, currents_)};
    case 240: {
        quint32 status = 0;
        // The first payload byte is skipped; the other 64 are image data. Only the chunk that
        // completes a packet is answered, and a scripted status replaces the receiver's verdict
        // but not its state.
        if (data.size() == 65 && firmware_.chunk(data.mid(1), status))
            return {otaReply(2, firmwareStatus(status))};
        return {};
    }
    case 241:
        switch (child) {
        case 1:
            // A request under 6 bytes gets 3 and leaves a running transfer untouched.
            return {otaReply(1, firmwareStatus(data.size() >= 6 ? firmware_.begin(u32At(data, 0), u16At(data, 4)) : 3))};
        case 2:
            if (data.size() >= 4)
                firmware_.header(u16At(data, 0), uint16_t(u16At(data, 2)));
            return {};
        case 3:
            return {otaReply(3, firmwareStatus(firmware_.finish()))};
        case 4:
            return {otaReply(4, firmwareStatus(firmware_.restart()))};
        default:
            return {};
        }
    default:
        return {};
    }
}

// A whole header of the worker's framing (address 01 01, a position reply
// of 40 bytes) whose frame never comes: its length reaches past short
// answers, and its check fails over long ones.
QByteArray SimKeystoneHand::falseFrameStart() const
{
    return QByteArray::fromHex("EEAA010113000028");
}

} // namespace serialsim
