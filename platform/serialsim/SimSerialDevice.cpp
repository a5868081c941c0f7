/*
 * Runs the request loop shared by simulated serial devices. Bytes from the pair gather in a
 * buffer, the subclass cuts requests off its front, and each is journalled and, if its check holds
 * and the device is not silent, handed to answer(). Each reply then takes the fault due for its
 * command, which send() applies. A pair must be attached, through open() or attach(), before any
 * request can arrive.
 */
#include "serialsim/SimSerialDevice.h"

#include <QDebug>
#include <QPointer>
#include <QTimer>

namespace serialsim {

Fault faultFromName(const QString& name, bool* ok)
{
    static const QHash<QString, Fault> names {
        {QStringLiteral("none"), Fault::None},
        {QStringLiteral("no-reply"), Fault::NoReply},
        {QStringLiteral("late-reply"), Fault::LateReply},
        {QStringLiteral("other-id"), Fault::OtherDeviceId},
        {QStringLiteral("wrong-length"), Fault::WrongLength},
        {QStringLiteral("bad-crc"), Fault::BadCrc},
        {QStringLiteral("garbage"), Fault::LeadingGarbage},
        {QStringLiteral("split"), Fault::SplitReply},
        {QStringLiteral("refused"), Fault::Refused},
    };
    // An unknown name also returns None, so only `ok` tells it from "none".
    if (ok)
        *ok = names.contains(name);
    return names.value(name, Fault::None);
}

SimSerialDevice::SimSerialDevice(QObject* parent)
    : QObject(parent)
{
    clock_.start();
}

SimSerialDevice::~SimSerialDevice() = default;

bool SimSerialDevice::open()
{
    auto* pty = new PtyPair(this);
    if (!pty->isOpen()) {
        error_ = pty->errorString();
        delete pty;
        return false;
    }
    attach(pty);
    return true;
}

void SimSerialDevice::attach(PtyPair* pty)
{
    // The earlier pair is not deleted here, only cut off from this device.
    if (pty_)
        disconnect(pty_, nullptr, this, nullptr);
    pty_ = pty;
    connect(pty_, &PtyPair::readyRead, this, &SimSerialDevice::onReadyRead);
}

void SimSerialDevice::setFault(uint8_t cmd, Fault fault, int times, int skip)
{
    faults_[cmd] = FaultSetting {fault, times, skip};
}

void SimSerialDevice::clearFaults()
{
    faults_.clear();
    scripted_.clear();
}

void SimSerialDevice::hangUp()
{
    if (pty_)
        pty_->hangUp();
}

QList<uint8_t> SimSerialDevice::journalCommands() const
{
    QList<uint8_t> cmds;
    for (const auto& e : journal_)
        cmds.append(e.cmd);
    return cmds;
}

quint32 SimSerialDevice::firmwareStatus(quint32 natural)
{
    return scripted_.isEmpty() ? natural : scripted_.takeFirst();
}

Fault SimSerialDevice::takeFault(uint8_t cmd)
{
    auto it = faults_.find(cmd);
    if (it == faults_.end() || it->fault == Fault::None)
        return Fault::None;
    // With skip 1 and times 2, the first answer is normal, the next two are faulty, then the entry
    // is erased; a count of 0 or less never runs out.
    if (it->skip > 0) {
        --it->skip;
        return Fault::None;
    }
    const Fault f = it->fault;
    if (it->remaining > 0 && --it->remaining == 0)
        faults_.erase(it);
    return f;
}

void SimSerialDevice::onReadyRead()
{
    if (!pty_)
        return;
    buffer_.append(pty_->readAll());
    for (;;) {
        uint8_t cmd = 0;
        bool checkOk = true;
        const int size = cutRequest(buffer_, cmd, checkOk);
        if (size == 0)
            break;
        if (size < 0) {
            // Dropping one byte at a time finds a frame start hidden inside garbage.
            buffer_.remove(0, 1);
            continue;
        }
        const QByteArray request = buffer_.left(size);
        buffer_.remove(0, size);
        journal_.append(JournalEntry {elapsedMs(), cmd, request, checkOk});
        emit requestReceived(cmd);
        // Unanswered requests are journalled all the same and use up no fault.
        if (!checkOk || silent_)
            continue;
        const QList<Reply> replies = answer(request);
        for (const Reply& r : replies) {
            const Fault fault = takeFault(cmd);
            send(r, fault);
        }
    }
}

void SimSerialDevice::send(const Reply& original, Fault fault)
{
    if (fault == Fault::NoReply || !pty_)
        return;
    Reply reply = original;
    if (fault == Fault::Refused)
        refuse(reply);
    // Cut before encoding, so the length and check are worked out from the shorter payload; an
    // empty payload goes out unchanged.
    if (fault == Fault::WrongLength && !reply.payload.isEmpty())
        reply.payload.chop(1);
    QByteArray bytes = encodeReply(reply, fault == Fault::OtherDeviceId, fault == Fault::BadCrc);
    if (fault == Fault::LeadingGarbage)
        bytes.prepend(QByteArray::fromHex("00EE13") + falseFrameStart());
    // The pair may be gone when a timer fires; the guarded pointer is then null and the write is
    // dropped.
    QPointer<PtyPair> pty(pty_);
    switch (fault) {
    case Fault::LateReply:
        QTimer::singleShot(lateReplyMs_, this, [pty, bytes] {
            if (pty)
                pty->write(bytes);
        });
        break;
    case Fault::SplitReply:
        pty_->write(bytes.left(1));
        QTimer::singleShot(20, this, [pty, rest = bytes.mid(1)] {
            if (pty)
                pty->write(rest);
        });
        break;
    default:
        pty_->write(bytes);
        break;
    }
}

} // namespace serialsim
