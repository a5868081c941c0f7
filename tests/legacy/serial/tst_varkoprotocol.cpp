// Frame bytes, checks and the decoding of each reply row of the serial hand
// protocol, through the controller over an in-memory transport.
#include "FakeComPort.h"

#include "legacy/serial/protocol/Crc16.h"
#include "legacy/serial/protocol/VarkoHandController.h"

#include <QtTest>

using varko::VarkoHandController;

namespace {

// Spaces are taken out before decoding, so expected frames can be written byte by byte, as in "EE
// AA FF 07".
QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

// Reference checks written bit by bit, apart from the table-driven ones.
uint16_t refXmodem(const QByteArray& b)
{
    // Starts from 0 and takes the top bit first. For the single byte 01, c begins as 0x0100, seven
    // shifts make it 0x8000, and the eighth pushes the set bit out and leaves 0x1021, the value
    // the "one byte" row of checks_data expects.
    uint16_t c = 0;
    for (char ch : b) {
        c ^= uint16_t(uint8_t(ch) << 8);
        for (int i = 0; i < 8; ++i)
            c = (c & 0x8000) ? uint16_t((c << 1) ^ 0x1021) : uint16_t(c << 1);
    }
    return c;
}

// A reply frame as the hand sends it (the check is not looked at on receive,
// but a real hand sends XMODEM).
QByteArray reply(uint16_t id, uint8_t cmd, const QByteArray& payload)
{
    // The check comes from refXmodem and not from crc16Xmodem, so an error in the table-driven
    // code cannot slip into the frames fed to the controller. The length is payload size plus one
    // for the command; a whole frame is payload size plus eight.
    QByteArray f;
    f.append(char(0xEE)).append(char(0xAA)).append(char(id & 0xFF)).append(char(id >> 8));
    f.append(char(payload.size() + 1)).append(char(cmd)).append(payload);
    const uint16_t c = refXmodem(f);
    f.append(char(c & 0xFF)).append(char(c >> 8));
    return f;
}

// Low byte first, as the frames carry their 16-bit values: 0x0203 becomes 03 02.
QByteArray u16s(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
    return b;
}

// Rising bytes make each offset recognisable: with from = 1, the byte at payload offset k is k +
// 1, so an expected value tells which byte it was read from.
QByteArray seq(int from, int count)
{
    QByteArray b;
    for (int i = 0; i < count; ++i)
        b.append(char(from + i));
    return b;
}

// The order of the members matters: hand is destroyed before port, so the port it was attached to
// outlives it. Each test builds its own Fixture and so starts with no address adopted and all
// readings at their initial values.
struct Fixture {
    FakeComPort port;
    VarkoHandController hand;
    Fixture() { hand.attachPort(&port); }
    void feed(const QByteArray& bytes) { port.deliver(bytes); }
};

} // namespace

class tst_VarkoProtocol : public QObject {
    Q_OBJECT

private slots:
    void checks_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("xmodem");
        QTest::addColumn<int>("modbus");
        // With no bytes each function returns its start value, 0 for XMODEM and FFFF for MODBUS.
        QTest::newRow("empty") << QByteArray() << 0x0000 << 0xFFFF;
        QTest::newRow("check string") << QByteArray("123456789") << 0x31C3 << 0x4B37;
        QTest::newRow("one byte") << hex("01") << 0x1021 << 0x807E;
    }
    void checks()
    {
        QFETCH(QByteArray, input);
        QFETCH(int, xmodem);
        QFETCH(int, modbus);
        const auto* p = reinterpret_cast<const uint8_t*>(input.constData());
        QCOMPARE(int(crc16Xmodem(p, size_t(input.size()))), xmodem);
        QCOMPARE(int(crc16Modbus(p, size_t(input.size()))), modbus);
    }

    void checkOfFullBlockMatchesBitwiseReference()
    {
        QByteArray block(2048, '\0');
        // Since 37 is odd, the pattern runs through all 256 byte values before it repeats, so the
        // 2048 bytes hold each value eight times.
        for (int i = 0; i < block.size(); ++i)
            block[i] = char((i * 37 + 11) & 0xFF);
        QCOMPARE(crc16Xmodem(reinterpret_cast<const uint8_t*>(block.constData()), 2048), refXmodem(block));
    }

    // Every length (each way its last bytes are taken), and the check carried
    // on from any cut of the same bytes.
    void checkOfEachLengthAndCutMatchesBitwiseReference()
    {
        QByteArray block(40, '\0');
        for (int i = 0; i < block.size(); ++i)
            block[i] = char((i * 113 + 0xEE) & 0xFF);
        const auto* p = reinterpret_cast<const uint8_t*>(block.constData());
        for (int n = 0; n <= block.size(); ++n) {
            const uint16_t whole = refXmodem(block.left(n));
            QCOMPARE(crc16Xmodem(p, size_t(n)), whole);
            // The check of the first cut bytes is handed on as the start for the remaining n -
            // cut. Cuts at 0 and at n are included, so an empty first or second part must leave
            // the result unchanged as well.
            for (int cut = 0; cut <= n; ++cut)
                QCOMPARE(crc16XmodemFrom(crc16Xmodem(p, size_t(cut)), p + cut, size_t(n - cut)), whole);
        }
    }

    // Every sender's frame, byte for byte, with the unknown id and an adopted one.
    void requestFrames_data()
    {
        QTest::addColumn<int>("adoptId");
        QTest::addColumn<int>("op");
        QTest::addColumn<QByteArray>("expected");
        // Until a reply has fixed the address, frames go out with 2047, which is 07FF and so FF 07
        // on the wire. The length counts the command: 01 for a bare command, 08 for the seven
        // request bytes. The three update rows differ only in their last two bytes, the trailer
        // each sender puts on.
        QTest::newRow("read positions, id 2047") << -1 << 0 << hex("EE AA FF 07 01 09 7A 0B");
        QTest::newRow("read positions, id 0x0102") << 0x0102 << 0 << hex("EE AA 02 01 01 09 11 1F");
        QTest::newRow("version, no-check trailer") << -1 << 1 << hex("EE AA FF 07 01 CD 55 55");
        QTest::newRow("set position 3 to 4096") << -1 << 2 << hex("EE AA FF 07 04 06 03 00 10 BB AB");
        QTest::newRow("update request, XMODEM") << -1 << 3 << hex("EE AA FF 07 08 F1 01 88 13 00 00 03 00 E2 C7");
        QTest::newRow("update request, MODBUS") << -1 << 4 << hex("EE AA FF 07 08 F1 01 88 13 00 00 03 00 50 23");
        QTest::newRow("update request, no check") << -1 << 5 << hex("EE AA FF 07 08 F1 01 88 13 00 00 03 00 55 55");
        QTest::newRow("joint parameters of joint 4") << -1 << 6 << hex("EE AA FF 07 05 D0 04 00 00 00 18 52");
        QTest::newRow("report interval 1000, id 0x0305") << 0x0305 << 7 << hex("EE AA 05 03 03 28 E8 03 79 68");
        QTest::newRow("play action 7") << -1 << 8 << hex("EE AA FF 07 02 0F 07 7A 48");
        QTest::newRow("enable") << -1 << 9 << hex("EE AA FF 07 02 01 01 B3 0B");
    }
    void requestFrames()
    {
        QFETCH(int, adoptId);
        QFETCH(int, op);
        Fixture f;
        // The address is not set directly but learnt from a reply, the way the controller gets it
        // in use. An error code reply serves for this, as it writes nothing to the port.
        if (adoptId >= 0) {
            f.feed(reply(uint16_t(adoptId), varko::CmdReadErrorCode, u16s({0})));
            QCOMPARE(int(f.hand.deviceId), adoptId);
        }
        const uint8_t request[7] = {0x01, 0x88, 0x13, 0x00, 0x00, 0x03, 0x00};
        switch (op) {
        case 0: QVERIFY(f.hand.requestPositions(false)); break;
        case 1: QVERIFY(f.hand.requestVersion()); break;
        // 9000 is above the largest position, so 4096 goes out, seen as 00 10 in the expected
        // frame.
        case 2: QVERIFY(f.hand.setPosition(3, 9000)); break;
        case 3: f.hand.sendOtaRequest(request, 7); break;
        case 4: f.hand.sendOtaRequestModbus(request, 7); break;
        case 5: f.hand.sendNoCheckRequest(7, request); break;
        case 6: f.hand.readJointParameters(4); break;
        case 7: f.hand.setReportInterval(1000); break;
        case 8: f.hand.playAction(7); break;
        // Nothing answers here, so setEnable cannot be confirmed and its result is not looked at.
        // The frame it wrote before waiting is what gets compared.
        case 9: f.hand.setEnable(1); break;
        }
        QFETCH(QByteArray, expected);
        QVERIFY(!f.port.writes.isEmpty());
        // Taking the first write leaves out whatever a sender may write after it. The hex text
        // makes a mismatch readable in the test log.
        QCOMPARE(f.port.writes.first().toHex(' '), expected.toHex(' '));
    }

    void setAllPositionsClampsInCallersArray()
    {
        Fixture f;
        // One value above the limit and one exactly on it. The limiting is done in the array
        // passed in, so the caller sees 4096 in place of 5000 afterwards, and commandedPositions
        // holds the limited value too.
        uint16_t values[10] = {5000, 1, 2, 3, 4, 5, 6, 7, 8, 4096};
        QVERIFY(f.hand.setAllPositions(values));
        QCOMPARE(values[0], uint16_t(4096));
        QCOMPARE(f.hand.commandedPositions[0], uint16_t(4096));
        const QByteArray sent = f.port.writes.first();
        // Six bytes up to the command, twenty for ten 16-bit values and two for the check make 28.
        // The length byte is 21, or 15 in hex, and the check covers the first 26 bytes.
        QCOMPARE(sent.size(), 28);
        QCOMPARE(sent.mid(4, 4), hex("15 08 00 10"));
        QCOMPARE(int(crc16Xmodem(reinterpret_cast<const uint8_t*>(sent.constData()), 26)),
                 uint8_t(sent[26]) | (uint8_t(sent[27]) << 8));
    }

    void compoundControlPayload()
    {
        Fixture f;
        std::vector<uint16_t> v(30);
        for (int i = 0; i < 30; ++i)
            v[size_t(i)] = uint16_t(0x0100 + i);
        f.hand.sendCompoundControl(v);
        const QByteArray sent = f.port.writes.first();
        // The first 20 values take two bytes each and the last 10 one byte each: 40 + 10 = 50
        // payload bytes, 51 with the command, 58 in the whole frame.
        QCOMPARE(sent.size(), 58);
        QCOMPARE(uint8_t(sent[4]), uint8_t(51));
        QCOMPARE(sent.mid(6, 4), hex("00 01 01 01"));
        // The single bytes start 40 into the payload. Value 20 is 0x0114 and goes out as 0x14,
        // which is 20 again; its high byte is lost, so these ten entries carry only 0 to 255.
        QCOMPARE(sent.mid(6 + 40, 10), seq(20, 10)); // low bytes of 20..29
    }

    void refusedSends()
    {
        Fixture f;
        // Joints count from 1 to 10, so 0 and 11 are the nearest values outside. A refused call
        // returns false and writes nothing, which the empty list of writes below confirms.
        QVERIFY(!f.hand.setPosition(0, 100));
        QVERIFY(!f.hand.setPosition(11, 100));
        QVERIFY(!f.hand.writeSerialNumber({}));
        // A serial number needs at least 19 bytes: 18 are refused, while 25 are accepted and cut
        // to 19, giving a frame of 6 + 19 + 2 = 27.
        QVERIFY(!f.hand.writeSerialNumber(std::vector<uint8_t>(18, 'A')));
        QByteArray big(121, 'x');
        QVERIFY(!f.hand.sendFrame(varko::Cmd52, reinterpret_cast<const uint8_t*>(big.constData()), 121));
        QCOMPARE(f.port.writes.size(), 0);
        // 120 payload bytes are the most a frame may carry when sending; with the eight bytes
        // around them the frame is 128 long.
        QVERIFY(f.hand.sendFrame(varko::Cmd52, reinterpret_cast<const uint8_t*>(big.constData()), 120));
        QCOMPARE(f.port.writes.last().size(), 128);
        QVERIFY(f.hand.writeSerialNumber(std::vector<uint8_t>(25, 'S')));
        QCOMPARE(f.port.writes.last().size(), 27); // only the first 19 bytes go out
    }

    void noCheckRequestKinds()
    {
        Fixture f;
        f.hand.otaStatus = 5;
        const uint8_t request[7] = {1, 2, 3, 4, 5, 6, 7};
        // Kind 1 sends the bare version command, ignores the request bytes and leaves otaStatus
        // alone. Kind 7 sends all seven request bytes and sets otaStatus to 99, replacing the 5
        // from before.
        QVERIFY(f.hand.sendNoCheckRequest(1, request));
        QCOMPARE(f.hand.otaStatus.load(), 5);
        QCOMPARE(f.port.writes.last(), hex("EE AA FF 07 01 CD 55 55"));
        QVERIFY(f.hand.sendNoCheckRequest(7, request));
        QCOMPARE(f.hand.otaStatus.load(), 99);
        QCOMPARE(f.port.writes.last().mid(6, 7), QByteArray(reinterpret_cast<const char*>(request), 7));
    }

    void replyRows()
    {
        // One controller takes all the replies in turn, so readings carry over from one step to
        // the next. A field filled by several commands, such as jointPositions or currents, must
        // be checked before the next reply that writes it.
        Fixture f;
        auto& h = f.hand;
        f.feed(reply(7, varko::CmdReadPositions, u16s({1, 2, 3, 4, 5, 6, 7, 8, 9, 4000})));
        QCOMPARE(h.jointPositions[9], uint16_t(4000));
        QCOMPARE(h.replyStatus(varko::CmdReadPositions), 1);

        QByteArray all = u16s({10, 11, 12, 13, 14, 15, 16, 17, 18, 19}) + u16s({20, 21, 22, 23, 24, 25, 26, 27, 28, 29});
        // The payload is ten positions, ten speeds, then one byte per joint for the current and
        // ten more bytes, 60 in all. The current byte is scaled by 255: 02 gives 510 and 01 gives
        // 255. CmdReadCurrents below sends 16-bit values instead, and they are stored as they
        // come. The speeds go to positionReplySpeeds, apart from speeds.
        all += hex("02 00 00 00 00 00 00 00 00 01") + QByteArray(10, '\x7F');
        f.feed(reply(7, varko::CmdSetAllPositions, all));
        QCOMPARE(h.jointPositions[0], uint16_t(10));
        QCOMPARE(h.positionReplySpeeds[9], uint16_t(29));
        QCOMPARE(h.currents[0], uint16_t(510));
        QCOMPARE(h.currents[9], uint16_t(255));

        f.feed(reply(7, varko::CmdReadTemperatures, seq(30, 10)));
        QCOMPARE(h.temperatures[9], uint8_t(39));
        f.feed(reply(7, varko::CmdReadErrorCode, u16s({0x0203})));
        QCOMPARE(h.errorCode, uint16_t(0x0203));
        f.feed(reply(7, varko::CmdReadAngles, u16s({90, 0, 0, 0, 0, 0, 0, 0, 0, 45})));
        QCOMPARE(h.angles[0], 90.0f);
        QCOMPARE(h.angles[9], 45.0f);
        f.feed(reply(7, varko::CmdReadLoads, u16s({0, 0, 0, 0, 0, 0, 0, 0, 0, 300})));
        QCOMPARE(h.loads[9], 300.0f);
        f.feed(reply(7, varko::CmdReadCurrents, u16s({1000, 0, 0, 0, 0, 0, 0, 0, 0, 0})));
        QCOMPARE(h.currents[0], uint16_t(1000));
        f.feed(reply(7, varko::CmdReadSpeeds, u16s({0, 77, 0, 0, 0, 0, 0, 0, 0, 0})));
        QCOMPARE(h.speeds[1], uint16_t(77));
        // The joint number comes first and counts from 1, so 03 fills index 2. The value 0x2710 is
        // 10000: the 4096 limit applies to what is sent, not to what the hand reports.
        f.feed(reply(7, varko::CmdSetPosition, hex("03 10 27")));
        QCOMPARE(h.jointPositions[2], uint16_t(10000));
        f.feed(reply(7, varko::Cmd27, hex("0A 34 12")));
        QCOMPARE(h.secondaryPositions[9], uint16_t(0x1234));
        f.feed(reply(7, varko::Cmd24, u16s({5, 0, 0, 0, 0, 0, 0, 0, 0, 0})));
        QCOMPARE(h.secondaryPositions[0], uint16_t(5));
        f.feed(reply(7, varko::CmdReadEnable, hex("01")));
        QCOMPARE(h.enableState, 1u);
        // The status keeps the byte itself and is not reduced to 0 or 1, so a 2 stays a 2.
        f.feed(reply(7, varko::CmdSave, hex("02")));
        QCOMPARE(h.replyStatus(varko::CmdSave), 2);
        f.feed(reply(7, varko::Cmd129, hex("AB")));
        QCOMPARE(h.resultByte, uint8_t(0xAB));
        f.feed(reply(7, varko::Cmd38, seq(1, 10)));
        QCOMPARE(h.reply38Bytes[9], uint8_t(10));
        f.feed(reply(7, varko::Cmd39, seq(1, 7)));
        QCOMPARE(h.reply39Bytes[6], uint8_t(7));
        // Twenty values in one reply: the first ten fill extraValuesA, the next ten extraValuesB.
        f.feed(reply(7, varko::Cmd48, u16s({1, 0, 0, 0, 0, 0, 0, 0, 0, 2}) + u16s({3, 0, 0, 0, 0, 0, 0, 0, 0, 4})));
        QCOMPARE(h.extraValuesA[9], uint16_t(2));
        QCOMPARE(h.extraValuesB[0], uint16_t(3));
        f.feed(reply(7, varko::CmdReadSerialNumber, QByteArray("KB-SN-0000000000042")));
        QCOMPARE(QString::fromStdString(h.serialNumber), QStringLiteral("KB-SN-0000000000042"));
        // A shorter serial number comes padded with NULs: they are not part of it.
        f.feed(reply(7, varko::CmdReadSerialNumber, QByteArray("KB 42 ").leftJustified(19, '\0')));
        // Only the padding is cut off. The space in front of it belongs to the number and stays.
        QCOMPARE(h.serialNumber, std::string("KB 42 "));
        f.feed(reply(7, varko::CmdReadSerialNumber, QByteArray(19, '\0')));
        QCOMPARE(h.serialNumber, std::string());
        // Read in order: 03 is the type, 01 02 the short version, 01 00 05 the software, 02 00 00
        // the hardware and 07 the tail. Each version byte becomes a decimal number between dots.
        f.feed(reply(7, varko::CmdReadVersion, hex("03 01 02 01 00 05 02 00 00 07")));
        QCOMPARE(h.deviceType, uint8_t(3));
        QCOMPARE(h.shortVersion, std::string("1.2"));
        QCOMPARE(h.softwareVersion, std::string("1.0.5"));
        QCOMPARE(h.hardwareVersion, std::string("2.0.0"));
        QCOMPARE(h.versionTail, 7u);
        f.feed(reply(7, varko::CmdOtaStatus, hex("00 01 00 00 00")));
        QCOMPARE(h.otaStatus.load(), 1);
        // The status starts at the second payload byte, low byte first: 01 01 gives 0x101, while
        // 01 00 in the reply before gave 1.
        f.feed(reply(7, varko::CmdOtaPacket, hex("00 01 01 00 00")));
        QCOMPARE(h.otaStatus.load(), 0x101);
    }

    void tactileRecords()
    {
        Fixture f;
        // A record that has not arrived yet still has its full 25 bytes, all zero.
        QCOMPARE(f.hand.tactileRecord(1), std::vector<uint8_t>(25, 0));
        f.feed(reply(7, varko::CmdReadTactile1, seq(1, 48)));
        // The 48 bytes are three records of 16. tactileRecord() returns a record last byte first
        // and fills it up to 25 with zeros in front, so record 1 reads nine zeros, then 16 down to
        // 1. Record 3 holds bytes 33 to 48 and therefore ends in 33.
        std::vector<uint8_t> expected(9, 0);
        for (int v = 16; v >= 1; --v)
            expected.push_back(uint8_t(v));
        QCOMPARE(f.hand.tactileRecord(1), expected);
        QCOMPARE(f.hand.tactileRecord(3)[24], uint8_t(33));
        // Tactile replies store their data without setting a reply status, so nothing can wait on
        // that status for them.
        QCOMPARE(f.hand.replyStatus(varko::CmdReadTactile1), 0);
        // Here 50 bytes make two full records of 25, with no zeros added. Record 6 is bytes 1 to
        // 25 and ends in 1; record 7 is 26 to 50 and begins with 50.
        f.feed(reply(7, varko::CmdReadTactile3, seq(1, 50)));
        QCOMPARE(f.hand.tactileRecord(7)[0], uint8_t(50));
        QCOMPARE(f.hand.tactileRecord(6)[24], uint8_t(1));
        f.feed(reply(7, varko::Cmd17, seq(100, 17)));
        QCOMPARE(int(f.hand.tactileRecords[17][0]), 101); // p0 is skipped
    }

    void registerLayouts_data()
    {
        QTest::addColumn<int>("joint");
        QTest::addColumn<int>("payloadSize");
        QTest::newRow("long layout, joint 1") << 1 << 51;
        QTest::newRow("short layout, joint 4") << 4 << 43;
        QTest::newRow("no layout, joint 11") << 11 << 51;
        QTest::newRow("short reply reads zeros") << 1 << 5;
    }
    void registerLayouts()
    {
        QFETCH(int, joint);
        QFETCH(int, payloadSize);
        Fixture f;
        // The layout is chosen by parameterJoint and not by the size of the reply: the same 51
        // bytes are decoded for joint 1 and give only zeros for joint 11.
        f.hand.parameterJoint = joint;
        f.feed(reply(7, varko::CmdReadJointParameters, seq(1, payloadSize)));
        const auto& r = f.hand.registerValues;
        QCOMPARE(r.size(), size_t(40));
        // The status becomes 1 in every row, even for a joint without a layout or a reply that is
        // too short, so it tells that a reply came and not that the registers hold real values.
        // The list has 40 entries in each case.
        QCOMPARE(f.hand.replyStatus(varko::CmdReadJointParameters), 1);
        if (joint == 11) {
            QCOMPARE(r, std::vector<uint16_t>(40, 0));
        } else if (payloadSize == 5) {
            QCOMPARE(r[3], uint16_t(4));
            // Register 4 takes two bytes at offsets 4 and 5, and the payload ends after offset 4.
            // The present low byte is kept, giving 5, and not discarded with the missing one.
            QCOMPARE(r[4], uint16_t(5)); // high byte past the payload reads 0
            QCOMPARE(r[5], uint16_t(0));
            QCOMPARE(r[34], uint16_t(0));
        } else if (joint == 1) {
            // Registers are one or two bytes wide, so index and offset drift apart: register 4
            // starts at offset 4, register 22 already at offset 26. Register 34 is the single byte
            // at offset 50, the last of the payload; the entries after it stay 0.
            QCOMPARE(r[4], uint16_t(5 | (6 << 8)));
            QCOMPARE(r[22], uint16_t(27 | (28 << 8)));
            QCOMPARE(r[34], uint16_t(51));
            QCOMPARE(r[35], uint16_t(0));
        } else {
            QCOMPARE(r[15], uint16_t(19 | (20 << 8)));
            QCOMPARE(r[20], uint16_t(43));
            QCOMPARE(r[21], uint16_t(0));
        }
    }

    // Receive framing: chunks, garbage, rejection and resynchronisation.
    void framing_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QList<int>>("expectedPositions"); // joint 1 value after each step; -1 unchanged
        const QByteArray a = reply(7, varko::CmdReadPositions, u16s({111, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
        const QByteArray b = reply(7, varko::CmdReadPositions, u16s({222, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
        QTest::newRow("garbage before") << QList<QByteArray> {hex("00 11 EE 22") + a} << QList<int> {111};
        // The cuts fall after EE AA and the low address byte, and then after 13 bytes, within the
        // payload. Neither part may change a reading before the last one completes the frame.
        QTest::newRow("split in three") << QList<QByteArray> {a.left(3), a.mid(3, 10), a.mid(13)} << QList<int> {-1, -1, 111};
        QTest::newRow("split after first byte") << QList<QByteArray> {hex("33") + a.left(1), a.mid(1)} << QList<int> {-1, 111};
        QTest::newRow("two in one chunk") << QList<QByteArray> {a + b} << QList<int> {222};
        // EE AA inside garbage with an impossible length: the frame right behind it survives.
        QTest::newRow("false start, length 200") << QList<QByteArray> {hex("EE AA 07 00 C8") + a} << QList<int> {111};
        // A length of 0 cannot be right, since it counts the command byte too.
        QTest::newRow("false start, length 0") << QList<QByteArray> {hex("EE AA 07 00 00 01 02") + a} << QList<int> {111};
        // A bogus header whose length covers the start of a real frame.
        QTest::newRow("false start over a frame") << QList<QByteArray> {hex("EE AA 07 00 05") + a} << QList<int> {111};
    }
    // In the row with length 5 the bogus header claims 12 bytes, its own five and the first seven
    // of the real frame. Joint 1 still has to read 111, so the search must go on just behind the
    // false start and not after the 12 bytes.
    void framing()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QList<int>, expectedPositions);
        Fixture f;
        // With the address fixed beforehand, no row depends on which frame would have set it.
        f.hand.deviceId = 7;
        for (int i = 0; i < chunks.size(); ++i) {
            f.feed(chunks[i]);
            const int want = expectedPositions[i];
            // An entry of -1 is compared with 0, the initial reading, so it may stand only before
            // the first step that sets a position.
            QCOMPARE(int(f.hand.jointPositions[0]), want < 0 ? 0 : want);
        }
        QCOMPARE(f.hand.pendingReceiveBytes(), size_t(0));
    }

    // What the receiver remembers between arrivals (how many bytes the
    // front needs) changes nothing it decides: over streams of replies,
    // replies of another address, false starts (lengths 0, short, long and
    // past any frame), flipped checks and garbage, fed in chunks down to one
    // byte, it has after every chunk handled the same replies, holds the same
    // bytes and shows the same readings as a receiver handed everything so far
    // in one arrival.
    void chunkedArrivalsHandleWhatOneArrivalDoes_data()
    {
        QTest::addColumn<int>("chunk"); // 0: sizes drawn per chunk
        QTest::newRow("one byte") << 1;
        QTest::newRow("three bytes") << 3;
        QTest::newRow("mixed") << 0;
    }
    void chunkedArrivalsHandleWhatOneArrivalDoes()
    {
        QFETCH(int, chunk);
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        // The replies of another address make the controller log warnings, hence the silent
        // handler. The guard puts the old one back on every way out, including the early return of
        // a failed QCOMPARE.
        const auto restore = qScopeGuard([previous] { qInstallMessageHandler(previous); });
        // A fixed seed for each row makes the streams the same in every run, so a failure can be
        // repeated.
        QRandomGenerator random(811u + uint(chunk));
        int handledInAll = 0;
        for (int stream = 0; stream < 40; ++stream) {
            QByteArray bytes;
            while (bytes.size() < 240) {
                QByteArray data(int(random.bounded(0, 24)), Qt::Uninitialized);
                for (char& c : data)
                    c = char(random.bounded(256));
                switch (random.bounded(7)) {
                case 0: { // all ten positions
                    QByteArray positions(20, Qt::Uninitialized);
                    for (char& c : positions)
                        c = char(random.bounded(256));
                    bytes += reply(7, varko::CmdReadPositions, positions);
                    break;
                }
                case 1: bytes += reply(7, varko::CmdSetEnable, QByteArray(1, char(random.bounded(2)))); break;
                case 2: bytes += reply(8, varko::CmdReadPositions, data); break; // another address
                case 3: { // a flipped check over an EE AA inside the payload
                    // A receiver that rejects this frame and searches on inside it meets another
                    // EE AA, followed by random address and length bytes. XOR with 0x21 changes
                    // the last byte whatever it was, so the check is never the right one.
                    QByteArray f = reply(7, varko::CmdReadPositions, hex("EE AA") + data);
                    f[f.size() - 1] = char(f[f.size() - 1] ^ 0x21);
                    bytes += f;
                    break;
                }
                case 4: // a false start whose length is 0, short, long, or past any frame
                    // Only these five bytes are added, so the claimed length reaches into whatever
                    // piece comes next. A length of 30 claims 37 bytes, which may cover a complete
                    // reply.
                    bytes += hex("EE AA 07 00");
                    bytes.append(char(QList<int> {0, 3, 30, 200}[random.bounded(4)]));
                    break;
                default: bytes += data.left(int(random.bounded(8))); break;
                }
            }
            Fixture chunked;
            int handled = 0;
            // The tick source doubles as a counter: it goes up by one each time the controller
            // asks for the time, which stands here for a reply handled. It is set back to 0
            // afterwards so that a reading taken during installation does not count.
            chunked.hand.setTickSource([&handled] { return int64_t(++handled); });
            handled = 0;
            for (qsizetype pos = 0; pos < bytes.size();) {
                const qsizetype n = std::min<qsizetype>(chunk > 0 ? chunk : random.bounded(1, 30), bytes.size() - pos);
                chunked.feed(bytes.mid(pos, n));
                pos += n;
                // A fresh receiver gets the whole prefix at every step, so a difference shows at
                // the first chunk that causes it and not only at the end of the stream.
                Fixture whole;
                int wholeHandled = 0;
                whole.hand.setTickSource([&wholeHandled] { return int64_t(++wholeHandled); });
                wholeHandled = 0;
                whole.feed(bytes.left(pos));
                QCOMPARE(handled, wholeHandled);
                QCOMPARE(chunked.hand.pendingReceiveBytes(), whole.hand.pendingReceiveBytes());
                // The address is left open on purpose of the comparison: if the first frame
                // accepted comes from 8, both receivers must adopt 8 and then drop the replies
                // from 7.
                QCOMPARE(chunked.hand.deviceId, whole.hand.deviceId);
                QCOMPARE(chunked.hand.jointPositions, whole.hand.jointPositions);
                QCOMPARE(chunked.hand.replyStatus(varko::CmdSetEnable), whole.hand.replyStatus(varko::CmdSetEnable));
            }
            handledInAll += handled;
        }
        // Two receivers that handle nothing would agree as well; this lower bound keeps the
        // comparisons from passing on empty results.
        QVERIFY2(handledInAll > 150, qPrintable(QString::number(handledInAll))); // the streams do hold replies
    }

    // A new connection drops the bytes of a long reply still coming, and
    // with them the wait for its end: a short reply of the new hand is
    // handled as it comes.
    void newConnectionForgetsTheReplyStillComing()
    {
        Fixture f;
        f.feed(reply(7, varko::CmdSetEnable, hex("00"))); // fixes the address
        // Ten of the 28 bytes arrive, so the controller holds them and waits for 18 more.
        f.feed(reply(7, varko::CmdReadPositions, QByteArray(20, '\x01')).left(10));
        QCOMPARE(f.hand.pendingReceiveBytes(), size_t(10));
        f.hand.beginConnection();
        QCOMPARE(f.hand.pendingReceiveBytes(), size_t(0));
        // This reply is shorter than the 18 bytes still awaited and comes from address 9. It is
        // handled only because beginConnection() has dropped both the wait and the address 7; the
        // status then goes from 0 to 1.
        f.feed(reply(9, varko::CmdSetEnable, hex("01")));
        QCOMPARE(f.hand.replyStatus(varko::CmdSetEnable), 1);
        QCOMPARE(int(f.hand.deviceId), 9);
        QCOMPARE(f.hand.pendingReceiveBytes(), size_t(0));
    }

    void firstFrameFixesDeviceIdAndOthersAreDropped()
    {
        Fixture f;
        f.feed(reply(0x0042, varko::CmdReadErrorCode, u16s({1})));
        QCOMPARE(int(f.hand.deviceId), 0x42);
        // Cleared by hand, so that a dropped frame can be seen not to set it again.
        f.hand.online = false;
        // This must come before the feed. It also makes the test fail if the warning does not
        // appear, so the rejection itself is checked.
        QTest::ignoreMessage(QtWarningMsg, "[VarkoHandController] check frame error");
        f.feed(reply(0x0043, varko::CmdReadErrorCode, u16s({9})));
        QCOMPARE(f.hand.errorCode, uint16_t(1));
        QVERIFY(!f.hand.online);
    }

    void oversizedLengthIsDroppedWithoutWaiting()
    {
        Fixture f;
        QTest::ignoreMessage(QtWarningMsg, "[VarkoHandController] check frame error");
        // The receive limit is lower than the one for sending: a length of 61 is decoded in
        // replyRows, 65 is dropped. What remains in the buffer may only be a few bytes at the end,
        // not a frame still being waited for.
        f.feed(reply(7, varko::Cmd52, QByteArray(64, 'z'))); // length 65
        QVERIFY(!f.hand.online);
        QVERIFY(f.hand.pendingReceiveBytes() < 7);
    }

    // Device input out of range changes only the arrival bookkeeping.
    void jointOutOfRange_data()
    {
        QTest::addColumn<int>("cmd");
        QTest::addColumn<int>("joint");
        // 0 and 11 lie directly outside the range 1 to 10. The joint is used as index joint - 1,
        // so without a range check 0 would write in front of the array and 11 behind it.
        for (int cmd : {6, 7, 22, 23, 27, 28})
            for (int joint : {0, 11, 255})
                QTest::addRow("cmd %d joint %d", cmd, joint) << cmd << joint;
    }
    void jointOutOfRange()
    {
        QFETCH(int, cmd);
        QFETCH(int, joint);
        Fixture f;
        // The payload has the right shape, a joint byte and a 16-bit value, so only the joint
        // number can be the reason that nothing is stored. The reply still proves the hand is
        // there and sets online.
        f.feed(reply(7, uint8_t(cmd), QByteArray(1, char(joint)) + u16s({999})));
        QVERIFY(f.hand.online);
        QCOMPARE(f.hand.jointPositions, (std::array<uint16_t, 10> {}));
        QCOMPARE(f.hand.secondaryPositions, (std::array<uint16_t, 10> {}));
        QCOMPARE(f.hand.replyStatus(uint8_t(cmd)), 0);
    }

    void wrongLengthChangesOnlyArrival()
    {
        Fixture f;
        // Six payload bytes in place of twenty, in a frame that is otherwise complete. No part of
        // it is used: even joint 1, whose value is present, stays 0.
        f.feed(reply(7, varko::CmdReadPositions, u16s({5, 5, 5})));
        QVERIFY(f.hand.online);
        QCOMPARE(f.hand.jointPositions[0], uint16_t(0));
        QCOMPARE(f.hand.replyStatus(varko::CmdReadPositions), 0);
    }
};

QTEST_GUILESS_MAIN(tst_VarkoProtocol)
#include "tst_varkoprotocol.moc"
