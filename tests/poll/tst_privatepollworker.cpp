// The engineering poll worker against a simulated hand: the every-third-poll
// rhythm, empty and failing reads and their count, tactile reads, and the
// joint commands with their joint numbering.
#include "PollTestSupport.h"
#include "support/LeasedHand.h"

#include "poll/PollMetaTypes.h"
#include "poll/PrivateMainPollWorker.h"

#include <QSemaphore>
#include <QtTest>

#include <atomic>
#include <thread>

using namespace corvane::hmi;
using namespace polltest;

namespace {

using Rig = WorkerRig<PrivateMainPollWorker>;

// Posts one poll to the worker's thread and returns at once; the outcome has to be awaited
// separately, as Setup::poll() does.
void requestPoll(PrivateMainPollWorker* worker)
{
    QMetaObject::invokeMethod(worker, &PrivateMainPollWorker::doPoll, Qt::QueuedConnection);
}

// A worker on its own thread with a cache and a hand, plus spies on the two signals that can end a
// poll. The cache is set before the lease, so the worker has a place to store before it has a hand
// to read.
struct Setup {
    explicit Setup(const HandLease& lease)
        : cache(std::make_shared<PrivatePollCache>())
        , updated(rig.worker, &PrivateMainPollWorker::cacheUpdated)
        , failed(rig.worker, &PrivateMainPollWorker::pollFailed)
    {
        rig.worker->setCache(cache);
        rig.worker->setLease(lease);
    }
    // One poll, waited for by its outcome.
    void poll()
    {
        // A poll ends in cacheUpdated or pollFailed, so the sum of both counts rises by one
        // whichever it is. On a timeout the macro records the failure and leaves only this helper;
        // the calling test goes on.
        const qsizetype before = updated.count() + failed.count();
        requestPoll(rig.worker);
        QTRY_COMPARE(updated.count() + failed.count(), before + 1);
    }

    // Members are initialised in this order, whatever the constructor's list says: the rig must
    // come first because both spies are built on its worker. The spies are also gone before the
    // rig is destroyed.
    Rig rig;
    std::shared_ptr<PrivatePollCache> cache;
    QSignalSpy updated;
    QSignalSpy failed;
};

} // namespace

class TstPrivatePollWorker : public QObject {
    Q_OBJECT

private slots:
    // Runs once ahead of all tests, so the argument types of the worker's signals are registered
    // before a spy has to record them.
    void initTestCase() { registerPollMetaTypes(); }
    void init() { sim::reset(); }

    void slowQuantitiesOnEveryThirdPoll();
    void fifthEmptyPositionReadFails();
    void goodReadRestartsTheEmptyCount();
    void onlyEmptyAnswersStillReachTheLimit();
    void throwingReadsCountAsFailures();
    void tactileOnlyOnKaldorM1AndKeptAfterwards();
    void singleAxisCommandNumbersFromOne();
    void allAxisCommands();
    void controlModes_data();
    void controlModes();
    void failingCommandIsLogged_data();
    void failingCommandIsLogged();
    void handTakenAwayDuringACall();
    void commandQueuedDuringPollRunsBetweenReads();
    void pollsRequestedDuringAPollAreDropped();
    void uiWaitsForOneCallNotForTheWholePoll();
};

void TstPrivatePollWorker::slowQuantitiesOnEveryThirdPoll()
{
    kbtest::LeasedHand hand(makeHand());
    Setup s(hand.lease());
    const QStringList fast{"GetAllAxisPos()", "GetAllAxisCurrent()"};
    const QStringList full{"GetAllAxisPos()", "GetAllAxisCurrent()", "GetAllAxisTemperature()",
                           "GetAllAxisVelocity()", "GetAllAxisLoad()", "GetErrorCode()"};
    // Polls 1 and 4 read everything, 2 and 3 just positions and currents. The journal is cleared
    // before each poll, so the comparison covers the reads of that poll alone, including their
    // order.
    const QList<QStringList> expected{full, fast, fast, full};
    for (const QStringList& reads : expected) {
        sim::clearJournal();
        s.poll();
        QCOMPARE(calls(*hand), reads);
    }
    QCOMPARE(s.updated.count(), 4);
    const PrivatePollCache::Snapshot snap = s.cache->snapshot();
    QCOMPARE(snap.positions.size(), std::size_t(10));
    QCOMPARE(snap.temperatures.size(), std::size_t(10));
    QCOMPARE(snap.velocities.size(), std::size_t(10));
    QCOMPARE(snap.loads.size(), std::size_t(10));
    QCOMPARE(snap.errorCodes.size(), std::size_t(1));
    QVERIFY(!snap.tactile);
}

void TstPrivatePollWorker::fifthEmptyPositionReadFails()
{
    kbtest::LeasedHand hand(makeHand());
    Setup s(hand.lease());
    // Takes the full poll out of the way without a fault, so the empty reads counted below start
    // with the second poll.
    s.poll(); // the first poll reads everything
    sim::addFault(*hand, fault(sim::FaultKind::Empty, "GetAllAxisPos", -1));

    // An empty read below the limit does not end the poll as failed: cacheUpdated still comes, and
    // the empty list replaces the positions stored before.
    for (int i = 1; i <= 4; ++i) {
        s.poll();
        QCOMPARE(s.failed.count(), 0);
        QVERIFY(s.cache->snapshot().positions.empty());
    }
    sim::clearJournal();
    s.poll();
    QCOMPARE(s.failed.count(), 1);
    // The fifth empty read ends the poll on the spot, without the currents. The failure count is
    // 1, not 5: a whole run of five empty reads makes one failure.
    QCOMPARE(calls(*hand), QStringList{"GetAllAxisPos()"});
    QCOMPARE(s.cache->snapshot().consecutiveFailures, 1);

    // The sixth starts a new run of empty reads.
    s.poll();
    QCOMPARE(s.failed.count(), 1);
}

void TstPrivatePollWorker::goodReadRestartsTheEmptyCount()
{
    kbtest::LeasedHand hand(makeHand());
    Setup s(hand.lease());
    sim::addFault(*hand, fault(sim::FaultKind::Empty, "GetAllAxisPos", 3));
    for (int i = 0; i < 4; ++i)
        s.poll(); // three empty, one good
    // Seven reads are empty in all, but three and four in a row. Without the restart by the good
    // read between them, the second empty read of this group would be the fifth and signal a
    // failure.
    sim::addFault(*hand, fault(sim::FaultKind::Empty, "GetAllAxisPos", 4));
    for (int i = 0; i < 4; ++i)
        s.poll();
    QCOMPARE(s.failed.count(), 0);
    QCOMPARE(s.updated.count(), 8);
}

void TstPrivatePollWorker::onlyEmptyAnswersStillReachTheLimit()
{
    // Currents and the rest keep answering while the positions do not: those
    // stores must not hide the dead position read from the failure count.
    kbtest::LeasedHand hand(makeHand());
    Setup s(hand.lease());
    sim::addFault(*hand, fault(sim::FaultKind::Empty, "GetAllAxisPos", -1));
    // 25 polls in five runs of five. Polls 5, 10, 15, 20 and 25 fail, so both counts equal the run
    // number. If storing currents or temperatures reset the failure count, it would never get past
    // 1.
    for (int run = 1; run <= 5; ++run) {
        for (int i = 0; i < 5; ++i)
            s.poll();
        QCOMPARE(s.failed.count(), run);
        QCOMPARE(s.cache->snapshot().consecutiveFailures, run);
    }
}

void TstPrivatePollWorker::throwingReadsCountAsFailures()
{
    kbtest::LeasedHand hand(makeHand());
    Setup s(hand.lease());
    sim::addFault(*hand, fault(sim::FaultKind::Throw, "GetAllAxisPos", 5));
    // A throwing read counts at once, unlike an empty one, which needs five in a row.
    for (int i = 1; i <= 5; ++i) {
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^\\[PrivatePollWorker\\] error:"));
        s.poll();
        QCOMPARE(s.cache->snapshot().consecutiveFailures, i);
    }
    // The five faults are used up, so this poll reads good positions and brings the count from 5
    // to 0.
    s.poll();
    QCOMPARE(s.cache->snapshot().consecutiveFailures, 0);

    // Positions stored, then a later read fails: the count is 1.
    sim::addFault(*hand, fault(sim::FaultKind::Throw, "GetAllAxisCurrent"));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^\\[PrivatePollWorker\\] error:.*GetAllAxisCurrent"));
    s.poll();
    QCOMPARE(s.cache->snapshot().consecutiveFailures, 1);
    // Five failures from the position reads and one from the currents. The signal comes with each
    // of them, whatever the failure count stands at.
    QCOMPARE(s.failed.count(), 6);
}

void TstPrivatePollWorker::tactileOnlyOnKaldorM1AndKeptAfterwards()
{
    kbtest::LeasedHand m2(makeHand<sdk::KaldorM2>());
    {
        Setup s(m2.lease());
        // The flag alone is not enough: on an M2 hand the worker makes no tactile call even when
        // it is set.
        s.rig.worker->tactileEnabled = true;
        s.poll();
        QVERIFY(!s.cache->snapshot().tactile);
        QCOMPARE(countOf(*m2, "GetAllTactileSensorData"), 0);
    }

    kbtest::LeasedHand m1(makeHand());
    Setup s(m1.lease());
    s.rig.worker->tactileEnabled = true;
    s.poll();
    const auto tactile = s.cache->snapshot().tactile;
    QVERIFY(tactile);
    QCOMPARE(tactile->size(), std::size_t(7));

    s.rig.worker->tactileEnabled = false;
    // The armed fault would make another tactile read fail the poll. With the flag off the call
    // count stays at 1, and the data from the first poll remain in the cache.
    sim::addFault(*m1, fault(sim::FaultKind::Throw, "GetAllTactileSensorData"));
    s.poll();
    QVERIFY(s.cache->snapshot().tactile);
    QCOMPARE(countOf(*m1, "GetAllTactileSensorData"), 1);
}

void TstPrivatePollWorker::singleAxisCommandNumbersFromOne()
{
    kbtest::LeasedHand hand(makeHand());
    Rig rig;
    rig.worker->setLease(hand.lease());
    QSignalSpy done(rig.worker, &PrivateMainPollWorker::singleAxisSetCompleted);
    sim::clearJournal();
    QMetaObject::invokeMethod(rig.worker, [&rig] { rig.worker->requestSetSingleAxisPos(2, 1000); },
                              Qt::QueuedConnection);
    // A negative index is dropped before it reaches the hand and emits no completion, so one call
    // and one signal are left from the two commands.
    QMetaObject::invokeMethod(rig.worker, [&rig] { rig.worker->requestSetSingleAxisPos(-1, 1000); },
                              Qt::QueuedConnection);
    rig.flush();
    QCOMPARE(calls(*hand), QStringList{"SetSingleAxisPos(motor=3,position=1000)"});
    QCOMPARE(done.count(), 1);
    // The completion carries the caller's index 2, although the hand was addressed as motor 3.
    QCOMPARE(done.first().at(0).toInt(), 2);
}

void TstPrivatePollWorker::allAxisCommands()
{
    kbtest::LeasedHand hand(makeHand());
    Rig rig;
    rig.worker->setLease(hand.lease());
    QSignalSpy done(rig.worker, &PrivateMainPollWorker::allAxisSetCompleted);
    sim::clearJournal();
    PrivateMainPollWorker* w = rig.worker;
    // Without positions neither command is sent, even if speeds and torques are given.
    QMetaObject::invokeMethod(w, [w] { w->requestSetAllAxisPos({}); }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(w, [w] { w->requestSetPosSpeedTorque({}, {1}, {2}); }, Qt::QueuedConnection);
    rig.flush();
    QVERIFY(calls(*hand).isEmpty());
    QCOMPARE(done.count(), 0);

    QMetaObject::invokeMethod(w, [w] { w->requestSetAllAxisPos({10, 20}); }, Qt::QueuedConnection);
    // Positions are the one list that must not be empty: the missing torques go to the hand as an
    // empty list.
    QMetaObject::invokeMethod(w, [w] { w->requestSetPosSpeedTorque({10, 20}, {5}, {}); }, Qt::QueuedConnection);
    rig.flush();
    QCOMPARE(calls(*hand), (QStringList{"SetAllAxisPos(positions=[10 20])",
                                        "SetAllAxisPosSpeedTorque(positions=[10 20],speeds=[5],torques=[])"}));
    QCOMPARE(done.count(), 2);
    QVERIFY(!done.first().at(0).value<std::vector<uint16_t>>().empty());

    // A dropped answer carries no feedback and emits nothing.
    sim::addFault(*hand, fault(sim::FaultKind::Empty, "SetAllAxisPos"));
    QMetaObject::invokeMethod(w, [w] { w->requestSetAllAxisPos({10, 20}); }, Qt::QueuedConnection);
    rig.flush();
    QCOMPARE(done.count(), 2);
}

void TstPrivatePollWorker::controlModes_data()
{
    QTest::addColumn<QString>("product");
    QTest::addColumn<int>("modeCount");
    QTest::addColumn<QStringList>("expectedCalls");
    QTest::addColumn<QString>("message");

    // An empty list is logged as mode 0, because it has no entry whose mode could be reported.
    QTest::newRow("empty list still sent") << "M2" << 0 << QStringList{"SetAllJointControlMode(modes=[])"}
                                           << "[PrivatePollWorker] requestSetControlMode: set 0 joints to mode 0";
    // No count check here: the list goes to the hand as it is.
    QTest::newRow("ten modes on a twelve-joint hand")
        << "M2" << 10 << QStringList{"SetAllJointControlMode(modes=[3 3 3 3 3 3 3 3 3 3])"}
        << "[PrivatePollWorker] requestSetControlMode: set 10 joints to mode 3";
    QTest::newRow("no control modes") << "M1" << 3 << QStringList{}
                                      << "[PrivatePollWorker] requestSetControlMode: dynamic_cast to IControlMode failed";
    QTest::newRow("no hand") << "" << 3 << QStringList{}
                             << "[PrivatePollWorker] requestSetControlMode: hand_ is null, skipping";
}

void TstPrivatePollWorker::controlModes()
{
    QFETCH(QString, product);
    QFETCH(int, modeCount);
    QFETCH(QStringList, expectedCalls);
    QFETCH(QString, message);

    // The template argument is written out because the product is chosen at run time and both
    // kinds must fit one type. The "no hand" row gets a hand too, but it is never leased to the
    // worker, so the journal can still show that nothing was called.
    kbtest::LeasedHand<sdk::Kaldor> hand(product == "M2" ? std::unique_ptr<sdk::Kaldor>(makeHand<sdk::KaldorM2>())
                                                         : std::unique_ptr<sdk::Kaldor>(makeHand()));
    Rig rig;
    if (!product.isEmpty())
        rig.worker->setLease(hand.lease());
    sim::clearJournal();
    // The level follows from the outcome: both rows in which nothing is sent log a warning, both
    // in which the list goes out log a debug message.
    QTest::ignoreMessage(expectedCalls.isEmpty() ? QtWarningMsg : QtDebugMsg, qPrintable(message));
    PrivateMainPollWorker* w = rig.worker;
    QMetaObject::invokeMethod(
        w, [w, modeCount] { w->requestSetControlMode(std::vector<uchar>(std::size_t(modeCount), 3)); },
        Qt::QueuedConnection);
    rig.flush();
    QCOMPARE(calls(*hand), expectedCalls);
}

void TstPrivatePollWorker::failingCommandIsLogged_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("failingCall");
    QTest::addColumn<bool>("warning");
    QTest::addColumn<QString>("prefix");

    QTest::newRow("single axis") << 0 << "SetSingleAxisPos" << false << "requestSetSingleAxisPos:";
    QTest::newRow("all axes") << 1 << "SetAllAxisPos" << false << "requestSetAllAxisPos:";
    QTest::newRow("speed and torque") << 2 << "SetAllAxisPosSpeedTorque" << false << "requestSetPosSpeedTorque:";
    QTest::newRow("control modes") << 3 << "SetAllJointControlMode" << true << "requestSetControlMode exception:";
}

// A throwing command is logged with its own text and level, answers nothing
// and leaves the worker serving.
void TstPrivatePollWorker::failingCommandIsLogged()
{
    QFETCH(int, command);
    QFETCH(QString, failingCall);
    QFETCH(bool, warning);
    QFETCH(QString, prefix);

    // An M2 hand is used because it takes control modes; on an M1 the last row would be refused
    // before its call could throw.
    kbtest::LeasedHand hand(makeHand<sdk::KaldorM2>());
    Rig rig;
    PrivateMainPollWorker* w = rig.worker;
    w->setLease(hand.lease());
    QSignalSpy single(w, &PrivateMainPollWorker::singleAxisSetCompleted);
    QSignalSpy all(w, &PrivateMainPollWorker::allAxisSetCompleted);
    sim::addFault(*hand, fault(sim::FaultKind::Throw, qPrintable(failingCall)));
    // The pattern wants the command's own prefix and, after it, the name of the failing call from
    // the exception's text. The prefix is escaped so that it is matched literally.
    QTest::ignoreMessage(warning ? QtWarningMsg : QtDebugMsg,
                         QRegularExpression(QStringLiteral("^\\[PrivatePollWorker\\] %1 .*%2")
                                                .arg(QRegularExpression::escape(prefix), failingCall)));
    // Posts one of the four commands by row number. Row 3, the control modes, is handled by the
    // default branch.
    const auto send = [w](int which) {
        switch (which) {
        case 0:
            QMetaObject::invokeMethod(w, [w] { w->requestSetSingleAxisPos(0, 100); }, Qt::QueuedConnection);
            break;
        case 1:
            QMetaObject::invokeMethod(w, [w] { w->requestSetAllAxisPos({10, 20}); }, Qt::QueuedConnection);
            break;
        case 2:
            QMetaObject::invokeMethod(w, [w] { w->requestSetPosSpeedTorque({10, 20}, {5, 5}, {9, 9}); },
                                      Qt::QueuedConnection);
            break;
        default:
            QMetaObject::invokeMethod(w, [w] { w->requestSetControlMode(std::vector<uchar>(12, 1)); },
                                      Qt::QueuedConnection);
            break;
        }
    };
    send(command);
    rig.flush();
    QCOMPARE(single.count() + all.count(), 0);

    // A single-axis command afterwards shows that the worker's thread survived. This works in the
    // first row too, since the fault was armed for one call and has been used up.
    sim::clearJournal();
    send(0);
    rig.flush();
    QCOMPARE(single.count(), 1);
}

void TstPrivatePollWorker::handTakenAwayDuringACall()
{
    kbtest::LeasedHand hand(makeHand());
    const int id = hand.id();
    Setup s(hand.lease());
    sim::addFault(*hand, latency("GetAllAxisCurrent", 400));
    requestPoll(s.rig.worker);
    // Waits until the slow call has begun, so that the hand is taken away during it and not
    // before.
    QTRY_COMPARE(countOf(*hand, "GetAllAxisCurrent"), 1);
    const qint64 callStart = kbtest::lastCallTime("GetAllAxisCurrent", id);

    // Taking the hand away and letting go of the link does not wait for the
    // call under way ...
    QElapsedTimer timer;
    timer.start();
    s.rig.worker->dropLease();
    hand.close();
    // The call takes 400 ms, so a dropLease() or close() that waited for it would usually exceed
    // these 200 ms. The close count of 0 then shows that the link is still held open for the
    // running call.
    QVERIFY2(timer.elapsed() < 200, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(sim::journalCount("Close", id), 0);
    // ... which runs to its end; the link closes after it, and nothing of
    // that poll or a later one reaches the hand.
    QTRY_COMPARE(sim::journalCount("Close", id), 1);
    // Compares the times of the two journal entries: the link may close no earlier than 400 ms
    // after the call began.
    QVERIFY(kbtest::lastCallTime("Close", id) >= callStart + 400);
    requestPoll(s.rig.worker);
    s.rig.flush();
    QCOMPARE(kbtest::journalTexts("", id).last(), QStringLiteral("Close()"));
    QCOMPARE(sim::journalCount("GetAllAxisTemperature", id), 0);
    // A poll cut short by the loss of its hand reports neither success nor failure, and so does
    // one requested without a hand.
    QCOMPARE(s.updated.count(), 0);
    QCOMPARE(s.failed.count(), 0);
}

void TstPrivatePollWorker::commandQueuedDuringPollRunsBetweenReads()
{
    kbtest::LeasedHand hand(makeHand());
    Setup s(hand.lease());
    sim::addFault(*hand, latency("GetAllAxisCurrent", 300));
    sim::clearJournal();
    requestPoll(s.rig.worker);
    QTRY_COMPARE(countOf(*hand, "GetAllAxisCurrent"), 1);
    PrivateMainPollWorker* w = s.rig.worker;
    // Queued while the currents read is still taking its 300 ms. The worker handles waiting events
    // between two reads, so the command is served next and does not wait for the end of the poll.
    QMetaObject::invokeMethod(w, [w] { w->requestSetSingleAxisPos(0, 500); }, Qt::QueuedConnection);
    QTRY_COMPARE(s.updated.count(), 1);
    // The first poll is a full one, so temperatures follow the currents and the command must stand
    // between them.
    QCOMPARE(calls(*hand).mid(0, 4), (QStringList{"GetAllAxisPos()", "GetAllAxisCurrent()",
                                                  "SetSingleAxisPos(motor=1,position=500)",
                                                  "GetAllAxisTemperature()"}));
}

void TstPrivatePollWorker::pollsRequestedDuringAPollAreDropped()
{
    // A link slower than the poll period: the repeating timer keeps asking
    // while a poll runs. Those requests must not start polls inside it.
    kbtest::LeasedHand hand(makeHand());
    Setup s(hand.lease());
    sim::addFault(*hand, latency("GetAllAxisCurrent", 300));
    requestPoll(s.rig.worker);
    QTRY_COMPARE(countOf(*hand, "GetAllAxisCurrent"), 1);
    for (int n = 0; n < 10; ++n)
        requestPoll(s.rig.worker);
    QTRY_COMPARE(s.updated.count(), 1);
    // The flush gives requests that were merely put off a chance to run; the count of 1 after it
    // shows that they were dropped.
    s.rig.flush();
    QCOMPARE(countOf(*hand, "GetAllAxisPos"), 1);
    QCOMPARE(s.updated.count(), 1);
    // The next request polls again.
    s.poll();
    QCOMPARE(countOf(*hand, "GetAllAxisPos"), 2);
}

void TstPrivatePollWorker::uiWaitsForOneCallNotForTheWholePoll()
{
    // Something run by the poll's event processing waits for the UI thread,
    // which meanwhile takes the hand away. Holding the hand lock across that
    // event processing would make both wait for each other.
    kbtest::LeasedHand hand(makeHand());
    Setup s(hand.lease());
    sim::addFault(*hand, latency("GetAllAxisPos", 300));
    QSemaphore inside;
    QSemaphore handTaken;
    std::atomic<bool> sawHandTaken{false};
    requestPoll(s.rig.worker);
    QTRY_COMPARE(countOf(*hand, "GetAllAxisPos"), 1);
    // Queued during the 300 ms position read, so the poll's own event processing runs it right
    // after that read. It reports that it is inside and then holds the worker's thread until the
    // hand has been taken away.
    QMetaObject::invokeMethod(
        s.rig.worker,
        [&] {
            inside.release();
            // The wait is limited to 10 seconds, so a deadlock would show up as false here and not
            // as a test that hangs.
            sawHandTaken = handTaken.tryAcquire(1, 10000);
        },
        Qt::QueuedConnection);
    QVERIFY(inside.tryAcquire(1, 10000));
    // A separate thread plays the UI. Its dropLease() has to return while the worker is blocked in
    // the lambda above; only then is the semaphore released that lets the worker go on.
    std::thread ui([&] {
        s.rig.worker->dropLease();
        handTaken.release();
    });
    ui.join();
    // The queued lambda uses this function's locals by reference, so it must be finished before
    // they go out of scope; the flush also lets the interrupted poll end before the checks.
    s.rig.flush();
    QVERIFY(sawHandTaken.load());
    // The poll ended at its next read without touching the hand again.
    QCOMPARE(countOf(*hand, "GetAllAxisCurrent"), 0);
    QCOMPARE(s.updated.count(), 0);
}

QTEST_GUILESS_MAIN(TstPrivatePollWorker)
#include "tst_privatepollworker.moc"
