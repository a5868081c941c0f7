#pragma once

#include <QtCharts/QChart>
#include <QtCharts/QValueAxis>

#include <QGraphicsScene>
#include <QHash>
#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QMetaObject>
#include <QPen>
#include <QPointer>
#include <QPolygonF>

#include <memory>

class QGraphicsItem;
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class QPainter;

namespace corvane::hmi {

namespace chartplot {
class ChartSceneNode;
class SoftwareChartFrame;
} // namespace chartplot

// Draws a chart view's chart in its place, as the view would, at a fraction
// of the cost. The view renders its whole scene into an image of its own
// after every change (axis labels through text documents, the lines through
// a path stroked for hit testing, into a format the scene graph must convert
// on every frame): for a chart that scrolls at the poll rate that is most of
// the window's frame. This item stays over the view, takes its drawing over
// and keeps everything else of it: the chart, its axes, series and layout
// stay the view's and are read before each frame.
//
// What is drawn, in the chart's stacking order:
// - the chart's plain items (background, plot area, shades, grid, axis
//   lines, the legend's markers), each by its own paint, into a layer kept
//   until one of them moves or changes;
// - the texts (titles, axis labels, the legend's names) from their laid-out
//   text documents;
// - every visible line series over its attached value axes, clipped to the
//   plot area as the chart clips it, as one polyline (a gap where a point is
//   not a number); where a series has more points in view than its pixel
//   columns can show, only the first, lowest, highest and last of each
//   column are drawn, which covers the same pixels, and a run of points
//   within a fifth of a pixel of one straight line is drawn as one segment.
// Series of other kinds are not drawn. The view itself renders nothing
// while the painter has it.
//
// With the software scene graph all of it is painted into a picture of the
// item's size, laid into the window's own buffer rectangle by rectangle of
// what the window redraws; while only the lines and the labelled axis
// change, only their part of it (the plot and the labels under it) is
// painted again, as a picture of its own over the whole one, and in that
// part only the labels and the lines: what lies under them is kept apart and
// laid back only where the frame before drew labels or lines. Elsewhere
// (OpenGL) a painted picture would be uploaded whole on every frame, so the
// frame is built of scene-graph nodes instead: the layer
// as a texture uploaded only when it changes, each text as a small texture
// kept while it stays the same, the lines as triangles with a one-pixel
// shaded edge.
class ChartPlotPainter : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* chart READ chartView WRITE setChartView NOTIFY chartViewChanged)
    Q_PROPERTY(bool active READ isActive NOTIFY activeChanged)
    Q_PROPERTY(QObject* labelledAxis READ labelledAxis WRITE setLabelledAxis NOTIFY labelledAxisChanged)

public:
    explicit ChartPlotPainter(QQuickItem* parent = nullptr);
    ~ChartPlotPainter() override;

    QQuickItem* chartView() const { return view_; }
    void setChartView(QQuickItem* view);
    // Whether the view's chart was found and its drawing taken over.
    bool isActive() const { return chart_ != nullptr; }
    // A bottom value axis of the chart that the chart does not show (set
    // hidden) while its series are drawn over it: this painter draws its
    // labels as the chart draws a shown one's, under the plot and centred on
    // each tick, in the axis' labels font and colour, with its format or the
    // decimals the chart gives the tick spacing. An axis whose range moves
    // with every sample costs far less hidden: a shown one lays its labels
    // out anew as rich text at every move.
    QObject* labelledAxis() const;
    void setLabelledAxis(QObject* axis);

    void paint(QPainter* painter) override;

    // Points the last paint drew for each line series, in series order, and
    // the paints so far (tests).
    QList<int> drawnPointCounts() const { return drawnCounts_; }
    int paintCount() const { return paints_; }

signals:
    void chartViewChanged();
    void activeChanged();
    void labelledAxisChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;
    void componentComplete() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void updatePolish() override;

private:
    // A line series as it is drawn: its pieces between gaps, in the scene's
    // pixels; a band is a piece still denser than two points a column.
    struct Piece {
        QPolygonF points;
        bool band = false;
        QPolygonF corners; // of a polyline, when found already; else empty
    };
    struct SeriesShape {
        QPen pen;
        double opacity = 1.0;
        QList<Piece> pieces;
        QPolygonF dots;
        double dotRadius = 0;
    };

    void attach();
    void detach();
    void refresh();
    size_t layerKey() const;
    // Everything the next paint reads, as one number, the layer's key
    // (layerKey) given: a new frame is asked for only when it changes. Sets
    // polishedStillKey_ on the way.
    size_t frameKey(size_t layer);
    void paintLayer(QPainter* painter) const;
    void paintTexts(QPainter* painter, const QList<QGraphicsItem*>& items) const;
    // A picture of one text item over `rect` (whole pixels of the scene).
    QImage textImage(QGraphicsItem* item, const QRectF& rect, double dpr, bool smooth) const;
    // A label of the labelled axis, in the scene.
    struct Label {
        QString text;
        QPointF baseline;
        QRectF rect; // whole pixels it covers, a pixel to spare on each side
        QFont font;
        QColor colour;
        QList<QGlyphRun> glyphs; // the text shaped, from the top of its line
        double ascent = 0;
    };
    // A label's text as shaped in its font.
    struct ShapedLabel {
        QString text;
        QFont font;
        double advance = 0;
        double ascent = 0;
        QList<QGlyphRun> glyphs;
    };
    static constexpr qsizetype kShapedLabelGeneration = 256;
    const ShapedLabel& shapedLabel(const QString& text, const QFont& font, size_t fontKey,
                                   const QFontMetricsF& metrics);
    void collectLabels();
    static void paintLabel(QPainter* painter, const Label& label);
    QImage labelImage(const Label& label, double dpr, bool smooth) const;
    void paintSeries(QPainter* painter);
    // Notes a rectangle of the scene drawn over (touched_), and where a line
    // may cover a pixel (its translucent layer's part, `lineRect`, too).
    void touch(const QPainter* painter, const QRectF& rect);
    void touchLine(const QPainter* painter, const SeriesShape& shape, const QRect& lineRect);
    // The visible line series and where they are clipped, in the scene;
    // sets drawnCounts_.
    void collectSeries(QRectF& clip);
    void ensureLayer();
    // The frame as scene-graph nodes (ChartPlotNodes.cpp).
    QSGNode* updateNodes(QSGNode* oldNode);
    void updateLayerNode(chartplot::ChartSceneNode& node, const QPointF& offset);
    void updateTextNodes(chartplot::ChartSceneNode& node, const QPointF& offset);
    void updateLineNodes(chartplot::ChartSceneNode& node, const QPointF& offset);
    // The frame as pictures of the software scene graph
    // (ChartPlotSoftwareNodes.cpp).
    QSGNode* updateSoftwareNode(QSGNode* oldNode);
    void paintPicture(QImage& picture, const QPointF& origin);
    QRectF movingPart(const QSize& size) const;
    size_t lookAtMovingPart(chartplot::SoftwareChartFrame& frame, const QRectF& part, const QRect& partPixels);
    void paintMovingPart(chartplot::SoftwareChartFrame& frame, const QRectF& part, const QRect& partPixels,
                         size_t baseKey);
    void paintWholePicture(chartplot::SoftwareChartFrame& frame, const QRect& partPixels, const QPointF& origin,
                           size_t stillKey);

    QPointer<QQuickItem> view_;
    QPointer<QGraphicsScene> scene_;
    QPointer<QChart> chart_;
    QList<QMetaObject::Connection> watches_;
    // What the next paint draws, taken on the window's thread.
    QList<QGraphicsItem*> layerItems_;
    QList<QGraphicsItem*> textItems_;
    QImage layer_;
    size_t layerKey_ = 0;
    // layerKey() as the last polish found it, until the frame's paint.
    size_t polishedLayerKey_ = 0;
    bool layerKeyPolished_ = false;
    // What the polish found besides the series and the sliding axis' labels:
    // the layer, the texts, the place (software path).
    size_t polishedStillKey_ = 0;
    bool layerFillsPicture_ = false; // the picture painted into is not cleared: the layer is copied over it whole
    // The moving part without the labels and the lines, as its picture
    // shows it under them: the layer's part with the texts over it, and what
    // it was painted for (software path). A frame of the moving part lays
    // it back only where the frame before drew labels or lines.
    QImage basePart_;
    size_t basePartKey_ = 0;
    bool paintBase_ = false;     // the paint draws the texts alone, over the layer's part
    bool paintOverBase_ = false; // the paint draws the labels and the lines alone
    // Where in the picture painted into the last paint over the moving
    // part's base drew labels and lines, whole device pixels.
    QList<QRect> touched_;
    // The tiles of the moving part's picture that show labels or lines, or
    // all of them (allDirty_).
    std::vector<quint8> dirtyTiles_;
    bool allDirty_ = true;
    // Pictures of the texts last painted, by what they show (software path).
    QHash<size_t, QImage> textImages_;
    QPointer<QValueAxis> labelledAxis_;
    QMetaObject::Connection labelledAxisWatch_;
    QList<Label> labels_;
    // Two generations of shaped texts, shared by the painters alive: the
    // charts of one window mostly slide under the same times, in the same
    // font, and each text is shaped once for all of them.
    struct ShapedLabels {
        QHash<size_t, ShapedLabel> current;
        QHash<size_t, ShapedLabel> older;
    };
    static std::shared_ptr<ShapedLabels> sharedShapedLabels();
    std::shared_ptr<ShapedLabels> shapedLabels_;
    QImage lineLayer_; // a translucent line, stroked opaque (software path)
    QPolygonF polyline_;
    QPolygonF corners_;
    QList<QLineF> segments_;
    QList<SeriesShape> shapes_;
    QList<int> drawnCounts_;
    int paints_ = 0;
    // What the frame asked for last shows (frameKey), once one was asked for.
    size_t frameKey_ = 0;
    bool framed_ = false;
    bool paintDue_ = false;    // the next frame draws anew: what it shows changed
    bool updateAsked_ = false; // the item is marked for the next frame already
};

} // namespace corvane::hmi
