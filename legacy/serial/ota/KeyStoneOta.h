#pragma once

#include "legacy/serial/ota/FirmwareTransfer.h"
#include "legacy/serial/protocol/KeystoneFrame.h"

#include <QFile>
#include <QString>
#include <QWidget>

#include <atomic>

class QPushButton;
class QTextEdit;

// Firmware-update page of the multi-joint serial window. Every step record
// and chunk leaves as a FrameData through sendRequestData; the owner pushes
// the hand's answers in through onOtaResponseStatus. The packet check is
// always CRC-16/MODBUS and the page's "no reply" marker is -1.
class KeyStoneOta : public QWidget {
    Q_OBJECT

public:
    explicit KeyStoneOta(QWidget* parent = nullptr);
    ~KeyStoneOta() override;

    std::atomic<int> otaStatus {-1};
    // Set with every status the owner pushes, so that a status equal to the
    // marker (0xFFFFFFFF) still counts as an answer.
    std::atomic<bool> otaReplied {false};
    std::atomic<bool> connected {false};
    // The connected hand's session: a transfer started now ends with it.
    corvane::hmi::HandSession handSession;
    QString softwareVersion;
    QString hardwareVersion;
    QString serialNumber;

    FirmwareTransfer& transfer() { return transfer_; }
    QPushButton* startButton() const { return startButton_; }
    QTextEdit* logView() const { return log_; }

signals:
    void otaUpdateLog(QString str);
    void seletePbStatus(int status);
    void sendRequestData(FrameData fd);
    void resertSignal(int a, int b = 1);

public slots:
    void onCheckVersion();
    void onOtaUpdate();
    void onRecvLog();
    void onOtaUpdateLog(QString str);
    void onSeletePbStatus(int status);
    // The owner's relay of the worker's otaResponseStatus.
    void onOtaResponseStatus(int status);

protected:
    virtual QString chooseFirmwareFile();
    virtual QString chooseLogFile();
    virtual void showMessage(bool error, const QString& title, const QString& text);

private:
    QFile firmwareFile;
    QPushButton* versionButton_ = nullptr;
    QPushButton* startButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QTextEdit* log_ = nullptr;
    FirmwareTransfer transfer_;
};
