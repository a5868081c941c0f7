#include "FileLog.h"

#include "AppPaths.h"
#include "LogTimeText.h"
#include "SaveFile.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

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
// Rows go to the file in writes of at most this many lines; the size of the
// file is checked after each such write.
constexpr int kFlushEveryLines = 50;
constexpr unsigned long kFailurePauseMs = 100;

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
        out += cell.toUtf8();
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
    queue_.push(detachedRow(row));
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
    qint64 lineCounter = 1;
    bool headerPending = true;
    bool bomPending = false;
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
        // Unbuffered: a row counts as written only once the file took it,
        // so a full disk shows at the row it cut.
        if (!next->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
            lastError = QStringLiteral("cannot open %1: %2").arg(currentPath, next->errorString());
            return false;
        }
        file = std::move(next);
        // A continued file already starts with its mark; one in the middle
        // would show up as a stray character in the next line.
        bomPending = file->size() == 0;
        lineCounter = 1;
        headerPending = true;
        failures = 0;
        return true;
    };

    // The bytes of one write: the header when it is due and the rows up to
    // the next size check, each row's end remembered, so a write cut short
    // tells which rows are whole.
    QByteArray chunk;
    std::vector<qsizetype> rowEnds;
    LogTimeText time;

    // Writes the rows of `batch` from `next` on, up to the next size check
    // or the end of the batch, and moves `next` past those written. Returns
    // how many were written; `ok` is false when the row now at `next` failed.
    const auto writeRows = [&](const QList<FileLogRow>& batch, qsizetype& next, bool& ok) -> qint64 {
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
        qsizetype end = next;
        while (end < batch.size()) {
            const FileLogRow& row = batch.at(end++);
            if (row.cells.isEmpty()) {
                rowEnds.push_back(-1);
                continue;
            }
            time.append(chunk, QDateTime::currentMSecsSinceEpoch());
            for (const QString& cell : row.cells) {
                chunk += ',';
                appendCell(chunk, cell);
            }
            chunk += kLineEnd;
            rowEnds.push_back(chunk.size());
            if (++lines % kFlushEveryLines == 0)
                break;
        }

        const qint64 sizeBefore = file->size();
        qint64 taken = 0;
        const SaveResult result = writeAndFlush(*file, chunk, &taken);
        qint64 rows = 0;
        if (result || taken == chunk.size()) {
            for (const qsizetype rowEnd : rowEnds)
                rows += rowEnd >= 0 ? 1 : 0;
            next = end;
            bomPending = false;
            headerPending = headerPending && headerEnd < 0;
            lineCounter = lines;
            ok = true;
            if (lineCounter % kFlushEveryLines == 0 && file->size() >= partLimit) {
                ++part;
                currentPath = basePath + QStringLiteral("-%1.csv").arg(part);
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
            file->resize(sizeBefore + whole);
        lastError = result.error;
        return rows;
    };

    // The writer takes every queued row at once, so producers and writer
    // meet on the lock once per batch, not once per row.
    QList<FileLogRow> batch;
    qsizetype next = 0;
    bool ended = false;
    while (!ended) {
        if (next == batch.size()) {
            batch.clear();
            next = 0;
            QMutexLocker lock(&queue_.mutex);
            while (queue_.items.isEmpty() && running_)
                waitReleasing(queue_.wakeUp, queue_.mutex);
            if (queue_.items.isEmpty())
                break;
            batch.swap(queue_.items);
            dequeued_ += batch.size();
        }

        // Rows written or failed in this pass, counted under one lock.
        qint64 written = 0;
        qint64 failed = 0;
        while (next < batch.size()) {
            if (batch.at(next).cells.isEmpty()) {
                ++next;
                continue;
            }
            bool ok = false;
            qint64 rows = 0;
            try {
                rows = writeRows(batch, next, ok);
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
            if (ended && next < batch.size()) {
                dequeued_ -= batch.size() - next;
                QList<FileLogRow> rest = batch.mid(next);
                rest.append(queue_.items);
                queue_.items.swap(rest);
            }
        }
        if (failed > 0 && !ended) {
            closeFile();
            QThread::msleep(kFailurePauseMs);
        }
    }
    closeFile();

    QMutexLocker lock(&queue_.mutex);
    queue_.writerEnded = true;
}

} // namespace corvane::hmi
