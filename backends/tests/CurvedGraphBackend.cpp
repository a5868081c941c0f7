/*
 * Records bounded histories of four values for one joint and redraws them as charts. Samples come
 * in through appendSample, are dropped unless start() has set the running flag, and otherwise pass
 * from the stored lists to the bound series and then to the X axes. Binding and recording are
 * independent: a curve bound late shows its whole stored history at the next accepted sample.
 * Stopping keeps the points; only clear() empties both lists and charts.
 */
#include "backends/tests/CurvedGraphBackend.h"

#include <QLineSeries>
#include <QValueAxis>

namespace corvane::hmi {

CurvedGraphBackend::CurvedGraphBackend(QObject* parent)
    : QObject(parent)
{
}

CurvedGraphBackend::~CurvedGraphBackend() = default;

void CurvedGraphBackend::setJointIndex(int index)
{
    if (index == jointIndex_)
        return;
    jointIndex_ = index;
    emit jointIndexChanged();
}

void CurvedGraphBackend::start()
{
    running_ = true;
    emit startRequested();
}

void CurvedGraphBackend::stop()
{
    running_ = false;
    emit stopRequested();
}

void CurvedGraphBackend::clear()
{
    for (QList<QPointF>& list : points_)
        list.clear();
    for (const QPointer<QLineSeries>& series : series_) {
        if (series)
            series->clear();
    }
}

void CurvedGraphBackend::bind(Curve curve, QObject* series, QObject* axisX)
{
    // An object of another type, or null, casts to null: the curve is then still recorded but not
    // drawn. The QPointer members also turn null when the page destroys its charts.
    series_[size_t(curve)] = qobject_cast<QLineSeries*>(series);
    axes_[size_t(curve)] = qobject_cast<QValueAxis*>(axisX);
}

void CurvedGraphBackend::bindJointPosSeries(QObject* series, QObject* axisX) { bind(JointPos, series, axisX); }
void CurvedGraphBackend::bindMotorPosSeries(QObject* series, QObject* axisX) { bind(MotorPos, series, axisX); }
void CurvedGraphBackend::bindMotorSpeedSeries(QObject* series, QObject* axisX) { bind(MotorSpeed, series, axisX); }
void CurvedGraphBackend::bindMotorCurSeries(QObject* series, QObject* axisX) { bind(MotorCur, series, axisX); }

void CurvedGraphBackend::appendSample(quint16 jointPos, quint16 motorPos, quint16 motorSpeed, quint16 motorCurrent)
{
    if (!running_)
        return;
    const QTime now = clock_ ? clock_() : QTime::currentTime();
    const double t = now.msecsSinceStartOfDay() / 1000.0;
    // Keeps the axis from starting before midnight: at t = 100 s it spans 60 to 100, at t = 25 s
    // it spans 0 to 25.
    const double lower = t > kWindowSeconds ? t - kWindowSeconds : 0.0;
    const std::array<quint16, CurveCount> values{jointPos, motorPos, motorSpeed, motorCurrent};
    for (size_t i = 0; i < CurveCount; ++i) {
        QList<QPointF>& list = points_[i];
        list.append(QPointF(t, double(values[i])));
        while (list.size() > pointLimit_)
            list.removeFirst();
    }
    // One replacement per chart and sample, never point by point.
    for (size_t i = 0; i < CurveCount; ++i) {
        if (series_[i])
            series_[i]->replace(points_[i]);
    }
    for (size_t i = 0; i < CurveCount; ++i) {
        if (axes_[i])
            axes_[i]->setRange(lower, t);
    }
}

} // namespace corvane::hmi
