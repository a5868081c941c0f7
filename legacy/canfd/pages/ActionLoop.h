#pragma once

#include <QList>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QWidget>

#include <cstdint>
#include <vector>

class CheckableTableModel;
class QPushButton;
class QTableView;

// Column 0 of the action loop table: a check box at the cell's left edge and
// the action name beside it, edited in a line edit that leaves the box visible.
class EnhancedCheckBoxDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static QRect checkBoxRect(const QRect& cell);
    static QRect textRect(const QRect& cell);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;
};

// Loads the named actions of the actions file into a ten-row table, lets the
// operator tick and edit them, lists the ticked rows in the log or turns them
// into loop steps.
class ActionLoop : public QWidget {
    Q_OBJECT

public:
    struct Step {
        std::vector<uint16_t> positions; // twelve
        int intervalMs = 0;
    };

    explicit ActionLoop(QWidget* parent = nullptr);

    // Reads the actions file into the action list; true when it holds at least one action.
    bool loadActions();
    const QList<QStringList>& actions() const { return m_actions; }
    QTableView* tableView() const { return m_view; }
    CheckableTableModel* model() const { return m_model; }
    // The steps the last "执行动作" built.
    const QList<Step>& lastSteps() const { return m_steps; }

private slots:
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();
    void on_pushButton_3_clicked();

protected:
    // Message-box seam; tests override it. `warning` false: an information box.
    virtual void showBox(bool warning, const QString& title, const QString& text);

private:
    QTableView* m_view = nullptr;
    CheckableTableModel* m_model = nullptr;
    QList<QStringList> m_actions;
    QList<Step> m_steps;
};
