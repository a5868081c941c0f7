/*
 * Holds a workbook in memory as a list of sheets, reads it from an .xlsx package and writes it
 * back through the xlsxwriter library. Cell calls work on the current sheet, which loading, adding
 * or selecting a sheet changes. Cells lie in an ordered map under one number, the row above the
 * low 16 bits and the column in them, so walking the map goes row by row. Edits check their input
 * before they change anything, and report failure as false plus a stored message. Saving builds a
 * temporary package, reads it back, and hands its bytes to the save helper.
 */
#include "app/xlsx/XlsxDocument.h"

#include "app/ReadFile.h"
#include "app/SaveFile.h"

#include "app/xlsx/XlsxLibraries.h"
#include "app/xlsx/XlsxPackageReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>

#include <atomic>
#include <cmath>


namespace corvane::hmi::xlsx {

namespace {

// Spreadsheet limits: text in characters, column width in characters, row height in points. The
// setters test them, so a bad value fails at the call that brings it and not later while saving.
constexpr int kMaxTextLength = 32767;
constexpr double kMaxColumnWidth = 255;
constexpr double kMaxRowHeight = 409;

// Bool is left out on purpose of the numbers: write() and writeFile() treat it as a kind of its
// own. What is neither is stored as a number nor as a bool goes into the file as its toString()
// text.
bool isNumeric(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

lxw_color_t toLxwColor(const QColor& color)
{
    // The mask drops the alpha byte that QColor puts on top: opaque red 0xFFFF0000 becomes
    // 0xFF0000.
    const lxw_color_t rgb = lxw_color_t(color.rgb() & 0xFFFFFF);
    // 0 means "no colour" to the library; black has its own value.
    return rgb == 0 ? LXW_COLOR_BLACK : rgb;
}

uint8_t toLxwBorder(Format::BorderStyle style)
{
    switch (style) {
    case Format::BorderStyle::None: return LXW_BORDER_NONE;
    case Format::BorderStyle::Thin: return LXW_BORDER_THIN;
    case Format::BorderStyle::Medium: return LXW_BORDER_MEDIUM;
    case Format::BorderStyle::Thick: return LXW_BORDER_THICK;
    case Format::BorderStyle::Dashed: return LXW_BORDER_DASHED;
    case Format::BorderStyle::Dotted: return LXW_BORDER_DOTTED;
    case Format::BorderStyle::Double: return LXW_BORDER_DOUBLE;
    }
    // Reached by a value outside the enum, which then gets no border.
    return LXW_BORDER_NONE;
}

// Sets just the properties that `format` gives; the others keep the library's defaults. A font
// size of 0, an invalid fill colour and an empty number format each mean "not given".
void applyFormat(const XlsxWriterLibrary& w, lxw_format* target, const Format& format)
{
    if (format.fontSize() > 0)
        w.format_set_font_size(target, format.fontSize());
    if (format.isBold())
        w.format_set_bold(target);
    switch (format.horizontalAlignment()) {
    case Format::HorizontalAlignment::General: break;
    case Format::HorizontalAlignment::Left: w.format_set_align(target, LXW_ALIGN_LEFT); break;
    case Format::HorizontalAlignment::Center: w.format_set_align(target, LXW_ALIGN_CENTER); break;
    case Format::HorizontalAlignment::Right: w.format_set_align(target, LXW_ALIGN_RIGHT); break;
    }
    // Horizontal and vertical alignment go through the same library call, which tells them apart
    // by the constant, so setting one keeps the other.
    switch (format.verticalAlignment()) {
    case Format::VerticalAlignment::Default: break;
    case Format::VerticalAlignment::Top: w.format_set_align(target, LXW_ALIGN_VERTICAL_TOP); break;
    case Format::VerticalAlignment::Center: w.format_set_align(target, LXW_ALIGN_VERTICAL_CENTER); break;
    case Format::VerticalAlignment::Bottom: w.format_set_align(target, LXW_ALIGN_VERTICAL_BOTTOM); break;
    }
    if (format.fillColor().isValid()) {
        w.format_set_pattern(target, LXW_PATTERN_SOLID);
        w.format_set_bg_color(target, toLxwColor(format.fillColor()));
    }
    if (format.borderStyle() != Format::BorderStyle::None)
        w.format_set_border(target, toLxwBorder(format.borderStyle()));
    if (!format.numberFormat().isEmpty())
        w.format_set_num_format(target, format.numberFormat().toUtf8().constData());
}

// The file format spells characters XML cannot carry as _xHHHH_; text that
// holds such a sequence itself gets its underscore escaped, or a reader would
// decode it.
QString escapeText(const QString& text)
{
    // Most text has no "_x" and skips the regular expression.
    if (!text.contains(QLatin1String("_x")))
        return text;
    static const QRegularExpression sequence(QStringLiteral("_(x[0-9A-Fa-f]{4}_)"));
    QString escaped = text;
    // 005F is the code of the underscore: "_x0041_" is written as "_x005F_x0041_", which a reader
    // turns back into "_x0041_" and not into "A".
    escaped.replace(sequence, QStringLiteral("_x005F_\\1"));
    return escaped;
}

QString lxwError(const XlsxWriterLibrary& w, lxw_error code)
{
    return QString::fromUtf8(w.lxw_strerror(code));
}

} // namespace

Document::Document()
{
    m_sheets.push_back(Sheet { QStringLiteral("Sheet1"), {}, {}, {}, {} });
}

Document::Document(const QString& path)
    : Document()
{
    // The result is dropped here; when the file cannot be read, the document holds the one empty
    // sheet that load() puts in, and the message is kept.
    load(path);
}

// Returns false so that a caller can report and leave in one statement. A later successful write()
// does not clear the message, so it tells of the latest failure and not of the latest call.
bool Document::fail(const QString& message)
{
    m_error = message;
    return false;
}

bool Document::load(const QString& path, const ReadLimits& limits)
{
    QList<SheetContents> contents;
    QString error;
    // The old sheets go before the file is read, so a failed load does not bring them back.
    m_sheets.clear();
    m_current = 0;
    m_loaded = false;
    m_standIn = false;
    if (!readPackage(path, &contents, &error, limits)) {
        // The current sheet must exist for the cell calls to work, so a failed load leaves an
        // empty one. The flag lets addSheet() take it over instead of adding a second sheet beside
        // it.
        m_sheets.push_back(Sheet { QStringLiteral("Sheet1"), {}, {}, {}, {} });
        m_standIn = true;
        return fail(error);
    }
    for (SheetContents& read : contents) {
        Sheet sheet;
        sheet.name = read.name;
        // Values are moved over with an empty Format: cellFormat() of a loaded cell is empty, and
        // saving again writes the cell without a look unless write() or mergeCells() gives it one.
        for (auto& [key, value] : read.cells)
            sheet.cells.emplace(key, Cell { std::move(value), Format() });
        sheet.merges = read.merges;
        sheet.columnWidths = read.columnWidths;
        sheet.rowHeights = read.rowHeights;
        m_sheets.push_back(std::move(sheet));
    }
    m_loaded = true;
    // The path is taken on success alone, so save() is not aimed at a file that could not be read.
    m_path = path;
    m_error.clear();
    return true;
}

QStringList Document::sheetNames() const
{
    QStringList names;
    for (const Sheet& s : m_sheets)
        names.append(s.name);
    return names;
}

bool Document::checkSheetName(const QString& name, int ignoredSheet)
{
    if (name.isEmpty() || name.size() > 31)
        return fail(QStringLiteral("sheet names have 1 to 31 characters: \"%1\"").arg(name));
    for (const QChar c : name)
        if (QStringView(u"[]:*?/\\").contains(c))
            return fail(QStringLiteral("sheet name \"%1\" holds one of []:*?/\\").arg(name));
    if (name.startsWith(u'\'') || name.endsWith(u'\''))
        return fail(QStringLiteral("sheet name \"%1\" begins or ends with an apostrophe").arg(name));
    // Names that differ in case alone clash: "Data" and "data" cannot both exist. This also keeps
    // selectSheet(), which ignores case too, from having two matches. `ignoredSheet` is the index
    // of a sheet being renamed, which may keep its own name.
    for (size_t i = 0; i < m_sheets.size(); ++i)
        if (int(i) != ignoredSheet && m_sheets[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return fail(QStringLiteral("sheet name \"%1\" is already used").arg(name));
    return true;
}

bool Document::isUntouchedStandIn() const
{
    if (!m_standIn || m_sheets.size() != 1)
        return false;
    const Sheet& first = m_sheets.front();
    return first.cells.empty() && first.merges.isEmpty() && first.columnWidths.isEmpty() && first.rowHeights.isEmpty();
}

bool Document::addSheet(const QString& name)
{
    if (isUntouchedStandIn()) {
        if (!checkSheetName(name, 0))
            return false;
        m_sheets.front().name = name;
        m_standIn = false;
        m_current = 0;
        return true;
    }
    if (!checkSheetName(name))
        return false;
    m_standIn = false;
    m_sheets.push_back(Sheet { name, {}, {}, {}, {} });
    m_current = int(m_sheets.size()) - 1;
    return true;
}

bool Document::selectSheet(const QString& name)
{
    for (size_t i = 0; i < m_sheets.size(); ++i) {
        if (m_sheets[i].name.compare(name, Qt::CaseInsensitive) == 0) {
            m_current = int(i);
            return true;
        }
    }
    // The current sheet stays selected when the name is not found.
    return fail(QStringLiteral("no sheet \"%1\"").arg(name));
}

bool Document::selectSheet(int index)
{
    if (index < 0 || index >= int(m_sheets.size()))
        return fail(QStringLiteral("no sheet %1").arg(index));
    m_current = index;
    return true;
}

QString Document::currentSheetName() const
{
    return sheet().name;
}

// Replaces value and look together: writing a value with an empty format drops the look the cell
// had. Every check comes before the map is touched, so a refused write leaves the cell unchanged.
bool Document::write(int row, int column, const QVariant& value, const Format& format)
{
    const CellReference at(row, column);
    if (!at.isValid())
        return fail(QStringLiteral("cell (%1, %2) is outside the sheet").arg(row).arg(column));
    if (isNumeric(value) && !std::isfinite(value.toDouble()))
        return fail(QStringLiteral("%1: a spreadsheet holds no NaN or infinity").arg(at.toString()));
    if (value.isValid() && value.metaType().id() != QMetaType::Bool && !isNumeric(value)
        && value.toString().size() > kMaxTextLength)
        return fail(QStringLiteral("%1: text longer than %2 characters").arg(at.toString()).arg(kMaxTextLength));

    const quint64 key = cellKey(row, column);
    // An invalid value with no format erases the cell, so it no longer counts in dimension(). With
    // a format it stays as a blank cell that has a look.
    if (!value.isValid() && format.isEmpty())
        sheet().cells.erase(key);
    else
        sheet().cells[key] = Cell { value, format };
    return true;
}

bool Document::write(const QString& reference, const QVariant& value, const Format& format)
{
    const CellReference at = CellReference::fromString(reference);
    if (!at.isValid())
        return fail(QStringLiteral("bad cell reference \"%1\"").arg(reference));
    return write(at.row(), at.column(), value, format);
}

QVariant Document::read(int row, int column) const
{
    const auto it = sheet().cells.find(cellKey(row, column));
    // An absent cell and a blank one with a look both give an invalid QVariant; cellFormat() can
    // tell them apart.
    return it == sheet().cells.end() ? QVariant() : it->second.value;
}

QVariant Document::read(const QString& reference) const
{
    const CellReference at = CellReference::fromString(reference);
    return at.isValid() ? read(at.row(), at.column()) : QVariant();
}

Format Document::cellFormat(int row, int column) const
{
    const auto it = sheet().cells.find(cellKey(row, column));
    return it == sheet().cells.end() ? Format() : it->second.format;
}

bool Document::mergeCells(const CellRange& range, const Format& format)
{
    // An invalid range is refused here too, and toString() then puts an empty text in the message.
    if (!range.isValid() || (range.rowCount() == 1 && range.columnCount() == 1))
        return fail(QStringLiteral("a merge needs at least two cells: \"%1\"").arg(range.toString()));
    // Overlapping merges make a file that spreadsheet programs refuse to open.
    for (const CellRange& existing : sheet().merges)
        if (existing.intersects(range))
            return fail(QStringLiteral("%1 overlaps the merged range %2").arg(range.toString(), existing.toString()));
    sheet().merges.append(range);
    // Each cell of the range gets the look, and those not there yet are created blank; values
    // already there stay. This makes one map entry per cell: merging A1:C4 with a format leaves
    // 12. Without a format no cells are made.
    if (!format.isEmpty())
        for (int r = range.firstRow(); r <= range.lastRow(); ++r)
            for (int c = range.firstColumn(); c <= range.lastColumn(); ++c)
                sheet().cells[cellKey(r, c)].format = format;
    return true;
}

QList<CellRange> Document::mergedCells() const
{
    return sheet().merges;
}

bool Document::setColumnWidth(int firstColumn, int lastColumn, double width)
{
    // A one-row range checks both column numbers and sorts them: 5 to 2 becomes 2 to 5.
    // ColumnWidths::set() ignores a range given backwards, so the sorted ends are passed on.
    const CellRange columns(1, firstColumn, 1, lastColumn);
    // Written as a negated "in range" so that NaN, for which each comparison is false, is refused
    // as well. A width of 0 is refused, since columnWidth() returns 0 for "never set".
    if (!columns.isValid() || !(width > 0 && width <= kMaxColumnWidth))
        return fail(QStringLiteral("bad column width %1 for columns %2 to %3").arg(width).arg(firstColumn).arg(lastColumn));
    sheet().columnWidths.set(columns.firstColumn(), columns.lastColumn(), width);
    return true;
}

double Document::columnWidth(int column) const
{
    return sheet().columnWidths.at(column);
}

bool Document::setRowHeight(int row, double height)
{
    if (row < 1 || row > kMaxRows || !(height > 0 && height <= kMaxRowHeight))
        return fail(QStringLiteral("bad row height %1 for row %2").arg(height).arg(row));
    sheet().rowHeights.insert(row, height);
    return true;
}

double Document::rowHeight(int row) const
{
    return sheet().rowHeights.value(row, 0);
}

CellRange Document::dimension() const
{
    const auto& cells = sheet().cells;
    if (cells.empty())
        return {};
    // The row is in the high bits of the key, so the first and last entries give the row limits at
    // once. Columns are not in order across rows and need the full walk below. Blank cells with a
    // look count; merges, widths and heights alone do not.
    const int firstRow = int(cells.begin()->first >> 16);
    const int lastRow = int(cells.rbegin()->first >> 16);
    int firstColumn = kMaxColumns;
    int lastColumn = 1;
    for (const auto& entry : cells) {
        const int c = int(entry.first & 0xFFFF);
        firstColumn = qMin(firstColumn, c);
        lastColumn = qMax(lastColumn, c);
    }
    return CellRange(firstRow, firstColumn, lastRow, lastColumn);
}

QList<QVariantList> Document::grid() const
{
    QList<QVariantList> rows;
    const CellRange used = dimension();
    if (!used.isValid())
        return rows;
    // Counted in 64 bits, as a full sheet has 1048576 * 16384 cells, more than an int holds. The
    // count runs from A1, not from the first used cell, so one far cell is enough to pass the
    // limit.
    const qint64 cells = qint64(used.lastRow()) * qint64(used.lastColumn());
    if (cells > kMaxGridCells) {
        // The caller gets an empty list, as for an empty sheet; the message is what sets this case
        // apart.
        m_error = QStringLiteral("sheet \"%1\" spans %2 cells from A1 to %3, more than the %4 a grid may hold")
                      .arg(sheet().name)
                      .arg(cells)
                      .arg(CellReference(used.lastRow(), used.lastColumn()).toString())
                      .arg(kMaxGridCells);
        return rows;
    }
    rows.resize(used.lastRow());
    for (QVariantList& r : rows)
        r.resize(used.lastColumn());
    // Keys count from 1 and the lists from 0. A lone value in C2 gives two rows of three, with the
    // value in rows[1][2] and invalid QVariants elsewhere.
    for (const auto& [key, cell] : sheet().cells)
        rows[int(key >> 16) - 1][int(key & 0xFFFF) - 1] = cell.value;
    return rows;
}

bool Document::save()
{
    if (m_path.isEmpty())
        return fail(QStringLiteral("the document has no file name yet"));
    return saveAs(m_path);
}

// Checks the target, builds the package under a temporary name, verifies it, and then hands the
// bytes over. The document's path changes last, so after a failure save() still goes to the
// earlier file.
bool Document::saveAs(const QString& path)
{
    if (path.isEmpty())
        return fail(QStringLiteral("no file name"));
    const QFileInfo target(path);
    if (!target.absoluteDir().exists())
        return fail(QStringLiteral("folder does not exist: %1").arg(target.absolutePath()));
    if (target.isDir())
        return fail(QStringLiteral("is a folder: %1").arg(target.absoluteFilePath()));

    // The package is made in a temporary file and read back whole; then the
    // save helper puts it in place as it does every file: over the file a
    // link leads to (the link stays), and into a device or pipe in place
    // rather than over it. The temporary file lies beside the file to be
    // replaced, so a disk without room for it fails before anything changes.
    const QString resolved = target.isSymLink() ? target.canonicalFilePath() : target.absoluteFilePath();
    // A link whose target is missing has no canonical path; the link's own path is used then to
    // choose the folder and name.
    const QFileInfo replaced(resolved.isEmpty() ? target.absoluteFilePath() : resolved);
    const bool inPlace = replaced.exists() && !replaced.isFile();
    // Process id and counter keep saves running at the same time apart. The first save of
    // report.xlsx by process 4210 uses ".report.xlsx.4210-0.tmp".
    static std::atomic<unsigned> serial { 0 };
    const QString temporary = QStringLiteral("%1/.%2.%3-%4.tmp")
                                  .arg(inPlace ? QDir::tempPath() : replaced.absolutePath(), replaced.fileName())
                                  .arg(QCoreApplication::applicationPid())
                                  .arg(serial.fetch_add(1));
    // Set up before writing starts, so each return below also removes a half-written file.
    const auto removeTemporary = qScopeGuard([&temporary] { QFile::remove(temporary); });
    if (!writeFile(temporary))
        return false;
    // Only a package read back whole replaces the old file.
    QString incomplete;
    if (!verifyPackage(temporary, &incomplete))
        return fail(QStringLiteral("cannot write %1: %2").arg(target.absoluteFilePath(), incomplete));
    const ReadResult made = readRegularFile(temporary, ReadLimits().fileBytes);
    if (!made)
        return fail(made.error);
    // Gets `path` as the caller gave it, not the resolved one: following a link is the helper's
    // work.
    const SaveResult saved = saveFileAtomically(path, made.data);
    if (!saved)
        return fail(saved.error);
    m_path = path;
    m_error.clear();
    return true;
}

// Translates the sheets into library calls: per sheet first widths and heights, then merges, then
// cells. The first problem stops the work, but the workbook is still closed before it is reported.
bool Document::writeFile(const QString& path)
{
    QString unavailable;
    const XlsxWriterLibrary* writer = xlsxWriterLibrary(&unavailable);
    if (!writer)
        return fail(QStringLiteral("cannot write %1: %2").arg(path, unavailable));
    const XlsxWriterLibrary& w = *writer;
    lxw_workbook_options options {};
    // Needs to be off: in constant-memory mode the library writes rows out as it moves down, while
    // the code here goes back up to fill cells after the merges.
    options.constant_memory = LXW_FALSE;
    options.tmpdir = nullptr;
    options.use_zip64 = LXW_FALSE;
    const QByteArray encodedPath = QFile::encodeName(path);
    lxw_workbook* workbook = w.workbook_new_opt(encodedPath.constData(), &options);
    if (!workbook)
        return fail(QStringLiteral("cannot create %1").arg(path));

    // Cells whose formats have the same key() share one library format, so a thousand cells of one
    // look add one format to the file. The workbook owns these pointers and frees them on closing;
    // they must not be used after that.
    std::map<QString, lxw_format*> formats;
    auto lxwFormat = [&](const Format& format) -> lxw_format* {
        if (format.isEmpty())
            return nullptr;
        const QString key = format.key();
        auto it = formats.find(key);
        if (it == formats.end()) {
            lxw_format* made = w.workbook_add_format(workbook);
            applyFormat(w, made, format);
            it = formats.emplace(key, made).first;
        }
        return it->second;
    };

    QString problem;
    for (const Sheet& s : m_sheets) {
        const QByteArray name = s.name.toUtf8();
        lxw_worksheet* worksheet = w.workbook_add_worksheet(workbook, name.constData());
        if (!worksheet) {
            problem = QStringLiteral("cannot add sheet \"%1\"").arg(s.name);
            break;
        }
        // The library counts rows and columns from 0, hence the "- 1" on each number passed to it:
        // columns 1 to 3 go in as 0 to 2.
        for (const ColumnWidths::Range& range : s.columnWidths.ranges())
            w.worksheet_set_column(worksheet, lxw_col_t(range.first - 1), lxw_col_t(range.last - 1), range.width,
                                   nullptr);
        for (auto it = s.rowHeights.cbegin(); it != s.rowHeights.cend(); ++it)
            w.worksheet_set_row(worksheet, lxw_row_t(it.key() - 1), it.value(), nullptr);
        // Merge first with no text and no format: the cells written below keep
        // their own values and looks.
        for (const CellRange& m : s.merges) {
            const lxw_error error = w.worksheet_merge_range(worksheet, lxw_row_t(m.firstRow() - 1),
                lxw_col_t(m.firstColumn() - 1), lxw_row_t(m.lastRow() - 1), lxw_col_t(m.lastColumn() - 1), "", nullptr);
            if (error != LXW_NO_ERROR) {
                problem = QStringLiteral("cannot merge %1: %2").arg(m.toString(), lxwError(w, error));
                // Leaves the merge loop alone; the cell loop then sees the problem and stops at
                // once, and the check after it ends the sheet loop.
                break;
            }
        }
        for (const auto& [key, cell] : s.cells) {
            if (!problem.isEmpty())
                break;
            // Takes the key apart: B7 is 7 * 65536 + 2 = 458754, which gives row 6 and column 1
            // for the library. The error message below adds the 1 again to name the cell as the
            // user knows it.
            const auto row = lxw_row_t((key >> 16) - 1);
            const auto column = lxw_col_t((key & 0xFFFF) - 1);
            lxw_format* format = lxwFormat(cell.format);
            lxw_error error = LXW_NO_ERROR;
            if (!cell.value.isValid())
                error = w.worksheet_write_blank(worksheet, row, column, format);
            else if (cell.value.metaType().id() == QMetaType::Bool)
                error = w.worksheet_write_boolean(worksheet, row, column, cell.value.toBool() ? 1 : 0, format);
            else if (isNumeric(cell.value))
                error = w.worksheet_write_number(worksheet, row, column, cell.value.toDouble(), format);
            else
                error = w.worksheet_write_string(worksheet, row, column, escapeText(cell.value.toString()).toUtf8().constData(), format);
            if (error != LXW_NO_ERROR)
                problem = QStringLiteral("cannot write %1: %2")
                              .arg(CellReference(int(row) + 1, int(column) + 1).toString(), lxwError(w, error));
        }
        if (!problem.isEmpty())
            break;
    }

    // Closing writes the file and frees the workbook in every case.
    const lxw_error closed = w.workbook_close(workbook);
    // Comes before the closing error, as the earlier problem is the one that names the sheet,
    // merge or cell at fault.
    if (!problem.isEmpty())
        return fail(problem);
    if (closed != LXW_NO_ERROR)
        return fail(QStringLiteral("cannot write %1: %2").arg(path, lxwError(w, closed)));
    return true;
}

} // namespace corvane::hmi::xlsx
