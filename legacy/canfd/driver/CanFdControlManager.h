#pragma once

#include "legacy/canfd/driver/CanFdFrame.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMetaMethod>
#include <QMap>
#include <QObject>
#include <QSemaphore>
#include <QStringList>
#include <QThread>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

struct ZcanFdReceiveRecord;
struct ZcanFdTransmitRecord;

// Direct CAN-FD driver of the older windows: opens an adapter, sends the
// multi-joint command set in extended frames and decodes the replies on a
// receive thread of its own, handing each on as a signal.
class CanFdControlManager : public QObject {
    Q_OBJECT
public:
    explicit CanFdControlManager(int model, QObject* parent = nullptr);
    ~CanFdControlManager() override;

    static int jointCountForModel(int model);
    static uint32_t canFdId(uint8_t cmd, uint8_t childId, uint8_t writeFlag, uint8_t node, uint8_t host)
    {
        return (uint32_t(childId & 0x1F) << 24) | (uint32_t(cmd) << 16) | (uint32_t(node) << 8)
            | (uint32_t(writeFlag & 1) << 7) | (host & 0x7F);
    }
    // The record one request goes out in; false (record untouched) for a payload over 64 bytes.
    static bool fillTransmitRecord(uint32_t id, const QByteArray& payload, ZcanFdTransmitRecord& record);

    bool openDevice(const QString& typeName, int deviceIndex);
    bool initChannel(const QStringList& settings);
    void closeDevice();
    // The adapter open now, as a number of its own (each opening gets the
    // next); 0 while none is open. Any thread.
    quint64 openAdapter() const { return m_openAdapter.load(); }
    // Runs `send` (calls of the send slots) on the driver's thread for
    // adapter `adapter` (openAdapter() when the request was made): the
    // frames it would put on the bus are dropped unless that adapter is
    // still the one open, so a request still queued when the window closes
    // one adapter never reaches the one it opens next.
    void sendFor(quint64 adapter, const std::function<void()>& send);

    int model() const { return m_model; }
    int jointCount() const { return m_jointCount; }

    // Copies of the per-joint lists and tactile records, taken under the lock
    // the receive thread writes them with and sharing no data with them.
    QList<int> positions() const;
    // The list of a per-joint command (3, 4, 16, 17, 18, 19, 32, 33, 34); empty for any other code.
    QList<int> commandValues(int cmd) const;
    // Position, temperature, current and error code of joint `joint` (1-based),
    // one consistent copy; an entry a list does not hold reads 0.
    QList<int> jointValues(int joint) const;
    QMap<int, QList<int>> tactileRecordsCopy() const;

    // Copies the bytes at once, so no pointer crosses to the manager's thread.
    void send_canfd_data_clicket(CanFdFrame cfd, uint8_t* data = nullptr, int len = 0);

    // Decodes received records as a receive batch does (records beyond 50 are
    // not read; lengths above 64 are cut to 64). The receive thread's path, open
    // for the fuzzer.
    void handleRecords(const ZcanFdReceiveRecord* records, uint32_t count);

    // Test seam: milliseconds since the epoch for the failure-report throttle.
    void setClockForTest(std::function<qint64()> clock) { m_clock = std::move(clock); }

    uint8_t hostId = 1;
    uint8_t nodeId = 1;
    uint8_t otaHostId = 1;
    uint8_t otaNodeId = 1;
    std::array<std::atomic<int>, 243> replyState {};
    std::atomic<int> otaStatus { 0 };
    // The firmware window's names for the reply flag and status of the last firmware reply.
    std::atomic<int>& otaReplied = replyState[242];
    std::atomic<int>& otaReplyStatus = otaStatus;
    std::atomic<bool> started { false };
    QSemaphore receiveSemaphore;
    mutable std::mutex tactileMutex;
    QMap<int, QList<int>> tactileRecords;

public slots:
    // The pointer form's behaviour with the bytes already copied.
    void send_canfd_data_clicket_copied(CanFdFrame cfd, QByteArray data);
    void send_canfd_data_clicket_qbytearray(CanFdFrame cfd, QByteArray data);
    void send_canfd_btye_clicket(CanFdFrame cfd, QByteArray data, int len);

signals:
    void canfd_reponse(int ret, int child_id);
    void canfdErrorSignals(int type, int data);
    void manufacturerInformation(QStringList list);
    void deviceInformationAll(QList<int> list);
    void currentThresholdAll(QList<int> list);
    void temperatureThresholdAll(QList<int> list);
    void controlModeAll(QList<int> list);
    void torqueControlAll(QList<int> list);
    void speedControlAll(QList<int> list);
    void positionControlAll(QList<int> list);
    void errorReportingAll(QList<int> list);
    void temperatureReportingAll(QList<int> list);
    void currentReportingAll(QList<int> list);

protected:
    void connectNotify(const QMetaMethod& signal) override;

private:
    void markSent(uint8_t cmd);
    bool transmit(uint32_t id, const QByteArray& payload, QHash<uint32_t, qint64>& throttle);
    void receiveLoop();
    void receiveBatch(uint32_t waiting);
    // Defined (and only used) in the source file, inline so that the
    // receive path has them put into it instead of calling them through the
    // library's symbol table once per record.
    inline void decodeExtended(uint8_t cmd, uint8_t childId, const QByteArray& payload);
    // The extended records that are not reports of a per-joint list: kept
    // out of decodeExtended, whose every call would otherwise set up what
    // they need.
    void decodeExtendedOther(uint8_t cmd, uint8_t childId, const QByteArray& payload);
    // Hands `copy`, the list of `cmd`, on with the command's signal.
    void emitReport(uint8_t cmd, bool all, QList<int> copy);
    void decodeStandard(uint32_t id, uint8_t cmd, const QByteArray& payload);
    inline QList<int>* listFor(int cmd);
    // The signal that hands on the list of `cmd`; an invalid method for a
    // command that has none.
    static QMetaMethod reportSignal(uint8_t cmd);
    // Per command: whether its list's signal was ever connected to. A list
    // whose signal no one heard is not copied for it.
    std::array<std::atomic<bool>, 256> reportHeard {};
    const QList<int>* listFor(int cmd) const;
    void closeLocked();

    int m_model;
    int m_jointCount;
    void* deviceHandle = nullptr;
    void* channelHandle = nullptr;
    // Guards both handles and every library call made with them.
    mutable std::mutex m_deviceMutex;
    // Written under m_deviceMutex.
    std::atomic<quint64> m_openAdapter { 0 };
    quint64 m_openings = 0;
    // The adapter the request being sent is meant for (sendFor); driver's thread only.
    std::optional<quint64> m_meantFor;
    std::atomic<bool> receiveStop { false };
    QThread receiveThread;

    mutable std::mutex m_listsMutex;
    QList<int> currentThresholds, temperatureThresholds, controlModes, torques, speeds, m_positions,
        errorCodes, temperatures, currents;

    QHash<uint32_t, qint64> m_pointerThrottle;
    QHash<uint32_t, qint64> m_arrayThrottle;
    std::function<qint64()> m_clock;
};
