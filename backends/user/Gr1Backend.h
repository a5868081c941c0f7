#pragma once

#include "kaldor/KaldorTypes.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace corvane::kaldor {
class GrapnelG1;
}

namespace corvane::hmi {

// One slider description of the gripper page: label, range, default, step, decimals.
QVariantMap makeSliderMeta(const QString& label, double min, double max, double defaultVal, double step,
                           int decimals);

// The CAN-FD limits that apply while the gripper gives none: position and both
// forces over the full byte, acceleration and deceleration fixed at 0.
corvane::kaldor::Gr1CanfdLimits gr1FallbackCanfdLimits();
// The five slider descriptions of each link kind, in slider order.
QVariantList gr1CanfdSliderTable(const corvane::kaldor::Gr1CanfdLimits& limits);
QVariantList gr1UsbSliderTable(const corvane::kaldor::Gr1UsbRanges& ranges);

// Drives the single-axis gripper from its page: five command sliders whose
// ranges come from the gripper, one command per slider change, and the
// gripper's answer (CAN-FD links) or its motor calibration (USB link).
class Gr1Backend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString deviceInfo READ deviceInfo NOTIFY deviceInfoChanged)
    Q_PROPERTY(bool connected READ connected WRITE setConnected NOTIFY connectedChanged)
    Q_PROPERTY(bool calibrating READ calibrating NOTIFY calibratingChanged)
    Q_PROPERTY(bool isUsbMode READ isUsbMode NOTIFY modeChanged)
    Q_PROPERTY(bool supportsCalibration READ supportsCalibration NOTIFY modeChanged)
    Q_PROPERTY(QVariantList sliderMeta READ sliderMeta NOTIFY modeChanged)
    Q_PROPERTY(QVariantList sliderValues READ sliderValues NOTIFY sliderValuesChanged)
    Q_PROPERTY(QVariantList canfdFeedback READ canfdFeedback NOTIFY canfdFeedbackChanged)
    Q_PROPERTY(QString canfdFaultCode READ canfdFaultCode NOTIFY canfdFeedbackChanged)
    Q_PROPERTY(QString canfdState READ canfdState NOTIFY canfdFeedbackChanged)

public:
    explicit Gr1Backend(QObject* parent = nullptr);

    QString deviceInfo() const { return deviceInfo_; }
    bool connected() const { return connected_; }
    bool calibrating() const { return calibrating_; }
    bool isUsbMode() const { return isUsbMode_; }
    bool supportsCalibration() const { return isUsbMode_; }
    QVariantList sliderMeta() const { return sliderMeta_; }
    QVariantList sliderValues() const { return sliderValues_; }
    QVariantList canfdFeedback() const { return canfdFeedback_; }
    QString canfdFaultCode() const { return canfdFaultCode_; }
    QString canfdState() const { return canfdState_; }

    void setConnected(bool connected);
    // Reads the link kind and the gripper's ranges again; every value returns to its default.
    void refreshMode();

    Q_INVOKABLE void setSliderValue(int index, double value);
    Q_INVOKABLE void refreshDeviceInfo();
    Q_INVOKABLE void startCalibration();

signals:
    void deviceInfoChanged();
    void connectedChanged();
    void calibratingChanged();
    void modeChanged();
    void sliderValuesChanged();
    void canfdFeedbackChanged();
    void errorOccurred(QString message);

private:
    static kaldor::GrapnelG1* gripper();
    void applyMode();
    void buildCanfdTable();
    void buildUsbTable();
    void resetValuesToDefaults();
    void sendFrame();

    QString deviceInfo_;
    bool connected_ = false;
    bool calibrating_ = false;
    bool isUsbMode_ = false;
    QVariantList sliderMeta_;
    QVariantList sliderValues_;
    QVariantList canfdFeedback_;
    QString canfdFaultCode_;
    QString canfdState_;
};

} // namespace corvane::hmi
