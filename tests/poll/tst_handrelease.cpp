// Pausing, resuming and releasing the hand of the user-role worker across
// threads. The owner never waits for the worker: it takes the lease away and
// lets go of the link, which closes with the worker's lease once its call
// has returned; a call on a released hand shows as a use after free in the
// sanitizer build, and a wait on the worker as a long return here.
#include "UserPollRig.h"

#include "app/FileLog.h"
#include "poll/MainPollWorker.h"
#include "poll/PollMetaTypes.h"

#include <QTemporaryDir>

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
    void releaseDuringPollAnswersBetweenCalls();
    void handTakenAwayDuringACall_data();
    void handTakenAwayDuringACall();
    void releaseAnswersOnceTheCallHasReturned();
    void cacheSwappedDuringASlowPollTakesTheRest();
    void swapAndLogCloseWaitForNoWholePoll_data();
    void swapAndLogCloseWaitForNoWholePoll();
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

void TstHandRelease::releaseDuringPollAnswersBetweenCalls()
{
    UserPollRig f;
    sim::addFault(*f.hand, latency("GetAllJointMotorTemperature", 300));
    QSignalSpy updated(f.worker, &MainPollWorker::cacheUpdated);
    QSignalSpy released(f.worker, &MainPollWorker::released);

    f.poll();
    QTRY_COMPARE(countOf(*f.hand, "GetAllJointMotorTemperature"), 1);
    f.worker->requestStop();
    const quint64 token = f.worker->release();
    // Answered from the poll's event processing once the call has returned;
    // the poll then makes no further call.
    QTRY_COMPARE(released.count(), 1);
    QCOMPARE(released.first().at(0).toULongLong(), token);
    QCOMPARE(f.worker->hand(), nullptr);
    QTRY_VERIFY(!f.worker->isBusy());
    f.rig.flush();
    QCOMPARE(updated.count(), 0);
    QCOMPARE(countOf(*f.hand, "GetAllJointMotorCurrent"), 0);
}

void TstHandRelease::handTakenAwayDuringACall_data()
{
    QTest::addColumn<bool>("fromSetpoint");
    QTest::newRow("inside a poll") << false;
    QTest::newRow("inside a set-point") << true;
}

void TstHandRelease::handTakenAwayDuringACall()
{
    QFETCH(bool, fromSetpoint);
    UserPollRig f;
    const int id = f.hand.id();
    const char* slowOp = fromSetpoint ? "SetAllJointPositions" : "GetAllJointPositions";
    sim::addFault(*f.hand, latency(slowOp, 400));

    if (fromSetpoint)
        QMetaObject::invokeMethod(
            f.worker, [&f] { f.worker->requestSetAllPositionsImmediate({100, 200}); }, Qt::QueuedConnection);
    else
        f.poll();
    QTRY_COMPARE(countOf(*f.hand, slowOp), 1);
    const qint64 callStart = kbtest::lastCallTime(slowOp, id);

    // The owner takes the hand away and lets go of the link without waiting.
    QElapsedTimer timer;
    timer.start();
    f.worker->dropLease();
    f.hand.close();
    QVERIFY2(timer.elapsed() < 200, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(callsOfId(id, "Close"), 0);
    // The link closes once the call has returned, and the worker never
    // enters the hand again.
    QTRY_COMPARE(callsOfId(id, "Close"), 1);
    QVERIFY(kbtest::lastCallTime("Close", id) >= callStart + 400);
    f.poll();
    f.rig.flush();
    QCOMPARE(callsOfId(id, "GetAllJointMotorTemperature"), 0);
    QCOMPARE(callsOfId(id, slowOp), 1);
    QCOMPARE(kbtest::journalTexts("", id).last(), QStringLiteral("Close()"));
}

void TstHandRelease::releaseAnswersOnceTheCallHasReturned()
{
    UserPollRig f;
    const int id = f.hand.id();
    sim::addFault(*f.hand, latency("GetAllJointPositions", 800));
    QSignalSpy released(f.worker, &MainPollWorker::released);
    f.poll();
    QTRY_COMPARE(countOf(*f.hand, "GetAllJointPositions"), 1);
    const qint64 callStart = kbtest::lastCallTime("GetAllJointPositions", id);
    f.worker->release();
    QCOMPARE(released.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(released.count(), 1, 5000);
    QVERIFY2(kbtest::simClockMs() >= callStart + 800, qPrintable(QString::number(kbtest::simClockMs() - callStart)));
}

void TstHandRelease::cacheSwappedDuringASlowPollTakesTheRest()
{
    kbtest::LeasedHand hand(makeHand());
    auto cache = std::make_shared<PollCache>();
    auto second = std::make_shared<PollCache>();
    Rig rig;
    rig.worker->setCache(cache);
    rig.worker->setLease(hand.lease());
    // The temperature read is under way when the cache is replaced, and a slot
    // that takes its time runs in the poll's event processing right after it.
    sim::addFault(*hand, latency("GetAllJointMotorTemperature", 1000));
    QSignalSpy updated(rig.worker, &MainPollWorker::cacheUpdated);

    requestPoll(rig.worker);
    QTRY_COMPARE(countOf(*hand, "GetAllJointMotorTemperature"), 1);
    QMetaObject::invokeMethod(rig.worker, [] { QThread::msleep(1000); }, Qt::QueuedConnection);
    QElapsedTimer timer;
    timer.start();
    rig.worker->setCache(second);
    // Back at once, the call still under way.
    QVERIFY2(timer.elapsed() < 200, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(rig.worker->isBusy());
    // The cache is shared: the test's share may go now, whatever the poll
    // still writes into it.
    const std::weak_ptr<PollCache> old = cache;
    cache.reset();

    QTRY_COMPARE_WITH_TIMEOUT(updated.count(), 1, 10000);
    // The steps after the swap went into the new cache.
    const PollSnapshot rest = snapshotOf(*second);
    QVERIFY(rest.positions.empty());
    QCOMPARE(rest.currents.size(), std::size_t(10));
    QCOMPARE(rest.errorCodes.size(), std::size_t(10));
    QVERIFY(old.expired());
    rig.worker->setCache(nullptr);
}

void TstHandRelease::swapAndLogCloseWaitForNoWholePoll_data()
{
    QTest::addColumn<bool>("logClose");
    QTest::newRow("cache swap") << false;
    QTest::newRow("action log closed") << true;
}

// Every read of the poll takes 300 ms. The owner's cache swap, and its close
// of the action log, land inside the poll: each must be back within one call,
// not when the worker, which goes from one call to the next, lets go of the
// hand for a moment.
void TstHandRelease::swapAndLogCloseWaitForNoWholePoll()
{
    QFETCH(bool, logClose);
    constexpr int kCallMs = 300;
    UserPollRig f;
    for (const char* op : {"GetAllJointPositions", "GetAllJointAngles", "GetAllJointMotorTemperature",
                           "GetAllJointMotorCurrent", "GetAllJointMotorErrorReport"})
        sim::addFault(*f.hand, latency(op, kCallMs, -1));
    QTemporaryDir dir;
    auto log = std::make_shared<FileLog>();
    log->setDirectory(dir.path());
    log->setFileName(QStringLiteral("actions"));
    log->start();
    f.worker->setActionCsvLog(log);
    f.worker->setActionCsvLogEnabled(true);
    QSignalSpy updated(f.worker, &MainPollWorker::cacheUpdated);
    f.poll();
    QTRY_COMPARE(countOf(*f.hand, "GetAllJointAngles"), 1);

    QElapsedTimer timer;
    timer.start();
    if (logClose) {
        f.worker->setActionCsvLogEnabled(false);
        f.worker->setActionCsvLog(nullptr);
        log->stop();
        log.reset();
    } else {
        f.worker->setCache(std::make_shared<PollCache>());
    }
    const qint64 waited = timer.elapsed();
    QVERIFY2(waited < kCallMs + kCallMs / 2, qPrintable(QStringLiteral("%1 ms").arg(waited)));
    QTRY_COMPARE_WITH_TIMEOUT(updated.count(), 1, 10000);
}

void TstHandRelease::shutdownWithAStuckWorkerNeverCallsAFreedHand()
{
    kbtest::LeasedHand hand(makeHand());
    const int id = hand.id();
    auto* worker = new MainPollWorker;
    auto* thread = new QThread;
    worker->setCache(std::make_shared<PollCache>());
    worker->moveToThread(thread);
    thread->start();
    worker->setLease(hand.lease());
    sim::addFault(*hand, latency("GetAllJointPositions", 2000));

    requestPoll(worker);
    QTRY_COMPARE(countOf(*hand, "GetAllJointPositions"), 1);
    const qint64 callStart = kbtest::lastCallTime("GetAllJointPositions", id);

    // The window's shutdown: the worker is stopped and its hand taken away,
    // the link let go of and the thread told to end, none of it waited for.
    QElapsedTimer timer;
    timer.start();
    worker->requestStop();
    worker->dropLease();
    hand.close();
    QMetaObject::invokeMethod(worker, [] { QThread::currentThread()->quit(); }, Qt::QueuedConnection);
    QVERIFY2(timer.elapsed() < 200, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(callsOfId(id, "Close"), 0);

    // The link closes after the call, and nothing else reaches the hand.
    QVERIFY(thread->wait(5000));
    QCOMPARE(callsOfId(id, "Close"), 1);
    QVERIFY(kbtest::lastCallTime("Close", id) >= callStart + 2000);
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
    f.worker->dropLease();
    QMetaObject::invokeMethod(f.worker, &MainPollWorker::pausePollingAndWaitIdle, Qt::BlockingQueuedConnection);
    f.poll();
    f.rig.flush();
    QCOMPARE(updated.count(), 0);

    f.worker->requestStop();
    QMetaObject::invokeMethod(f.worker, &MainPollWorker::resumePolling, Qt::BlockingQueuedConnection);
    QVERIFY(!f.worker->paused.load());
    QVERIFY(!f.worker->stopRequested.load());
    f.worker->setLease(f.hand.lease());
    f.poll();
    QTRY_COMPARE(updated.count(), 1);
}

QTEST_GUILESS_MAIN(TstHandRelease)
#include "tst_handrelease.moc"
