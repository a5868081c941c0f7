#include "backends/charts/ChartPlotPainter.h"

#include "backends/charts/PixelColumns.h"
#include "backends/charts/PolylineStroke.h"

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
#include <QPainter>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSGClipNode>
#include <QSGGeometryNode>
#include <QSGImageNode>
#include <QSGRenderNode>
#include <QSGRendererInterface>
#include <QSGTexture>
#include <QSGVertexColorMaterial>
#include <QStyleOptionGraphicsItem>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace corvane::hmi {

namespace {

// Rows of device pixels a fill that is not of one plain colour is painted
// in at a time: so few rows give the raster engine too few spans to share
// out among its thread pool.
constexpr int kBandRows = 16;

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

// What a text shows and where within whole pixels, for the pictures of the
// texts kept while they stay the same.
size_t textKey(const QGraphicsItem* item, const QRectF& rect, double dpr);

// The whole pixels a text item covers, with a pixel to spare on each side.
QRectF textRect(const QGraphicsItem* item)
{
    const QRectF bounds = item->sceneTransform().mapRect(item->boundingRect());
    if (bounds.isEmpty())
        return {};
    return QRectF(QPointF(std::floor(bounds.left()) - 1, std::floor(bounds.top()) - 1),
                  QPointF(std::ceil(bounds.right()) + 1, std::ceil(bounds.bottom()) + 1));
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

// Where the chart clips its lines, in its own coordinates: the plot area
// grown by less than a pixel on each side (its left and top edges out to
// whole pixels, its right and bottom ones by as much or by what rounds its
// size), so that a line along an edge of the plot shows its inner half.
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

void ChartPlotPainter::paintLabel(QPainter* painter, const Label& label)
{
    painter->setPen(label.colour);
    if (!label.glyphs.isEmpty()) {
        const QPointF origin = label.baseline - QPointF(0, label.ascent);
        for (const QGlyphRun& run : label.glyphs)
            painter->drawGlyphRun(origin, run);
        return;
    }
    painter->setFont(label.font);
    painter->drawText(label.baseline, label.text);
}

QImage ChartPlotPainter::labelImage(const Label& label, double dpr, bool smooth) const
{
    QImage image((label.rect.size() * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, smooth);
    painter.setRenderHint(QPainter::TextAntialiasing, smooth);
    painter.translate(-label.rect.topLeft());
    paintLabel(&painter, label);
    return image;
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

void ChartPlotPainter::paintLayer(QPainter* painter) const
{
    const QTransform base = painter->transform();
    const double dpr = painter->device()->devicePixelRatioF();
    QStyleOptionGraphicsItem option;
    for (QGraphicsItem* item : layerItems_) {
        const QTransform transform = item->sceneTransform() * base;
        painter->setOpacity(item->effectiveOpacity());
        option.exposedRect = item->boundingRect();
        const auto* shape = dynamic_cast<const QAbstractGraphicsShapeItem*>(item);
        const Qt::BrushStyle style = shape ? shape->brush().style() : Qt::NoBrush;
        if (style == Qt::NoBrush || style == Qt::SolidPattern) {
            painter->setTransform(transform);
            item->paint(painter, &option, nullptr);
            continue;
        }
        // A fill of more than a few rows that is not of one plain colour
        // (the default chart background is a gradient) is blended by the
        // raster engine on its thread pool while this thread waits: on a
        // busy machine the wait for those threads costs far more than the
        // fill. Painted in bands of whole device pixel rows, clipped, each
        // band stays on this thread and every pixel comes out as in one fill.
        const QRectF bounds = transform.mapRect(item->boundingRect().adjusted(-1, -1, 1, 1));
        const int top = int(std::floor(bounds.top() * dpr));
        const int bottom = int(std::ceil(bounds.bottom() * dpr));
        for (int row = top; row < bottom; row += kBandRows) {
            painter->setTransform(base);
            painter->setClipRect(QRectF(bounds.left() - 1, row / dpr, bounds.width() + 2,
                                        std::min(kBandRows, bottom - row) / dpr));
            painter->setTransform(transform);
            item->paint(painter, &option, nullptr);
        }
        painter->setClipping(false);
    }
    painter->setTransform(base);
    painter->setOpacity(1.0);
}

void ChartPlotPainter::paintTexts(QPainter* painter, const QList<QGraphicsItem*>& items) const
{
    const QTransform base = painter->transform();
    for (QGraphicsItem* item : items) {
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
        const auto toPixel = [&](const QPointF& p) {
            return QPointF(xOrigin + xSign * (p.x() - axes.x->min()) * xScale,
                           yOrigin + ySign * (p.y() - axes.y->min()) * yScale);
        };

        SeriesShape shape;
        shape.pen = xy->pen();
        shape.opacity = series->opacity();
        polyline_.clear();
        // Thinned and still more than two points a column: the line runs up
        // and down each column, a band whose pixels its segments cover whole,
        // drawn one by one far faster than as one polyline with a join at
        // every turn. So is a series that came thinned to its columns
        // already, with more than two points a column of the stretch it
        // spans, if it keeps more than two corners a column: a smooth dense
        // line (a curve sampled finer than its pixels) stays one polyline of
        // its corners, a fraction of its points, which draws far faster than
        // all its points apart and is how the chart draws it.
        const bool thinned = points.size() > 4 * columns;
        const auto dense = [&](const QPolygonF& piece) {
            if (piece.size() <= 2 * columns)
                return false;
            if (thinned)
                return true;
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
            shape.dotRadius = xy->markerSize() / 2.0;
            for (const QPointF& p : points) {
                if (std::isfinite(p.x()) && std::isfinite(p.y()))
                    shape.dots.append(toPixel(p));
            }
        }
        shapes_.append(shape);
        drawnCounts_ << drawn;
    }
}

void ChartPlotPainter::paintSeries(QPainter* painter)
{
    QRectF clip;
    collectSeries(clip);
    for (const SeriesShape& shape : std::as_const(shapes_)) {
        painter->save();
        painter->setClipRect(clip, Qt::IntersectClip);
        painter->setOpacity(shape.opacity);
        painter->setPen(shape.pen);
        painter->setBrush(Qt::NoBrush);
        // A translucent polyline is stroked by the raster engine several
        // times slower than an opaque one: it is stroked opaque into a layer
        // of its own, which is then laid over at the line's translucency.
        const double alpha = shape.opacity * shape.pen.color().alphaF();
        QPainter* lines = painter;
        QPainter layerPainter;
        QRect layerRect;
        QRect lineRect; // the part of the layer the line covers
        if (alpha < 1.0) {
            const QPaintDevice* device = painter->device();
            const double dpr = device->devicePixelRatioF();
            layerRect = painter->transform().mapRect(clip).toAlignedRect().intersected(
                QRectF(0, 0, device->width() / dpr, device->height() / dpr).toAlignedRect());
            // Only the line's part of the layer is cleared and laid over.
            QRectF bounds;
            for (const Piece& piece : shape.pieces)
                bounds |= piece.points.boundingRect();
            const double reach = std::max(shape.pen.widthF(), 1.0) + 2.0;
            bounds.adjust(-reach, -reach, reach, reach);
            lineRect = painter->transform().mapRect(bounds).toAlignedRect().intersected(layerRect);
            const QSize size = (QSizeF(layerRect.size()) * dpr).toSize();
            if (lineLayer_.size() != size || lineLayer_.devicePixelRatioF() != dpr) {
                lineLayer_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
                lineLayer_.setDevicePixelRatio(dpr);
            }
        }
        if (!lineRect.isEmpty()) {
            const QRect local = lineRect.translated(-layerRect.topLeft());
            layerPainter.begin(&lineLayer_);
            layerPainter.setCompositionMode(QPainter::CompositionMode_Source);
            layerPainter.fillRect(local, Qt::transparent);
            layerPainter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            layerPainter.setClipRect(local);
            layerPainter.setRenderHints(painter->renderHints());
            layerPainter.setTransform(painter->transform() * QTransform::fromTranslate(-layerRect.x(), -layerRect.y()));
            QPen opaque = shape.pen;
            QColor colour = opaque.color();
            colour.setAlpha(255);
            opaque.setColor(colour);
            layerPainter.setPen(opaque);
            layerPainter.setBrush(Qt::NoBrush);
        }
        // Where the line may cover a pixel, noted only for a paint over the
        // moving part's base, the one paint the next frame lays the base
        // back after: about each segment as far as the pen reaches out from
        // a point (half its width, a square cap's corner, a mitre up to its
        // limit) and an antialiased edge beyond.
        if (paintOverBase_) {
            const double penWidth = shape.pen.widthF() > 0 ? shape.pen.widthF() : 1.0;
            const bool mitred = shape.pen.joinStyle() == Qt::MiterJoin || shape.pen.joinStyle() == Qt::SvgMiterJoin;
            const double extent = penWidth * (mitred ? std::max(shape.pen.miterLimit(), 1.0) : 1.0) + 2.0;
            if (!lineRect.isEmpty()) { // the translucent line's layer is laid over all of it
                const double dpr = painter->device()->devicePixelRatioF();
                touched_ << QRectF(QPointF(lineRect.topLeft()) * dpr, QSizeF(lineRect.size()) * dpr)
                                .toAlignedRect()
                                .adjusted(-1, -1, 1, 1);
            }
            for (const Piece& piece : shape.pieces) {
                const qsizetype count = piece.points.size();
                for (qsizetype i = 0; i < count; ++i) {
                    const QPointF& a = piece.points.at(i);
                    const QPointF& b = piece.points.at(std::min(i + 1, count - 1));
                    touch(painter, QRectF(QPointF(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                                          QPointF(std::max(a.x(), b.x()), std::max(a.y(), b.y())))
                                       .adjusted(-extent, -extent, extent, extent));
                }
            }
            for (const QPointF& p : shape.dots) {
                const double r = shape.dotRadius + 2.0;
                touch(painter, QRectF(p - QPointF(r, r), p + QPointF(r, r)));
            }
        }
        for (const Piece& piece : shape.pieces) {
            if (piece.band) {
                segments_.clear();
                for (qsizetype i = 1; i < piece.points.size(); ++i)
                    segments_.append(QLineF(piece.points.at(i - 1), piece.points.at(i)));
                painter->drawLines(segments_);
            } else if (piece.points.size() > 1) {
                // One polyline, joined as the chart joins its lines: segments
                // drawn apart would blend twice where their ends overlap.
                if (piece.corners.isEmpty())
                    keepCorners(piece.points, corners_);
                strokePolyline(layerPainter.isActive() ? &layerPainter : lines,
                               piece.corners.isEmpty() ? corners_ : piece.corners);
            } else {
                painter->drawPoint(piece.points.first());
            }
        }
        if (layerPainter.isActive()) {
            layerPainter.end();
            const QTransform transform = painter->transform();
            painter->resetTransform();
            painter->setOpacity(alpha);
            const double dpr = lineLayer_.devicePixelRatioF();
            const QRect local = lineRect.translated(-layerRect.topLeft());
            painter->drawImage(QRectF(lineRect), lineLayer_,
                               QRectF(QPointF(local.topLeft()) * dpr, QSizeF(local.size()) * dpr));
            painter->setTransform(transform);
            painter->setOpacity(shape.opacity);
        }
        if (!shape.dots.isEmpty()) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(shape.pen.color());
            for (const QPointF& p : shape.dots)
                painter->drawEllipse(p, shape.dotRadius, shape.dotRadius);
        }
        painter->restore();
    }
}

// The plain items painted anew only when one of them changed.
void ChartPlotPainter::ensureLayer()
{
    const size_t key = layerKeyPolished_ ? polishedLayerKey_ : layerKey();
    if (!layer_.isNull() && key == layerKey_)
        return;
    const double dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    layer_ = QImage((QSizeF(view_->width(), view_->height()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    layer_.setDevicePixelRatio(dpr);
    layer_.fill(Qt::transparent);
    QPainter layerPainter(&layer_);
    layerPainter.setRenderHint(QPainter::Antialiasing, view_->antialiasing());
    paintLayer(&layerPainter);
    layerKey_ = key;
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

    ensureLayer();
    touched_.clear();
    if (!paintOverBase_) {
        if (layerFillsPicture_) // the layer's pixels are the picture's: copied, nothing to blend with
            painter->setCompositionMode(QPainter::CompositionMode_Source);
        if (!paintBase_) // (the moving part's base is the layer's part already)
            painter->drawImage(QPointF(0, 0), layer_);
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        // The texts, each from a picture of its own kept while it stays the
        // same: most of a chart's texts (titles, labels of a still axis) do
        // not change from frame to frame, and a picture is drawn far faster
        // than its glyphs are laid and drawn.
        const double dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
        QHash<size_t, QImage> kept;
        for (QGraphicsItem* item : std::as_const(textItems_)) {
            const QRectF rect = textRect(item);
            if (rect.isEmpty())
                continue;
            const size_t key = textKey(item, rect, dpr);
            QImage image = kept.value(key);
            if (image.isNull())
                image = textImages_.take(key);
            if (image.isNull())
                image = textImage(item, rect, dpr, smooth);
            kept.insert(key, image);
            painter->drawImage(rect.topLeft(), image);
        }
        textImages_.swap(kept);
    }
    if (paintBase_)
        return;
    for (const Label& label : std::as_const(labels_)) {
        paintLabel(painter, label);
        if (paintOverBase_)
            touch(painter, label.rect);
    }
    paintSeries(painter);
    ++paints_;
}

void ChartPlotPainter::touch(const QPainter* painter, const QRectF& rect)
{
    touched_ << painter->deviceTransform().mapRect(rect).toAlignedRect().adjusted(-1, -1, 1, 1);
}

QImage ChartPlotPainter::textImage(QGraphicsItem* item, const QRectF& rect, double dpr, bool smooth) const
{
    QImage image((rect.size() * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, smooth);
    painter.setRenderHint(QPainter::TextAntialiasing, smooth);
    painter.translate(-rect.topLeft());
    paintTexts(&painter, {item});
    return image;
}

// ---- the frame as scene-graph nodes ----

namespace {

// Triangles of the lines, with their colours premultiplied.
struct Mesh {
    std::vector<QSGGeometry::ColoredPoint2D> vertices;
    std::vector<quint32> indices;
    QPolygonF stroke; // the stroke being added, without repeated points

    void clear()
    {
        vertices.clear();
        indices.clear();
    }
    quint32 add(const QPointF& p, const QColor& c, double alpha)
    {
        const double a = c.alphaF() * alpha;
        QSGGeometry::ColoredPoint2D v;
        v.set(float(p.x()), float(p.y()), uchar(std::lround(c.red() * a)), uchar(std::lround(c.green() * a)),
              uchar(std::lround(c.blue() * a)), uchar(std::lround(255 * a)));
        vertices.push_back(v);
        return quint32(vertices.size() - 1);
    }
    void quad(quint32 a, quint32 b, quint32 c, quint32 d) // a-b on one side, c-d on the other
    {
        indices.insert(indices.end(), {a, b, c, b, d, c});
    }
};

// The chart's nodes: the layer, the texts, the lines clipped to the plot.
// The textures live here, on the render thread, and go with the node.
class ChartNode : public QSGNode
{
public:
    ChartNode()
    {
        layer = new QSGNode;
        texts = new QSGNode;
        clip = new QSGClipNode;
        clip->setIsRectangular(true);
        clip->setGeometry(new QSGGeometry(QSGGeometry::defaultAttributes_Point2D(), 4));
        clip->setFlag(QSGNode::OwnsGeometry);
        appendChildNode(layer);
        appendChildNode(texts);
        appendChildNode(clip);
    }
    ~ChartNode() override
    {
        delete layerTexture;
        qDeleteAll(textTextures);
    }

    QSGNode* layer;
    QSGImageNode* layerImage = nullptr;
    QSGTexture* layerTexture = nullptr;
    size_t layerKey = 0;
    QSGNode* texts;
    QHash<size_t, QSGTexture*> textTextures; // by what they show
    QSGClipNode* clip;
    QList<QSGGeometryNode*> lines;
    Mesh mesh; // kept for its room from frame to frame
};

QPointF unit(const QPointF& d)
{
    const double length = std::hypot(d.x(), d.y());
    return length > 0 ? d / length : QPointF();
}

// A stroke along the `count` points from `input` as the raster engine draws
// it antialiased: a core of full cover and, when smooth, a pixel-wide edge
// fading out, joined with a mitre (held to twice the half width) and capped
// as the pen says.
void addStroke(Mesh& mesh, const QPointF* input, qsizetype count, const QPen& pen, double alpha, bool smooth)
{
    QPolygonF& points = mesh.stroke;
    points.clear();
    for (qsizetype i = 0; i < count; ++i) {
        if (points.isEmpty() || input[i] != points.last())
            points.append(input[i]);
    }
    if (points.isEmpty())
        return;
    const double width = pen.widthF() > 0 ? pen.widthF() : 1.0;
    const double half = width / 2.0;
    const bool dot = points.size() == 1;
    if (dot) // a square as wide as the pen
        points = QPolygonF {points.first() - QPointF(half, 0), points.first() + QPointF(half, 0)};
    const qsizetype n = points.size();
    const bool capped = !dot && pen.capStyle() != Qt::FlatCap;
    // Lanes across the stroke, outer edge to outer edge, with their cover.
    double offsets[4];
    double cover[4];
    int lanes = 0;
    double coverCore = 1.0;
    double core = half;
    if (smooth) {
        core = std::max(half - 0.5, 0.0);
        coverCore = std::min(width, 1.0);
        offsets[lanes] = -(half + 0.5), cover[lanes++] = 0.0;
    }
    offsets[lanes] = -core, cover[lanes++] = coverCore;
    offsets[lanes] = core, cover[lanes++] = coverCore;
    if (smooth)
        offsets[lanes] = half + 0.5, cover[lanes++] = 0.0;

    const QColor colour = pen.color();
    const int coreLane = smooth ? 1 : 0;
    const auto across = [&](const QPointF& at, const QPointF& normal, double scale) {
        const quint32 first = quint32(mesh.vertices.size());
        for (int k = 0; k < lanes; ++k)
            mesh.add(at + normal * (offsets[k] * scale), colour, alpha * cover[k]);
        return first;
    };
    const auto join = [&](quint32 from, quint32 to) {
        for (int k = 0; k + 1 < lanes; ++k)
            mesh.quad(from + k, from + k + 1, to + k, to + k + 1);
    };
    quint32 previous = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF in = i > 0 ? unit(points.at(i) - points.at(i - 1)) : unit(points.at(1) - points.at(0));
        const QPointF out = i + 1 < n ? unit(points.at(i + 1) - points.at(i)) : in;
        const QPointF normalIn(-in.y(), in.x());
        const QPointF normalOut(-out.y(), out.x());
        QPointF at = points.at(i);
        if (capped && i == 0)
            at -= out * half;
        if (capped && i == n - 1)
            at += in * half;
        if (normalIn.x() * normalOut.x() + normalIn.y() * normalOut.y() < -0.5) {
            // A turn sharper than 120 degrees, where a mitre would reach out
            // past twice the half width: the segment before ends square, the
            // next starts square, and the notch between them is filled.
            const quint32 end = across(at, normalIn, 1.0);
            join(previous, end);
            const quint32 start = across(at, normalOut, 1.0);
            const quint32 centre = mesh.add(at, colour, alpha * cover[coreLane]);
            mesh.indices.insert(mesh.indices.end(),
                                {centre, end + coreLane, start + coreLane, centre, end + coreLane + 1,
                                 start + coreLane + 1});
            previous = start;
            continue;
        }
        QPointF normal = normalIn + normalOut;
        const double length = std::hypot(normal.x(), normal.y());
        normal /= length;
        const double scale = 1.0 / (normal.x() * normalIn.x() + normal.y() * normalIn.y());
        const quint32 first = across(at, normal, scale);
        if (i > 0)
            join(previous, first);
        previous = first;
    }
}

// A filled round marker with a fading edge.
void addDisc(Mesh& mesh, const QPointF& centre, double radius, const QColor& colour, double alpha, bool smooth)
{
    constexpr int kSides = 16;
    const quint32 middle = mesh.add(centre, colour, alpha);
    const double inner = smooth ? std::max(radius - 0.5, 0.0) : radius;
    const quint32 ring = quint32(mesh.vertices.size());
    for (int k = 0; k < kSides; ++k) {
        const double angle = 2.0 * M_PI * k / kSides;
        const QPointF d(std::cos(angle), std::sin(angle));
        mesh.add(centre + d * inner, colour, alpha);
        if (smooth)
            mesh.add(centre + d * (radius + 0.5), colour, 0.0);
    }
    const int step = smooth ? 2 : 1;
    for (int k = 0; k < kSides; ++k) {
        const quint32 a = ring + quint32(k * step);
        const quint32 b = ring + quint32(((k + 1) % kSides) * step);
        mesh.indices.insert(mesh.indices.end(), {middle, a, b});
        if (smooth)
            mesh.quad(a, a + 1, b, b + 1);
    }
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

} // namespace

namespace {

// Tiles of the moving part's picture, in device pixels: a few rows of a
// few dozen columns, each row of a tile one short copy.
constexpr int kTileWidth = 32;
constexpr int kTileHeight = 8;

int tileColumns(const QSize& size) { return (size.width() + kTileWidth - 1) / kTileWidth; }
int tileRows(const QSize& size) { return (size.height() + kTileHeight - 1) / kTileHeight; }

// The tiles the rectangles (device pixels of a picture of `size`) cover.
void markTiles(std::vector<quint8>& tiles, const QSize& size, const QList<QRect>& rects)
{
    const int columns = tileColumns(size);
    tiles.assign(size_t(columns) * size_t(tileRows(size)), 0);
    const QRect bounds(QPoint(0, 0), size);
    for (const QRect& rect : rects) {
        const QRect r = rect.intersected(bounds);
        if (r.isEmpty())
            continue;
        for (int ty = r.top() / kTileHeight; ty <= r.bottom() / kTileHeight; ++ty) {
            quint8* row = tiles.data() + size_t(ty) * size_t(columns);
            std::fill(row + r.left() / kTileWidth, row + r.right() / kTileWidth + 1, quint8(1));
        }
    }
}

// Lays `base` back into `picture` (both of one size and format) over the
// tiles marked, or all over it.
void restoreTiles(QImage& picture, const QImage& base, const std::vector<quint8>* tiles)
{
    const int width = picture.width();
    const int height = picture.height();
    const int depth = picture.depth() / 8;
    uchar* bits = picture.bits();
    const qsizetype stride = picture.bytesPerLine();
    const uchar* from = base.constBits();
    const qsizetype fromStride = base.bytesPerLine();
    if (!tiles || tiles->size() != size_t(tileColumns(picture.size())) * size_t(tileRows(picture.size()))) {
        for (int y = 0; y < height; ++y)
            std::memcpy(bits + y * stride, from + y * fromStride, size_t(width) * size_t(depth));
        return;
    }
    const int columns = tileColumns(picture.size());
    for (int ty = 0; ty * kTileHeight < height; ++ty) {
        const quint8* row = tiles->data() + size_t(ty) * size_t(columns);
        for (int tx = 0; tx < columns;) {
            if (!row[tx]) {
                ++tx;
                continue;
            }
            int end = tx;
            while (end < columns && row[end])
                ++end;
            const int x = tx * kTileWidth;
            const size_t bytes = size_t(std::min(end * kTileWidth, width) - x) * size_t(depth);
            for (int y = ty * kTileHeight; y < std::min((ty + 1) * kTileHeight, height); ++y)
                std::memcpy(bits + y * stride + x * depth, from + y * fromStride + x * depth, bytes);
            tx = end;
        }
    }
}

// The frame's picture laid into the window's buffer by the software scene
// graph, as a painted item's is, but one rectangle of the region to redraw
// at a time. The scene graph leaves out of that region whatever opaque item
// lies over the chart (a legend's colour swatch), and a picture drawn through
// a region of several rectangles goes the raster engine's slow way, span by
// span, handed to its thread pool and waited for, on every frame; through a
// rectangle it is copied at once, the same pixels.
class SoftwareChartNode : public QSGRenderNode
{
public:
    explicit SoftwareChartNode(QQuickWindow* window)
        : window_(window)
    {
    }

    StateFlags changedStates() const override { return {}; }
    RenderingFlags flags() const override { return BoundedRectRendering; }
    QRectF rect() const override
    {
        return QRectF(origin, QSizeF(picture.size()) / picture.devicePixelRatio());
    }
    void render(const RenderState* state) override
    {
        auto* painter = static_cast<QPainter*>(
            window_->rendererInterface()->getResource(window_, QSGRendererInterface::PainterResource));
        if (!painter || picture.isNull() || !shouldDraw())
            return;
        const QTransform transform = matrix()->toTransform();
        const QRect bounds = transform.mapRect(rect()).toAlignedRect();
        const QRegion region = state->clipRegion() ? *state->clipRegion() : QRegion(bounds);
        painter->save();
        painter->setOpacity(inheritedOpacity());
        // Laid on whole device pixels unscaled, no pixel lies between two of
        // the picture's: smoothing has nothing to do, and would keep the
        // raster engine from copying the picture at once.
        const QTransform device = transform * painter->deviceTransform();
        const bool whole = device.type() <= QTransform::TxTranslate && device.dx() == std::round(device.dx())
            && device.dy() == std::round(device.dy());
        painter->setRenderHint(QPainter::SmoothPixmapTransform, smooth && !whole);
        for (const QRect& part : region) {
            painter->setTransform(QTransform());
            painter->setClipRect(part);
            painter->setTransform(transform);
            painter->drawImage(rect(), picture, QRectF(picture.rect()));
        }
        painter->restore();
    }

    QImage picture; // premultiplied, cleared before each paint
    QPointF origin; // of the picture in the item
    bool smooth = true;

protected:
    // Whether to draw, just before drawing.
    virtual bool shouldDraw() { return true; }

private:
    QQuickWindow* window_;
};

// The part of a chart that changes from sample to sample, the plot and the
// labels of the axis that slides under it, drawn over the whole chart's
// picture as a picture of its own: the frame of a sample paints, lays into
// the window's buffer and hands on to the display only that part. Where the
// chart's layer is opaque all over it the part is opaque as well, and kept
// without a channel for its translucency, so that it is copied into the
// window's buffer as it stands instead of blended; the scene graph then
// leaves the picture under it alone. Elsewhere the part is drawn into the
// whole chart's picture and this node draws nothing.
class SoftwareMovingNode : public SoftwareChartNode
{
public:
    SoftwareMovingNode(QQuickWindow* window, SoftwareChartNode* under)
        : SoftwareChartNode(window)
        , under_(under)
    {
    }

    RenderingFlags flags() const override
    {
        return opaque && inheritedOpacity() >= 1.0 ? BoundedRectRendering | OpaqueRendering : BoundedRectRendering;
    }

    bool opaque = false;
    // The whole chart's picture shows an older part where this one lies.
    bool stale = false;

    // Drawn translucent (an item above fades the window), the part shows
    // through to what lies under it: the whole picture takes it over first.
    void settle()
    {
        if (!stale)
            return;
        if (opaque && !picture.isNull()) {
            QPainter painter(&under_->picture);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(origin - under_->origin, picture);
        }
        stale = false;
    }

protected:
    bool shouldDraw() override { return opaque && inheritedOpacity() >= 1.0; }

private:
    SoftwareChartNode* under_;
};

// The whole chart's picture, and over it the moving part.
class SoftwareChartFrame : public QSGNode
{
public:
    explicit SoftwareChartFrame(QQuickWindow* window)
    {
        whole = new WholeNode(window, this);
        moving = new SoftwareMovingNode(window, whole);
        appendChildNode(whole);
        appendChildNode(moving);
    }

    class WholeNode : public SoftwareChartNode
    {
    public:
        WholeNode(QQuickWindow* window, SoftwareChartFrame* frame)
            : SoftwareChartNode(window)
            , frame_(frame)
        {
        }

    protected:
        bool shouldDraw() override
        {
            if (inheritedOpacity() < 1.0 || !frame_->moving->opaque)
                frame_->moving->settle();
            return true;
        }

    private:
        SoftwareChartFrame* frame_;
    };

    WholeNode* whole;
    SoftwareMovingNode* moving;
    size_t stillKey = 0; // what the whole picture shows besides the moving part
    bool painted = false;
    size_t opaqueKey = 0; // the layer and part the opacity was looked at for
};

} // namespace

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
        if (kept && static_cast<SoftwareChartFrame*>(oldNode)->whole->smooth == smooth())
            return oldNode;
        return updateSoftwareNode(oldNode);
    }
    if (kept)
        return oldNode;
    return updateNodes(oldNode);
}

QSGNode* ChartPlotPainter::updateSoftwareNode(QSGNode* oldNode)
{
    if (!chart_ || !scene_ || !view_ || width() <= 0 || height() <= 0) {
        delete oldNode;
        return nullptr;
    }
    auto* frame = static_cast<SoftwareChartFrame*>(oldNode);
    if (!frame)
        frame = new SoftwareChartFrame(window());
    SoftwareChartNode* node = frame->whole;
    SoftwareMovingNode* moving = frame->moving;
    // As a painted item paints: into a cleared picture of its size in device
    // pixels, its hints from the item's own antialiasing and smoothness.
    const double dpr = window()->effectiveDevicePixelRatio();
    const QSize size(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr)));
    if (node->picture.size() != size || node->picture.devicePixelRatio() != dpr) {
        node->picture = QImage(size, QImage::Format_ARGB32_Premultiplied);
        node->picture.setDevicePixelRatio(dpr);
        frame->painted = false;
    }
    // A layer that covers the picture whole is copied into it, which clears
    // it as well; else the picture is cleared first.
    ensureLayer();
    layerFillsPicture_ = layer_.size() == size && mapToItem(view_, QPointF(0, 0)) == QPointF(0, 0);
    node->smooth = smooth();
    moving->smooth = smooth();
    const auto paintInto = [this](QImage& picture, const QPointF& origin) {
        QPainter painter(&picture);
        if (antialiasing())
            painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                                   | QPainter::SmoothPixmapTransform);
        painter.translate(-origin);
        paint(&painter);
    };

    // The moving part, in whole device pixels of the picture: where the
    // lines are clipped and the sliding axis' labels lie.
    QRectF part;
    if (layerFillsPicture_ && layerKeyPolished_) {
        QRectF scene = chart_->mapRectToScene(lineClip(chart_->plotArea()));
        for (const Label& label : std::as_const(labels_))
            scene |= label.rect;
        const QRect device = QRectF(scene.topLeft() * dpr, scene.size() * dpr)
                                 .toAlignedRect()
                                 .adjusted(-2, -2, 2, 2)
                                 .intersected(QRect(QPoint(0, 0), size));
        if (!device.isEmpty())
            part = QRectF(QPointF(device.topLeft()) / dpr, QSizeF(device.size()) / dpr);
    }
    // Opaque where the layer is: no text or line drawn over it lets it
    // through.
    const QRect partPixels((part.topLeft() * dpr).toPoint(), (part.size() * dpr).toSize());
    const size_t opaqueKey = qHashMulti(layerKey_, partPixels.x(), partPixels.y(), partPixels.width(),
                                        partPixels.height());
    if (!part.isEmpty() && opaqueKey != frame->opaqueKey) {
        frame->opaqueKey = opaqueKey;
        bool opaque = layer_.format() == QImage::Format_ARGB32_Premultiplied;
        for (int y = partPixels.top(); opaque && y <= partPixels.bottom(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(layer_.constScanLine(y));
            for (int x = partPixels.left(); opaque && x <= partPixels.right(); ++x)
                opaque = qAlpha(line[x]) == 255;
        }
        moving->opaque = opaque;
    } else if (part.isEmpty()) {
        moving->opaque = false;
        frame->opaqueKey = 0;
    }
    double opacity = 1.0;
    for (const QQuickItem* item = this; item; item = item->parentItem())
        opacity *= item->opacity();
    const bool apart = !part.isEmpty() && moving->opaque && opacity >= 1.0;
    const size_t stillKey = qHashMulti(polishedStillKey_, dpr, node->smooth, antialiasing(), partPixels.x(),
                                       partPixels.y(), partPixels.width(), partPixels.height());

    if (apart && frame->painted && stillKey == frame->stillKey) {
        // Only the moving part changed: painted alone, and shown over the
        // whole picture's older one.
        if (moving->picture.size() != partPixels.size() || moving->picture.devicePixelRatio() != dpr) {
            moving->picture = QImage(partPixels.size(), QImage::Format_RGB32);
            moving->picture.setDevicePixelRatio(dpr);
            allDirty_ = true;
        }
        moving->origin = part.topLeft();
        // Under the labels and the lines the part stays as long as the rest
        // of the chart: the layer's part, kept in the part's own format
        // (copied as it stands, where the premultiplied layer would be
        // converted pixel by pixel), with the texts painted over it once, and
        // laid back only where the frame before drew over it.
        const size_t baseKey = qHashMulti(stillKey, opaqueKey);
        if (basePart_.isNull() || basePartKey_ != baseKey || basePart_.size() != partPixels.size()) {
            basePart_ = layer_.copy(partPixels).convertToFormat(QImage::Format_RGB32);
            basePart_.setDevicePixelRatio(dpr);
            paintBase_ = true;
            paintInto(basePart_, part.topLeft());
            paintBase_ = false;
            basePartKey_ = baseKey;
            allDirty_ = true;
        }
        restoreTiles(moving->picture, basePart_, allDirty_ ? nullptr : &dirtyTiles_);
        paintOverBase_ = true;
        paintInto(moving->picture, part.topLeft());
        paintOverBase_ = false;
        markTiles(dirtyTiles_, moving->picture.size(), touched_);
        allDirty_ = false;
        moving->stale = true;
        moving->markDirty(QSGNode::DirtyMaterial);
    } else {
        if (!layerFillsPicture_)
            node->picture.fill(Qt::transparent);
        paintInto(node->picture, QPointF());
        allDirty_ = true; // the moving part's picture is taken from this one, or none is shown
        frame->painted = true;
        frame->stillKey = stillKey;
        moving->stale = false;
        // The part shown over it is the same, from the picture.
        if (apart) {
            moving->picture = node->picture.copy(partPixels).convertToFormat(QImage::Format_RGB32);
            moving->picture.setDevicePixelRatio(dpr);
            moving->origin = part.topLeft();
        } else {
            moving->picture = QImage();
            moving->opaque = false;
            frame->opaqueKey = 0;
        }
        node->markDirty(QSGNode::DirtyMaterial);
        moving->markDirty(QSGNode::DirtyMaterial);
    }
    layerFillsPicture_ = false;
    return frame;
}

QSGNode* ChartPlotPainter::updateNodes(QSGNode* oldNode)
{
    if (!chart_ || !scene_ || !view_ || width() <= 0 || height() <= 0 || view_->width() <= 0
        || view_->height() <= 0) {
        delete oldNode;
        return nullptr;
    }
    auto* node = static_cast<ChartNode*>(oldNode);
    if (!node)
        node = new ChartNode;
    QQuickWindow* w = window();
    const double dpr = w->effectiveDevicePixelRatio();
    const bool smooth = view_->antialiasing();
    // The scene's coordinates are the view's: this item may sit elsewhere.
    const QPointF offset = -mapToItem(view_, QPointF(0, 0));

    // The layer, uploaded again only when it was painted anew.
    ensureLayer();
    if (!node->layerImage || node->layerKey != layerKey_) {
        QSGTexture* texture = w->createTextureFromImage(layer_, QQuickWindow::TextureHasAlphaChannel);
        if (!node->layerImage) {
            node->layerImage = w->createImageNode();
            node->layer->appendChildNode(node->layerImage);
        }
        node->layerImage->setTexture(texture);
        delete node->layerTexture;
        node->layerTexture = texture;
        node->layerKey = layerKey_;
    }
    node->layerImage->setRect(QRectF(offset, QSizeF(layer_.size()) / dpr));
    node->layerImage->setFiltering(smooth ? QSGTexture::Linear : QSGTexture::Nearest);

    // The texts, each painted once into a small texture of its own while it
    // stays the same: what this frame shows moves over from the last frame's
    // textures, and what is left there is no longer shown.
    QHash<size_t, QSGTexture*> kept;
    QList<QPair<QSGTexture*, QRectF>> shown; // the same picture may have moved, or show twice
    for (QGraphicsItem* item : std::as_const(textItems_)) {
        const QRectF rect = textRect(item);
        if (rect.isEmpty())
            continue;
        const size_t key = textKey(item, rect, dpr);
        QSGTexture* texture = kept.value(key);
        if (!texture)
            texture = node->textTextures.take(key);
        if (!texture) {
            texture = w->createTextureFromImage(
                textImage(item, rect, dpr, smooth),
                QQuickWindow::CreateTextureOptions(QQuickWindow::TextureHasAlphaChannel
                                                   | QQuickWindow::TextureCanUseAtlas));
        }
        kept.insert(key, texture);
        shown << qMakePair(texture, rect);
    }
    for (const Label& label : std::as_const(labels_)) {
        const size_t key = qHashMulti(1, label.text, qHash(label.font), label.colour.rgba(),
                                      label.baseline.x() - label.rect.x(), label.baseline.y() - label.rect.y(),
                                      label.rect.width(), label.rect.height(), dpr);
        QSGTexture* texture = kept.value(key);
        if (!texture)
            texture = node->textTextures.take(key);
        if (!texture) {
            texture = w->createTextureFromImage(
                labelImage(label, dpr, smooth),
                QQuickWindow::CreateTextureOptions(QQuickWindow::TextureHasAlphaChannel
                                                   | QQuickWindow::TextureCanUseAtlas));
        }
        kept.insert(key, texture);
        shown << qMakePair(texture, label.rect);
    }
    qDeleteAll(node->textTextures);
    node->textTextures.swap(kept);
    while (node->texts->childCount() > shown.size())
        delete node->texts->lastChild();
    for (qsizetype i = 0; i < shown.size(); ++i) {
        QSGImageNode* image = nullptr;
        if (i < node->texts->childCount()) {
            image = static_cast<QSGImageNode*>(node->texts->childAtIndex(int(i)));
        } else {
            image = w->createImageNode();
            node->texts->appendChildNode(image);
        }
        image->setTexture(shown.at(i).first);
        image->setRect(shown.at(i).second.translated(offset));
        image->setFiltering(QSGTexture::Nearest);
    }

    // The lines, clipped where the chart clips them, each edge on the
    // nearest whole pixel, as the raster engine clips the view's own lines.
    QRectF sceneClip;
    collectSeries(sceneClip);
    const QRectF clip = sceneClip.translated(offset);
    const auto pixel = [dpr](double v) { return std::round(v * dpr) / dpr; };
    const QRectF clipRect(QPointF(pixel(clip.left()), pixel(clip.top())),
                          QPointF(pixel(clip.right()), pixel(clip.bottom())));
    QSGGeometry::updateRectGeometry(node->clip->geometry(), clipRect);
    node->clip->setClipRect(clipRect);
    node->clip->markDirty(QSGNode::DirtyGeometry);
    while (node->lines.size() > shapes_.size())
        delete node->lines.takeLast();
    for (qsizetype i = 0; i < shapes_.size(); ++i) {
        const SeriesShape& shape = shapes_.at(i);
        Mesh& mesh = node->mesh;
        mesh.clear();
        for (const Piece& piece : shape.pieces) {
            if (piece.band) {
                for (qsizetype k = 1; k < piece.points.size(); ++k)
                    addStroke(mesh, piece.points.constData() + k - 1, 2, shape.pen, shape.opacity, smooth);
            } else {
                if (piece.corners.isEmpty())
                    keepCorners(piece.points, corners_);
                const QPolygonF& corners = piece.corners.isEmpty() ? corners_ : piece.corners;
                addStroke(mesh, corners.constData(), corners.size(), shape.pen, shape.opacity, smooth);
            }
        }
        for (const QPointF& p : shape.dots)
            addDisc(mesh, p, shape.dotRadius, shape.pen.color(), shape.opacity, smooth);
        for (auto& v : mesh.vertices) {
            v.x += float(offset.x());
            v.y += float(offset.y());
        }
        QSGGeometryNode* line = nullptr;
        if (i < node->lines.size()) {
            line = node->lines.at(i);
        } else {
            line = new QSGGeometryNode;
            auto* geometry = new QSGGeometry(QSGGeometry::defaultAttributes_ColoredPoint2D(), 0, 0,
                                             QSGGeometry::UnsignedIntType);
            geometry->setDrawingMode(QSGGeometry::DrawTriangles);
            geometry->setVertexDataPattern(QSGGeometry::StreamPattern);
            geometry->setIndexDataPattern(QSGGeometry::StreamPattern);
            line->setGeometry(geometry);
            line->setFlag(QSGNode::OwnsGeometry);
            line->setMaterial(new QSGVertexColorMaterial);
            line->setFlag(QSGNode::OwnsMaterial);
            node->clip->appendChildNode(line);
            node->lines.append(line);
        }
        QSGGeometry* geometry = line->geometry();
        geometry->allocate(int(mesh.vertices.size()), int(mesh.indices.size()));
        if (!mesh.vertices.empty()) {
            std::memcpy(geometry->vertexDataAsColoredPoint2D(), mesh.vertices.data(),
                        mesh.vertices.size() * sizeof(QSGGeometry::ColoredPoint2D));
            std::memcpy(geometry->indexDataAsUInt(), mesh.indices.data(), mesh.indices.size() * sizeof(quint32));
        }
        line->markDirty(QSGNode::DirtyGeometry);
    }
    ++paints_;
    return node;
}

} // namespace corvane::hmi
