#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "backends/engineering/AxisDataCache.h"
#include "backends/engineering/AxisPlotBackend.h"
#include "backends/engineering/AxisSimpleBackend.h"
#include "backends/pressure/PressureDisplayBackend.h"
#include "connection/ProductCatalog.h"
#include "kaldor/kaldor.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace corvane::hmi {

// Model of the engineering main page. The poll manager hands it every poll
// result; it passes the joint feedback to its joint data cache and the tiles,
// keeps the latest values per joint for the page's table, passes tactile data
// on to the attached pressure display, and turns the operator's actions into
// requests that the engineering window carries out on the hand.
class MainPageBackend : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int jointCount READ jointCount NOTIFY jointCountChanged)
    Q_PROPERTY(PressureDisplayBackend* pressureBackend READ pressureBackend WRITE setPressureBackend NOTIFY
                   pressureBackendChanged)
    Q_PROPERTY(AxisPlotBackend* axisPlotBackend READ axisPlotBackend WRITE setAxisPlotBackend NOTIFY
                   axisPlotBackendChanged)
    // One map per joint: "joint" (from 1), "position", "temperature",
    // "current", "velocity", "load"; velocity and load are null until read.
    Q_PROPERTY(QVariantList jointRows READ jointRows NOTIFY jointRowsChanged)
    Q_PROPERTY(bool hasTactileData READ hasTactileData NOTIFY tactileDataChanged)
    Q_PROPERTY(QVariantMap deviceInfo READ deviceInfo NOTIFY deviceInfoChanged)
    Q_PROPERTY(QString enableState READ enableState NOTIFY enableStateChanged)
    Q_PROPERTY(bool enableHighlighted READ enableHighlighted NOTIFY enableHighlightedChanged)
    Q_PROPERTY(QStringList controlModeOptions READ controlModeOptions NOTIFY controlModeOptionsChanged)
    Q_PROPERTY(bool controlModeSupported READ controlModeSupported NOTIFY controlModeSupportedChanged)
    Q_PROPERTY(bool pressureWindowVisible READ pressureWindowVisible WRITE setPressureWindowVisible NOTIFY
                   pressureWindowVisibleChanged)
    Q_PROPERTY(int currentDetailJoint READ currentDetailJoint NOTIFY currentDetailJointChanged)

public:
    explicit MainPageBackend(QObject* parent = nullptr);
    ~MainPageBackend() override;

    int jointCount() const { return jointCount_; }
    ProductType productType() const { return productType_; }
    PressureDisplayBackend* pressureBackend() const { return pressureBackend_; }
    void setPressureBackend(PressureDisplayBackend* backend);
    AxisPlotBackend* axisPlotBackend() const { return axisPlotBackend_; }
    void setAxisPlotBackend(AxisPlotBackend* backend);
    AxisDataCache* dataCache() const { return dataCache_; }
    QVariantList jointRows() const { return jointRows_; }
    bool hasTactileData() const { return hasTactileData_; }
    QVariantMap deviceInfo() const { return deviceInfo_; }
    QString enableState() const { return enableState_; }
    bool enableHighlighted() const { return enableHighlighted_; }
    QStringList controlModeOptions() const { return controlModeOptions_; }
    bool controlModeSupported() const { return controlModeSupported_; }
    bool pressureWindowVisible() const { return pressureWindowVisible_; }
    void setPressureWindowVisible(bool visible);
    int currentDetailJoint() const { return dataCache_->currentDetailJoint(); }
    bool isConnected() const { return connected_.load(); }
    const std::vector<uint16_t>& jointRanges() const { return jointRanges_; }
    QString lastActionName() const { return lastActionName_; }

    // Set-up by the engineering window, again after every product change.
    void init(const QList<AxisSimpleBackend*>& tiles, int jointCount, ProductType productType);
    void updateControlModeOptions(ProductType productType);
    void closeAxisPlot();
    void setConnected(bool connected);
    void resetOnDisconnect();
    void updateDeviceInfo(const corvane::kaldor::VendorInfo& vendor, const corvane::kaldor::DeviceInfo& device,
                          const QString& serialNumber);
    void updateEnableState(bool enabled);
    void setEnableHighlighted(bool highlighted);
    void setJointRanges(const std::vector<uint16_t>& ranges);
    void onActionNameEntered(const QString& name);

    // Poll results, one value per joint.
    void updateJointFeedback(const std::vector<int16_t>& positions, const std::vector<int16_t>& temperatures,
                             const std::vector<int16_t>& currents);
    void updateJointVelocities(const std::vector<int16_t>& velocities);
    void updateJointLoads(const std::vector<int16_t>& loads);
    // One list per tactile region, thumb to back.
    void updateTactileData(const QList<int>& thumb, const QList<int>& indexFinger, const QList<int>& middleFinger,
                           const QList<int>& ringFinger, const QList<int>& pinkyFinger, const QList<int>& palm,
                           const QList<int>& back);
    // The latest tactile sample, in region order thumb to back.
    const QList<QList<int>>& tactileSample() const { return tactileSample_; }

    // Page actions.
    Q_INVOKABLE void realtimePlotClicked();
    Q_INVOKABLE void pressureSensorClicked() { setPressureWindowVisible(true); }
    Q_INVOKABLE void requestPower(bool enable) { emit powerStateRequested(enable); }
    Q_INVOKABLE void saveConfigClicked() { emit saveConfigRequested(); }
    Q_INVOKABLE void resistanceTestClicked() { emit resistanceTestRequestedSignal(); }
    Q_INVOKABLE void applyControlMode(int modeIndex);
    Q_INVOKABLE void switchDetailJoint(int joint) { dataCache_->switchDetailJoint(joint); }

signals:
    void positionSetRequested(int index, uint16_t pos);
    void allPositionSetRequested(std::vector<uint16_t> pos);
    void setHandGestureRequest(int gestureId);
    void allPosSpeedTorqueSetRequested(std::vector<uint16_t> pos, std::vector<int16_t> speed,
                                       std::vector<uint16_t> torques);
    void powerStateRequested(bool enable);
    void saveConfigRequested();
    void pressurePollToggled(bool active);
    void resistanceTestRequestedSignal();
    void setControlModeRequest(std::vector<uchar> modes);
    void warningRequested(QString title, QString message);
    void infoRequested(QString title, QString message);
    void saveLogFileRequested(QString logText);
    void inputActionNameRequested();
    void deviceInfoChanged();
    void enableStateChanged();
    void enableHighlightedChanged();
    void jointCountChanged();
    void controlModeOptionsChanged();
    void controlModeSupportedChanged();
    void pressureWindowVisibleChanged();
    void pressureBackendChanged();
    void axisPlotBackendChanged();
    void currentDetailJointChanged();
    void jointRowsChanged();
    void tactileDataChanged();

private:
    void rebuildRows();
    void setEnableState(const QString& text);
    void setDeviceInfoValue(const QString& key, const QString& value);

    QList<QPointer<AxisSimpleBackend>> tiles_;
    AxisDataCache* dataCache_ = nullptr;
    int jointCount_ = 10;
    ProductType productType_ = ProductType::KaldorM1;
    std::atomic<bool> connected_{false};
    QPointer<PressureDisplayBackend> pressureBackend_;
    QPointer<AxisPlotBackend> axisPlotBackend_;
    std::vector<int16_t> positions_;
    std::vector<int16_t> temperatures_;
    std::vector<int16_t> currents_;
    std::vector<int16_t> velocities_;
    std::vector<int16_t> loads_;
    std::vector<uint16_t> jointRanges_;
    QVariantList jointRows_;
    QList<QList<int>> tactileSample_;
    bool hasTactileData_ = false;
    QVariantMap deviceInfo_;
    QString enableState_;
    bool enableHighlighted_ = false;
    QStringList controlModeOptions_;
    std::vector<uint8_t> controlModes_;
    bool controlModeSupported_ = false;
    bool pressureWindowVisible_ = false;
    QString lastActionName_;
};

} // namespace corvane::hmi
