#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <vector>

class AspectRatioPixmapLabel;
class QLabel;
class QPushButton;
class QSpinBox;
class RealPlot;

// The live values of one chosen joint, a picture of the hand and the joint's
// real-time curves. The hosting window pushes the values on its refresh tick
// and listens to the joint choice.
class InformationWidget : public QWidget {
    Q_OBJECT

public:
    InformationWidget(int jointCount, QWidget* parent = nullptr);

    // Seven texts: degrees, angle, temperature, speed, current, load, raw
    // position. The first six are shown; raw position, current and
    // temperature go to the curves.
    void updateJointValues(const std::vector<QString>& values);
    // Every value back to "--", as before the first reading: the link is
    // down and nothing shown is live. The curves keep what they drew.
    void clearJointValues();

    int jointCount;
    QList<QLabel*> valueLabels;
    QSpinBox* jointSpinBox = nullptr;
    QPushButton* switchButton = nullptr;
    AspectRatioPixmapLabel* handPicture = nullptr;
    RealPlot* plot = nullptr;

signals:
    void sendCurrentJoint(int index);
};

// The four-value sibling of the CAN-FD and multi-joint serial windows:
// position, temperature, current and error code.
class CanfdInformationWidget : public QWidget {
    Q_OBJECT

public:
    CanfdInformationWidget(int jointCount, QWidget* parent = nullptr);

    void updateJointValues(const QList<int>& values);
    void clearJointValues(); // as InformationWidget's

    int jointCount;
    QList<QLabel*> valueLabels;
    QSpinBox* jointSpinBox = nullptr;
    QPushButton* switchButton = nullptr;
    AspectRatioPixmapLabel* handPicture = nullptr;
    RealPlot* plot = nullptr;

signals:
    void sendCurrentJoint(int index);
};
