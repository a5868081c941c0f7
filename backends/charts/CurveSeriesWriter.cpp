/*
 * Turns a curve chart model's frame into edits of line series and axis ranges with few layouts of
 * the lines. applyFrame fits the Y range, edits copies of the affected lines' points, sets the
 * axes while the lines are empty and then writes each copy back. It reads the frame through
 * viewFrame(), which is filled only while the model emits its frame signals, so it has to run
 * inside them. Nothing is kept between calls.
 */
#include "backends/charts/CurveSeriesWriter.h"

#include "backends/charts/CurveChartBackend.h"

#include <QtCharts/QValueAxis>
#include <QtCharts/QXYSeries>

#include <QHash>

#include <algorithm>

namespace corvane::hmi {

namespace {

// A point map with a missing x or y, or one that does not convert to a number, gives 0 for that
// coordinate.
void appendPoints(QList<QPointF>& out, const QVariantList& points)
{
    out.reserve(out.size() + points.size());
    for (const QVariant& v : points) {
        const QVariantMap m = v.toMap();
        out.append(QPointF(m.value(QStringLiteral("x")).toDouble(), m.value(QStringLiteral("y")).toDouble()));
    }
}

} // namespace

CurveSeriesWriter::CurveSeriesWriter(QObject* parent)
    : QObject(parent)
{
}

namespace {

void applyUpdate(QList<QPointF>& points, const CurveChartBackend::FrameUpdate& update)
{
    if (update.reset) {
        points.clear();
    } else {
        // The count is capped at what the line holds: with 3 points and a removeCount of 5, 3 are
        // removed.
        const qsizetype remove = std::min<qsizetype>(update.removeCount, points.size());
        if (remove > 0)
            points.remove(0, remove);
    }
    points.append(update.points);
}

// False also for an axis that is null or no value axis, matching setRange, which leaves such an
// axis alone.
bool rangeDiffers(QObject* axis, double min, double max)
{
    auto* value = qobject_cast<QValueAxis*>(axis);
    return value && (value->min() != min || value->max() != max);
}

struct Range {
    double min;
    double max;
};

Range fitRange(QObject* model, const QVariantMap& lines, double xMin, double xMax, bool autoScale, double manualMin,
               double manualMax, double minimumSpan, double paddingRatio)
{
    const Range manual {manualMin, manualMax > manualMin ? manualMax : manualMin + 1};
    auto* backend = qobject_cast<CurveChartBackend*>(model);
    if (!autoScale || !backend)
        return manual;
    QStringList visible;
    for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
        auto* line = qobject_cast<QXYSeries*>(it.value().value<QObject*>());
        if (line && line->isVisible())
            visible.append(it.key());
    }
    double min = 0.0;
    double max = 0.0;
    if (!backend->valueRange(xMin, xMax, visible, &min, &max))
        return manual;
    double span = max - min;
    // For example, a flat curve at 10 with a minimumSpan of 2 becomes 9 to 11; a paddingRatio of
    // 0.1 then makes it 8.8 to 11.2.
    if (span < minimumSpan) {
        const double centre = (min + max) / 2;
        span = minimumSpan;
        min = centre - span / 2;
        max = centre + span / 2;
    }
    // Taken from the widened span; a negative ratio counts as 0, so the range is not cut into.
    const double padding = span * std::max(0.0, paddingRatio);
    return {min - padding, max + padding};
}

} // namespace

QVariantList CurveSeriesWriter::fittedRange(QObject* model, const QVariantMap& lines, double xMin, double xMax,
                                            bool autoScale, double manualMin, double manualMax, double minimumSpan,
                                            double paddingRatio) const
{
    const Range r = fitRange(model, lines, xMin, xMax, autoScale, manualMin, manualMax, minimumSpan, paddingRatio);
    return {r.min, r.max};
}

void CurveSeriesWriter::applyFrame(QObject* model, const QVariantMap& lines, QObject* axisX, double xMin,
                                   double xMax, QObject* axisY, bool autoScale, double manualMin, double manualMax,
                                   double minimumSpan, double paddingRatio) const
{
    auto* backend = qobject_cast<CurveChartBackend*>(model);
    if (!backend)
        return;
    // The window this frame ends on, fitted before the lines change, so
    // every line is laid out once for both its new points and the new ranges.
    const Range y = fitRange(model, lines, xMin, xMax, autoScale, manualMin, manualMax, minimumSpan, paddingRatio);
    // `next` holds the edited points of each line, `order` the lines as first met, since a hash
    // has no order of its own.
    QList<QXYSeries*> order;
    QHash<QXYSeries*, QList<QPointF>> next;
    for (const CurveChartBackend::FrameUpdate& update : backend->viewFrame()) {
        auto* line = qobject_cast<QXYSeries*>(lines.value(update.id).value<QObject*>());
        if (!line)
            continue;
        // Two updates for one line edit the same copy, so the second builds on the first.
        auto it = next.find(line);
        if (it == next.end()) {
            order.append(line);
            it = next.insert(line, line->points());
        }
        applyUpdate(*it, update);
    }
    if (rangeDiffers(axisX, xMin, xMax) || rangeDiffers(axisY, y.min, y.max)) {
        // A range change lays out every line: empty them first, so that costs
        // nothing, and give each its points back once the ranges are set.
        for (const QVariant& v : lines) {
            // Lines already in `next` hold edited points, which their current ones must not
            // overwrite.
            auto* line = qobject_cast<QXYSeries*>(v.value<QObject*>());
            if (!line || next.contains(line))
                continue;
            order.append(line);
            next.insert(line, line->points());
        }
        for (QXYSeries* line : std::as_const(order))
            line->clear();
        setRange(axisX, xMin, xMax);
        setRange(axisY, y.min, y.max);
    }
    // Also refills the lines emptied above, so a line in `order` needs its entry in `next`.
    for (QXYSeries* line : std::as_const(order))
        line->replace(next.value(line));
}

void CurveSeriesWriter::setPoints(QObject* series, const QVariantList& points) const
{
    auto* line = qobject_cast<QXYSeries*>(series);
    if (!line)
        return;
    QList<QPointF> list;
    appendPoints(list, points);
    line->replace(list);
}

void CurveSeriesWriter::setRange(QObject* axis, double min, double max) const
{
    if (auto* value = qobject_cast<QValueAxis*>(axis))
        value->setRange(min, max);
}

} // namespace corvane::hmi
