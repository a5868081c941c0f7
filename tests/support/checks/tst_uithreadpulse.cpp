// The UI-gap fixture's two judgements: a UI thread that waits for a call is
// caught however busy the machine is, and a thread the kernel holds off
// while it stands ready to run is not blamed for it.

#include "support/UiThreadPulse.h"

#include <QEventLoop>
#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sched.h>

class TstUiThreadPulse : public QObject {
    Q_OBJECT
private slots:
    void aWaitForACallIsCaught();
    void timeHeldOffByTheKernelIsLeftOut();
};

namespace {
void runEventsFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool pinToCpu(pthread_t thread, int cpu)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    return pthread_setaffinity_np(thread, sizeof set, &set) == 0;
}
} // namespace

void TstUiThreadPulse::aWaitForACallIsCaught()
{
    static constexpr int kCallMs = 1500;
    kbtest::UiThreadPulse pulse;
    pulse.measureBaseline();
    pulse.start();
    kbtest::OwnTimeClock clock;
    clock.start();
    runEventsFor(50);
    QSemaphore answered;
    std::thread call([&answered] {
        std::this_thread::sleep_for(std::chrono::milliseconds(kCallMs));
        answered.release();
    });
    answered.acquire(); // the UI thread waits for the call's answer
    call.join();
    runEventsFor(50);
    QVERIFY2(pulse.longestOwnGapMs() >= kCallMs - 100, qPrintable(pulse.gapReport(kCallMs / 5)));
    QVERIFY2(!pulse.gapWithin(kCallMs / 5), qPrintable(pulse.gapReport(kCallMs / 5)));
    QVERIFY2(clock.ownMs() >= kCallMs, qPrintable(QString::number(clock.ownMs())));
}

// The pulse runs on a thread the kernel gives only what two busy threads on
// the same processor leave over: its ticks come late while it was never
// held up by anything of its own.
void TstUiThreadPulse::timeHeldOffByTheKernelIsLeftOut()
{
    const int cpu = sched_getcpu();
    constexpr int kSpinners = 4;
    std::atomic<bool> spin{true};
    std::atomic<int> pinned{0};
    std::vector<std::thread> spinners;
    for (int i = 0; i < kSpinners; ++i)
        spinners.emplace_back([&] {
            if (pinToCpu(pthread_self(), cpu))
                ++pinned;
            while (spin.load(std::memory_order_relaxed)) {
            }
        });

    qint64 wall = 0;
    qint64 own = 0;
    qint64 clockWall = 0;
    qint64 clockOwn = 0;
    bool within = false;
    QString report;
    bool lowered = false;
    QThread* thread = QThread::create([&] {
        sched_param none{};
        lowered = pinToCpu(pthread_self(), cpu) && pthread_setschedparam(pthread_self(), SCHED_IDLE, &none) == 0;
        kbtest::UiThreadPulse pulse;
        pulse.start();
        kbtest::OwnTimeClock clock;
        clock.start();
        runEventsFor(1500);
        clockWall = clock.wallMs();
        clockOwn = clock.ownMs();
        wall = pulse.longestGapMs();
        own = pulse.longestOwnGapMs();
        within = pulse.gapWithin(100);
        report = pulse.gapReport(100);
    });
    thread->start();
    thread->wait();
    delete thread;
    spin = false;
    for (std::thread& t : spinners)
        t.join();

    if (!lowered || pinned != kSpinners)
        QSKIP("this system does not let a thread be pinned to a processor or its priority lowered");
    if (wall < 200)
        QSKIP(qPrintable(QStringLiteral("the kernel did not hold the thread off here (%1)").arg(report)));
    QVERIFY2(own < 100, qPrintable(report));
    QVERIFY2(within, qPrintable(report));
    // Idle in its event loop, the thread sleeps between ticks: that is its
    // own time, and the clock's share held off by the kernel is left out.
    QVERIFY2(clockOwn < clockWall - wall / 2, qPrintable(QStringLiteral("%1 of %2 ms").arg(clockOwn).arg(clockWall)));
}

QTEST_GUILESS_MAIN(TstUiThreadPulse)
#include "tst_uithreadpulse.moc"
