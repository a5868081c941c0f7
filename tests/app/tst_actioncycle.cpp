// The cyclic action tester: steps in turn with their own pauses, counts of
// cycles, endless runs, a stop in a pause, the hand lost (also when it is
// back before the run looks), a device fault, a device not ready, refusals,
// and the tester destroyed in the middle of a run. Runs in the thread
// sanitizer's pass too: its hooks reach this thread through the long-task
// posts only.

#include "app/ActionCycle.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QtTest>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

using namespace corvane::hmi;

namespace {

using Step = std::vector<uint16_t>;

// What the hooks saw, in order, on this thread; the step times on the run's.
struct Journal {
    QStringList events;
    QList<ActionCycle::End> ends;
    QList<int> endCycles;
    std::mutex mutex;
    std::condition_variable stepOut;
    std::vector<qint64> takenAt; // under mutex
    QElapsedTimer clock;

    Journal() { clock.start(); }

    ActionCycle::Hooks hooks()
    {
        ActionCycle::Hooks h;
        h.stepTaken = [this](const Step&, std::size_t) {
            {
                std::lock_guard lock(mutex);
                takenAt.push_back(clock.elapsed());
            }
            stepOut.notify_all();
        };
        h.cycleStarted = [this](int cycle) { events << QStringLiteral("cycle %1").arg(cycle); };
        h.step = [this](const Step& positions, std::size_t index, int cycle) {
            events << QStringLiteral("step %1 of %2 (%3)").arg(index).arg(cycle).arg(positions.front());
        };
        h.cycleCompleted = [this](int completed) { events << QStringLiteral("done %1").arg(completed); };
        h.ended = [this](ActionCycle::End end, int begun) {
            ends << end;
            endCycles << begun;
        };
        return h;
    }
    int taken()
    {
        std::lock_guard lock(mutex);
        return int(takenAt.size());
    }
    // Waits, without running this thread's events (so the step stays on its
    // way), until n steps have left the run.
    bool waitTaken(int n)
    {
        std::unique_lock lock(mutex);
        return stepOut.wait_for(lock, std::chrono::seconds(10), [&] { return int(takenAt.size()) >= n; });
    }
};

ActionCycle::Plan plan(std::vector<int> pauses, qint64 cycles, bool endless = false)
{
    ActionCycle::Plan p;
    for (std::size_t i = 0; i < pauses.size(); ++i)
        p.steps.push_back(Step(3, uint16_t(100 * (i + 1))));
    p.pauses = std::move(pauses);
    p.cycles = cycles;
    p.endless = endless;
    return p;
}

constexpr int kLongPauseMs = 60000;
constexpr int kWithinMs = 5000;

} // namespace

class TstActionCycle : public QObject {
    Q_OBJECT

private slots:
    void playsStepsWithTheirPauses();
    void cycleCounts_data();
    void cycleCounts();
    void endlessUntilToldOtherwise();
    void stopInAPauseTakesBackTheStep();
    void handLostEndsTheRun_data();
    void handLostEndsTheRun();
    void deviceFaultEndsTheRun();
    void waitsForTheDeviceToBeReady();
    void refusals();
    void destroyedInAPause();
};

void TstActionCycle::playsStepsWithTheirPauses()
{
    QObject owner;
    Journal journal;
    ActionCycle cycle(&owner);
    ActionCycle::Plan p = plan({300, 100}, 2);
    p.settleMs = 50;
    QVERIFY(cycle.start(p, journal.hooks()));
    QVERIFY(cycle.isRunning());
    QTRY_VERIFY_WITH_TIMEOUT(!cycle.isRunning(), kWithinMs);
    QCOMPARE(journal.events, (QStringList{"cycle 1", "step 0 of 1 (100)", "step 1 of 1 (200)", "done 1", "cycle 2",
                                          "step 0 of 2 (100)", "step 1 of 2 (200)", "done 2"}));
    QCOMPARE(journal.ends, (QList<ActionCycle::End>{ActionCycle::End::Completed}));
    QCOMPARE(journal.endCycles, (QList<int>{2}));
    QCOMPARE(cycle.cyclesBegun(), 2);
    QCOMPARE(cycle.cyclesCompleted(), 2);
    // Lower bounds only: a loaded machine makes pauses longer, never shorter.
    std::lock_guard lock(journal.mutex);
    QCOMPARE(journal.takenAt.size(), std::size_t(4));
    QVERIFY(journal.takenAt[1] - journal.takenAt[0] >= 350);
    QVERIFY(journal.takenAt[2] - journal.takenAt[1] >= 150);
    QVERIFY(cycle.waitForTask(kWithinMs));
}

void TstActionCycle::cycleCounts_data()
{
    QTest::addColumn<qint64>("cycles");
    QTest::addColumn<int>("steps");
    QTest::newRow("none") << qint64(0) << 0;
    QTest::newRow("negative") << qint64(-3) << 0;
    QTest::newRow("three") << qint64(3) << 6;
}

void TstActionCycle::cycleCounts()
{
    QFETCH(qint64, cycles);
    QFETCH(int, steps);
    QObject owner;
    Journal journal;
    ActionCycle cycle(&owner);
    QVERIFY(cycle.start(plan({0, 0}, cycles), journal.hooks()));
    QTRY_VERIFY_WITH_TIMEOUT(!cycle.isRunning(), kWithinMs);
    QCOMPARE(int(journal.events.filter(QStringLiteral("step")).size()), steps);
    QCOMPARE(journal.ends, (QList<ActionCycle::End>{ActionCycle::End::Completed}));
    QCOMPARE(journal.endCycles.value(0), steps / 2);
}

void TstActionCycle::endlessUntilToldOtherwise()
{
    QObject owner;
    Journal journal;
    ActionCycle cycle(&owner);
    QVERIFY(cycle.start(plan({1}, 1, true), journal.hooks()));
    QTRY_VERIFY(journal.taken() >= 5);
    QVERIFY(cycle.isRunning());
    cycle.setEndless(false);
    QTRY_VERIFY_WITH_TIMEOUT(!cycle.isRunning(), kWithinMs);
    QCOMPARE(journal.ends, (QList<ActionCycle::End>{ActionCycle::End::Completed}));
    QVERIFY(cycle.cyclesBegun() >= 5);
}

// The step already handed over when the stop comes never runs, the pause
// ends at once, and no end is reported for a stopped run.
void TstActionCycle::stopInAPauseTakesBackTheStep()
{
    QObject owner;
    Journal journal;
    ActionCycle cycle(&owner);
    QVERIFY(cycle.start(plan({kLongPauseMs, kLongPauseMs}, 5), journal.hooks()));
    QVERIFY(journal.waitTaken(1));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(cycle.stop());
    QVERIFY(!cycle.isRunning());
    QVERIFY(!cycle.stop());
    QVERIFY(cycle.waitForTask(kWithinMs));
    QVERIFY(clock.elapsed() < kWithinMs);
    QTest::qWait(50);
    QCOMPARE(journal.taken(), 1);
    QVERIFY(journal.ends.isEmpty());
    QCOMPARE(journal.events.filter(QStringLiteral("step")).size(), 0);
}

// Disconnect, or disconnect and connect again within a pause: the run ends
// with HandLost, the step on its way is taken back, and a run started on the
// new session plays on it.
void TstActionCycle::handLostEndsTheRun_data()
{
    QTest::addColumn<bool>("reconnect");
    QTest::newRow("disconnect") << false;
    QTest::newRow("disconnect and reconnect within the pause") << true;
}

void TstActionCycle::handLostEndsTheRun()
{
    QFETCH(bool, reconnect);
    QObject owner;
    HandLink link;
    link.setReady(true);
    Journal journal;
    ActionCycle cycle(&owner);
    QVERIFY(cycle.start(plan({kLongPauseMs}, 1, true), journal.hooks(), link.session()));
    QVERIFY(journal.waitTaken(1));
    link.setReady(false);
    if (reconnect)
        link.setReady(true);
    QVERIFY(cycle.waitForTask(kWithinMs));
    QTRY_COMPARE(journal.ends.size(), 1);
    QCOMPARE(journal.ends.first(), ActionCycle::End::HandLost);
    QCOMPARE(journal.endCycles.first(), 1);
    QVERIFY(!cycle.isRunning());
    QCOMPARE(journal.events.filter(QStringLiteral("step")).size(), 0);

    // A run started before any hand is up ends at its first look.
    Journal second;
    QVERIFY(cycle.start(plan({1}, 2), second.hooks(), link.session()));
    QTRY_VERIFY_WITH_TIMEOUT(!cycle.isRunning(), kWithinMs);
    if (reconnect) {
        QCOMPARE(second.ends, (QList<ActionCycle::End>{ActionCycle::End::Completed}));
        QCOMPARE(second.events.filter(QStringLiteral("step")).size(), 2);
    } else {
        QCOMPARE(second.ends, (QList<ActionCycle::End>{ActionCycle::End::HandLost}));
        QCOMPARE(second.taken(), 0);
    }
}

void TstActionCycle::deviceFaultEndsTheRun()
{
    QObject owner;
    Journal journal;
    ActionCycle cycle(&owner);
    std::atomic<int> looks{0};
    ActionCycle::Hooks hooks = journal.hooks();
    hooks.deviceOk = [&looks] { return ++looks <= 3; };
    QVERIFY(cycle.start(plan({1, 1}, 10), hooks));
    QTRY_VERIFY_WITH_TIMEOUT(!cycle.isRunning(), kWithinMs);
    QCOMPARE(journal.ends, (QList<ActionCycle::End>{ActionCycle::End::DeviceFault}));
    QCOMPARE(journal.endCycles, (QList<int>{2}));
    QCOMPARE(journal.taken(), 3);
}

// A step that the device cannot take yet is waited for; the cycle counts
// only once its first step goes out; a stop ends that wait too.
void TstActionCycle::waitsForTheDeviceToBeReady()
{
    QObject owner;
    Journal journal;
    ActionCycle cycle(&owner);
    std::atomic<bool> ready{false};
    ActionCycle::Hooks hooks = journal.hooks();
    hooks.ready = [&ready] { return ready.load(); };
    hooks.readyPollMs = 20;
    QVERIFY(cycle.start(plan({0}, 2), hooks));
    QTest::qWait(150);
    QCOMPARE(journal.taken(), 0);
    QCOMPARE(cycle.cyclesBegun(), 0);
    ready = true;
    QTRY_VERIFY_WITH_TIMEOUT(!cycle.isRunning(), kWithinMs);
    QCOMPARE(journal.taken(), 2);
    QCOMPARE(journal.endCycles, (QList<int>{2}));

    ready = false;
    hooks.readyPollMs = kLongPauseMs;
    QVERIFY(cycle.start(plan({0}, 2), hooks));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(cycle.stop());
    QVERIFY(cycle.waitForTask(kWithinMs));
    QVERIFY(clock.elapsed() < kWithinMs);
}

void TstActionCycle::refusals()
{
    QObject owner;
    Journal journal;
    ActionCycle cycle(&owner);
    QVERIFY(!cycle.start(ActionCycle::Plan(), journal.hooks()));
    QVERIFY(!cycle.isRunning());
    QVERIFY(cycle.start(plan({kLongPauseMs}, 1), journal.hooks()));
    QVERIFY(!cycle.start(plan({1}, 1), journal.hooks()));
    QVERIFY(cycle.stop());
    // A run that was stopped while its task still ends leaves room for the next.
    QVERIFY(cycle.start(plan({kLongPauseMs}, 1), journal.hooks()));
    QVERIFY(cycle.stop());
    QVERIFY(cycle.waitForTask(kWithinMs));
}

void TstActionCycle::destroyedInAPause()
{
    QObject owner;
    Journal journal;
    auto cycle = std::make_unique<ActionCycle>(&owner);
    QVERIFY(cycle->start(plan({kLongPauseMs}, 3), journal.hooks()));
    QVERIFY(journal.waitTaken(1));
    QElapsedTimer clock;
    clock.start();
    cycle.reset();
    QVERIFY(clock.elapsed() < kWithinMs);
    QTest::qWait(50);
    QVERIFY(journal.ends.isEmpty());
    QCOMPARE(journal.events.filter(QStringLiteral("step")).size(), 0);
}

QTEST_GUILESS_MAIN(TstActionCycle)
#include "tst_actioncycle.moc"
