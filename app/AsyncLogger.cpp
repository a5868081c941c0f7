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

#include <algorithm>
#include <chrono>
#include <cstring>

namespace corvane::hmi {

namespace {

constexpr int kFatalWaitMs = 3000;

// Set while this thread is inside the handler: a message raised by the logger
// itself must not come back into it.
thread_local bool tl_inHandler = false;

constexpr int kFatalFileWaitMs = 1000;
// Once woken by a first line, the writer lets more gather for this long (or
// until a thread has queued this many, or someone waits for the lines to be
// written) before it writes: one write then carries many lines, and the
// handler queues the others without waking anyone.
constexpr int kGatherMs = 1;
constexpr qsizetype kGatherLines = 4096;
// A batch takes at most this many lines, so that the writer's buffer stays
// small; the rest wait, in order, for the next one.
constexpr qsizetype kBatchLines = 16384;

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
// without an intermediate string per line: the room for the stamp, the level
// and a message of plain ASCII is made once, and each piece copied in.
void appendLine(QByteArray& out, const LogEntry& e, LogTimeText& time)
{
    const char* const tag = levelTag(e.level);
    const qsizetype tagSize = qsizetype(std::strlen(tag));
    const qsizetype n = e.message.size();
    const qsizetype at = out.size();
    const qsizetype room = 1 + LogTimeText::kMaxSize + tagSize + n;
    if (out.capacity() < at + room + 1)
        out.reserve(std::max(2 * out.capacity(), at + room + 1));
    out.resize(at + room);
    char* to = out.data() + at;
    *to++ = '[';
    to = time.write(to, e.timeMs);
    to = std::copy_n(tag, tagSize, to);
    if (copyAscii(reinterpret_cast<const char16_t*>(e.message.constData()), n, to)) {
        out.resize(to + n - out.constData());
    } else {
        out.resize(to - out.constData());
        out += e.message.toUtf8();
    }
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

// The local time of a line, in ms since the epoch, for its reading of the
// monotonic clock: the system clock is read once every few milliseconds on
// each thread that logs, not for every line. One per thread; it holds
// nothing that needs freeing.
class WallClock {
public:
    qint64 msAt(qint64 stamp)
    {
        using namespace std::chrono;
        const steady_clock::time_point at {steady_clock::duration(stamp)};
        if (!anchored_ || at < anchorStamp_ || at - anchorStamp_ > kReadEvery) {
            anchorStamp_ = at;
            anchorWall_ = system_clock::now();
            anchored_ = true;
        }
        return duration_cast<milliseconds>((anchorWall_ + (at - anchorStamp_)).time_since_epoch()).count();
    }

private:
    static constexpr std::chrono::milliseconds kReadEvery {10};
    std::chrono::steady_clock::time_point anchorStamp_ {};
    std::chrono::system_clock::time_point anchorWall_ {};
    bool anchored_ = false;
};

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

bool AsyncLogger::queue(const LogEntry& entry)
{
    // Each thread stamps its own lines.
    thread_local LogTimeText time;
    thread_local WallClock wall;
    const qsizetype waiting = queues_.push([&](QByteArray& bytes, qint64 stamp) {
        if (entry.timeMs != 0) {
            appendLine(bytes, entry, time);
            return;
        }
        LogEntry stamped = entry;
        stamped.timeMs = wall.msAt(stamp);
        appendLine(bytes, stamped, time);
    });
    if (waiting < 0)
        return false;
    // A writer that writes, or gathers lines on purpose, is left be: it is
    // woken when it waits for a first line, and once when a queue is full.
    if (wake_.takeAfterRow(waiting, kGatherLines)) {
        QMutexLocker lock(&mutex_);
        wakeUp_.wakeOne();
    }
    return true;
}

void AsyncLogger::enqueue(LogEntry entry)
{
    queue(entry);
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
    // The lines queued up to the entry, and perhaps a few of other threads
    // queued right after it; -1: not queued.
    qint64 target = -1;
    if (!onWriter && queue(entry)) {
        QMutexLocker lock(&mutex_);
        target = queues_.queued();
        if (waitHandled(target, QDeadlineTimer(kFatalWaitMs)))
            return;
    }

    // The writer did not get there in time (or cannot). Write the lines it
    // has not taken, but only while it is not inside a write itself: a writer
    // stuck on the disk keeps the file, and its batch must not be cut by ours.
    if (!fileMutex_.tryLock(onWriter ? 0 : kFatalFileWaitMs))
        return;
    RowBatch rest;
    QString path;
    {
        QMutexLocker lock(&mutex_);
        // Taken by the writer means written already: the file was free, so
        // its batch is done.
        if (target > 0 && taken_ >= target) {
            fileMutex_.unlock();
            return;
        }
        for (qint64 n = 0; (n = queues_.take(rest, kBatchLines)) > 0;) {
            taken_ += n;
            handled_ += n;
        }
        if (target < 0) {
            LogTimeText time;
            if (entry.timeMs == 0)
                entry.timeMs = QDateTime::currentMSecsSinceEpoch();
            appendLine(rest.bytes, entry, time);
        }
        path = path_.isEmpty() ? resolveLogFilePath() : path_;
    }
    appendDirect(path, rest.bytes);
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
    const qint64 target = queues_.queued();
    return waitHandled(target, QDeadlineTimer(timeoutMs));
}

qint64 AsyncLogger::droppedCount()
{
    QMutexLocker lock(&mutex_);
    return queues_.dropped() + droppedAtEnd_;
}

bool AsyncLogger::writerEnded()
{
    return queues_.refusing();
}

QString AsyncLogger::currentFilePath()
{
    QMutexLocker lock(&mutex_);
    return path_;
}

void AsyncLogger::endWriter()
{
    // Refused first: a line queued from here on is dropped, and every line
    // queued before can never be written; counted and let go.
    queues_.refuse();
    QMutexLocker lock(&mutex_);
    const qint64 rest = queues_.discard();
    droppedAtEnd_ += rest;
    handled_ += rest;
    batchWritten_.wakeAll();
}

qint64 AsyncLogger::takeBatch(RowBatch& batch)
{
    // A handler that queues a line after the writer asked for a wake sees
    // the ask; one that queued it before is seen here.
    while (queues_.waiting() == 0) {
        wake_.want(WriterWake::OnFirstRow);
        if (queues_.waiting() == 0)
            waitReleasing(wakeUp_, mutex_);
    }
    wake_.want(WriterWake::None);
    if (waiters_ == 0 && queues_.waitingSoFar() < kGatherLines) {
        wake_.want(WriterWake::OnFullQueue);
        const QDeadlineTimer gather(kGatherMs);
        while (waiters_ == 0 && wake_.wanted(WriterWake::OnFullQueue) && !gather.hasExpired())
            waitReleasing(wakeUp_, mutex_, gather);
        wake_.want(WriterWake::None);
    }
    batch.clear();
    const qint64 count = queues_.take(batch, kBatchLines);
    taken_ += count;
    return count;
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

    RowBatch batch;
    for (;;) {
        qint64 count = 0;
        {
            QMutexLocker lock(&mutex_);
            count = takeBatch(batch);
        }

        // The disk work happens outside the queue's lock; the whole batch
        // goes to the file in one write.
        fileMutex_.lock();
        appendWholeLines(file, batch.bytes);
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
    // The time is the line's own, taken as it is queued.
    LogEntry entry;
    entry.level = int(type);
    entry.message = message;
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
