/*
 * Gives QML and the engineering window one interface to state that lives in two places. Values
 * such as deviceInfo and enableState are stored here, while the aging, action and detail values
 * are fetched from a sub-backend at the moment of the call, which is why their change signals have
 * to be relayed. A getter whose sub-backend is missing answers with a default. The expected order
 * is to set the sub-backends, call init, then report the connection and the poll results;
 * endHandTasks comes before the link goes down. The sub-backends are not owned, the fault dialog
 * is.
 */
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "backends/engineering/ActionPlaybackBackend.h"
#include "backends/engineering/AgingTestBackend.h"
#include "backends/engineering/AxisDataCache.h"
#include "backends/engineering/ErrorData.h"
#include "backends/engineering/AxisPlotBackend.h"
#include "backends/engineering/AxisSimpleBackend.h"
#include "backends/pressure/PressureDisplayBackend.h"
#include "backends/tests/ResistanceTestBackend.h"
#include "connection/ProductCatalog.h"
#include "kaldor/kaldor.h"

#include <array>
#include <atomic>
#include <memory>
#include <cstdint>
#include <functional>
#include <vector>

namespace corvane::hmi {

// Model of the engineering main page, the one object of the page that the
// engineering window, the poll manager and the dialog router talk to. It keeps
// the device status, turns the page's buttons into requests for the window,
// fronts the sub-backends the page creates beside it (relaying their signals
// under its own names) and distributes every poll's data to them. It runs on
// the UI thread; the only tasks behind it are the aging test's run and tester
// (AgingTestBackend), which endHandTasks and a disconnect end.
class MainPageBackend : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap deviceInfo READ deviceInfo NOTIFY deviceInfoChanged)
    Q_PROPERTY(QString enableState READ enableState NOTIFY enableStateChanged)
    Q_PROPERTY(bool enableHighlighted READ enableHighlighted NOTIFY enableHighlightedChanged)
    Q_PROPERTY(bool pressureButtonVisible READ pressureButtonVisible NOTIFY pressureButtonVisibleChanged)
    Q_PROPERTY(bool resistanceButtonVisible READ resistanceButtonVisible NOTIFY resistanceButtonVisibleChanged)
    Q_PROPERTY(QStringList controlModeOptions READ controlModeOptions NOTIFY controlModeOptionsChanged)
    Q_PROPERTY(bool controlModeSupported READ controlModeSupported NOTIFY controlModeSupportedChanged)
    Q_PROPERTY(int currentControlModeIndex READ currentControlModeIndex NOTIFY currentControlModeIndexChanged)
    Q_PROPERTY(int jointCount READ jointCount WRITE setJointCount NOTIFY jointCountChanged)
    Q_PROPERTY(PressureDisplayBackend* pressureBackend READ pressureBackend WRITE setPressureBackend NOTIFY
                   pressureBackendChanged)
    Q_PROPERTY(bool pressureWindowVisible READ pressureWindowVisible WRITE setPressureWindowVisible NOTIFY
                   pressureWindowVisibleChanged)
    Q_PROPERTY(ResistanceTestBackend* resistanceBackend READ resistanceBackend WRITE setResistanceBackend NOTIFY
                   resistanceBackendChanged)
    Q_PROPERTY(AxisPlotBackend* axisPlotBackend READ axisPlotBackend WRITE setAxisPlotBackend NOTIFY
                   axisPlotBackendChanged)
    Q_PROPERTY(AgingTestBackend* agingBackend READ agingBackend WRITE setAgingBackend NOTIFY agingBackendChanged)
    Q_PROPERTY(ActionPlaybackBackend* actionBackend READ actionBackend WRITE setActionBackend NOTIFY
                   actionBackendChanged)
    Q_PROPERTY(AxisDataCache* dataCache READ dataCache WRITE setDataCache NOTIFY dataCacheChanged)
    Q_PROPERTY(QStringList agingActionList READ agingActionList NOTIFY agingActionListChanged)
    Q_PROPERTY(QString agingCountText READ agingCountText NOTIFY agingCountTextChanged)
    Q_PROPERTY(QString agingLog READ agingLog NOTIFY agingLogChanged)
    Q_PROPERTY(corvane::hmi::LogLinesModel* agingLogLines READ agingLogLines NOTIFY agingBackendChanged)
    Q_PROPERTY(bool agingRunning READ agingRunning NOTIFY agingRunningChanged)
    Q_PROPERTY(bool agingLogRecordEnabled READ agingLogRecordEnabled WRITE setAgingLogRecordEnabled NOTIFY
                   agingLogRecordEnabledChanged)
    Q_PROPERTY(QString csvLogStatusText READ csvLogStatusText NOTIFY csvLogStatsChanged)
    Q_PROPERTY(int csvLogPendingQueueSize READ csvLogPendingQueueSize NOTIFY csvLogStatsChanged)
    Q_PROPERTY(qulonglong csvLogEnqueuedCount READ csvLogEnqueuedCount NOTIFY csvLogStatsChanged)
    Q_PROPERTY(qulonglong csvLogDequeuedCount READ csvLogDequeuedCount NOTIFY csvLogStatsChanged)
    Q_PROPERTY(qulonglong csvLogWriteSuccessCount READ csvLogWriteSuccessCount NOTIFY csvLogStatsChanged)
    Q_PROPERTY(qulonglong csvLogWriteErrorCount READ csvLogWriteErrorCount NOTIFY csvLogStatsChanged)
    Q_PROPERTY(bool csvLogWriteFailed READ csvLogWriteFailed NOTIFY csvLogStatsChanged)
    Q_PROPERTY(int agingMixTorqueMax READ agingMixTorqueMax NOTIFY agingMixTorqueLimitsChanged)
    Q_PROPERTY(int agingMixTorqueDefault READ agingMixTorqueDefault NOTIFY agingMixTorqueLimitsChanged)
    Q_PROPERTY(QStringList actionList READ actionList NOTIFY actionListChanged)
    Q_PROPERTY(int currentDetailJoint READ currentDetailJoint NOTIFY currentDetailJointChanged)
    Q_PROPERTY(QString detailPosRange READ detailPosRange NOTIFY detailDataChanged)
    Q_PROPERTY(QString detailAngle READ detailAngle NOTIFY detailDataChanged)
    Q_PROPERTY(QString detailMotorTemp READ detailMotorTemp NOTIFY detailDataChanged)
    Q_PROPERTY(QString detailCurrent READ detailCurrent NOTIFY detailDataChanged)
    Q_PROPERTY(QString detailVelocity READ detailVelocity NOTIFY detailDataChanged)
    Q_PROPERTY(QString detailLoad READ detailLoad NOTIFY detailDataChanged)

public:
    // The object can be read from the start: the getters answer with defaults until the
    // sub-backends are set and init has run.
    explicit MainPageBackend(QObject* parent = nullptr);
    // Closes the plot window in its destructor mode and cuts the tile links. The sub-backends are
    // not deleted, as this object does not own them.
    ~MainPageBackend() override;

    // Position every joint is sent to by "initial position", joints 1 to 10.
    static constexpr std::array<uint16_t, 10> kInitialPositionTable{4087, 18,   3963, 2026, 4094,
                                                                    4094, 2072, 4094, 39,   4093};

    int jointCount() const { return jointCount_; }
    void setJointCount(int count);
    ProductType productType() const { return productType_; }
    PressureDisplayBackend* pressureBackend() const { return pressureBackend_; }
    // Takes no ownership: the pointer is held in a QPointer and turns null by itself when the
    // backend is destroyed. The other sub-backend setters follow the same rule, and null is
    // accepted to detach a backend.
    void setPressureBackend(PressureDisplayBackend* backend);
    ResistanceTestBackend* resistanceBackend() const { return resistanceBackend_; }
    void setResistanceBackend(ResistanceTestBackend* backend);
    AxisPlotBackend* axisPlotBackend() const { return axisPlotBackend_; }
    void setAxisPlotBackend(AxisPlotBackend* backend);
    AxisDataCache* dataCache() const { return dataCache_; }
    void setDataCache(AxisDataCache* cache);
    AgingTestBackend* agingBackend() const { return agingBackend_; }
    void setAgingBackend(AgingTestBackend* backend);
    // Fetched from the aging backend on each call and not cached here, so the result is as current
    // as the backend. The aging and csvLog getters below work the same way, with an empty text, 0
    // or false as the default.
    QStringList agingActionList() const { return agingBackend_ ? agingBackend_->agingActionList() : QStringList(); }
    QString agingCountText() const { return agingBackend_ ? agingBackend_->agingCountText() : QString(); }
    QString agingLog() const { return agingBackend_ ? agingBackend_->agingLog() : QString(); }
    // Null without an aging backend, so a view must cope with that. The property is announced by
    // agingBackendChanged and not by agingLogChanged: a view fetches the pointer again for another
    // backend, not for every log line.
    LogLinesModel* agingLogLines() const { return agingBackend_ ? agingBackend_->agingLogLines() : nullptr; }
    bool agingRunning() const { return agingBackend_ && agingBackend_->agingRunning(); }
    bool agingLogRecordEnabled() const { return agingBackend_ && agingBackend_->agingLogRecordEnabled(); }
    // Keeps no copy of the setting: without an aging backend the call has no effect and the getter
    // goes on returning false.
    void setAgingLogRecordEnabled(bool enabled);
    QString csvLogStatusText() const { return agingBackend_ ? agingBackend_->csvLogStatusText() : QString(); }
    int csvLogPendingQueueSize() const { return agingBackend_ ? agingBackend_->csvLogPendingQueueSize() : 0; }
    qulonglong csvLogEnqueuedCount() const { return agingBackend_ ? agingBackend_->csvLogEnqueuedCount() : 0; }
    qulonglong csvLogDequeuedCount() const { return agingBackend_ ? agingBackend_->csvLogDequeuedCount() : 0; }
    qulonglong csvLogWriteSuccessCount() const
    {
        return agingBackend_ ? agingBackend_->csvLogWriteSuccessCount() : 0;
    }
    qulonglong csvLogWriteErrorCount() const { return agingBackend_ ? agingBackend_->csvLogWriteErrorCount() : 0; }
    bool csvLogWriteFailed() const { return agingBackend_ && agingBackend_->csvLogWriteFailed(); }
    ActionPlaybackBackend* actionBackend() const { return actionBackend_; }
    void setActionBackend(ActionPlaybackBackend* backend);
    QStringList actionList() const { return actionBackend_ ? actionBackend_->actionList() : QStringList(); }
    // Remains owned by this object, so callers must not delete it. This class itself only shows
    // the dialog; callers use the pointer to add fault rows with appendErrorRow.
    ErrorData* faultDialog() const { return faultDialog_.get(); }
    // True from the first updateTactileData call on, even when the lists it brought were empty.
    bool hasTactileData() const { return hasTactileData_; }
    QVariantMap deviceInfo() const { return deviceInfo_; }
    QString enableState() const { return enableState_; }
    bool enableHighlighted() const { return enableHighlighted_; }
    bool pressureButtonVisible() const { return pressureButtonVisible_; }
    bool resistanceButtonVisible() const { return resistanceButtonVisible_; }
    QStringList controlModeOptions() const { return controlModeOptions_; }
    bool controlModeSupported() const { return controlModeSupported_; }
    int currentControlModeIndex() const { return currentControlModeIndex_; }
    bool pressureWindowVisible() const { return pressureWindowVisible_; }
    void setPressureWindowVisible(bool visible);
    int agingMixTorqueMax() const { return productFacts(productType_).agingMixTorqueMax; }
    int agingMixTorqueDefault() const { return productFacts(productType_).agingMixTorqueDefault; }
    // Falls back to joint 1 without a cache, while the detail texts below fall back to empty
    // strings.
    int currentDetailJoint() const { return dataCache_ ? dataCache_->currentDetailJoint() : 1; }
    QString detailPosRange() const { return dataCache_ ? dataCache_->detailPosRange() : QString(); }
    QString detailAngle() const { return dataCache_ ? dataCache_->detailAngle() : QString(); }
    QString detailMotorTemp() const { return dataCache_ ? dataCache_->detailMotorTemp() : QString(); }
    QString detailCurrent() const { return dataCache_ ? dataCache_->detailCurrent() : QString(); }
    QString detailVelocity() const { return dataCache_ ? dataCache_->detailVelocity() : QString(); }
    QString detailLoad() const { return dataCache_ ? dataCache_->detailLoad() : QString(); }
    bool isConnected() const { return connected_.load(); }
    const std::vector<uint16_t>& jointRanges() const { return jointRanges_; }

    // Set-up by the engineering window, again after every product change.
    void init(const QList<AxisSimpleBackend*>& tiles, int jointCount, ProductType productType);
    // Has to be called for a product change in addition to init. Otherwise the page keeps the
    // former product's labels, and applyControlMode picks its bytes from the old list.
    void updateControlModeOptions(ProductType productType);
    // Uses closeWindow's default context, unlike the destructor. The backend stays attached, so
    // realtimePlotClicked can show the plot again.
    void closeAxisPlot();
    // true: the hand is there, in the connection's `session`, which the aging
    // run and tester are bound to.
    void setConnected(bool connected, HandSession session = HandSession());
    // Before the link closes or changes: the aging run and tester end now.
    void endHandTasks();
    // Resets the displayed texts only. The connection flag, the highlight and the sub-backends are
    // handled by setConnected(false), so a lost link needs both calls.
    void resetOnDisconnect();
    // The serial number is passed to the aging test and gets no key in deviceInfo, so the page
    // cannot read it from there.
    void updateDeviceInfo(const corvane::kaldor::VendorInfo& vendor, const corvane::kaldor::DeviceInfo& device,
                          const QString& serialNumber);
    // Changes the text alone; the highlight is set separately through setEnableHighlighted, and a
    // caller that wants both to agree has to make both calls.
    void updateEnableState(bool enabled);
    void setEnableHighlighted(bool highlighted);
    void setJointRanges(const std::vector<uint16_t>& ranges);
    void onActionNameEntered(const QString& name);

    // Poll results, one value per joint.
    void updateJointFeedback(const std::vector<int16_t>& positions, const std::vector<int16_t>& temperatures,
                             const std::vector<int16_t>& currents);
    // Velocities and loads go to the data cache alone, whereas positions, temperatures and
    // currents are also recorded by the aging test.
    void updateJointVelocities(const std::vector<int16_t>& velocities);
    void updateJointLoads(const std::vector<int16_t>& loads);
    // One list per tactile region, thumb to back.
    void updateTactileData(const QList<int>& thumb, const QList<int>& indexFinger, const QList<int>& middleFinger,
                           const QList<int>& ringFinger, const QList<int>& pinkyFinger, const QList<int>& palm,
                           const QList<int>& back);
    // The latest tactile sample, in region order thumb to back.
    const QList<QList<int>>& tactileSample() const { return tactileSample_; }

    // Page actions.
    Q_INVOKABLE void enableClicked() { emit powerStateRequested(true); }
    // Like enableClicked this is only a request. The displayed state does not move until
    // updateEnableState is called, so a request that fails leaves the page showing the former
    // state.
    Q_INVOKABLE void disableClicked() { emit powerStateRequested(false); }
    Q_INVOKABLE void saveClicked();
    Q_INVOKABLE void initialPosClicked();
    Q_INVOKABLE void faultListClicked();
    Q_INVOKABLE void saveCurrentPosClicked();
    // This call and the next four go to the action backend and do nothing without one. What it has
    // to say comes back through the relayed signals, such as actionPositionsLoaded,
    // actionListChanged and warningRequested.
    Q_INVOKABLE void loadActionClicked(const QString& name);
    Q_INVOKABLE void playActionClicked(const QVariantList& positions);
    Q_INVOKABLE void presetPlayClicked(int gestureId);
    Q_INVOKABLE void refreshConfigClicked();
    Q_INVOKABLE void openConfigClicked();
    Q_INVOKABLE void realtimePlotClicked();
    // Opens the window only. It is closed by writing false to the pressureWindowVisible property,
    // which runs through the same setter and so also asks for the tactile poll to stop.
    Q_INVOKABLE void pressureSensorClicked() { setPressureWindowVisible(true); }
    // Leaves opening the test to the receiver of the signal. This class looks at
    // resistanceBackend_ only to see whether its window is visible before an aging run starts.
    Q_INVOKABLE void resistanceTestClicked() { emit resistanceTestRequestedSignal(); }
    Q_INVOKABLE void applyControlMode(int modeIndex);
    Q_INVOKABLE void switchDetailJoint(int joint);
    Q_INVOKABLE void agingStartStopClicked(const QStringList& actionNames, const QVariantList& intervalList,
                                           int repeatCount, const QVariantList& torques, bool compoundControl,
                                           bool infiniteRepeat);
    Q_INVOKABLE void agingSaveLogClicked();
    Q_INVOKABLE void agingClearLogClicked();

    // Milliseconds since the epoch for the pressure lines' spacing; tests
    // put their own clock in (null puts the system clock back).
    using Clock = std::function<qint64()>;
    // A test clock should start above 0, because a stored line time of 0 means that the next
    // sample is logged without waiting.
    void setClockForTests(Clock clock);

    // Spacing of the pressure sample lines in the aging log.
    static constexpr qint64 kPressureLogIntervalMs = 500;

signals:
    // Relayed from a tile with the index and position unchanged; no range check takes place on the
    // way.
    void positionSetRequested(int index, uint16_t pos);
    // Sent by initialPosClicked and relayed from both the action playback and the aging test, so a
    // receiver cannot tell the source from the signal.
    void allPositionSetRequested(std::vector<uint16_t> pos);
    void setHandGestureRequest(int gestureId);
    void allPosSpeedTorqueSetRequested(std::vector<uint16_t> pos, std::vector<int16_t> speed,
                                       std::vector<uint16_t> torques);
    void powerStateRequested(bool enable);
    void saveConfigRequested();
    // Follows each actual change of pressureWindowVisible: true asks for tactile polling to start,
    // false for it to stop.
    void pressurePollToggled(bool active);
    void resistanceTestRequestedSignal();
    // Holds jointCount() equal bytes, since one mode is chosen for all joints together.
    void setControlModeRequest(std::vector<uchar> modes);
    void warningRequested(QString title, QString message);
    void infoRequested(QString title, QString message);
    void saveLogFileRequested(QString logText);
    // The receiver answers by calling onActionNameEntered. If the operator cancels, no answer is
    // needed, because nothing is left pending here.
    void inputActionNameRequested();
    // Stands for the whole map, so a change of one key makes every binding to deviceInfo read it
    // again.
    void deviceInfoChanged();
    void enableStateChanged();
    void enableHighlightedChanged();
    void pressureButtonVisibleChanged();
    void resistanceButtonVisibleChanged();
    void jointCountChanged();
    void controlModeOptionsChanged();
    void controlModeSupportedChanged();
    void currentControlModeIndexChanged();
    void pressureWindowVisibleChanged();
    void pressureBackendChanged();
    void resistanceBackendChanged();
    void axisPlotBackendChanged();
    void agingBackendChanged();
    void actionBackendChanged();
    void dataCacheChanged();
    void actionPositionsLoaded(QVariantList positions);
    void agingActionListChanged();
    void agingCountTextChanged();
    void agingLogChanged();
    void agingRunningChanged();
    void agingLogRecordEnabledChanged();
    // One signal for all seven csvLog properties: a change in one counter makes bindings to the
    // others read again as well.
    void csvLogStatsChanged();
    void agingMixTorqueLimitsChanged();
    void actionListChanged();
    void currentDetailJointChanged();
    // Shared by the six detail texts, which are read from the data cache together.
    void detailDataChanged();

private:
    // Runs from init alone, so init must follow when a sub-backend is replaced, or the new one's
    // signals do not reach the page.
    void connectRelays();
    // A disconnect can set the off text twice, from setConnected(false) and from
    // resetOnDisconnect; the equality test makes the second call silent.
    void setEnableState(const QString& text);
    void setDeviceInfoValue(const QString& key, const QString& value);
    // Private like the resistance setter below, because visibility follows from the product: init
    // is the one caller, and the properties are read-only for QML.
    void setPressureButtonVisible(bool visible);
    void setResistanceButtonVisible(bool visible);
    QString pressureSampleLine() const;
    qint64 nowMs() const;

    // Starts at the same value init falls back to. It must not be negative, since it is cast to
    // std::size_t to size the request lists.
    int jointCount_ = 10;
    // Decides the torque limits even before the first init, so these are KaldorM1's until then.
    ProductType productType_ = ProductType::KaldorM1;
    // Remembered so that the next init and the destructor can cut the links. An entry turns null
    // when its tile is destroyed and may be null from the start, since init stores the list as
    // given; users must test each one.
    QList<QPointer<AxisSimpleBackend>> tiles_;
    // Written by setConnected alone and read by saveClicked and isConnected.
    std::atomic<bool> connected_{false};
    QPointer<PressureDisplayBackend> pressureBackend_;
    QPointer<ResistanceTestBackend> resistanceBackend_;
    // Also the gate for the pressure lines that updateTactileData writes into the aging log.
    bool pressureWindowVisible_ = false;
    // Replaced as a whole by every sample: empty before the first one, seven lists afterwards, of
    // which single ones may be empty.
    QList<QList<int>> tactileSample_;
    bool hasTactileData_ = false;
    // Measured on the nowMs() clock. Putting in another clock while the window is open would
    // compare times from two different clocks.
    qint64 lastPressureLogMs_ = 0;
    Clock clock_;
    QPointer<AxisPlotBackend> axisPlotBackend_;
    QPointer<AgingTestBackend> agingBackend_;
    QPointer<ActionPlaybackBackend> actionBackend_;
    QPointer<AxisDataCache> dataCache_;
    std::unique_ptr<ErrorData> faultDialog_;
    // Empty until the first report or resetOnDisconnect. From then on connectState is present, and
    // the other five keys come with updateDeviceInfo and go with the next reset.
    QVariantMap deviceInfo_;
    QString enableState_;
    bool enableHighlighted_ = false;
    // Both buttons are shown until init has applied the product's facts.
    bool pressureButtonVisible_ = true;
    bool resistanceButtonVisible_ = true;
    QStringList controlModeOptions_;
    // Entry i is the byte sent for label i of controlModeOptions_, so the two lists must keep the
    // same length and order; KaldorM4 pairs its two labels with 0 and 7.
    std::vector<uint8_t> controlModes_;
    bool controlModeSupported_ = false;
    int currentControlModeIndex_ = 0;
    // Stored as given, without a check of its length against jointCount(), and empty until
    // setJointRanges is called; readers must look at its size before indexing by joint.
    std::vector<uint16_t> jointRanges_;
};

} // namespace corvane::hmi
