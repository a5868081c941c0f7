#include "backends/engineering/AxisDataCache.h"

#include "backends/engineering/AxisPlotBackend.h"
#include "backends/engineering/AxisSimpleBackend.h"

#include <algorithm>

namespace corvane::hmi {

AxisDataCache::AxisDataCache(QObject* parent)
    : QObject(parent)
{
}

void AxisDataCache::setTiles(const QList<AxisSimpleBackend*>& tiles, AxisPlotBackend* plot)
{
    tiles_.clear();
    for (AxisSimpleBackend* tile : tiles)
        tiles_.append(tile);
    plot_ = plot;
}

void AxisDataCache::reset() { seeded_ = false; }

void AxisDataCache::switchDetailJoint(int joint)
{
    if (joint == detailJoint_)
        return;
    detailJoint_ = joint;
    emit currentDetailJointChanged();
}

void AxisDataCache::updateJointFeedback(const std::vector<int16_t>& positions,
                                        const std::vector<int16_t>& temperatures,
                                        const std::vector<int16_t>& currents)
{
    const int n = int(std::min({positions.size(), temperatures.size(), currents.size()}));
    const bool seed = !seeded_ && n >= 1;
    for (const QPointer<AxisSimpleBackend>& tile : tiles_) {
        if (!tile)
            continue;
        const int k = tile->axisIndex();
        if (k < 1 || k > n)
            continue;
        const std::size_t i = std::size_t(k - 1);
        tile->updateFeedback(uint16_t(positions[i]), uint16_t(temperatures[i]));
        if (seed)
            tile->setCommandPosition(uint16_t(positions[i]));
    }
    if (seed)
        seeded_ = true;
    const int d = detailJoint_;
    if (d >= 1 && n >= d && plot_) {
        const std::size_t i = std::size_t(d - 1);
        plot_->appendSample(double(uint16_t(positions[i])), double(temperatures[i]), double(currents[i]));
    }
}

} // namespace corvane::hmi
