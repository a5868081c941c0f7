// The single-hand aging test through the engineering window and the simulated
// hand: steps and pauses, repeat counts, stop, disconnect, no hand, the CSV
// files read back and destruction of the window in the middle of a run.
#include "CorvTestSupport.h"

#include "app/AppPaths.h"
#include "app/FileLog.h"
#include "backends/control/ActionConfigService.h"
#include "backends/engineering/AgingTestBackend.h"
#include "backends/engineering/AxisSimpleBackend.h"
#include "backends/engineering/MainPageBackend.h"
#include "support/BlockedFolder.h"
#include "support/CsvFile.h"
#include "support/FileSizeLimit.h"
#include "support/NameClash.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThreadPool>

#include <optional>

using namespace corvane::hmi;
using namespace corvtest;
namespace sdk = corvane::kaldor;

namespace {

constexpr int kJoints = 10;

// Stored positions of the test actions: A = 101..110, B = 2001..2010.
std::vector<uint16_t> actionValues(int base)
{
    std::vector<uint16_t> v;
    for (int j = 1; j <= kJoints; ++j)
        v.push_back(uint16_t(base + j));
    return v;
}

QString listText(const std::vector<uint16_t>& values)
{
    QStringList parts;
    for (uint16_t v : values)
        parts << QString::number(v);
    return QLatin1Char('[') + parts.join(QLatin1Char(' ')) + QLatin1Char(']');
}

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeActions()
{
    QJsonArray actions;
    for (const auto& [name, base] : {std::pair{"A", 100}, std::pair{"B", 2000}}) {
        QJsonObject o{{"name", name}};
        for (int j = 1; j <= kJoints; ++j)
            o.insert(QStringLiteral("pos_axis_%1").arg(j), base + j);
        actions.append(o);
    }
    QFile f(ActionConfigService::customActionsPath(sdk::ProductType::KaldorM1));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QJsonDocument(actions).toJson());
}

using kbtest::CsvFile;
using kbtest::readCsv;

} // namespace

class TstAgingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void noUsableActionWarns();
    void stepsAndPausesOfTheChosenSlots();
    void repeatCounts_data();
    void repeatCounts();
    void stopDuringAPause();
    void stepsHeldToTheTilesRange();
    void disconnectEndsTheRun();
    void reconnectWithinAPause_data();
    void reconnectWithinAPause();
    void pageSwitchEndsTheRun_data();
    void pageSwitchEndsTheRun();
    void startWithoutAHand();
    void csvColumnsFixedAtTheStart();
    void fileNameFromCleanedDeviceTexts();
    void runsWithinOneSecondKeepTheirFiles();
    void csvLogThatCannotBeWrittenSaysSo_data();
    void csvLogThatCannotBeWrittenSaysSo();
    void windowDestroyedMidRun();

private:
    void connectHand();
    void start(const QStringList& names, const QVariantList& intervals, int repeat,
               const QVariantList& torques = {}, bool positionOnly = true, bool infinite = false);
    QStringList logLines() const { return aging_->agingLog().split(QLatin1Char('\n')); }
    void waitForEnd(int timeoutMs = 15000);
    void startTester(int pauseMs);
    void reconnect();

    std::unique_ptr<QTemporaryDir> exe_;
    std::unique_ptr<CorvMainWindow> window_;
    ConnectionBackend* connection_ = nullptr;
    MainPageBackend* page_ = nullptr;
    AgingTestBackend* aging_ = nullptr;
};

void TstAgingTest::initTestCase()
{
    qRegisterMetaType<std::vector<uint16_t>>();
    qRegisterMetaType<std::vector<int16_t>>();
}

void TstAgingTest::init()
{
    sim::reset();
    exe_ = std::make_unique<QTemporaryDir>();
    setHubExecutableDirForTests(exe_->path());
    QDir(exportDir() + QStringLiteral("/aging_test")).removeRecursively();
    writeActions();
    connection_ = openWindow(window_);
    page_ = window_->mainPageBackend();
    QVERIFY(page_);
    aging_ = page_->agingBackend();
    QVERIFY(aging_);
    QCOMPARE(page_->agingActionList(), (QStringList{"None", "A", "B"}));
}

void TstAgingTest::cleanup()
{
    window_.reset();
    setHubExecutableDirForTests(QString());
}

void TstAgingTest::connectHand()
{
    connection_->setSerialPortEnumerator([] { return QStringList{QStringLiteral("ttyUSB0")}; });
    selectProduct(*connection_, sdk::ProductType::KaldorM1);
    emit connection_->sliderConnectionChangedByUser(true);
    QTRY_VERIFY(connection_->connected());
    QTRY_VERIFY(aging_->isConnected());
    QTRY_VERIFY(callCount("GetAllAxisPos") >= 1);
}

void TstAgingTest::start(const QStringList& names, const QVariantList& intervals, int repeat,
                         const QVariantList& torques, bool positionOnly, bool infinite)
{
    page_->agingStartStopClicked(names, intervals, repeat, torques, positionOnly, infinite);
}

void TstAgingTest::waitForEnd(int timeoutMs)
{
    QTRY_VERIFY_WITH_TIMEOUT(!page_->agingRunning(), timeoutMs);
    QTRY_VERIFY(!aging_->loopTaskAlive());
    drainWorker(*window_);
}

void TstAgingTest::startTester(int pauseMs)
{
    TestActionArguments data;
    data.positions = {actionValues(100), actionValues(2000)};
    data.intervals = {pauseMs, pauseMs};
    QVERIFY(QMetaObject::invokeMethod(aging_, "recvTesterDataClicked",
                                      Q_ARG(corvane::hmi::TestActionArguments, data)));
}

// The slider off, then on again: a new link to a new hand object.
void TstAgingTest::reconnect()
{
    emit connection_->sliderConnectionChangedByUser(false);
    QTRY_VERIFY(!connection_->connected());
    emit connection_->sliderConnectionChangedByUser(true);
    QTRY_VERIFY(connection_->connected());
    QTRY_VERIFY(aging_->isConnected());
}

void TstAgingTest::noUsableActionWarns()
{
    QSignalSpy warnings(page_, &MainPageBackend::warningRequested);
    QSignalSpy running(page_, &MainPageBackend::agingRunningChanged);
    start({"None", "None", "None", "None"}, {1000, 1000, 1000, 1000}, 10);
    start({"", "unknown action", "None", "None"}, {}, 10);
    QCOMPARE(warnings.count(), 2);
    QCOMPARE(warnings.first().at(0).toString(), QStringLiteral("警告"));
    QCOMPARE(warnings.first().at(1).toString(), QStringLiteral("未选择任何动作"));
    QCOMPARE(running.count(), 0);
    QVERIFY(aging_->agingLog().isEmpty());
}

void TstAgingTest::stepsAndPausesOfTheChosenSlots()
{
    connectHand();
    QElapsedTimer clock;
    clock.start();
    QList<qint64> sentAt;
    connect(page_, &MainPageBackend::allPositionSetRequested, this,
            [&sentAt, &clock](const std::vector<uint16_t>&) { sentAt << clock.elapsed(); });
    // The pauses are timed where the run hands each step over, on its own
    // thread: on a loaded machine the UI thread may take an early step late
    // and a later one on time, which would shorten the gap it sees.
    // The run waits between its steps: it gets a thread of its own, not one
    // of the application's pool, which other work may hold. (Holding that
    // pool here would freeze the window: Qt's painting waits for it.)
    QMutex stepMutex;
    QList<qint64> stepAt;
    bool onGlobalPool = false;
    connect(aging_, &AgingTestBackend::sendAllPosSignal, this, [&] {
        QMutexLocker lock(&stepMutex);
        stepAt << clock.elapsed();
        onGlobalPool = onGlobalPool || QThreadPool::globalInstance()->contains(QThread::currentThread());
    }, Qt::DirectConnection);
    QSignalSpy compound(page_, &MainPageBackend::allPosSpeedTorqueSetRequested);
    // Slot 2's interval must not move to B: each step keeps its own slot's.
    start({"A", "None", "B", ""}, {900, 100, 600, 1100}, 2);
    QVERIFY(page_->agingRunning());
    waitForEnd();

    const QStringList sent = callTexts("SetAllAxisPos");
    const QString a = QStringLiteral("SetAllAxisPos(positions=%1)").arg(listText(actionValues(100)));
    const QString b = QStringLiteral("SetAllAxisPos(positions=%1)").arg(listText(actionValues(2000)));
    QCOMPARE(sent, (QStringList{a, b, a, b}));
    QCOMPARE(compound.count(), 0);
    QCOMPARE(sentAt.size(), 4);
    // Lower bounds only: a loaded machine makes pauses longer, never shorter.
    {
        QMutexLocker lock(&stepMutex);
        QVERIFY(!onGlobalPool);
        QCOMPARE(stepAt.size(), 4);
        QVERIFY2(stepAt[1] - stepAt[0] >= 950, qPrintable(QString::number(stepAt[1] - stepAt[0])));
        QVERIFY2(stepAt[2] - stepAt[1] >= 650, qPrintable(QString::number(stepAt[2] - stepAt[1])));
    }
    QCOMPARE(logLines(), (QStringList{"测试开始", "Execution count completed", "Test ended, total cycles: 2"}));
    QCOMPARE(page_->agingCountText(), QStringLiteral("2"));
    // The tiles show the last step's commanded positions.
    QCOMPARE(window_->mainAxisBackends()[0]->commandPosition(), 2001);
    QCOMPARE(window_->mainAxisBackends()[9]->commandPosition(), 2010);
}

// A stored action may hold values beyond a joint's range: each step is held
// to its tile's maximum, as action playback holds them, never sent raw.
void TstAgingTest::stepsHeldToTheTilesRange()
{
    connectHand();
    QTemporaryDir dir;
    QJsonObject far{{"name", "Far"}, {"pos_axis_1", 5000}, {"pos_axis_2", 65535}, {"pos_axis_3", 4095}};
    for (int j = 4; j <= kJoints; ++j)
        far.insert(QStringLiteral("pos_axis_%1").arg(j), 100 + j);
    QFile f(dir.filePath(QStringLiteral("far.json")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(QJsonArray{far}).toJson());
    f.close();
    QVERIFY(ActionConfigService::instance()->loadFromFile(f.fileName()));
    std::vector<uint16_t> held{4095, 4095, 4095};
    for (int j = 4; j <= kJoints; ++j)
        held.push_back(uint16_t(100 + j));

    QSignalSpy compound(page_, &MainPageBackend::allPosSpeedTorqueSetRequested);
    start({"Far"}, {10}, 1);
    waitForEnd();
    QCOMPARE(callTexts("SetAllAxisPos").last(), QStringLiteral("SetAllAxisPos(positions=%1)").arg(listText(held)));
    QCOMPARE(window_->mainAxisBackends()[1]->commandPosition(), 4095);

    start({"Far"}, {10}, 1, {}, false);
    waitForEnd();
    QCOMPARE(compound.count(), 1);
    QCOMPARE(compound.first().at(0).value<std::vector<uint16_t>>(), held);
}

void TstAgingTest::repeatCounts_data()
{
    QTest::addColumn<int>("repeat");
    QTest::addColumn<bool>("infinite");
    QTest::addColumn<int>("steps");      // -1: runs until stopped
    QTest::addColumn<QString>("lastLines");

    QTest::newRow("0") << 0 << false << 0 << "Execution count completed|Test ended, total cycles: 0";
    QTest::newRow("3") << 3 << false << 6 << "Execution count completed|Test ended, total cycles: 3";
    QTest::newRow("negative") << -3 << false << 0 << "Execution count completed|Test ended, total cycles: 0";
    QTest::newRow("negative, infinite") << -3 << true << -1 << "";
}

void TstAgingTest::repeatCounts()
{
    QFETCH(int, repeat);
    QFETCH(bool, infinite);
    QFETCH(int, steps);
    QFETCH(QString, lastLines);
    connectHand();
    // Compound requests: speed 8000 everywhere, torques held to 0..1000 and
    // the default 300 where the list ends.
    start({"A", "B"}, {0, 0}, repeat, {1500, -5, 200}, false, infinite);
    QVERIFY(page_->agingRunning());
    if (steps < 0) {
        QTRY_VERIFY(callCount("SetAllAxisPosSpeedTorque") >= 5);
        QVERIFY(page_->agingRunning());
        start({}, {}, 0); // the button, pressed again, stops the run
        waitForEnd();
        QVERIFY(logLines().last().startsWith(QStringLiteral("Test ended, total cycles: ")));
    } else {
        waitForEnd();
        QCOMPARE(callCount("SetAllAxisPosSpeedTorque"), steps);
        QCOMPARE(logLines().mid(1), lastLines.split(QLatin1Char('|')));
        QCOMPARE(page_->agingCountText(), QString::number(repeat > 0 ? repeat : 0));
    }
    QCOMPARE(callCount("SetAllAxisPos"), 0);
    if (steps != 0) {
        const std::vector<uint16_t> torques{1000, 0, 200, 300, 300, 300, 300, 300, 300, 300};
        QCOMPARE(callTexts("SetAllAxisPosSpeedTorque").first(),
                 QStringLiteral("SetAllAxisPosSpeedTorque(positions=%1,speeds=%2,torques=%3)")
                     .arg(listText(actionValues(100)), listText(std::vector<uint16_t>(kJoints, 8000)),
                          listText(torques)));
    }
}

void TstAgingTest::stopDuringAPause()
{
    connectHand();
    start({"A", "B"}, {10000, 10000}, 5);
    QTRY_COMPARE(callCount("SetAllAxisPos"), 1);
    QElapsedTimer stopped;
    stopped.start();
    start({}, {}, 0);
    QVERIFY(!page_->agingRunning());
    QCOMPARE(logLines().last(), QStringLiteral("Test ended, total cycles: 1"));
    // The task wakes from its ten-second pause at once.
    QTRY_VERIFY(!aging_->loopTaskAlive());
    QVERIFY(stopped.elapsed() < 5000);
    QTest::qWait(400);
    drainWorker(*window_);
    QCOMPARE(callCount("SetAllAxisPos"), 1);
    QCOMPARE(page_->agingCountText(), QStringLiteral("0"));
}

void TstAgingTest::disconnectEndsTheRun()
{
    connectHand();
    start({"A", "B"}, {100, 100}, 0, {}, true, true);
    QTRY_VERIFY(callCount("SetAllAxisPos") >= 2);
    emit connection_->sliderConnectionChangedByUser(false);
    QTRY_VERIFY(!connection_->connected());
    QTRY_VERIFY(!page_->agingRunning());
    const QStringList lines = logLines();
    QCOMPARE(lines.at(lines.size() - 2),
             QStringLiteral("Device error or disconnected, test stopped. Error code: 0"));
    QVERIFY(lines.last().startsWith(QStringLiteral("Test ended, total cycles: ")));
    QCOMPARE(lines.filter(QStringLiteral("Test ended")).size(), 1);
    QTRY_VERIFY(!aging_->loopTaskAlive());
}

// Disconnect and connect again while the run (or the tester) sits in a
// pause: it ends with the disconnect, its pause woken, and the new hand gets
// none of its steps.
void TstAgingTest::reconnectWithinAPause_data()
{
    QTest::addColumn<bool>("tester");
    QTest::newRow("aging run") << false;
    QTest::newRow("tester") << true;
}

void TstAgingTest::reconnectWithinAPause()
{
    QFETCH(bool, tester);
    connectHand();
    if (tester)
        startTester(1500);
    else
        start({"A", "B"}, {1500, 1500}, 0, {}, true, true);
    QTRY_COMPARE(callCount("SetAllAxisPos"), 1);
    QElapsedTimer sinceDisconnect;
    sinceDisconnect.start();
    reconnect();
    const auto alive = [&] { return tester ? aging_->testerTaskAlive() : aging_->loopTaskAlive(); };
    QTRY_VERIFY2(!alive(), qPrintable(QStringLiteral("steps sent: %1").arg(callCount("SetAllAxisPos"))));
    QVERIFY2(sinceDisconnect.elapsed() < 1500, qPrintable(QString::number(sinceDisconnect.elapsed())));
    if (!tester) {
        QVERIFY(!page_->agingRunning());
        QCOMPARE(logLines().mid(1), (QStringList{"Device error or disconnected, test stopped. Error code: 0",
                                                 "Test ended, total cycles: 1"}));
    }
    // The new hand is polled; none of the old steps reach it.
    const int polls = callCount("GetAllAxisPos");
    QTRY_VERIFY(callCount("GetAllAxisPos") >= polls + 3);
    drainWorker(*window_);
    QCOMPARE(callCount("SetAllAxisPos"), 1);
    QCOMPARE(aging_->agingLog().count(QStringLiteral("Test ended")), tester ? 0 : 1);
}

// Leaving the main page ends the run; connecting on the other page within
// the old pause gives the new hand none of its steps.
void TstAgingTest::pageSwitchEndsTheRun_data()
{
    QTest::addColumn<int>("page");
    QTest::newRow("calibration page") << 1;
    QTest::newRow("debug page") << 2;
}

void TstAgingTest::pageSwitchEndsTheRun()
{
    QFETCH(int, page);
    connectHand();
    start({"A", "B"}, {1500, 1500}, 0, {}, true, true);
    startTester(1500);
    QTRY_COMPARE(callCount("SetAllAxisPos"), 2);
    window_->setCurrentPageIndex(page);
    emit window_->pageNavigated(page);
    QVERIFY(!connection_->connected());
    emit connection_->sliderConnectionChangedByUser(true);
    QTRY_VERIFY(connection_->connected());
    QTRY_VERIFY(aging_->isConnected());
    QTRY_VERIFY2(!aging_->loopTaskAlive() && !aging_->testerTaskAlive(),
                 qPrintable(QStringLiteral("steps sent: %1").arg(callCount("SetAllAxisPos"))));
    QVERIFY(!page_->agingRunning());
    QCOMPARE(logLines().mid(1), (QStringList{"Device error or disconnected, test stopped. Error code: 0",
                                             "Test ended, total cycles: 1"}));
    drainWorker(*window_);
    QCOMPARE(callCount("SetAllAxisPos"), 2);
}

void TstAgingTest::startWithoutAHand()
{
    QSignalSpy all(page_, &MainPageBackend::allPositionSetRequested);
    start({"A"}, {100}, 3);
    QVERIFY(page_->agingRunning());
    QTRY_VERIFY(!page_->agingRunning());
    QCOMPARE(logLines(), (QStringList{"测试开始", "Device error or disconnected, test stopped. Error code: 0",
                                      "Test ended, total cycles: 0"}));
    QCOMPARE(all.count(), 0);
    QTRY_VERIFY(!aging_->loopTaskAlive());
    // Nothing was recorded: the folder exists, no file.
    QVERIFY(QDir(exportDir() + QStringLiteral("/aging_test")).exists());
    QVERIFY(QDir(exportDir() + QStringLiteral("/aging_test")).entryList(QDir::Files).isEmpty());
}

void TstAgingTest::csvColumnsFixedAtTheStart()
{
    connectHand();
    page_->setAgingLogRecordEnabled(true);
    QVERIFY(aging_->agingLogRecordEnabled());

    // Run 1 starts without tactile columns; the pressure window opened
    // during it adds no cells.
    aging_->setDeviceInfo(QStringLiteral("run1"), QStringLiteral("1.0.0"));
    start({"A"}, {100}, 0, {}, true, true);
    QTRY_VERIFY(aging_->fileLog()->enqueuedCount() >= 2);
    page_->pressureSensorClicked();
    QTRY_VERIFY(page_->hasTactileData());
    const qint64 before = aging_->fileLog()->enqueuedCount();
    QTRY_VERIFY(aging_->fileLog()->enqueuedCount() >= before + 3);
    start({}, {}, 0);
    waitForEnd();
    QTRY_VERIFY(aging_->fileLog()->isFinished());
    const QString first = aging_->csvBasePath() + QStringLiteral(".csv");

    // Run 2 starts with the window open: 130 tactile columns, kept as 0s
    // once the window closes.
    aging_->setDeviceInfo(QStringLiteral("run2"), QStringLiteral("1.0.0"));
    start({"A"}, {100}, 0, {}, true, true);
    QTRY_VERIFY(aging_->fileLog()->enqueuedCount() >= 3);
    page_->setPressureWindowVisible(false);
    const qint64 open = aging_->fileLog()->enqueuedCount();
    QTRY_VERIFY(aging_->fileLog()->enqueuedCount() >= open + 3);
    start({}, {}, 0);
    waitForEnd();
    QTRY_VERIFY(aging_->fileLog()->isFinished());
    const QString second = aging_->csvBasePath() + QStringLiteral(".csv");
    QVERIFY(first != second);

    const CsvFile plain = readCsv(first);
    QVERIFY(plain.bom);
    QCOMPARE(plain.header.size(), 1 + 3 * kJoints);
    QCOMPARE(plain.header.at(0), QStringLiteral("时间"));
    QCOMPARE(plain.header.at(1), QStringLiteral("1#位置"));
    QCOMPARE(plain.header.at(11), QStringLiteral("1#电流"));
    QCOMPARE(plain.header.at(30), QStringLiteral("10#温度"));
    QVERIFY(plain.rows.size() >= 5);
    for (const QStringList& row : plain.rows)
        QCOMPARE(row.size(), plain.header.size());

    const CsvFile tactile = readCsv(second);
    QCOMPARE(tactile.header.size(), 1 + 3 * kJoints + 130);
    QCOMPARE(tactile.header.at(31), QStringLiteral("拇指_1"));
    QCOMPARE(tactile.header.at(31 + 80), QStringLiteral("掌心_1"));
    QCOMPARE(tactile.header.last(), QStringLiteral("手背_25"));
    QVERIFY(tactile.rows.size() >= 5);
    bool anyTouch = false;
    bool closedRows = false;
    for (const QStringList& row : tactile.rows) {
        QCOMPARE(row.size(), tactile.header.size());
        const QStringList cells = row.mid(31);
        const bool allZero = std::all_of(cells.begin(), cells.end(), [](const QString& c) { return c == "0"; });
        anyTouch = anyTouch || !allZero;
        closedRows = closedRows || allZero;
    }
    QVERIFY(anyTouch);   // rows while the window was open carry the sensor values
    QVERIFY(closedRows); // rows after it closed carry 0s
    // The statistics were published at the stop.
    QVERIFY(page_->csvLogEnqueuedCount() > 0);
    QVERIFY(page_->csvLogStatusText().startsWith(QStringLiteral("CSV队列: ")));
}

void TstAgingTest::fileNameFromCleanedDeviceTexts()
{
    connectHand();
    page_->setAgingLogRecordEnabled(true);
    aging_->setDeviceInfo(QStringLiteral(" ../A/B:\x01\t "), QStringLiteral("1.2.3"));
    start({"A"}, {100}, 0, {}, true, true);
    QTRY_VERIFY(aging_->fileLog()->enqueuedCount() >= 2);
    start({}, {}, 0);
    waitForEnd();
    QTRY_VERIFY(aging_->fileLog()->isFinished());
    const QDir folder(exportDir() + QStringLiteral("/aging_test"));
    const QStringList files = folder.entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    QVERIFY2(files.first().startsWith(QStringLiteral("SDK____A_B____f1.2.3_")), qPrintable(files.first()));
    QCOMPARE(QFileInfo(aging_->csvBasePath()).absolutePath(), folder.absolutePath());
}

void TstAgingTest::runsWithinOneSecondKeepTheirFiles()
{
    connectHand();
    page_->setAgingLogRecordEnabled(true);
    aging_->setDeviceInfo(QStringLiteral("SN1"), QStringLiteral("1.2.3"));
    start({"A"}, {100}, 0, {}, true, true);
    QTRY_VERIFY(aging_->fileLog()->enqueuedCount() >= 2);
    start({}, {}, 0);
    waitForEnd();
    QTRY_VERIFY(aging_->fileLog()->isFinished());
    const QString first = aging_->csvBasePath() + QStringLiteral(".csv");
    const QByteArray firstBytes = readBytes(first);
    QVERIFY(readCsv(first).rows.size() >= 2);
    // Whatever second the next run starts in, its stated name is taken.
    const QStringList older =
        kbtest::takeComingSeconds(first, QStringLiteral("yyyyMMdd-HHmmss"), 10, QByteArray("older\n"));
    QCOMPARE(older.size(), 10);

    start({"A"}, {100}, 0, {}, true, true);
    QTRY_VERIFY(aging_->fileLog()->enqueuedCount() >= 2);
    start({}, {}, 0);
    waitForEnd();
    QTRY_VERIFY(aging_->fileLog()->isFinished());
    const QString second = aging_->csvBasePath() + QStringLiteral(".csv");
    QVERIFY2(second.endsWith(QStringLiteral("_2.csv")), qPrintable(second));
    QVERIFY(QFileInfo(second).fileName().startsWith(QStringLiteral("SDK_SN1_f1.2.3_")));
    QVERIFY(readCsv(second).rows.size() >= 2);
    QCOMPARE(readBytes(first), firstBytes);
    for (const QString& name : older)
        QCOMPARE(readBytes(name), QByteArray("older\n"));
}

void TstAgingTest::csvLogThatCannotBeWrittenSaysSo_data()
{
    QTest::addColumn<bool>("fullDisk");
    // Recording switched on only while the run lasts.
    QTest::addColumn<bool>("recordLater");
    QTest::newRow("folder cannot be made") << false << false;
    QTest::newRow("folder cannot be made, recording switched on later") << false << true;
    QTest::newRow("full disk") << true << false;
}

void TstAgingTest::csvLogThatCannotBeWrittenSaysSo()
{
    // Nothing reaches the file: the test's log says so once, naming the
    // file, and the status strip no longer shows the log as good.
    QFETCH(bool, fullDisk);
    QFETCH(bool, recordLater);
    connectHand();
    const QString folder = exportDir() + QStringLiteral("/aging_test");
    std::optional<kbtest::BlockedFolder> blocked;
    if (!fullDisk)
        QVERIFY(blocked.emplace(folder).isActive());
    QQuickWindow* shell = pageWindow(*window_);
    QVERIFY(shell);
    QQuickItem* strip = itemNamed(shell->contentItem(), QStringLiteral("csvStatusStrip"));
    QVERIFY(strip);
    const QColor good = strip->property("color").value<QColor>();
    page_->setAgingLogRecordEnabled(!recordLater);
    QString path;
    {
        std::optional<kbtest::FileSizeLimit> guard;
        if (fullDisk)
            guard.emplace(0);
        start({"A"}, {100}, 0, {}, true, true);
        path = aging_->csvBasePath() + QStringLiteral(".csv");
        if (recordLater) {
            // No row was meant for the file yet: nothing to tell.
            QTRY_VERIFY(aging_->fileLog()->isFinished());
            QCoreApplication::sendPostedEvents(aging_, QEvent::MetaCall);
            QVERIFY(!page_->csvLogWriteFailed());
            QVERIFY(!aging_->agingLog().contains(QStringLiteral("CSV")));
            page_->setAgingLogRecordEnabled(true);
        }
        QTRY_VERIFY(page_->csvLogWriteFailed());
        // The run goes on; its writer gives up while nothing fits.
        QTRY_VERIFY(aging_->fileLog()->isFinished());
    }
    QVERIFY(page_->agingRunning());
    start({}, {}, 0);
    waitForEnd();
    // The strip counts every row the run queued as failed, none waiting.
    const qint64 queued = aging_->fileLog()->enqueuedCount();
    QTRY_COMPARE(page_->csvLogStatusText(),
                 QStringLiteral("CSV队列: 0，入队: %1，出队: %1，成功: 0，失败: %1").arg(queued));
    const QString message = QStringLiteral("CSV 写入失败: ") + path;
    QCOMPARE(logLines().count(message), 1);
    QVERIFY(page_->csvLogWriteFailed());
    QVERIFY(strip->property("color").value<QColor>() != good);
    QVERIFY(readCsv(path).rows.isEmpty());
}

void TstAgingTest::windowDestroyedMidRun()
{
    connectHand();
    page_->setAgingLogRecordEnabled(true);
    start({"A", "B"}, {300, 300}, 0, {}, true, true);
    QTRY_VERIFY(callCount("SetAllAxisPos") >= 1);
    QTRY_VERIFY(aging_->fileLog()->enqueuedCount() >= 1);
    const QString path = aging_->csvBasePath() + QStringLiteral(".csv");
    // The page and its backends go while the task sits in a pause; the task
    // must have returned before they do (the sanitizer build sees it).
    window_.reset();
    QTest::qWait(700);
    const CsvFile written = readCsv(path);
    QVERIFY(!written.rows.isEmpty());
}

QTEST_MAIN(TstAgingTest)
#include "tst_agingtest.moc"
