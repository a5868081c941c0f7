#pragma once

#include <QMap>
#include <QStringList>
#include <QWidget>

#include <atomic>

class DBTableView;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// Parameter page of a 12-joint CAN-FD hand: a joint list, the joint's five
// adjustable parameters, and a field to write one of them. It reports the
// chosen joint and each wanted write; its host reads and writes the hand.
class K12_UserSeleteWidget : public QWidget {
    Q_OBJECT

public:
    explicit K12_UserSeleteWidget(QWidget* parent = nullptr);

    // Joint label -> parameter rows (nine texts each); built once.
    static const QMap<QString, QList<QStringList>>& parameterTable();

    void setParamValue(const QString& command, int value);

    int currentJoint() const { return m_currentJoint.load(); }
    int currentCommand() const { return m_currentCommand; }
    QTreeWidget* tree() const { return treeWidget; }
    DBTableView* table() const { return tableView; }

signals:
    void send_switch_signal(int index);
    void send_set_data_signal(int joint, int command, int value);

public slots:
    void SetUpModifications_slots(QString value, QString name);
    void handleTreeSelectionChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);

private slots:
    void on_pushButton_clicked();

private:
    void initJointTree();

    QTreeWidget* treeWidget = nullptr;
    DBTableView* tableView = nullptr;
    QGroupBox* groupBox = nullptr;
    QLabel* label = nullptr;
    QLineEdit* lineEdit = nullptr;
    QPushButton* pushButton = nullptr;
    std::atomic<int> m_currentJoint { 0 };
    int m_currentCommand = 1;
};
