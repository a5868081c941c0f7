#include "backends/charts/ChartPlotPainter.h"

#include "backends/charts/ChartPlotParts.h"
#include "backends/charts/PixelColumns.h"

#include <QtCharts/QAbstractAxis>
#include <QtCharts/QAbstractSeries>
#include <QtCharts/QChart>
#include <QtCharts/QValueAxis>
#include <QtCharts/QXYSeries>

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSGRendererInterface>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace corvane::hmi {

using chartplot::keepCorners;
using chartplot::lineClip;
using chartplot::textKey;
using chartplot::textRect;

namespace {

// The chart's own items that paint plain shapes and never scroll with the
// data: painted once into the layer, by their own paint.
bool isLayerItem(const QGraphicsItem* item)
{
    switch (item->type()) {
    case QGraphicsPathItem::Type:
    case QGraphicsRectItem::Type:
    case QGraphicsEllipseItem::Type:
    case QGraphicsPolygonItem::Type:
    case QGraphicsLineItem::Type:
    case QGraphicsPixmapItem::Type:
        return true;
    default:
        return false;
    }
}

bool isTextItem(const QGraphicsItem* item)
{
    return item->type() == QGraphicsTextItem::Type || item->type() == QGraphicsSimpleTextItem::Type;
}

bool isDrawn(const QGraphicsItem* item)
{
    return item->isVisible() && item->effectiveOpacity() > 0.0;
}

void hashPen(size_t& seed, const QPen& pen)
{
    seed = qHashMulti(seed, pen.color().rgba(), pen.widthF(), int(pen.style()), int(pen.capStyle()),
                      int(pen.brush().style()));
}

void hashBrush(size_t& seed, const QBrush& brush)
{
    seed = qHashMulti(seed, brush.color().rgba(), int(brush.style()), brush.gradient() != nullptr);
    // A gradient for another, of the same style, paints another picture.
    if (const QGradient* gradient = brush.gradient()) {
        seed = qHashMulti(seed, int(gradient->type()), int(gradient->coordinateMode()), int(gradient->spread()),
                          int(gradient->interpolationMode()));
        for (const QGradientStop& stop : gradient->stops())
            seed = qHashMulti(seed, stop.first, stop.second.rgba());
        if (gradient->type() == QGradient::LinearGradient) {
            const auto* linear = static_cast<const QLinearGradient*>(gradient);
            seed = qHashMulti(seed, linear->start().x(), linear->start().y(), linear->finalStop().x(),
                              linear->finalStop().y());
        } else if (gradient->type() == QGradient::RadialGradient) {
            const auto* radial = static_cast<const QRadialGradient*>(gradient);
            seed = qHashMulti(seed, radial->center().x(), radial->center().y(), radial->centerRadius(),
                              radial->focalPoint().x(), radial->focalPoint().y(), radial->focalRadius());
        } else if (gradient->type() == QGradient::ConicalGradient) {
            const auto* conical = static_cast<const QConicalGradient*>(gradient);
            seed = qHashMulti(seed, conical->center().x(), conical->center().y(), conical->angle());
        }
    } else if (brush.style() == Qt::TexturePattern) {
        seed = qHashMulti(seed, brush.textureImage().cacheKey());
    }
    const QTransform t = brush.transform();
    seed = qHashMulti(seed, t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy());
}

void hashRect(size_t& seed, const QRectF& r)
{
    seed = qHashMulti(seed, r.x(), r.y(), r.width(), r.height());
}

} // namespace

namespace chartplot {

QRectF textRect(const QGraphicsItem* item)
{
    const QRectF bounds = item->sceneTransform().mapRect(item->boundingRect());
    if (bounds.isEmpty())
        return {};
    return QRectF(QPointF(std::floor(bounds.left()) - 1, std::floor(bounds.top()) - 1),
                  QPointF(std::ceil(bounds.right()) + 1, std::ceil(bounds.bottom()) + 1));
}

// How far, in pixels, a point may lie off the segment drawn past it: below
// what the antialiased edge of a line shows.
constexpr double kStraightTolerance = 0.2;
// Points a straight run may span at most, which bounds the checks per point.
constexpr qsizetype kLongestRun = 32;

void keepCorners(const QPolygonF& points, QPolygonF& corners)
{
    corners.clear();
    if (points.isEmpty())
        return;
    corners.append(points.first());
    qsizetype start = 0;
    while (start + 1 < points.size()) {
        qsizetype end = start + 1;
        while (end + 1 < points.size() && end + 1 - start <= kLongestRun) {
            const QPointF a = points.at(start);
            const QPointF d = points.at(end + 1) - a;
            const double lengthSquared = d.x() * d.x() + d.y() * d.y();
            // Pixel distances: no overflow for hypot to guard against.
            const double length = std::sqrt(lengthSquared);
            bool straight = length > 0;
            for (qsizetype k = start + 1; straight && k <= end; ++k) {
                const QPointF v = points.at(k) - a;
                const double along = (v.x() * d.x() + v.y() * d.y()) / lengthSquared;
                const double off = std::fabs(v.x() * d.y() - v.y() * d.x()) / length;
                straight = along >= 0.0 && along <= 1.0 && off <= kStraightTolerance;
            }
            if (!straight)
                break;
            ++end;
        }
        corners.append(points.at(end));
        start = end;
    }
}

QRectF lineClip(const QRectF& plot)
{
    QRectF clip(QPointF(0, 0), plot.size());
    const double x1 = plot.x() - std::trunc(plot.x());
    const double y1 = plot.y() - std::trunc(plot.y());
    const double x2 = (clip.width() + 0.5) - std::trunc(clip.width() + 0.5);
    const double y2 = (clip.height() + 0.5) - std::trunc(clip.height() + 0.5);
    clip.adjust(-x1, -y1, std::max(x1, x2), std::max(y1, y2));
    return clip.translated(plot.topLeft());
}

size_t textKey(const QGraphicsItem* item, const QRectF& rect, double dpr)
{
    const QTransform t = item->sceneTransform();
    size_t seed = qHashMulti(0, item->type(), t.m11(), t.m12(), t.m21(), t.m22(), t.dx() - rect.x(),
                             t.dy() - rect.y(), rect.width(), rect.height(), dpr, item->effectiveOpacity());
    if (const auto* text = qgraphicsitem_cast<const QGraphicsTextItem*>(item)) {
        const QTextDocument* document = text->document();
        seed = qHashMulti(seed, document->toPlainText(), qHash(document->defaultFont()), document->textWidth(),
                          document->documentMargin(), text->defaultTextColor().rgba());
    } else if (const auto* simple = qgraphicsitem_cast<const QGraphicsSimpleTextItem*>(item)) {
        seed = qHashMulti(seed, simple->text(), qHash(simple->font()), simple->brush().color().rgba());
    }
    return seed;
}

} // namespace chartplot

namespace {

// The two value axes a series is drawn over.
struct SeriesAxes {
    QValueAxis* x = nullptr;
    QValueAxis* y = nullptr;
};

SeriesAxes axesOf(QAbstractSeries* series)
{
    SeriesAxes axes;
    for (QAbstractAxis* axis : series->attachedAxes()) {
        auto* value = qobject_cast<QValueAxis*>(axis);
        if (!value)
            continue;
        if (value->orientation() == Qt::Horizontal)
            axes.x = value;
        else
            axes.y = value;
    }
    return axes;
}

// The stretch [from, to) of a series' points that can show between `min`
// and `max` on its x axis: where the points come in time order (x finite and
// never falling), those in that range with the one before it and the one
// after, whose lines lead in and out; else all of them. A recording of hours
// with seconds of it in view costs its seconds.
std::pair<qsizetype, qsizetype> shownStretch(const QList<QPointF>& points, double min, double max)
{
    const qsizetype n = points.size();
    for (qsizetype i = 0; i < n; ++i) {
        const double x = points.at(i).x();
        if (!std::isfinite(x) || (i > 0 && x < points.at(i - 1).x()))
            return {0, n};
    }
    const auto byX = [](const QPointF& p, double x) { return p.x() < x; };
    const auto first = std::lower_bound(points.cbegin(), points.cend(), min, byX);
    const auto last = std::upper_bound(points.cbegin(), points.cend(), max,
                                       [](double x, const QPointF& p) { return x < p.x(); });
    return {std::max<qsizetype>(first - points.cbegin() - 1, 0), std::min<qsizetype>(last - points.cbegin() + 1, n)};
}

} // namespace

// Held by the painters alone: the shaped glyphs go with the last of them,
// while their fonts are still there.
std::shared_ptr<ChartPlotPainter::ShapedLabels> ChartPlotPainter::sharedShapedLabels()
{
    static std::weak_ptr<ShapedLabels> shared;
    std::shared_ptr<ShapedLabels> labels = shared.lock();
    if (!labels) {
        labels = std::make_shared<ShapedLabels>();
        shared = labels;
    }
    return labels;
}

ChartPlotPainter::ChartPlotPainter(QQuickItem* parent)
    : QQuickPaintedItem(parent)
    , shapedLabels_(sharedShapedLabels())
{
}

ChartPlotPainter::~ChartPlotPainter() { detach(); }

void ChartPlotPainter::setChartView(QQuickItem* view)
{
    if (view == view_)
        return;
    detach();
    view_ = view;
    emit chartViewChanged();
    if (isComponentComplete())
        attach();
}

QObject* ChartPlotPainter::labelledAxis() const { return labelledAxis_.data(); }

void ChartPlotPainter::setLabelledAxis(QObject* axis)
{
    auto* value = qobject_cast<QValueAxis*>(axis);
    if (value == labelledAxis_.data())
        return;
    QObject::disconnect(labelledAxisWatch_);
    labelledAxis_ = value;
    // Queued: a range moved with new points reaches the scene as a change of
    // its own, posted, which this joins instead of asking for a frame before
    // it (a second frame where the frames are drawn on a thread of their own).
    if (value)
        labelledAxisWatch_ = connect(value, &QValueAxis::rangeChanged, this, &ChartPlotPainter::refresh,
                                     Qt::QueuedConnection);
    refresh();
    emit labelledAxisChanged();
}

void ChartPlotPainter::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    attach();
}

void ChartPlotPainter::attach()
{
    if (!view_ || chart_)
        return;
    // A chart view keeps its chart in a graphics scene of its own.
    auto* scene = view_->findChild<QGraphicsScene*>(QString(), Qt::FindDirectChildrenOnly);
    if (!scene)
        return;
    QChart* chart = nullptr;
    for (QGraphicsItem* item : scene->items()) {
        if (!item->parentItem() && item->isWidget()) {
            chart = qobject_cast<QChart*>(static_cast<QGraphicsWidget*>(item));
            if (chart)
                break;
        }
    }
    if (!chart)
        return;
    scene_ = scene;
    chart_ = chart;
    // The view renders its scene whenever the scene reports a change: without
    // that report it renders nothing, and without contents it shows nothing.
    QObject::disconnect(scene, &QGraphicsScene::changed, view_, nullptr);
    view_->setFlag(QQuickItem::ItemHasContents, false);
    // Nor does it render on its own (a new antialiasing asks for that), and
    // a render it has already queued, as every view set up antialiased has
    // when its painter comes, would only draw a picture nobody is shown.
    QObject::disconnect(view_, SIGNAL(needRender()), view_, nullptr);
    QCoreApplication::removePostedEvents(view_, QEvent::MetaCall);
    view_->update();
    // A change notice with no region tells of nothing that shows (the scene
    // had asked itself to look and found nothing): no frame for it.
    watches_ << connect(scene, &QGraphicsScene::changed, this,
                        [this](const QList<QRectF>& region) {
                            if (!region.isEmpty())
                                refresh();
                        })
             << connect(chart, &QChart::plotAreaChanged, this, &ChartPlotPainter::refresh)
             << connect(view_, &QQuickItem::visibleChanged, this, [this] { setVisible(view_->isVisible()); })
             << connect(view_, &QQuickItem::opacityChanged, this, [this] { setOpacity(view_->opacity()); })
             << connect(view_, &QObject::destroyed, this, [this] { detach(); });
    setVisible(view_->isVisible());
    setOpacity(view_->opacity());
    refresh();
    emit activeChanged();
}

void ChartPlotPainter::detach()
{
    for (const auto& watch : std::as_const(watches_))
        QObject::disconnect(watch);
    watches_.clear();
    const bool wasActive = chart_ != nullptr;
    if (wasActive && view_ && scene_) {
        // The view this painter leaves draws itself again, from now on.
        view_->setFlag(QQuickItem::ItemHasContents, true);
        if (!QObject::connect(scene_, SIGNAL(changed(QList<QRectF>)), view_, SLOT(sceneChanged(QList<QRectF>)))
            || !QObject::connect(view_, SIGNAL(needRender()), view_, SLOT(renderScene()), Qt::QueuedConnection))
            qWarning("[ChartPlotPainter] the chart view left behind cannot draw itself again");
        scene_->update();
    }
    chart_ = nullptr;
    scene_ = nullptr;
    layerItems_.clear();
    textItems_.clear();
    layer_ = QImage();
    basePart_ = QImage();
    textImages_.clear();
    labels_.clear();
    layerKey_ = 0;
    framed_ = false;
    if (wasActive) {
        update();
        emit activeChanged();
    }
}

// A change of the chart is looked at before the next frame, which is drawn
// only if what it would show differs from what is shown.
//
// The item is marked for its next frame here as well, outside any frame:
// marked from its polish, which runs inside the frame, it would still be
// drawn in that frame, but the software scene graph's loop would take the
// mark for a request of one more frame and present a second one that draws
// nothing, after every change. A frame that shows what is shown already
// keeps the picture it has (paintDue_).
void ChartPlotPainter::refresh()
{
    polish();
    update();
    updateAsked_ = true;
}

void ChartPlotPainter::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (chart_)
        refresh();
}

// On the window's thread before each frame: paint may run on the render
// thread, so the scene is read there only as it stands now, and no text is
// laid out there.
void ChartPlotPainter::updatePolish()
{
    layerItems_.clear();
    textItems_.clear();
    labels_.clear();
    layerKeyPolished_ = false;
    if (!chart_ || !scene_)
        return;
    collectLabels();
    for (QGraphicsItem* item : scene_->items(Qt::AscendingOrder)) {
        if (!isDrawn(item))
            continue;
        if (isLayerItem(item)) {
            layerItems_ << item;
        } else if (isTextItem(item)) {
            auto* text = qgraphicsitem_cast<QGraphicsTextItem*>(item);
            auto* simple = qgraphicsitem_cast<QGraphicsSimpleTextItem*>(item);
            // Labels set transparent keep their room in the layout and show
            // nothing: nothing to draw.
            if ((text && text->defaultTextColor().alpha() == 0) || (simple && simple->brush().color().alpha() == 0))
                continue;
            if (text)
                text->document()->documentLayout()->documentSize();
            textItems_ << item;
        }
    }
    // The layer's key, for this frame's paint as well.
    polishedLayerKey_ = layerKey();
    layerKeyPolished_ = true;
    const size_t key = frameKey(polishedLayerKey_);
    if (!framed_ || key != frameKey_) {
        frameKey_ = key;
        framed_ = true;
        paintDue_ = true;
        if (!updateAsked_)
            update();
    }
}

// Where the chart sets a bottom axis' labels: this far below the plot, the
// top of their text's line.
constexpr double kLabelGap = 5.0;

void ChartPlotPainter::collectLabels()
{
    QValueAxis* axis = labelledAxis_.data();
    if (!axis || axis->isVisible() || !axis->labelsVisible())
        return;
    const QRectF plot = chart_->mapRectToScene(chart_->plotArea());
    const int ticks = axis->tickCount();
    const double span = axis->max() - axis->min();
    if (ticks < 2 || !(span > 0) || !std::isfinite(span) || plot.width() <= 0)
        return;
    // As the chart writes a value axis' labels: its format, or one decimal
    // more than the tick spacing's first digit needs, at least one.
    const QByteArray format = axis->labelFormat().toLatin1();
    const int decimals = std::max(int(-std::floor(std::log10(span / (ticks - 1)))), 0) + 1;
    const QFont font = axis->labelsFont();
    const QFontMetricsF metrics(font);
    const size_t fontKey = qHash(font);
    for (int i = 0; i < ticks; ++i) {
        const double value = axis->min() + span * (axis->isReverse() ? ticks - 1 - i : i) / (ticks - 1);
        Label label;
        label.text = format.isEmpty() ? QString::number(value, 'f', decimals) : QString::asprintf(format.constData(), value);
        const ShapedLabel& shaped = shapedLabel(label.text, font, fontKey, metrics);
        const double width = shaped.advance;
        label.glyphs = shaped.glyphs;
        label.ascent = shaped.ascent;
        const double left = plot.left() + plot.width() * i / (ticks - 1) - std::ceil(width) / 2;
        const double top = plot.bottom() + kLabelGap;
        label.baseline = QPointF(left, top + metrics.ascent());
        label.rect = QRectF(QPointF(std::floor(left) - 1, std::floor(top) - 1),
                            QPointF(std::ceil(left + width) + 1, std::ceil(top + metrics.height()) + 1));
        label.font = font;
        label.colour = axis->labelsColor();
        labels_ << label;
    }
}

// A sliding axis' labels are mostly the texts of the frames before, at the
// next tick along: each is shaped once, while it comes back, and drawn from
// its glyphs, which lays them where drawing the text would.
const ChartPlotPainter::ShapedLabel& ChartPlotPainter::shapedLabel(const QString& text, const QFont& font,
                                                                   size_t fontKey, const QFontMetricsF& metrics)
{
    QHash<size_t, ShapedLabel>& current = shapedLabels_->current;
    QHash<size_t, ShapedLabel>& previous = shapedLabels_->older;
    const size_t key = qHashMulti(fontKey, text);
    auto found = current.find(key);
    if (found != current.end() && found->text == text && found->font == font)
        return *found;
    auto older = previous.find(key);
    if (older != previous.end() && older->text == text && older->font == font) {
        found = current.insert(key, *older);
    } else {
        ShapedLabel shaped;
        shaped.text = text;
        shaped.font = font;
        shaped.advance = metrics.horizontalAdvance(text);
        QTextLayout layout(text, font);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        shaped.ascent = line.ascent();
        shaped.glyphs = layout.glyphRuns();
        found = current.insert(key, shaped);
    }
    // Two generations of a few hundred: a text comes back within the frames
    // the axis takes to slide by its width, and the older ones go.
    if (current.size() >= kShapedLabelGeneration) {
        previous.swap(current);
        current.clear();
        found = current.insert(key, previous.value(key));
    }
    return *found;
}

size_t ChartPlotPainter::layerKey() const
{
    size_t seed = qHashMulti(0, width(), height(), window() ? window()->effectiveDevicePixelRatio() : 1.0,
                             view_ && view_->antialiasing(), chart_->backgroundRoundness(),
                             chart_->isDropShadowEnabled());
    for (const QGraphicsItem* item : layerItems_) {
        const QTransform t = item->sceneTransform();
        seed = qHashMulti(seed, quintptr(item), item->type(), item->effectiveOpacity(), t.m11(), t.m12(), t.m21(),
                          t.m22(), t.dx(), t.dy());
        if (const auto* rect = qgraphicsitem_cast<const QGraphicsRectItem*>(item)) {
            hashRect(seed, rect->rect());
            hashBrush(seed, rect->brush());
            hashPen(seed, rect->pen());
        } else if (const auto* line = qgraphicsitem_cast<const QGraphicsLineItem*>(item)) {
            const QLineF l = line->line();
            seed = qHashMulti(seed, l.x1(), l.y1(), l.x2(), l.y2());
            hashPen(seed, line->pen());
        } else if (const auto* shape = dynamic_cast<const QAbstractGraphicsShapeItem*>(item)) {
            hashRect(seed, item->boundingRect());
            hashBrush(seed, shape->brush());
            hashPen(seed, shape->pen());
        } else {
            hashRect(seed, item->boundingRect());
        }
    }
    return seed;
}

size_t ChartPlotPainter::frameKey(size_t layer)
{
    const double dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QPointF offset = mapToItem(view_, QPointF(0, 0));
    size_t seed = qHashMulti(layer, offset.x(), offset.y(), view_->width(), view_->height());
    for (const QGraphicsItem* item : textItems_) {
        const QRectF rect = textRect(item);
        hashRect(seed, rect);
        seed = qHashMulti(seed, textKey(item, rect, dpr));
    }
    polishedStillKey_ = seed;
    for (const Label& label : labels_) {
        seed = qHashMulti(seed, label.text, label.baseline.x(), label.baseline.y(), qHash(label.font),
                          label.colour.rgba());
    }
    hashRect(seed, chart_->mapRectToScene(chart_->plotArea()));
    for (QAbstractSeries* series : chart_->series()) {
        seed = qHashMulti(seed, quintptr(series), int(series->type()), series->isVisible(), series->opacity());
        for (const QAbstractAxis* axis : series->attachedAxes()) {
            seed = qHashMulti(seed, quintptr(axis), int(axis->orientation()), axis->isReverse());
            if (const auto* value = qobject_cast<const QValueAxis*>(axis))
                seed = qHashMulti(seed, value->min(), value->max());
        }
        const auto* xy = qobject_cast<const QXYSeries*>(series);
        if (!xy)
            continue;
        const QPen pen = xy->pen();
        hashPen(seed, pen);
        seed = qHashMulti(seed, int(pen.joinStyle()), pen.miterLimit(), pen.isCosmetic(), pen.dashOffset(),
                          xy->pointsVisible(), xy->markerSize());
        for (const qreal dash : pen.dashPattern())
            seed = qHashMulti(seed, dash);
        const QList<QPointF> points = xy->points();
        seed = qHashMulti(seed, points.size(),
                          qHashBits(points.constData(), size_t(points.size()) * sizeof(QPointF)));
    }
    return seed;
}

void ChartPlotPainter::collectSeries(QRectF& clip)
{
    shapes_.clear();
    drawnCounts_.clear();
    clip = chart_->mapRectToScene(lineClip(chart_->plotArea()));
    const QRectF plot = chart_->mapRectToScene(chart_->plotArea());
    if (plot.width() <= 0 || plot.height() <= 0)
        return;
    const double dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const qint64 columns = qint64(std::ceil(plot.width() * dpr));
    for (QAbstractSeries* series : chart_->series()) {
        auto* xy = qobject_cast<QXYSeries*>(series);
        if (!xy || series->type() != QAbstractSeries::SeriesTypeLine)
            continue;
        int drawn = 0;
        const SeriesAxes axes = axesOf(series);
        if (!series->isVisible() || !axes.x || !axes.y || !(axes.x->max() > axes.x->min())
            || !(axes.y->max() > axes.y->min())) {
            drawnCounts_ << drawn;
            continue;
        }
        const double xScale = plot.width() / (axes.x->max() - axes.x->min());
        const double yScale = plot.height() / (axes.y->max() - axes.y->min());
        const double xOrigin = axes.x->isReverse() ? plot.right() : plot.left();
        const double xSign = axes.x->isReverse() ? -1.0 : 1.0;
        const double yOrigin = axes.y->isReverse() ? plot.top() : plot.bottom();
        const double ySign = axes.y->isReverse() ? 1.0 : -1.0;
        const QList<QPointF> points = xy->points();
        const auto [from, to] = shownStretch(points, axes.x->min(), axes.x->max());
        const auto toPixel = [&](const QPointF& p) {
            return QPointF(xOrigin + xSign * (p.x() - axes.x->min()) * xScale,
                           yOrigin + ySign * (p.y() - axes.y->min()) * yScale);
        };

        SeriesShape shape;
        shape.pen = xy->pen();
        shape.opacity = series->opacity();
        polyline_.clear();
        // More than two corners a column of the stretch a piece spans
        // (thinned here to its columns or not): the line runs up and down
        // each column, a band whose pixels its segments cover whole, drawn
        // one by one far faster than as one polyline with a join at every
        // turn. A smooth dense line (a curve sampled finer than its pixels)
        // stays one polyline of its corners, a fraction of its points, which
        // draws far faster than all its points apart and is how the chart
        // draws it.
        const bool thinned = to - from > 4 * columns;
        const auto dense = [&](const QPolygonF& piece) {
            if (piece.size() <= 2 * columns)
                return false;
            double left = piece.first().x();
            double right = left;
            for (const QPointF& p : piece) {
                left = std::min(left, p.x());
                right = std::max(right, p.x());
            }
            const double spanColumns = std::ceil((right - left) * dpr);
            if (!(double(piece.size()) > 2.0 * spanColumns))
                return false;
            keepCorners(piece, corners_);
            return double(corners_.size()) > 2.0 * spanColumns;
        };
        const auto flush = [&] {
            if (!polyline_.isEmpty()) {
                corners_.clear();
                const bool band = dense(polyline_);
                // The corners the decision found, kept for the drawing.
                shape.pieces.append(Piece {polyline_, band, band ? QPolygonF() : corners_});
            }
            drawn += int(polyline_.size());
            polyline_.clear();
        };
        const auto keep = [&](qsizetype i) {
            const QPointF& p = points.at(i);
            if (!std::isfinite(p.x()) || !std::isfinite(p.y())) {
                flush(); // a gap, not a line through a point that is not there
                return;
            }
            polyline_.append(toPixel(p));
        };
        if (thinned) {
            // More points than the columns can show: of each column's run only
            // what changes its pixels. Points left and right of the plot fall
            // into its edge columns, which keeps the lines that lead out.
            const double columnScale = xScale * dpr;
            forEachPixelColumnPoint(
                from, to,
                [&](qsizetype i) {
                    const QPointF& p = points.at(i);
                    const double x = xSign * (p.x() - axes.x->min());
                    const qint64 c = pixelColumnOf(x, p.y(), 0.0, columnScale);
                    return c == kLoneColumn ? c : std::clamp<qint64>(c, -1, columns);
                },
                [&](qsizetype i) { return points.at(i).y(); }, keep);
        } else {
            for (qsizetype i = from; i < to; ++i)
                keep(i);
        }
        flush();
        if (xy->pointsVisible()) {
            shape.dotRadius = xy->markerSize() / 2.0;
            for (qsizetype i = from; i < to; ++i) {
                const QPointF& p = points.at(i);
                if (std::isfinite(p.x()) && std::isfinite(p.y()))
                    shape.dots.append(toPixel(p));
            }
        }
        shapes_.append(shape);
        drawnCounts_ << drawn;
    }
}

QSGNode* ChartPlotPainter::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data)
{
    updateAsked_ = false;
    // The key the polish took holds for this frame only.
    const auto unpolished = qScopeGuard([this] { layerKeyPolished_ = false; });
    // What the node shows is what this frame would draw: it stays as it is.
    const bool kept = oldNode && !std::exchange(paintDue_, false) && chart_ && scene_ && view_ && width() > 0
        && height() > 0;
    const QSGRendererInterface* renderer = window() ? window()->rendererInterface() : nullptr;
    if (!renderer)
        return QQuickPaintedItem::updatePaintNode(oldNode, data);
    if (renderer->graphicsApi() == QSGRendererInterface::Software) {
        if (kept && chartplot::softwareFrameSmooth(oldNode) == smooth())
            return oldNode;
        return updateSoftwareNode(oldNode);
    }
    if (kept)
        return oldNode;
    return updateNodes(oldNode);
}

} // namespace corvane::hmi
