#pragma once

#include "legacy/serial/ota/FirmwareTransfer.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QWidget>

#include <atomic>

class QHBoxLayout;
class QPushButton;
class QSpacerItem;
class QTextEdit;
class QVBoxLayout;

// The form of the serial firmware-update page, built in code with the
// object names its slots are connected by.
struct UsbOtaUpdateForm {
    QHBoxLayout* horizontalLayout_12 = nullptr;
    QWidget* widget = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QWidget* widget_3 = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QPushButton* pb_query_version = nullptr;
    QPushButton* pb_start_update = nullptr;
    QPushButton* pb_update_log = nullptr;
    QTextEdit* textEdit = nullptr;
    void setupUi(QWidget* page);
    void retranslateUi(QWidget* page);
};

// Firmware-update page of the serial legacy windows. It holds no link: the
// owning window relays its signals to the serial hand controller and copies
// the controller's status into otaStatus when asked. The transfer runs on a
// thread of the page's own, bound to the session of the hand the window has
// connected (handSession), and the page stops and joins it before it goes.
class UsbOtaUpdate : public QWidget {
    Q_OBJECT

public:
    explicit UsbOtaUpdate(QWidget* parent = nullptr);
    ~UsbOtaUpdate() override;

    // Written by the owner.
    std::atomic<int> otaStatus {-1};
    std::atomic<bool> otaReplied {false};
    std::atomic<int> crcMode {1};
    bool connected = false;
    // The connected hand's session: a transfer started now ends with it.
    corvane::hmi::HandSession handSession;
    QString softwareVersion;
    QString hardwareVersion;
    QString serialNumber;

    FirmwareTransfer& transfer() { return transfer_; }
    UsbOtaUpdateForm* form() { return ui; }

signals:
    void showOtaLog(QString str);
    void selete_pb_status(int id);
    void sendOtaRequet(QByteArray data, int len);
    void sendOtaNoCheckRequet(QByteArray data, int len);
    void sendOtaPacket(QByteArray data);
    void resert_signal(int a, int b = 1);
    void obtain_upgrade_return_value(bool flag);
    void sendFindVertion(QByteArray data, int len);

public slots:
    void showOtaUpdateLogClicket(QString str);
    void selete_pb_status_clicked(int id);
    void on_pb_query_version_clicked();
    void on_pb_start_update_clicked();
    void on_pb_update_log_clicked();

protected:
    // Dialog seams: the tool asks the user; tests answer directly.
    virtual QString chooseFirmwareFile();
    virtual QString chooseLogFile();
    virtual void showMessage(bool error, const QString& title, const QString& text);

private:
    UsbOtaUpdateForm* ui;
    QFile firmwareFile;
    FirmwareTransfer transfer_;
};
