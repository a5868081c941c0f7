/*
 * Builds a page with a joint tree beside a parameter table and a small edit box. Choosing a joint
 * refills the table from fixed rows, stores the joint number and emits send_switch_signal.
 * Pressing a table row stores that row's command code, and the button joins joint, command and
 * typed number into send_set_data_signal. Values come back through setParamValue(). Each tree
 * label is both the key of the parameter map and the source of the joint number.
 */
#include "legacy/canfd/pages/K12_UserSeleteWidget.h"

#include "legacy/pressure/DBTableView.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// The lambda runs once, on the first call, and gives all twelve labels the same rows. The map is
// never changed afterwards, so references and iterators into it stay valid.
const QMap<QString, QList<QStringList>>& K12_UserSeleteWidget::parameterTable()
{
    static const QMap<QString, QList<QStringList>> table = [] {
        const QString models = QStringLiteral("3606、2304");
        const QList<QStringList> rows {
            { "3", "电流阈值", "0", "读写", "0", "0", "mA", " ", models },
            { "4", "温度阈值", "0", "读写", "0", "0", "°", " ", models },
            { "10", "控制模式", "0", "读写", "0", "0", " ", " ", models },
            { "11", "力矩控制", "0", "读写", "0", "0", "g", " ", models },
            { "12", "速度控制", "0", "读写", "0", "0", "1/65535", " ", models },
        };
        QMap<QString, QList<QStringList>> t;
        for (int n = 1; n <= 12; ++n)
            t.insert(QStringLiteral("%1#大拇指侧摆").arg(n), rows);
        return t;
    }();
    return table;
}

K12_UserSeleteWidget::K12_UserSeleteWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("K12_UserSeleteWidget"));
    resize(748, 615);
    setWindowTitle(tr("Form"));
    auto* horizontalLayout = new QHBoxLayout(this);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    treeWidget = new QTreeWidget(this);
    treeWidget->setObjectName(QStringLiteral("treeWidget"));
    treeWidget->setMinimumWidth(150);
    treeWidget->setMaximumWidth(150);
    treeWidget->setToolTip(QString());
    treeWidget->headerItem()->setText(0, QString());
    treeWidget->setStyleSheet(QStringLiteral(
        "QTreeWidget { background: #ffffff; border: 1px solid #d3d3d3; border-radius: 4px; margin-top: 5px; }"
        "QTreeWidget::item { height: 28px; padding: 2px 5px; border: 1px solid transparent; }"
        "QTreeWidget::item:hover { background: #e6f3ff; border: 1px solid #cce0ff; }"
        "QTreeWidget::item:selected { background: #0078d4; color: white; }"));
    horizontalLayout->addWidget(treeWidget);
    auto* verticalLayout = new QVBoxLayout;
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    tableView = new DBTableView(this);
    tableView->setObjectName(QStringLiteral("tableView"));
    tableView->setStyleSheet(QString());
    verticalLayout->addWidget(tableView);
    groupBox = new QGroupBox(tr("参数修改"), this);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    // The box has no layout: its children sit at fixed places, the lowest ending at 60 + 28 = 88,
    // so nothing else would reserve this height.
    groupBox->setFixedHeight(110);
    label = new QLabel(tr("当前选择"), groupBox);
    label->setObjectName(QStringLiteral("label"));
    label->setGeometry(40, 30, 71, 19);
    lineEdit = new QLineEdit(groupBox);
    lineEdit->setObjectName(QStringLiteral("lineEdit"));
    lineEdit->setGeometry(40, 60, 81, 25);
    pushButton = new QPushButton(tr("修改"), groupBox);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    pushButton->setGeometry(130, 60, 71, 28);
    verticalLayout->addWidget(groupBox);
    horizontalLayout->addLayout(verticalLayout);
    // Connects on_pushButton_clicked() by object name, so the button must already exist and be
    // named.
    QMetaObject::connectSlotsByName(this);

    tableView->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    connect(tableView, &DBTableView::SetUpModificationsSignal, this, &K12_UserSeleteWidget::SetUpModifications_slots);
    initJointTree();
    // Runs handleTreeSelectionChanged() at once, which fills the table. Its send_switch_signal
    // fires inside the constructor, before a host can connect, so a host reads the first joint
    // from currentJoint().
    if (treeWidget->topLevelItemCount() > 0)
        treeWidget->setCurrentItem(treeWidget->topLevelItem(0));
    treeWidget->setHeaderLabel(QStringLiteral("  所有关节信息"));
}

// Meant to run once: a second call would add the items again and connect the handler twice.
void K12_UserSeleteWidget::initJointTree()
{
    // The map sorts its keys as text, 1#, 10#, 11#, 12#, 2# and so on, hence the count by number
    // below.
    const QStringList keys = parameterTable().keys();
    // The table's keys in joint order, whatever their text order.
    for (int n = 1; n <= 12; ++n) {
        const QString key = QStringLiteral("%1#大拇指侧摆").arg(n);
        if (!keys.contains(key))
            continue;
        auto* item = new QTreeWidgetItem(treeWidget);
        item->setText(0, key);
        item->setData(0, Qt::UserRole, QStringLiteral("t%1").arg(n));
    }
    treeWidget->expandAll();
    connect(treeWidget, &QTreeWidget::currentItemChanged, this, &K12_UserSeleteWidget::handleTreeSelectionChanged);
}

void K12_UserSeleteWidget::handleTreeSelectionChanged(QTreeWidgetItem* current, QTreeWidgetItem*)
{
    if (!current)
        return;
    const QString text = current->text(0);
    // The digits before '#' are the joint number: a label starting "12#" gives 12. It is stored
    // before the signal, so a slot that asks currentJoint() gets the new joint.
    m_currentJoint.store(text.split(QLatin1Char('#')).value(0).toInt());
    tableView->clearRows();
    const auto it = parameterTable().constFind(text);
    if (it != parameterTable().constEnd())
        for (const QStringList& row : *it)
            tableView->addParameterRow(row);
    tableView->applyColumnWidths();
    emit send_switch_signal(m_currentJoint.load());
}

void K12_UserSeleteWidget::SetUpModifications_slots(QString value, QString name)
{
    // The code text is read as hexadecimal, so "3" gives 3 and "10" gives 16; text that does not
    // parse gives 0.
    bool ok = false;
    const int command = value.toInt(&ok, 16);
    m_currentCommand = ok ? command : 0;
    label->setText(name);
}

void K12_UserSeleteWidget::on_pushButton_clicked()
{
    emit send_set_data_signal(m_currentJoint.load(), m_currentCommand, lineEdit->text().toInt());
}

// `command` is compared with the code text as the table shows it, "10" for instance, not with the
// number held in m_currentCommand.
void K12_UserSeleteWidget::setParamValue(const QString& command, int value)
{
    tableView->setValueByName(command, double(value));
}
