// The engineering window's link: connect, vendor probe, device read-out,
// disconnect, polling and the reconnect after a firmware update.
#include "backends/engineering/CorvMainWindow.h"

#include "app/AppContext.h"
#include "backends/engineering/CorvHandCall.h"
#include "backends/ota/HandFirmwareUpdate.h"
#include "backends/ota/OtaBackend.h"
#include "backends/pressure/PressureDisplayBackend.h"
#include "backends/tests/ResistanceTestBackend.h"
#include "connection/ConnectionBackend.h"
#include "poll/PollManager.h"

#include <QDebug>
#include <QTimer>

#include <exception>

namespace sdk = corvane::kaldor;

namespace corvane::hmi {

using corvdetail::handCall;

void CorvMainWindow::resumePollingStep()
{
    if (pollManager_)
        pollManager_->resumePolling(pollLease(), current_page_index_, appContext_->connected(), pressure_poll_active_,
                                    appContext_->productType());
}

HandLease CorvMainWindow::pollLease() const
{
    // The worker reads through the private interface only.
    ConnectionBackend* connection = connection_backend();
    HandLease lease = connection ? connection->lease() : HandLease();
    return lease.privateHand() ? lease : HandLease();
}

void CorvMainWindow::writeLinkTiming(bool probing)
{
    ConnectionBackend* connection = connection_backend();
    sdk::Kaldor* hand = appContext_->hand();
    if (!connection || !hand)
        return;
    const bool usb = connection->connectionType() == ConnectionType::Usb;
    handCall("link timing", [&] {
        hand->SetRequestInterval(4);
        if (usb) {
            hand->SetReceiveTimeout(probing ? 30 : 50);
        } else {
            hand->SetReceiveTimeout(150);
            hand->SetSendTimeout(100);
        }
    });
}

void CorvMainWindow::onConnectFailed(const QString& message) { emit showWarning(tr("连接失败"), message); }

void CorvMainWindow::onConnectRequested()
{
    ConnectionBackend* connection = connection_backend();
    qDebug() << "[CorvMainWindow] onConnectRequested: connection_backend=" << connection
             << (connection ? connection->hand() : nullptr);
    if (!connection)
        return;
    // A new link: whatever ran on the one before has ended.
    stopHandTasks();
    appContext_->setConnected(true);
    if (appContext_->hand()) {
        qDebug() << "[CorvMainWindow] onConnectRequested: is_usb="
                 << (connection->connectionType() == ConnectionType::Usb ? 1 : 0);
        writeLinkTiming(true);
    } else {
        qWarning() << "[CorvMainWindow] onConnectRequested: hand is NULL!";
    }
    // Each connection gets its full count of probes; the timer also carries
    // the first probe so a disconnect can cancel it.
    vendor_retry_count_ = 0;
    if (!vendor_retry_timer_) {
        vendor_retry_timer_ = new QTimer(this);
        vendor_retry_timer_->setSingleShot(true);
        connect(vendor_retry_timer_, &QTimer::timeout, this, &CorvMainWindow::onTryVendorInfo);
    }
    vendor_retry_timer_->start(first_probe_ms_);
}

void CorvMainWindow::onTryVendorInfo()
{
    sdk::Kaldor* hand = appContext_->hand();
    qDebug() << "[CorvMainWindow] onTryVendorInfo: hand=" << hand << "vendor_retry_count=" << vendor_retry_count_;
    if (!hand) {
        qDebug() << "[CorvMainWindow] onTryVendorInfo: no hand, probe ends";
        if (vendor_retry_timer_)
            vendor_retry_timer_->stop();
        return;
    }
    sdk::VendorInfo vendor;
    try {
        vendor = hand->GetVendorInfo();
        qDebug() << "[CorvMainWindow] onTryVendorInfo: GetVendorInfo ok, productModel="
                 << QString::fromStdString(vendor.productModel);
    } catch (const std::exception& e) {
        qDebug() << "[CorvMainWindow] onTryVendorInfo: GetVendorInfo exception:" << e.what();
        vendor = {};
    } catch (...) {
        qDebug() << "[CorvMainWindow] onTryVendorInfo: GetVendorInfo exception: unknown";
        vendor = {};
    }
    if (!vendor.productModel.empty()) {
        if (vendor_retry_timer_)
            vendor_retry_timer_->stop();
        vendor_retry_count_ = 0;
        onDeviceConnected();
        return;
    }

    ++vendor_retry_count_;
    qDebug() << "[CorvMainWindow] onTryVendorInfo: retry" << vendor_retry_count_ << "/" << kVendorMaxTries;
    if (vendor_retry_count_ < kVendorMaxTries) {
        vendor_retry_timer_->start(retry_probe_ms_);
        return;
    }
    vendor_retry_count_ = 0;
    vendor_retry_timer_->stop();
    qDebug() << "[CorvMainWindow] onTryVendorInfo: max retries reached, disconnecting";
    // No dialog: the bar shows the failure, then the disconnected state.
    ConnectionBackend* connection = connection_backend();
    if (connection) {
        connection->markConnectFailed();
        connection->requestDisconnect();
    }
    resetUiSdkOnly();
    if (connection)
        connection->setConnectionState(false);
}

void CorvMainWindow::readPrivateState()
{
    sdk::PrivateKaldor* hand = appContext_->privateHand();
    if (!hand || !main_page_backend_)
        return;
    std::vector<uint16_t> ranges;
    if (handCall("GetAllAxisAngleRange", [&] { ranges = hand->GetAllAxisAngleRange(); }))
        main_page_backend_->setJointRanges(ranges);
    bool enabled = false;
    if (handCall("GetMotorEnable", [&] { enabled = hand->GetMotorEnable(); })) {
        main_page_backend_->updateEnableState(enabled);
        main_page_backend_->setEnableHighlighted(enabled);
    }
}

void CorvMainWindow::onDeviceConnected()
{
    ConnectionBackend* connection = connection_backend();
    appContext_->setConnected(true);
    if (connection)
        connection->setConnectionState(true);
    sdk::Kaldor* hand = appContext_->hand();
    if (hand)
        writeLinkTiming(false);
    if (pollManager_)
        pollManager_->setLease(pollLease());
    if (main_page_backend_ && hand) {
        readPrivateState();
        sdk::VendorInfo vendor;
        sdk::DeviceInfo device;
        const bool read = handCall("device information", [&] {
            vendor = hand->GetVendorInfo();
            device = hand->GetDeviceInfo();
        });
        QString serial;
        if (sdk::PrivateKaldor* priv = appContext_->privateHand())
            handCall("GetProductSerialNumber", [&] {
                serial = QString::fromStdString(priv->GetProductSerialNumber().ToString()).trimmed();
            });
        if (read)
            main_page_backend_->updateDeviceInfo(vendor, device, serial);
        main_page_backend_->setConnected(true, connectionSession());
    }
    if (calibration_backend_)
        calibration_backend_->refreshDeviceInfo();
    if (debug_backend_)
        debug_backend_->refreshFromConnection();
    if (pollManager_)
        pollManager_->setActivePage(current_page_index_, true, pressure_poll_active_, appContext_->productType());
    refreshEnableState();
}

void CorvMainWindow::refreshEnableState()
{
    if (!appContext_->isHandConnected())
        return;
    sdk::PrivateKaldor* hand = appContext_->privateHand();
    if (!hand)
        return;
    bool enabled = false;
    if (!handCall("GetMotorEnable", [&] { enabled = hand->GetMotorEnable(); }))
        return;
    if (main_page_backend_) {
        main_page_backend_->updateEnableState(enabled);
        main_page_backend_->setEnableHighlighted(enabled);
    }
}

void CorvMainWindow::stopHandTasks()
{
    // Every task started on the hand ends here, before the link closes or a
    // new one comes up: the aging run and its tester, the single-motor tests,
    // the resistance and opposition tests. Those that call the hand
    // themselves hold a lease: one inside a call keeps the link open until
    // the call has returned, and nothing here waits for it. The connection's
    // session, which a disconnect ends right after, ends whatever is left.
    if (main_page_backend_)
        main_page_backend_->endHandTasks();
    if (smc_backend_)
        smc_backend_->setHandSession(HandSession::ended());
    if (main_resistance_backend_) {
        main_resistance_backend_->cancelTest();
        main_resistance_backend_->clearLease();
    }
    if (calibration_backend_)
        calibration_backend_->stopOppositionTest();
}

HandSession CorvMainWindow::connectionSession() const
{
    ConnectionBackend* connection = connection_backend();
    return connection ? connection->handLink().session() : HandSession::ended();
}

void CorvMainWindow::onDisconnectRequested()
{
    qDebug() << "[CorvMainWindow] onDisconnectRequested";
    stopHandTasks();
    resetUiSdkOnly();
    // An engineering firmware update still inside the library is asked to
    // end; the link, which closes right after this signal, stays open until
    // its call has returned (the update holds a lease). A reconnection that
    // waited for that call is off: the user asked for no link.
    reconnect_after_ota_pending_ = false;
    if (debug_backend_)
        debug_backend_->endFirmwareUpdate(0);
    if (ConnectionBackend* connection = connection_backend())
        connection->setConnectionState(false);
}

void CorvMainWindow::resetUiSdkOnly()
{
    qDebug() << "[CorvMainWindow] resetUiSdkOnly called";
    appContext_->setConnected(false);
    if (vendor_retry_timer_)
        vendor_retry_timer_->stop();
    if (calibration_backend_)
        calibration_backend_->stopPolling();
    if (main_page_backend_) {
        main_page_backend_->resetOnDisconnect();
        main_page_backend_->setConnected(false);
    }
    if (pollManager_)
        pollManager_->stopPolling();
    if (debug_backend_)
        debug_backend_->resetOnDisconnect();
}

void CorvMainWindow::onPollFailed()
{
    qDebug() << "[CorvMainWindow] onPollFailed: consecutive failures threshold reached, disconnecting";
    stopHandTasks();
    if (ConnectionBackend* connection = connection_backend()) {
        connection->requestDisconnect();
        connection->setConnectionState(false);
    }
    resetUiSdkOnly();
}

void CorvMainWindow::onPressurePollToggled(bool active)
{
    pressure_poll_active_ = active;
    if (!pollManager_ || !appContext_->connected() || current_page_index_ != 0)
        return;
    const ProductType product = appContext_->productType();
    pollManager_->setPressureEnabled(active && productFacts(product).engineeringPressure);
}

void CorvMainWindow::onOtaResume()
{
    if (reconnect_after_ota_pending_) {
        // The update's library call has returned: now the link may go.
        reconnect_after_ota_pending_ = false;
        reconnectAfterOta();
        return;
    }
    if (appContext_->isHandConnected())
        resumePollingStep();
    else if (pollManager_)
        pollManager_->setLease(HandLease());
}

void CorvMainWindow::onOtaSucceeded()
{
    if (ota_backend_)
        ota_backend_->showLog(tr("升级完成，正在尝试重新连接..."));
    // Success is reported from inside the library call; the link is released
    // only after the call has returned.
    if (debug_backend_ && debug_backend_->firmwareUpdateRunning()) {
        reconnect_after_ota_pending_ = true;
        return;
    }
    reconnectAfterOta();
}

void CorvMainWindow::reconnectAfterOta()
{
    if (debug_backend_)
        debug_backend_->firmwareUpdate()->reconnect();
}

void CorvMainWindow::setReconnectDelay(int ms)
{
    reconnect_delay_ms_ = ms;
    if (debug_backend_)
        debug_backend_->firmwareUpdate()->setReconnectDelay(ms);
}

void CorvMainWindow::onResistanceVisibleChanged()
{
    if (!main_resistance_backend_ || main_resistance_backend_->isVisible())
        return;
    resumePollingStep();
    disconnect(main_resistance_backend_, &ResistanceTestBackend::visibleChanged, this, nullptr);
}

void CorvMainWindow::onProductTypeChangedFromConnection(sdk::ProductType product)
{
    const int jointCount = jointCountForProductType(product);
    if (pollManager_)
        pollManager_->setJointCount(jointCount);
    appContext_->setProductType(product);
    if (main_page_backend_) {
        main_page_backend_->closeAxisPlot();
        main_page_backend_->init(mainAxisBackends(), jointCount, appContext_->productType());
        main_page_backend_->updateControlModeOptions(product);
    }
    if (calibration_backend_) {
        calibration_backend_->stopPolling();
        calibration_backend_->init(calibrationAxisBackends(), connection_backend());
    }
    // While an update flashes the hand nothing else may call it, and polling
    // stays paused until the update has ended.
    const bool updating = firmwareUpdateRunning();
    if (main_page_backend_ && appContext_->isHandConnected() && !updating) {
        if (pollManager_) {
            main_page_backend_->updateJointFeedback(pollManager_->jointPositions, pollManager_->jointTemperatures,
                                                    pollManager_->jointCurrents);
            main_page_backend_->updateJointLoads(pollManager_->jointLoads);
        }
        main_page_backend_->setConnected(true, connectionSession());
        readPrivateState();
    }
    if (calibration_backend_ && appContext_->connected() && !updating)
        calibration_backend_->refreshDeviceInfo();
    if (debug_backend_) {
        debug_backend_->setAxisCount(jointCount);
        if (appContext_->connected())
            debug_backend_->refreshFromConnection();
    }
    if (appContext_->connected() && pollManager_ && !updating)
        pollManager_->setActivePage(current_page_index_, true, pressure_poll_active_, appContext_->productType());
}

} // namespace corvane::hmi
