#pragma once

#include <QStyledItemDelegate>

// Paints the rows of the widget windows' combo-box lists: a band coloured by
// the row's state, an optional 16 x 16 icon (a picture path under
// Qt::UserRole) and the text, 25 pixels in. Rows are 30 pixels high.
class IconItemDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
