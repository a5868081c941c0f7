// The user window's link: connecting, the device probe, the device
// information, disconnecting and a change of product.
#include "backends/user/UserMainWindow.h"
#include "backends/user/UserMainWindowParts.h"

#include "app/AbruptExit.h"
#include "app/AppContext.h"
#include "app/AppVersion.h"
#include "backends/control/ControlPanelBackend.h"
#include "backends/handmodel/HandModelBackend.h"
#include "backends/joints/JointCurveBackend.h"
#include "backends/joints/JointMatrixBackend.h"
#include "backends/ota/HandFirmwareUpdate.h"
#include "backends/ota/OtaBackend.h"
#include "backends/pressure/Pressure3DBackend.h"
#include "backends/user/Gr1Backend.h"
#include "connection/ConnectionBackend.h"
#include "connection/ProductCatalog.h"
#include "poll/MainPollWorker.h"
#include "poll/PollCache.h"
#include "poll/PollStack.h"

#include <QDebug>
#include <QDeadlineTimer>
#include <QMetaObject>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace corvane::hmi {

using namespace userwindow;

// Leads a hand from an opened link to a polled device and back. A connect request resets the
// state, gives the worker a new cache and schedules the probe, which repeats until the device
// names its model; then the worker receives a lease on the hand and polling starts. stopPolling()
// takes this back, in full for a disconnect and in part for a firmware update, and a change of
// product stops polling, resizes and reconfigures the pages and hands the lease over again. The
// flags deviceResponding_, valuesLive_ and vendorInfoReceived_ hold the stage reached, so each
// path has to set or clear them.
void UserMainWindow::onConnectFailed(const QString& message)
{
    emit showWarning(tr("连接失败"), message);
}

// Runs twice for a link: at the connect, so that the probe already works with these timeouts, and
// again once the device has answered. Without a connection or a hand it does nothing.
void UserMainWindow::applyLinkSettings()
{
    AppContext* context = AppContext::instance();
    ConnectionBackend* connection = context ? context->connectionBackend() : nullptr;
    sdk::Kaldor* hand = context ? context->hand() : nullptr;
    if (!connection || !hand)
        return;
    const bool usb = connection->connectionType() == ConnectionType::Usb;
    // USB has a fixed receive timeout; on other links it comes from the product's entry, so the
    // product type has to be right before this runs.
    const int receiveTimeout = usb ? 30 : currentFacts().receiveTimeoutMs;
    // The setters share one guarded call: if one of them throws, those after it are not reached.
    guardedHandCall("applyLinkSettings", [&] {
        hand->SetRequestInterval(4);
        hand->SetReceiveTimeout(receiveTimeout);
        if (!usb)
            hand->SetSendTimeout(100);
    });
}

// Runs when the link is open but the device has not yet proved that it answers. The pages are
// switched to connected, while the poll timer and the worker's lease are left to
// onTryVendorInfo().
void UserMainWindow::onConnectRequested()
{
    AppContext* context = AppContext::instance();
    ConnectionBackend* connection = context ? context->connectionBackend() : nullptr;
    if (!connection)
        return;
    const ProductEntry& product = currentFacts();

    // Set before the probe is scheduled, as onTryVendorInfo() gives up when the context is not
    // connected.
    context->setConnected(true);
    vendorInfoReceived_ = false;
    // A cache of its own for the new hand: what a poll of the hand before
    // still writes goes into the old one, and no value of that hand shows as
    // this one's.
    pollCache_ = std::make_shared<PollCache>();
    pollWorker_->setCache(pollCache_);
    reconnectScheduled_ = false;
    // Holds back the all-joint position requests until the probe has an answer.
    deviceResponding_ = false;
    valuesLive_ = false;

    // Queued ahead of every poll and command for the new hand; a worker still
    // inside a call on the hand of an earlier link is not waited for.
    if (pollWorker_)
        QMetaObject::invokeMethod(pollWorker_, &MainPollWorker::resumePolling, Qt::QueuedConnection);

    // The two entries differ on purpose: the link is open, but the device counts as connected only
    // once updateDeviceInfo() has its answer.
    deviceInfo_.insert(QStringLiteral("canConnected"), true);
    deviceInfo_.insert(QStringLiteral("connected"), false);
    deviceInfo_.insert(QStringLiteral("upperComputer"), QString::fromLatin1(kAppVersion));
    emit deviceInfoChanged();

    connection->setConnectionState(true);
    applyLinkSettings();

    // Products with a gripper page use that page in place of the joint matrix and the hand model,
    // which therefore stay unconnected for them.
    if (!product.gripperPage)
        jointMatrixBackend_->setConnected(true);
    // The panel is given the session of this link along with the state, the same notion the
    // command routes use to tell one connection from the next.
    controlPanelBackend_->setConnected(true, connection->handLink().session());
    if (!product.gripperPage) {
        handModelBackend_->setConnected(true);
        if (connection->handTypeIndex() == 0)
            handModelBackend_->setRightHand(true);
    }
    if (product.gripperPage)
        gr1Backend_->setConnected(true);
    otaBackend_->setExitEnabled(true);

    updateTactileSupport();
    pressure3DBackend_->setActive(product.tactile == TactileKind::ThreeD);

    // The first probe comes after a delay and from the event loop, so a disconnect may slip in
    // before it; the probe checks for that itself.
    QTimer::singleShot(timings().vendorFirstMs, this, &UserMainWindow::onTryVendorInfo);

    // Registered after the link is open, so that the exit handler comes
    // before the destructors of what the hand library made for it.
    abruptexit::removeStep(exitStep_);
    // The handle is kept so that the next connect can remove this step first; otherwise every
    // reconnect would add one more.
    exitStep_ = abruptexit::addStep(
        QStringLiteral("the user window's link"), abruptexit::StepThread::Ui, [this](const QDeadlineTimer& deadline) {
            // The time passed on is never negative: 250 ms left gives 250, an expired deadline
            // gives 0, and one that never expires reports -1 and becomes 0 as well.
            const QString open = releaseLinkWithin(int(std::max<qint64>(0, deadline.remainingTime())));
            if (open.isEmpty())
                qDebug() << "[UserMainWindow] no link stays open at the end of the process";
            else
                qWarning().noquote() << "[UserMainWindow] still open at the end of the process:" << open;
        });
}

// Asks the device who it is, and with the first usable answer opens everything that needs a
// responding device. Until then it starts itself again by timer. The request is made in the
// window's thread, so the receive timeout also bounds how long the window can be held up by it.
void UserMainWindow::onTryVendorInfo()
{
    if (shuttingDown_)
        return;
    AppContext* context = AppContext::instance();
    sdk::Kaldor* hand = context ? context->hand() : nullptr;
    // The link may have been closed since this call was scheduled; the retry timer is stopped so
    // that the probing ends here.
    if (!hand || !context->connected()) {
        if (vendorRetryTimer_)
            vendorRetryTimer_->stop();
        return;
    }

    sdk::VendorInfo info;
    try {
        info = hand->GetVendorInfo();
    } catch (...) {
        // A call that throws is made to look like an empty answer, so the one check below covers
        // both.
        info = sdk::VendorInfo{};
    }

    // An empty model name means no answer yet. The number of tries is not limited: they end with
    // an answer, a disconnect or the shutdown.
    if (info.productModel.empty()) {
        // The timer is created and connected once and then reused; connecting it at each try would
        // run several probes for one timeout. As it is single-shot, the next probe is timed from
        // the end of the last one.
        if (!vendorRetryTimer_) {
            vendorRetryTimer_ = new QTimer(this);
            vendorRetryTimer_->setSingleShot(true);
            connect(vendorRetryTimer_, &QTimer::timeout, this, &UserMainWindow::onTryVendorInfo);
        }
        vendorRetryTimer_->start(timings().vendorRetryMs);
        return;
    }

    if (vendorRetryTimer_)
        vendorRetryTimer_->stop();
    applyLinkSettings();
    // Failures counted earlier must not weigh against a device that has just answered.
    pollCache_->resetFailureCount();
    deviceResponding_ = true;
    valuesLive_ = true;
    vendorInfoReceived_ = true;

    // This and the next call read from the hand directly, and so come before the worker is given
    // its lease below.
    updateDeviceInfo(info);
    refreshEnableHighlighted();

    giveHandToWorker();

    if (currentFacts().gripperPage) {
        gr1Backend_->refreshMode();
    } else {
        // The cast gives null for a hand without this sensor interface, and the start is then left
        // out.
        if (auto* tactile = dynamic_cast<sdk::ITactileSensor1DU16*>(hand))
            guardedHandCall("StartTactileSensors", [tactile] { tactile->StartTactileSensors(); });
        handModelBackend_->setDeviceResponded(true);
        controlPanelBackend_->setDeviceResponded(true);
        applyDefaultControlMode();
        // During a firmware update the timer stays stopped, so that no poll comes between the
        // update's own calls.
        if (pollTimer_ && !otaInProgress_.load()) {
            // A timer already running takes over the new interval; one that stands still is
            // started with it.
            pollTimer_->setInterval(mainPollIntervalMs_);
            if (!pollTimer_->isActive())
                pollTimer_->start(mainPollIntervalMs_);
        }
        if (pollWorker_)
            updateTactilePollMode();
        controlSlidersSynced_ = false;
    }
    if (ConnectionBackend* connection = context->connectionBackend())
        connection->setConnectionState(true);
}

// Puts products driven by motor set points into mode 0, which the log line calls POSITION. For
// others the mode stays as it is.
void UserMainWindow::applyDefaultControlMode()
{
    AppContext* context = AppContext::instance();
    if (!controlPanelBackend_ || !context || !currentFacts().motorSetPoints)
        return;
    qDebug() << "[UserMainWindow] K12 connected: switching control mode to POSITION";
    controlPanelBackend_->applyControlMode(0);
}

// Reads the motor enable state from the device, so that the highlighted button shows what the hand
// reports and not the last click. If the call throws, the last known state stays and no signal is
// sent.
void UserMainWindow::refreshEnableHighlighted()
{
    AppContext* context = AppContext::instance();
    if (!enableDisableSupported_ || !context)
        return;
    sdk::PrivateKaldor* priv = context->privateHand();
    if (!priv)
        return;
    bool enabled = enableHighlighted_;
    try {
        enabled = priv->GetMotorEnable();
    } catch (...) {
        return;
    }
    if (enabled != enableHighlighted_) {
        enableHighlighted_ = enabled;
        emit enableHighlightedChanged();
    }
}

// Builds the device page's entries from the vendor answer and some direct calls to the hand, and
// signals once when the whole set is in place.
void UserMainWindow::updateDeviceInfo(const sdk::VendorInfo& info)
{
    AppContext* context = AppContext::instance();
    const int product = context ? context->productTypeInt() : 0;
    sdk::Kaldor* hand = context ? context->hand() : nullptr;

    int voltage = info.voltage;
    const bool defaultsTo24V = productFacts(sdk::ProductType(product)).defaultsTo24V;
    // Some products are shown with 24 V when they report no voltage: 0 becomes 24000 mV, while a
    // reported 12000 stays. For the others a 0 is shown as it is.
    if (voltage <= 0 && defaultsTo24V)
        voltage = 24000;

    // 0 stays when there is no hand or the call brings no id.
    int deviceId = 0;
    if (hand)
        guardedHandCall("GetDeviceId", [&] { deviceId = hand->GetDeviceId(); });

    QString serial = toTrimmedQString(info.serialNumber);
    // The private interface's serial number takes precedence over the vendor answer's, but only if
    // something is left after trimming, so a blank one cannot wipe out a usable number.
    if (auto* priv = dynamic_cast<sdk::PrivateKaldor*>(hand)) {
        try {
            const QString fromPrivate = toTrimmedQString(priv->GetProductSerialNumber().ToString());
            if (!fromPrivate.isEmpty())
                serial = fromPrivate;
        } catch (...) {
            // the vendor answer's serial number stays
        }
    }

    deviceInfo_.insert(QStringLiteral("connected"), true);
    deviceInfo_.insert(QStringLiteral("productModel"), toTrimmedQString(info.productModel));
    deviceInfo_.insert(QStringLiteral("upperComputer"), QString::fromLatin1(kAppVersion));
    deviceInfo_.insert(QStringLiteral("swVersion"), versionText(info.softwareVersion));
    deviceInfo_.insert(QStringLiteral("hwVersion"), versionText(info.hardwareVersion));
    deviceInfo_.insert(QStringLiteral("voltage"), QString::number(voltage) + QStringLiteral(" mV"));
    deviceInfo_.insert(QStringLiteral("dof"), QString::number(unsigned(info.dof)));
    deviceInfo_.insert(QStringLiteral("deviceId"), QString::number(deviceId));
    deviceInfo_.insert(QStringLiteral("serialNumber"), serial);
    emit deviceInfoChanged();

    // Read back from the map, so the log carries the same trimmed texts as the page.
    if (controlPanelBackend_)
        controlPanelBackend_->setLogDeviceInfo(deviceInfo_.value(QStringLiteral("productModel")).toString(),
                                               deviceInfo_.value(QStringLiteral("serialNumber")).toString(),
                                               deviceInfo_.value(QStringLiteral("swVersion")).toString());
}

void UserMainWindow::resetDeviceInfo()
{
    // Fetched before the map is cleared: the log keeps the model name after a disconnect, while
    // serial number and version are emptied.
    const QString model = deviceInfo_.value(QStringLiteral("productModel")).toString();
    deviceInfo_.clear();
    deviceInfo_.insert(QStringLiteral("connected"), false);
    deviceInfo_.insert(QStringLiteral("canConnected"), false);
    deviceInfo_.insert(QStringLiteral("upperComputer"), QString::fromLatin1(kAppVersion));
    emit deviceInfoChanged();
    if (controlPanelBackend_)
        controlPanelBackend_->setLogDeviceInfo(model, QString(), QString());
}

void UserMainWindow::onDisconnectRequested()
{
    AppContext* context = AppContext::instance();
    ConnectionBackend* connection = context ? context->connectionBackend() : nullptr;
    // stopPolling() does not touch the gripper page, so it is switched off here, while the product
    // is still known.
    if (context && currentFacts().gripperPage)
        gr1Backend_->setConnected(false);
    // The worker has no hand from here on. The connection backend lets go of
    // the link right after this signal: should the worker still be inside a
    // call on that hand, its lease keeps the link open until the call has
    // returned.
    stopPolling(false);
    if (pollWorker_)
        pollWorker_->requestStop();
    // A firmware update may still be inside the library with this link's hand:
    // it is asked to end (the device to leave its upgrade mode), and its lease
    // keeps the link open until its call has returned; nothing here waits for
    // it.
    if (firmwareCallRunning() && connection && connection->isPhysicallyConnected()) {
        // Set before end(), so that whatever end() sets off already finds the update marked as
        // disconnected.
        firmwareDisconnected_ = true;
        firmware_->end(0);
    }
    // A connection is only found through a context, so the context needs no check of its own here.
    if (connection && !context->connected())
        connection->setConnectionState(false);
}

// Stops polling and sets the pages to unconnected. For a firmware update it ends halfway: the
// context stays connected and the link and device information remain, as the update goes on using
// the same hand.
void UserMainWindow::stopPolling(bool forFirmwareUpdate)
{
    deviceResponding_ = false;
    valuesLive_ = false;
    pollCache_->resetFailureCount();
    if (controlPanelBackend_)
        controlPanelBackend_->seqStopPlay();
    if (vendorRetryTimer_)
        vendorRetryTimer_->stop();
    if (pollTimer_)
        pollTimer_->stop();
    if (pollWorker_) {
        // These flags are stored at once from the window's thread, ahead of the queued pause
        // below, which the worker can take up only after its present call.
        pollWorker_->paused.store(true);
        pollWorker_->tactileMode.store(kTactileNone);
        // Never waits: a firmware update calls the hand itself only once the
        // worker has answered that it is out of its call; a disconnect's link
        // closes once that call has returned.
        pollStack_->dropLease();
        QMetaObject::invokeMethod(pollWorker_, &MainPollWorker::pausePollingAndWaitIdle, Qt::QueuedConnection);
    }
    jointMatrixBackend_->setConnected(false);
    controlPanelBackend_->setConnected(false);
    handModelBackend_->setConnected(false);
    controlSlidersSynced_ = false;
    // The log is closed before the panel's switch is cleared. If that change is signalled, its
    // handler calls stopPollCsvLog() again, which must therefore bear being called twice.
    stopPollCsvLog();
    controlPanelBackend_->setCsvLogEnabled(false);
    if (forFirmwareUpdate)
        return;

    AppContext* context = AppContext::instance();
    // From here a probe still waiting in the event loop finds the context unconnected and ends
    // without touching the hand.
    if (context)
        context->setConnected(false);
    vendorInfoReceived_ = false;
    reconnectScheduled_ = false;
    ConnectionBackend* connection = context ? context->connectionBackend() : nullptr;
    if (connection && connection->isPhysicallyConnected())
        connection->setConnectionState(false);
    otaBackend_->setExitEnabled(false);
    resetDeviceInfo();
}

// assignChanged() tells whether the value differed, so the pages are signalled only on a real
// change; the two setters below follow the same pattern.
void UserMainWindow::setEnableDisableSupported(bool supported)
{
    if (assignChanged(enableDisableSupported_, supported))
        emit enableDisableSupportedChanged();
}

void UserMainWindow::setControlPageSupported(bool supported)
{
    if (assignChanged(controlPageSupported_, supported))
        emit controlPageSupportedChanged();
}

void UserMainWindow::setPressurePageSupported(bool supported)
{
    if (assignChanged(pressurePageSupported_, supported))
        emit pressurePageSupportedChanged();
}

// Lends the connection's hand to the worker; without a connection an empty lease is passed. The
// joint angle support is derived from the context's product type, so a new type must be stored
// there before this is called.
void UserMainWindow::giveHandToWorker()
{
    AppContext* context = AppContext::instance();
    ConnectionBackend* connection = context ? context->connectionBackend() : nullptr;
    if (!pollWorker_ || !context)
        return;
    pollStack_->setLease(connection ? connection->lease() : HandLease());
    pollWorker_->jointAnglesSupported.store(jointAnglesOf(sdk::ProductType(context->productTypeInt())));
}

void UserMainWindow::onProductTypeChangedFromConnection(sdk::ProductType product)
{
    AppContext* context = AppContext::instance();
    ConnectionBackend* connection = context ? context->connectionBackend() : connectionBackend_;
    const int rememberedPage = currentPageIndex_;
    const bool connected = context && context->connected();
    // A running firmware update keeps the hand to itself, also when the
    // window's own flag was cleared by an exit the device did not confirm.
    const bool updating = otaInProgress_.load() || firmwareCallRunning();

    if (connected) {
        // The worker loses the hand while the sizes and settings change under it, and gets it back
        // at the end. During a firmware update the lease is left alone in both places.
        if (pollWorker_ && !updating)
            pollStack_->dropLease();
        if (pollTimer_)
            pollTimer_->stop();
        setWorkerTactileMode(kTactileNone);
    }

    const int jointCount = productJointCount(product);
    // Resizing keeps the values of the joints both products have: going from 6 to 10 joints keeps
    // six and adds four zeros, going from 10 to 6 cuts off the last four.
    lastPositions_.resize(static_cast<size_t>(jointCount), 0);
    lastTemperatures_.resize(static_cast<size_t>(jointCount), 0);
    lastCurrents_.resize(static_cast<size_t>(jointCount), 0);
    lastErrorCodes_.resize(static_cast<size_t>(jointCount), 0);

    // Stored before giveHandToWorker() below, which reads the type from the context and not from
    // this method's argument.
    if (context)
        context->setProductType(product);
    updateTactileCapabilities();

    const ProductEntry& facts = productFacts(product);
    setControlPageSupported(facts.controlPage);
    // Closed first, so that the page of the former product does not stay open by itself when
    // updateTactileSupport() runs for the new one.
    setPressurePageSupported(false);
    setEnableDisableSupported(facts.enableDisable);
    pressure3DBackend_->setActive(facts.tactile == TactileKind::ThreeD);
    updateTactileSupport();

    jointMatrixBackend_->init(jointCount);
    jointCurveBackend_->init(jointCount);
    const int handType = connection ? connection->handTypeIndex() : 0;
    if (controlPanelBackend_) {
        controlPanelBackend_->initForProduct(product);
        controlPanelBackend_->setLeftHand(handType != 0);
        controlPanelBackend_->initControlModes(product);
    }
    if (vendorInfoReceived_ && deviceResponding_)
        controlSlidersSynced_ = false;
    if (handModelBackend_) {
        // The model is set up for the connection's own product if there is a connection, and for
        // the one announced otherwise.
        const sdk::ProductType selected = connection ? connection->productType() : product;
        handModelBackend_->configureForProduct(jointCount, productFacts(selected).modelPositionMax, handType == 0, selected);
    }
    otaBackend_->setExitUpgradeButtonVisible(facts.exitUpgrade);
    if (!updating) {
        otaInProgress_.store(false);
        otaExitRequested_.store(false);
    }

    // Keeps the page within 0 to 4: a remembered 7 becomes 4, and -1 becomes 0.
    const int page = std::clamp(rememberedPage, 0, 4);
    if (page != currentPageIndex_) {
        // Assigned before the next two calls, so that the tactile polling and the signal's
        // receivers see the new page.
        currentPageIndex_ = page;
        updateTactilePollMode();
        emit currentPageIndexChanged();
    }

    // Undoes the stop from the beginning of this method, now that sizes, product type and pages
    // agree. The lease comes before the tactile mode, and the timer goes on with the interval it
    // had.
    if (connected && !updating) {
        if (pollWorker_ && context) {
            giveHandToWorker();
            updateTactilePollMode();
        }
        if (pollTimer_ && !pollTimer_->isActive())
            pollTimer_->start();
    }

    // If logging is switched on, the log is started again with the new product in place.
    if (controlPanelBackend_ && controlPanelBackend_->csvLogEnabled())
        startPollCsvLog();
    emit isGr1ProductChanged();
}

} // namespace corvane::hmi
