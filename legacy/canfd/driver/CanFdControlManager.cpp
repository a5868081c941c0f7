/*
 * Drives a CAN FD adapter through the zlgcan library: requests are packed into extended frames and
 * sent, and replies are decoded into per-joint lists, reply flags and signals. The adapter has to
 * be opened before its channel is set up, and a failed setup closes it again. Each accepted frame
 * releases one semaphore permit, which wakes a receive thread to poll for answers, read one batch
 * and decode it. One mutex covers the device handles, a second the per-joint lists and a third the
 * tactile records. Signals carrying list values are emitted after the list lock is released, from
 * whichever thread decodes.
 */
#include "legacy/canfd/driver/CanFdControlManager.h"

#include "zlgcan/zlgcan.h"

#include <QDateTime>
#include <QDebug>

#include <algorithm>
#include <cstring>

namespace {

constexpr int kMaxPayload = 64;
// Size of the stack buffer one receive batch is read into, and so also the most records
// handleRecords looks at.
constexpr int kBatch = 50;
// Applies per frame id, not to all failure reports together.
constexpr qint64 kReportIntervalMs = 5000;
constexpr int kTactileReadings = 25;

// Low byte first: bytes E8 03 give 0x03E8 = 1000. The casts keep a byte of 0x80 or more from being
// sign-extended. The caller must have checked that at + 1 is inside the array.
int u16At(const QByteArray& b, int at)
{
    return uint8_t(b.at(at)) | (uint8_t(b.at(at + 1)) << 8);
}

// Needs three bytes from `at` on, which the caller checks; bytes 1, 2, 10 become "1.2.10".
QString dotted(const QByteArray& b, int at)
{
    return QStringLiteral("%1.%2.%3").arg(uint8_t(b.at(at))).arg(uint8_t(b.at(at + 1))).arg(uint8_t(b.at(at + 2)));
}

// A copy that shares no data with the driver's own list. The receive thread
// writes a list in place once it holds the only reference to it, and Qt tells
// that from a relaxed load of the count: a shared copy that another thread
// had read and dropped just before would not be ordered before those writes.
QList<int> unshared(const QList<int>& list)
{
    // The iterator constructor allocates new storage, where a plain copy would only raise the
    // reference count.
    return QList<int>(list.cbegin(), list.cend());
}

// Element i of the list becomes pair i, for i below both counts.
void fillPairs(QList<int>& list, const QByteArray& payload)
{
    // The division drops an odd last byte: 7 bytes hold 3 pairs. Entries past the last pair keep
    // their old values.
    const int pairs = int(payload.size() / 2);
    for (int i = 0; i < pairs && i < list.size(); ++i)
        list[i] = u16At(payload, 2 * i);
}

} // namespace

CanFdControlManager::CanFdControlManager(int model, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_jointCount(jointCountForModel(model))
{
    // Queued calls and signals carry a CanFdFrame by value, which needs the type known to Qt's
    // meta-object system.
    registerCanFdFrameType();
    for (auto& r : replyState)
        r.store(0);
    // The lists start with 12 entries whatever the model is. With 20 joints, entries 13 to 20
    // appear only once a report of all joints resizes the list; until then a single value for
    // joint 13 finds no place and is dropped.
    for (QList<int>* l : { &currentThresholds, &temperatureThresholds, &controlModes, &torques, &speeds, &m_positions,
             &errorCodes, &temperatures, &currents })
        *l = QList<int>(12, 0);
    qDebug() << "CanFD mode:" << m_model << "joints:" << m_jointCount;
    // The signal is emitted in the new thread while this object belongs to the thread that created
    // it. An automatic connection would queue the loop to the creator's thread and block that one
    // instead.
    connect(&receiveThread, &QThread::started, this, [this] { receiveLoop(); }, Qt::DirectConnection);
    // Started last, since the loop uses the mutexes, the handles and the lists from its first pass
    // on.
    receiveThread.start(QThread::InheritPriority);
}

CanFdControlManager::~CanFdControlManager()
{
    // The flag is set before the permit is released: the loop wakes from its acquire, looks at the
    // flag again and returns. In the other order it could take the permit, miss the flag and sleep
    // once more, and wait() would not return.
    receiveStop.store(true);
    receiveSemaphore.release();
    // Once receiveLoop returns, the thread goes on to QThread's own event loop; quit ends that
    // too, so that wait can finish.
    receiveThread.quit();
    receiveThread.wait();
    // Closed after the thread has ended, so no receive call is left that could want the handle.
    closeDevice();
}

// Besides sizing the hand, the count decides which reports are taken as covering all joints: 10
// joints mean a payload of exactly 20 bytes. A model code not listed counts as 12 joints.
int CanFdControlManager::jointCountForModel(int model)
{
    switch (model) {
    case 1: return 10;
    case 4: return 4;
    case 5:
    case 6: return 1;
    case 20: return 20;
    default: return 12;
    }
}

bool CanFdControlManager::fillTransmitRecord(uint32_t id, const QByteArray& payload, ZcanFdTransmitRecord& record)
{
    // Checked before the first write, which is what leaves the record untouched on refusal, and
    // what keeps the copy below inside the data field.
    if (payload.size() > kMaxPayload)
        return false;
    record.frame.id = id | ZCAN_ID_EXTENDED;
    record.frame.len = uint8_t(payload.size());
    // Asks for the bit rate switch, so the data part of the frame goes out at the faster rate set
    // in initChannel.
    record.frame.flags = ZCAN_FLAG_BRS;
    record.frame.reserved0 = record.frame.reserved1 = 0;
    // The whole data field is cleared by stores of a known size, made in
    // place, and the payload copied over it: one call of the library's
    // copy instead of that and a clear of what is left.
    std::memset(record.frame.data, 0, size_t(kMaxPayload));
    std::memcpy(record.frame.data, payload.constData(), size_t(payload.size()));
    record.transmitType = 0;
    return true;
}

bool CanFdControlManager::openDevice(const QString& typeName, int deviceIndex)
{
    uint32_t type = 0;
    if (typeName == QLatin1String("ZCAN_USBCANFD_200U"))
        type = ZCAN_USBCANFD_200U;
    else if (typeName == QLatin1String("ZCAN_USBCANFD_100U"))
        type = ZCAN_USBCANFD_100U;
    else if (typeName == QLatin1String("ZCAN_USBCANFD_MINI"))
        type = ZCAN_USBCANFD_MINI;
    else {
        qDebug() << "Unknown device type:" << typeName;
        return false;
    }
    // The name is resolved before the lock is taken, so an unknown type leaves an adapter that is
    // already open as it was. A failed open of a known type does not: the earlier adapter is
    // closed by then.
    std::lock_guard lock(m_deviceMutex);
    if (deviceHandle) // a second open would lose the first handle
        closeLocked();
    deviceHandle = ZCAN_OpenDevice(type, uint32_t(deviceIndex), 0);
    if (deviceHandle) {
        // The counter only goes up, so a reopened adapter gets a new number even if it is the same
        // device, and 0 stays free for "none open".
        m_openAdapter.store(++m_openings);
        qDebug() << "Device opened successfully:" << typeName;
        return true;
    }
    qDebug() << "Failed to open device:" << typeName;
    return false;
}

// Sets up channel 0 of the open adapter with fixed values; the settings passed in are not used.
// The lock is held throughout, so neither a send nor a receive can come between the steps.
bool CanFdControlManager::initChannel(const QStringList&)
{
    std::lock_guard lock(m_deviceMutex);
    if (!deviceHandle) {
        qDebug() << "Device not opened";
        return false;
    }
    // Any failed step closes the whole device, not just the channel, so a caller must call
    // openDevice again before another try.
    auto fail = [this](const char* message) {
        qDebug() << message;
        closeLocked();
        return false;
    };
    if (!ZCAN_SetValue(deviceHandle, "0/canfd_standard", "0"))
        return fail("set canfd standard failed");
    // 1 Mbit/s for the arbitration phase; the data phase below runs at 5 Mbit/s.
    if (!ZCAN_SetValue(deviceHandle, "0/canfd_abit_baud_rate", "1000000"))
        return fail("set abit baud rate failed");
    if (!ZCAN_SetValue(deviceHandle, "0/canfd_dbit_baud_rate", "5000000"))
        return fail("set dbit baud rate failed");
    ZcanChannelConfig config;
    config.canType = ZCAN_TYPE_CANFD;
    channelHandle = ZCAN_InitCAN(deviceHandle, 0, &config);
    if (!channelHandle)
        return fail("Failed to init CAN channel");
    if (!ZCAN_SetValue(deviceHandle, "0/initenal_resistance", "1"))
        return fail("enable terminal resistance failed");
    if (!ZCAN_SetValue(deviceHandle, "0/tx_timeout", "100"))
        return fail("set send timeout failed");
    // The result is not looked at: unlike the steps around it, a refusal here does not end the
    // setup.
    ZCAN_SetValue(deviceHandle, "0/set_device_recv_merge", "0");
    if (!ZCAN_StartCAN(channelHandle))
        return fail("Failed to start CAN channel");
    started.store(true);
    qDebug() << "CAN FD started successfully";
    return true;
}

void CanFdControlManager::closeDevice()
{
    std::lock_guard lock(m_deviceMutex);
    closeLocked();
}

// The caller must hold m_deviceMutex. It is not recursive, which is why openDevice and initChannel
// call this and not closeDevice. Calling it with nothing open just clears the started flag.
void CanFdControlManager::closeLocked()
{
    if (deviceHandle) {
        ZCAN_CloseDevice(deviceHandle);
        deviceHandle = nullptr;
        channelHandle = nullptr;
        // From here on a request meant for the closed adapter no longer matches: transmit compares
        // the numbers under the same lock.
        m_openAdapter.store(0);
    }
    started.store(false);
}

// The target is set only while `send` runs, and transmit compares it with the open adapter. A
// request made for adapter 1 that runs after adapter 2 was opened is dropped, as 1 != 2. `send`
// therefore has to call the slots directly; a call it queues would run after the reset and go out
// unchecked.
void CanFdControlManager::sendFor(quint64 adapter, const std::function<void()>& send)
{
    m_meantFor = adapter;
    send();
    m_meantFor.reset();
}

// The pointer leads to the live list, so m_listsMutex must be held to read or write through it; a
// test for null needs no lock. The codes here, in reportSignal and in emitReport have to agree: a
// command added to one belongs in all three.
inline QList<int>* CanFdControlManager::listFor(int cmd)
{
    switch (cmd) {
    case FdCmdCurrentThreshold: return &currentThresholds;
    case FdCmdTemperatureThreshold: return &temperatureThresholds;
    case FdCmdControlMode: return &controlModes;
    case FdCmdTorqueControl: return &torques;
    case FdCmdSpeedControl: return &speeds;
    case FdCmdPositionControl: return &m_positions;
    case FdCmdErrorReport: return &errorCodes;
    case FdCmdTemperatureReport: return &temperatures;
    case FdCmdCurrentReport: return &currents;
    default: return nullptr;
    }
}

QMetaMethod CanFdControlManager::reportSignal(uint8_t cmd)
{
    // Looked up once: a report of all joints comes every few milliseconds.
    static const std::array<QMetaMethod, 256> byCommand = [] {
        // Value-initialised, so codes not filled in below hold an invalid method. The static is
        // built once, on first use, and that is thread-safe by the language.
        std::array<QMetaMethod, 256> table {};
        table[FdCmdCurrentThreshold] = QMetaMethod::fromSignal(&CanFdControlManager::currentThresholdAll);
        table[FdCmdTemperatureThreshold] = QMetaMethod::fromSignal(&CanFdControlManager::temperatureThresholdAll);
        table[FdCmdControlMode] = QMetaMethod::fromSignal(&CanFdControlManager::controlModeAll);
        table[FdCmdTorqueControl] = QMetaMethod::fromSignal(&CanFdControlManager::torqueControlAll);
        table[FdCmdSpeedControl] = QMetaMethod::fromSignal(&CanFdControlManager::speedControlAll);
        table[FdCmdPositionControl] = QMetaMethod::fromSignal(&CanFdControlManager::positionControlAll);
        table[FdCmdErrorReport] = QMetaMethod::fromSignal(&CanFdControlManager::errorReportingAll);
        table[FdCmdTemperatureReport] = QMetaMethod::fromSignal(&CanFdControlManager::temperatureReportingAll);
        table[FdCmdCurrentReport] = QMetaMethod::fromSignal(&CanFdControlManager::currentReportingAll);
        return table;
    }();
    return byCommand[cmd];
}

// Qt calls this in the thread that makes the connection, which need not be the receive thread,
// hence the atomic flags. A flag is not cleared when a receiver disconnects; the cost is just a
// copy nobody takes.
void CanFdControlManager::connectNotify(const QMetaMethod& signal)
{
    for (int cmd = 0; cmd < int(reportHeard.size()); ++cmd) {
        if (listFor(cmd) && reportSignal(uint8_t(cmd)) == signal)
            reportHeard[size_t(cmd)].store(true, std::memory_order_release);
    }
}

const QList<int>* CanFdControlManager::listFor(int cmd) const
{
    // The cast only reuses the switch above; the result is handed out as const again.
    return const_cast<CanFdControlManager*>(this)->listFor(cmd);
}

QList<int> CanFdControlManager::positions() const
{
    std::lock_guard lock(m_listsMutex);
    return unshared(m_positions);
}

QList<int> CanFdControlManager::jointValues(int joint) const
{
    std::lock_guard lock(m_listsMutex);
    QList<int> out;
    // All four lists are read under one lock, so no report can change one between them. The order
    // is fixed: position, temperature, current, error code. Joint 0, or joint 13 with 12 entries,
    // gives 0 in each place.
    for (const QList<int>* l : { &m_positions, &temperatures, &currents, &errorCodes })
        out.append(joint >= 1 && joint <= l->size() ? l->at(joint - 1) : 0);
    return out;
}

QList<int> CanFdControlManager::commandValues(int cmd) const
{
    std::lock_guard lock(m_listsMutex);
    const QList<int>* l = listFor(cmd);
    return l ? unshared(*l) : QList<int>();
}

QMap<int, QList<int>> CanFdControlManager::tactileRecordsCopy() const
{
    std::lock_guard lock(tactileMutex);
    QMap<int, QList<int>> copy;
    // Keys are the sensor number less one. Each value is copied on its own, since copying the map
    // alone would still share the readings inside.
    for (auto it = tactileRecords.cbegin(); it != tactileRecords.cend(); ++it)
        copy.insert(it.key(), unshared(it.value()));
    return copy;
}

void CanFdControlManager::send_canfd_data_clicket(CanFdFrame cfd, uint8_t* data, int len)
{
    // Null data or a length of 0 or less leaves this empty, and the slot below turns that into a
    // single zero byte.
    QByteArray copy;
    if (data && len > 0)
        copy = QByteArray(reinterpret_cast<const char*>(data), len);
    // Runs the slot at once on the driver's own thread and queues it from any other. The slot is
    // found by its name as a string, so renaming it breaks this at run time and not at compile
    // time.
    QMetaObject::invokeMethod(this, "send_canfd_data_clicket_copied", Qt::AutoConnection, Q_ARG(CanFdFrame, cfd),
        Q_ARG(QByteArray, copy));
}

// Codes past the last one of the command set have no entry to mark; the
// members behind the table are not theirs to overwrite.
void CanFdControlManager::markSent(uint8_t cmd)
{
    // -1 means sent and not yet answered, 1 means a reply came, and 0 is the state before any
    // request.
    if (cmd < replyState.size())
        replyState[cmd].store(-1);
}

void CanFdControlManager::send_canfd_data_clicket_copied(CanFdFrame cfd, QByteArray data)
{
    {
        // With no adapter open the request ends here, before the reply state is touched. The lock
        // is let go again because transmit takes it itself, and checks the handle once more.
        std::lock_guard lock(m_deviceMutex);
        if (!deviceHandle)
            return;
    }
    markSent(cfd.cmd);
    if (data.isEmpty())
        data = QByteArray(1, '\0');
    transmit(canFdId(cfd.cmd, cfd.childId, cfd.writeFlag, nodeId, hostId), data, m_pointerThrottle);
}

// Differs from the pointer form in two ways: an empty payload goes out empty, and the command is
// marked as sent before it is known whether an adapter is open.
void CanFdControlManager::send_canfd_data_clicket_qbytearray(CanFdFrame cfd, QByteArray data)
{
    markSent(cfd.cmd);
    transmit(canFdId(cfd.cmd, cfd.childId, cfd.writeFlag, nodeId, hostId), data, m_arrayThrottle);
}

void CanFdControlManager::send_canfd_btye_clicket(CanFdFrame cfd, QByteArray data, int len)
{
    if (cfd.cmd != FdCmdOtaPacket && cfd.cmd != FdCmdOtaRequest)
        return;
    // Both flags are reset together because a firmware reply sets both together.
    replyState[FdCmdOtaReply].store(-1);
    replyState[FdCmdOtaRequest].store(-1);
    // A negative length sends no bytes, and one past the end sends all the data there is. Firmware
    // frames use their own node and host ids.
    transmit(canFdId(cfd.cmd, cfd.childId, cfd.writeFlag, otaNodeId, otaHostId),
        data.left(std::max(0, len)), m_arrayThrottle);
}

// Returns true only if the library took the frame. The throttle maps have no lock of their own, so
// the slots that pass them in must all run on one thread.
bool CanFdControlManager::transmit(uint32_t id, const QByteArray& payload, QHash<uint32_t, qint64>& throttle)
{
    uint32_t result = 0;
    {
        std::lock_guard lock(m_deviceMutex);
        // Looked at under the lock the window closes and opens with: a frame
        // meant for an adapter closed since goes nowhere.
        if (!deviceHandle || (m_meantFor && *m_meantFor != m_openAdapter.load()))
            return false;
        ZcanFdTransmitRecord record;
        if (!fillTransmitRecord(id, payload, record)) {
            qDebug().noquote() << QStringLiteral("[CanFdControlManager] payload of %1 bytes refused: a frame carries at most 64 (id=0x%2)")
                                      .arg(payload.size())
                                      .arg(id, 0, 16);
            return false;
        }
        result = ZCAN_TransmitFD(deviceHandle, &record, 1);
    }
    if (result == 1) {
        // One permit per frame sent: this is what makes the receive thread look for an answer.
        receiveSemaphore.release();
        return true;
    }
    const qint64 now = m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
    // Failures are reported per id at most every 5 seconds: after a report at 0 ms, one at 3000 ms
    // stays silent and one at 5000 ms is reported. Silent failures do not renew the time, so a
    // steady fault keeps showing up.
    const auto last = throttle.constFind(id);
    if (last != throttle.constEnd() && now - *last < kReportIntervalMs)
        return false;
    throttle.insert(id, now);
    qDebug().noquote() << QStringLiteral("Failed to transmit CAN FD frame id=0x%1 len=%2 cmd=0x%3")
                              .arg(id, 0, 16)
                              .arg(payload.size())
                              .arg(payload.isEmpty() ? 0 : uint8_t(payload.at(0)), 0, 16);
    return false;
}

void CanFdControlManager::receiveLoop()
{
    while (!receiveStop.load()) {
        receiveSemaphore.acquire();
        // Looked at again after the wait, since the permit may be the one the destructor released.
        if (receiveStop.load())
            return;
        // An answer takes a moment to arrive, so one permit is good for three looks with 4 ms
        // between them, 8 ms of sleep at most. The first look that finds frames ends the round.
        for (int attempt = 0; attempt < 3; ++attempt) {
            uint32_t waiting = 0;
            {
                // Held for the count alone; sleeping with it held would keep senders waiting.
                std::lock_guard lock(m_deviceMutex);
                if (deviceHandle)
                    waiting = ZCAN_GetReceiveNum(deviceHandle, ZCAN_TYPE_CANFD);
            }
            if (waiting != 0) {
                receiveBatch(waiting);
                break;
            }
            if (attempt < 2)
                QThread::msleep(4);
        }
    }
}

// Reads at most one batch: of 120 waiting frames 50 are taken, and the others stay with the
// library until a later permit.
void CanFdControlManager::receiveBatch(uint32_t waiting)
{
    ZcanFdReceiveRecord buffer[kBatch];
    uint32_t got = 0;
    {
        std::lock_guard lock(m_deviceMutex);
        // The adapter may have been closed after the frames were counted, as the lock was free in
        // between.
        if (!deviceHandle)
            return;
        const uint32_t count = std::min<uint32_t>(waiting, kBatch);
        got = ZCAN_ReceiveFD(deviceHandle, buffer, count, 20);
        got = std::min<uint32_t>(got, count);
    }
    if (got == 0) {
        qDebug() << "No data received";
        return;
    }
    // Decoded with the device lock released, so a receiver connected directly may send or close
    // without locking itself out.
    handleRecords(buffer, got);
}

void CanFdControlManager::handleRecords(const ZcanFdReceiveRecord* records, uint32_t count)
{
    // Each record is read through a view of its first bytes, its length
    // field cut to 64, so no decoder reads past the record or past the
    // frame's length. One record at a time, and no copy of it: the decoders
    // only read the view, and what they keep or hand on they copy.
    const uint32_t got = std::min<uint32_t>(count, kBatch);
    for (uint32_t i = 0; i < got; ++i) {
        const ZcanFdFrame& f = records[i].frame;
        const uint8_t len = std::min<uint8_t>(f.len, kMaxPayload);
        const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(f.data), len);
        // The error bit is tested first, so an error frame is not decoded as a reply even if its
        // extended bit is set. In an extended id, bits 16 to 23 are the command and bits 24 to 28
        // the child: 0x03200101 is command 32 from child 3. The mask 0x1F drops the flag bits
        // above them.
        if (f.id & ZCAN_ID_ERROR)
            emit canfdErrorSignals(2, int(f.id));
        else if (f.id & ZCAN_ID_EXTENDED)
            decodeExtended(uint8_t((f.id >> 16) & 0xFF), uint8_t((f.id >> 24) & 0x1F), data);
        else if (len > 0)
            decodeStandard(f.id & ZCAN_ID_MASK, f.data[0], data.mid(1));
    }
}

// Handles the reports of per-joint lists. A payload of exactly two bytes per joint covers all
// joints; any other length is taken as the value of the one joint in childId. With 10 joints, 20
// bytes fill the list, while 2 bytes from child 3 set entry 2. With one joint, 2 bytes are already
// the full report, whatever the child is.
inline void CanFdControlManager::decodeExtended(uint8_t cmd, uint8_t childId, const QByteArray& payload)
{
    switch (cmd) {
    case FdCmdManufacturerInfo:
    case FdCmdDeviceInfo:
    case FdCmdTactileData:
    case FdCmdOtaReply:
        decodeExtendedOther(cmd, childId, payload);
        return;
    default:
        break;
    }
    QList<int> copy;
    bool all = false;
    bool heard = false;
    {
        std::lock_guard lock(m_listsMutex);
        QList<int>* list = listFor(cmd);
        if (!list)
            return; // FdCmd20 and codes outside the command set
        all = payload.size() == 2 * m_jointCount;
        if (all) {
            // Written in place: the list is the driver's own and shared with
            // no one, and a report of all joints is the longest the hand sends.
            list->resize(m_jointCount);
            int* values = list->data();
            const auto* b = reinterpret_cast<const uint8_t*>(payload.constData());
            // Control modes are one byte per joint even here, read from the first half of the
            // payload.
            if (cmd == FdCmdControlMode) {
                for (int i = 0; i < m_jointCount; ++i)
                    values[i] = b[i];
            } else {
                for (int i = 0; i < m_jointCount; ++i)
                    values[i] = b[2 * i] | (b[2 * i + 1] << 8);
            }
        } else if (childId >= 1 && childId <= list->size()) {
            // A payload too short for its value changes nothing, but the command still counts as
            // answered and the list is still handed on.
            if (cmd == FdCmdControlMode && payload.size() >= 1)
                (*list)[childId - 1] = uint8_t(payload.at(0));
            else if (payload.size() >= 2)
                (*list)[childId - 1] = u16At(payload, 0);
        }
        // The copy is for the report's receivers: while its signal never had
        // one there is no one to hand it to (a receiver that comes after is
        // handed the next report).
        heard = reportHeard[cmd].load(std::memory_order_acquire);
        if (heard)
            copy = unshared(*list);
    }
    // Most reports find their command answered already: the value is
    // written only when it changes.
    if (replyState[cmd].load(std::memory_order_relaxed) != 1)
        replyState[cmd].store(1);
    // Emitted outside the list lock: a directly connected receiver may call positions() or
    // jointValues(), which take that lock.
    if (heard)
        emitReport(cmd, all, std::move(copy));
}

void CanFdControlManager::emitReport(uint8_t cmd, bool all, QList<int> copy)
{
    switch (cmd) {
    case FdCmdCurrentThreshold: emit currentThresholdAll(std::move(copy)); break;
    case FdCmdTemperatureThreshold: emit temperatureThresholdAll(std::move(copy)); break;
    case FdCmdControlMode: emit controlModeAll(std::move(copy)); break;
    case FdCmdTorqueControl: emit torqueControlAll(std::move(copy)); break;
    case FdCmdSpeedControl: emit speedControlAll(std::move(copy)); break;
    case FdCmdPositionControl:
        // The position of a single joint is stored without a signal; positions() shows it.
        if (all)
            emit positionControlAll(std::move(copy));
        break;
    case FdCmdErrorReport: emit errorReportingAll(std::move(copy)); break;
    case FdCmdTemperatureReport: emit temperatureReportingAll(std::move(copy)); break;
    case FdCmdCurrentReport: emit currentReportingAll(std::move(copy)); break;
    default: break;
    }
}

void CanFdControlManager::decodeExtendedOther(uint8_t cmd, uint8_t childId, const QByteArray& payload)
{
    switch (cmd) {
    case FdCmdManufacturerInfo: {
        QByteArray rec = payload;
        if (rec.size() < kManufacturerRecordSize)
            rec.append(QByteArray(kManufacturerRecordSize - rec.size(), '\0')); // missing bytes read as 0
        replyState[cmd].store(1);
        emit manufacturerInformation(decodeManufacturerRecord(rec));
        return;
    }
    case FdCmdDeviceInfo: {
        // Marked before the length is checked, so a reply of another length counts as answered
        // although no signal follows.
        replyState[cmd].store(1);
        if (payload.size() != 5)
            return;
        QList<int> values;
        for (char c : payload)
            values.append(uint8_t(c));
        emit deviceInformationAll(values);
        return;
    }
    case FdCmdTactileData: {
        // Sensors are numbered from 1; 0 names none and has no record.
        if (childId == 0)
            return;
        // A record always holds its 25 readings: bytes a short frame does
        // not carry read as 0, as every byte past a frame's length does.
        QList<int> readings(kTactileReadings, 0);
        for (int i = 0; i < kTactileReadings && i < payload.size(); ++i)
            readings[i] = uint8_t(payload.at(i));
        std::lock_guard lock(tactileMutex);
        // Sensor 1 is stored under key 0. A new record replaces the sensor's previous one, and no
        // signal is sent: readers fetch it with tactileRecordsCopy.
        tactileRecords.insert(int(childId) - 1, readings);
        return;
    }
    case FdCmdOtaReply: {
        // A reply too short to hold its status is no verdict: read as zeros
        // it would say success.
        if (payload.size() < 4)
            return;
        const QByteArray& b = payload;
        // Low byte first: 01 02 00 00 is 0x0201 = 513. The casts to uint32_t matter for the top
        // byte, since a value of 0x80 or more shifted by 24 does not fit an int.
        const uint32_t status = uint8_t(b[0]) | (uint32_t(uint8_t(b[1])) << 8) | (uint32_t(uint8_t(b[2])) << 16)
            | (uint32_t(uint8_t(b[3])) << 24);
        // Stored before the flags, so a thread that sees a flag turn to 1 reads the status of this
        // reply or a later one. A child outside 1 to 4 updates the status only.
        otaStatus.store(int(status));
        if (childId >= 1 && childId <= 4) {
            replyState[FdCmdOtaReply].store(1);
            replyState[FdCmdOtaRequest].store(1);
            emit canfd_reponse(int(status), childId);
        }
        return;
    }
    default:
        break;
    }
}

// Decodes frames with a standard id, whose first data byte is the command; `p` is what follows it.
// These replies do not touch replyState, so a request waiting on its flag is not answered by them.
void CanFdControlManager::decodeStandard(uint32_t id, uint8_t cmd, const QByteArray& p)
{
    const QString na = QStringLiteral("N/A");
    switch (cmd) {
    case 1: case 6: case 8: case 37: case 50:
        return;
    case 7: case 23: {
        if (p.size() < 3)
            return;
        // Joint number first, counted from 1, then its value: 03 E8 03 sets joint 3 to 1000.
        const int j = uint8_t(p.at(0));
        QList<int> copy;
        {
            std::lock_guard lock(m_listsMutex);
            if (j < 1 || j > m_positions.size())
                return;
            m_positions[j - 1] = u16At(p, 1);
            copy = unshared(m_positions);
        }
        emit positionControlAll(copy);
        return;
    }
    case 9: case 25: case 10: case 11: {
        // Currents and speeds need at least one full value. A shorter position frame goes on,
        // changes nothing and sends the stored positions again.
        if ((cmd == 10 || cmd == 11) && p.size() < 2)
            return;
        QList<int> copy;
        {
            std::lock_guard lock(m_listsMutex);
            QList<int>& l = cmd == 10 ? currents : cmd == 11 ? speeds : m_positions;
            fillPairs(l, p);
            copy = unshared(l);
        }
        if (cmd == 10)
            emit currentReportingAll(copy);
        else if (cmd == 11)
            emit speedControlAll(copy);
        else
            emit positionControlAll(copy);
        return;
    }
    case 12: {
        if (p.isEmpty())
            return;
        QList<int> thresholds, temps;
        {
            std::lock_guard lock(m_listsMutex);
            // The length picks the format. With 12 entries, up to 12 bytes are one signed byte per
            // joint, so F6 reads as -10; anything longer is 16-bit pairs, so 24 bytes give 12
            // unsigned values. Either way the same value goes into both lists.
            if (p.size() <= temperatures.size()) {
                for (int i = 0; i < p.size() && i < temperatures.size() && i < temperatureThresholds.size(); ++i)
                    temperatureThresholds[i] = temperatures[i] = int(int8_t(p.at(i)));
            } else if (p.size() >= 2) {
                const int pairs = int(p.size() / 2);
                for (int i = 0; i < pairs && i < temperatures.size() && i < temperatureThresholds.size(); ++i)
                    temperatureThresholds[i] = temperatures[i] = u16At(p, 2 * i);
            }
            thresholds = unshared(temperatureThresholds);
            temps = unshared(temperatures);
        }
        emit temperatureThresholdAll(thresholds);
        emit temperatureReportingAll(temps);
        return;
    }
    case 13: {
        // One code for the whole frame, not one per joint: no bytes mean 0, one byte is the code
        // itself, two or more are read as a 16-bit value. The stored errorCodes list is left
        // alone.
        const int code = p.isEmpty() ? 0 : p.size() == 1 ? uint8_t(p.at(0)) : u16At(p, 0);
        emit errorReportingAll({ code });
        emit canfdErrorSignals(1, code);
        return;
    }
    case 0xC2: {
        if (p.size() < 19)
            return;
        // Cut at the first NUL before trimming: trimming first would keep
        // the white space in front of the padding.
        QString serial = QString::fromLatin1(p.constData(), 19);
        const qsizetype nul = serial.indexOf(QChar(0));
        if (nul >= 0)
            serial.truncate(nul);
        serial = serial.trimmed();
        // The list has six places in each form this function sends, with "N/A" where the frame
        // says nothing, so receivers can go by position.
        emit manufacturerInformation({ na, serial, na, na, na, na });
        return;
    }
    case 0xCD: {
        if (p.size() < 3)
            return;
        // Three to nine bytes carry just one dotted version, in the third place.
        if (p.size() < 10) {
            emit manufacturerInformation({ na, na, dotted(p, 0), na, na, na });
            return;
        }
        const QString b9 = QString::number(uint8_t(p.at(9)));
        // With exactly 10 bytes the last one belongs in the sixth place and the fifth is "N/A".
        // From 11 bytes on, byte 9 fills the fifth place and byte 10 the sixth.
        const QString e4 = p.size() == 10 ? na : b9;
        const QString e5 = p.size() == 10 ? b9 : QString::number(uint8_t(p.at(10)));
        emit manufacturerInformation({ QString::number(uint8_t(p.at(0))), na, dotted(p, 3), dotted(p, 6), e4, e5 });
        // Here the list holds just the frame's id, while the extended device reply sends five
        // values through the same signal.
        emit deviceInformationAll({ int(id) });
        return;
    }
    default:
        qDebug().noquote() << QStringLiteral("[CANFD] 未处理的命令: 0x") + QString::number(cmd, 16).toUpper();
        return;
    }
}
