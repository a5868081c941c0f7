/*
 * Holds a matrix chart's two axes, its cells and its colour rules, and works out the text, colours
 * and tooltip of the cell at a row and column. Input is normalised on the way in, and a cell is
 * accepted only if both its ids are on the axes, so axes have to be set before cells. The cell
 * list keeps the order of the cells, while a hash by id pair mirrors it for lookups; the two must
 * change together. Changes bump a revision counter where the setter asks for it. During
 * configure() signals are collected and sent at the end.
 */
#include "backends/charts/UniversalMatrixChartBackend.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace corvane::hmi {

namespace {

const QString kId = QStringLiteral("id");
const QString kName = QStringLiteral("name");
const QString kXId = QStringLiteral("xId");
const QString kYId = QStringLiteral("yId");
const QString kStatus = QStringLiteral("status");
const QString kValue = QStringLiteral("value");
const QString kUnit = QStringLiteral("unit");
const QString kColor = QStringLiteral("color");

// Accepts whatever converts to a number, text such as "12.5" included, but not infinity or NaN.
// `out` is left untouched on failure, so callers must check the result.
bool finiteDouble(const QVariant& v, double* out)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return false;
    *out = d;
    return true;
}

} // namespace

UniversalMatrixChartBackend::UniversalMatrixChartBackend(QObject* parent)
    : QObject(parent)
{
}

void UniversalMatrixChartBackend::warn(const QString& text) const
{
    qWarning() << "[UniversalMatrixChart]" << text;
}

// While configure() runs, `held_` points to its list and the signal is only noted there, once
// however often its property changes. Otherwise it goes out at once.
void UniversalMatrixChartBackend::notify(Signal signal)
{
    if (!held_) {
        emit(this->*signal)();
        return;
    }
    if (!held_->contains(signal))
        held_->append(signal);
}

void UniversalMatrixChartBackend::bumpRevision()
{
    // The counter moves at once even while signals are held: three bumps in one configure() raise
    // it by 3 but send one revisionChanged.
    ++revision_;
    if (held_)
        revisionHeld_ = true;
    else
        emit revisionChanged();
}

// Common body of the property setters; returns whether the field changed. The field is written
// before the signal goes out, so a handler reads the new value, and an equal value sends nothing,
// which also ends binding loops. With `revision` set the revision is bumped after the property's
// own signal.
template <typename T>
bool UniversalMatrixChartBackend::store(T& field, const T& value, void (UniversalMatrixChartBackend::*changed)(), bool revision)
{
    if (field == value)
        return false;
    field = value;
    notify(changed);
    if (revision)
        bumpRevision();
    return true;
}

void UniversalMatrixChartBackend::setTitle(const QString& v) { store(title_, v, &UniversalMatrixChartBackend::titleChanged, false); }
void UniversalMatrixChartBackend::setXAxisLabel(const QString& v) { store(xAxisLabel_, v, &UniversalMatrixChartBackend::xAxisLabelChanged, false); }
void UniversalMatrixChartBackend::setYAxisLabel(const QString& v) { store(yAxisLabel_, v, &UniversalMatrixChartBackend::yAxisLabelChanged, false); }
// Bumps the revision because the row header texts depend on it.
void UniversalMatrixChartBackend::setShowUnit(bool v) { store(showUnit_, v, &UniversalMatrixChartBackend::showUnitChanged, true); }
void UniversalMatrixChartBackend::setShowGridLine(bool v) { store(showGridLine_, v, &UniversalMatrixChartBackend::showGridLineChanged, false); }
void UniversalMatrixChartBackend::setStickyHeader(bool v) { store(stickyHeader_, v, &UniversalMatrixChartBackend::stickyHeaderChanged, false); }
void UniversalMatrixChartBackend::setDebugLogging(bool v) { store(debugLogging_, v, &UniversalMatrixChartBackend::debugLoggingChanged, false); }
void UniversalMatrixChartBackend::setEmptyCellText(const QString& v) { store(emptyCellText_, v, &UniversalMatrixChartBackend::emptyCellTextChanged, true); }
// Clamped before the comparison: 12 is stored as 10, and setting 12 again then changes nothing.
void UniversalMatrixChartBackend::setValuePrecision(int v) { store(valuePrecision_, std::clamp(v, 0, 10), &UniversalMatrixChartBackend::valuePrecisionChanged, true); }
void UniversalMatrixChartBackend::setValueModeBackground(const QString& v) { store(valueModeBackground_, v, &UniversalMatrixChartBackend::valueModeBackgroundChanged, true); }
void UniversalMatrixChartBackend::setValueModeTextColor(const QString& v) { store(valueModeTextColor_, v, &UniversalMatrixChartBackend::valueModeTextColorChanged, true); }
void UniversalMatrixChartBackend::setEmptyCellTextColor(const QString& v) { store(emptyCellTextColor_, v, &UniversalMatrixChartBackend::emptyCellTextColorChanged, true); }
void UniversalMatrixChartBackend::setNoRuleBackground(const QString& v) { store(noRuleBackground_, v, &UniversalMatrixChartBackend::noRuleBackgroundChanged, true); }
void UniversalMatrixChartBackend::setNoRuleTextColor(const QString& v) { store(noRuleTextColor_, v, &UniversalMatrixChartBackend::noRuleTextColorChanged, true); }
void UniversalMatrixChartBackend::setStatusColors(const QVariantMap& v) { store(statusColors_, v, &UniversalMatrixChartBackend::statusColorsChanged, true); }
// Normalised before the comparison, so " Value " sends no signal when the mode is already "value".
void UniversalMatrixChartBackend::setDisplayMode(const QString& mode) { store(displayMode_, normalizeDisplayMode(mode), &UniversalMatrixChartBackend::displayModeChanged, true); }

// Gives statuses one spelling so that cells, rules and colours can be compared as plain text: "
// Warning " becomes "warning", and a blank status becomes "normal".
QString UniversalMatrixChartBackend::normalizeStatus(const QString& status)
{
    const QString s = status.trimmed().toLower();
    return s.isEmpty() ? QStringLiteral("normal") : s;
}

// Two modes exist; anything other than "value", an unknown word or empty text included, selects
// "colored".
QString UniversalMatrixChartBackend::normalizeDisplayMode(const QString& mode)
{
    return mode.trimmed().toLower() == QLatin1String("value") ? QStringLiteral("value") : QStringLiteral("colored");
}

// The control character keeps id pairs apart that would otherwise join to the same text: y "1"
// with x "12" and y "11" with x "2" would both give "112".
QString UniversalMatrixChartBackend::cellKey(const QString& xId, const QString& yId)
{
    return yId + QChar(0x1F) + xId;
}

// Brings axis items, given as maps or as plain values, to maps with a trimmed, unique id and a
// name. `prefix` names the axis in generated ids and in warnings. Other keys of an item, such as
// its unit or precision, are kept.
QVariantList UniversalMatrixChartBackend::normalizeAxis(const QVariantList& items, const QString& prefix) const
{
    QVariantList accepted;
    QSet<QString> seen;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QVariant& v = items.at(i);
        QVariantMap m = v.toMap();
        // A plain value does not convert to a map: "A" becomes id "A" and name "A", while an empty
        // third item of the x axis becomes id "x_3" and name "x 3".
        if (m.isEmpty()) {
            const QString s = v.toString();
            m.insert(kId, s.isEmpty() ? QStringLiteral("%1_%2").arg(prefix).arg(i + 1) : s);
            m.insert(kName, s.isEmpty() ? QStringLiteral("%1 %2").arg(prefix).arg(i + 1) : s);
        }
        QString id = m.value(kId).toString().trimmed();
        if (id.isEmpty())
            id = QStringLiteral("%1_%2").arg(prefix).arg(i + 1);
        // The trimmed id is stored back because the axis indexes and cell lookups compare ids
        // exactly.
        m.insert(kId, id);
        QString name = m.value(kName).toString();
        if (name.isEmpty())
            name = id;
        m.insert(kName, name);
        // The first item with an id wins. A generated id can clash too: an explicit "x_2" in first
        // place pushes out a second item that has no id.
        if (seen.contains(id)) {
            warn(QStringLiteral("duplicate %1 axis id: %2").arg(prefix, id));
            continue;
        }
        seen.insert(id);
        accepted.append(m);
    }
    return accepted;
}

// Maps each id to its position on the axis. This has to follow every change of the axis lists and
// come before rebuildCellIndex, which checks cells against these maps.
void UniversalMatrixChartBackend::rebuildAxisIndexes()
{
    xIndex_.clear();
    yIndex_.clear();
    for (qsizetype i = 0; i < xAxisItems_.size(); ++i)
        xIndex_.insert(xAxisItems_.at(i).toMap().value(kId).toString(), int(i));
    for (qsizetype i = 0; i < yAxisItems_.size(); ++i)
        yIndex_.insert(yAxisItems_.at(i).toMap().value(kId).toString(), int(i));
}

bool UniversalMatrixChartBackend::cellTargetExists(const QVariantMap& cell) const
{
    return xIndex_.contains(cell.value(kXId).toString()) && yIndex_.contains(cell.value(kYId).toString());
}

// Rebuilds the cell index from `cells`, leaving out cells whose target left the
// axes; returns whether any was left out.
bool UniversalMatrixChartBackend::rebuildCellIndex()
{
    cellIndex_.clear();
    QVariantList kept;
    bool dropped = false;
    for (const QVariant& v : std::as_const(cells_)) {
        const QVariantMap cell = v.toMap();
        if (!cellTargetExists(cell)) {
            dropped = true;
            continue;
        }
        // The key is built from the ids as stored, which normalizeCell has trimmed.
        cellIndex_.insert(cellKey(cell.value(kXId).toString(), cell.value(kYId).toString()), cell);
        kept.append(cell);
    }
    // Assigned only after the loop, which iterates over `cells_` itself.
    if (dropped)
        cells_ = kept;
    return dropped;
}

// Common body of the two axis setters. The list, the axis indexes and the cells are all brought up
// to date before the first signal, so a handler does not meet cells of a removed row or column.
void UniversalMatrixChartBackend::applyAxis(QVariantList& storeList, const QVariantList& items, const QString& prefix,
                                            void (UniversalMatrixChartBackend::*changed)())
{
    const QVariantList accepted = normalizeAxis(items, prefix);
    // Compared after normalising, so the same axis given in another form, "A" instead of a map
    // with that id and name, counts as unchanged.
    if (accepted == storeList)
        return;
    storeList = accepted;
    rebuildAxisIndexes();
    // Cells that lost their row or column are gone for good: putting the axis item back later does
    // not bring them back.
    if (rebuildCellIndex())
        notify(&UniversalMatrixChartBackend::cellsChanged);
    notify(changed);
    bumpRevision();
}

void UniversalMatrixChartBackend::setXAxisItems(const QVariantList& items)
{
    applyAxis(xAxisItems_, items, QStringLiteral("x"), &UniversalMatrixChartBackend::xAxisItemsChanged);
}

void UniversalMatrixChartBackend::setYAxisItems(const QVariantList& items)
{
    applyAxis(yAxisItems_, items, QStringLiteral("y"), &UniversalMatrixChartBackend::yAxisItemsChanged);
}

// Returns an empty map for a cell without both ids, which callers take as invalid. Keys other than
// the ids and the status pass through unchanged.
QVariantMap UniversalMatrixChartBackend::normalizeCell(const QVariant& v)
{
    QVariantMap m = v.toMap();
    if (m.isEmpty())
        return {};
    const QString x = m.value(kXId).toString().trimmed();
    const QString y = m.value(kYId).toString().trimmed();
    if (x.isEmpty() || y.isEmpty())
        return {};
    m.insert(kXId, x);
    m.insert(kYId, y);
    // Filled in even when absent, so a stored cell has a status and a rule for "normal" matches
    // cells that were given none.
    m.insert(kStatus, normalizeStatus(m.value(kStatus).toString()));
    return m;
}

// Replaces all cells. An entry that is invalid, off the axes or a repeat is skipped with a warning
// and the rest are still taken; of two cells for one target the first stays.
void UniversalMatrixChartBackend::setCells(const QVariantList& cells)
{
    QVariantList accepted;
    QSet<QString> keys;
    for (const QVariant& v : cells) {
        const QVariantMap cell = normalizeCell(v);
        if (cell.isEmpty()) {
            warn(QStringLiteral("ignored invalid cell"));
            continue;
        }
        const QString x = cell.value(kXId).toString();
        const QString y = cell.value(kYId).toString();
        // Checked against the axes as they are now, so cells given ahead of their axis items are
        // dropped rather than kept for later.
        if (!cellTargetExists(cell)) {
            warn(QStringLiteral("unknown cell target: x=%1 y=%2").arg(x, y));
            continue;
        }
        const QString key = cellKey(x, y);
        if (keys.contains(key)) {
            warn(QStringLiteral("duplicate cell: %1").arg(key));
            continue;
        }
        keys.insert(key);
        accepted.append(cell);
    }
    // The comparison includes the order, so the same cells in another order count as a change.
    if (accepted == cells_)
        return;
    cells_ = accepted;
    // Drops nothing here, since each accepted cell has its target on the axes; it only refills the
    // index.
    rebuildCellIndex();
    notify(&UniversalMatrixChartBackend::cellsChanged);
    bumpRevision();
}

// Keeps the order of the rules, which matters because matchingRule takes the first that fits. A
// rule without a colour is skipped.
void UniversalMatrixChartBackend::setColorRules(const QVariantList& rules)
{
    QVariantList accepted;
    for (const QVariant& v : rules) {
        QVariantMap rule = v.toMap();
        if (rule.isEmpty() || rule.value(kColor).toString().trimmed().isEmpty()) {
            warn(QStringLiteral("ignored invalid color rule"));
            continue;
        }
        // Only a status that is present is normalised. Adding one to a rule without it would turn
        // "any status" into "normal" only.
        if (rule.contains(kStatus))
            rule.insert(kStatus, normalizeStatus(rule.value(kStatus).toString()));
        accepted.append(rule);
    }
    store(colorRules_, accepted, &UniversalMatrixChartBackend::colorRulesChanged, true);
}

// Applies the settings present in `config` and leaves those it does not mention as they are.
void UniversalMatrixChartBackend::configure(const QVariantMap& config)
{
    // What changes is told once, at the end, the axes last: a chart makes its
    // rows and columns as the axes change, and each cell then reads its value
    // and look as configured, instead of being made for the old ones and read
    // again at every later change of the same call.
    QList<Signal> held;
    held_ = &held;
    revisionHeld_ = false;
    configureHeld(config);
    // Reset before anything is emitted: a handler that calls a setter must get its signal sent
    // directly, not added to the list being walked below.
    held_ = nullptr;
    const Signal axes[] = {&UniversalMatrixChartBackend::xAxisItemsChanged,
                           &UniversalMatrixChartBackend::yAxisItemsChanged};
    for (const Signal signal : std::as_const(held)) {
        if (signal != axes[0] && signal != axes[1])
            emit(this->*signal)();
    }
    if (revisionHeld_)
        emit revisionChanged();
    // Sent as x before y, whichever changed first, and each only if it changed.
    for (const Signal signal : axes) {
        if (held.contains(signal))
            emit(this->*signal)();
    }
}

// Applies the parts through the public setters, so the same normalising and checks hold as for
// single calls. Axis items come before cells because setCells drops any cell whose ids are not on
// the axes yet.
void UniversalMatrixChartBackend::configureHeld(const QVariantMap& config)
{
    if (config.contains(QStringLiteral("title")))
        setTitle(config.value(QStringLiteral("title")).toString());

    // Label and items are separate: an axis map with only a label leaves the items, and so the
    // cells, untouched.
    const auto axis = [&](const QString& key, void (UniversalMatrixChartBackend::*setLabel)(const QString&),
                          void (UniversalMatrixChartBackend::*setItems)(const QVariantList&)) {
        const QVariantMap m = config.value(key).toMap();
        if (m.isEmpty())
            return;
        if (m.contains(QStringLiteral("label")))
            (this->*setLabel)(m.value(QStringLiteral("label")).toString());
        if (m.contains(QStringLiteral("items")))
            (this->*setItems)(m.value(QStringLiteral("items")).toList());
    };
    axis(QStringLiteral("xAxis"), &UniversalMatrixChartBackend::setXAxisLabel, &UniversalMatrixChartBackend::setXAxisItems);
    axis(QStringLiteral("yAxis"), &UniversalMatrixChartBackend::setYAxisLabel, &UniversalMatrixChartBackend::setYAxisItems);

    // Without this key the present cells stay, less those whose row or column the new axes no
    // longer have.
    if (config.contains(QStringLiteral("cells")))
        setCells(config.value(QStringLiteral("cells")).toList());
    if (config.contains(QStringLiteral("colorRules")))
        setColorRules(config.value(QStringLiteral("colorRules")).toList());

    const QVariantMap display = config.value(QStringLiteral("display")).toMap();
    if (!display.isEmpty()) {
        if (display.contains(QStringLiteral("mode")))
            setDisplayMode(display.value(QStringLiteral("mode")).toString());
        if (display.contains(QStringLiteral("showUnit")))
            setShowUnit(display.value(QStringLiteral("showUnit")).toBool());
        if (display.contains(QStringLiteral("showGridLine")))
            setShowGridLine(display.value(QStringLiteral("showGridLine")).toBool());
        if (display.contains(QStringLiteral("stickyHeader")))
            setStickyHeader(display.value(QStringLiteral("stickyHeader")).toBool());
    }

    const QVariantMap look = config.value(QStringLiteral("appearance")).toMap();
    if (!look.isEmpty()) {
        // A key that is present with empty text still sets the property to empty; only an absent
        // key leaves it alone.
        const auto text = [&](const char* key, void (UniversalMatrixChartBackend::*set)(const QString&)) {
            const QString k = QString::fromLatin1(key);
            if (look.contains(k))
                (this->*set)(look.value(k).toString());
        };
        text("emptyCellText", &UniversalMatrixChartBackend::setEmptyCellText);
        if (look.contains(QStringLiteral("valuePrecision")))
            setValuePrecision(look.value(QStringLiteral("valuePrecision")).toInt());
        text("valueModeBackground", &UniversalMatrixChartBackend::setValueModeBackground);
        text("valueModeTextColor", &UniversalMatrixChartBackend::setValueModeTextColor);
        text("emptyCellTextColor", &UniversalMatrixChartBackend::setEmptyCellTextColor);
        text("noRuleBackground", &UniversalMatrixChartBackend::setNoRuleBackground);
        text("noRuleTextColor", &UniversalMatrixChartBackend::setNoRuleTextColor);
        if (look.contains(QStringLiteral("statusColors")))
            setStatusColors(look.value(QStringLiteral("statusColors")).toMap());
    }

    // The counts are those after normalising, so entries that were dropped do not show in them.
    if (debugLogging_) {
        qDebug() << "[UniversalMatrixChart]"
                 << QStringLiteral("configured matrix chart: %1 x items, %2 y items, %3 cells")
                        .arg(xAxisItems_.size()).arg(yAxisItems_.size()).arg(cells_.size());
    }
}

// Removes the cells only; axes, rules and colours stay. Does nothing, and sends nothing, when
// there are no cells.
void UniversalMatrixChartBackend::clear()
{
    if (cells_.isEmpty())
        return;
    cells_.clear();
    cellIndex_.clear();
    emit cellsChanged();
    bumpRevision();
}

// Adds the cell, or replaces the one at its target as a whole: keys of the old cell missing from
// `input` are lost. Returns false only for an invalid cell or an unknown target, so setting an
// identical cell returns true without any signal.
bool UniversalMatrixChartBackend::setCell(const QVariantMap& input)
{
    const QVariantMap cell = normalizeCell(input);
    if (cell.isEmpty()) {
        warn(QStringLiteral("setCell ignored invalid cell"));
        return false;
    }
    const QString x = cell.value(kXId).toString();
    const QString y = cell.value(kYId).toString();
    if (!cellTargetExists(cell)) {
        warn(QStringLiteral("setCell unknown target: x=%1 y=%2").arg(x, y));
        return false;
    }
    const QString key = cellKey(x, y);
    // Searched in the list because the index holds the cells themselves, not their positions. At
    // most one can match, as targets are unique.
    qsizetype at = -1;
    for (qsizetype i = 0; i < cells_.size(); ++i) {
        const QVariantMap stored = cells_.at(i).toMap();
        if (stored.value(kXId).toString() == x && stored.value(kYId).toString() == y) {
            at = i;
            break;
        }
    }
    if (at < 0) {
        cells_.append(cell);
    } else {
        if (cells_.at(at).toMap() == cell)
            return true;
        cells_[at] = cell;
    }
    // List and index are both updated before the signal, since handlers read the cells through the
    // index.
    cellIndex_.insert(key, cell);
    emit cellsChanged();
    bumpRevision();
    return true;
}

// Starts from the stored cell, so a tooltip or other extra key survives a new value. Empty `unit`
// or `status` means keep the present one; a new cell without a status becomes "normal". Ids that
// are not on the axes are refused by setCell.
bool UniversalMatrixChartBackend::setCellValue(const QString& xId, const QString& yId, const QVariant& value,
                                               const QString& unit, const QString& status)
{
    QVariantMap cell = cellById(xId, yId);
    if (cell.isEmpty()) {
        cell.insert(kXId, xId);
        cell.insert(kYId, yId);
    }
    cell.insert(kValue, value);
    if (!unit.isEmpty())
        cell.insert(kUnit, unit);
    if (!status.isEmpty())
        cell.insert(kStatus, status);
    return setCell(cell);
}

// Rows run along the y axis and columns along the x axis. Returns an empty map both for a position
// outside the axes and for one without a cell; a stored cell has at least its ids and status, so
// empty is a clear sign of none.
QVariantMap UniversalMatrixChartBackend::cellAt(int row, int column) const
{
    if (row < 0 || column < 0 || row >= yAxisItems_.size() || column >= xAxisItems_.size())
        return {};
    return cellById(xAxisItems_.at(column).toMap().value(kId).toString(),
                    yAxisItems_.at(row).toMap().value(kId).toString());
}

QVariantMap UniversalMatrixChartBackend::cellById(const QString& xId, const QString& yId) const
{
    return cellIndex_.value(cellKey(xId, yId));
}

// ---- presentation ----

QString UniversalMatrixChartBackend::cellDisplayText(int row, int column) const
{
    const QVariantMap cell = cellAt(row, column);
    return cell.isEmpty() ? emptyCellText_ : displayTextOf(cell, row);
}

// `row` must be a valid row, as its item is read unchecked; callers ensure this by passing a cell
// they got from cellAt.
QString UniversalMatrixChartBackend::displayTextOf(const QVariantMap& cell, int row) const
{
    const QVariant value = cell.value(kValue);
    QString text;
    const int type = value.metaType().id();
    // Only floating-point values are rounded. A whole number 5 shows as "5" and a text "1.2345" as
    // it is, whatever the precision.
    if (type == QMetaType::Double || type == QMetaType::Float) {
        int decimals = valuePrecision_;
        const QVariant p = yAxisItems_.at(row).toMap().value(QStringLiteral("precision"));
        bool ok = false;
        const int rowPrecision = p.isValid() ? p.toInt(&ok) : 0;
        // A row's own precision wins when it is a number from 0 to 10. With valuePrecision 2,
        // 3.14159 shows as "3.14"; a row precision of 1 makes it "3.1", and one of 12 is ignored.
        if (ok && rowPrecision >= 0 && rowPrecision <= 10)
            decimals = rowPrecision;
        text = QString::number(value.toDouble(), 'f', decimals);
    } else {
        text = value.toString();
    }
    // A cell without a value, or with empty text, shows the same placeholder as a missing cell.
    return text.isEmpty() ? emptyCellText_ : text;
}

// Returns the first rule whose conditions all hold, or an empty map. A condition the rule does not
// name matches any cell, so general rules belong after specific ones.
QVariantMap UniversalMatrixChartBackend::matchingRule(const QVariantMap& cell) const
{
    // In this mode rules have no say, which also spares the search.
    if (displayMode_ == QLatin1String("value"))
        return {};
    for (const QVariant& v : colorRules_) {
        const QVariantMap rule = v.toMap();
        const QString ry = rule.value(kYId).toString();
        if (!ry.isEmpty() && ry != cell.value(kYId).toString())
            continue;
        const QString rx = rule.value(kXId).toString();
        if (!rx.isEmpty() && rx != cell.value(kXId).toString())
            continue;
        if (rule.contains(kStatus) && rule.value(kStatus).toString() != cell.value(kStatus).toString())
            continue;
        const bool hasMin = rule.contains(QStringLiteral("min"));
        const bool hasMax = rule.contains(QStringLiteral("max"));
        // Both bounds are inclusive: min 10 and max 20 match 10 and 20 but not 20.5. A cell whose
        // value is no finite number does not match a rule with a bound.
        if (hasMin || hasMax) {
            double value = 0.0;
            if (!finiteDouble(cell.value(kValue), &value))
                continue;
            double bound = 0.0;
            if (hasMin && finiteDouble(rule.value(QStringLiteral("min")), &bound) && value < bound)
                continue;
            if (hasMax && finiteDouble(rule.value(QStringLiteral("max")), &bound) && value > bound)
                continue;
        }
        return rule;
    }
    return {};
}

// `status` must already be normalised, so an entry is found only under a key such as "warning", in
// lower case. An entry without `key` gives the fallback for that key alone.
QString UniversalMatrixChartBackend::statusColorValue(const QString& status, const QString& key, const QString& fallback) const
{
    if (statusColors_.isEmpty())
        return fallback;
    const QVariantMap entry = statusColors_.value(status).toMap();
    if (entry.isEmpty())
        return fallback;
    const QString text = entry.value(key).toString();
    return text.isEmpty() ? fallback : text;
}

// Takes the configured colour first, then the built-in one for warning, error and disabled. Any
// other status, "normal" included, gets the no-rule colour.
QString UniversalMatrixChartBackend::statusBackground(const QString& status) const
{
    const QString s = normalizeStatus(status);
    const QString custom = statusColorValue(s, QStringLiteral("background"), QString());
    if (!custom.isEmpty())
        return custom;
    if (s == QLatin1String("warning"))
        return QStringLiteral("#FFF4C7");
    if (s == QLatin1String("error"))
        return QStringLiteral("#FFE0DC");
    if (s == QLatin1String("disabled"))
        return QStringLiteral("#E7E9ED");
    return noRuleBackground_;
}

QString UniversalMatrixChartBackend::statusTextColor(const QString& status) const
{
    const QString s = normalizeStatus(status);
    // Looked up apart from the background, so an entry that sets only one of the two keeps the
    // default for the other.
    const QString custom = statusColorValue(s, QStringLiteral("textColor"), QString());
    if (!custom.isEmpty())
        return custom;
    if (s == QLatin1String("warning"))
        return QStringLiteral("#7C5B00");
    if (s == QLatin1String("error"))
        return QStringLiteral("#9E2A20");
    if (s == QLatin1String("disabled"))
        return QStringLiteral("#6A717A");
    return noRuleTextColor_;
}

QString UniversalMatrixChartBackend::cellBackground(int row, int column) const
{
    const QVariantMap cell = cellAt(row, column);
    if (cell.isEmpty())
        return noRuleBackground_;
    return backgroundOf(cell, matchingRule(cell));
}

// `rule` is matchingRule(cell), worked out by the caller.
QString UniversalMatrixChartBackend::backgroundOf(const QVariantMap& cell, const QVariantMap& rule) const
{
    // Tested before the rule: matchingRule returns none in this mode, and the cell would otherwise
    // fall through to its status colour.
    if (displayMode_ == QLatin1String("value"))
        return valueModeBackground_;
    // The colour is not blank, as setColorRules skips rules without one.
    if (!rule.isEmpty())
        return rule.value(kColor).toString();
    return statusBackground(cell.value(kStatus).toString());
}

QString UniversalMatrixChartBackend::cellTextColor(int row, int column) const
{
    const QVariantMap cell = cellAt(row, column);
    if (cell.isEmpty())
        return emptyCellTextColor_;
    return textColorOf(cell, matchingRule(cell));
}

// `rule` is matchingRule(cell), worked out by the caller.
QString UniversalMatrixChartBackend::textColorOf(const QVariantMap& cell, const QVariantMap& rule) const
{
    if (displayMode_ == QLatin1String("value"))
        return valueModeTextColor_;
    // A rule may set only the background. The text colour then comes from the status, just as when
    // no rule matched.
    const QString ruleText = rule.value(QStringLiteral("textColor")).toString();
    if (!ruleText.isEmpty())
        return ruleText;
    return statusTextColor(cell.value(kStatus).toString());
}

QString UniversalMatrixChartBackend::cellTooltip(int row, int column) const
{
    const QVariantMap cell = cellAt(row, column);
    if (cell.isEmpty())
        return {};
    return tooltipOf(cell, displayTextOf(cell, row), row, column);
}

// `row` and `column` must lie on the axes, as both items are read unchecked. `displayText` is
// passed in so the tooltip shows the same rounded value as the cell.
QString UniversalMatrixChartBackend::tooltipOf(const QVariantMap& cell, const QString& displayText, int row, int column) const
{
    // A tooltip of the cell's own replaces the whole generated text.
    const QString own = cell.value(QStringLiteral("tooltip")).toString();
    if (!own.isEmpty())
        return own;
    QStringList lines;
    // Both texts go into one arg call, so a "%2" inside a label is not taken for a placeholder.
    lines << QStringLiteral("%1: %2").arg(xAxisLabel_.isEmpty() ? QStringLiteral("X") : xAxisLabel_,
                                          xAxisItems_.at(column).toMap().value(kName).toString());
    lines << QStringLiteral("%1: %2").arg(yAxisLabel_.isEmpty() ? QStringLiteral("Y") : yAxisLabel_,
                                          yAxisItems_.at(row).toMap().value(kName).toString());
    lines << QStringLiteral("Value: %1").arg(displayText);
    const QString unit = cell.value(kUnit).toString();
    if (!unit.isEmpty())
        lines << QStringLiteral("Unit: %1").arg(unit);
    lines << QStringLiteral("Status: %1").arg(cell.value(kStatus).toString());
    return lines.join(QLatin1Char('\n'));
}

// Gives text, colours and tooltip in one map, with the same results as the four single getters but
// with one cell lookup and one search of the rules instead of one per getter.
QVariantMap UniversalMatrixChartBackend::cellLook(int row, int column) const
{
    static const QString text = QStringLiteral("text");
    static const QString background = QStringLiteral("background");
    static const QString textColor = QStringLiteral("textColor");
    static const QString tooltip = QStringLiteral("tooltip");
    const QVariantMap cell = cellAt(row, column);
    if (cell.isEmpty())
        return {{text, emptyCellText_}, {background, noRuleBackground_}, {textColor, emptyCellTextColor_}, {tooltip, QString()}};
    const QVariantMap rule = matchingRule(cell);
    const QString shown = displayTextOf(cell, row);
    return {{text, shown},
            {background, backgroundOf(cell, rule)},
            {textColor, textColorOf(cell, rule)},
            {tooltip, tooltipOf(cell, shown, row, column)}};
}

// With units shown, a row named "Pressure" whose unit is "bar" gives "Pressure (bar)".
QString UniversalMatrixChartBackend::rowHeaderText(int row) const
{
    if (row < 0 || row >= yAxisItems_.size())
        return {};
    const QVariantMap item = yAxisItems_.at(row).toMap();
    const QString name = item.value(kName).toString();
    if (!showUnit_)
        return name;
    QString unit = item.value(kUnit).toString();
    // When the axis item has no unit, the first cell from the left that has one supplies it.
    for (int c = 0; unit.isEmpty() && c < xAxisItems_.size(); ++c)
        unit = cellAt(row, c).value(kUnit).toString();
    return unit.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, unit);
}

// Returns the item's text as configured, without checking it; empty for a row outside the axis or
// an item that has none.
QString UniversalMatrixChartBackend::rowInputValidator(int row) const
{
    if (row < 0 || row >= yAxisItems_.size())
        return {};
    return yAxisItems_.at(row).toMap().value(QStringLiteral("inputValidator")).toString();
}

} // namespace corvane::hmi
