#pragma once

#include <QColor>
#include <QGraphicsItem>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointF>
#include <QTimer>

class QGraphicsEllipseItem;

// A hand picture as a graphics item with glowing pressure spots: one per
// finger, three on the palm and one on the back. Each spot eases towards its
// target pressure on a 16 ms timer and grows and changes colour with it.
class HandWithPressEffect : public QObject, public QGraphicsItem {
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)

public:
    struct FingerSpot {
        QPointF relativePos;                 // fractions of the picture's width and height
        QGraphicsEllipseItem* item = nullptr;
        double current = 0.0;
        double target = 0.0;
        int index = 0;
    };
    struct RegionSpot {
        QPointF relativePos;
        QGraphicsEllipseItem* item = nullptr;
        double current = 0.0;
        double target = 0.0;
    };
    struct ColourBand {
        double lower;
        double upper;
        QColor colour;
    };

    HandWithPressEffect(const QPixmap& handPixmap, const QList<QPointF>& fingerPoints,
                        QGraphicsItem* parent = nullptr);
    ~HandWithPressEffect() override;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    void setAllFingerPressures(double pressure);
    void setPalmPressures(double a, double b, double c);
    void setBackPressure(double pressure);
    void setFingerPoints(const QList<QPointF>& relativePoints);
    void setHandPixmap(const QPixmap& pixmap);
    void setPalmSpotPositions(QPointF a, QPointF b, QPointF c);
    void setBackSpotPosition(QPointF position);
    void clearSpotItems();

    QColor pressureColor(double p) const;
    double spotDiameter(double p) const;

    const QPixmap& handPixmap() const { return m_pixmap; }
    const QList<FingerSpot>& fingerSpots() const { return m_fingerSpots; }
    // Palm A, B, C and the back spot, in this order.
    QList<const RegionSpot*> regionSpots() const { return {&m_palmA, &m_palmB, &m_palmC, &m_back}; }
    QTimer* animationTimer() { return &m_timer; }

signals:
    void pressureChanged(int fingerIndex, double pressure);
    void palmPressureChanged(double pressure);
    void backPressureChanged(double pressure);

private slots:
    void updatePressureAnimation();

private:
    void createSpotItems();
    void deleteFingerSpotItems();
    void deleteRegionSpotItems();
    void refreshFingerSpot(int i);
    void refreshRegionSpot(RegionSpot& spot);
    // A spot at `pressure`: hidden at none, otherwise sized and coloured for
    // it, glowing from `centreAlpha` in the middle to clear at the rim.
    void paintSpot(QGraphicsEllipseItem* item, double pressure, int centreAlpha) const;
    QGraphicsEllipseItem* makeRegionItem(const RegionSpot& spot, double diameter);

    QPixmap m_pixmap;
    QList<FingerSpot> m_fingerSpots;
    RegionSpot m_palmA;
    RegionSpot m_palmB;
    RegionSpot m_palmC;
    RegionSpot m_back;
    QList<ColourBand> m_bands;
    double m_baseSize = 300.0;
    double m_palmStartDiameter = 500.0;
    double m_backStartDiameter = 500.0;
    QTimer m_timer;
};
