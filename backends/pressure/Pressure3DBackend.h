#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace corvane::hmi {

struct Tactile3DReading;

// The six 3D tactile sensors of a KaldorM2 (five fingertips and the palm) as
// maps that the 3D fingertip views bind to.
class Pressure3DBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList fingerData READ fingerData NOTIFY fingerDataChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)

public:
    explicit Pressure3DBackend(QObject* parent = nullptr);

    QVariantList fingerData() const { return fingerData_; }
    bool active() const { return active_; }
    void setActive(bool active);

    // Ignored unless the reading holds exactly five fingertip records.
    void updateFingerData(const Tactile3DReading& reading);

signals:
    void fingerDataChanged();
    void activeChanged();

private:
    QVariantList fingerData_;
    bool active_ = false;
};

} // namespace corvane::hmi
