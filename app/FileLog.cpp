#include "FileLog.h"

#include "AppPaths.h"
#include "AppendUtf8.h"
#include "CsvPartFile.h"
#include "SaveFile.h"
#include "WriterQueue.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>

#include <algorithm>

namespace corvane::hmi {

namespace {

constexpr unsigned long kFailurePauseMs = 100;
// Once woken by a first row, the writer lets more gather for this long (or
// up to this many) before it writes: one write then carries many rows, and
// a producer queues the others without waking anyone.
constexpr int kGatherMs = 1;
constexpr qsizetype kGatherRows = 4096;
// A batch takes at most this many rows, so that the writer's buffers stay
// small enough to be reused from the cache; the rest wait, in order, for
// the next one.
constexpr qsizetype kBatchRows = 8192;

bool needsQuotes(const QString& cell)
{
    for (const QChar c : cell) {
        const char16_t u = c.unicode();
        if (u == u',' || u == u'"' || u == u'\n' || u == u'\r' || u == u'\t')
            return true;
    }
    return false;
}

// escapeCell() as UTF-8, appended to `out`.
void appendCell(QByteArray& out, const QString& cell)
{
    if (!needsQuotes(cell)) {
        appendUtf8(out, cell);
        return;
    }
    out += '"';
    out += cell.toUtf8().replace('"', "\"\"");
    out += '"';
}

// ",cell" for each cell, as appendCell() makes it, appended to `out`. A
// cell of plain ASCII that needs no quotes, as nearly every cell is, is
// copied in the one pass that looks at it, into room made once for the row.
void appendCells(QByteArray& out, const QStringList& cells)
{
    qsizetype room = cells.size();
    for (const QString& cell : cells)
        room += cell.size();
    const qsizetype at = out.size();
    if (out.capacity() < at + room)
        out.reserve(std::max(2 * out.capacity(), at + room));
    out.resize(at + room);
    char* to = out.data() + at;
    for (qsizetype c = 0; c < cells.size(); ++c) {
        const QString& cell = cells.at(c);
        const qsizetype n = cell.size();
        const auto* const in = reinterpret_cast<const char16_t*>(cell.constData());
        *to++ = ',';
        qsizetype i = 0;
        for (; i < n; ++i) {
            const char16_t u = in[i];
            if (u >= 0x80 || u == u',' || u == u'"' || u == u'\n' || u == u'\r' || u == u'\t')
                break;
            to[i] = char(u);
        }
        if (i < n) {
            // This cell and the rest the careful way.
            out.resize(to - out.constData());
            appendCell(out, cell);
            for (++c; c < cells.size(); ++c) {
                out += ',';
                appendCell(out, cells.at(c));
            }
            return;
        }
        to += n;
    }
    out.resize(to - out.constData());
}

QString defaultFolder()
{
    return exportDir() + QStringLiteral("/aging test storage data");
}

} // namespace

FileLog::FileLog(QObject* parent)
    : QThread(parent)
{
}

FileLog::~FileLog()
{
    stop();
    wait();
    (void)writerEnded_.load(std::memory_order_acquire);
    quit();
}

void FileLog::setFileName(const QString& baseName) { fileName_ = baseName; }

void FileLog::setDirectory(const QString& folder) { folder_ = folder; }

void FileLog::setHeader(const QStringList& columns)
{
    // The writer reads the header under the lock; setting it under the lock too
    // keeps a late call safe.
    QMutexLocker lock(&mutex_);
    header_ = columns;
}

void FileLog::reset(bool running)
{
    QMutexLocker lock(&mutex_);
    running_ = running;
    enqueuedBase_ = queues_.queued();
    dequeued_ = written_ = failed_ = 0;
    queues_.resetDropped();
    if (running)
        queues_.accept();
}

void FileLog::enqueueRow(const FileLogRow& row)
{
    queueCells(row.cells);
}

void FileLog::queueCells(const QStringList& cells)
{
    const qsizetype waiting = queues_.push([&cells](QByteArray& bytes, qint64) { appendCells(bytes, cells); });
    if (waiting >= 0 && wake_.takeAfterRow(waiting, kGatherRows)) {
        QMutexLocker lock(&mutex_);
        wakeUp_.wakeOne();
    }
}

void FileLog::enqueueRow(const QStringList& cells)
{
    queueCells(cells);
}

void FileLog::enqueueRow(const QStringList& cells, bool isResult)
{
    Q_UNUSED(isResult);
    queueCells(cells);
}

void FileLog::enqueueRow(const QStringList& cells, qint64 timestampMs)
{
    Q_UNUSED(timestampMs);
    queueCells(cells);
}

int FileLog::pendingCount()
{
    QMutexLocker lock(&mutex_);
    return int(queues_.waiting());
}

qint64 FileLog::enqueuedCount()
{
    QMutexLocker lock(&mutex_);
    return queues_.queued() - enqueuedBase_;
}

qint64 FileLog::dequeuedCount()
{
    QMutexLocker lock(&mutex_);
    return dequeued_;
}

qint64 FileLog::writtenCount()
{
    QMutexLocker lock(&mutex_);
    return written_;
}

qint64 FileLog::failedCount()
{
    QMutexLocker lock(&mutex_);
    return failed_;
}

qint64 FileLog::droppedCount() { return queues_.dropped(); }

void FileLog::stop()
{
    // The header stays: a file the writer has not opened yet still gets it.
    QMutexLocker lock(&mutex_);
    running_ = false;
    wakeUp_.wakeAll();
}

bool FileLog::isFileOfRun(const QString& path, const QString& runFile)
{
    const QString suffix = QStringLiteral(".csv");
    if (runFile.isEmpty() || !runFile.endsWith(suffix))
        return false;
    if (path == runFile)
        return true;
    const QString partPrefix = runFile.chopped(suffix.size()) + QLatin1Char('-');
    if (!path.startsWith(partPrefix) || !path.endsWith(suffix))
        return false;
    const QStringView number = QStringView(path).mid(partPrefix.size(), path.size() - partPrefix.size() - suffix.size());
    return !number.isEmpty() && std::all_of(number.begin(), number.end(), [](QChar c) { return c.isDigit(); });
}

QString FileLog::filePathOf(const QString& folder, const QString& baseName)
{
    return (folder.isEmpty() ? defaultFolder() : folder) + QLatin1Char('/') + baseName + QStringLiteral(".csv");
}

QString FileLog::freeBaseName(const QString& folder, const QString& baseName)
{
    const QString dir = folder.isEmpty() ? defaultFolder() : folder;
    const QString path = freeFileName(dir + QLatin1Char('/') + baseName + QStringLiteral(".csv"), QStringLiteral(".csv"));
    return QFileInfo(path).fileName().chopped(4);
}

QString FileLog::escapeCell(const QString& cell)
{
    if (!needsQuotes(cell))
        return cell;
    QString out = cell;
    out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QString FileLog::csvLine(const QStringList& cells)
{
    QString line;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0)
            line += QLatin1Char(',');
        line += escapeCell(cells.at(i));
    }
    return line;
}

// The writer's failed rows in a row, and whether their spell is told: once
// when writing starts to fail, and again only after rows were written in
// between.
class FileLog::Failures {
public:
    explicit Failures(FileLog& log)
        : log_(log)
    {
    }
    void report(const QString& path, const QString& reason)
    {
        if (told_)
            return;
        told_ = true;
        qWarning().noquote() << "[FileLog]" << reason;
        emit log_.writeFailed(path, reason);
    }
    void rowsWritten()
    {
        inRow_ = 0;
        told_ = false;
    }
    // One more failed row; true once the writer gives up. An opening that
    // succeeds does not count as progress, so a file that opens but takes
    // nothing (a full disk) still ends the writer.
    bool rowFailed() { return ++inRow_ >= kMaxConsecutiveFailures; }

private:
    FileLog& log_;
    int inRow_ = 0;
    bool told_ = false;
};

void FileLog::run()
{
    struct Ended {
        std::atomic<bool>& flag;
        ~Ended() { flag.store(true, std::memory_order_release); }
    } ended {writerEnded_};
    queues_.accept();
    Failures failures(*this);
    const QString folder = folder_.isEmpty() ? defaultFolder() : folder_;
    if (!QDir(folder).exists() && !QDir().mkpath(folder)) {
        failures.report(filePathOf(folder, fileName_), QStringLiteral("cannot create the folder %1").arg(folder));
        RowBatch none;
        giveUp(none);
        return;
    }
    CsvPartFile file(folder + QLatin1Char('/') + fileName_, partSizeLimit_, [this] {
        QMutexLocker lock(&mutex_);
        return header_;
    });
    // The writer takes every queued row at once, so producers and writer
    // meet on the locks once per batch, not once per row.
    RowBatch batch;
    while (nextBatch(batch)) {
        if (writeBatch(file, batch, failures)) {
            giveUp(batch);
            return;
        }
    }
}

bool FileLog::nextBatch(RowBatch& batch)
{
    if (!batch.done())
        return true;
    batch.clear();
    QMutexLocker lock(&mutex_);
    for (;;) {
        // A producer that queues a row after the writer asked for a wake
        // sees the ask; one that queued it before is seen here.
        while (queues_.waiting() == 0 && running_) {
            wake_.want(WriterWake::OnFirstRow);
            if (queues_.waiting() == 0)
                waitReleasing(wakeUp_, mutex_);
        }
        wake_.want(WriterWake::None);
        // Stopped: rows are refused from here on, so that a producer that
        // keeps queuing cannot keep the writer from its end; the rows queued
        // before the refusal are still written, one queued just before it is
        // seen by the next look.
        if (!running_ && !queues_.refusing())
            queues_.refuse();
        if (queues_.waiting() > 0)
            break;
        if (queues_.refusing())
            return false;
    }
    // More rows are on their way while the log runs: let them gather for a
    // moment, so that they share the write. A stop, or a producer's queue
    // grown full, ends the wait.
    if (running_ && queues_.waitingSoFar() < kGatherRows) {
        wake_.want(WriterWake::OnFullQueue);
        const QDeadlineTimer gather(kGatherMs);
        while (running_ && wake_.wanted(WriterWake::OnFullQueue) && !gather.hasExpired())
            waitReleasing(wakeUp_, mutex_, gather);
        wake_.want(WriterWake::None);
    }
    dequeued_ += queues_.take(batch, kBatchRows);
    return true;
}

bool FileLog::writeBatch(CsvPartFile& file, RowBatch& batch, Failures& failures)
{
    // Rows written or failed in this pass, counted under one lock.
    qint64 written = 0;
    qint64 failed = 0;
    bool gaveUp = false;
    while (!batch.done()) {
        if (batch.isEmptyRow(batch.next)) {
            ++batch.next;
            continue;
        }
        bool ok = false;
        qint64 rows = 0;
        try {
            rows = file.write(batch, ok);
        } catch (...) {
            file.setError(QStringLiteral("cannot write %1: out of memory").arg(file.path()));
            ok = false;
        }
        written += rows;
        if (rows > 0)
            failures.rowsWritten();
        if (ok)
            continue;
        // The row at batch.next did not reach the file; it is not tried again.
        failures.report(file.path(), file.error());
        ++batch.next;
        ++failed;
        gaveUp = failures.rowFailed();
        break;
    }
    {
        QMutexLocker lock(&mutex_);
        written_ += written;
        failed_ += failed;
    }
    if (failed > 0 && !gaveUp) {
        // The file is opened again for the next try.
        file.close();
        pauseAfterFailure();
    }
    return gaveUp;
}

void FileLog::pauseAfterFailure()
{
    // The pause gives a passing fault time to clear, but a stop cuts it
    // short: rows that keep failing then fail one after the other until the
    // limit ends the writer, so stopping never waits on pauses.
    const QDeadlineTimer pause(kFailurePauseMs);
    QMutexLocker lock(&mutex_);
    while (running_ && !pause.hasExpired())
        waitReleasing(wakeUp_, mutex_, pause);
}

void FileLog::giveUp(RowBatch& batch)
{
    // Refused first: a row queued from here on is dropped, and every row
    // queued before is let go here, so none is lost uncounted and a log
    // started again begins with empty queues.
    queues_.refuse();
    QMutexLocker lock(&mutex_);
    const qint64 rest = batch.size() - batch.next;
    const qint64 queued = queues_.discard();
    dequeued_ += queued;
    failed_ += rest + queued;
    batch.clear();
}

} // namespace corvane::hmi
