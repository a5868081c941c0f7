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
#include <chrono>
#include <cstring>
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

// The monotonic clock, which never goes back, not even from one processor
// to another: a reading taken after another, on any thread, is not smaller.
qint64 orderStamp()
{
    return std::chrono::steady_clock::now().time_since_epoch().count();
}

enum WakeWanted : int { WakeNone, WakeOnFirstRow, WakeOnFullQueue };

} // namespace

// A producer thread's queue. The producer appends under `mutex`; the
// writer swaps the whole queue out under it, into its own side, where rows
// stamped after the writer looked wait for its next batch.
struct FileLog::Producer {
    std::thread::id thread;
    std::mutex mutex;
    // Guarded by mutex: the cells of the rows, where each row ends in them
    // and its stamp, and how many rows this thread has queued.
    QByteArray bytes;
    std::vector<std::pair<qsizetype, qint64>> rows;
    qint64 queued = 0;

    // The writer's side, on cache lines of its own: the rows taken and not
    // yet written, and the emptied buffers the producer gets next, their
    // room kept.
    alignas(64) QByteArray takenBytes;
    std::vector<std::pair<qsizetype, qint64>> takenRows;
    std::size_t nextTaken = 0;
    QByteArray spareBytes;
    std::vector<std::pair<qsizetype, qint64>> spareRows;
    qsizetype rowStart(std::size_t row) const { return row == 0 ? 0 : takenRows[row - 1].first; }
};

namespace {

std::atomic<quint64> g_nextLogId {1};

// What a producer thread keeps: the queues of the few logs it writes to, found by the log's number, which no
// other log ever has (a log gone never matches). One thread-local object, so
// that a row looks up its thread's storage once.
struct ProducerOfThread {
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
    enqueuedBase_ = queuedTotal();
    dequeued_ = written_ = failed_ = 0;
    dropped_.store(0);
    if (running)
        writerEnded_.store(false);
}

void FileLog::enqueueRow(const FileLogRow& row)
{
    queueCells(row.cells);
}

void FileLog::queueCells(const QStringList& cells)
{
    Producer* const producer = producerOfThisThread();
    qint64 stamp = 0;
    bool full = false;
    {
        // Only the writer, once a batch, ever waits for this lock: the cells
        // are made into their bytes right behind the rows already waiting.
        std::lock_guard<std::mutex> lock(producer->mutex);
        if (writerEnded_.load()) {
            dropped_.fetch_add(1);
            return;
        }
        QByteArray& bytes = producer->bytes;
        const qsizetype start = bytes.size();
        try {
            appendCells(bytes, cells);
            // Stamped under the lock: a writer that read the clock before it
            // takes this lock finds every row stamped before its reading.
            stamp = orderStamp();
            producer->rows.emplace_back(bytes.size(), stamp);
        } catch (...) {
            // No part of a row that is not queued stays in front of the next.
            bytes.resize(start);
            throw;
        }
        ++producer->queued;
        full = qsizetype(producer->rows.size()) >= kGatherRows;
    }
    // Whatever is queued once this returns gets a later stamp than this row,
    // so that equal stamps only ever fall to rows that no order relates.
    while (orderStamp() <= stamp) {
    }
    const int wanted = wakeWanted_.load();
    if ((wanted == WakeOnFirstRow || (wanted == WakeOnFullQueue && full)) && wakeWanted_.exchange(WakeNone) != WakeNone) {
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

qint64 FileLog::queuedTotal()
{
    qint64 total = 0;
    for (const auto& p : producers_) {
        std::lock_guard<std::mutex> lock(p->mutex);
        total += p->queued;
    }
    return total;
}

void FileLog::takeQueuedRows(QByteArray& bytes, QList<qsizetype>& ends)
{
    // Every row stamped before `until` is in a producer's queue once its lock
    // was taken: a row takes its stamp under that lock.
    const qint64 until = orderStamp();
    for (const auto& p : producers_) {
        Producer& producer = *p;
        {
            // Under the lock the queue is only swapped for the spare one.
            std::lock_guard<std::mutex> lock(producer.mutex);
            if (producer.rows.empty())
                continue;
            producer.spareBytes.swap(producer.bytes);
            producer.spareRows.swap(producer.rows);
        }
        if (producer.nextTaken == producer.takenRows.size()) {
            producer.takenBytes.swap(producer.spareBytes);
            producer.takenRows.swap(producer.spareRows);
            producer.nextTaken = 0;
        } else {
            // Rows not written yet wait in front of the new ones; those
            // written are let go once they are the larger part, so that
            // moving the rest costs no more than writing them did.
            const qsizetype from = producer.rowStart(producer.nextTaken);
            if (from >= producer.takenBytes.size() - from) {
                producer.takenBytes.remove(0, from);
                producer.takenRows.erase(producer.takenRows.begin(),
                                         producer.takenRows.begin() + qsizetype(producer.nextTaken));
                for (auto& row : producer.takenRows)
                    row.first -= from;
                producer.nextTaken = 0;
            }
            const qsizetype offset = producer.takenBytes.size();
            producer.takenBytes.append(producer.spareBytes);
            for (const auto& [end, stamp] : producer.spareRows)
                producer.takenRows.emplace_back(end + offset, stamp);
        }
        producer.spareBytes.resize(0);
        producer.spareRows.clear();
    }
    // Each producer's rows are in stamp order already: merged by their
    // stamps, equal ones (rows of no known order) by the producers' places,
    // a run of one producer's rows copied at once. The stamp of each
    // producer's next row sits in one small array, `until` for none.
    const std::size_t count = producers_.size();
    std::vector<qint64>& heads = mergeHeads_;
    heads.resize(count);
    const auto headOf = [until](const Producer& p) {
        return p.nextTaken == p.takenRows.size() ? until : std::min(until, p.takenRows[p.nextTaken].second);
    };
    for (std::size_t i = 0; i < count; ++i)
        heads[i] = headOf(*producers_[i]);
    qint64 taken = 0;
    for (;;) {
        // The earliest head and the one after it; on equal stamps the
        // earlier producer.
        std::size_t best = 0;
        qint64 bound = until;
        std::size_t second = count;
        for (std::size_t i = 1; i < count; ++i) {
            if (heads[i] < heads[best]) {
                bound = heads[best];
                second = best;
                best = i;
            } else if (heads[i] < bound) {
                bound = heads[i];
                second = i;
            }
        }
        if (count == 0 || heads[best] >= until || taken == kBatchRows) {
            merged_ += taken;
            return;
        }
        // The run goes on while its rows come before the other producers'
        // next ones.
        const bool firstOnTie = second == count || best < second;
        Producer& current = *producers_[best];
        const std::size_t first = current.nextTaken;
        std::size_t last = first;
        const qsizetype base = bytes.size() - current.rowStart(first);
        const std::size_t end = std::min(current.takenRows.size(), first + std::size_t(kBatchRows - taken));
        while (last < end) {
            const qint64 stamp = current.takenRows[last].second;
            if (stamp >= until || stamp > bound || (stamp == bound && !firstOnTie))
                break;
            ends.append(current.takenRows[last].first + base);
            ++last;
        }
        taken += qint64(last - first);
        const qsizetype from = current.rowStart(first);
        bytes.append(current.takenBytes.constData() + from, current.rowStart(last) - from);
        current.nextTaken = last;
        heads[best] = headOf(current);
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
    return int(backlogEnds_.size() + queuedTotal() - merged_);
}

qint64 FileLog::enqueuedCount()
{
    QMutexLocker lock(&mutex_);
    return queuedTotal() - enqueuedBase_;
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
    QByteArray stamp;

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
        // The rows of one write are stamped with the time it is made; their
        // lines are copied into room made once for all of them.
        stamp.resize(0);
        time.append(stamp, QDateTime::currentMSecsSinceEpoch());
        constexpr qsizetype lineEndSize = sizeof(kLineEnd) - 1;
        const qsizetype lineExtra = stamp.size() + lineEndSize;
        const qsizetype at = chunk.size();
        chunk.resize(at + (ends.isEmpty() ? 0 : ends.last() - rowStart(next)) + (ends.size() - next) * lineExtra);
        char* const out = chunk.data();
        qsizetype used = at;
        bool partFull = false;
        qsizetype end = next;
        while (end < ends.size()) {
            const qsizetype row = end++;
            if (isEmptyRow(row)) {
                rowEnds.push_back(-1);
                continue;
            }
            const qsizetype from = rowStart(row);
            const qsizetype size = ends.at(row) - from;
            std::memcpy(out + used, stamp.constData(), std::size_t(stamp.size()));
            used += stamp.size();
            std::memcpy(out + used, bytes.constData() + from, std::size_t(size));
            used += size;
            std::memcpy(out + used, kLineEnd, std::size_t(lineEndSize));
            used += lineEndSize;
            rowEnds.push_back(used);
            if (++lines % kFlushEveryLines == 0 && position + used >= partLimit) {
                partFull = true;
                break;
            }
        }
        chunk.resize(used);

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
                // A producer that queues a row after the writer asked for a
                // wake sees the ask; one that queued it before is seen here.
                while (queuedTotal() == merged_ && running_) {
                    wakeWanted_.store(WakeOnFirstRow);
                    if (queuedTotal() == merged_)
                        waitReleasing(wakeUp_, mutex_);
                }
                if (queuedTotal() == merged_) {
                    wakeWanted_.store(WakeNone);
                    break;
                }
                // More rows are on their way while the log runs: let them
                // gather for a moment, so that they share the write. A stop,
                // or a producer's queue grown full, ends the wait.
                if (running_ && queuedTotal() - merged_ < kGatherRows) {
                    wakeWanted_.store(WakeOnFullQueue);
                    const QDeadlineTimer gather(kGatherMs);
                    while (running_ && wakeWanted_.load() == WakeOnFullQueue && !gather.hasExpired())
                        waitReleasing(wakeUp_, mutex_, gather);
                }
                wakeWanted_.store(WakeNone);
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
