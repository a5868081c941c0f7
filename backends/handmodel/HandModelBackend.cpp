#include "backends/handmodel/HandModelBackend.h"

#include <numbers>

namespace corvane::hmi {

HandModelBackend::HandModelBackend(QObject* parent)
    : QObject(parent)
{
    resetLists();
}

void HandModelBackend::resetLists()
{
    jointAngles_.clear();
    jointPositions_.clear();
    for (int i = 0; i < jointCount_; ++i) {
        jointAngles_.append(0.0);
        jointPositions_.append(0);
    }
}

void HandModelBackend::setConnected(bool connected)
{
    if (!connected) {
        resetLists();
        emit jointAnglesChanged();
        setDeviceResponded(false);
    }
    if (connected_ == connected)
        return;
    connected_ = connected;
    emit connectedChanged();
}

void HandModelBackend::setDeviceResponded(bool responded)
{
    if (deviceResponded_ == responded)
        return;
    deviceResponded_ = responded;
    emit deviceRespondedChanged();
}

void HandModelBackend::setRightHand(bool rightHand)
{
    if (rightHand_ == rightHand)
        return;
    rightHand_ = rightHand;
    emit rightHandChanged();
}

void HandModelBackend::setHandSide(bool rightHand)
{
    setRightHand(rightHand);
}

void HandModelBackend::configureForProduct(int jointCount, int positionMax, bool rightHand,
                                           kaldor::ProductType product)
{
    productType_ = product;
    positionMax_ = positionMax <= 0 ? 4096 : positionMax;
    const int count = jointCount <= 0 ? 10 : jointCount;
    setRightHand(rightHand);
    jointCount_ = count;
    resetLists();
    emit jointCountChanged();
    emit jointAnglesChanged();
}

void HandModelBackend::updateFromJointAngles(const std::vector<double>& jointAngles,
                                             const std::vector<int16_t>& positions)
{
    for (int i = 0; i < jointCount_; ++i) {
        if (i < static_cast<int>(jointAngles.size()))
            jointAngles_[i] = jointAngles[static_cast<size_t>(i)] * 180.0 / std::numbers::pi;
        if (i < static_cast<int>(positions.size()))
            jointPositions_[i] = int(positions[static_cast<size_t>(i)]);
    }
    emit jointAnglesChanged();
}

void HandModelBackend::updateFromPositions(const std::vector<int16_t>& positions)
{
    for (int i = 0; i < jointCount_ && i < static_cast<int>(positions.size()); ++i)
        jointPositions_[i] = int(positions[static_cast<size_t>(i)]);
    emit jointAnglesChanged();
}

} // namespace corvane::hmi
