#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <QDeadlineTimer>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class QThread;

namespace corvane::hmi {

class LogFileWriter;

// The user-visible system log: the newest 1024 lines in a fixed ring of
// 256-byte slots, the text for the log panel, and batches of 1024 lines
// handed to a LogFileWriter on its own thread. UI thread only, but for
// finishWriting(): a process that ends without its quit (app/AbruptExit.h),
// from whichever thread, still writes the lines waiting, or says in the
// application log which of them are lost. For that one call the lines and
// counts are kept under a lock, held for the memory alone.
class UserLogBuffer : public QObject {
    Q_OBJECT

public:
    static constexpr int kSlots = 1024;
    static constexpr int kSlotBytes = 256;
    static constexpr int kBatchLines = 1024;
    static constexpr const char* kTruncatedNotice = "[WARN] previous line truncated to 256 bytes";

    explicit UserLogBuffer(const QString& logFolder, QObject* parent = nullptr);
    // Hands the waiting lines to the writer and waits until it has written
    // every batch it was given.
    ~UserLogBuffer() override;

    // Hands the waiting lines to the writer and ends it, waiting for it until
    // `deadline`: true once every line is written. Lines added later are
    // kept for the view only. The lines of the run not written in time are
    // named in the application log. Any thread.
    bool finishWriting(const QDeadlineTimer& deadline);

    // Stores the line (cut to 256 bytes at a character boundary, then followed
    // by the truncation notice). True when a full batch waits: call flushBatch().
    bool appendLine(const QString& line);
    void flushBatch();
    // Lines from the view start on, at most the newest 1024, joined with "\n".
    QString text() const;
    // The lines of text() from line number `from` (counted as totalLines()
    // counts them) on.
    QStringList linesSince(quint64 from) const;
    // Hides the current lines from text(); nothing else changes.
    void clear();
    // Writes the waiting lines to filePath: 0 saved, 1 nothing waiting,
    // 2 empty path or the file did not open.
    int saveTo(const QString& filePath);
    void setDeviceInfo(const QString& product, const QString& serialNumber, const QString& firmware);
    QString manualSaveFilePath() const;

    QString logFolder() const { return logFolder_; }
    quint64 totalLines() const;
    quint64 sentCount() const;

    // "<product>_<serial>_f<firmware>_Bench<version>_<yyyyMMdd_HHmmss>", device
    // texts made safe for file names.
    QString baseName() const;

private:
    struct Slot {
        char bytes[kSlotBytes];
        int length = 0;
    };

    // mutex_ held by the callers of these.
    void store(const QByteArray& bytes);
    // Lines [first, first + count) still in the ring; first is moved up to the
    // oldest line the ring holds.
    QStringList collect(quint64 from, quint64 count, quint64* first = nullptr) const;
    quint64 oldestInRing() const;
    void flushBatchLocked();
    QString baseNameLocked() const;

    mutable std::mutex mutex_;
    std::array<Slot, kSlots> ring_{};
    int writeIndex_ = 0;
    quint64 total_ = 0;
    quint64 sent_ = 0;
    quint64 viewStart_ = 0;
    QString logFolder_;
    QString product_;
    QString serialNumber_;
    QString firmware_;
    LogFileWriter* writer_ = nullptr;
    QThread* writerThread_ = nullptr;
    bool writerFinished_ = false;
    // The number of the last line the writer has handled, counted as
    // totalLines() counts; set on the writer's thread.
    std::shared_ptr<std::atomic<quint64>> handled_ = std::make_shared<std::atomic<quint64>>(0);
    quint64 exitStep_ = 0;
};

} // namespace corvane::hmi
