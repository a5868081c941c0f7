#pragma once

#include <QList>
#include <QMetaType>
#include <QWidget>

class SensorGridWidget;

// A whole hand as tactile grids: five 4 x 4 finger grids in a row above the
// 5 x 5 palm and back-of-hand grids.
class PressureDisplayWidget : public QWidget {
    Q_OBJECT

public:
    // One reading of the hand, row by row per grid: 16 values per finger,
    // 25 for the palm and for the back of the hand.
    struct RobotHandData {
        QList<int> thumb;
        QList<int> indexFinger;
        QList<int> middleFinger;
        QList<int> ringFinger;
        QList<int> littleFinger;
        QList<int> palm;
        QList<int> backOfHand;
    };

    explicit PressureDisplayWidget(QWidget* parent = nullptr);

    // The seven grids in the order of RobotHandData.
    QList<SensorGridWidget*> grids() const { return grids_; }

public slots:
    // Each grid takes its list on its own: a list of the wrong length leaves
    // only that grid as it was.
    void updateAllPressures(PressureDisplayWidget::RobotHandData allData);

private:
    QList<SensorGridWidget*> grids_;
};

Q_DECLARE_METATYPE(PressureDisplayWidget::RobotHandData)
