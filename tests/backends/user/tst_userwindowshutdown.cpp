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
    void idleWorker();
    void pollingHandIsReleasedAndClosed();
    void stuckWorkerIsAbandoned();
};

void tst_UserWindowShutdown::init()
{
    sim::reset();
    UserMainWindow::setTimingsForTesting(fastTimings());
}

void tst_UserWindowShutdown::idleWorker()
{
    WindowHarness h;
    QPointer<QThread> thread = h.window->pollThread();
    QElapsedTimer clock;
    clock.start();
    h.window.reset();
    // The worker answers at once: no wait for the 1500 ms bound.
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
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
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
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
    // 1500 ms for the release, 3000 ms for the thread, then it is left alone.
    QVERIFY2(took >= 4300 && took < 7000, qPrintable(QString::number(took)));
    QVERIFY(thread->isRunning());
    QVERIFY(worker->isBusy());
    // The hand the worker is still using was not destroyed under it.
    QCOMPARE(sim::journalCount("Close", id), 0);
}

QTEST_MAIN(tst_UserWindowShutdown)
#include "tst_userwindowshutdown.moc"
