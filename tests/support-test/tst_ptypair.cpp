// The pseudo-terminal fixture against a real QSerialPort on its slave end.
#include "support/PtyPair.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using kbtest::PtyPair;

namespace {

// Checks that bytes cross a PtyPair unaltered when a real QSerialPort has the slave end open. Each
// test builds its own pair, opens a port on it through openPort, then writes at one end and waits
// at the other before comparing. Writes are only queued at first, so the waits do the moving as
// well as the timing, and a comparison must follow one. portWaitsFor does this for the port,
// waitForBytes for the fixture.
std::unique_ptr<QSerialPort> openPort(const PtyPair& pty)
{
    auto port = std::make_unique<QSerialPort>();
    port->setPortName(pty.slavePath());
    if (!port->open(QIODevice::ReadWrite))
        return nullptr;
    // The settings are made on the open port, so they act on the terminal at once. Their results
    // are not checked here; portSettingsAreAccepted looks at the port's error instead.
    port->setBaudRate(460800);
    port->setDataBits(QSerialPort::Data8);
    port->setParity(QSerialPort::NoParity);
    port->setStopBits(QSerialPort::OneStop);
    port->setFlowControl(QSerialPort::NoFlowControl);
    return port;
}

// Runs the event loop until the port has `count` bytes to read.
bool portWaitsFor(QSerialPort& port, qint64 count, int timeoutMs = 5000)
{
    QDeadlineTimer deadline(timeoutMs);
    // Bytes may come in several pieces, so the time left is worked out anew for each wait. Bytes
    // already buffered end the loop without waiting.
    while (port.bytesAvailable() < count && !deadline.hasExpired())
        port.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    return port.bytesAvailable() >= count;
}

// Gives 0x00 to 0xFF in order, `repeats` times over: 4 repeats make 1024 bytes.
QByteArray everyByteValue(int repeats)
{
    QByteArray bytes;
    for (int r = 0; r < repeats; ++r)
        for (int b = 0; b < 256; ++b)
            bytes.append(char(b));
    return bytes;
}

} // namespace

// In each test the port is declared after the pair, so it is destroyed first, while the terminal
// still exists.
class tst_PtyPair : public QObject {
    Q_OBJECT

private slots:
    void portSettingsAreAccepted()
    {
        PtyPair pty;
        QVERIFY2(pty.isOpen(), qPrintable(pty.errorString()));
        QVERIFY(pty.terminalPath().startsWith(QLatin1String("/dev/")));
        // The slave path may be a link, so it is resolved before it is compared with the device
        // path.
        QCOMPARE(QFileInfo(pty.slavePath()).canonicalFilePath(), pty.terminalPath());
        auto port = openPort(pty);
        QVERIFY(port);
        QCOMPARE(port->baudRate(), 460800);
        QCOMPARE(port->error(), QSerialPort::NoError);
    }

    void bytesTravelBothWaysUnchanged_data()
    {
        QTest::addColumn<QByteArray>("toDevice");
        QTest::addColumn<QByteArray>("toPort");
        // A frame of the serial protocol and its answer.
        QTest::newRow("frame") << QByteArray::fromHex("eeaa01000302003412") << QByteArray::fromHex("eeaa0100020155aa");
        // Line endings, XON/XOFF, interrupt and end-of-file characters must
        // not be translated or swallowed.
        QTest::newRow("control bytes") << QByteArray::fromHex("0d0a0a0d11130304001a7f") << QByteArray::fromHex("0a0d13110304001a7fff");
        QTest::newRow("every byte value") << everyByteValue(4) << everyByteValue(4);
    }

    void bytesTravelBothWaysUnchanged()
    {
        QFETCH(QByteArray, toDevice);
        QFETCH(QByteArray, toPort);
        PtyPair pty;
        auto port = openPort(pty);
        QVERIFY(port);

        // The spy is in place before the write, so it misses no signal.
        QSignalSpy deviceSpy(&pty, &PtyPair::readyRead);
        QCOMPARE(port->write(toDevice), qint64(toDevice.size()));
        QVERIFY(pty.waitForBytes(toDevice.size(), 5000));
        QVERIFY(deviceSpy.count() > 0);
        QCOMPARE(pty.readAll(), toDevice);
        QCOMPARE(pty.bytesAvailable(), 0);

        QVERIFY(pty.write(toPort));
        QVERIFY(portWaitsFor(*port, toPort.size()));
        // An exact match also rules out echo: toDevice sent back by the terminal would stand ahead
        // of toPort here.
        QCOMPARE(port->readAll(), toPort);
    }

    void largeTransfersInBothDirectionsAtOnce()
    {
        PtyPair pty;
        auto port = openPort(pty);
        QVERIFY(port);
        QByteArray up(256 * 1024, Qt::Uninitialized);
        QByteArray down(256 * 1024, Qt::Uninitialized);
        // The fixed seed gives the same data on each run, and one generator filling both arrays in
        // turn makes them differ.
        QRandomGenerator random(42);
        random.fillRange(reinterpret_cast<quint32*>(up.data()), up.size() / 4);
        random.fillRange(reinterpret_cast<quint32*>(down.data()), down.size() / 4);

        // Neither side blocks on a full buffer: both drain through the event loop.
        port->write(up);
        QVERIFY(pty.write(down));
        QByteArray atPort;
        QDeadlineTimer deadline(20000);
        // Short 5 ms waits take turns so that both directions keep moving. What the port receives
        // is collected in atPort, while the device's bytes stay in the fixture until the end.
        while ((pty.bytesAvailable() < up.size() || atPort.size() < down.size()) && !deadline.hasExpired()) {
            port->waitForReadyRead(5);
            atPort += port->readAll();
            pty.waitForBytesWritten(5);
            pty.waitForBytes(up.size(), 5);
        }
        QCOMPARE(pty.bytesAvailable(), qint64(up.size()));
        QVERIFY(pty.readAll() == up);
        QCOMPARE(atPort.size(), down.size());
        QVERIFY(atPort == down);
        QVERIFY(pty.waitForBytesWritten(1000));
        QCOMPARE(pty.bytesToWrite(), 0);
    }

    void readTakesOnlyWhatItIsAskedFor()
    {
        PtyPair pty;
        auto port = openPort(pty);
        QVERIFY(port);
        port->write("abcdef");
        QVERIFY(pty.waitForBytes(6, 5000));
        QCOMPARE(pty.read(2), QByteArray("ab"));
        QCOMPARE(pty.bytesAvailable(), 4);
        // Asking for more than the four bytes left returns those four.
        QCOMPARE(pty.read(10), QByteArray("cdef"));
    }

    void waitingForBytesThatNeverComeTimesOut()
    {
        PtyPair pty;
        auto port = openPort(pty);
        QVERIFY(port);
        port->write("ab");
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!pty.waitForBytes(3, 200));
        // Allows 10 ms of timer inaccuracy below the 200 ms asked for.
        QVERIFY2(clock.elapsed() >= 190, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(pty.readAll(), QByteArray("ab"));
    }

    void portMayCloseAndReopen()
    {
        PtyPair pty;
        auto port = openPort(pty);
        QVERIFY(port);
        port->write("first");
        // The bytes must have arrived before the port closes, since closing drops what it still
        // has queued.
        QVERIFY(pty.waitForBytes(5, 5000));
        port->close();
        port.reset();

        port = openPort(pty);
        QVERIFY(port);
        port->write("second");
        // "first" was never read, so the count is 5 + 6 = 11.
        QVERIFY(pty.waitForBytes(11, 5000));
        QCOMPARE(pty.readAll(), QByteArray("firstsecond"));
        QVERIFY(pty.write("back"));
        QVERIFY(portWaitsFor(*port, 4));
        QCOMPARE(port->readAll(), QByteArray("back"));
    }
};

QTEST_GUILESS_MAIN(tst_PtyPair)
#include "tst_ptypair.moc"
