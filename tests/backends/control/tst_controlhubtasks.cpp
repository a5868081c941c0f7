// The action tester and the sequence player of the control hub: against the
// simulated hand through the user main window (what reaches the hand), and on
// the hub alone for the cases a real hand cannot stage on demand (a silent
// device, the link found gone by the task, destruction during a run).

#include "HubRecorder.h"

#include "support/WindowHarness.h"

#include "backends/control/ActionConfigService.h"
#include "backends/control/ControlPanelBackend.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>


#include <memory>

using namespace corvane::hmi;
using corvane::kaldor::ProductType;
using namespace usertest;

namespace {

using hubtest::logLines;

QVariantMap entry(const QString& name, int interval)
{
    return {{"name", name}, {"interval", interval}};
}

QString tenOf(int v)
{
    return QStringLiteral("positions=[%1]").arg(QStringList(10, QString::number(v)).join(' '));
}

// Stores the pose of ten equal positions under a name, through the hub.
void storePose(ControlPanelBackend& hub, const QString& name, int v)
{
    for (int i = 0; i < hub.jointCount(); ++i)
        hub.setJointInput(i, v);
    hub.saveAction(name);
    QVERIFY(!ActionConfigService::instance()->actionPositions(name).empty());
}

void addInlineStep(ControlPanelBackend& hub, const QString& name, int v, int delay)
{
    storePose(hub, name, v);
    hub.seqAddStep("action", name, delay);
}

// Storing a pose moves the sliders, and the window sends them to the hand after
// its debounce: wait for that send, so it does not land in the journal a test
// has just cleared for the run it checks.
bool poseSent(WindowHarness& h, int v)
{
    const QString pose = "SetAllJointPositions(" + tenOf(v) + ")";
    return QTest::qWaitFor([&] { return calls(h.handId(), "SetAllJointPositions").contains(pose); }, 5000);
}

} // namespace

class tst_ControlHubTasks : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> exe_;

    // A hub of its own, with a store, connected as the test says.
    // A hub on its own, told of the hand the way the window does: connected
    // in the session of a hand link that stands for the connection's.
    struct LoneHub {
        QObject owner;
        HandLink link;
        std::unique_ptr<ControlPanelBackend> hub;
        LoneHub(bool responded)
        {
            ActionConfigService::ensureInstance(&owner);
            hub = hubtest::makeHub(ProductType::KaldorM1);
            setConnected(true);
            hub->setDeviceResponded(responded);
        }
        // The window's connect and disconnect: the hub hears of it while the
        // session is still open, then the session ends.
        void setConnected(bool connected)
        {
            if (connected)
                link.setReady(true);
            hub->setConnected(connected, link.session());
            if (!connected)
                link.setReady(false);
        }
    };

private slots:
    void init()
    {
        exe_ = std::make_unique<QTemporaryDir>();
        setHubExecutableDirForTests(exe_->path());
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + "/actions").removeRecursively();
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + "/sequences").removeRecursively();
        sim::reset();
    }

    void cleanup() { setHubExecutableDirForTests(QString()); }

    void testerPlaysTheEntriesOnTheHand()
    {
        WindowHarness h;
        ControlPanelBackend& hub = h.hub();
        QVERIFY(h.openAndWait(kIndexKaldorM1));
        storePose(hub, "A", 1000);
        storePose(hub, "B", 2000);
        QVERIFY(poseSent(h, 2000));
        sim::clearJournal();
        QSignalSpy count(&hub, &ControlPanelBackend::testerCountChanged);
        hub.toggleTester({entry("None", 300), entry("A", 200), entry("", 300), entry("B", 250)}, 2, false);
        QVERIFY(hub.testerRunning());
        // The tester waits between its steps on a thread of its own: it holds
        // none of the application's pool, whose threads painting waits for.
        QTRY_COMPARE_WITH_TIMEOUT(QThreadPool::globalInstance()->activeThreadCount(), 0, 1000);
        QVERIFY(hub.testerRunning());
        QTRY_VERIFY_WITH_TIMEOUT(!hub.testerRunning(), 10000);
        QCOMPARE(calls(h.handId(), "SetAllJointPositions"),
                 (QStringList{"SetAllJointPositions(" + tenOf(1000) + ")", "SetAllJointPositions(" + tenOf(2000) + ")",
                              "SetAllJointPositions(" + tenOf(1000) + ")", "SetAllJointPositions(" + tenOf(2000) + ")"}));
        QCOMPARE(hub.testerCount(), 2);
        QCOMPARE(count.count(), 2);
        const QStringList log = logLines(hub);
        QVERIFY(log.contains("动作开始执行..."));
        QCOMPARE(log.mid(log.size() - 2), (QStringList{"执行次数已完成", "测试停止"}));
        QCOMPARE(hub.sliderValues(), QVariantList(10, 2000));
    }

    void testerStopAndRestartWhileRunning()
    {
        WindowHarness h;
        ControlPanelBackend& hub = h.hub();
        QVERIFY(h.openAndWait(kIndexKaldorM1));
        storePose(hub, "A", 1500);
        hub.toggleTester({entry("A", 60000)}, 1, true);
        QTRY_COMPARE(hub.testerCount(), 1);
        hub.toggleTester({}, 0, false); // a running tester stops whatever it is given
        QVERIFY(!hub.testerRunning());
        QCOMPARE(logLines(hub).last(), QString("测试停止"));
        // A new run at once: it counts and plays on its own.
        storePose(hub, "B", 500);
        QVERIFY(poseSent(h, 500));
        sim::clearJournal();
        hub.toggleTester({entry("B", 200)}, 2, false);
        QTRY_VERIFY_WITH_TIMEOUT(!hub.testerRunning(), 10000);
        QCOMPARE(hub.testerCount(), 2);
        QCOMPARE(calls(h.handId(), "SetAllJointPositions"),
                 QStringList(2, "SetAllJointPositions(" + tenOf(500) + ")"));

        hub.toggleTester({entry("None", 100), entry("", 100)}, 1, false);
        QCOMPARE(logLines(hub).last(), QString("开始失败：没有选择任何动作"));
    }

    void testerStopsWhenTheLinkGoes()
    {
        WindowHarness h;
        ControlPanelBackend& hub = h.hub();
        QVERIFY(h.openAndWait(kIndexKaldorM1));
        storePose(hub, "A", 800);
        hub.toggleTester({entry("A", 60000)}, 5, false);
        QTRY_COMPARE(hub.testerCount(), 1);
        emit h.connection()->sliderConnectionChangedByUser(false);
        QTRY_VERIFY(!hub.testerRunning());
        QVERIFY(logLines(hub).contains("测试停止"));
        hub.toggleTester({entry("A", 200)}, 1, false);
        QCOMPARE(logLines(hub).last(), QString("开始失败：设备未连接（s/s 控制面板）"));
    }

    // Steps of the tester leave from the UI thread, as every other set-point.
    void testerSendsFromTheUiThread()
    {
        LoneHub lone(true);
        ControlPanelBackend& hub = *lone.hub;
        storePose(hub, "A", 300);
        QList<QThread*> threads;
        connect(&hub, &ControlPanelBackend::sendAllPositionRequestImmediate, &hub,
                [&](std::vector<uint16_t>) { threads << QThread::currentThread(); }, Qt::DirectConnection);
        hub.toggleTester({entry("A", 200)}, 2, false);
        QTRY_VERIFY_WITH_TIMEOUT(!hub.testerRunning(), 5000);
        QCOMPARE(threads.size(), 2);
        QCOMPARE(threads.at(0), QThread::currentThread());
        QCOMPARE(threads.at(1), QThread::currentThread());
    }

    // A device that never answers never completes a cycle: nothing is sent
    // and the run does not report its count as done.
    void silentDeviceNeverCompletesACycle()
    {
        LoneHub lone(false);
        ControlPanelBackend& hub = *lone.hub;
        storePose(hub, "A", 300);
        hubtest::HubRecorder rec(hub);
        hub.toggleTester({entry("A", 200)}, 1, false);
        QTest::qWait(1600); // three of the task's 500 ms waits for the device
        QVERIFY(hub.testerRunning());
        QCOMPARE(hub.testerCount(), 0);
        QVERIFY(rec.take().isEmpty());
        QVERIFY(!logLines(hub).contains("执行次数已完成"));
        // Once it answers, the cycle runs and counts.
        hub.setDeviceResponded(true);
        QTRY_VERIFY_WITH_TIMEOUT(!hub.testerRunning(), 5000);
        QCOMPARE(hub.testerCount(), 1);
        QCOMPARE(rec.take(), QStringList{"allPosImm[" + QStringList(10, "300").join(' ') + "]"});
        QVERIFY(logLines(hub).contains("执行次数已完成"));
    }

    void playerPlaysTheSequenceOnTheHand()
    {
        WindowHarness h;
        ControlPanelBackend& hub = h.hub();
        QVERIFY(h.openAndWait(kIndexKaldorM1));
        hub.seqClearSteps();
        addInlineStep(hub, "A", 1200, 0);
        addInlineStep(hub, "B", 2400, 150);
        hub.seqAddStep("preset", "OK", 100); // a gesture: its positions come from the hand
        QTRY_COMPARE(hub.sequenceSteps().size(), 3);
        QVERIFY(poseSent(h, 2400));
        sim::clearJournal();
        QSignalSpy rounds(&hub, &ControlPanelBackend::seqPlayerCurrentRoundChanged);
        hub.seqTogglePlay(2, false);
        QVERIFY(hub.seqPlayerRunning());
        QTRY_COMPARE_WITH_TIMEOUT(QThreadPool::globalInstance()->activeThreadCount(), 0, 1000); // as the tester
        QVERIFY(hub.seqPlayerRunning());
        QTRY_VERIFY_WITH_TIMEOUT(!hub.seqPlayerRunning(), 10000);
        QCOMPARE(calls(h.handId(), "SetAllJointPositions"),
                 (QStringList{"SetAllJointPositions(" + tenOf(1200) + ")", "SetAllJointPositions(" + tenOf(2400) + ")",
                              "SetAllJointPositions(" + tenOf(1200) + ")", "SetAllJointPositions(" + tenOf(2400) + ")"}));
        QCOMPARE(calls(h.handId(), "SetHandGesture"), QStringList(2, "SetHandGesture(gesture=4)"));
        QCOMPARE(hub.seqPlayerCurrentRound(), 2);
        QCOMPARE(hub.seqPlayerCurrentStep(), 2);
        QCOMPARE(logLines(hub).last(), QString("序列播放完成"));
        QVERIFY(logLines(hub).contains("开始播放序列: 默认序列"));
    }

    void playerGesturesFetchedAtStart()
    {
        WindowHarness h;
        ControlPanelBackend& hub = h.hub();
        QVERIFY(h.openAndWait(kIndexKaldorM1));
        // A step read from a file: a gesture preset without positions.
        QFile file(hub.sequenceFilePath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(R"({"g": [{"source": "preset", "name": "点赞", "delay_ms": 50}]})");
        file.close();
        hub.initForProduct(ProductType::KaldorM1);
        hub.initControlModes(ProductType::KaldorM1);
        QCOMPARE(hub.currentSequenceName(), QString("g"));
        sim::clearJournal();
        hub.seqTogglePlay(1, false);
        hub.seqTogglePlay(1, false); // while the start waits for the hand: no second start
        QTRY_VERIFY_WITH_TIMEOUT(logLines(hub).contains("序列播放完成"), 8000);
        // One fetch before the start, then the played gesture (which the worker reads back).
        QCOMPARE(callsOf(h.handId(), {"GetHandGesturePositions", "SetHandGesture"}),
                 (QStringList{"GetHandGesturePositions(gesture=6)", "SetHandGesture(gesture=6)",
                              "GetHandGesturePositions(gesture=6)"}));
        const std::vector<int16_t> pose = h.hand()->GetHandGesturePositions(6);
        QCOMPARE(hub.sliderValues().at(4).toInt(), int(pose[4]));
    }

    void playerGestureWithoutAnswerIsRefused()
    {
        LoneHub lone(true);
        ControlPanelBackend& hub = *lone.hub;
        hubtest::HubRecorder rec(hub);
        hub.seqAddStep("preset", "点赞", 50);
        hub.onHandGesturePositionsFetched({}); // the add fails: no positions
        QFile file(hub.sequenceFilePath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(R"({"g": [{"source": "preset", "name": "点赞", "delay_ms": 50}]})");
        file.close();
        hub.initForProduct(ProductType::KaldorM1);
        rec.take();
        QSignalSpy starting(&hub, &ControlPanelBackend::seqPlayerStartingChanged);
        hub.seqTogglePlay(1, false);
        QCOMPARE(rec.take(), QStringList{"gesturePositions(6)"});
        QVERIFY(!hub.seqPlayerRunning());
        QVERIFY(hub.seqPlayerStarting());
        QCOMPARE(starting.count(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(logLines(hub).contains("播放序列失败：步骤 \"点赞\" 数据无效"), 6000);
        QVERIFY(!hub.seqPlayerRunning());
        QVERIFY(!hub.seqPlayerStarting());
        QCOMPARE(starting.count(), 2);
        // A late answer is not taken for the refused start: it only moves the sliders.
        hub.onHandGesturePositionsFetched(std::vector<uint16_t>(10, 33));
        QVERIFY(!hub.seqPlayerRunning());
        QCOMPARE(hub.sliderValues(), QVariantList(10, 33));
    }

    void playerStopEndsTheLongPauseAtOnce()
    {
        LoneHub lone(true);
        ControlPanelBackend& hub = *lone.hub;
        addInlineStep(hub, "A", 100, 10000);
        hub.seqTogglePlay(3, false);
        QTRY_COMPARE(hub.seqPlayerCurrentStep(), 0);
        QTRY_VERIFY(logLines(hub).contains("开始播放序列: 默认序列"));
        QTest::qWait(100);
        hub.seqTogglePlay(7, true); // running: this stops and ignores its arguments
        QVERIFY(!hub.seqPlayerRunning());
        QTRY_COMPARE_WITH_TIMEOUT(logLines(hub).last(), QString("序列播放完成"), 2000);
        QCOMPARE(logLines(hub).at(logLines(hub).size() - 2), QString("序列播放已停止"));
        QCOMPARE(hub.seqPlayerCurrentRound(), 1);
        const int lines = logLines(hub).size();
        hub.seqStopPlay(); // idle: nothing
        QCOMPARE(logLines(hub).size(), lines);
    }

    // A new play right after a stop runs on its own: the old task's end does
    // not end the new play.
    void playerRestartWhileTheOldTaskEnds()
    {
        LoneHub lone(true);
        ControlPanelBackend& hub = *lone.hub;
        addInlineStep(hub, "A", 100, 400);
        addInlineStep(hub, "B", 200, 400);
        hubtest::HubRecorder rec(hub);
        hub.seqTogglePlay(1, true);
        hub.seqTogglePlay(1, false); // stop
        hub.seqTogglePlay(1, false); // start again at once
        QVERIFY(hub.seqPlayerRunning());
        QTest::qWait(200);
        QVERIFY(hub.seqPlayerRunning()); // the first task's end did not touch the new play
        QTRY_VERIFY_WITH_TIMEOUT(!hub.seqPlayerRunning(), 5000);
        const QStringList sent = rec.take();
        // The stopped play sent nothing more; the new one played both steps once.
        QCOMPARE(sent.filter("allPosImm[" + QStringList(10, "100").join(' ') + "]").size(), 1);
        QCOMPARE(sent.filter("allPosImm[" + QStringList(10, "200").join(' ') + "]").size(), 1);
    }

    // The task that finds the link gone (a disconnect before the device ever
    // answered, which stops nothing by itself) still ends the play.
    void playerEndsWhenItsTaskFindsTheLinkGone()
    {
        LoneHub lone(false);
        ControlPanelBackend& hub = *lone.hub;
        hub.setDeviceResponded(true);
        addInlineStep(hub, "A", 100, 50);
        hub.setDeviceResponded(false);
        hub.seqTogglePlay(1, true);
        QVERIFY(hub.seqPlayerRunning());
        lone.setConnected(false);
        QTRY_VERIFY_WITH_TIMEOUT(!hub.seqPlayerRunning(), 3000);
        QVERIFY(logLines(hub).contains("序列播放失败：设备未连接"));
        // And a new play can start once the hand is back.
        lone.setConnected(true);
        hub.setDeviceResponded(true);
        hub.seqTogglePlay(1, false);
        QVERIFY(hub.seqPlayerRunning());
        QTRY_VERIFY_WITH_TIMEOUT(!hub.seqPlayerRunning(), 3000);
    }

    // The link goes and comes back while a task waits for a silent device,
    // which a disconnect does not stop by itself: the task ends with its link
    // and the hand of the new link gets nothing of it.
    void tasksEndWhenTheLinkComesBack_data()
    {
        QTest::addColumn<bool>("player");
        QTest::addColumn<QString>("line");
        QTest::newRow("tester") << false << "设备出错或设备断线，测试停止。错误码:0";
        QTest::newRow("player") << true << "序列播放失败：设备未连接";
    }

    void tasksEndWhenTheLinkComesBack()
    {
        QFETCH(bool, player);
        QFETCH(QString, line);
        LoneHub lone(false);
        ControlPanelBackend& hub = *lone.hub;
        hub.setDeviceResponded(true);
        if (player)
            addInlineStep(hub, "A", 100, 50);
        else
            storePose(hub, "A", 100);
        hub.setDeviceResponded(false);
        hubtest::HubRecorder rec(hub);
        if (player)
            hub.seqTogglePlay(1, true);
        else
            hub.toggleTester({entry("A", 200)}, 1, true);
        QVERIFY(player ? hub.seqPlayerRunning() : hub.testerRunning());

        lone.setConnected(false);
        lone.setConnected(true);
        hub.setDeviceResponded(true);
        QTRY_VERIFY_WITH_TIMEOUT(!(player ? hub.seqPlayerRunning() : hub.testerRunning()), 3000);
        QVERIFY2(logLines(hub).contains(line), qPrintable(logLines(hub).join('\n')));
        QVERIFY(rec.take().isEmpty());
    }

    void playerStopsWhenTheDeviceStopsAnswering()
    {
        WindowHarness h;
        ControlPanelBackend& hub = h.hub();
        QVERIFY(h.openAndWait(kIndexKaldorM1));
        hub.seqClearSteps();
        addInlineStep(hub, "A", 100, 5000);
        hub.seqTogglePlay(1, true);
        QVERIFY(hub.seqPlayerRunning());
        sim::dropLink(*h.hand());
        hub.setDeviceResponded(false); // what the window does on a failed poll
        QVERIFY(!hub.seqPlayerRunning());
        QTRY_VERIFY(logLines(hub).contains("序列播放完成"));
    }

    // Deleting the hub while both tasks wait in long pauses: the destructor
    // ends them and waits, so no task touches a freed hub (the sanitizer
    // build sees any that would).
    void destroyedWhileTasksRun()
    {
        auto lone = std::make_unique<LoneHub>(true);
        ControlPanelBackend& hub = *lone->hub;
        addInlineStep(hub, "A", 100, 30000);
        hub.toggleTester({entry("A", 30000)}, 1, true);
        hub.seqTogglePlay(1, true);
        QTRY_COMPARE(hub.testerCount(), 1);
        QElapsedTimer timer;
        timer.start();
        lone->hub.reset();
        QVERIFY(timer.elapsed() < 3000);
        lone.reset();
        QTest::qWait(50);
    }
};

QTEST_MAIN(tst_ControlHubTasks)
#include "tst_controlhubtasks.moc"
