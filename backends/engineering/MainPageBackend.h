#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "backends/pressure/PressureDisplayBackend.h"

#include <cstdint>
#include <vector>

namespace corvane::hmi {


// Model of the engineering main page. The poll manager hands it every poll
// result; it keeps the latest values per joint for the page and passes the
// tactile data on to the attached pressure display.
class MainPageBackend : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int jointCount READ jointCount WRITE setJointCount NOTIFY jointCountChanged)
    Q_PROPERTY(PressureDisplayBackend* pressureBackend READ pressureBackend WRITE setPressureBackend NOTIFY
                   pressureBackendChanged)
    // One map per joint: "joint" (from 1), "position", "temperature",
    // "current", "velocity", "load"; velocity and load are null until read.
    Q_PROPERTY(QVariantList jointRows READ jointRows NOTIFY jointRowsChanged)
    Q_PROPERTY(bool hasTactileData READ hasTactileData NOTIFY tactileDataChanged)

public:
    explicit MainPageBackend(QObject* parent = nullptr);

    int jointCount() const { return jointCount_; }
    void setJointCount(int count);
    PressureDisplayBackend* pressureBackend() const { return pressureBackend_; }
    void setPressureBackend(PressureDisplayBackend* backend);
    QVariantList jointRows() const { return jointRows_; }
    bool hasTactileData() const { return hasTactileData_; }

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

signals:
    void jointCountChanged();
    void pressureBackendChanged();
    void jointRowsChanged();
    void tactileDataChanged();

private:
    void rebuildRows();

    int jointCount_ = 10;
    QPointer<PressureDisplayBackend> pressureBackend_;
    std::vector<int16_t> positions_;
    std::vector<int16_t> temperatures_;
    std::vector<int16_t> currents_;
    std::vector<int16_t> velocities_;
    std::vector<int16_t> loads_;
    QVariantList jointRows_;
    QList<QList<int>> tactileSample_;
    bool hasTactileData_ = false;
};

} // namespace corvane::hmi
