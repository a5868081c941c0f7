#pragma once

#include "legacy/serial/protocol/ComPort.h"
#include "legacy/serial/protocol/PortLossWatch.h"

#include <QSerialPort>
#include <QString>

#include <functional>

// The serial hand controller's transport over a QSerialPort. Not a QObject:
// its two connections have the port as sender and context, so every call and
// handler runs on the thread that owns the port. Writes raise RTS around the
// bytes (RS-485 direction control).
class ComPortSerial : public varko::ComPort {
public:
    explicit ComPortSerial(QObject* parent = nullptr);
    ~ComPortSerial() override;

    bool open(const QString& portName, int baudRate);
    void close();
    bool isOpen() const;

    bool write(const uint8_t* data, size_t len) override;
    bool wait(int ms) override;
    void setReadCallback(std::function<void(uint8_t*, size_t)> callback) override;

    QSerialPort& port() { return serial; }

private:
    void setRts(bool high);
    void onError(QSerialPort::SerialPortError error);

    QSerialPort serial;
    std::function<void(uint8_t*, size_t)> readCallback;
    // Set while our own RTS call runs: a line without RTS (a pseudo-terminal,
    // some USB adapters) reports UnsupportedOperationError, which must not
    // take the port down.
    bool inRtsCall = false;
    PortLossWatch lossWatch;
};
