/*
 * Holds a fixed grid of action texts with a check mark for each row and offers it to Qt's views
 * through the item-model interface. The constructor sizes m_rows to kRows by kColumns once, and
 * the other methods index it without resizing. Views read through data and write through setData,
 * and both turn away an index that fails inGrid. setActions replaces texts in bulk, while
 * checkedRows returns the picked rows with the edits made so far.
 */
#include "legacy/canfd/pages/CheckableTableModel.h"

CheckableTableModel::CheckableTableModel(QObject* parent)
    : QAbstractTableModel(parent)
    , m_rows(kRows, QList<Cell>(kColumns))
{
}

int CheckableTableModel::rowCount(const QModelIndex&) const
{
    return kRows;
}

int CheckableTableModel::columnCount(const QModelIndex&) const
{
    return kColumns;
}

bool CheckableTableModel::inGrid(const QModelIndex& index) const
{
    // An index from another model, such as a proxy, is refused even when its row and column would
    // fit.
    return index.isValid() && index.model() == this && index.row() < kRows && index.column() < kColumns;
}

QVariant CheckableTableModel::data(const QModelIndex& index, int role) const
{
    if (!inGrid(index))
        return {};
    const Cell& cell = m_rows[index.row()][index.column()];
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return cell.text;
    if (role == Qt::CheckStateRole && index.column() == 0)
        return cell.checked ? int(Qt::Checked) : int(Qt::Unchecked);
    return {};
}

bool CheckableTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!inGrid(index))
        return false;
    Cell& cell = m_rows[index.row()][index.column()];
    if (role == Qt::CheckStateRole) {
        if (index.column() != 0)
            return false;
        // Only a full check counts: Qt::PartiallyChecked is stored as unchecked.
        cell.checked = value.toInt() == int(Qt::Checked);
        emit dataChanged(index, index, { Qt::CheckStateRole, Qt::DisplayRole });
        return true;
    }
    if (role == Qt::EditRole) {
        cell.text = value.toString();
        emit dataChanged(index, index, { Qt::DisplayRole, Qt::EditRole });
        return true;
    }
    return false;
}

QVariant CheckableTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Sections count from 0: row 0 is headed 1, while column 3 is joint 3 because column 0 holds
    // the name.
    if (orientation == Qt::Vertical)
        return QStringLiteral("%1").arg(section + 1);
    if (section == 0)
        return QStringLiteral("动作名称");
    if (section >= 1 && section <= 12)
        return QStringLiteral("%1#关节").arg(section);
    if (section == 13)
        return QStringLiteral("间隔时间");
    return QStringLiteral("列 %1").arg(section + 1);
}

Qt::ItemFlags CheckableTableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
    if (index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

void CheckableTableModel::setActions(const QList<QStringList>& rows)
{
    // The reset makes attached views read the whole table again, so no dataChanged is needed for
    // the single cells.
    beginResetModel();
    for (int r = 0; r < rows.size() && r < kRows; ++r) {
        const QStringList& texts = rows[r];
        for (int c = 0; c < texts.size() && c < kColumns; ++c)
            m_rows[r][c].text = texts[c];
        if (!texts.isEmpty())
            m_rows[r][0].checked = false;
    }
    endResetModel();
}

QList<QStringList> CheckableTableModel::checkedRows() const
{
    QList<QStringList> out;
    for (const QList<Cell>& row : m_rows) {
        if (!row[0].checked)
            continue;
        QStringList texts;
        for (const Cell& cell : row)
            texts.append(cell.text);
        out.append(texts);
    }
    return out;
}
