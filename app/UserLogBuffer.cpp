/*
 * Keeps the latest log lines in a fixed ring in memory and hands them in batches to a writer
 * living on its own thread. Lines are numbered from the start of the run and never renumbered:
 * total_ counts those stored, sent_ those handed over or saved by hand, and viewStart_ marks where
 * the visible text begins. A line's number modulo kSlots gives its slot, so a reader only needs a
 * range of numbers. One mutex guards ring, counters and device info, while file work happens
 * outside it. At the end, the remaining lines are queued first and the writer thread's quit behind
 * them.
 */
#include "UserLogBuffer.h"

#include "AbruptExit.h"
#include "AppPaths.h"
#include "AppVersion.h"
#include "LogFileWriter.h"
#include "SaveFile.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cstring>

namespace corvane::hmi {

namespace {

const QString kUnknown = QStringLiteral("unknown");

// An empty field would leave a gap between the underscores of the file name.
QString orUnknown(const QString& text) { return text.isEmpty() ? kUnknown : text; }

// The longest prefix of at most maxBytes that does not split a UTF-8 sequence.
qsizetype utf8Cut(const QByteArray& bytes, qsizetype maxBytes)
{
    if (bytes.size() <= maxBytes)
        return bytes.size();
    // With a limit of 4, "abc" followed by a two-byte character has 5 bytes: the byte at 4 is a
    // continuation byte, so the cut moves back to 3 and the character is dropped whole.
    qsizetype cut = maxBytes;
    // Step back over continuation bytes (10xxxxxx) to the start of the
    // character that the limit would split.
    while (cut > 0 && (uchar(bytes.at(cut)) & 0xC0) == 0x80)
        --cut;
    return cut;
}

bool sameFolder(const QString& a, const QString& b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    const QString cb = QFileInfo(b).canonicalFilePath();
    // The canonical path resolves symbolic links but is empty for a folder that does not exist;
    // then only the cleaned absolute paths can be compared.
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return QDir::cleanPath(QDir(a).absolutePath()) == QDir::cleanPath(QDir(b).absolutePath());
}

} // namespace

UserLogBuffer::UserLogBuffer(const QString& logFolder, QObject* parent)
    : QObject(parent)
    , logFolder_(logFolder)
    , product_(kUnknown)
    , serialNumber_(kUnknown)
    , firmware_(kUnknown)
{
    // Made without a parent, since Qt does not move an object that has one to another thread; the
    // finished signal deletes it instead.
    writer_ = new LogFileWriter;
    writerThread_ = new QThread(this);
    writerThread_->setObjectName(QStringLiteral("LogFileWriter"));
    writer_->moveToThread(writerThread_);
    connect(writerThread_, &QThread::finished, writer_, &QObject::deleteLater);
    writerThread_->start(QThread::InheritPriority);
    exitStep_ = abruptexit::addStep(QStringLiteral("the system log's waiting lines for ") + logFolder_,
                                    abruptexit::StepThread::Any,
                                    [this](const QDeadlineTimer& deadline) { finishWriting(deadline); });
}

UserLogBuffer::~UserLogBuffer()
{
    // The step's callback holds a bare `this`, so it goes before anything else is torn down. The
    // wait that follows has no limit because writerThread_ is a child of this object and must not
    // be destroyed while running.
    abruptexit::removeStep(exitStep_);
    finishWriting(QDeadlineTimer(QDeadlineTimer::Forever));
}

// Can be called again after a deadline has passed: writerFinished_ keeps the second call from
// queuing anything more, and it just waits for the thread.
bool UserLogBuffer::finishWriting(const QDeadlineTimer& deadline)
{
    quint64 sent = 0;
    {
        std::lock_guard lock(mutex_);
        if (!writerFinished_) {
            // Every line handed over reaches its file: the lines short of a
            // full batch go as a last one, and the writer's loop is told to
            // quit only behind the batches already queued to it (a plain
            // quit() would end the loop with them still waiting).
            while (sent_ < total_)
                flushBatchLocked();
            writerFinished_ = true;
            QMetaObject::invokeMethod(writer_, [thread = writerThread_] { thread->quit(); }, Qt::QueuedConnection);
        }
        // Copied under the lock for the warning below, which runs without it; appending threads
        // are not held up during the wait.
        sent = sent_;
    }
    if (writerThread_->wait(deadline))
        return true;
    qWarning().noquote() << QStringLiteral("[UserLogBuffer] the system log writer did not finish in time: lines "
                                           "%1 to %2 of this run may be missing from %3")
                                .arg(handled_->load() + 1)
                                .arg(sent)
                                .arg(logFolder_);
    return false;
}

quint64 UserLogBuffer::totalLines() const
{
    std::lock_guard lock(mutex_);
    return total_;
}

quint64 UserLogBuffer::sentCount() const
{
    std::lock_guard lock(mutex_);
    return sent_;
}

// The caller holds mutex_. writeIndex_ and total_ must advance together, as collect() looks for
// line k in slot k % kSlots.
void UserLogBuffer::store(const QByteArray& bytes)
{
    Slot& slot = ring_[writeIndex_];
    const int n = int(std::min<qsizetype>(bytes.size(), kSlotBytes));
    std::memcpy(slot.bytes, bytes.constData(), size_t(n));
    slot.length = n;
    writeIndex_ = (writeIndex_ + 1) % kSlots;
    ++total_;
}

bool UserLogBuffer::appendLine(const QString& line)
{
    const QByteArray bytes = line.toUtf8();
    const qsizetype keep = utf8Cut(bytes, kSlotBytes);
    std::lock_guard lock(mutex_);
    // A line that is too long takes two slots and counts as two lines; both are stored under one
    // lock, so no other line comes between it and its notice.
    store(bytes.left(keep));
    if (keep < bytes.size())
        store(QByteArray(kTruncatedNotice));
    // True tells the caller that a full batch is waiting; nothing is flushed here.
    return total_ >= sent_ + kBatchLines;
}

quint64 UserLogBuffer::oldestInRing() const
{
    // With kSlots + 5 lines stored, numbers 0 to 4 have been overwritten and 5 is the oldest left.
    return total_ > quint64(kSlots) ? total_ - kSlots : 0;
}

// The caller holds mutex_. A `from` already overwritten is raised to the oldest line left, and
// `first` receives the actual start even when no lines are returned.
QStringList UserLogBuffer::collect(quint64 from, quint64 count, quint64* first) const
{
    const quint64 start = std::max(from, oldestInRing());
    if (first)
        *first = start;
    QStringList lines;
    if (start >= total_)
        return lines;
    const quint64 n = std::min(count, total_ - start);
    lines.reserve(qsizetype(n));
    for (quint64 k = start; k < start + n; ++k) {
        const Slot& slot = ring_[size_t(k % kSlots)];
        // An empty line has a number but is left out, so the list can be shorter than n; callers
        // must count by `first`, not by its size.
        if (slot.length <= 0)
            continue;
        lines << QString::fromUtf8(slot.bytes, slot.length);
    }
    return lines;
}

void UserLogBuffer::flushBatch()
{
    std::lock_guard lock(mutex_);
    flushBatchLocked();
}

void UserLogBuffer::flushBatchLocked()
{
    // Anything posted now would land behind the writer's quit, so the lines are only counted as
    // sent.
    if (writerFinished_) {
        sent_ = total_;
        return;
    }
    quint64 first = 0;
    const QStringList lines = collect(sent_, kBatchLines, &first);
    const QString path = logFolder_ + QLatin1Char('/') + baseNameLocked() + QStringLiteral(".txt");
    // Count exactly what was handed over, so that no line goes to two files
    // (lines overwritten before the flush are skipped, not counted twice).
    sent_ = std::min(total_, first + quint64(kBatchLines));
    if (lines.isEmpty())
        return;
    // The lambda carries its own copies and never touches this object's guarded members from the
    // writer's thread.
    QMetaObject::invokeMethod(writer_, [writer = writer_, lines, path, handled = handled_, last = sent_] {
        writer->enqueueSnapshot(lines, path);
        handled->store(last);
    }, Qt::QueuedConnection);
}

QString UserLogBuffer::text() const
{
    std::lock_guard lock(mutex_);
    return collect(viewStart_, kSlots).join(QLatin1Char('\n'));
}

QStringList UserLogBuffer::linesSince(quint64 from) const
{
    std::lock_guard lock(mutex_);
    return collect(std::max(from, viewStart_), kSlots);
}

void UserLogBuffer::clear()
{
    std::lock_guard lock(mutex_);
    // Only the view moves: lines not yet sent stay in the ring and still reach the writer.
    viewStart_ = total_;
}

// Returns 0 when saved, 1 when no line is waiting, and 2 when the path is empty or the write
// failed.
int UserLogBuffer::saveTo(const QString& filePath)
{
    if (filePath.isEmpty())
        return 2;
    QStringList lines;
    quint64 total = 0;
    {
        std::lock_guard lock(mutex_);
        if (sent_ >= total_)
            return 1;
        const quint64 waiting = std::min<quint64>(total_ - sent_, kSlots);
        lines = collect(total_ - waiting, waiting);
        total = total_;
    }

    const QFileInfo info(filePath);
    const QString folder = info.absolutePath();
    if (sameFolder(folder, logFolder_))
        LogFileWriter::pruneFolder(logFolder_, LogFileWriter::kFolderBudget);
    // saveFileAtomically() does not create folders; if this fails, the save below fails too and
    // returns 2.
    QDir().mkpath(folder);

    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += line.toUtf8();
        bytes += '\n';
    }
    // A save that did not reach the disk keeps the lines waiting, and the
    // file the user chose stays as it was.
    const SaveResult saved = saveFileAtomically(filePath, bytes, QIODevice::Text);
    if (!saved) {
        qWarning().noquote() << "[UserLogBuffer]" << saved.error;
        return 2;
    }
    std::lock_guard lock(mutex_);
    // The lock was free during the write: a flush may have moved sent_ further, so it never goes
    // back, and lines appended since then lie beyond `total` and keep waiting.
    sent_ = std::max(sent_, total);
    return 0;
}

void UserLogBuffer::setDeviceInfo(const QString& product, const QString& serialNumber, const QString& firmware)
{
    std::lock_guard lock(mutex_);
    product_ = orUnknown(product);
    serialNumber_ = orUnknown(serialNumber);
    firmware_ = orUnknown(firmware);
}

QString UserLogBuffer::baseName() const
{
    std::lock_guard lock(mutex_);
    return baseNameLocked();
}

// For callers that already hold mutex_, such as flushBatchLocked(). The time has whole seconds, so
// two calls within one second give the same name if the device info is unchanged.
QString UserLogBuffer::baseNameLocked() const
{
    // One arg() call fills all the places at once, so a "%2" inside a device text is not taken for
    // a place to fill.
    return QStringLiteral("%1_%2_f%3_Bench%4_%5")
        .arg(fileNamePart(product_), fileNamePart(serialNumber_), fileNamePart(firmware_),
             QString::fromLatin1(kAppVersion),
             QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")));
}

QString UserLogBuffer::manualSaveFilePath() const
{
    return logFolder_ + QLatin1Char('/') + baseName() + QStringLiteral("_manual.txt");
}

} // namespace corvane::hmi
