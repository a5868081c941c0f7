#pragma once

#include "WriterQueue.h"

#include <QString>
#include <QStringList>
#include <QThread>
#include <QMutex>
#include <QWaitCondition>

#include <atomic>
#include <memory>
#include <vector>

namespace corvane::hmi {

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
// five failed rows in a row with none written between it ends. The writer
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

    // Sets the running flag and zeroes the counters; queue and header stay.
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
    struct Producer;
    // The queue of the calling thread, made on its first row.
    Producer* producerOfThisThread();
    void queueCells(const QStringList& cells);
    // Rows queued by every producer since the log was made. Holds mutex_.
    qint64 queuedTotal();
    // Moves every row that may go next (the rows all producers had queued
    // when it looked, in the order they were queued) into `bytes` and
    // `ends`. Holds mutex_.
    void takeQueuedRows(QByteArray& bytes, QList<qsizetype>& ends);

    QString fileName_;
    QString folder_;
    // Each producer thread queues its rows in a queue of its own, already
    // made into the bytes of their cells (",cell" each), so that producers
    // on several threads never wait for each other, nor write to memory
    // another producer writes to. Every row is stamped with the monotonic
    // clock as it is queued, and a producer returns only once the clock has
    // passed its row's stamp: a row queued after another, on any thread, has
    // the later stamp, and the writer writes the rows in the order of their
    // stamps. The lock of a producer's queue is only ever shared with the
    // writer, which empties it once per batch.
    //
    // What every row reads sits on a cache line of its own, which the writer
    // writes to only once a batch: writes to a line that producers read
    // would take it from under each of them on every row.
    alignas(64) const quint64 id_;
    // What wakes the writer (WakeNone, WakeOnFirstRow, WakeOnFullQueue): a
    // first row while it waits for one, a producer's queue grown full while
    // it gathers rows, nothing while it writes.
    std::atomic<int> wakeWanted_ {0};
    std::atomic<bool> writerEnded_ {false};
    std::atomic<qint64> dropped_ {0};

    alignas(64) QMutex mutex_;
    QWaitCondition wakeUp_;   // a row the writer wants was queued, or stop()
    // Guarded by mutex_.
    std::vector<std::unique_ptr<Producer>> producers_;
    std::vector<qint64> mergeHeads_;   // the writer's, for takeQueuedRows()
    qint64 merged_ = 0;         // rows taken by the writer since the log was made
    qint64 enqueuedBase_ = 0;   // queuedTotal() at the last reset()
    // Rows an ending writer did not write, taken first by the next run.
    QByteArray backlogBytes_;
    QList<qsizetype> backlogEnds_;
    bool running_ = true;
    QString basePath_;
    qint64 dequeued_ = 0;
    qint64 written_ = 0;
    qint64 failed_ = 0;
    QStringList header_;

    qint64 partSizeLimit_ = kDefaultPartSize;
};

} // namespace corvane::hmi
