// The engineering window's device commands on the simulated hand, per product
// and interface: the worker path of a private-interface hand, requests
// without a hand, the pages' power, save, gesture and control mode commands,
// and the resistance test. The direct calls of a hand without the private
// interface are tst_corvdirectcalls.
#include "CorvCommandsFixture.h"

#include "backends/control/ActionConfigService.h"
#include "backends/engineering/AxisSimpleBackend.h"
#include "backends/tests/CalibrationBackend.h"
#include "backends/tests/ResistanceTestBackend.h"

#include <QDir>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QTemporaryDir>

using namespace corvane::hmi;
using namespace corvtest;
namespace sdk = corvane::kaldor;

// Requests are raised the way the window's pages raise them, as emitted page signals or direct
// calls on the page and tiles. The results are then read from signal spies on the poll manager and
// from the simulated hand's call record. Commands for a private-interface hand pass through a
// worker queue, so their device calls are awaited with QTRY macros; direct calls are checked right
// after the emit. Tests that need a hand connect one first, because each starts with a newly
// opened window. Two tests are table driven, with their rows in the matching _data function.
class TstCorvCommands : public QObject, CorvCommandsFixture {
    Q_OBJECT

private slots:
    // QtTest runs init and cleanup around each test function and also around each data row, so a
    // connection or cached position set in one row is not carried into the next by the window.
    void init() { openCommandsWindow(); }
    void cleanup() { closeCommandsWindow(); }

    void allPositionsPaddedOrCut_data();
    void allPositionsPaddedOrCut();
    void requestsWithoutAHand();
    void singleJointFromATile();
    void feedbackOfAnAllJointCommandReachesTheTiles();
    void powerOnBothPages();
    void saveConfig();
    void gestureAndControlMode();
    void resistanceTest();
    void agingAndResistanceTestNeverShareTheHand();
    void commandsGivenForOneHandNeverReachTheNext_data();
    void commandsGivenForOneHandNeverReachTheNext();

private:
    // A failed QVERIFY in here returns from this helper only, not from the calling test. Callers
    // therefore have to check QTest::currentTestFailed() right after the call.
    void loadAction(QTemporaryDir& dir, const char* json);
};

// The action store holds the actions of `json`, read from a file in `dir`.
void TstCorvCommands::loadAction(QTemporaryDir& dir, const char* json)
{
    const QString actions = dir.filePath(QStringLiteral("actions.json"));
    QFile file(actions);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(json);
    // Closing writes out the buffered bytes, so the store reads the whole file by its path.
    file.close();
    QVERIFY(ActionConfigService::instance()->loadFromFile(actions));
}

void TstCorvCommands::allPositionsPaddedOrCut_data()
{
    QTest::addColumn<int>("product");
    QTest::addColumn<U16>("request");
    QTest::addColumn<bool>("worker");
    // On worker rows this is the length of the list handed to the worker. On the direct row it is
    // the size of the position cache afterwards.
    QTest::addColumn<int>("sentLength");
    QTest::addColumn<int>("belowZero"); // a cached joint pushed past its end stop, -1 for none

    // Joints 0 to 6 take the request, and joints 7 to 9 take the cached 1007, 1008 and 1009.
    QTest::newRow("private, 7 of 10 padded from the cache")
        << int(sdk::ProductType::KaldorM1) << U16{1, 2, 3, 4, 5, 6, 7} << true << 10 << -1;
    // The cache is signed and the sent list unsigned: a plain cast would turn the cached -5 into
    // 65531, a far end position. The padding has to send 0 instead.
    QTest::newRow("private, a cached joint below 0 pads as 0, not wrapped")
        << int(sdk::ProductType::KaldorM1) << U16{1, 2, 3, 4, 5, 6, 7} << true << 10 << 8;
    // The parentheses matter: U16(12, 500) is twelve entries of 500, while braces would give the
    // two entries 12 and 500.
    QTest::newRow("private, 12 of 10 cut") << int(sdk::ProductType::KaldorM1) << U16(12, 500) << true << 10 << -1;
    // This hand takes one position, so just 300 is sent and both 9s are cut.
    QTest::newRow("no private interface, direct with zeros")
        << int(sdk::ProductType::GrapnelG1) << U16{300, 9, 9} << false << 1 << -1;
}

void TstCorvCommands::allPositionsPaddedOrCut()
{
    QFETCH(int, product);
    QFETCH(U16, request);
    QFETCH(bool, worker);
    QFETCH(int, sentLength);
    QFETCH(int, belowZero);
    connectProduct(sdk::ProductType(product));
    PollManager* polls = window_->pollManager();
    // Known cached positions for the padding.
    for (std::size_t i = 0; i < polls->jointPositions.size(); ++i)
        polls->jointPositions[i] = int16_t(1000 + i);
    // This has to follow the loop above, which would otherwise overwrite the -5 with 1008.
    if (belowZero >= 0)
        polls->jointPositions[std::size_t(belowZero)] = -5;

    QSignalSpy toWorker(polls, &PollManager::requestSetAllAxisPosition);
    // The number of calls so far is the baseline, so the check below does not depend on what
    // connecting has already called.
    const int direct = callCount("SetAllJointPositions");
    emit page_->allPositionSetRequested(request);
    if (worker) {
        // The count is checked first because a failure returns here, before first() is called on
        // an empty spy.
        QCOMPARE(toWorker.count(), 1);
        const U16 sent = toWorker.first().at(0).value<U16>();
        QCOMPARE(int(sent.size()), sentLength);
        // In the first row, index 2 expects 3 from the request and index 8 expects the cached
        // 1008. In the second row, index 8 expects 0.
        const auto expected = [&](std::size_t i) {
            if (i < request.size())
                return request[i];
            return int(i) == belowZero ? uint16_t(0) : uint16_t(1000 + i);
        };
        for (std::size_t i = 0; i < sent.size(); ++i)
            QCOMPARE(sent[i], expected(i));
        // A private-interface hand must get the command through the worker alone; an extra direct
        // call would move the joints twice.
        QCOMPARE(callCount("SetAllJointPositions"), direct);
    } else {
        QCOMPARE(toWorker.count(), 0);
        QCOMPARE(callTexts("SetAllJointPositions").last(),
                 QStringLiteral("SetAllJointPositions(positions=[%1])").arg(request[0]));
        // The answer replaces the cached position at once.
        QCOMPARE(int(polls->jointPositions.size()), sentLength);
        // The loop above stored 1000 in this entry, so any other value shows that the cache was
        // written.
        QVERIFY(polls->jointPositions[0] != 1000);
    }
}

void TstCorvCommands::requestsWithoutAHand()
{
    QSignalSpy warnings(window_.get(), &CorvMainWindow::showWarning);
    emit page_->allPositionSetRequested(U16{1, 2});
    emit page_->setHandGestureRequest(3);
    emit page_->positionSetRequested(1, 100);
    emit page_->allPosSpeedTorqueSetRequested(U16{1}, {2}, U16{3});
    emit page_->powerStateRequested(true);
    emit page_->saveConfigRequested();
    emit page_->resistanceTestRequestedSignal();
    // Seven requests give two warnings, so five are dropped without one. The warnings are read by
    // position, so reordering the emits above can break the checks below.
    QCOMPARE(warnings.count(), 2);
    QCOMPARE(warnings.at(0).at(0).toString(), QStringLiteral("动作播放"));
    QCOMPARE(warnings.at(0).at(1).toString(), QStringLiteral("未连接设备，请先连接"));
    QCOMPARE(warnings.at(1).at(0).toString(), QStringLiteral("预设动作"));
    QVERIFY(!window_->resistanceBackend()->isVisible());
}

void TstCorvCommands::singleJointFromATile()
{
    connectProduct(sdk::ProductType::KaldorM1);
    PollManager* polls = window_->pollManager();
    QSignalSpy toWorker(polls, &PollManager::requestSetSingleAxisPosition);
    AxisSimpleBackend* tile1 = window_->mainAxisBackends().first();
    tile1->setPositionFromUi(1234);
    // The tile's request leaves with the 0-based index 0, while the device call checked below
    // names motor 1.
    QCOMPARE(toWorker.count(), 1);
    QCOMPARE(toWorker.first().at(0).toInt(), 0);
    QCOMPARE(toWorker.first().at(1).value<ushort>(), ushort(1234));
    // The page counts joints from 1, so 0 and 11 lie just outside the ten joints. Both are
    // dropped, and the count stays at 1.
    emit page_->positionSetRequested(0, 50);
    emit page_->positionSetRequested(11, 50);
    QCOMPARE(toWorker.count(), 1);
    // The worker's answer reaches the cache and the tiles.
    QTRY_COMPARE(callTexts("SetSingleAxisPos").size(), 1);
    QCOMPARE(callTexts("SetSingleAxisPos").first(), QStringLiteral("SetSingleAxisPos(motor=1,position=1234)"));

    // The 0-based slot reachable from QML.
    window_->onPositionClicked(2, 700);
    QCOMPARE(toWorker.last().at(0).toInt(), 2);
}

void TstCorvCommands::feedbackOfAnAllJointCommandReachesTheTiles()
{
    connectProduct(sdk::ProductType::KaldorM1);
    // The test emits the worker's completion signal itself, so no device call is needed. The two
    // values are fewer than the ten joints, and index 1 is checked in both the cache and the tile.
    emit window_->pollManager()->allAxisSetCompleted(U16{111, 222});
    QCOMPARE(window_->pollManager()->jointPositions[1], int16_t(222));
    QCOMPARE(window_->mainAxisBackends()[1]->positionState(), 222);
}

void TstCorvCommands::powerOnBothPages()
{
    connectProduct(sdk::ProductType::KaldorM1);
    emit page_->powerStateRequested(true);
    QCOMPARE(callTexts("SetMotorEnable").last(), QStringLiteral("SetMotorEnable(enable=true)"));
    QCOMPARE(page_->enableState(), QStringLiteral("使能"));
    QVERIFY(page_->enableHighlighted());
    // A power command given on one page has to show on the calibration page too, both when
    // switched on and when switched off.
    QVERIFY(window_->calibrationBackend()->enableHighlighted());
    emit page_->powerStateRequested(false);
    QCOMPARE(page_->enableState(), QStringLiteral("失能"));
    QVERIFY(!window_->calibrationBackend()->enableHighlighted());
}

void TstCorvCommands::saveConfig()
{
    connectProduct(sdk::ProductType::KaldorM1);
    QSignalSpy infos(window_.get(), &CorvMainWindow::showInfo);
    emit page_->saveConfigRequested();
    QCOMPARE(infos.count(), 1);
    QCOMPARE(infos.first().at(1).toString(), QStringLiteral("保存成功"));
    // One request makes one device call; the message alone would not reveal a repeated save.
    QCOMPARE(callCount("SaveConfig"), 1);
}

void TstCorvCommands::gestureAndControlMode()
{
    connectProduct(sdk::ProductType::KaldorM2);
    emit page_->setHandGestureRequest(4);
    QCOMPARE(callTexts("SetHandGesture").last(), QStringLiteral("SetHandGesture(gesture=4)"));
    // The page is given a single mode, and the device call carries it once for each of the twelve
    // joints.
    page_->applyControlMode(1);
    QCOMPARE(callTexts("SetAllJointControlMode").last(),
             QStringLiteral("SetAllJointControlMode(modes=[1 1 1 1 1 1 1 1 1 1 1 1])"));
    // An empty list is still passed on.
    emit page_->setControlModeRequest({});
    QCOMPARE(callTexts("SetAllJointControlMode").last(), QStringLiteral("SetAllJointControlMode(modes=[])"));
}

void TstCorvCommands::resistanceTest()
{
    selectProduct(*connection_, sdk::ProductType::KaldorM3);
    connectProduct(sdk::ProductType::KaldorM3);
    QSignalSpy infos(window_.get(), &CorvMainWindow::showInfo);
    // This product has an unsupported axis count, so the request ends in an information message
    // instead of an opened test window.
    emit page_->resistanceTestRequestedSignal();
    QCOMPARE(infos.count(), 1);
    QCOMPARE(infos.first().at(1).toString(),
             QStringLiteral("阻力测试仅支持 10 轴（Kaldor M1）与 20 轴（KM4 M）产品。"));
    // The unsupported hand is disconnected before the next one is connected in the same window.
    emit connection_->sliderConnectionChangedByUser(false);

    connectProduct(sdk::ProductType::KaldorM1);
    ResistanceTestBackend* test = window_->resistanceBackend();
    PollManager* polls = window_->pollManager();
    QSignalSpy resumes(polls, &PollManager::requestPoll);
    // The second round catches a close handler connected anew at each opening: that would send two
    // resumes on the second closing.
    for (int round = 0; round < 2; ++round) {
        emit page_->resistanceTestRequestedSignal();
        QVERIFY(test->isVisible());
        QVERIFY(test->privateHand());
        QVERIFY(test->rightHand());
        QVERIFY(!polls->isPollTimerActive());
        // Spy entries from before this closing are cleared, so the count below belongs to it
        // alone.
        resumes.clear();
        test->setVisible(false);
        // One resume per closing, also after the second opening.
        QCOMPARE(resumes.count(), 1);
        QVERIFY(polls->isPollTimerActive());
    }

    // A disconnect while a test runs stops the test, which then holds no
    // hand; its link closes once the task has ended, without the window
    // waiting for it.
    emit page_->resistanceTestRequestedSignal();
    test->startTest();
    QVERIFY(test->isRunning());
    // Waiting for this log text makes sure the task is well under way, so that the disconnect
    // interrupts a running test.
    QTRY_VERIFY_WITH_TIMEOUT(test->logText().contains(QStringLiteral("已置位")), 30000);
    const int closes = callCount("Close");
    emit connection_->sliderConnectionChangedByUser(false);
    // The task runs on its own and may already have ended by now. Either it is over or it has been
    // told to cancel.
    QVERIFY(!test->taskActive() || test->cancelRequested());
    QVERIFY(!test->privateHand());
    QTRY_VERIFY(!test->taskActive());
    QTRY_COMPARE(callCount("Close"), closes + 1);
    QTRY_VERIFY(!test->isRunning());
    test->startTest();
    // Section -1 is the last log line, which holds the refusal of the start just attempted.
    QCOMPARE(test->logText().section(QLatin1Char('\n'), -1), QStringLiteral("[错误] 无设备句柄"));
    // The started run may have left output on disk, so its folder is removed.
    QDir(test->outputDir()).removeRecursively();
}

// The resistance test takes the hand from polling while its window is open:
// an aging run then would count steps that never reach the hand. Each one
// refuses to begin while the other has the hand, with a warning.
void TstCorvCommands::agingAndResistanceTestNeverShareTheHand()
{
    QTemporaryDir dir;
    loadAction(dir, R"([{"name": "A", "pos_axis_1": 100, "pos_axis_2": 200}])");
    if (QTest::currentTestFailed())
        return;
    connectProduct(sdk::ProductType::KaldorM1);
    ResistanceTestBackend* test = window_->resistanceBackend();
    PollManager* polls = window_->pollManager();
    QSignalSpy windowWarnings(window_.get(), &CorvMainWindow::showWarning);
    QSignalSpy pageWarnings(page_, &MainPageBackend::warningRequested);

    // The same call starts aging when it is idle and stops it when it runs, which is why the stop
    // below can pass empty lists.
    page_->agingStartStopClicked({"A"}, {5000}, 10, {}, true, false);
    QVERIFY(page_->agingRunning());
    emit page_->resistanceTestRequestedSignal();
    QCOMPARE(windowWarnings.count(), 1);
    QCOMPARE(windowWarnings.first().at(0).toString(), QStringLiteral("提示"));
    QCOMPARE(windowWarnings.first().at(1).toString(), QStringLiteral("老化测试进行中，请先停止老化测试。"));
    QVERIFY(!test->isVisible());
    // A refused request must leave polling running, since the aging run depends on it.
    QVERIFY(polls->isPollTimerActive());
    page_->agingStartStopClicked({}, {}, 0, {}, true, false);
    QVERIFY(!page_->agingRunning());

    emit page_->resistanceTestRequestedSignal();
    QVERIFY(test->isVisible());
    QVERIFY(!polls->isPollTimerActive());
    page_->agingStartStopClicked({"A"}, {5000}, 10, {}, true, false);
    QVERIFY(!page_->agingRunning());
    QCOMPARE(pageWarnings.count(), 1);
    QCOMPARE(pageWarnings.first().at(0).toString(), QStringLiteral("老化测试"));
    QCOMPARE(pageWarnings.first().at(1).toString(), QStringLiteral("阻力测试窗口已打开，请先关闭阻力测试窗口。"));
    // The window's dialog shows it.
    QCOMPARE(windowWarnings.count(), 2);
    QCOMPARE(windowWarnings.last().at(1).toString(), pageWarnings.first().at(1).toString());

    // Closed again: the hand is polled, and aging may start.
    test->setVisible(false);
    // This start succeeds only if closing the window gave the hand back. The unchanged warning
    // counts below confirm that nothing was refused.
    page_->agingStartStopClicked({"A"}, {5000}, 10, {}, true, false);
    QVERIFY(page_->agingRunning());
    page_->agingStartStopClicked({}, {}, 0, {}, true, false);
    QCOMPARE(windowWarnings.count(), 2);
    QCOMPARE(pageWarnings.count(), 1);
}

void TstCorvCommands::commandsGivenForOneHandNeverReachTheNext_data()
{
    // The command column picks the request to raise, operation is the device call searched for in
    // the journal, and slot is the name expected in the worker's drop message.
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("slot");
    QTest::newRow("all joints") << "all" << "SetAllAxisPos" << "requestSetAllAxisPos";
    QTest::newRow("one joint") << "one" << "SetSingleAxisPos" << "requestSetSingleAxisPos";
    QTest::newRow("aging step") << "aging" << "SetAllAxisPosSpeedTorque" << "requestSetPosSpeedTorque";
}

// A command given while the poll is inside a slow read waits in the worker's
// queue; the user switches the link off and on, to another hand, before the
// read returns. The command was given for the first hand: it reaches neither
// that hand nor the second one.
void TstCorvCommands::commandsGivenForOneHandNeverReachTheNext()
{
    QFETCH(QString, command);
    QFETCH(QString, operation);
    QFETCH(QString, slot);
    // The delayed read lasts this long in simulated time. Giving the command and switching hands
    // both have to fit inside it.
    constexpr int kCallMs = 3000;
    QTemporaryDir dir;
    loadAction(dir, R"([{"name": "A", "pos_axis_1": 1234, "pos_axis_2": 1234}])");
    if (QTest::currentTestFailed())
        return;
    connectProduct(sdk::ProductType::KaldorM1);
    const int first = sim::handId(*connection_->hand());
    PollManager* polls = window_->pollManager();
    const int before = callCount("GetAllAxisPos");
    sim::addFault(*connection_->hand(), fault(sim::FaultKind::Latency, "GetAllAxisPos", 1, kCallMs));
    // A higher count shows that a read has begun after the delay was set, so the worker is busy
    // from here on.
    QTRY_VERIFY(callCount("GetAllAxisPos") > before);
    const qint64 callStart = kbtest::lastCallTime("GetAllAxisPos", first);

    QSignalSpy all(polls, &PollManager::requestSetAllAxisPosition);
    QSignalSpy one(polls, &PollManager::requestSetSingleAxisPosition);
    QSignalSpy mixed(polls, &PollManager::requestSetPosSpeedTorque);
    if (command == QLatin1String("all"))
        emit page_->allPositionSetRequested(U16(10, 1234));
    else if (command == QLatin1String("one"))
        emit page_->positionSetRequested(3, 1234);
    else
        page_->agingStartStopClicked({"A"}, {5000}, 10, {}, false, false); // positions, speeds and torques
    // The sum over all three spies shows that exactly one command was queued, whichever row is
    // running.
    QTRY_COMPARE(all.count() + one.count() + mixed.count(), 1);
    // If the read had already returned, the worker could have run the command for its rightful
    // hand, and the test would prove nothing.
    QVERIFY(kbtest::simClockMs() < callStart + kCallMs);

    // QtTest fails a test whose announced message never arrives, so this line also requires the
    // worker to report the drop. It has to be registered before the switch that leads to the
    // message.
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("[PrivatePollWorker] %1 dropped: the connection it "
                                                               "was given for has ended")
                                                    .arg(slot)));
    emit connection_->sliderConnectionChangedByUser(false);
    emit connection_->sliderConnectionChangedByUser(true);
    QVERIFY(connection_->hand());
    const int second = sim::handId(*connection_->hand());
    // The journal is read per hand id, so the two hands need different ids to be told apart.
    QVERIFY(second != first);
    QTRY_VERIFY(connection_->connected());
    // The second hand has to be connected while the first read is still pending, or the stale
    // command would have had no chance to reach it.
    QVERIFY(kbtest::simClockMs() < callStart + kCallMs);
    // The first hand's call returns and its link closes; the second hand is
    // polled meanwhile.
    QTRY_COMPARE_WITH_TIMEOUT(sim::journalCount("Close", first), 1, kCallMs * 3);
    // Two reads of the second hand show that polling is running again, which gives a wrongly kept
    // command time to appear in the journal.
    QTRY_VERIFY(sim::journalCount("GetAllAxisPos", second) >= 2);
    const std::string op = operation.toStdString();
    for (int id : {first, second}) {
        // All three commands carry 1234, so filtering on it finds them among other calls of the
        // same operation, and a match on either hand fails the test.
        const QStringList sent = kbtest::journalTexts(op, id).filter(QStringLiteral("1234"));
        QVERIFY2(sent.isEmpty(), qPrintable(QStringLiteral("hand %1: %2").arg(id).arg(sent.join(QLatin1String("; ")))));
    }
}

// The moc include below is needed because the Q_OBJECT class is declared in this source file and
// not in a header.
QTEST_MAIN(TstCorvCommands)
#include "tst_corvcommands.moc"
