#include "backends/charts/CurveSeriesWriter.h"

#include <QtCharts/QValueAxis>
#include <QtCharts/QXYSeries>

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

void CurveSeriesWriter::apply(QObject* series, const QVariantMap& update) const
{
    auto* line = qobject_cast<QXYSeries*>(series);
    if (!line)
        return;
    QList<QPointF> points;
    if (!update.value(QStringLiteral("reset")).toBool()) {
        points = line->points();
        const qsizetype remove = std::min<qsizetype>(update.value(QStringLiteral("removeCount")).toInt(), points.size());
        if (remove > 0)
            points.remove(0, remove);
    }
    appendPoints(points, update.value(QStringLiteral("points")).toList());
    line->replace(points);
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
