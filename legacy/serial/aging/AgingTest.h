/*
 * Declares the page an operator uses to run the aging test. Its signals carry connect, disconnect,
 * start and stop requests towards the worker, and its slots take the matching reports back: ports,
 * device status, progress, temperatures, log lines and the serial number. The worker lives on
 * another thread, so changes to its state belong in those signals rather than in direct calls.
 */
#pragma once

#include "legacy/serial/aging/Communication.h"

#include <QMap>
#include <QThread>
#include <QWidget>

#include <atomic>

class DisplayTemperature;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

// The widget page of the serial aging test. It owns its worker on a thread
// of its own, drives it through the signal pairs below and samples through
// a one-second timer; the temperature window is its companion.
class AgingTest : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSampleIntervalMs = 1000;

    explicit AgingTest(QWidget* parent = nullptr);
    ~AgingTest() override;

    // Maps an action's name to its joint positions. An action that reaches the worker's start_test
    // must hold ten of them, or the run is refused.
    void add_spin_box_list(QMap<QString, QList<uint16_t>> actionMap);

    std::atomic<bool> testing {false};
    Communication* worker() const { return communication; }
    DisplayTemperature* temperatureWindow() const { return display; }

signals:
    void connect_serial_signal(QString port, int baud, QString sn);
    void disconnect_serial_signal();
    void start_test_signsl(AgingTestParameters p);
    // The worker's stop_test reads 0 as the end of the run, 1 as a pause and other values as a
    // resume.
    void stop_test_signal(int f = 0);

public slots:
    void add_port_nums(QStringList sl);
    void updata_device_status(int ret);
    void set_percentage_clicked(double num);
    // The worker sends t sign-extended to 16 bits, so -5 degrees arrives as 65531 and needs a cast
    // to int16_t to read as negative.
    void show_max_temp(uint16_t t, int n);
    void show_all_temp(std::vector<int8_t> temps, QString sn);
    void recv_test_log_clicked(QString line);
    void show_sn_clicked(QString s);
    void on_pb_connect_clicked();
    void on_pb_disconnect_clicked();
    void on_pb_start_clicked();
    void on_pb_stop_clicked();
    void on_pb_check_ature_clicked();
    void on_checkBox_stateChanged(int state);
    void on_checkBox_2_stateChanged(int state);

protected:
    // A modal warning with an OK button; tests record it instead.
    virtual void showWarning(const QString& title, const QString& text);

private:
    void buildForm();

    int checkState = 0;
    int checkState2 = 0;
    QMap<QString, QList<uint16_t>> actions;
    Communication* communication = nullptr;
    // A QThread must have finished before it is destroyed, so the thread has to be ended before
    // this member goes.
    QThread workerThread;
    QTimer* sampleTimer = nullptr;
    AgingTestParameters parameters;
    DisplayTemperature* display = nullptr;

    QLabel* stateLabel = nullptr;
    QComboBox* portBox = nullptr;
    QLineEdit* baudEdit = nullptr;
    QLineEdit* snEdit = nullptr;
    QLineEdit* fingerSnEdit = nullptr;
    QPushButton* pb_connect = nullptr;
    QPushButton* pb_disconnect = nullptr;
    QComboBox* actionBoxes[4] = {};
    QLineEdit* intervalEdit = nullptr;
    QLineEdit* countEdit = nullptr;
    QCheckBox* checkBox = nullptr;
    QCheckBox* checkBox_2 = nullptr;
    QPushButton* pb_start = nullptr;
    QPushButton* pb_stop = nullptr;
    QProgressBar* progressBar = nullptr;
    QLabel* percentageLabel = nullptr;
    QLabel* maxTempLabel = nullptr;
    QPushButton* pb_check_ature = nullptr;
};
