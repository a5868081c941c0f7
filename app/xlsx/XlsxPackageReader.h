#pragma once

#include "app/xlsx/XlsxCellRange.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include <map>

namespace corvane::hmi::xlsx {

// What the reader takes from one worksheet of an .xlsx package.
struct SheetContents {
    QString name;
    // Keyed by row << 16 | column. A cell that exists only for its look has
    // an invalid value.
    std::map<quint64, QVariant> cells;
    QList<CellRange> merges;
    QMap<int, double> columnWidths;
    QMap<int, double> rowHeights;
};

// Reads the sheets of the package at `path` in workbook order: shared and
// inline strings, numbers, booleans, errors (as their text, e.g. "#N/A"),
// dates and the cached values of formulas. False with `error` set when the
// file is no readable workbook.
bool readPackage(const QString& path, QList<SheetContents>* sheets, QString* error);

// Whether the package at `path` is whole: every part reads back with its
// checksum and every XML part is well-formed. The writer library does not
// check its own temporary files, so on a full disk it can close a package
// whose parts were cut short; false with `error` set then.
bool verifyPackage(const QString& path, QString* error);

} // namespace corvane::hmi::xlsx
