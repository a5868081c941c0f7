/*
 * Drives a ten-joint hand over a port: it frames commands, cuts replies out of the byte stream and
 * keeps the latest values. A command that waits sets its slot in the status table to -1, sends
 * through sendWith and polls the slot in waitReply; the receive path stores the reply's values
 * first and sets the slot last. Received bytes gather in one buffer, cutFrames finds whole frames
 * there, and handleFrame passes each to the taker for its command. attachPort must come before
 * sending, and beginConnection clears the identity and buffered bytes of the previous hand.
 */
#include "legacy/serial/protocol/VarkoHandController.h"

#include "legacy/serial/protocol/Crc16.h"

#include <QDebug>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>

namespace varko {

namespace {

uint16_t u16At(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
// Each byte is widened before its shift, so a top byte of 128 or more does not overflow an int.
uint32_t u32At(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }

void tenU16(std::array<uint16_t, 10>& target, const uint8_t* p)
{
    for (size_t i = 0; i < 10; ++i)
        target[i] = u16At(p + 2 * i);
}

// Joins the bytes as decimal numbers, so 1, 0, 12 becomes "1.0.12".
std::string dotted(const uint8_t* p, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += '.';
        text += std::to_string(unsigned(p[i]));
    }
    return text;
}

// Says which payload byte fills which slot of registerValues. A wide entry takes two bytes, the
// low one at `offset` and the high one right after it.
struct RegisterEntry {
    uint8_t index;
    uint8_t offset;
    bool wide;
};

// Index and offset drift apart after each wide entry and at the payload bytes that no entry reads:
// 31, 36 to 44 and 49. A new entry therefore needs its offset worked out, not copied from its
// index.
constexpr RegisterEntry kLongLayout[] = {
    {0, 0, false}, {1, 1, false}, {2, 2, false}, {3, 3, false}, {4, 4, true}, {5, 6, true},
    {6, 8, false}, {7, 9, false}, {8, 10, false}, {9, 11, true}, {10, 13, false}, {11, 14, false},
    {12, 15, false}, {13, 16, false}, {14, 17, false}, {15, 18, false}, {16, 19, false}, {17, 20, false},
    {18, 21, false}, {19, 22, false}, {20, 23, true}, {21, 25, false}, {22, 26, true}, {23, 28, false},
    {24, 29, false}, {25, 30, false}, {26, 32, false}, {27, 33, false}, {28, 34, false}, {29, 35, false},
    {30, 45, false}, {31, 46, false}, {32, 47, false}, {33, 48, false}, {34, 50, false},
};

// Indexes 0 to 14 match the long layout; from 15 on the same index may come from another byte, as
// 16 does (byte 31 here, byte 19 there). Indexes above 20 are not filled and stay 0.
constexpr RegisterEntry kShortLayout[] = {
    {0, 0, false}, {1, 1, false}, {2, 2, false}, {3, 3, false}, {4, 4, true}, {5, 6, true},
    {6, 8, false}, {7, 9, false}, {8, 10, false}, {9, 11, true}, {10, 13, false}, {11, 14, false},
    {12, 15, false}, {13, 16, false}, {14, 17, false}, {15, 18, true}, {16, 31, false}, {17, 32, false},
    {18, 33, false}, {19, 34, false}, {20, 42, false},
};

// The check of a received frame is not required to be right, but a frame
// whose check matches none of the three forms and that holds another magic
// is taken for a false start: the magic inside may begin the real frame.
bool isFalseStart(const uint8_t* f, size_t size)
{
    // The last two bytes are the check, low byte first, and both CRC forms cover everything before
    // them, the magic included.
    const size_t body = size - 2;
    const uint16_t carried = u16At(f + body);
    if (carried == 0x5555 || carried == crc16Xmodem(f, body) || carried == crc16Modbus(f, body))
        return false;
    // Starts at 2 to pass over the frame's own magic. When no second magic turns up, the frame is
    // accepted even though its check is wrong.
    for (size_t i = 2; i + 1 < size; ++i) {
        if (f[i] == 0xEE && f[i + 1] == 0xAA)
            return true;
    }
    return false;
}

} // namespace

VarkoHandController::VarkoHandController()
    : registerValues(40, 0)
{
    angles.fill(360.0f);
    // A slot at 0 reads as a failed command in waitReply, so a command that waits must first set
    // its slot to -1.
    for (auto& s : replyStatusTable)
        s.store(0);
    // Counts the silence from construction, as no reply has set a time yet.
    lastArrival.store(nowTicks());
}

VarkoHandController::~VarkoHandController()
{
    attached.store(false);
}

// The port is borrowed, must not be null and is not deleted here. The callback holds `this`, so
// the controller has to live for as long as the port may still call it.
int VarkoHandController::attachPort(ComPort* p)
{
    port = p;
    port->setReadCallback([this](uint8_t* data, size_t count) { onBytesReceived(data, count); });
    attached.store(true);
    return 1;
}

void VarkoHandController::beginConnection()
{
    // With the id unknown, cutFrames accepts a frame from any device and adopts the id of the
    // first one that passes its checks.
    deviceId = UnknownDeviceId;
    online.store(false);
    enableState = 0;
    deviceType = 0;
    errorCode = 0;
    versionTail = 0;
    shortVersion.clear();
    softwareVersion.clear();
    hardwareVersion.clear();
    serialNumber.clear();
    receiveBuffer.clear();
    // Must be cleared together with the buffer: a length left from a half-received frame would
    // hold back the first shorter replies of the new hand.
    receiveWaitFor = 0;
}

// Returns time in units of 100 ns on each path, so 2 s and 500 ns is 20000005. An injected tick
// source must count in the same unit, since updateOnlineState compares the difference with
// kOfflineAfterTicks.
inline int64_t VarkoHandController::nowTicks() const
{
    if (tickSource)
        return tickSource();
#ifdef CLOCK_REALTIME_COARSE
    // Every reply is stamped, and the stamp only tells a 15 s silence: the
    // clock's last tick (a few ms old at most) costs a fraction of a reading
    // of the clock itself.
    timespec ts {};
    if (clock_gettime(CLOCK_REALTIME_COARSE, &ts) == 0)
        return int64_t(ts.tv_sec) * 10000000 + ts.tv_nsec / 100;
#endif
    using namespace std::chrono;
    return duration_cast<duration<int64_t, std::ratio<1, 10000000>>>(system_clock::now().time_since_epoch()).count();
}

void VarkoHandController::setTickSource(TickSource source)
{
    tickSource = std::move(source);
    // Ticks of two sources need not share a zero point, so the last arrival is stamped again from
    // the new one.
    lastArrival.store(nowTicks());
}

int VarkoHandController::replyStatus(uint8_t cmd) const
{
    // A command beyond the table reads as 0, which makes waitReply give up instead of waiting for
    // a slot that cannot change.
    return cmd < kStatusSlots ? replyStatusTable[cmd].load() : 0;
}

// A release store: a waiter that reads the status sees what the reply
// wrote before it, and the store is a plain write rather than a locked one
// per reply.
inline void VarkoHandController::setStatus(uint8_t cmd, int value)
{
    if (cmd < kStatusSlots)
        replyStatusTable[cmd].store(value, std::memory_order_release);
}

// ---- sending --------------------------------------------------------------

bool VarkoHandController::sendWith(CheckForm form, uint8_t cmd, const uint8_t* payload, size_t n)
{
    // Every sender encodes into the one sendBuffer, so the lock is held until the port's write has
    // returned.
    std::lock_guard<std::mutex> lock(sendMutex);
    // The frame carries the current deviceId, which is UnknownDeviceId until a first reply has
    // been accepted.
    const size_t size = encodeFrame(sendBuffer.data(), sendBuffer.size(), deviceId, cmd, payload, n, form);
    if (size == 0) {
        qWarning() << "[VarkoHandController] payload too long for the send buffer, cmd" << cmd << "bytes" << n;
        return false;
    }
    if (port == nullptr)
        return false;
    return port->write(sendBuffer.data(), size);
}

bool VarkoHandController::sendFrame(uint8_t cmd, const uint8_t* payload, size_t n)
{
    return sendWith(CheckForm::Xmodem, cmd, payload, n);
}

bool VarkoHandController::sendFrameModbus(uint8_t cmd, const uint8_t* payload, size_t n)
{
    return sendWith(CheckForm::Modbus, cmd, payload, n);
}

bool VarkoHandController::sendFrameNoCrc(uint8_t cmd, const uint8_t* payload, size_t n)
{
    return sendWith(CheckForm::NoCrc, cmd, payload, n);
}

// Polls the command's slot: 1 is success, 0 is a refusal and ends the wait at once, and -1 or
// another value keeps waiting until the time is up. The deadline is looked at before each port
// wait, so the call can run over by one such wait.
bool VarkoHandController::waitReply(uint8_t cmd, int timeoutMs)
{
    // The steady clock keeps the timeout right when the system time is changed meanwhile.
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        if (elapsed >= timeoutMs)
            return false;
        if (port != nullptr)
            port->wait(30);
        const int status = replyStatus(cmd);
        if (status == 1)
            return true;
        if (status == 0)
            return false;
    }
}

bool VarkoHandController::setEnable(uint8_t enable)
{
    // The slot is set before the frame goes out. Set afterwards, it could wipe out a reply that
    // had already arrived, and the wait would time out.
    setStatus(CmdSetEnable, -1);
    sendFrame(CmdSetEnable, &enable, 1);
    const bool ok = waitReply(CmdSetEnable, kReplyTimeoutMs);
    // The stored state follows only a confirmed command; a refusal or a timeout leaves the
    // previous one.
    if (ok)
        enableState = enable;
    return ok;
}

bool VarkoHandController::requestEnableState() { return sendFrame(CmdReadEnable, nullptr, 0); }

bool VarkoHandController::save()
{
    setStatus(CmdSave, -1);
    sendFrame(CmdSave, nullptr, 0);
    return waitReply(CmdSave, kReplyTimeoutMs);
}

bool VarkoHandController::setPosition(uint8_t joint, uint16_t position)
{
    if (joint < 1 || joint > kJointCount)
        return false;
    // A position above the limit is lowered to it rather than refused, whereas a joint outside 1
    // to 10 is refused.
    position = std::min(position, kMaxPosition);
    const uint8_t payload[3] = {joint, uint8_t(position & 0xFF), uint8_t(position >> 8)};
    return sendFrame(CmdSetPosition, payload, sizeof payload);
}

// `values` must hold ten entries and is changed in place: the caller gets back the clamped
// positions that were sent, the same ones kept in commandedPositions.
bool VarkoHandController::setAllPositions(uint16_t values[10])
{
    uint8_t payload[20];
    for (size_t i = 0; i < kJointCount; ++i) {
        values[i] = std::min(values[i], kMaxPosition);
        commandedPositions[i] = values[i];
        payload[2 * i] = uint8_t(values[i] & 0xFF);
        payload[2 * i + 1] = uint8_t(values[i] >> 8);
    }
    return sendFrame(CmdSetAllPositions, payload, sizeof payload);
}

// Without waiting, the result says whether the port took the request; with waiting, whether the
// reply came in time. Only the waiting form touches the status slot.
bool VarkoHandController::requestPositions(bool wait)
{
    if (!wait)
        return sendFrame(CmdReadPositions, nullptr, 0);
    setStatus(CmdReadPositions, -1);
    sendFrame(CmdReadPositions, nullptr, 0);
    return waitReply(CmdReadPositions, kReplyTimeoutMs);
}

// These requests return once the port has taken the frame. The values appear later, when
// handleFrame decodes the reply, so reading them right after the call gives the previous ones.
bool VarkoHandController::requestCurrents() { return sendFrame(CmdReadCurrents, nullptr, 0); }
bool VarkoHandController::requestTemperatures() { return sendFrame(CmdReadTemperatures, nullptr, 0); }
bool VarkoHandController::requestErrorCode() { return sendFrame(CmdReadErrorCode, nullptr, 0); }
bool VarkoHandController::requestLoads() { return sendFrame(CmdReadLoads, nullptr, 0); }
bool VarkoHandController::requestTactileGroup1() { return sendFrame(CmdReadTactile1, nullptr, 0); }
bool VarkoHandController::requestTactileGroup2() { return sendFrame(CmdReadTactile2, nullptr, 0); }
bool VarkoHandController::requestTactileGroup3() { return sendFrame(CmdReadTactile3, nullptr, 0); }
bool VarkoHandController::playAction(uint8_t number) { return sendFrame(CmdPlayAction, &number, 1); }

bool VarkoHandController::requestAngles()
{
    setStatus(CmdReadAngles, -1);
    sendFrame(CmdReadAngles, nullptr, 0);
    return waitReply(CmdReadAngles, kReplyTimeoutMs);
}

bool VarkoHandController::readJointParameters(int joint)
{
    // The layout of the reply is chosen by this joint in loadRegisterMap, not by anything in the
    // reply. It has to be stored before the request goes out, and a second request must not
    // overlap the first.
    parameterJoint.store(joint);
    setStatus(CmdReadJointParameters, -1);
    const uint32_t value = uint32_t(joint);
    const uint8_t payload[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    sendFrame(CmdReadJointParameters, payload, sizeof payload);
    return waitReply(CmdReadJointParameters, kReplyTimeoutMs);
}

bool VarkoHandController::readSerialNumber()
{
    setStatus(CmdReadSerialNumber, -1);
    sendFrame(CmdReadSerialNumber, nullptr, 0);
    return waitReply(CmdReadSerialNumber, kReplyTimeoutMs);
}

// Does not wait and returns true whatever the send did; a caller learns of the answer from
// replyStatus, which leaves -1 when takeVersion has run.
bool VarkoHandController::requestVersion()
{
    setStatus(CmdReadVersion, -1);
    sendFrameNoCrc(CmdReadVersion, nullptr, 0);
    return true;
}

bool VarkoHandController::setReportInterval(uint16_t interval)
{
    setStatus(CmdSetReportInterval, -1);
    // Low byte first: an interval of 500, 0x01F4, goes out as 0xF4 0x01.
    const uint8_t payload[2] = {uint8_t(interval & 0xFF), uint8_t(interval >> 8)};
    sendFrame(CmdSetReportInterval, payload, sizeof payload);
    return waitReply(CmdSetReportInterval, kReplyTimeoutMs);
}

bool VarkoHandController::sendCompoundControl(std::vector<uint16_t> values)
{
    values.resize(30, 0); // a short vector sends zeros rather than reading past its end
    uint8_t payload[50];
    for (size_t i = 0; i < 20; ++i) {
        payload[2 * i] = uint8_t(values[i] & 0xFF);
        payload[2 * i + 1] = uint8_t(values[i] >> 8);
    }
    // The last ten values are sent as one byte each after the forty bytes above, making fifty.
    // Only the low byte goes out, so 300 would be sent as 44.
    for (size_t i = 0; i < 10; ++i)
        payload[40 + i] = uint8_t(values[20 + i] & 0xFF);
    return sendFrame(CmdCompoundControl, payload, sizeof payload);
}

bool VarkoHandController::writeSerialNumber(std::vector<uint8_t> bytes)
{
    // Exactly 19 bytes are sent: a shorter vector is refused because the send would read past its
    // end, and bytes beyond the nineteenth are ignored.
    if (bytes.size() < 19) {
        qWarning() << "[VarkoHandController] serial number needs 19 bytes, got" << bytes.size();
        return false;
    }
    return sendFrame(CmdWriteSerialNumber, bytes.data(), 19);
}

bool VarkoHandController::sendOtaPacket(const uint8_t data[65]) { return sendFrame(CmdOtaPacket, data, 65); }
bool VarkoHandController::sendOtaPacketModbus(const uint8_t data[65]) { return sendFrameModbus(CmdOtaPacket, data, 65); }

bool VarkoHandController::sendOtaRequest(const uint8_t* data, int len)
{
    // Set before the send so that a caller polling otaStatus can tell the answer to this request
    // from an earlier one; takeOtaStatus replaces it. A negative length sends nothing but still
    // resets the status.
    otaStatus.store(99);
    if (len >= 0)
        sendFrame(CmdOtaRequest, data, size_t(len));
    return true;
}

bool VarkoHandController::sendOtaRequestModbus(const uint8_t* data, int len)
{
    otaStatus.store(99);
    if (len >= 0)
        sendFrameModbus(CmdOtaRequest, data, size_t(len));
    return true;
}

// Kind 1 asks for the version and ignores `data`; any other kind sends an OTA request and reads
// seven bytes from `data`, which must hold that many. Unlike requestVersion, kind 1 leaves the
// status slot alone.
bool VarkoHandController::sendNoCheckRequest(int kind, const uint8_t* data)
{
    if (kind == 1) {
        sendFrameNoCrc(CmdReadVersion, nullptr, 0);
        return true;
    }
    otaStatus.store(99);
    sendFrameNoCrc(CmdOtaRequest, data, 7);
    return true;
}

// ---- state ---------------------------------------------------------------

void VarkoHandController::updateOnlineState()
{
    // This only ever turns the flag off; the next accepted frame turns it on again in handleFrame.
    // The silence is noticed only when this is called, so it has to be called from time to time.
    if (nowTicks() - lastArrival.load() > kOfflineAfterTicks)
        online.store(false);
}

std::vector<uint16_t> VarkoHandController::positions() const
{
    return std::vector<uint16_t>(jointPositions.begin(), jointPositions.end());
}

std::vector<uint8_t> VarkoHandController::tactileRecord(uint8_t sensor)
{
    // Sensors count from 1 and records from 0, so sensor 1 reads the first record of
    // CmdReadTactile1. The bytes are returned in reverse order of arrival.
    const auto& stored = record(uint8_t(sensor - 1));
    return std::vector<uint8_t>(stored.rbegin(), stored.rend());
}

// ---- receiving -----------------------------------------------------------

void VarkoHandController::receiveMore(const uint8_t* data, size_t count)
{
    // One byte into room the buffer has; anything else takes the longer way.
    if (count != 1 || receiveBuffer.size() == receiveBuffer.capacity()) {
        receiveChunk(data, count);
        return;
    }
    // The test above has left room for this byte, so the buffer is not reallocated here.
    receiveBuffer.push_back(*data);
    // The front is a frame still coming (or less than a header): the search
    // would end where it ended last time until that many bytes are held.
    if (receiveBuffer.size() < receiveWaitFor)
        return;
    cutFrames();
}

void VarkoHandController::receiveChunk(const uint8_t* data, size_t count)
{
    if (count > 0)
        receiveBuffer.insert(receiveBuffer.end(), data, data + count);
    // Counted from the front of the buffer: 7 while no header is held, or the full size of the
    // frame that is still incomplete there.
    if (receiveBuffer.size() < receiveWaitFor)
        return;
    cutFrames();
}

// Apart from the arrivals above: most of them (a byte or a few at a time)
// end before it, without the registers its loop needs saved and restored.
void VarkoHandController::cutFrames()
{
    // Bytes before `pos` are finished with, but are removed only after the loop, so several frames
    // in one arrival cost one move of the remainder.
    size_t pos = 0;
    size_t waitFor = 7;
    while (receiveBuffer.size() - pos >= 7) {
        const uint8_t* f = receiveBuffer.data() + pos;
        if (f[0] != 0xEE || f[1] != 0xAA) {
            ++pos;
            continue;
        }
        // The length counts the command and its payload. Magic, id, the length itself and the
        // check add 7 bytes, so a version reply of length 11 is a frame of 18.
        const uint8_t length = f[4];
        const uint16_t id = u16At(f + 2);
        // A length no frame can carry marks a false start (an EE AA inside
        // other bytes): move one byte on instead of waiting for, and then
        // swallowing, up to 262 bytes that may hold real frames.
        if (length == 0 || length > kMaxReceiveLength) {
            qWarning() << "[VarkoHandController] check frame error";
            ++pos;
            continue;
        }
        if (receiveBuffer.size() - pos < size_t(length) + 7) {
            // The erase below makes this frame's start the front of the buffer, so the size
            // remembered here is the total to wait for.
            waitFor = size_t(length) + 7;
            break;
        }
        if (deviceId != UnknownDeviceId && id != deviceId) {
            qWarning() << "[VarkoHandController] check frame error";
            // Moves on one byte, not a whole frame, since a foreign id may also mean a false start
            // with a real frame inside it.
            ++pos;
            continue;
        }
        // Needs the whole frame, as it reads up to the check bytes, and so comes after the test
        // for completeness.
        if (isFalseStart(f, size_t(length) + 7)) {
            ++pos;
            continue;
        }
        // Adopted only after every check has passed, because a wrong id would make all later
        // frames of the real hand be rejected.
        if (deviceId == UnknownDeviceId)
            deviceId = id;
        // The frame is decoded in place, so `f` must stay valid: nothing may change receiveBuffer
        // until this call returns.
        handleFrame(f, size_t(length) + 7);
        pos += size_t(length) + 7;
    }
    if (pos == receiveBuffer.size())
        receiveBuffer.clear();
    else if (pos > 0)
        receiveBuffer.erase(receiveBuffer.begin(), receiveBuffer.begin() + std::ptrdiff_t(pos));
    receiveWaitFor = waitFor;
}

void VarkoHandController::loadRegisterMap(const uint8_t* payload, size_t count)
{
    // Starts from zeros so that a register the joint's layout lacks does not keep the value of the
    // joint read before.
    registerValues.assign(40, 0);
    const int joint = parameterJoint.load();
    const RegisterEntry* begin = nullptr;
    const RegisterEntry* end = nullptr;
    // A joint outside 1 to 10 matches neither layout; both pointers stay null, the loop does not
    // run and the registers remain 0.
    if (joint == 1 || joint == 2 || joint == 3 || joint == 5 || joint == 6 || joint == 8 || joint == 10) {
        begin = std::begin(kLongLayout);
        end = std::end(kLongLayout);
    } else if (joint == 4 || joint == 7 || joint == 9) {
        begin = std::begin(kShortLayout);
        end = std::end(kShortLayout);
    }
    // Offsets past the payload read as 0, so a short reply fills what it can. For a wide entry,
    // bytes 0xE8 0x03 at offsets 4 and 5 give register 4 the value 1000.
    auto byteAt = [&](size_t offset) -> uint16_t { return offset < count ? payload[offset] : 0; };
    for (const RegisterEntry* e = begin; e != end; ++e) {
        uint16_t value = byteAt(e->offset);
        if (e->wide)
            value = uint16_t(value | (byteAt(size_t(e->offset) + 1) << 8));
        registerValues[e->index] = value;
    }
}

// ---- the replies, family by family ---------------------------------------

// A decoded reply: its command, its length byte (the payload and the command)
// and its payload.
struct VarkoHandController::Reply {
    uint8_t cmd;
    uint8_t length;
    // Points into the receive buffer and holds length - 1 bytes; a taker must copy what it keeps.
    const uint8_t* p;
};

// The one byte is the command's outcome, the status its waiter reads.
inline void VarkoHandController::takeOutcome(const Reply& r)
{
    // The byte goes straight into the slot: 1 lets waitReply succeed and 0 makes it fail at once.
    if (r.length == 2)
        setStatus(r.cmd, r.p[0]);
}

// The one byte is a result kept for the caller; the status says it came.
inline void VarkoHandController::takeResult(const Reply& r)
{
    if (r.length == 2) {
        resultByte = r.p[0];
        setStatus(r.cmd, 1);
    }
}

inline void VarkoHandController::takeEnableState(const Reply& r)
{
    if (r.length == 2) {
        // The hand's own report overrides the state that setEnable noted.
        enableState = r.p[0];
        setStatus(r.cmd, 1);
    }
}

inline void VarkoHandController::takeErrorCode(const Reply& r)
{
    if (r.length == 3) {
        errorCode = u16At(r.p);
        setStatus(r.cmd, 1);
    }
}

// One joint (1 to 10) and its value; another joint number is not taken.
inline void VarkoHandController::takeJointValue(const Reply& r, std::array<uint16_t, 10>& target)
{
    // Command, joint and two value bytes make 4. Joint 3 with 0x2C 0x01 stores 300 in target[2].
    if (r.length != 4)
        return;
    const uint8_t joint = r.p[0];
    if (joint < 1 || joint > kJointCount)
        return;
    target[size_t(joint - 1)] = u16At(r.p + 1);
    setStatus(r.cmd, 1);
}

// A 16-bit value a joint.
inline void VarkoHandController::takeTenValues(const Reply& r, std::array<uint16_t, 10>& target)
{
    // One command byte and ten values of two bytes; another length leaves the old values and the
    // status as they were.
    if (r.length == 21) {
        tenU16(target, r.p);
        setStatus(r.cmd, 1);
    }
}

// A 16-bit value a joint, kept as a float (angles, loads).
inline void VarkoHandController::takeTenReadings(const Reply& r, std::array<float, 10>& target)
{
    if (r.length == 21) {
        for (size_t i = 0; i < 10; ++i)
            target[i] = float(u16At(r.p + 2 * i));
        setStatus(r.cmd, 1);
    }
}

// The answer to a move of every joint: where each is, its speed and its
// current (a byte each, times 255).
inline void VarkoHandController::takeMotion(const Reply& r)
{
    // The 60 payload bytes are read as 20 of positions, 20 of speeds and 10 of currents; the last
    // ten are not kept. The largest current, 255 * 255 = 65025, still fits 16 bits.
    if (r.length == 61) {
        tenU16(jointPositions, r.p);
        tenU16(positionReplySpeeds, r.p + 20);
        for (size_t i = 0; i < 10; ++i)
            currents[i] = uint16_t(r.p[40 + i] * 255);
        setStatus(r.cmd, 1);
    }
}

inline void VarkoHandController::takeExtraValues(const Reply& r)
{
    if (r.length == 41) {
        tenU16(extraValuesA, r.p);
        tenU16(extraValuesB, r.p + 20);
        setStatus(r.cmd, 1);
    }
}

// A payload of exactly `count` bytes, kept as it came.
inline void VarkoHandController::takeBytes(const Reply& r, uint8_t* target, size_t count)
{
    if (r.length == count + 1) {
        std::memcpy(target, r.p, count);
        setStatus(r.cmd, 1);
    }
}

// `count` tactile records of `recordSize` bytes, into the records from
// `first` on; these replies set no status.
inline void VarkoHandController::takeTactileRecords(const Reply& r, uint8_t first, uint8_t count, size_t recordSize)
{
    // Three records of 16 bytes need a length of 49 and two of 25 need 51. A mismatch changes no
    // record, so a set is never half replaced.
    if (r.length != count * recordSize + 1)
        return;
    for (uint8_t k = 0; k < count; ++k)
        std::memcpy(record(uint8_t(first + k)).data(), r.p + recordSize * k, recordSize);
}

// Record 17, of 16 or 25 bytes after a leading byte.
inline void VarkoHandController::takeRecord17(const Reply& r)
{
    if (r.length == 18 || r.length == 27) {
        // The length less the command and the leading byte leaves 16 or 25 bytes. After the
        // shorter form, the record's later bytes keep what they held.
        std::memcpy(record(17).data(), r.p + 1, size_t(r.length) - 2);
        setStatus(r.cmd, 1);
    }
}

inline void VarkoHandController::takeSerialNumber(const Reply& r)
{
    if (r.length == 20) {
        // The hand pads a shorter serial number with NULs; they are not part of it.
        serialNumber.assign(reinterpret_cast<const char*>(r.p), 19);
        // When all 19 bytes are NUL the search returns npos, npos + 1 wraps to 0, and the whole
        // string is erased.
        serialNumber.erase(serialNumber.find_last_not_of('\0') + 1);
        setStatus(r.cmd, 1);
    }
}

inline void VarkoHandController::takeVersion(const Reply& r)
{
    // Ten payload bytes: the type, two for the short version, three each for software and
    // hardware, and one tail byte. The software bytes 2, 1, 7 become "2.1.7".
    if (r.length == 11) {
        deviceType = r.p[0];
        shortVersion = dotted(r.p + 1, 2);
        softwareVersion = dotted(r.p + 3, 3);
        hardwareVersion = dotted(r.p + 6, 3);
        versionTail = r.p[9];
        setStatus(r.cmd, 1);
    }
}

inline void VarkoHandController::takeOtaStatus(const Reply& r)
{
    // Skips the first of five payload bytes and reads the status from the other four. No slot is
    // set, so a caller watches otaStatus instead.
    if (r.length == 6)
        otaStatus.store(int(u32At(r.p + 1)));
}

void VarkoHandController::handleFrame(const uint8_t* frame, size_t size)
{
    // Most replies find the hand online already: the flag is written only
    // when it changes. The arrival is a release store, a plain write.
    if (!online.load(std::memory_order_relaxed))
        online.store(true);
    // Any accepted frame counts as a sign of life, even one whose command or length is not taken
    // below.
    lastArrival.store(nowTicks(), std::memory_order_release);
    if (size < 7)
        return;
    const uint8_t length = frame[4];
    // The takers check only the length byte, so it has to agree with the bytes really present
    // before a payload is read.
    if (size_t(length) + 7 != size)
        return;
    const Reply r {frame[5], length, frame + 6};

    // A reply carries the command it answers, so the same number picks the taker here and the
    // status slot its sender waits on.
    switch (r.cmd) {
    case CmdSetEnable:
    case Cmd3:
    case Cmd4:
    case CmdSave:
    case Cmd14:
    case CmdPlayAction:
    case CmdSetReportInterval:
        takeOutcome(r);
        break;
    case Cmd32:
    case Cmd33:
    case Cmd34:
    case Cmd35:
    case Cmd36:
    case Cmd37:
    case Cmd49:
    case Cmd52:
    case Cmd128:
    case Cmd129:
    case CmdWriteSerialNumber:
        takeResult(r);
        break;
    case CmdReadEnable: takeEnableState(r); break;
    case CmdReadErrorCode: takeErrorCode(r); break;
    case CmdSetPosition:
    case CmdReadPosition:
        takeJointValue(r, jointPositions);
        break;
    case Cmd22:
    case Cmd23:
    case Cmd27:
    case Cmd28:
        takeJointValue(r, secondaryPositions);
        break;
    case CmdSetAllPositions:
    case CmdCompoundControl:
        takeMotion(r);
        break;
    case CmdReadPositions: takeTenValues(r, jointPositions); break;
    case CmdReadCurrents: takeTenValues(r, currents); break;
    case CmdReadSpeeds: takeTenValues(r, speeds); break;
    case Cmd24:
    case Cmd25:
        takeTenValues(r, secondaryPositions);
        break;
    case CmdReadAngles: takeTenReadings(r, angles); break;
    case CmdReadLoads: takeTenReadings(r, loads); break;
    case Cmd48: takeExtraValues(r); break;
    case CmdReadTemperatures: takeBytes(r, temperatures.data(), temperatures.size()); break;
    case Cmd38: takeBytes(r, reply38Bytes.data(), reply38Bytes.size()); break;
    case Cmd39: takeBytes(r, reply39Bytes.data(), reply39Bytes.size()); break;
    case Cmd17: takeRecord17(r); break;
    // The three groups fill neighbouring records: 0 to 2, 3 to 4 and 5 to 6.
    case CmdReadTactile1: takeTactileRecords(r, 0, 3, 16); break;
    case CmdReadTactile2: takeTactileRecords(r, 3, 2, 16); break;
    case CmdReadTactile3: takeTactileRecords(r, 5, 2, 25); break;
    case CmdReadSerialNumber: takeSerialNumber(r); break;
    case CmdReadVersion: takeVersion(r); break;
    case CmdReadJointParameters:
        // Any payload length is taken, as missing bytes read as 0. The status follows the load, so
        // a waiter that sees 1 finds the registers complete.
        loadRegisterMap(r.p, size_t(length) - 1);
        setStatus(r.cmd, 1);
        break;
    case CmdOtaPacket:
    case CmdOtaStatus:
        takeOtaStatus(r);
        break;
    default:
        break;
    }
}

} // namespace varko
