#pragma once

#include <QList>
#include <QMap>
#include <QWidget>

class QLabel;
class PressureNewWidget;

// The pressure page of the widget windows: the hand picture with its tactile
// spots above the seven region totals in grams.
class PressureVessel : public QWidget {
    Q_OBJECT

public:
    explicit PressureVessel(QWidget* parent = nullptr);
    ~PressureVessel() override;

    // Region keys 1..7: thumb, index, middle, ring, little finger, palm, back.
    void setRegionData(QMap<int, QList<int>> data);
    // Totals in the same order; a shorter list sets only the labels it reaches.
    void updateTotals(QList<int> totals);
    // 0 = right hand, 1 = left hand.
    void setHandType(int type);

    PressureNewWidget* handView() const { return handView_; }
    // The seven total labels in region order.
    QList<QLabel*> totalLabels() const;

signals:
    void sendUpdateImageSingnal();

private:
    PressureNewWidget* handView_;
    QLabel* thumbLabel_;
    QLabel* indexLabel_;
    QLabel* middleLabel_;
    QLabel* ringLabel_;
    QLabel* littleLabel_;
    QLabel* palmLabel_;
    QLabel* backLabel_;
};
