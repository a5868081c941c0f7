/*
 * Holds the points of a set of chart series and passes their changes on in batches. Appended
 * points are checked, queued per series and merged when a single-shot timer runs out, so many
 * appends end in one frame. A frame gives for each series it names either new points to append,
 * with a count to drop from the front, or the whole series to draw anew. Stored points stay sorted
 * by x and no longer than maxPoints_; the binary searches of the range and nearest-point queries
 * depend on that order. Queries see merged points, not queued ones. A new model or a clear is
 * announced by its own signals instead of a frame.
 */
#include "backends/charts/CurveChartBackend.h"

#include <QDateTime>
#include <QDebug>
#include <QMetaMethod>
#include <QPoint>

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvane::hmi {

namespace {

const QString kId = QStringLiteral("id");
const QString kX = QStringLiteral("x");
const QString kY = QStringLiteral("y");

QString num(double v)
{
    return QString::number(v, 'g', 6);
}

QVariantMap pointMap(const QPointF& p)
{
    QVariantMap m;
    m.insert(kX, p.x());
    m.insert(kY, p.y());
    return m;
}

QVariantList pointList(const QList<QPointF>& points)
{
    QVariantList list;
    list.reserve(points.size());
    for (const QPointF& p : points)
        list.append(pointMap(p));
    return list;
}

QVariantMap frameUpdateMap(const CurveChartBackend::FrameUpdate& u)
{
    QVariantMap update;
    update.insert(kId, u.id);
    update.insert(QStringLiteral("reset"), u.reset);
    update.insert(QStringLiteral("removeCount"), u.removeCount);
    update.insert(QStringLiteral("points"), pointList(u.points));
    return update;
}

// Accepts whatever QVariant can turn into a double, numeric text included, but not NaN or
// infinity. `out` is written only on success.
bool finiteNumber(const QVariant& v, double* out)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return false;
    *out = d;
    return true;
}

// A point given as a point value, an {x, y} map or an [x, y, ...] list.
bool readPoint(const QVariant& v, QPointF* out)
{
    const int type = v.metaType().id();
    if (type == QMetaType::QPointF || type == QMetaType::QPoint) {
        const QPointF p = v.toPointF();
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            return false;
        *out = p;
        return true;
    }
    double x = 0.0;
    double y = 0.0;
    if (type == QMetaType::QVariantMap) {
        const QVariantMap m = v.toMap();
        if (m.isEmpty() || !finiteNumber(m.value(kX), &x) || !finiteNumber(m.value(kY), &y))
            return false;
        *out = QPointF(x, y);
        return true;
    }
    if (type == QMetaType::QVariantList || type == QMetaType::QStringList) {
        const QVariantList l = v.toList();
        // Entries after the first two are ignored.
        if (l.size() < 2 || !finiteNumber(l.at(0), &x) || !finiteNumber(l.at(1), &y))
            return false;
        *out = QPointF(x, y);
        return true;
    }
    return false;
}

// Compares x alone, so a stable sort leaves points of equal x in the order they arrived.
bool byX(const QPointF& a, const QPointF& b)
{
    return a.x() < b.x();
}

} // namespace

CurveChartBackend::CurveChartBackend(QObject* parent)
    : QObject(parent)
{
    // Single shot: after a flush the timer rests until an append starts it again, so an idle chart
    // causes no wakeups.
    refreshTimer_.setSingleShot(true);
    refreshTimer_.setInterval(refreshInterval_);
    connect(&refreshTimer_, &QTimer::timeout, this, &CurveChartBackend::flushPending);
}

CurveChartBackend::~CurveChartBackend()
{
    // Queued points die with the model; nothing is flushed on the way out.
    refreshTimer_.stop();
}

void CurveChartBackend::warn(const QString& text) const
{
    qWarning().noquote() << "[CurveChartBackend]" << text;
}

void CurveChartBackend::debug(const QString& text) const
{
    if (debugLogging_)
        qDebug().noquote() << "[CurveChartBackend]" << text;
}

// The pointer leads into series_ and holds only until the model is replaced.
CurveChartBackend::SeriesBuffer* CurveChartBackend::find(const QString& id)
{
    for (auto& s : series_) {
        if (s.id == id)
            return &s;
    }
    return nullptr;
}

const CurveChartBackend::SeriesBuffer* CurveChartBackend::find(const QString& id) const
{
    return const_cast<CurveChartBackend*>(this)->find(id);
}

// Gives each entry an id and an empty buffer. An entry without an id is named after its position
// in the given list, so the third one becomes "series_2". Of entries with the same id the first is
// kept, and a generated id can collide with a given one just the same.
void CurveChartBackend::setSeriesModel(const QVariantList& model)
{
    QVariantList normalized;
    QList<SeriesBuffer> buffers;
    QStringList seen;
    for (qsizetype i = 0; i < model.size(); ++i) {
        QVariantMap entry = model.at(i).toMap();
        QString id = entry.value(kId).toString();
        if (id.isEmpty())
            id = QStringLiteral("series_%1").arg(i);
        if (seen.contains(id)) {
            warn(QStringLiteral("duplicate series id: %1").arg(id));
            continue;
        }
        seen.append(id);
        entry.insert(kId, id);
        normalized.append(entry);
        SeriesBuffer buffer;
        buffer.id = id;
        buffer.config = entry;
        buffers.append(std::move(buffer));
    }
    // Compared after normalising, so setting an equal model again keeps the points already
    // collected.
    if (normalized == seriesModel_)
        return;

    // The queued points go away with the old buffers, so there is nothing left for the timer to
    // flush.
    refreshTimer_.stop();
    seriesModel_ = normalized;
    series_ = std::move(buffers);
    if (std::abs(latestX_) > 1e-12) {
        latestX_ = 0.0;
        emit latestXChanged();
    }
    emit seriesModelChanged();
    emit cleared();
    debug(QStringLiteral("configured %1 series").arg(series_.size()));
}

// Limits below 1 are raised to 1, so trimming never empties a series and its last value stays
// valid. Both the stored and the queued points lose their oldest entries; what remains queued
// still waits for the next flush.
void CurveChartBackend::setMaxPoints(int maxPoints)
{
    const int value = std::max(1, maxPoints);
    if (value == maxPoints_)
        return;
    maxPoints_ = value;
    emit maxPointsChanged();

    QList<FrameUpdate> updates;
    for (auto& s : series_) {
        if (s.points.size() > maxPoints_)
            s.points.remove(0, s.points.size() - maxPoints_);
        if (s.pending.size() > maxPoints_)
            s.pending.remove(0, s.pending.size() - maxPoints_);
        // Every series is sent whole, even one that lost nothing, so the view needs no removal
        // counts here.
        updates.append({s.id, true, 0, s.points});
    }
    // Must come before the hand-over, which passes latestX_ along with the frame.
    recomputeLatestX();
    if (!series_.isEmpty())
        handOver(std::move(updates));
}

void CurveChartBackend::setRefreshInterval(int intervalMs)
{
    const int value = std::max(1, intervalMs);
    if (value == refreshInterval_)
        return;
    refreshInterval_ = value;
    refreshTimer_.setInterval(value);
    emit refreshIntervalChanged();
}

void CurveChartBackend::setDebugLogging(bool on)
{
    if (debugLogging_ == on)
        return;
    debugLogging_ = on;
    emit debugLoggingChanged();
}

// Takes the point unchecked: callers have already made sure that both numbers are finite, as the
// sorting and the range search need.
void CurveChartBackend::queue(SeriesBuffer& s, double x, double y)
{
    s.pending.append(QPointF(x, y));
}

bool CurveChartBackend::appendPoint(const QString& seriesId, double x, double y)
{
    SeriesBuffer* s = find(seriesId);
    if (!s) {
        warn(QStringLiteral("unknown series id: %1").arg(seriesId));
        return false;
    }
    if (!std::isfinite(x) || !std::isfinite(y)) {
        warn(QStringLiteral("invalid point for %1: x=%2 y=%3").arg(seriesId, num(x), num(y)));
        return false;
    }
    queue(*s, x, y);
    // A running timer is left alone. Starting it again with each point would let a steady stream
    // push the flush back for ever.
    if (!refreshTimer_.isActive())
        refreshTimer_.start();
    return true;
}

// One x shared by several series. An unknown id or unusable value skips only its own entry, so
// true means that at least one value was queued, not that all were.
bool CurveChartBackend::appendSample(double x, const QVariantMap& values)
{
    if (!std::isfinite(x)) {
        warn(QStringLiteral("invalid sample x: %1").arg(num(x)));
        return false;
    }
    bool queued = false;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        SeriesBuffer* s = find(it.key());
        if (!s) {
            warn(QStringLiteral("unknown series id: %1").arg(it.key()));
            continue;
        }
        double y = 0.0;
        if (!finiteNumber(it.value(), &y)) {
            warn(QStringLiteral("invalid value for %1").arg(it.key()));
            continue;
        }
        queue(*s, x, y);
        queued = true;
    }
    if (queued && !refreshTimer_.isActive())
        refreshTimer_.start();
    return queued;
}

// Makes the first time seen the zero of the x axis: calls with 5.0 and then 5.25 seconds return 0
// and 0.25. A negative base means that none is set yet, which is the state clear() restores. Both
// realtime methods share this base.
double CurveChartBackend::realtimeX(double seconds)
{
    if (realtimeBase_ < 0.0)
        realtimeBase_ = seconds;
    return seconds - realtimeBase_;
}

bool CurveChartBackend::appendRealtimeSample(const QVariantMap& values)
{
    const double t = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    return appendSample(realtimeX(t), values);
}

bool CurveChartBackend::appendRealtimeSampleAt(const QVariantMap& values, qlonglong timestampMs)
{
    const double t = double(timestampMs) / 1000.0;
    return appendSample(realtimeX(t), values);
}

// Since each series is sorted, its last point has its largest x, and one look per series is
// enough. With no points at all the result is 0.
void CurveChartBackend::recomputeLatestX()
{
    bool any = false;
    double newest = 0.0;
    for (const auto& s : series_) {
        if (s.points.isEmpty())
            continue;
        const double x = s.points.constLast().x();
        if (!any || x > newest)
            newest = x;
        any = true;
    }
    // A relative comparison, shifted by 1 because near zero it would call any tiny difference a
    // change. From 0 to 1e-15 the shifted values differ by about 1e-15, which times 1e12 stays far
    // below 1, so no signal is sent.
    const double a = latestX_ + 1.0;
    const double b = newest + 1.0;
    const bool changed = std::abs(a - b) * 1e12 > std::min(std::abs(a), std::abs(b));
    latestX_ = newest;
    if (changed)
        emit latestXChanged();
}

// viewFrame_ holds the frame only while the two signals are being delivered. A receiver has to
// read it within its slot; one reached through a queued connection would come after it was
// emptied.
void CurveChartBackend::handOver(QList<FrameUpdate> frame)
{
    viewFrame_ = std::move(frame);
    emit viewFrameReady();
    // The list of maps is built only for those who take it.
    if (isSignalConnected(QMetaMethod::fromSignal(&CurveChartBackend::frameReady))) {
        QVariantList updates;
        updates.reserve(viewFrame_.size());
        for (const FrameUpdate& u : std::as_const(viewFrame_))
            updates.append(frameUpdateMap(u));
        emit frameReady(updates, latestX_);
    }
    viewFrame_.clear();
}

// Merges each queue into its series and sends one frame for all that changed. Points in order
// become a cheap append; a point older than its predecessor makes the whole series be sorted and
// sent again. Equal x values count as in order.
void CurveChartBackend::flushPending()
{
    QList<FrameUpdate> updates;
    for (auto& s : series_) {
        if (s.pending.isEmpty())
            continue;
        // Taken before the append, as the removal count below needs the old length.
        const qsizetype n = s.points.size();
        bool inOrder = s.points.isEmpty() || s.pending.constFirst().x() >= s.points.constLast().x();
        for (qsizetype i = 1; inOrder && i < s.pending.size(); ++i)
            inOrder = s.pending.at(i).x() >= s.pending.at(i - 1).x();

        s.points.append(s.pending);
        if (inOrder) {
            // `d` is the overflow, taken first from the old points and then from the new ones.
            // With a limit of 4, 3 old and 6 new points, d is 5: the view drops its 3 old points,
            // and the first 2 new ones are never sent, leaving the last 4.
            const qsizetype d = std::max<qsizetype>(0, s.points.size() - maxPoints_);
            const qsizetype removeCount = std::min(d, n);
            if (d > 0)
                s.points.remove(0, d);
            updates.append({s.id, false, int(removeCount), s.pending.sliced(d - removeCount)});
        } else {
            // Late points are merged into the series, not replacing it; the view redraws it whole.
            std::stable_sort(s.points.begin(), s.points.end(), byX);
            // Trimming after the sort drops the smallest x, which may be the late point itself:
            // with a limit of 3, adding 1 to 5, 6, 7 leaves 5, 6, 7.
            if (s.points.size() > maxPoints_)
                s.points.remove(0, s.points.size() - maxPoints_);
            updates.append({s.id, true, 0, s.points});
            debug(QStringLiteral("reset %1 after out-of-order input").arg(s.id));
        }
        s.pending.clear(); // QList::clear keeps the capacity of an unshared list
        s.hasLastValue = !s.points.isEmpty();
        // The value at the largest x, not the one that arrived last, so a late point leaves it
        // unchanged.
        s.lastValue = s.hasLastValue ? s.points.constLast().y() : 0.0;
    }
    recomputeLatestX();
    if (!updates.isEmpty())
        handOver(std::move(updates));
}

// Swaps one series' points for the given ones, sorted and cut to the newest maxPoints_. Entries
// that can't be read as points are skipped silently, and an empty list empties the series.
bool CurveChartBackend::replaceSeries(const QString& seriesId, const QVariantList& points)
{
    // Flushing first keeps older queued points from being merged into the new ones later, and it
    // happens even if the id turns out to be unknown. The lookup follows it because the flush
    // emits signals, whose receivers may change the model.
    flushPending();
    SeriesBuffer* s = find(seriesId);
    if (!s) {
        warn(QStringLiteral("unknown series id: %1").arg(seriesId));
        return false;
    }
    QList<QPointF> taken;
    taken.reserve(points.size());
    for (const QVariant& v : points) {
        QPointF p;
        if (readPoint(v, &p))
            taken.append(p);
    }
    std::stable_sort(taken.begin(), taken.end(), byX);
    if (taken.size() > maxPoints_)
        taken.remove(0, taken.size() - maxPoints_);
    s->points = std::move(taken);
    s->pending.clear();
    s->hasLastValue = !s->points.isEmpty();
    s->lastValue = s->hasLastValue ? s->points.constLast().y() : 0.0;

    recomputeLatestX();
    handOver({{s->id, true, 0, s->points}});
    return true;
}

// Drops all points, queued ones included, but keeps the series and their configuration. The next
// realtime sample starts again at x = 0.
void CurveChartBackend::clear()
{
    refreshTimer_.stop();
    realtimeBase_ = -1.0;
    for (auto& s : series_) {
        s.points.clear();
        s.pending.clear();
        s.lastValue = 0.0;
        s.hasLastValue = false;
    }
    if (std::abs(latestX_) > 1e-12) {
        latestX_ = 0.0;
        emit latestXChanged();
    }
    emit cleared();
}

bool CurveChartBackend::containsSeries(const QString& seriesId) const
{
    return find(seriesId) != nullptr;
}

// NaN stands for an unknown series as well as for one without merged points.
double CurveChartBackend::latestValue(const QString& seriesId) const
{
    const SeriesBuffer* s = find(seriesId);
    if (!s || !s->hasLastValue)
        return std::numeric_limits<double>::quiet_NaN();
    return s->lastValue;
}

// An empty selection means all series.
bool CurveChartBackend::selected(const SeriesBuffer& s, const QStringList& ids) const
{
    return ids.isEmpty() || ids.contains(s.id);
}

namespace {

QStringList idTexts(const QVariantList& ids)
{
    QStringList out;
    out.reserve(ids.size());
    for (const QVariant& v : ids)
        out.append(v.toString());
    return out;
}

} // namespace

// Smallest and largest y with x from minX to maxX, both ends included. The search jumps to the
// first point at or after minX and walks on until x passes maxX: for x = 0, 1, 2, 3 and a window
// of 1 to 2 it reads two points. `min` and `max` are written only on success.
bool CurveChartBackend::valueRange(double minX, double maxX, const QStringList& ids, double* min, double* max) const
{
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    for (const auto& s : series_) {
        if (!selected(s, ids))
            continue;
        auto it = std::lower_bound(s.points.cbegin(), s.points.cend(), minX,
                                   [](const QPointF& p, double x) { return p.x() < x; });
        for (; it != s.points.cend() && it->x() <= maxX; ++it) {
            lo = std::min(lo, it->y());
            hi = std::max(hi, it->y());
        }
    }
    // Stored points are finite, so limits still infinite mean that no point lay in the window.
    if (!std::isfinite(lo) || !std::isfinite(hi))
        return false;
    *min = lo;
    *max = hi;
    return true;
}

QVariantMap CurveChartBackend::rangeInWindow(double minX, double maxX, const QVariantList& seriesIds) const
{
    double lo = 0.0;
    double hi = 0.0;
    const bool valid = valueRange(minX, maxX, idTexts(seriesIds), &lo, &hi);
    QVariantMap range;
    range.insert(QStringLiteral("valid"), valid);
    // Without a point in the window both limits are 0, so callers must look at "valid" to tell
    // that from a real range of 0 to 0.
    range.insert(QStringLiteral("min"), valid ? lo : 0.0);
    range.insert(QStringLiteral("max"), valid ? hi : 0.0);
    return range;
}

QVariantMap CurveChartBackend::rangeInWindow(double minX, double maxX) const
{
    return rangeInWindow(minX, maxX, {});
}

// One entry per selected series that has points, in model order; empty series are left out, so
// results are to be matched by id, not by position.
QVariantList CurveChartBackend::nearestPoints(double x, const QVariantList& seriesIds) const
{
    const QStringList ids = idTexts(seriesIds);
    QVariantList out;
    for (const auto& s : series_) {
        if (s.points.isEmpty() || !selected(s, ids))
            continue;
        auto it = std::lower_bound(s.points.cbegin(), s.points.cend(), x,
                                   [](const QPointF& p, double v) { return p.x() < v; });
        QPointF p;
        // Beyond either end the outermost point is taken, however far away it is; between two
        // points the closer one.
        if (it == s.points.cend()) {
            p = s.points.constLast();
        } else if (it == s.points.cbegin()) {
            p = *it;
        } else {
            const QPointF before = *(it - 1);
            // On equal distances the point at or after x wins.
            p = std::abs(before.x() - x) < std::abs(it->x() - x) ? before : *it;
        }
        QVariantMap item = pointMap(p);
        item.insert(kId, s.id);
        out.append(item);
    }
    return out;
}

QVariantList CurveChartBackend::nearestPoints(double x) const
{
    return nearestPoints(x, {});
}

// An unknown id and an empty series both give an empty list; containsSeries() tells them apart.
QVariantList CurveChartBackend::pointsForSeries(const QString& seriesId) const
{
    const SeriesBuffer* s = find(seriesId);
    return s ? pointList(s->points) : QVariantList();
}

} // namespace corvane::hmi
