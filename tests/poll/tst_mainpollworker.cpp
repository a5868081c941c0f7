// The user-role poll cycle against a simulated hand: what is read, in which
// order, what is stored, and how empty reads and failures are counted.
#include "PollTestSupport.h"

#include "poll/MainPollWorker.h"
#include "poll/PollMetaTypes.h"

#include <QtTest>

using namespace corvane::hmi;
using namespace polltest;

namespace {

using Rig = WorkerRig<MainPollWorker>;

void requestPoll(MainPollWorker* worker)
{
    QMetaObject::invokeMethod(worker, &MainPollWorker::doPoll, Qt::QueuedConnection);
}

PollSnapshot snapshotOf(const PollCache& cache)
{
    PollSnapshot snap;
    cache.copyTo(snap);
    return snap;
}

} // namespace

class TstMainPollWorker : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { registerPollMetaTypes(); }
    void init() { sim::reset(); }

    void gatedPollDoesNothing_data();
    void gatedPollDoesNothing();
    void fullPollReadsInOrderAndStores();
    void allReadsOffStillAnnounces();
    void positionsOffSkipsAnglesAndTemperatureResets();
    void emptyPositionReadsCountAndSignal();
    void throwingAngleReadIsLoggedAndPollGoesOn();
    void throwingTemperatureReadKeepsPositions();
    void tactileModeSwitchLeavesOneSlot();
    void withoutCacheReadingsGoOutAsSignals();
};

void TstMainPollWorker::gatedPollDoesNothing_data()
{
    QTest::addColumn<QString>("gate");
    QTest::newRow("no hand") << "hand";
    QTest::newRow("paused") << "paused";
    QTest::newRow("stop requested") << "stop";
}

void TstMainPollWorker::gatedPollDoesNothing()
{
    QFETCH(QString, gate);
    auto hand = makeHand();
    PollCache cache;
    Rig rig;
    rig.worker->setCache(&cache);
    if (gate != "hand")
        rig.worker->setHand(hand.get());
    if (gate == "paused")
        rig.worker->paused = true;
    if (gate == "stop")
        rig.worker->requestStop();

    QSignalSpy updated(rig.worker, &MainPollWorker::cacheUpdated);
    QSignalSpy failed(rig.worker, &MainPollWorker::pollFailed);
    sim::clearJournal();
    requestPoll(rig.worker);
    rig.flush();

    QCOMPARE(updated.count(), 0);
    QCOMPARE(failed.count(), 0);
    QVERIFY(calls(*hand).isEmpty());
    QVERIFY(snapshotOf(cache).positions.empty());
}

void TstMainPollWorker::fullPollReadsInOrderAndStores()
{
    auto hand = makeHand();
    PollCache cache;
    Rig rig;
    rig.worker->setCache(&cache);
    rig.worker->setHand(hand.get());
    cache.incrementFailureCount();

    QSignalSpy updated(rig.worker, &MainPollWorker::cacheUpdated);
    sim::clearJournal();
    requestPoll(rig.worker);
    QTRY_COMPARE(updated.count(), 1);

    const QStringList made = calls(*hand);
    QCOMPARE(made, (QStringList{"GetAllJointPositions()", "GetAllJointAngles()", "GetAllJointMotorTemperature()",
                                "GetAllJointMotorCurrent()", "GetAllJointMotorErrorReport()"}));
    const PollSnapshot snap = snapshotOf(cache);
    QCOMPARE(snap.positions.size(), std::size_t(10));
    QCOMPARE(snap.jointAngles.size(), std::size_t(10));
    QCOMPARE(snap.temperatures.size(), std::size_t(10));
    QCOMPARE(snap.currents.size(), std::size_t(10));
    QCOMPARE(snap.errorCodes.size(), std::size_t(10));
    QCOMPARE(snap.consecutiveFailures, 0);
    QVERIFY(!snap.tactileDownsampled && !snap.tactileRaw && !snap.tactile3D);
}

void TstMainPollWorker::allReadsOffStillAnnounces()
{
    auto hand = makeHand();
    PollCache cache;
    Rig rig;
    rig.worker->setCache(&cache);
    rig.worker->setHand(hand.get());
    rig.worker->pollPositionEnabled = false;
    rig.worker->pollTemperatureEnabled = false;
    rig.worker->pollCurrentEnabled = false;
    rig.worker->pollErrorEnabled = false;

    QSignalSpy updated(rig.worker, &MainPollWorker::cacheUpdated);
    sim::clearJournal();
    requestPoll(rig.worker);
    QTRY_COMPARE(updated.count(), 1);
    QVERIFY(calls(*hand).isEmpty());
}

void TstMainPollWorker::positionsOffSkipsAnglesAndTemperatureResets()
{
    auto hand = makeHand();
    PollCache cache;
    Rig rig;
    rig.worker->setCache(&cache);
    rig.worker->setHand(hand.get());
    rig.worker->pollPositionEnabled = false;
    rig.worker->jointAnglesSupported = true;
    cache.incrementFailureCount();
    cache.incrementFailureCount();

    QSignalSpy updated(rig.worker, &MainPollWorker::cacheUpdated);
    sim::clearJournal();
    requestPoll(rig.worker);
    QTRY_COMPARE(updated.count(), 1);
    QCOMPARE(countOf(*hand, "GetAllJointPositions"), 0);
    QCOMPARE(countOf(*hand, "GetAllJointAngles"), 0);
    QCOMPARE(countOf(*hand, "GetAllJointMotorTemperature"), 1);
    QCOMPARE(snapshotOf(cache).consecutiveFailures, 0);
}

void TstMainPollWorker::emptyPositionReadsCountAndSignal()
{
    auto hand = makeHand();
    PollCache cache;
    Rig rig;
    rig.worker->setCache(&cache);
    rig.worker->setHand(hand.get());
    sim::addFault(*hand, fault(sim::FaultKind::Empty, "GetAllJointPositions", 3));

    QSignalSpy updated(rig.worker, &MainPollWorker::cacheUpdated);
    QSignalSpy failed(rig.worker, &MainPollWorker::pollFailed);
    sim::clearJournal();
    for (int i = 1; i <= 3; ++i) {
        requestPoll(rig.worker);
        QTRY_COMPARE(failed.count(), i);
        QCOMPARE(snapshotOf(cache).consecutiveFailures, i);
    }
    // A failed poll reads nothing after the positions and stores nothing.
    QCOMPARE(updated.count(), 0);
    QCOMPARE(calls(*hand).size(), 3);
    QVERIFY(snapshotOf(cache).positions.empty());

    requestPoll(rig.worker);
    QTRY_COMPARE(updated.count(), 1);
    QCOMPARE(snapshotOf(cache).consecutiveFailures, 0);
    QCOMPARE(failed.count(), 3);
}

void TstMainPollWorker::throwingAngleReadIsLoggedAndPollGoesOn()
{
    auto hand = makeHand();
    PollCache cache;
    Rig rig;
    rig.worker->setCache(&cache);
    rig.worker->setHand(hand.get());
    sim::addFault(*hand, fault(sim::FaultKind::Throw, "GetAllJointAngles", -1));

    QSignalSpy updated(rig.worker, &MainPollWorker::cacheUpdated);
    QSignalSpy failed(rig.worker, &MainPollWorker::pollFailed);
    for (int i = 1; i <= 2; ++i) {
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^\\[PollWorker\\] GetAllJointAngles failed:.*GetAllJointAngles"));
        requestPoll(rig.worker);
        QTRY_COMPARE(updated.count(), i);
    }
    QCOMPARE(failed.count(), 0);
    const PollSnapshot snap = snapshotOf(cache);
    QVERIFY(snap.jointAngles.empty());
    QCOMPARE(snap.temperatures.size(), std::size_t(10));
    QCOMPARE(snap.currents.size(), std::size_t(10));
    QCOMPARE(snap.errorCodes.size(), std::size_t(10));
}

void TstMainPollWorker::throwingTemperatureReadKeepsPositions()
{
    auto hand = makeHand();
    PollCache cache;
    Rig rig;
    rig.worker->setCache(&cache);
    rig.worker->setHand(hand.get());
    sim::addFault(*hand, fault(sim::FaultKind::Throw, "GetAllJointMotorTemperature"));

    QSignalSpy updated(rig.worker, &MainPollWorker::cacheUpdated);
    QSignalSpy failed(rig.worker, &MainPollWorker::pollFailed);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^\\[PollWorker\\] timeout or error:"));
    sim::clearJournal();
    requestPoll(rig.worker);
    QTRY_COMPARE(failed.count(), 1);
    QCOMPARE(updated.count(), 0);
    const PollSnapshot snap = snapshotOf(cache);
    QCOMPARE(snap.positions.size(), std::size_t(10));
    QCOMPARE(snap.consecutiveFailures, 1);
    QCOMPARE(countOf(*hand, "GetAllJointMotorCurrent"), 0);
}

void TstMainPollWorker::tactileModeSwitchLeavesOneSlot()
{
    auto hand = makeHand();
    PollCache cache;
    Rig rig;
    rig.worker->setCache(&cache);
    rig.worker->setHand(hand.get());
    QSignalSpy updated(rig.worker, &MainPollWorker::cacheUpdated);

    rig.worker->tactileMode = int(TactilePollMode::Downsampled);
    requestPoll(rig.worker);
    QTRY_COMPARE(updated.count(), 1);
    PollSnapshot snap = snapshotOf(cache);
    QVERIFY(snap.tactileDownsampled && !snap.tactileRaw);
    QCOMPARE(snap.tactileDownsampled->value(0).size(), 16);

    rig.worker->tactileMode = int(TactilePollMode::Raw);
    requestPoll(rig.worker);
    QTRY_COMPARE(updated.count(), 2);
    snap = snapshotOf(cache);
    QVERIFY(!snap.tactileDownsampled && snap.tactileRaw);
    QCOMPARE(snap.tactileRaw->size(), 7);

    // Mode 0 reads nothing and leaves the slots as they are.
    rig.worker->tactileMode = int(TactilePollMode::None);
    sim::clearJournal();
    requestPoll(rig.worker);
    QTRY_COMPARE(updated.count(), 3);
    QCOMPARE(countOf(*hand, "GetAllTactileData"), 0);
    QVERIFY(snapshotOf(cache).tactileRaw);
}

void TstMainPollWorker::withoutCacheReadingsGoOutAsSignals()
{
    auto hand = makeHand();
    Rig rig;
    rig.worker->setHand(hand.get());
    rig.worker->pollErrorEnabled = false;
    QSignalSpy updated(rig.worker, &MainPollWorker::cacheUpdated);
    QSignalSpy positions(rig.worker, &MainPollWorker::positionResult);
    QSignalSpy temperatures(rig.worker, &MainPollWorker::temperatureResult);
    QSignalSpy currents(rig.worker, &MainPollWorker::currentResult);
    QSignalSpy errors(rig.worker, &MainPollWorker::errorResult);

    requestPoll(rig.worker);
    QTRY_COMPARE(errors.count(), 1);
    QCOMPARE(positions.count(), 1);
    QCOMPARE(positions.first().first().value<std::vector<int16_t>>().size(), std::size_t(10));
    QCOMPARE(temperatures.count(), 1);
    QCOMPARE(currents.count(), 1);
    QVERIFY(errors.first().first().value<std::vector<sdk::JointMotorErrorReport>>().empty());
    QCOMPARE(updated.count(), 0);
}

QTEST_GUILESS_MAIN(TstMainPollWorker)
#include "tst_mainpollworker.moc"
