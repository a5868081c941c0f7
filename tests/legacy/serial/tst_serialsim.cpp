// The controller over a pseudo-terminal against the simulated ten-joint
// hand, and the multi-joint worker against the simulated 20-joint hand, with
// the simulator's faults per command.
#include "legacy/serial/protocol/ComPortSerial.h"
#include "legacy/serial/protocol/KeystoneFrame.h"
#include "legacy/serial/protocol/SerialWorker.h"
#include "legacy/serial/protocol/VarkoHandController.h"
#include "serialsim/SimAnnouncement.h"
#include "serialsim/SimKeystoneHand.h"
#include "serialsim/SimVarkoHand.h"
#include "support/SimDeviceThread.h"

#include "legacy/serial/protocol/LegacyPortList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using serialsim::Fault;
using serialsim::SimKeystoneHand;
using serialsim::SimVarkoHand;

namespace {

// The hand keeps a pointer to the port, so the member order matters: members are destroyed in
// reverse, which makes the hand go before the port and the port before the simulator.
struct VarkoLink {
    kbtest::SimDeviceThread<SimVarkoHand> sim;
    ComPortSerial port;
    varko::VarkoHandController hand;
    bool open()
    {
        hand.attachPort(&port);
        return sim.isOpen() && port.open(sim.portPath(), 460800);
    }
    // Sends without waiting, then polls the port until `done` or 3 s.
    template <class Pred>
    bool pump(Pred done)
    {
        QDeadlineTimer deadline(3000);
        // The predicate is tested before the first wait, so a condition already met costs no time.
        // The 30 ms slices bound how long an expired deadline goes unnoticed, and the closing test
        // still counts a reply that came in during the last slice.
        while (!done() && !deadline.hasExpired())
            port.wait(30);
        return done();
    }
};

} // namespace

// Each test builds its own simulator and its own controller or worker, so no fault, adopted id or
// decoded value carries over. The waiting calls block the test's thread, so the hand must answer
// from another one; its settings and journal are therefore reached through run() and get().
class tst_SerialSim : public QObject {
    Q_OBJECT

private slots:
    void waitingOperationsAgainstTheHand()
    {
        VarkoLink link;
        QVERIFY(link.open());
        QVERIFY(link.hand.requestPositions(true));
        QCOMPARE(link.hand.deviceId, SimVarkoHand::kDefaultId); // adopted from the first reply
        QCOMPARE(link.hand.jointPositions[1], uint16_t(240));
        QVERIFY(link.hand.setEnable(0));
        QVERIFY(!link.sim.get<bool>([](SimVarkoHand& d) { return d.enabled(); }));
        QVERIFY(link.hand.readSerialNumber());
        QCOMPARE(link.hand.serialNumber, std::string("KB10SIM000000000001"));
        QVERIFY(link.hand.readJointParameters(4));
        // For joint 4 this gives 4 * 16 + 42 = 106, which the mask leaves unchanged.
        QCOMPARE(link.hand.registerValues[20], uint16_t((4 * 16 + 42) & 0xFF));
        // This request does not wait for its answer, so the reply is decoded only while pump()
        // polls the port.
        link.hand.requestVersion();
        QVERIFY(link.pump([&] { return link.hand.replyStatus(varko::CmdReadVersion) == 1; }));
        QCOMPARE(link.hand.softwareVersion, std::string("1.0.5"));
        // The hand journals what it got, in order.
        const auto cmds = link.sim.get<QList<uint8_t>>([](SimVarkoHand& d) { return d.journalCommands(); });
        // Five calls must leave exactly five entries, so a repeated or additional request would
        // fail here as well as a wrong order.
        QCOMPARE(cmds, (QList<uint8_t> {9, 1, 194, 208, 205}));
    }

    void faults_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<bool>("answered");
        QTest::newRow("no reply") << int(Fault::NoReply) << false;
        // Counted as unanswered because the waiting call gives up before the reply comes; faults()
        // then pumps the port until it lands.
        QTest::newRow("late reply") << int(Fault::LateReply) << false;
        QTest::newRow("other device id") << int(Fault::OtherDeviceId) << false;
        QTest::newRow("wrong length") << int(Fault::WrongLength) << false;
        QTest::newRow("bad CRC, used all the same") << int(Fault::BadCrc) << true;
        QTest::newRow("leading garbage") << int(Fault::LeadingGarbage) << true;
        QTest::newRow("split after the first byte") << int(Fault::SplitReply) << true;
    }
    void faults()
    {
        QFETCH(int, fault);
        QFETCH(bool, answered);
        VarkoLink link;
        QVERIFY(link.open());
        // Without an adopted id, the reply under another id would be the first one seen, and the
        // controller would adopt that id instead of refusing the frame.
        QVERIFY(link.hand.requestPositions(true)); // adopt the id first
        link.sim.run([&](SimVarkoHand& d) {
            // The count of 1 limits the fault to a single reply, which is what lets the closing
            // request of this test succeed.
            d.setFault(varko::CmdReadSerialNumber, Fault(fault), 1);
            d.setSerialNumber("ABCDEFGHIJKLMNOPQRS");
        });
        // Cleared so that a true value further down can only come from bytes that arrived after
        // this point.
        link.hand.online = false;
        // The expected message must be registered before the call that logs it. Qt Test also fails
        // the test if the message never appears, so this checks that the foreign frame was
        // noticed.
        if (fault == int(Fault::OtherDeviceId))
            QTest::ignoreMessage(QtWarningMsg, "[VarkoHandController] check frame error");
        QCOMPARE(link.hand.readSerialNumber(), answered);
        // An unanswered request must also leave the stored serial number alone, not just return
        // false.
        QCOMPARE(link.hand.serialNumber == "ABCDEFGHIJKLMNOPQRS", answered);
        if (fault == int(Fault::LateReply)) {
            // The late reply still lands afterwards.
            QVERIFY(link.pump([&] { return link.hand.serialNumber == "ABCDEFGHIJKLMNOPQRS"; }));
        }
        if (fault == int(Fault::WrongLength))
            QVERIFY(link.hand.online); // arrival bookkeeping only
        if (fault == int(Fault::OtherDeviceId) || fault == int(Fault::NoReply))
            QVERIFY(!link.hand.online);
        // The next request is answered normally.
        QVERIFY(link.hand.readSerialNumber());
    }

    // The garbage fault puts a false frame start in front of the answer: a
    // magic with a header the decoder reads on. The controller, fed from the
    // pty, has to find it false and resynchronise onto the answer, without
    // taking it for a frame of another device.
    void garbageHoldsAFalseFrameStartVarko()
    {
        VarkoLink link;
        QVERIFY(link.open());
        QByteArray raw;
        // Taps the stream: the bytes are copied for the checks below, then passed on to the
        // controller. Without that second step the waiting requests would never see their replies.
        link.port.setReadCallback([&](uint8_t* data, size_t count) {
            raw.append(reinterpret_cast<const char*>(data), qsizetype(count));
            link.hand.onBytesReceived(data, count);
        });
        QVERIFY(link.hand.requestPositions(true)); // adopt the id first
        link.sim.run([](SimVarkoHand& d) {
            d.setFault(varko::CmdReadSerialNumber, Fault::LeadingGarbage, 1);
            d.setSerialNumber("ABCDEFGHIJKLMNOPQRS");
        });
        // Drops the positions reply, whose own magic would otherwise be the first match when the
        // false start is searched for.
        raw.clear();
        // A frame taken for another device's logs a warning, as the fault rows show, so turning
        // every warning into a failure proves that the garbage was not read that way.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        QVERIFY(link.hand.readSerialNumber());
        QCOMPARE(link.hand.serialNumber, std::string("ABCDEFGHIJKLMNOPQRS"));
        // The answer is the tail of the stream: 19 characters of serial number and 8 other frame
        // bytes, 27 in all. If no garbage came first, the first magic would sit exactly here and
        // the comparison below would fail.
        const qsizetype answer = raw.size() - (19 + 1 + 7);
        const qsizetype falseStart = raw.indexOf("\xEE\xAA");
        QVERIFY2(falseStart >= 0 && falseStart < answer, raw.toHex(' ').constData());
        QCOMPARE(raw.mid(answer, 2), QByteArray("\xEE\xAA"));
        // The false header carries this hand's id and a length the decoder accepts.
        QCOMPARE(raw.mid(falseStart + 2, 3), QByteArray("\x01\x00\x01", 3));
    }

    void garbageHoldsAFalseFrameStartKeystone_data()
    {
        QTest::addColumn<int>("cmd");
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("long answer: the false frame's check fails") << 19 << QByteArray();
        // Here the decoder cannot wait for the false frame to fill up, since the hand sends
        // nothing more after its answer.
        QTest::newRow("short answer: the false length reaches past it") << 2 << QByteArray();
    }
    void garbageHoldsAFalseFrameStartKeystone()
    {
        QFETCH(int, cmd);
        QFETCH(QByteArray, payload);
        kbtest::SimDeviceThread<SimKeystoneHand> sim;
        QVERIFY(sim.isOpen());
        sim.run([cmd](SimKeystoneHand& d) { d.setFault(uint8_t(cmd), Fault::LeadingGarbage, 1); });
        QSerialPort port;
        port.setPortName(sim.portPath());
        QVERIFY(port.open(QIODevice::ReadWrite));
        // The request goes out through a plain port. The worker never opens one in this test and
        // serves purely as a decoder.
        port.write(keystone::encodeFrame(FrameData {uint8_t(cmd), 0, 0, payload}));
        // Bytes from the pty go to the worker's decoder as the port delivers them.
        SerialWorker worker;
        QSignalSpy positions(&worker, &SerialWorker::positionControlAll);
        QSignalSpy device(&worker, &SerialWorker::deviceInformationAll);
        QByteArray raw;
        QDeadlineTimer deadline(3000);
        while (positions.isEmpty() && device.isEmpty() && !deadline.hasExpired()) {
            if (port.waitForReadyRead(30)) {
                const QByteArray bytes = port.readAll();
                raw.append(bytes);
                worker.processBytes(bytes);
            }
        }
        // The loop stops at the first report, so a total of one also shows that the garbage was
        // not reported as a frame alongside the answer.
        QCOMPARE(positions.size() + device.size(), 1);
        if (cmd == 19)
            QCOMPARE(positions.first().first().value<QList<int>>(),
                     sim.get<QList<int>>([](SimKeystoneHand& d) { return d.positions(); }));
        const qsizetype falseStart = raw.indexOf("\xEE\xAA\x01\x01");
        // Both headers share the same four bytes, so the second search starts one byte past the
        // first match to find the real answer.
        const qsizetype answer = raw.indexOf("\xEE\xAA\x01\x01", falseStart + 1);
        QVERIFY2(falseStart >= 0 && answer > falseStart, raw.toHex(' ').constData());
    }

    void refusedStatusAndSilence()
    {
        VarkoLink link;
        QVERIFY(link.open());
        link.sim.run([](SimVarkoHand& d) { d.setFault(varko::CmdSave, Fault::Refused); });
        QVERIFY(!link.hand.save());
        // Status 0 is a reply that says no, unlike the 1 of an accepted command, so save() fails
        // here although the hand did answer.
        QCOMPARE(link.hand.replyStatus(varko::CmdSave), 0);
        link.sim.run([](SimVarkoHand& d) { d.setSilent(true); });
        QVERIFY(!link.hand.requestPositions(true));
        // The journal holds the save and the positions request: a silent hand still records what
        // it receives, so the request got through and only the reply was withheld.
        QVERIFY(link.sim.get<int>([](SimVarkoHand& d) { return int(d.journal().size()); }) == 2);
    }

    void hangUpClosesThePort()
    {
        VarkoLink link;
        QVERIFY(link.open());
        QVERIFY(link.hand.requestPositions(true));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[ComPortSerial\\] port error"));
        link.sim.run([](SimVarkoHand& d) { d.hangUp(); });
        QDeadlineTimer deadline(5000);
        while (link.port.isOpen() && !deadline.hasExpired()) {
            // Each pass writes, reads and runs the event loop, so the hang-up is noticed whichever
            // of these brings it to light.
            link.hand.requestPositions(false);
            link.port.wait(30);
            QCoreApplication::processEvents();
        }
        QVERIFY(!link.port.isOpen());
        QVERIFY(!link.hand.requestPositions(false));
    }

    void workerAgainstTheMultiJointHand()
    {
        kbtest::SimDeviceThread<SimKeystoneHand> sim;
        QVERIFY(sim.isOpen());
        SerialWorker worker;
        QSignalSpy opened(&worker, &SerialWorker::openSerailResult);
        QSignalSpy maker(&worker, &SerialWorker::manufacturerInformation);
        QSignalSpy positions(&worker, &SerialWorker::positionControlAll);
        QSignalSpy ota(&worker, &SerialWorker::otaResponseStatus);
        worker.openPort(sim.portPath(), 460800);
        // The result is read without waiting, so openPort() has to emit it before returning; 0
        // means the port opened.
        QCOMPARE(opened.first().first().toInt(), 0);

        worker.sendRequest(FrameData {1, 0, 0, {}});
        QVERIFY(maker.wait(3000));
        QCOMPARE(maker.first().first().toStringList().value(4), QStringLiteral("12.6"));
        QCOMPARE(maker.first().first().toStringList().value(5), QStringLiteral("20"));

        QByteArray all;
        // Each joint takes two bytes, low byte first: joint 19 sends 13 01, which is 0x0113 = 275,
        // the 256 + 19 expected below.
        for (int i = 0; i < 20; ++i)
            all.append(char(i)).append(char(1));
        worker.sendRequest(FrameData {19, 0, 1, all});
        QVERIFY(positions.wait(3000));
        QCOMPARE(positions.last().first().value<QList<int>>().value(19), 256 + 19);

        // Faults of the multi-joint framing: nothing arrives, then a good reply.
        for (Fault f : {Fault::BadCrc, Fault::OtherDeviceId, Fault::LeadingGarbage, Fault::SplitReply}) {
            sim.run([f](SimKeystoneHand& d) { d.setFault(19, f, 1); });
            const int before = int(positions.count());
            worker.sendRequest(FrameData {19, 0, 0, {}});
            if (f == Fault::BadCrc || f == Fault::OtherDeviceId) {
                // This framing drops a reply whose check fails, whereas the ten-joint controller
                // uses it. The wait has to run out in full to show that nothing was reported.
                QVERIFY(!positions.wait(300));
                QCOMPARE(int(positions.count()), before);
            } else {
                QVERIFY(positions.wait(3000));
            }
        }

        // A scripted firmware status comes back as the worker's status signal.
        sim.run([](SimKeystoneHand& d) { d.scriptFirmwareStatuses({0x0201}); });
        QByteArray request;
        request.append(QByteArray::fromHex("0008000001000000").left(6));
        // The first four bytes are a size, low byte first: 00 08 00 00 is 2048.
        worker.sendRequest(FrameData {0xF1, 1, 1, QByteArray::fromHex("000800000100")});
        QVERIFY(ota.wait(3000));
        // The two status bytes differ, so reading them in the wrong order would give 0x0102 and
        // fail.
        QCOMPARE(ota.first().first().toInt(), 0x0201);
    }

    void portListShowsAnnouncedPorts()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("ports"));
        // Set before anything is announced or listed, so that both sides use the file in the
        // temporary folder.
        qputenv("KALDOR_SERIALSIM_PORTS_FILE", file.toLocal8Bit());
        kbtest::SimDeviceThread<SimVarkoHand> sim;
        const QString path = sim.portPath();
        // A link to the terminal in a folder whose name holds a space, as a
        // simulator under "My Projects" names its ports.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("My Projects")));
        const QString spaced = dir.filePath(QStringLiteral("My Projects/varko hand"));
        // The canonical path makes the link point straight at the terminal device, even if the
        // simulator's own path is a link.
        QVERIFY(QFile::link(QFileInfo(path).canonicalFilePath(), spaced));
        // Establishes that the path is not listed by itself, so its presence later is due to the
        // announcement.
        QVERIFY(!legacySerialPortNames().contains(path));
        QVERIFY(serialsim::writeAnnouncement({{QStringLiteral("varko"), path},
                                              {QStringLiteral("varko"), spaced},
                                              {QStringLiteral("keystone"), QStringLiteral("/dev/pts/no-such")}}));
        const QStringList names = legacySerialPortNames();
        QVERIFY(names.contains(path));
        QVERIFY2(names.contains(spaced), qPrintable(names.join(QLatin1Char('|'))));
        QVERIFY(!names.contains(QStringLiteral("/dev/pts/no-such")));
        serialsim::removeAnnouncement();
        // The list must be built anew on each call; a remembered one would still hold the path.
        QVERIFY(!legacySerialPortNames().contains(path));
        qunsetenv("KALDOR_SERIALSIM_PORTS_FILE");
    }
};

// Runs under a QCoreApplication, which needs no display but supplies the event loop that the
// signal spies wait on.
QTEST_GUILESS_MAIN(tst_SerialSim)
#include "tst_serialsim.moc"
