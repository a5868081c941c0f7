// The simulated CAN-FD adapter and its hand, driven through the library calls
// alone: the older command set in standard frames, late answers on the manual
// clock, lying record lengths and the firmware steps' answers.
#include "zlgcan/ZlgSimControl.h"
#include "zlgcan/zlgcan.h"

#include <QtTest>

#include <cstring>

namespace {

// The data is copied unchecked, so callers keep it within the frame's data bytes; the longest sent
// here is a 64-byte firmware chunk.
ZcanFdTransmitRecord record(uint32_t idWord, const QByteArray& data)
{
    ZcanFdTransmitRecord r;
    r.frame.id = idWord;
    r.frame.len = uint8_t(data.size());
    std::memcpy(r.frame.data, data.constData(), size_t(data.size()));
    return r;
}

// Takes whatever is pending without waiting: the count sizes the buffer, the wait time is 0, and
// mid() cuts the list to the records really handed over. An empty queue gives an empty list, which
// the tests read as "no answer".
QList<ZcanFdReceiveRecord> receiveAll(ZCAN_DEVICE_HANDLE h)
{
    QList<ZcanFdReceiveRecord> out;
    const uint32_t n = ZCAN_GetReceiveNum(h, ZCAN_TYPE_CANFD);
    if (n == 0)
        return out;
    QList<ZcanFdReceiveRecord> buffer(n);
    const uint32_t got = ZCAN_ReceiveFD(h, buffer.data(), n, 0);
    return buffer.mid(0, got);
}

// The length in a record may be a lie (200 in badLengthLiesAboutTheBytes), so it is capped at 64
// before it is used to read the data.
QByteArray bytesOf(const ZcanFdReceiveRecord& r)
{
    return QByteArray(reinterpret_cast<const char*>(r.frame.data), std::min<int>(r.frame.len, 64));
}

// Builds an extended identifier: child in bits 24 to 28, command in bits 16 to 23, and 0x80
// marking a write. For example ext(241, 3, true) is 0x03F10181 plus the extended flag. A child
// above 31 would run into the flag bits.
uint32_t ext(uint8_t cmd, uint8_t child, bool write)
{
    return ZCAN_ID_EXTENDED | (uint32_t(child) << 24) | (uint32_t(cmd) << 16) | 0x0100 | (write ? 0x80 : 0) | 1;
}

// The CRC-16 of Modbus, bit by bit with the reflected polynomial 0xA001. The cast to uint8_t
// matters: a negative char would be sign-extended and disturb the high byte too.
uint16_t modbus(const QByteArray& b)
{
    uint16_t crc = 0xFFFF;
    for (char c : b) {
        crc ^= uint8_t(c);
        for (int i = 0; i < 8; ++i)
            crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
    }
    return crc;
}

} // namespace

// Each test, and each data row, starts from a reset simulator and leaves its handle in h, so that
// cleanup() closes the device even when a check has ended the test early.
class TstZlgSim : public QObject {
    Q_OBJECT
    ZCAN_DEVICE_HANDLE h = nullptr;

    void openStarted(int index, int joints)
    {
        zlgsim::setJointCount(index, joints);
        h = ZCAN_OpenDevice(ZCAN_USBCANFD_200U, uint32_t(index), 0);
        QVERIFY(h);
        ZcanChannelConfig config;
        void* channel = ZCAN_InitCAN(h, 0, &config);
        QVERIFY(channel);
        QVERIFY(ZCAN_StartCAN(channel));
    }
    uint32_t send(uint32_t idWord, const QByteArray& data)
    {
        const ZcanFdTransmitRecord r = record(idWord, data);
        return ZCAN_TransmitFD(h, &r, 1);
    }

private slots:
    void init() { zlgsim::reset(); }
    void cleanup()
    {
        if (h)
            ZCAN_CloseDevice(h);
        h = nullptr;
    }

    // An empty answer means that the simulator must stay silent. The lengths are spelled out
    // because the strings hold zero bytes, at which a QByteArray built without a length would
    // stop.
    void standardFrameAnswers_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("answer");
        // A fresh 4-joint hand: positions 0, currents 0, speeds 32768, 35 degrees, no error.
        QTest::addRow("one position") << QByteArray("\x07\x02", 2) << QByteArray("\x07\x02\x00\x00", 4);
        QTest::addRow("position of a joint it lacks") << QByteArray("\x07\x05", 2) << QByteArray();
        QTest::addRow("all positions") << QByteArray("\x09", 1) << QByteArray("\x09", 1) + QByteArray(8, 0);
        // Two bytes per joint, low byte first: 50 00 reads as 80 for each of the four joints.
        QTest::addRow("currents") << QByteArray("\x0A", 1) << QByteArray("\x0A\x50\x00\x50\x00\x50\x00\x50\x00", 9);
        QTest::addRow("speeds") << QByteArray("\x0B", 1) << QByteArray("\x0B\x00\x80\x00\x80\x00\x80\x00\x80", 9);
        QTest::addRow("temperatures, a byte each") << QByteArray("\x0C", 1) << QByteArray("\x0C\x23\x23\x23\x23", 5);
        QTest::addRow("error code") << QByteArray("\x0D", 1) << QByteArray("\x0D\x00\x00", 3);
        QTest::addRow("serial number")
            << QByteArray("\xC2", 1) << QByteArray("\xC2KBF26120007", 12) + QByteArray(8, 0);
        QTest::addRow("versions") << QByteArray("\xCD", 1)
                                  << QByteArray("\xCD\x0C\x00\x00\x01\x02\x03\x02\x07\x01\x0C\x04", 12);
        QTest::addRow("enable acknowledged") << QByteArray("\x01\x01", 2) << QByteArray("\x01", 1);
        QTest::addRow("not of the older set") << QByteArray("\x30", 1) << QByteArray();
    }
    void standardFrameAnswers()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, answer);
        openStarted(7, 4);
        // The send counts as one frame transmitted even for requests that get no answer; only the
        // receive queue shows the difference.
        QCOMPARE(send(0x123, request), 1u);
        const auto got = receiveAll(h);
        if (answer.isEmpty()) {
            QVERIFY(got.isEmpty());
            return;
        }
        QCOMPARE(got.size(), 1);
        QCOMPARE(got[0].frame.id, 0x123u); // standard: no extended flag
        QCOMPARE(bytesOf(got[0]), answer);
    }

    void standardSetPointsMoveTheJoints()
    {
        openStarted(7, 4);
        send(0x123, QByteArray("\x06\x02\xE8\x03", 4)); // joint 2 to 1000
        // Empties the queue, so that the read-back below is the only frame left to compare.
        receiveAll(h);
        send(0x123, QByteArray("\x07\x02", 2));
        const auto got = receiveAll(h);
        QCOMPARE(got.size(), 1);
        QCOMPARE(bytesOf(got[0]), QByteArray("\x07\x02\xE8\x03", 4));
    }

    void lateAnswersWaitForTheClock()
    {
        zlgsim::useManualClock(true);
        openStarted(7, 12);
        // Holds back one answer, the next one, by 300 ms of the manual clock. The checks at 299
        // and then 300 ms pin down the exact moment it becomes due.
        zlgsim::delayReplies(1, 300);
        send(ext(19, 0, false), QByteArray(1, 0));
        send(ext(33, 0, false), QByteArray(1, 0));
        QCOMPARE(zlgsim::lateFrames(7), 1);
        auto got = receiveAll(h);
        QCOMPARE(got.size(), 1); // the second answer is on time, the first is not
        QCOMPARE((got[0].frame.id >> 16) & 0xFF, 33u);
        zlgsim::advanceClock(299);
        QVERIFY(receiveAll(h).isEmpty());
        zlgsim::advanceClock(1);
        got = receiveAll(h);
        QCOMPARE(got.size(), 1);
        QCOMPARE((got[0].frame.id >> 16) & 0xFF, 19u);
        QCOMPARE(got[0].timestamp, 0u); // made at 0 ms on the manual clock
    }

    void badLengthLiesAboutTheBytes()
    {
        openStarted(7, 12);
        zlgsim::badLength(1, 200);
        send(ext(19, 0, false), QByteArray(1, 0));
        send(ext(19, 0, false), QByteArray(1, 0));
        const auto got = receiveAll(h);
        QCOMPARE(got.size(), 2);
        QCOMPARE(int(got[0].frame.len), 200);
        // Only one answer was falsified; the second has its true length, 12 joints of two bytes
        // each.
        QCOMPARE(int(got[1].frame.len), 24);
    }

    void firmwareStepsAnswered()
    {
        openStarted(7, 12);
        // Takes the one pending answer and returns its 16-bit status, low byte first. It gives -1
        // unless there is exactly one frame, from command 242 and with the expected child, so a
        // missing or extra answer fails the comparison.
        auto status = [&](int child) {
            const auto got = receiveAll(h);
            if (got.size() != 1 || ((got[0].frame.id >> 16) & 0xFF) != 242u || ((got[0].frame.id >> 24) & 0x1F) != uint32_t(child))
                return -1;
            const QByteArray b = bytesOf(got[0]);
            return int(uint8_t(b[0]) | (uint8_t(b[1]) << 8));
        };
        QByteArray packet(2048, 0);
        for (int i = 0; i < packet.size(); ++i)
            packet[i] = char(i * 7);
        // The finish before any request is refused with 1.
        send(ext(241, 3, true), QByteArray(4, 0));
        QCOMPARE(status(3), 1);
        send(ext(241, 1, true), QByteArray("\x00\x10\x00\x00\x02\x00", 6)); // 4096 bytes, 2 packets
        QCOMPARE(status(1), 0);
        // Sends a header with the packet index and the checksum, low byte first, then the 2048
        // bytes as 32 chunks of 64. The answer is left in the queue for status(2).
        auto sendPacket = [&](int index, uint16_t crc) {
            QByteArray header;
            header.append(char(index)).append(char(0)).append(char(crc & 0xFF)).append(char(crc >> 8));
            send(ext(241, 2, true), header);
            for (int c = 0; c < 32; ++c) {
                QVERIFY(receiveAll(h).isEmpty()); // no answer before the whole packet is in
                send(ext(240, 0, true), packet.mid(64 * c, 64));
            }
        };
        sendPacket(0, modbus(packet));
        QCOMPARE(status(2), 0);
        // One flipped bit in the checksum gets the packet refused with 1, so it does not count
        // towards the two announced.
        sendPacket(1, uint16_t(modbus(packet) ^ 1));
        QCOMPARE(status(2), 1);
        // One good packet of two: incomplete.
        send(ext(241, 3, true), QByteArray(4, 0));
        QCOMPARE(status(3), 2);
        // A scripted status replaces the computed one.
        zlgsim::scriptOtaStatuses({ 0x104 });
        sendPacket(1, modbus(packet));
        // The script held a single status, used up here; the next answer is computed again and is
        // 0.
        QCOMPARE(status(2), 0x104);
        send(ext(241, 4, true), QByteArray(4, 0));
        QCOMPARE(status(4), 0);
    }

    void defaultJointCountsPerIndex()
    {
        QCOMPARE(zlgsim::defaultJointCount(0), 12);
        QCOMPARE(zlgsim::defaultJointCount(1), 10);
        QCOMPARE(zlgsim::defaultJointCount(2), 4);
        QCOMPARE(zlgsim::defaultJointCount(3), 20);
        QCOMPARE(zlgsim::defaultJointCount(4), 1);
        // Opened directly because openStarted() would set a joint count of its own. Index 1 has 10
        // joints by default, hence the 20-byte position answer below.
        h = ZCAN_OpenDevice(ZCAN_USBCANFD_MINI, 1, 0);
        ZcanChannelConfig config;
        QVERIFY(ZCAN_StartCAN(ZCAN_InitCAN(h, 0, &config)));
        send(ext(19, 0, false), QByteArray(1, 0));
        const auto got = receiveAll(h);
        QCOMPARE(got.size(), 1);
        QCOMPARE(int(got[0].frame.len), 20);
    }
};

QTEST_GUILESS_MAIN(TstZlgSim)
#include "tst_zlgsim.moc"
