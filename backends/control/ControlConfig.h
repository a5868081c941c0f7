#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace corvane::hmi {

// The one definition of the control hub's modes; pages write ControlConfig.Position and so on.
class ControlConfig : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("ControlConfig only provides enum values")

public:
    enum HubControlMode {
        Position = 0,
        PositionFineTune = 1,
        Servo = 2,
        Torque = 3,
        Velocity = 4,
        Voltage = 5,
        PositionTorque = 6,
        PositionVelocityTorque = 7,
        Csp = 8,
        ProfilePosition = 9,
    };
    Q_ENUM(HubControlMode)
};

} // namespace corvane::hmi
