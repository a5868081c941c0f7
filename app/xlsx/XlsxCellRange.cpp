/*
 * Turns cell addresses and ranges such as "B7" or "A1:I1" into 1-based row and column numbers and
 * back. Text that does not parse gives a default object whose isValid() is false, so callers test
 * that instead of an error. A range is parsed corner by corner with the cell parser, and its
 * corners are sorted on construction, which the bounds tests rely on.
 */
#include "app/xlsx/XlsxCellRange.h"

#include <QStringList>

#include <utility>

namespace corvane::hmi::xlsx {

CellReference CellReference::fromString(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && text[i] == u'$')
        ++i;
    qint64 column = 0;
    const qsizetype lettersStart = i;
    for (; i < n && text[i].isLetter() && text[i].unicode() < 128; ++i) {
        // The letters count from A = 1 to Z = 26 with no zero: "AA" is 1 * 26 + 1 = 27, "XFD" is
        // 16384. Testing the limit at each letter keeps a long run from overflowing.
        column = column * 26 + (text[i].toUpper().unicode() - u'A' + 1);
        if (column > kMaxColumns)
            return {};
    }
    if (i == lettersStart || i - lettersStart > 3)
        return {};
    if (i < n && text[i] == u'$')
        ++i;
    const qsizetype digitsStart = i;
    qint64 row = 0;
    for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        row = row * 10 + (text[i].unicode() - u'0');
        if (row > kMaxRows)
            return {};
    }
    // "B" has no row and "B7x" has text left over, so both fail here; "B0" gets through and is
    // refused by isValid() below.
    if (i == digitsStart || i != n)
        return {};
    const CellReference ref { int(row), int(column) };
    return ref.isValid() ? ref : CellReference();
}

QString CellReference::columnName(int column)
{
    if (column < 1 || column > kMaxColumns)
        return {};
    QString name;
    while (column > 0) {
        // Taking 1 off first makes up for the missing zero digit: 28 leaves 1 ("B"), then 27 / 26
        // = 1 gives "A", so "AB".
        const int rest = (column - 1) % 26;
        name.prepend(QChar(u'A' + rest));
        column = (column - 1) / 26;
    }
    return name;
}

QString CellReference::toString() const
{
    return isValid() ? columnName(m_column) + QString::number(m_row) : QString();
}

CellRange::CellRange(int firstRow, int firstColumn, int lastRow, int lastColumn)
    : m_first(qMin(firstRow, lastRow), qMin(firstColumn, lastColumn))
    , m_last(qMax(firstRow, lastRow), qMax(firstColumn, lastColumn))
{
}

CellRange::CellRange(const CellReference& first, const CellReference& last)
    : CellRange(first.row(), first.column(), last.row(), last.column())
{
}

CellRange CellRange::fromString(const QString& text)
{
    const QStringList parts = text.split(u':');
    if (parts.size() == 1) {
        const CellReference only = CellReference::fromString(parts[0]);
        return only.isValid() ? CellRange(only, only) : CellRange();
    }
    if (parts.size() != 2)
        return {};
    const CellReference first = CellReference::fromString(parts[0]);
    const CellReference last = CellReference::fromString(parts[1]);
    if (!first.isValid() || !last.isValid())
        return {};
    return CellRange(first, last);
}

bool CellRange::isValid() const
{
    return m_first.isValid() && m_last.isValid();
}

bool CellRange::contains(int row, int column) const
{
    return isValid() && row >= firstRow() && row <= lastRow() && column >= firstColumn() && column <= lastColumn();
}

bool CellRange::intersects(const CellRange& other) const
{
    // Edges belong to a range: A1:B2 meets B2:C3 in B2, but not C1:D2.
    return isValid() && other.isValid() && firstRow() <= other.lastRow() && other.firstRow() <= lastRow()
        && firstColumn() <= other.lastColumn() && other.firstColumn() <= lastColumn();
}

QString CellRange::toString() const
{
    if (!isValid())
        return {};
    if (m_first == m_last)
        return m_first.toString();
    return m_first.toString() + u':' + m_last.toString();
}

} // namespace corvane::hmi::xlsx
