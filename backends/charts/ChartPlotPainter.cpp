#include "backends/charts/ChartPlotPainter.h"

#include "backends/charts/PixelColumns.h"

#include <QtCharts/QAbstractAxis>
#include <QtCharts/QAbstractSeries>
#include <QtCharts/QChart>
#include <QtCharts/QValueAxis>
#include <QtCharts/QXYSeries>

#include <QAbstractTextDocumentLayout>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QPainter>
#include <QQuickWindow>
#include <QStyleOptionGraphicsItem>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>

namespace corvane::hmi {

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
}

void hashRect(size_t& seed, const QRectF& r)
{
    seed = qHashMulti(seed, r.x(), r.y(), r.width(), r.height());
}

// How far, in pixels, a point may lie off the segment drawn past it: below
// what the antialiased edge of a line shows.
constexpr double kStraightTolerance = 0.2;
// Points a straight run may span at most, which bounds the checks per point.
constexpr qsizetype kLongestRun = 32;

// The polyline's corners: of each run of points that lies within the
// tolerance of one straight line only the run's ends are kept, so a curve
// sampled more finely than its pixels costs a fraction of its points.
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
            const double length = std::hypot(d.x(), d.y());
            bool straight = length > 0;
            for (qsizetype k = start + 1; straight && k <= end; ++k) {
                const QPointF v = points.at(k) - a;
                const double along = (v.x() * d.x() + v.y() * d.y()) / (length * length);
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

} // namespace

ChartPlotPainter::ChartPlotPainter(QQuickItem* parent)
    : QQuickPaintedItem(parent)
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
    view_->update();
    watches_ << connect(scene, &QGraphicsScene::changed, this, &ChartPlotPainter::refresh)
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
        if (!QObject::connect(scene_, SIGNAL(changed(QList<QRectF>)), view_, SLOT(sceneChanged(QList<QRectF>))))
            qWarning("[ChartPlotPainter] the chart view left behind cannot draw itself again");
        scene_->update();
    }
    chart_ = nullptr;
    scene_ = nullptr;
    layerItems_.clear();
    textItems_.clear();
    layer_ = QImage();
    layerKey_ = 0;
    if (wasActive) {
        update();
        emit activeChanged();
    }
}

void ChartPlotPainter::refresh()
{
    polish();
    update();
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
    if (!chart_ || !scene_)
        return;
    for (QGraphicsItem* item : scene_->items(Qt::AscendingOrder)) {
        if (!isDrawn(item))
            continue;
        if (isLayerItem(item)) {
            layerItems_ << item;
        } else if (isTextItem(item)) {
            if (auto* text = qgraphicsitem_cast<QGraphicsTextItem*>(item))
                text->document()->documentLayout()->documentSize();
            textItems_ << item;
        }
    }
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

void ChartPlotPainter::paintLayer(QPainter* painter) const
{
    const QTransform base = painter->transform();
    QStyleOptionGraphicsItem option;
    for (QGraphicsItem* item : layerItems_) {
        painter->setTransform(item->sceneTransform() * base);
        painter->setOpacity(item->effectiveOpacity());
        option.exposedRect = item->boundingRect();
        item->paint(painter, &option, nullptr);
    }
    painter->setTransform(base);
    painter->setOpacity(1.0);
}

void ChartPlotPainter::paintTexts(QPainter* painter) const
{
    const QTransform base = painter->transform();
    for (QGraphicsItem* item : textItems_) {
        painter->setTransform(item->sceneTransform() * base);
        painter->setOpacity(item->effectiveOpacity());
        if (auto* text = qgraphicsitem_cast<QGraphicsTextItem*>(item)) {
            // The chart laid its texts out when it set them: draw those lines
            // as they stand instead of painting each document anew.
            // (A block's layout carries its place in the document, margin
            // included.)
            QTextDocument* document = text->document();
            painter->setPen(text->defaultTextColor());
            for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
                if (QTextLayout* lines = block.layout())
                    lines->draw(painter, QPointF());
            }
        } else if (auto* simple = qgraphicsitem_cast<QGraphicsSimpleTextItem*>(item)) {
            painter->setFont(simple->font());
            painter->setPen(QPen(simple->brush(), 0));
            painter->drawText(simple->boundingRect(), Qt::AlignLeft | Qt::AlignTop, simple->text());
        }
    }
    painter->setTransform(base);
    painter->setOpacity(1.0);
}

void ChartPlotPainter::paintSeries(QPainter* painter)
{
    drawnCounts_.clear();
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
        const auto toPixel = [&](const QPointF& p) {
            return QPointF(xOrigin + xSign * (p.x() - axes.x->min()) * xScale,
                           yOrigin + ySign * (p.y() - axes.y->min()) * yScale);
        };

        painter->save();
        painter->setClipRect(plot, Qt::IntersectClip);
        painter->setOpacity(series->opacity());
        painter->setPen(xy->pen());
        painter->setBrush(Qt::NoBrush);
        polyline_.clear();
        // Thinned and still more than two points a column: the line runs up
        // and down each column, a band whose pixels its segments cover whole,
        // drawn one by one far faster than as one polyline with a join at
        // every turn.
        const bool thinned = points.size() > 4 * columns;
        const auto flush = [&] {
            if (thinned && polyline_.size() > 2 * columns) {
                segments_.clear();
                for (qsizetype i = 1; i < polyline_.size(); ++i)
                    segments_.append(QLineF(polyline_.at(i - 1), polyline_.at(i)));
                painter->drawLines(segments_);
            } else if (polyline_.size() > 1) {
                // One polyline, joined as the chart joins its lines: segments
                // drawn apart would blend twice where their ends overlap.
                keepCorners(polyline_, corners_);
                painter->drawPolyline(corners_);
            } else if (polyline_.size() == 1) {
                painter->drawPoint(polyline_.first());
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
                0, points.size(),
                [&](qsizetype i) {
                    const QPointF& p = points.at(i);
                    const double x = xSign * (p.x() - axes.x->min());
                    const qint64 c = pixelColumnOf(x, p.y(), 0.0, columnScale);
                    return c == kLoneColumn ? c : std::clamp<qint64>(c, -1, columns);
                },
                [&](qsizetype i) { return points.at(i).y(); }, keep);
        } else {
            for (qsizetype i = 0; i < points.size(); ++i)
                keep(i);
        }
        flush();
        if (xy->pointsVisible()) {
            const double radius = xy->markerSize() / 2.0;
            painter->setPen(Qt::NoPen);
            painter->setBrush(xy->pen().color());
            for (const QPointF& p : points) {
                if (std::isfinite(p.x()) && std::isfinite(p.y()))
                    painter->drawEllipse(toPixel(p), radius, radius);
            }
        }
        painter->restore();
        drawnCounts_ << drawn;
    }
}

void ChartPlotPainter::paint(QPainter* painter)
{
    if (!chart_ || !scene_ || !view_)
        return;
    // The scene's coordinates are the view's: this item may sit elsewhere.
    painter->translate(-mapToItem(view_, QPointF(0, 0)));
    const bool smooth = view_->antialiasing();
    painter->setRenderHint(QPainter::Antialiasing, smooth);
    painter->setRenderHint(QPainter::TextAntialiasing, smooth);

    const size_t key = layerKey();
    if (layer_.isNull() || key != layerKey_) {
        const double dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
        layer_ = QImage((QSizeF(view_->width(), view_->height()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        layer_.setDevicePixelRatio(dpr);
        layer_.fill(Qt::transparent);
        QPainter layerPainter(&layer_);
        layerPainter.setRenderHint(QPainter::Antialiasing, smooth);
        paintLayer(&layerPainter);
        layerKey_ = key;
    }
    painter->drawImage(QPointF(0, 0), layer_);
    paintTexts(painter);
    paintSeries(painter);
    ++paints_;
}

} // namespace corvane::hmi
