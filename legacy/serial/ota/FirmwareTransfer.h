#pragma once

#include "app/LongTasks.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>

// The firmware image transfer shared by the firmware-update pages: update
// request (with link cycling while unanswered), 2048-byte packets each
// announced by a header with its check and sent as 32 chunks, transfer
// finished, restart. It runs on a thread of its own, reaches the link only
// through the page's hooks (the page turns them into signals) and reads the
// hand's answers from the page's status. Each page states its variant.
//
// Threading rule. start, stopAndJoin and pollAnswered are called on the
// page's thread. The procedure is a long task of the transfer's own
// (app/LongTasks.h), bound to the session of the hand it was started on:
// every wait of it ends at once on a stop or the end of that session, and
// the transfer's end stops and waits for it. Its hooks that reach the link
// or the page run on the page's thread, in the order the procedure reached
// them, and are dropped once it was stopped or lost its hand, so nothing of
// it reaches a later connection; a transfer that lost its hand gives the
// page its button back (buttonStatus(0)) and nothing else.
class FirmwareTransfer {
public:
    static constexpr int kPacketSize = 2048;
    static constexpr int kChunkSize = 64;
    static constexpr int kChunksPerPacket = kPacketSize / kChunkSize;

    struct Variant {
        int noReplyMarker = 99;     // the page's "no reply yet" value
        bool polls = true;          // ask the owner for the status (else it is pushed)
        bool retryWithNoCheck = true; // resend the request in its no-check form
        QString requestLogText;     // first log line
        int verdictFirstWaitMs = 5; // before the first look at a packet's verdict
        int restartPeriodMs = 400;
        int endResetB = 2;          // second argument of the reconnect after the restart
        double timeScale = 1.0;     // tests shorten the waits; 1 in the tool
    };

    // What the page does for the transfer. tr and packetCheck run on the
    // transfer's thread and only compute; the others run on the page's
    // thread, posted by the transfer.
    struct Hooks {
        std::function<void(int step, const QByteArray& data)> sendStep;      // data without the step kind
        std::function<void(const QByteArray& data)> sendNoCheckRequest;      // the update request again
        std::function<void(const QByteArray& chunk)> sendChunk;              // 0x00 + 64 bytes, or 64 bytes
        std::function<void(bool)> poll;
        std::function<void(int a, int b)> reset;
        std::function<void(const QString&)> log;
        std::function<QString(const char*)> tr;
        std::function<void(int)> buttonStatus;
        // The block check of a 2048-byte packet; false: the packet is not sent.
        std::function<bool(const QByteArray& packet, uint16_t& crc)> packetCheck;
        bool chunkLeadingZero = true;
    };

    FirmwareTransfer(Variant variant, std::atomic<int>& status, std::atomic<bool>& replied);
    ~FirmwareTransfer();
    FirmwareTransfer(const FirmwareTransfer&) = delete;
    FirmwareTransfer& operator=(const FirmwareTransfer&) = delete;

    // Set once, before the first start.
    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }

    // Starts the procedure on a new thread over `image`, bound to `hand`; a
    // previous run is stopped and waited for first.
    void start(const QByteArray& image, corvane::hmi::HandSession hand = {});
    // Asks a running transfer to end, which wakes its wait, and waits for it.
    void stopAndJoin();
    bool isRunning() const { return task_.isRunning(); }

    // The page calls this on the owner's thread after the owner has handled
    // a poll (a queued call posted right behind the poll signal). The
    // transfer waits for it before it reads or re-arms the status, so a copy
    // made for an earlier poll never lands on a later step.
    void pollAnswered();

    // Records and packets, as the hand expects them.
    static QByteArray updateRequestData(quint32 size, quint16 packets);   // u32 size, u16 count
    static QByteArray packetHeaderData(quint16 index, quint16 crc);       // u16 index, u16 check
    static QByteArray zeroWord();                                          // u32 0
    static QByteArray packetAt(const QByteArray& image, int k);           // padded with 0xFF
    static quint16 packetCountFor(qsizetype size) { return quint16((size + kPacketSize - 1) / kPacketSize); }
    // The packet count travels as 16 bits: a larger image would wrap it and
    // only its first packets would be sent. The pages refuse such a file.
    static constexpr qint64 kMaxPackets = 0xFFFF;
    static constexpr qint64 kMaxImageSize = kMaxPackets * kPacketSize;

    // A task's wait of ms scaled by `scale` (tests shorten the waits), never
    // less than a millisecond unless it is none; false once stopped.
    static bool scaledWait(const corvane::hmi::TaskContext& context, int ms, double scale);

    // Transfer state, read by tests.
    QByteArray image;
    quint16 packetCount = 0;
    quint16 packetIndex = 0;
    std::atomic<int> chunkIndex {0};
    QByteArray packet;

    Variant& variant() { return variant_; }

private:
    using Context = corvane::hmi::TaskContext;

    // The procedure, phase by phase; each phase is false where the
    // procedure ends (stopped, unanswered or refused).
    void run(const Context& context);
    bool requestUpdate(const Context& context, const QByteArray& request);
    bool cycleLinkAndResend(const Context& context, const QByteArray& request);
    bool sendPackets(const Context& context);
    bool sendPacket(const Context& context, int k);
    bool finishTransfer(const Context& context);
    void restart(const Context& context);
    QString requestAnswerText(int status) const;
    QString finishAnswerText(int status) const;
    // The hooks the procedure reaches most, posted to the page; endWith
    // logs the line that ends the procedure, gives the page its button back
    // and is false.
    void postLog(const Context& context, const QString& line);
    void postStep(const Context& context, int step, const QByteArray& data);
    void postReset(const Context& context, int a, int b);
    void postButtonStatus(const Context& context, int id);
    bool endWith(const Context& context, const QString& line);
    bool sleep(const Context& context, int ms); // false when a stop was asked for
    bool noReply() const;
    void arm();
    QString text(const char* source) const { return hooks_.tr ? hooks_.tr(source) : QString::fromUtf8(source); }
    bool pollUntilReply(const Context& context, int firstWaitMs, int periods, int periodMs, bool pollEachPeriod);
    void pollOwner(const Context& context, bool flag);
    // Runs a hook on the page's thread, unless the transfer has been stopped
    // or has lost its hand by then.
    void toPage(const Context& context, std::function<void()> hook) const
    {
        context.postUnlessStopped(std::move(hook));
    }
    bool syncWithOwner(const Context& context); // false when a stop was asked for
    // A poll, then a wait of settleMs and for the owner's answer to it;
    // false when a stop was asked for.
    bool pollAndSettle(const Context& context, bool flag, int settleMs);

    Variant variant_;
    Hooks hooks_;
    std::atomic<int>& status_;
    std::atomic<bool>& replied_;
    std::atomic<int> pollsEmitted_ {0};
    std::atomic<int> pollsAnswered_ {0};
    corvane::hmi::LongTask task_;
    // Last: it ends first, before anything the procedure reads.
    corvane::hmi::LongTasks tasks_ {nullptr};
};
