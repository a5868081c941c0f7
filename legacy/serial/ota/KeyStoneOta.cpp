/*
 * Runs a firmware update from a Qt page whose requests leave as FrameData signals and whose
 * answers are pushed back in. A click on the start button obtains an image, resets the shared
 * status pair and hands the image to the transfer, which works on its own thread and calls back
 * through the hooks set in the constructor. Those hooks re-emit as page signals, two of which the
 * page connects to its own log and button slots. Answers take the reverse path:
 * onOtaResponseStatus writes the two atomics that the transfer holds by reference.
 */
#include "legacy/serial/ota/KeyStoneOta.h"

#include "legacy/canfd/driver/CanFdFrame.h"
#include "legacy/serial/ota/OtaPageCommon.h"
#include "legacy/serial/protocol/Crc16.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

FirmwareTransfer::Variant keystoneVariant()
{
    FirmwareTransfer::Variant v;
    // Has to equal the value otaStatus starts with and is reset to in onOtaUpdate; otherwise an
    // untouched status would look like an answer.
    v.noReplyMarker = -1;
    v.polls = false;
    // Goes together with the sendNoCheckRequest hook, which this page leaves unset.
    v.retryWithNoCheck = false;
    v.requestLogText = QCoreApplication::translate("KeyStoneOta", "正在尝试发送升级请求");
    v.verdictFirstWaitMs = 10;
    v.restartPeriodMs = 300;
    v.endResetB = 2;
    return v;
}

} // namespace

KeyStoneOta::KeyStoneOta(QWidget* parent)
    : QWidget(parent)
    , transfer_(keystoneVariant(), otaStatus, otaReplied)
{
    // A queued signal connection can carry a FrameData argument only once the type is registered.
    qRegisterMetaType<FrameData>("FrameData");
    FirmwareTransfer::Hooks hooks;
    hooks.sendStep = [this](int step, const QByteArray& data) {
        emit sendRequestData(FrameData {FdCmdOtaRequest, uint8_t(step), 1, data});
    };
    hooks.sendChunk = [this](const QByteArray& chunk) { emit sendRequestData(FrameData {FdCmdOtaPacket, 0, 1, chunk}); };
    hooks.poll = [](bool) {};
    hooks.reset = [this](int a, int b) { emit resertSignal(a, b); };
    hooks.log = [this](const QString& line) { emit otaUpdateLog(line); };
    hooks.tr = [](const char* source) { return QCoreApplication::translate("KeyStoneOta", source); };
    hooks.buttonStatus = [this](int id) { emit seletePbStatus(id); };
    // Called on the transfer's thread, so it works on its arguments alone and touches no member of
    // the page.
    hooks.packetCheck = [](const QByteArray& packet, uint16_t& crc) {
        crc = crc16Modbus(reinterpret_cast<const uint8_t*>(packet.constData()), size_t(packet.size()));
        return true;
    };
    transfer_.setHooks(std::move(hooks));

    auto* outer = new QVBoxLayout(this);
    auto* body = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(body);
    auto* row = new QHBoxLayout;
    row->addStretch();
    versionButton_ = new QPushButton(tr("查看版本"), body);
    startButton_ = new QPushButton(tr("开始升级"), body);
    saveButton_ = new QPushButton(tr("保存日志"), body);
    row->addWidget(versionButton_);
    row->addWidget(startButton_);
    row->addWidget(saveButton_);
    bodyLayout->addLayout(row);
    log_ = new QTextEdit(body);
    bodyLayout->addWidget(log_);
    outer->addWidget(body);
    setStyleSheet(otapage::styleSheet());

    connect(versionButton_, &QPushButton::clicked, this, &KeyStoneOta::onCheckVersion);
    connect(startButton_, &QPushButton::clicked, this, &KeyStoneOta::onOtaUpdate);
    connect(saveButton_, &QPushButton::clicked, this, &KeyStoneOta::onRecvLog);
    connect(this, &KeyStoneOta::otaUpdateLog, this, &KeyStoneOta::onOtaUpdateLog);
    connect(this, &KeyStoneOta::seletePbStatus, this, &KeyStoneOta::onSeletePbStatus);
}

KeyStoneOta::~KeyStoneOta()
{
    // The running procedure emits through this object and reads its atomics, so it has to end
    // before they are destroyed.
    transfer_.stopAndJoin();
}

void KeyStoneOta::onCheckVersion()
{
    log_->append(otapage::versionLine(softwareVersion, hardwareVersion, serialNumber));
}

void KeyStoneOta::onOtaUpdateLog(QString str)
{
    log_->append(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd:HH-mm-ss")) + QLatin1Char(' ') + str);
}

void KeyStoneOta::onSeletePbStatus(int status)
{
    if (status == 0)
        startButton_->setEnabled(true);
    else if (status == 1)
        startButton_->setEnabled(false);
}

void KeyStoneOta::onOtaResponseStatus(int status)
{
    // Value first, flag second: a reader that sees the flag set then also finds the new status. In
    // the other order it could take the old -1 for the hand's answer.
    otaStatus.exchange(status);
    otaReplied = true;
}

QString KeyStoneOta::chooseFirmwareFile()
{
    return otapage::chooseFirmwareFile(this);
}

QString KeyStoneOta::chooseLogFile()
{
    return otapage::chooseLogFile(this);
}

void KeyStoneOta::showMessage(bool error, const QString& title, const QString& text)
{
    otapage::showMessage(this, error, title, text);
}

void KeyStoneOta::onOtaUpdate()
{
    const QByteArray image = otapage::imageForUpdate(
        connected, firmwareFile, [this] { return chooseFirmwareFile(); },
        [this](const QString& line) { onOtaUpdateLog(line); }, staticMetaObject.className());
    if (image.isEmpty())
        return;
    // Both go back to "no answer" before start, so that the new run does not begin with a status
    // left by the last one.
    otaStatus = -1;
    otaReplied = false;
    // Cleared only once an image is in hand; a refused start returns above and keeps its reason
    // visible in the log.
    log_->clear();
    startButton_->setEnabled(false);
    transfer_.start(image, handSession);
}

void KeyStoneOta::onRecvLog()
{
    const QString text = log_->toPlainText();
    otapage::saveLogAs(
        text, chooseLogFile(),
        [this](bool error, const QString& title, const QString& message) { showMessage(error, title, message); },
        staticMetaObject.className());
}
