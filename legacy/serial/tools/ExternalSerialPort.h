#pragma once

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>

class QSerialPort;

// Reads an external measuring instrument on a serial port. Modes 1 and 3
// pick readings of the form ddd.ddd out of the instrument's text and, past
// 200 of them, hand on one batch value; mode 2 takes nine-byte laser frames
// and hands on three values at a time. Reading runs only while the flag set
// by setFlag is not 0; every value carries the owner's tag (index).
class ExternalSerialPort : public QObject {
    Q_OBJECT

public:
    static constexpr int kBatchThreshold = 200;
    static constexpr int kBatchSkip = 150; // readings left out at the start of a batch

    explicit ExternalSerialPort(int mode = 1, QObject* parent = nullptr);
    ~ExternalSerialPort() override;

    // Opens the instrument's port (8N1, no flow control); emits portOpened.
    bool openPort(const QString& name, int baudRate);
    void closePort();
    int mode() const { return readMode; }
    QSerialPort* serialPort() const { return port; }

    static QStringList findReadingTokens(const QString& text);
    static QList<double> parseReadingValues(const QStringList& tokens, const QLocale& locale);
    // The mean of the readings after the first 150 (readings 151 .. N
    // divided by N - 150); 0 for 150 readings or fewer.
    static double batchValue(const QList<double>& readings);
    // Bytes 5 and 6 of a laser frame as a big-endian signed 16-bit value.
    static int laserValue(const QByteArray& frame);

    // The parsers of the modes, without a port. Modes 1 and 3: the batch
    // value of every reading in `text` (UTF-8), false while there are 200 or
    // fewer. Mode 2: when `buffer` holds exactly one nine-byte frame, takes
    // it, appends its value to `values` and returns true; once three values
    // are in they move to `complete`. Any other buffer is left as it is.
    static bool batchOf(const QByteArray& text, double& value);
    static bool takeLaserFrame(QByteArray& buffer, QList<int>& values, QList<int>& complete);

    // Handles bytes as the port would deliver them (mode parsers).
    void processBytes(const QByteArray& bytes);

signals:
    void dataReceived(double ret, int index);
    void errorOccurred(QString error);
    void portOpened(bool success);
    void dataReceived_2(QList<int> data, int index);
    void dataReceived_3(double ret, int index);

public slots:
    void onReadyRead();
    void setFlag(int flag, int index);

private:
    void handleMode1();
    void handleMode2();
    void handleMode3();
    bool batch(double& value);

    QSerialPort* port = nullptr;
    QByteArray buffer;
    std::atomic<int> flag {0};
    std::atomic<int> index {0};
    int readMode = 1;
    QList<int> laserValues;
};
