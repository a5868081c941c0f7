#include "AsyncLogger.h"

#include "AppPaths.h"
#include "AppendUtf8.h"
#include "LogTimeText.h"
#include "SaveFile.h"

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

constexpr int kFatalFileWaitMs = 1000;
// Once woken by a first line, the writer lets more gather for this long (or
// up to this many, or until someone waits for the lines to be written)
// before it writes: one write then carries many lines, and the handler
// queues the others without waking anyone.
constexpr int kGatherMs = 1;
constexpr qsizetype kGatherLines = 4096;
constexpr qsizetype kKeptBufferBytes = 4 * 1024 * 1024;

const char* levelTag(int level)
{
    switch (level) {
    case QtDebugMsg: return "] [DEBUG] ";
    case QtWarningMsg: return "] [WARN] ";
    case QtCriticalMsg: return "] [ERROR] ";
    case QtFatalMsg: return "] [FATAL] ";
    case QtInfoMsg: return "] [INFO] ";
    default: return "] [UNKNOWN] ";
    }
}

// The bytes of formatLine() plus a line end, built straight into `out`
// without an intermediate string per line.
void appendLine(QByteArray& out, const LogEntry& e, LogTimeText& time)
{
    out += '[';
    time.append(out, e.timeMs);
    out += levelTag(e.level);
    appendUtf8(out, e.message);
    if (!e.file.isEmpty()) {
        out += "  (";
        out += e.file.toUtf8();
        out += ':';
        out += QByteArray::number(e.line);
        out += ", ";
        out += e.function.toUtf8();
        out += ')';
    }
    out += '\n';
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
    LogTimeText time;
    QByteArray line;
    appendLine(line, entry, time);
    line.chop(1);
    return QString::fromUtf8(line);
}

// A batch the disk did not take in full (a full disk) is lost, as the log
// has nowhere to say so; what it cut off is taken back, so the lines written
// once there is room again do not begin in the middle of a cut one.
void AsyncLogger::appendWholeLines(QFile& file, const QByteArray& bytes)
{
    const qint64 before = file.size();
    qint64 taken = 0;
    if (!writeAndFlush(file, bytes, &taken) && taken > 0)
        file.resize(before);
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

bool AsyncLogger::queueLocked(const LogEntry& entry)
{
    if (writerEnded_) {
        ++dropped_;
        return false;
    }
    appendLine(pending_, entry, time_);
    ++pendingLines_;
    ++enqueued_;
    return true;
}

void AsyncLogger::enqueue(LogEntry entry)
{
    QMutexLocker lock(&mutex_);
    // A writer that writes, or gathers lines on purpose, is left be: it is
    // woken when it waits for a first line, and once when a batch is full.
    if (queueLocked(entry) && (writerIdle_ || pendingLines_ == kGatherLines))
        wakeUp_.wakeOne();
}

bool AsyncLogger::waitHandled(qint64 target, const QDeadlineTimer& deadline)
{
    if (handled_ >= target)
        return true;
    // A writer gathering lines writes them at once for whoever waits.
    ++waiters_;
    wakeUp_.wakeOne();
    while (handled_ < target) {
        if (!waitReleasing(batchWritten_, mutex_, deadline))
            break;
    }
    --waiters_;
    return handled_ >= target;
}

void AsyncLogger::writeFatal(LogEntry entry)
{
    const bool onWriter = QThread::currentThread() == &thread_;
    qint64 target = -1; // the entry's place in the queue; -1: not queued
    {
        QMutexLocker lock(&mutex_);
        if (!writerEnded_ && !onWriter) {
            queueLocked(entry);
            wakeUp_.wakeOne();
            target = enqueued_;
            if (waitHandled(target, QDeadlineTimer(kFatalWaitMs)))
                return;
        }
    }

    // The writer did not get there in time (or cannot). Write the lines it
    // has not taken, but only while it is not inside a write itself: a writer
    // stuck on the disk keeps the file, and its batch must not be cut by ours.
    if (!fileMutex_.tryLock(onWriter ? 0 : kFatalFileWaitMs))
        return;
    QByteArray rest;
    QString path;
    {
        QMutexLocker lock(&mutex_);
        // Taken by the writer means written already: the file was free, so
        // its batch is done.
        if (target > 0 && taken_ >= target) {
            fileMutex_.unlock();
            return;
        }
        rest.swap(pending_);
        taken_ += pendingLines_;
        handled_ += pendingLines_;
        pendingLines_ = 0;
        if (target < 0)
            appendLine(rest, entry, time_);
        path = path_.isEmpty() ? resolveLogFilePath() : path_;
    }
    appendDirect(path, rest);
    fileMutex_.unlock();
}

void AsyncLogger::appendDirect(const QString& path, const QByteArray& lines)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text | QIODevice::Unbuffered))
        return;
    appendWholeLines(file, lines);
}

void AsyncLogger::flushOnce(int timeoutMs)
{
    // Not just the batch in progress: lines queued after the writer took its
    // batch are the last ones before a quit and must not be left behind.
    waitUntilWritten(timeoutMs);
}

bool AsyncLogger::waitUntilWritten(int timeoutMs)
{
    QMutexLocker lock(&mutex_);
    const qint64 target = enqueued_;
    return waitHandled(target, QDeadlineTimer(timeoutMs));
}

qint64 AsyncLogger::droppedCount()
{
    QMutexLocker lock(&mutex_);
    return dropped_;
}

bool AsyncLogger::writerEnded()
{
    QMutexLocker lock(&mutex_);
    return writerEnded_;
}

QString AsyncLogger::currentFilePath()
{
    QMutexLocker lock(&mutex_);
    return path_;
}

void AsyncLogger::endWriter()
{
    QMutexLocker lock(&mutex_);
    writerEnded_ = true;
    // What is queued now can never be written; count it and let it go.
    dropped_ += pendingLines_;
    handled_ += pendingLines_;
    pendingLines_ = 0;
    pending_.clear();
    batchWritten_.wakeAll();
}

void AsyncLogger::writerLoop()
{
    const QString path = resolveLogFilePath();
    {
        QMutexLocker lock(&mutex_);
        path_ = path;
    }
    const QString folder = QFileInfo(path).absolutePath();
    QDir().mkpath(folder);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text | QIODevice::Unbuffered)) {
        endWriter();
        return;
    }

    // The writer's emptied buffer goes back to the handlers with its room.
    QByteArray bytes;
    for (;;) {
        qint64 count = 0;
        {
            QMutexLocker lock(&mutex_);
            while (pendingLines_ == 0) {
                writerIdle_ = true;
                waitReleasing(wakeUp_, mutex_);
                writerIdle_ = false;
            }
            if (pendingLines_ < kGatherLines && waiters_ == 0) {
                const QDeadlineTimer gather(kGatherMs);
                while (pendingLines_ < kGatherLines && waiters_ == 0 && !gather.hasExpired())
                    waitReleasing(wakeUp_, mutex_, gather);
            }
            // A buffer grown large by a burst is let go rather than kept.
            if (bytes.capacity() > kKeptBufferBytes)
                bytes = QByteArray();
            bytes.resize(0);
            bytes.swap(pending_);
            count = pendingLines_;
            pendingLines_ = 0;
            taken_ += count;
        }

        // The disk work happens outside the queue's lock; the whole batch
        // goes to the file in one write.
        fileMutex_.lock();
        appendWholeLines(file, bytes);
        bool reopened = true;
        const qint64 limit = maxFileSize_.load();
        if (limit > 0 && file.size() > limit) {
            file.close();
            rotateFiles(path, backups_);
            QDir().mkpath(folder);
            reopened = file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text | QIODevice::Unbuffered);
        }
        fileMutex_.unlock();

        ++batchCount_;
        {
            QMutexLocker lock(&mutex_);
            handled_ += count;
            batchWritten_.wakeAll();
        }
        if (!reopened) {
            endWriter();
            return;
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
    entry.timeMs = QDateTime::currentMSecsSinceEpoch();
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
