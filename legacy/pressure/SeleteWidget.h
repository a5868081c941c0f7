#pragma once

#include <QString>
#include <QWidget>

#include <atomic>

class QTreeWidgetItem;

namespace Ui {
class SeleteWidget;
}

// Settings window for the bus servos of the ten-joint serial hand: the joints
// on the left, the registers of the picked joint's servo in a parameter
// table, and a box that requests a register write or a data refresh. It talks
// to no device: its requests leave as signals.
class SeleteWidget : public QWidget {
    Q_OBJECT

public:
    explicit SeleteWidget(QWidget* parent = nullptr);
    ~SeleteWidget() override;

    QString selectedAddress() const { return selectedAddress_; }
    int currentJoint() const { return currentJoint_.load(); }

signals:
    void selete_parameters_signal(int id, int pid, int value);
    void emit_flash_all_data();
    void send_switch_signal(int);

public slots:
    void handleTreeSelectionChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void SetUpModifications_slots(QString value, QString name);

private slots:
    void on_pb_select_clicked();
    void on_pb_flashselect_clicked();

private:
    Ui::SeleteWidget* ui_;
    QString selectedAddress_;
    std::atomic<int> currentJoint_{0};
};
