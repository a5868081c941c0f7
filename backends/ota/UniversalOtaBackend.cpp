/*
 * Runs a firmware page that can also fetch its image over the network, and shows download and
 * flashing on one scale from 0 to 100 %. An online update goes from startOnlineUpdate through the
 * download handlers to onDownloadFinished, a local file through onFirmwareFileSelected, and both
 * meet in beginUpgrade, which hands the path to the host's callback. markUpdateStarted,
 * handleOtaProgress and the two end methods then carry the state of the flashing to the page. A
 * non-null downloadReply_ means that a download is live; failDownload clears it before aborting,
 * so late signals find nothing to do.
 */
#include "backends/ota/UniversalOtaBackend.h"

#include "app/SaveFile.h"
#include "backends/ota/OtaBackend.h"
#include "connection/ConnectionBackend.h"
#include "kaldor/kaldor.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace corvane::hmi {

namespace {

// A function-local static shared by all instances, so a test that widens it must call
// setAllowedSchemesForTesting with an empty list to get https alone back.
QStringList& allowedSchemes()
{
    static QStringList schemes{QStringLiteral("https")};
    return schemes;
}

struct DownloadBounds {
    qint64 maxBytes = UniversalOtaBackend::kMaxDownloadBytes;
    int stallMs = UniversalOtaBackend::kStallTimeoutMs;
    int totalMs = UniversalOtaBackend::kDownloadTimeoutMs;
};

DownloadBounds& downloadBounds()
{
    static DownloadBounds bounds;
    return bounds;
}

QString secondsText(int ms)
{
    return QString::number(ms / 1000.0);
}

// The last component of the URL's decoded path, or "" when it could name
// anything but a plain file inside the download folder.
QString safeFileName(const QUrl& url)
{
    // Decoded before the cut: "/fw/a%2Fb.bin" becomes "/fw/a/b.bin" and yields "b.bin", so an
    // encoded slash cannot remain in the name. With no slash, lastIndexOf gives -1 and the whole
    // path is taken.
    const QString path = url.path(QUrl::FullyDecoded);
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.contains(QLatin1Char('\\')))
        return {};
    // Control characters have no place in a file name or a log line; one is enough to refuse the
    // name, and makeDownloadPath then falls back to "firmware.bin".
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.category() == QChar::Other_Control)
            return {};
    return name;
}

QString urlForLog(const QUrl& url)
{
    return url.toString(QUrl::RemovePassword);
}

} // namespace

UniversalOtaBackend::UniversalOtaBackend(QObject* parent)
    : QObject(parent)
    , firmwareSource_(tr("未选择"))
    , firmwareFileName_(tr("未选择"))
    , firmwareFileSizeText_(QStringLiteral("-"))
    , stageText_(tr("待升级"))
    , progressText_(QStringLiteral("0%"))
    , detailText_(tr("请选择在线更新或本地固件"))
    , networkManager_(new QNetworkAccessManager(this))
    , downloadDeadline_(new QTimer(this))
{
    downloadDeadline_->setSingleShot(true);
    // The deadline covers the whole download and is not extended by arriving data; silence is
    // covered by the stall bound on the request. A timeout that fires while no reply is live is
    // ignored.
    connect(downloadDeadline_, &QTimer::timeout, this, [this] {
        if (downloadReply_)
            failDownload(tr("下载超时: %1 秒内未下载完成").arg(secondsText(downloadDeadline_->interval())));
    });
    setProgress(0, 0, tr("待升级"), QStringLiteral("0%"), tr("请选择在线更新或本地固件"));
}

QString UniversalOtaBackend::versionDisplayText() const
{
    if (swVersion_.isEmpty() && hwVersion_.isEmpty() && serialNumber_.isEmpty())
        return tr("软件版本: 未连接 | 硬件版本: 未连接 | 序列号: 未连接");
    return tr("软件版本: %1 | 硬件版本: %2 | 序列号: %3").arg(swVersion_, hwVersion_, serialNumber_);
}

void UniversalOtaBackend::showLog(const QString& message)
{
    appendStampedLine(*logLines_, message);
    emit logTextChanged();
}

void UniversalOtaBackend::clearLog()
{
    logLines_->clear();
    emit logTextChanged();
}

void UniversalOtaBackend::setFirmwareUrl(const QString& url)
{
    const QUrl parsed(url.trimmed(), QUrl::TolerantMode);
    if (parsed == firmwareUrl_)
        return;
    firmwareUrl_ = parsed;
    emit firmwareUrlChanged();
}

void UniversalOtaBackend::setExitUpgradeButtonVisible(bool visible)
{
    if (visible == exitUpgradeButtonVisible_)
        return;
    exitUpgradeButtonVisible_ = visible;
    emit exitUpgradeButtonVisibleChanged();
}

void UniversalOtaBackend::setBusy(bool downloading, bool updating)
{
    if (downloading == downloading_ && updating == updating_)
        return;
    downloading_ = downloading;
    updating_ = updating;
    emit busyStateChanged();
    emit startUpdateEnabledChanged();
}

void UniversalOtaBackend::setStartUpdateAllowed(bool allowed)
{
    if (allowed == startUpdateAllowed_)
        return;
    startUpdateAllowed_ = allowed;
    emit startUpdateEnabledChanged();
}

void UniversalOtaBackend::setExitEnabled(bool enabled)
{
    if (enabled == exitEnabled_)
        return;
    exitEnabled_ = enabled;
    emit exitEnabledChanged();
}

void UniversalOtaBackend::setProgress(int percent, int stageIndex, const QString& stageText,
                                      const QString& progressText, const QString& detailText)
{
    // Only the bar's number is clamped; the caller's text is shown as given. Equal values are not
    // filtered out, as the detail text may be all that changed.
    progressPercent_ = std::clamp(percent, 0, 100);
    stageIndex_ = stageIndex;
    stageText_ = stageText;
    progressText_ = progressText;
    detailText_ = detailText;
    emit progressChanged();
}

QString UniversalOtaBackend::formatFileSize(qint64 bytes)
{
    // Negative stands for an unknown size. Units step at powers of 1024: 1023 gives "1023 B", 1536
    // gives "1.5 KB" and 5242880 gives "5.00 MB".
    if (bytes < 0)
        return QStringLiteral("-");
    if (bytes < 1024)
        return QStringLiteral("%1 B").arg(bytes);
    if (bytes < 1048576)
        return QStringLiteral("%1 KB").arg(double(bytes) / 1024.0, 0, 'f', 1);
    return QStringLiteral("%1 MB").arg(double(bytes) / 1048576.0, 0, 'f', 2);
}

QString UniversalOtaBackend::downloadFolder()
{
    // The user's own cache folder: a shared temporary folder would let another
    // account prepare the target before the download.
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/kaldor_ota");
}

QString UniversalOtaBackend::makeDownloadPath(const QUrl& url)
{
    // An address ending in "/fw/hand" gives a name ending in "_hand.bin", one ending in
    // "/fw/HAND.BIN" keeps its suffix, and one ending in a slash falls back to "firmware.bin". The
    // time stamp in front keeps downloads of the same image apart, down to the second.
    QString name = safeFileName(url);
    if (name.isEmpty())
        name = QStringLiteral("firmware.bin");
    if (!name.endsWith(QStringLiteral(".bin"), Qt::CaseInsensitive))
        name += QStringLiteral(".bin");
    return downloadFolder() + QLatin1Char('/')
           + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")) + QLatin1Char('_') + name;
}

void UniversalOtaBackend::setAllowedSchemesForTesting(const QStringList& schemes)
{
    allowedSchemes() = schemes.isEmpty() ? QStringList{QStringLiteral("https")} : schemes;
}

void UniversalOtaBackend::setDownloadBoundsForTesting(qint64 maxBytes, int stallMs, int totalMs)
{
    DownloadBounds& bounds = downloadBounds();
    // Zero or less puts a bound back to its default, so (0, 0, 0) undoes a test's changes.
    bounds.maxBytes = maxBytes > 0 ? maxBytes : kMaxDownloadBytes;
    bounds.stallMs = stallMs > 0 ? stallMs : kStallTimeoutMs;
    bounds.totalMs = totalMs > 0 ? totalMs : kDownloadTimeoutMs;
}

void UniversalOtaBackend::queryVersion()
{
    kaldor::Kaldor* hand = connectBackend_ ? connectBackend_->hand() : nullptr;
    if (!hand) {
        showLog(tr("设备未连接"));
        return;
    }
    if (updating_) {
        showLog(tr("升级进行中，暂不查询版本"));
        return;
    }
    try {
        const HandVersionTexts texts = readHandVersion(*hand);
        swVersion_ = texts.software;
        hwVersion_ = texts.hardware;
        serialNumber_ = texts.serialNumber;
        if (texts.makerSerialFailed)
            showLog(tr("私有序列号读取失败，使用 VendorInfo 序列号"));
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

void UniversalOtaBackend::startOnlineUpdate()
{
    if (busy()) {
        showLog(tr("已有 OTA 任务正在进行"));
        return;
    }
    // Firmware is flashed into the hand as it arrives: only an authenticated
    // (https) source is taken.
    const bool usable = !firmwareUrl_.isEmpty() && firmwareUrl_.isValid() && !firmwareUrl_.host().isEmpty()
                        && allowedSchemes().contains(firmwareUrl_.scheme().toLower());
    // An unset URL, a broken one, one without a host and one with a scheme off the list all get
    // the same answer. No state has changed yet, so the user can try again at once.
    if (!usable) {
        const QString message = tr("在线固件 URL 未配置或无效: %1").arg(urlForLog(firmwareUrl_));
        showLog(message);
        emit warningRequested(tr("在线更新"), message);
        return;
    }
    startDownload(firmwareUrl_);
}

void UniversalOtaBackend::startDownload(const QUrl& url)
{
    // Named to the second: a second download within it gets a name of its own.
    const QString wanted = makeDownloadPath(url);
    downloadPath_ = freeFileName(wanted, QLatin1Char('.') + QFileInfo(wanted).suffix());
    // Must be zero before the first piece: the size bound and the final length check both count
    // from it.
    downloadWritten_ = 0;
    const QString folder = QFileInfo(downloadPath_).absolutePath();
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    auto* file = new QFile(downloadPath_, this);
    // Unbuffered: every piece the reply hands over is on disk, or the
    // download fails, before the next one comes.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        // The message is built first and the file deleted directly: downloadFile_ is not set yet,
        // so failDownload would not find it.
        const QString message = tr("无法创建下载文件: %1").arg(downloadPath_);
        delete file;
        failDownload(message);
        return;
    }
    downloadFile_ = file;

    QNetworkRequest request(url);
    // Redirects are followed, but not from https down to http; otherwise the scheme check in
    // startOnlineUpdate would hold for the first address only.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // A server that stops sending ends the download instead of holding the page.
    request.setTransferTimeout(downloadBounds().stallMs);
    showLog(tr("开始下载在线固件: %1").arg(urlForLog(url)));
    showLog(tr("下载保存路径: %1").arg(downloadPath_));
    setBusy(true, false);
    failed_ = false;
    if (startUpdateAllowed_) {
        startUpdateAllowed_ = false;
        emit startUpdateEnabledChanged();
    }
    setProgress(1, 1, tr("下载固件"), QStringLiteral("1%"), tr("正在连接固件服务器"));

    // The reply's signals come once control is back in the event loop, so storing it and
    // connecting after get() loses nothing.
    QNetworkReply* reply = networkManager_->get(request);
    downloadReply_ = reply;
    downloadDeadline_->start(downloadBounds().totalMs);
    connect(reply, &QNetworkReply::metaDataChanged, this, &UniversalOtaBackend::onDownloadHeaders);
    connect(reply, &QNetworkReply::downloadProgress, this, &UniversalOtaBackend::onDownloadProgress);
    connect(reply, &QNetworkReply::readyRead, this, [this] {
        if (downloadReply_ && downloadFile_)
            writeDownloaded(downloadReply_->readAll());
    });
    connect(reply, &QNetworkReply::finished, this, &UniversalOtaBackend::onDownloadFinished);
}

void UniversalOtaBackend::onDownloadHeaders()
{
    if (!downloadReply_)
        return;
    // An image announced larger than any update takes is not fetched at all.
    const QVariant announced = downloadReply_->header(QNetworkRequest::ContentLengthHeader);
    const qint64 most = downloadBounds().maxBytes;
    if (announced.isValid() && announced.toLongLong() > most)
        failDownload(tr("固件过大: 服务器给出 %1，超过上限 %2")
                         .arg(formatFileSize(announced.toLongLong()), formatFileSize(most)));
}

void UniversalOtaBackend::onDownloadProgress(qint64 received, qint64 total)
{
    if (!downloadReply_)
        return;
    int percent = 0;
    QString detail;
    // With a known total the download fills 0 to 30 %: 5 MB of 20 MB is 7.5, rounded to 8.
    // Otherwise the bar creeps up by one for each report and stops at 29, so 30 is left for a
    // finished download.
    if (total > 0) {
        percent = std::clamp(int(std::lround(double(received) * 30.0 / double(total))), 0, 100);
        detail = tr("已下载 %1 / %2").arg(formatFileSize(received), formatFileSize(total));
    } else {
        percent = std::clamp(progressPercent_ + 1, 1, 29);
        detail = tr("已下载 %1").arg(formatFileSize(received));
    }
    setProgress(percent, 1, tr("下载固件"), QStringLiteral("%1%").arg(percent), detail);
}

void UniversalOtaBackend::onDownloadFinished()
{
    // Null here means that failDownload aborted the reply itself; abort() emits finished at once
    // and would otherwise lead back into this method.
    if (!downloadReply_)
        return;
    // An aborted reply (the stall bound) is closed and has nothing left.
    if (downloadFile_ && downloadReply_->isOpen() && !writeDownloaded(downloadReply_->readAll()))
        return;
    // From here the reply is held locally and the member is null: a failDownload below then has no
    // reply to abort, only the partial file to remove.
    QNetworkReply* reply = downloadReply_;
    downloadReply_ = nullptr;
    downloadDeadline_->stop();
    if (downloadFile_)
        downloadFile_->close();
    // An answer without an HTTP status reads as 0 and fails the 200 to 299 test.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();
    const QString errorString = reply->errorString();
    // The length the server announced, when the body came as it was sent
    // (a decompressed body has a length of its own).
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    // -1 turns the length check off. A body announced with 1000 bytes but sent as gzip is unpacked
    // on arrival, so its written size would not match 1000.
    const qint64 expected = announced.isValid() && (encoding.isEmpty() || encoding == "identity")
        ? announced.toLongLong()
        : -1;
    // Deleted later, not now: this runs inside the reply's own finished signal. Status, error and
    // length have been copied out already.
    reply->deleteLater();
    if (downloadFile_) {
        downloadFile_->deleteLater();
        downloadFile_ = nullptr;
    }
    // Only a success answer carries firmware; an error page saved as an image
    // would be flashed into the hand.
    // The stall bound ends a reply that way; an abort of this object's own
    // never reaches here.
    if (error == QNetworkReply::OperationCanceledError) {
        failDownload(tr("下载超时: %1 秒内未收到数据").arg(secondsText(downloadBounds().stallMs)));
        return;
    }
    if (error != QNetworkReply::NoError || status < 200 || status > 299) {
        failDownload(tr("下载失败，HTTP=%1，错误=%2").arg(status).arg(errorString));
        return;
    }
    const QFileInfo info(downloadPath_);
    if (!info.exists() || info.size() <= 0) {
        failDownload(tr("下载完成但固件文件为空: %1").arg(downloadPath_));
        return;
    }
    // A connection that ended early leaves a cut image: it is never flashed.
    if (expected >= 0 && downloadWritten_ != expected) {
        failDownload(tr("下载不完整: 收到 %1 / %2 字节").arg(downloadWritten_).arg(expected));
        return;
    }
    showLog(tr("在线固件下载完成: %1，大小: %2").arg(downloadPath_, formatFileSize(info.size())));
    setFirmwareInfo(downloadPath_, tr("在线下载"));
    setProgress(30, 1, tr("下载完成"), QStringLiteral("30%"), tr("固件下载完成，准备刷写"));
    // The download must be over before the callback runs: markUpdateStarted may be called from
    // inside it, and a reset placed after beginUpgrade would wipe the updating flag.
    setBusy(false, false);
    beginUpgrade(downloadPath_, tr("在线下载"));
}

bool UniversalOtaBackend::writeDownloaded(const QByteArray& bytes)
{
    // A body without its length, or longer than it said, is cut at the bound.
    const qint64 most = downloadBounds().maxBytes;
    // Checked before writing, so the file does not grow past the bound: with 90 of 100 bytes
    // written, 10 more pass and 11 end the download.
    if (downloadWritten_ + bytes.size() > most) {
        failDownload(tr("固件过大: 已超过上限 %1，下载已停止").arg(formatFileSize(most)));
        return false;
    }
    qint64 taken = 0;
    const SaveResult written = writeAndFlush(*downloadFile_, bytes, &taken);
    downloadWritten_ += taken;
    if (written)
        return true;
    qWarning().noquote() << "[UniversalOtaBackend]" << written.error;
    failDownload(tr("写入下载文件失败: %1").arg(downloadPath_));
    return false;
}

void UniversalOtaBackend::failDownload(const QString& message)
{
    downloadDeadline_->stop();
    // Cleared before abort(), which emits finished synchronously; onDownloadFinished sees null and
    // leaves. This method is also reached with no reply at all, when the file could not be opened
    // or the reply had already ended.
    if (QNetworkReply* reply = downloadReply_) {
        downloadReply_ = nullptr;
        reply->abort();
        reply->deleteLater();
    }
    if (QFile* file = downloadFile_) {
        // Closed before the removal below, as Windows does not remove an open file.
        file->close();
        file->deleteLater();
        downloadFile_ = nullptr;
    }
    // What a failed download left is no firmware: a cut image under an
    // ordinary firmware name would be there to pick for a later update.
    if (!downloadPath_.isEmpty() && QFileInfo::exists(downloadPath_) && !QFile::remove(downloadPath_))
        qWarning().noquote() << "[UniversalOtaBackend] cannot remove the failed download" << downloadPath_;
    failed_ = true;
    setBusy(false, false);
    // Start follows the hand's presence again, not its state before the download, since the hand
    // may have come or gone meanwhile.
    if (startUpdateAllowed_ != queryEnabled_) {
        startUpdateAllowed_ = queryEnabled_;
        emit startUpdateEnabledChanged();
    }
    // Stage -1 marks the failure; the percentage and its text stay where the download stopped.
    setProgress(progressPercent_, -1, tr("下载失败"), progressText_, message);
    showLog(message);
    emit warningRequested(tr("在线更新"), message);
}

void UniversalOtaBackend::startOfflineUpdate()
{
    if (busy()) {
        showLog(tr("已有 OTA 任务正在进行"));
        return;
    }
    emit selectFirmwareFileRequested();
}

void UniversalOtaBackend::onFirmwareFileSelected(const QString& filePath)
{
    const QString path = toLocalFilePath(filePath);
    if (path.isEmpty()) {
        showLog(tr("未选择固件文件"));
        return;
    }
    beginUpgrade(path, tr("本地文件"));
}

void UniversalOtaBackend::beginUpgrade(const QString& pathText, const QString& source)
{
    const QString path = toLocalFilePath(pathText);
    if (path.isEmpty()) {
        showLog(tr("未选择固件文件"));
        return;
    }
    // A folder is no firmware file either.
    if (!QFileInfo(path).isFile()) {
        const QString message = tr("固件文件不存在: %1").arg(path);
        showLog(message);
        emit warningRequested(tr("固件升级"), message);
        return;
    }
    setFirmwareInfo(path, source);
    showLog(tr("已选择固件: %1").arg(path));
    if (!upgradeCallback_) {
        showLog(tr("错误: 升级回调未设置"));
        return;
    }
    failed_ = false;
    // The translated label doubles as the switch, so it must stay the same text that
    // onDownloadFinished passes.
    const bool online = source == tr("在线下载");
    // An online image enters the flashing at 30 at least, since its download filled that part of
    // the bar.
    const int percent = std::max(progressPercent_, online ? 30 : 0);
    setProgress(percent, online ? 1 : 0, online ? tr("下载完成") : tr("固件已选择"), QStringLiteral("%1%").arg(percent),
                tr("准备开始刷写"));
    if (startUpdateAllowed_) {
        startUpdateAllowed_ = false;
        emit startUpdateEnabledChanged();
    }
    upgradeCallback_(path);
}

void UniversalOtaBackend::setFirmwareInfo(const QString& path, const QString& source)
{
    const QFileInfo info(path);
    firmwareSource_ = source;
    firmwareFilePath_ = path;
    firmwareFileName_ = info.fileName().isEmpty() ? path : info.fileName();
    firmwareFileSizeText_ = info.exists() ? formatFileSize(info.size()) : QStringLiteral("-");
    emit firmwareInfoChanged();
}

void UniversalOtaBackend::exitUpgrade()
{
    if (!exitUpgradeCallback_) {
        showLog(tr("错误: 退出升级回调未设置"));
        return;
    }
    showLog(tr("正在请求退出升级..."));
    exitUpgradeCallback_();
}

void UniversalOtaBackend::saveLog()
{
    requestLogSave(*this, logText());
}

void UniversalOtaBackend::onSaveLogFileSelected(const QString& filePath)
{
    saveLogToFile(*this, logText(), filePath);
}

void UniversalOtaBackend::setConnectBackend(ConnectionBackend* backend)
{
    if (stateConnection_)
        disconnect(stateConnection_);
    connectBackend_ = backend;
    if (backend)
        stateConnection_ = connect(backend, &ConnectionBackend::connectionStateChanged, this,
                                   [this](bool) { refreshConnectionState(); });
    refreshConnectionState();
}

void UniversalOtaBackend::refreshConnectionState()
{
    const bool present = connectBackend_ && connectBackend_->hand();
    if (present != queryEnabled_) {
        queryEnabled_ = present;
        emit connectedStateChanged();
    }
    setStartUpdateAllowed(present);
    // Exit stays available during an update even with no hand present, since the device restarts
    // in the course of the flashing and may drop out.
    setExitEnabled(present || updating_);
}

void UniversalOtaBackend::setUpgradeCallback(std::function<void(const QString&)> callback)
{
    upgradeCallback_ = std::move(callback);
}

void UniversalOtaBackend::setExitUpgradeCallback(std::function<void()> callback)
{
    exitUpgradeCallback_ = std::move(callback);
}

void UniversalOtaBackend::markUpdateStarted(const QString& path)
{
    setBusy(false, true);
    setExitEnabled(true);
    failed_ = false;
    // Skips the first 30 % for a local file, which had no download; after a download the bar is at
    // 30 already.
    const int percent = std::max(progressPercent_, 30);
    setProgress(percent, 2, tr("请求升级"), QStringLiteral("%1%").arg(percent), tr("正在请求设备进入升级"));
    showLog(tr("开始刷写固件: %1").arg(path));
}

void UniversalOtaBackend::handleOtaProgress(int current, int total, int status)
{
    // The flashing spans 30..100 %: the download, when there was one, took the first 30.
    switch (status) {
    // 0 and -1 end the run and leave through the methods that reset the flags; with -1, current
    // carries the error code instead of a packet number.
    case 0:
        markUpdateFinished(true);
        return;
    case -1:
        markUpdateFailed(tr("升级失败，错误码: %1").arg(current));
        return;
    case 1:
        // The fixed steps 32, 35 and 40 are floors: max() keeps the bar from moving back when one
        // of these reports comes again.
        setProgress(std::max(progressPercent_, 32), 2, tr("请求升级"), QStringLiteral("%1%").arg(std::max(progressPercent_, 32)),
                    tr("固件已加载，共 %1 包").arg(total));
        break;
    case 2:
        setProgress(std::max(progressPercent_, 35), 2, tr("请求升级"), QStringLiteral("%1%").arg(std::max(progressPercent_, 35)),
                    tr("正在发送升级请求"));
        break;
    case 3:
        setProgress(std::max(progressPercent_, 40), 3, tr("传输固件"), QStringLiteral("%1%").arg(std::max(progressPercent_, 40)),
                    tr("设备已接受，开始传输"));
        break;
    case 4: {
        // Packets map onto 40 to 85: 50 of 200 gives 45 * 0.25 = 11.25, rounded to 11, so 51 %.
        // current is clamped to 0..total first, and a total of zero or less skips the division and
        // shows 40.
        const int percent = total > 0 ? 40 + int(std::lround(45.0 * std::clamp(current, 0, total) / total)) : 40;
        setProgress(percent, 3, tr("传输固件"), QStringLiteral("%1%").arg(percent),
                    tr("已传输 %1 / %2 包").arg(current).arg(total));
        break;
    }
    case 5:
        // The steps after the transfer, 88 to 98, lie above its 85; 100 is left to
        // markUpdateFinished.
        setProgress(88, 4, tr("收尾校验"), QStringLiteral("88%"), tr("正在发送结束请求"));
        break;
    case 6:
        setProgress(92, 5, tr("设备重启"), QStringLiteral("92%"), tr("设备正在重启"));
        break;
    case 7:
        setProgress(95, 5, tr("设备重启"), QStringLiteral("95%"), tr("正在校验结果"));
        break;
    case 8:
        setProgress(98, 5, tr("设备重启"), QStringLiteral("98%"), tr("设备已重新连接"));
        break;
    case 9:
        // A retry is no stage of its own: only the detail text changes, and current is the number
        // of the attempt.
        setProgress(progressPercent_, stageIndex_, stageText_, progressText_,
                    tr("请求无应答，正在重连（第 %1 次）").arg(current));
        break;
    default:
        break;
    }
}

void UniversalOtaBackend::markUpdateFinished(bool success)
{
    if (!success) {
        markUpdateFailed(tr("升级未成功完成"));
        return;
    }
    setBusy(false, false);
    // markUpdateStarted forced exit on for the run; it now depends on the hand alone.
    setExitEnabled(queryEnabled_);
    setProgress(100, 6, tr("升级完成"), QStringLiteral("100%"), tr("固件升级成功"));
    showLog(tr("固件升级成功"));
    setStartUpdateAllowed(queryEnabled_);
}

void UniversalOtaBackend::markUpdateFailed(const QString& message)
{
    failed_ = true;
    // The busy flags fall before warningRequested goes out, so a handler that shows the message
    // finds neither a download nor an update marked as running.
    setBusy(false, false);
    setExitEnabled(queryEnabled_);
    setProgress(progressPercent_, -1, tr("升级失败"), progressText_, message);
    showLog(message);
    emit warningRequested(tr("固件升级"), message);
    setStartUpdateAllowed(queryEnabled_);
}

} // namespace corvane::hmi
