/*
 * Turns incoming vectors into signals that each carry one joint's value and a time stamp. Commands
 * and immediate feedback go through perJoint(), which settles the joint numbers, and keep the
 * caller's time stamp. Poll results are stamped here instead and leave twice: as one batch
 * covering every joint and, if accepted, as position feedback. No sample is stored; the only state
 * is the joint count and that switch.
 */
#include "backends/joints/JointCurveBackend.h"

#include <QDateTime>
#include <QVariantMap>

namespace corvane::hmi {

JointCurveBackend::JointCurveBackend(QObject* parent)
    : QObject(parent)
{
}

void JointCurveBackend::init(int jointCount)
{
    // A count of 0 or less becomes 1, so the loops over jointCount_ have at least one joint.
    const int count = jointCount <= 0 ? 1 : jointCount;
    if (count == jointCount_)
        return;
    jointCount_ = count;
    emit jointCountChanged();
}

// An index above 0 is a 1-based joint number: only the first value is used, and the index is
// passed on without a check against jointCount_. With 0 or less, values[0] belongs to joint 1, and
// the shorter of vector and joint count ends the run: 10 joints and {5, 7} give (1, 5) and (2, 7),
// with nothing emitted for joints 3 to 10.
template <typename T, typename Emit>
void JointCurveBackend::perJoint(int singleJointIndex, const std::vector<T>& values, Emit emitOne) const
{
    if (singleJointIndex > 0) {
        if (!values.empty())
            emitOne(singleJointIndex, static_cast<int>(values.front()));
        return;
    }
    for (int i = 0; i < jointCount_ && i < static_cast<int>(values.size()); ++i)
        emitOne(i + 1, static_cast<int>(values[static_cast<size_t>(i)]));
}

void JointCurveBackend::onPositionCommand(qlonglong timestampMs, int singleJointIndex, std::vector<int> positions)
{
    perJoint(singleJointIndex, positions, [&](int joint, int v) { emit positionCommandAppended(joint, timestampMs, v); });
}

void JointCurveBackend::onTorqueCommand(qlonglong timestampMs, int singleJointIndex, std::vector<int> torques)
{
    perJoint(singleJointIndex, torques, [&](int joint, int v) { emit torqueCommandAppended(joint, timestampMs, v); });
}

void JointCurveBackend::onVelocityCommand(qlonglong timestampMs, int singleJointIndex, std::vector<int> velocities)
{
    perJoint(singleJointIndex, velocities, [&](int joint, int v) { emit velocityCommandAppended(joint, timestampMs, v); });
}

void JointCurveBackend::onPositionFeedbackImmediate(qlonglong timestampMs, int singleJointIndex, std::vector<int16_t> positions)
{
    perJoint(singleJointIndex, positions, [&](int joint, int v) { emit positionFeedbackAppended(joint, timestampMs, v, 1); });
}

void JointCurveBackend::onTorqueFeedbackImmediate(qlonglong timestampMs, int singleJointIndex, std::vector<int16_t> torques)
{
    perJoint(singleJointIndex, torques, [&](int joint, int v) { emit torqueFeedbackAppended(joint, timestampMs, v, 1); });
}

void JointCurveBackend::onVelocityFeedbackImmediate(qlonglong timestampMs, int singleJointIndex, std::vector<int16_t> velocities)
{
    perJoint(singleJointIndex, velocities, [&](int joint, int v) { emit velocityFeedbackAppended(joint, timestampMs, v, 1); });
}

void JointCurveBackend::appendAllJointSamples(const std::vector<int16_t>& positions,
                                              const std::vector<int16_t>& temperatures,
                                              const std::vector<int16_t>& currents,
                                              const std::vector<uint16_t>& errorCodes)
{
    // Read once, so the batch and the position feedback of one poll share the same time.
    const qlonglong now = QDateTime::currentMSecsSinceEpoch();
    // Fills a short vector with 0, so the batch keeps one entry per joint.
    auto at = [](const auto& values, int i) {
        return i < static_cast<int>(values.size()) ? static_cast<int>(values[static_cast<size_t>(i)]) : 0;
    };
    QVariantList samples;
    samples.reserve(jointCount_);
    for (int i = 0; i < jointCount_; ++i) {
        QVariantMap sample;
        sample.insert(QStringLiteral("jointIndex"), i + 1);
        sample.insert(QStringLiteral("position"), at(positions, i));
        sample.insert(QStringLiteral("current"), at(currents, i));
        sample.insert(QStringLiteral("temperature"), at(temperatures, i));
        sample.insert(QStringLiteral("error"), at(errorCodes, i));
        samples.append(sample);
    }
    emit allJointSampleAppended(samples, now);
    if (!acceptPollPosition_)
        return;
    // Stops at the end of positions: a joint without a reading gets no feedback sample, though the
    // batch shows it as 0.
    for (int i = 0; i < jointCount_ && i < static_cast<int>(positions.size()); ++i)
        emit positionFeedbackAppended(i + 1, now, positions[static_cast<size_t>(i)], 0);
}

void JointCurveBackend::updateTactileSums(QMap<int, int> regionSums, qlonglong timestampMs)
{
    // The map's keys go out unchanged as region indexes, in ascending order.
    for (auto it = regionSums.cbegin(); it != regionSums.cend(); ++it)
        emit tactileSumAppended(it.key(), timestampMs, it.value());
}

} // namespace corvane::hmi
