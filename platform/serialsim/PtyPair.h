#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;

namespace serialsim {

// A pseudo-terminal pair that stands in for a serial device: code under test
// (or the tool) opens slavePath() with a real QSerialPort, and a test or a
// simulated device reads what the port wrote and answers through this object.
//
// Both ends are in raw mode, so every byte value passes unchanged. The
// fixture keeps its own handle on the slave end open, so the port may close
// and reopen without the pair hanging up. Reading and writing are driven by
// the event loop of the thread that owns the object; the wait helpers run it.
class PtyPair : public QObject {
    Q_OBJECT
public:
    explicit PtyPair(QObject* parent = nullptr);
    ~PtyPair() override;

    bool isOpen() const { return m_master >= 0; }
    QString errorString() const { return m_error; }
    // The path for QSerialPort::setPortName(): a link of this pair's own to
    // the terminal (see the constructor), or the terminal itself when the
    // link could not be made.
    QString slavePath() const { return m_linkPath.isEmpty() ? m_slavePath : m_linkPath; }
    // The terminal itself, e.g. "/dev/pts/7".
    QString terminalPath() const { return m_slavePath; }

    // Bytes the port wrote that the test has not taken yet.
    qint64 bytesAvailable() const { return m_received.size(); }
    QByteArray readAll();
    QByteArray read(qint64 maxSize);
    // Runs the event loop until at least `count` bytes are available or
    // `timeoutMs` has passed; true when they are.
    bool waitForBytes(qint64 count, int timeoutMs);

    // Queues bytes for the port; they are written as the port takes them.
    // False only when the pair is not open.
    bool write(const QByteArray& data);
    qint64 bytesToWrite() const { return m_outgoing.size(); }
    // Runs the event loop until every queued byte has been handed to the
    // port's side; true when it has within `timeoutMs`.
    bool waitForBytesWritten(int timeoutMs);

    // Closes both ends, as an unplugged adapter: the port on the slave end
    // then fails its reads. The pair stays closed.
    void hangUp();

signals:
    void readyRead();
    void bytesWritten(qint64 count);

private:
    void onReadable();
    qint64 drain(); // reads what the port wrote into m_received, without signals
    void flush();

    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    QString m_linkPath;
    QString m_error;
    QByteArray m_received;
    QByteArray m_outgoing;
    QSocketNotifier* m_readNotifier = nullptr;
    QSocketNotifier* m_writeNotifier = nullptr;
};

} // namespace serialsim
