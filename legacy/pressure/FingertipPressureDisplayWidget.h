#pragma once

#include <QList>
#include <QMetaType>
#include <QWidget>

class SensorGridWidget;

// Five fingertip grids of 8 rows x 2 columns in one row.
class FingertipPressureDisplayWidget : public QWidget {
    Q_OBJECT

public:
    // One reading of the five fingertips, 16 values each, row by row.
    struct RobotHandData {
        QList<int> thumb;
        QList<int> indexFinger;
        QList<int> middleFinger;
        QList<int> ringFinger;
        QList<int> littleFinger;
    };

    explicit FingertipPressureDisplayWidget(QWidget* parent = nullptr);

    QList<SensorGridWidget*> grids() const { return grids_; }

public slots:
    void updateAllPressures(FingertipPressureDisplayWidget::RobotHandData allData);

private:
    QList<SensorGridWidget*> grids_;
};

Q_DECLARE_METATYPE(FingertipPressureDisplayWidget::RobotHandData)
