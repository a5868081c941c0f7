#include "RowQueues.h"

#include <algorithm>
#include <array>

namespace corvane::hmi {

namespace {

std::atomic<quint64> g_nextQueuesId {1};
// Set once the thread's own storage of its queues has gone, as the thread
// ends; a plain flag that is still there for whatever runs after it.
thread_local bool tl_producersGone = false;
// The emptied buffers a producer gets back keep at most this much room; a
// burst's larger ones are let go.
constexpr qsizetype kKeptBufferBytes = 4 * 1024 * 1024;

} // namespace

struct RowQueues::ProducerRef {
    quint64 queues = 0;
    std::shared_ptr<Producer> producer;
};

// What a producer thread keeps: its queues of the few logs it writes to,
// found by the number of the log's queues, which no other queues ever have
// (queues gone never match). One thread-local object, so that a row looks up
// its thread's storage once. When the thread ends, its queues are marked
// gone, and their writers let them go once they are empty.
struct RowQueues::ThreadProducers {
    std::array<ProducerRef, 8> known {};
    unsigned nextReplaced = 0;

    ThreadProducers() = default;
    ThreadProducers(const ThreadProducers&) = delete;
    ThreadProducers& operator=(const ThreadProducers&) = delete;
    ~ThreadProducers()
    {
        tl_producersGone = true;
        for (const ProducerRef& ref : known) {
            if (ref.producer)
                ref.producer->gone.store(true);
        }
    }
};

RowQueues::RowQueues()
    : id_(g_nextQueuesId.fetch_add(1))
{
}

RowQueues::~RowQueues() = default;

bool RowQueues::clockMayRepeat()
{
    static const bool repeats = [] {
        qint64 last = orderStamp();
        for (int i = 0; i < 4096; ++i) {
            const qint64 now = orderStamp();
            if (now <= last)
                return true;
            last = now;
        }
        return false;
    }();
    return repeats;
}

std::shared_ptr<RowQueues::Producer> RowQueues::listedProducerOfThisThread()
{
    std::lock_guard<std::mutex> lock(registry_);
    const std::thread::id self = std::this_thread::get_id();
    std::shared_ptr<Producer> producer;
    for (const auto& p : producers_) {
        if (p->thread == self)
            producer = p;
    }
    if (!producer) {
        producer.reset(new Producer);
        producer->thread = self;
        producers_.push_back(producer);
    }
    producer->gone.store(false);
    return producer;
}

RowQueues::Producer* RowQueues::producerOfThisThread(std::shared_ptr<Producer>& late)
{
    if (tl_producersGone) {
        // Kept while the row is queued; gone again once it is.
        late = listedProducerOfThisThread();
        return late.get();
    }
    thread_local ThreadProducers mine;
    for (const ProducerRef& ref : mine.known) {
        if (ref.queues == id_)
            return ref.producer.get();
    }
    ProducerRef& slot = mine.known[mine.nextReplaced++ % mine.known.size()];
    // A queue put out of the thread's cache is found again through the list
    // of its log, or made anew once its writer has let it go.
    if (slot.producer)
        slot.producer->gone.store(true);
    slot = {id_, listedProducerOfThisThread()};
    return slot.producer.get();
}

qint64 RowQueues::queuedLocked()
{
    qint64 total = queuedByGone_;
    for (const auto& p : producers_) {
        BriefLock lock(p->mutex);
        total += p->queued.load(std::memory_order_relaxed);
    }
    return total;
}

qint64 RowQueues::waitingSoFar()
{
    std::lock_guard<std::mutex> registry(registry_);
    qint64 total = queuedByGone_;
    for (const auto& p : producers_)
        total += p->queued.load(std::memory_order_acquire);
    return total - taken_ - discarded_;
}

qint64 RowQueues::queued()
{
    std::lock_guard<std::mutex> registry(registry_);
    return queuedLocked();
}

qint64 RowQueues::waiting()
{
    std::lock_guard<std::mutex> registry(registry_);
    return queuedLocked() - taken_ - discarded_;
}

void RowQueues::refuse()
{
    refusing_.store(true);
}

void RowQueues::accept()
{
    refusing_.store(false);
}

qint64 RowQueues::discard()
{
    std::lock_guard<std::mutex> registry(registry_);
    qint64 rows = 0;
    for (const auto& p : producers_) {
        Producer& producer = *p;
        {
            BriefLock lock(producer.mutex);
            rows += qint64(producer.rows.size());
            producer.bytes.resize(0);
            producer.rows.clear();
        }
        rows += qint64(producer.takenRows.size() - producer.nextTaken);
        producer.takenBytes.resize(0);
        producer.takenRows.clear();
        producer.nextTaken = 0;
    }
    discarded_ += rows;
    dropEndedProducers();
    return rows;
}

void RowQueues::dropEndedProducers()
{
    std::erase_if(producers_, [this](const std::shared_ptr<Producer>& p) {
        if (!p->gone.load() || !p->allTaken())
            return false;
        BriefLock lock(p->mutex);
        if (!p->rows.empty())
            return false;
        queuedByGone_ += p->queued.load(std::memory_order_relaxed);
        return true;
    });
}

void RowQueues::moveQueuedRows()
{
    for (const auto& p : producers_) {
        Producer& producer = *p;
        {
            // Under the lock the queue is only swapped for the spare one.
            BriefLock lock(producer.mutex);
            if (producer.rows.empty())
                continue;
            producer.spareBytes.swap(producer.bytes);
            producer.spareRows.swap(producer.rows);
        }
        if (producer.allTaken()) {
            producer.takenBytes.swap(producer.spareBytes);
            producer.takenRows.swap(producer.spareRows);
            producer.nextTaken = 0;
        } else {
            // Rows not handed out yet wait in front of the new ones; those
            // handed out are let go once they are the larger part, so that
            // moving the rest costs no more than handing them out did.
            const qsizetype from = producer.rowStart(producer.nextTaken);
            if (from >= producer.takenBytes.size() - from) {
                producer.takenBytes.remove(0, from);
                producer.takenRows.erase(producer.takenRows.begin(),
                                         producer.takenRows.begin() + qsizetype(producer.nextTaken));
                for (auto& row : producer.takenRows)
                    row.first -= from;
                producer.nextTaken = 0;
            }
            const qsizetype offset = producer.takenBytes.size();
            producer.takenBytes.append(producer.spareBytes);
            for (const auto& [end, stamp] : producer.spareRows)
                producer.takenRows.emplace_back(end + offset, stamp);
        }
        producer.spareBytes.resize(0);
        producer.spareRows.clear();
        if (producer.spareBytes.capacity() > kKeptBufferBytes) {
            producer.spareBytes = QByteArray();
            producer.spareRows = {};
        }
    }
}

qint64 RowQueues::take(RowBatch& batch, qsizetype most)
{
    std::lock_guard<std::mutex> registry(registry_);
    // Every row stamped before `until` is in a producer's queue once its lock
    // was taken: a row takes its stamp under that lock.
    const qint64 until = orderStamp();
    moveQueuedRows();
    // Room for all of them at once: the runs below are copied in without a
    // look at the room left.
    qsizetype bytes = 0;
    qsizetype rows = 0;
    for (const auto& p : producers_) {
        bytes += p->takenBytes.size() - p->rowStart(p->nextTaken);
        rows += qsizetype(p->takenRows.size() - p->nextTaken);
    }
    batch.bytes.reserve(batch.bytes.size() + bytes);
    batch.ends.reserve(batch.ends.size() + std::min(rows, most));
    // Each producer's rows are in stamp order already: merged by their
    // stamps, equal ones (rows of no known order) by the producers' places,
    // a run of one producer's rows copied at once. The stamp of each
    // producer's next row sits in one small array, `until` for none.
    const std::size_t count = producers_.size();
    std::vector<qint64>& heads = mergeHeads_;
    heads.resize(count);
    const auto headOf = [until](const Producer& p) {
        return p.allTaken() ? until : std::min(until, p.takenRows[p.nextTaken].second);
    };
    for (std::size_t i = 0; i < count; ++i)
        heads[i] = headOf(*producers_[i]);
    qint64 taken = 0;
    for (;;) {
        // The earliest head and the one after it; on equal stamps the
        // earlier producer.
        std::size_t best = 0;
        qint64 bound = until;
        std::size_t second = count;
        for (std::size_t i = 1; i < count; ++i) {
            if (heads[i] < heads[best]) {
                bound = heads[best];
                second = best;
                best = i;
            } else if (heads[i] < bound) {
                bound = heads[i];
                second = i;
            }
        }
        if (count == 0 || heads[best] >= until || taken == most)
            break;
        // The run goes on while its rows come before the other producers'
        // next ones.
        const bool firstOnTie = second == count || best < second;
        Producer& current = *producers_[best];
        const std::size_t first = current.nextTaken;
        std::size_t last = first;
        const qsizetype base = batch.bytes.size() - current.rowStart(first);
        const std::size_t end = std::min(current.takenRows.size(), first + std::size_t(most - taken));
        while (last < end) {
            const qint64 stamp = current.takenRows[last].second;
            if (stamp >= until || stamp > bound || (stamp == bound && !firstOnTie))
                break;
            batch.ends.append(current.takenRows[last].first + base);
            ++last;
        }
        taken += qint64(last - first);
        const qsizetype from = current.rowStart(first);
        batch.bytes.append(current.takenBytes.constData() + from, current.rowStart(last) - from);
        current.nextTaken = last;
        heads[best] = headOf(current);
    }
    taken_ += taken;
    dropEndedProducers();
    return taken;
}

} // namespace corvane::hmi
