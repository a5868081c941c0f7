#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

// Ten rows of fourteen cells (action name, twelve joint positions, interval);
// the first cell of a row carries the check mark that picks it for a loop.
class CheckableTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    struct Cell {
        bool checked = false;
        QString text;
    };

    static constexpr int kRows = 10;
    static constexpr int kColumns = 14;

    explicit CheckableTableModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Copies the first ten rows' first fourteen texts in; a row given at least
    // one text is unchecked. Cells and rows not reached keep what they had.
    void setActions(const QList<QStringList>& rows);
    // The fourteen texts of every checked row, top to bottom.
    QList<QStringList> checkedRows() const;

private:
    bool inGrid(const QModelIndex& index) const;
    QList<QList<Cell>> m_rows;
};
