// The long-task primitive: waits that a stop, the loss of the task's hand or
// the owner's end cut short at once; tasks bound to one session of a hand
// link; posts to the owner, dropped once it is gone or (for commands) once
// the task was stopped; the end of a task counted only after its captures
// have gone; waits for the end with a bound. Every hand-off here passes
// through locks the thread sanitizer sees, so the test runs in its pass too.

#include "app/LongTasks.h"

#include <QElapsedTimer>
#include <QSortFilterProxyModel>
#include <QTimer>
#include <QObject>
#include <QThreadPool>
#include <QtTest>

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <vector>

using namespace corvane::hmi;

namespace {

// A whole minute: a wait that returns within seconds was woken.
constexpr int kLongWaitMs = 60000;
constexpr int kWokenWithinMs = 5000;

// Runs f when destroyed, on the thread that destroys it.
struct OnDestroy {
    std::function<void()> f;
    ~OnDestroy()
    {
        if (f)
            f();
    }
};

// An owner with its group of tasks, as the page backends hold one.
class Owner : public QObject {
public:
    Owner() : tasks(this) {}
    ~Owner() override { tasks.shutdown(); }
    std::atomic<int> delivered{0};
    LongTasks tasks;
};

} // namespace

namespace naming {
// An owner in a namespace, with a name longer than a thread's.
class AVeryLongOwnerName : public QObject {
    Q_OBJECT
};
} // namespace naming

class TstLongTasks : public QObject {
    Q_OBJECT

private slots:
    void taskThreadIsNamedAfterItsOwner_data();
    void taskThreadIsNamedAfterItsOwner();
    void stopWakesTheWaitAtOnce_data();
    void stopWakesTheWaitAtOnce();
    void boundTaskEndsWithItsSession_data();
    void boundTaskEndsWithItsSession();
    void linkSessions();
    void postsRunOnTheOwnersThreadInOrder();
    void postsKeepTheirOrderThroughAnEventLoopOfTheirOwn();
    void commandPostsDroppedAfterAStop();
    void postsDroppedOnceTheOwnerIsGone();
    void ownerDeletedRightAfterStart();
    void endCountsOnlyAfterTheCapturesWent();
    void waitsForTheEndHaveABound();
    void tasksRunOnThreadsOfTheirOwn();
    void shutdownWaitsForATaskThatIgnoresTheStop();
    void shutdownLeavesAPostsOnlyTaskToEndAlone();
    void anExceptionEndsOnlyItsTask();
};

// Each way to end a task wakes each kind of wait.
// A debugger or `top -H` shows whose task a thread runs.
void TstLongTasks::taskThreadIsNamedAfterItsOwner_data()
{
    QTest::addColumn<QString>("ownerKind");
    QTest::addColumn<QString>("expected");
    QTest::newRow("short name") << "timer" << "QTimer";
    QTest::newRow("cut to what the system keeps") << "proxy" << "QSortFilterProx";
    QTest::newRow("namespace left out") << "namespaced" << "AVeryLongOwnerN";
}

void TstLongTasks::taskThreadIsNamedAfterItsOwner()
{
    QFETCH(QString, ownerKind);
    QFETCH(QString, expected);
    std::unique_ptr<QObject> owner;
    if (ownerKind == QLatin1String("timer"))
        owner = std::make_unique<QTimer>();
    else if (ownerKind == QLatin1String("proxy"))
        owner = std::make_unique<QSortFilterProxyModel>();
    else
        owner = std::make_unique<naming::AVeryLongOwnerName>();
    std::promise<std::string> name;
    {
        LongTasks tasks(owner.get());
        tasks.start([&name](TaskContext&) {
            char buffer[16] = {};
            pthread_getname_np(pthread_self(), buffer, sizeof buffer);
            name.set_value(buffer);
        });
        tasks.shutdown();
    }
    QCOMPARE(QString::fromStdString(name.get_future().get()), expected);
}

void TstLongTasks::stopWakesTheWaitAtOnce_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("condition"); // waitUntil instead of wait
    for (const char* how : {"stop", "hand lost", "owner ends"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, wait").arg(how))) << QString::fromLatin1(how) << false;
        QTest::newRow(qPrintable(QStringLiteral("%1, waitUntil").arg(how))) << QString::fromLatin1(how) << true;
    }
}

void TstLongTasks::stopWakesTheWaitAtOnce()
{
    QFETCH(QString, how);
    QFETCH(bool, condition);
    auto owner = std::make_unique<Owner>();
    HandLink link;
    link.setReady(true);
    std::promise<void> waiting;
    std::atomic<bool> returned{false};
    std::atomic<bool> wentOn{true};
    std::atomic<bool> sawLoss{false};
    LongTask task = owner->tasks.start(
        [&](TaskContext& context) {
            waiting.set_value();
            const bool on = condition ? context.waitUntil([] { return false; }, kLongWaitMs)
                                      : context.wait(kLongWaitMs);
            wentOn = on || !context.stopped();
            sawLoss = context.handLost();
            returned = true;
        },
        link.session());
    waiting.get_future().wait();
    QElapsedTimer clock;
    clock.start();
    if (how == QLatin1String("stop"))
        task.stop();
    else if (how == QLatin1String("hand lost"))
        link.setReady(false);
    else
        owner.reset();
    QVERIFY(task.wait(kWokenWithinMs));
    QVERIFY2(clock.elapsed() < kWokenWithinMs, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(returned.load());
    QVERIFY(!wentOn.load());
    QCOMPARE(sawLoss.load(), how == QLatin1String("hand lost"));
    QCOMPARE(task.handLost(), how == QLatin1String("hand lost"));
    QCOMPARE(task.stopRequested(), how != QLatin1String("hand lost"));
}

// A disconnect, a change of link or a reconnect ends a task bound to the
// session it started on, also when the hand is back before the task looks.
void TstLongTasks::boundTaskEndsWithItsSession_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("ends");
    QTest::newRow("disconnect") << "down" << true;
    QTest::newRow("disconnect and reconnect") << "down up" << true;
    QTest::newRow("link changed") << "renew" << true;
    QTest::newRow("told again it is up") << "up" << false;
}

void TstLongTasks::boundTaskEndsWithItsSession()
{
    QFETCH(QString, change);
    QFETCH(bool, ends);
    Owner owner;
    HandLink link;
    link.setReady(true);
    std::atomic<bool> release{false};
    LongTask bound = owner.tasks.start(
        [&](TaskContext& context) { context.waitUntil([&] { return release.load(); }, kLongWaitMs); },
        link.session());
    LongTask unbound =
        owner.tasks.start([&](TaskContext& context) { context.waitUntil([&] { return release.load(); }, kLongWaitMs); });
    for (const QString& step : change.split(QLatin1Char(' '))) {
        if (step == QLatin1String("down"))
            link.setReady(false);
        else if (step == QLatin1String("up"))
            link.setReady(true);
        else
            link.renew();
    }
    // The hand is up again in every row; only the old session's task ends.
    QVERIFY(link.isReady() || change == QLatin1String("down"));
    QCOMPARE(bound.wait(ends ? kWokenWithinMs : 200), ends);
    QCOMPARE(bound.handLost(), ends);
    QVERIFY(unbound.isRunning());
    QVERIFY(!unbound.handLost());
    release = true;
    bound.notify();
    unbound.notify();
    QVERIFY(owner.tasks.waitForAll(kWokenWithinMs));
}

void TstLongTasks::linkSessions()
{
    HandLink link;
    // Down: a task started now ends at its first look.
    QVERIFY(!link.isReady());
    QVERIFY(link.session().isBound());
    QVERIFY(link.session().isLost());
    Owner owner;
    std::atomic<bool> firstLook{true};
    LongTask early = owner.tasks.start([&](TaskContext& context) { firstLook = context.stopped(); }, link.session());
    QVERIFY(early.wait(kWokenWithinMs));
    QVERIFY(firstLook.load());
    QVERIFY(early.handLost());

    link.setReady(true);
    const HandSession first = link.session();
    QVERIFY(!first.isLost());
    link.setReady(true);
    QVERIFY(link.session() == first);
    QCOMPARE(link.losses(), quint64(0));
    link.renew();
    QVERIFY(first.isLost());
    QVERIFY(!(link.session() == first));
    link.setReady(false);
    link.setReady(false);
    QCOMPARE(link.losses(), quint64(2));
    QVERIFY(!HandSession().isBound());
    QVERIFY(!HandSession().isLost());
}

void TstLongTasks::postsRunOnTheOwnersThreadInOrder()
{
    Owner owner;
    std::vector<int> order;
    std::atomic<bool> offThread{false};
    QThread* const mine = QThread::currentThread();
    LongTask task = owner.tasks.start([&](TaskContext& context) {
        for (int i = 0; i < 100; ++i)
            context.post([&order, &offThread, mine, i] {
                offThread = offThread || QThread::currentThread() != mine;
                order.push_back(i);
            });
    });
    QVERIFY(task.wait(kWokenWithinMs));
    QTRY_COMPARE(order.size(), std::size_t(100));
    for (int i = 0; i < 100; ++i)
        QCOMPARE(order[std::size_t(i)], i);
    QVERIFY(!offThread.load());
}

// A post that runs an event loop of its own (a modal box) while its task
// goes on posting: a post made before the box still runs before one made
// while it is open.
void TstLongTasks::postsKeepTheirOrderThroughAnEventLoopOfTheirOwn()
{
    Owner owner;
    QByteArray order;
    std::promise<void> twoPosted;
    std::promise<void> boxOpen;
    LongTask task = owner.tasks.start([&](TaskContext& context) {
        context.post([&] {
            order += 'a';
            boxOpen.set_value();
            QTest::qWaitFor([&] { return order.contains('c'); }, kWokenWithinMs);
        });
        context.post([&] { order += 'b'; });
        twoPosted.set_value();
        boxOpen.get_future().wait();
        context.post([&] { order += 'c'; });
    });
    // Both first posts are queued before the owner's thread looks at them.
    twoPosted.get_future().wait();
    QTRY_COMPARE(order.size(), 3);
    QCOMPARE(order, QByteArray("abc"));
    QVERIFY(task.wait(kWokenWithinMs));
}

// A step on its way when its task is stopped, or its hand lost, never runs;
// what the task reports plainly still does.
void TstLongTasks::commandPostsDroppedAfterAStop()
{
    for (const bool byLoss : {false, true}) {
        Owner owner;
        HandLink link;
        link.setReady(true);
        std::atomic<int> commands{0};
        std::atomic<int> reports{0};
        std::promise<void> posted;
        LongTask task = owner.tasks.start(
            [&](TaskContext& context) {
                context.postUnlessStopped([&] { ++commands; });
                context.post([&] { ++reports; });
                posted.set_value();
                context.wait(kLongWaitMs);
            },
            link.session());
        posted.get_future().wait();
        if (byLoss)
            link.setReady(false);
        else
            task.stop();
        QVERIFY(task.wait(kWokenWithinMs));
        QTRY_COMPARE(reports.load(), 1);
        QCoreApplication::processEvents();
        QCOMPARE(commands.load(), 0);
    }
}

// The owner goes while its tasks post as fast as they can: nothing runs
// after it has gone and nothing reaches freed memory (the sanitizer builds
// see it).
void TstLongTasks::postsDroppedOnceTheOwnerIsGone()
{
    auto alive = std::make_shared<std::atomic<bool>>(true);
    std::atomic<int> lateRuns{0};
    for (int round = 0; round < 20; ++round) {
        auto owner = std::make_unique<Owner>();
        Owner* raw = owner.get();
        std::atomic<int> started{0};
        for (int t = 0; t < 3; ++t) {
            owner->tasks.start([&, raw, alive](TaskContext& context) {
                ++started;
                do {
                    context.post([raw, alive, &lateRuns] {
                        if (!alive->load())
                            ++lateRuns;
                        ++raw->delivered;
                    });
                } while (context.wait(1));
            });
        }
        QTRY_COMPARE(started.load(), 3);
        QCoreApplication::processEvents();
        alive->store(false);
        owner.reset();
        QCoreApplication::processEvents();
        alive->store(true);
    }
    QCOMPARE(lateRuns.load(), 0);
}

// Create, start, delete at once, many times: the task's last post is dropped
// and its end is counted only after it can no longer touch the owner.
void TstLongTasks::ownerDeletedRightAfterStart()
{
    std::atomic<int> ends{0};
    for (int i = 0; i < 200; ++i) {
        auto owner = std::make_unique<Owner>();
        Owner* raw = owner.get();
        owner->tasks.start([raw, &ends](TaskContext& context) {
            context.wait(1);
            context.post([raw] { ++raw->delivered; });
            ++ends;
        });
        owner.reset();
        QCoreApplication::processEvents();
    }
    QCOMPARE(ends.load(), 200);
}

void TstLongTasks::endCountsOnlyAfterTheCapturesWent()
{
    Owner owner;
    std::atomic<bool> released{false};
    auto guard = std::make_shared<OnDestroy>();
    guard->f = [&released] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        released = true;
    };
    LongTask task = owner.tasks.start([guard](TaskContext&) {});
    guard.reset();
    QVERIFY(task.wait(kWokenWithinMs));
    QVERIFY(released.load());
    QVERIFY(!task.isRunning());
    QCOMPARE(owner.tasks.activeCount(), 0);
}

void TstLongTasks::waitsForTheEndHaveABound()
{
    Owner owner;
    std::promise<void> gate;
    std::shared_future<void> open = gate.get_future().share();
    // A task inside a call that no stop reaches (as a library call).
    LongTask task = owner.tasks.start([open](TaskContext&) { open.wait(); });
    task.stop();
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!task.wait(100));
    QVERIFY(!owner.tasks.waitForAll(100));
    QVERIFY(clock.elapsed() >= 190);
    QVERIFY(task.isRunning());
    QCOMPARE(owner.tasks.activeCount(), 1);
    gate.set_value();
    QVERIFY(task.wait(kWokenWithinMs));
    QVERIFY(owner.tasks.waitForAll(kWokenWithinMs));
    QCOMPARE(owner.tasks.activeCount(), 0);
    QVERIFY(LongTask().wait(0));
}

// A task waits for as long as it likes: it never holds a thread of the
// application's pool, which Qt's painting shares, nor queues behind others.
void TstLongTasks::tasksRunOnThreadsOfTheirOwn()
{
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    Owner owner;
    std::atomic<int> onGlobalPool{0};
    std::atomic<int> ownedThread{0};
    std::atomic<int> waiting{0};
    std::vector<LongTask> tasks;
    for (int i = 0; i < 8; ++i)
        tasks.push_back(owner.tasks.start([&](TaskContext& context) {
            onGlobalPool += QThreadPool::globalInstance()->contains(QThread::currentThread()) ? 1 : 0;
            ownedThread += owner.tasks.ownsCurrentThread() ? 1 : 0;
            ++waiting;
            context.wait(kLongWaitMs);
        }));
    QTRY_COMPARE(waiting.load(), 8);
    QCOMPARE(owner.tasks.activeCount(), 8);
    QVERIFY(!owner.tasks.ownsCurrentThread());
    owner.tasks.stopAll();
    QVERIFY(owner.tasks.waitForAll(kWokenWithinMs));
    QCOMPARE(onGlobalPool.load(), 0);
    QCOMPARE(ownedThread.load(), 8);
    QThreadPool::globalInstance()->setMaxThreadCount(QThread::idealThreadCount());
}

void TstLongTasks::shutdownWaitsForATaskThatIgnoresTheStop()
{
    auto owner = std::make_unique<Owner>();
    std::atomic<bool> finished{false};
    std::promise<void> running;
    owner->tasks.start([&](TaskContext&) {
        running.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        finished = true;
    });
    running.get_future().wait();
    owner.reset();
    QVERIFY(finished.load());
    // The same for one task of a group that goes on.
    Owner kept;
    std::atomic<bool> ended{false};
    LongTask task = kept.tasks.start([&ended](TaskContext&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ended = true;
    });
    task.stopAndWait("TstLongTasks");
    QVERIFY(ended.load());
    QVERIFY(!task.isRunning());
    // A group that has ended starts nothing.
    Owner other;
    other.tasks.shutdown();
    QVERIFY(!other.tasks.start([](TaskContext&) {}).isValid());
}

// A task that uses nothing of its owner but posts (one inside a hand call
// that no stop reaches) does not hold up its owner's end: the end stops it,
// returns, and drops what it posts afterwards; the task ends by itself and
// lets go of what it captured on its own thread.
void TstLongTasks::shutdownLeavesAPostsOnlyTaskToEndAlone()
{
    auto owner = std::make_unique<Owner>();
    std::promise<void> inCall;
    std::promise<void> callReturns;
    std::shared_future<void> gate = callReturns.get_future().share();
    std::atomic<bool> captureGone{false};
    std::atomic<bool> sawStop{false};
    std::atomic<bool> posted{false};
    std::thread::id releasedOn;
    auto capture = std::make_shared<OnDestroy>();
    capture->f = [&] {
        releasedOn = std::this_thread::get_id();
        captureGone = true;
    };
    Owner* const raw = owner.get();
    LongTask task = owner->tasks.start(
        [&, capture = std::move(capture), raw](TaskContext& context) {
            inCall.set_value();
            gate.wait();
            sawStop = context.stopped();
            context.post([raw, &posted] {
                posted = true;
                ++raw->delivered;
            });
        },
        HandSession(), OwnerAccess::PostsOnly);
    // And one that uses the owner's members, which the end still waits for.
    std::atomic<bool> memberTaskEnded{false};
    owner->tasks.start([&memberTaskEnded](TaskContext& context) {
        context.wait(kLongWaitMs);
        memberTaskEnded = true;
    });
    inCall.get_future().wait();
    // The call returns a second and a half from now, whatever the owner does.
    static constexpr int kCallLeftMs = 1500;
    std::thread callEnd([&callReturns] {
        std::this_thread::sleep_for(std::chrono::milliseconds(kCallLeftMs));
        callReturns.set_value();
    });

    QElapsedTimer clock;
    clock.start();
    owner.reset();
    const qint64 took = clock.elapsed();
    const bool callStillRunning = !captureGone.load();
    callEnd.join();
    QVERIFY2(took < kCallLeftMs / 2, qPrintable(QString::number(took)));
    QVERIFY(memberTaskEnded.load());
    QVERIFY(callStillRunning);
    QVERIFY(task.wait(kWokenWithinMs));
    QVERIFY(sawStop.load());
    QVERIFY(captureGone.load());
    QVERIFY(releasedOn != std::this_thread::get_id());
    QCoreApplication::processEvents();
    QVERIFY(!posted.load());
}

void TstLongTasks::anExceptionEndsOnlyItsTask()
{
    Owner owner;
    LongTask thrower = owner.tasks.start([](TaskContext&) { throw std::runtime_error("refused"); });
    QVERIFY(thrower.wait(kWokenWithinMs));
    std::atomic<bool> ran{false};
    LongTask next = owner.tasks.start([&ran](TaskContext&) { ran = true; });
    QVERIFY(next.wait(kWokenWithinMs));
    QVERIFY(ran.load());
}

QTEST_GUILESS_MAIN(TstLongTasks)
#include "tst_longtasks.moc"
