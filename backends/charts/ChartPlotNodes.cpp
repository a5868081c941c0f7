#include "backends/charts/ChartPlotPainter.h"

#include "backends/charts/ChartPlotParts.h"

#include <QQuickWindow>
#include <QSGClipNode>
#include <QSGGeometryNode>
#include <QSGImageNode>
#include <QSGTexture>
#include <QSGVertexColorMaterial>

#include <cmath>
#include <cstring>
#include <vector>

// The chart painter's frame as scene-graph nodes, where the window draws
// with a graphics API (OpenGL): the chart's plain items as one texture,
// uploaded again only when they change, each text as a small texture kept
// while it stays the same, the lines as triangles with a one-pixel shaded
// edge.

namespace corvane::hmi {

using chartplot::keepCorners;
using chartplot::textKey;
using chartplot::textRect;

namespace chartplot {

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
class ChartSceneNode : public QSGNode
{
public:
    ChartSceneNode()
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
    ~ChartSceneNode() override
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

} // namespace chartplot

using chartplot::ChartSceneNode;
using chartplot::Mesh;

namespace {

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

} // namespace

QSGNode* ChartPlotPainter::updateNodes(QSGNode* oldNode)
{
    if (!chart_ || !scene_ || !view_ || width() <= 0 || height() <= 0 || view_->width() <= 0
        || view_->height() <= 0) {
        delete oldNode;
        return nullptr;
    }
    auto* node = static_cast<ChartSceneNode*>(oldNode);
    if (!node)
        node = new ChartSceneNode;
    // The scene's coordinates are the view's: this item may sit elsewhere.
    const QPointF offset = -mapToItem(view_, QPointF(0, 0));
    updateLayerNode(*node, offset);
    updateTextNodes(*node, offset);
    updateLineNodes(*node, offset);
    ++paints_;
    return node;
}

// The layer, uploaded again only when it was painted anew.
void ChartPlotPainter::updateLayerNode(ChartSceneNode& node, const QPointF& offset)
{
    QQuickWindow* w = window();
    const double dpr = w->effectiveDevicePixelRatio();
    ensureLayer();
    if (!node.layerImage || node.layerKey != layerKey_) {
        QSGTexture* texture = w->createTextureFromImage(layer_, QQuickWindow::TextureHasAlphaChannel);
        if (!node.layerImage) {
            node.layerImage = w->createImageNode();
            node.layer->appendChildNode(node.layerImage);
        }
        node.layerImage->setTexture(texture);
        delete node.layerTexture;
        node.layerTexture = texture;
        node.layerKey = layerKey_;
    }
    node.layerImage->setRect(QRectF(offset, QSizeF(layer_.size()) / dpr));
    node.layerImage->setFiltering(view_->antialiasing() ? QSGTexture::Linear : QSGTexture::Nearest);
}

// The texts, each painted once into a small texture of its own while it
// stays the same: what this frame shows moves over from the last frame's
// textures, and what is left there is no longer shown.
void ChartPlotPainter::updateTextNodes(ChartSceneNode& node, const QPointF& offset)
{
    QQuickWindow* w = window();
    const double dpr = w->effectiveDevicePixelRatio();
    const bool smooth = view_->antialiasing();
    QHash<size_t, QSGTexture*> kept;
    QList<QPair<QSGTexture*, QRectF>> shown; // the same picture may have moved, or show twice
    const auto show = [&](size_t key, const QRectF& rect, const auto& paint) {
        QSGTexture* texture = kept.value(key);
        if (!texture)
            texture = node.textTextures.take(key);
        if (!texture) {
            texture = w->createTextureFromImage(
                paint(), QQuickWindow::CreateTextureOptions(QQuickWindow::TextureHasAlphaChannel
                                                            | QQuickWindow::TextureCanUseAtlas));
        }
        kept.insert(key, texture);
        shown << qMakePair(texture, rect);
    };
    for (QGraphicsItem* item : std::as_const(textItems_)) {
        const QRectF rect = textRect(item);
        if (!rect.isEmpty())
            show(textKey(item, rect, dpr), rect, [&] { return textImage(item, rect, dpr, smooth); });
    }
    for (const Label& label : std::as_const(labels_)) {
        const size_t key = qHashMulti(1, label.text, qHash(label.font), label.colour.rgba(),
                                      label.baseline.x() - label.rect.x(), label.baseline.y() - label.rect.y(),
                                      label.rect.width(), label.rect.height(), dpr);
        show(key, label.rect, [&] { return labelImage(label, dpr, smooth); });
    }
    qDeleteAll(node.textTextures);
    node.textTextures.swap(kept);
    while (node.texts->childCount() > shown.size())
        delete node.texts->lastChild();
    for (qsizetype i = 0; i < shown.size(); ++i) {
        QSGImageNode* image = nullptr;
        if (i < node.texts->childCount()) {
            image = static_cast<QSGImageNode*>(node.texts->childAtIndex(int(i)));
        } else {
            image = w->createImageNode();
            node.texts->appendChildNode(image);
        }
        image->setTexture(shown.at(i).first);
        image->setRect(shown.at(i).second.translated(offset));
        image->setFiltering(QSGTexture::Nearest);
    }
}

// The lines, clipped where the chart clips them, each edge on the nearest
// whole pixel, as the raster engine clips the view's own lines.
void ChartPlotPainter::updateLineNodes(ChartSceneNode& node, const QPointF& offset)
{
    const double dpr = window()->effectiveDevicePixelRatio();
    const bool smooth = view_->antialiasing();
    QRectF sceneClip;
    collectSeries(sceneClip);
    const QRectF clip = sceneClip.translated(offset);
    const auto pixel = [dpr](double v) { return std::round(v * dpr) / dpr; };
    const QRectF clipRect(QPointF(pixel(clip.left()), pixel(clip.top())),
                          QPointF(pixel(clip.right()), pixel(clip.bottom())));
    QSGGeometry::updateRectGeometry(node.clip->geometry(), clipRect);
    node.clip->setClipRect(clipRect);
    node.clip->markDirty(QSGNode::DirtyGeometry);
    while (node.lines.size() > shapes_.size())
        delete node.lines.takeLast();
    for (qsizetype i = 0; i < shapes_.size(); ++i) {
        const SeriesShape& shape = shapes_.at(i);
        Mesh& mesh = node.mesh;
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
        if (i < node.lines.size()) {
            line = node.lines.at(i);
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
            node.clip->appendChildNode(line);
            node.lines.append(line);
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
}

} // namespace corvane::hmi
