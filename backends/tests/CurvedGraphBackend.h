#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QTime>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <functional>

#include <QLineSeries>
#include <QValueAxis>

namespace corvane::hmi {

// Model of the debug page's motor-curve tab: four curves of one joint (joint
// position, motor position, motor speed, motor current) against the local
// time of day, each in a bound chart series whose X axis shows the last 40
// seconds. The debug tools push one sample per update while recording; the
// recorder never reads the hand itself. At most 500 points per curve are
// kept.
class CurvedGraphBackend : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int jointIndex READ jointIndex WRITE setJointIndex NOTIFY jointIndexChanged)

public:
    static constexpr int kMaxPoints = 500;
    static constexpr double kWindowSeconds = 40.0;

    enum Curve { JointPos, MotorPos, MotorSpeed, MotorCur, CurveCount };

    explicit CurvedGraphBackend(QObject* parent = nullptr);
    ~CurvedGraphBackend() override;

    int jointIndex() const { return jointIndex_; }
    void setJointIndex(int index);

    Q_INVOKABLE void start();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void clear();
    Q_INVOKABLE void bindJointPosSeries(QObject* series, QObject* axisX);
    Q_INVOKABLE void bindMotorPosSeries(QObject* series, QObject* axisX);
    Q_INVOKABLE void bindMotorSpeedSeries(QObject* series, QObject* axisX);
    Q_INVOKABLE void bindMotorCurSeries(QObject* series, QObject* axisX);

    void appendSample(quint16 jointPos, quint16 motorPos, quint16 motorSpeed, quint16 motorCurrent);
    bool isRunning() const { return running_; }

    // The recorded points of one curve, oldest first.
    QList<QPointF> points(Curve curve) const { return points_[size_t(curve)]; }

    // Tests set the time of day the samples are stamped with; an empty
    // function restores the clock.
    void setClockForTest(std::function<QTime()> clock) { clock_ = std::move(clock); }

signals:
    void jointIndexChanged();
    void startRequested();
    void stopRequested();

private:
    void bind(Curve curve, QObject* series, QObject* axisX);

    bool running_ = false;
    int jointIndex_ = 1;
    const int pointLimit_ = kMaxPoints;
    std::array<QPointer<QLineSeries>, CurveCount> series_;
    std::array<QPointer<QValueAxis>, CurveCount> axes_;
    std::array<QList<QPointF>, CurveCount> points_;
    std::function<QTime()> clock_;
};

} // namespace corvane::hmi
