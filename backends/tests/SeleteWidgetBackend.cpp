/*
 * Holds the register table of one chosen servo, tracks the selected row and checks typed values
 * before they leave as a write request. Choosing a servo clears the row selection, rebuilds the
 * table from static register data and only then asks for a reading, whose values return through
 * setParamValue. Choosing a row fixes the address that modifyParam sends to. Cells are addressed
 * by position, so the column order set in loadTable binds the other methods.
 */
#include "backends/tests/SeleteWidgetBackend.h"

#include "legacy/pressure/ServoRegisterTable.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace corvane::hmi {

namespace {

constexpr int kWritableAddresses[] = {5, 9, 11, 16, 24, 28, 33, 38, 39, 40, 55};

bool isWritable(int address)
{
    return std::find(std::begin(kWritableAddresses), std::end(kWritableAddresses), address)
           != std::end(kWritableAddresses);
}

// Highest value the hand operation behind a register carries (all take
// unsigned values); none for a register that no operation writes.
std::optional<int> operationMaximum(int address)
{
    switch (address) {
    case 24: case 28: case 33: case 55:
        return 255;
    case 5: case 9: case 11: case 16: case 38: case 39:
        return 65535;
    default:
        return std::nullopt;
    }
}

// Yields a value only if the text parses in base 10 and fits an int: "-5" gives -5, while "",
// "12.5" and "0x10" give none.
std::optional<int> plainInteger(const QString& text)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    return ok ? std::optional<int>(v) : std::nullopt;
}

} // namespace

SeleteWidgetBackend::SeleteWidgetBackend(QObject* parent)
    : QObject(parent)
{
    tableHeaders_ << QStringLiteral("设备命令") << QStringLiteral("设备定义") << QStringLiteral("数据")
                  << QStringLiteral("最小取值") << QStringLiteral("最大取值") << QStringLiteral("单位")
                  << QStringLiteral("取值解析");
    // The digits before '#' are the node that selectNavItem parses, and the whole text is
    // loadTable's lookup key, so it has to match servoRegisterTable(). Entries stay in node order
    // because refreshData takes index + 1 as the node.
    navigationItems_ << QStringLiteral("1#大拇指侧摆") << QStringLiteral("2#大拇指自旋")
                     << QStringLiteral("3#大拇指弯曲") << QStringLiteral("4#食指侧摆")
                     << QStringLiteral("5#食指弯曲") << QStringLiteral("6#中指弯曲")
                     << QStringLiteral("7#无名指侧摆") << QStringLiteral("8#无名指弯曲")
                     << QStringLiteral("9#小指侧摆") << QStringLiteral("10#小指弯曲");
    loadTable(1);
}

void SeleteWidgetBackend::setCurrentNavIndex(int index)
{
    if (index == currentNavIndex_ || index < 0 || index >= navigationItems_.size())
        return;
    currentNavIndex_ = index;
    emit currentNavIndexChanged();
}

void SeleteWidgetBackend::loadTable(int node)
{
    if (node < 1 || node > navigationItems_.size())
        return;
    const auto& table = servoRegisterTable();
    const auto it = table.find(navigationItems_.at(node - 1));
    if (it == table.end())
        return;
    // Stored position 3 is left out, so later columns shift by one: cell 3, the minimum, comes
    // from stored position 4 and cell 4 from position 5.
    static constexpr int kShown[] = {0, 1, 2, 4, 5, 6, 7};
    QVariantList rows;
    rows.reserve(it->size());
    for (const QStringList& stored : *it) {
        QVariantList row;
        for (int pos : kShown)
            row.append(pos < stored.size() ? stored.at(pos) : QString());
        // Wrapped in a QVariant so that the row goes in as one element; appending the bare list
        // would add its cells one by one.
        rows.append(QVariant(row));
    }
    tableData_ = rows;
    emit tableDataChanged();
}

void SeleteWidgetBackend::selectNavItem(int index)
{
    if (index < 0 || index >= navigationItems_.size())
        return;
    if (index != currentNavIndex_) {
        currentNavIndex_ = index;
        emit currentNavIndexChanged();
    }
    if (const auto node = plainInteger(navigationItems_.at(index).split(QLatin1Char('#')).first()))
        currentNode_ = *node;
    // The address is cleared along with the row, so modifyParam does nothing until a row of the
    // new table is picked.
    selectedRowIndex_ = -1;
    selectedParamName_ = QStringLiteral("当前选择");
    selectedAddress_.clear();
    modifyEnabled_ = false;
    emit selectedParamChanged();
    // Loaded before the request goes out: loadTable replaces the rows, so values answered earlier
    // would be lost.
    loadTable(currentNode_);
    emit readOneNodeAllAttributeSignal(currentNode_);
}

void SeleteWidgetBackend::selectTableRow(int row)
{
    if (row < 0 || row >= tableData_.size())
        return;
    const QVariantList cells = tableData_.at(row).toList();
    if (cells.size() < 2)
        return;
    selectedRowIndex_ = row;
    selectedAddress_ = cells.at(0).toString();
    selectedParamName_ = cells.at(1).toString();
    // An address that is no number parses as 0, which is not in the list, so modifying stays
    // disabled.
    modifyEnabled_ = isWritable(selectedAddress_.toInt(nullptr, 10));
    emit selectedParamChanged();
}

void SeleteWidgetBackend::modifyParam(const QString& value)
{
    if (selectedAddress_.isEmpty())
        return;
    const int address = selectedAddress_.toInt(nullptr, 10);

    // Text that is not a whole decimal number would go out as 0, which
    // writes the servo id or the lock register with a value nobody typed.
    const std::optional<int> number = plainInteger(value);
    if (!number) {
        emit warningRequested(tr("修改失败"), tr("请输入十进制整数"));
        return;
    }

    // The hand operation truncates what it cannot carry; the row's bounds
    // count where they are plain numbers (some name one bound per model).
    int low = std::numeric_limits<int>::min();
    int high = std::numeric_limits<int>::max();
    if (const auto opMax = operationMaximum(address)) {
        low = 0;
        high = *opMax;
    }
    if (selectedRowIndex_ >= 0 && selectedRowIndex_ < tableData_.size()) {
        const QVariantList cells = tableData_.at(selectedRowIndex_).toList();
        if (cells.size() > 4) {
            // A row bound can only narrow the range: for address 24 with a row of 10 to 300, low
            // becomes 10 and high stays 255.
            if (const auto rowMin = plainInteger(cells.at(3).toString()))
                low = std::max(low, *rowMin);
            if (const auto rowMax = plainInteger(cells.at(4).toString()))
                high = std::min(high, *rowMax);
        }
    }
    if (*number < low || *number > high) {
        emit warningRequested(tr("修改失败"), tr("数值超出范围（%1 ~ %2）").arg(low).arg(high));
        return;
    }
    emit SetUpModifications(currentNode_, address, *number);
}

void SeleteWidgetBackend::refreshData()
{
    emit readOneNodeAllAttributeSignal(currentNavIndex_ + 1);
}

void SeleteWidgetBackend::setParamValue(int address, double value)
{
    setParamValue(QString::number(address), value);
}

void SeleteWidgetBackend::setParamValue(const QString& address, double value)
{
    for (qsizetype i = 0; i < tableData_.size(); ++i) {
        QVariantList cells = tableData_.at(i).toList();
        if (cells.size() < 3)
            continue;
        // Compared as text, so the address must be spelled as in the table; the first matching row
        // is updated and the search ends.
        if (cells.at(0).toString() == address) {
            cells[2] = value;
            // The cells are a copy of the row, so the change has to be stored back.
            tableData_[i] = QVariant(cells);
            emit tableDataChanged();
            return;
        }
    }
}

} // namespace corvane::hmi
