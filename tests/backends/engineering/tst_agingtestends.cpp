// How an aging run (and the action tester) ends other than by its count,
// through the engineering window and the simulated hand: a disconnect, a
// reconnect within a pause, a switch away from the main page, and the window
// destroyed in the middle of a run.
#include "AgingTestFixture.h"

#include "app/FileLog.h"
#include "support/CsvFile.h"

#include <QElapsedTimer>

using namespace agingtest;
using kbtest::CsvFile;
using kbtest::readCsv;

class TstAgingTestEnds : public QObject, AgingTestFixture {
    Q_OBJECT

private slots:
    void initTestCase() { registerTypes(); }
    void init() { openAgingWindow(); }
    void cleanup() { closeAgingWindow(); }

    void disconnectEndsTheRun();
    void reconnectWithinAPause_data();
    void reconnectWithinAPause();
    void pageSwitchEndsTheRun_data();
    void pageSwitchEndsTheRun();
    void windowDestroyedMidRun();
};

void TstAgingTestEnds::disconnectEndsTheRun()
{
    connectHand();
    start({"A", "B"}, {100, 100}, 0, {}, true, true);
    QTRY_VERIFY(callCount("SetAllAxisPos") >= 2);
    emit connection_->sliderConnectionChangedByUser(false);
    QTRY_VERIFY(!connection_->connected());
    QTRY_VERIFY(!page_->agingRunning());
    const QStringList lines = logLines();
    QCOMPARE(lines.at(lines.size() - 2),
             QStringLiteral("Device error or disconnected, test stopped. Error code: 0"));
    QVERIFY(lines.last().startsWith(QStringLiteral("Test ended, total cycles: ")));
    QCOMPARE(lines.filter(QStringLiteral("Test ended")).size(), 1);
    QTRY_VERIFY(!aging_->loopTaskAlive());
}

// Disconnect and connect again while the run (or the tester) sits in a
// pause: it ends with the disconnect, its pause woken, and the new hand gets
// none of its steps.
void TstAgingTestEnds::reconnectWithinAPause_data()
{
    QTest::addColumn<bool>("tester");
    QTest::newRow("aging run") << false;
    QTest::newRow("tester") << true;
}

void TstAgingTestEnds::reconnectWithinAPause()
{
    QFETCH(bool, tester);
    connectHand();
    if (tester)
        startTester(1500);
    else
        start({"A", "B"}, {1500, 1500}, 0, {}, true, true);
    QTRY_COMPARE(callCount("SetAllAxisPos"), 1);
    QElapsedTimer sinceDisconnect;
    sinceDisconnect.start();
    reconnect();
    const auto alive = [&] { return tester ? aging_->testerTaskAlive() : aging_->loopTaskAlive(); };
    QTRY_VERIFY2(!alive(), qPrintable(QStringLiteral("steps sent: %1").arg(callCount("SetAllAxisPos"))));
    QVERIFY2(sinceDisconnect.elapsed() < 1500, qPrintable(QString::number(sinceDisconnect.elapsed())));
    if (!tester) {
        QVERIFY(!page_->agingRunning());
        QCOMPARE(logLines().mid(1), (QStringList{"Device error or disconnected, test stopped. Error code: 0",
                                                 "Test ended, total cycles: 1"}));
    }
    // The new hand is polled; none of the old steps reach it.
    const int polls = callCount("GetAllAxisPos");
    QTRY_VERIFY(callCount("GetAllAxisPos") >= polls + 3);
    drainWorker(*window_);
    QCOMPARE(callCount("SetAllAxisPos"), 1);
    QCOMPARE(aging_->agingLog().count(QStringLiteral("Test ended")), tester ? 0 : 1);
}

// Leaving the main page ends the run; connecting on the other page within
// the old pause gives the new hand none of its steps.
void TstAgingTestEnds::pageSwitchEndsTheRun_data()
{
    QTest::addColumn<int>("page");
    QTest::newRow("calibration page") << 1;
    QTest::newRow("debug page") << 2;
}

void TstAgingTestEnds::pageSwitchEndsTheRun()
{
    QFETCH(int, page);
    connectHand();
    start({"A", "B"}, {1500, 1500}, 0, {}, true, true);
    startTester(1500);
    QTRY_COMPARE(callCount("SetAllAxisPos"), 2);
    window_->setCurrentPageIndex(page);
    emit window_->pageNavigated(page);
    QVERIFY(!connection_->connected());
    emit connection_->sliderConnectionChangedByUser(true);
    QTRY_VERIFY(connection_->connected());
    QTRY_VERIFY(aging_->isConnected());
    QTRY_VERIFY2(!aging_->loopTaskAlive() && !aging_->testerTaskAlive(),
                 qPrintable(QStringLiteral("steps sent: %1").arg(callCount("SetAllAxisPos"))));
    QVERIFY(!page_->agingRunning());
    QCOMPARE(logLines().mid(1), (QStringList{"Device error or disconnected, test stopped. Error code: 0",
                                             "Test ended, total cycles: 1"}));
    drainWorker(*window_);
    QCOMPARE(callCount("SetAllAxisPos"), 2);
}

void TstAgingTestEnds::windowDestroyedMidRun()
{
    connectHand();
    page_->setAgingLogRecordEnabled(true);
    start({"A", "B"}, {300, 300}, 0, {}, true, true);
    QTRY_VERIFY(callCount("SetAllAxisPos") >= 1);
    QTRY_VERIFY(aging_->fileLog()->enqueuedCount() >= 1);
    const QString path = aging_->csvBasePath() + QStringLiteral(".csv");
    // The page and its backends go while the task sits in a pause; the task
    // must have returned before they do (the sanitizer build sees it).
    window_.reset();
    QTest::qWait(700);
    const CsvFile written = readCsv(path);
    QVERIFY(!written.rows.isEmpty());
}

QTEST_MAIN(TstAgingTestEnds)
#include "tst_agingtestends.moc"
