#pragma once

#include "legacy/serial/protocol/KeystoneFrame.h"

#include <QStringList>
#include <QThread>
#include <QWidget>

#include <atomic>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class SerialWorker;

// The form of the register debug panel: fixed-place controls.
class Axis3Form {
public:
    void setupUi(QWidget* Axis3);
    void retranslateUi(QWidget* Axis3);

    QLabel* label = nullptr;
    QComboBox* comboBox = nullptr;
    QLabel* label_2 = nullptr;
    QComboBox* comboBox_2 = nullptr;
    QLabel* label_3 = nullptr;
    QLineEdit* le_reg = nullptr;
    QLabel* label_4 = nullptr;
    QLineEdit* le_sub = nullptr;
    QLabel* label_5 = nullptr;
    QLineEdit* le_rw = nullptr;
    QLineEdit* le_data = nullptr;
    QPushButton* pb_seek = nullptr;
    QPushButton* pb_connect = nullptr;
    QPushButton* pb_send = nullptr;
    QTextEdit* textEdit = nullptr;
};

// A bench panel for the multi-joint serial link: finds the serial ports,
// opens one through a serial worker on the panel's own thread, sends one
// fixed test request and logs every answer. No window of the tool opens it.
class Axis3 : public QWidget {
    Q_OBJECT

public:
    explicit Axis3(QWidget* parent = nullptr);
    ~Axis3() override;

    bool isConnected() const { return connected.load(); }
    // The fixed request of the test button.
    static FrameData testRequest();

signals:
    void sigOpen(QString portName, int baudRate);
    void sigClose();
    void sigSend(FrameData f);

public slots:
    void on_pb_seek_clicked();
    void on_pb_connect_clicked();
    void on_pb_send_clicked();
    void onErrorOccurred(QString error);
    void openSerailResultClicked(int ret);
    void responseReceived(FrameData f);
    void manufacturerInformationClicked(QStringList list);

private:
    Axis3Form* ui = nullptr;
    QThread workerThread;
    std::atomic<bool> connected {false};
    SerialWorker* worker = nullptr;
};
