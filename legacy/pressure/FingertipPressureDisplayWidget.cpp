/*
 * Lays out one 8 x 2 sensor grid per finger and passes each finger's list of a reading to its
 * grid.
 */
#include "FingertipPressureDisplayWidget.h"

#include "SensorGridWidget.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

FingertipPressureDisplayWidget::FingertipPressureDisplayWidget(QWidget* parent) : QWidget(parent)
{
    // Registered by name so that a reading can also travel through a queued connection.
    qRegisterMetaType<FingertipPressureDisplayWidget::RobotHandData>(
        "FingertipPressureDisplayWidget::RobotHandData");
    setStyleSheet("FingertipPressureDisplayWidget { background-color: #EFEFEF; }");

    auto* row = new QHBoxLayout;
    for (const char* name : {"拇指", "食指", "中指", "无名指", "小指"}) {
        auto* grid = new SensorGridWidget(QString::fromUtf8(name), 8, 2, this);
        row->addWidget(grid);
        grids_.append(grid);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
}

void FingertipPressureDisplayWidget::updateAllPressures(
    FingertipPressureDisplayWidget::RobotHandData allData)
{
    // Matched to the grids by position, so this order must stay that of the names in the
    // constructor, with one list per grid.
    const QList<int>* lists[] = {&allData.thumb, &allData.indexFinger, &allData.middleFinger,
                                 &allData.ringFinger, &allData.littleFinger};
    for (int k = 0; k < grids_.size(); ++k)
        grids_[k]->updateData(*lists[k]);
}
