// Shutdown of the user main window: with no hand, with a polling hand, and
// with a poll worker stuck inside a library call; and the release of its link
// when the process ends without the window's shutdown.

#include "support/WindowHarness.h"

#include "backends/user/UserMainWindow.h"
#include "poll/MainPollWorker.h"

#include "app/AppPaths.h"
#include "backends/control/ControlPanelBackend.h"
#include "app/FileLog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QPointer>
#include <QTest>
#include <QThread>

using namespace corvane::hmi;
using namespace usertest;
namespace kal = corvane::kaldor;

namespace {

// Makes the next position read of the polling hand take `callMs` and waits
// until the worker is inside it: the journal has a call as it is made, and a
// worker busy with the vendor probe or another read has not begun it. The
// call's start on the simulator's clock, -1 when it never began.
qint64 startSlowRead(WindowHarness& h, int callMs)
{
    const int id = h.handId();
    const int before = sim::journalCount("GetAllJointPositions", id);
    sim::addFault(*h.hand(), {sim::FaultKind::Latency, "GetAllJointPositions", 1, 0, callMs, {}});
    MainPollWorker* worker = h.window->pollWorker();
    if (!QTest::qWaitFor([&] { return sim::journalCount("GetAllJointPositions", id) > before && worker->isBusy(); },
                         3000))
        return -1;
    return kbtest::lastCallTime("GetAllJointPositions", id);
}

} // namespace

class tst_UserWindowShutdown : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void idleWorker();
    void pollingHandIsReleasedAndClosed();
    void closeInsideASlowCallEndsAtOnce();
    void stuckCallsShareOneBudget_data();
    void stuckCallsShareOneBudget();
    void pendingVendorProbeStaysQuiet();
    void linkReleasedAtTheProcessEnd_data();
    void linkReleasedAtTheProcessEnd();
};

void tst_UserWindowShutdown::init()
{
    sim::reset();
    UserMainWindow::setTimingsForTesting(fastTimings());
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
    // The link closes with the worker's lease, once its thread has let go.
    QTRY_COMPARE(sim::journalCount("Close", id), 1);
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

void tst_UserWindowShutdown::closeInsideASlowCallEndsAtOnce()
{
    // The window's own waits: the close must not sit through them while the
    // worker is inside a call.
    constexpr int kCallMs = 4000;
    UserMainWindow::setTimingsForTesting(fastTimings());
    WindowHarness h;
    UserMainWindow& w = *h.window;
    QVERIFY(h.openPolling(kIndexKaldorM1, 20));
    const int id = h.handId();
    // The next position read comes back a few seconds after the window has
    // gone, and its poll then writes into the cache it started with: freed
    // memory in the sanitizer build, were the cache not left to the worker.
    // Both go once the call has returned: held by guards the test may look
    // through after that.
    QPointer<MainPollWorker> worker = w.pollWorker();
    const qint64 callStart = startSlowRead(h, kCallMs);
    QVERIFY(callStart >= 0);
    QPointer<QThread> thread = w.pollThread();

    // The window has gone, page and all, before the call returns.
    h.window.reset();
    QVERIFY2(kbtest::simClockMs() < callStart + kCallMs, qPrintable(QString::number(kbtest::simClockMs() - callStart)));
    QVERIFY(thread->isRunning());
    QVERIFY(worker->isBusy());
    // The hand the worker is still using was not destroyed under it.
    QCOMPARE(sim::journalCount("Close", id), 0);

    // The call returns; the worker finishes its poll on what it was left,
    // the link closes and the worker's thread ends.
    QTRY_VERIFY_WITH_TIMEOUT(!thread || thread->isFinished(), 20000);
    QVERIFY(!worker || !worker->isBusy());
    QCOMPARE(sim::journalCount("Close", id), 1);
    QVERIFY2(kbtest::lastCallTime("Close", id) >= callStart + kCallMs,
             qPrintable(QString::number(kbtest::lastCallTime("Close", id) - callStart)));
}

void tst_UserWindowShutdown::stuckCallsShareOneBudget_data()
{
    QTest::addColumn<bool>("stuckUpdate");
    QTest::newRow("stuck poll") << false;
    QTest::newRow("stuck firmware update") << true;
}

void tst_UserWindowShutdown::stuckCallsShareOneBudget()
{
    QFETCH(bool, stuckUpdate);
    // The stuck call lasts fifteen seconds: the window does not wait for it,
    // and goes well inside the 8 s quit watchdog.
    if (stuckUpdate) {
        kal::sim::HandScript script;
        script.firmwareSteps = std::vector<kal::sim::FirmwareStep>{
            {kal::OtaProgressStatus::FileLoaded, 0, 3, 0}, {kal::OtaProgressStatus::Failed, -6, 3, 15000}};
        sim::setNextHandScript(script);
    }
    QDir(exportDir() + "/poll_log").removeRecursively();
    WindowHarness h;
    UserMainWindow& w = *h.window;
    QVERIFY(h.openPolling(kIndexKaldorM1, 20));
    const int id = h.handId();
    QString pollLogPath;
    if (stuckUpdate) {
        // The device does not answer the request to leave its upgrade mode.
        sim::addFault(*h.hand(), {sim::FaultKind::Empty, "ExitUpgradeMode", -1, 0, 0, {}});
        QTemporaryDir dir;
        const QString firmware = dir.filePath("f.bin");
        QFile f(firmware);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(100, 'x'));
        f.close();
        w.onOtaFirmwareFileSelected(firmware);
        QVERIFY(QTest::qWaitFor([&] { return sim::journalCount("UpdateFirmware", id) == 1; }, 5000));
    } else {
        h.hub().setCsvLogEnabled(true);
        pollLogPath = h.hub().csvLogPath();
        QVERIFY(QTest::qWaitFor([&] { return w.pollCsvLog()->enqueuedCount() >= 2; }, 5000));
        sim::addFault(*h.hand(), {sim::FaultKind::Latency, "GetAllJointPositions", 1, 0, 15000, {}});
        QVERIFY(QTest::qWaitFor([&] { return w.pollWorker()->isBusy(); }, 5000));
    }

    QElapsedTimer clock;
    clock.start();
    h.window.reset();
    const qint64 took = clock.elapsed();
    QVERIFY2(took < 8000, qPrintable(QString::number(took)));
    // The hand is left to the stuck call.
    QCOMPARE(sim::journalCount("Close", id), 0);
    if (!stuckUpdate) {
        // The poll log was written out before any wait began.
        QFile log(pollLogPath);
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = log.readAll().split('\n');
        QVERIFY2(lines.size() >= 3, qPrintable(QString::number(lines.size())));
        QVERIFY(lines.first().contains("timestamp,pos_1,"));
    }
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

void tst_UserWindowShutdown::linkReleasedAtTheProcessEnd_data()
{
    QTest::addColumn<bool>("slowCall");
    QTest::newRow("worker between calls") << false;
    QTest::newRow("worker inside a slow call") << true;
}

void tst_UserWindowShutdown::linkReleasedAtTheProcessEnd()
{
    // The road of a lost display: the link is let go within the time given,
    // closed when no call uses its hand, else left open and named.
    QFETCH(bool, slowCall);
    constexpr int kCallMs = 4000;
    constexpr int kWithinMs = 200;
    // The wait is the process's: the links the cases before left to their
    // stuck calls stay open meanwhile, and are named too. This window's link
    // is told by its hand's close.
    UserMainWindow::setTimingsForTesting(fastTimings());
    WindowHarness h;
    UserMainWindow& w = *h.window;
    QVERIFY(h.openPolling(kIndexKaldorM1, 20));
    const int id = h.handId();
    const QString link = w.connectionBackend()->lease().linkName();
    qint64 callStart = 0;
    if (slowCall) {
        callStart = startSlowRead(h, kCallMs);
        QVERIFY(callStart >= 0);
    } else {
        QVERIFY(QTest::qWaitFor([&] { return sim::journalCount("GetAllJointPositions", id) >= 2; }, 3000));
    }

    const QString open = w.releaseLinkWithin(kWithinMs);
    if (slowCall) {
        QVERIFY2(kbtest::simClockMs() < callStart + kCallMs, qPrintable(QString::number(kbtest::simClockMs() - callStart)));
        // The hand the worker is still using was not closed under it.
        QCOMPARE(sim::journalCount("Close", id), 0);
        QVERIFY2(open.contains(link), qPrintable(open));
    } else {
        QCOMPARE(sim::journalCount("Close", id), 1);
        QVERIFY(!w.connectionBackend()->isPhysicallyConnected());
    }
    // The worker calls the hand no more: no poll is due, it holds no hand,
    // and the slow call, once back, is its last.
    QVERIFY(!w.pollTimerActive());
    QCOMPARE(w.pollWorker()->hand(), nullptr);
    const int reads = sim::journalCount("GetAllJointPositions", id);
    QTRY_VERIFY_WITH_TIMEOUT(!w.pollWorker()->isBusy(), kCallMs * 3);
    QCOMPARE(sim::journalCount("GetAllJointPositions", id), reads);
}

QTEST_MAIN(tst_UserWindowShutdown)
#include "tst_userwindowshutdown.moc"
