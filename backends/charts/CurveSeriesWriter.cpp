#include "backends/charts/CurveSeriesWriter.h"

#include <QtCharts/QValueAxis>
#include <QtCharts/QXYSeries>

#include <QHash>

#include <algorithm>

namespace corvane::hmi {

namespace {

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

QList<QPointF> updatedPoints(QList<QPointF> points, const QVariantMap& update)
{
    if (update.value(QStringLiteral("reset")).toBool()) {
        points.clear();
    } else {
        const qsizetype remove = std::min<qsizetype>(update.value(QStringLiteral("removeCount")).toInt(), points.size());
        if (remove > 0)
            points.remove(0, remove);
    }
    appendPoints(points, update.value(QStringLiteral("points")).toList());
    return points;
}

bool rangeDiffers(QObject* axis, double min, double max)
{
    auto* value = qobject_cast<QValueAxis*>(axis);
    return value && (value->min() != min || value->max() != max);
}

} // namespace

void CurveSeriesWriter::applyFrame(const QVariantMap& lines, const QVariantList& updates, QObject* axisX, double xMin,
                                   double xMax, QObject* axisY, double yMin, double yMax) const
{
    QList<QXYSeries*> order;
    QHash<QXYSeries*, QList<QPointF>> next;
    for (const QVariant& v : updates) {
        const QVariantMap update = v.toMap();
        auto* line = qobject_cast<QXYSeries*>(lines.value(update.value(QStringLiteral("id")).toString()).value<QObject*>());
        if (!line)
            continue;
        if (!next.contains(line))
            order.append(line);
        next[line] = updatedPoints(next.contains(line) ? next.value(line) : line->points(), update);
    }
    if (rangeDiffers(axisX, xMin, xMax) || rangeDiffers(axisY, yMin, yMax)) {
        // A range change lays out every line: empty them first, so that costs
        // nothing, and give each its points back once the ranges are set.
        for (const QVariant& v : lines) {
            auto* line = qobject_cast<QXYSeries*>(v.value<QObject*>());
            if (!line || next.contains(line))
                continue;
            order.append(line);
            next.insert(line, line->points());
        }
        for (QXYSeries* line : std::as_const(order))
            line->clear();
        setRange(axisX, xMin, xMax);
        setRange(axisY, yMin, yMax);
    }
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
