#pragma once

#include <QList>
#include <QPointF>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <utility>

namespace kbtest {

// The cells of a width x height grid over [xMin, xMax] x [yMin, yMax] that a
// line through the points passes: per pixel column, the rows between the
// line's heights where it enters and leaves the column. Lines are cut at the
// left and right edges, as a plot clips them; heights are held to the grid.
inline QVector<bool> rasterizeLine(const QList<QPointF>& points, double xMin, double xMax, double yMin, double yMax,
                                   int width, int height)
{
    QVector<bool> cells(width * height, false);
    // Columns per unit of x, as a thinning that keeps these pixels works them out.
    const double scale = double(width) / (xMax - xMin);
    const auto px = [&](const QPointF& p) {
        return QPointF((p.x() - xMin) * scale, (p.y() - yMin) / (yMax - yMin) * height);
    };
    const auto cover = [&](QPointF a, QPointF b) {
        if (a.x() > b.x())
            std::swap(a, b);
        if (b.x() < 0 || a.x() > width)
            return;
        const auto yAt = [&](double x) {
            return b.x() == a.x() ? a.y() : a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x());
        };
        const int first = std::clamp(int(std::floor(std::max(a.x(), 0.0))), 0, width - 1);
        const int last = std::clamp(int(std::floor(std::min(b.x(), double(width)))), 0, width - 1);
        for (int c = first; c <= last; ++c) {
            const double xa = std::max(a.x(), double(c));
            const double xb = std::min(b.x(), double(c + 1));
            const double y0 = b.x() == a.x() ? a.y() : yAt(xa);
            const double y1 = b.x() == a.x() ? b.y() : yAt(xb);
            const int r0 = std::clamp(int(std::floor(std::min(y0, y1))), 0, height - 1);
            const int r1 = std::clamp(int(std::floor(std::max(y0, y1))), 0, height - 1);
            for (int r = r0; r <= r1; ++r)
                cells[r * width + c] = true;
        }
    };
    for (qsizetype i = 1; i < points.size(); ++i)
        cover(px(points[i - 1]), px(points[i]));
    return cells;
}

} // namespace kbtest
