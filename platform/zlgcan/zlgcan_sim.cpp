#include "zlgcan/ZlgSimControl.h"
#include "zlgcan/zlgcan.h"

#include <QMap>

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>

namespace {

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

struct Adapter {
    uint32_t type = 0;
    int index = 0;
    bool started = false;
    bool channelOpen = false;
    QList<Joint> joints;
    std::deque<ZcanFdReceiveRecord> queue;
    uint64_t clockUs = 0;
    int tactilePhase = 0;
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
    QList<uint32_t> otaStatuses;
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

Adapter* openAdapter(State& s, int index)
{
    for (Adapter* a : s.open)
        if (a->index == index)
            return a;
    return nullptr;
}

void put16(QByteArray& b, int v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

void enqueue(State& s, Adapter& a, uint32_t idWord, const QByteArray& data)
{
    if (s.dropReplies > 0) {
        --s.dropReplies;
        return;
    }
    ZcanFdReceiveRecord r;
    r.frame.id = idWord;
    r.frame.len = uint8_t(std::min<qsizetype>(data.size(), 64));
    r.frame.flags = ZCAN_FLAG_BRS;
    std::memcpy(r.frame.data, data.constData(), r.frame.len);
    r.timestamp = a.clockUs += 100;
    a.queue.push_back(r);
}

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
    for (Joint& j : a.joints) {
        const int d = std::clamp(j.target - j.position, -2000, 2000);
        j.position += d;
        j.current = 80 + std::abs(d) / 10;
    }
}

void answer(State& s, Adapter& a, const ZcanFdFrame& f)
{
    if (!(f.id & ZCAN_ID_EXTENDED))
        return;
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
            const int v = 200 - 40 * (dx * dx + dy * dy) + (a.tactilePhase * 7 + child * 13) % 50;
            r.append(char(std::clamp(v, 0, 255)));
        }
        enqueue(s, a, replyId, r);
        return;
    }
    case 241: {
        const uint32_t status = s.otaStatuses.isEmpty() ? 0 : s.otaStatuses.takeFirst();
        QByteArray r;
        for (int i = 0; i < 4; ++i)
            r.append(char((status >> (8 * i)) & 0xFF));
        const uint32_t otaId = ZCAN_ID_EXTENDED | (uint32_t(child) << 24) | (242u << 16) | 0x0101;
        enqueue(s, a, otaId, r);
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
        const bool settable = cmd != 32 && cmd != 33 && cmd != 34;
        if (settable && child == 0 && payload.size() >= 2 * n) {
            for (int i = 0; i < n; ++i)
                *target(a.joints[i]) = u16(2 * i);
        } else if (settable && child >= 1 && child <= n) {
            *target(a.joints[child - 1]) = u16(0);
        }
        move(a);
    }
    QByteArray r;
    if (child == 0 || child > n) {
        for (Joint& j : a.joints)
            put16(r, *field(j, cmd));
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
    a->joints.resize(s.jointCounts.value(int(deviceIndex), 12));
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
    for (Adapter* a : s.open)
        if (&a->channelOpen == channel) {
            a->started = true;
            return 1;
        }
    return 0;
}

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
    return type == ZCAN_TYPE_CANFD ? uint32_t(a->queue.size()) : 0;
}

uint32_t ZCAN_ReceiveFD(ZCAN_DEVICE_HANDLE device, ZcanFdReceiveRecord* records, uint32_t count, int)
{
    State& s = st();
    std::lock_guard lock(s.mutex);
    auto* a = static_cast<Adapter*>(device);
    log(s, QStringLiteral("ZCAN_ReceiveFD(count=%1)").arg(count));
    uint32_t got = 0;
    while (got < count && !a->queue.empty()) {
        records[got++] = a->queue.front();
        a->queue.pop_front();
    }
    return got;
}

namespace zlgsim {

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
    s.otaStatuses.clear();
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

void scriptOtaStatuses(const QList<uint32_t>& statuses)
{
    State& s = st();
    std::lock_guard lock(s.mutex);
    s.otaStatuses = statuses;
}

void injectFrame(int deviceIndex, uint32_t idWord, const QByteArray& data)
{
    State& s = st();
    std::lock_guard lock(s.mutex);
    if (Adapter* a = openAdapter(s, deviceIndex)) {
        const int drop = s.dropReplies;
        s.dropReplies = 0;
        enqueue(s, *a, idWord, data);
        s.dropReplies = drop;
    }
}

int waitingFrames(int deviceIndex)
{
    State& s = st();
    std::lock_guard lock(s.mutex);
    Adapter* a = openAdapter(s, deviceIndex);
    return a ? int(a->queue.size()) : 0;
}

} // namespace zlgsim
