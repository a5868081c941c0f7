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
    // The Y range [min, max] for an X window: under `autoScale` the range of
    // the model's series shown by visible lines of `lines` (series id to
    // line; every series when none is visible), a span of at least
    // `minimumSpan` about its centre, padded by `paddingRatio` of the span on
    // each side; else, or with no point in the window, the manual range
    // (manualMin up to manualMax, or a span of one where that is not above).
    Q_INVOKABLE QVariantList fittedRange(QObject* model, const QVariantMap& lines, double xMin, double xMax,
                                         bool autoScale, double manualMin, double manualMax, double minimumSpan,
                                         double paddingRatio) const;
    // Applies the frame `model` is handing over (during its viewFrameReady)
    // to `lines` and sets both axes, X to xMin..xMax and Y to the range
    // fittedRange gives for that window, laying each line out once instead
    // of once for its points and once more for each axis that moved.
    Q_INVOKABLE void applyFrame(QObject* model, const QVariantMap& lines, QObject* axisX, double xMin, double xMax,
                                QObject* axisY, bool autoScale, double manualMin, double manualMax,
                                double minimumSpan, double paddingRatio) const;
    // Sets both ends of a value axis at once, so the lines are laid out once.
    Q_INVOKABLE void setRange(QObject* axis, double min, double max) const;
};

} // namespace corvane::hmi
