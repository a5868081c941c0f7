// The CSV row logger: the bytes of its files (mark, header, time stamp,
// quoting), numbered parts, draining on stop, and what happens to rows once
// the writer has ended.
#include "app/AppPaths.h"
#include "app/FileLog.h"
#include "support/FileSizeLimit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using namespace corvane::hmi;

namespace {

const QByteArray kBom("\xEF\xBB\xBF");
const QRegularExpression kStamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}$"));

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Lines of a file without its leading mark; the last line end is dropped.
QStringList linesOf(const QByteArray& bytes)
{
    QByteArray body = bytes.startsWith(kBom) ? bytes.mid(kBom.size()) : bytes;
    if (body.endsWith('\n'))
        body.chop(1);
    return QString::fromUtf8(body).split(QLatin1Char('\n'));
}

// Splits "stamp,rest" and checks the stamp's form.
QString afterStamp(const QString& line)
{
    const qsizetype comma = line.indexOf(QLatin1Char(','));
    if (comma < 0 || !kStamp.match(line.left(comma)).hasMatch())
        return QStringLiteral("<no stamp in: %1>").arg(line);
    return line.mid(comma + 1);
}

// The writer's failure reports, taken on the writer's thread. A QSignalSpy
// would keep the writer's own strings, whose last owner then frees them on
// this thread after a join made inside Qt, which the thread sanitizer cannot
// see; this keeps copies of its own under a lock it does see.
class FailureReports {
public:
    explicit FailureReports(FileLog& log)
    {
        connection_ = QObject::connect(&log, &FileLog::writeFailed, &log,
                         [this](const QString& path, const QString&) {
                             std::lock_guard lock(mutex_);
                             if (count_++ == 0)
                                 firstPath_ = QString::fromUtf16(path.utf16(), path.size());
                         },
                         Qt::DirectConnection);
    }
    ~FailureReports() { QObject::disconnect(connection_); }
    FailureReports(const FailureReports&) = delete;
    FailureReports& operator=(const FailureReports&) = delete;
    int count() const
    {
        std::lock_guard lock(mutex_);
        return count_;
    }
    QString firstPath() const
    {
        std::lock_guard lock(mutex_);
        return firstPath_;
    }

private:
    QMetaObject::Connection connection_;
    mutable std::mutex mutex_;
    int count_ = 0;
    QString firstPath_;
};

bool finishes(FileLog& log)
{
    return log.wait(10000);
}

} // namespace

class tst_FileLog : public QObject {
    Q_OBJECT

private slots:
    void headerAndRows();
    void escaping_data();
    void escaping();
    void emptyRowWritesNothing();
    void defaultFolder();
    void secondRunContinuesWithoutSecondMark();
    void partsPastTheSizeLimit();
    void rowsOfSeveralThreadsKeepTheirOrder_data();
    void rowsOfSeveralThreadsKeepTheirOrder();
    void rowsOfThreadsThatEnd();
    void stopDrainsTheQueue();
    void stopBeforeFirstRowKeepsHeader();
    void rowsAfterTheWriterEndedAreDropped();
    void fiveFailedOpeningsEndTheWriter();
    void destructionWritesTheQueue();
    void fullDiskCountsOnlyWholeRows();
    void diskThatStaysFullEndsTheWriter_data();
    void diskThatStaysFullEndsTheWriter();
    void noSecondHeaderAfterAFullDiskSpell();
    void runAfterAGivenUpRunHoldsOnlyItsRows();
    void rowsQueuedWhileTheWriterEndsAreCounted();
    void folderThatCannotBeMadeIsReported();
    void freeBaseNameOnAClash();
    void failureNoticesOfAnotherRun_data();
    void failureNoticesOfAnotherRun();
};

void tst_FileLog::headerAndRows()
{
    QTemporaryDir dir;
    FileLog log;
    log.setDirectory(dir.path());
    log.setFileName(QStringLiteral("poll"));
    log.setHeader({QStringLiteral("timestamp"), QStringLiteral("a")});
    log.reset(true);
    log.start();
    log.enqueueRow(QStringList{QStringLiteral("1"), QStringLiteral("2")});
    log.enqueueRow(FileLogRow{{QStringLiteral("3"), QStringLiteral("4")}, 123, false});
    log.stop();
    QVERIFY(finishes(log));

    const QByteArray bytes = readAll(dir.filePath(QStringLiteral("poll.csv")));
    QVERIFY(bytes.startsWith(kBom + "timestamp,a\n"));
    QCOMPARE(bytes.count(kBom), 1);
    const QStringList lines = linesOf(bytes);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(afterStamp(lines.at(1)), QStringLiteral("1,2"));
    QCOMPARE(afterStamp(lines.at(2)), QStringLiteral("3,4"));
    QCOMPARE(log.enqueuedCount(), 2);
    QCOMPARE(log.dequeuedCount(), 2);
    QCOMPARE(log.writtenCount(), 2);
    QCOMPARE(log.failedCount(), 0);
    QCOMPARE(log.pendingCount(), 0);
}

void tst_FileLog::escaping_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain") << "abc 1.5" << "abc 1.5";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("comma") << "a,b" << "\"a,b\"";
    QTest::newRow("quote") << "say \"hi\"" << "\"say \"\"hi\"\"\"";
    QTest::newRow("line feed") << "a\nb" << "\"a\nb\"";
    QTest::newRow("carriage return") << "a\rb" << "\"a\rb\"";
    QTest::newRow("tab") << "a\tb" << "\"a\tb\"";
    QTest::newRow("semicolon") << "a;b" << "a;b";
    QTest::newRow("chinese") << "合格" << "合格";
}

void tst_FileLog::escaping()
{
    QFETCH(QString, cell);
    QFETCH(QString, written);
    QTemporaryDir dir;
    FileLog log;
    log.setDirectory(dir.path());
    log.setFileName(QStringLiteral("esc"));
    log.setHeader({QStringLiteral("t"), cell});
    log.start();
    log.enqueueRow(QStringList{cell, QStringLiteral("end")});
    log.stop();
    QVERIFY(finishes(log));
    const QString text = QString::fromUtf8(readAll(dir.filePath(QStringLiteral("esc.csv"))).mid(kBom.size()));
    const QString header = QStringLiteral("t,") + written + QLatin1Char('\n');
    QVERIFY2(text.startsWith(header), qPrintable(text));
    const QString row = text.mid(header.size());
    QCOMPARE(afterStamp(row), written + QStringLiteral(",end\n"));
}

void tst_FileLog::emptyRowWritesNothing()
{
    QTemporaryDir dir;
    FileLog log;
    log.setDirectory(dir.path());
    log.setFileName(QStringLiteral("empty"));
    log.setHeader({QStringLiteral("h")});
    log.start();
    log.enqueueRow(QStringList{});
    log.stop();
    QVERIFY(finishes(log));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("empty.csv"))));
    QCOMPARE(log.dequeuedCount(), 1);
    QCOMPARE(log.writtenCount(), 0);
    QCOMPARE(log.failedCount(), 0);
}

void tst_FileLog::defaultFolder()
{
    const QString folder = exportDir() + QStringLiteral("/aging test storage data");
    QDir(folder).removeRecursively();
    FileLog log;
    log.setFileName(QStringLiteral("default"));
    log.setHeader({QStringLiteral("h")});
    log.start();
    log.enqueueRow(QStringList{QStringLiteral("x")});
    log.stop();
    QVERIFY(finishes(log));
    QVERIFY(QFile::exists(folder + QStringLiteral("/default.csv")));
    QDir(folder).removeRecursively();
}

void tst_FileLog::secondRunContinuesWithoutSecondMark()
{
    QTemporaryDir dir;
    FileLog log;
    log.setDirectory(dir.path());
    log.setFileName(QStringLiteral("runs"));
    log.setHeader({QStringLiteral("h1"), QStringLiteral("h2")});
    log.reset(true);
    log.start();
    log.enqueueRow(QStringList{QStringLiteral("first")});
    log.stop();
    QVERIFY(finishes(log));

    log.setHeader({QStringLiteral("h1"), QStringLiteral("h2")});
    log.reset(true);
    log.start();
    log.enqueueRow(QStringList{QStringLiteral("second")});
    log.stop();
    QVERIFY(finishes(log));

    const QByteArray bytes = readAll(dir.filePath(QStringLiteral("runs.csv")));
    // One mark, at the very start: a continued file gets none in its middle.
    QVERIFY(bytes.startsWith(kBom));
    QCOMPARE(bytes.count(kBom), 1);
    const QStringList lines = linesOf(bytes);
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.at(0), QStringLiteral("h1,h2"));
    QCOMPARE(afterStamp(lines.at(1)), QStringLiteral("first"));
    QCOMPARE(lines.at(2), QStringLiteral("h1,h2"));
    QCOMPARE(afterStamp(lines.at(3)), QStringLiteral("second"));
    QCOMPARE(log.writtenCount(), 1); // counters start over with reset()
}

void tst_FileLog::partsPastTheSizeLimit()
{
    QTemporaryDir dir;
    FileLog log;
    log.setDirectory(dir.path());
    log.setFileName(QStringLiteral("big"));
    log.setHeader({QStringLiteral("t"), QStringLiteral("v")});
    log.setPartSizeLimit(2000);
    log.start();
    const QString cell(40, QLatin1Char('x'));
    constexpr int kRows = 130;
    for (int i = 0; i < kRows; ++i)
        log.enqueueRow(QStringList{QString::number(i), cell});
    log.stop();
    QVERIFY(finishes(log));

    // The check runs after the 48th data line and every 50 lines after it; the
    // row that triggers it stays in the old file.
    const QStringList first = linesOf(readAll(dir.filePath(QStringLiteral("big.csv"))));
    const QStringList second = linesOf(readAll(dir.filePath(QStringLiteral("big-1.csv"))));
    const QStringList third = linesOf(readAll(dir.filePath(QStringLiteral("big-2.csv"))));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("big-3.csv"))));
    QCOMPARE(first.size(), 1 + 48);
    QCOMPARE(second.size(), 1 + 48);
    QCOMPARE(third.size(), 1 + kRows - 48 - 48);
    int next = 0;
    for (const QStringList* part : {&first, &second, &third}) {
        QCOMPARE(part->first(), QStringLiteral("t,v"));
        for (qsizetype i = 1; i < part->size(); ++i)
            QCOMPARE(afterStamp(part->at(i)), QString::number(next++) + QLatin1Char(',') + cell);
    }
    QCOMPARE(next, kRows);
    for (const char* name : {"big-1.csv", "big-2.csv"})
        QVERIFY(readAll(dir.filePath(QLatin1String(name))).startsWith(kBom + "t,v\n"));
}

void tst_FileLog::rowsOfSeveralThreadsKeepTheirOrder_data()
{
    // Rows each thread queues before the writer starts, and then while it runs.
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::newRow("while the writer runs") << 0 << 3000;
    // More rows wait than one batch takes: the rest wait, in order, in front
    // of those queued after them.
    QTest::newRow("before it starts and while it runs") << 5000 << 5000;
}

// Producers on several threads, each row queued while holding a turn that
// orders it after every row queued before: the file holds every row once, in
// the order they were queued, across threads and batches.
void tst_FileLog::rowsOfSeveralThreadsKeepTheirOrder()
{
    QFETCH(int, before);
    QFETCH(int, after);
    QTemporaryDir dir;
    FileLog log;
    log.setDirectory(dir.path());
    log.setFileName(QStringLiteral("threads"));
    log.setHeader({QStringLiteral("timestamp"), QStringLiteral("n"), QStringLiteral("thread")});
    log.reset(true);
    constexpr int kThreads = 6;
    std::mutex turn;
    int next = 0;
    const auto queueRows = [&](int rowsEach) {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                for (int i = 0; i < rowsEach; ++i) {
                    std::lock_guard<std::mutex> lock(turn);
                    log.enqueueRow(QStringList{QString::number(next++), QString::number(t)});
                }
            });
        }
        for (auto& thread : threads)
            thread.join();
    };
    queueRows(before);
    log.start();
    queueRows(after);
    log.stop();
    QVERIFY(finishes(log));

    const QStringList lines = linesOf(readAll(dir.filePath(QStringLiteral("threads.csv"))));
    QCOMPARE(lines.size(), kThreads * (before + after) + 1);
    for (int k = 0; k < kThreads * (before + after); ++k) {
        const QString row = afterStamp(lines.at(k + 1));
        QCOMPARE(row.section(QLatin1Char(','), 0, 0), QString::number(k));
    }
    QCOMPARE(log.enqueuedCount(), kThreads * (before + after));
    QCOMPARE(log.writtenCount(), kThreads * (before + after));
    QCOMPARE(log.pendingCount(), 0);
}

// Threads that queue a few rows each and end, one after the other, as the
// tasks of a pool do: the queue of an ended thread is let go once its rows
// are written, never before, and the rows keep the order of the threads.
void tst_FileLog::rowsOfThreadsThatEnd()
{
    QTemporaryDir dir;
    FileLog log;
    log.setDirectory(dir.path());
    log.setFileName(QStringLiteral("ended"));
    log.setHeader({QStringLiteral("t"), QStringLiteral("n")});
    log.start();
    constexpr int kThreads = 300;
    constexpr int kRowsEach = 7;
    int next = 0;
    for (int t = 0; t < kThreads; ++t) {
        std::thread([&] {
            for (int i = 0; i < kRowsEach; ++i)
                log.enqueueRow(QStringList{QString::number(next++)});
        }).join();
    }
    log.stop();
    QVERIFY(finishes(log));
    const QStringList lines = linesOf(readAll(dir.filePath(QStringLiteral("ended.csv"))));
    QCOMPARE(lines.size(), 1 + kThreads * kRowsEach);
    for (int k = 0; k < kThreads * kRowsEach; ++k)
        QCOMPARE(afterStamp(lines.at(k + 1)), QString::number(k));
    QCOMPARE(log.enqueuedCount(), kThreads * kRowsEach);
    QCOMPARE(log.pendingCount(), 0);
}

void tst_FileLog::stopDrainsTheQueue()
{
    QTemporaryDir dir;
    FileLog log;
    log.setDirectory(dir.path());
    log.setFileName(QStringLiteral("drain"));
    log.setHeader({QStringLiteral("h")});
    // Queued before the thread runs, then stopped at once.
    for (int i = 0; i < 100; ++i)
        log.enqueueRow(QStringList{QString::number(i)});
    log.start();
    log.stop();
    QVERIFY(finishes(log));
    QCOMPARE(log.writtenCount(), 100);
    const QStringList lines = linesOf(readAll(dir.filePath(QStringLiteral("drain.csv"))));
    QCOMPARE(lines.size(), 101);
    QCOMPARE(afterStamp(lines.last()), QStringLiteral("99"));
}

void tst_FileLog::stopBeforeFirstRowKeepsHeader()
{
    QTemporaryDir dir;
    FileLog log;
    log.setDirectory(dir.path());
    log.setFileName(QStringLiteral("late"));
    log.setHeader({QStringLiteral("timestamp"), QStringLiteral("pos_1")});
    log.enqueueRow(QStringList{QStringLiteral("7")});
    log.stop();   // before the writer has even started
    log.start();
    QVERIFY(finishes(log));
    const QStringList lines = linesOf(readAll(dir.filePath(QStringLiteral("late.csv"))));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.first(), QStringLiteral("timestamp,pos_1"));
    QCOMPARE(afterStamp(lines.last()), QStringLiteral("7"));
}

void tst_FileLog::rowsAfterTheWriterEndedAreDropped()
{
    QTemporaryDir dir;
    FileLog log;
    log.setDirectory(dir.path());
    log.setFileName(QStringLiteral("ended"));
    log.setHeader({QStringLiteral("h")});
    log.start();
    log.enqueueRow(QStringList{QStringLiteral("kept")});
    log.stop();
    QVERIFY(finishes(log));
    for (int i = 0; i < 1000; ++i)
        log.enqueueRow(QStringList{QStringLiteral("late")});
    QCOMPARE(log.pendingCount(), 0);
    QCOMPARE(log.droppedCount(), 1000);
    QCOMPARE(log.enqueuedCount(), 1);

    // A reused logger accepts rows again.
    log.reset(true);
    log.enqueueRow(QStringList{QStringLiteral("again")});
    log.start();
    log.stop();
    QVERIFY(finishes(log));
    QCOMPARE(log.writtenCount(), 1);
    QCOMPARE(log.droppedCount(), 0);
}

void tst_FileLog::fiveFailedOpeningsEndTheWriter()
{
    QTemporaryDir dir;
    // A folder where the file should be: every opening fails.
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("blocked.csv")));
    FileLog log;
    log.setDirectory(dir.path());
    log.setFileName(QStringLiteral("blocked"));
    log.setHeader({QStringLiteral("h")});
    for (int i = 0; i < 8; ++i)
        log.enqueueRow(QStringList{QString::number(i)});
    log.start();
    QVERIFY(finishes(log));  // ends by itself, not stopped
    // Five rows failed in a row; the three behind them fail with the run.
    QCOMPARE(log.failedCount(), 8);
    QCOMPARE(log.writtenCount(), 0);
    QCOMPARE(log.dequeuedCount(), 8);
    QCOMPARE(log.pendingCount(), 0);
    log.enqueueRow(QStringList{QStringLiteral("late")});
    QCOMPARE(log.pendingCount(), 0);
    QCOMPARE(log.droppedCount(), 1);
}

void tst_FileLog::destructionWritesTheQueue()
{
    QTemporaryDir dir;
    {
        FileLog log;
        log.setDirectory(dir.path());
        log.setFileName(QStringLiteral("dtor"));
        log.setHeader({QStringLiteral("h")});
        log.start();
        for (int i = 0; i < 5000; ++i)
            log.enqueueRow(QStringList{QString::number(i), QStringLiteral("v")});
    }
    const QStringList lines = linesOf(readAll(dir.filePath(QStringLiteral("dtor.csv"))));
    QCOMPARE(lines.size(), 5001);
    QCOMPARE(afterStamp(lines.last()), QStringLiteral("4999,v"));
}

void tst_FileLog::fullDiskCountsOnlyWholeRows()
{
    QTemporaryDir dir;
    FileLog log;
    log.setDirectory(dir.path());
    log.setFileName(QStringLiteral("full"));
    log.setHeader({QStringLiteral("t"), QStringLiteral("v")});
    FailureReports failed(log);
    const QString cell(20, QLatin1Char('x'));
    // Mark and header 7 bytes, each row 47: three rows fit, the fourth is
    // cut after 10 of its bytes.
    constexpr qint64 kHeader = 3 + 4;
    constexpr qint64 kRow = 23 + 2 + 21 + 1;
    {
        kbtest::FileSizeLimit guard(kHeader + 3 * kRow + 10);
        QVERIFY(guard.isActive());
        for (int i = 0; i < 6; ++i)
            log.enqueueRow(QStringList{QString::number(i), cell});
        log.start();
        log.stop();
        QVERIFY(finishes(log));
    }
    const QString path = dir.filePath(QStringLiteral("full.csv"));
    const QByteArray bytes = readAll(path);
    // Only whole rows stay in the file, and only they count as written.
    QCOMPARE(bytes.size(), kHeader + 3 * kRow);
    const QStringList lines = linesOf(bytes);
    QCOMPARE(lines.size(), 1 + 3);
    QCOMPARE(afterStamp(lines.last()), QStringLiteral("2,") + cell);
    QCOMPARE(log.writtenCount(), 3);
    QCOMPARE(log.failedCount(), 3);
    // Told once, with the file it could not write.
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.firstPath(), path);

    // With room again the next run goes on below the last whole row.
    log.setHeader({QStringLiteral("t"), QStringLiteral("v")});
    log.reset(true);
    log.enqueueRow(QStringList{QStringLiteral("9"), cell});
    log.start();
    log.stop();
    QVERIFY(finishes(log));
    const QStringList again = linesOf(readAll(path));
    QCOMPARE(again.size(), 1 + 3 + 2);
    QCOMPARE(afterStamp(again.last()), QStringLiteral("9,") + cell);
    QCOMPARE(failed.count(), 1);
}

void tst_FileLog::diskThatStaysFullEndsTheWriter_data()
{
    QTest::addColumn<bool>("stopped");
    QTest::newRow("left running") << false;
    QTest::newRow("stopped at the first failure") << true;
}

void tst_FileLog::diskThatStaysFullEndsTheWriter()
{
    // The file opens every time, but takes nothing: the writer must give up
    // after a few rows, not open it again for every row of the queue and
    // pause between them, and a stop (the window switching the log off, on
    // the UI thread) must not wait for pauses.
    QFETCH(bool, stopped);
    QTemporaryDir dir;
    FileLog log;
    log.setDirectory(dir.path());
    log.setFileName(QStringLiteral("stays_full"));
    log.setHeader({QStringLiteral("t"), QStringLiteral("v")});
    FailureReports failed(log);
    constexpr int kRows = 200;
    QElapsedTimer clock;
    {
        kbtest::FileSizeLimit guard(0);
        QVERIFY(guard.isActive());
        for (int i = 0; i < kRows; ++i)
            log.enqueueRow(QStringList{QString::number(i), QStringLiteral("x")});
        log.start();
        if (stopped) {
            QTRY_VERIFY(log.failedCount() >= 1);
            log.stop();
        }
        clock.start();
        QVERIFY2(log.wait(5000), qPrintable(QStringLiteral("still writing, %1 rows failed").arg(log.failedCount())));
    }
    if (stopped)
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    // Every row of the run is counted failed, none left waiting.
    QCOMPARE(log.writtenCount(), 0);
    QCOMPARE(log.failedCount(), kRows);
    QCOMPARE(log.dequeuedCount(), kRows);
    QCOMPARE(log.pendingCount(), 0);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(QFileInfo(dir.filePath(QStringLiteral("stays_full.csv"))).size(), 0);
    log.enqueueRow(QStringList{QStringLiteral("late")});
    QCOMPARE(log.droppedCount(), 1);
}

void tst_FileLog::noSecondHeaderAfterAFullDiskSpell()
{
    // A short spell without room in the middle of a run: the rows after it
    // go on below the last whole row, with no header in between.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("spell.csv"));
    FileLog log;
    log.setDirectory(dir.path());
    log.setFileName(QStringLiteral("spell"));
    log.setHeader({QStringLiteral("t"), QStringLiteral("v")});
    FailureReports failed(log);
    log.start();
    log.enqueueRow(QStringList{QStringLiteral("before"), QStringLiteral("1")});
    log.enqueueRow(QStringList{QStringLiteral("before"), QStringLiteral("2")});
    QTRY_COMPARE(log.writtenCount(), 2);
    {
        kbtest::FileSizeLimit guard(QFileInfo(path).size());
        QVERIFY(guard.isActive());
        log.enqueueRow(QStringList{QStringLiteral("lost"), QStringLiteral("3")});
        QTRY_COMPARE(log.failedCount(), 1);
    }
    log.enqueueRow(QStringList{QStringLiteral("after"), QStringLiteral("4")});
    QTRY_COMPARE(log.writtenCount(), 3);
    log.stop();
    QVERIFY(finishes(log));

    const QByteArray bytes = readAll(path);
    QCOMPARE(bytes.count(kBom), 1);
    const QStringList lines = linesOf(bytes);
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.at(0), QStringLiteral("t,v"));
    QCOMPARE(afterStamp(lines.at(1)), QStringLiteral("before,1"));
    QCOMPARE(afterStamp(lines.at(2)), QStringLiteral("before,2"));
    QCOMPARE(afterStamp(lines.at(3)), QStringLiteral("after,4"));
    QCOMPARE(failed.count(), 1);
}

void tst_FileLog::runAfterAGivenUpRunHoldsOnlyItsRows()
{
    // The first run's writer gives up on a full disk with most of its rows
    // unwritten; the log started again for the next run writes only that
    // run's rows, into that run's file.
    QTemporaryDir dir;
    FileLog log;
    log.setDirectory(dir.path());
    log.setFileName(QStringLiteral("first"));
    log.setHeader({QStringLiteral("t"), QStringLiteral("v")});
    log.reset(true);
    {
        kbtest::FileSizeLimit guard(0);
        QVERIFY(guard.isActive());
        for (int i = 0; i < 50; ++i)
            log.enqueueRow(QStringList{QStringLiteral("first"), QString::number(i)});
        log.start();
        QVERIFY(finishes(log));
    }
    const qint64 failedFirst = log.failedCount();

    log.setFileName(QStringLiteral("second"));
    log.setHeader({QStringLiteral("t"), QStringLiteral("v")});
    log.reset(true);
    QCOMPARE(log.pendingCount(), 0);
    log.start();
    log.enqueueRow(QStringList{QStringLiteral("second"), QStringLiteral("0")});
    log.enqueueRow(QStringList{QStringLiteral("second"), QStringLiteral("1")});
    log.stop();
    QVERIFY(finishes(log));
    const QStringList lines = linesOf(readAll(dir.filePath(QStringLiteral("second.csv"))));
    QCOMPARE(lines.size(), 1 + 2);
    QCOMPARE(afterStamp(lines.at(1)), QStringLiteral("second,0"));
    QCOMPARE(afterStamp(lines.at(2)), QStringLiteral("second,1"));
    QCOMPARE(log.writtenCount(), 2);
    QCOMPARE(log.failedCount(), 0);
    // The rows the first run could not write were counted as its failures.
    QCOMPARE(failedFirst, 50);
}

void tst_FileLog::rowsQueuedWhileTheWriterEndsAreCounted()
{
    // A producer queues rows one after another while the log is stopped and
    // its writer ends: each row is written, or refused and counted dropped
    // once the writer has ended; none is left where nobody will take it.
    // The producer lets others run between its rows, so that the writer,
    // which writes every row queued before it finds the queues empty, gets
    // there.
    QTemporaryDir dir;
    for (int round = 0; round < 200; ++round) {
        FileLog log;
        log.setDirectory(dir.path());
        log.setFileName(QStringLiteral("ending%1").arg(round));
        log.setHeader({QStringLiteral("t"), QStringLiteral("v")});
        log.start();
        std::atomic<bool> going {true};
        std::atomic<qint64> queued {0};
        std::thread producer([&] {
            const QStringList row {QStringLiteral("row")};
            while (going.load()) {
                log.enqueueRow(row);
                queued.fetch_add(1);
                std::this_thread::yield();
            }
        });
        while (queued.load() < 20) {
        }
        log.stop();
        const bool ended = log.wait(10000);
        // A few more once the writer has ended.
        const qint64 atEnd = queued.load();
        while (queued.load() < atEnd + 5) {
        }
        going.store(false);
        producer.join();
        QVERIFY(ended);
        QCOMPARE(log.pendingCount(), 0);
        QCOMPARE(log.writtenCount() + log.droppedCount(), queued.load());
        // Rows queued once the writer had ended (one of the five counted
        // after it may have been on its way before).
        QVERIFY(log.droppedCount() >= 4);
    }
}

void tst_FileLog::folderThatCannotBeMadeIsReported()
{
    // A file where a folder of the path should be: the folder cannot be
    // made (as on a read-only Documents folder), whoever runs the test.
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("blocked")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString folder = dir.filePath(QStringLiteral("blocked/aging_test"));
    FileLog log;
    log.setDirectory(folder);
    log.setFileName(QStringLiteral("run"));
    log.setHeader({QStringLiteral("h")});
    FailureReports failed(log);
    log.enqueueRow(QStringList{QStringLiteral("1")});
    log.start();
    QVERIFY(finishes(log));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.firstPath(), folder + QStringLiteral("/run.csv"));
    QCOMPARE(log.writtenCount(), 0);
    QCOMPARE(log.failedCount(), 1);
    QCOMPARE(log.pendingCount(), 0);
}

void tst_FileLog::freeBaseNameOnAClash()
{
    QTemporaryDir dir;
    // Named to the second with a dotted firmware text: the number goes in
    // front of ".csv", and only when the name is taken.
    const QString base = QStringLiteral("k10_aging_dev1_SN_f3.2.1_20261218-101010");
    QCOMPARE(FileLog::freeBaseName(dir.path(), base), base);
    QFile first(dir.filePath(base + QStringLiteral(".csv")));
    QVERIFY(first.open(QIODevice::WriteOnly));
    first.close();
    QCOMPARE(FileLog::freeBaseName(dir.path(), base), base + QStringLiteral("_2"));
}

QTEST_GUILESS_MAIN(tst_FileLog)
void tst_FileLog::failureNoticesOfAnotherRun_data()
{
    // A run's file, its numbered parts, and the names of other runs whose
    // writer's late notice must not be taken for this run's (a clash gives
    // the next run "<base>_2").
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("runFile");
    QTest::addColumn<bool>("ofRun");
    const QString run = QStringLiteral("/logs/aging_20261219_100000.csv");
    QTest::newRow("its file") << run << run << true;
    QTest::newRow("second part") << QStringLiteral("/logs/aging_20261219_100000-2.csv") << run << true;
    QTest::newRow("twelfth part") << QStringLiteral("/logs/aging_20261219_100000-12.csv") << run << true;
    QTest::newRow("run after a clash") << QStringLiteral("/logs/aging_20261219_100000_2.csv") << run << false;
    QTest::newRow("earlier run, this one after a clash")
        << run << QStringLiteral("/logs/aging_20261219_100000_2.csv") << false;
    QTest::newRow("not a part number") << QStringLiteral("/logs/aging_20261219_100000-old.csv") << run << false;
    QTest::newRow("no number") << QStringLiteral("/logs/aging_20261219_100000-.csv") << run << false;
    QTest::newRow("another folder") << QStringLiteral("/other/aging_20261219_100000.csv") << run << false;
    QTest::newRow("no run") << run << QString() << false;
}

void tst_FileLog::failureNoticesOfAnotherRun()
{
    QFETCH(QString, path);
    QFETCH(QString, runFile);
    QFETCH(bool, ofRun);
    QCOMPARE(FileLog::isFileOfRun(path, runFile), ofRun);
}

#include "tst_filelog.moc"
