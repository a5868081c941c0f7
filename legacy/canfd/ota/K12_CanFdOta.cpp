#include "legacy/canfd/ota/K12_CanFdOta.h"

#include "legacy/serial/ota/FirmwareTransfer.h"
#include "legacy/serial/ota/OtaPageCommon.h"
#include "legacy/serial/protocol/Crc16.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextEdit>
#include <QVBoxLayout>


namespace {

constexpr int kNoReply = 99;

QString stamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
}

} // namespace

K12_CanFdOta::K12_CanFdOta(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("K12_CanFdOta"));
    resize(693, 508);
    setWindowTitle(tr("Form"));
    auto* horizontalLayout = new QHBoxLayout(this);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    auto* widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    auto* verticalLayout_2 = new QVBoxLayout(widget);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    auto* widget_3 = new QWidget(widget);
    widget_3->setObjectName(QStringLiteral("widget_3"));
    auto* horizontalLayout_2 = new QHBoxLayout(widget_3);
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->addItem(new QSpacerItem(303, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto button = [widget_3, horizontalLayout_2](const char* name, const QString& text) {
        auto* b = new QPushButton(text, widget_3);
        b->setObjectName(QString::fromLatin1(name));
        // 100 x 40, wider only where a caption needs it (in English).
        b->setMinimumSize(100, 40);
        b->setFixedHeight(40);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        horizontalLayout_2->addWidget(b);
        return b;
    };
    pb_query_version = button("pb_query_version", tr("查询版本号"));
    pb_start_update = button("pb_start_update", tr("开始升级"));
    pb_update_log = button("pb_update_log", tr("保存日志"));
    textEdit = new QTextEdit(widget);
    textEdit->setObjectName(QStringLiteral("textEdit"));
    verticalLayout_2->addWidget(widget_3, 1);
    verticalLayout_2->addWidget(textEdit, 8);
    horizontalLayout->addWidget(widget);
    // The firmware pages' look, with side padding that leaves the 100-pixel
    // buttons room for their captions.
    setStyleSheet(otapage::styleSheet() + QStringLiteral("QPushButton { padding: 10px 8px; }"));
    QMetaObject::connectSlotsByName(this);

    connect(this, &K12_CanFdOta::showOtaLog, this, &K12_CanFdOta::showOtaUpdateLogClicket);
    connect(this, &K12_CanFdOta::selete_pb_status, this, &K12_CanFdOta::selete_pb_status_clicked);
}

K12_CanFdOta::~K12_CanFdOta()
{
    stopAndJoin();
}

void K12_CanFdOta::stopAndJoin()
{
    // Every wait of the update ends at once on the stop; it only emits
    // signals otherwise, so the end is near.
    m_update.stop();
    m_update.wait(-1);
}

void K12_CanFdOta::showOtaUpdateLogClicket(QString str)
{
    textEdit->append(stamp() + QLatin1Char(' ') + str);
}

void K12_CanFdOta::selete_pb_status_clicked(int id)
{
    if (id == 0)
        pb_start_update->setEnabled(true);
    else if (id == 1)
        pb_start_update->setEnabled(false);
}

void K12_CanFdOta::on_pb_query_version_clicked()
{
    textEdit->append(stamp()
                     + tr("软件版本：%1, 硬件版本：%2, 序列号：%3").arg(softwareVersion, hardwareVersion, serialNumber));
}

QString K12_CanFdOta::chooseFirmwareFile()
{
    return otapage::chooseFirmwareFile(this, staticMetaObject.className());
}

QString K12_CanFdOta::chooseLogFile()
{
    return otapage::chooseLogFile(this, staticMetaObject.className());
}

void K12_CanFdOta::showMessage(bool error, const QString& title, const QString& text)
{
    otapage::showMessage(this, error, title, text);
}

void K12_CanFdOta::on_pb_update_log_clicked()
{
    const QString fileName = chooseLogFile();
    if (fileName.isEmpty())
        return;
    if (otapage::saveLog(fileName, textEdit->toPlainText()))
        showMessage(false, tr("成功"), tr("文件保存成功！"));
    else
        showMessage(true, tr("错误"), tr("无法保存文件！"));
}

void K12_CanFdOta::on_pb_start_update_clicked()
{
    if (!connected) {
        showOtaUpdateLogClicket(tr("设备未连接"));
        return;
    }
    if (m_update.isRunning())
        return; // the button is disabled while a run lasts; a direct call changes nothing
    // Read with the bounds of every firmware page: a regular file of at most
    // as many packets as the 16-bit packet count can name (a larger image
    // would wrap it, and the hand would be told of, and sent, only its first
    // packets).
    QString failure;
    QByteArray data = otapage::readFirmwareImage(firmwareFile, chooseFirmwareFile(), &failure);
    if (data.isEmpty()) {
        showOtaUpdateLogClicket(failure);
        return;
    }
    image = data;
    packetCount = FirmwareTransfer::packetCountFor(image.size());
    packetIndex = 0;
    chunkIndex = 0;
    textEdit->clear();
    pb_start_update->setEnabled(false);
    m_update = m_tasks.start(
        [this](corvane::hmi::TaskContext& context) {
            runUpdate(context);
            // The operator switched the hand off (or moved to another): what
            // the update still had on its way is dropped, and the page is
            // ready for a new start, unless one has been made meanwhile.
            if (context.handLost())
                context.post([this, run = context.task()] {
                    if (run == m_update)
                        emit selete_pb_status(0);
                });
        },
        handSession);
}

// A step counts as answered only by a reply to that step: the answer to a
// repeated update request can arrive after the page has moved on, and its
// status must not be taken for a packet's or a later step's verdict. The
// host writes the status before the child id, so a matching child id
// carries its own status. The child id alone decides: a status that reads
// as the page's own marker (99 itself, or 0x163 once a packet's status is
// cut to its low byte) is still the hand's answer.
bool K12_CanFdOta::answered(int step) const
{
    return replyChildId.load() == step;
}

// The signals leave on the page's thread, unless the update has been
// stopped or has lost its hand by then.
void K12_CanFdOta::postLog(const Context& context, const QString& line)
{
    context.postUnlessStopped([this, line] { emit showOtaLog(line); });
}

void K12_CanFdOta::postStep(const Context& context, int step, const QByteArray& payload, int len)
{
    context.postUnlessStopped([this, step, payload, len] { emit sendOtaRequet(step, payload, len); });
}

void K12_CanFdOta::postButtonStatus(const Context& context, int id)
{
    context.postUnlessStopped([this, id] { emit selete_pb_status(id); });
}

bool K12_CanFdOta::endWith(const Context& context, const QString& line)
{
    postLog(context, line);
    postButtonStatus(context, 0);
    return false;
}

bool K12_CanFdOta::sleepMs(const Context& context, int ms) const
{
    return FirmwareTransfer::scaledWait(context, ms, m_sleepScale);
}

void K12_CanFdOta::runUpdate(const Context& context)
{
    if (requestUpdate(context) && sendPackets(context) && finishTransfer(context))
        restartAndReconnect(context);
}

// 1-3. Update request, repeated until the hand answers sub-command 1.
bool K12_CanFdOta::requestUpdate(const Context& context)
{
    otaStatus = kNoReply;
    replyChildId = -1;
    postLog(context, tr("正在尝试发送升级请求...:"));
    const QByteArray request = FirmwareTransfer::updateRequestData(quint32(image.size()), packetCount);
    postStep(context, 1, request, 6);
    if (!sleepMs(context, 100))
        return false;
    for (int repetition = 1; !(otaStatus.load() == 0 && replyChildId.load() == 1); ++repetition) {
        if (repetition >= 4)
            postLog(context, tr("请求升级没有回复，正在重试..."));
        postStep(context, 1, request, 6);
        if (repetition >= 11)
            break;
        if (!sleepMs(context, 500))
            return false;
    }
    if (!answered(1))
        return endWith(context, tr("开始升级 没有回应"));
    switch (const int s = otaStatus.load()) {
    case 0: postLog(context, tr("开始升级")); return true;
    case 1: return endWith(context, tr("Flash分区表获取失败"));
    case 2: return endWith(context, tr("Download分区擦除失败"));
    case 3: return endWith(context, tr("固件长度不合格"));
    default: return endWith(context, tr("拒绝OTA升级错误码定义或其他错误%1").arg(s));
    }
}

// 4-6. The packets, from the first one not yet accepted; the reply marks
// are set again before each packet and once after the last.
bool K12_CanFdOta::sendPackets(const Context& context)
{
    for (;;) {
        otaStatus = kNoReply;
        replyChildId = -1;
        if (packetIndex >= packetCount)
            return true;
        if (!sendPacket(context))
            return false;
        ++packetIndex;
    }
}

// One packet: its header with its CRC, 32 chunks, then the packet's verdict.
bool K12_CanFdOta::sendPacket(const Context& context)
{
    packet = FirmwareTransfer::packetAt(image, packetIndex);
    const uint16_t crc = crc16Modbus(reinterpret_cast<const uint8_t*>(packet.constData()), size_t(packet.size()));
    postStep(context, 2, FirmwareTransfer::packetHeaderData(packetIndex, crc), 4);
    chunkIndex = 0;
    for (int c = 0; c < FirmwareTransfer::kChunksPerPacket; ++c) {
        context.postUnlessStopped([this, chunk = packet.mid(c * FirmwareTransfer::kChunkSize,
                                                            FirmwareTransfer::kChunkSize)] {
            emit sendOtaPacket(chunk);
        });
        chunkIndex = c + 1;
        if (!sleepMs(context, 5))
            return false;
    }
    if (!sleepMs(context, 10))
        return false;
    for (int i = 0; i < 71 && !answered(2); ++i)
        if (!sleepMs(context, 50))
            return false;
    const QString index = QString::number(packetIndex);
    const QString count = QString::number(packetCount);
    if (!answered(2))
        return endWith(context, tr("第%1包校验没有回应").arg(index));
    const int s = otaStatus.load() & 0xFF;
    otaStatus = s;
    if (s == 1)
        return endWith(context, tr("第%1/%2包校验失败，停止升级").arg(index, count));
    if (s != 0)
        return endWith(context, tr("第%1包拒绝OTA数据包错误码定义: %2").arg(index).arg(s));
    postLog(context, tr("第%1/%2包发送成功").arg(index, count));
    return sleepMs(context, 5);
}

// 7. Transfer finished.
bool K12_CanFdOta::finishTransfer(const Context& context)
{
    postLog(context, tr("数据包传输完成"));
    replyChildId = -1;
    postStep(context, 3, FirmwareTransfer::zeroWord(), 4);
    if (!sleepMs(context, 1000))
        return false;
    for (int i = 0; i < 11 && !answered(3); ++i)
        if (!sleepMs(context, 200))
            return false;
    if (!answered(3))
        return endWith(context, tr("升级完成 没有回应"));
    switch (otaStatus.load()) {
    case 0: return true;
    case 1: return endWith(context, tr("没有OTA 请求"));
    case 2: return endWith(context, tr("固件不完整"));
    case 3: return endWith(context, tr("Flash分区表获取失败"));
    case 4: return endWith(context, tr("升级标志位设置失败"));
    default: return endWith(context, tr("其他错误"));
    }
}

// 8-9. Restart, then the link cycled for the hand that comes back.
void K12_CanFdOta::restartAndReconnect(const Context& context)
{
    postLog(context, tr("OTA 完成正常"));
    otaStatus = kNoReply;
    replyChildId = -1;
    postStep(context, 4, FirmwareTransfer::zeroWord(), 4);
    for (int i = 0; i < 11 && !answered(4); ++i)
        if (!sleepMs(context, 200))
            return;
    postLog(context, !answered(4)              ? tr("重启 没有回应")
                     : otaStatus.load() == 0 ? tr("重启正常")
                                             : tr("拒绝OTA重启错误码定义"));
    postButtonStatus(context, 0);
    const auto reset = [&](int a, int b) { context.postUnlessStopped([this, a, b] { emit resert_signal(a, b); }); };
    reset(1, 1);
    if (!sleepMs(context, 2000))
        return;
    reset(0, 1);
}
