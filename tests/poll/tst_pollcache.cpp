// The two poll caches: what each write does to the failure count and the
// tactile slots, and that a snapshot mirrors the cache exactly.
#include "poll/PollCache.h"
#include "poll/PrivatePollCache.h"

#include <QtTest>

namespace sdk = corvane::kaldor;
using namespace corvane::hmi;

// The tests write through the setters and judge a cache by its snapshot alone: PollCache fills one
// passed to copyTo, PrivatePollCache hands one back from snapshot().
class TstPollCache : public QObject {
    Q_OBJECT

private slots:
    void freshCacheCopiesEmpty();
    void failureCountFollowsReadingWrites_data();
    void failureCountFollowsReadingWrites();
    void oneDimensionalTactileSlotsExcludeEachOther();
    void copyToClearsOptionalsTheCacheNoLongerHolds();
    void copyToShrinksLongerSnapshotVectors();
    void privateCacheFailureCount_data();
    void privateCacheFailureCount();
    void privateCacheKeepsTactileAcrossStores();
};

void TstPollCache::freshCacheCopiesEmpty()
{
    PollCache cache;
    PollSnapshot snap;
    // Positions, count and raw slot start filled, so a copyTo that skipped empty or zero members
    // would leave them behind and fail below.
    snap.positions = {1, 2};
    snap.consecutiveFailures = 9;
    snap.tactileRaw = TactileMap{{0, {1}}};
    cache.copyTo(snap);
    QVERIFY(snap.positions.empty());
    QVERIFY(snap.temperatures.empty());
    QVERIFY(snap.currents.empty());
    QVERIFY(snap.errorCodes.empty());
    QVERIFY(snap.jointAngles.empty());
    QCOMPARE(snap.consecutiveFailures, 0);
    QVERIFY(!snap.tactileDownsampled);
    QVERIFY(!snap.tactileRaw);
    QVERIFY(!snap.tactile3D);
}

void TstPollCache::failureCountFollowsReadingWrites_data()
{
    QTest::addColumn<QString>("write");
    QTest::addColumn<int>("expected");

    // Three failures, then one write: joint angles and tactile data are not
    // readings of the joints and leave the count alone.
    QTest::newRow("positions") << "positions" << 0;
    QTest::newRow("temperatures") << "temperatures" << 0;
    QTest::newRow("currents") << "currents" << 0;
    QTest::newRow("errors") << "errors" << 0;
    QTest::newRow("joint angles") << "angles" << 3;
    QTest::newRow("tactile downsampled") << "downsampled" << 3;
    QTest::newRow("tactile raw") << "raw" << 3;
    QTest::newRow("tactile 3D") << "3d" << 3;
}

void TstPollCache::failureCountFollowsReadingWrites()
{
    QFETCH(QString, write);
    QFETCH(int, expected);

    PollCache cache;
    // Three increments keep the two outcomes apart: a write that counts as a joint reading gives
    // 0, one that does not leaves 3.
    for (int i = 0; i < 3; ++i)
        cache.incrementFailureCount();
    // The chain ends in a plain else, so the "3d" row, but also a row with a misspelt write name,
    // ends up in the tactile 3D write.
    if (write == "positions")
        cache.setPositions({1, 2});
    else if (write == "temperatures")
        cache.setTemperatures({30});
    else if (write == "currents")
        cache.setCurrents({5});
    else if (write == "errors")
        cache.setErrorCodes({sdk::JointMotorErrorReport{16}});
    else if (write == "angles")
        cache.setJointAngles({0.5});
    else if (write == "downsampled")
        cache.setTactileDownsampled({{0, {1}}});
    else if (write == "raw")
        cache.setTactileRaw({{0, {1}}});
    else
        cache.setTactile3D(Tactile3DReading{});

    PollSnapshot snap;
    cache.copyTo(snap);
    QCOMPARE(snap.consecutiveFailures, expected);

    // After a joint reading the count is 0 already, so this step tells something new just in the
    // rows that still stand at 3.
    cache.resetFailureCount();
    cache.copyTo(snap);
    QCOMPARE(snap.consecutiveFailures, 0);
}

// The writes downsampled, raw, 3D, downsampled leave raw alone after the second, raw and 3D after
// the third, downsampled and 3D after the fourth. One snapshot is reused throughout, so copyTo
// must empty slots as well as fill them.
void TstPollCache::oneDimensionalTactileSlotsExcludeEachOther()
{
    PollCache cache;
    PollSnapshot snap;
    cache.setTactileDownsampled({{0, {1, 2}}});
    cache.setTactileRaw({{1, {7}}});
    cache.copyTo(snap);
    QVERIFY(!snap.tactileDownsampled);
    QVERIFY(snap.tactileRaw);
    QCOMPARE(snap.tactileRaw->value(1), QList<int>{7});

    Tactile3DReading reading;
    reading.fingers.resize(5);
    reading.palm.setNormalForce(12);
    cache.setTactile3D(std::move(reading));
    cache.copyTo(snap);
    QVERIFY(snap.tactileRaw);
    QVERIFY(snap.tactile3D);
    QCOMPARE(snap.tactile3D->fingers.size(), std::size_t(5));
    QCOMPARE(snap.tactile3D->palm.normalForce(), uint16_t(12));

    cache.setTactileDownsampled({{0, {3}}});
    cache.copyTo(snap);
    QVERIFY(snap.tactileDownsampled);
    QVERIFY(!snap.tactileRaw);
    QVERIFY(snap.tactile3D);
}

void TstPollCache::copyToClearsOptionalsTheCacheNoLongerHolds()
{
    PollCache cache;
    PollSnapshot snap;
    cache.setTactileRaw({{0, {1}}});
    cache.copyTo(snap);
    QVERIFY(snap.tactileRaw);
    // The raw slot is emptied by a downsampled write; a reused snapshot follows.
    cache.setTactileDownsampled({{0, {2}}});
    // It has to be the same snapshot: in a new one the raw slot would be empty anyway and the
    // check below would prove nothing.
    cache.copyTo(snap);
    QVERIFY(!snap.tactileRaw);
    QCOMPARE(snap.tactileDownsampled->value(0), QList<int>{2});
}

void TstPollCache::copyToShrinksLongerSnapshotVectors()
{
    PollCache cache;
    PollSnapshot snap;
    // Twelve entries against the cache's four: overwriting just the front would leave eight old
    // values behind the new ones.
    snap.positions.assign(12, 7);
    snap.jointAngles.assign(12, 1.0);
    cache.setPositions({1, 2, 3, 4});
    cache.setJointAngles({0.1, 0.2, 0.3, 0.4});
    cache.copyTo(snap);
    QCOMPARE(snap.positions, (std::vector<int16_t>{1, 2, 3, 4}));
    QCOMPARE(snap.jointAngles.size(), std::size_t(4));
}

void TstPollCache::privateCacheFailureCount_data()
{
    QTest::addColumn<bool>("resets");
    QTest::addColumn<int>("expected");
    QTest::newRow("answered poll resets") << true << 0;
    QTest::newRow("empty-read poll keeps the count") << false << 2;
}

void TstPollCache::privateCacheFailureCount()
{
    QFETCH(bool, resets);
    QFETCH(int, expected);

    PrivatePollCache cache;
    cache.incrementFailureCount();
    cache.incrementFailureCount();
    // All six stores share one flag. With false, a single setter that ignored it would bring the
    // count from 2 to 0 and fail the row. With true, one resetting setter is enough to pass, so
    // that row does not show which of them did it.
    cache.setPositions({}, resets);
    cache.setCurrents({1}, resets);
    cache.setTemperatures({1}, resets);
    cache.setVelocities({1}, resets);
    cache.setLoads({1}, resets);
    cache.setErrorCodes({1}, resets);
    QCOMPARE(cache.snapshot().consecutiveFailures, expected);
}

void TstPollCache::privateCacheKeepsTactileAcrossStores()
{
    PrivatePollCache cache;
    QVERIFY(!cache.snapshot().tactile);
    cache.setTactile({{2, {1, 2, 3}}});
    cache.incrementFailureCount();
    // No flag is given here, so the zero count checked below also pins down that the default
    // resets. The tactile write cannot be the cause, because it comes before the failure.
    cache.setPositions({5});
    const PrivatePollCache::Snapshot snap = cache.snapshot();
    QVERIFY(snap.tactile);
    QCOMPARE(snap.tactile->size(), std::size_t(1));
    QCOMPARE(snap.tactile->front().sensorId, uint8_t(2));
    QCOMPARE(snap.positions, std::vector<int16_t>{5});
    QCOMPARE(snap.consecutiveFailures, 0);
}

QTEST_GUILESS_MAIN(TstPollCache)
#include "tst_pollcache.moc"
