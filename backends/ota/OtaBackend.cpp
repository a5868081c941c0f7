/*
 * Backs a firmware page without flashing anything itself: it reads the hand's versions, logs what
 * happens and passes a chosen firmware file to the host's callback. startUpdate only asks the page
 * for a file; the answer comes back through onFirmwareFileSelected, which checks it and calls the
 * callback. The host must have set the callbacks by then, or the action ends in a log line.
 * Whether a hand is present is read from the connection backend, whose state signal refreshes the
 * enable states for query and start. The free functions at the top serve the universal page model
 * as well.
 */
#include "backends/ota/OtaBackend.h"

#include "app/SaveFile.h"
#include "backends/components/FileDialogPaths.h"
#include "connection/ConnectionBackend.h"
#include "kaldor/kaldor.h"

#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QUrl>

namespace corvane::hmi {

QString toLocalFilePath(const QString& pathOrUrl)
{
    const QString trimmed = pathOrUrl.trimmed();
    if (trimmed.isEmpty() || !trimmed.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive))
        return trimmed;
    return fileUrlToLocalPath(QUrl(trimmed, QUrl::TolerantMode));
}

namespace {

// Device text as sent: up to the first NUL, without surrounding blanks.
QString deviceText(const std::string& bytes)
{
    const std::string text(bytes.c_str());
    return QString::fromUtf8(text.data(), qsizetype(text.size())).trimmed();
}

QString versionText(const kaldor::Version& v)
{
    return QStringLiteral("%1.%2.%3").arg(v[0]).arg(v[1]).arg(v[2]);
}

} // namespace

HandVersionTexts readHandVersion(kaldor::Kaldor& hand)
{
    // Not guarded here: a throw passes to the caller before any text is filled, and both
    // queryVersion methods catch it and keep their old texts.
    const kaldor::VendorInfo info = hand.GetVendorInfo();
    HandVersionTexts texts;
    texts.software = versionText(info.softwareVersion);
    texts.hardware = versionText(info.hardwareVersion);
    texts.serialNumber = deviceText(info.serialNumber);
    // The cast gives null for a hand that is not a PrivateKaldor, and the vendor serial number
    // then stands. It also stands when the maker's number is blank, which does not count as a
    // failure.
    if (auto* maker = dynamic_cast<kaldor::PrivateKaldor*>(&hand)) {
        try {
            const QString serial = deviceText(maker->GetProductSerialNumber().ToString());
            if (!serial.isEmpty())
                texts.serialNumber = serial;
        } catch (...) {
            texts.makerSerialFailed = true;
        }
    }
    return texts;
}

void appendStampedLine(LogLinesModel& log, const QString& message)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The two-argument arg() fills both places in one pass, so a "%1" inside the message, say from
    // a file name, is not replaced.
    log.appendLine(QStringLiteral("[%1] %2").arg(stamp, message));
}

bool writeLogFile(const QString& path, const QString& text)
{
    // Text mode writes line ends the platform's way. The reason of a failure goes only to the
    // debug output; the caller gets the bare bool.
    const SaveResult saved = saveFileAtomically(path, text.toUtf8(), QIODevice::Text);
    if (!saved)
        qWarning().noquote() << "[OtaBackend] log not saved:" << saved.error;
    return saved.ok;
}

OtaBackend::OtaBackend(QObject* parent)
    : QObject(parent)
{
}

bool OtaBackend::handPresent() const
{
    // The pointer is a QPointer, so a destroyed backend reads as null here and counts as no hand.
    return connectBackend_ && connectBackend_->hand() != nullptr;
}

void OtaBackend::setStartUpdateEnabled(bool enabled)
{
    if (startUpdateEnabled_ == enabled)
        return;
    startUpdateEnabled_ = enabled;
    emit startUpdateEnabledChanged();
}

void OtaBackend::setExitEnabled(bool enabled)
{
    if (exitEnabled_ == enabled)
        return;
    exitEnabled_ = enabled;
    emit exitEnabledChanged();
}

void OtaBackend::setExitUpgradeButtonVisible(bool visible)
{
    if (exitUpgradeButtonVisible_ == visible)
        return;
    exitUpgradeButtonVisible_ = visible;
    emit exitUpgradeButtonVisibleChanged();
}

void OtaBackend::setConnectBackend(ConnectionBackend* backend)
{
    qDebug() << "[OtaBackend] setConnectBackend:" << backend << "this=" << this;
    // The old link must go first, or the former backend would still trigger refreshes after the
    // switch.
    if (stateConnection_)
        disconnect(stateConnection_);
    connectBackend_ = backend;
    if (backend)
        stateConnection_ = connect(backend, &ConnectionBackend::connectionStateChanged, this,
                                   [this](bool) { refreshConnectionState(); });
    // Read the state at once: a backend that is already connected need not signal again.
    refreshConnectionState();
}

void OtaBackend::refreshConnectionState()
{
    const bool hand = handPresent();
    if (connected_ != hand) {
        connected_ = hand;
        emit connectedStateChanged();
    }
    setStartUpdateEnabled(hand);
}

void OtaBackend::setUpgradeCallback(std::function<void(const QString&)> callback)
{
    upgradeCallback_ = std::move(callback);
    qDebug() << "[OtaBackend] setUpgradeCallback: callback valid=" << bool(upgradeCallback_) << "this=" << this;
}

void OtaBackend::setExitUpgradeCallback(std::function<void()> callback)
{
    exitUpgradeCallback_ = std::move(callback);
    qDebug() << "[OtaBackend] setExitUpgradeCallback: callback valid=" << bool(exitUpgradeCallback_)
             << "this=" << this;
}

void OtaBackend::showLog(const QString& message)
{
    appendStampedLine(*logLines_, message);
    emit logTextChanged();
}

QString OtaBackend::versionDisplayText() const
{
    // A successful query fills the version texts, so all three are empty only until the first one.
    if (swVersion_.isEmpty() && hwVersion_.isEmpty() && serialNumber_.isEmpty())
        return tr("软件版本: 未连接 | 硬件版本: 未连接 | 序列号: 未连接");
    return tr("软件版本: %1 | 硬件版本: %2 | 序列号: %3").arg(swVersion_, hwVersion_, serialNumber_);
}

void OtaBackend::queryVersion()
{
    kaldor::Kaldor* hand = connectBackend_ ? connectBackend_->hand() : nullptr;
    if (!hand) {
        showLog(tr("设备未连接"));
        return;
    }
    // The library's update owns the link until its call returns.
    if (updateRunning_ && updateRunning_()) {
        showLog(tr("升级进行中，暂不查询版本"));
        return;
    }
    try {
        // Read into a local first: if it throws, the three members keep the values of the last
        // good query instead of a mix.
        const HandVersionTexts texts = readHandVersion(*hand);
        swVersion_ = texts.software;
        hwVersion_ = texts.hardware;
        serialNumber_ = texts.serialNumber;
    } catch (const std::exception& e) {
        showLog(tr("查询版本失败: %1").arg(QString::fromUtf8(e.what())));
        return;
    } catch (...) {
        showLog(tr("查询版本失败: %1").arg(QStringLiteral("unknown exception")));
        return;
    }
    emit versionInfoChanged();
    showLog(tr("软件: %1, 硬件: %2, 序列号: %3").arg(swVersion_, hwVersion_, serialNumber_));
}

void OtaBackend::clearLog()
{
    logLines_->clear();
    emit logTextChanged();
}

void OtaBackend::startUpdate()
{
    qDebug() << "[OtaBackend] startUpdate() called, connect_backend_=" << connectBackend_.data();
    if (!handPresent()) {
        showLog(tr("设备未连接，无法升级"));
        return;
    }
    emit selectFirmwareFileRequested();
}

void OtaBackend::onFirmwareFileSelected(const QString& path)
{
    const QString local = toLocalFilePath(path);
    qDebug() << "[OtaBackend] onFirmwareFileSelected:" << path << "->" << local;
    if (local.isEmpty()) {
        showLog(tr("未选择固件文件"));
        return;
    }
    // A folder is no firmware file either.
    if (!QFileInfo(local).isFile()) {
        showLog(tr("固件文件不存在: %1").arg(local));
        return;
    }
    showLog(tr("已选择固件: %1").arg(local));
    qDebug() << "[OtaBackend] upgrade_callback_ set=" << bool(upgradeCallback_);
    if (!upgradeCallback_) {
        showLog(tr("错误: 升级回调未设置"));
        return;
    }
    // Disabled before the callback runs, so a callback that reports an early end can enable it
    // again without being overruled here.
    setStartUpdateEnabled(false);
    showLog(tr("开始升级..."));
    upgradeCallback_(local);
}

void OtaBackend::exitUpgrade()
{
    qDebug() << "[OtaBackend] exitUpgrade() called, exit_upgrade_callback_ set=" << bool(exitUpgradeCallback_);
    if (!exitUpgradeCallback_) {
        showLog(tr("错误: 退出升级回调未设置"));
        return;
    }
    showLog(tr("正在请求退出升级..."));
    exitUpgradeCallback_();
}

void OtaBackend::saveLog()
{
    requestLogSave(*this, logText());
}

void OtaBackend::onSaveLogFileSelected(const QString& path)
{
    saveLogToFile(*this, logText(), path);
}

QString OtaBackend::logFontFamily()
{
    // The system font may name an alias ("monospace"); the family it
    // resolves to is the one that is there.
    return QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family();
}

} // namespace corvane::hmi
