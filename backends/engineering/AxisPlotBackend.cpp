#include "backends/engineering/AxisPlotBackend.h"

#include <QChart>
#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QLineSeries>
#include <QTime>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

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
    // A new series starts empty: it is filled with the next sample.
    channel.drawnValid = false;
    channel.drawn.clear();
    channel.drawnSample.clear();
    QObject::disconnect(channel.plotAreaWatch);
    channel.chart = nullptr;
}

void AxisPlotBackend::bindPosSeries(QObject* series, QObject* axisX) { bind(channels_[0], series, axisX); }

void AxisPlotBackend::bindVelSeries(QObject* series, QObject* axisX) { bind(channels_[1], series, axisX); }

void AxisPlotBackend::bindCurSeries(QObject* series, QObject* axisX) { bind(channels_[2], series, axisX); }

void AxisPlotBackend::trim(Channel& channel)
{
    // A negative size keeps nothing, like 0.
    const qsizetype keep = std::max(0, cacheSize_);
    if (channel.points.size() > keep) {
        const qsizetype drop = channel.points.size() - keep;
        channel.points.remove(0, drop);
        channel.trimmed += drop;
    }
}

int AxisPlotBackend::plotColumns(Channel& channel)
{
    QChart* chart = channel.series ? channel.series->chart() : nullptr;
    if (chart != channel.chart.data()) {
        QObject::disconnect(channel.plotAreaWatch);
        channel.chart = chart;
        if (chart) {
            // A plot grown or shrunk has other pixel columns: thin again.
            channel.plotAreaWatch = connect(chart, &QChart::plotAreaChanged, this, [this, &channel] {
                if (channel.drawnValid && channel.series && plotColumns(channel) != channel.columns)
                    drawForAxis(channel);
            });
        }
    }
    if (!chart)
        return 0;
    const auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    const double columns = std::ceil(chart->plotArea().width() * (gui ? gui->devicePixelRatio() : 1.0));
    return columns >= 1.0 && columns < 1e6 ? int(columns) : 0;
}

bool AxisPlotBackend::appendDrawn(Channel& channel, double lower, double upper, int columns)
{
    const qint64 newest = channel.trimmed + channel.points.size() - 1;
    if (!channel.drawnValid || !channel.sparse || channel.leadOut || channel.drawn.isEmpty()
        || channel.points.isEmpty() || columns != channel.columns || lower < channel.lower
        || upper < channel.upper || channel.drawnSample.last() != newest - 1)
        return false;
    // Only a window that slides keeps its column width (it widens in the
    // first 30 s of the day).
    const double span = upper - lower;
    if (!(std::fabs(span - (channel.upper - channel.lower)) <= 1e-9 * span))
        return false;
    // The drawn stretch must rise in time and still be kept in full.
    if (channel.lastDescent >= channel.drawnSample.first() || channel.drawnSample.first() < channel.trimmed)
        return false;
    // The columns move with the window: thinning leaves the window whole only
    // while no column can hold three points.
    const QPointF p = channel.points.last();
    const double halfColumn = columns > 0 ? 0.5 * span / columns : 0.0;
    if (!(p.x() - channel.drawn.last().x() > halfColumn))
        return false;

    channel.drawn.append(p);
    channel.drawnSample.append(newest);
    // What scrolled out of the window goes, all but the last point before
    // it, whose line leads into the window.
    qsizetype drop = 0;
    while (drop + 1 < channel.drawn.size() && channel.drawn.at(drop + 1).x() < lower)
        ++drop;
    if (drop > 0) {
        channel.drawn.remove(0, drop);
        channel.drawnSample.remove(0, drop);
    }
    channel.lower = lower;
    channel.upper = upper;
    return true;
}

void AxisPlotBackend::rebuildDrawn(Channel& channel, double lower, double upper, int columns)
{
    channel.drawn.clear();
    channel.drawnSample.clear();
    channel.drawnValid = true;
    channel.leadOut = false;
    channel.sparse = false;
    channel.lower = lower;
    channel.upper = upper;
    channel.columns = columns;

    const QList<QPointF>& points = channel.points;
    const qsizetype n = points.size();
    const double span = upper - lower;
    const bool thin = columns > 0 && span > 0 && std::isfinite(span);
    const double scale = thin ? double(columns) / span : 0.0;
    const auto keep = [&channel, this](qint64 sample) {
        channel.drawn.append(pointOf(channel, sample));
        channel.drawnSample.append(sample);
    };
    PixelColumnThinner thinner;
    const auto add = [&](qsizetype i, bool lone) {
        const QPointF& p = points.at(i);
        const qint64 column = lone || !thin ? kLoneColumn : pixelColumnOf(p.x(), p.y(), lower, scale, columns);
        thinner.add(column, channel.trimmed + i, p.y(), keep);
    };
    const auto inWindow = [&](qsizetype i) {
        const double x = points.at(i).x();
        return x >= lower && x <= upper;
    };

    if (channel.lastDescent < channel.trimmed) {
        // Time only rises: the window is one stretch of the list, with one
        // point before it and one after it whose lines lead out of it.
        const auto lo = std::lower_bound(points.cbegin(), points.cend(), lower,
                                         [](const QPointF& p, double x) { return p.x() < x; });
        const auto hi = std::upper_bound(lo, points.cend(), upper,
                                         [](double x, const QPointF& p) { return x < p.x(); });
        const qsizetype from = lo - points.cbegin();
        const qsizetype to = hi - points.cbegin();
        if (from > 0)
            add(from - 1, true);
        bool sparse = true;
        const double halfColumn = thin ? 0.5 / scale : 0.0;
        for (qsizetype i = from; i < to; ++i) {
            if (i > from && !(points.at(i).x() - points.at(i - 1).x() > halfColumn))
                sparse = false;
            add(i, false);
        }
        if (to < n) {
            add(to, true);
            channel.leadOut = true;
        }
        channel.sparse = sparse;
    } else {
        // Time fell somewhere (past midnight): a line between two points out
        // of the window can still cross it. Of each run of points out of the
        // window only its two ends and the ends of lines across the window
        // are kept.
        const auto crosses = [&](qsizetype a, qsizetype b) {
            const double xa = points.at(a).x();
            const double xb = points.at(b).x();
            return std::min(xa, xb) <= upper && std::max(xa, xb) >= lower;
        };
        for (qsizetype i = 0; i < n; ++i) {
            if (inWindow(i)) {
                add(i, false);
                continue;
            }
            const bool runEnd = i == 0 || i == n - 1 || inWindow(i - 1) || inWindow(i + 1);
            if (runEnd || (i > 0 && crosses(i - 1, i)) || (i + 1 < n && crosses(i, i + 1)))
                add(i, true);
        }
        channel.leadOut = n > 0 && !inWindow(n - 1);
    }
    thinner.finish(keep);
}

void AxisPlotBackend::drawForAxis(Channel& channel)
{
    QLineSeries* series = channel.series.data();
    if (!series)
        return;
    QValueAxis* axis = channel.axisX.data();
    if (!axis) {
        // Without its time axis the window is unknown: the whole history.
        channel.drawnValid = false;
        series->replace(channel.points);
        return;
    }
    rebuildDrawn(channel, axis->min(), axis->max(), plotColumns(channel));
    series->replace(channel.drawn);
}

void AxisPlotBackend::setCacheSize(int size)
{
    cacheSize_ = size;
    for (Channel& channel : channels_)
        trim(channel);
    for (Channel& channel : channels_)
        drawForAxis(channel);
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
    const double values[3] = {position, second, current};
    for (std::size_t c = 0; c < channels_.size(); ++c) {
        Channel& channel = channels_[c];
        if (!channel.points.isEmpty() && t < channel.points.last().x())
            channel.lastDescent = channel.trimmed + channel.points.size();
        channel.points.append(QPointF(t, values[c]));
    }
    for (Channel& channel : channels_)
        trim(channel);

    // A new axis range lays every line out again: lines whose range moves
    // are emptied first, so that costs nothing, and get their points back
    // once, after the ranges are set.
    for (Channel& channel : channels_) {
        QLineSeries* series = channel.series.data();
        QValueAxis* axis = channel.axisX.data();
        if (!series || !axis)
            continue;
        const int columns = plotColumns(channel);
        if (!appendDrawn(channel, lower, t, columns))
            rebuildDrawn(channel, lower, t, columns);
        if (axis->min() != lower || axis->max() != t)
            series->clear();
    }
    for (Channel& channel : channels_)
        if (QValueAxis* axis = channel.axisX.data())
            axis->setRange(lower, t);
    for (Channel& channel : channels_) {
        QLineSeries* series = channel.series.data();
        if (!series)
            continue;
        if (!channel.axisX) {
            channel.drawnValid = false;
            series->replace(channel.points);
        } else {
            series->replace(channel.drawn);
        }
    }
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
