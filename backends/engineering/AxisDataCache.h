#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <vector>

namespace corvane::hmi {

class AxisPlotBackend;
class AxisSimpleBackend;

// The main page's joint data cache: the newest value of every joint quantity
// the engineering poll delivers. It hands each feedback to the joint tiles,
// seeds their commanded positions from the first feedback after a connection,
// feeds the detail joint's samples to the joint curve window and formats the
// detail joint's six texts for the detail tab.
class AxisDataCache : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int currentDetailJoint READ currentDetailJoint WRITE setCurrentDetailJoint NOTIFY
                   currentDetailJointChanged)
    Q_PROPERTY(QString detailPosRange READ detailPosRange NOTIFY detailDataChanged)
    Q_PROPERTY(QString detailAngle READ detailAngle NOTIFY detailDataChanged)
    Q_PROPERTY(QString detailMotorTemp READ detailMotorTemp NOTIFY detailDataChanged)
    Q_PROPERTY(QString detailCurrent READ detailCurrent NOTIFY detailDataChanged)
    Q_PROPERTY(QString detailVelocity READ detailVelocity NOTIFY detailDataChanged)
    Q_PROPERTY(QString detailLoad READ detailLoad NOTIFY detailDataChanged)

public:
    explicit AxisDataCache(QObject* parent = nullptr);

    void init(int jointCount, const QList<AxisSimpleBackend*>& tiles);
    void setPlotBackend(AxisPlotBackend* plot);
    // Per-joint angular ranges in tenths of a degree, as the hand reports them.
    void setJointRanges(const std::vector<uint16_t>& ranges);
    // The next feedback with values seeds the tiles' commanded positions again.
    void resetFirstFeedback() { firstFeedbackDone_ = false; }

    void updateJointFeedback(const std::vector<int16_t>& positions, const std::vector<int16_t>& temperatures,
                             const std::vector<int16_t>& currents);
    void updateVelocities(const std::vector<int16_t>& velocities);
    void updateLoads(const std::vector<int16_t>& loads);

    Q_INVOKABLE void switchDetailJoint(int joint);

    int jointCount() const { return jointCount_; }
    int currentDetailJoint() const { return currentDetailJoint_; }
    void setCurrentDetailJoint(int joint);
    bool firstFeedbackDone() const { return firstFeedbackDone_; }
    // The joint positions most recently fed back, one per joint, each at
    // least 0.
    const std::vector<int16_t>& positions() const { return positions_; }

    QString detailPosRange() const { return detailPosRange_; }
    QString detailAngle() const { return detailAngle_; }
    QString detailMotorTemp() const { return detailMotorTemp_; }
    QString detailCurrent() const { return detailCurrent_; }
    QString detailVelocity() const { return detailVelocity_; }
    QString detailLoad() const { return detailLoad_; }

signals:
    void currentDetailJointChanged();
    void detailDataChanged();

private:
    void refreshDetail();

    int jointCount_ = 10;
    int detailJoint_ = 1;
    int currentDetailJoint_ = 1;
    bool firstFeedbackDone_ = false;
    std::vector<int16_t> positions_;
    std::vector<int16_t> temperatures_;
    std::vector<int16_t> currents_;
    std::vector<int16_t> velocities_;
    std::vector<int16_t> loads_;
    std::vector<double> jointRanges_;
    QList<QPointer<AxisSimpleBackend>> tiles_;
    QPointer<AxisPlotBackend> plotBackend_;
    QString detailPosRange_;
    QString detailAngle_;
    QString detailMotorTemp_;
    QString detailCurrent_;
    QString detailVelocity_;
    QString detailLoad_;
};

} // namespace corvane::hmi
