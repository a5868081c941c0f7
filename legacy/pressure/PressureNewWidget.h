#pragma once

#include <QList>
#include <QMap>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>

class QPainter;

// A hand picture (back and palm side by side) with a glowing green spot on
// each of 29 tactile points, sized and faded by the pressure there. Right
// hand at start, left hand after a switch; each hand has its own picture and
// point table.
class PressureNewWidget : public QWidget {
    Q_OBJECT

public:
    struct PressurePoint {
        QPointF position;   // fractions of the drawn picture's width and height
        double value = 0.0; // drawn only while above 0
        QString name;
        int radius = 0;     // spot radius in pixels of the unscaled picture
    };

    // How one spot is drawn for a value and a spot radius.
    struct SpotStyle {
        int glowAlpha;
        double glowRadius;
        int coreAlpha;
        double coreRadius;
    };
    static SpotStyle spotStyle(double value, int radius);
    // Where a picture of size `picture` sits in a widget of size `widget`:
    // as large as fits, centred; empty when the picture has no size.
    static QRectF imageRectFor(const QSize& widget, const QSize& picture);

    explicit PressureNewWidget(QWidget* parent = nullptr);

    // Values by region key 1..7 (thumb, index, middle, ring, little finger,
    // palm, back); a missing key keeps the region's values.
    void setRegionValues(const QMap<int, QList<int>>& values);

    int handType() const { return handType_; }
    const QPixmap& picture() const { return picture_; }
    QRectF imageRect() const { return imageRect_; }
    const QList<QList<PressurePoint>>& regions() const { return regions_; }

public slots:
    void updateData();
    void switchHandType();
    void onUpdateImageClicket();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    virtual QString picturePath(int handType) const;
    virtual void drawPressurePoint(QPainter* painter, QPointF centre, int radius, double value);

    void loadHandPicture();
    void buildRightHandRegions();
    void buildLeftHandRegions();
    void updateImageRect();

private:
    QPixmap picture_;
    QRectF imageRect_;
    QList<QList<PressurePoint>> regions_;
    int handType_ = 0;
};
