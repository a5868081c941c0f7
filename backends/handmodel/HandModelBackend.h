#pragma once

#include "kaldor/KaldorTypes.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <vector>

namespace corvane::hmi {

struct JointMapEntry;
struct MimicMapEntry;

// Turns each poll's joint data into the joint angles, in degrees, that the 3D
// hand models draw: from the library's joint angles when the poll has them,
// else from the raw joint positions. Everything runs on the UI thread.
class HandModelBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int jointCount READ jointCount NOTIFY jointCountChanged)
    Q_PROPERTY(QVariantList jointAngles READ jointAngles NOTIFY jointAnglesChanged)
    Q_PROPERTY(QVariantList mimicAngles READ mimicAngles NOTIFY jointAnglesChanged)
    Q_PROPERTY(QVariantList jointPositions READ jointPositions NOTIFY jointAnglesChanged)
    Q_PROPERTY(bool connected READ connected WRITE setConnected NOTIFY connectedChanged)
    Q_PROPERTY(bool deviceResponded READ deviceResponded WRITE setDeviceResponded NOTIFY deviceRespondedChanged)
    Q_PROPERTY(bool rightHand READ rightHand WRITE setRightHand NOTIFY rightHandChanged)

public:
    explicit HandModelBackend(QObject* parent = nullptr);

    int jointCount() const { return jointCount_; }
    int mimicCount() const { return mimicCount_; }
    int positionMax() const { return positionMax_; }
    kaldor::ProductType productType() const { return productType_; }
    QVariantList jointAngles() const { return jointAngles_; }
    QVariantList mimicAngles() const { return mimicAngles_; }
    QVariantList jointPositions() const { return jointPositions_; }
    bool connected() const { return connected_; }
    bool deviceResponded() const { return deviceResponded_; }
    bool rightHand() const { return rightHand_; }
    bool zeroOffsetValid() const { return zeroOffsetValid_; }
    // True between a default-pose request and its zero capture.
    bool defaultPosePending() const { return poseStep_ != 0; }

    void configureForProduct(int jointCount, int positionMax, bool rightHand, kaldor::ProductType productType);
    void setHandSide(bool rightHand);
    void setConnected(bool value);
    void setDeviceResponded(bool value);
    void setRightHand(bool value);

    void updateFromJointAngles(const std::vector<double>& jointAngles, const std::vector<int16_t>& positions);
    void updateFromPositions(const std::vector<int16_t>& positions);

    Q_INVOKABLE void captureZeroOffset();
    Q_INVOKABLE void clearZeroOffset();
    Q_INVOKABLE void syncToDefaultPose();
    Q_INVOKABLE void setDebugLogEnabled(bool enabled);
    Q_INVOKABLE double angleAt(int jointIndex) const;
    Q_INVOKABLE int positionAt(int jointIndex) const;
    Q_INVOKABLE double mimicAngleAt(int mimicIndex) const;

    // Delay between the default-pose steps; tests shorten it.
    void setDefaultPoseStepMs(int ms) { poseStepMs_ = ms; }

signals:
    void jointCountChanged();
    void jointAnglesChanged();
    void connectedChanged();
    void deviceRespondedChanged();
    void rightHandChanged();
    void requestSetAllPositions(std::vector<uint16_t> positions);

private:
    void rebuildAngleLists();
    void useSideTables();
    double applyZeroOffset(double raw, int index, bool noRescale) const;
    bool storeJoint(int i, double v, const std::vector<int16_t>& positions);
    bool storeMimic(int j, double w);
    bool applyRingRule();
    void cancelDefaultPose();
    void defaultPoseStep(quint64 sequence, std::vector<uint16_t> pose);

    void updateTenJoint(const std::vector<double>& angles, const std::vector<int16_t>& positions);
    void updateK12(const std::vector<double>& angles, const std::vector<int16_t>& positions);
    void updateK20(const std::vector<double>& angles, const std::vector<int16_t>& positions);

    kaldor::ProductType productType_ = kaldor::ProductType(0);
    int jointCount_ = 10;
    int mimicCount_ = 6;
    int positionMax_ = 4096;
    bool connected_ = false;
    bool deviceResponded_ = false;
    bool rightHand_ = true;
    const JointMapEntry* jointTable_ = nullptr;
    const MimicMapEntry* mimicTable_ = nullptr;
    QVariantList jointAngles_;
    QVariantList mimicAngles_;
    QVariantList jointPositions_;
    std::vector<double> zeroOffset_;
    bool zeroOffsetValid_ = false;
    bool debugLogEnabled_ = true;
    std::vector<double> lastSdkAngles_;
    std::vector<int16_t> lastPositions_;

    // A new press, a disconnect, a product or side change moves the sequence
    // on, so the timers of an older default-pose request find themselves stale.
    quint64 poseSequence_ = 0;
    int poseStep_ = 0;
    int poseStepMs_ = 1000;
};

} // namespace corvane::hmi
