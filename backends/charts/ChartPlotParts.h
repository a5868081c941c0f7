#pragma once

// What the chart painter's ways of drawing share (ChartPlotPainter.cpp, its
// scene-graph nodes in ChartPlotNodes.cpp and its software scene graph's
// pictures in ChartPlotSoftwareNodes.cpp).

#include <QPolygonF>
#include <QRectF>

#include <cstddef>

class QGraphicsItem;
class QSGNode;

namespace corvane::hmi::chartplot {

// The whole pixels a text item covers, with a pixel to spare on each side.
QRectF textRect(const QGraphicsItem* item);

// What a text shows and where within whole pixels, for the pictures of the
// texts kept while they stay the same.
size_t textKey(const QGraphicsItem* item, const QRectF& rect, double dpr);

// The polyline's corners: of each run of points that lies within a fifth of
// a pixel of one straight line only the run's ends are kept, so a curve
// sampled more finely than its pixels costs a fraction of its points.
void keepCorners(const QPolygonF& points, QPolygonF& corners);

// Where the chart clips its lines, in its own coordinates: the plot area
// grown by less than a pixel on each side (its left and top edges out to
// whole pixels, its right and bottom ones by as much or by what rounds its
// size), so that a line along an edge of the plot shows its inner half.
QRectF lineClip(const QRectF& plot);

// Whether the frame node of the software scene graph was painted smooth.
bool softwareFrameSmooth(const QSGNode* frame);

} // namespace corvane::hmi::chartplot
