#pragma once

#include "legacy/serial/protocol/KeystoneFrame.h"
#include "legacy/serial/protocol/PortLossWatch.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QTimer;

// Carries the multi-joint command set over a serial port in the serial
// worker's own framing. Its owner moves it to a thread of its own and reaches
// every slot through queued connections; the worker has no locks because
// nothing else touches its members.
class SerialWorker : public QObject {
    Q_OBJECT

public:
    static constexpr int kJointCount = 20;

    explicit SerialWorker(QObject* parent = nullptr);
    ~SerialWorker() override;

    // Frames and decodes received bytes as if the port had delivered them.
    // Most arrivals (a byte at a time from some ports) complete nothing:
    // they are appended and looked at in place, here rather than in a call
    // into the library.
    void processBytes(const QByteArray& bytes)
    {
        if (!receiver.appendQuietly(bytes.constData(), bytes.size()))
            receiveMore(bytes.constData(), bytes.size());
    }

    // Forgets the bytes held for frames still coming and the values decoded
    // so far, as a new worker holds them; the port is left as it is.
    void clearReceived();

    const QList<int>& currentThresholdList() const { return currentThresholds; }
    const QList<int>& temperatureThresholdList() const { return temperatureThresholds; }
    const QList<int>& positionList() const { return positions; }
    const QList<int>& errorReportList() const { return errorReports; }
    const QList<int>& temperatureReportList() const { return temperatureReports; }
    const QList<int>& currentReportList() const { return currentReports; }

public slots:
    void openPort(QString portName, int baudRate);
    void closePort();
    void sendRequest(FrameData frame);
    void handleReadyRead();
    void handleTimeout();

signals:
    void openSerailResult(int ret);
    void manufacturerInformation(QStringList list);
    void deviceInformationAll(QList<int> list);
    void positionControlAll(QList<int> list);
    void otaResponseStatus(int status);
    void timeoutOccurred();
    void responseReady(FrameData frame);
    void errorOccurred(QString msg);
    // The open port went away (unplugged, its device gone): the worker has
    // closed it. Said once per loss.
    void portLost();

private:
    void onPortError(QSerialPort::SerialPortError error);
    // The arrivals processBytes does not handle in place.
    void receiveMore(const char* data, qsizetype n);
    // Defined (and only used) in the source file, inline so that the
    // compiler may put them into the receive path instead of calling them
    // through the library's symbol table once per frame.
    inline void takeFrames();
    inline void decodeFrame(const FrameView& frame);
    // The replies that are not joint values, the rare ones: kept out of
    // decodeFrame, whose every call would otherwise set up what they need.
    void decodeOtherFrame(const FrameView& frame);
    // Replies 19, 32, 33, 34: all twenty values (childId 0) or one joint.
    inline bool applyJointValues(QList<int>& list, const FrameView& frame);

    QSerialPort* serialPort = nullptr;
    PortLossWatch lossWatch;
    keystone::Receiver receiver;
    QTimer* timeoutTimer = nullptr;
    bool waitingForReply = false;
    QList<int> currentThresholds;
    QList<int> temperatureThresholds;
    QList<int> positions;
    QList<int> errorReports;
    QList<int> temperatureReports;
    QList<int> currentReports;
};
