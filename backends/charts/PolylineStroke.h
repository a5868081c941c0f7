#pragma once

#include <QPaintDevice>
#include <QPainter>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace corvane::hmi {

// Corners of a polyline stroked in one piece: the raster engine's cost grows
// faster than their number (its outline outgrows the rasterizer's pool and
// is drawn again band by band).
inline constexpr qsizetype kStrokeRun = 32;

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
    qsizetype from = 0;
    int left = -kUnbounded;
    while (from < n - 1) {
        qsizetype to = std::min(n - 1, from + kStrokeRun);
        int right = to == n - 1 ? kUnbounded : int(std::floor(columnOf(to)));
        while (right <= left && to < n - 1) { // a run within one column joins the next
            to = std::min(n - 1, to + kStrokeRun);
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
