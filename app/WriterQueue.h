#pragma once

#include <QDeadlineTimer>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QWaitCondition>
#include <QtCore/qtsan_impl.h>
#include <QtGlobal>

#include <utility>

namespace corvane::hmi {

// Waits on `condition`, which lets go of `mutex` (held by the caller) while it
// waits and takes it again before it returns. Qt does both inside its own
// library, which is not built for the thread sanitizer; telling the sanitizer
// here keeps its view of who holds the mutex right. Elsewhere the annotations
// compile to nothing.
inline bool waitReleasing(QWaitCondition& condition, QMutex& mutex,
                          QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever))
{
    QtTsan::mutexPreUnlock(&mutex, 0u);
    QtTsan::mutexPostUnlock(&mutex, 0u);
    const bool woken = condition.wait(&mutex, deadline);
    QtTsan::mutexPreLock(&mutex, 0u);
    QtTsan::mutexPostLock(&mutex, 0u, 0);
    return woken;
}

// The queue between producers on any thread and one writer thread of a log.
// Producers only append under the lock and wake the writer; the writer takes
// items off under the same lock and does its disk work outside it. Once the
// writer has ended, whatever producers hand in is counted as dropped instead
// of piling up where nobody will ever take it.
//
// The owner may guard more of its own state with `mutex` (counters, flags);
// `locked` reads such a member under it.
template <typename T>
class WriterQueue {
public:
    // Appends the item and wakes the writer; false, and counted as dropped,
    // once the writer has ended.
    bool push(T item)
    {
        QMutexLocker lock(&mutex);
        return pushLocked(std::move(item));
    }

    // push() for a caller that already holds the lock. A writer that is
    // busy, or gathering items on purpose, need not be woken for each one:
    // `wake` false leaves it be.
    bool pushLocked(T item, bool wake = true)
    {
        if (writerEnded) {
            ++dropped;
            return false;
        }
        items.append(std::move(item));
        ++enqueued;
        if (wake)
            wakeUp.wakeOne();
        return true;
    }

    // A copy of a value guarded by the lock.
    template <typename V>
    V locked(const V& value)
    {
        QMutexLocker lock(&mutex);
        return value;
    }

    QMutex mutex;
    QWaitCondition wakeUp;   // an item was queued, or the writer is told to look again
    QList<T> items;          // oldest first
    qint64 enqueued = 0;     // items accepted
    qint64 dropped = 0;      // items refused because the writer had ended
    bool writerEnded = false;
};

} // namespace corvane::hmi
