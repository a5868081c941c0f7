#include "backends/ota/OtaBackend.h"

#include "connection/ConnectionBackend.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QTextStream>
#include <QUrl>

namespace corvane::hmi {

QString toLocalFilePath(const QString& pathOrUrl)
{
    const QString trimmed = pathOrUrl.trimmed();
    if (trimmed.isEmpty() || !trimmed.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive))
        return trimmed;
    return QUrl(trimmed, QUrl::TolerantMode).toLocalFile();
}

OtaBackend::OtaBackend(QObject* parent)
    : QObject(parent)
{
}

bool OtaBackend::handPresent() const
{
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
    if (stateConnection_)
        disconnect(stateConnection_);
    connectBackend_ = backend;
    if (backend)
        stateConnection_ = connect(backend, &ConnectionBackend::connectionStateChanged, this,
                                   [this](bool) { refreshConnectionState(); });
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
    const QString line = QStringLiteral("[%1] %2").arg(
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), message);
    if (!logText_.isEmpty())
        logText_ += QLatin1Char('\n');
    logText_ += line;
    emit logTextChanged();
}

void OtaBackend::clearLog()
{
    logText_.clear();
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
    if (!QFileInfo::exists(local)) {
        showLog(tr("固件文件不存在: %1").arg(local));
        return;
    }
    showLog(tr("已选择固件: %1").arg(local));
    qDebug() << "[OtaBackend] upgrade_callback_ set=" << bool(upgradeCallback_);
    if (!upgradeCallback_) {
        showLog(tr("错误: 升级回调未设置"));
        return;
    }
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
    if (logText_.isEmpty()) {
        emit infoRequested(tr("提示"), tr("日志为空，无需保存"));
        return;
    }
    emit saveLogFileRequested();
}

void OtaBackend::onSaveLogFileSelected(const QString& path)
{
    const QString local = toLocalFilePath(path);
    if (local.isEmpty())
        return;
    QFile file(local);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        emit warningRequested(tr("错误"), tr("无法保存日志文件！"));
        return;
    }
    bool written = false;
    {
        QTextStream out(&file);
        out << logText_;
        out.flush();
        written = out.status() == QTextStream::Ok && file.flush();
    }
    file.close();
    if (!written) {
        emit warningRequested(tr("错误"), tr("无法保存日志文件！"));
        return;
    }
    emit infoRequested(tr("成功"), tr("日志保存成功！"));
    showLog(tr("日志已保存: %1").arg(local));
}

QString OtaBackend::logFontFamily()
{
    // The system font may name an alias ("monospace"); the family it
    // resolves to is the one that is there.
    return QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family();
}

} // namespace corvane::hmi
