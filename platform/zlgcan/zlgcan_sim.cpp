/*
 * Implements the adapter calls in memory, with a simulated hand behind each open adapter.
 * ZCAN_TransmitFD gives each frame to answer, which updates the joints and passes its reply to
 * enqueue, where armed faults can drop, falsify or delay it. Replies wait in the adapter's queue,
 * or in its late list until release moves them over when the receive side is polled. One State
 * holds journal, faults, clock and open adapters under a single mutex: public calls that touch it
 * take the lock, and helpers given a State expect it held. Transmitting needs ZCAN_OpenDevice,
 * ZCAN_InitCAN and ZCAN_StartCAN first.
 */
#include "zlgcan/ZlgSimControl.h"
#include "zlgcan/zlgcan.h"

#include <QMap>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>

namespace {

// A write to command 19 changes target while reads return position, so a move shows up gradually.
// Both start at 0, which leaves a new hand at rest.
struct Joint {
    int currentThreshold = 1500;
    int temperatureThreshold = 70;
    int controlMode = 1;
    int torque = 300;
    int speed = 32768;
    int position = 0;
    int target = 0;
    int error = 0;
    int temperature = 35;
    int current = 0;
};

// A firmware image as the hand collects it.
struct OtaState {
    bool requested = false;
    int packetsAnnounced = 0;
    int packetsReceived = 0;
    // -1 means that no packet is being collected; slices that arrive then are ignored. The index
    // itself is not compared with an expected one.
    int packetIndex = -1;
    uint16_t packetCrc = 0;
    QByteArray packet;
};

struct Late {
    // An absolute time on the clock in use when the answer was made, so choose the clock before
    // answers are delayed.
    qint64 dueMs = 0;
    ZcanFdReceiveRecord record;
};

// Its address is the device handle, and the address of channelOpen the channel handle, so the
// object must not move while open. ZCAN_OpenDevice allocates it and ZCAN_CloseDevice deletes it.
struct Adapter {
    uint32_t type = 0;
    int index = 0;
    bool started = false;
    bool channelOpen = false;
    QList<Joint> joints;
    std::deque<ZcanFdReceiveRecord> queue;
    std::deque<Late> late; // answers not yet on the bus
    int tactilePhase = 0;
    OtaState ota;
};

struct State {
    std::mutex mutex;
    QStringList journal;
    QMap<int, int> jointCounts;
    QList<Adapter*> open;
    int failOpen = 0;
    QString failSetup;
    int failTransmit = 0;
    int dropReplies = 0;
    int dropToCmd = -1;
    int dropToChild = -1;
    int dropToCount = 0;
    int lateCount = 0;
    int lateMs = 0;
    int badLengthCount = 0;
    int badLength = 0;
    bool manualClock = false;
    qint64 manualMs = 0;
    QList<uint32_t> otaStatuses;
    QMap<int, QList<uint32_t>> otaStepStatuses; // by the childId of the step answered
};

State& st()
{
    static State s;
    return s;
}

void log(State& s, const QString& line)
{
    s.journal.append(line);
    if (s.journal.size() > 20000)
        s.journal.removeFirst();
}

qint64 nowMs(const State& s)
{
    if (s.manualClock)
        return s.manualMs;
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Late answers whose time has come join the receive queue, in the order they were due.
void release(State& s, Adapter& a)
{
    const qint64 now = nowMs(s);
    // The delay can change between answers: one delayed by 200 ms may be followed by one due after
    // 50 ms. The stable sort keeps answers due at the same time in the order they were made.
    std::stable_sort(a.late.begin(), a.late.end(), [](const Late& x, const Late& y) { return x.dueMs < y.dueMs; });
    while (!a.late.empty() && a.late.front().dueMs <= now) {
        a.queue.push_back(a.late.front().record);
        a.late.pop_front();
    }
}

Adapter* openAdapter(State& s, int index)
{
    for (Adapter* a : s.open)
        if (a->index == index)
            return a;
    return nullptr;
}

// Low byte first: 300 becomes 0x2C 0x01. Bits above the 16th are lost.
void put16(QByteArray& b, int v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

// Faults apply in a fixed order: general drop, targeted drop, false length, delay. A dropped
// answer returns early and so uses up none of the later counts.
void enqueue(State& s, Adapter& a, uint32_t idWord, const QByteArray& data)
{
    if (s.dropReplies > 0) {
        --s.dropReplies;
        return;
    }
    if (s.dropToCount > 0 && (idWord & ZCAN_ID_EXTENDED) && int((idWord >> 16) & 0xFF) == s.dropToCmd
        && int((idWord >> 24) & 0x1F) == s.dropToChild) {
        --s.dropToCount;
        return;
    }
    ZcanFdReceiveRecord r;
    r.frame.id = idWord;
    r.frame.len = uint8_t(std::min<qsizetype>(data.size(), 64));
    r.frame.flags = (idWord & ZCAN_ID_EXTENDED) ? ZCAN_FLAG_BRS : 0;
    // Copied while len is still the true size of at most 64; after the false length is set, up to
    // 255 bytes would overrun data.
    std::memcpy(r.frame.data, data.constData(), r.frame.len);
    if (s.badLengthCount > 0) {
        --s.badLengthCount;
        r.frame.len = uint8_t(s.badLength); // the bytes stay; only the length field lies
    }
    const qint64 now = nowMs(s);
    // Microseconds, taken when the answer is made, so a delayed answer keeps its earlier time.
    r.timestamp = uint64_t(now) * 1000;
    if (s.lateCount > 0) {
        --s.lateCount;
        a.late.push_back(Late { now + s.lateMs, r });
        return;
    }
    a.queue.push_back(r);
}

uint16_t crc16Modbus(const QByteArray& b)
{
    uint16_t crc = 0xFFFF;
    for (char c : b) {
        crc ^= uint8_t(c);
        for (int i = 0; i < 8; ++i)
            crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
    }
    return crc;
}

QByteArray u32(uint32_t v)
{
    QByteArray r;
    for (int i = 0; i < 4; ++i)
        r.append(char((v >> (8 * i)) & 0xFF));
    return r;
}

// The next scripted status for a firmware step, else the computed one.
uint32_t scripted(State& s, int step, uint32_t computed)
{
    // Statuses for this step come before the general ones, and each is used once.
    QList<uint32_t>& forStep = s.otaStepStatuses[step];
    if (!forStep.isEmpty())
        return forStep.takeFirst();
    if (!s.otaStatuses.isEmpty())
        return s.otaStatuses.takeFirst();
    return computed;
}

// One table for reading and writing. A null result is how answer recognises a command without a
// per-joint value.
int* field(Joint& j, uint8_t cmd)
{
    switch (cmd) {
    case 3: return &j.currentThreshold;
    case 4: return &j.temperatureThreshold;
    case 16: return &j.controlMode;
    case 17: return &j.torque;
    case 18: return &j.speed;
    case 19: return &j.position;
    case 32: return &j.error;
    case 33: return &j.temperature;
    case 34: return &j.current;
    default: return nullptr;
    }
}

// Joints move a step toward their targets at every request; currents follow.
void move(Adapter& a)
{
    // Motion counts requests, not time. From rest at 0, a write of 5000 through command 19 is
    // answered with 2000 and leaves the current at 280; the next request finds 4000, then 5000.
    for (Joint& j : a.joints) {
        const int d = std::clamp(j.target - j.position, -2000, 2000);
        j.position += d;
        j.current = 80 + std::abs(d) / 10;
    }
}

// The older serial hand command set in standard frames: data byte 0 is the
// command, the answer carries the same command byte first and goes out under
// the request's identifier.
void answerStandard(State& s, Adapter& a, const ZcanFdFrame& f)
{
    if (f.len < 1)
        return;
    const uint32_t id = f.id & 0x7FF;
    const uint8_t cmd = f.data[0];
    const QByteArray p(reinterpret_cast<const char*>(f.data + 1), f.len - 1);
    const int n = int(a.joints.size());
    auto u16 = [&](int at) { return uint8_t(p.at(at)) | (uint8_t(p.at(at + 1)) << 8); };
    // Moves before the command is read, so a target set by 6 or 8 shows its first step at the next
    // request.
    move(a);
    QByteArray r(1, char(cmd));
    switch (cmd) {
    case 1: // enable: acknowledged
        break;
    case 6: // one position: joint, u16
        if (p.size() >= 3 && uint8_t(p.at(0)) >= 1 && uint8_t(p.at(0)) <= n)
            a.joints[uint8_t(p.at(0)) - 1].target = u16(1);
        break;
    case 8: // all positions
        // Stops at the end of the payload: 5 bytes set joints 1 and 2 and leave the rest.
        for (int i = 0; i < n && 2 * i + 1 < p.size(); ++i)
            a.joints[i].target = u16(2 * i);
        break;
    case 7: { // one position
        const int j = p.isEmpty() ? 0 : uint8_t(p.at(0));
        if (j < 1 || j > n)
            return;
        r.append(char(j));
        put16(r, a.joints[j - 1].position);
        break;
    }
    case 9:
    case 10:
    case 11:
        for (Joint& j : a.joints)
            put16(r, cmd == 9 ? j.position : cmd == 10 ? j.current : j.speed);
        break;
    case 12: // one signed byte per joint
        for (Joint& j : a.joints)
            r.append(char(std::clamp(j.temperature, -128, 127)));
        break;
    case 13: {
        int code = 0;
        for (Joint& j : a.joints)
            code |= j.error;
        put16(r, code);
        break;
    }
    case 194: // serial number, 19 bytes
        r += QByteArray("KBF2612000").append(char('0' + a.index % 10)).leftJustified(19, '\0');
        break;
    case 205: // model, 2 spare, hardware a.b.c, software a.b.c, supply volts, joints
        // The explicit size is needed because the literal holds zero bytes, where a plain C string
        // would end. With the joint count this makes 11 bytes.
        r += QByteArray("\x0C\x00\x00\x01\x02\x03\x02\x07\x01\x0C", 10);
        r.append(char(n));
        break;
    default:
        return; // not part of the older set the hand speaks
    }
    enqueue(s, a, id, r);
}

// Decodes the identifier (command in bits 16 to 23, child in 24 to 28, write flag in bit 7), lets
// the joints move, then serves the special commands in the switch and the per-joint values below
// it. The reply repeats command and child, except that firmware steps are answered as 242.
void answer(State& s, Adapter& a, const ZcanFdFrame& f)
{
    if (!(f.id & ZCAN_ID_EXTENDED)) {
        answerStandard(s, a, f);
        return;
    }
    const uint32_t id = f.id & ZCAN_ID_MASK;
    const uint8_t cmd = (id >> 16) & 0xFF;
    const uint8_t child = (id >> 24) & 0x1F;
    const bool write = id & 0x80;
    const uint32_t replyId = ZCAN_ID_EXTENDED | (uint32_t(child) << 24) | (uint32_t(cmd) << 16) | 0x0101;
    const int n = int(a.joints.size());
    const QByteArray payload(reinterpret_cast<const char*>(f.data), f.len);
    auto u16 = [&](int at) { return uint8_t(payload.at(at)) | (uint8_t(payload.at(at + 1)) << 8); };
    move(a);

    switch (cmd) {
    case 1: {
        QByteArray r = QByteArray("KB-CANFD-HAND-").leftJustified(16, ' ');
        r += QByteArray("KBF2612000").append(char('0' + a.index % 10)).leftJustified(14, '0');
        r += QByteArray("\x01\x02\x03\x00\x02\x07\x01\x00", 8);
        put16(r, 12600);
        r.append(char(n));
        enqueue(s, a, replyId, r);
        return;
    }
    case 2:
        enqueue(s, a, replyId, QByteArray("\x01\x02\x00\x05", 4).append(char(n)));
        return;
    case 5: {
        QByteArray r;
        ++a.tactilePhase;
        for (int i = 0; i < 25; ++i) {
            const int dx = i % 5 - 2, dy = i / 5 - 2;
            // Highest in the middle of the 5 x 5 grid, falling with the squared distance. On the
            // first read child 1 adds (7 + 13) % 50 = 20, so the centre is 220 and a corner 200 -
            // 320 + 20 = -100, clamped to 0.
            const int v = 200 - 40 * (dx * dx + dy * dy) + (a.tactilePhase * 7 + child * 13) % 50;
            r.append(char(std::clamp(v, 0, 255)));
        }
        enqueue(s, a, replyId, r);
        return;
    }
    case 240: { // one 64-byte slice of the announced packet
        OtaState& o = a.ota;
        if (o.packetIndex < 0)
            return;
        o.packet += payload;
        if (o.packet.size() < 2048)
            return;
        // The whole packet is in: the hand answers the packet step with its check.
        uint32_t status = scripted(s, 2, crc16Modbus(o.packet.left(2048)) == o.packetCrc ? 0 : 1);
        // The final status counts, scripted or computed: a scripted 0 accepts a packet whose CRC
        // is wrong.
        if ((status & 0xFF) == 0) // the page judges the low byte only
            ++o.packetsReceived;
        o.packetIndex = -1;
        o.packet.clear();
        enqueue(s, a, ZCAN_ID_EXTENDED | (2u << 24) | (242u << 16) | 0x0101, u32(status));
        return;
    }
    case 241: {
        OtaState& o = a.ota;
        uint32_t status = 0;
        if (child == 1) {
            // A new request throws away any transfer under way, even when it is too short and gets
            // status 3.
            o = OtaState {};
            o.requested = payload.size() >= 6;
            o.packetsAnnounced = o.requested ? u16(4) : 0;
            status = o.requested ? 0 : 3;
        } else if (child == 2) {
            if (payload.size() < 4)
                return;
            o.packetIndex = u16(0);
            o.packetCrc = uint16_t(u16(2));
            // Clears a half-collected packet too, so sending the header again restarts that
            // packet.
            o.packet.clear();
            return; // answered once the packet's 32 slices are in
        } else if (child == 3) {
            status = !o.requested ? 1 : o.packetsReceived < o.packetsAnnounced ? 2 : 0;
        }
        status = scripted(s, child, status);
        const uint32_t otaId = ZCAN_ID_EXTENDED | (uint32_t(child) << 24) | (242u << 16) | 0x0101;
        enqueue(s, a, otaId, u32(status));
        return;
    }
    default:
        break;
    }
    if (!field(a.joints[0], cmd))
        return; // firmware packets and unknown commands get no answer
    if (write && payload.size() >= 2) {
        // A written position is the joint's target; it moves there step by step.
        auto target = [cmd](Joint& j) { return cmd == 19 ? &j.target : field(j, cmd); };
        // Error, temperature and current are the hand's own readings; a write to them is answered
        // with the present value.
        const bool settable = cmd != 32 && cmd != 33 && cmd != 34;
        // A write to child 0 must bring a value for every joint, 24 bytes for 12 joints; a shorter
        // one sets nothing.
        if (settable && child == 0 && payload.size() >= 2 * n) {
            for (int i = 0; i < n; ++i)
                *target(a.joints[i]) = u16(2 * i);
        } else if (settable && child >= 1 && child <= n) {
            *target(a.joints[child - 1]) = u16(0);
        }
        // A second step, so the reply to a position write already shows the start of the move.
        move(a);
    }
    QByteArray r;
    if (child == 0 || child > n) {
        for (Joint& j : a.joints)
            put16(r, *field(j, cmd));
        // Modes take one byte each; with 4 joints the reply is 4 modes and 4 zeros, the same 8
        // bytes as for the other values.
        if (cmd == 16) {
            r.clear();
            for (Joint& j : a.joints)
                r.append(char(j.controlMode));
            r.append(QByteArray(n, 0));
        }
    } else if (cmd == 16) {
        r.append(char(a.joints[child - 1].controlMode));
        r.append(char(0));
    } else {
        put16(r, *field(a.joints[child - 1], cmd));
    }
    enqueue(s, a, replyId, r);
}

} // namespace

ZCAN_DEVICE_HANDLE ZCAN_OpenDevice(uint32_t deviceType, uint32_t deviceIndex, uint32_t)
{
    State& s = st();
    std::lock_guard lock(s.mutex);
    log(s, QStringLiteral("ZCAN_OpenDevice(type=%1,index=%2)").arg(deviceType).arg(deviceIndex));
    if (s.failOpen > 0) {
        --s.failOpen;
        return nullptr;
    }
    if (deviceType < ZCAN_USBCANFD_200U || deviceType > ZCAN_USBCANFD_MINI || openAdapter(s, int(deviceIndex)))
        return nullptr;
    auto* a = new Adapter;
    a->type = deviceType;
    a->index = int(deviceIndex);
    // The count is fixed here; setJointCount works only from the next open on.
    a->joints.resize(s.jointCounts.value(int(deviceIndex), zlgsim::defaultJointCount(int(deviceIndex))));
    s.open.append(a);
    return a;
}

uint32_t ZCAN_CloseDevice(ZCAN_DEVICE_HANDLE device)
{
    State& s = st();
    std::lock_guard lock(s.mutex);
    log(s, QStringLiteral("ZCAN_CloseDevice()"));
    auto* a = static_cast<Adapter*>(device);
    (void)a->index; // a stale handle is a use after free, as on hardware
    // Leaves the list before the delete, so no search through s.open meets a freed adapter. Queued
    // and late answers go with it.
    s.open.removeOne(a);
    delete a;
    return 1;
}

uint32_t ZCAN_SetValue(ZCAN_DEVICE_HANDLE device, const char* path, const char* value)
{
    State& s = st();
    std::lock_guard lock(s.mutex);
    auto* a = static_cast<Adapter*>(device);
    (void)a->index;
    log(s, QStringLiteral("ZCAN_SetValue(%1=%2)").arg(QString::fromLatin1(path), QString::fromLatin1(value)));
    // Fires once and is then disarmed; a step that does not match leaves it armed.
    if (s.failSetup == QLatin1String(path)) {
        s.failSetup.clear();
        return 0;
    }
    return 1;
}

ZCAN_CHANNEL_HANDLE ZCAN_InitCAN(ZCAN_DEVICE_HANDLE device, uint32_t channel, const ZcanChannelConfig* config)
{
    State& s = st();
    std::lock_guard lock(s.mutex);
    auto* a = static_cast<Adapter*>(device);
    log(s, QStringLiteral("ZCAN_InitCAN(channel=%1,type=%2)").arg(channel).arg(config ? config->canType : 99));
    if (s.failSetup == QLatin1String("InitCAN")) {
        s.failSetup.clear();
        return nullptr;
    }
    if (channel != 0 || !config)
        return nullptr;
    a->channelOpen = true;
    return &a->channelOpen;
}

uint32_t ZCAN_StartCAN(ZCAN_CHANNEL_HANDLE channel)
{
    State& s = st();
    std::lock_guard lock(s.mutex);
    log(s, QStringLiteral("ZCAN_StartCAN()"));
    if (s.failSetup == QLatin1String("StartCAN")) {
        s.failSetup.clear();
        return 0;
    }
    // The handle is compared and not dereferenced, so a null one simply matches nothing.
    for (Adapter* a : s.open)
        if (&a->channelOpen == channel) {
            a->started = true;
            return 1;
        }
    return 0;
}

// Stops at the first record that fails and returns how many went before it: an overlong record in
// third place of five gives 2, and the last two are not journalled. Replies are made during the
// call, so unless delayed they can be read as soon as it returns.
uint32_t ZCAN_TransmitFD(ZCAN_DEVICE_HANDLE device, const ZcanFdTransmitRecord* records, uint32_t count)
{
    State& s = st();
    std::lock_guard lock(s.mutex);
    auto* a = static_cast<Adapter*>(device);
    uint32_t sent = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const QByteArray bytes(reinterpret_cast<const char*>(&records[i]), sizeof(ZcanFdTransmitRecord));
        log(s, QStringLiteral("ZCAN_TransmitFD(%1)").arg(QString::fromLatin1(bytes.toHex())));
        if (s.failTransmit > 0) {
            --s.failTransmit;
            break;
        }
        // The length bound matters to answer, which reads len bytes from the 64-byte data array.
        if (!a->started || records[i].frame.len > 64)
            break;
        answer(s, *a, records[i].frame);
        ++sent;
    }
    return sent;
}

uint32_t ZCAN_GetReceiveNum(ZCAN_DEVICE_HANDLE device, uint8_t type)
{
    State& s = st();
    std::lock_guard lock(s.mutex);
    auto* a = static_cast<Adapter*>(device);
    release(s, *a);
    return type == ZCAN_TYPE_CANFD ? uint32_t(a->queue.size()) : 0;
}

// Does not wait for frames: the wait argument is unused and an empty queue gives 0 at once.
uint32_t ZCAN_ReceiveFD(ZCAN_DEVICE_HANDLE device, ZcanFdReceiveRecord* records, uint32_t count, int)
{
    State& s = st();
    std::lock_guard lock(s.mutex);
    auto* a = static_cast<Adapter*>(device);
    log(s, QStringLiteral("ZCAN_ReceiveFD(count=%1)").arg(count));
    release(s, *a);
    uint32_t got = 0;
    while (got < count && !a->queue.empty()) {
        records[got++] = a->queue.front();
        a->queue.pop_front();
    }
    return got;
}

namespace zlgsim {

// Takes no lock: ZCAN_OpenDevice calls it with the mutex held, and locking that again would
// deadlock.
int defaultJointCount(int deviceIndex)
{
    switch (deviceIndex) {
    case 1: return 10;
    case 2: return 4;
    case 3: return 20;
    case 4: return 1;
    default: return 12;
    }
}

void reset()
{
    State& s = st();
    std::lock_guard lock(s.mutex);
    s.journal.clear();
    s.jointCounts.clear();
    s.failOpen = 0;
    s.failSetup.clear();
    s.failTransmit = 0;
    s.dropReplies = 0;
    s.dropToCount = 0;
    s.lateCount = 0;
    s.lateMs = 0;
    s.badLengthCount = 0;
    s.badLength = 0;
    s.manualClock = false;
    s.manualMs = 0;
    s.otaStatuses.clear();
    s.otaStepStatuses.clear();
}

QStringList journal()
{
    State& s = st();
    std::lock_guard lock(s.mutex);
    return s.journal;
}

void clearJournal()
{
    State& s = st();
    std::lock_guard lock(s.mutex);
    s.journal.clear();
}

void setJointCount(int deviceIndex, int joints)
{
    State& s = st();
    std::lock_guard lock(s.mutex);
    // At least 1, because answer uses the first joint; up to 31, the highest child number five
    // bits can hold.
    s.jointCounts[deviceIndex] = std::clamp(joints, 1, 31);
}

void failOpen(int count)
{
    State& s = st();
    std::lock_guard lock(s.mutex);
    s.failOpen = count;
}

void failSetup(const QString& step)
{
    State& s = st();
    std::lock_guard lock(s.mutex);
    s.failSetup = step;
}

void failTransmit(int count)
{
    State& s = st();
    std::lock_guard lock(s.mutex);
    s.failTransmit = count;
}

void dropReplies(int count)
{
    State& s = st();
    std::lock_guard lock(s.mutex);
    s.dropReplies = count;
}

void dropRepliesTo(int cmd, int childId, int count)
{
    State& s = st();
    std::lock_guard lock(s.mutex);
    s.dropToCmd = cmd;
    s.dropToChild = childId;
    s.dropToCount = count;
}

void scriptOtaStatuses(const QList<uint32_t>& statuses)
{
    State& s = st();
    std::lock_guard lock(s.mutex);
    s.otaStatuses = statuses;
}

void scriptOtaStatuses(int step, const QList<uint32_t>& statuses)
{
    State& s = st();
    std::lock_guard lock(s.mutex);
    s.otaStepStatuses[step] = statuses;
}

void delayReplies(int count, int ms)
{
    State& s = st();
    std::lock_guard lock(s.mutex);
    s.lateCount = count;
    s.lateMs = ms;
}

void badLength(int count, int length)
{
    State& s = st();
    std::lock_guard lock(s.mutex);
    s.badLengthCount = count;
    s.badLength = std::clamp(length, 0, 255);
}

void useManualClock(bool manual)
{
    State& s = st();
    std::lock_guard lock(s.mutex);
    // Only the switch from the steady clock starts at 0; calling it again while manual keeps the
    // time reached.
    if (manual && !s.manualClock)
        s.manualMs = 0;
    s.manualClock = manual;
}

void advanceClock(int ms)
{
    State& s = st();
    std::lock_guard lock(s.mutex);
    // Negative steps are ignored, so this call cannot move the time backwards.
    s.manualMs += std::max(0, ms);
}

void injectFrame(int deviceIndex, uint32_t idWord, const QByteArray& data)
{
    State& s = st();
    std::lock_guard lock(s.mutex);
    if (Adapter* a = openAdapter(s, deviceIndex)) {
        // Injected frames are on the bus at once, whatever faults are armed.
        const int drop = s.dropReplies, late = s.lateCount, bad = s.badLengthCount;
        // enqueue would otherwise spend these counts on the injected frame; they are put back for
        // the hand's next answers.
        s.dropReplies = s.lateCount = s.badLengthCount = 0;
        enqueue(s, *a, idWord, data);
        s.dropReplies = drop;
        s.lateCount = late;
        s.badLengthCount = bad;
    }
}

// Counts `frames` of an open adapter after its due late frames came in; 0
// when the adapter is not open.
template <typename Frames>
int countFrames(int deviceIndex, Frames frames)
{
    State& s = st();
    std::lock_guard lock(s.mutex);
    Adapter* a = openAdapter(s, deviceIndex);
    if (!a)
        return 0;
    release(s, *a);
    return int(frames(*a).size());
}

int waitingFrames(int deviceIndex)
{
    return countFrames(deviceIndex, [](const Adapter& a) -> const auto& { return a.queue; });
}

int lateFrames(int deviceIndex)
{
    return countFrames(deviceIndex, [](const Adapter& a) -> const auto& { return a.late; });
}

} // namespace zlgsim
