#include "backends/charts/ChartPlotPainter.h"

#include "backends/charts/ChartPlotParts.h"

#include <QtCharts/QChart>

#include <QPainter>
#include <QQuickWindow>
#include <QSGRenderNode>
#include <QSGRendererInterface>

#include <cmath>
#include <cstring>
#include <vector>

// The chart painter's frame on the software scene graph: the whole chart as
// one picture, and over it the part that changes from sample to sample (the
// plot and the labels of the axis that slides under it) as a picture of its
// own, repainted tile by tile where labels or lines were drawn.

namespace corvane::hmi {

using chartplot::lineClip;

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

} // namespace

namespace chartplot {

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

bool softwareFrameSmooth(const QSGNode* frame)
{
    return static_cast<const SoftwareChartFrame*>(frame)->whole->smooth;
}

} // namespace chartplot

using chartplot::SoftwareChartFrame;
using chartplot::SoftwareChartNode;
using chartplot::SoftwareMovingNode;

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
    frame->moving->smooth = smooth();

    const QRectF part = movingPart(size);
    const QRect partPixels((part.topLeft() * dpr).toPoint(), (part.size() * dpr).toSize());
    const size_t opaqueKey = lookAtMovingPart(*frame, part, partPixels);
    double opacity = 1.0;
    for (const QQuickItem* item = this; item; item = item->parentItem())
        opacity *= item->opacity();
    const bool apart = !part.isEmpty() && frame->moving->opaque && opacity >= 1.0;
    const size_t stillKey = qHashMulti(polishedStillKey_, dpr, node->smooth, antialiasing(), partPixels.x(),
                                       partPixels.y(), partPixels.width(), partPixels.height());
    if (apart && frame->painted && stillKey == frame->stillKey)
        paintMovingPart(*frame, part, partPixels, qHashMulti(stillKey, opaqueKey));
    else
        paintWholePicture(*frame, apart ? partPixels : QRect(), part.topLeft(), stillKey);
    layerFillsPicture_ = false;
    return frame;
}

void ChartPlotPainter::paintPicture(QImage& picture, const QPointF& origin)
{
    QPainter painter(&picture);
    if (antialiasing())
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter.translate(-origin);
    paint(&painter);
}

// The moving part, in whole device pixels of the picture: where the lines
// are clipped and the sliding axis' labels lie; empty where the layer does
// not fill the picture or was not looked at before this frame.
QRectF ChartPlotPainter::movingPart(const QSize& size) const
{
    if (!layerFillsPicture_ || !layerKeyPolished_)
        return {};
    const double dpr = window()->effectiveDevicePixelRatio();
    QRectF scene = chart_->mapRectToScene(lineClip(chart_->plotArea()));
    for (const Label& label : std::as_const(labels_))
        scene |= label.rect;
    const QRect device = QRectF(scene.topLeft() * dpr, scene.size() * dpr)
                             .toAlignedRect()
                             .adjusted(-2, -2, 2, 2)
                             .intersected(QRect(QPoint(0, 0), size));
    if (device.isEmpty())
        return {};
    return QRectF(QPointF(device.topLeft()) / dpr, QSizeF(device.size()) / dpr);
}

// Whether the moving part is opaque where the layer is (no text or line
// drawn over it lets it through), looked at again only when the layer or the
// part changed. Returns what it was looked at for.
size_t ChartPlotPainter::lookAtMovingPart(SoftwareChartFrame& frame, const QRectF& part, const QRect& partPixels)
{
    SoftwareMovingNode* moving = frame.moving;
    const size_t opaqueKey = qHashMulti(layerKey_, partPixels.x(), partPixels.y(), partPixels.width(),
                                        partPixels.height());
    if (!part.isEmpty() && opaqueKey != frame.opaqueKey) {
        frame.opaqueKey = opaqueKey;
        bool opaque = layer_.format() == QImage::Format_ARGB32_Premultiplied;
        for (int y = partPixels.top(); opaque && y <= partPixels.bottom(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(layer_.constScanLine(y));
            for (int x = partPixels.left(); opaque && x <= partPixels.right(); ++x)
                opaque = qAlpha(line[x]) == 255;
        }
        moving->opaque = opaque;
    } else if (part.isEmpty()) {
        moving->opaque = false;
        frame.opaqueKey = 0;
    }
    return opaqueKey;
}

// Only the moving part changed: painted alone, and shown over the whole
// picture's older one.
void ChartPlotPainter::paintMovingPart(SoftwareChartFrame& frame, const QRectF& part, const QRect& partPixels,
                                       size_t baseKey)
{
    SoftwareMovingNode* moving = frame.moving;
    const double dpr = window()->effectiveDevicePixelRatio();
    if (moving->picture.size() != partPixels.size() || moving->picture.devicePixelRatio() != dpr) {
        moving->picture = QImage(partPixels.size(), QImage::Format_RGB32);
        moving->picture.setDevicePixelRatio(dpr);
        allDirty_ = true;
    }
    moving->origin = part.topLeft();
    // Under the labels and the lines the part stays as long as the rest of
    // the chart: the layer's part, kept in the part's own format (copied as
    // it stands, where the premultiplied layer would be converted pixel by
    // pixel), with the texts painted over it once, and laid back only where
    // the frame before drew over it.
    if (basePart_.isNull() || basePartKey_ != baseKey || basePart_.size() != partPixels.size()) {
        basePart_ = layer_.copy(partPixels).convertToFormat(QImage::Format_RGB32);
        basePart_.setDevicePixelRatio(dpr);
        paintBase_ = true;
        paintPicture(basePart_, part.topLeft());
        paintBase_ = false;
        basePartKey_ = baseKey;
        allDirty_ = true;
    }
    restoreTiles(moving->picture, basePart_, allDirty_ ? nullptr : &dirtyTiles_);
    paintOverBase_ = true;
    paintPicture(moving->picture, part.topLeft());
    paintOverBase_ = false;
    markTiles(dirtyTiles_, moving->picture.size(), touched_);
    allDirty_ = false;
    moving->stale = true;
    moving->markDirty(QSGNode::DirtyMaterial);
}

// The whole picture painted anew; the moving part shown over it (at
// `partPixels`, when it is shown apart) is the same, taken from it.
void ChartPlotPainter::paintWholePicture(SoftwareChartFrame& frame, const QRect& partPixels, const QPointF& origin,
                                         size_t stillKey)
{
    SoftwareChartNode* node = frame.whole;
    SoftwareMovingNode* moving = frame.moving;
    if (!layerFillsPicture_)
        node->picture.fill(Qt::transparent);
    paintPicture(node->picture, QPointF());
    allDirty_ = true; // the moving part's picture is taken from this one, or none is shown
    frame.painted = true;
    frame.stillKey = stillKey;
    moving->stale = false;
    if (!partPixels.isEmpty()) {
        moving->picture = node->picture.copy(partPixels).convertToFormat(QImage::Format_RGB32);
        moving->picture.setDevicePixelRatio(window()->effectiveDevicePixelRatio());
        moving->origin = origin;
    } else {
        moving->picture = QImage();
        moving->opaque = false;
        frame.opaqueKey = 0;
    }
    node->markDirty(QSGNode::DirtyMaterial);
    moving->markDirty(QSGNode::DirtyMaterial);
}

} // namespace corvane::hmi
