#pragma once

#include "RowQueues.h"

#include <QString>
#include <QStringList>
#include <QThread>
#include <QMutex>
#include <QWaitCondition>

#include <atomic>

namespace corvane::hmi {

class CsvPartFile;

// One queued CSV row: the cell texts in column order, without the time stamp,
// which the writer puts in front when it writes the line.
struct FileLogRow {
    QStringList cells;
    qint64 timestampMs = 0;   // producer's time; not written
    bool isResult = false;    // marks a result row for writers that treat it apart
};
using LogRow = FileLogRow;

// A copy of `row` that shares no text with it. Rows cross to a writer thread;
// with shared strings the last reference, and so the free, can fall to either
// thread, and Qt's reference counting happens inside its own library, where the
// thread sanitizer cannot see it order the two. A row of its own is freed by
// the thread that holds it.
inline FileLogRow detachedRow(const FileLogRow& row)
{
    FileLogRow copy;
    copy.cells.reserve(row.cells.size());
    for (const QString& cell : row.cells)
        copy.cells.append(QString(cell.constData(), cell.size()));
    copy.timestampMs = row.timestampMs;
    copy.isResult = row.isResult;
    return copy;
}

// Writes rows of text cells to one CSV file on a thread of its own, so the
// producers never wait for the disk. Set the name, folder and header, start
// the thread, then only queue rows; stop() (or destruction) lets the writer
// drain the queue and end. Past 30 MiB the writer goes on in "<name>-1.csv",
// "<name>-2.csv" ... A row counts as written once it is in the file; when
// rows cannot get there the writer says so through writeFailed(), and after
// five failed rows in a row with none written between it ends. The rows it
// could not write belong to its run: once it ends they are counted as
// failed and let go, and rows queued after it ended are refused and counted
// dropped, so that a log started again begins with empty queues. The writer
// lets the rows of about a millisecond gather and writes them in one go.
class FileLog : public QThread {
    Q_OBJECT

public:
    static constexpr qint64 kDefaultPartSize = 31457280; // 30 MiB
    static constexpr int kMaxConsecutiveFailures = 5;

    explicit FileLog(QObject* parent = nullptr);
    ~FileLog() override;

    // Called before the thread starts.
    void setFileName(const QString& baseName);
    // Empty: exportDir() + "/aging test storage data".
    void setDirectory(const QString& folder);
    void setHeader(const QStringList& columns);

    // Sets the running flag and zeroes the counters; the header stays. With
    // the writer ended, `running` true lets the log accept rows again.
    void reset(bool running);

    void enqueueRow(const FileLogRow& row);
    void enqueueRow(const QStringList& cells);
    void enqueueRow(const QStringList& cells, bool isResult);
    void enqueueRow(const QStringList& cells, qint64 timestampMs);

    int pendingCount();
    qint64 enqueuedCount();
    qint64 dequeuedCount();
    qint64 writtenCount();
    qint64 failedCount();
    // Rows refused because the writer had already ended.
    qint64 droppedCount();

    // The path of the CSV file `baseName` in `folder` (empty: the default
    // one) writes to first.
    static QString filePathOf(const QString& folder, const QString& baseName);

    // Clears the running flag and wakes the writer, which writes every row
    // still queued and then ends. Does not wait.
    void stop();

    // Size at which the writer moves on to the next numbered file; a smaller
    // value lets tests reach it quickly.
    void setPartSizeLimit(qint64 bytes) { partSizeLimit_ = bytes; }

    // A base name for a new run's log in `folder` (empty: the default one):
    // `baseName` itself unless its file exists already, else the first free
    // "<baseName>_2", "<baseName>_3" ... A log named to the second then never
    // continues the file of a run started within the same second.
    static QString freeBaseName(const QString& folder, const QString& baseName);

    // Whether `path`, as a writeFailed notice names it, is the run's own file
    // `runFile` ("<base>.csv") or one of its numbered parts ("<base>-2.csv"
    // ...). A notice from an earlier run's writer may arrive late, and must
    // not be taken for this run's.
    static bool isFileOfRun(const QString& path, const QString& runFile);

    // Quotes a cell holding , " CR LF or TAB, doubling its quotes.
    static QString escapeCell(const QString& cell);
    static QString csvLine(const QStringList& cells);

signals:
    // Rows cannot reach the file `path`: its folder cannot be made (the
    // writer then ends at once), the file does not open, or a write fell
    // short (a full disk). Sent from the writer thread when writing starts to fail, and
    // again only after rows were written in between.
    void writeFailed(const QString& path, const QString& reason);

protected:
    void run() override;

private:
    class Failures;
    void queueCells(const QStringList& cells);
    // The next rows to write into `batch`, once its rows are all handled:
    // waits for a first row and lets more gather. False once the log is
    // stopped and every row queued before it ended is handled; from then on
    // rows are refused. Takes mutex_.
    bool nextBatch(RowBatch& batch);
    // Writes the rows of `batch` until one fails; counts them. Returns
    // whether the writer gives up (too many failures in a row).
    bool writeBatch(CsvPartFile& file, RowBatch& batch, Failures& failures);
    // The writer gives up: the rest of `batch` and every row still queued
    // are failed rows of this run, let go; rows queued from now on are
    // refused.
    void giveUp(RowBatch& batch);
    // After a failed row: a pause that a stop cuts short.
    void pauseAfterFailure();

    QString fileName_;
    QString folder_;
    RowQueues queues_;
    WriterWake wake_;

    alignas(64) QMutex mutex_;
    QWaitCondition wakeUp_;   // a row the writer wants was queued, or stop()
    // Guarded by mutex_.
    qint64 enqueuedBase_ = 0;   // rows queued before the last reset()
    bool running_ = true;
    // Set by the writer as the last thing it does. Read once the writer's
    // thread was waited for: Qt's wait is invisible to the thread sanitizer,
    // the pair of this store and load puts the writer's work before the
    // queues' end for it too.
    std::atomic<bool> writerEnded_ {false};
    qint64 dequeued_ = 0;
    qint64 written_ = 0;
    qint64 failed_ = 0;
    QStringList header_;

    qint64 partSizeLimit_ = kDefaultPartSize;
};

} // namespace corvane::hmi
