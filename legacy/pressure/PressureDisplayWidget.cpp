/*
 * Lays out seven sensor grids and hands a reading of the whole hand out to them. The constructor
 * fills grids_ with the five fingers first, then palm and back, and updateAllPressures relies on
 * that order to pair grids with lists.
 */
#include "PressureDisplayWidget.h"

#include "SensorGridWidget.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

PressureDisplayWidget::PressureDisplayWidget(QWidget* parent) : QWidget(parent)
{
    // Registering the type lets a reading travel through a queued connection, for example from
    // another thread.
    qRegisterMetaType<PressureDisplayWidget::RobotHandData>("PressureDisplayWidget::RobotHandData");
    setStyleSheet("PressureDisplayWidget { background-color: #EFEFEF; }");

    auto* fingerRow = new QHBoxLayout;
    const char* fingers[] = {"拇指", "食指", "中指", "无名指", "小指"};
    for (const char* name : fingers) {
        auto* grid = new SensorGridWidget(QString::fromUtf8(name), 4, 4, this);
        fingerRow->addWidget(grid);
        grids_.append(grid);
    }
    auto* handRow = new QHBoxLayout;
    for (const char* name : {"手掌", "手背"}) {
        auto* grid = new SensorGridWidget(QString::fromUtf8(name), 5, 5, this);
        handRow->addWidget(grid);
        grids_.append(grid);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fingerRow);
    layout->addLayout(handRow);
}

void PressureDisplayWidget::updateAllPressures(PressureDisplayWidget::RobotHandData allData)
{
    // This array runs parallel to grids_: a grid added in the constructor needs its list here at
    // the same position, or the loop reads past the end.
    const QList<int>* lists[] = {&allData.thumb, &allData.indexFinger, &allData.middleFinger,
                                 &allData.ringFinger, &allData.littleFinger, &allData.palm,
                                 &allData.backOfHand};
    for (int k = 0; k < grids_.size(); ++k)
        grids_[k]->updateData(*lists[k]);
}
