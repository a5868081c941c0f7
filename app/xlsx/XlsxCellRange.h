#pragma once

#include <QString>

namespace corvane::hmi::xlsx {

// Rows and columns are counted from 1, as the spreadsheet shows them.
inline constexpr int kMaxRows = 1048576;
inline constexpr int kMaxColumns = 16384;

class CellReference {
public:
    CellReference() = default;
    CellReference(int row, int column) : m_row(row), m_column(column) { }
    // "B7" (also "$B$7"); anything else gives an invalid reference.
    static CellReference fromString(const QString& text);

    int row() const { return m_row; }
    int column() const { return m_column; }
    bool isValid() const { return m_row >= 1 && m_row <= kMaxRows && m_column >= 1 && m_column <= kMaxColumns; }
    QString toString() const;

    // 1 -> "A", 27 -> "AA"; empty for a column out of range.
    static QString columnName(int column);

    bool operator==(const CellReference& o) const { return m_row == o.m_row && m_column == o.m_column; }

private:
    int m_row = 0;
    int m_column = 0;
};

class CellRange {
public:
    CellRange() = default;
    CellRange(int firstRow, int firstColumn, int lastRow, int lastColumn);
    CellRange(const CellReference& first, const CellReference& last);
    // "A1:I1" or a single cell "C3"; anything else gives an invalid range.
    static CellRange fromString(const QString& text);

    int firstRow() const { return m_first.row(); }
    int firstColumn() const { return m_first.column(); }
    int lastRow() const { return m_last.row(); }
    int lastColumn() const { return m_last.column(); }
    int rowCount() const { return isValid() ? lastRow() - firstRow() + 1 : 0; }
    int columnCount() const { return isValid() ? lastColumn() - firstColumn() + 1 : 0; }
    CellReference topLeft() const { return m_first; }

    bool isValid() const;
    bool contains(int row, int column) const;
    bool intersects(const CellRange& other) const;
    QString toString() const;

    bool operator==(const CellRange& o) const { return m_first == o.m_first && m_last == o.m_last; }

private:
    CellReference m_first;
    CellReference m_last;
};

} // namespace corvane::hmi::xlsx
