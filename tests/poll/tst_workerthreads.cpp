// The user-role poll worker and the firmware worker driven from plain
// threads while this thread makes the owner's calls. Every hand-off here goes
// through the workers' own lock and flags, so the sanitizer builds check the
// rules the owners rely on: after detachHandAndWait() no call reaches the old
// hand, after setCache() no poll writes into the old cache, and once the
// firmware run reports its end its library call has returned.

#include "PollTestSupport.h"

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
// belongs to a thread that never runs (its owner's calls treat the worker's
// own thread as one where no call can be under way); the polls come from a
// plain thread instead.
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
    PollCache cache;
    worker.setCache(&cache);
    std::atomic<int> polls{0};
    connect(&worker, &MainPollWorker::cacheUpdated, &worker, [&polls] { ++polls; }, Qt::DirectConnection);
    Poller poller(worker);
    for (int round = 0; round < 20; ++round) {
        sim::clearJournal();
        auto hand = makeHand();
        const int id = sim::handId(*hand);
        worker.setHand(hand.get());
        const int before = polls.load();
        const bool polled = spinUntil([&] { return polls.load() >= before + 2; });
        QVERIFY(worker.detachHandAndWait());
        QVERIFY(polled);
        hand.reset();
        QVERIFY2(closedLast(id), qPrintable(QStringLiteral("round %1").arg(round)));
    }
    worker.setCache(nullptr);
}

void tst_WorkerThreads::cachesReplacedUnderRunningPolls()
{
    auto hand = makeHand();
    MainPollWorker worker;
    worker.moveToThread(&idle_);
    auto cache = std::make_unique<PollCache>();
    worker.setCache(cache.get());
    worker.setHand(hand.get());
    std::atomic<int> polls{0};
    connect(&worker, &MainPollWorker::cacheUpdated, &worker, [&polls] { ++polls; }, Qt::DirectConnection);
    Poller poller(worker);
    for (int round = 0; round < 20; ++round) {
        const int before = polls.load();
        if (!spinUntil([&] { return polls.load() >= before + 2; })) {
            QVERIFY(worker.detachHandAndWait());
            QFAIL("the worker stopped polling");
        }
        auto next = std::make_unique<PollCache>();
        worker.setCache(next.get());
        // Whatever the running poll still reads goes into the new cache.
        PollSnapshot old;
        cache->copyTo(old);
        QVERIFY(!old.positions.empty());
        cache = std::move(next);
    }
    QVERIFY(worker.detachHandAndWait());
    worker.setCache(nullptr);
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
        auto hand = makeHand();
        const int id = sim::handId(*hand);
        HandFirmwareUpdate update;
        QSignalSpy finished(&update, &HandFirmwareUpdate::finished);
        QVERIFY(update.start(hand.get(), QStringLiteral("x.bin")));
        QVERIFY(update.isRunning());
        if (exitEarly) {
            QVERIFY(spinUntil([id] { return sim::journalCount("UpdateFirmware", id) == 1; }));
            // Asks the device to leave the upgrade mode, without waiting.
            update.end(0);
        }
        // The window closes the link as soon as the run reports its end.
        QVERIFY(QTest::qWaitFor([&] { return finished.count() == 1; }, 10000));
        QVERIFY(!update.isRunning());
        hand.reset();
        QVERIFY(closedLast(id));
    }
}

QTEST_GUILESS_MAIN(tst_WorkerThreads)
#include "tst_workerthreads.moc"
