// The engineering poll manager: which page polls, what reaches the main page
// model, the failure limit, single-joint feedback, pause and resume, and a
// worker left stuck in a call when the manager goes away.
#include "PollTestSupport.h"
#include "support/LeasedHand.h"

#include "app/AppContext.h"
#include "backends/engineering/MainPageBackend.h"
#include "backends/tests/CalibrationBackend.h"
#include "backends/tests/DebugBackend.h"
#include "connection/ConnectionBackend.h"
#include "poll/PollManager.h"
#include "poll/PrivateMainPollWorker.h"

#include <QPointer>
#include <QtTest>

using namespace corvane::hmi;
using namespace polltest;

namespace {

using PT = sdk::ProductType;

// The engineering pages' objects around one manager, with a hand opened
// through a real ConnectionBackend on the simulated library.
struct Stack {
    // The backends are initialised before the manager gets pointers to them, and setup() comes
    // last with the live link. The joint count of 10 given to the main page and to the manager has
    // to match what the tests expect of the arrays.
    Stack()
    {
        context.setConnectionBackend(&connection);
        mainPage.setDataCache(&cache);
        mainPage.init({}, 10, sdk::ProductType::KaldorM1);
        debug.init(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &connection);
        // The calibration model polls only over its connection's live link.
        calibration.init({}, &connection);
        manager.setBackends(&mainPage, &calibration, &debug);
        manager.setJointCount(10);
        manager.setup(&connection.handLink());
    }
    // This body runs while all members are still alive, so polling ends before the backends it
    // feeds are destroyed. The context outlives the connection and must not keep a pointer to it.
    ~Stack()
    {
        manager.stopPolling();
        context.setConnectionBackend(nullptr);
    }
    // Opens the hand by emitting the signal of the user's connection switch. The hand is looked up
    // directly after the emit, so opening has to finish within it. False means the context has no
    // hand, and hand() must not be called then.
    bool connect()
    {
        emit connection.sliderConnectionChangedByUser(true);
        context.setConnected(connection.hand() != nullptr);
        return context.hand() != nullptr;
    }
    sdk::Kaldor& hand() { return *context.hand(); }

    // Members are destroyed in reverse order: the manager goes first, then the backends and the
    // cache it points to, then the connection, and the context last. A new member that the manager
    // uses belongs above it.
    AppContext context;
    ConnectionBackend connection;
    AxisDataCache cache;
    MainPageBackend mainPage;
    CalibrationBackend calibration;
    DebugBackend debug;
    PollManager manager;
};

} // namespace

class TstPollManager : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and again for each data row, so a row starts
    // from a reset simulator.
    void init() { sim::reset(); }

    void activePageSwitchesPolling_data();
    void activePageSwitchesPolling();
    void tactileFlagFollowsProduct_data();
    void tactileFlagFollowsProduct();
    void pollResultsReachMainPage();
    void jointArraysTakeAPrefix_data();
    void jointArraysTakeAPrefix();
    void tactileRegions_data();
    void tactileRegions();
    void tactileDataReachMainPage();
    void fifthFailureInARowSignals();
    void singleJointFeedback();
    void allJointFeedbackPassesThrough();
    void pauseAndResume();
    void missingMainPageIsLogged();
    void stuckWorkerIsDetached();
};

void TstPollManager::activePageSwitchesPolling_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("mainPolls");
    QTest::addColumn<bool>("calibrationPolls");
    QTest::addColumn<bool>("debugPolls");

    QTest::newRow("main page") << 0 << true << true << false << false;
    QTest::newRow("calibration page") << 1 << true << false << true << false;
    QTest::newRow("debug page") << 2 << true << false << false << true;
    QTest::newRow("multi-device page") << 3 << true << false << false << false;
    QTest::newRow("main page, not connected") << 0 << false << false << false << false;
    QTest::newRow("debug page, not connected") << 2 << false << false << false << false;
}

void TstPollManager::activePageSwitchesPolling()
{
    QFETCH(int, page);
    QFETCH(bool, connected);
    QFETCH(bool, mainPolls);
    QFETCH(bool, calibrationPolls);
    QFETCH(bool, debugPolls);

    Stack s;
    QVERIFY(s.connect());
    // Start from everything on, so the switch has to turn the rest off.
    s.manager.setActivePage(1, true, false, PT::KaldorM1);
    s.debug.setPollingActive(true);
    // The spy is created after the switch to page 1, so it counts just the polls requested by the
    // switch under test.
    QSignalSpy polls(&s.manager, &PollManager::requestPoll);

    s.manager.setActivePage(page, connected, false, PT::KaldorM1);
    QCOMPARE(s.manager.isPollTimerActive(), mainPolls);
    QCOMPARE(polls.count(), mainPolls ? 1 : 0); // the first poll does not wait for the timer
    QCOMPARE(s.calibration.pollingActive(), calibrationPolls);
    QCOMPARE(s.debug.pollingActive(), debugPolls);
}

void TstPollManager::tactileFlagFollowsProduct_data()
{
    QTest::addColumn<PT>("product");
    QTest::addColumn<bool>("pressure");
    QTest::addColumn<bool>("expected");
    QTest::newRow("M1, pressure on") << PT::KaldorM1 << true << true;
    QTest::newRow("M1, pressure off") << PT::KaldorM1 << false << false;
    QTest::newRow("M3") << PT::KaldorM3 << true << false;
    QTest::newRow("G3") << PT::GrapnelG3 << true << false;
    // The flag is a permission, not a promise of data: it is set for M2 as well, although the
    // worker makes no tactile call to an M2 hand.
    QTest::newRow("M2") << PT::KaldorM2 << true << true;
}

void TstPollManager::tactileFlagFollowsProduct()
{
    QFETCH(PT, product);
    QFETCH(bool, pressure);
    QFETCH(bool, expected);
    Stack s;
    // Pressure is enabled here in all rows, yet the "pressure off" row expects false: the argument
    // of setActivePage decides. No hand is opened, since the flag depends on the arguments alone.
    s.manager.setPressureEnabled(true);
    s.manager.setActivePage(0, true, pressure, product);
    QCOMPARE(s.manager.pollWorker()->tactileEnabled.load(), expected);
    // Any other page switches tactile reads off.
    s.manager.setActivePage(1, true, pressure, product);
    QVERIFY(!s.manager.pollWorker()->tactileEnabled.load());
}

void TstPollManager::pollResultsReachMainPage()
{
    Stack s;
    QVERIFY(s.connect());
    QSignalSpy detail(&s.mainPage, &MainPageBackend::detailDataChanged);
    // The lease has to be in place before the page is activated, because activation requests the
    // first poll at once and the worker needs a hand for it.
    s.manager.setLease(s.connection.lease());
    s.manager.setActivePage(0, true, false, PT::KaldorM1);
    QTRY_VERIFY(s.cache.firstFeedbackDone());
    // Every third poll brings velocities and loads; the page has them at once.
    QVERIFY(detail.count() > 0);
    QVERIFY(!s.mainPage.detailVelocity().isEmpty());
    QVERIFY(!s.mainPage.detailLoad().isEmpty());
    QCOMPARE(s.cache.positions().size(), std::size_t(10));
    // The timer keeps polling at 150 ms.
    const int polled = countOf(s.hand(), "GetAllAxisPos");
    // Two more reads are asked for, since a single one could still come from a request queued
    // before the count was taken.
    QTRY_VERIFY(countOf(s.hand(), "GetAllAxisPos") >= polled + 2);
    QVERIFY(s.manager.isPollTimerActive());
}

void TstPollManager::jointArraysTakeAPrefix_data()
{
    QTest::addColumn<int>("handJoints");
    QTest::newRow("more joints than the array") << 12;
    QTest::newRow("fewer joints than the array") << 8;
}

void TstPollManager::jointArraysTakeAPrefix()
{
    QFETCH(int, handJoints);
    sim::HandScript script;
    script.jointCount = handJoints;
    // The script applies to the next hand created, so it must be set before connect() opens one.
    sim::setNextHandScript(script);
    Stack s;
    QVERIFY(s.connect());
    // The filler 7777 shows which entries a poll wrote. With 8 joints, entries 0 to 7 take the
    // hand's values and 8 and 9 keep 7777; with 12 joints, the first ten values are taken and the
    // last two dropped.
    s.manager.jointPositions.assign(10, 7777);
    s.manager.jointLoads.assign(10, 7777);
    s.manager.setLease(s.connection.lease());
    s.manager.setActivePage(0, true, false, PT::KaldorM1);
    QTRY_VERIFY(s.cache.firstFeedbackDone());
    // Polling stops before the hand is read from this thread, so no later poll changes the arrays
    // during the comparison.
    s.manager.stopPolling();

    auto* axes = dynamic_cast<sdk::PrivateKaldor*>(&s.hand());
    const std::vector<uint16_t> actual = axes->GetAllAxisPos();
    QCOMPARE(int(actual.size()), handJoints);
    QCOMPARE(s.manager.jointPositions.size(), std::size_t(10));
    for (int i = 0; i < 10; ++i) {
        if (i < handJoints)
            QCOMPARE(s.manager.jointPositions[std::size_t(i)], int16_t(actual[std::size_t(i)]));
        else
            QCOMPARE(s.manager.jointPositions[std::size_t(i)], int16_t(7777));
    }
    // Loads follow the same rule: the last entry keeps its filler exactly when the hand has fewer
    // than ten joints.
    QCOMPARE(s.manager.jointLoads[9] == 7777, handJoints < 10);
    QCOMPARE(s.cache.positions().size(), std::size_t(10));
}

void TstPollManager::tactileRegions_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("values");
    QTest::addColumn<int>("expectedLength");
    QTest::addColumn<int>("expectedNonZero");
    // Region ids run from 1 to 7 and land at index id - 1. In these rows the thumb and index
    // finger give 16 values, palm and back 25. Longer records are cut, 18 to 16 for instance, and
    // shorter ones are filled up with zeros, so a palm of 10 gets 15 zeros.
    QTest::newRow("index finger of 18") << 2 << 18 << 16 << 16;
    QTest::newRow("palm of 78") << 6 << 78 << 25 << 25;
    QTest::newRow("palm of 10") << 6 << 10 << 25 << 10;
    QTest::newRow("back of 102") << 7 << 102 << 25 << 25;
    QTest::newRow("thumb of 3") << 1 << 3 << 16 << 3;
}

void TstPollManager::tactileRegions()
{
    QFETCH(int, id);
    QFETCH(int, values);
    QFETCH(int, expectedLength);
    QFETCH(int, expectedNonZero);

    sdk::TactileSensorData record{uint8_t(id), {}};
    for (int i = 0; i < values; ++i)
        record.values.push_back(uint8_t(200 + i % 50)); // bytes above 127 stay positive
    // Ids 9 and 0 lie outside 1 to 7 and must leave no trace; used unchecked, id 0 would become
    // index -1. All generated values are 200 or more, so a zero in the result can come only from
    // padding.
    const std::vector<sdk::TactileSensorData> records{record, {9, {1, 2, 3}}, {0, {1}}};
    const std::array<QList<int>, 7> regions = PollManager::tactileRegions(records);
    for (int r = 1; r <= 7; ++r) {
        const QList<int>& list = regions[std::size_t(r - 1)];
        // A region without a record stays an empty list; it is not filled with zeros like a short
        // one.
        if (r != id) {
            QVERIFY(list.isEmpty());
            continue;
        }
        QCOMPARE(list.size(), expectedLength);
        for (int i = 0; i < expectedLength; ++i)
            QCOMPARE(list.at(i), i < expectedNonZero ? 200 + i % 50 : 0);
    }
}

void TstPollManager::tactileDataReachMainPage()
{
    Stack s;
    QVERIFY(s.connect());
    PressureDisplayBackend pressure;
    s.mainPage.setPressureBackend(&pressure);
    s.manager.setLease(s.connection.lease());
    s.manager.setActivePage(0, true, true, PT::KaldorM1);
    QTRY_VERIFY(s.mainPage.hasTactileData());
    const QList<QList<int>>& sample = s.mainPage.tactileSample();
    // All seven regions arrive, indexed from 0: index 0 is the region with id 1 and index 5 the
    // palm with id 6.
    QCOMPARE(sample.size(), 7);
    QCOMPARE(sample.at(0).size(), 16);
    QCOMPARE(sample.at(5).size(), 25);
    QCOMPARE(pressure.palmData().size(), 25);
}

void TstPollManager::fifthFailureInARowSignals()
{
    Stack s;
    QVERIFY(s.connect());
    // The count of -1 keeps the fault in force for the whole test, so no good read comes between
    // to end the run of failures.
    sim::addFault(s.hand(), fault(sim::FaultKind::Throw, "GetAllAxisPos", -1));
    QSignalSpy failed(&s.manager, &PollManager::pollFailed);
    s.manager.setLease(s.connection.lease());
    s.manager.setActivePage(0, true, false, PT::KaldorM1);

    // Polling goes on through failures 1 to 4 and signals from the fifth on.
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 5000);
    QCOMPARE(countOf(s.hand(), "GetAllAxisPos"), 5);
    QVERIFY(s.manager.isPollTimerActive());
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 2, 5000);
    QCOMPARE(countOf(s.hand(), "GetAllAxisPos"), 6);
}

void TstPollManager::singleJointFeedback()
{
    Stack s;
    QVERIFY(s.connect());
    s.manager.setLease(s.connection.lease());
    QSignalSpy done(&s.manager, &PollManager::singleAxisSetCompleted);

    // Joint 12 lies beyond the ten array entries. The completion is still passed on with its
    // index, but nothing may be written. No page is active, so no poll can change the positions,
    // and they must all still be 0.
    emit s.manager.requestSetSingleAxisPosition(12, 1000);
    QTRY_COMPARE(done.count(), 1);
    QCOMPARE(done.first().at(0).toInt(), 12);
    QVERIFY(std::all_of(s.manager.jointPositions.begin(), s.manager.jointPositions.end(),
                        [](int16_t v) { return v == 0; }));

    emit s.manager.requestSetSingleAxisPosition(2, 1000);
    QTRY_COMPARE(done.count(), 2);
    const auto feedback = done.at(1).at(1).value<ushort>();
    QCOMPARE(s.manager.jointPositions[2], int16_t(feedback));
    QCOMPARE(s.cache.positions()[2], int16_t(feedback));
    // The index counts from 0 and the hand's motors from 1, so joint 2 becomes motor 3.
    QCOMPARE(calls(s.hand(), "SetSingleAxisPos").last(), "SetSingleAxisPos(motor=3,position=1000)");
}

void TstPollManager::allJointFeedbackPassesThrough()
{
    Stack s;
    QVERIFY(s.connect());
    s.manager.setLease(s.connection.lease());
    QSignalSpy done(&s.manager, &PollManager::allAxisSetCompleted);
    emit s.manager.requestSetAllAxisPosition(std::vector<uint16_t>(10, 500));
    QTRY_COMPARE(done.count(), 1);
    QCOMPARE(done.first().at(0).value<std::vector<uint16_t>>().size(), std::size_t(10));

    // Two speeds and one torque go with ten positions; the command is sent nevertheless, and its
    // feedback comes through the same signal as that of the plain position command.
    emit s.manager.requestSetPosSpeedTorque(std::vector<uint16_t>(10, 600), {1, 2}, {3});
    QTRY_COMPARE(done.count(), 2);
    QCOMPARE(calls(s.hand(), "SetAllAxisPosSpeedTorque").size(), 1);
}

void TstPollManager::pauseAndResume()
{
    Stack s;
    QVERIFY(s.connect());
    s.manager.setLease(s.connection.lease());
    s.manager.setActivePage(2, true, false, PT::KaldorM1);
    QVERIFY(s.debug.pollingActive());

    // Each expected message must really appear, or Qt Test fails the test, so the wording of the
    // four logs is part of what is checked. The main timer reports false because the debug page
    // was active, not the main page.
    QTest::ignoreMessage(QtDebugMsg, "[PollManager] pausePolling() called");
    QTest::ignoreMessage(QtDebugMsg, "[PollManager] stopping mainTimer, wasActive= false");
    QTest::ignoreMessage(QtDebugMsg, "[PollManager] setting pollWorker hand to null and disabling pressure");
    QTest::ignoreMessage(QtDebugMsg, "[PollManager] pausePolling() done");
    s.manager.pausePolling();
    QVERIFY(!s.debug.pollingActive());
    const int before = countOf(s.hand(), "GetAllAxisPos");
    emit s.manager.requestPoll();
    // An empty call that blocks until the worker's thread has run it. The poll was queued earlier
    // and is therefore over by then, so an unchanged count means it was refused and not merely
    // late. Made from the worker's own thread, such a call would deadlock.
    QMetaObject::invokeMethod(s.manager.pollWorker(), [] {}, Qt::BlockingQueuedConnection);
    QCOMPARE(countOf(s.hand(), "GetAllAxisPos"), before);

    // Pausing took the worker's hand away, so resuming passes a lease again together with the
    // page. Page 2 turns the debug page's polling back on, page 0 the manager's own.
    s.manager.resumePolling(s.connection.lease(), 2, true, false, PT::KaldorM1);
    QVERIFY(s.debug.pollingActive());
    s.manager.resumePolling(s.connection.lease(), 0, true, false, PT::KaldorM1);
    QTRY_VERIFY(countOf(s.hand(), "GetAllAxisPos") > before);
}

void TstPollManager::missingMainPageIsLogged()
{
    kbtest::LeasedHand hand(makeHand());
    PollManager manager;
    manager.setJointCount(10);
    manager.setup();
    manager.setLease(hand.lease());
    // Queued after the manager's own connection, so it runs after its slot.
    bool handled = false;
    // With the manager as context object, the lambda runs in the manager's thread, so the plain
    // bool needs no locking.
    connect(manager.pollWorker(), &PrivateMainPollWorker::cacheUpdated, &manager, [&] { handled = true; },
            Qt::QueuedConnection);
    QTest::ignoreMessage(QtWarningMsg, "[PollManager] onCacheUpdated: mainPageBackend_ is null, skip");
    manager.setActivePage(0, true, false, PT::KaldorM1);
    QTRY_VERIFY(handled);
    manager.stopPolling();
}

void TstPollManager::stuckWorkerIsDetached()
{
    kbtest::LeasedHand hand(makeHand());
    // Held on the heap so that the test can destroy it while the worker is inside a call. The
    // guarded pointers below turn null once thread and worker are deleted, which is how their end
    // is observed.
    auto manager = std::make_unique<PollManager>();
    manager->setJointCount(10);
    manager->setup();
    QPointer<QThread> thread = manager->pollThread();
    QPointer<PrivateMainPollWorker> worker = manager->pollWorker();
    manager->setLease(hand.lease());
    sim::addFault(*hand, latency("GetAllAxisPos", 2500));
    manager->setActivePage(0, true, false, PT::KaldorM1);
    // The call is in the journal as soon as it begins, so the manager is destroyed during the 2500
    // ms wait. Waiting for the call would break the 1000 ms limit below.
    QTRY_COMPARE(countOf(*hand, "GetAllAxisPos"), 1);

    // The manager goes at once, without waiting for the call.
    QElapsedTimer timer;
    timer.start();
    manager.reset();
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(thread);
    // A thread still owned by the manager would have been destroyed with it while running, which
    // Qt treats as fatal. It therefore has to be without a parent by now.
    QVERIFY(thread->parent() == nullptr);
    QVERIFY(thread->isRunning());
    // The worker finishes its call and stores into the cache it shares, but
    // calls the hand no more; its thread then ends, and the worker and the
    // thread go by themselves.
    QTRY_VERIFY_WITH_TIMEOUT(thread.isNull(), 10000);
    QVERIFY(worker.isNull());
    // Currents are the next read after the positions, so a zero count shows that the poll broke
    // off right after the stuck call.
    QCOMPARE(countOf(*hand, "GetAllAxisCurrent"), 0);
}

QTEST_MAIN(TstPollManager)
#include "tst_pollmanager.moc"
