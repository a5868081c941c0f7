/*
 * Receives whole vectors through its slots and appendAllJointSamples(), and hands them on as
 * signals for single joints or, for a poll, also as one list. Joint numbers in the signals start
 * at 1, while vector positions start at 0. Call init() with the hand's joint count before feeding
 * data, since the count limits how many values of a vector are passed on.
 */
#pragma once

#include <QMap>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <vector>

namespace corvane::hmi {

// Splits the main window's commands, command feedback and poll results into
// per-joint, time-stamped samples for the joint curve column.
class JointCurveBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int jointCount READ jointCount NOTIFY jointCountChanged)

public:
    explicit JointCurveBackend(QObject* parent = nullptr);

    int jointCount() const { return jointCount_; }
    Q_INVOKABLE void init(int jointCount);

    void appendAllJointSamples(const std::vector<int16_t>& positions,
                               const std::vector<int16_t>& temperatures,
                               const std::vector<int16_t>& currents,
                               const std::vector<uint16_t>& errorCodes);

    // Whether each poll's positions also count as position feedback (source 0).
    void setAcceptPollPosition(bool accept) { acceptPollPosition_ = accept; }
    bool acceptPollPosition() const { return acceptPollPosition_; }

public slots:
    // In this and the other command and feedback slots, singleJointIndex above 0 names the one
    // joint that the first value is for; 0 or less means the vector holds values from joint 1 on.
    void onPositionCommand(qlonglong timestampMs, int singleJointIndex, std::vector<int> positions);
    void onPositionFeedbackImmediate(qlonglong timestampMs, int singleJointIndex, std::vector<int16_t> positions);
    void onTorqueCommand(qlonglong timestampMs, int singleJointIndex, std::vector<int> torques);
    void onVelocityCommand(qlonglong timestampMs, int singleJointIndex, std::vector<int> velocities);
    void onTorqueFeedbackImmediate(qlonglong timestampMs, int singleJointIndex, std::vector<int16_t> torques);
    void onVelocityFeedbackImmediate(qlonglong timestampMs, int singleJointIndex, std::vector<int16_t> velocities);
    void updateTactileSums(QMap<int, int> regionSums, qlonglong timestampMs);

signals:
    void jointCountChanged();
    // Each sample is a map with the keys jointIndex, position, current, temperature and error.
    void allJointSampleAppended(QVariantList samples, qlonglong timestampMs);
    void positionCommandAppended(int jointIndex, qlonglong timestampMs, int value);
    // The source is 1 for immediate feedback and 0 for a poll, so a receiver can tell the two
    // apart.
    void positionFeedbackAppended(int jointIndex, qlonglong timestampMs, int value, int source);
    void torqueCommandAppended(int jointIndex, qlonglong timestampMs, int value);
    void torqueFeedbackAppended(int jointIndex, qlonglong timestampMs, int value, int source);
    void velocityCommandAppended(int jointIndex, qlonglong timestampMs, int value);
    void velocityFeedbackAppended(int jointIndex, qlonglong timestampMs, int value, int source);
    void tactileSumAppended(int regionIndex, qlonglong timestampMs, int sum);

private:
    // Defined in the .cpp file, so it can be instantiated only there.
    template <typename T, typename Emit>
    void perJoint(int singleJointIndex, const std::vector<T>& values, Emit emitOne) const;

    // In force until init() sets another count.
    int jointCount_ = 10;
    bool acceptPollPosition_ = true;
};

} // namespace corvane::hmi
