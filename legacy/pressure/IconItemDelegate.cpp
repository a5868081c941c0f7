/*
 * Draws list rows as a state-coloured band with an optional icon and text on top, and gives them a
 * fixed height. The band is chosen first because the text colour depends on it: the helpers
 * measure the contrast between the two and replace a text colour that would not stand out.
 */
#include "IconItemDelegate.h"

#include <QPainter>
#include <QPixmap>

#include <cmath>

namespace {

// Relative luminance by the WCAG formula, 0 for black to 1 for white; channel undoes the sRGB
// gamma before the weighted sum.
double luminance(const QColor& c)
{
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The palette's text colour where it reads on the band; where it does not
// (the default black on the dark band, or a dark theme's white on the light
// hover band), a light or dark grey, whichever reads better.
QColor readableOn(const QColor& band, const QColor& preferred)
{
    // Black on the (50, 50, 50) band reaches a ratio of about 1.6, so it is refused; the light
    // grey reaches about 9.7 there and the dark one about 1.4, so light wins.
    if (contrast(band, preferred) >= 4.5)
        return preferred;
    const QColor light(224, 224, 224);
    const QColor dark(26, 26, 26);
    return contrast(band, light) >= contrast(band, dark) ? light : dark;
}

} // namespace

void IconItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    QColor band(50, 50, 50);
    // Selection is tested before hover, so a selected row under the mouse keeps the selection
    // band.
    if (opt.state & QStyle::State_Selected) {
        band = QColor(64, 158, 255);
        opt.palette.setBrush(QPalette::All, QPalette::Text, Qt::white);
    } else if (opt.state & QStyle::State_MouseOver) {
        band = QColor(236, 245, 255);
    }
    painter->fillRect(opt.rect, band);
    const QColor text = opt.state & QStyle::State_Selected ? QColor(Qt::white)
                                                           : readableOn(band, opt.palette.color(QPalette::Text));

    const QVariant icon = index.data(Qt::UserRole);
    if (icon.isValid() && !icon.toString().isEmpty()) {
        const QPixmap picture(icon.toString());
        if (!picture.isNull()) {
            // In a 30 pixel row the icon starts 7 pixels down and ends 21 pixels in, clear of the
            // text at 25.
            const QRect square(opt.rect.left() + 5, opt.rect.top() + (opt.rect.height() - 16) / 2, 16, 16);
            painter->drawPixmap(square, picture);
        }
    }

    QRect textRect = opt.rect;
    textRect.setLeft(opt.rect.left() + 25);
    painter->setFont(opt.font);
    painter->setPen(text);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, opt.text);

    painter->restore();
}

QSize IconItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(30);
    return size;
}
