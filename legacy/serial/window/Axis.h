#pragma once

#include <QWidget>

#include <cstdint>

class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class EnterFilter;

// One joint of the serial hand window: position slider and spin box, the
// current position and temperature, and buttons for the range top, zero and
// the joint's details.
class Axis : public QWidget {
    Q_OBJECT

public:
    explicit Axis(int index, QWidget* parent = nullptr);

    void updateState(uint16_t position, uint16_t temperature);
    void setPosition(uint16_t position);

signals:
    void ShowSignal(int index);
    void SetPositionSignal(int index, uint16_t pos);

public slots:
    void on_btn_show_clicked();
    void on_btn_zero_clicked();
    void on_btn_homing_clicked();

private:
    void moveTo(int value);

    int index = 0;
    QGroupBox* group_axis = nullptr;
    QLabel* label_pos_state = nullptr;
    QLabel* le_tem = nullptr;
    QSlider* slider_pos = nullptr;
    QSpinBox* spin_pos = nullptr;
    EnterFilter* filter = nullptr;

    friend class AxisProbe;
};
