#include "RowQueues.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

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

// A sort by digits of 11 bits from the lowest up, as many as the largest key
// has: no comparison whose outcome a branch has to guess, which a merge of
// producers whose rows interleave row by row cannot avoid.
void RowQueues::sortByKey(std::vector<MergeRow>& rows, std::vector<MergeRow>& scratch, quint64 largest)
{
    constexpr int kBits = 11;
    constexpr std::size_t kBuckets = std::size_t(1) << kBits;
    scratch.resize(rows.size());
    for (int shift = 0; shift < 64 && (largest >> shift) != 0; shift += kBits) {
        std::array<std::size_t, kBuckets> start {};
        for (const MergeRow& r : rows)
            ++start[(r.key >> shift) & (kBuckets - 1)];
        std::size_t at = 0;
        for (std::size_t& s : start)
            at += std::exchange(s, at);
        for (const MergeRow& r : rows)
            scratch[start[(r.key >> shift) & (kBuckets - 1)]++] = r;
        rows.swap(scratch);
    }
}

qint64 RowQueues::take(RowBatch& batch, qsizetype most)
{
    std::lock_guard<std::mutex> registry(registry_);
    // Every row stamped before `until` is in a producer's queue once its lock
    // was taken: a row takes its stamp under that lock.
    const qint64 until = orderStamp();
    moveQueuedRows();
    const std::size_t count = producers_.size();
    // Each producer's rows are in stamp order already; those stamped before
    // `before` are the ones of this take, a run from its next row on. `before`
    // is `until`, or earlier when more rows than `most` wait: the latest
    // stamp that leaves no more than `most` of them (at least the rows of the
    // earliest stamp), so that the rows sorted are about those handed out.
    std::vector<qsizetype>& ends = mergeEnds_;
    ends.resize(count);
    const auto rowsBefore = [this, &ends, count](qint64 before) {
        qsizetype rows = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const Producer& p = *producers_[i];
            const auto from = p.takenRows.begin() + qsizetype(p.nextTaken);
            ends[i] = std::partition_point(from, p.takenRows.end(),
                                           [before](const auto& row) { return row.second < before; })
                - p.takenRows.begin();
            rows += ends[i] - qsizetype(p.nextTaken);
        }
        return rows;
    };
    qint64 before = until;
    qsizetype rows = rowsBefore(before);
    if (rows == 0 || most <= 0) {
        dropEndedProducers();
        return 0;
    }
    qint64 earliest = until;
    for (const auto& p : producers_) {
        if (!p->allTaken())
            earliest = std::min(earliest, p->takenRows[p->nextTaken].second);
    }
    if (rows > most) {
        // The latest `before` in (earliest, until] with no more than `most`.
        qint64 low = earliest + 1;
        qint64 high = until;
        while (low < high) {
            const qint64 mid = low + (high - low + 1) / 2;
            if (rowsBefore(mid) <= most)
                low = mid;
            else
                high = mid - 1;
        }
        before = low;
        rows = rowsBefore(before);
    }

    // The rows in stamp order; rows of equal stamps (of no known order) by
    // the producers' places, as they are laid out before the sort.
    std::vector<MergeRow>& merge = mergeRows_;
    merge.clear();
    merge.reserve(std::size_t(rows));
    for (std::size_t i = 0; i < count; ++i) {
        const Producer& p = *producers_[i];
        for (qsizetype r = qsizetype(p.nextTaken); r < ends[i]; ++r)
            merge.push_back({quint64(p.takenRows[std::size_t(r)].second - earliest), quint32(i), quint32(r)});
    }
    sortByKey(merge, mergeScratch_, quint64(before - 1 - earliest));
    // Rows of equal stamps past `most` stay; those taken are still a run
    // from each producer's next row on.
    const qsizetype taken = std::min(rows, most);

    // The bytes copied straight into room made once, a run of one
    // producer's rows at a time.
    qsizetype bytes = 0;
    for (qsizetype k = 0; k < taken; ++k) {
        const MergeRow& m = merge[std::size_t(k)];
        const Producer& p = *producers_[m.producer];
        bytes += p.takenRows[m.row].first - p.rowStart(m.row);
    }
    const qsizetype at = batch.bytes.size();
    const qsizetype firstEnd = batch.ends.size();
    batch.bytes.resize(at + bytes);
    batch.ends.resize(firstEnd + taken);
    char* const out = batch.bytes.data();
    qsizetype* const endsOut = batch.ends.data() + firstEnd;
    qsizetype to = at;
    for (qsizetype k = 0; k < taken;) {
        const MergeRow& m = merge[std::size_t(k)];
        Producer& p = *producers_[m.producer];
        const qsizetype from = p.rowStart(m.row);
        const qsizetype base = to - from;
        quint32 last = m.row;
        do {
            endsOut[k++] = p.takenRows[last].first + base;
            ++last;
        } while (k < taken && merge[std::size_t(k)].producer == m.producer && merge[std::size_t(k)].row == last);
        const qsizetype length = p.rowStart(last) - from;
        std::memcpy(out + to, p.takenBytes.constData() + from, std::size_t(length));
        to += length;
        p.nextTaken = last;
    }
    taken_ += taken;
    dropEndedProducers();
    return taken;
}

} // namespace corvane::hmi
