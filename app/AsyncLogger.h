#pragma once

#include "RowQueues.h"
#include "WriterQueue.h"

#include <QDeadlineTimer>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThread>
#include <QWaitCondition>
#include <QtGlobal>

#include <atomic>

class QFile;

namespace corvane::hmi {

// One queued diagnostic message.
struct LogEntry {
    int level = 0;        // QtMsgType: 0 debug, 1 warning, 2 critical, 3 fatal, 4 info
    QString message;
    qint64 timeMs = 0;    // when the message was logged, ms since the epoch; 0: as it is queued
    QString file;         // source location; empty from the message handler
    QString function;
    int line = 0;
};

// The application log "app.log". The message handler only stamps a message and
// appends its line to the bytes waiting in its thread's queue, so that
// threads that log at once never wait for each other; a writer loop on a
// thread of its own takes the lines of every queue in the order they were
// logged, writes them in one go, flushes and rotates the file past the size
// limit. One instance per process, created on first use and never destroyed.
class AsyncLogger : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 kDefaultMaxFileSize = 10 * 1024 * 1024;
    static constexpr int kBackupsKept = 5;
    static constexpr int kQuitFlushMs = 1500;

    static AsyncLogger* instance();

    // "DEBUG", "WARN", "ERROR", "FATAL", "INFO", else "UNKNOWN".
    static QString levelName(int level);
    // "[yyyy-MM-dd HH:mm:ss.zzz] [LEVEL] message", plus "  (file:line, function)"
    // when the entry carries a source file. No line end.
    static QString formatLine(const LogEntry& entry);
    // KALDOR_LOG_DIR (when set and not empty) or logsDir(), + "/app.log", made
    // absolute against the working directory.
    static QString resolveLogFilePath();
    // Deletes path.N, shifts path.i to path.(i+1) from N-1 down to 1 and
    // renames path to path.1. Results are not examined; nothing is overwritten.
    static void rotateFiles(const QString& path, int backups = kBackupsKept);

    void enqueue(LogEntry entry);
    // Writes everything queued and then the fatal entry before returning, so
    // that the line is on disk when the framework aborts the process. When
    // the writer is stuck on the disk past the wait, the lines it has not
    // taken are written here, but only once the file is free: a line is never
    // written twice, and never into the middle of the writer's batch; a disk
    // that stays stuck costs the fatal line rather than the process.
    void writeFatal(LogEntry entry);
    // Waits at most timeoutMs until every entry queued before the call is
    // written; returns at once when nothing is queued.
    void flushOnce(int timeoutMs);
    // Waits until every entry queued so far is written (or dropped); true on
    // success within the time.
    bool waitUntilWritten(int timeoutMs);

    // Rotation size; 0 or less switches rotation off.
    void setMaxFileSize(qint64 bytes) { maxFileSize_.store(bytes); }
    qint64 maxFileSize() const { return maxFileSize_.load(); }
    // Entries dropped because the writer had ended (file not openable).
    qint64 droppedCount();
    qint64 batchCount() const { return batchCount_.load(); }
    bool writerEnded();
    // The file the writer uses; empty until the writer has started.
    QString currentFilePath();

private:
    AsyncLogger();
    void writerLoop();
    void endWriter();
    static void appendDirect(const QString& path, const QByteArray& lines);
    // Queues the entry's line; false, and counted as dropped, once the
    // writer has ended.
    bool queue(const LogEntry& entry);
    static void appendWholeLines(QFile& file, const QByteArray& bytes);
    // Waits on batchWritten_ until handled_ reaches target; mutex_ held.
    bool waitHandled(qint64 target, const QDeadlineTimer& deadline);
    // Waits for lines and lets more gather, then takes them; mutex_ held.
    qint64 takeBatch(RowBatch& batch);

    QThread thread_;
    // Held by whoever writes to the file: the writer for a batch (write,
    // flush, rotation), the fatal path for its lines.
    QMutex fileMutex_;
    // The lines waiting, as the bytes the file gets, made by the handlers.
    RowQueues queues_;
    WriterWake wake_;
    // The writer waits for lines on wakeUp_, and whoever waits for them to
    // be written on batchWritten_.
    QMutex mutex_;
    QWaitCondition wakeUp_;   // a line was queued, or the writer is told to look again
    QWaitCondition batchWritten_;
    std::atomic<qint64> batchCount_{0};
    std::atomic<qint64> maxFileSize_{kDefaultMaxFileSize};
    const int backups_ = kBackupsKept;

    // Guarded by mutex_.
    qint64 droppedAtEnd_ = 0; // lines waiting when the writer ended
    qint64 taken_ = 0;     // taken off the queues by the writer
    qint64 handled_ = 0;   // written or dropped
    int waiters_ = 0;      // threads waiting in waitHandled()
    QString path_;
};

// Installed with qInstallMessageHandler at start-up.
void asyncLogMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);

// For aboutToQuit: gives the writer at most 1500 ms to write every line
// queued before the quit.
void flushLogOnQuit();

} // namespace corvane::hmi
