// Shutdown of the user main window: with no hand, with a polling hand, and
// with a poll worker stuck inside a library call.

#include "WindowHarness.h"

#include "backends/user/UserMainWindow.h"
#include "poll/MainPollWorker.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(KaldorBenchPlugin)

using namespace corvane::hmi;
using namespace usertest;
namespace kal = corvane::kaldor;

class tst_UserWindowShutdown : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void idleWorker();
    void pollingHandIsReleasedAndClosed();
    void stuckWorkerIsAbandoned();
    void pendingVendorProbeStaysQuiet();
};

void tst_UserWindowShutdown::init()
{
    sim::reset();
    // A release that waited for its bound instead of the worker's answer
    // would take a minute: well apart from a prompt answer, even under load.
    UserMainWindow::Timings t = fastTimings();
    t.releaseWaitMs = 60000;
    UserMainWindow::setTimingsForTesting(t);
}

void tst_UserWindowShutdown::cleanup()
{
    UserMainWindow::setTimingsForTesting(UserMainWindow::Timings{});
}

void tst_UserWindowShutdown::idleWorker()
{
    WindowHarness h;
    QPointer<QThread> thread = h.window->pollThread();
    QElapsedTimer clock;
    clock.start();
    h.window.reset();
    // The worker answers at once: no wait for the bound.
    QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(thread.isNull());
}

void tst_UserWindowShutdown::pollingHandIsReleasedAndClosed()
{
    WindowHarness h;
    QVERIFY(h.openPolling(kIndexKaldorM1, 10));
    const int id = h.handId();
    QVERIFY(QTest::qWaitFor([&] { return sim::journalCount("GetAllJointPositions", id) >= 3; }, 2000));

    QElapsedTimer clock;
    clock.start();
    h.window.reset();
    QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(sim::journalCount("Close", id), 1);
    // Nothing reaches the hand after it was closed.
    const auto journal = sim::journal();
    bool closed = false;
    for (const auto& e : journal) {
        if (e.hand != id)
            continue;
        QVERIFY2(!closed, e.text.c_str());
        closed = e.operation == "Close";
    }
}

void tst_UserWindowShutdown::stuckWorkerIsAbandoned()
{
    UserMainWindow::Timings t = fastTimings();
    t.releaseWaitMs = 300;
    t.threadQuitWaitMs = 600;
    UserMainWindow::setTimingsForTesting(t);
    WindowHarness h;
    UserMainWindow& w = *h.window;
    QVERIFY(h.openPolling(kIndexKaldorM1, 20));
    const int id = h.handId();
    // The next position read never returns while this test runs.
    sim::addFault(*h.hand(), {sim::FaultKind::Latency, "GetAllJointPositions", 1, 0, 600000, {}});
    MainPollWorker* worker = w.pollWorker();
    QVERIFY(QTest::qWaitFor([&] { return worker->isBusy(); }, 2000));
    QThread* thread = w.pollThread();

    QElapsedTimer clock;
    clock.start();
    h.window.reset();
    const qint64 took = clock.elapsed();
    // The release's bound, then the thread's, then it is left alone.
    QVERIFY2(took >= 850 && took < 20000, qPrintable(QString::number(took)));
    QVERIFY(thread->isRunning());
    QVERIFY(worker->isBusy());
    // The hand the worker is still using was not destroyed under it.
    QCOMPARE(sim::journalCount("Close", id), 0);
}

void tst_UserWindowShutdown::pendingVendorProbeStaysQuiet()
{
    // The vendor probe is due when the window goes: the release's event loop
    // must not run it, or the worker would get the hand back just before the
    // link is closed under it.
    UserMainWindow::Timings t = fastTimings();
    t.vendorFirstMs = 0;
    UserMainWindow::setTimingsForTesting(t);
    WindowHarness h;
    QVERIFY(h.open(kIndexKaldorM2, "WCAN"));
    const int id = h.handId();
    h.window.reset();
    QCOMPARE(sim::journalCount("GetVendorInfo", id), 0);
    QCOMPARE(sim::journalCount("SetAllJointControlMode", id), 0);
    QCOMPARE(sim::journalCount("Close", id), 1);
}

QTEST_MAIN(tst_UserWindowShutdown)
#include "tst_userwindowshutdown.moc"
