// The CSV log of a test's runs: one failure report a run, told only when
// rows were meant for the file; a late notice of an earlier run is not the
// new run's; a writer still writing the last run's rows finishes on its own.
#include "app/FileLog.h"
#include "app/RunLog.h"
#include "support/BlockedFolder.h"

#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>

using namespace corvane::hmi;

namespace {

// A run log whose reports are kept, beside a folder that cannot be made.
struct ReportedLog {
    QTemporaryDir dir;
    const QString blockedFolder = dir.filePath(QStringLiteral("blocked"));
    kbtest::BlockedFolder blocked {blockedFolder};
    QObject context;
    QStringList reports;
    RunLog log {&context, [this](const QString& path, const QString&) { reports << path; }};
};

int rowsIn(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return int(f.readAll().count('\n')) - 1; // the header
}

} // namespace

class tst_RunLog : public QObject {
    Q_OBJECT

private slots:
    void failureToldOnceWhenRowsWereMeant_data();
    void failureToldOnceWhenRowsWereMeant();
    void lateNoticeOfTheLastRunIsNotTheNewRuns();
    void lastRunsWriterFinishesOnItsOwn();
};

void tst_RunLog::failureToldOnceWhenRowsWereMeant_data()
{
    QTest::addColumn<bool>("recording");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("recordingLater");
    QTest::addColumn<int>("told");
    QTest::newRow("recording, rows") << true << 20 << false << 1;
    QTest::newRow("recording, no row") << true << 0 << false << 1;
    QTest::newRow("not recording, no row") << false << 0 << false << 0;
    QTest::newRow("not recording, switched on") << false << 0 << true << 1;
}

void tst_RunLog::failureToldOnceWhenRowsWereMeant()
{
    QFETCH(bool, recording);
    QFETCH(int, rows);
    QFETCH(bool, recordingLater);
    QFETCH(int, told);
    ReportedLog f;
    QVERIFY(f.blocked.isActive());
    RunLog& log = f.log;
    log.setRecording(recording);
    const QString file = log.begin(f.blockedFolder, QStringLiteral("run"), {QStringLiteral("t"), QStringLiteral("v")});
    for (int i = 0; i < rows; ++i)
        log.writer()->enqueueRow(QStringList{QString::number(i)});
    QVERIFY(log.writer()->wait(10000));
    QCoreApplication::processEvents();
    if (recordingLater)
        log.setRecording(true);
    QCOMPARE(f.reports.size(), told);
    QCOMPARE(log.failed(), told > 0);
    if (told > 0)
        QCOMPARE(f.reports.first(), file);
}

void tst_RunLog::lateNoticeOfTheLastRunIsNotTheNewRuns()
{
    // The first run's failure is still on its way when the next run begins
    // in a folder that works: it is nobody's to tell.
    ReportedLog f;
    QVERIFY(f.blocked.isActive());
    RunLog& log = f.log;
    log.begin(f.blockedFolder, QStringLiteral("run"), {QStringLiteral("t")});
    QVERIFY(log.writer()->wait(10000));
    log.end();
    const QString second = log.begin(f.dir.path(), QStringLiteral("run"), {QStringLiteral("t")});
    log.writer()->enqueueRow(QStringList{QStringLiteral("1")});
    QCoreApplication::processEvents();
    log.end();
    QVERIFY(log.writer()->wait(10000));
    QCoreApplication::processEvents();
    QVERIFY2(f.reports.isEmpty(), qPrintable(f.reports.join(QLatin1Char(' '))));
    QVERIFY(!log.failed());
    QCOMPARE(rowsIn(second), 1);
}

void tst_RunLog::lastRunsWriterFinishesOnItsOwn()
{
    // The next run begins while the last run's writer still has rows to
    // write: each run's file gets all of its own rows, and only those.
    QTemporaryDir dir;
    RunLog log;
    constexpr int kFirstRows = 50000;
    log.begin(dir.path(), QStringLiteral("first"), {QStringLiteral("t"), QStringLiteral("v")});
    FileLog* const first = log.writer();
    for (int i = 0; i < kFirstRows; ++i)
        log.writer()->enqueueRow(QStringList{QStringLiteral("first"), QString::number(i)});
    log.end();
    log.begin(dir.path(), QStringLiteral("second"), {QStringLiteral("t"), QStringLiteral("v")});
    const bool stillWriting = log.writer() != first;
    for (int i = 0; i < 3; ++i)
        log.writer()->enqueueRow(QStringList{QStringLiteral("second"), QString::number(i)});
    log.end();
    QVERIFY(log.writer()->wait(10000));
    QVERIFY(first->wait(10000));
    QCOMPARE(rowsIn(dir.filePath(QStringLiteral("second.csv"))), 3);
    QCOMPARE(rowsIn(dir.filePath(QStringLiteral("first.csv"))), kFirstRows);
    if (!stillWriting)
        qInfo("[tst_RunLog] the first run's writer had ended before the second began");
}

QTEST_GUILESS_MAIN(tst_RunLog)
#include "tst_runlog.moc"
