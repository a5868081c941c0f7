#include "backends/engineering/MainPageBackend.h"

#include "backends/pressure/PressureDisplayBackend.h"

#include <QVariantMap>

namespace corvane::hmi {

MainPageBackend::MainPageBackend(QObject* parent)
    : QObject(parent)
{
}

void MainPageBackend::setJointCount(int count)
{
    if (count == jointCount_)
        return;
    jointCount_ = count;
    emit jointCountChanged();
}

void MainPageBackend::setPressureBackend(PressureDisplayBackend* backend)
{
    if (backend == pressureBackend_)
        return;
    pressureBackend_ = backend;
    emit pressureBackendChanged();
}

void MainPageBackend::updateJointFeedback(const std::vector<int16_t>& positions,
                                          const std::vector<int16_t>& temperatures,
                                          const std::vector<int16_t>& currents)
{
    positions_ = positions;
    temperatures_ = temperatures;
    currents_ = currents;
    rebuildRows();
}

void MainPageBackend::updateJointVelocities(const std::vector<int16_t>& velocities)
{
    velocities_ = velocities;
    rebuildRows();
}

void MainPageBackend::updateJointLoads(const std::vector<int16_t>& loads)
{
    loads_ = loads;
    rebuildRows();
}

void MainPageBackend::updateTactileData(const QList<int>& thumb, const QList<int>& indexFinger,
                                        const QList<int>& middleFinger, const QList<int>& ringFinger,
                                        const QList<int>& pinkyFinger, const QList<int>& palm,
                                        const QList<int>& back)
{
    tactileSample_ = {thumb, indexFinger, middleFinger, ringFinger, pinkyFinger, palm, back};
    const bool first = !hasTactileData_;
    hasTactileData_ = true;
    if (pressureBackend_)
        pressureBackend_->setRegionData(thumb, indexFinger, middleFinger, ringFinger, pinkyFinger, palm, back);
    if (first)
        emit tactileDataChanged();
}

void MainPageBackend::rebuildRows()
{
    const auto cell = [](const std::vector<int16_t>& values, std::size_t i) {
        return i < values.size() ? QVariant(int(values[i])) : QVariant();
    };
    QVariantList rows;
    rows.reserve(qsizetype(positions_.size()));
    for (std::size_t i = 0; i < positions_.size(); ++i) {
        QVariantMap row;
        row.insert(QStringLiteral("joint"), int(i + 1));
        row.insert(QStringLiteral("position"), cell(positions_, i));
        row.insert(QStringLiteral("temperature"), cell(temperatures_, i));
        row.insert(QStringLiteral("current"), cell(currents_, i));
        row.insert(QStringLiteral("velocity"), cell(velocities_, i));
        row.insert(QStringLiteral("load"), cell(loads_, i));
        rows.append(row);
    }
    if (rows == jointRows_)
        return;
    jointRows_ = std::move(rows);
    emit jointRowsChanged();
}

} // namespace corvane::hmi
