#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <vector>

namespace corvane::hmi {

// The live per-joint table of the user main page: position, temperature,
// current and error code of every joint, refreshed by the main window after
// each poll.
class JointMatrixBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int jointCount READ jointCount NOTIFY jointCountChanged)
    Q_PROPERTY(bool connected READ connected WRITE setConnected NOTIFY connectedChanged)
    Q_PROPERTY(QVariantList allPositions READ allPositions NOTIFY allJointDataChanged)
    Q_PROPERTY(QVariantList allTemperatures READ allTemperatures NOTIFY allJointDataChanged)
    Q_PROPERTY(QVariantList allCurrents READ allCurrents NOTIFY allJointDataChanged)
    Q_PROPERTY(QVariantList allErrorCodes READ allErrorCodes NOTIFY allJointDataChanged)

public:
    explicit JointMatrixBackend(QObject* parent = nullptr);

    int jointCount() const { return jointCount_; }
    bool connected() const { return connected_; }
    void setConnected(bool connected);

    QVariantList allPositions() const { return positions_; }
    QVariantList allTemperatures() const { return temperatures_; }
    QVariantList allCurrents() const { return currents_; }
    QVariantList allErrorCodes() const { return errorCodes_; }

    Q_INVOKABLE void init(int jointCount);

    // One entry per joint up to jointCount; a joint missing from an input is 0.
    void updateJointData(const std::vector<int16_t>& positions,
                         const std::vector<int16_t>& temperatures,
                         const std::vector<int16_t>& currents,
                         const std::vector<uint16_t>& errorCodes);

signals:
    void jointCountChanged();
    void connectedChanged();
    void allJointDataChanged();

private:
    int jointCount_ = 10;
    bool connected_ = false;
    QVariantList positions_;
    QVariantList temperatures_;
    QVariantList currents_;
    QVariantList errorCodes_;
};

} // namespace corvane::hmi
