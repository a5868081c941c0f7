#pragma once

#include "serialsim/PtyPair.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>

#include <cstdint>

namespace serialsim {

// What a simulated device does wrong when it answers one command.
enum class Fault {
    None,
    NoReply,       // the request is journalled but not answered
    LateReply,     // the answer leaves after lateReplyMs (past the host's 100 ms wait)
    OtherDeviceId, // the answer carries another device id (another address)
    WrongLength,   // the answer is one payload byte short, framed consistently
    BadCrc,        // the answer's check is wrong
    LeadingGarbage,// a few bytes holding a false frame start (magic and header) precede the answer
    SplitReply,    // the answer leaves in two writes, split after its first byte
    Refused,       // the device refuses: status byte 0, or firmware status 1
};

Fault faultFromName(const QString& name, bool* ok = nullptr);

struct JournalEntry {
    qint64 atMs = 0;       // since the device started
    uint8_t cmd = 0;
    QByteArray frame;      // the whole request as received
    bool checkOk = true;   // the request's check was one the device accepts
};

// A simulated serial device on a pseudo-terminal. It cuts requests out of
// what the port writes, journals each, answers through answer(), and applies
// the faults set for the command (each for a number of answers, or for good).
// It lives on the thread of its PtyPair and is driven by that thread's
// event loop.
class SimSerialDevice : public QObject {
    Q_OBJECT

public:
    explicit SimSerialDevice(QObject* parent = nullptr);
    ~SimSerialDevice() override;

    // Opens a pseudo-terminal of its own (a child, so it moves with the
    // device to another thread); false (with errorString()) when none.
    bool open();
    // Serves an existing pair (a test may keep writing garbage into it).
    void attach(PtyPair* pty);
    PtyPair* pty() const { return pty_; }
    QString portPath() const { return pty_ ? pty_->slavePath() : QString(); }
    QString errorString() const { return error_; }

    // The fault applies to the command's answers after the first `skip`
    // ones, `times` times (or for good with -1).
    void setFault(uint8_t cmd, Fault fault, int times = -1, int skip = 0);
    void clearFaults();
    // Answers nothing at all while set.
    void setSilent(bool silent) { silent_ = silent; }
    bool isSilent() const { return silent_; }
    // Closes the line, as a device unplugged.
    void hangUp();
    void setLateReplyMs(int ms) { lateReplyMs_ = ms; }

    // Statuses of the next firmware-update answers, in order, in place of
    // the ones the device would give itself.
    void scriptFirmwareStatuses(const QList<quint32>& statuses) { scripted_ = statuses; }

    const QList<JournalEntry>& journal() const { return journal_; }
    QList<uint8_t> journalCommands() const;
    void clearJournal() { journal_.clear(); }

signals:
    void requestReceived(int cmd);

protected:
    struct Reply {
        uint8_t cmd = 0;
        QByteArray payload;
        uint8_t childId = 0;   // multi-joint framing only
        bool statusReply = false; // its first status byte / u32 may be refused
    };

    // Takes one whole request off the front of `buffer`; returns its size, 0
    // when more bytes are needed; -1 drops one byte (no magic there).
    virtual int cutRequest(const QByteArray& buffer, uint8_t& cmd, bool& checkOk) const = 0;
    // Answers a request with zero or more replies.
    virtual QList<Reply> answer(const QByteArray& request) = 0;
    virtual QByteArray encodeReply(const Reply& reply, bool otherId, bool badCheck) const = 0;
    // Rewrites a reply for a refusal.
    virtual void refuse(Reply& reply) const = 0;
    // A frame header in the device's framing that no whole frame follows:
    // the host has to take it for a frame start, find it false and
    // resynchronise onto the answer behind it.
    virtual QByteArray falseFrameStart() const = 0;

    // The next scripted firmware status, or `natural`.
    quint32 firmwareStatus(quint32 natural);
    qint64 elapsedMs() const { return clock_.elapsed(); }

private:
    void onReadyRead();
    void send(const Reply& reply, Fault fault);
    Fault takeFault(uint8_t cmd);

    PtyPair* pty_ = nullptr;
    QString error_;
    QByteArray buffer_;
    struct FaultSetting {
        Fault fault = Fault::None;
        int remaining = -1;
        int skip = 0;
    };
    QHash<uint8_t, FaultSetting> faults_;
    QList<quint32> scripted_;
    QList<JournalEntry> journal_;
    QElapsedTimer clock_;
    bool silent_ = false;
    int lateReplyMs_ = 160;
};

} // namespace serialsim
