// The controller's waiting operations and online rule over an in-memory port.
#include "FakeComPort.h"

#include "legacy/serial/protocol/Crc16.h"
#include "legacy/serial/protocol/VarkoHandController.h"

#include <QElapsedTimer>
#include <QtTest>

using varko::VarkoHandController;

namespace {

// The length byte counts the command as well as the payload, so a one-byte payload gives 2. The
// command therefore stands at index 5 and the payload starts at index 6. Address and check go low
// byte first, and the check covers everything before it, the EE AA included.
QByteArray reply(uint16_t id, uint8_t cmd, const QByteArray& payload)
{
    QByteArray f;
    f.append(char(0xEE)).append(char(0xAA)).append(char(id & 0xFF)).append(char(id >> 8));
    f.append(char(payload.size() + 1)).append(char(cmd)).append(payload);
    const uint16_t c = crc16Xmodem(reinterpret_cast<const uint8_t*>(f.constData()), size_t(f.size()));
    f.append(char(c & 0xFF)).append(char(c >> 8));
    return f;
}

} // namespace

class tst_VarkoController : public QObject {
    Q_OBJECT

private slots:
    void statusWaits_data()
    {
        QTest::addColumn<int>("statusByte"); // -1: no reply
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("runsToTimeout");
        QTest::newRow("confirmed") << 1 << true << false;
        QTest::newRow("refused") << 0 << false << false;
        // Only 1 and 0 settle the wait. A 3 decides nothing, so this row ends like the one without
        // a reply: false, after the full timeout.
        QTest::newRow("other status byte") << 3 << false << true;
        QTest::newRow("no reply") << -1 << false << true;
    }
    void statusWaits()
    {
        QFETCH(int, statusByte);
        QFETCH(bool, result);
        QFETCH(bool, runsToTimeout);
        FakeComPort port;
        VarkoHandController hand;
        hand.attachPort(&port);
        port.responder = [&](const QByteArray& frame, FakeComPort& p) {
            // Index 5 is the command byte, so only the enable command is answered. With statusByte
            // at -1 nothing is queued and the wait has to run out.
            if (statusByte >= 0 && uint8_t(frame[5]) == varko::CmdSetEnable)
                p.pending.append(reply(7, varko::CmdSetEnable, QByteArray(1, char(statusByte))));
        };
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(hand.setEnable(1), result);
        QCOMPARE(hand.enableState, result ? 1u : 0u);
        if (runsToTimeout) {
            QVERIFY(timer.elapsed() >= 100);
            QVERIFY(port.waitCalls >= 3);
        } else {
            QCOMPARE(port.waitCalls, 1); // decided at the first look after the first poll
        }
    }

    void waitingReadsFillTheirReadings()
    {
        FakeComPort port;
        VarkoHandController hand;
        hand.attachPort(&port);
        port.responder = [](const QByteArray& frame, FakeComPort& p) {
            switch (uint8_t(frame[5])) {
            case varko::CmdReadSerialNumber:
                p.pending.append(reply(7, varko::CmdReadSerialNumber, QByteArray("ABCDEFGHIJKLMNOPQRS")));
                break;
            case varko::CmdReadPositions: {
                QByteArray pl;
                for (int i = 0; i < 10; ++i)
                    pl.append(char(100 + i)).append('\0');
                // Split over two polls.
                const QByteArray r = reply(7, varko::CmdReadPositions, pl);
                // Nine bytes are the six in front of the payload plus three of it, so the cut
                // falls between the two bytes of the second value. The tenth value, 100 + 9 = 109,
                // can be read only if the first part is kept until the rest comes.
                p.pending.append(r.left(9));
                p.pending.append(r.mid(9));
                break;
            }
            default:
                break;
            }
        };
        QVERIFY(hand.readSerialNumber());
        QCOMPARE(hand.serialNumber, std::string("ABCDEFGHIJKLMNOPQRS"));
        QVERIFY(hand.requestPositions(true));
        QCOMPARE(hand.positions()[9], uint16_t(109));
        // The responder queues nothing for this command, so the wait ends unanswered and the call
        // gives false.
        QVERIFY(!hand.requestAngles());
    }

    void requestPositionsWithoutWaitKeepsStatus()
    {
        FakeComPort port;
        // With the write refused, the call fails at once: it polls for nothing and records no
        // status.
        port.acceptWrites = false;
        VarkoHandController hand;
        hand.attachPort(&port);
        QVERIFY(!hand.requestPositions(false));
        QCOMPARE(hand.replyStatus(varko::CmdReadPositions), 0);
        QCOMPARE(port.waitCalls, 0);
    }

    void onlineRuleUsesTheClock()
    {
        // The tick source reads this variable by reference, so time moves only where the test adds
        // to it. Exactly kOfflineAfterTicks since the last reply still counts as online and one
        // tick more does not, so the limit itself is inside the range. A later reply sets online
        // again without a new connection.
        int64_t now = 1'000'000'000;
        FakeComPort port;
        VarkoHandController hand;
        hand.attachPort(&port);
        hand.setTickSource([&] { return now; });
        port.deliver(reply(7, varko::CmdReadErrorCode, QByteArray(2, '\0')));
        QVERIFY(hand.online);
        now += VarkoHandController::kOfflineAfterTicks; // exactly 15 s
        hand.updateOnlineState();
        QVERIFY(hand.online);
        now += 1;
        hand.updateOnlineState();
        QVERIFY(!hand.online);
        port.deliver(reply(7, varko::CmdReadErrorCode, QByteArray(2, '\0')));
        QVERIFY(hand.online);
    }
};

QTEST_GUILESS_MAIN(tst_VarkoController)
#include "tst_varkocontroller.moc"
