#include "AsyncLogger.h"

#include "AppPaths.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

namespace corvane::hmi {

namespace {

constexpr int kFatalWaitMs = 3000;

// Set while this thread is inside the handler: a message raised by the logger
// itself must not come back into it.
thread_local bool tl_inHandler = false;

QByteArray encodeBatch(const QList<LogEntry>& entries)
{
    QByteArray out;
    for (const LogEntry& e : entries) {
        out += AsyncLogger::formatLine(e).toUtf8();
        out += '\n';
    }
    return out;
}

} // namespace

AsyncLogger::AsyncLogger()
{
    thread_.setObjectName(QStringLiteral("AsyncLogger"));
    // The loop runs straight from the thread's start and never returns. It
    // must not wait for the thread's event loop: without an application object
    // (a start that ends early, messages at exit) that loop never runs.
    connect(&thread_, &QThread::started, this, [this] { writerLoop(); }, Qt::DirectConnection);
    moveToThread(&thread_);
    thread_.start(QThread::InheritPriority);
}

AsyncLogger* AsyncLogger::instance()
{
    static AsyncLogger* const logger = new AsyncLogger;
    return logger;
}

QString AsyncLogger::levelName(int level)
{
    switch (level) {
    case QtDebugMsg: return QStringLiteral("DEBUG");
    case QtWarningMsg: return QStringLiteral("WARN");
    case QtCriticalMsg: return QStringLiteral("ERROR");
    case QtFatalMsg: return QStringLiteral("FATAL");
    case QtInfoMsg: return QStringLiteral("INFO");
    default: return QStringLiteral("UNKNOWN");
    }
}

QString AsyncLogger::formatLine(const LogEntry& entry)
{
    QString line = QStringLiteral("[%1] [%2] %3")
                       .arg(entry.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")),
                            levelName(entry.level), entry.message);
    if (!entry.file.isEmpty())
        line += QStringLiteral("  (%1:%2, %3)").arg(entry.file).arg(entry.line).arg(entry.function);
    return line;
}

QString AsyncLogger::resolveLogFilePath()
{
    QString folder = QString::fromUtf8(qgetenv("KALDOR_LOG_DIR"));
    if (folder.isEmpty())
        folder = logsDir();
    return QDir(folder).absoluteFilePath(QStringLiteral("app.log"));
}

void AsyncLogger::rotateFiles(const QString& path, int backups)
{
    const auto backup = [&path](int i) { return path + QLatin1Char('.') + QString::number(i); };
    if (QFile::exists(backup(backups)))
        QFile::remove(backup(backups));
    for (int i = backups - 1; i >= 1; --i) {
        if (QFile::exists(backup(i)))
            QFile::rename(backup(i), backup(i + 1));
    }
    QFile::rename(path, backup(1));
}

void AsyncLogger::enqueue(LogEntry entry)
{
    queue_.push(std::move(entry));
}

void AsyncLogger::writeFatal(LogEntry entry)
{
    QMutexLocker lock(&queue_.mutex);
    const bool onWriter = QThread::currentThread() == &thread_;
    bool entryQueued = false;
    if (!queue_.writerEnded && !onWriter) {
        queue_.pushLocked(entry);
        const qint64 target = queue_.enqueued;
        entryQueued = true;
        const QDeadlineTimer deadline(kFatalWaitMs);
        while (handled_ < target) {
            if (!batchWritten_.wait(&queue_.mutex, deadline))
                break;
        }
        if (handled_ >= target)
            return;
        // The writer did not get there in time: write what is left ourselves.
        entryQueued = taken_ < target;
    }
    QList<LogEntry> rest;
    rest.swap(queue_.items);
    if (!entryQueued)
        rest.append(entry);
    handled_ += rest.size();
    const QString path = path_.isEmpty() ? resolveLogFilePath() : path_;
    appendDirect(path, rest);
}

void AsyncLogger::appendDirect(const QString& path, const QList<LogEntry>& entries)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    file.write(encodeBatch(entries));
    file.flush();
}

void AsyncLogger::flushOnce(int timeoutMs)
{
    QMutexLocker lock(&queue_.mutex);
    if (queue_.items.isEmpty())
        return;
    const qint64 target = batchCount_.load() + 1;
    queue_.wakeUp.wakeOne();
    const QDeadlineTimer deadline(timeoutMs, Qt::CoarseTimer);
    while (batchCount_.load() < target) {
        if (!batchWritten_.wait(&queue_.mutex, deadline))
            break;
    }
}

bool AsyncLogger::waitUntilWritten(int timeoutMs)
{
    QMutexLocker lock(&queue_.mutex);
    const qint64 target = queue_.enqueued;
    queue_.wakeUp.wakeOne();
    const QDeadlineTimer deadline(timeoutMs);
    while (handled_ < target) {
        if (!batchWritten_.wait(&queue_.mutex, deadline))
            break;
    }
    return handled_ >= target;
}

qint64 AsyncLogger::droppedCount()
{
    return queue_.locked(queue_.dropped);
}

bool AsyncLogger::writerEnded()
{
    return queue_.locked(queue_.writerEnded);
}

QString AsyncLogger::currentFilePath()
{
    return queue_.locked(path_);
}

void AsyncLogger::endWriter()
{
    QMutexLocker lock(&queue_.mutex);
    queue_.writerEnded = true;
    // What is queued now can never be written; count it and let it go.
    const qsizetype lost = queue_.items.size();
    queue_.dropped += lost;
    handled_ += lost;
    queue_.items.clear();
    batchWritten_.wakeAll();
}

void AsyncLogger::writerLoop()
{
    const QString path = resolveLogFilePath();
    {
        QMutexLocker lock(&queue_.mutex);
        path_ = path;
    }
    const QString folder = QFileInfo(path).absolutePath();
    QDir().mkpath(folder);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        endWriter();
        return;
    }

    for (;;) {
        QList<LogEntry> batch;
        {
            QMutexLocker lock(&queue_.mutex);
            while (queue_.items.isEmpty())
                queue_.wakeUp.wait(&queue_.mutex);
            batch.swap(queue_.items);
            taken_ += batch.size();
        }

        // Disk work happens outside the lock.
        file.write(encodeBatch(batch));
        file.flush();
        ++batchCount_;
        {
            QMutexLocker lock(&queue_.mutex);
            handled_ += batch.size();
            batchWritten_.wakeAll();
        }

        const qint64 limit = maxFileSize_.load();
        if (limit > 0 && file.size() > limit) {
            file.close();
            rotateFiles(path, backups_);
            QDir().mkpath(folder);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
                endWriter();
                return;
            }
        }
    }
}

void asyncLogMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    Q_UNUSED(context);
    if (tl_inHandler)
        return;
    tl_inHandler = true;
    LogEntry entry;
    entry.level = int(type);
    entry.message = message;
    entry.time = QDateTime::currentDateTime();
    AsyncLogger* logger = AsyncLogger::instance();
    if (type == QtFatalMsg)
        logger->writeFatal(std::move(entry));
    else
        logger->enqueue(std::move(entry));
    tl_inHandler = false;
}

void flushLogOnQuit()
{
    AsyncLogger::instance()->flushOnce(AsyncLogger::kQuitFlushMs);
}

} // namespace corvane::hmi
