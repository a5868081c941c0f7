#include "legacy/serial/protocol/SerialWorker.h"

#include "legacy/canfd/driver/CanFdFrame.h"

#include <QDebug>
#include <QSerialPort>
#include <QTimer>

namespace {

int u16At(const uint8_t* b, int at) { return b[at] | (b[at + 1] << 8); }

QList<int> twentyValues(const uint8_t* b)
{
    QList<int> values(SerialWorker::kJointCount);
    int* out = values.data();
    for (int i = 0; i < SerialWorker::kJointCount; ++i)
        out[i] = b[2 * i] | (b[2 * i + 1] << 8);
    return values;
}

} // namespace

SerialWorker::SerialWorker(QObject* parent)
    : QObject(parent)
    , serialPort(new QSerialPort(this))
    , timeoutTimer(new QTimer(this))
{
    qRegisterMetaType<FrameData>("FrameData");
    timeoutTimer->setSingleShot(true);
    connect(serialPort, &QSerialPort::readyRead, this, &SerialWorker::handleReadyRead);
    connect(timeoutTimer, &QTimer::timeout, this, &SerialWorker::handleTimeout);
    connect(serialPort, &QSerialPort::errorOccurred, this, &SerialWorker::onPortError);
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

void SerialWorker::processBytes(const QByteArray& bytes)
{
    // Most arrivals (a byte at a time from some ports) complete nothing:
    // they are appended and looked at in place.
    if (receiver.appendQuietly(bytes.constData(), bytes.size()))
        return;
    receiver.append(bytes.constData(), bytes.size());
    if (receiver.mayTake())
        takeFrames();
}

void SerialWorker::takeFrames()
{
    // Each frame is decoded where it was received, before anything more is.
    FrameView frame;
    while (receiver.take(frame))
        decodeFrame(frame);
}

bool SerialWorker::applyJointValues(QList<int>& list, const FrameView& frame)
{
    if (frame.childId == 0) {
        if (frame.size < 2 * kJointCount)
            return false;
        list = twentyValues(frame.data);
        return true;
    }
    if (frame.size < 2)
        return false;
    if (frame.childId <= kJointCount)
        list[frame.childId - 1] = u16At(frame.data, 0);
    return true;
}

void SerialWorker::decodeFrame(const FrameView& frame)
{
    const uint8_t* data = frame.data;
    const int size = frame.size;
    switch (frame.cmd) {
    case FdCmdManufacturerInfo: {
        const QStringList list = decodeManufacturerRecord(QByteArray(reinterpret_cast<const char*>(data), size));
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
    case FdCmdCurrentThreshold:
    case FdCmdTemperatureThreshold:
        if (frame.childId == 0 && size == 2 * kJointCount)
            (frame.cmd == FdCmdCurrentThreshold ? currentThresholds : temperatureThresholds) = twentyValues(data);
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
    case FdCmdOtaReply:
        if (size == 4) {
            qDebug().noquote() << "[SerialWorker] 收到回复" << QStringLiteral("%1, %2, %3, %4")
                                                                  .arg(data[0])
                                                                  .arg(data[1])
                                                                  .arg(data[2])
                                                                  .arg(data[3]);
            const quint32 status = quint32(data[0]) | (quint32(data[1]) << 8) | (quint32(data[2]) << 16)
                | (quint32(data[3]) << 24);
            emit otaResponseStatus(int(status));
        }
        break;
    default:
        break;
    }
}
