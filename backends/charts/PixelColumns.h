#pragma once

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvane::hmi {

// Thinning of a line plot to what its pixels can show. Of every run of
// consecutive points that fall into one pixel column only the first, the
// lowest, the highest and the last are drawn, in their order: the line then
// covers the same pixels as with every point (a one-sample spike included),
// and the first and last points stay.

// Column of a point that shares its column with no other (a time or value
// that is not a number).
inline constexpr qint64 kLoneColumn = std::numeric_limits<qint64>::min();

// The pixel column of x on a grid that starts at `origin` with `scale`
// columns per unit of x, clamped to [0, columns - 1] when columns > 0;
// kLoneColumn for a coordinate that is not a number.
inline qint64 pixelColumnOf(double x, double y, double origin, double scale, qint64 columns = 0)
{
    if (std::isnan(x) || std::isnan(y))
        return kLoneColumn;
    double c = std::floor((x - origin) * scale);
    if (columns > 0)
        c = std::clamp(c, 0.0, double(columns - 1));
    // Far outside any plot: such points are alone in their column anyway.
    if (!(std::fabs(c) < 9.0e15))
        return kLoneColumn;
    return qint64(c);
}

// The points of one pixel column seen so far, by their place in the series
// (`order`, rising) and value.
class ColumnExtremes {
public:
    void start(qint64 column, qint64 order, double y)
    {
        column_ = column;
        first_ = low_ = high_ = last_ = order;
        lowY_ = highY_ = y;
    }
    // A later point of the same column.
    void add(qint64 order, double y)
    {
        if (y < lowY_) {
            low_ = order;
            lowY_ = y;
        } else if (y > highY_) {
            high_ = order;
            highY_ = y;
        }
        last_ = order;
    }
    // Whether a point of `column` joins this run rather than starting one.
    bool takes(qint64 column) const { return column != kLoneColumn && column == column_; }
    // The orders to draw, rising, without repeats; returns how many (1 to 4).
    int kept(qint64 (&out)[4]) const
    {
        qint64 keep[4] = {first_, low_, high_, last_};
        std::sort(std::begin(keep), std::end(keep));
        int n = 0;
        for (int k = 0; k < 4; ++k) {
            if (k == 0 || keep[k] != keep[k - 1])
                out[n++] = keep[k];
        }
        return n;
    }

private:
    qint64 column_ = kLoneColumn;
    qint64 first_ = 0, low_ = 0, high_ = 0, last_ = 0;
    double lowY_ = 0, highY_ = 0;
};

// Thins points fed in order, one pixel column at a time: a point of another
// column closes the run before it, whose kept points then go out.
class PixelColumnThinner {
public:
    // Feeds point `order` of `column` with value y; keep(order) is called for
    // the kept points of the run this closes.
    template <typename Keep>
    void add(qint64 column, qint64 order, double y, Keep keep)
    {
        if (started_ && run_.takes(column)) {
            run_.add(order, y);
            return;
        }
        finish(keep);
        run_.start(column, order, y);
        started_ = true;
    }
    // Closes the open run, if any.
    template <typename Keep>
    void finish(Keep keep)
    {
        if (!started_)
            return;
        started_ = false;
        qint64 orders[4];
        const int n = run_.kept(orders);
        for (int k = 0; k < n; ++k)
            keep(orders[k]);
    }
private:
    ColumnExtremes run_;
    bool started_ = false;
};

// Calls keep(i) for the points of [begin, end) that a plot draws, in order:
// columnOf(i) is point i's pixel column (kLoneColumn: alone in it), valueAt(i)
// its value.
template <typename ColumnOf, typename ValueAt, typename Keep>
void forEachPixelColumnPoint(qsizetype begin, qsizetype end, ColumnOf columnOf, ValueAt valueAt, Keep keep)
{
    const auto keepIndex = [&keep](qint64 order) { keep(qsizetype(order)); };
    PixelColumnThinner thinner;
    for (qsizetype i = begin; i < end; ++i)
        thinner.add(columnOf(i), i, valueAt(i), keepIndex);
    thinner.finish(keepIndex);
}

} // namespace corvane::hmi
