/*
 * Turns a user's choice of joint, register and value into signals. Picking a joint refills the
 * table and announces the joint's number; a register reported by the table is remembered and
 * unlocks the write button if its address is in a fixed set. The button then sends joint, address
 * and typed number together. currentJoint_ and selectedAddress_ carry the choice from one step to
 * the next.
 */
#include "SeleteWidget.h"

#include "DBTableView.h"
#include "ServoRegisterTable.h"
#include "ui_SeleteWidget.h"

#include <QDebug>
#include <QHeaderView>
#include <QSet>

namespace {
const char* const kDisabledLook = "background-color: rgb(128,128,128);";

// Registers a user may write from this window, in either servo's set.
bool isWritable(int address)
{
    static const QSet<int> writable{5, 9, 11, 16, 24, 28, 33, 38, 39, 40, 55};
    return writable.contains(address);
}
} // namespace

SeleteWidget::SeleteWidget(QWidget* parent) : QWidget(parent), ui_(new Ui::SeleteWidget)
{
    ui_->setupUi(this);
    ui_->tableView->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    connect(ui_->tableView, &DBTableView::SetUpModificationsSignal, this,
            &SeleteWidget::SetUpModifications_slots);

    const char* joints[] = {"1#大拇指侧摆", "2#大拇指自旋", "3#大拇指弯曲", "4#食指侧摆",
                            "5#食指弯曲",   "6#中指弯曲",   "7#无名指侧摆", "8#无名指弯曲",
                            "9#小指侧摆",   "10#小指弯曲"};
    for (const char* joint : joints)
        ui_->treeWidget->addTopLevelItem(new QTreeWidgetItem(QStringList{QString::fromUtf8(joint)}));
    connect(ui_->treeWidget, &QTreeWidget::currentItemChanged, this,
            &SeleteWidget::handleTreeSelectionChanged);
    // Made after the connection above, so this selection already fills the table for joint 1. No
    // caller can be connected to send_switch_signal yet; currentJoint() gives the first joint.
    if (ui_->treeWidget->topLevelItemCount() > 0)
        ui_->treeWidget->setCurrentItem(ui_->treeWidget->topLevelItem(0));

    ui_->pb_select->setEnabled(false);
    ui_->pb_select->setStyleSheet(kDisabledLook);
}

SeleteWidget::~SeleteWidget()
{
    // The Ui object is no QObject and has no parent to delete it.
    delete ui_;
}

void SeleteWidget::handleTreeSelectionChanged(QTreeWidgetItem* current, QTreeWidgetItem*)
{
    if (!current)
        return;
    const QString label = current->text(0);
    // The number before '#' is the joint id: "10#小指弯曲" gives 10.
    currentJoint_.store(label.split('#').first().toInt());

    DBTableView* table = ui_->tableView;
    table->clearRows();
    const auto& registers = servoRegisterTable();
    // A label with no entry leaves the table empty, and the switch signal still goes out.
    const auto it = registers.constFind(label);
    if (it != registers.constEnd())
        for (const QStringList& row : it.value())
            table->addParameterRow(row);
    table->applyColumnWidths();

    emit send_switch_signal(currentJoint_.load());
}

void SeleteWidget::SetUpModifications_slots(QString value, QString name)
{
    ui_->lb_select->setText(name);
    selectedAddress_ = value;
    if (isWritable(value.toInt())) {
        ui_->pb_select->setStyleSheet(QString());
        ui_->pb_select->setEnabled(true);
    } else {
        ui_->pb_select->setStyleSheet(kDisabledLook);
        ui_->pb_select->setEnabled(false);
    }
}

void SeleteWidget::on_pb_select_clicked()
{
    bool ok = false;
    // Surrounding blanks are accepted, so " 12 " gives 12, while "12a" fails.
    const int value = ui_->le_selete->text().trimmed().toInt(&ok);
    // An empty or mistyped value would otherwise be written as 0 (for the
    // ID register that renumbers the servo).
    if (!ok) {
        qWarning() << "[SeleteWidget] value is not a whole number, nothing sent:" << ui_->le_selete->text();
        return;
    }
    emit selete_parameters_signal(currentJoint_.load(), selectedAddress_.toInt(), value);
}

void SeleteWidget::on_pb_flashselect_clicked()
{
    emit emit_flash_all_data();
}
