#pragma once

#include "app/xlsx/XlsxCellRange.h"
#include "app/xlsx/XlsxFormat.h"
#include "app/xlsx/XlsxPackageReader.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <vector>

namespace corvane::hmi::xlsx {

// A workbook held in memory: sheets of cells with values and formats, merged
// ranges, column widths and row heights. saveAs() writes it as an .xlsx file
// in one go; load() reads the values of an existing file back.
//
//   Document doc;
//   Format title; title.setBold(true); title.setFontSize(16);
//   doc.write(1, 1, QStringLiteral("设备测试报告"), title);
//   doc.mergeCells(CellRange(1, 1, 1, 9));
//   if (!doc.saveAs(path)) qWarning() << "[Report]" << doc.errorString();
//
// Values: QString (and anything else that converts to text) is written as
// text, never as a formula; numbers as numbers; bool as a boolean; an invalid
// QVariant as an empty cell, which keeps its format. Reading gives QString,
// double, bool, QDateTime (for cells stored as dates) or an invalid QVariant
// for an empty cell.
//
// Loading keeps values, sheet names, merged ranges, column widths and row
// heights; the formats of a loaded file are not read (its cells come back
// with the default format).
//
// A Document is a plain value: use it from one thread at a time.
class Document {
public:
    // An empty workbook with one sheet, "Sheet1". That sheet is only a
    // stand-in: the first addSheet() gives it its name while it is still
    // untouched, so a workbook never opens on a blank first sheet.
    Document();
    // Loads `path`; check isLoaded().
    explicit Document(const QString& path);

    // A file that passes one of `limits` is refused (see ReadLimits); a
    // caller on the UI thread that expects a small workbook passes tighter
    // ones, so that no file can hold the window for long.
    bool load(const QString& path, const ReadLimits& limits = ReadLimits());
    bool isLoaded() const { return m_loaded; }
    // Why the last load, save or edit failed.
    QString errorString() const { return m_error; }

    // Sheets. Names follow the spreadsheet rules: 1 to 31 characters, none of
    // []:*?/\, no apostrophe at either end, unique regardless of case.
    QStringList sheetNames() const;
    // Appends the sheet and makes it current; the untouched stand-in "Sheet1"
    // of a new workbook is renamed instead.
    bool addSheet(const QString& name);
    bool selectSheet(const QString& name);
    bool selectSheet(int index);
    int currentSheetIndex() const { return m_current; }
    QString currentSheetName() const;

    // Cells of the current sheet.
    bool write(int row, int column, const QVariant& value, const Format& format = Format());
    bool write(const QString& reference, const QVariant& value, const Format& format = Format());
    QVariant read(int row, int column) const;
    QVariant read(const QString& reference) const;
    Format cellFormat(int row, int column) const;

    // Merges a range of at least two cells that overlaps no merged range.
    // The top-left cell's value shows; a non-empty format is applied to every
    // cell of the range, an empty one leaves the cells' own formats.
    bool mergeCells(const CellRange& range, const Format& format = Format());
    QList<CellRange> mergedCells() const;

    // Widths in characters, heights in points; 0 < value <= 255 (heights 409).
    bool setColumnWidth(int firstColumn, int lastColumn, double width);
    bool setColumnWidth(int column, double width) { return setColumnWidth(column, column, width); }
    double columnWidth(int column) const; // 0 when never set
    bool setRowHeight(int row, double height);
    double rowHeight(int row) const; // 0 when never set

    // The rectangle from the first to the last cell in use; invalid when the
    // sheet is empty.
    CellRange dimension() const;
    // The values from A1 to the last used row and column; grid[r][c] is the
    // cell (r + 1, c + 1), empty cells are invalid QVariants. A sheet whose
    // rectangle from A1 holds more than kMaxGridCells cells (one value in a
    // far corner is enough) is refused: the grid comes back empty and
    // errorString() says why. read() and dimension() work on any sheet.
    static constexpr qint64 kMaxGridCells = qint64(1) << 20;
    QList<QVariantList> grid() const;

    // Writes to a temporary file beside `path` and then replaces `path`, so
    // a failed save leaves an existing file as it was. The folder must exist.
    bool saveAs(const QString& path);
    bool save(); // to the path of the last load or saveAs

private:
    struct Cell {
        QVariant value;
        Format format;
    };
    struct Sheet {
        QString name;
        std::map<quint64, Cell> cells; // keyed by row << 16 | column: row-major order
        QList<CellRange> merges;
        ColumnWidths columnWidths;
        QMap<int, double> rowHeights;
    };

    static quint64 cellKey(int row, int column) { return (quint64(row) << 16) | quint64(column); }
    bool fail(const QString& message);
    bool checkSheetName(const QString& name, int ignoredSheet = -1);
    bool isUntouchedStandIn() const;
    Sheet& sheet() { return m_sheets[size_t(m_current)]; }
    const Sheet& sheet() const { return m_sheets[size_t(m_current)]; }
    bool writeFile(const QString& path);

    std::vector<Sheet> m_sheets;
    int m_current = 0;
    bool m_loaded = false;
    bool m_standIn = true; // m_sheets[0] is the stand-in "Sheet1"
    QString m_path;
    mutable QString m_error;
};

} // namespace corvane::hmi::xlsx
