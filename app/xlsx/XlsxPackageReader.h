#pragma once

#include "app/xlsx/XlsxCellRange.h"
#include "app/xlsx/XlsxColumnWidths.h"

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
    ColumnWidths columnWidths;
    QMap<int, double> rowHeights;
};

// What a read may cost at most. A workbook is a small archive that can
// unpack to far more than its size, and its few bytes can ask for many
// cells, sheets or columns; past any of these bounds the read is refused
// rather than left to take the memory and time it asks for. The defaults
// lie far above any real workbook.
struct ReadLimits {
    qint64 fileBytes = qint64(256) * 1024 * 1024;
    qint64 partBytes = qint64(256) * 1024 * 1024;  // one part, unpacked
    qint64 totalBytes = qint64(512) * 1024 * 1024; // every part read, unpacked
    qsizetype sheets = 256;
    qint64 cells = 2000000;                        // cells and row heights of all sheets
    qint64 merges = 100000;                        // of all sheets
    qint64 sharedStrings = 2000000;
    qint64 columnRanges = 16384;                   // <col> entries of one sheet
    // The shape of each XML part, looked at before it is parsed: the XML
    // reader's work for an element grows with the square of its attributes
    // and with the namespace declarations in scope, and its memory with the
    // depth. The largest elements of a sheet have a few dozen attributes and
    // a workbook's parts nest a dozen deep under a dozen namespaces.
    int attributes = 64;                           // of one element
    int namespaces = 64;                           // declarations in scope at once
    int depth = 256;                               // of nested elements
};

// Reads the sheets of the package at `path` in workbook order: shared and
// inline strings, numbers, booleans, errors (as their text, e.g. "#N/A"),
// dates and the cached values of formulas. False with `error` set when the
// file is no readable workbook or passes one of `limits`. Only a regular
// file is read, and opening it never waits. As the package format asks, an
// XML part must be UTF-8 or UTF-16 and declare no document type.
bool readPackage(const QString& path, QList<SheetContents>* sheets, QString* error,
                 const ReadLimits& limits = ReadLimits());

// Whether the package at `path` is whole: every part reads back with its
// checksum and every XML part is well-formed. The writer library does not
// check its own temporary files, so on a full disk it can close a package
// whose parts were cut short; false with `error` set then.
bool verifyPackage(const QString& path, QString* error);

} // namespace corvane::hmi::xlsx
