// The user-role poll worker and the firmware run driven from plain threads
// while this thread makes the owner's calls. Every hand-off here goes through
// the leases, the workers' hand-over slots and the long-task locks, so the
// sanitizer builds check the rules the owners rely on: once the owner has let
// go, the old hand's link closes after the worker's last call and nothing
// reaches it afterwards, a replaced cache is written at most by the poll that
// had it, and once the firmware run reports its end its library call has
// returned.

#include "PollTestSupport.h"
#include "support/LeasedHand.h"

#include "backends/ota/HandFirmwareUpdate.h"
#include "poll/MainPollWorker.h"
#include "poll/PollCache.h"
#include "poll/PollMetaTypes.h"

#include <QDeadlineTimer>
#include <QtTest>

#include <atomic>
#include <thread>

using namespace corvane::hmi;
using namespace polltest;

namespace {

// True when the hand's last journal line is its deletion: nothing reached it afterwards.
bool closedLast(int id)
{
    QString last;
    for (const sim::JournalEntry& e : sim::journal()) {
        if (e.hand == id)
            last = QString::fromStdString(e.operation);
    }
    return last == QStringLiteral("Close");
}

// Waits, yielding, until the condition holds or ten seconds have passed.
template <typename Condition>
bool spinUntil(Condition&& condition)
{
    const QDeadlineTimer deadline(10000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        std::this_thread::yield();
    }
    return true;
}

// Polls back to back on a thread of its own until told to stop. The worker
// belongs to a thread that never runs: what the owner hands over waits in
// the worker's hand-over slots, which each poll looks at first.
class Poller {
public:
    explicit Poller(MainPollWorker& worker)
        : thread_([this, &worker] {
            while (!stop_.load())
                worker.doPoll();
        })
    {
    }
    ~Poller()
    {
        stop_.store(true);
        thread_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace

class tst_WorkerThreads : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { registerPollMetaTypes(); }
    void init() { sim::reset(); }

    void handsReplacedUnderRunningPolls();
    void cachesReplacedUnderRunningPolls();
    void firmwareFlagCoversTheLibraryCall_data();
    void firmwareFlagCoversTheLibraryCall();

private:
    QThread idle_;
};

void tst_WorkerThreads::handsReplacedUnderRunningPolls()
{
    MainPollWorker worker;
    worker.moveToThread(&idle_);
    worker.setCache(std::make_shared<PollCache>());
    std::atomic<int> polls{0};
    connect(&worker, &MainPollWorker::cacheUpdated, &worker, [&polls] { ++polls; }, Qt::DirectConnection);
    Poller poller(worker);
    for (int round = 0; round < 20; ++round) {
        sim::clearJournal();
        kbtest::LeasedHand hand(makeHand());
        const int id = hand.id();
        worker.setLease(hand.lease());
        const int before = polls.load();
        const bool polled = spinUntil([&] { return polls.load() >= before + 2; });
        // The owner takes the hand away and lets go of the link; the worker's
        // next poll lets go of its lease, and the link closes there.
        worker.dropLease();
        hand.close();
        QVERIFY(polled);
        QVERIFY2(spinUntil([id] { return closedLast(id); }), qPrintable(QStringLiteral("round %1").arg(round)));
    }
}

void tst_WorkerThreads::cachesReplacedUnderRunningPolls()
{
    kbtest::LeasedHand hand(makeHand());
    MainPollWorker worker;
    worker.moveToThread(&idle_);
    auto cache = std::make_shared<PollCache>();
    worker.setCache(cache);
    worker.setLease(hand.lease());
    std::atomic<int> polls{0};
    connect(&worker, &MainPollWorker::cacheUpdated, &worker, [&polls] { ++polls; }, Qt::DirectConnection);
    {
        Poller poller(worker);
        for (int round = 0; round < 20; ++round) {
            const int before = polls.load();
            QVERIFY2(spinUntil([&] { return polls.load() >= before + 2; }), "the worker stopped polling");
            auto next = std::make_shared<PollCache>();
            worker.setCache(next);
            // The replaced cache holds what the polls before the swap read;
            // it stays the poll's that had it, shared, until that one ends.
            PollSnapshot old;
            cache->copyTo(old);
            QVERIFY(!old.positions.empty());
            cache = std::move(next);
        }
        worker.dropLease();
    }
}

void tst_WorkerThreads::firmwareFlagCoversTheLibraryCall_data()
{
    QTest::addColumn<bool>("exitEarly");
    QTest::newRow("update runs to its end") << false;
    QTest::newRow("device told to leave the upgrade mode") << true;
}

void tst_WorkerThreads::firmwareFlagCoversTheLibraryCall()
{
    QFETCH(bool, exitEarly);
    using Status = sdk::OtaProgressStatus;
    for (int round = 0; round < 5; ++round) {
        sim::HandScript script;
        script.firmwareSteps = std::vector<sim::FirmwareStep>{
            {Status::FileLoaded, 0, 2, 0}, {Status::Transferring, 1, 2, 50}, {Status::Success, 2, 2, 50}};
        sim::setNextHandScript(script);
        kbtest::LeasedHand hand(makeHand());
        const int id = hand.id();
        HandFirmwareUpdate update;
        update.setStartDelay(0);
        QSignalSpy finished(&update, &HandFirmwareUpdate::finished);
        QVERIFY(update.start(hand.lease(), QStringLiteral("x.bin")));
        QVERIFY(update.isRunning());
        if (exitEarly) {
            QVERIFY(QTest::qWaitFor([id] { return sim::journalCount("UpdateFirmware", id) == 1; }, 10000));
            // Asks the device to leave the upgrade mode, without waiting.
            update.end(0);
        }
        // The window lets go of the link as soon as the run reports its end;
        // it closes once the run's task has let go too.
        QVERIFY(QTest::qWaitFor([&] { return finished.count() == 1; }, 10000));
        QVERIFY(!update.isRunning());
        hand.close();
        QVERIFY(QTest::qWaitFor([id] { return closedLast(id); }, 10000));
    }
}

QTEST_GUILESS_MAIN(tst_WorkerThreads)
#include "tst_workerthreads.moc"
