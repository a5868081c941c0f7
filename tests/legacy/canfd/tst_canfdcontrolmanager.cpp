// The CAN-FD driver against the simulated adapter: identifier and record
// bytes, decoding per joint count, standard and error frames, receive batches,
// the throttled failure report, opening and set-up failing at each step.
#include "legacy/canfd/driver/CanFdControlManager.h"
#include "zlgcan/ZlgSimControl.h"
#include "zlgcan/zlgcan.h"

#include <QSignalSpy>
#include <QtTest>

#include <cstring>
#include <mutex>

namespace {

// Drives the CAN-FD driver on the test thread while its receive thread reads an in-process
// adapter. A request goes from a send slot to the adapter's journal, which transmits() reads back
// as hex. Replies go the other way: deliver() injects frames and releases the driver's semaphore,
// the receive thread decodes them, and a Recorder collects the resulting signals once the test's
// event loop runs. Decoded state therefore has to be polled, not checked at once. This mutex
// guards the log list, which messages from either thread may reach.
std::mutex g_logMutex;
QStringList g_log;
// Stays null until the handler swap returns, so capture() checks it before forwarding.
QtMessageHandler g_previous = nullptr;

void capture(QtMsgType type, const QMessageLogContext& ctx, const QString& msg)
{
    {
        // The inner scope frees the lock before the previous handler runs, so a slow handler does
        // not block logLines() or another logging thread.
        std::lock_guard lock(g_logMutex);
        g_log.append(msg);
    }
    if (g_previous)
        g_previous(type, ctx, msg);
}

QStringList logLines()
{
    // The list is returned by value, so a caller can search it while the receive thread goes on
    // appending.
    std::lock_guard lock(g_logMutex);
    return g_log;
}

void clearLog()
{
    std::lock_guard lock(g_logMutex);
    g_log.clear();
}

// Packs the values as 16-bit words, low byte first, the order the hand uses: 1000 (0x03E8) becomes
// E8 03. Bits above the sixteenth are dropped.
QByteArray u16s(const QList<int>& values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
    return b;
}

// Returns the hex dump of each record handed to the adapter, in sending order. Attempts that the
// adapter was told to fail are journalled too, so they count here.
QStringList transmits()
{
    QStringList out;
    for (const QString& line : zlgsim::journal())
        if (line.startsWith(QLatin1String("ZCAN_TransmitFD(")))
            out.append(line.mid(16).chopped(1));
    return out;
}

// Collects the driver's signals on the test thread, through queued connections.
struct Recorder : QObject {
    // The key is the command code as decimal text, or "device". The value holds one list per
    // emission, in order of arrival, so its size is the number of signals received.
    QMap<QString, QList<QList<int>>> lists;
    QList<QStringList> info;
    // Pairs of error type and data. Type 2 comes with an adapter error frame and its identifier,
    // type 1 with an error code from a standard frame.
    QList<QPair<int, int>> errors;
    // Pairs of firmware status and the childId of the step it answers.
    QList<QPair<int, int>> ota;

    explicit Recorder(CanFdControlManager* m)
    {
        // The inner lambda keeps the name as a pointer, which is fine only because the callers
        // pass string literals. With this as context, an emission from the receive thread is
        // queued to the recorder's thread, and the connections end when the recorder is destroyed.
        auto hook = [this, m](void (CanFdControlManager::*sig)(QList<int>), const char* name) {
            connect(m, sig, this, [this, name](QList<int> l) { lists[QString::fromLatin1(name)].append(l); });
        };
        hook(&CanFdControlManager::deviceInformationAll, "device");
        hook(&CanFdControlManager::currentThresholdAll, "3");
        hook(&CanFdControlManager::temperatureThresholdAll, "4");
        hook(&CanFdControlManager::controlModeAll, "16");
        hook(&CanFdControlManager::torqueControlAll, "17");
        hook(&CanFdControlManager::speedControlAll, "18");
        hook(&CanFdControlManager::positionControlAll, "19");
        hook(&CanFdControlManager::errorReportingAll, "32");
        hook(&CanFdControlManager::temperatureReportingAll, "33");
        hook(&CanFdControlManager::currentReportingAll, "34");
        connect(m, &CanFdControlManager::manufacturerInformation, this, [this](QStringList l) { info.append(l); });
        connect(m, &CanFdControlManager::canfdErrorSignals, this, [this](int t, int d) { errors.append({ t, d }); });
        connect(m, &CanFdControlManager::canfd_reponse, this, [this](int s, int c) { ota.append({ s, c }); });
    }
    // Adds up every emission received so far. Tests use it to show that a frame produced the
    // expected signal and no other. Keys created by merely looking them up add 0.
    int total() const
    {
        int n = int(info.size() + errors.size() + ota.size());
        for (const auto& l : lists)
            n += int(l.size());
        return n;
    }
};

// Builds the identifier of a reply from the hand: childId in bits 24 to 28, command in bits 16 to
// 23, and the fixed 0x0101 below. For example ext(19, 2) is 0x02130101 plus the extended flag. A
// childId above 31 would run into the flag bits.
constexpr uint32_t ext(uint8_t cmd, uint8_t child)
{
    return ZCAN_ID_EXTENDED | (uint32_t(child) << 24) | (uint32_t(cmd) << 16) | 0x0101;
}

} // namespace

// A slot that needs a running driver takes one from started() and feeds it through deliver(). Both
// use m_index, so deliver() reaches the most recently started driver and a test should keep only
// one alive. Slots about opening and set-up build the driver themselves.
class TstCanFdControlManager : public QObject {
    Q_OBJECT

    int m_index = 0;

    // Opens and starts a fresh adapter index with a hand of that joint count.
    std::unique_ptr<CanFdControlManager> started(int model, int joints)
    {
        // The index is never reused, so frames left over from an earlier test's adapter cannot
        // reach this driver. The joint count is set before opening so that the simulated hand
        // answers with lists of the right length.
        ++m_index;
        zlgsim::setJointCount(m_index, joints);
        auto m = std::make_unique<CanFdControlManager>(model);
        // QVERIFY leaves the function with a plain return when it fails, which does not compile in
        // a function returning a pointer. The void lambda gives it a place to return from. A
        // failure is recorded, but started() still returns the driver.
        [&] {
            QVERIFY(m->openDevice(QStringLiteral("ZCAN_USBCANFD_200U"), m_index));
            QVERIFY(m->initChannel({}));
        }();
        // Drops the open and set-up entries, so the journal starts with the test's own calls.
        zlgsim::clearJournal();
        return m;
    }

    // Puts frames in the adapter and lets the driver run one receive pass.
    void deliver(CanFdControlManager& m, const QList<QPair<uint32_t, QByteArray>>& frames)
    {
        // The frames are queued before the semaphore is released, so a single pass finds them
        // together and decodes them in this order.
        for (const auto& f : frames)
            zlgsim::injectFrame(m_index, f.first, f.second);
        m.receiveSemaphore.release();
        // An empty adapter queue means that the frames were read, not that they are decoded or
        // that their signals have arrived. Callers must still poll for the result.
        QTRY_COMPARE(zlgsim::waitingFrames(m_index), 0);
    }

private slots:
    void initTestCase()
    {
        g_previous = qInstallMessageHandler(capture);
        zlgsim::reset();
    }
    void init()
    {
        // Runs before each data row as well as each plain slot, so scripted failures and log lines
        // do not leak into the next one.
        zlgsim::reset();
        clearLog();
    }

    void jointCountByModel_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("joints");
        // Models 1, 4, 5, 6 and 20 have their own joint counts. The other rows, among them a
        // negative number and the neighbours of 4, 6 and 20, must fall back to 12.
        for (auto [model, joints] : QList<QPair<int, int>> { { 1, 10 }, { 4, 4 }, { 5, 1 }, { 6, 1 }, { 20, 20 }, { 0, 12 },
                 { 3, 12 }, { 7, 12 }, { 19, 12 }, { -1, 12 }, { 21, 12 } })
            QTest::addRow("model %d", model) << model << joints;
    }
    void jointCountByModel()
    {
        QFETCH(int, model);
        QFETCH(int, joints);
        CanFdControlManager m(model);
        QCOMPARE(m.jointCount(), joints);
        // The position list starts with 12 zeros whatever the model. It takes the hand's length
        // only with the first full reply.
        QCOMPARE(m.positions(), QList<int>(12, 0));
        QVERIFY(logLines().contains(QStringLiteral("CanFD mode: %1 joints: %2").arg(model).arg(joints)));
    }

    void transmitRecord_data()
    {
        QTest::addColumn<int>("cmd");
        QTest::addColumn<int>("child");
        QTest::addColumn<int>("write");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<uint32_t>("id");
        // The low half of the identifier is 0x0101 for a read and 0x0181 for a write.
        QTest::addRow("read positions") << 19 << 0 << 0 << QByteArray(1, 0) << 0x00130101u;
        QTest::addRow("write positions") << 19 << 0 << 1 << u16s({ 1000, 2000 }) << 0x00130181u;
        QTest::addRow("joint 3 threshold") << 3 << 3 << 1 << u16s({ 1500 }) << 0x03030181u;
        QTest::addRow("childId 31") << 33 << 31 << 0 << QByteArray(1, 0) << 0x1F210101u;
        // 33 is 0x21, and its lower five bits give 1, so the identifier carries 0x01 in its top
        // byte and not 0x21.
        QTest::addRow("childId cut to 5 bits") << 33 << 33 << 0 << QByteArray(1, 0) << 0x01210101u;
        // The largest payload that is accepted. It fills the data area, so no padding follows it.
        QTest::addRow("64 bytes") << 19 << 0 << 1 << QByteArray(64, '\x5A') << 0x00130181u;
    }
    void transmitRecord()
    {
        QFETCH(int, cmd);
        QFETCH(int, child);
        QFETCH(int, write);
        QFETCH(QByteArray, payload);
        QFETCH(uint32_t, id);
        auto m = started(2, 12);
        zlgsim::dropReplies(1); // no answer may mark the request as replied before it is checked
        m->send_canfd_data_clicket_qbytearray(CanFdFrame { uint8_t(cmd), uint8_t(child), uint8_t(write) }, payload);
        // The expected record is assembled byte by byte, so the test does not depend on the struct
        // layout it checks. It has 4 identifier bytes, 4 header bytes, 64 data bytes and 4 zeros,
        // 76 in total.
        QByteArray record;
        const uint32_t word = id | 0x80000000u;
        // The identifier goes out low byte first: 0x80130101 is 01 01 13 80.
        for (int i = 0; i < 4; ++i)
            record.append(char((word >> (8 * i)) & 0xFF));
        record.append(char(payload.size())).append('\x01').append(QByteArray(2, 0));
        record.append(payload.leftJustified(64, '\0'));
        record.append(QByteArray(4, 0));
        QCOMPARE(transmits(), QStringList { QString::fromLatin1(record.toHex()) });
        // -1 marks a request that was sent and not yet answered. A decoded reply sets the entry to
        // 1, and 0 means that nothing was asked.
        QCOMPARE(m->replyState[cmd].load(), -1);
    }

    void firmwarePathUsesItsOwnIdentifierAndOnlyItsCommands()
    {
        auto m = started(2, 12);
        m->otaHostId = 0x22;
        m->otaNodeId = 0x33;
        Recorder r(m.get());
        // The firmware slot drops commands outside its own set, so this position request must not
        // reach the adapter.
        m->send_canfd_btye_clicket(CanFdFrame { FdCmdPositionControl, 0, 1 }, QByteArray(4, 0), 4);
        QVERIFY(transmits().isEmpty());
        zlgsim::dropReplies(1);
        // The array holds five bytes but the length argument is 4, so CC must not be sent. The
        // explicit size 5 is needed because the text contains a NUL.
        m->send_canfd_btye_clicket(CanFdFrame { FdCmdOtaRequest, FdOtaPacketHeader, 1 }, QByteArray("\x05\x00\xAA\xBB\xCC", 5), 4);
        const QStringList t = transmits();
        QCOMPARE(t.size(), 1);
        // Read low byte first, the identifier is 0x82F133A2: the extended flag with childId 2,
        // command 241, node 0x33, and host 0x22 with the write bit 0x80 set. The length 4 and the
        // four data bytes follow.
        QVERIFY2(t[0].startsWith(QLatin1String("a233f182040100000500aabb")), qPrintable(t[0]));
        // A firmware request marks both firmware codes as waiting, 241 and 242.
        QCOMPARE(m->replyState[241].load(), -1);
        QCOMPARE(m->replyState[242].load(), -1);
        // The hand answers a step with its childId (a finish without a request: 1).
        zlgsim::dropReplies(1);
        m->send_canfd_btye_clicket(CanFdFrame { FdCmdOtaRequest, FdOtaTransferFinished, 1 }, QByteArray(4, 0), 4);
        m->send_canfd_btye_clicket(CanFdFrame { FdCmdOtaRequest, FdOtaTransferFinished, 1 }, QByteArray(4, 0), 4);
        QTRY_COMPARE(r.ota.size(), 1);
        QCOMPARE(r.ota[0], qMakePair(1, 3));
        QCOMPARE(m->replyState[241].load(), 1);
    }

    // The reply table ends at the last firmware code (242): a request with a
    // higher code marks nothing, and the members stored behind the table (the
    // firmware status, the reference to the reply flag, the flags and locks)
    // keep their values.
    void codesPastTheReplyTable_data()
    {
        QTest::addColumn<int>("cmd");
        QTest::addColumn<bool>("pointerForm");
        // 242 is the last code with an entry and serves as the control case. The others lie beyond
        // the table, up to the largest value a byte holds.
        for (int cmd : { 242, 243, 244, 245, 255 }) {
            QTest::addRow("code %d, byte array", cmd) << cmd << false;
            QTest::addRow("code %d, pointer", cmd) << cmd << true;
        }
    }
    void codesPastTheReplyTable()
    {
        QFETCH(int, cmd);
        QFETCH(bool, pointerForm);
        auto m = started(2, 12);
        zlgsim::dropReplies(1);
        // Nothing else locks the tactile records here: their lock's bytes must not change.
        unsigned char lockBytes[sizeof(std::mutex)];
        // A mutex cannot be copied, so its raw bytes are saved and compared later to show that
        // nothing was written over it.
        std::memcpy(lockBytes, static_cast<const void*>(&m->tactileMutex), sizeof lockBytes);
        const CanFdFrame frame { uint8_t(cmd), 0, 0 };
        if (pointerForm)
            m->send_canfd_data_clicket(frame);
        else
            m->send_canfd_data_clicket_qbytearray(frame, QByteArray(1, 0));
        QCOMPARE(transmits().size(), 1); // still sent: only the bookkeeping has no entry
        // Both members are references. Had a write past the table hit their storage, they would
        // now name another address.
        QCOMPARE(&m->otaReplied, &m->replyState[242]);
        QCOMPARE(&m->otaReplyStatus, &m->otaStatus);
        // Only 242 has an entry to mark. For the higher codes the last entry must stay 0.
        QCOMPARE(m->otaReplied.load(), cmd == 242 ? -1 : 0);
        QCOMPARE(m->otaStatus.load(), 0);
        QVERIFY(m->started.load());
        QCOMPARE(std::memcmp(lockBytes, static_cast<const void*>(&m->tactileMutex), sizeof lockBytes), 0);
        // The bytes are compared before this call, since locking and unlocking may itself change
        // them. Success shows that the mutex is still free and usable.
        QVERIFY(m->tactileMutex.try_lock());
        m->tactileMutex.unlock();
        for (int c = 0; c < 242; ++c)
            QCOMPARE(m->replyState[c].load(), 0);
    }

    void pointerFormCopiesBeforeTheQueue()
    {
        auto m = started(2, 12);
        QThread worker;
        // With the driver on another thread, the pointer form has to queue its work instead of
        // sending before it returns.
        m->moveToThread(&worker);
        worker.start();
        uint8_t bytes[2] = { 0x34, 0x12 };
        {
            // Hold the device so the queued slot cannot run before the caller changes its bytes.
            QMetaObject::invokeMethod(m.get(), [] { QThread::msleep(50); }, Qt::QueuedConnection);
            m->send_canfd_data_clicket(CanFdFrame { FdCmdPositionControl, 2, 1 }, bytes, 2);
            // The caller's buffer changes while the request is still waiting behind the sleep. If
            // only the pointer had been queued, the record would carry FF FF.
            bytes[0] = 0xFF;
            bytes[1] = 0xFF;
        }
        QTRY_COMPARE(transmits().size(), 1);
        // The identifier is 0x82130181: childId 2, command 19, write. The length is 2 and the data
        // is the old 34 12.
        QVERIFY2(transmits()[0].startsWith(QLatin1String("81011382020100003412")), qPrintable(transmits()[0]));
        // An object can be moved to another thread only from the one it lives in, so the move runs
        // on the worker and the test waits for it. The driver must be back before the worker
        // stops, because it is destroyed on the test thread.
        QMetaObject::invokeMethod(m.get(), [&m] { m->moveToThread(QCoreApplication::instance()->thread()); },
            Qt::BlockingQueuedConnection);
        worker.quit();
        // A QThread must have finished before it is destroyed, so the test waits here after asking
        // it to quit.
        worker.wait();
    }

    void pointerFormWithoutDataSendsOneZero()
    {
        auto m = started(2, 12);
        m->send_canfd_data_clicket(CanFdFrame { FdCmdErrorReport, 0, 0 });
        QCOMPARE(transmits().size(), 1);
        // Identifier 0x80200101, length 1 and a single zero byte: a read without data still
        // carries one byte of payload. The record is there without waiting because driver and
        // caller share a thread.
        QVERIFY(transmits()[0].startsWith(QLatin1String("010120800101000000")));
    }

    void oversizedPayloadRefused()
    {
        auto m = started(2, 12);
        m->send_canfd_data_clicket_qbytearray(CanFdFrame { FdCmdPositionControl, 0, 1 }, QByteArray(65, '\x11'));
        // One byte over the limit is refused as a whole, not cut to 64, and the adapter is never
        // called.
        QVERIFY(transmits().isEmpty());
        QVERIFY(logLines().contains(QStringLiteral(
            "[CanFdControlManager] payload of 65 bytes refused: a frame carries at most 64 (id=0x130181)")));
    }

    void requestsWhileClosed()
    {
        CanFdControlManager m(2);
        // The constructor logs its joint count, so the log is emptied before checking that closed
        // requests add nothing.
        clearLog();
        zlgsim::clearJournal();
        m.send_canfd_data_clicket(CanFdFrame { FdCmdCurrentReport, 0, 0 });
        // The two forms differ while the device is closed: the pointer form leaves the reply entry
        // at 0, the byte array form still marks it -1. Neither calls the adapter.
        QCOMPARE(m.replyState[FdCmdCurrentReport].load(), 0);
        m.send_canfd_data_clicket_qbytearray(CanFdFrame { FdCmdTemperatureReport, 0, 0 }, QByteArray(1, 0));
        QCOMPARE(m.replyState[FdCmdTemperatureReport].load(), -1);
        m.send_canfd_btye_clicket(CanFdFrame { FdCmdOtaRequest, 1, 1 }, QByteArray(6, 0), 6);
        QVERIFY(zlgsim::journal().isEmpty());
        QVERIFY(logLines().isEmpty());
        QVERIFY(!m.initChannel({}));
        QVERIFY(logLines().contains(QStringLiteral("Device not opened")));
        QVERIFY(zlgsim::journal().isEmpty());
    }

    void openFailures()
    {
        CanFdControlManager m(2);
        QVERIFY(!m.openDevice(QStringLiteral("ZCAN_USBCANFD_400U"), 0));
        QVERIFY(logLines().contains(QStringLiteral("Unknown device type: \"ZCAN_USBCANFD_400U\"")));
        // An unknown name is rejected before the adapter library is called.
        QVERIFY(zlgsim::journal().isEmpty());
        zlgsim::failOpen();
        QVERIFY(!m.openDevice(QStringLiteral("ZCAN_USBCANFD_MINI"), 0));
        QCOMPARE(zlgsim::journal(), QStringList { QStringLiteral("ZCAN_OpenDevice(type=43,index=0)") });
        QVERIFY(logLines().contains(QStringLiteral("Failed to open device: \"ZCAN_USBCANFD_MINI\"")));
        // A failed open leaves the driver usable: the next attempt with another type succeeds on
        // the same object.
        QVERIFY(m.openDevice(QStringLiteral("ZCAN_USBCANFD_100U"), 0));
        QCOMPARE(zlgsim::journal().last(), QStringLiteral("ZCAN_OpenDevice(type=42,index=0)"));
        m.closeDevice();
    }

    void setupFailsAtEachStep_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("calls"); // set-up calls made, the failing one included
        QTest::addRow("standard") << "0/canfd_standard" << "set canfd standard failed" << 1;
        QTest::addRow("abit") << "0/canfd_abit_baud_rate" << "set abit baud rate failed" << 2;
        QTest::addRow("dbit") << "0/canfd_dbit_baud_rate" << "set dbit baud rate failed" << 3;
        QTest::addRow("init") << "InitCAN" << "Failed to init CAN channel" << 4;
        QTest::addRow("resistance") << "0/initenal_resistance" << "enable terminal resistance failed" << 5;
        QTest::addRow("timeout") << "0/tx_timeout" << "set send timeout failed" << 6;
        // Starting is the eighth call because the merge setting before it is made in any case.
        QTest::addRow("merge ignored, start") << "StartCAN" << "Failed to start CAN channel" << 8;
        // An empty message marks the one row in which set-up must succeed.
        QTest::addRow("merge failing is ignored") << "0/set_device_recv_merge" << "" << 8;
    }
    void setupFailsAtEachStep()
    {
        QFETCH(QString, step);
        QFETCH(QString, message);
        QFETCH(int, calls);
        const QStringList full {
            "ZCAN_OpenDevice(type=41,index=7)",
            "ZCAN_SetValue(0/canfd_standard=0)",
            "ZCAN_SetValue(0/canfd_abit_baud_rate=1000000)",
            "ZCAN_SetValue(0/canfd_dbit_baud_rate=5000000)",
            "ZCAN_InitCAN(channel=0,type=1)",
            "ZCAN_SetValue(0/initenal_resistance=1)",
            "ZCAN_SetValue(0/tx_timeout=100)",
            "ZCAN_SetValue(0/set_device_recv_merge=0)",
            "ZCAN_StartCAN()",
        };
        CanFdControlManager m(2);
        zlgsim::failSetup(step);
        QVERIFY(m.openDevice(QStringLiteral("ZCAN_USBCANFD_200U"), 7));
        const bool ok = m.initChannel({ "0", "1Mbps", "5Mbps" });
        QCOMPARE(ok, message.isEmpty());
        QCOMPARE(m.started.load(), ok);
        // Entry 0 is the open call, so calls + 1 entries are expected. For the InitCAN row, 4
        // calls give the first five entries, and the close is appended after them.
        QStringList expected = full.mid(0, calls + 1);
        if (!ok) {
            expected.append(QStringLiteral("ZCAN_CloseDevice()"));
            QVERIFY(logLines().contains(message));
        } else {
            QVERIFY(logLines().contains(QStringLiteral("CAN FD started successfully")));
        }
        QCOMPARE(zlgsim::journal(), expected);
        // After a failed set-up the device is closed: requests send nothing.
        zlgsim::clearJournal();
        m.send_canfd_data_clicket_qbytearray(CanFdFrame { FdCmdPositionControl, 0, 0 }, QByteArray(1, 0));
        QCOMPARE(transmits().size(), ok ? 1 : 0);
        m.closeDevice();
        // The journal was cleared above, so a close appears here only if this call made it. After
        // a failed set-up the device is already closed and must not be closed twice.
        QCOMPARE(zlgsim::journal().contains(QStringLiteral("ZCAN_CloseDevice()")), ok);
    }

    void throttledFailureReport()
    {
        auto m = started(2, 12);
        qint64 now = 1000000;
        // The driver reads its time from this variable, so the test moves the clock forward
        // without sleeping.
        m->setClockForTest([&now] { return now; });
        zlgsim::failTransmit(4);
        // The cmd field shows the first payload byte, 0x34 here, not the command code 19.
        const QString line = QStringLiteral("Failed to transmit CAN FD frame id=0x130181 len=2 cmd=0x34");
        auto count = [&] { return logLines().count(line); };
        const CanFdFrame f { FdCmdPositionControl, 0, 1 };
        m->send_canfd_data_clicket_qbytearray(f, QByteArray("\x34\x12", 2));
        QCOMPARE(count(), 1);
        // 1000 after the first report the same failure stays silent. The next step brings the
        // distance to 6000, and it is reported again.
        now += 1000;
        m->send_canfd_data_clicket_qbytearray(f, QByteArray("\x34\x12", 2));
        QCOMPARE(count(), 1);
        now += 5000;
        m->send_canfd_data_clicket_qbytearray(f, QByteArray("\x34\x12", 2));
        QCOMPARE(count(), 2);
        // The pointer form keeps its own map: its first failure is reported at once.
        uint8_t b[2] = { 0x34, 0x12 };
        m->send_canfd_data_clicket(f, b, 2);
        QCOMPARE(count(), 3);
        // The throttle holds back log lines only. Each of the four sends was still tried on the
        // adapter.
        QCOMPARE(transmits().size(), 4);
    }

    void extendedDecoding_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("joints");
        QTest::addRow("10 joints") << 1 << 10;
        QTest::addRow("4 joints") << 4 << 4;
        QTest::addRow("1 joint") << 5 << 1;
        QTest::addRow("20 joints") << 20 << 20;
        QTest::addRow("12 joints") << 0 << 12;
    }
    void extendedDecoding()
    {
        QFETCH(int, model);
        QFETCH(int, joints);
        auto m = started(model, joints);
        Recorder r(m.get());
        const QList<int> codes { 3, 4, 17, 18, 19, 32, 33, 34 };
        for (int cmd : codes) {
            QList<int> values;
            for (int i = 0; i < joints; ++i)
                values.append(cmd * 1000 + i + 300);
            deliver(*m, { { ext(uint8_t(cmd), 0), u16s(values) } });
            QTRY_COMPARE(r.lists.value(QString::number(cmd)).size(), 1);
            QCOMPARE(r.lists[QString::number(cmd)][0], values);
            QTRY_COMPARE(m->commandValues(cmd), values);
            QCOMPARE(m->replyState[cmd].load(), 1);
            // A "one" reply for the last joint (with one joint, two bytes are an "all" reply).
            values[joints - 1] = 0xBEEF;
            deliver(*m, { { ext(uint8_t(cmd), uint8_t(joints)), u16s({ 0xBEEF }) } });
            QTRY_COMPARE(m->commandValues(cmd), values);
            // A reply for a single joint updates the stored positions without sending their list
            // signal. The other commands send the whole list again. With one joint the two bytes
            // match the "all" length, so command 19 sends it too.
            const int expected = cmd == 19 && joints > 1 ? 1 : 2;
            QTRY_COMPARE(r.lists.value(QString::number(cmd)).size(), expected);
            if (expected == 2)
                QCOMPARE(r.lists[QString::number(cmd)].last(), values);
        }
        // Control modes: 2 x joints bytes, the modes first.
        QByteArray modes;
        for (int i = 0; i < joints; ++i)
            modes.append(char(i % 3));
        // The second half is filled with 0x7F, which would show up in the list if the decoder read
        // past the modes.
        deliver(*m, { { ext(16, 0), modes + QByteArray(joints, '\x7F') } });
        QTRY_COMPARE(r.lists.value("16").size(), 1);
        QList<int> expectedModes;
        for (int i = 0; i < joints; ++i)
            expectedModes.append(i % 3);
        QCOMPARE(r.lists["16"][0], expectedModes);
        // A "one" reply for joint 0 or beyond the list changes nothing but is still delivered.
        if (joints > 1) {
            deliver(*m, { { ext(3, 0), u16s({ 7 }) }, { ext(3, 31), u16s({ 7 }) } });
            QTRY_COMPARE(r.lists.value("3").size(), 4);
            QCOMPARE(r.lists["3"][3], r.lists["3"][1]);
        }
    }

    // A report decoded while its signal has no receiver keeps its values
    // and marks its command answered; a receiver connected later is handed
    // the whole list with the next report.
    void reportsBeforeAnyReceiver_data()
    {
        QTest::addColumn<int>("cmd");
        // Command 19 is not in the list: its single-joint reply sends no list signal, which the
        // last step waits for.
        for (int cmd : { 3, 4, 17, 18, 32, 33, 34 })
            QTest::addRow("command %d", cmd) << cmd;
    }
    void reportsBeforeAnyReceiver()
    {
        QFETCH(int, cmd);
        auto m = started(20, 20);
        QList<int> values;
        for (int i = 0; i < 20; ++i)
            values.append(cmd * 100 + i);
        m->replyState[cmd].store(-1); // a request went out
        deliver(*m, { { ext(uint8_t(cmd), 0), u16s(values) } });
        QTRY_COMPARE(m->commandValues(cmd), values);
        QCOMPARE(m->replyState[cmd].load(), 1);
        m->replyState[cmd].store(-1); // another one
        // childId counts joints from 1, so the reply for childId 5 lands at index 4.
        values[4] = 0x1234;
        deliver(*m, { { ext(uint8_t(cmd), 5), u16s({ 0x1234 }) } });
        QTRY_COMPARE(m->commandValues(cmd), values);
        QCOMPARE(m->replyState[cmd].load(), 1);

        Recorder r(m.get());
        values[19] = 0x4321;
        deliver(*m, { { ext(uint8_t(cmd), 20), u16s({ 0x4321 }) } });
        QTRY_COMPARE(r.lists.value(QString::number(cmd)).size(), 1);
        QCOMPARE(r.lists[QString::number(cmd)][0], values);
        // Exactly one signal: the two earlier reports are not replayed to a late receiver, though
        // their values are part of the list it gets.
        QCOMPARE(r.total(), 1);
    }

    void manufacturerAndDeviceInformation()
    {
        auto m = started(2, 12);
        Recorder r(m.get());
        QByteArray rec = QByteArray("MODEL-XYZ").leftJustified(16, ' ') + QByteArray("SN0123456789AB");
        // The explicit length keeps the NULs inside the record. The two versions come first, then
        // 38 31, which is 12600 low byte first and is shown as 12.6, then the joint count 12.
        rec += QByteArray("\x01\x02\x03\x00\x04\x05\x06\x00\x38\x31\x0C", 11);
        QCOMPARE(rec.size(), 41);
        // Device information is accepted only with exactly 5 bytes, so the replies with 4 and 6
        // bytes give no signal and a single list is expected.
        deliver(*m, { { ext(1, 0), rec }, { ext(2, 0), QByteArray("\x01\x02\x03\x04", 4) },
                        { ext(2, 0), QByteArray(6, 1) }, { ext(2, 0), QByteArray("\x09\x08\x07\x06\x05", 5) },
                        { ext(1, 0), QByteArray("AB", 2) } });
        QTRY_COMPARE(r.info.size(), 2);
        QCOMPARE(r.info[0], (QStringList { "MODEL-XYZ       ", "SN0123456789AB", "1.2.3", "4.5.6", "12.6", "12" }));
        QCOMPARE(r.info[1][0], QStringLiteral("AB")); // missing bytes read as 0: padding, not text
        QCOMPARE(r.info[1][1], QString());
        QCOMPARE(r.info[1][4], QStringLiteral("0"));
        QTRY_COMPARE(r.lists.value("device").size(), 1);
        QCOMPARE(r.lists["device"][0], (QList<int> { 9, 8, 7, 6, 5 }));
        QCOMPARE(m->replyState[2].load(), 1);
    }

    void tactileOtaAndIgnoredCommands()
    {
        auto m = started(2, 12);
        Recorder r(m.get());
        QByteArray readings;
        for (int i = 0; i < 30; ++i)
            readings.append(char(200 + i));
        // The tactile reply is 5 bytes too long. Commands 20 and 99 carry a full list but have no
        // signal, which the total at the end confirms.
        deliver(*m, { { ext(5, 3), readings }, { ext(20, 0), u16s(QList<int>(12, 1)) }, { ext(99, 0), u16s(QList<int>(12, 1)) },
                        { ext(242, 5), QByteArray("\x07\x00\x00\x00", 4) } });
        QTRY_COMPARE(m->otaStatus.load(), 7);
        // For childId 5 the status is stored, but the request is not marked answered and no signal
        // is sent. childId 3 below does both.
        QCOMPARE(m->replyState[242].load(), 0);
        // Too short to hold a status: no verdict, nothing stored.
        deliver(*m, { { ext(242, 3), QByteArray() }, { ext(242, 3), QByteArray("\x00\x00\x00", 3) } });
        QCOMPARE(m->otaStatus.load(), 7);
        QCOMPARE(m->replyState[242].load(), 0);
        deliver(*m, { { ext(242, 3), QByteArray("\x01\x00\x00\x00", 4) } });
        QTRY_COMPARE(r.ota.size(), 1);
        QCOMPARE(r.ota[0], qMakePair(1, 3));
        QCOMPARE(m->replyState[242].load(), 1);
        const auto tactile = m->tactileRecordsCopy();
        // Records are keyed from 0, so sensor 3 is found under 2.
        QCOMPARE(tactile.keys(), QList<int> { 2 });
        QCOMPARE(tactile[2].size(), 25);
        // The last reading kept is 200 + 24. It is above 127, so the bytes must be read as
        // unsigned.
        QCOMPARE(tactile[2][24], 224);
        QCOMPARE(m->replyState[5].load(), 0);
        QCOMPARE(m->replyState[20].load(), 0);
        QCOMPARE(r.total(), 1);
    }

    // A record always holds 25 readings: a short reply's missing bytes read
    // as 0 (also over an older full record); sensor 0 names no record.
    void tactileRecordsKeepTheirLength()
    {
        auto m = started(2, 12);
        QByteArray full;
        for (int i = 0; i < 25; ++i)
            full.append(char(100 + i));
        deliver(*m, { { ext(5, 4), full }, { ext(5, 0), full }, { ext(5, 6), QByteArray("\x01\x02\x03", 3) } });
        QTRY_COMPARE(m->tactileRecordsCopy().size(), 2);
        deliver(*m, { { ext(5, 4), QByteArray("\x09\x08", 2) } });
        // value() gives defaults for a missing record, so polling never inserts or reads past one.
        // The first byte changes from 100 to 9 once the short reply is stored.
        QTRY_COMPARE(m->tactileRecordsCopy().value(3).value(0), 9);
        const auto records = m->tactileRecordsCopy();
        QCOMPARE(records.keys(), (QList<int> { 3, 5 }));
        QList<int> expected(25, 0);
        expected[0] = 9;
        expected[1] = 8;
        QCOMPARE(records[3], expected);
        expected = QList<int>(25, 0);
        expected[0] = 1;
        expected[1] = 2;
        expected[2] = 3;
        QCOMPARE(records[5], expected);
    }

    void errorAndStandardFrames()
    {
        auto m = started(2, 12);
        Recorder r(m.get());
        deliver(*m, { { 0x20000001u, QByteArray(8, 1) } });
        QTRY_COMPARE(r.errors.size(), 1);
        QCOMPARE(r.errors[0], qMakePair(2, 0x20000001));
        // The payload of an error frame is not decoded: nothing but the error signal is sent.
        QCOMPARE(r.total(), 1);
        deliver(*m, { { 0x123, QByteArray("\x0D\x05", 2) } });
        QTRY_COMPARE(r.errors.size(), 2);
        QCOMPARE(r.errors[1], qMakePair(1, 5));
        // A standard frame's error code is also sent as a list, with that single value.
        QCOMPARE(r.lists["32"], QList<QList<int>> { { 5 } });
        deliver(*m, { { 0x123, QByteArray("\x30\x01", 2) } });
        QTRY_VERIFY(logLines().contains(QStringLiteral("[CANFD] 未处理的命令: 0x30")));
        // The second byte is the joint, counted from 1, and 10 27 is 10000 low byte first. Joint
        // 13 is past the 12 joints and must not send a second list.
        deliver(*m, { { 0x123, QByteArray("\x07\x03\x10\x27", 4) }, { 0x123, QByteArray("\x07\x0D\x10\x27", 4) } });
        QTRY_COMPARE(r.lists.value("19").size(), 1);
        QCOMPARE(m->positions()[2], 10000);
        deliver(*m, { { 0x321, QByteArray("\xCD\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B", 12) } });
        QTRY_COMPARE(r.info.size(), 1);
        // Byte 1 gives the first entry, bytes 4 to 6 and 7 to 9 the two versions, and bytes 10 and
        // 11 the last two entries. Bytes 2 and 3 do not appear.
        QCOMPARE(r.info[0], (QStringList { "1", "N/A", "4.5.6", "7.8.9", "10", "11" }));
        QTRY_COMPARE(r.lists.value("device").size(), 1);
        QCOMPARE(r.lists["device"][0], QList<int> { 0x321 });
        deliver(*m, { { 0x321, QByteArray("\x0C\xFF\x05", 3) } });
        QTRY_COMPARE(r.lists.value("33").size(), 1);
        // Temperatures in standard frames are signed single bytes, so FF reads as -1. Joints
        // without a byte read as 0.
        QCOMPARE(r.lists["33"][0].mid(0, 3), (QList<int> { -1, 5, 0 }));
        // The first byte of a standard frame is not an index into the reply table, so 0x0D leaves
        // entry 13 alone.
        QCOMPARE(m->replyState[13].load(), 0);
    }

    // Texts padded with NULs to their field width read without the padding;
    // white space inside the field is the hand's and stays (the 0xC2 serial
    // number is trimmed, after cutting at its first NUL).
    void paddedTexts_data()
    {
        QTest::addColumn<uint32_t>("id");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("text");
        // The remaining 11 bytes complete the 41-byte record, so the text fields are tested at
        // their real offsets.
        const QByteArray rest = QByteArray("\x01\x02\x03\x00\x04\x05\x06\x00\x38\x31\x14", 11);
        QTest::addRow("model") << ext(1, 0)
                               << QByteArray("KALDOR-M4").leftJustified(16, '\0') + QByteArray("SN1").leftJustified(14, '\0') + rest
                               << 0 << "KALDOR-M4";
        QTest::addRow("serial") << ext(1, 0)
                                << QByteArray("KALDOR-M4").leftJustified(16, '\0') + QByteArray("SN1").leftJustified(14, '\0') + rest
                                << 1 << "SN1";
        QTest::addRow("model with its own spaces") << ext(1, 0)
                                                   << QByteArray("M4 ").leftJustified(16, '\0') + QByteArray(14, 'S') + rest
                                                   << 0 << "M4 ";
        QTest::addRow("0xC2 spaces before the padding") << 0x321u << QByteArray("\xC2 SN-7  ").leftJustified(20, '\0') << 1
                                                        << "SN-7";
        // With no NUL in the field, the text must end at its width of 19 characters. The first
        // byte is a separate literal because a hex escape would also take in the letters A to F
        // that follow.
        QTest::addRow("0xC2 full width") << 0x321u << QByteArray("\xC2") + QByteArray("ABCDEFGHIJKLMNOPQRS") << 1
                                         << "ABCDEFGHIJKLMNOPQRS";
    }
    void paddedTexts()
    {
        QFETCH(uint32_t, id);
        QFETCH(QByteArray, payload);
        QFETCH(int, entry);
        QFETCH(QString, text);
        auto m = started(2, 12);
        Recorder r(m.get());
        deliver(*m, { { id, payload } });
        QTRY_COMPARE(r.info.size(), 1);
        QCOMPARE(r.info[0][entry], text);
    }

    void receiveBatchOfFifty()
    {
        auto m = started(2, 12);
        Recorder r(m.get());
        for (int i = 0; i < 80; ++i)
            zlgsim::injectFrame(m_index, ext(3, 1), u16s({ i }));
        m->receiveSemaphore.release();
        // One release allows one pass, and a pass takes at most 50 frames, so 30 of the 80 must
        // remain until the next release.
        QTRY_COMPARE(zlgsim::waitingFrames(m_index), 30);
        QVERIFY(zlgsim::journal().contains(QStringLiteral("ZCAN_ReceiveFD(count=50)")));
        m->receiveSemaphore.release();
        QTRY_COMPARE(zlgsim::waitingFrames(m_index), 0);
        QVERIFY(zlgsim::journal().contains(QStringLiteral("ZCAN_ReceiveFD(count=30)")));
        QTRY_COMPARE(r.lists.value("3").size(), 80);
        // The frames set joint 1 to 0, 1, 2 and so on, so a final value of 79 shows that they were
        // decoded in order.
        QCOMPARE(m->commandValues(3)[0], 79);
    }

    void lateAndBadLengthAnswers()
    {
        // With the manual clock a delayed answer becomes readable only when the test advances the
        // time, not after some real delay.
        zlgsim::useManualClock(true);
        auto m = started(2, 12);
        Recorder r(m.get());
        // A late answer misses the pass its request bought and waits in the
        // adapter for a later one.
        zlgsim::delayReplies(1, 500);
        m->send_canfd_data_clicket(CanFdFrame { FdCmdTemperatureReport, 0, 0 });
        QTRY_VERIFY(zlgsim::journal().count(QStringLiteral("ZCAN_ReceiveFD(count=1)")) == 0
            && zlgsim::lateFrames(m_index) == 1);
        QTest::qWait(50); // the pass polls three times, 4 ms apart, and gives up
        QCOMPARE(m->replyState[33].load(), -1);
        zlgsim::advanceClock(500);
        QCOMPARE(zlgsim::waitingFrames(m_index), 1);
        m->receiveSemaphore.release();
        QTRY_COMPARE(m->replyState[33].load(), 1);
        // The list signal comes from the receive thread, queued to the recorder.
        QTRY_COMPARE(r.lists.value("33").size(), 1);
        // A record claiming 200 bytes is read as its 64: the "all" rule does not match,
        // and a "one" reply for childId 0 changes nothing.
        zlgsim::badLength(1, 200);
        m->send_canfd_data_clicket(CanFdFrame { FdCmdCurrentReport, 0, 0 });
        // The length does not match 24 bytes for 12 joints, so the list keeps its zeros, but the
        // signal is still sent.
        QTRY_COMPARE(r.lists.value("34").size(), 1);
        QCOMPARE(r.lists["34"][0], QList<int>(12, 0));
        // A record claiming fewer bytes than it carries is an incomplete reply.
        zlgsim::badLength(1, 3);
        m->send_canfd_data_clicket(CanFdFrame { FdCmdManufacturerInfo, 0, 0 });
        QTRY_COMPARE(r.info.size(), 1);
        // Only the first three bytes count, so the model name stops after three characters and the
        // missing fields read as 0.
        QCOMPARE(r.info[0][0], QStringLiteral("KB-"));
    }

    void jointValuesOfOneJoint()
    {
        auto m = started(1, 10);
        QCOMPARE(m->jointValues(1), (QList<int> { 0, 0, 0, 0 }));
        QList<int> pos, temp, cur, err;
        for (int i = 0; i < 10; ++i) {
            pos.append(100 + i);
            temp.append(30 + i);
            cur.append(500 + i);
            // The only non-zero error belongs to joint 4 and travels in the last frame. Waiting
            // for joint 4 to match therefore means that all four reports are decoded.
            err.append(i == 3 ? 8 : 0);
        }
        deliver(*m, { { ext(19, 0), u16s(pos) }, { ext(33, 0), u16s(temp) }, { ext(34, 0), u16s(cur) },
                        { ext(32, 0), u16s(err) } });
        // The order is position, temperature, current, error. Joint 4 is index 3, hence 103, 33,
        // 503 and 8.
        QTRY_COMPARE(m->jointValues(4), (QList<int> { 103, 33, 503, 8 }));
        QCOMPARE(m->jointValues(10), (QList<int> { 109, 39, 509, 0 }));
        // Beyond the lists (which now hold 10) and below joint 1: zeros, never a read past them.
        QCOMPARE(m->jointValues(11), (QList<int> { 0, 0, 0, 0 }));
        QCOMPARE(m->jointValues(0), (QList<int> { 0, 0, 0, 0 }));
        QCOMPARE(&m->otaReplied, &m->replyState[242]);
        QCOMPARE(&m->otaReplyStatus, &m->otaStatus);
    }

    void roundTripWithTheSimulatedHand()
    {
        auto m = started(2, 12);
        Recorder r(m.get());
        QList<int> target;
        for (int i = 0; i < 12; ++i)
            target.append(400 + 100 * i); // within one step of the simulated joints
        m->send_canfd_data_clicket_qbytearray(CanFdFrame { FdCmdPositionControl, 0, 1 }, u16s(target));
        QTRY_COMPARE(r.lists.value("19").size(), 1);
        // The list comes from the hand's answer to the write, so it has passed through encoding,
        // simulation and decoding unchanged.
        QCOMPARE(r.lists["19"][0], target);
        m->send_canfd_data_clicket(CanFdFrame { FdCmdManufacturerInfo, 0, 0 });
        QTRY_COMPARE(r.info.size(), 1);
        QCOMPARE(r.info[0][5], QStringLiteral("12"));
        QCOMPARE(r.info[0][4], QStringLiteral("12.6"));
        // A dropped answer leaves the request marked as sent.
        zlgsim::dropReplies(1);
        m->send_canfd_data_clicket(CanFdFrame { FdCmdCurrentReport, 0, 0 });
        QCOMPARE(m->replyState[34].load(), -1);
        zlgsim::scriptOtaStatuses({ 3 });
        m->send_canfd_btye_clicket(CanFdFrame { FdCmdOtaRequest, FdOtaUpdateRequest, 1 }, QByteArray(6, 0), 6);
        QTRY_COMPARE(r.ota.size(), 1);
        // The scripted status 3 comes back with childId 1, that of the update request.
        QCOMPARE(r.ota[0], qMakePair(3, 1));
        // The firmware answer must not settle the unrelated current request, which is still
        // waiting.
        QCOMPARE(m->replyState[34].load(), -1);
        m->closeDevice();
        QVERIFY(!m->started.load());
    }
};

// Creates a QCoreApplication without a GUI. The polling macros and the queued signals need its
// event loop, and one test uses its instance to find the main thread.
QTEST_GUILESS_MAIN(TstCanFdControlManager)
#include "tst_canfdcontrolmanager.moc"
