/*
 * Opens a serial port, writes framed requests to it and turns the bytes that come back into joint
 * values and signals. Arriving bytes pass through the receiver, which hands out frames;
 * decodeFrame stores joint values in six lists of twenty and passes the rarer replies to
 * decodeOtherFrame, which reports by signal and stores nothing. Of the joint replies only the
 * position reply emits a signal; the others wait in their lists for the accessors. Port errors go
 * through the loss watch, which decides when the link is closed.
 */
#include "legacy/serial/protocol/SerialWorker.h"

#include "legacy/canfd/driver/CanFdFrame.h"

#include <QDebug>
#include <QSerialPort>
#include <QTimer>

namespace {

// The low byte comes first: 0x2C 0x01 reads as 0x012C, that is 300.
int u16At(const uint8_t* b, int at) { return b[at] | (b[at + 1] << 8); }

// Sets `list` to the twenty values at `b`. They are written over the list's
// own: a list still shared (handed on with a signal) is copied first, as
// for any write, and one that is not costs no new list per reply.
void setTwentyValues(QList<int>& list, const uint8_t* b)
{
    // The caller must have checked that forty bytes lie at `b`; no length reaches this function.
    list.resize(SerialWorker::kJointCount);
    int* out = list.data();
    for (int i = 0; i < SerialWorker::kJointCount; ++i)
        out[i] = b[2 * i] | (b[2 * i + 1] << 8);
}

} // namespace

SerialWorker::SerialWorker(QObject* parent)
    : QObject(parent)
    , serialPort(new QSerialPort(this))
    , timeoutTimer(new QTimer(this))
{
    // Queued connections need the type registered before they can carry a FrameData between
    // threads.
    qRegisterMetaType<FrameData>("FrameData");
    timeoutTimer->setSingleShot(true);
    connect(serialPort, &QSerialPort::readyRead, this, &SerialWorker::handleReadyRead);
    connect(timeoutTimer, &QTimer::timeout, this, &SerialWorker::handleTimeout);
    connect(serialPort, &QSerialPort::errorOccurred, this, &SerialWorker::onPortError);
    clearReceived();
}

// Leaves each list at twenty zeros, not empty, because applyJointValues writes single joints by
// index and does not grow a list.
void SerialWorker::clearReceived()
{
    receiver.clear();
    for (QList<int>* list : {&currentThresholds, &temperatureThresholds, &positions, &errorReports,
                             &temperatureReports, &currentReports})
        list->fill(0, kJointCount);
}

SerialWorker::~SerialWorker()
{
    if (serialPort->isOpen())
        serialPort->close();
}

void SerialWorker::openPort(QString portName, int baudRate)
{
    if (serialPort->isOpen())
        serialPort->close();
    serialPort->setPortName(portName);
    serialPort->setBaudRate(baudRate, QSerialPort::AllDirections);
    serialPort->setDataBits(QSerialPort::Data8);
    serialPort->setParity(QSerialPort::NoParity);
    serialPort->setStopBits(QSerialPort::OneStop);
    // Read errors counted on the previous port must not count towards the loss of this one.
    lossWatch.reset();
    const bool opened = serialPort->open(QIODevice::ReadWrite);
    if (!opened)
        qWarning() << "[SerialWorker] cannot open" << portName << serialPort->errorString();
    emit openSerailResult(opened ? 0 : 1);
}

void SerialWorker::onPortError(QSerialPort::SerialPortError error)
{
    // Only a port that no longer exists ends the link; a hand that is merely
    // silent does not show here at all.
    if (!serialPort->isOpen() || !lossWatch.lostOn(error))
        return;
    qWarning() << "[SerialWorker] port lost:" << serialPort->portName() << serialPort->errorString();
    // Closed before the signal, so a further error finds the port closed and returns above, and
    // one loss gives one portLost.
    serialPort->close();
    emit portLost();
}

void SerialWorker::closePort()
{
    if (serialPort->isOpen())
        serialPort->close();
}

void SerialWorker::sendRequest(FrameData frame)
{
    if (!serialPort->isOpen())
        return;
    const QByteArray bytes = keystone::encodeFrame(frame);
    if (bytes.isEmpty()) {
        qWarning() << "[SerialWorker] payload too long to frame:" << frame.data.size() << "bytes, cmd" << frame.cmd;
        return;
    }
    serialPort->write(bytes);
}

void SerialWorker::handleReadyRead()
{
    lossWatch.bytesArrived();
    processBytes(serialPort->readAll());
}

void SerialWorker::handleTimeout()
{
    if (waitingForReply) {
        waitingForReply = false;
        emit timeoutOccurred();
    }
}

void SerialWorker::receiveMore(const char* data, qsizetype n)
{
    receiver.append(data, n);
    if (receiver.mayTake())
        takeFrames();
}

inline void SerialWorker::takeFrames()
{
    // Each frame is decoded where it was received, before anything more is.
    FrameView frame;
    while (receiver.take(frame))
        decodeFrame(frame);
}

// A childId of 0 needs at least forty bytes and replaces the whole list; any other needs two and
// sets one joint, so childId 3 with 0x10 0x02 puts 528 in list[2]. A childId above twenty changes
// nothing yet still returns true.
inline bool SerialWorker::applyJointValues(QList<int>& list, const FrameView& frame)
{
    if (frame.childId == 0) {
        if (frame.size < 2 * kJointCount)
            return false;
        setTwentyValues(list, frame.data);
        return true;
    }
    if (frame.size < 2)
        return false;
    if (frame.childId <= kJointCount)
        list[frame.childId - 1] = u16At(frame.data, 0);
    return true;
}

inline void SerialWorker::decodeFrame(const FrameView& frame)
{
    switch (frame.cmd) {
    case FdCmdCurrentThreshold:
    case FdCmdTemperatureThreshold:
        // Thresholds are taken only as a full set of exactly forty bytes, whereas applyJointValues
        // also accepts a longer payload or a single joint.
        if (frame.childId == 0 && frame.size == 2 * kJointCount)
            setTwentyValues(frame.cmd == FdCmdCurrentThreshold ? currentThresholds : temperatureThresholds,
                            frame.data);
        break;
    case FdCmdPositionControl:
        // Every reply 19 is reported, one too short to use included: the
        // window then shows the positions it had, and still hears the hand.
        applyJointValues(positions, frame);
        emit positionControlAll(positions);
        break;
    case FdCmdErrorReport:
        applyJointValues(errorReports, frame);
        break;
    case FdCmdTemperatureReport:
        applyJointValues(temperatureReports, frame);
        break;
    case FdCmdCurrentReport:
        applyJointValues(currentReports, frame);
        break;
    default:
        decodeOtherFrame(frame);
        break;
    }
}

void SerialWorker::decodeOtherFrame(const FrameView& frame)
{
    const uint8_t* data = frame.data;
    const int size = frame.size;
    switch (frame.cmd) {
    case FdCmdManufacturerInfo: {
        const QStringList list = decodeManufacturerRecord(QByteArray(reinterpret_cast<const char*>(data), size));
        // A record that decodes to an empty list is dropped without a signal.
        if (!list.isEmpty())
            emit manufacturerInformation(list);
        break;
    }
    case FdCmdDeviceInfo:
        if (size == 5) {
            QList<int> values;
            for (int i = 0; i < size; ++i)
                values.append(data[i]);
            emit deviceInformationAll(values);
        }
        break;
    case FdCmdOtaReply:
        if (size == 4) {
            qDebug().noquote() << "[SerialWorker] 收到回复" << QStringLiteral("%1, %2, %3, %4")
                                                                  .arg(data[0])
                                                                  .arg(data[1])
                                                                  .arg(data[2])
                                                                  .arg(data[3]);
            // The bytes are widened before the shift so that a high fourth byte does not run into
            // the sign of an int. With the low byte first, 1, 2, 0, 0 gives 1 + 512 = 513.
            const quint32 status = quint32(data[0]) | (quint32(data[1]) << 8) | (quint32(data[2]) << 16)
                | (quint32(data[3]) << 24);
            emit otaResponseStatus(int(status));
        }
        break;
    default:
        break;
    }
}
