#pragma once

#include <QSerialPort>

// Tells a serial port that is gone from one that only reported a passing
// read error. A device that goes reports a resource error, or (a terminal
// hung up) read errors one after the other; a read notification that finds
// the bytes already taken reports a single read error although the line is
// fine, and bytes arriving then clear the count.
class PortLossWatch {
public:
    static constexpr int kReadErrorsForLoss = 3;

    void reset() { readErrorsInRow = 0; }
    void bytesArrived() { readErrorsInRow = 0; }
    // Whether the port is lost: always on a resource error, on a read error
    // once it is the last of kReadErrorsForLoss with no bytes between.
    bool lostOn(QSerialPort::SerialPortError error)
    {
        if (error == QSerialPort::ResourceError)
            return true;
        return error == QSerialPort::ReadError && ++readErrorsInRow >= kReadErrorsForLoss;
    }

private:
    int readErrorsInRow = 0;
};
