// The multi-joint serial worker: frame bytes, receive framing and the
// decoding of each reply, fed without a port; one round trip over a pty.
#include "legacy/canfd/driver/CanFdFrame.h"
#include "legacy/serial/protocol/Crc16.h"
#include "legacy/serial/protocol/SerialWorker.h"
#include "support/PtyPair.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

namespace {

QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

QByteArray frame(uint8_t cmd, uint8_t child, uint8_t write, const QByteArray& data, bool address01 = true)
{
    QByteArray f = hex("EE AA 01");
    f.append(char(address01 ? 0x01 : 0x02)).append(char(cmd)).append(char(child)).append(char(write));
    f.append(char(data.size())).append(data);
    const uint16_t c = crc16Xmodem(reinterpret_cast<const uint8_t*>(f.constData()), size_t(f.size()));
    f.append(char(c & 0xFF)).append(char(c >> 8));
    return f;
}

QByteArray u16s(const QList<int>& values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
    return b;
}

QList<int> ramp(int count, int base)
{
    QList<int> v;
    for (int i = 0; i < count; ++i)
        v.append(base + i);
    return v;
}

// About 600 bytes of frames (of this worker's replies, joint values among
// them, whole and one-joint), false starts (with lengths short and long),
// frames of another address, flipped checks, bare headers and garbage.
QByteArray messyStream(QRandomGenerator& random)
{
    QByteArray bytes;
    while (bytes.size() < 600) {
        QByteArray data(int(random.bounded(0, 45)), Qt::Uninitialized);
        for (char& c : data)
            c = char(random.bounded(256));
        switch (random.bounded(8)) {
        case 0: bytes += frame(19, uint8_t(random.bounded(21)), 0, data); break;
        case 1: bytes += frame(34, 0, 0, data, false); break;
        case 2: { // a flipped check
            QByteArray f = frame(33, 1, 0, data);
            f[f.size() - 2] = char(f[f.size() - 2] ^ 0x10);
            bytes += f;
            break;
        }
        case 3: // a false start whose length reaches past what follows
            bytes += hex("EE AA 01 01 13 00 00");
            bytes.append(char(random.bounded(256)));
            break;
        case 4: bytes += hex("EE AA 01 01"); break;
        case 5: { // joint values, all twenty or one
            const uint8_t cmd = uint8_t(QList<int> {19, 32, 33, 34, 3, 4}[random.bounded(6)]);
            const bool all = random.bounded(2) == 0;
            bytes += frame(cmd, all ? 0 : uint8_t(random.bounded(1, 21)), 0, all ? data.leftJustified(40, '\x07', true) : data.left(2));
            break;
        }
        case 6: bytes += frame(19, 0, 0, data.leftJustified(40, '\x33', true)); break;
        default: bytes += data.left(int(random.bounded(8))); break;
        }
    }
    return bytes;
}

// The ways a port hands a stream over: a byte at a time, in odd sizes, in
// sizes drawn per chunk (0) and all at once (-1).
void addChunkRows()
{
    QTest::addColumn<int>("chunk");
    QTest::newRow("one byte") << 1;
    QTest::newRow("two bytes") << 2;
    QTest::newRow("three bytes") << 3;
    QTest::newRow("five bytes") << 5;
    QTest::newRow("eleven bytes") << 11;
    QTest::newRow("seventeen bytes") << 17;
    QTest::newRow("mixed") << 0;
    QTest::newRow("whole stream") << -1;
}

QList<QByteArray> chunksOf(const QByteArray& bytes, int chunk, QRandomGenerator& random)
{
    QList<QByteArray> chunks;
    for (qsizetype pos = 0; pos < bytes.size();) {
        const qsizetype want = chunk > 0 ? chunk : chunk < 0 ? bytes.size() : random.bounded(1, 40);
        const qsizetype n = std::min(want, bytes.size() - pos);
        chunks.append(bytes.mid(pos, n));
        pos += n;
    }
    return chunks;
}

// What a worker reported and holds after a stream.
struct Decoded {
    QList<QList<int>> positionReports;
    QList<QList<int>> lists;
};

QList<QList<int>> listsOf(const SerialWorker& w)
{
    return {w.currentThresholdList(), w.temperatureThresholdList(), w.positionList(),
            w.errorReportList(), w.temperatureReportList(), w.currentReportList()};
}

QByteArray manufacturerRecord()
{
    QByteArray r = QByteArray("KALDOR-M4-HAND\0\0", 16) + QByteArray("SN 42\0\0\0\0\0\0\0\0\0", 14);
    r += hex("01 02 03 00 04 05 06 00 38 31 14");
    return r;
}

} // namespace

class tst_SerialWorker : public QObject {
    Q_OBJECT

private slots:
    void encodeFrames_data()
    {
        QTest::addColumn<int>("cmd");
        QTest::addColumn<int>("child");
        QTest::addColumn<int>("write");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("read manufacturer") << 1 << 0 << 0 << QByteArray() << hex("EE AA 01 01 01 00 00 00 2C 41");
        QTest::newRow("update request of 5000 bytes") << 0xF1 << 1 << 1 << hex("88 13 00 00 03 00")
                                                      << hex("EE AA 01 01 F1 01 01 06 88 13 00 00 03 00 F6 FC");
    }
    void encodeFrames()
    {
        QFETCH(int, cmd);
        QFETCH(int, child);
        QFETCH(int, write);
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, expected);
        const FrameData fd {uint8_t(cmd), uint8_t(child), uint8_t(write), data};
        QCOMPARE(keystone::encodeFrame(fd).toHex(' '), expected.toHex(' '));
    }

    void encodeAllPositions()
    {
        FrameData fd {19, 0, 1, QByteArray(40, '\x5A')};
        const QByteArray bytes = keystone::encodeFrame(fd);
        QCOMPARE(bytes.size(), 50);
        QCOMPARE(bytes.left(8), hex("EE AA 01 01 13 00 01 28"));
        const uint16_t c = crc16Xmodem(reinterpret_cast<const uint8_t*>(bytes.constData()), 48);
        QCOMPARE(uint8_t(bytes[48]), uint8_t(c & 0xFF));
        QCOMPARE(uint8_t(bytes[49]), uint8_t(c >> 8));
        QVERIFY(keystone::encodeFrame(FrameData {19, 0, 1, QByteArray(256, 'x')}).isEmpty());
    }

    void framing_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QList<int>>("thirdPositions"); // after each chunk; -1: no signal yet
        const QByteArray a = frame(19, 3, 0, hex("10 27"));
        const QByteArray b = frame(19, 3, 0, hex("11 27"));
        QTest::newRow("garbage before") << QList<QByteArray> {hex("01 02 03 04 05") + a} << QList<int> {10000};
        QTest::newRow("split in two") << QList<QByteArray> {a.left(6), a.mid(6)} << QList<int> {-1, 10000};
        QTest::newRow("two in one read") << QList<QByteArray> {a + b} << QList<int> {10001};
        // The frame's first byte ends a read full of garbage: it is kept.
        QTest::newRow("split after first byte") << QList<QByteArray> {hex("00 01 02 03 04 05 06 07 08 09") + a.left(1), a.mid(1)}
                                                << QList<int> {-1, 10000};
        // A false start: magic inside garbage with a length covering the real frame.
        QTest::newRow("false start, bad CRC") << QList<QByteArray> {hex("EE AA 01 01 13 03 00 04") + a}
                                              << QList<int> {10000};
        QTest::newRow("false start, large length") << QList<QByteArray> {hex("EE AA 01 01 13 03 00 F0") + a}
                                                   << QList<int> {10000};
        QTest::newRow("other address, then a frame") << QList<QByteArray> {frame(19, 3, 0, hex("01 00"), false) + a}
                                                     << QList<int> {10000};
    }
    void framing()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QList<int>, thirdPositions);
        SerialWorker worker;
        QSignalSpy spy(&worker, &SerialWorker::positionControlAll);
        for (int i = 0; i < chunks.size(); ++i) {
            worker.processBytes(chunks[i]);
            if (thirdPositions[i] < 0) {
                QCOMPARE(spy.count(), 0);
            } else {
                QVERIFY(spy.count() >= 1);
                QCOMPARE(spy.last().first().value<QList<int>>()[2], thirdPositions[i]);
            }
        }
    }

    // What the look-ahead keeps between arrivals changes nothing it decides:
    // over streams of frames, false starts (with lengths short and long),
    // frames of another address, flipped checks and garbage, fed in chunks
    // down to one byte, the frames taken with the kept state are exactly
    // those taken when every call looks at its buffer anew.
    void lookaheadKeptBetweenArrivalsTakesTheSameFrames_data() { addChunkRows(); }
    void lookaheadKeptBetweenArrivalsTakesTheSameFrames()
    {
        QFETCH(int, chunk);
        QRandomGenerator random(4711u + uint(chunk));
        qsizetype taken = 0;
        for (int stream = 0; stream < 200; ++stream) {
            const QByteArray bytes = messyStream(random);
            keystone::Receiver receiver;
            QByteArray fresh;
            QList<QByteArray> takenKept;
            QList<QByteArray> takenFresh;
            FrameData fd;
            for (const QByteArray& c : chunksOf(bytes, chunk, random)) {
                receiver.append(c.constData(), c.size());
                fresh += c;
                while (receiver.take(fd))
                    takenKept.append(keystone::encodeFrame(fd));
                while (keystone::takeFrame(fresh, fd))
                    takenFresh.append(keystone::encodeFrame(fd));
                QCOMPARE(receiver.held(), fresh);
            }
            QCOMPARE(takenKept, takenFresh);
            taken += takenKept.size();
        }
        QVERIFY2(taken > 1000, qPrintable(QString::number(taken))); // the streams do hold frames
    }

    // The worker decodes a stream, however it is handed over (a byte at a
    // time, in odd sizes, all at once), as it decodes the frames a fresh
    // search takes off the whole stream, each handed over on its own.
    void workerDecodesAStreamAsItsFramesOneByOne_data() { addChunkRows(); }
    void workerDecodesAStreamAsItsFramesOneByOne()
    {
        QFETCH(int, chunk);
        QRandomGenerator random(90210u + uint(chunk + 1));
        qsizetype reports = 0;
        for (int stream = 0; stream < 150; ++stream) {
            const QByteArray bytes = messyStream(random);
            const auto decode = [](const QList<QByteArray>& chunks) {
                SerialWorker worker;
                Decoded d;
                QObject::connect(&worker, &SerialWorker::positionControlAll,
                                 [&d](const QList<int>& list) { d.positionReports.append(list); });
                for (const QByteArray& c : chunks)
                    worker.processBytes(c);
                d.lists = listsOf(worker);
                return d;
            };
            QList<QByteArray> frames;
            QByteArray fresh = bytes;
            FrameData fd;
            while (keystone::takeFrame(fresh, fd))
                frames.append(keystone::encodeFrame(fd));
            const Decoded expected = decode(frames);
            const Decoded got = decode(chunksOf(bytes, chunk, random));
            QCOMPARE(got.positionReports, expected.positionReports);
            QCOMPARE(got.lists, expected.lists);
            reports += expected.positionReports.size();
        }
        QVERIFY2(reports > 300, qPrintable(QString::number(reports))); // the streams do hold replies
    }

    // A worker cleared after any bytes decodes what follows as a new worker
    // does: a frame cut at the clear is not joined up with what comes after,
    // and the values decoded before it are gone.
    void clearedWorkerDecodesAsANewOne_data()
    {
        const QByteArray positions = frame(19, 0, 0, u16s(ramp(20, 500)));
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<int>("chunk");
        const QByteArray tail = positions.mid(positions.size() / 2) + frame(19, 3, 0, u16s({1234}))
            + frame(32, 0, 0, u16s(ramp(20, 100)));
        for (const int chunk : {1, -1}) {
            const char* how = chunk == 1 ? "byte by byte" : "at once";
            QTest::addRow("nothing, %s", how) << QByteArray() << tail << chunk;
            QTest::addRow("first half of a reply, %s", how) << positions.left(positions.size() / 2) << tail << chunk;
            QTest::addRow("its first byte, %s", how) << positions.left(1) << positions.mid(1) << chunk;
            QTest::addRow("a false start, %s", how) << hex("EE AA 01 01 13 00 00 FF 01 02") << tail << chunk;
            QTest::addRow("decoded values, %s", how)
                << positions + frame(4, 0, 0, u16s(ramp(20, 7))) + frame(33, 0, 0, u16s(ramp(20, 60))) << tail << chunk;
        }
    }
    void clearedWorkerDecodesAsANewOne()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(int, chunk);
        QRandomGenerator random(7u);
        const auto decode = [&](SerialWorker& worker) {
            Decoded d;
            const QMetaObject::Connection c = QObject::connect(&worker, &SerialWorker::positionControlAll,
                [&d](const QList<int>& list) { d.positionReports.append(list); });
            for (const QByteArray& bytes : chunksOf(after, chunk, random))
                worker.processBytes(bytes);
            QObject::disconnect(c);
            d.lists = listsOf(worker);
            return d;
        };
        SerialWorker fresh;
        const Decoded expected = decode(fresh);
        SerialWorker cleared;
        for (const QByteArray& bytes : chunksOf(before, chunk, random))
            cleared.processBytes(bytes);
        cleared.clearReceived();
        const Decoded got = decode(cleared);
        QCOMPARE(got.positionReports, expected.positionReports);
        QCOMPARE(got.lists, expected.lists);
    }

    void badFramesProduceNothing()
    {
        SerialWorker worker;
        QSignalSpy spy(&worker, &SerialWorker::positionControlAll);
        worker.processBytes(frame(19, 3, 0, hex("10 27"), false));
        QByteArray flipped = frame(19, 3, 0, hex("10 27"));
        flipped[flipped.size() - 1] = char(flipped[flipped.size() - 1] ^ 0x01);
        worker.processBytes(flipped);
        worker.processBytes(QByteArray(12, '\x11'));
        QCOMPARE(spy.count(), 0);
        QCOMPARE(worker.positionList(), QList<int>(20, 0));
    }

    void replies()
    {
        SerialWorker worker;
        QSignalSpy maker(&worker, &SerialWorker::manufacturerInformation);
        QSignalSpy device(&worker, &SerialWorker::deviceInformationAll);
        QSignalSpy positions(&worker, &SerialWorker::positionControlAll);
        QSignalSpy ota(&worker, &SerialWorker::otaResponseStatus);

        worker.processBytes(frame(1, 0, 0, manufacturerRecord()));
        QCOMPARE(maker.count(), 1);
        const QStringList info = maker.first().first().toStringList();
        QCOMPARE(info.size(), 6);
        // The NULs that pad the fixed-width texts are not part of them.
        QCOMPARE(info[0], QStringLiteral("KALDOR-M4-HAND"));
        QCOMPARE(info[1], QStringLiteral("SN 42"));
        QCOMPARE(info[2], QStringLiteral("1.2.3"));
        QCOMPARE(info[3], QStringLiteral("4.5.6"));
        QCOMPARE(info[4], QStringLiteral("12.6"));
        QCOMPARE(info[5], QStringLiteral("20"));
        worker.processBytes(frame(1, 0, 0, manufacturerRecord().left(40)));
        QCOMPARE(maker.count(), 1);

        worker.processBytes(frame(2, 0, 0, hex("FF 01 02 03 04")));
        worker.processBytes(frame(2, 0, 0, hex("FF 01 02 03")));
        worker.processBytes(frame(2, 0, 0, hex("FF 01 02 03 04 05")));
        QCOMPARE(device.count(), 1);
        QCOMPARE(device.first().first().value<QList<int>>(), (QList<int> {255, 1, 2, 3, 4}));

        worker.processBytes(frame(19, 0, 0, u16s(ramp(20, 1000))));
        QCOMPARE(positions.last().first().value<QList<int>>(), ramp(20, 1000));
        // Too short to use, or for a joint beyond the list: the positions stay
        // as they were, and each reply is still reported with them.
        worker.processBytes(frame(19, 0, 0, u16s(ramp(19, 1))));
        worker.processBytes(frame(19, 3, 0, QByteArray(1, '\x01')));
        worker.processBytes(frame(19, 21, 0, hex("05 00")));
        QCOMPARE(positions.count(), 4);
        for (int i = 1; i < 4; ++i)
            QCOMPARE(positions[i].first().value<QList<int>>(), ramp(20, 1000));

        worker.processBytes(frame(3, 0, 0, u16s(ramp(20, 500))));
        worker.processBytes(frame(4, 0, 0, u16s(ramp(20, 60))));
        worker.processBytes(frame(4, 2, 0, hex("01 00")));             // one joint: ignored
        worker.processBytes(frame(3, 0, 0, u16s(ramp(21, 9))));        // 42 bytes: ignored
        QCOMPARE(worker.currentThresholdList(), ramp(20, 500));
        QCOMPARE(worker.temperatureThresholdList(), ramp(20, 60));

        worker.processBytes(frame(32, 0, 0, u16s(ramp(20, 1))));
        worker.processBytes(frame(33, 5, 0, hex("2D 00")));
        worker.processBytes(frame(34, 0, 0, u16s(ramp(10, 1))));       // short: dropped
        QCOMPARE(worker.errorReportList(), ramp(20, 1));
        QCOMPARE(worker.temperatureReportList()[4], 45);
        QCOMPARE(worker.currentReportList(), QList<int>(20, 0));

        worker.processBytes(frame(242, 1, 0, hex("63 00 00 00")));
        worker.processBytes(frame(242, 1, 0, hex("63 00 00 00 00")));
        QCOMPARE(ota.count(), 1);
        QCOMPARE(ota.first().first().toInt(), 99);
    }

    void roundTripOverPty()
    {
        kbtest::PtyPair pty;
        QVERIFY2(pty.isOpen(), qPrintable(pty.errorString()));
        SerialWorker worker;
        QSignalSpy opened(&worker, &SerialWorker::openSerailResult);
        QSignalSpy positions(&worker, &SerialWorker::positionControlAll);
        worker.openPort(pty.slavePath(), 460800);
        QCOMPARE(opened.first().first().toInt(), 0);
        worker.sendRequest(FrameData {19, 0, 0, {}});
        QVERIFY(pty.waitForBytes(10, 5000));
        QCOMPARE(pty.readAll(), hex("EE AA 01 01 13 00 00 00") + frame(19, 0, 0, {}).right(2));
        pty.write(frame(19, 0, 0, u16s(ramp(20, 7))));
        QVERIFY(positions.wait(5000));
        QCOMPARE(positions.first().first().value<QList<int>>(), ramp(20, 7));
        worker.closePort();
        worker.sendRequest(FrameData {19, 0, 0, {}});
        QVERIFY(!pty.waitForBytes(1, 200));
        worker.openPort(QStringLiteral("/dev/does-not-exist"), 460800);
        QCOMPARE(opened.last().first().toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(tst_SerialWorker)
#include "tst_serialworker.moc"
