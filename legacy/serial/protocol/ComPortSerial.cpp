/*
 * Moves raw bytes between a QSerialPort and one read callback, and decides which port errors end
 * the connection. Arriving bytes reach the callback through readyRead, including from inside wait.
 * Errors come by signal too: onError ignores them or closes the port, after which write and wait
 * return false until open succeeds again.
 */
#include "legacy/serial/protocol/ComPortSerial.h"

#include <QDebug>

#include <chrono>
#include <thread>

ComPortSerial::ComPortSerial(QObject* parent)
    : serial(parent)
{
    QObject::connect(&serial, &QSerialPort::readyRead, &serial, [this] {
        // An arrival counts even without a callback; the bytes then stay in the port's buffer and
        // go out with the next chunk once a callback is set.
        lossWatch.bytesArrived();
        if (!readCallback)
            return;
        QByteArray bytes = serial.readAll();
        if (!bytes.isEmpty())
            readCallback(reinterpret_cast<uint8_t*>(bytes.data()), size_t(bytes.size()));
    });
    QObject::connect(&serial, &QSerialPort::errorOccurred, &serial,
                     [this](QSerialPort::SerialPortError error) { onError(error); });
}

ComPortSerial::~ComPortSerial()
{
    // Closed while readCallback and lossWatch still exist: both are destroyed before serial, and
    // its handlers use them.
    if (serial.isOpen())
        serial.close();
}

void ComPortSerial::onError(QSerialPort::SerialPortError error)
{
    // A wait that runs out reports TimeoutError, so an idle line must not close the port.
    if (error == QSerialPort::NoError || error == QSerialPort::TimeoutError)
        return;
    if (error == QSerialPort::UnsupportedOperationError && inRtsCall)
        return;
    // A read notification that finds the bytes already taken by a write's
    // wait reads nothing, which the port reports as a read error although
    // the line is fine; a lost device reports a resource error instead. Only
    // read errors with no data between them close the port.
    if (error == QSerialPort::ReadError && !lossWatch.lostOn(error)) {
        qInfo() << "[ComPortSerial] empty read on" << serial.portName() << "- port kept open";
        serial.clearError();
        return;
    }
    qWarning() << "[ComPortSerial] port error" << error << serial.errorString() << "- closing" << serial.portName();
    if (serial.isOpen())
        serial.close();
}

void ComPortSerial::setRts(bool high)
{
    if (!serial.isOpen())
        return;
    // The port signals errors synchronously, so onError runs inside the next call and sees the
    // flag.
    inRtsCall = true;
    serial.setRequestToSend(high);
    inRtsCall = false;
    if (serial.error() == QSerialPort::UnsupportedOperationError)
        serial.clearError();
}

bool ComPortSerial::open(const QString& portName, int baudRate)
{
    lossWatch.reset();
    serial.setPortName(portName);
    serial.setBaudRate(baudRate, QSerialPort::AllDirections);
    serial.setDataBits(QSerialPort::Data8);
    serial.setParity(QSerialPort::NoParity);
    serial.setStopBits(QSerialPort::OneStop);
    serial.setFlowControl(QSerialPort::NoFlowControl);
    if (!serial.open(QIODevice::ReadWrite))
        return false;
    setRts(false);
    serial.setFlowControl(QSerialPort::NoFlowControl);
    return true;
}

void ComPortSerial::close()
{
    if (serial.isOpen())
        serial.close();
}

bool ComPortSerial::isOpen() const
{
    return serial.isOpen();
}

bool ComPortSerial::write(const uint8_t* data, size_t len)
{
    if (!serial.isOpen())
        return false;
    setRts(true);
    serial.waitForBytesWritten(10);
    const qint64 written = serial.write(reinterpret_cast<const char*>(data), qint64(len));
    // QSerialPort::write queues the bytes, so true means all of them were accepted, not that they
    // were sent.
    if (written == qint64(len)) {
        setRts(false);
        serial.waitForBytesWritten(10);
        return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    setRts(false);
    serial.waitForBytesWritten(10);
    return false;
}

bool ComPortSerial::wait(int ms)
{
    if (!serial.isOpen())
        return false;
    // An error raised while waiting can close the port before this returns.
    return serial.waitForReadyRead(ms);
}

void ComPortSerial::setReadCallback(std::function<void(uint8_t*, size_t)> callback)
{
    readCallback = std::move(callback);
}
