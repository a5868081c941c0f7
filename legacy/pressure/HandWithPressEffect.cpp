/*
 * Draws a hand picture with round pressure spots on top, as a graphics item whose spots are child
 * ellipses. The setters only store a target pressure, except that zero may clear a spot at once; a
 * timer then moves each spot's current pressure towards its target and repaints the spots that
 * moved. paintSpot() turns the current pressure into colour, size and visibility. Spot places are
 * fractions of the picture's size, so a change of picture or place rebuilds the ellipses through
 * createSpotItems().
 */
#include "HandWithPressEffect.h"

#include <QBrush>
#include <QGraphicsEllipseItem>
#include <QPainter>
#include <QPen>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

HandWithPressEffect::HandWithPressEffect(const QPixmap& handPixmap, const QList<QPointF>& fingerPoints,
                                         QGraphicsItem* parent)
    : QObject(nullptr), QGraphicsItem(parent), m_pixmap(handPixmap)
{
    // Region spots start at the right hand's places.
    m_palmA.relativePos = QPointF(0.68, 0.53);
    m_palmB.relativePos = QPointF(0.631, 0.611);
    m_palmC.relativePos = QPointF(0.62, 0.73);
    m_back.relativePos = QPointF(0.394, 0.66);
    // A single green band covers t from 0 to 1; pressureColor() takes the first band that contains
    // t.
    m_bands.append({0.0, 1.0, QColor(34, 177, 76, 255)});

    for (int i = 0; i < fingerPoints.size(); ++i) {
        FingerSpot spot;
        spot.relativePos = fingerPoints[i];
        spot.index = i;
        m_fingerSpots.append(spot);
    }
    // Comes after the places and the finger list are set, because the ellipses are positioned from
    // them.
    createSpotItems();

    // One tick every 16 ms, about 60 a second.
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, &HandWithPressEffect::updatePressureAnimation);
    m_timer.start();
}

// The ellipses are children of this item, so the QGraphicsItem destructor deletes them.
HandWithPressEffect::~HandWithPressEffect()
{
    m_timer.stop();
}

QRectF HandWithPressEffect::boundingRect() const
{
    return QRectF(0, 0, m_pixmap.width(), m_pixmap.height());
}

void HandWithPressEffect::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->drawPixmap(0, 0, m_pixmap);
}

// Scales the pressure to t and looks it up in the bands: 1020 gives t = 0.5 and 2400 gives 0.8,
// both green in the initial band. Above 6375 the ratio (p - 3000) / 3000 exceeds 1.12 and is
// capped at 1, which gives pure red and keeps 1 - a from going negative.
QColor HandWithPressEffect::pressureColor(double p) const
{
    if (p <= 0)
        return QColor(0, 0, 255, 255);
    if (p > 6375) {
        const double a = std::min((p - 3000) / 3000, 1.0);
        return QColor::fromRgbF(a, 1 - a, 0, 1);
    }
    const double t = p <= 2040 ? p / 2040 : p / 3000;
    for (const ColourBand& band : m_bands)
        if (band.lower <= t && t <= band.upper)
            return band.colour;
    return QColor::fromRgbF(0, t, 0, 1);
}

// Maps the factor f from half the base size at 0 to twice the base size at 1. With a base size of
// 20, a pressure of 0 gives 10, 1020 gives 10 + 30 * 0.5 = 25 and 2040 gives 40.
double HandWithPressEffect::spotDiameter(double p) const
{
    double f = 1.0;
    if (p <= 0)
        f = 0.0;
    else if (p <= 2040)
        f = p / 2040;
    else if (p <= 6375)
        f = p / 3000;
    return m_baseSize / 2 + (2 * m_baseSize - m_baseSize / 2) * f;
}

QGraphicsEllipseItem* HandWithPressEffect::makeRegionItem(const RegionSpot& spot, double diameter)
{
    const double w = m_pixmap.width();
    const double h = m_pixmap.height();
    // The rectangle is centred on the item's own origin, so setPos() places the centre of the
    // spot. On a 400 x 500 picture the place (0.62, 0.73) becomes (248, 365).
    auto* item = new QGraphicsEllipseItem(-diameter / 2, -diameter / 2, diameter, diameter, this);
    item->setBrush(QBrush(pressureColor(0)));
    item->setPen(Qt::NoPen);
    item->setPos(w * spot.relativePos.x(), h * spot.relativePos.y());
    item->setVisible(false);
    item->setZValue(1);
    return item;
}

// Can be called repeatedly, since it deletes the old ellipses first. The new ones start hidden and
// appear once paintSpot() gets a pressure above 0.
void HandWithPressEffect::createSpotItems()
{
    deleteFingerSpotItems();
    deleteRegionSpotItems();
    const double w = m_pixmap.width();
    const double h = m_pixmap.height();
    const double d0 = spotDiameter(0);
    for (FingerSpot& spot : m_fingerSpots) {
        auto* item = new QGraphicsEllipseItem(-d0 / 2, -d0 / 2, d0, d0, this);
        const QColor colour = pressureColor(0);
        item->setBrush(QBrush(colour));
        item->setPen(QPen(colour.darker(200), 2));
        item->setPos(w * spot.relativePos.x(), h * spot.relativePos.y());
        item->setZValue(1);
        item->setVisible(false);
        spot.item = item;
    }
    m_palmA.item = makeRegionItem(m_palmA, m_palmStartDiameter);
    m_palmB.item = makeRegionItem(m_palmB, m_palmStartDiameter);
    m_palmC.item = makeRegionItem(m_palmC, m_palmStartDiameter);
    m_back.item = makeRegionItem(m_back, m_backStartDiameter);
}

void HandWithPressEffect::deleteFingerSpotItems()
{
    for (FingerSpot& spot : m_fingerSpots) {
        delete spot.item;
        // Nulled so that a second delete does nothing and the refresh methods skip the spot.
        spot.item = nullptr;
    }
}

void HandWithPressEffect::deleteRegionSpotItems()
{
    for (RegionSpot* spot : {&m_palmA, &m_palmB, &m_palmC, &m_back}) {
        delete spot->item;
        spot->item = nullptr;
    }
}

// Leaves the spots and their pressures in place but without ellipses; the timer may keep running,
// as the refresh methods check for null.
void HandWithPressEffect::clearSpotItems()
{
    deleteFingerSpotItems();
    deleteRegionSpotItems();
}

void HandWithPressEffect::paintSpot(QGraphicsEllipseItem* item, double pressure, int centreAlpha) const
{
    item->setVisible(pressure > 0);
    if (pressure <= 0)
        return;
    const double d = spotDiameter(pressure);
    const QColor colour = pressureColor(pressure);
    // Centred on the item's origin with the radius of the new rectangle, so the colour fades out
    // exactly at the spot's rim.
    QRadialGradient gradient(QPointF(0, 0), d / 2);
    QColor centre = colour;
    centre.setAlpha(centreAlpha);
    QColor edge = colour;
    edge.setAlpha(0);
    gradient.setColorAt(0, centre);
    gradient.setColorAt(1, edge);
    item->setRect(-d / 2, -d / 2, d, d);
    item->setBrush(gradient);
    item->setPen(Qt::NoPen);
}

void HandWithPressEffect::refreshFingerSpot(int i)
{
    if (i < 0 || i >= m_fingerSpots.size() || !m_fingerSpots[i].item)
        return;
    paintSpot(m_fingerSpots[i].item, m_fingerSpots[i].current, 180);
}

// The centre's opacity is current * 75 + 180, capped at 255, the highest alpha: 0.4 gives 210, and
// any pressure from 1 upwards gives 255.
void HandWithPressEffect::refreshRegionSpot(RegionSpot& spot)
{
    if (!spot.item)
        return;
    // A region's centre grows more opaque with its pressure.
    paintSpot(spot.item, spot.current, std::min(255, static_cast<int>(spot.current * 75 + 180)));
}

void HandWithPressEffect::setAllFingerPressures(double pressure)
{
    for (int i = 0; i < m_fingerSpots.size(); ++i) {
        m_fingerSpots[i].target = pressure;
        // Zero skips the animation, so a released finger goes dark without waiting for a tick.
        if (pressure == 0) {
            m_fingerSpots[i].current = 0;
            refreshFingerSpot(i);
        }
    }
    // A second loop, so that a slot called for the first finger already finds all targets updated.
    // The signal carries the requested pressure, not the animated one.
    for (int i = 0; i < m_fingerSpots.size(); ++i)
        emit pressureChanged(i, pressure);
}

void HandWithPressEffect::setPalmPressures(double a, double b, double c)
{
    m_palmA.target = a;
    m_palmB.target = b;
    m_palmC.target = c;
    // Cleared at once only if all three are zero; a single zero is cleared by the next timer tick.
    if (a == 0 && b == 0 && c == 0) {
        for (RegionSpot* spot : {&m_palmA, &m_palmB, &m_palmC}) {
            spot->current = 0;
            refreshRegionSpot(*spot);
        }
    }
    // Reports the mean: 30, 60 and 0 give 30.
    emit palmPressureChanged((a + b + c) / 3);
}

void HandWithPressEffect::setBackPressure(double pressure)
{
    m_back.target = pressure;
    if (pressure == 0) {
        m_back.current = 0;
        refreshRegionSpot(m_back);
    }
    emit backPressureChanged(pressure);
}

void HandWithPressEffect::setFingerPoints(const QList<QPointF>& relativePoints)
{
    // Must precede clear(), which would lose the pointers and leave the old ellipses on the
    // picture. Pressures of the old points are not carried over.
    deleteFingerSpotItems();
    m_fingerSpots.clear();
    for (int i = 0; i < relativePoints.size(); ++i) {
        FingerSpot spot;
        spot.relativePos = relativePoints[i];
        spot.index = i;
        m_fingerSpots.append(spot);
    }
    createSpotItems();
    update();
}

void HandWithPressEffect::setHandPixmap(const QPixmap& pixmap)
{
    // A null picture is ignored and the present one stays.
    if (pixmap.isNull())
        return;
    deleteFingerSpotItems();
    deleteRegionSpotItems();
    // boundingRect() depends on the picture, and the scene must be told before that rectangle
    // changes.
    prepareGeometryChange();
    m_pixmap = pixmap;
    createSpotItems();
    update();
}

void HandWithPressEffect::setPalmSpotPositions(QPointF a, QPointF b, QPointF c)
{
    m_palmA.relativePos = a;
    m_palmB.relativePos = b;
    m_palmC.relativePos = c;
    createSpotItems();
}

void HandWithPressEffect::setBackSpotPosition(QPointF position)
{
    m_back.relativePos = position;
    createSpotItems();
}

void HandWithPressEffect::updatePressureAnimation()
{
    bool changed = false;
    // Moves a pressure by a tenth of the remaining gap and returns whether it moved. From 0 to a
    // target of 100 it goes 10, 19, 27.1 and so on, and rests once within 0.01, after 88 ticks or
    // about 1.4 seconds. A target of zero is reached in one step.
    auto step = [&changed](double& current, double target) {
        if (target != 0) {
            if (std::abs(current - target) > 0.01) {
                current += (target - current) * 0.1;
                changed = true;
                return true;
            }
        } else if (current > 0) {
            current = 0;
            changed = true;
            return true;
        }
        return false;
    };
    for (int i = 0; i < m_fingerSpots.size(); ++i)
        if (step(m_fingerSpots[i].current, m_fingerSpots[i].target))
            refreshFingerSpot(i);
    for (RegionSpot* spot : {&m_palmA, &m_palmB, &m_palmC, &m_back})
        if (step(spot->current, spot->target))
            refreshRegionSpot(*spot);
    // With every spot at rest, a tick costs no repaint.
    if (changed)
        update();
}
