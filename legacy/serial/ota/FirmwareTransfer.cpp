#include "legacy/serial/ota/FirmwareTransfer.h"

#include <algorithm>

namespace {

void appendLe(QByteArray& b, quint64 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b.append(char((value >> (8 * i)) & 0xFF));
}

} // namespace

FirmwareTransfer::FirmwareTransfer(Variant variant, std::atomic<int>& status, std::atomic<bool>& replied)
    : variant_(std::move(variant))
    , status_(status)
    , replied_(replied)
{
}

FirmwareTransfer::~FirmwareTransfer()
{
    stopAndJoin();
}

QByteArray FirmwareTransfer::updateRequestData(quint32 size, quint16 packets)
{
    QByteArray b;
    appendLe(b, size, 4);
    appendLe(b, packets, 2);
    return b;
}

QByteArray FirmwareTransfer::packetHeaderData(quint16 index, quint16 crc)
{
    QByteArray b;
    appendLe(b, index, 2);
    appendLe(b, crc, 2);
    return b;
}

QByteArray FirmwareTransfer::zeroWord()
{
    return QByteArray(4, '\0');
}

QByteArray FirmwareTransfer::packetAt(const QByteArray& image, int k)
{
    QByteArray p = image.mid(qsizetype(k) * kPacketSize, kPacketSize);
    if (p.size() < kPacketSize)
        p.append(QByteArray(kPacketSize - p.size(), char(0xFF)));
    return p;
}

void FirmwareTransfer::start(const QByteArray& newImage, corvane::hmi::HandSession hand)
{
    stopAndJoin();
    image = newImage;
    packetCount = packetCountFor(image.size());
    packetIndex = 0;
    chunkIndex = 0;
    pollsEmitted_ = 0;
    pollsAnswered_ = 0;
    task_ = tasks_.start(
        [this](corvane::hmi::TaskContext& context) {
            run(context);
            // The operator switched the hand off (or moved to another): what
            // the procedure still had on its way is dropped, and the page is
            // ready for a new start, unless one has been made meanwhile.
            if (context.handLost())
                context.post([this, run = context.task()] {
                    if (run == task_)
                        hooks_.buttonStatus(0);
                });
        },
        std::move(hand));
}

void FirmwareTransfer::stopAndJoin()
{
    // Every wait of the procedure ends at once on the stop; its hooks only
    // emit signals, so the end is near.
    task_.stop();
    task_.wait(-1);
}

bool FirmwareTransfer::scaledWait(const corvane::hmi::TaskContext& context, int ms, double scale)
{
    const qint64 us = qint64(ms * 1000.0 * scale);
    return context.wait(us > 0 ? int(std::max<qint64>(1, (us + 999) / 1000)) : 0);
}

bool FirmwareTransfer::sleep(const Context& context, int ms)
{
    return scaledWait(context, ms, variant_.timeScale);
}

// The hand's answer is recognised by the flag the owner sets with it, or, for
// owners that only write the status, by a value other than the marker; a
// status equal to the marker after masking is never mistaken for silence
// because the test runs on the raw value.
bool FirmwareTransfer::noReply() const
{
    return !replied_.load() && status_.load() == variant_.noReplyMarker;
}

void FirmwareTransfer::pollAnswered()
{
    ++pollsAnswered_;
    task_.notify();
}

void FirmwareTransfer::pollOwner(const Context& context, bool flag)
{
    ++pollsEmitted_;
    toPage(context, [this, flag] { hooks_.poll(flag); });
}

bool FirmwareTransfer::pollAndSettle(const Context& context, bool flag, int settleMs)
{
    pollOwner(context, flag);
    return sleep(context, settleMs) && syncWithOwner(context);
}

bool FirmwareTransfer::syncWithOwner(const Context& context)
{
    // Bounded: an owner that never runs the poll must not hang the transfer.
    context.waitUntil([this] { return pollsAnswered_.load() >= pollsEmitted_.load(); }, 2000);
    return !context.stopped();
}

void FirmwareTransfer::arm()
{
    replied_ = false;
    status_ = variant_.noReplyMarker;
}

bool FirmwareTransfer::pollUntilReply(const Context& context, int firstWaitMs, int periods, int periodMs,
                                      bool pollEachPeriod)
{
    if (!sleep(context, firstWaitMs))
        return false;
    if (variant_.polls) {
        pollOwner(context, false);
        if (!syncWithOwner(context))
            return false;
    }
    for (int i = 0; i < periods && noReply(); ++i) {
        if (!sleep(context, periodMs))
            return false;
        if (variant_.polls && pollEachPeriod) {
            pollOwner(context, false);
            if (!syncWithOwner(context))
                return false;
        }
    }
    return true;
}

void FirmwareTransfer::postLog(const Context& context, const QString& line)
{
    toPage(context, [this, line] { hooks_.log(line); });
}

void FirmwareTransfer::postStep(const Context& context, int step, const QByteArray& data)
{
    toPage(context, [this, step, data] { hooks_.sendStep(step, data); });
}

void FirmwareTransfer::postReset(const Context& context, int a, int b)
{
    toPage(context, [this, a, b] { hooks_.reset(a, b); });
}

void FirmwareTransfer::postButtonStatus(const Context& context, int id)
{
    toPage(context, [this, id] { hooks_.buttonStatus(id); });
}

bool FirmwareTransfer::endWith(const Context& context, const QString& line)
{
    postLog(context, line);
    postButtonStatus(context, 0);
    return false;
}

void FirmwareTransfer::run(const Context& context)
{
    const QByteArray request = updateRequestData(quint32(image.size()), packetCount);
    if (requestUpdate(context, request) && sendPackets(context) && finishTransfer(context))
        restart(context);
}

// 1. The update request, sent again with the link cycled while the hand
// does not answer it.
bool FirmwareTransfer::requestUpdate(const Context& context, const QByteArray& request)
{
    replied_ = false;
    status_ = -1;
    postLog(context, variant_.requestLogText);
    postStep(context, 1, request);
    if (!sleep(context, 2000))
        return false;
    if (variant_.polls && !pollAndSettle(context, false, 50))
        return false;
    for (int attempt = 0; attempt <= 10 && noReply(); ++attempt) {
        if (attempt >= 3)
            postLog(context, text("请求升级没有回复，正在重试..."));
        if (!cycleLinkAndResend(context, request))
            return false;
    }
    const int s = status_.load();
    postLog(context, noReply() ? text("开始升级 没有回应") : requestAnswerText(s));
    if (noReply() || s != 0) {
        postButtonStatus(context, 0);
        return false;
    }
    return true;
}

bool FirmwareTransfer::cycleLinkAndResend(const Context& context, const QByteArray& request)
{
    const auto resend = [&] {
        if (variant_.retryWithNoCheck)
            toPage(context, [this, request] { hooks_.sendNoCheckRequest(request); });
        else
            postStep(context, 1, request);
    };
    postReset(context, 1, 1);
    if (!sleep(context, 500))
        return false;
    postReset(context, 0, 1);
    if (!sleep(context, 500))
        return false;
    resend();
    for (int i = 0; i < 3; ++i) {
        if (!sleep(context, 20))
            return false;
        if (variant_.polls && !pollAndSettle(context, true, 10))
            return false;
        resend();
    }
    return true;
}

QString FirmwareTransfer::requestAnswerText(int status) const
{
    switch (status) {
    case 0: return text("开始升级");
    case 1: return text("Flash分区表获取失败");
    case 2: return text("Download分区擦除失败");
    case 3: return text("固件长度不合格");
    default: return QStringLiteral("拒绝OTA升级错误码定义: %1").arg(status); // the same line in every language
    }
}

// 2. The packets, from the first one not yet accepted.
bool FirmwareTransfer::sendPackets(const Context& context)
{
    for (int k = packetIndex; k < packetCount; ++k) {
        if (!sendPacket(context, k))
            return false;
        packetIndex = quint16(k + 1);
    }
    return true;
}

// One packet: its header with its check, its chunks, then the hand's verdict.
bool FirmwareTransfer::sendPacket(const Context& context, int k)
{
    arm();
    packet = packetAt(image, k);
    uint16_t crc = 0;
    if (!hooks_.packetCheck(packet, crc)) {
        postButtonStatus(context, 0);
        return false;
    }
    postStep(context, 2, packetHeaderData(quint16(k), crc));
    chunkIndex = 0;
    for (int j = 0; j < kChunksPerPacket; ++j) {
        QByteArray chunk;
        if (hooks_.chunkLeadingZero)
            chunk.append('\0');
        chunk.append(packet.mid(j * kChunkSize, kChunkSize));
        toPage(context, [this, chunk] { hooks_.sendChunk(chunk); });
        if (!sleep(context, 5))
            return false;
        chunkIndex = j + 1;
    }
    if (!pollUntilReply(context, variant_.verdictFirstWaitMs, 71, 50, true))
        return false;
    if (noReply())
        return endWith(context, text("第") + QString::number(k) + text("包校验没有回应"));
    const int s = status_.load() & 0xFF;
    status_ = s;
    if (s != 0)
        return endWith(context, s == 1 ? text("校验失败，停止升级") : text("拒绝OTA数据包错误码定义"));
    postLog(context, text("第") + QString::number(k + 1) + QStringLiteral("/") + QString::number(packetCount)
                         + text("包发送成功"));
    return sleep(context, 5);
}

// 3. Transfer finished: only the hand's answer to this step counts, so the
// marker is set again before the record leaves.
bool FirmwareTransfer::finishTransfer(const Context& context)
{
    postLog(context, text("数据包传输完成"));
    arm();
    postStep(context, 3, zeroWord());
    if (!pollUntilReply(context, 100, 11, 400, true))
        return false;
    const int s = status_.load();
    if (!noReply() && s == 0)
        return true;
    return endWith(context, noReply() ? text("升级完成 没有回应") : finishAnswerText(s));
}

QString FirmwareTransfer::finishAnswerText(int status) const
{
    switch (status) {
    case 1: return text("没有OTA 请求");
    case 2: return text("固件不完整");
    case 3: return text("Flash分区表获取失败");
    case 4: return text("升级标志位设置失败");
    default: return QString::number(status);
    }
}

// 4. Restart, then the link cycled for the hand that comes back.
void FirmwareTransfer::restart(const Context& context)
{
    postLog(context, text("OTA 完成正常"));
    arm();
    postStep(context, 4, zeroWord());
    if (!pollUntilReply(context, 50, 11, variant_.restartPeriodMs, true))
        return;
    if (noReply())
        postLog(context, text("重启 没有回应"));
    else if (status_.load() == 0)
        postLog(context, text("重启正常"));
    else
        postLog(context, text("拒绝OTA重启错误码定义"));
    postButtonStatus(context, 0);
    if (!sleep(context, 2000))
        return;
    postReset(context, 1, 1);
    if (!sleep(context, 2000))
        return;
    postReset(context, 0, variant_.endResetB);
    sleep(context, 2000);
}
