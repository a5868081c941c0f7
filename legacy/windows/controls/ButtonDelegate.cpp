/*
 * Paints a button in one table column and turns a mouse release over it into a model write in the
 * neighbouring column. The button is only a drawing, not a widget, so paint and editorEvent must
 * agree on the column number.
 */
#include "legacy/windows/controls/ButtonDelegate.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTableView>

void ButtonDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (index.column() != 4) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionButton button;
    button.rect = option.rect.adjusted(4, 4, -4, -4);
    button.text = QStringLiteral("修改");
    button.state = QStyle::State_Enabled;
    QApplication::style()->drawControl(QStyle::CE_PushButton, &button, painter);
}

bool ButtonDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                 const QModelIndex& index)
{
    if (index.column() == 4 && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The whole cell counts as the button, including the 4 pixel border that paint leaves free
        // around it.
        if (option.rect.contains(mouse->position().toPoint())) {
            // The verdict is stored under role 1; the hosting model decides
            // how to show it.
            model->setData(model->index(index.row(), 3), QStringLiteral("合格"), Qt::DecorationRole);
            // The repaint needs the table view as this delegate's parent; with another parent the
            // cast gives null and the step is skipped.
            if (auto* view = qobject_cast<QTableView*>(parent()))
                view->viewport()->update();
            // The release counts as handled here and does not reach the base delegate.
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
