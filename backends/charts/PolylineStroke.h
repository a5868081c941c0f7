#pragma once

#include <QPaintDevice>
#include <QPainter>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvane::hmi {

// Corners of a polyline stroked in one piece at most: the raster engine's
// cost grows faster than their number (its outline outgrows the
// rasterizer's pool and is drawn again band by band).
inline constexpr qsizetype kStrokeRun = 16;
// Corners a run has at least where it could also end later: the segments
// about a cut are stroked twice, once in each run, so a run ends at the
// corner of its last few where they are cheapest.
inline constexpr qsizetype kShortestStrokeRun = 8;

// Strokes a polyline as the painter would in one piece, in runs of its
// points: a polyline whose points run left to right is cut into stretches of
// whole device pixel columns, and each stretch is stroked alone, clipped to
// its columns, from every segment that can reach into them (its neighbours'
// included, so that the joins and the ends fall where they fall in one
// stroke). Every pixel is then covered by one stroke of the same outline as
// the whole line's, each pixel once: the picture stays the same, blends
// included. A polyline that turns back on itself is stroked in one piece.
inline void strokePolyline(QPainter* painter, const QPolygonF& points)
{
    const qsizetype n = points.size();
    const QTransform device = painter->deviceTransform();
    bool ordered = n > kStrokeRun && device.type() <= QTransform::TxScale && device.m11() > 0;
    for (qsizetype i = 1; ordered && i < n; ++i)
        ordered = points.at(i).x() >= points.at(i - 1).x();
    if (!ordered) {
        painter->drawPolyline(points);
        return;
    }
    const QPaintDevice* target = painter->device();
    const double dpr = target ? target->devicePixelRatioF() : 1.0;
    constexpr int kUnbounded = 1 << 24;
    const auto columnOf = [&](qsizetype i) {
        return std::clamp(device.m11() * points.at(i).x() + device.dx(), -0.5 * kUnbounded, 0.5 * kUnbounded);
    };
    // How far past its segment a stroke reaches across, in device pixels:
    // half the pen, a square cap or a bevel, and an antialiased edge.
    const double reach = painter->pen().widthF() * device.m11() + 2.0;
    const QTransform world = painter->worldTransform();
    // The rows spanned by the segments that reach across a cut at corner k,
    // which both runs stroke. The rasterizer walks every row of a segment in
    // each band of rows it draws: a cut at a peak or a trough of the line,
    // where its segments lie flat, costs far less than one on a steep flank.
    // (No more than a run's worth of segments on each side is looked at: a
    // line that runs up and down within a few columns is no slower to cut.)
    const auto rowsAcross = [&](qsizetype k) {
        const double column = columnOf(k);
        double rows = 0;
        for (qsizetype j = k; j > 0 && k - j < kStrokeRun && columnOf(j) > column - reach - 1; --j)
            rows += std::fabs(points.at(j).y() - points.at(j - 1).y());
        for (qsizetype j = k; j < n - 1 && j - k < kStrokeRun && columnOf(j) < column + reach + 1; ++j)
            rows += std::fabs(points.at(j + 1).y() - points.at(j).y());
        return rows;
    };
    const auto runEnd = [&](qsizetype at) {
        if (at + kStrokeRun >= n - 1)
            return n - 1;
        qsizetype end = at + kStrokeRun;
        double fewest = std::numeric_limits<double>::infinity();
        for (qsizetype k = at + kShortestStrokeRun; k <= at + kStrokeRun; ++k) {
            const double rows = rowsAcross(k);
            if (rows < fewest) {
                fewest = rows;
                end = k;
            }
        }
        return end;
    };
    qsizetype from = 0;
    int left = -kUnbounded;
    while (from < n - 1) {
        qsizetype to = runEnd(from);
        int right = to == n - 1 ? kUnbounded : int(std::floor(columnOf(to)));
        while (right <= left && to < n - 1) { // a run within one column joins the next
            to = runEnd(to);
            right = to == n - 1 ? kUnbounded : int(std::floor(columnOf(to)));
        }
        qsizetype first = from;
        while (first > 0 && columnOf(first) > left - reach)
            --first;
        qsizetype last = to;
        while (last < n - 1 && columnOf(last) < right + reach)
            ++last;
        painter->save();
        painter->setWorldTransform(QTransform());
        painter->setClipRect(QRectF(left / dpr, -kUnbounded / dpr, double(right - left) / dpr, 2.0 * kUnbounded / dpr),
                             Qt::IntersectClip);
        painter->setWorldTransform(world);
        painter->drawPolyline(points.constData() + first, int(last - first + 1));
        painter->restore();
        from = to;
        left = right;
    }
}

} // namespace corvane::hmi
