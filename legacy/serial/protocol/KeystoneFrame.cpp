#include "legacy/serial/protocol/KeystoneFrame.h"

#include "legacy/serial/protocol/Crc16.h"

#include <algorithm>
#include <cstring>

namespace keystone {

size_t encodeFrame(uint8_t* out, size_t capacity, uint8_t cmd, uint8_t childId, uint8_t writeFlag,
                   const uint8_t* payload, size_t n)
{
    if (n > size_t(kMaxPayload) || capacity < n + kFrameOverhead || (n > 0 && payload == nullptr))
        return 0;
    out[0] = 0xEE;
    out[1] = 0xAA;
    out[2] = 0x01;
    out[3] = 0x01;
    out[4] = cmd;
    out[5] = childId;
    out[6] = writeFlag;
    out[7] = uint8_t(n);
    if (n > 0)
        std::memcpy(out + kHeaderSize, payload, n);
    const uint16_t crc = crc16Xmodem(out, n + kHeaderSize);
    out[n + 8] = uint8_t(crc & 0xFF);
    out[n + 9] = uint8_t(crc >> 8);
    return n + kFrameOverhead;
}

QByteArray encodeFrame(const FrameData& frame)
{
    const size_t n = size_t(frame.data.size());
    if (n > size_t(kMaxPayload))
        return {};
    QByteArray out(qsizetype(n + kFrameOverhead), Qt::Uninitialized);
    encodeFrame(reinterpret_cast<uint8_t*>(out.data()), size_t(out.size()), frame.cmd, frame.childId,
                frame.writeFlag, reinterpret_cast<const uint8_t*>(frame.data.constData()), n);
    return out;
}

namespace {

// The check of a frame's first four bytes, the same in every frame.
const uint8_t kMagicAndAddress[4] = {0xEE, 0xAA, 0x01, 0x01};
const uint16_t kMagicAndAddressCrc = crc16Xmodem(kMagicAndAddress, 4);

// Length of the valid whole frame at the start of `f` (`size` bytes there),
// or 0. Inline: it is checked once per frame taken.
inline int validFrameAt(const uint8_t* f, qsizetype size)
{
    if (size < kFrameOverhead)
        return 0;
    if (f[0] != 0xEE || f[1] != 0xAA || f[2] != 0x01 || f[3] != 0x01)
        return 0;
    const int length = f[7];
    if (size < length + kFrameOverhead)
        return 0;
    const uint16_t crc = crc16XmodemFrom(kMagicAndAddressCrc, f + 4, size_t(length) + kHeaderSize - 4);
    return crc == uint16_t(f[length + 8] | (f[length + 9] << 8)) ? length + kFrameOverhead : 0;
}

bool isCandidate(const uint8_t* f) { return f[0] == 0xEE && f[1] == 0xAA && f[2] == 0x01 && f[3] == 0x01; }

void recomputePendingEnd(Lookahead& state)
{
    state.pendingEnd = Lookahead::kNone;
    for (const auto& [start, end] : state.pending)
        state.pendingEnd = std::min(state.pendingEnd, end);
}

// The front of the buffer lost `n` bytes: what was looked at moves with it.
void dropFront(Lookahead& state, qsizetype n)
{
    state.waitFor = 0;
    state.scanned = std::max<qsizetype>(1, state.scanned - n);
    state.validAt = state.validAt > n ? state.validAt - n : 0;
    if (state.pending.empty())
        return;
    // A candidate that is now the front is the front's to check.
    std::erase_if(state.pending, [n](const std::pair<qsizetype, qsizetype>& p) { return p.first <= n; });
    for (auto& [start, end] : state.pending) {
        start -= n;
        end -= n;
    }
    recomputePendingEnd(state);
}

// Whether a whole valid frame starts anywhere after the front. Each start is
// looked at once and each candidate checked once, when its last byte has
// come: bytes that arrive a few at a time cost one look each.
bool wholeFrameAfterFront(const uint8_t* bytes, qsizetype size, Lookahead& state)
{
    if (state.validAt > 0)
        return true;
    if (size >= state.pendingEnd) {
        for (auto it = state.pending.begin(); it != state.pending.end();) {
            if (it->second > size) {
                ++it;
                continue;
            }
            const qsizetype start = it->first;
            it = state.pending.erase(it);
            if (validFrameAt(bytes + start, size - start) > 0) {
                state.validAt = start;
                break;
            }
        }
        recomputePendingEnd(state);
        if (state.validAt > 0)
            return true;
    }
    for (qsizetype j = state.scanned; j + kHeaderSize <= size; ++j) {
        // Only an EE can start a candidate: the bytes up to the next one are
        // passed over at once.
        const uint8_t* ee = findStartByte(bytes + j, size_t(size - kHeaderSize + 1 - j));
        if (!ee) {
            state.scanned = size - kHeaderSize + 1;
            break;
        }
        j = ee - bytes;
        state.scanned = j + 1;
        if (!isCandidate(bytes + j))
            continue;
        const qsizetype end = j + bytes[j + 7] + kFrameOverhead;
        if (end > size) {
            state.pending.emplace_back(j, end);
            state.pendingEnd = std::min(state.pendingEnd, end);
        } else if (validFrameAt(bytes + j, size - j) > 0) {
            state.validAt = j;
            return true;
        }
    }
    return false;
}

// The search of takeFrame over any buffer of bytes: `Bytes` gives data()
// and size() of what is held, drops bytes off the front and can be left
// holding only a last EE. The frame found is handed to `found(frame,
// length)` (its payload's length) before it is dropped.
template <typename Bytes, typename Found>
bool takeFrameFrom(Bytes& buffer, Lookahead& state, Found&& found)
{
    for (;;) {
        const qsizetype size = buffer.size();
        if (size < kFrameOverhead)
            return false;
        const uint8_t* bytes = buffer.data();
        qsizetype magic = -1;
        for (const uint8_t* ee = bytes; (ee = findStartByte(ee, size_t(bytes + size - 1 - ee))); ++ee) {
            if (ee[1] == 0xAA) {
                magic = ee - bytes;
                break;
            }
        }
        if (magic < 0) {
            // Keep a last EE: it may be the first byte of a frame still coming.
            buffer.keepOnlyLast(bytes[size - 1] == 0xEE);
            state.reset();
            return false;
        }
        if (magic > 0) {
            buffer.dropFront(magic);
            dropFront(state, magic);
            bytes = buffer.data();
        }
        const qsizetype held = size - magic;
        if (held < kHeaderSize)
            return false;
        const int length = bytes[7];
        if (held < length + kFrameOverhead) {
            // A false start with a large length byte would hold back the
            // frames behind it until enough bytes arrive: give it up as soon
            // as a whole valid frame follows it.
            if (!wholeFrameAfterFront(bytes, held, state)) {
                state.waitFor = std::min<qsizetype>(length + kFrameOverhead, state.pendingEnd);
                return false;
            }
            buffer.dropFront(1);
            dropFront(state, 1);
            continue;
        }
        if (validFrameAt(bytes, held) == 0) {
            buffer.dropFront(1);
            dropFront(state, 1);
            continue;
        }
        found(bytes, length);
        buffer.dropFront(length + kFrameOverhead);
        dropFront(state, length + kFrameOverhead);
        return true;
    }
}

struct ArrayBytes {
    QByteArray& array;
    const uint8_t* data() const { return reinterpret_cast<const uint8_t*>(array.constData()); }
    qsizetype size() const { return array.size(); }
    void dropFront(qsizetype n) { array.remove(0, n); }
    void keepOnlyLast(bool keep) { array = keep ? QByteArray(1, char(0xEE)) : QByteArray(); }
    static void payload(QByteArray& out, const uint8_t* data, int length)
    {
        out = QByteArray(reinterpret_cast<const char*>(data), length);
    }
};

template <typename Out>
void setHeader(Out& out, const uint8_t* frame)
{
    out.cmd = frame[4];
    out.childId = frame[5];
    out.writeFlag = frame[6];
}

} // namespace

bool takeFrame(QByteArray& buffer, FrameData& out)
{
    Lookahead state;
    ArrayBytes bytes {buffer};
    return takeFrameFrom(bytes, state, [&](const uint8_t* frame, int length) {
        setHeader(out, frame);
        ArrayBytes::payload(out.data, frame + kHeaderSize, length);
    });
}

struct Receiver::Bytes {
    Receiver& r;
    const uint8_t* data() const { return r.bytes_.data() + r.head_; }
    qsizetype size() const { return r.size_ - r.head_; }
    void dropFront(qsizetype n)
    {
        r.head_ += n;
        if (r.head_ == r.size_) {
            r.size_ = 0;
            r.head_ = 0;
        }
    }
    void keepOnlyLast(bool keep)
    {
        // The storage holds at least the bytes looked at, so one at least.
        r.bytes_[0] = 0xEE;
        r.size_ = keep ? 1 : 0;
        r.head_ = 0;
    }
};

void Receiver::appendMore(const char* data, qsizetype n)
{
    if (n <= 0)
        return;
    if (n <= 16 && head_ == 0 && size_ + n <= qsizetype(bytes_.size())) {
        // A few bytes that fit, with nothing taken off the front: copied in
        // place rather than by a call of the library's copy.
        uint8_t* to = bytes_.data() + size_;
        for (qsizetype i = 0; i < n; ++i)
            to[i] = uint8_t(data[i]);
    } else {
        // What was taken off the front goes once it is as much as what is
        // held.
        if (head_ > 0 && 2 * head_ >= size_) {
            std::memmove(bytes_.data(), bytes_.data() + head_, size_t(size_ - head_));
            size_ -= head_;
            if (nextStart_ != Lookahead::kNone)
                nextStart_ -= head_;
            head_ = 0;
        }
        if (size_ + n > qsizetype(bytes_.size()))
            bytes_.resize(size_t(std::max<qsizetype>({size_ + n, 2 * qsizetype(bytes_.size()), 64})));
        std::memcpy(bytes_.data() + size_, data, size_t(n));
    }
    // The start is looked for in the bytes as they were handed over, not in
    // the copy just written: reading that back at once would wait for the
    // copy's stores.
    const qsizetype from = std::max(size_, head_ + state_.scanned);
    const qsizetype at = size_;
    size_ += n;
    if (nextStart_ == Lookahead::kNone && from < size_) {
        const auto* given = reinterpret_cast<const uint8_t*>(data) + (from - at);
        if (const uint8_t* ee = findStartByte(given, size_t(size_ - from)))
            nextStart_ = from + (ee - given);
    }
    updateQuiet();
}

inline void Receiver::noteFirstStartFrom(qsizetype from)
{
    if (from < size_) {
        if (const uint8_t* ee = findStartByte(bytes_.data() + from, size_t(size_ - from)))
            nextStart_ = ee - bytes_.data();
    }
}

inline void Receiver::updateQuiet()
{
    if (head_ != 0) {
        quiet_ = 0;
        return;
    }
    // mayTake is true from this many bytes held on.
    const qsizetype byStart = nextStart_ == Lookahead::kNone ? Lookahead::kNone : nextStart_ + kHeaderSize;
    const qsizetype from = std::max<qsizetype>(kFrameOverhead, std::min(state_.waitFor, byStart));
    quiet_ = std::min(qsizetype(bytes_.size()), from - 1);
}

void Receiver::noteStart(qsizetype at)
{
    nextStart_ = at;
    updateQuiet();
}

inline void Receiver::findNextStart()
{
    nextStart_ = Lookahead::kNone;
    noteFirstStartFrom(head_ + state_.scanned);
    updateQuiet();
}

// Whether, the front being a frame still coming, nothing is known behind it
// and no start whose header has come was noted since the last look: what
// the search would find then (nothing to take, and nothing before the
// front's end), taken as it would be left, without the search.
inline bool Receiver::frontStillComing(qsizetype end)
{
    if (state_.validAt > 0 || !state_.pending.empty() || nextStart_ <= size_ - kHeaderSize)
        return false;
    state_.scanned = std::max(state_.scanned, size_ - head_ - kHeaderSize + 1);
    state_.waitFor = end;
    updateQuiet();
    return true;
}

// What the search does with a whole valid frame at the front: it is taken
// whatever is known behind it, and what was looked at moves with the front.
// When it was all that was held (a reply a port handed over whole, or its
// last byte), nothing looked at is left and the search starts afresh.
inline void Receiver::takeFront(FrameView& out, int length)
{
    const uint8_t* frame = bytes_.data() + head_;
    setHeader(out, frame);
    out.data = frame + kHeaderSize;
    out.size = length;
    const qsizetype n = length + kFrameOverhead;
    if (head_ + n == size_) {
        head_ = 0;
        size_ = 0;
        state_.reset();
        nextStart_ = Lookahead::kNone;
        updateQuiet();
        return;
    }
    head_ += n;
    dropFront(state_, n);
    findNextStart();
}

bool Receiver::takeMore(FrameView& out)
{
    // The front is most often a frame: whole and valid (taken at once) or
    // still coming (nothing to do until more comes). Anything else is left
    // to the search, a call of its own so that these two do not pay for
    // what it keeps in registers. The receiver holds at least the shortest
    // frame.
    const uint8_t* front = bytes_.data() + head_;
    if (front[0] == 0xEE && front[1] == 0xAA) {
        const qsizetype held = size_ - head_;
        const int length = front[7];
        if (held < length + kFrameOverhead) {
            if (frontStillComing(length + kFrameOverhead))
                return false;
        } else if (validFrameAt(front, held) > 0) {
            takeFront(out, length);
            return true;
        }
    }
    return search(out);
}

bool Receiver::search(FrameView& out)
{
    // Dropping bytes off the front leaves the storage as it is: the payload
    // stays where it is until bytes are appended.
    Bytes bytes {*this};
    const bool taken = takeFrameFrom(bytes, state_, [&out](const uint8_t* frame, int length) {
        setHeader(out, frame);
        out.data = frame + kHeaderSize;
        out.size = length;
    });
    findNextStart();
    return taken;
}

bool Receiver::take(FrameData& out)
{
    FrameView view;
    if (!take(view))
        return false;
    out.cmd = view.cmd;
    out.childId = view.childId;
    out.writeFlag = view.writeFlag;
    out.data = QByteArray(reinterpret_cast<const char*>(view.data), view.size);
    return true;
}

QByteArray Receiver::held() const
{
    return QByteArray(reinterpret_cast<const char*>(bytes_.data() + head_), size_ - head_);
}

} // namespace keystone
