#pragma once

#include "app/LongTasks.h"
#include "legacy/serial/aging/FileWriter.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class ComPortSerial;
class QTimer;
namespace varko {
class VarkoHandController;
}

// The settings of one serial aging run, handed from the page to its worker.
struct AgingTestParameters {
    QList<QList<uint16_t>> actions; // joints 1..10 of each action, in play order
    QList<int> intervals;           // the first is the play interval in ms
    int progressMinimum = 0;
    int progressMaximum = 0;
    QStringList actionNames;        // the four selectors' texts, "None" for none
    QString fileSuffix;
    int cycleCount = 0;
    int positionCheck = 0;
    int timedMode = 0;

    void clear();
};
Q_DECLARE_METATYPE(AgingTestParameters)

// Worker of the serial aging test for one ten-joint hand: owns the link,
// samples the motor temperatures, plays the chosen actions over and over,
// checks the reached positions, watches the temperatures and writes the
// run's workbook through FileWriter. It lives on a thread of its own;
// initialize() runs there first.
//
// The cool-down watcher is a long task of the worker's own group
// (app/LongTasks.h, made by initialize() on the worker's thread): it looks
// at the temperature sample each time the sampling tick has replaced it,
// and a stop (the test's end, a disconnect, the worker's end) ends its wait
// at once.
class Communication : public QObject {
    Q_OBJECT

public:
    // A motor above this starts the cool-down watcher, which waits until
    // none is above it.
    static constexpr int kCoolDownThreshold = 60;
    static constexpr qint64 kTimedRunSeconds = 7200;
    static constexpr int kCoolDownLimitMs = 10000;

    explicit Communication(QObject* parent = nullptr);
    ~Communication() override;

    bool isConnected() const { return connected.load(); }
    bool isRunning() const { return running.load(); }
    bool isCoolingDown() const { return coolingDown.load(); }
    int cycles() const { return cycleCounter; }
    QString workbookName() const;
    FileWriter* fileWriter() const { return writer; }
    varko::VarkoHandController* controller() const { return hand.get(); }
    // Seconds since the epoch; tests of the two-hour limit replace it.
    void setSecondsClock(std::function<qint64()> clock) { secondsClock = std::move(clock); }
    // How long the cool-down watcher waits before it stops the action timer.
    void setCoolDownLimitMs(int ms) { coolDownLimitMs = ms; }

signals:
    void send_port_nums(QStringList names);
    void send_device_status(int ret);
    void send_prog_num(double num);
    void send_max_temp(uint16_t temp, int n);
    void send_all_temp(std::vector<int8_t> temps, QString sn);
    void send_stop_clicked(int f = 0);
    void send_test_log(QString line);
    void send_sn_signals(QString s);

public slots:
    void initialize();
    void timer_update();
    void connect_serial_port(QString serial, int baud, QString sn);
    void disconnect_serial_port();
    void start_test(AgingTestParameters p);
    void stop_test(int f = 0);
    void test_fun();
    void le_sn_text_clicked(QString str);
    void test_log_write();

private:
    void waitForCoolDown(const corvane::hmi::TaskContext& context, int threshold);
    void joinWatcher();
    std::vector<int8_t> sampleCopy() const;
    qint64 nowSeconds() const;
    QString nowText() const;

    std::shared_ptr<ComPortSerial> port;
    std::shared_ptr<varko::VarkoHandController> hand;
    mutable std::mutex sampleMutex; // the sample is read by the cool-down watcher
    std::vector<int8_t> temperatures = std::vector<int8_t>(10, 0);
    std::vector<uint16_t> currents = std::vector<uint16_t>(10, 0);
    int8_t maxTemperature = 0;
    std::atomic<bool> connected {false};
    QTimer* actionTimer = nullptr;
    QTimer* logTimer = nullptr;
    int interval = 0;
    AgingTestParameters parameters;
    std::atomic<bool> running {false};
    int actionIndex = 0;
    int cycleCounter = 0;
    QList<uint16_t> currentAction;
    QStringList resultActionNames;
    std::atomic<bool> coolingDown {false};
    QString serialNumber;
    QString startText;
    qint64 startTime = 0;
    FileWriter* writer = nullptr;
    qint64 pauseValue = 0;
    std::function<qint64()> secondsClock;
    std::atomic<int> coolDownLimitMs {kCoolDownLimitMs};
    corvane::hmi::LongTask watcher;
    // Last: it ends first, before anything the watcher reads.
    std::unique_ptr<corvane::hmi::LongTasks> tasks;
};
