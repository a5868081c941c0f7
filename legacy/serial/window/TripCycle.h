#pragma once

#include "legacy/serial/window/TestActionArguments.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QWidget>

#include <atomic>

class FixedPrefixLineEdit;
class QCheckBox;
class QPushButton;
class QSplitter;
class QTableWidget;
class QTableWidgetItem;
class QTreeWidget;

// Paints the action tree's rows: a blue gradient for selected rows, a pale
// blue for the hovered one, alternating greys otherwise.
class ModernTreeDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit ModernTreeDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The action cycle page: loads named actions from a JSON file, lets the
// operator pick some of them and give each a time, and hands the picked
// steps over as one run record. It never talks to a hand itself.
class TripCycle : public QWidget {
    Q_OBJECT

public:
    explicit TripCycle(QWidget* parent = nullptr);

    void loadJsonFile(const QString& path);
    static QStringList orderedKeys(const QJsonArray& array);
    static bool axisKeyLess(const QString& a, const QString& b);

    QStringList columns() const { return columnKeys; }
    QStringList selection() const { return selectedNames; }
    bool isRunning() const { return running.load(); }
    const TestActionArguments& lastRun() const { return runArgs; }

signals:
    void sendTesterDataSignal(TestActionArguments data);
    void sendTesterStopSignal();

private slots:
    void onLoadJsonClicked();
    void onRunClicked();
    void onTreeItemSelectionChanged();
    void onTableItemChanged(QTableWidgetItem* item);

private:
    void rebuildTable();
    void setColumns(const QStringList& keys);

    QMap<QString, int> stepTimes;
    QMap<QString, QJsonObject> actions;
    QStringList selectedNames;
    QStringList columnKeys;
    TestActionArguments runArgs;
    std::atomic<bool> running {false};
    int savedSelectionMode = 0;

    QPushButton* loadButton = nullptr;
    FixedPrefixLineEdit* loopEdit = nullptr;
    QCheckBox* infiniteCheck = nullptr;
    QPushButton* runButton = nullptr;
    QSplitter* splitter = nullptr;
    QTreeWidget* actionTree = nullptr;
    QTableWidget* stepTable = nullptr;
    ModernTreeDelegate* treeDelegate = nullptr;
};
