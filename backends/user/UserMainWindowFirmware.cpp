// The user window's firmware update: the firmware page's folders, the
// update run with its progress, its end and the reconnect after it.
#include "backends/user/UserMainWindow.h"
#include "backends/user/UserMainWindowParts.h"

#include "app/AppContext.h"
#include "app/AppPaths.h"
#include "backends/engineering/DirectoryHelpers.h"
#include "backends/ota/HandFirmwareUpdate.h"
#include "backends/ota/OtaBackend.h"
#include "connection/ConnectionBackend.h"
#include "connection/ProductCatalog.h"
#include "poll/PollStack.h"

#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QUrl>

namespace corvane::hmi {

using namespace userwindow;

// Ties one run object to the window's update state. A run begun by startOtaUpdate ends either in
// onOtaAbandoned, when it was given up, or in the finished handler, which picks onOtaError or
// onOtaFinished. A successful end leads on to scheduleReconnect, whose reconnect() uses the two
// steps registered here.
void UserMainWindow::setupFirmwareUpdate()
{
    // The shared firmware run: its call on a thread of its own, its reports
    // in the library's order. A failure comes before the run's end.
    firmware_ = new HandFirmwareUpdate(this);
    firmware_->setStartDelay(timings().otaStartDelayMs);
    firmware_->setReconnectDelay(timings().reconnectDelayMs);
    // The update calls the hand once the poll worker is out of its call.
    firmware_->setPollPause([this](std::function<void()> idle) {
        // Without a poll stack there is no poll call to wait for, so idle runs at once; if it were
        // dropped, the update would go on waiting.
        if (pollStack_)
            pollStack_->release(std::move(idle));
        else
            idle();
    });
    // The first step asks for the link to be closed, the second for it to be opened again. Each
    // looks the connection up afresh instead of capturing it, so a connection that has gone by
    // then is skipped.
    firmware_->setReconnectSteps(
        [this] {
            if (ConnectionBackend* c = currentConnection())
                emit c->sliderConnectionChangedByUser(false);
        },
        [this] {
            // Released before the shutdown check, so the latch set by scheduleReconnect is freed
            // on both ways out of this step.
            reconnectScheduled_ = false;
            if (shuttingDown_)
                return;
            if (ConnectionBackend* c = currentConnection())
                emit c->sliderConnectionChangedByUser(true);
        });
    connect(firmware_, &HandFirmwareUpdate::abandoned, this, &UserMainWindow::onOtaAbandoned);
    connect(firmware_, &HandFirmwareUpdate::progress, this, &UserMainWindow::onOtaProgress);
    // The failure is only noted here because finished still follows it; handling it at once would
    // run the end of the update twice.
    connect(firmware_, &HandFirmwareUpdate::failed, this, [this](const QString& message) {
        otaFailure_ = message;
        otaFailed_ = true;
    });
    connect(firmware_, &HandFirmwareUpdate::finished, this, [this] {
        // The mark is read and cleared in one go, so this run's failure cannot turn the next run's
        // end into an error.
        if (std::exchange(otaFailed_, false))
            onOtaError(otaFailure_);
        else
            onOtaFinished();
    });
}

QString UserMainWindow::getOtaFirmwareDirectory() const
{
    return ensureDirectory(exportDir() + QStringLiteral("/firmware"));
}

QString UserMainWindow::getOtaSaveLogDirectory() const
{
    return ensureDirectory(exportDir() + QStringLiteral("/OTA"));
}

// The result is a file URL as text, not a plain path. The name carries the local time to the
// second.
QString UserMainWindow::suggestOtaSaveLogFileName() const
{
    const QString folder = getOtaSaveLogDirectory();
    const QString name = QStringLiteral("ota_log_")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".txt");
    return QUrl::fromLocalFile(folder + QLatin1Char('/') + name).toString();
}

void UserMainWindow::onOtaFirmwareFileSelected(const QString& filePath)
{
    if (otaBackend_)
        otaBackend_->onFirmwareFileSelected(filePath);
}

void UserMainWindow::onOtaSaveLogFileSelected(const QString& filePath)
{
    if (otaBackend_)
        otaBackend_->onSaveLogFileSelected(filePath);
}

// Both refusals come before any update state changes, so they have nothing to undo but the start
// button. After them the work is handed to firmware_, and the outcome arrives later through the
// handlers connected in setupFirmwareUpdate.
void UserMainWindow::startOtaUpdate(const QString& firmwarePath)
{
    AppContext* context = AppContext::instance();
    ConnectionBackend* connection = context ? context->connectionBackend() : nullptr;
    // A hand object alone is not enough: the context must also count the link as connected.
    // Without otaBackend_ there is no log to show the refusal in, so the call just returns.
    if (!connection || !connection->hand() || !context->connected() || !otaBackend_) {
        if (otaBackend_) {
            otaBackend_->showLog(tr("设备未连接或OTA组件未初始化"));
            // The backend disabled its start button before asking; a refusal gives it back.
            restoreOtaStartButton();
        }
        return;
    }
    if (firmwarePath.isEmpty() || !QFileInfo(firmwarePath).isFile()) {
        otaBackend_->showLog(tr("固件文件路径无效或文件不存在"));
        restoreOtaStartButton();
        return;
    }

    // Set before polling stops: poll results already queued for this thread are then dropped by
    // onCacheUpdated and onPollFailed instead of changing the display during the update.
    otaInProgress_.store(true);
    otaSucceeded_ = false;
    otaResultKnown_ = false;
    // An exit confirmed during an earlier update must not filter this one's reports.
    otaExitRequested_.store(false);
    stopPolling(true);
    otaBackend_->setExitEnabled(true);
    otaBackend_->showLog(tr("开始使用 SDK 进行固件升级..."));
    // The run holds the lease of this link: after its wait it flashes the
    // hand it was started on or, when that went meanwhile, nothing.
    firmwareDisconnected_ = false;
    qDebug() << "[UserMainWindow::OTA] starting the firmware update, hand=" << static_cast<void*>(connection->hand());
    // When no run began, the state set above is taken back by the same path as for a run given up
    // later.
    if (!firmware_->start(connection->lease(), firmwarePath))
        onOtaAbandoned();
}

void UserMainWindow::onOtaAbandoned()
{
    if (shuttingDown_)
        return;
    firmwareDisconnected_ = false;
    otaInProgress_.store(false);
    if (otaBackend_) {
        otaBackend_->showLog(tr("设备已断开，无法升级"));
        restoreOtaStartButton();
        otaBackend_->setExitEnabled(false);
    }
    resumePollingAfterOta();
}

// Besides making the text, this records the outcome: 0 and -1 set the two result flags that
// onOtaFinished reads. An empty text means the step is not logged, as for an unknown status or for
// steps 4 and 7 on a gripper.
QString UserMainWindow::otaProgressText(int currentPacket, int totalPackets, int status)
{
    AppContext* context = AppContext::instance();
    const bool gripper = context && currentFacts().firmware == FirmwareKind::Gripper;
    switch (status) {
    case 0:
        otaSucceeded_ = true;
        otaResultKnown_ = true;
        return tr("升级成功！");
    case 1: return tr("固件文件已加载，总包数: %1").arg(totalPackets);
    case 2: return tr("正在请求升级...");
    case 3: return tr("升级请求已接受，开始传输...");
    case 4: return gripper ? QString() : tr("传输进度: %1/%2").arg(currentPacket).arg(totalPackets);
    case 5: return tr("正在发送完成请求...");
    case 6: return tr("设备正在重启...");
    case 7: return gripper ? QString() : tr("正在验证升级结果...");
    case 8: return tr("设备已重连");
    // The meaning of currentPacket depends on the status: a packet number in 4, the number of the
    // attempt here, and an error code in -1.
    case 9: return tr("第 %1 次请求未收到回复，正在重连...").arg(currentPacket);
    case -1: {
        otaSucceeded_ = false;
        otaResultKnown_ = true;
        // Codes from 0 up come from the device, negative ones from the library. So 5 is shown as
        // device error code 5, -4 as a request timeout, and -1, which has no case below, as a
        // library error with its number.
        if (currentPacket >= 0)
            return tr("升级提示: %1").arg(tr("设备错误码 %1").arg(currentPacket));
        QString reason;
        switch (currentPacket) {
        case -2: reason = tr("固件文件未找到"); break;
        case -3: reason = tr("固件文件为空"); break;
        case -4: reason = tr("升级请求超时"); break;
        case -5: reason = tr("重启超时"); break;
        case -6: reason = tr("数据传输超时"); break;
        case -7: reason = tr("CRC 校验失败"); break;
        default: reason = tr("SDK 错误: %1").arg(currentPacket); break;
        }
        return tr("升级提示: %1").arg(reason);
    }
    default: return QString();
    }
}

void UserMainWindow::onOtaProgress(int currentPacket, int totalPackets, int status)
{
    qDebug() << "[UserMainWindow::onOtaProgress] currentPacket=" << currentPacket << "totalPackets=" << totalPackets
             << "status=" << status;
    if (!otaBackend_)
        return;
    if (otaExitRequested_.load()) {
        // After a confirmed exit the steps of the update still running are muted. Its final
        // status, 0 or -1, ends the muting and is handled normally, so the outcome is still
        // recorded and logged.
        if (status != 0 && status != -1)
            return;
        otaExitRequested_.store(false);
    }
    const QString text = otaProgressText(currentPacket, totalPackets, status);
    if (!text.isEmpty())
        otaBackend_->showLog(text);
}

void UserMainWindow::onOtaFinished()
{
    // A link taken over at a disconnect closes right after this; the user
    // asked for no link.
    const bool disconnectedMeanwhile = std::exchange(firmwareDisconnected_, false);
    // Must be cleared before scheduleReconnect, which declines while an update counts as running.
    otaInProgress_.store(false);
    if (otaBackend_)
        otaBackend_->setExitEnabled(false);
    // On success over a link that was kept, the start button and polling are not restored here;
    // the reconnect takes over instead.
    if (otaResultKnown_ && otaSucceeded_ && !disconnectedMeanwhile) {
        otaResultKnown_ = false;
        otaSucceeded_ = false;
        scheduleReconnect();
        return;
    }
    // Can be true here only when the link was dropped during a successful update. The disconnect
    // message below is then left out, since the flashing itself worked.
    const bool succeeded = otaResultKnown_ && otaSucceeded_;
    otaResultKnown_ = false;
    otaSucceeded_ = false;
    if (otaBackend_) {
        // The library's own error for the lost link says nothing of the cause.
        if (!succeeded && (disconnectedMeanwhile || !handConnected()))
            otaBackend_->showLog(tr("设备已断开，无法升级"));
        restoreOtaStartButton();
    }
    startPollTimerIfReady();
    resumePollingAfterOta();
}

// The counterpart of onOtaFinished for a run that reported a failure: it never reconnects, and it
// clears the result flags so that an outcome recorded before the failure is not carried over.
void UserMainWindow::onOtaError(const QString& message)
{
    const bool disconnectedMeanwhile = std::exchange(firmwareDisconnected_, false);
    otaInProgress_.store(false);
    if (otaBackend_) {
        otaBackend_->showLog(tr("升级异常: %1").arg(message));
        if (disconnectedMeanwhile || !handConnected())
            otaBackend_->showLog(tr("设备已断开，无法升级"));
        restoreOtaStartButton();
        otaBackend_->setExitEnabled(false);
    }
    otaSucceeded_ = false;
    otaResultKnown_ = false;
    resumePollingAfterOta();
}

// Asks for a hand object only, not for the context's connected flag, so it can be true while
// startOtaUpdate would still refuse.
bool UserMainWindow::handConnected() const
{
    AppContext* context = AppContext::instance();
    ConnectionBackend* connection = context ? context->connectionBackend() : nullptr;
    return connection && connection->hand();
}

// After an update the start button comes back only while a hand is there to
// flash; a later connection enables it through the firmware page's model.
void UserMainWindow::restoreOtaStartButton()
{
    if (otaBackend_)
        otaBackend_->setStartUpdateEnabled(handConnected());
}

void UserMainWindow::scheduleReconnect()
{
    if (otaBackend_)
        otaBackend_->showLog(tr("升级完成，正在尝试重新连接..."));
    // The latch keeps a second request from starting another reconnect while one is pending. The
    // message above is logged even when this check declines.
    if (reconnectScheduled_ || otaInProgress_.load() || shuttingDown_)
        return;
    if (!currentConnection())
        return;
    reconnectScheduled_ = true;
    qDebug() << "[UserMainWindow] scheduleReconnect in" << timings().reconnectDelayMs << "ms:" << "OTA finished";
    firmware_->reconnect();
}

// Can stay true after exitUpgradeMode has cleared otaInProgress_, because the library call runs on
// its own thread until it returns.
bool UserMainWindow::firmwareCallRunning() const
{
    return firmware_ && firmware_->isRunning();
}

void UserMainWindow::exitUpgradeMode()
{
    AppContext* context = AppContext::instance();
    ConnectionBackend* connection = context ? context->connectionBackend() : nullptr;
    sdk::Kaldor* hand = connection ? connection->hand() : nullptr;
    if (!hand || !otaBackend_) {
        if (otaBackend_)
            otaBackend_->showLog(tr("设备未连接，无法退出升级"));
        return;
    }
    // Starts as false so that an exception, which guardedHandCall logs and swallows, counts as a
    // hand that did not answer.
    bool left = false;
    guardedHandCall("ExitUpgradeMode", [&] { left = hand->ExitUpgradeMode(0); });
    otaBackend_->setExitEnabled(false);
    if (!left) {
        // An update that was running goes on: the window still counts it.
        otaBackend_->showLog(tr("退出升级失败：设备无应答"));
        return;
    }
    // The window stops counting the update although its call may still be running;
    // otaExitRequested_ then mutes that call's remaining steps. Polling needs this flag cleared
    // and the context connected, since onPollTick checks both.
    otaInProgress_.store(false);
    otaBackend_->showLog(tr("退出升级成功"));
    otaExitRequested_.store(true);
    context->setConnected(true);
    if (pollWorker_)
        pollStack_->setLease(connection->lease());
    startPollTimerIfReady();
    connection->setConnectionState(true);
}

} // namespace corvane::hmi
