/*
 * Feeds log lines to list views in batches while keeping the joined text current at once. A new
 * line goes into `text_` and `waiting_`; a timer later moves the waiting lines into `rows_`, the
 * part the views know. Lines over the maximum leave the text immediately, but shown ones are only
 * counted in `dropped_` until the next refresh, because rows may change only between the model's
 * begin and end calls.
 */
#include "backends/components/LogLinesModel.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>

#include <algorithm>
#include <utility>

namespace corvane::hmi {

LogLinesModel::LogLinesModel(QObject* parent)
    : LogLinesModel(0, parent)
{
}

LogLinesModel::LogLinesModel(int maximumLines, QObject* parent)
    : QAbstractListModel(parent)
    , maximumLines_(std::max(0, maximumLines))
{
    refreshTimer_.setSingleShot(true);
    connect(&refreshTimer_, &QTimer::timeout, this, &LogLinesModel::onRefreshTimer);
}

void LogLinesModel::setMaximumLines(int maximumLines)
{
    // A negative maximum becomes 0, which means no limit.
    maximumLines = std::max(0, maximumLines);
    if (maximumLines == maximumLines_)
        return;
    maximumLines_ = maximumLines;
    dropOldest();
    if (!isSettled())
        refreshSoon();
    emit maximumLinesChanged();
}

void LogLinesModel::appendLine(const QString& line)
{
    add(line);
    dropOldest();
    refreshSoon();
}

void LogLinesModel::appendLines(const QStringList& lines)
{
    if (lines.isEmpty())
        return;
    for (const QString& line : lines)
        add(line);
    dropOldest();
    refreshSoon();
}

void LogLinesModel::add(const QString& line)
{
    // The line feed goes before each line but the first, so the text never ends in a spare
    // separator; dropOldest() relies on this.
    if (lineCount() > 0)
        text_ += QLatin1Char('\n');
    text_ += line;
    waiting_.append(line);
}

void LogLinesModel::clear()
{
    refreshTimer_.stop();
    waiting_.clear();
    text_.clear();
    dropped_ = 0;
    // Without rows the views have nothing to reset; lines that were still waiting vanish unseen.
    if (rows_.isEmpty())
        return;
    beginResetModel();
    rows_.clear();
    endResetModel();
    emit countChanged();
}

QStringList LogLinesModel::lines() const
{
    return rows_.mid(dropped_) + waiting_;
}

// The oldest entries beyond the maximum leave the text now; rows the views
// show leave them with the next refresh.
void LogLinesModel::dropOldest()
{
    // Shown rows are older than waiting ones, so they go first. With a maximum of 1, "ab\ncd"
    // loses 2 + 1 characters and leaves "cd".
    while (maximumLines_ > 0 && lineCount() > maximumLines_) {
        qsizetype gone = 0;
        if (dropped_ < rows_.size())
            gone = rows_.at(dropped_++).size();
        else
            gone = waiting_.takeFirst().size();
        // An entry follows the one that goes, so its line feed goes too.
        text_.remove(0, gone + 1);
    }
}

void LogLinesModel::refreshSoon()
{
    // A running timer is left alone: restarting it at 0 would defeat the pause between refreshes
    // during a steady stream.
    if (!refreshTimer_.isActive())
        refreshTimer_.start(0);
}

// Idle, the first change shows at once; from then on changes wait for the
// next tick, until a tick finds nothing new.
void LogLinesModel::onRefreshTimer()
{
    if (isSettled())
        return;
    refresh();
    refreshTimer_.start(kRefreshMs);
}

void LogLinesModel::refresh()
{
    const qsizetype before = rows_.size();
    // Removal comes first so that `first` below is counted without the dropped rows. The range is
    // inclusive: 3 dropped rows are 0 to 2.
    if (dropped_ > 0) {
        beginRemoveRows(QModelIndex(), 0, dropped_ - 1);
        rows_.erase(rows_.begin(), rows_.begin() + dropped_);
        dropped_ = 0;
        endRemoveRows();
    }
    if (!waiting_.isEmpty()) {
        const int first = int(rows_.size());
        beginInsertRows(QModelIndex(), first, first + int(waiting_.size()) - 1);
        rows_.append(std::exchange(waiting_, {}));
        endInsertRows();
    }
    // With 5 rows dropped and 5 added the count is unchanged, so no signal is sent although the
    // rows moved.
    if (rows_.size() != before)
        emit countChanged();
}

QString LogLinesModel::textBetween(int firstRow, int firstPos, int lastRow, int lastPos) const
{
    if (rows_.isEmpty())
        return {};
    const int last = int(rows_.size()) - 1;
    firstRow = std::clamp(firstRow, 0, last);
    lastRow = std::clamp(lastRow, 0, last);
    // A negative position means the end of the row, and one past the end is cut to it.
    const auto at = [this](int row, int pos) {
        const qsizetype size = rows_.at(row).size();
        return pos < 0 ? size : std::min<qsizetype>(pos, size);
    };
    qsizetype from = at(firstRow, firstPos);
    qsizetype to = at(lastRow, lastPos);
    // A selection dragged backwards is put in reading order. For rows "abc" and "def", (1, 2) to
    // (0, 1) gives "bc\nde", as the forward drag does.
    if (lastRow < firstRow || (lastRow == firstRow && to < from)) {
        std::swap(firstRow, lastRow);
        std::swap(from, to);
    }
    if (firstRow == lastRow)
        return rows_.at(firstRow).mid(from, to - from);
    QString out = rows_.at(firstRow).mid(from);
    for (int row = firstRow + 1; row < lastRow; ++row)
        out += QLatin1Char('\n') + rows_.at(row);
    out += QLatin1Char('\n') + rows_.at(lastRow).left(to);
    return out;
}

void LogLinesModel::copy(int firstRow, int firstPos, int lastRow, int lastPos) const
{
    const QString text = textBetween(firstRow, firstPos, lastRow, lastPos);
    // An empty selection keeps the clipboard's content, and without a GUI application there is no
    // clipboard to ask for.
    if (text.isEmpty() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

int LogLinesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant LogLinesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rows_.size())
        return {};
    if (role == Qt::DisplayRole || role == LineRole)
        return rows_.at(index.row());
    return {};
}

QHash<int, QByteArray> LogLinesModel::roleNames() const
{
    return {{LineRole, QByteArrayLiteral("line")}};
}

} // namespace corvane::hmi
