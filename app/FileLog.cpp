#include "FileLog.h"

#include "AppPaths.h"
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

// The text as UTF-8, appended to `out`; plain ASCII, as nearly every cell
// is, without an encoded copy of its own.
void appendUtf8(QByteArray& out, const QString& text)
{
    const qsizetype n = text.size();
    const auto* const in = reinterpret_cast<const char16_t*>(text.constData());
    for (qsizetype i = 0; i < n; ++i) {
        if (in[i] >= 0x80) {
            out += text.toUtf8();
            return;
        }
    }
    const qsizetype at = out.size();
    if (out.capacity() < at + n)
        out.reserve(std::max(2 * out.capacity(), at + n));
    out.resize(at + n);
    char* const to = out.data() + at;
    for (qsizetype i = 0; i < n; ++i)
        to[i] = char(in[i]);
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

FileLog::FileLog(QObject* parent)
    : QThread(parent)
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
    QMutexLocker lock(&queue_.mutex);
    header_ = columns;
}

void FileLog::reset(bool running)
{
    QMutexLocker lock(&queue_.mutex);
    running_ = running;
    queue_.enqueued = dequeued_ = written_ = failed_ = queue_.dropped = 0;
    if (running)
        queue_.writerEnded = false;
}

void FileLog::enqueueRow(const FileLogRow& row)
{
    // The cells are made into their bytes here, outside the lock, in a
    // buffer each producer thread keeps; under the lock they are only copied
    // behind the rows already waiting. A row without cells stays empty.
    static thread_local QByteArray buffer;
    QByteArray& cells = buffer;
    cells.resize(0);
    for (const QString& cell : row.cells) {
        cells.append(',');
        appendCell(cells, cell);
    }
    QMutexLocker lock(&queue_.mutex);
    if (queue_.writerEnded) {
        ++queue_.dropped;
        return;
    }
    // Copied, never shared: the writer takes these bytes to its thread.
    pendingBytes_.append(cells.constData(), cells.size());
    queue_.pushLocked(pendingBytes_.size(), writerIdle_ || queue_.items.size() + 1 == kGatherRows);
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
    QMutexLocker lock(&queue_.mutex);
    return int(queue_.items.size());
}

qint64 FileLog::enqueuedCount() { return queue_.locked(queue_.enqueued); }

qint64 FileLog::dequeuedCount() { return queue_.locked(dequeued_); }

qint64 FileLog::writtenCount() { return queue_.locked(written_); }

qint64 FileLog::failedCount() { return queue_.locked(failed_); }

qint64 FileLog::droppedCount() { return queue_.locked(queue_.dropped); }

void FileLog::stop()
{
    // The header stays: a file the writer has not opened yet still gets it.
    QMutexLocker lock(&queue_.mutex);
    running_ = false;
    queue_.wakeUp.wakeAll();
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
    {
        QMutexLocker lock(&queue_.mutex);
        queue_.writerEnded = false;
    }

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
        QMutexLocker lock(&queue_.mutex);
        queue_.writerEnded = true;
        return;
    }

    const QString basePath = folder + QLatin1Char('/') + fileName_;
    {
        QMutexLocker lock(&queue_.mutex);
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
                QMutexLocker lock(&queue_.mutex);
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
            bytes.clear();
            ends.clear();
            next = 0;
            QMutexLocker lock(&queue_.mutex);
            while (queue_.items.isEmpty() && running_) {
                writerIdle_ = true;
                waitReleasing(queue_.wakeUp, queue_.mutex);
                writerIdle_ = false;
            }
            if (queue_.items.isEmpty())
                break;
            // More rows are on their way while the log runs: let them gather
            // for a moment, so that they share the write. A stop ends the wait.
            if (running_ && queue_.items.size() < kGatherRows) {
                const QDeadlineTimer gather(kGatherMs);
                while (running_ && queue_.items.size() < kGatherRows && !gather.hasExpired())
                    waitReleasing(queue_.wakeUp, queue_.mutex, gather);
            }
            bytes.swap(pendingBytes_);
            ends.swap(queue_.items);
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
            QMutexLocker lock(&queue_.mutex);
            written_ += written;
            failed_ += failed;
            // An ending writer leaves the rest of its batch in the queue,
            // in front of what came since.
            if (ended && next < ends.size()) {
                const qsizetype from = rowStart(next);
                const qsizetype restBytes = bytes.size() - from;
                dequeued_ -= ends.size() - next;
                QList<qsizetype> rest;
                rest.reserve(ends.size() - next + queue_.items.size());
                for (qsizetype i = next; i < ends.size(); ++i)
                    rest.append(ends.at(i) - from);
                for (const qsizetype end : std::as_const(queue_.items))
                    rest.append(end + restBytes);
                queue_.items.swap(rest);
                pendingBytes_.prepend(bytes.constData() + from, restBytes);
            }
        }
        if (failed > 0 && !ended) {
            // The file is opened again for the next try. The pause gives a
            // passing fault time to clear, but a stop cuts it short: rows
            // that keep failing then fail one after the other until the
            // limit ends the writer, so stopping never waits on pauses.
            closeFile();
            const QDeadlineTimer pause(kFailurePauseMs);
            QMutexLocker lock(&queue_.mutex);
            while (running_ && !pause.hasExpired())
                waitReleasing(queue_.wakeUp, queue_.mutex, pause);
        }
    }
    closeFile();

    QMutexLocker lock(&queue_.mutex);
    queue_.writerEnded = true;
}

} // namespace corvane::hmi
