#pragma once

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace corvane::hmi {

// Writes a curve chart's frame updates into its line series with one replace
// per line. A line series recomputes its whole geometry after every edit, so
// a removal and a run of appends, done one call at a time from the view,
// cost a full redraw each; one replace costs one. Axis ranges likewise.
class CurveSeriesWriter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit CurveSeriesWriter(QObject* parent = nullptr);

    // Makes the line hold exactly these point maps.
    Q_INVOKABLE void setPoints(QObject* series, const QVariantList& points) const;
    // Applies a whole frame: the updates of `lines` (series id to line) and the
    // new ranges of both axes, laying each line out once instead of once for
    // its points and once more for each axis that moved.
    Q_INVOKABLE void applyFrame(const QVariantMap& lines, const QVariantList& updates, QObject* axisX, double xMin,
                                double xMax, QObject* axisY, double yMin, double yMax) const;
    // Sets both ends of a value axis at once, so the lines are laid out once.
    Q_INVOKABLE void setRange(QObject* axis, double min, double max) const;
};

} // namespace corvane::hmi
