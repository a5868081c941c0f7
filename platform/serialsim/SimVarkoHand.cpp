/*
 * Plays a ten-joint hand that speaks a framed, CRC-checked serial protocol. cutRequest finds and
 * checks one frame at the front of the received bytes, answer turns a frame into replies through
 * one handler per command family, and encodeReply wraps a reply in the same framing. Motion has no
 * timer: advance works out the movement since its last run whenever a request is answered or
 * positions is called. answer reads the command and length bytes without checks, so it must be
 * given a complete frame as cutRequest measures it.
 */
#include "serialsim/SimVarkoHand.h"

#include "serialsim/SimChecks.h"

#include <algorithm>
#include <cmath>

namespace serialsim {

namespace {
constexpr double kUnitsPerMs = 4.0; // about a second over the whole range
}

SimVarkoHand::SimVarkoHand(QObject* parent)
    : SimSerialDevice(parent)
    , serial_("KB10SIM000000000001")
{
    for (int i = 0; i < 10; ++i) {
        pos_[size_t(i)] = 200 + 40 * i;
        target_[size_t(i)] = uint16_t(pos_[size_t(i)]);
        temp_[size_t(i)] = 31 + i % 4;
    }
}

void SimVarkoHand::setTemperature(int joint, int celsius)
{
    if (joint >= 1 && joint <= 10)
        temp_[size_t(joint - 1)] = celsius;
}

void SimVarkoHand::setPositionOffset(int joint, int offset)
{
    if (joint >= 1 && joint <= 10)
        offset_[size_t(joint - 1)] = offset;
}

void SimVarkoHand::setFirmwareCheck(int mode)
{
    firmware_.setCheck(mode == 2 ? SimFirmwareReceiver::Check::Modbus : SimFirmwareReceiver::Check::Xmodem);
}

// Moves each joint by at most the travel the elapsed time allows: 250 ms give 1000 units, so a
// joint 600 units away arrives exactly and does not overshoot. The current comes from the distance
// before the move, for 600 units 120 + 480 = 600, and is capped at 2900.
void SimVarkoHand::advance()
{
    const qint64 now = elapsedMs();
    const double step = instant_ ? 1e9 : double(now - lastMs_) * kUnitsPerMs;
    // Updated even while the hand is disabled, otherwise the time spent disabled would become one
    // big jump at the next move.
    lastMs_ = now;
    for (size_t i = 0; i < 10; ++i) {
        const double delta = target_[i] - pos_[i];
        const double move = enabled_ ? std::clamp(delta, -step, step) : 0.0;
        pos_[i] += move;
        current_[i] = uint16_t(std::min(2900.0, 120.0 + std::abs(delta) * 0.8));
    }
}

std::array<uint16_t, 10> SimVarkoHand::positions()
{
    advance();
    std::array<uint16_t, 10> out {};
    // Clamped before narrowing: an offset of -300 on a joint at 200 reports 0 and does not wrap
    // round to 65436.
    for (size_t i = 0; i < 10; ++i)
        out[i] = uint16_t(std::clamp(std::lround(pos_[i]) + offset_[i], 0L, 65535L));
    return out;
}

QByteArray SimVarkoHand::tenU16(const std::array<uint16_t, 10>& values) const
{
    QByteArray b;
    for (uint16_t v : values)
        appendU16(b, v);
    return b;
}

// Returns 0 while more bytes are needed, -1 when the buffer does not start with a usable frame,
// otherwise the frame's size. cmd and checkOk are set only in the last case.
int SimVarkoHand::cutRequest(const QByteArray& buffer, uint8_t& cmd, bool& checkOk) const
{
    if (buffer.size() < 2)
        return 0;
    if (uint8_t(buffer[0]) != 0xEE || uint8_t(buffer[1]) != 0xAA)
        return -1;
    if (buffer.size() < 6)
        return 0;
    const int length = uint8_t(buffer[4]);
    if (length == 0)
        return -1;
    // The length byte counts the command and its payload; the 7 others are two magic, two id, one
    // length and two check bytes. Command 9 without payload has length 1 and takes 8 bytes.
    const int size = length + 7;
    if (buffer.size() < size)
        return 0;
    cmd = uint8_t(buffer[5]);
    const unsigned id = u16At(buffer, 2);
    const unsigned carried = u16At(buffer, size - 2);
    const QByteArray body = buffer.left(size - 2);
    bool ok = carried == simXmodem(body);
    // Firmware commands 240 and 241 pass with either CRC; 205 and 241 also pass with the fixed
    // value 0x5555 in its place.
    if (cmd == 0xF0 || cmd == 0xF1)
        ok = ok || carried == simModbus(body);
    if (cmd == 0xCD || cmd == 0xF1)
        ok = ok || carried == 0x5555;
    // A frame for another id fails here like one with a bad CRC, yet its size is still returned.
    checkOk = ok && (id == 2047 || id == id_);
    return size;
}

QByteArray SimVarkoHand::encodeReply(const Reply& reply, bool otherId, bool badCheck) const
{
    QByteArray f;
    f.append(char(0xEE)).append(char(0xAA));
    appendU16(f, otherId ? unsigned(id_ + 1) : id_);
    f.append(char(reply.payload.size() + 1)).append(char(reply.cmd)).append(reply.payload);
    uint16_t crc = simXmodem(f);
    if (badCheck)
        crc ^= 0x0100;
    appendU16(f, crc);
    return f;
}

SimSerialDevice::Reply SimVarkoHand::statusReply(uint8_t cmd, uint8_t status) const
{
    return Reply {cmd, QByteArray(1, char(status)), 0, true};
}

SimSerialDevice::Reply SimVarkoHand::otaReply(uint8_t cmd, quint32 status) const
{
    QByteArray p(1, '\0');
    appendU32(p, status);
    return Reply {cmd, p, 0, true};
}

// Turns a status reply into its failing form in the same layout: for 240 and 242 the zero byte and
// status 1 that otaReply would build, otherwise a first byte of 0 where statusReply's callers send
// 1.
void SimVarkoHand::refuse(Reply& reply) const
{
    if (!reply.statusReply)
        return;
    if (reply.cmd == 0xF0 || reply.cmd == 0xF2) {
        reply.payload = QByteArray(1, '\0');
        appendU32(reply.payload, 1);
    } else {
        reply.payload[0] = '\0';
    }
}

QList<SimSerialDevice::Reply> SimVarkoHand::answer(const QByteArray& request)
{
    const uint8_t cmd = uint8_t(request[5]);
    const QByteArray p = request.mid(6, uint8_t(request[4]) - 1);
    // Runs before the command takes effect, so time already passed counts toward the old
    // set-points and the old enabled state.
    advance();
    switch (cmd) {
    case 1:
    case 2:
    case 5:
    case 6:
    case 8:
    case 15:
    case 40:
    case 50:
        return answerControl(cmd, p);
    case 9:
    case 10:
    case 12:
    case 13:
    case 16:
    case 26:
        return answerJointRead(cmd);
    case 18:
    case 19:
    case 20:
        return {tactileReply(cmd)};
    case 193:
    case 194:
    case 205:
    case 208:
        return answerIdentity(cmd, p);
    case 240:
    case 241:
        return answerFirmware(cmd, p);
    default:
        return {};
    }
}

// Power, set-points, saving, action play and the report interval.
QList<SimSerialDevice::Reply> SimVarkoHand::answerControl(uint8_t cmd, const QByteArray& p)
{
    switch (cmd) {
    case 1:
        if (p.size() >= 1)
            enabled_ = p[0] != 0;
        return {statusReply(cmd, 1)};
    case 2:
        return {Reply {cmd, QByteArray(1, char(enabled_ ? 1 : 0))}};
    case 5:
    case 15:
    case 40:
        return {statusReply(cmd, 1)};
    case 6:
        if (p.size() >= 3 && uint8_t(p[0]) >= 1 && uint8_t(p[0]) <= 10) {
            const int j = uint8_t(p[0]) - 1;
            // Set-points stop at 4096; the reply carries the position reached so far, not the new
            // target.
            target_[size_t(j)] = uint16_t(std::min(4096u, u16At(p, 1)));
            QByteArray r(1, p[0]);
            appendU16(r, positions()[size_t(j)]);
            return {Reply {cmd, r}};
        }
        return {};
    case 8:
    case 50: {
        if (p.size() >= 20)
            for (size_t i = 0; i < 10; ++i)
                target_[i] = uint16_t(std::min(4096u, u16At(p, qsizetype(2 * i))));
        // Must come before the speeds, since positions() moves pos_ and the speeds are judged by
        // the distance left: 4000 beyond half a unit, else 0.
        QByteArray r = tenU16(positions());
        std::array<uint16_t, 10> speeds {};
        for (size_t i = 0; i < 10; ++i)
            speeds[i] = uint16_t(std::min(65535.0, std::abs(target_[i] - pos_[i]) > 0.5 ? kUnitsPerMs * 1000 : 0.0));
        r += tenU16(speeds);
        for (size_t i = 0; i < 10; ++i)
            r.append(char(std::min(255, current_[i] / 255)));
        r += QByteArray(10, '\0');
        return {Reply {cmd, r}};
    }
    default:
        return {};
    }
}

// The joints' positions, currents, temperatures, error code, angles and loads.
QList<SimSerialDevice::Reply> SimVarkoHand::answerJointRead(uint8_t cmd)
{
    switch (cmd) {
    case 9:
        return {Reply {cmd, tenU16(positions())}};
    case 10:
        return {Reply {cmd, tenU16(current_)}};
    case 12: {
        QByteArray r;
        for (int t : temp_)
            r.append(char(int8_t(t)));
        return {Reply {cmd, r}};
    }
    case 13: {
        QByteArray r;
        appendU16(r, errorCode_);
        return {Reply {cmd, r}};
    }
    case 16: {
        std::array<uint16_t, 10> angles {};
        const auto pos = positions();
        // Maps 0..4096 to 0..90 in whole steps, rounding down: 200 gives 4.
        for (size_t i = 0; i < 10; ++i)
            angles[i] = uint16_t(pos[i] * 90 / 4096);
        return {Reply {cmd, tenU16(angles)}};
    }
    case 26: {
        std::array<uint16_t, 10> loads {};
        for (size_t i = 0; i < 10; ++i)
            loads[i] = uint16_t(current_[i] / 3);
        return {Reply {cmd, tenU16(loads)}};
    }
    default:
        return {};
    }
}

// One of the three tactile reads: a pattern that moves with the clock.
SimSerialDevice::Reply SimVarkoHand::tactileReply(uint8_t cmd) const
{
    const int size = cmd == 18 ? 48 : cmd == 19 ? 32 : 50;
    QByteArray r(size, '\0');
    // The pattern shifts one place every 100 ms; values stay within 0 to 120, so they fit a signed
    // char.
    const int phase = int(elapsedMs() / 100);
    for (int i = 0; i < size; ++i)
        r[i] = char((std::sin((i + phase) * 0.3) + 1.0) * 60);
    return Reply {cmd, r};
}

// The serial number, the version and a joint's parameters.
QList<SimSerialDevice::Reply> SimVarkoHand::answerIdentity(uint8_t cmd, const QByteArray& p)
{
    switch (cmd) {
    case 193:
        if (p.size() >= 19)
            serial_ = p.left(19);
        return {statusReply(cmd, 1)};
    case 194:
        return {Reply {cmd, serial_}};
    case 205: {
        QByteArray r;
        r.append(char(3)).append(char(1)).append(char(2));
        r.append(char(sw_[0])).append(char(sw_[1])).append(char(sw_[2]));
        r.append(char(2)).append(char(0)).append(char(0)).append(char(7));
        return {Reply {cmd, r}};
    }
    case 208: {
        const int joint = p.size() >= 4 ? int(u32At(p, 0)) : 0;
        const bool shortLayout = joint == 4 || joint == 7 || joint == 9;
        QByteArray r(shortLayout ? 43 : 51, '\0');
        for (int i = 0; i < r.size(); ++i)
            r[i] = char((joint * 16 + i) & 0xFF);
        return {Reply {cmd, r}};
    }
    default:
        return {};
    }
}

// A firmware packet, or a step of the update (begin, header, finish, restart).
QList<SimSerialDevice::Reply> SimVarkoHand::answerFirmware(uint8_t cmd, const QByteArray& p)
{
    if (cmd == 240) {
        quint32 status = 0;
        // The leading byte of the 65 is skipped and 64 go to the receiver; a reply is made only
        // when chunk returns true.
        if (p.size() == 65 && firmware_.chunk(p.mid(1), status))
            return {otaReply(240, firmwareStatus(status))};
        return {};
    }
    if (p.isEmpty())
        return {};
    switch (uint8_t(p[0])) {
    case 1:
        return {otaReply(242, firmwareStatus(p.size() >= 7 ? firmware_.begin(u32At(p, 1), u16At(p, 5)) : 3))};
    case 2:
        if (p.size() >= 5)
            firmware_.header(u16At(p, 1), uint16_t(u16At(p, 3)));
        return {};
    case 3:
        return {otaReply(242, firmwareStatus(firmware_.finish()))};
    case 4:
        return {otaReply(242, firmwareStatus(firmware_.restart()))};
    default:
        return {};
    }
}

// Magic, this hand's own id and a length of 1: a header the host's decoder
// reads on, whose frame would end inside the answer behind it.
QByteArray SimVarkoHand::falseFrameStart() const
{
    // Frames are length + 7 bytes, so this one claims 8 and holds 5: its last 3 bytes are taken
    // from whatever follows.
    QByteArray f;
    f.append(char(0xEE)).append(char(0xAA));
    appendU16(f, id_);
    f.append(char(1));
    return f;
}

} // namespace serialsim
