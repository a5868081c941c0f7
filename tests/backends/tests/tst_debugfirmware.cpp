// The engineering firmware update of the debug model, over a simulated hand
// with scripted progress: the firmware tab's log lines and the model's
// signals in the order they arrive, both aborts, a throwing library call, a
// disconnect and a debug command during the run, a disconnect before the
// update's thread calls the library, a busy global pool, and the model
// destroyed while the update is pending or running.
#include "backends/ota/OtaBackend.h"
#include "backends/tests/DebugBackend.h"
#include "backends/tests/SingleMotorControlBackend.h"
#include "connection/ConnectionBackend.h"
#include "kaldor/SimControl.h"

#include <QSignalSpy>
#include <QTemporaryFile>
#include <QThreadPool>
#include <QtTest>

#include <condition_variable>
#include <memory>
#include <mutex>

using namespace corvane::hmi;
namespace sdk = corvane::kaldor;
namespace sim = corvane::kaldor::sim;

namespace {

using Status = sdk::OtaProgressStatus;

int callCount(const char* op) { return sim::journalCount(op); }

sim::FirmwareStep step(int status, int current = 0, int total = 0, int delayMs = 0)
{
    return {Status(status), current, total, delayMs};
}

// A transfer of `packets` packets, 20 ms each, that ends in success.
std::vector<sim::FirmwareStep> slowTransfer(int packets)
{
    std::vector<sim::FirmwareStep> steps{step(1, 0, packets)};
    for (int i = 1; i <= packets; ++i)
        steps.push_back(step(4, i, packets, 20));
    steps.push_back(step(0));
    return steps;
}

// The debug model wired to its firmware tab and a connection backend, with
// everything that reaches the tab and the window recorded in arrival order.
struct Rig {
    Rig()
    {
        debug = std::make_unique<DebugBackend>();
        debug->init(&smc, nullptr, nullptr, nullptr, &ota, nullptr, nullptr, &conn);
        QObject::connect(&ota, &OtaBackend::logTextChanged, [this] {
            // Each line is "[yyyy-MM-dd HH:mm:ss] " and the message.
            events << QStringLiteral("log:") + ota.logText().split(QLatin1Char('\n')).last().mid(22);
        });
        QObject::connect(&ota, &OtaBackend::startUpdateEnabledChanged,
                         [this] { events << (ota.startUpdateEnabled() ? QStringLiteral("start:true") : QStringLiteral("start:false")); });
        QObject::connect(debug.get(), &DebugBackend::pausePollingForOta, [this] { events << "pause"; });
        QObject::connect(debug.get(), &DebugBackend::resumePollingAfterOta, [this] { events << "resume"; });
        QObject::connect(debug.get(), &DebugBackend::otaSucceeded, [this] {
            events << "succeeded";
            // As the engineering window does.
            ota.showLog(QStringLiteral("升级完成，正在尝试重新连接..."));
        });
        QObject::connect(debug.get(), &DebugBackend::errorOccurred,
                         [this](const QString& source, const QString& message) {
                             events << QStringLiteral("error:[%1] %2").arg(source, message);
                         });
        firmware.open();
        firmware.write("firmware image");
        firmware.flush();
    }
    ~Rig()
    {
        waitForUpdateThreads();
        conn.closePhysicalConnection();
    }
    static bool waitForUpdateThreads()
    {
        return QTest::qWaitFor([] { return DebugBackend::firmwareThreadsRunning() == 0; }, 20000);
    }
    bool connect(std::vector<sim::FirmwareStep> steps)
    {
        emit conn.sliderConnectionChangedByUser(true);
        if (!conn.hand())
            return false;
        sim::setFirmwareSteps(*conn.hand(), std::move(steps));
        debug->refreshFromConnection();
        return true;
    }
    // What the operator does on the firmware tab.
    void choose() { ota.onFirmwareFileSelected(firmware.fileName()); }
    // The events from the tab's own "开始升级..." on.
    QStringList run() const { return events.mid(events.indexOf(QStringLiteral("log:开始升级..."))); }

    ConnectionBackend conn;
    SingleMotorControlBackend smc;
    OtaBackend ota;
    std::unique_ptr<DebugBackend> debug;
    QTemporaryFile firmware;
    QStringList events;
};

// Holds a thread at pass() until open() (or the test's end).
struct Gate {
    void pass()
    {
        std::unique_lock lock(m);
        reachedFlag = true;
        cv.wait(lock, [this] { return opened; });
    }
    bool reached()
    {
        std::lock_guard lock(m);
        return reachedFlag;
    }
    void open()
    {
        {
            std::lock_guard lock(m);
            opened = true;
        }
        cv.notify_all();
    }
    std::mutex m;
    std::condition_variable cv;
    bool reachedFlag = false;
    bool opened = false;
};

// Every thread of the global pool busy until release() (or the scope's end).
struct BusyPool {
    BusyPool()
    {
        QThreadPool* pool = QThreadPool::globalInstance();
        for (int i = 0; i < pool->maxThreadCount(); ++i)
            pool->start([this] {
                std::unique_lock lock(m);
                cv.wait(lock, [this] { return released; });
            });
    }
    ~BusyPool() { release(); }
    void release()
    {
        {
            std::lock_guard lock(m);
            released = true;
        }
        cv.notify_all();
        QThreadPool::globalInstance()->waitForDone();
    }
    std::mutex m;
    std::condition_variable cv;
    bool released = false;
};

} // namespace

class TstDebugFirmware : public QObject {
    Q_OBJECT

private slots:
    void init() { sim::reset(); }

    void progressLinesInOrder();
    void failureReports_data();
    void failureReports();
    void abortWithoutHand();
    void abortWhenTheHandGoesDuringTheWait();
    void throwingUpdate();
    void commandsAndDisconnectDuringTheRun();
    void destroyedDuringTheWait();
    void destroyedDuringTheRun();
    void stuckCallKeepsItsLink();
    void disconnectBeforeTheLibraryCall();
    void updateRunsWhileThePoolIsBusy();
};

void TstDebugFirmware::progressLinesInOrder()
{
    Rig rig;
    QVERIFY(rig.connect({step(1, 0, 340), step(2), step(3), step(4, 12, 340), step(4, 340, 340), step(5),
                         step(6), step(9, 2), step(8), step(7), step(12), step(-2), step(0)}));
    QVERIFY(rig.ota.startUpdateEnabled());
    rig.choose();
    QTRY_VERIFY(rig.events.contains(QStringLiteral("resume")));
    QCOMPARE(callCount("UpdateFirmware"), 1);
    // The update is paused first, the progress follows in the library's
    // order, success reaches the window before its own line, and the start
    // control and polling come back once the library call has returned.
    QCOMPARE(rig.run(), QStringList({"log:开始升级...", "pause", "log:固件文件已加载，总包数: 340",
                                     "log:正在请求升级...", "log:升级请求已接受，开始传输...",
                                     "log:传输进度: 12/340", "log:传输进度: 340/340", "log:正在发送完成请求...",
                                     "log:设备正在重启...", "log:第 2 次请求未收到回复，正在重连...",
                                     "log:设备已重连", "log:正在验证升级结果...", "succeeded",
                                     "log:升级完成，正在尝试重新连接...", "log:升级成功！", "start:true",
                                     "resume"}));
    QVERIFY(!rig.debug->firmwareUpdateRunning());
    // The library got the path as UTF-8 and a progress function.
    const QString call = QString::fromStdString(sim::journalTexts().back());
    QVERIFY(!call.isEmpty());
    bool found = false;
    for (const std::string& text : sim::journalTexts())
        found = found ||
                QString::fromStdString(text) ==
                    QStringLiteral("UpdateFirmware(path=%1,progress=set)").arg(rig.firmware.fileName());
    QVERIFY(found);
}

void TstDebugFirmware::failureReports_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("line");
    QTest::newRow("link without update") << -1 << "log:当前连接方式不支持 OTA";
    QTest::newRow("library error") << -3 << "log:升级失败，错误码: -3";
    QTest::newRow("device error") << 5 << "log:升级失败，设备错误码: 5";
    QTest::newRow("device error 0") << 0 << "log:升级失败，设备错误码: 0";
}

void TstDebugFirmware::failureReports()
{
    QFETCH(int, current);
    QFETCH(QString, line);
    Rig rig;
    QVERIFY(rig.connect({step(1, 0, 4), step(-1, current, 4)}));
    rig.choose();
    QTRY_VERIFY(rig.events.contains(QStringLiteral("resume")));
    // No success, so no reconnect; the task still finishes normally.
    QCOMPARE(rig.run(), QStringList({"log:开始升级...", "pause", "log:固件文件已加载，总包数: 4", line, "start:true",
                                     "resume"}));
}

void TstDebugFirmware::abortWithoutHand()
{
    Rig rig;
    rig.choose();
    QTest::qWait(300);
    QCOMPARE(rig.run(), QStringList({"log:开始升级...", "log:设备未连接"}));
    QCOMPARE(callCount("UpdateFirmware"), 0);
    // The start control stays off until the firmware tab switches it on.
    QVERIFY(!rig.ota.startUpdateEnabled());
    QVERIFY(!rig.debug->firmwareUpdateRunning());
}

void TstDebugFirmware::abortWhenTheHandGoesDuringTheWait()
{
    Rig rig;
    QVERIFY(rig.connect({step(0)}));
    rig.choose();
    QVERIFY(rig.debug->firmwareUpdateRunning());
    rig.conn.closePhysicalConnection();
    QTRY_VERIFY(rig.events.contains(QStringLiteral("resume")));
    QCOMPARE(rig.run(), QStringList({"log:开始升级...", "pause", "log:设备已断开", "resume"}));
    QCOMPARE(callCount("UpdateFirmware"), 0);
    QVERIFY(!rig.debug->firmwareUpdateRunning());
}

void TstDebugFirmware::throwingUpdate()
{
    for (const bool standard : {true, false}) {
        sim::reset();
        Rig rig;
        QVERIFY(rig.connect({step(1, 0, 10), step(0)}));
        sim::Fault fault;
        fault.kind = standard ? sim::FaultKind::Throw : sim::FaultKind::ThrowOther;
        fault.operation = "UpdateFirmware";
        fault.message = "flash refused";
        sim::addFault(*rig.conn.hand(), fault);
        rig.choose();
        QTRY_VERIFY(rig.events.contains(QStringLiteral("resume")));
        const QString text =
            QStringLiteral("升级异常: %1").arg(standard ? QStringLiteral("flash refused") : QStringLiteral("unknown exception"));
        QCOMPARE(rig.run(), QStringList({"log:开始升级...", "pause", "log:" + text, "error:[固件升级] " + text,
                                         "start:true", "resume"}));
    }
}

void TstDebugFirmware::commandsAndDisconnectDuringTheRun()
{
    Rig rig;
    QVERIFY(rig.connect(slowTransfer(200)));
    rig.debug->setPollingActive(true);
    rig.choose();
    // The window pauses polling on this signal.
    rig.debug->setPollingActive(false);
    QTRY_VERIFY(rig.run().contains(QStringLiteral("log:传输进度: 2/200")));
    QVERIFY(rig.debug->firmwareUpdateRunning());

    // The debug commands leave the hand to the update, with a log line.
    QSignalSpy errors(rig.debug.get(), &DebugBackend::errorOccurred);
    const int before = int(sim::journal().size());
    QTest::ignoreMessage(QtWarningMsg,
                         "[DebugBackend] SetSingleAxisPos refused: the firmware update holds the hand");
    emit rig.smc.setPercentagePosSignal(2, 1000);
    QTest::ignoreMessage(QtWarningMsg,
                         "[DebugBackend] GetAllElectricMotorId refused: the firmware update holds the hand");
    rig.debug->readAllMotorIds();
    QTest::ignoreMessage(QtWarningMsg,
                         "[DebugBackend] selete_parameters refused: the firmware update holds the hand");
    rig.debug->selete_parameters_clicked(1, 9, 100);
    QTest::ignoreMessage(QtWarningMsg,
                         "[DebugBackend] recv_initial_position refused: the firmware update holds the hand");
    emit rig.smc.send_initial_position_signal();
    // Neither does the periodic update nor a refresh read it.
    rig.debug->UpdateSlot2();
    QTest::ignoreMessage(QtWarningMsg,
                         "[DebugBackend] refreshFromConnection: skipped, the firmware update holds the hand");
    rig.debug->refreshFromConnection();
    for (const sim::JournalEntry& e : sim::journal())
        if (e.seq > sim::journal().at(std::size_t(before) - 1).seq)
            QVERIFY2(e.operation == "UpdateFirmware", e.text.c_str());
    QCOMPARE(errors.count(), 0);
    QVERIFY(rig.debug->motorIds().isEmpty());

    // A disconnect ends the update before the link goes, as the window does it.
    QVERIFY(rig.debug->endFirmwareUpdate(5000));
    QVERIFY(!rig.debug->firmwareUpdateRunning());
    QCOMPARE(callCount("ExitUpgradeMode"), 1);
    rig.debug->resetOnDisconnect();
    rig.conn.closePhysicalConnection();
    QTRY_VERIFY(rig.events.contains(QStringLiteral("resume")));
    QVERIFY(rig.run().contains(QStringLiteral("log:升级失败，错误码: -8")));
    QVERIFY(!rig.run().contains(QStringLiteral("succeeded")));

    // Afterwards the commands reach a new hand again.
    QVERIFY(rig.connect({step(0)}));
    rig.debug->readAllMotorIds();
    QCOMPARE(rig.debug->motorIds().size(), 10);
}

void TstDebugFirmware::destroyedDuringTheWait()
{
    Rig rig;
    QVERIFY(rig.connect({step(0)}));
    rig.choose();
    rig.debug.reset();
    QTest::qWait(400);
    QCOMPARE(callCount("UpdateFirmware"), 0);
    QCOMPARE(rig.run(), QStringList({"log:开始升级...", "pause"}));
}

void TstDebugFirmware::destroyedDuringTheRun()
{
    Rig rig;
    QVERIFY(rig.connect(slowTransfer(20)));
    rig.choose();
    QTRY_COMPARE(callCount("UpdateFirmware"), 1);
    rig.debug.reset();
    // The task runs on with its hand; what it queues for the gone model is
    // dropped on the UI thread.
    QVERIFY(Rig::waitForUpdateThreads());
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QVERIFY(!rig.events.contains(QStringLiteral("resume")));
    QVERIFY(!rig.events.contains(QStringLiteral("succeeded")));
    QVERIFY(!rig.ota.startUpdateEnabled());
}

void TstDebugFirmware::stuckCallKeepsItsLink()
{
    Rig rig;
    QVERIFY(rig.connect({step(1, 0, 1), step(-1, -3, 1)}));
    // A library call that does not hear the request to stop for a while.
    sim::Fault slow;
    slow.kind = sim::FaultKind::Latency;
    slow.operation = "UpdateFirmware";
    slow.latencyMs = 1500;
    sim::addFault(*rig.conn.hand(), slow);
    rig.choose();
    QTRY_COMPARE(callCount("UpdateFirmware"), 1);
    QVERIFY(!rig.debug->endFirmwareUpdate(100));
    QVERIFY(rig.debug->firmwareUpdateRunning());

    // The connection backend lets go of the link; the update's lease keeps
    // the hand until the call has returned, then the link closes.
    rig.conn.closePhysicalConnection();
    QVERIFY(!rig.conn.hand());
    QVERIFY(rig.debug->firmwareUpdateRunning());
    QCOMPARE(callCount("Close"), 0);
    QTRY_VERIFY_WITH_TIMEOUT(rig.events.contains(QStringLiteral("resume")), 10000);
    QTRY_COMPARE(callCount("Close"), 1);
    QVERIFY(!rig.debug->firmwareUpdateRunning());
    QVERIFY(rig.run().contains(QStringLiteral("log:升级失败，错误码: -3")));

    // With no update running, a link let go of closes at once.
    QVERIFY(rig.connect({step(0)}));
    rig.conn.closePhysicalConnection();
    QCOMPARE(callCount("Close"), 2);

    // The model gone while the call still runs: the update's task keeps its
    // lease, the link closes once the call has returned, and nothing of it
    // reaches the page any more.
    QVERIFY(rig.connect({step(1, 0, 1)}));
    sim::addFault(*rig.conn.hand(), slow);
    rig.events.clear();
    rig.choose();
    QTRY_COMPARE(callCount("UpdateFirmware"), 2);
    QVERIFY(!rig.debug->endFirmwareUpdate(50));
    rig.conn.closePhysicalConnection();
    rig.debug.reset();
    QCOMPARE(callCount("Close"), 2);
    QVERIFY(Rig::waitForUpdateThreads());
    QTRY_COMPARE(callCount("Close"), 3);
    QVERIFY(!rig.events.contains(QStringLiteral("resume")));
}

// A disconnect that comes after the update was launched but before its
// thread called the library: the library is never called, the disconnect
// need not wait, and the update ends as one whose hand went during the wait.
void TstDebugFirmware::disconnectBeforeTheLibraryCall()
{
    Rig rig;
    QVERIFY(rig.connect({step(0)}));
    auto gate = std::make_shared<Gate>();
    rig.debug->setBeforeFirmwareCallForTests([gate] { gate->pass(); });
    rig.choose();
    QTRY_VERIFY(gate->reached());
    QVERIFY(rig.debug->firmwareUpdateRunning());
    QElapsedTimer waited;
    waited.start();
    QVERIFY(rig.debug->endFirmwareUpdate(2000));
    QVERIFY(waited.elapsed() < 1000);
    QVERIFY(!rig.debug->firmwareUpdateRunning());
    rig.debug->resetOnDisconnect();
    rig.conn.closePhysicalConnection();
    gate->open();
    QTRY_VERIFY(rig.events.contains(QStringLiteral("resume")));
    QVERIFY(Rig::waitForUpdateThreads());
    QCOMPARE(callCount("UpdateFirmware"), 0);
    QCOMPARE(callCount("ExitUpgradeMode"), 0);
    QCOMPARE(rig.run(), QStringList({"log:开始升级...", "pause", "log:设备已断开", "start:true", "resume"}));
}

// Other tasks filling the global pool neither delay the update nor let it
// reach the hand after a disconnect.
void TstDebugFirmware::updateRunsWhileThePoolIsBusy()
{
    Rig rig;
    QVERIFY(rig.connect(slowTransfer(200)));
    BusyPool busy;
    rig.choose();
    QTRY_VERIFY_WITH_TIMEOUT(rig.run().contains(QStringLiteral("log:传输进度: 2/200")), 3000);
    QCOMPARE(callCount("UpdateFirmware"), 1);

    // The window's disconnect: the update leaves the library before the link goes.
    QVERIFY(rig.debug->endFirmwareUpdate(5000));
    rig.debug->resetOnDisconnect();
    rig.conn.closePhysicalConnection();
    QTRY_VERIFY(rig.events.contains(QStringLiteral("resume")));
    busy.release();
    QVERIFY(Rig::waitForUpdateThreads());
    QCoreApplication::processEvents();
    QCOMPARE(callCount("UpdateFirmware"), 1);
    QVERIFY(rig.run().contains(QStringLiteral("log:升级失败，错误码: -8")));
}

QTEST_MAIN(TstDebugFirmware)
#include "tst_debugfirmware.moc"
