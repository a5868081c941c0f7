#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__)
#include <immintrin.h>
#endif

namespace corvane::hmi {

// A hold of a lock that its holders keep for a few dozen nanoseconds at a
// time (a producer's queue: the producer for a row, the writer for a swap):
// taken after a moment of trying rather than by sleeping on it at once,
// which would cost both sides a trip through the scheduler for what that
// moment gets.
class BriefLock {
public:
    explicit BriefLock(std::mutex& mutex)
        : mutex_(mutex)
    {
        if (mutex_.try_lock())
            return;
        for (int i = 0; i < 128; ++i) {
#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__)
            _mm_pause();
#endif
            if (mutex_.try_lock())
                return;
        }
        mutex_.lock();
    }
    ~BriefLock() { mutex_.unlock(); }
    BriefLock(const BriefLock&) = delete;
    BriefLock& operator=(const BriefLock&) = delete;

private:
    std::mutex& mutex_;
};

// Rows a writer took off its queues: the bytes of each row, one after
// another, and where each row ends in them. `next` is the first row the
// writer has not handled yet.
struct RowBatch {
    QByteArray bytes;
    QList<qsizetype> ends;
    qsizetype next = 0;

    qsizetype size() const { return ends.size(); }
    bool done() const { return next == ends.size(); }
    qsizetype rowStart(qsizetype row) const { return row == 0 ? 0 : ends.at(row - 1); }
    bool isEmptyRow(qsizetype row) const { return ends.at(row) == rowStart(row); }
    // Emptied, its room kept for the next batch.
    void clear()
    {
        bytes.resize(0);
        ends.resize(0);
        next = 0;
    }
};

// The rows of a log on their way from producers on any thread to the log's
// one writer thread. Each producer thread queues its rows in a queue of its
// own, as the bytes the writer needs, so that producers on several threads
// never wait for each other, nor write to memory another producer writes
// to; the lock of a producer's queue is only ever shared with the writer,
// which empties it once per batch.
//
// Every row is stamped with the monotonic clock as it is queued, and a
// producer returns only once the clock has passed its row's stamp: a row
// queued after another, on any thread, has the later stamp, and take()
// hands the rows out in the order of their stamps.
//
// The writer's side (take, waiting, discard) holds a lock of its own while it
// looks at the producers' queues; a producer takes it only for its first row.
class RowQueues {
public:
    RowQueues();
    ~RowQueues();
    RowQueues(const RowQueues&) = delete;
    RowQueues& operator=(const RowQueues&) = delete;

    // Queues one row on the calling thread: `fill(QByteArray& bytes, qint64
    // stamp)` appends the row's bytes; `stamp` is the row's reading of the
    // monotonic clock (std::chrono::steady_clock, in its ticks). Returns how
    // many rows wait in this thread's queue now, or -1 when the queues refuse
    // rows (the row is counted dropped).
    template <typename Fill>
    qsizetype push(Fill&& fill);

    // Moves the rows every producer had queued when it looked, at most
    // `most` of them, in the order they were queued, to the end of `batch`.
    // Returns how many.
    qint64 take(RowBatch& batch, qsizetype most);
    // Rows queued since the queues were made.
    qint64 queued();
    // Rows queued and neither taken nor discarded.
    qint64 waiting();
    // The same without a look under the producers' locks: a row being
    // queued right now may be missing from it. Enough to decide whether to
    // let more rows gather.
    qint64 waitingSoFar();

    // From now on rows are refused and counted dropped. Once this returns,
    // waiting() counts every row accepted before it.
    void refuse();
    // Rows are accepted again.
    void accept();
    bool refusing() const { return refusing_.load(); }
    // Lets go of every row waiting; returns how many there were.
    qint64 discard();

    qint64 dropped() const { return dropped_.load(); }
    void resetDropped() { dropped_.store(0); }

private:
    struct Producer;
    struct ProducerRef;
    struct ThreadProducers;
    // The queue of the calling thread, made on its first row. A thread
    // whose own storage has already gone (a row queued while the thread
    // ends) gets it from the list, held by `late` while it queues.
    Producer* producerOfThisThread(std::shared_ptr<Producer>& late);
    // The calling thread's queue in the list, made and listed when there is
    // none; not gone.
    std::shared_ptr<Producer> listedProducerOfThisThread();
    static qint64 orderStamp()
    {
        // The monotonic clock, which never goes back, not even from one
        // processor to another: a reading taken after another, on any
        // thread, is not smaller.
        return std::chrono::steady_clock::now().time_since_epoch().count();
    }
    // Whether two readings of the clock in a row may be equal (a clock of
    // coarse steps); looked at once.
    static bool clockMayRepeat();
    // The rows of every producer's queue to the writer's side of it, behind
    // those not handed out yet. Holds registry_.
    void moveQueuedRows();
    // queued() for a caller that holds registry_.
    qint64 queuedLocked();
    // Producers whose thread has ended and whose rows are all taken are let
    // go. Holds registry_.
    void dropEndedProducers();
    // One row in take()'s merge: its stamp less the earliest one of the
    // merge, and where it is.
    struct MergeRow {
        quint64 key;
        quint32 producer;
        quint32 row;
    };
    // Sorts `rows` by key, keeping rows of equal keys in the order they come
    // in; `largest` is the largest key.
    static void sortByKey(std::vector<MergeRow>& rows, std::vector<MergeRow>& scratch, quint64 largest);

    // What every row reads sits on a cache line of its own, which is only
    // written to when rows are refused.
    alignas(64) const quint64 id_;
    std::atomic<bool> refusing_ {false};
    std::atomic<qint64> dropped_ {0};

    alignas(64) std::mutex registry_;
    // Guarded by registry_.
    std::vector<std::shared_ptr<Producer>> producers_;
    // take()'s room, kept from one take to the next.
    std::vector<qsizetype> mergeEnds_;
    std::vector<MergeRow> mergeRows_;
    std::vector<MergeRow> mergeScratch_;
    qint64 taken_ = 0;       // rows handed out by take()
    qint64 discarded_ = 0;   // rows let go by discard()
    qint64 queuedByGone_ = 0; // rows queued by producers let go
};

// What wakes the writer of RowQueues from a producer: a first row while the
// writer waits for one, a producer's queue grown full while it lets rows
// gather, nothing while it writes. Every row reads it, and the writer writes
// to it only a few times a batch: it sits on a cache line of its own.
class WriterWake {
public:
    enum Want : int { None, OnFirstRow, OnFullQueue };

    // Writer side.
    void want(Want want) { want_.store(want); }
    bool wanted(Want want) const { return want_.load() == want; }

    // Producer side, after a row was queued with `waiting` rows in its
    // thread's queue: true for the one producer that is to wake the writer
    // (under the writer's lock, so that a writer about to wait is not
    // missed).
    bool takeAfterRow(qsizetype waiting, qsizetype full)
    {
        const int want = want_.load();
        return (want == OnFirstRow || (want == OnFullQueue && waiting >= full)) && want_.exchange(None) != None;
    }

private:
    alignas(64) std::atomic<int> want_ {None};
};

// A producer thread's queue. The producer appends under `mutex`; the writer
// swaps the whole queue out under it, into its own side, where rows stamped
// after the writer looked wait for its next take().
struct RowQueues::Producer {
    std::thread::id thread;
    // The thread has ended, or no longer finds this queue without a look
    // at the list: once its rows are taken the queue may go.
    std::atomic<bool> gone {false};
    std::mutex mutex;
    // Guarded by mutex: the bytes of the rows, where each row ends in them
    // and its stamp. How many rows this thread has queued is written under
    // it too, and may be read without it for a first look.
    QByteArray bytes;
    std::vector<std::pair<qsizetype, qint64>> rows;
    std::atomic<qint64> queued {0};

    // The writer's side, on cache lines of its own: the rows taken and not
    // yet handed out, and the emptied buffers the producer gets next, their
    // room kept.
    alignas(64) QByteArray takenBytes;
    std::vector<std::pair<qsizetype, qint64>> takenRows;
    std::size_t nextTaken = 0;
    QByteArray spareBytes;
    std::vector<std::pair<qsizetype, qint64>> spareRows;
    qsizetype rowStart(std::size_t row) const { return row == 0 ? 0 : takenRows[row - 1].first; }
    bool allTaken() const { return nextTaken == takenRows.size(); }
};

template <typename Fill>
qsizetype RowQueues::push(Fill&& fill)
{
    std::shared_ptr<Producer> late;
    Producer* const producer = producerOfThisThread(late);
    qint64 stamp = 0;
    qsizetype waiting = 0;
    {
        BriefLock lock(producer->mutex);
        // Read under the lock: a writer that refuses rows and then takes
        // this lock finds every row accepted before.
        if (refusing_.load(std::memory_order_relaxed)) {
            dropped_.fetch_add(1);
            if (late)
                late->gone.store(true);
            return -1;
        }
        QByteArray& bytes = producer->bytes;
        const qsizetype start = bytes.size();
        // Stamped under the lock: a writer that read the clock before it
        // takes this lock finds every row stamped before its reading.
        stamp = orderStamp();
        try {
            fill(bytes, stamp);
            producer->rows.emplace_back(bytes.size(), stamp);
        } catch (...) {
            // No part of a row that is not queued stays in front of the next.
            bytes.resize(start);
            throw;
        }
        producer->queued.store(producer->queued.load(std::memory_order_relaxed) + 1, std::memory_order_release);
        waiting = qsizetype(producer->rows.size());
    }
    if (late)
        late->gone.store(true);
    // Whatever is queued once this returns gets a later stamp than this row,
    // so that equal stamps only ever fall to rows that no order relates. A
    // clock that moves on between any two readings in a row gives that by
    // itself: a row queued after this one on another thread reads it later
    // still, once it has learnt of this one.
    if (clockMayRepeat()) {
        while (orderStamp() <= stamp) {
        }
    }
    return waiting;
}

} // namespace corvane::hmi
