#include "FileLog.h"

#include "AppPaths.h"
#include "AppendUtf8.h"
#include "LogTimeText.h"
#include "SaveFile.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <algorithm>
#include <array>
#include <mutex>
#include <thread>
#include <memory>
#include <vector>

namespace corvane::hmi {

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");
// Text files end their lines the platform's way.
#ifdef Q_OS_WIN
constexpr char kLineEnd[] = "\r\n";
#else
constexpr char kLineEnd[] = "\n";
#endif
// The size of the file is checked on every 50th line.
constexpr int kFlushEveryLines = 50;
constexpr unsigned long kFailurePauseMs = 100;
// Once woken by a first row, the writer lets more gather for this long (or
// up to this many) before it writes: one write then carries many rows, and
// a producer queues the others without waking anyone.
constexpr int kGatherMs = 1;
constexpr qsizetype kGatherRows = 4096;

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

QString defaultFolder()
{
    return exportDir() + QStringLiteral("/aging test storage data");
}

} // namespace

// A producer thread's queue. The producer appends under `mutex`; the
// writer swaps the whole queue out under it, into its own side, where rows
// numbered past what the writer looked for wait for its next batch.
struct FileLog::Producer {
    std::thread::id thread;
    std::mutex mutex;
    // Guarded by mutex: the cells of the rows, where each row ends in them
    // and its number.
    QByteArray bytes;
    std::vector<std::pair<qsizetype, qint64>> rows;

    // The writer's side, on cache lines of its own.
    alignas(64) QByteArray takenBytes;
    std::vector<std::pair<qsizetype, qint64>> takenRows;
    std::size_t nextTaken = 0;
    qsizetype rowStart(std::size_t row) const { return row == 0 ? 0 : takenRows[row - 1].first; }
};

namespace {

std::atomic<quint64> g_nextLogId {1};

// What a producer thread keeps: the buffer its rows are made in, and the
// queues of the few logs it writes to, found by the log's number, which no
// other log ever has (a log gone never matches). One thread-local object, so
// that a row looks up its thread's storage once.
struct ProducerOfThread {
    QByteArray cells;
    std::array<std::pair<quint64, void*>, 4> known {};
    unsigned nextReplaced = 0;
};
thread_local ProducerOfThread tl_producer;

} // namespace

FileLog::FileLog(QObject* parent)
    : QThread(parent)
    , id_(g_nextLogId.fetch_add(1))
{
}

FileLog::~FileLog()
{
    stop();
    wait();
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
    enqueuedBase_ = nextSeq_.load();
    dequeued_ = written_ = failed_ = 0;
    dropped_.store(0);
    if (running)
        writerEnded_.store(false);
}

void FileLog::enqueueRow(const FileLogRow& row)
{
    // The cells are made into their bytes here, outside the lock, in a
    // buffer each producer thread keeps; under the lock they are only copied
    // behind the rows already waiting. A row without cells stays empty.
    QByteArray& cells = tl_producer.cells;
    cells.resize(0);
    for (const QString& cell : row.cells) {
        cells.append(',');
        appendCell(cells, cell);
    }
    Producer* const producer = producerOfThisThread();
    qint64 seq = 0;
    {
        std::lock_guard<std::mutex> lock(producer->mutex);
        if (writerEnded_.load()) {
            dropped_.fetch_add(1);
            return;
        }
        // Copied, never shared: the writer takes these bytes to its thread.
        producer->bytes.append(cells.constData(), cells.size());
        seq = nextSeq_.fetch_add(1);
        producer->rows.emplace_back(producer->bytes.size(), seq);
    }
    if (seq + 1 >= wakeAt_.load()) {
        QMutexLocker lock(&mutex_);
        wakeUp_.wakeOne();
    }
}

FileLog::Producer* FileLog::producerOfThisThread()
{
    auto& known = tl_producer.known;
    for (const auto& k : known) {
        if (k.first == id_)
            return static_cast<Producer*>(k.second);
    }
    Producer* producer = nullptr;
    {
        QMutexLocker lock(&mutex_);
        const std::thread::id self = std::this_thread::get_id();
        for (const auto& p : producers_) {
            if (p->thread == self)
                producer = p.get();
        }
        if (!producer) {
            producers_.push_back(std::make_unique<Producer>());
            producer = producers_.back().get();
            producer->thread = self;
        }
    }
    known[tl_producer.nextReplaced++ % known.size()] = {id_, producer};
    return producer;
}

void FileLog::takeQueuedRows(QByteArray& bytes, QList<qsizetype>& ends)
{
    // Every row numbered below `until` is in a producer's queue once its lock
    // was taken: a row takes its number under that lock.
    const qint64 until = nextSeq_.load();
    for (const auto& p : producers_) {
        Producer& producer = *p;
        std::lock_guard<std::mutex> lock(producer.mutex);
        if (producer.rows.empty())
            continue;
        if (producer.nextTaken == producer.takenRows.size()) {
            // The producer gets the emptied buffers back, their room kept.
            producer.takenBytes.resize(0);
            producer.takenRows.clear();
            producer.nextTaken = 0;
            producer.takenBytes.swap(producer.bytes);
            producer.takenRows.swap(producer.rows);
        } else {
            const qsizetype offset = producer.takenBytes.size();
            producer.takenBytes.append(producer.bytes);
            for (const auto& [end, seq] : producer.rows)
                producer.takenRows.emplace_back(end + offset, seq);
            producer.bytes.resize(0);
            producer.rows.clear();
        }
    }
    // The rows in number order, a run of one producer's rows copied at once.
    Producer* current = nullptr;
    while (merged_ < until) {
        if (!current || current->nextTaken == current->takenRows.size()
            || current->takenRows[current->nextTaken].second != merged_) {
            current = nullptr;
            for (const auto& p : producers_) {
                if (p->nextTaken < p->takenRows.size() && p->takenRows[p->nextTaken].second == merged_)
                    current = p.get();
            }
            Q_ASSERT(current);
            if (!current)
                return;
        }
        const std::size_t first = current->nextTaken;
        std::size_t last = first;
        const qsizetype base = bytes.size() - current->rowStart(first);
        while (last < current->takenRows.size() && current->takenRows[last].second == merged_) {
            ends.append(current->takenRows[last].first + base);
            ++last;
            ++merged_;
        }
        const qsizetype from = current->rowStart(first);
        bytes.append(current->takenBytes.constData() + from, current->rowStart(last) - from);
        current->nextTaken = last;
    }
}

void FileLog::enqueueRow(const QStringList& cells)
{
    enqueueRow(FileLogRow{cells, 0, false});
}

void FileLog::enqueueRow(const QStringList& cells, bool isResult)
{
    enqueueRow(FileLogRow{cells, 0, isResult});
}

void FileLog::enqueueRow(const QStringList& cells, qint64 timestampMs)
{
    enqueueRow(FileLogRow{cells, timestampMs, false});
}

int FileLog::pendingCount()
{
    QMutexLocker lock(&mutex_);
    return int(backlogEnds_.size() + nextSeq_.load() - merged_);
}

qint64 FileLog::enqueuedCount()
{
    QMutexLocker lock(&mutex_);
    return nextSeq_.load() - enqueuedBase_;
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

qint64 FileLog::droppedCount() { return dropped_.load(); }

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

void FileLog::run()
{
    writerEnded_.store(false);

    // Told once when writing starts to fail, and again only after rows were
    // written in between.
    bool failing = false;
    const auto reportFailure = [&](const QString& path, const QString& reason) {
        if (failing)
            return;
        failing = true;
        qWarning().noquote() << "[FileLog]" << reason;
        emit writeFailed(path, reason);
    };

    const QString folder = folder_.isEmpty() ? defaultFolder() : folder_;
    if (!QDir(folder).exists() && !QDir().mkpath(folder)) {
        reportFailure(folder + QLatin1Char('/') + fileName_ + QStringLiteral(".csv"),
                      QStringLiteral("cannot create the folder %1").arg(folder));
        writerEnded_.store(true);
        return;
    }

    const QString basePath = folder + QLatin1Char('/') + fileName_;
    {
        QMutexLocker lock(&mutex_);
        basePath_ = basePath;
    }
    QString currentPath = basePath + QStringLiteral(".csv");
    const qint64 partLimit = partSizeLimit_;
    int part = 0;
    std::unique_ptr<QFile> file;
    // Where the next byte goes in the open file, kept here so that a write
    // needs no look at the file's size.
    qint64 position = 0;
    // Lines of the current file in this run, the header included; the size
    // check falls on every 50th.
    qint64 lineCounter = 1;
    // The header is due at the top of each file a run starts, and again only
    // in a file found empty: a file opened again after a failed write goes
    // on below its last whole row.
    bool headerPending = true;
    bool bomPending = false;
    // Failed rows since the last row written; an opening that succeeds does
    // not count as progress, so a file that opens but takes nothing (a full
    // disk) still ends the writer.
    int failures = 0;
    QString lastError;

    const auto closeFile = [&file] {
        if (file) {
            file->close();
            file.reset();
        }
    };

    const auto openCurrent = [&]() -> bool {
        closeFile();
        auto next = std::make_unique<QFile>(currentPath);
        // Unbuffered: each batch goes to the file in one write whose count
        // tells which rows are whole, so a full disk shows at the row it cut.
        if (!next->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
            lastError = QStringLiteral("cannot open %1: %2").arg(currentPath, next->errorString());
            return false;
        }
        file = std::move(next);
        position = file->size();
        // A continued file already starts with its mark; one in the middle
        // would show up as a stray character in the next line.
        bomPending = position == 0;
        if (position == 0) {
            lineCounter = 1;
            headerPending = true;
        }
        return true;
    };

    // The bytes of one write: the header when it is due and the rows of the
    // batch up to the size check that starts a new part, each row's end
    // remembered, so a write cut short tells which rows are whole.
    QByteArray chunk;
    std::vector<qsizetype> rowEnds;
    LogTimeText time;

    // A batch: the bytes of its rows' cells and where each row ends in them.
    QByteArray bytes;
    QList<qsizetype> ends;
    const auto rowStart = [&ends](qsizetype row) { return row == 0 ? qsizetype(0) : ends.at(row - 1); };
    const auto isEmptyRow = [&](qsizetype row) { return ends.at(row) == rowStart(row); };

    // Writes the rows of the batch from `next` on, up to its end or the size
    // check that moves on to the next part, in one write, and moves `next`
    // past those written. Returns how many were written; `ok` is false when
    // the row now at `next` failed.
    const auto writeRows = [&](qsizetype& next, bool& ok) -> qint64 {
        ok = false;
        if (!file && !openCurrent())
            return 0;
        chunk.resize(0);
        rowEnds.clear();
        if (bomPending)
            chunk += kUtf8Bom;
        qsizetype headerEnd = -1;
        qint64 lines = lineCounter;
        if (headerPending && lineCounter == 1) {
            QStringList header;
            {
                QMutexLocker lock(&mutex_);
                header = header_;
            }
            chunk += csvLine(header).toUtf8();
            chunk += kLineEnd;
            headerEnd = chunk.size();
            ++lines;
        }
        bool partFull = false;
        qsizetype end = next;
        while (end < ends.size()) {
            const qsizetype row = end++;
            if (isEmptyRow(row)) {
                rowEnds.push_back(-1);
                continue;
            }
            time.append(chunk, QDateTime::currentMSecsSinceEpoch());
            chunk.append(bytes.constData() + rowStart(row), ends.at(row) - rowStart(row));
            chunk += kLineEnd;
            rowEnds.push_back(chunk.size());
            if (++lines % kFlushEveryLines == 0 && position + chunk.size() >= partLimit) {
                partFull = true;
                break;
            }
        }

        qint64 taken = 0;
        const SaveResult result = writeAndFlush(*file, chunk, &taken);
        qint64 rows = 0;
        if (result || taken == chunk.size()) {
            for (const qsizetype rowEnd : rowEnds)
                rows += rowEnd >= 0 ? 1 : 0;
            next = end;
            position += chunk.size();
            bomPending = false;
            headerPending = headerPending && headerEnd < 0;
            lineCounter = lines;
            ok = true;
            if (partFull) {
                ++part;
                currentPath = basePath + QStringLiteral("-%1.csv").arg(part);
                lineCounter = 1;
                headerPending = true;
                // A part that does not open fails the next row, which tries again.
                openCurrent();
            }
            return rows;
        }

        // Whole rows stay; a cut one is taken back, so the next line does
        // not start in the middle of it. A header with no whole row below it
        // goes too: the next try writes it again.
        qint64 whole = 0;
        qsizetype passed = 0;
        for (const qsizetype rowEnd : rowEnds) {
            if (rowEnd >= 0 && taken < rowEnd)
                break;
            ++passed;
            if (rowEnd >= 0) {
                whole = rowEnd;
                ++rows;
            }
        }
        if (rows > 0) {
            next += passed;
            bomPending = false;
            if (headerEnd >= 0) {
                headerPending = false;
                ++lineCounter;
            }
            lineCounter += rows;
        }
        if (taken > whole)
            file->resize(position + whole);
        position += whole;
        lastError = result.error;
        return rows;
    };

    // The writer takes every queued row at once, so producers and writer
    // meet on the lock once per batch, not once per row.
    qsizetype next = 0;
    bool ended = false;
    while (!ended) {
        if (next == ends.size()) {
            // Emptied, their room kept for the next batch.
            bytes.resize(0);
            ends.resize(0);
            next = 0;
            QMutexLocker lock(&mutex_);
            if (!backlogEnds_.isEmpty()) {
                bytes.swap(backlogBytes_);
                ends.swap(backlogEnds_);
            } else {
                while (nextSeq_.load() == merged_ && running_) {
                    wakeAt_.store(merged_ + 1);
                    if (nextSeq_.load() == merged_)
                        waitReleasing(wakeUp_, mutex_);
                }
                if (nextSeq_.load() == merged_) {
                    wakeAt_.store(std::numeric_limits<qint64>::max());
                    break;
                }
                // More rows are on their way while the log runs: let them
                // gather for a moment, so that they share the write. A stop
                // ends the wait.
                if (running_ && nextSeq_.load() - merged_ < kGatherRows) {
                    wakeAt_.store(merged_ + kGatherRows);
                    const QDeadlineTimer gather(kGatherMs);
                    while (running_ && nextSeq_.load() - merged_ < kGatherRows && !gather.hasExpired())
                        waitReleasing(wakeUp_, mutex_, gather);
                }
                wakeAt_.store(std::numeric_limits<qint64>::max());
                takeQueuedRows(bytes, ends);
            }
            dequeued_ += ends.size();
        }

        // Rows written or failed in this pass, counted under one lock.
        qint64 written = 0;
        qint64 failed = 0;
        while (next < ends.size()) {
            if (isEmptyRow(next)) {
                ++next;
                continue;
            }
            bool ok = false;
            qint64 rows = 0;
            try {
                rows = writeRows(next, ok);
            } catch (...) {
                lastError = QStringLiteral("cannot write %1: out of memory").arg(currentPath);
                ok = false;
            }
            written += rows;
            if (rows > 0) {
                failures = 0;
                failing = false;
            }
            if (ok)
                continue;
            // The row at `next` did not reach the file; it is not tried again.
            reportFailure(currentPath, lastError);
            ++next;
            ++failures;
            ++failed;
            if (failures >= kMaxConsecutiveFailures)
                ended = true;
            break;
        }
        {
            QMutexLocker lock(&mutex_);
            written_ += written;
            failed_ += failed;
            // An ending writer leaves the rest of its batch in the queue,
            // in front of what came since.
            if (ended && next < ends.size()) {
                const qsizetype from = rowStart(next);
                dequeued_ -= ends.size() - next;
                QList<qsizetype> rest;
                rest.reserve(ends.size() - next);
                for (qsizetype i = next; i < ends.size(); ++i)
                    rest.append(ends.at(i) - from);
                backlogEnds_.swap(rest);
                backlogBytes_ = QByteArray(bytes.constData() + from, bytes.size() - from);
            }
        }
        if (failed > 0 && !ended) {
            // The file is opened again for the next try. The pause gives a
            // passing fault time to clear, but a stop cuts it short: rows
            // that keep failing then fail one after the other until the
            // limit ends the writer, so stopping never waits on pauses.
            closeFile();
            const QDeadlineTimer pause(kFailurePauseMs);
            QMutexLocker lock(&mutex_);
            while (running_ && !pause.hasExpired())
                waitReleasing(wakeUp_, mutex_, pause);
        }
    }
    closeFile();

    writerEnded_.store(true);
}

} // namespace corvane::hmi
