/*
 * Shows parameter rows in a standard item model that the view owns. Rows are added with a value of
 * 0, and setValueByName() fills in values later by matching the code in column 0. An event filter
 * on the viewport turns a press into SetUpModificationsSignal, while mouse moves drive the
 * tooltips. Callers refill the table with clearRows(), addParameterRow() and then
 * applyColumnWidths().
 */
#include "DBTableView.h"

#include "ParameterRow.h"

#include <QDebug>
#include <QHeaderView>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QToolTip>

#include <cmath>

namespace {
constexpr int kColumnCount = 7;
}

DBTableView::DBTableView(QWidget* parent) : QTableView(parent), model_(new QStandardItemModel(this))
{
    model_->setColumnCount(kColumnCount);
    setModel(model_);
    model_->setHorizontalHeaderLabels({QStringLiteral("设备命令"), QStringLiteral("设备定义"),
                                       QStringLiteral("数据"), QStringLiteral("最小取值"),
                                       QStringLiteral("最大取值"), QStringLiteral("单位"),
                                       QStringLiteral("取值解析")});
    // Mouse events of a scroll area arrive at its viewport, so the filter goes there and not on
    // the view.
    viewport()->installEventFilter(this);

    // Without tracking, moves arrive only while a button is held, and hovering would show no
    // tooltip.
    setMouseTracking(true);
    verticalHeader()->setDefaultSectionSize(50);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(true);
}

void DBTableView::addParameterRow(const QStringList& row)
{
    // Field 8 (the explanation) is the last one shown; a shorter row would
    // be read past its end.
    if (row.size() < ParameterRow::Explanation + 1) {
        qWarning() << "[DBTableView] parameter row needs at least 8 fields, got" << row.size()
                   << "- row not added:" << row;
        return;
    }
    auto cell = [](const QString& text) {
        auto* item = new QStandardItem(text);
        item->setEditable(false);
        return item;
    };
    // The order here must match the header labels. The value cell starts at "0" whatever the row
    // holds, and fields after the explanation are not shown.
    QList<QStandardItem*> items{
        cell(row[ParameterRow::Address]), cell(row[ParameterRow::Name]), cell(QStringLiteral("0")),
        cell(row[ParameterRow::Minimum]), cell(row[ParameterRow::Maximum]),
        cell(row[ParameterRow::Unit]),    cell(row[ParameterRow::Explanation]),
    };
    items[2]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    items[3]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    model_->appendRow(items);
}

void DBTableView::clearRows()
{
    // Removes rows only; the model's clear() would also drop the header labels.
    model_->removeRows(0, model_->rowCount());
}

void DBTableView::applyColumnWidths()
{
    QHeaderView* header = horizontalHeader();
    header->setMinimumSectionSize(70);
    // The per-column calls below need sections that exist, so another column count stops here.
    if (model_->columnCount() != kColumnCount) {
        qWarning() << "Table must have exactly 7 columns! Current columns:" << model_->columnCount();
        return;
    }
    header->setStretchLastSection(false);
    // The fixed columns take 70 + 120 + 4 * 70 = 470 pixels; column 6 stretches over the rest.
    // These modes replace any mode set earlier for the whole header.
    const int widths[] = {70, 120, 70, 70, 70, 70};
    for (int c = 0; c < 6; ++c) {
        header->setSectionResizeMode(c, QHeaderView::Fixed);
        header->resizeSection(c, widths[c]);
    }
    header->setSectionResizeMode(6, QHeaderView::Stretch);
}

// If two rows share a code only the upper one changes, and an unknown code changes nothing.
// Standard items keep edit and display text as one, so the new value shows at once.
void DBTableView::setValueByName(const QString& name, double value)
{
    for (int r = 0; r < model_->rowCount(); ++r) {
        const QModelIndex code = model_->index(r, 0);
        if (code.data(Qt::DisplayRole).toString() == name) {
            model_->setData(model_->index(r, 2), value, Qt::EditRole);
            return;
        }
    }
}

bool DBTableView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* press = static_cast<QMouseEvent*>(event);
        // A press below the last row gives an invalid index and sends no signal, so the listener
        // keeps its last choice.
        const QModelIndex index = indexAt(press->position().toPoint());
        if (index.isValid()) {
            // Read from columns 0 and 1 of the pressed row, whichever cell was hit.
            const QString code = model_->index(index.row(), 0).data(Qt::DisplayRole).toString();
            const QString name = model_->index(index.row(), 1).data(Qt::DisplayRole).toString();
            emit SetUpModificationsSignal(code, name);
        }
    }
    // Never consumed: the view still selects the pressed row afterwards.
    return false;
}

void DBTableView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // A move event at an unchanged position hides the tooltip instead of showing it again.
    if (pos == lastMousePos_) {
        QToolTip::hideText();
        QTableView::mouseMoveEvent(event);
        return;
    }
    lastMousePos_ = pos;
    const QModelIndex index = indexAt(pos);
    if (index.isValid()) {
        const QString text = index.data(Qt::DisplayRole).toString();
        if (!text.isEmpty()) {
            // Ten pixels right of and below the pointer, so a pointer at (300.6, 200.2) puts the
            // tip at (311, 210). The -1 leaves the display time to Qt.
            const QPointF global = event->globalPosition();
            const QPoint at(static_cast<int>(std::round(global.x())) + 10,
                            static_cast<int>(std::round(global.y())) + 10);
            QToolTip::showText(at, text, this, visualRect(index), -1);
            return;
        }
    }
    QToolTip::hideText();
    QTableView::mouseMoveEvent(event);
}

void DBTableView::leaveEvent(QEvent* event)
{
    // No further moves arrive once the pointer is outside, so the tooltip is hidden here.
    QToolTip::hideText();
    QTableView::leaveEvent(event);
}
