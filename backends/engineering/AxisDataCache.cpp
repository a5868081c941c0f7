/*
 * Keeps the latest joint readings in parallel vectors, where joint number k sits at index k - 1,
 * and passes them on to tiles, plot and detail texts. init must run first, because it sizes the
 * vectors and an update copies no more than they hold. Position feedback drives the tiles and the
 * plot, while velocities and loads reach only the detail texts. Each update ends by formatting
 * those texts again for the selected joint.
 */
#include "backends/engineering/AxisDataCache.h"

#include "app/JointAngleRanges.h"
#include "backends/engineering/AxisPlotBackend.h"
#include "backends/engineering/AxisSimpleBackend.h"

#include <algorithm>

namespace corvane::hmi {

AxisDataCache::AxisDataCache(QObject* parent)
    : QObject(parent)
{
}

void AxisDataCache::init(int jointCount, const QList<AxisSimpleBackend*>& tiles)
{
    // A count of zero or less falls back to 10, the same as the member's initial value.
    jointCount_ = jointCount > 0 ? jointCount : 10;
    tiles_.clear();
    // The list stores guarded pointers and does not own the tiles: one destroyed later reads as
    // null and is skipped by the update loops.
    for (AxisSimpleBackend* tile : tiles)
        tiles_.append(tile);
    const std::size_t n = std::size_t(jointCount_);
    // On a repeated init, resize keeps the readings already held and fills only added joints with
    // 0. The first-feedback flag is not touched here either; resetFirstFeedback does that.
    positions_.resize(n, 0);
    temperatures_.resize(n, 0);
    currents_.resize(n, 0);
    velocities_.resize(n, 0);
    loads_.resize(n, 0);
}

void AxisDataCache::setPlotBackend(AxisPlotBackend* plot) { plotBackend_ = plot; }

void AxisDataCache::setJointRanges(const std::vector<uint16_t>& ranges)
{
    // Replaces the whole table. Joints beyond its end use the built-in ranges in refreshDetail, so
    // an empty vector brings those back for them all.
    jointRanges_.assign(ranges.begin(), ranges.end());
}

void AxisDataCache::updateJointFeedback(const std::vector<int16_t>& positions,
                                        const std::vector<int16_t>& temperatures,
                                        const std::vector<int16_t>& currents)
{
    // The shortest of the inputs and the cache sets how many joints are updated. With 10 joints
    // cached and 6 currents received, joints 1 to 6 change and 7 to 10 keep their old readings.
    const std::size_t n = std::min({positions.size(), temperatures.size(), currents.size(), positions_.size()});
    // A position the hand reports below 0 (a joint pushed past its end stop)
    // is held as 0 for every reader (tiles, curve, detail angle, a saved
    // action), never wrapped to the top of the unsigned range.
    std::transform(positions.begin(), positions.begin() + std::ptrdiff_t(n), positions_.begin(),
                   [](int16_t raw) { return std::max<int16_t>(raw, 0); });
    std::copy_n(temperatures.begin(), n, temperatures_.begin());
    std::copy_n(currents.begin(), n, currents_.begin());

    // Joint numbers start at 1, so a tile still at its default index 0 is passed over rather than
    // reaching index -1.
    const auto inRange = [n](int k) { return k >= 1 && std::size_t(k) <= n; };
    for (const QPointer<AxisSimpleBackend>& tile : tiles_) {
        if (!tile || !inRange(tile->axisIndex()))
            continue;
        const std::size_t i = std::size_t(tile->axisIndex() - 1);
        tile->updateFeedback(uint16_t(positions_[i]), uint16_t(temperatures_[i]));
    }
    // The n > 0 test keeps an empty feedback from using up the one-time seeding.
    // setCommandPosition stores without emitting a request, so seeding does not command the joint
    // to move.
    if (!firstFeedbackDone_ && n > 0) {
        for (const QPointer<AxisSimpleBackend>& tile : tiles_) {
            if (!tile || !inRange(tile->axisIndex()))
                continue;
            tile->setCommandPosition(uint16_t(positions_[std::size_t(tile->axisIndex() - 1)]));
        }
        firstFeedbackDone_ = true;
    }
    // The plot gets a sample only when this feedback covered the detail joint, so an old reading
    // is never drawn as a new point.
    if (inRange(detailJoint_) && plotBackend_) {
        const std::size_t d = std::size_t(detailJoint_ - 1);
        plotBackend_->appendSample(double(uint16_t(positions_[d])), double(temperatures_[d]), double(currents_[d]));
    }
    refreshDetail();
}

void AxisDataCache::updateVelocities(const std::vector<int16_t>& velocities)
{
    std::copy_n(velocities.begin(), std::min(velocities.size(), velocities_.size()), velocities_.begin());
    refreshDetail();
}

void AxisDataCache::updateLoads(const std::vector<int16_t>& loads)
{
    std::copy_n(loads.begin(), std::min(loads.size(), loads_.size()), loads_.begin());
    refreshDetail();
}

// Two numbers are kept: currentDetailJoint_ is the one QML sees, detailJoint_ selects the data for
// the texts and the plot. This method sets both, whereas setCurrentDetailJoint changes only the
// first.
void AxisDataCache::switchDetailJoint(int joint)
{
    setCurrentDetailJoint(joint);
    detailJoint_ = joint;
    refreshDetail();
}

void AxisDataCache::setCurrentDetailJoint(int joint)
{
    if (joint == currentDetailJoint_)
        return;
    currentDetailJoint_ = joint;
    emit currentDetailJointChanged();
}

void AxisDataCache::refreshDetail()
{
    const int j = detailJoint_;
    // A joint outside the cache leaves the previous texts standing and emits nothing.
    if (j < 1 || std::size_t(j) > positions_.size())
        return;
    const std::size_t d = std::size_t(j - 1);
    const double raw = double(uint16_t(positions_[d]));
    double range = 360.0;
    double angle = 0.0;
    if (d < jointRanges_.size()) {
        range = jointRanges_[d];
        // The reported range is in tenths of a degree, hence the 0.1: a range of 900 at half of
        // the position steps gives 0.5 * 900 * 0.1 = 45 degrees.
        angle = raw / kJointPositionSteps * range * 0.1;
    } else if (j <= int(kTenJointAngleRanges.size())) {
        const JointAngleRange& r = kTenJointAngleRanges[d];
        range = r.max - r.min;
        // The built-in ranges need not start at 0, so the minimum is added: from -10 to 80, half
        // travel gives 0.5 * 90 - 10 = 35.
        angle = raw / kJointPositionSteps * range + r.min;
    }
    detailPosRange_ = QString::number(range, 'f', 1);
    detailAngle_ = QString::number(angle, 'f', 2);
    detailMotorTemp_ = QString::number(temperatures_[d]);
    detailCurrent_ = QString::number(currents_[d]);
    detailVelocity_ = QString::number(velocities_[d]);
    detailLoad_ = QString::number(loads_[d]);
    // One signal serves all six text properties and is sent without comparing old and new texts.
    emit detailDataChanged();
}

} // namespace corvane::hmi
