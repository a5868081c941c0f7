#pragma once

#include <QByteArray>
#include <QMetaType>

#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

// One request or reply of the multi-joint command set on the serial worker:
// the CanFdFrame header with a payload.
struct FrameData {
    uint8_t cmd = 0;
    uint8_t childId = 0;
    uint8_t writeFlag = 0;
    QByteArray data;
};
Q_DECLARE_METATYPE(FrameData)

// A frame taken off a receiver, its payload read in place: valid until the
// receiver is next given bytes.
struct FrameView {
    uint8_t cmd = 0;
    uint8_t childId = 0;
    uint8_t writeFlag = 0;
    const uint8_t* data = nullptr;
    int size = 0;
};

// The serial worker's framing: EE AA 01 01, cmd, childId, writeFlag, payload
// length, payload, CRC-16/XMODEM of everything before it, low byte first.
namespace keystone {

inline constexpr int kHeaderSize = 8;
inline constexpr int kFrameOverhead = 10;
inline constexpr int kMaxPayload = 255;

// The frame of `frame`; a payload past 255 bytes cannot be framed (its length
// byte would wrap) and gives an empty array.
QByteArray encodeFrame(const FrameData& frame);

// Size of the encoded frame written into `out` (capacity at least payload +
// 10), or 0 when the payload is too long. For callers that avoid allocating.
size_t encodeFrame(uint8_t* out, size_t capacity, uint8_t cmd, uint8_t childId, uint8_t writeFlag,
                   const uint8_t* payload, size_t n);

// Takes the next valid frame (address 01 01, correct CRC) off the front of
// `buffer`. Garbage before a magic is discarded; a candidate with a wrong
// address or CRC is a false start and the search goes on one byte after its
// magic, so a real frame behind it is never swallowed. A trailing EE (a frame
// split right after its first byte) stays for the next read. False when no
// whole frame is there yet.
bool takeFrame(QByteArray& buffer, FrameData& out);

// What the search for a whole frame behind a false start has looked at so
// far in one receive buffer, kept from call to call, with positions counted
// from the buffer's front.
struct Lookahead {
    static constexpr qsizetype kNone = std::numeric_limits<qsizetype>::max();
    qsizetype scanned = 1; // every start after the front and below this was looked at
    qsizetype validAt = 0; // a whole valid frame found there; 0 none
    // Starts of frames whose last byte has not come yet, with where they end.
    std::vector<std::pair<qsizetype, qsizetype>> pending;
    qsizetype pendingEnd = kNone; // the nearest of those ends
    // Held bytes before which nothing can be taken unless a new start comes:
    // the front frame's end or a pending one's, whichever is nearer; 0
    // unknown.
    qsizetype waitFor = 0;

    // Nothing looked at, as a new one; the room for pending starts is kept,
    // so that a search that starts afresh on every stretch of garbage does
    // not give it back and ask for it again each time.
    void reset()
    {
        scanned = 1;
        validAt = 0;
        pending.clear();
        pendingEnd = kNone;
        waitFor = 0;
    }
};

// The first EE of the `n` bytes at `from`, or null. A few bytes are looked
// at in place, every one of them, without a branch per byte: where a start
// byte falls among them is not predictable, and a branch on each would
// often be guessed wrong. More are looked at by the library's search.
inline const uint8_t* findStartByte(const uint8_t* from, size_t n)
{
    if (n > 16)
        return static_cast<const uint8_t*>(std::memchr(from, 0xEE, n));
    size_t first = n;
    for (size_t i = n; i-- > 0;)
        first = from[i] == 0xEE ? i : first;
    return first < n ? from + first : nullptr;
}

// A receiver's bytes and the frames taken off them, as takeFrame takes them
// from a buffer the received bytes are appended to. It keeps what its search
// has looked at from one arrival to the next, so that bytes arriving a few
// at a time (down to one, as a serial port may hand them over) are each
// looked at once rather than all again per arrival.
class Receiver {
public:
    void append(const char* data, qsizetype n)
    {
        // One byte onto a buffer with room, the stores kept apart from the
        // loads that follow them; a start byte is noted as it comes.
        const qsizetype size = size_;
        if (n == 1 && head_ == 0 && size < qsizetype(bytes_.size())) {
            const uint8_t byte = uint8_t(*data);
            bytes_.data()[size] = byte;
            size_ = size + 1;
            if (isUnnotedStart(byte, size))
                noteStart(size);
        } else {
            appendMore(data, n);
        }
    }
    // Appends the `n` bytes as append when they are one byte that leaves
    // nothing to take (mayTake stays false), and says whether it did.
    bool appendQuietly(const char* data, qsizetype n)
    {
        const qsizetype size = size_;
        if (n != 1 || size >= quiet_)
            return false;
        const uint8_t byte = uint8_t(*data);
        bytes_.data()[size] = byte;
        size_ = size + 1;
        if (isUnnotedStart(byte, size))
            noteStart(size);
        return true;
    }
    // Whether take may find a frame or let bytes go: false while the bytes
    // held can neither (fewer than the shortest frame, or the front is a
    // frame still coming and no new start has come since it was looked at).
    bool mayTake() const
    {
        const qsizetype held = size_ - head_;
        if (held < kFrameOverhead)
            return false;
        if (held >= state_.waitFor)
            return true;
        // The front is a frame still coming and nothing looked at ends
        // sooner: only a new start whose header has come can change that.
        return nextStart_ <= size_ - kHeaderSize;
    }
    // The next valid frame, as takeFrame, its payload left where it was
    // received; false when no whole frame is there yet.
    bool take(FrameView& out) { return mayTake() && takeMore(out); }
    // The same, with a copy of its payload.
    bool take(FrameData& out);
    // The bytes held for frames still coming.
    QByteArray held() const;
    // Forgets every byte held and what was looked at in them, its storage
    // included: what it takes next is what a new receiver would take, the
    // same way.
    void clear() { *this = Receiver(); }

private:
    struct Bytes;
    void appendMore(const char* data, qsizetype n);
    bool takeMore(FrameView& out);
    // takeMore's search for the next frame anywhere in what is held.
    bool search(FrameView& out);
    // Whether the byte stored at `at` is a start the search has not looked
    // at and none before it is waiting: only the first such one is noted.
    bool isUnnotedStart(uint8_t byte, qsizetype at) const
    {
        return byte == 0xEE && nextStart_ == Lookahead::kNone && at >= head_ + state_.scanned;
    }
    // nextStart_ = `at`, an unnoted start.
    void noteStart(qsizetype at);
    // The helpers of take and append below are defined (and only used) in
    // the source file. They are inline so that the compiler may put them
    // into their callers: an exported function of a shared library is
    // otherwise called through its symbol table, once per arrival.
    inline void findNextStart();
    // nextStart_ = the first EE held at or past `from`, if there is one.
    inline void noteFirstStartFrom(qsizetype from);
    inline void updateQuiet();
    // The front is a frame of `end` bytes that are not all held yet.
    inline bool frontStillComing(qsizetype end);
    // Takes the front, a whole valid frame whose payload is `length` bytes.
    inline void takeFront(FrameView& out, int length);
    std::vector<uint8_t> bytes_; // the storage, all of it room for bytes
    qsizetype size_ = 0; // bytes_ up to this were received
    qsizetype head_ = 0; // bytes_ before this were taken
    Lookahead state_;
    // The first EE held at or past the look-ahead's scanned start (an index
    // of bytes_), or kNone: the search has not looked at it yet, and until
    // its header has come nothing can be taken before waitFor.
    qsizetype nextStart_ = Lookahead::kNone;
    // While size_ is below this, one more byte fits and leaves mayTake
    // false (nothing taken off the front, the storage not full); 0 when
    // bytes were taken off the front.
    qsizetype quiet_ = 0;
};

} // namespace keystone
