#include "IconItemDelegate.h"

#include <QPainter>
#include <QPixmap>

void IconItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    if (opt.state & QStyle::State_Selected) {
        painter->fillRect(opt.rect, QColor(64, 158, 255));
        opt.palette.setBrush(QPalette::All, QPalette::Text, Qt::white);
    } else if (opt.state & QStyle::State_MouseOver) {
        painter->fillRect(opt.rect, QColor(236, 245, 255));
    } else {
        painter->fillRect(opt.rect, QColor(50, 50, 50));
    }

    const QVariant icon = index.data(Qt::UserRole);
    if (icon.isValid() && !icon.toString().isEmpty()) {
        const QPixmap picture(icon.toString());
        if (!picture.isNull()) {
            const QRect square(opt.rect.left() + 5, opt.rect.top() + (opt.rect.height() - 16) / 2, 16, 16);
            painter->drawPixmap(square, picture);
        }
    }

    QRect textRect = opt.rect;
    textRect.setLeft(opt.rect.left() + 25);
    painter->setFont(opt.font);
    painter->setPen(opt.palette.color(QPalette::Text));
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, opt.text);

    painter->restore();
}

QSize IconItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(30);
    return size;
}
