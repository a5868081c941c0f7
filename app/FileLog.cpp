#include "FileLog.h"

#include "AppPaths.h"
#include "LogTimeText.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutexLocker>

#include <memory>

namespace corvane::hmi {

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");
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
    queue_.push(row);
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
    const QString folder = folder_.isEmpty()
        ? exportDir() + QStringLiteral("/aging test storage data")
        : folder_;
    if (!QDir(folder).exists() && !QDir().mkpath(folder)) {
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

    const auto closeFile = [&file] {
        if (file) {
            file->flush();
            file->close();
            file.reset();
        }
    };

    const auto openCurrent = [&]() -> bool {
        closeFile();
        auto next = std::make_unique<QFile>(currentPath);
        if (!next->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
            return false;
        file = std::move(next);
        // A continued file already starts with its mark; one in the middle
        // would show up as a stray character in the next line.
        bomPending = file->size() == 0;
        lineCounter = 1;
        headerPending = true;
        failures = 0;
        return true;
    };

    // One line's bytes, reused from row to row.
    QByteArray bytes;
    LogTimeText time;
    const auto writeBytes = [&]() -> bool {
        if (bomPending) {
            bytes.prepend(kUtf8Bom);
            bomPending = false;
        }
        return file->write(bytes) == bytes.size();
    };
    const auto writeText = [&](const QString& text) -> bool {
        bytes = text.toUtf8();
        bytes += '\n';
        return writeBytes();
    };

    const auto writeRow = [&](const FileLogRow& row) -> bool {
        if (!file && !openCurrent())
            return false;
        if (headerPending && lineCounter == 1) {
            QStringList header;
            {
                QMutexLocker lock(&queue_.mutex);
                header = header_;
            }
            if (!writeText(csvLine(header)))
                return false;
            file->flush();
            headerPending = false;
            ++lineCounter;
        }
        bytes.resize(0);
        time.append(bytes, QDateTime::currentMSecsSinceEpoch());
        for (const QString& cell : row.cells) {
            bytes += ',';
            appendCell(bytes, cell);
        }
        bytes += '\n';
        if (!writeBytes())
            return false;
        ++lineCounter;
        if (lineCounter % kFlushEveryLines == 0) {
            if (!file->flush() || !file->isOpen())
                return false;
            if (file->size() >= partLimit) {
                ++part;
                currentPath = basePath + QStringLiteral("-%1.csv").arg(part);
                if (!openCurrent())
                    return false;
            }
        }
        return true;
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
            const FileLogRow& row = batch.at(next++);
            if (row.cells.isEmpty())
                continue;
            bool ok = false;
            try {
                ok = writeRow(row);
            } catch (...) {
                ok = false;
            }
            if (ok) {
                failures = 0;
                ++written;
                continue;
            }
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
            file.reset();
            QThread::msleep(kFailurePauseMs);
        }
    }
    closeFile();

    QMutexLocker lock(&queue_.mutex);
    queue_.writerEnded = true;
}

} // namespace corvane::hmi
