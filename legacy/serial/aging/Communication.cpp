/*
 * Runs the aging test for one hand on the worker's thread. initialize() must come first, since the
 * port, the hand, the timers and the task group do not exist before it. Once connected,
 * timer_update refreshes the temperature sample; start_test then starts the writer and two timers,
 * one playing actions through test_fun and one logging samples through test_log_write. A run that
 * ends by count, time or error goes through stop_test(0), which queues the result row. The
 * cool-down watcher reads the sample from another thread, so sampleMutex guards it.
 */
#include "legacy/serial/aging/Communication.h"

#include "app/AppPaths.h"
#include "legacy/serial/protocol/ComPortSerial.h"
#include "legacy/serial/protocol/LegacyPortList.h"
#include "legacy/serial/protocol/VarkoHandController.h"

#include <QDateTime>
#include <QDebug>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

void AgingTestParameters::clear()
{
    actions.clear();
    intervals.clear();
    actionNames.clear();
    fileSuffix.clear();
    cycleCount = 0;
    positionCheck = 0;
    timedMode = 0;
}

Communication::Communication(QObject* parent)
    : QObject(parent)
    , writer(new FileWriter)
{
    // Queued signals between threads copy their arguments through the meta-type system, which has
    // to know these types by name.
    qRegisterMetaType<AgingTestParameters>("AgingTestParameters");
    qRegisterMetaType<std::vector<int8_t>>("std::vector<int8_t>");
    qRegisterMetaType<uint16_t>("uint16_t");
}

Communication::~Communication()
{
    // The watcher reads the sample and posts to the action timer: it ends,
    // and what it posted is dropped, before either goes.
    tasks.reset();
    delete actionTimer;
    delete logTimer;
    // The writer saves what it holds before it goes.
    delete writer;
    if (port)
        port->close();
}

qint64 Communication::nowSeconds() const
{
    return secondsClock ? secondsClock() : QDateTime::currentSecsSinceEpoch();
}

QString Communication::nowText() const
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
}

// Copies under the lock, so a caller on either thread works on one whole sample and holds no lock
// while it does.
std::vector<int8_t> Communication::sampleCopy() const
{
    std::lock_guard<std::mutex> lock(sampleMutex);
    return temperatures;
}

void Communication::initialize()
{
    port = std::make_shared<ComPortSerial>(nullptr);
    hand = std::make_shared<varko::VarkoHandController>();
    hand->attachPort(port.get());
    // Made here, on the worker's thread, which its posts reach.
    tasks = std::make_unique<corvane::hmi::LongTasks>(this);
    // The timers are created here so that they belong to the worker's thread and fire there. They
    // have no parent, which is why the destructor deletes them.
    actionTimer = new QTimer;
    logTimer = new QTimer;
    connect(actionTimer, &QTimer::timeout, this, &Communication::test_fun);
    connect(this, &Communication::send_stop_clicked, this, &Communication::stop_test);
    connect(logTimer, &QTimer::timeout, this, &Communication::test_log_write);
}

void Communication::connect_serial_port(QString serial, int baud, QString sn)
{
    if (!port->open(serial, baud)) {
        emit send_device_status(3);
        return;
    }
    hand->beginConnection(); // the port may lead to another hand now
    if (!hand->requestVersion()) {
        emit send_device_status(4);
        port->close();
        return;
    }
    // Set only after the hand has answered the version request; from then on timer_update samples
    // the hand instead of listing ports.
    connected = true;
    emit send_device_status(5);
    writer->setRunning(true);
    // A 19-character number is written to the hand and read back; other input leaves the hand's
    // number alone and reports it to the page. Either way serialNumber ends up holding what was
    // read from the hand.
    if (sn.size() == 19) {
        const QByteArray bytes = sn.toLatin1();
        hand->writeSerialNumber(std::vector<uint8_t>(bytes.begin(), bytes.end()));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        hand->readSerialNumber();
        serialNumber = QString::fromLatin1(hand->serialNumber.c_str());
    } else {
        hand->readSerialNumber();
        serialNumber = QString::fromLatin1(hand->serialNumber.c_str());
        emit send_sn_signals(serialNumber);
    }
}

void Communication::disconnect_serial_port()
{
    actionTimer->stop();
    logTimer->stop();
    // stop_test queues the result row, so it must come before writer->stop(): the writer still
    // drains its queue after a stop.
    if (running)
        stop_test(0);
    // Covers the case where stop_test was skipped because no run was active, yet a watcher may
    // still be waiting.
    joinWatcher();
    writer->stop();
    running = false;
    connected = false;
    port->close();
}

// Changes only the number used for reports and file names; nothing is sent to the hand here.
void Communication::le_sn_text_clicked(QString str)
{
    if (str.size() == 19)
        serialNumber = str;
    else
        emit send_device_status(7);
}

void Communication::timer_update()
{
    if (!connected) {
        emit send_port_nums(legacySerialPortNames());
        return;
    }
    if (!port->isOpen()) {
        emit send_device_status(1);
        port->close();
        return;
    }
    hand->updateOnlineState();
    if (!hand->online) {
        emit send_device_status(2);
        port->close();
        return;
    }
    hand->requestPositions(false);
    hand->requestTemperatures();
    hand->requestCurrents();
    std::vector<int8_t> temps(10);
    {
        // The hand is queried before the lock is taken, so the watcher is not held up by serial
        // traffic. The local copy lets the maximum and the signals below do without the lock.
        std::lock_guard<std::mutex> lock(sampleMutex);
        for (size_t i = 0; i < 10; ++i) {
            temperatures[i] = int8_t(hand->temperatures[i]);
            currents[i] = hand->currents[i];
        }
        temps = temperatures;
    }
    // A new sample for the cool-down watcher to look at.
    watcher.notify();
    maxTemperature = *std::max_element(temps.begin(), temps.end());
    // Widened through int16_t to keep the sign bits: -5 travels as 65531, which the receiver can
    // cast back.
    emit send_max_temp(uint16_t(int16_t(maxTemperature)), 1);
    emit send_all_temp(temps, serialNumber);
}

// Joins the serial number, start text and optional suffix: ABC, T and lab give ABC_T_lab.
// start_test must therefore set startText and parameters before it asks for the name.
QString Communication::workbookName() const
{
    // Device text and the operator's suffix become one file-name component
    // each, so the workbook stays in its folder whatever they hold.
    QString name = corvane::hmi::sanitizeFileComponent(serialNumber) + QLatin1Char('_') + startText;
    if (!parameters.fileSuffix.isEmpty())
        name += QLatin1Char('_') + corvane::hmi::sanitizeFileComponent(parameters.fileSuffix);
    return name;
}

void Communication::start_test(AgingTestParameters p)
{
    if (p.actions.isEmpty() || p.intervals.isEmpty()
        || std::any_of(p.actions.begin(), p.actions.end(), [](const QList<uint16_t>& a) { return a.size() != 10; })) {
        qWarning() << "[Communication] start refused: an action of ten positions and an interval are needed";
        return;
    }
    // Starting a QThread that still runs does nothing, so the last run's writer is ended first.
    // The wait lasts until its workbook has been saved.
    if (writer->isRunning()) {
        writer->stop();
        writer->wait();
    }
    // stop() leaves the flag false, and a writer started that way could leave at once on an empty
    // queue.
    writer->setRunning(true);
    pauseValue = 0;
    // The timer cannot fire until this slot returns to the event loop, so both header rows are
    // queued before the first sample row.
    logTimer->start(500);
    startTime = nowSeconds();
    startText = nowText();
    emit send_test_log(startText + QStringLiteral(" 开始测试"));
    parameters = p;
    writer->setFileName(workbookName());
    writer->start();
    FileWriter::LogRow header;
    header.cells = QStringList {QStringLiteral("SN"), QStringLiteral("测试项"), QStringLiteral("开始时间"),
                                QStringLiteral("结束时间"), QStringLiteral("测试次数"), QStringLiteral("最高温度"),
                                QStringLiteral("间隔时间"), QStringLiteral("动作1"), QStringLiteral("动作2"),
                                QStringLiteral("动作3"), QStringLiteral("动作4"), QStringLiteral("测试结果")};
    writer->enqueueRow(header);
    FileWriter::LogRow sampleHeader;
    sampleHeader.cells = QStringList {QStringLiteral("记录时间")};
    for (int i = 1; i <= 10; ++i)
        sampleHeader.cells << QStringLiteral("%1#").arg(i);
    writer->enqueueRow(sampleHeader);
    running = true;
    actionIndex = 0;
    cycleCounter = 0;
    interval = p.intervals.first();
    actionTimer->start(interval);
    resultActionNames = p.actionNames;
}

void Communication::stop_test(int f)
{
    // A pause keeps the moment it began in pauseValue. The log timer is left running, so samples
    // are still recorded while the actions rest.
    if (f == 1) {
        pauseValue = nowSeconds();
        running = false;
        actionTimer->stop();
        return;
    }
    if (f != 0) {
        // Turns the stored moment into the length of the pause: paused at 1000 and resumed at 1030
        // gives 30, which test_fun takes off the running time.
        pauseValue = nowSeconds() - pauseValue;
        running = true;
        actionTimer->start(parameters.intervals.value(0, interval));
        return;
    }
    running = false;
    actionTimer->stop();
    logTimer->stop();
    joinWatcher();
    // maxTemperature is the hottest motor of the latest sample; 50 passes and 51 fails.
    const bool pass = maxTemperature <= 50;
    emit send_device_status(pass ? 6 : 8);
    FileWriter::LogRow result;
    // Sends the row to the line kept under the result header and tells the writer that the run is
    // over.
    result.isResult = true;
    result.cells = QStringList {serialNumber, QStringLiteral("老化测试"), startText, nowText(),
                                QString::number(cycleCounter), QString::number(int(maxTemperature)),
                                QString::number(interval)};
    // value() gives an empty text for a missing name, so four action cells are added in every case
    // and the verdict stays in the twelfth column, as in the header.
    for (int i = 0; i < 4; ++i)
        result.cells << resultActionNames.value(i);
    result.cells << (pass ? QStringLiteral("合格") : QStringLiteral("不合格"));
    writer->enqueueRow(result);
}

void Communication::test_fun()
{
    // Seconds played without the pause: started at 1000, paused for 30 and now at 1100 gives 70.
    const qint64 runningTime = nowSeconds() - pauseValue - startTime;
    if (!running)
        return;
    const QString now = nowText();
    const QString count = QString::number(cycleCounter);
    if (hand->errorCode != 0 || !connected) {
        stop_test(0);
        emit send_test_log(now + QStringLiteral("设备断开或出错, 测试停止。测试次数：") + count);
        return;
    }
    // Count and time are tested only before the first action of a cycle, so a cycle under way is
    // played to its end. With cycleCount 3 the counter reaches 3, the third cycle plays, and the
    // next tick finishes the run.
    if (actionIndex == 0) {
        if (!parameters.timedMode && cycleCounter >= parameters.cycleCount) {
            stop_test(0);
            emit send_test_log(now + QStringLiteral(" 测试完成。测试次数：") + count);
            return;
        }
        if (runningTime > kTimedRunSeconds) {
            emit send_test_log(now + QStringLiteral(" 测试完成。测试次数：") + count);
            stop_test(0);
            return;
        }
        ++cycleCounter;
    }
    // currentAction still holds the action sent on the previous tick, because it is replaced
    // further down. The check therefore judges where that action has brought the joints, and it
    // begins with the second cycle.
    if (cycleCounter > 1 && parameters.positionCheck) {
        const QString n = QString::number(cycleCounter);
        if (!hand->requestPositions(true)) {
            stop_test(0);
            emit send_test_log(now + QStringLiteral(" 位置读取错误。测试次数：") + n);
            return;
        }
        bool missed = false;
        for (int j = 0; j < 10 && j < currentAction.size(); ++j) {
            // A joint may be off by up to 100; 101 counts as missed. Each missed joint gets its
            // own log line before the run is stopped once.
            if (std::abs(int(hand->jointPositions[size_t(j)]) - int(currentAction[j])) > 100) {
                emit send_test_log(now + QStringLiteral(" 动作执行不到位。测试次数：") + n);
                missed = true;
            }
        }
        if (missed) {
            stop_test(0);
            return;
        }
    }
    // The flag is raised before the task starts, so later ticks do not start a second watcher.
    // Actions go on playing while it waits; only a wait that reaches its limit stops the action
    // timer.
    if (!coolingDown) {
        const std::vector<int8_t> sample = sampleCopy();
        if (std::any_of(sample.begin(), sample.end(), [](int8_t t) { return t > kCoolDownThreshold; })) {
            joinWatcher();
            coolingDown = true;
            watcher = tasks->start(
                [this](corvane::hmi::TaskContext& context) { waitForCoolDown(context, kCoolDownThreshold); });
            emit send_test_log(now + QStringLiteral(" 温度超过了%1摄氏度：").arg(kCoolDownThreshold));
        }
    }
    currentAction = parameters.actions.value(actionIndex);
    ++actionIndex;
    uint16_t positions[10] = {};
    for (int j = 0; j < 10 && j < currentAction.size(); ++j)
        positions[j] = currentAction[j];
    hand->setAllPositions(positions);
    if (actionIndex >= parameters.actions.size()) {
        actionIndex = 0;
        // Sent once per finished cycle: cycle 2 of 8 gives 25. cycleCount cannot be zero in a
        // counted run here, since the test at the start of the cycle would already have ended it.
        const double progress = parameters.timedMode ? double(runningTime) * 100.0 / double(kTimedRunSeconds)
                                                     : double(cycleCounter) * 100.0 / double(parameters.cycleCount);
        emit send_prog_num(progress);
    }
}

// Runs as a long task, off the worker's thread, so it touches the sample only through sampleCopy
// and leaves the timer to a post.
void Communication::waitForCoolDown(const corvane::hmi::TaskContext& context, int threshold)
{
    coolingDown = true;
    // Looked at now and on every new sample, until the limit has passed.
    const bool cool = context.waitUntil(
        [this, threshold] {
            const std::vector<int8_t> sample = sampleCopy();
            return std::none_of(sample.begin(), sample.end(), [threshold](int8_t t) { return t > threshold; });
        },
        coolDownLimitMs.load());
    if (!cool) {
        // Still hot: the timer belongs to the worker's thread, and stops
        // there (unless the watcher itself was stopped meanwhile).
        context.postUnlessStopped([this] { actionTimer->stop(); });
    }
    coolingDown = false;
}

void Communication::joinWatcher()
{
    // The wait ends at once on the stop.
    watcher.stop();
    watcher.wait(-1);
}

// Records whatever sample is current, so one sample may fill several rows. The cells are plain
// numbers as text, which the writer parses back to mark high values.
void Communication::test_log_write()
{
    FileWriter::LogRow row;
    for (int8_t t : sampleCopy())
        row.cells << QString::number(int(t));
    writer->enqueueRow(row);
}
