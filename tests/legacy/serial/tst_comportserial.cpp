// The byte transport over a pseudo-terminal: RTS on a line without RTS,
// errors that close the port and those that do not, delivery of bytes.
#include "legacy/serial/protocol/ComPortSerial.h"
#include "support/PtyPair.h"

#include <QtTest>

// Drives the transport from both ends: bytes go in at the pty's far side, and port errors are
// raised by emitting errorOccurred by hand on the QSerialPort inside. What comes out is judged by
// isOpen, by the bytes the pty received, and by a read callback that appends to a local buffer.
// Tests that await data either spin the event loop through QTRY_COMPARE_WITH_TIMEOUT or call wait,
// since delivery has to work both ways. The port is built after the pty, so it is destroyed while
// the pty still exists.
class tst_ComPortSerial : public QObject {
    Q_OBJECT

private slots:
    void closedTransport()
    {
        ComPortSerial port;
        const uint8_t b[2] = {1, 2};
        QVERIFY(!port.isOpen());
        QVERIFY(!port.write(b, 2));
        QElapsedTimer t;
        t.start();
        QVERIFY(!port.wait(30));
        // A closed port has to refuse at once. Sleeping out the 30 ms would also return false, so
        // the elapsed time is what tells the two apart.
        QVERIFY(t.elapsed() < 30);
        port.close(); // harmless
        QVERIFY(!port.open(QStringLiteral("/dev/no-such-port"), 460800));
    }

    // A pty has no RTS line: the transport's own RTS calls fail with
    // UnsupportedOperationError, which must leave the port open and writing.
    void writesOverAPtyDespiteRts()
    {
        kbtest::PtyPair pty;
        QVERIFY2(pty.isOpen(), qPrintable(pty.errorString()));
        ComPortSerial port;
        QVERIFY(port.open(pty.slavePath(), 460800));
        QVERIFY(port.isOpen());
        const uint8_t frame[4] = {0xEE, 0xAA, 0x01, 0x02};
        QVERIFY(port.write(frame, 4));
        QVERIFY(port.isOpen());
        QVERIFY(port.write(frame, 4));
        // Two frames of 4 bytes make 8. Waiting for all of them keeps readAll from seeing only the
        // first frame.
        QVERIFY(pty.waitForBytes(8, 5000));
        QCOMPARE(pty.readAll(), QByteArray("\xEE\xAA\x01\x02\xEE\xAA\x01\x02", 8));
        QVERIFY(port.isOpen());
    }

    void errors_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("staysOpen");
        QTest::newRow("timeout") << int(QSerialPort::TimeoutError) << true;
        QTest::newRow("no error") << int(QSerialPort::NoError) << true;
        QTest::newRow("resource (unplugged)") << int(QSerialPort::ResourceError) << false;
        QTest::newRow("unsupported, not from RTS") << int(QSerialPort::UnsupportedOperationError) << false;
        QTest::newRow("one read error (an empty read)") << int(QSerialPort::ReadError) << true;
    }
    void errors()
    {
        QFETCH(int, error);
        QFETCH(bool, staysOpen);
        kbtest::PtyPair pty;
        ComPortSerial port;
        QVERIFY(port.open(pty.slavePath(), 460800));
        // QtTest fails a test whose ignored message never comes, so this also proves that the
        // warning is logged. It is therefore set up only for the rows that close the port.
        if (!staysOpen)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[ComPortSerial\\] port error"));
        emit port.port().errorOccurred(QSerialPort::SerialPortError(error));
        QCOMPARE(port.isOpen(), staysOpen);
    }

    void readErrorsInARowClose()
    {
        kbtest::PtyPair pty;
        ComPortSerial port;
        QVERIFY(port.open(pty.slavePath(), 460800));
        QByteArray got;
        port.setReadCallback([&](uint8_t* d, size_t n) { got.append(reinterpret_cast<char*>(d), qsizetype(n)); });
        // Two empty reads, data, two more: data in between keeps the line up.
        emit port.port().errorOccurred(QSerialPort::ReadError);
        emit port.port().errorOccurred(QSerialPort::ReadError);
        pty.write("x");
        // Spins the event loop until the byte has reached the callback. That delivery restarts the
        // count of read errors: four are emitted around it, yet no more than two stand in a row.
        QTRY_COMPARE_WITH_TIMEOUT(got, QByteArray("x"), 5000);
        emit port.port().errorOccurred(QSerialPort::ReadError);
        emit port.port().errorOccurred(QSerialPort::ReadError);
        QVERIFY(port.isOpen());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[ComPortSerial\\] port error"));
        // The third read error since the "x", and so the one that closes the port.
        emit port.port().errorOccurred(QSerialPort::ReadError);
        QVERIFY(!port.isOpen());
    }

    void bytesBeforeCallbackComeWithLaterOnes()
    {
        kbtest::PtyPair pty;
        ComPortSerial port;
        QVERIFY(port.open(pty.slavePath(), 460800));
        pty.write("abc");
        QVERIFY(pty.waitForBytesWritten(2000));
        QTest::qWait(50); // readyRead without a callback reads nothing
        QByteArray got;
        port.setReadCallback([&](uint8_t* d, size_t n) { got.append(reinterpret_cast<char*>(d), qsizetype(n)); });
        // The second write raises readyRead again, now with a callback set. The three bytes left
        // unread must come out ahead of the new ones.
        pty.write("de");
        QTRY_COMPARE_WITH_TIMEOUT(got, QByteArray("abcde"), 5000);
    }

    void waitDeliversInsideTheCall()
    {
        kbtest::PtyPair pty;
        ComPortSerial port;
        QVERIFY(port.open(pty.slavePath(), 460800));
        QByteArray got;
        port.setReadCallback([&](uint8_t* d, size_t n) { got.append(reinterpret_cast<char*>(d), qsizetype(n)); });
        pty.write("xyz");
        QVERIFY(pty.waitForBytesWritten(2000));
        QDeadlineTimer deadline(5000);
        // No event loop is spun here, so the bytes can reach the callback only from within wait.
        // One call may time out before they arrive, hence the repeats up to the deadline.
        while (got.isEmpty() && !deadline.hasExpired())
            port.wait(30);
        QCOMPARE(got, QByteArray("xyz"));
    }
};

QTEST_GUILESS_MAIN(tst_ComPortSerial)
#include "tst_comportserial.moc"
