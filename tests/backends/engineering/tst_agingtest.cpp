// The single-hand aging test through the engineering window and the simulated
// hand: steps and pauses of the chosen slots, steps held to the tiles' range,
// repeat counts, stop during a pause, and a start with no usable action or no
// hand.
#include "AgingTestFixture.h"

#include "backends/engineering/AxisSimpleBackend.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QThreadPool>

using namespace agingtest;

class TstAgingTest : public QObject, AgingTestFixture {
    Q_OBJECT

private slots:
    void initTestCase() { registerTypes(); }
    void init() { openAgingWindow(); }
    void cleanup() { closeAgingWindow(); }

    void noUsableActionWarns();
    void stepsAndPausesOfTheChosenSlots();
    void repeatCounts_data();
    void repeatCounts();
    void stopDuringAPause();
    void stepsHeldToTheTilesRange();
    void startWithoutAHand();
};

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

QTEST_MAIN(TstAgingTest)
#include "tst_agingtest.moc"
