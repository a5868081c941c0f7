// The user window's tactile reads: which read the worker makes for the page
// shown, what the product and the link offer, and the pressure views fed.
#include "backends/user/UserMainWindow.h"
#include "backends/user/UserMainWindowParts.h"

#include "app/AppContext.h"
#include "backends/pressure/Pressure3DBackend.h"
#include "backends/pressure/PressureDisplayBackend.h"
#include "backends/pressure/TactileFeed.h"
#include "connection/ConnectionBackend.h"
#include "connection/ProductCatalog.h"
#include "poll/MainPollWorker.h"

#include <algorithm>

namespace corvane::hmi {

using namespace userwindow;

// Picks one tactile read mode for the poll worker from the page shown, the open pressure tab, the
// link's state and the product's flags, and passes arriving tactile data on to a pressure view.
// Product facts become capable flags, the connection narrows these to supported flags, and the
// mode is worked out from the supported ones. Changes of tab, of the enable switch and of some
// flags lead back to that choice, which ends in a store into the worker. The choice is rebuilt
// from member fields each time, so these must be set before it is asked for.
void UserMainWindow::feedPressureDisplay(const QMap<int, QList<int>>& tactile, PressureDisplayBackend* backend,
                                         int productType)
{
    if (!backend)
        return;
    feedTactileMap(*backend, tactile, productType);
}

void UserMainWindow::setWorkerTactileMode(int mode)
{
    // Without a worker the mode is dropped, not kept for later; a new worker gets it at the next
    // update, from the fields.
    if (pollWorker_)
        pollWorker_->tactileMode.store(mode);
}

void UserMainWindow::updateTactilePollMode()
{
    if (!pollWorker_)
        return;
    AppContext* context = AppContext::instance();
    const bool responding = context && context->connected() && valuesLive_;
    int mode = kTactileNone;
    if (!tactilePollEnabled_) {
        mode = kTactileNone;
    } else if (currentPageIndex_ == 0) {
        // The order is the priority: 3D wins over the preview tab, and tab 1 asks for downsampled
        // ahead of raw. With tab 0 and both matrix reads supported the result is raw; with raw
        // unsupported, as over USB, it falls through to downsampled.
        if (!responding)
            mode = kTactileNone;
        else if (pressure3DInControlSupported_)
            mode = kTactileThreeD;
        else if (previewPressureTabIndex_ == 1 && pressureDownsampledTactileSupported_)
            mode = kTactileDownsampled;
        else if (pressureRawTactileSupported_)
            mode = kTactileRaw;
        else if (pressureDownsampledTactileSupported_)
            mode = kTactileDownsampled;
    } else if (currentPageIndex_ == 1) {
        mode = responding && pressurePageSupported_ ? pressurePageTactileMode(currentPressureTab_) : kTactileNone;
    }
    setWorkerTactileMode(mode);
}

// What the pressure page's tab asks the worker to read.
int UserMainWindow::pressurePageTactileMode(int tabIndex) const
{
    if (pressure3DBackend_ && pressure3DBackend_->active())
        return kTactileThreeD;
    // Tab 1 without raw support gets the downsampled read, like the other tabs.
    if (tabIndex == 1 && pressureRawTactileSupported_)
        return kTactileRaw;
    return kTactileDownsampled;
}

void UserMainWindow::onPressureTabSwitched(int tabIndex)
{
    // Stored before the worker check, so a tab chosen while there is no worker still counts in a
    // later update.
    currentPressureTab_ = tabIndex;
    if (!pollWorker_)
        return;
    AppContext* context = AppContext::instance();
    const bool shown = tactilePollEnabled_ && currentPageIndex_ == 1 && context && context->connected()
        && pressurePageSupported_;
    setWorkerTactileMode(shown ? pressurePageTactileMode(tabIndex) : kTactileNone);
}

void UserMainWindow::setPreviewPressureTabIndex(int index)
{
    // An index of 5 becomes 1, and if 1 is already set nothing is signalled.
    const int v = std::clamp(index, 0, 1);
    if (v == previewPressureTabIndex_)
        return;
    previewPressureTabIndex_ = v;
    emit previewPressureTabIndexChanged();
    updateTactilePollMode();
}

void UserMainWindow::setTactilePollEnabled(bool enabled)
{
    if (tactilePollEnabled_ == enabled)
        return;
    tactilePollEnabled_ = enabled;
    emit tactilePollEnabledChanged();
    updateTactilePollMode();
}

void UserMainWindow::updateTactileCapabilities()
{
    AppContext* context = AppContext::instance();
    const TactileFlags f = tactileFlagsOf(currentFacts());
    if (assignChanged(pressureRawTactileCapable_, f.rawCapable))
        emit pressureRawTactileCapableChanged();
    if (assignChanged(pressureDownsampledTactileCapable_, f.downsampledCapable))
        emit pressureDownsampledTactileCapableChanged();
    if (assignChanged(pressure3DInControlCapable_, f.threeDCapable))
        emit pressure3DInControlCapableChanged();
}

// The capable and supported flags of the context's product on the current
// link, each signalled only on a change.
void UserMainWindow::updateTactileSupport()
{
    // Must run first: the raw and downsampled support below is derived from the capable flags it
    // refreshes.
    updateTactileCapabilities();
    AppContext* context = AppContext::instance();
    const ProductEntry& product = currentFacts();
    ConnectionBackend* connection = context ? context->connectionBackend() : nullptr;
    // The fallback type has no effect, since tactileLink is false without a connection.
    const ConnectionType kind = connection ? connection->connectionType() : ConnectionType::ZlgCan;
    const bool tactileLink = connection && kind != ConnectionType::Usb && kind != ConnectionType::Rs485;

    if (assignChanged(pressureRawTactileSupported_, pressureRawTactileCapable_ && tactileLink))
        emit pressureRawTactileSupportedChanged();
    if (assignChanged(pressure3DInControlSupported_, product.tactile == TactileKind::ThreeD && tactileLink)) {
        emit pressure3DInControlSupportedChanged();
        updateTactilePollMode();
    }
    // Unlike raw and 3D, this does not depend on the link.
    if (assignChanged(pressureDownsampledTactileSupported_, pressureDownsampledTactileCapable_)) {
        emit pressureDownsampledTactileSupportedChanged();
        if (product.tactile != TactileKind::Matrix && previewPressureTabIndex_ != 0) {
            // Set directly rather than through the setter, so the poll mode is worked out once,
            // below, with the tab already reset.
            previewPressureTabIndex_ = 0;
            emit previewPressureTabIndexChanged();
        }
        updateTactilePollMode();
    }
}

} // namespace corvane::hmi
