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

void FirmwareTransfer::run(const Context& context)
{
    const QString N = QString::number(packetCount);
    // The hooks that reach the link or the page, on the page's thread.
    const auto log = [&](const QString& line) { toPage(context, [this, line] { hooks_.log(line); }); };
    const auto sendStep = [&](int step, const QByteArray& data) {
        toPage(context, [this, step, data] { hooks_.sendStep(step, data); });
    };
    const auto sendNoCheckRequest = [&](const QByteArray& data) {
        toPage(context, [this, data] { hooks_.sendNoCheckRequest(data); });
    };
    const auto sendChunk = [&](const QByteArray& chunk) { toPage(context, [this, chunk] { hooks_.sendChunk(chunk); }); };
    const auto reset = [&](int a, int b) { toPage(context, [this, a, b] { hooks_.reset(a, b); }); };
    const auto buttonStatus = [&](int id) { toPage(context, [this, id] { hooks_.buttonStatus(id); }); };

    // 1. Update request.
    const QByteArray request = updateRequestData(quint32(image.size()), packetCount);
    replied_ = false;
    status_ = -1;
    log(variant_.requestLogText);
    sendStep(1, request);
    if (!sleep(context, 2000))
        return;
    if (variant_.polls) {
        pollOwner(context, false);
        if (!sleep(context, 50) || !syncWithOwner(context))
            return;
    }
    auto resend = [&] {
        if (variant_.retryWithNoCheck)
            sendNoCheckRequest(request);
        else
            sendStep(1, request);
    };
    for (int attempt = 0; attempt <= 10 && noReply(); ++attempt) {
        if (attempt >= 3)
            log(text("请求升级没有回复，正在重试..."));
        reset(1, 1);
        if (!sleep(context, 500))
            return;
        reset(0, 1);
        if (!sleep(context, 500))
            return;
        resend();
        for (int i = 0; i < 3; ++i) {
            if (!sleep(context, 20))
                return;
            if (variant_.polls) {
                pollOwner(context, true);
                if (!sleep(context, 10) || !syncWithOwner(context))
                    return;
            }
            resend();
        }
    }
    {
        const int s = status_.load();
        QString line;
        if (noReply())
            line = text("开始升级 没有回应");
        else if (s == 0)
            line = text("开始升级");
        else if (s == 1)
            line = text("Flash分区表获取失败");
        else if (s == 2)
            line = text("Download分区擦除失败");
        else if (s == 3)
            line = text("固件长度不合格");
        else
            line = QStringLiteral("拒绝OTA升级错误码定义: %1").arg(s); // the same line in every language
        log(line);
        if (noReply() || s != 0) {
            buttonStatus(0);
            return;
        }
    }

    // 2. Packets.
    for (int k = packetIndex; k < packetCount; ++k) {
        arm();
        packet = packetAt(image, k);
        uint16_t crc = 0;
        if (!hooks_.packetCheck(packet, crc)) {
            buttonStatus(0);
            return;
        }
        sendStep(2, packetHeaderData(quint16(k), crc));
        chunkIndex = 0;
        for (int j = 0; j < kChunksPerPacket; ++j) {
            QByteArray chunk;
            if (hooks_.chunkLeadingZero)
                chunk.append('\0');
            chunk.append(packet.mid(j * kChunkSize, kChunkSize));
            sendChunk(chunk);
            if (!sleep(context, 5))
                return;
            chunkIndex = j + 1;
        }
        if (!pollUntilReply(context, variant_.verdictFirstWaitMs, 71, 50, true))
            return;
        if (noReply()) {
            log(text("第") + QString::number(k) + text("包校验没有回应"));
            buttonStatus(0);
            return;
        }
        const int s = status_.load() & 0xFF;
        status_ = s;
        if (s == 0) {
            log(text("第") + QString::number(k + 1) + QStringLiteral("/") + N + text("包发送成功"));
            if (!sleep(context, 5))
                return;
            packetIndex = quint16(k + 1);
            continue;
        }
        log(s == 1 ? text("校验失败，停止升级") : text("拒绝OTA数据包错误码定义"));
        buttonStatus(0);
        return;
    }

    // 3. Transfer finished: only the hand's answer to this step counts, so
    // the marker is set again before the record leaves.
    log(text("数据包传输完成"));
    arm();
    sendStep(3, zeroWord());
    if (!pollUntilReply(context, 100, 11, 400, true))
        return;
    {
        const int s = status_.load();
        if (noReply() || s != 0) {
            QString line;
            if (noReply())
                line = text("升级完成 没有回应");
            else if (s == 1)
                line = text("没有OTA 请求");
            else if (s == 2)
                line = text("固件不完整");
            else if (s == 3)
                line = text("Flash分区表获取失败");
            else if (s == 4)
                line = text("升级标志位设置失败");
            else
                line = QString::number(s);
            log(line);
            buttonStatus(0);
            return;
        }
    }

    // 4. Restart.
    log(text("OTA 完成正常"));
    arm();
    sendStep(4, zeroWord());
    if (!pollUntilReply(context, 50, 11, variant_.restartPeriodMs, true))
        return;
    if (noReply())
        log(text("重启 没有回应"));
    else if (status_.load() == 0)
        log(text("重启正常"));
    else
        log(text("拒绝OTA重启错误码定义"));
    buttonStatus(0);
    if (!sleep(context, 2000))
        return;
    reset(1, 1);
    if (!sleep(context, 2000))
        return;
    reset(0, variant_.endResetB);
    sleep(context, 2000);
}
