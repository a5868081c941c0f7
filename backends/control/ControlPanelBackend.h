#pragma once

#include "kaldor/KaldorTypes.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace corvane::hmi {

class UserLogBuffer;

// The manual control hub of the user-role main window: joint set-points and
// the positions read back, the hub's system log and the switches of the two
// CSV logs. It never talks to the hand: every command leaves as a request
// signal that the main window routes to its poll worker.
class ControlPanelBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int jointCount READ jointCount NOTIFY jointCountChanged)
    Q_PROPERTY(int positionMin READ positionMin NOTIFY controlRangesChanged)
    Q_PROPERTY(int positionMax READ positionMax NOTIFY controlRangesChanged)
    Q_PROPERTY(QStringList jointLabels READ jointLabels NOTIFY jointCountChanged)
    Q_PROPERTY(QVariantList sliderValues READ sliderValues NOTIFY sliderValuesChanged)
    Q_PROPERTY(QVariantList dataLabels READ dataLabels NOTIFY dataLabelsChanged)
    Q_PROPERTY(bool connected READ connected WRITE setConnected NOTIFY connectedChanged)
    Q_PROPERTY(bool deviceResponded READ deviceResponded WRITE setDeviceResponded NOTIFY deviceRespondedChanged)
    Q_PROPERTY(bool testerRunning READ testerRunning NOTIFY testerRunningChanged)
    Q_PROPERTY(QString logText READ logText NOTIFY logTextChanged)
    Q_PROPERTY(bool csvLogEnabled READ csvLogEnabled WRITE setCsvLogEnabled NOTIFY csvLogEnabledChanged)
    Q_PROPERTY(QString csvLogPath READ csvLogPath NOTIFY csvLogPathChanged)
    Q_PROPERTY(bool actionCsvLogEnabled READ actionCsvLogEnabled WRITE setActionCsvLogEnabled NOTIFY actionCsvLogEnabledChanged)
    Q_PROPERTY(QString actionCsvLogPath READ actionCsvLogPath NOTIFY actionCsvLogPathChanged)

public:
    explicit ControlPanelBackend(QObject* parent = nullptr);
    ~ControlPanelBackend() override;

    int jointCount() const { return jointCount_; }
    int positionMin() const { return positionMin_; }
    int positionMax() const { return positionMax_; }
    QStringList jointLabels() const { return jointLabels_; }
    QVariantList sliderValues() const { return sliderValues_; }
    QVariantList dataLabels() const { return dataLabels_; }
    bool connected() const { return connected_.load(); }
    bool deviceResponded() const { return deviceResponded_.load(); }
    bool testerRunning() const { return testerRunning_; }
    QString logText() const;
    bool csvLogEnabled() const { return csvLogEnabled_; }
    QString csvLogPath() const { return csvLogPath_; }
    bool actionCsvLogEnabled() const { return actionCsvLogEnabled_; }
    QString actionCsvLogPath() const { return actionCsvLogPath_; }

    void setConnected(bool connected);
    void setDeviceResponded(bool responded);
    void setCsvLogEnabled(bool enabled);
    void setCsvLogPath(const QString& path);
    void setActionCsvLogEnabled(bool enabled);
    void setActionCsvLogPath(const QString& path);
    void setTesterRunning(bool running);

    // Product setup: joint count, ranges and per-joint lists for the product.
    void initForProduct(kaldor::ProductType product);
    void initControlModes(kaldor::ProductType product);
    void setLeftHand(bool leftHand);
    bool leftHand() const { return leftHand_; }
    void setRealtimeSliderEnabled(bool enabled) { realtimeSliderEnabled_ = enabled; }
    bool realtimeSliderEnabled() const { return realtimeSliderEnabled_; }

    // Position feeds of the main window.
    void updateDataLabels(const std::vector<uint16_t>& positions);
    void syncSliders(const std::vector<uint16_t>& positions);
    void onHandGesturePositionsFetched(const std::vector<uint16_t>& positions);
    void setLogDeviceInfo(const QString& product, const QString& serialNumber, const QString& firmware);

    Q_INVOKABLE void applyControlMode(int modeIndex);
    Q_INVOKABLE void seqStopPlay();
    Q_INVOKABLE void appendLogLine(const QString& message);
    Q_INVOKABLE void setJointSlider(int index, int value);
    Q_INVOKABLE void executeAllSliders();
    Q_INVOKABLE void clearLog();
    Q_INVOKABLE void stopAllMotion();
    Q_INVOKABLE void gestureFist();
    Q_INVOKABLE void gestureOpen();

signals:
    void jointCountChanged();
    void controlRangesChanged();
    void sliderValuesChanged();
    void dataLabelsChanged();
    void actionNamesChanged();
    void connectedChanged();
    void deviceRespondedChanged();
    void testerRunningChanged();
    void logTextChanged();
    void csvLogEnabledChanged();
    void csvLogPathChanged();
    void actionCsvLogEnabledChanged();
    void actionCsvLogPathChanged();

    void setPositionModeFineTuningRequest(bool enabled);
    void setControlModeRequest(std::vector<uchar> modes);
    void sendPositionRequest(int index, int pos);
    void sendAllPositionRequest(std::vector<uint16_t> positions);
    void sendAllPositionRequestImmediate(std::vector<uint16_t> positions);
    void showWarning(QString title, QString message);
    void showInfo(QString title, QString message);
    void setHandGestureRequest(int gestureNum);
    void getHandGesturePositionsRequest(int gestureNum);
    void stopAllMotionRequest(int jointCount);
    void clearAllErrorsRequest(int jointCount);
    void sendAllVelocityRequest(std::vector<int16_t> velocities);
    void sendAllVelocityRequestImmediate(std::vector<int16_t> velocities);
    void sendSingleVelocityRequest(int index, int16_t velocity);
    void sendAllTorqueRequest(std::vector<uint16_t> positions, std::vector<uint16_t> torques);
    void sendAllTorqueRequestImmediate(std::vector<uint16_t> positions, std::vector<uint16_t> torques);
    void sendSingleTorqueRequest(int index, int16_t torque);
    void sendAllVoltageRequest(std::vector<int16_t> voltages);
    void sendAllVoltageRequestImmediate(std::vector<int16_t> voltages);
    void sendSingleVoltageRequest(int index, int16_t voltage);
    void sendAllMixPtRequest(std::vector<uint16_t> positions, std::vector<int> torque_values);
    void sendAllMixPtRequestImmediate(std::vector<uint16_t> positions, std::vector<int> torque_values);
    void sendAllMixPvtRequest(std::vector<uint16_t> positions, std::vector<int> torque_values,
                              std::vector<int> velocity_values);
    void sendAllMixPvtRequestImmediate(std::vector<uint16_t> positions, std::vector<int> torque_values,
                                       std::vector<int> velocity_values);
    void sendSingleMixPtRequest(int index, int16_t position, int16_t torque);
    void sendSingleMixPvtRequest(int index, int16_t position, int16_t velocity, int16_t torque);

    void positionCommand(qlonglong timestampMs, int singleJointIndex, std::vector<int> values);
    void torqueCommand(qlonglong timestampMs, int singleJointIndex, std::vector<int> values);
    void velocityCommand(qlonglong timestampMs, int singleJointIndex, std::vector<int> values);

private:
    void appendLog(const QString& message);
    void dispatchPositions(std::vector<uint16_t> positions, bool immediate);

    int jointCount_ = 10;
    kaldor::ProductType productType_ = kaldor::ProductType::KaldorM1;
    int positionMin_ = 0;
    int positionMax_ = 4095;
    QStringList jointLabels_;
    QVariantList sliderValues_;
    QVariantList dataLabels_;
    std::vector<uint16_t> lastPositions_;
    std::atomic<bool> connected_{false};
    std::atomic<bool> deviceResponded_{false};
    bool realtimeSliderEnabled_ = false;
    bool leftHand_ = false;
    bool testerRunning_ = false;
    bool csvLogEnabled_ = false;
    QString csvLogPath_;
    bool actionCsvLogEnabled_ = false;
    QString actionCsvLogPath_;
    UserLogBuffer* logBuffer_ = nullptr;
    QTimer logNotifyTimer_;
    bool logDirty_ = false;
};

} // namespace corvane::hmi
