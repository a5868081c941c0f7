/*
 * Paints a hand picture with green glowing spots whose size and opacity follow the pressure
 * values. A table of points, held as fractions of the picture, is turned into regions_ for the
 * hand in use; setRegionValues and updateData write values into it and request a repaint.
 * paintEvent maps each point with a positive value into imageRect_, the centred area the picture
 * fills, and drawPressurePoint draws it in the style that spotStyle computes. Switching hands
 * rebuilds regions_, which sets the values back to zero.
 */
#include "PressureNewWidget.h"

#include <QPainter>
#include <QRadialGradient>
#include <QRandomGenerator>

#include <algorithm>

namespace {

struct PointEntry {
    const char* name;
    int radius;
    double rx, ry;   // right hand
    double lx, ly;   // left hand
};

// Seven regions in key order; within a region the order of the value lists.
const QList<QList<PointEntry>>& pointTable()
{
    // Values are matched to points by position and not by name, and names such as "Palm " occur
    // twice, so reordering entries here moves readings to other spots. The coordinates are
    // fractions of the picture's width and height, and the radius is in pixels of the unscaled
    // picture.
    static const QList<QList<PointEntry>> table{
        {{"Thumb Tip", 30, 0.97, 0.41, 0.025, 0.42},
         {"Thumb Joint", 30, 0.94, 0.42, 0.05, 0.41},
         {"Thumb Base", 30, 0.96, 0.44, 0.04, 0.44}},
        {{"Index Tip", 30, 0.72, 0.16, 0.28, 0.16},
         {"Index Middle", 30, 0.72, 0.13, 0.28, 0.13},
         {"Index Base", 30, 0.72, 0.10, 0.28, 0.10}},
        {{"Middle Tip", 30, 0.66, 0.14, 0.34, 0.14},
         {"Middle Middle", 30, 0.66, 0.11, 0.34, 0.11},
         {"Middle Base", 30, 0.66, 0.08, 0.34, 0.08}},
        {{"Ring Tip", 30, 0.61, 0.14, 0.39, 0.14},
         {"Ring Middle", 30, 0.61, 0.11, 0.39, 0.11},
         {"Ring Base", 30, 0.61, 0.08, 0.39, 0.08}},
        {{"Pinky Tip", 30, 0.55, 0.14, 0.45, 0.14},
         {"Pinky Middle", 30, 0.55, 0.11, 0.45, 0.11},
         {"Pinky Base", 30, 0.55, 0.08, 0.45, 0.08}},
        {{"Palm Center", 40, 0.72, 0.50, 0.27, 0.50},
         {"Palm Lower", 40, 0.66, 0.50, 0.33, 0.50},
         {"Palm ", 40, 0.60, 0.50, 0.39, 0.50},
         {"Palm Right", 40, 0.72, 0.55, 0.27, 0.55},
         {"Palm Left", 40, 0.66, 0.55, 0.33, 0.55},
         {"Palm ", 40, 0.60, 0.55, 0.39, 0.55},
         {"Palm Le", 50, 0.62, 0.63, 0.37, 0.63},
         {"Palm Lef", 50, 0.62, 0.70, 0.37, 0.70},
         {"Palm LEF", 50, 0.62, 0.77, 0.37, 0.77}},
        {{"Back Center", 40, 0.37, 0.62, 0.58, 0.62},
         {"Back Upper", 40, 0.42, 0.62, 0.63, 0.62},
         {"Back Cen", 40, 0.39, 0.66, 0.60, 0.66},
         {"Back Right", 40, 0.37, 0.70, 0.58, 0.70},
         {"Back Left", 40, 0.42, 0.70, 0.63, 0.70}},
    };
    return table;
}

QList<QList<PressureNewWidget::PressurePoint>> buildRegions(bool right)
{
    QList<QList<PressureNewWidget::PressurePoint>> regions;
    for (const auto& entries : pointTable()) {
        QList<PressureNewWidget::PressurePoint> points;
        for (const PointEntry& s : entries) {
            PressureNewWidget::PressurePoint p;
            p.position = right ? QPointF(s.rx, s.ry) : QPointF(s.lx, s.ly);
            p.value = 0.0;
            p.name = QString::fromLatin1(s.name);
            p.radius = s.radius;
            points.append(p);
        }
        regions.append(points);
    }
    return regions;
}

} // namespace

PressureNewWidget::PressureNewWidget(QWidget* parent) : QWidget(parent)
{
    handType_ = 0;
    // The picture must be loaded before updateImageRect, which takes the proportions from it and
    // does nothing without one.
    picture_.load(picturePath(handType_));
    buildRightHandRegions();
    updateImageRect();
}

QString PressureNewWidget::picturePath(int handType) const
{
    return handType != 0 ? QStringLiteral(":/image/lefthand.png") : QStringLiteral(":/image/righthand.png");
}

void PressureNewWidget::setRegionValues(const QMap<int, QList<int>>& values)
{
    for (int r = 0; r < regions_.size(); ++r) {
        // Keys count from 1, so key 6 feeds the nine palm points at index 5. A region whose key is
        // absent keeps its former values.
        const auto it = values.constFind(r + 1);
        if (it == values.constEnd())
            continue;
        const QList<int>& list = it.value();
        QList<PressurePoint>& points = regions_[r];
        // A list shorter than the region sets the remaining points to 0, and surplus values are
        // ignored.
        for (int j = 0; j < points.size(); ++j)
            points[j].value = list.size() > j ? static_cast<double>(list[j]) : 0.0;
    }
    update();
}

void PressureNewWidget::updateData()
{
    // Demonstration values, to try the painting without a device.
    auto draw = [] { return QRandomGenerator::global()->bounded(32768) / 32767.0; };
    for (auto& points : regions_) {
        for (auto& p : points) {
            // Values spread over 0 to 500, the full scale of spotStyle; the second draw then
            // clears about one point in ten, so that spots without pressure occur too.
            p.value = draw() * 500.0;
            if (draw() < 0.1)
                p.value = 0.0;
        }
    }
    update();
}

void PressureNewWidget::switchHandType()
{
    handType_ = handType_ == 0 ? 1 : 0;
    loadHandPicture();
    update();
}

void PressureNewWidget::onUpdateImageClicket()
{
    switchHandType();
}

void PressureNewWidget::loadHandPicture()
{
    // A failed load leaves a null picture; painting then draws no spots.
    picture_.load(picturePath(handType_));
    if (handType_ != 0)
        buildLeftHandRegions();
    else
        buildRightHandRegions();
}

void PressureNewWidget::buildRightHandRegions()
{
    regions_ = buildRegions(true);
}

void PressureNewWidget::buildLeftHandRegions()
{
    regions_ = buildRegions(false);
}

// Fits the picture into the widget with its proportions kept and centres it. A 400 x 800 picture
// in an 800 x 600 widget is limited by height: the width becomes 600 * 0.5 = 300 and the left edge
// (800 - 300) / 2 = 250. In a 200 x 600 widget the width limits it, giving 200 x 400 with the top
// at 100. An empty picture yields an empty rectangle, which also avoids dividing by zero.
QRectF PressureNewWidget::imageRectFor(const QSize& widget, const QSize& picture)
{
    const int w = picture.width();
    const int h = picture.height();
    if (w <= 0 || h <= 0)
        return QRectF();
    const double aspect = static_cast<double>(w) / h;
    const int W = widget.width();
    const int H = widget.height();
    if (static_cast<double>(W) / H > aspect) {
        const int width = static_cast<int>(H * aspect);
        return QRectF((W - width) / 2, 0, width, H);
    }
    const int height = static_cast<int>(W / aspect);
    return QRectF(0, (H - height) / 2, W, height);
}

void PressureNewWidget::updateImageRect()
{
    if (picture_.width() <= 0 || picture_.height() <= 0)
        return;
    imageRect_ = imageRectFor(size(), picture_.size());
}

void PressureNewWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateImageRect();
    update();
}

void PressureNewWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Without a picture there is no scale to size the spots by.
    if (picture_.isNull() || picture_.width() <= 0)
        return;

    const QSize target = imageRect_.size().toSize();
    painter.drawPixmap(imageRect_.topLeft(),
                       picture_.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation));

    // Converts radii from picture pixels to screen pixels: a 600 pixel wide picture shown 300 wide
    // halves a radius of 30 to 15.
    const double scale = imageRect_.width() / picture_.width();
    for (const auto& points : regions_) {
        for (const auto& p : points) {
            // Zero has to be skipped here, since spotStyle would still give it a faint glow and a
            // core of alpha 100. Negative readings are dropped as well.
            if (p.value <= 0)
                continue;
            const QPointF centre(imageRect_.left() + imageRect_.width() * p.position.x(),
                                 imageRect_.top() + imageRect_.height() * p.position.y());
            drawPressurePoint(&painter, centre, static_cast<int>(p.radius * scale), p.value);
        }
    }
}

PressureNewWidget::SpotStyle PressureNewWidget::spotStyle(double value, int radius)
{
    // 500 counts as full pressure. A value of 250 with radius 20 gives n = 0.5, glow alpha 137,
    // glow radius 33, core alpha 177 and core radius 10. Above 500 both alphas stop at 255, while
    // the glow radius goes on growing: 1000 makes it 3.6 times the radius.
    const double n = value / 500.0;
    SpotStyle s;
    s.glowAlpha = static_cast<int>(std::min(255.0, n * 255 + 10));
    s.glowRadius = (n * 1.3 + 1) * radius;
    s.coreAlpha = std::min(255, static_cast<int>(n * 155 + 100));
    s.coreRadius = 0.5 * radius;
    return s;
}

void PressureNewWidget::drawPressurePoint(QPainter* painter, QPointF centre, int radius, double value)
{
    const SpotStyle s = spotStyle(value, radius);
    painter->setPen(Qt::NoPen);

    // The glow goes down first and the smaller core on top of it. Both gradients reach alpha 0 at
    // the rim of their ellipse, so the spots fade out without a visible edge.
    QRadialGradient glow(centre, s.glowRadius);
    glow.setColorAt(0, QColor(0, 255, 0, s.glowAlpha));
    glow.setColorAt(0.7, QColor(0, 255, 0, s.glowAlpha / 2));
    glow.setColorAt(1, QColor(0, 255, 0, 0));
    painter->setBrush(glow);
    painter->drawEllipse(centre, s.glowRadius, s.glowRadius);

    QRadialGradient core(centre, s.coreRadius);
    core.setColorAt(0, QColor(0, 255, 0, s.coreAlpha));
    core.setColorAt(1, QColor(0, 255, 0, 0));
    painter->setBrush(core);
    painter->drawEllipse(centre, s.coreRadius, s.coreRadius);
}
