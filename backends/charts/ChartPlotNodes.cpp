#include "backends/charts/ChartPlotPainter.h"

#include "backends/charts/ChartPlotParts.h"

#include <QMatrix4x4>
#include <QQuickWindow>
#include <QSGClipNode>
#include <QSGGeometryNode>
#include <QSGImageNode>
#include <QSGTexture>
#include <QSGMaterial>
#include <QSGMaterialShader>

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

// A colour, premultiplied, as a vertex holds it.
struct Shade {
    uchar r = 0, g = 0, b = 0, a = 0;
    Shade() = default;
    Shade(const QColor& c, double alpha)
    {
        const double f = c.alphaF() * alpha;
        r = uchar(std::lround(c.red() * f));
        g = uchar(std::lround(c.green() * f));
        b = uchar(std::lround(c.blue() * f));
        a = uchar(std::lround(255 * f));
    }
};

// Where a vertex lies across its stroke, and the stroke's edge: the cover
// is full (`middle`) up to `1 / fall` short of `outer`, none from there on.
struct Edge {
    float across = 0;
    float outer = 1;
    float fall = 1;
    float middle = 1;
};

// A vertex of the lines' triangles (the line material's layout).
struct LineVertex {
    float x, y;
    uchar r, g, b, a;
    Edge edge;
};

// Triangles of the lines, with their colours premultiplied, placed in the
// item by `offset`.
struct Mesh {
    std::vector<LineVertex> vertices;
    std::vector<quint32> indices;
    QPolygonF stroke; // the stroke being added, without repeated points
    QPointF offset;

    void clear()
    {
        vertices.clear();
        indices.clear();
    }
    quint32 add(const QPointF& p, const Shade& c, const Edge& edge = {})
    {
        vertices.push_back({float(p.x() + offset.x()), float(p.y() + offset.y()), c.r, c.g, c.b, c.a, edge});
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
using chartplot::Edge;
using chartplot::LineVertex;
using chartplot::Shade;

namespace {

// The lines' material: each vertex's colour, premultiplied, times the cover
// its place across the stroke gives (chartline.vert, chartline.frag).
class LineShader : public QSGMaterialShader
{
public:
    LineShader()
    {
        setShaderFileName(VertexStage, QStringLiteral(":/chartplot/chartline.vert.qsb"));
        setShaderFileName(FragmentStage, QStringLiteral(":/chartplot/chartline.frag.qsb"));
    }
    bool updateUniformData(RenderState& state, QSGMaterial*, QSGMaterial*) override
    {
        QByteArray* buffer = state.uniformData();
        bool changed = false;
        if (state.isMatrixDirty()) {
            const QMatrix4x4 matrix = state.combinedMatrix();
            std::memcpy(buffer->data(), matrix.constData(), 64);
            changed = true;
        }
        if (state.isOpacityDirty()) {
            const float opacity = state.opacity();
            std::memcpy(buffer->data() + 64, &opacity, 4);
            changed = true;
        }
        return changed;
    }
};

class LineMaterial : public QSGMaterial
{
public:
    LineMaterial() { setFlag(Blending); }
    QSGMaterialType* type() const override
    {
        static QSGMaterialType type;
        return &type;
    }
    QSGMaterialShader* createShader(QSGRendererInterface::RenderMode) const override { return new LineShader; }
    int compare(const QSGMaterial*) const override { return 0; }
};

const QSGGeometry::AttributeSet& lineAttributes()
{
    static const QSGGeometry::Attribute attributes[] = {
        QSGGeometry::Attribute::createWithAttributeType(0, 2, QSGGeometry::FloatType, QSGGeometry::PositionAttribute),
        QSGGeometry::Attribute::createWithAttributeType(1, 4, QSGGeometry::UnsignedByteType,
                                                        QSGGeometry::ColorAttribute),
        QSGGeometry::Attribute::createWithAttributeType(2, 4, QSGGeometry::FloatType,
                                                        QSGGeometry::UnknownAttribute),
    };
    static const QSGGeometry::AttributeSet set = {3, int(sizeof(LineVertex)), attributes};
    return set;
}

QPointF unit(const QPointF& d)
{
    // Pixel distances: no overflow for hypot to guard against.
    const double length = std::sqrt(d.x() * d.x() + d.y() * d.y());
    return length > 0 ? d / length : QPointF();
}

// A stroke along the `count` points from `input` as the raster engine draws
// it antialiased: a core of full cover and, when smooth, a pixel-wide edge
// fading out (worked out per pixel by the line material from each vertex's
// place across the stroke), joined with a mitre (held to twice the half
// width) and capped as the pen says.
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
    // The two sides of the stroke, the cover worked out between them by the
    // line material: antialiased, full in the middle (as much as a line
    // thinner than a pixel covers) up to a pixel short of half a pixel past
    // the pen's edge; else full up to the pen's edge.
    const double outer = smooth ? half + 0.5 : half;
    const double core = smooth ? std::max(half - 0.5, 0.0) : half;
    const Shade shade(pen.color(), alpha);
    Edge left {float(-outer), float(outer), smooth ? float(1.0 / (outer - core)) : 1e4f,
               smooth ? float(std::min(width, 1.0)) : 1.0f};
    Edge right = left;
    right.across = float(outer);
    Edge middle = left;
    middle.across = 0;
    const auto across = [&](const QPointF& at, const QPointF& normal, double scale) {
        const quint32 first = mesh.add(at - normal * (outer * scale), shade, left);
        mesh.add(at + normal * (outer * scale), shade, right);
        return first;
    };
    const auto join = [&](quint32 from, quint32 to) { mesh.quad(from, from + 1, to, to + 1); };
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
            const quint32 centre = mesh.add(at, shade, middle);
            mesh.indices.insert(mesh.indices.end(), {centre, end, start, centre, end + 1, start + 1});
            previous = start;
            continue;
        }
        QPointF normal = normalIn + normalOut;
        const double length = std::sqrt(normal.x() * normal.x() + normal.y() * normal.y());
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
    const Shade full(colour, alpha);
    const Shade edge(colour, 0.0);
    const quint32 middle = mesh.add(centre, full);
    const double inner = smooth ? std::max(radius - 0.5, 0.0) : radius;
    const quint32 ring = quint32(mesh.vertices.size());
    for (int k = 0; k < kSides; ++k) {
        const double angle = 2.0 * M_PI * k / kSides;
        const QPointF d(std::cos(angle), std::sin(angle));
        mesh.add(centre + d * inner, full);
        if (smooth)
            mesh.add(centre + d * (radius + 0.5), edge);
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
        // Opaque all over (a chart's background of one plain colour), it is
        // drawn as such: not blended with what lies under it, which the
        // scene graph then leaves out where it covers it. A software
        // rasterizer pays for every pixel of every layer it draws.
        bool opaque = layer_.format() == QImage::Format_ARGB32_Premultiplied;
        for (int y = 0; opaque && y < layer_.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(layer_.constScanLine(y));
            for (int x = 0; opaque && x < layer_.width(); ++x)
                opaque = qAlpha(line[x]) == 255;
        }
        QSGTexture* texture = w->createTextureFromImage(
            layer_, opaque ? QQuickWindow::CreateTextureOptions() : QQuickWindow::TextureHasAlphaChannel);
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
        mesh.offset = offset;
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
        QSGGeometryNode* line = nullptr;
        if (i < node.lines.size()) {
            line = node.lines.at(i);
        } else {
            line = new QSGGeometryNode;
            auto* geometry = new QSGGeometry(lineAttributes(), 0, 0, QSGGeometry::UnsignedIntType);
            geometry->setDrawingMode(QSGGeometry::DrawTriangles);
            geometry->setVertexDataPattern(QSGGeometry::StreamPattern);
            geometry->setIndexDataPattern(QSGGeometry::StreamPattern);
            line->setGeometry(geometry);
            line->setFlag(QSGNode::OwnsGeometry);
            line->setMaterial(new LineMaterial);
            line->setFlag(QSGNode::OwnsMaterial);
            node.clip->appendChildNode(line);
            node.lines.append(line);
        }
        QSGGeometry* geometry = line->geometry();
        geometry->allocate(int(mesh.vertices.size()), int(mesh.indices.size()));
        if (!mesh.vertices.empty()) {
            std::memcpy(geometry->vertexData(), mesh.vertices.data(), mesh.vertices.size() * sizeof(LineVertex));
            std::memcpy(geometry->indexDataAsUInt(), mesh.indices.data(), mesh.indices.size() * sizeof(quint32));
        }
        line->markDirty(QSGNode::DirtyGeometry);
    }
}

} // namespace corvane::hmi
