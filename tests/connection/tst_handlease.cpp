// Leases of a hand's link (connection/HandLease.h): a link goes with its last
// holder, a new link or a disconnect ends the session its leases were for,
// the process's last wait names the links still open, and a disconnect while
// a poll and a long task are each inside a slow call closes the link once,
// after both calls. The threads here hand over through the leases, the
// long-task group's locks and plain threads only, so the thread sanitizer
// build sees every hand-off.
#include "connection/HandLease.h"

#include "app/LongTasks.h"
#include "poll/PrivateMainPollWorker.h"
#include "poll/PrivatePollCache.h"
#include "support/LeasedHand.h"
#include "support/SimJournal.h"

#include <QObject>
#include <QtTest>

#include <atomic>
#include <thread>

using namespace corvane::hmi;
namespace sdk = corvane::kaldor;
namespace sim = corvane::kaldor::sim;

namespace {

std::unique_ptr<sdk::KaldorM1> makeHand()
{
    return sdk::KaldorM1::createHandByZlgcan(sdk::HandType::Right, 1, uint8_t(0), uint8_t(0));
}

sim::Fault latency(const char* op, int ms)
{
    sim::Fault f;
    f.kind = sim::FaultKind::Latency;
    f.operation = op;
    f.latencyMs = ms;
    return f;
}

// When the newest call of `op` on `hand` was made.
qint64 lastCall(const char* op, int hand) { return kbtest::lastCallTime(op, hand); }

} // namespace

class tst_HandLease : public QObject {
    Q_OBJECT

private slots:
    void init() { sim::reset(); }

    void lastHolderClosesTheLink();
    void disconnectEndsTheSessionNotTheLink();
    void newLinkEndsTheOldSession();
    void quitWaitNamesTheLinkLeftOpen();
    void disconnectDuringASlowPollAndASlowTaskCall();
};

void tst_HandLease::lastHolderClosesTheLink()
{
    kbtest::LeasedHand hand(makeHand(), QStringLiteral("hand A"));
    const int id = hand.id();
    HandLease held = hand.lease();
    QVERIFY(held.isLive());
    QCOMPARE(held.hand(), hand.get());
    QCOMPARE(held.linkName(), QStringLiteral("hand A"));
    QVERIFY(openLinkNames().contains(QStringLiteral("hand A")));

    // The owner lets go: the holder still has the link.
    hand.close();
    QCOMPARE(sim::journalCount("Close", id), 0);
    QVERIFY(!held.isLive());
    HandLease copy = held;
    held.reset();
    QCOMPARE(sim::journalCount("Close", id), 0);
    copy.reset();
    QCOMPARE(sim::journalCount("Close", id), 1);
    QVERIFY(!openLinkNames().contains(QStringLiteral("hand A")));
}

void tst_HandLease::disconnectEndsTheSessionNotTheLink()
{
    kbtest::LeasedHand hand(makeHand());
    const HandLease before = hand.lease();
    LongTasks tasks(this);
    std::atomic<bool> woke{false};
    const LongTask task = tasks.start(
        [&woke](TaskContext& context) {
            context.wait(60000);
            woke = context.handLost();
        },
        before.session());

    hand.endSession();
    QVERIFY(!before.isLive());
    QVERIFY(before.isValid());
    QVERIFY(task.wait(5000));
    QVERIFY(woke.load());
    // A lease taken now is of the held link and of no open session.
    const HandLease after = hand.lease();
    QCOMPARE(after.hand(), hand.get());
    QVERIFY(!after.isLive());
    QCOMPARE(sim::journalCount("Close", hand.id()), 0);
}

void tst_HandLease::newLinkEndsTheOldSession()
{
    LinkLeases owner;
    auto first = makeHand();
    const int firstId = sim::handId(*first);
    owner.open(std::make_unique<kbtest::HeldHand>(std::move(first)), QStringLiteral("first"));
    const HandLease old = owner.lease();
    auto second = makeHand();
    sdk::Kaldor* secondHand = second.get();
    owner.open(std::make_unique<kbtest::HeldHand>(std::move(second)), QStringLiteral("second"));
    // The old lease is no longer live and keeps its own hand, never the new one.
    QVERIFY(!old.isLive());
    QVERIFY(old.hand() != secondHand);
    QCOMPARE(sim::journalCount("Close", firstId), 0);
    QVERIFY(owner.lease().isLive());
    QCOMPARE(owner.lease().hand(), secondHand);
    QVERIFY(!(owner.lease().session() == old.session()));
    HandLease dropped = old;
    dropped.reset();
    QCOMPARE(sim::journalCount("Close", firstId), 0);
}

void tst_HandLease::quitWaitNamesTheLinkLeftOpen()
{
    constexpr int kCallMs = 800;
    kbtest::LeasedHand hand(makeHand(), QStringLiteral("KM1 over ZLGCAN index 0 channel 0"));
    const int id = hand.id();
    sim::addFault(*hand, latency("GetVendorInfo", kCallMs));
    std::atomic<bool> inCall{false};
    std::thread caller([lease = hand.lease(), &inCall]() mutable {
        inCall = true;
        lease.hand()->GetVendorInfo();
        lease.reset();
    });
    QTRY_VERIFY(inCall.load() && sim::journalCount("GetVendorInfo", id) == 1);
    hand.close();

    QTest::ignoreMessage(QtWarningMsg, "[HandLease] the link KM1 over ZLGCAN index 0 channel 0 is still open "
                                       "after 50 ms: a call on its hand has not returned");
    QVERIFY(!waitForOpenLinks(50));
    QVERIFY(waitForOpenLinks(10000));
    caller.join();
    QCOMPARE(sim::journalCount("Close", id), 1);
    QVERIFY(lastCall("Close", id) >= lastCall("GetVendorInfo", id) + kCallMs);
}

void tst_HandLease::disconnectDuringASlowPollAndASlowTaskCall()
{
    // A poll inside a slow read and a task inside a slow command, each on its
    // own thread with its own lease; then the disconnect: the session ends
    // and the owner lets go. The link closes once, after both calls.
    constexpr int kPollCallMs = 500;
    constexpr int kTaskCallMs = 700;
    kbtest::LeasedHand hand(makeHand());
    const int id = hand.id();
    sim::addFault(*hand, latency("GetAllAxisPos", kPollCallMs));
    sim::addFault(*hand, latency("SetAllAxisPos", kTaskCallMs));

    // The poll worker on a plain thread that keeps polling until it is told
    // to stop; it is made and fed there, so its lease is stored on it.
    std::atomic<bool> stopPolling{false};
    std::atomic<int> polls{0};
    std::thread poller([lease = hand.lease(), &stopPolling, &polls]() mutable {
        PrivateMainPollWorker worker;
        worker.setCache(std::make_shared<PrivatePollCache>());
        worker.setLease(std::move(lease));
        while (!stopPolling.load()) {
            worker.doPoll();
            ++polls;
            std::this_thread::yield();
        }
    });

    LongTasks tasks(this);
    const LongTask task = tasks.start(
        [lease = hand.lease()](TaskContext& context) {
            if (!context.stopped())
                lease.privateHand()->SetAllAxisPos({100, 200});
        },
        hand.lease().session(), OwnerAccess::PostsOnly);

    QTRY_VERIFY(sim::journalCount("GetAllAxisPos", id) >= 1 && sim::journalCount("SetAllAxisPos", id) == 1);
    const qint64 pollCall = lastCall("GetAllAxisPos", id);
    const qint64 taskCall = lastCall("SetAllAxisPos", id);

    hand.endSession();
    hand.close();
    QCOMPARE(sim::journalCount("Close", id), 0);

    QTRY_COMPARE_WITH_TIMEOUT(sim::journalCount("Close", id), 1, 10000);
    QVERIFY(task.wait(5000));
    stopPolling = true;
    poller.join();
    QCOMPARE(sim::journalCount("Close", id), 1);
    const qint64 closed = lastCall("Close", id);
    QVERIFY2(closed >= pollCall + kPollCallMs, qPrintable(QString::number(closed - pollCall)));
    QVERIFY2(closed >= taskCall + kTaskCallMs, qPrintable(QString::number(closed - taskCall)));
    // Nothing reached the hand after it was closed.
    QCOMPARE(kbtest::journalTexts("", id).last(), QStringLiteral("Close()"));
    QVERIFY(polls.load() >= 1);
}

QTEST_GUILESS_MAIN(tst_HandLease)
#include "tst_handlease.moc"
