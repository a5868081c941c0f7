/*
 * Paints a checkable button entirely by itself, from values that its setters store. A setter only
 * records its value and asks for a repaint; the enter and leave events do the same with the hover
 * flag. paintEvent then asks state() once which set of brush, colours and icon applies and draws
 * background, text, icon, accent line and triangle in that order, so later parts lie over earlier
 * ones. Clicking and checking stay with QPushButton, whose own look is never drawn.
 */
#include "legacy/windows/controls/NavButton.h"

#include <QPainter>
#include <QPainterPath>

NavButton::NavButton(QWidget* parent)
    : QPushButton(parent)
{
    setCheckable(true);
    // A placeholder label, shown until the caller sets its own text.
    setText(QStringLiteral("导航按钮"));
}

void NavButton::setPaddingLeft(int value)
{
    // An unchanged value returns early and costs no repaint; the other setters for numbers, flags,
    // enums, sizes and colours follow the same pattern.
    if (paddingLeft_ == value)
        return;
    paddingLeft_ = value;
    update();
}

void NavButton::setPaddingRight(int value)
{
    if (paddingRight_ == value)
        return;
    paddingRight_ = value;
    update();
}

void NavButton::setPaddingTop(int value)
{
    if (paddingTop_ == value)
        return;
    paddingTop_ = value;
    update();
}

void NavButton::setPaddingBottom(int value)
{
    if (paddingBottom_ == value)
        return;
    paddingBottom_ = value;
    update();
}

void NavButton::setTextAlign(TextAlign value)
{
    if (textAlign_ == value)
        return;
    textAlign_ = value;
    update();
}

void NavButton::setShowTriangle(bool value)
{
    if (showTriangle_ == value)
        return;
    showTriangle_ = value;
    update();
}

void NavButton::setTriangleLen(int value)
{
    if (triangleLen_ == value)
        return;
    triangleLen_ = value;
    update();
}

void NavButton::setTrianglePosition(TrianglePosition value)
{
    if (trianglePosition_ == value)
        return;
    trianglePosition_ = value;
    update();
}

void NavButton::setTriangleColor(const QColor& value)
{
    if (triangleColor_ == value)
        return;
    triangleColor_ = value;
    update();
}

void NavButton::setShowIcon(bool value)
{
    if (showIcon_ == value)
        return;
    showIcon_ = value;
    update();
}

void NavButton::setIconSpace(int value)
{
    if (iconSpace_ == value)
        return;
    iconSpace_ = value;
    update();
}

void NavButton::setIconSize(const QSize& value)
{
    if (iconSize_ == value)
        return;
    iconSize_ = value;
    update();
}

void NavButton::setIconNormal(const QPixmap& value)
{
    // Pixmaps are stored without a comparison, since QPixmap has no equality operator; each call
    // therefore schedules a repaint.
    iconNormal_ = value;
    update();
}

void NavButton::setIconHover(const QPixmap& value)
{
    iconHover_ = value;
    update();
}

void NavButton::setIconCheck(const QPixmap& value)
{
    iconCheck_ = value;
    update();
}

void NavButton::setShowLine(bool value)
{
    if (showLine_ == value)
        return;
    showLine_ = value;
    update();
}

void NavButton::setLineSpace(int value)
{
    if (lineSpace_ == value)
        return;
    lineSpace_ = value;
    update();
}

void NavButton::setLineWidth(int value)
{
    if (lineWidth_ == value)
        return;
    lineWidth_ = value;
    update();
}

void NavButton::setLinePosition(LinePosition value)
{
    if (linePosition_ == value)
        return;
    linePosition_ = value;
    update();
}

void NavButton::setLineColor(const QColor& value)
{
    if (lineColor_ == value)
        return;
    lineColor_ = value;
    update();
}

void NavButton::setNormalBgColor(const QColor& value)
{
    if (normalBgColor_ == value)
        return;
    normalBgColor_ = value;
    update();
}

void NavButton::setHoverBgColor(const QColor& value)
{
    if (hoverBgColor_ == value)
        return;
    hoverBgColor_ = value;
    update();
}

void NavButton::setCheckBgColor(const QColor& value)
{
    if (checkBgColor_ == value)
        return;
    checkBgColor_ = value;
    update();
}

void NavButton::setNormalTextColor(const QColor& value)
{
    if (normalTextColor_ == value)
        return;
    normalTextColor_ = value;
    update();
}

void NavButton::setHoverTextColor(const QColor& value)
{
    if (hoverTextColor_ == value)
        return;
    hoverTextColor_ = value;
    update();
}

void NavButton::setCheckTextColor(const QColor& value)
{
    if (checkTextColor_ == value)
        return;
    checkTextColor_ = value;
    update();
}

void NavButton::setNormalBgBrush(const QBrush& brush)
{
    // A brush with a style takes precedence over the state's colour in paintEvent. Passing a
    // default QBrush() brings the colour back.
    normalBgBrush_ = brush;
    update();
}

void NavButton::setHoverBgBrush(const QBrush& brush)
{
    hoverBgBrush_ = brush;
    update();
}

void NavButton::setCheckBgBrush(const QBrush& brush)
{
    checkBgBrush_ = brush;
    update();
}

QSize NavButton::sizeHint() const
{
    // A fixed size that takes no account of text, padding or icon. An entry with a long label
    // needs its width from the caller or the layout.
    return {100, 30};
}

QSize NavButton::minimumSizeHint() const
{
    return {20, 10};
}

void NavButton::enterEvent(QEnterEvent*)
{
    // The flag is needed because painting happens later, in paintEvent, which reads it through
    // state() and again for the triangle.
    hover_ = true;
    update();
}

void NavButton::leaveEvent(QEvent*)
{
    hover_ = false;
    update();
}

NavButton::State NavButton::state() const
{
    // Checked is tested first, so a checked button keeps its checked colours and icon while the
    // mouse is over it.
    if (isChecked())
        return State::Checked;
    return hover_ ? State::Hover : State::Normal;
}

void NavButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const State s = state();
    const int w = width();
    const int h = height();

    // Background, leaving lineSpace free on the accent line's side.
    const QBrush& brush = s == State::Checked ? checkBgBrush_ : s == State::Hover ? hoverBgBrush_ : normalBgBrush_;
    const QColor& bg = s == State::Checked ? checkBgColor_ : s == State::Hover ? hoverBgColor_ : normalBgColor_;
    QRect bgRect = rect();
    switch (linePosition_) {
    case LinePosition_Left:
        // The strip stays free in every state, even when no line is drawn, so the background does
        // not jump on checking. With a width of 100 and a lineSpace of 5, it covers x from 5 with
        // a width of 95.
        bgRect = QRect(lineSpace_, 0, w - lineSpace_, h);
        break;
    case LinePosition_Right:
        bgRect = QRect(0, 0, w - lineSpace_, h);
        break;
    case LinePosition_Top:
        bgRect = QRect(0, lineSpace_, w, h - lineSpace_);
        break;
    case LinePosition_Bottom:
        bgRect = QRect(0, 0, w, h - lineSpace_);
        break;
    }
    p.setPen(Qt::NoPen);
    // A default-constructed brush has the style NoBrush, which is how an unset brush is told from
    // a set one.
    p.setBrush(brush.style() == Qt::NoBrush ? QBrush(bg) : brush);
    p.drawRect(bgRect);

    // Text.
    p.setPen(s == State::Checked ? checkTextColor_ : s == State::Hover ? hoverTextColor_ : normalTextColor_);
    // The icon does not shift this rectangle, so paddingLeft has to make room for it: a 16 pixel
    // icon at iconSpace 10 ends at 26. At 100 by 30 the default paddings leave 75 by 20 pixels.
    const QRect textRect(paddingLeft_, paddingTop_, w - paddingLeft_ - paddingRight_, h - paddingTop_ - paddingBottom_);
    // The enum's values are Qt's alignment flags and can be combined directly: TextAlign_Left
    // gives 0x0001 | 0x0080 = 0x0081.
    p.drawText(textRect, int(textAlign_) | Qt::AlignVCenter, text());

    // Icon, always at the left.
    if (showIcon_) {
        const QPixmap& pix = s == State::Checked ? iconCheck_ : s == State::Hover ? iconHover_ : iconNormal_;
        // A state without a pixmap shows no icon; there is no fallback to the normal one.
        if (!pix.isNull()) {
            const QPixmap scaled = pix.scaled(iconSize_, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            // The height comes from iconSize, not from the scaled pixmap: 30 and 16 give y = 7.
            p.drawPixmap(iconSpace_, (h - iconSize_.height()) / 2, scaled);
        }
    }

    // Accent line while checked.
    if (showLine_ && isChecked()) {
        // The pen is centred on the widget's edge, so about half of lineWidth lies inside and
        // shows.
        p.setPen(QPen(lineColor_, lineWidth_));
        switch (linePosition_) {
        case LinePosition_Left:
            p.drawLine(0, 0, 0, h);
            break;
        case LinePosition_Right:
            p.drawLine(w, 0, w, h);
            break;
        case LinePosition_Top:
            p.drawLine(0, 0, w, 0);
            break;
        case LinePosition_Bottom:
            p.drawLine(0, h, w, h);
            break;
        }
    }

    // Triangle marker while hovered or checked.
    if (showTriangle_ && (hover_ || isChecked())) {
        const int L = triangleLen_;
        QPolygon tri;
        switch (trianglePosition_) {
        case TrianglePosition_Left:
            // The base lies on the chosen edge and the tip points inward by L. On the right edge
            // at 100 by 30 with L = 5, the tip is (95, 15) and the base runs from (100, 10) to
            // (100, 20).
            tri << QPoint(L, h / 2) << QPoint(0, h / 2 - L) << QPoint(0, h / 2 + L);
            break;
        case TrianglePosition_Right:
            tri << QPoint(w - L, h / 2) << QPoint(w, h / 2 - L) << QPoint(w, h / 2 + L);
            break;
        case TrianglePosition_Top:
            tri << QPoint(w / 2, L) << QPoint(w / 2 - L, 0) << QPoint(w / 2 + L, 0);
            break;
        case TrianglePosition_Bottom:
            tri << QPoint(w / 2, h - L) << QPoint(w / 2 - L, h) << QPoint(w / 2 + L, h);
            break;
        }
        p.setPen(Qt::NoPen);
        p.setBrush(triangleColor_);
        p.drawPolygon(tri);
    }
}
