#pragma once

#include "kaldor/KaldorTypes.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <vector>

namespace corvane::hmi {

// Joint data of each poll for the 3D hand preview.
class HandModelBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool connected READ connected WRITE setConnected NOTIFY connectedChanged)
    Q_PROPERTY(bool deviceResponded READ deviceResponded WRITE setDeviceResponded NOTIFY deviceRespondedChanged)
    Q_PROPERTY(bool rightHand READ rightHand WRITE setRightHand NOTIFY rightHandChanged)
    Q_PROPERTY(int jointCount READ jointCount NOTIFY jointCountChanged)
    Q_PROPERTY(int positionMax READ positionMax NOTIFY jointCountChanged)
    Q_PROPERTY(QVariantList jointAngles READ jointAngles NOTIFY jointAnglesChanged)
    Q_PROPERTY(QVariantList jointPositions READ jointPositions NOTIFY jointAnglesChanged)

public:
    explicit HandModelBackend(QObject* parent = nullptr);

    bool connected() const { return connected_; }
    bool deviceResponded() const { return deviceResponded_; }
    bool rightHand() const { return rightHand_; }
    int jointCount() const { return jointCount_; }
    int positionMax() const { return positionMax_; }
    kaldor::ProductType productType() const { return productType_; }
    QVariantList jointAngles() const { return jointAngles_; }
    QVariantList jointPositions() const { return jointPositions_; }

    // False also clears the angle buffers and the responded flag.
    void setConnected(bool connected);
    void setDeviceResponded(bool responded);
    void setRightHand(bool rightHand);
    void setHandSide(bool rightHand);
    // A position maximum of 0 or below means 4096, a joint count of 0 or below 10.
    void configureForProduct(int jointCount, int positionMax, bool rightHand, kaldor::ProductType product);

    void updateFromJointAngles(const std::vector<double>& jointAngles, const std::vector<int16_t>& positions);
    void updateFromPositions(const std::vector<int16_t>& positions);

signals:
    void connectedChanged();
    void deviceRespondedChanged();
    void rightHandChanged();
    void jointCountChanged();
    void jointAnglesChanged();
    // A pose to send to the hand.
    void requestSetAllPositions(std::vector<uint16_t> positions);

private:
    void resetLists();

    bool connected_ = false;
    bool deviceResponded_ = false;
    bool rightHand_ = true;
    int jointCount_ = 10;
    int positionMax_ = 4096;
    kaldor::ProductType productType_ = kaldor::ProductType::KaldorM1;
    QVariantList jointAngles_;
    QVariantList jointPositions_;
};

} // namespace corvane::hmi
