// Pausing, resuming and releasing the hand of the user-role worker across
// threads. The hand is destroyed right after the owner's wait returns, so a
// call on a released hand shows as a use after free in the sanitizer build.
#include "UserPollRig.h"

#include "poll/MainPollWorker.h"
#include "poll/PollMetaTypes.h"

#include <QEventLoop>
#include <QTimer>
#include <QtTest>

using namespace corvane::hmi;
using namespace polltest;

namespace {

using Rig = WorkerRig<MainPollWorker>;

// Journal lines of a hand that may no longer exist, by its id.
int callsOfId(int id, const char* op)
{
    int n = 0;
    for (const sim::JournalEntry& e : sim::journal())
        n += (e.hand == id && e.operation == op) ? 1 : 0;
    return n;
}

} // namespace

class TstHandRelease : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { registerPollMetaTypes(); }
    void init() { sim::reset(); }

    void pauseWithoutPollReturnsAtOnce();
    void pauseInsideRunningPollEndsItAtOnce();
    void releaseDuringPollAnswersAfterThePoll();
    void detachWaitsForTheRunningCall_data();
    void detachWaitsForTheRunningCall();
    void detachCanBeBounded();
    void clearingTheCacheWaitsForTheRunningCallOnly();
    void shutdownWithAStuckWorkerNeverCallsAFreedHand();
    void resumeAfterPauseSetsPollingGoing();
};

void TstHandRelease::pauseWithoutPollReturnsAtOnce()
{
    UserPollRig f;
    QElapsedTimer timer;
    timer.start();
    QMetaObject::invokeMethod(f.worker, &MainPollWorker::pausePollingAndWaitIdle, Qt::BlockingQueuedConnection);
    // Well short of the full second a pause waits for a running poll.
    QVERIFY2(timer.elapsed() < 900, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(f.worker->paused.load());
}

void TstHandRelease::pauseInsideRunningPollEndsItAtOnce()
{
    UserPollRig f;
    sim::addFault(*f.hand, latency("GetAllJointMotorTemperature", 300));
    QSignalSpy updated(f.worker, &MainPollWorker::cacheUpdated);

    f.poll();
    QTRY_COMPARE(countOf(*f.hand, "GetAllJointMotorTemperature"), 1);
    // Delivered between two reads of the poll, where no call is under way: it
    // returns at once (well short of a second), and the poll then ends
    // without another read.
    QElapsedTimer timer;
    timer.start();
    QMetaObject::invokeMethod(f.worker, &MainPollWorker::pausePollingAndWaitIdle, Qt::BlockingQueuedConnection);
    QVERIFY2(timer.elapsed() < 900, qPrintable(QString::number(timer.elapsed())));
    QTRY_VERIFY(!f.worker->isBusy());
    f.rig.flush();
    QCOMPARE(updated.count(), 0);
    QCOMPARE(countOf(*f.hand, "GetAllJointMotorCurrent"), 0);
}

void TstHandRelease::releaseDuringPollAnswersAfterThePoll()
{
    UserPollRig f;
    sim::addFault(*f.hand, latency("GetAllJointMotorTemperature", 300));
    QSignalSpy updated(f.worker, &MainPollWorker::cacheUpdated);
    QSignalSpy released(f.worker, &MainPollWorker::pollHandReleased);
    bool busyWhenReleased = true;
    connect(f.worker, &MainPollWorker::pollHandReleased, f.worker,
            [&] { busyWhenReleased = f.worker->isBusy(); }, Qt::DirectConnection);

    f.poll();
    QTRY_COMPARE(countOf(*f.hand, "GetAllJointMotorTemperature"), 1);
    f.worker->requestStop();
    QMetaObject::invokeMethod(f.worker, &MainPollWorker::releaseHand, Qt::QueuedConnection);
    QTRY_COMPARE(released.count(), 1);
    QCOMPARE(released.count(), 1);
    QVERIFY(!busyWhenReleased);
    QCOMPARE(f.worker->hand(), nullptr);
    QCOMPARE(updated.count(), 0);
    QCOMPARE(countOf(*f.hand, "GetAllJointMotorCurrent"), 0);
}

void TstHandRelease::detachWaitsForTheRunningCall_data()
{
    QTest::addColumn<bool>("fromSetpoint");
    QTest::newRow("inside a poll") << false;
    QTest::newRow("inside a set-point") << true;
}

void TstHandRelease::detachWaitsForTheRunningCall()
{
    QFETCH(bool, fromSetpoint);
    UserPollRig f;
    const int id = sim::handId(*f.hand);
    const char* slowOp = fromSetpoint ? "SetAllJointPositions" : "GetAllJointPositions";
    sim::addFault(*f.hand, latency(slowOp, 400));

    if (fromSetpoint)
        QMetaObject::invokeMethod(
            f.worker, [&f] { f.worker->requestSetAllPositionsImmediate({100, 200}); }, Qt::QueuedConnection);
    else
        f.poll();
    QTRY_COMPARE(countOf(*f.hand, slowOp), 1);

    QElapsedTimer timer;
    timer.start();
    QVERIFY(f.worker->detachHandAndWait());
    QVERIFY2(timer.elapsed() >= 250, qPrintable(QString::number(timer.elapsed())));
    // Safe now: the worker is out of the hand and cannot enter it again.
    f.hand.reset();
    f.poll();
    f.rig.flush();
    QCOMPARE(callsOfId(id, "GetAllJointMotorTemperature"), 0);
    QCOMPARE(callsOfId(id, slowOp), 1);
}

void TstHandRelease::detachCanBeBounded()
{
    UserPollRig f;
    sim::addFault(*f.hand, latency("GetAllJointPositions", 800));
    f.poll();
    QTRY_COMPARE(countOf(*f.hand, "GetAllJointPositions"), 1);
    QVERIFY(!f.worker->detachHandAndWait(50));
    QVERIFY(f.worker->detachHandAndWait());
}

void TstHandRelease::clearingTheCacheWaitsForTheRunningCallOnly()
{
    auto hand = makeHand();
    auto cache = std::make_unique<PollCache>();
    PollCache second;
    Rig rig;
    rig.worker->setCache(cache.get());
    rig.worker->setHand(hand.get());
    // The temperature read is under way when the cache is replaced, and a slot
    // that takes its time runs in the poll's event processing right after it.
    sim::addFault(*hand, latency("GetAllJointMotorTemperature", 1000));
    QSignalSpy updated(rig.worker, &MainPollWorker::cacheUpdated);

    requestPoll(rig.worker);
    QTRY_COMPARE(countOf(*hand, "GetAllJointMotorTemperature"), 1);
    QMetaObject::invokeMethod(rig.worker, [] { QThread::msleep(3000); }, Qt::QueuedConnection);
    rig.worker->setCache(&second);
    // Back once the temperature call had stored its answer, not after the poll.
    QVERIFY(rig.worker->isBusy());
    QCOMPARE(updated.count(), 0);
    const PollSnapshot old = snapshotOf(*cache);
    QCOMPARE(old.positions.size(), std::size_t(10));
    QCOMPARE(old.temperatures.size(), std::size_t(10));
    // No step writes into the replaced cache any more.
    cache.reset();

    QTRY_COMPARE_WITH_TIMEOUT(updated.count(), 1, 10000);
    const PollSnapshot rest = snapshotOf(second);
    QVERIFY(rest.positions.empty());
    QCOMPARE(rest.currents.size(), std::size_t(10));
    QCOMPARE(rest.errorCodes.size(), std::size_t(10));
    rig.worker->setCache(nullptr);
}

void TstHandRelease::shutdownWithAStuckWorkerNeverCallsAFreedHand()
{
    auto hand = makeHand();
    const int id = sim::handId(*hand);
    auto cache = std::make_unique<PollCache>();
    auto* worker = new MainPollWorker;
    auto* thread = new QThread;
    worker->setCache(cache.get());
    worker->moveToThread(thread);
    thread->start();
    worker->setHand(hand.get());
    sim::addFault(*hand, latency("GetAllJointPositions", 2000));

    requestPoll(worker);
    QTRY_COMPARE(countOf(*hand, "GetAllJointPositions"), 1);

    // The window's shutdown: the handshake gives up after 1500 ms ...
    worker->requestStop();
    QEventLoop loop;
    bool answered = false;
    connect(worker, &MainPollWorker::pollHandReleased, &loop, [&] {
        answered = true;
        loop.quit();
    });
    QMetaObject::invokeMethod(worker, &MainPollWorker::releaseHand, Qt::QueuedConnection);
    QTimer::singleShot(1500, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    QVERIFY(!answered);

    // ... and closing the link waits until the call has come back.
    QVERIFY(worker->detachHandAndWait());
    hand.reset();
    worker->setCache(nullptr);
    cache.reset();
    thread->quit();
    QVERIFY(thread->wait(5000));
    delete worker;
    delete thread;
    QCOMPARE(callsOfId(id, "GetAllJointMotorCurrent"), 0);
}

void TstHandRelease::resumeAfterPauseSetsPollingGoing()
{
    UserPollRig f;
    QSignalSpy updated(f.worker, &MainPollWorker::cacheUpdated);

    // The owner's stop sequence, then a new connection.
    f.worker->paused = true;
    f.worker->tactileMode = 0;
    f.worker->setHand(nullptr);
    QMetaObject::invokeMethod(f.worker, &MainPollWorker::pausePollingAndWaitIdle, Qt::BlockingQueuedConnection);
    QVERIFY(f.worker->detachHandAndWait());
    f.poll();
    f.rig.flush();
    QCOMPARE(updated.count(), 0);

    f.worker->requestStop();
    QMetaObject::invokeMethod(f.worker, &MainPollWorker::resumePolling, Qt::BlockingQueuedConnection);
    QVERIFY(!f.worker->paused.load());
    QVERIFY(!f.worker->stopRequested.load());
    f.worker->setHand(f.hand.get());
    f.poll();
    QTRY_COMPARE(updated.count(), 1);
}

QTEST_GUILESS_MAIN(TstHandRelease)
#include "tst_handrelease.moc"
