#include "backends/tests/DebugBackend.h"

#include "app/AppContext.h"
#include "backends/ota/OtaBackend.h"
#include "backends/pressure/PressureDisplayBackend.h"
#include "backends/tests/CurvedGraphBackend.h"
#include "backends/tests/SeleteWidgetBackend.h"
#include "backends/tests/SingleMotorControlBackend.h"
#include "backends/tests/TableWidgetsBackend.h"
#include "connection/ConnectionBackend.h"

#include <QDebug>
#include <QThreadPool>
#include <QTimer>

#include <exception>

namespace sdk = corvane::kaldor;

namespace corvane::hmi {

namespace {

sdk::PrivateKaldor* currentPrivateHand()
{
    AppContext* context = AppContext::instance();
    return context ? context->privateHand() : nullptr;
}

QString progressText(int current, int total, sdk::OtaProgressStatus status)
{
    switch (int(status)) {
    case 0:
        return DebugBackend::tr("升级成功！");
    case 1:
        return DebugBackend::tr("固件文件已加载，总包数: %1").arg(total);
    case 2:
        return DebugBackend::tr("正在请求升级...");
    case 3:
        return DebugBackend::tr("升级请求已接受，开始传输...");
    case 4:
        return DebugBackend::tr("传输进度: %1/%2").arg(current).arg(total);
    case 5:
        return DebugBackend::tr("正在发送完成请求...");
    case 6:
        return DebugBackend::tr("设备正在重启...");
    case 7:
        return DebugBackend::tr("正在验证升级结果...");
    case 8:
        return DebugBackend::tr("设备已重连");
    case 9:
        return DebugBackend::tr("第 %1 次请求未收到回复，正在重连...").arg(current);
    case -1:
        if (current == -1)
            return DebugBackend::tr("当前连接方式不支持 OTA");
        if (current < 0)
            return DebugBackend::tr("升级失败，错误码: %1").arg(current);
        return DebugBackend::tr("升级失败，设备错误码: %1").arg(current);
    default:
        return QString();
    }
}

} // namespace

DebugBackend::DebugBackend(QObject* parent)
    : QObject(parent)
    , timer_update_(new QTimer(this))
{
    timer_update_->setInterval(kUpdateIntervalMs);
    connect(timer_update_, &QTimer::timeout, this, &DebugBackend::UpdateSlot2);
}

DebugBackend::~DebugBackend() = default;

bool DebugBackend::pollingActive() const { return timer_update_->isActive(); }

void DebugBackend::init(SingleMotorControlBackend* smc, SeleteWidgetBackend* sw, CurvedGraphBackend* cg,
                        TableWidgetsBackend* tw, OtaBackend* ota, PressureDisplayBackend* wholeHand,
                        PressureDisplayBackend* fingertips, ConnectionBackend* connection)
{
    if (smc) {
        connect(smc, &SingleMotorControlBackend::setTemperatureFlag, this, &DebugBackend::setTemperatureFlagClicked);
        connect(smc, &SingleMotorControlBackend::Aging_test_results, this, &DebugBackend::Aging_test_results_cliecked);
        connect(smc, &SingleMotorControlBackend::sendTestTimeFlag, this, &DebugBackend::sendTestTimeFlagClicked);
    }
    connection_ = connection;
    registers_ = sw;
    curves_ = cg;
    report_ = tw;
    if (sw) {
        connect(sw, &SeleteWidgetBackend::readOneNodeAllAttributeSignal, this, &DebugBackend::recv_switch_clicked);
        connect(sw, &SeleteWidgetBackend::SetUpModifications, this, &DebugBackend::selete_parameters_clicked);
    }
    ota_ = ota;
    wholeHand_ = wholeHand;
    fingertips_ = fingertips;
    if (ota) {
        ota->setConnectBackend(connection);
        ota->setUpgradeCallback([this](const QString& path) { startFirmwareUpdateThread(path); });
        qDebug() << "[DebugBackend] init: OTA backend configured with conn and upgrade callback";
    } else {
        qWarning() << "[DebugBackend] init: otaSdk_ is NULL! OTA will not work!";
    }
}

void DebugBackend::refreshFromConnection()
{
    active_ = true;
    if (ota_)
        ota_->setConnectBackend(connection_);
    writeReportIdentity();
}

void DebugBackend::resetOnDisconnect()
{
    active_ = false;
    setPollingActive(false);
    if (curves_)
        curves_->stop();
}

void DebugBackend::setAxisCount(int count)
{
    const int held = std::clamp(count, 1, 12);
    if (held == axisCount_)
        return;
    axisCount_ = held;
    emit axisCountChanged();
}

void DebugBackend::setPollingActive(bool active)
{
    qDebug() << "[DebugBackend] setPollingActive:" << active;
    const bool wasActive = timer_update_->isActive();
    if (!active) {
        timer_update_->stop();
    } else if (currentPrivateHand()) {
        if (!wasActive)
            timer_update_->start(kUpdateIntervalMs);
        UpdateSlot2();
    }
    if (timer_update_->isActive() != wasActive)
        emit pollingActiveChanged();
}

void DebugBackend::UpdateSlot2()
{
    sdk::PrivateKaldor* hand = currentPrivateHand();
    if (!hand)
        return;
    ++updateCount_;
    try {
        const std::vector<int16_t> currents = hand->GetAllAxisCurrent();
        QVariantList list;
        list.reserve(qsizetype(currents.size()));
        for (int16_t c : currents)
            list.append(int(c));
        if (list != currentValues_) {
            currentValues_ = std::move(list);
            emit currentValuesChanged();
        }
        pushCurveSample(hand);
    } catch (const std::exception& e) {
        qWarning() << "[DebugBackend] UpdateSlot2:" << e.what();
    } catch (...) {
        qWarning() << "[DebugBackend] UpdateSlot2: unknown exception";
    }
}

void DebugBackend::showOtaLog(const QString& text)
{
    if (ota_)
        ota_->showLog(text);
}

void DebugBackend::startFirmwareUpdateThread(const QString& path)
{
    qDebug() << "[DebugBackend::OTA] startFirmwareUpdateThread called, path=" << path;
    if (!connection_ || !connection_->hand() || !ota_ || firmwareUpdateRunning()) {
        if (ota_)
            ota_->showLog(tr("设备未连接"));
        qDebug() << "[DebugBackend::OTA] ABORT: conn or hand or otaSdk is null";
        return;
    }
    qDebug() << "[DebugBackend::OTA] emitting pausePollingForOta...";
    updateScheduled_.store(true);
    emit pausePollingForOta();
    qDebug() << "[DebugBackend::OTA] pausePollingForOta emitted, starting 200ms delay...";
    QTimer::singleShot(kFirmwareStartDelayMs, this, [this, path] { launchFirmwareUpdateTask(path); });
}

void DebugBackend::launchFirmwareUpdateTask(const QString& path)
{
    qDebug() << "[DebugBackend::OTA] 200ms delay elapsed, checking connection...";
    // Taken here on the UI thread: the connection backend is not read from
    // the pool thread.
    sdk::Kaldor* hand = connection_ ? connection_->hand() : nullptr;
    if (!hand) {
        updateScheduled_.store(false);
        showOtaLog(tr("设备已断开"));
        qDebug() << "[DebugBackend::OTA] ABORT after delay: device disconnected";
        QMetaObject::invokeMethod(this, &DebugBackend::postResumePollingAfterOta, Qt::QueuedConnection);
        return;
    }
    qDebug() << "[DebugBackend::OTA] launching QThreadPool task for UpdateFirmware...";
    updateHand_ = hand;
    {
        std::lock_guard<std::mutex> lock(updateState_->mutex);
        updateState_->running = true;
    }
    updateInLibrary_.store(true);
    updateScheduled_.store(false);
    QPointer<DebugBackend> self(this);
    QPointer<OtaBackend> ota(ota_);
    std::shared_ptr<UpdateState> state = updateState_;
    const std::string utf8 = path.toUtf8().toStdString();
    QThreadPool::globalInstance()->start([self, ota, state, hand, utf8] {
        qDebug() << "[DebugBackend::OTA][ThreadPool] task started, calling UpdateFirmware...";
        qDebug() << "[DebugBackend::OTA][ThreadPool] hand=" << hand << ", calling UpdateFirmware now";
        const auto post = [self](auto fn) {
            if (DebugBackend* target = self.data())
                QMetaObject::invokeMethod(target, [self, fn] {
                    if (self)
                        fn(self.data());
                }, Qt::QueuedConnection);
        };
        try {
            hand->UpdateFirmware(utf8, [post](int current, int total, sdk::OtaProgressStatus status) {
                qDebug() << "[DebugBackend::OTA][ThreadPool] progress callback: current=" << current
                         << "total=" << total << "status=" << int(status);
                const QString text = progressText(current, total, status);
                post([text, status](DebugBackend* d) {
                    if (!text.isEmpty())
                        d->showOtaLog(text);
                    if (status == sdk::OtaProgressStatus::Success)
                        emit d->otaSucceeded();
                });
            });
            qDebug() << "[DebugBackend::OTA][ThreadPool] UpdateFirmware returned";
        } catch (const std::exception& e) {
            const QString text = tr("升级异常: %1").arg(QString::fromLocal8Bit(e.what()));
            qDebug() << "[DebugBackend::OTA][ThreadPool] EXCEPTION:" << text;
            post([text](DebugBackend* d) {
                d->showOtaLog(text);
                emit d->errorOccurred(tr("固件升级"), text);
            });
        } catch (...) {
            const QString text = tr("升级异常: %1").arg(QStringLiteral("unknown"));
            post([text](DebugBackend* d) {
                d->showOtaLog(text);
                emit d->errorOccurred(tr("固件升级"), text);
            });
        }
        // The library call has returned: from here the hand may be released.
        post([ota](DebugBackend* d) {
            d->updateInLibrary_.store(false);
            d->updateHand_ = nullptr;
            if (ota)
                ota->setStartUpdateEnabled(true);
            d->postResumePollingAfterOta();
        });
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            state->running = false;
        }
        state->ended.notify_all();
        qDebug() << "[DebugBackend::OTA][ThreadPool] task finished";
    });
}

bool DebugBackend::endFirmwareUpdate(int timeoutMs)
{
    updateScheduled_.store(false);
    if (!updateInLibrary_.load())
        return true;
    if (updateHand_) {
        try {
            updateHand_->ExitUpgradeMode(0);
        } catch (...) {
            qWarning() << "[DebugBackend::OTA] ExitUpgradeMode failed";
        }
    }
    std::unique_lock<std::mutex> lock(updateState_->mutex);
    const bool ended = updateState_->ended.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                                    [this] { return !updateState_->running; });
    if (ended)
        updateInLibrary_.store(false);
    return ended;
}

void DebugBackend::postResumePollingAfterOta() { emit resumePollingAfterOta(); }

} // namespace corvane::hmi
