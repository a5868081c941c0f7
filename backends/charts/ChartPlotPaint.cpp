#include "backends/charts/ChartPlotPainter.h"

#include "backends/charts/ChartPlotParts.h"
#include "backends/charts/PolylineStroke.h"

#include <QGraphicsItem>
#include <QGraphicsTextItem>
#include <QPainter>
#include <QQuickWindow>
#include <QStyleOptionGraphicsItem>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>

// The chart painter's painting with a painter: the layer of the chart's
// plain items, the texts, the labels of the labelled axis and the lines, as
// the software scene graph shows them whole and as the pictures the scene
// graph's textures are made of.

namespace corvane::hmi {

using chartplot::keepCorners;
using chartplot::textKey;
using chartplot::textRect;

namespace {

// Rows of device pixels a fill that is not of one plain colour is painted
// in at a time: so few rows give the raster engine too few spans to share
// out among its thread pool.
constexpr int kBandRows = 16;

} // namespace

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
        if (paintOverBase_)
            touchLine(painter, shape, lineRect);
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

// Where the line may cover a pixel, noted only for a paint over the
// moving part's base, the one paint the next frame lays the base
// back after: about each segment as far as the pen reaches out from
// a point (half its width, a square cap's corner, a mitre up to its
// limit) and an antialiased edge beyond.
void ChartPlotPainter::touchLine(const QPainter* painter, const SeriesShape& shape, const QRect& lineRect)
{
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

} // namespace corvane::hmi
