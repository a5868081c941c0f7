// The user-role poll cycle against a simulated hand: what is read, in which
// order, what is stored, and how empty reads and failures are counted.
#include "UserPollRig.h"

#include "poll/MainPollWorker.h"
#include "poll/PollMetaTypes.h"

#include <QtTest>

using namespace corvane::hmi;
using namespace polltest;

// Each case builds a fresh UserPollRig, changes the worker's settings or adds a fault to the
// simulated hand, and then polls. The outcome is read from up to three places: the calls the
// journal recorded on the hand, the cache's snapshot, and the worker's signals counted by
// QSignalSpy. A case that counts calls clears the journal just before the poll it counts.
class TstMainPollWorker : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { registerPollMetaTypes(); }
    // QtTest runs init() before each test function and again for each data row, so every case
    // starts from a reset simulator.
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
    // The gate string selects exactly one way of blocking the poll. Each is tried alone, so a gate
    // that stopped working could not hide behind another.
    QFETCH(QString, gate);
    UserPollRig f;
    if (gate == "hand")
        f.worker->dropLease();
    if (gate == "paused")
        f.worker->paused = true;
    if (gate == "stop")
        f.worker->requestStop();

    QSignalSpy updated(f.worker, &MainPollWorker::cacheUpdated);
    QSignalSpy failed(f.worker, &MainPollWorker::pollFailed);
    sim::clearJournal();
    f.poll();
    // No signal can be waited for when the expected result is nothing. The flush has to come
    // first, or the zero counts below would pass simply because the poll had not run yet.
    f.rig.flush();

    QCOMPARE(updated.count(), 0);
    QCOMPARE(failed.count(), 0);
    QVERIFY(calls(*f.hand).isEmpty());
    QVERIFY(f.snapshot().positions.empty());
}

void TstMainPollWorker::fullPollReadsInOrderAndStores()
{
    UserPollRig f;
    // The count starts at 1, so the 0 checked at the end proves that the poll reset it.
    f.cache.incrementFailureCount();

    QSignalSpy updated(f.worker, &MainPollWorker::cacheUpdated);
    sim::clearJournal();
    f.poll();
    QTRY_COMPARE(updated.count(), 1);

    const QStringList made = calls(*f.hand);
    QCOMPARE(made, (QStringList{"GetAllJointPositions()", "GetAllJointAngles()", "GetAllJointMotorTemperature()",
                                "GetAllJointMotorCurrent()", "GetAllJointMotorErrorReport()"}));
    const PollSnapshot snap = f.snapshot();
    // QCOMPARE needs both sides to have the same type, hence the std::size_t casts.
    QCOMPARE(snap.positions.size(), std::size_t(10));
    // The library's angle layout of a ten-joint hand: its coupled joints included.
    QCOMPARE(snap.jointAngles.size(), std::size_t(16));
    QCOMPARE(snap.temperatures.size(), std::size_t(10));
    QCOMPARE(snap.currents.size(), std::size_t(10));
    QCOMPARE(snap.errorCodes.size(), std::size_t(10));
    QCOMPARE(snap.consecutiveFailures, 0);
    QVERIFY(!snap.tactileDownsampled && !snap.tactileRaw && !snap.tactile3D);
}

void TstMainPollWorker::allReadsOffStillAnnounces()
{
    UserPollRig f;
    f.worker->pollPositionEnabled = false;
    f.worker->pollTemperatureEnabled = false;
    f.worker->pollCurrentEnabled = false;
    f.worker->pollErrorEnabled = false;

    QSignalSpy updated(f.worker, &MainPollWorker::cacheUpdated);
    sim::clearJournal();
    f.poll();
    // cacheUpdated marks the end of a poll cycle, not the arrival of new data: it is sent once
    // even though no read was made.
    QTRY_COMPARE(updated.count(), 1);
    QVERIFY(calls(*f.hand).isEmpty());
}

void TstMainPollWorker::positionsOffSkipsAnglesAndTemperatureResets()
{
    UserPollRig f;
    f.worker->pollPositionEnabled = false;
    // With angles declared as supported, only the switched-off positions can explain the missing
    // angle read.
    f.worker->jointAnglesSupported = true;
    // Two failures are counted beforehand. The poll skips positions, so the fall from 2 to 0 shows
    // that the reset does not depend on a position read.
    f.cache.incrementFailureCount();
    f.cache.incrementFailureCount();

    QSignalSpy updated(f.worker, &MainPollWorker::cacheUpdated);
    sim::clearJournal();
    f.poll();
    QTRY_COMPARE(updated.count(), 1);
    QCOMPARE(countOf(*f.hand, "GetAllJointPositions"), 0);
    QCOMPARE(countOf(*f.hand, "GetAllJointAngles"), 0);
    QCOMPARE(countOf(*f.hand, "GetAllJointMotorTemperature"), 1);
    QCOMPARE(f.snapshot().consecutiveFailures, 0);
}

void TstMainPollWorker::emptyPositionReadsCountAndSignal()
{
    UserPollRig f;
    // The fault covers three calls: polls 1 to 3 get an empty list and the fourth reads normally.
    sim::addFault(*f.hand, fault(sim::FaultKind::Empty, "GetAllJointPositions", 3));

    QSignalSpy updated(f.worker, &MainPollWorker::cacheUpdated);
    QSignalSpy failed(f.worker, &MainPollWorker::pollFailed);
    sim::clearJournal();
    for (int i = 1; i <= 3; ++i) {
        f.poll();
        // The snapshot is read as soon as the signal has been seen, so the worker must raise the
        // failure count before it emits pollFailed.
        QTRY_COMPARE(failed.count(), i);
        QCOMPARE(f.snapshot().consecutiveFailures, i);
    }
    // A failed poll reads nothing after the positions and stores nothing.
    QCOMPARE(updated.count(), 0);
    QCOMPARE(calls(*f.hand).size(), 3);
    QVERIFY(f.snapshot().positions.empty());

    f.poll();
    QTRY_COMPARE(updated.count(), 1);
    QCOMPARE(f.snapshot().consecutiveFailures, 0);
    QCOMPARE(failed.count(), 3);
}

void TstMainPollWorker::throwingAngleReadIsLoggedAndPollGoesOn()
{
    UserPollRig f;
    // With -1 the fault does not wear off after one call; the second poll must log the warning
    // again.
    sim::addFault(*f.hand, fault(sim::FaultKind::Throw, "GetAllJointAngles", -1));

    QSignalSpy updated(f.worker, &MainPollWorker::cacheUpdated);
    QSignalSpy failed(f.worker, &MainPollWorker::pollFailed);
    for (int i = 1; i <= 2; ++i) {
        // One ignoreMessage() call accounts for one message and has to be in place before that
        // message is logged, so it is repeated for each poll. The test fails if the message never
        // comes.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^\\[PollWorker\\] GetAllJointAngles failed:.*GetAllJointAngles"));
        f.poll();
        QTRY_COMPARE(updated.count(), i);
    }
    // An exception in the angle read leaves only that list empty. It does not end the poll, unlike
    // one in the temperature read.
    QCOMPARE(failed.count(), 0);
    const PollSnapshot snap = f.snapshot();
    QVERIFY(snap.jointAngles.empty());
    QCOMPARE(snap.temperatures.size(), std::size_t(10));
    QCOMPARE(snap.currents.size(), std::size_t(10));
    QCOMPARE(snap.errorCodes.size(), std::size_t(10));
}

void TstMainPollWorker::throwingTemperatureReadKeepsPositions()
{
    UserPollRig f;
    sim::addFault(*f.hand, fault(sim::FaultKind::Throw, "GetAllJointMotorTemperature"));

    QSignalSpy updated(f.worker, &MainPollWorker::cacheUpdated);
    QSignalSpy failed(f.worker, &MainPollWorker::pollFailed);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^\\[PollWorker\\] timeout or error:"));
    sim::clearJournal();
    f.poll();
    QTRY_COMPARE(failed.count(), 1);
    QCOMPARE(updated.count(), 0);
    const PollSnapshot snap = f.snapshot();
    // Positions are stored before the temperatures are read, so they survive the exception. A
    // failure count above 0 therefore does not mean that the snapshot is without fresh values.
    QCOMPARE(snap.positions.size(), std::size_t(10));
    QCOMPARE(snap.consecutiveFailures, 1);
    QCOMPARE(countOf(*f.hand, "GetAllJointMotorCurrent"), 0);
}

void TstMainPollWorker::tactileModeSwitchLeavesOneSlot()
{
    UserPollRig f;
    QSignalSpy updated(f.worker, &MainPollWorker::cacheUpdated);

    f.worker->tactileMode = int(TactilePollMode::Downsampled);
    f.poll();
    QTRY_COMPARE(updated.count(), 1);
    PollSnapshot snap = f.snapshot();
    // Storing one tactile form must clear the other, or a reader would find two forms from
    // different polls side by side.
    QVERIFY(snap.tactileDownsampled && !snap.tactileRaw);
    QCOMPARE(snap.tactileDownsampled->value(0).size(), 16);

    f.worker->tactileMode = int(TactilePollMode::Raw);
    f.poll();
    QTRY_COMPARE(updated.count(), 2);
    snap = f.snapshot();
    QVERIFY(!snap.tactileDownsampled && snap.tactileRaw);
    QCOMPARE(snap.tactileRaw->size(), 7);

    // Mode 0 reads nothing and leaves the slots as they are.
    f.worker->tactileMode = int(TactilePollMode::None);
    sim::clearJournal();
    f.poll();
    QTRY_COMPARE(updated.count(), 3);
    QCOMPARE(countOf(*f.hand, "GetAllTactileData"), 0);
    // The raw frame seen here is still the one from the second poll.
    QVERIFY(f.snapshot().tactileRaw);
}

void TstMainPollWorker::withoutCacheReadingsGoOutAsSignals()
{
    UserPollRig f;
    f.worker->setCache(nullptr);
    // Error polling is off, yet errorResult is still expected, carrying an empty list.
    f.worker->pollErrorEnabled = false;
    QSignalSpy updated(f.worker, &MainPollWorker::cacheUpdated);
    QSignalSpy positions(f.worker, &MainPollWorker::positionResult);
    QSignalSpy temperatures(f.worker, &MainPollWorker::temperatureResult);
    QSignalSpy currents(f.worker, &MainPollWorker::currentResult);
    QSignalSpy errors(f.worker, &MainPollWorker::errorResult);

    f.poll();
    // Only errorResult is waited for. The other three counts are checked at once, which requires
    // the worker to emit them earlier in the same poll.
    QTRY_COMPARE(errors.count(), 1);
    QCOMPARE(positions.count(), 1);
    QCOMPARE(positions.first().first().value<std::vector<int16_t>>().size(), std::size_t(10));
    QCOMPARE(temperatures.count(), 1);
    QCOMPARE(currents.count(), 1);
    QVERIFY(errors.first().first().value<std::vector<sdk::JointMotorErrorReport>>().empty());
    // cacheUpdated belongs to the path with a cache and must stay silent here.
    QCOMPARE(updated.count(), 0);
}

QTEST_GUILESS_MAIN(TstMainPollWorker)
#include "tst_mainpollworker.moc"
