// The serial aging worker's cool-down watcher, a long task beside the
// worker's own thread: it reads the temperature sample each time the worker
// replaces it on a sampling tick and stops the action timer when the motors
// stay hot. The
// simulated hand runs on this thread too (it answers while the event loop
// runs), so the watcher and the workbook writer are the only other threads
// and the thread sanitizer pass sees every hand-off.
#include "legacy/serial/aging/Communication.h"
#include "legacy/serial/protocol/VarkoHandController.h"
#include "serialsim/SimVarkoHand.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using serialsim::SimVarkoHand;

namespace {

AgingTestParameters endless(int intervalMs)
{
    AgingTestParameters p;
    p.actions = {QList<uint16_t>(10, 500), QList<uint16_t>(10, 600)};
    p.intervals = {intervalMs};
    p.actionNames = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("None"), QStringLiteral("None")};
    p.cycleCount = 1000000;
    return p;
}

struct Bench {
    SimVarkoHand sim;
    std::unique_ptr<Communication> worker = std::make_unique<Communication>();
    QTimer sampling; // the page's sampling tick, on the worker's thread

    bool connectHand()
    {
        if (!sim.open())
            return false;
        sim.setInstantMotion(true);
        worker->initialize();
        QSignalSpy status(worker.get(), &Communication::send_device_status);
        worker->connect_serial_port(sim.portPath(), 460800, QStringLiteral("KB10SIM000000000001"));
        QObject::connect(&sampling, &QTimer::timeout, worker.get(), &Communication::timer_update);
        sampling.start(5);
        return !status.isEmpty() && status.last().first().toInt() == 5;
    }
    // Every motor at `celsius`, once the worker's sample holds it.
    bool allAt(int celsius)
    {
        for (int j = 1; j <= 10; ++j)
            sim.setTemperature(j, celsius);
        return QTest::qWaitFor([&] {
            const auto& t = worker->controller()->temperatures;
            return std::all_of(t.begin(), t.end(), [celsius](auto v) { return int8_t(v) == celsius; });
        }, 5000) && copied();
    }
    // A few sampling ticks: the worker copies the controller's readings.
    bool copied()
    {
        QTest::qWait(30);
        return true;
    }
};

} // namespace

class tst_AgingWatcher : public QObject {
    Q_OBJECT

private slots:
    // Hot and cool in turn while the sample is replaced every 5 ms: each hot
    // spell starts one watcher, which ends once the motors are cool again;
    // the actions play on throughout.
    void watcherFollowsTheSample()
    {
        Bench bench;
        QVERIFY(bench.connectHand());
        QSignalSpy log(bench.worker.get(), &Communication::send_test_log);
        QVERIFY(bench.allAt(40));
        bench.worker->start_test(endless(5));
        for (int spell = 1; spell <= 3; ++spell) {
            QVERIFY(bench.allAt(70));
            QTRY_VERIFY(bench.worker->isCoolingDown());
            QVERIFY(bench.allAt(40));
            QTRY_VERIFY(!bench.worker->isCoolingDown());
            const int cycles = bench.worker->cycles();
            QTRY_VERIFY(bench.worker->cycles() > cycles);
            int hot = 0;
            for (const QList<QVariant>& line : log)
                hot += line.first().toString().endsWith(QStringLiteral(" 温度超过了60摄氏度：")) ? 1 : 0;
            QCOMPARE(hot, spell);
        }
        bench.worker->stop_test(0);
    }

    // Motors that stay hot: the watcher gives up and the action timer stops
    // on the worker's thread; the test goes on running.
    void watcherGivesUp()
    {
        Bench bench;
        QVERIFY(bench.connectHand());
        bench.worker->setCoolDownLimitMs(100);
        QVERIFY(bench.allAt(70));
        bench.worker->start_test(endless(5));
        QTRY_VERIFY(bench.worker->isCoolingDown());
        QTRY_VERIFY(!bench.worker->isCoolingDown());
        QTest::qWait(50); // the queued stop runs
        const int cycles = bench.worker->cycles();
        QTest::qWait(100);
        QCOMPARE(bench.worker->cycles(), cycles);
        QVERIFY(bench.worker->isRunning());
        bench.worker->stop_test(0);
    }

    // The test's end, or the hand's disconnection, while the watcher waits
    // for hot motors: the watcher ends there and then, not at the end of the
    // cool-down's ten seconds, and the next hot spell of a new test has a
    // watcher of its own again.
    void stopEndsTheWatcherAtOnce_data()
    {
        QTest::addColumn<bool>("disconnect");
        QTest::newRow("test stopped") << false;
        QTest::newRow("hand disconnected") << true;
    }
    void stopEndsTheWatcherAtOnce()
    {
        QFETCH(bool, disconnect);
        Bench bench;
        QVERIFY(bench.connectHand());
        QSignalSpy log(bench.worker.get(), &Communication::send_test_log);
        QVERIFY(bench.allAt(70));
        bench.worker->start_test(endless(5));
        QTRY_VERIFY(bench.worker->isCoolingDown());
        QElapsedTimer timer;
        timer.start();
        if (disconnect)
            bench.worker->disconnect_serial_port();
        else
            bench.worker->stop_test(0);
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(!bench.worker->isCoolingDown());
        QVERIFY(!bench.worker->isRunning());
        if (disconnect)
            return;
        const auto hotSpells = [&] {
            int hot = 0;
            for (const QList<QVariant>& line : log)
                hot += line.first().toString().endsWith(QStringLiteral(" 温度超过了60摄氏度：")) ? 1 : 0;
            return hot;
        };
        QCOMPARE(hotSpells(), 1);
        bench.worker->start_test(endless(5));
        QTRY_VERIFY(bench.worker->isCoolingDown());
        QCOMPARE(hotSpells(), 2);
        QVERIFY(bench.allAt(40));
        QTRY_VERIFY(!bench.worker->isCoolingDown());
        bench.worker->stop_test(0);
    }

    // The worker goes while its watcher waits for the motors: it ends the
    // watcher and waits for it, without the cool-down's ten seconds.
    void destroyedWhileWatching()
    {
        Bench bench;
        QVERIFY(bench.connectHand());
        QVERIFY(bench.allAt(70));
        bench.worker->start_test(endless(5));
        QTRY_VERIFY(bench.worker->isCoolingDown());
        bench.sampling.stop();
        QElapsedTimer timer;
        timer.start();
        bench.worker.reset();
        QVERIFY(timer.elapsed() < 2000);
    }
};

QTEST_GUILESS_MAIN(tst_AgingWatcher)
#include "tst_agingwatcher.moc"
