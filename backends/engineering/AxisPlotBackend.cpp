#include "backends/engineering/AxisPlotBackend.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLineSeries>
#include <QTime>
#include <QValueAxis>

#include <algorithm>

namespace corvane::hmi {

AxisPlotBackend::AxisPlotBackend(QObject* parent)
    : QObject(parent)
{
}

AxisPlotBackend::~AxisPlotBackend() { running_ = false; }

void AxisPlotBackend::setVisible(bool visible)
{
    if (visible == visible_)
        return;
    visible_ = visible;
    emit visibleChanged();
}

void AxisPlotBackend::start() { running_ = true; }

void AxisPlotBackend::stop() { running_ = false; }

void AxisPlotBackend::bind(Channel& channel, QObject* series, QObject* axisX)
{
    channel.series = qobject_cast<QLineSeries*>(series);
    channel.axisX = qobject_cast<QValueAxis*>(axisX);
}

void AxisPlotBackend::bindPosSeries(QObject* series, QObject* axisX) { bind(channels_[0], series, axisX); }

void AxisPlotBackend::bindVelSeries(QObject* series, QObject* axisX) { bind(channels_[1], series, axisX); }

void AxisPlotBackend::bindCurSeries(QObject* series, QObject* axisX) { bind(channels_[2], series, axisX); }

void AxisPlotBackend::trim(Channel& channel)
{
    // A negative size keeps nothing, like 0.
    const qsizetype keep = std::max(0, cacheSize_);
    if (channel.points.size() > keep)
        channel.points.remove(0, channel.points.size() - keep);
}

void AxisPlotBackend::redraw(Channel& channel)
{
    if (QLineSeries* series = channel.series.data())
        series->replace(channel.points);
}

void AxisPlotBackend::setCacheSize(int size)
{
    cacheSize_ = size;
    for (Channel& channel : channels_)
        trim(channel);
    for (Channel& channel : channels_)
        redraw(channel);
}

void AxisPlotBackend::appendSample(double position, double second, double current)
{
    if (!running_)
        return;
    const QTime now = QTime::currentTime();
    const double t = now.isValid() ? now.msecsSinceStartOfDay() / 1000.0 : 0.0;
    appendSampleAt(t, position, second, current);
}

void AxisPlotBackend::appendSampleAt(double t, double position, double second, double current)
{
    if (!running_)
        return;
    const double lower = t > kWindowSeconds ? t - kWindowSeconds : 0.0;
    channels_[0].points.append(QPointF(t, position));
    channels_[1].points.append(QPointF(t, second));
    channels_[2].points.append(QPointF(t, current));
    for (Channel& channel : channels_)
        trim(channel);
    for (Channel& channel : channels_)
        redraw(channel);
    for (Channel& channel : channels_)
        if (QValueAxis* axis = channel.axisX.data())
            axis->setRange(lower, t);
}

void AxisPlotBackend::onWindowClosing()
{
    visible_ = false;
    running_ = false;
    emit visibleChanged();
    emit aboutToClose();
}

void AxisPlotBackend::closeWindow(CloseContext context)
{
    visible_ = false;
    running_ = false;
    // From a destructor nothing else may run: the event loop could reach
    // objects that are half destroyed.
    if (context == CloseContext::Destructor)
        return;
    emit visibleChanged();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
}

} // namespace corvane::hmi
