/*
 * Implements a custom-painted drop-down: a fixed-size box showing the current text, and a separate
 * top-level popup whose list rows are drawn by a delegate. A left click on the box opens or closes
 * the popup; a click on a row stores its text, shows it in the box and closes the popup. While the
 * popup is open, an event filter on the application closes it on a press outside both. The
 * popupOpen flag links these paths and also selects how the box is painted; it is cleared only
 * when the closing animation has finished.
 */
#include "legacy/windows/controls/ModernComboBox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Rows are painted in these fonts whatever the list's own font is.
QFont rowFont(bool bold)
{
    QFont font(QStringLiteral("Segoe UI"), 10);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    return font;
}

QFont detailFont()
{
    return QFont(QStringLiteral("Segoe UI"), 9);
}

// rowWidth and paint share these distances, so a measured row matches the drawn one. kPopupMargin
// stands for the layout margin set in SmoothDropdown's constructor and must change with it.
constexpr int kTextLeft = 12;
constexpr int kTextRight = 25;
constexpr int kDetailGap = 10;
constexpr int kPopupMargin = 10;
constexpr int kWidestPopup = 560;

} // namespace

// Measured in bold because a hovered row is painted bold and would otherwise outgrow its measured
// width. A text 100 pixels wide with a detail of 50 gives 12 + 100 + 25 + 10 + 50 = 197.
int NeonItemDelegate::rowWidth(const QString& text, const QString& detail)
{
    int width = kTextLeft + QFontMetrics(rowFont(true)).horizontalAdvance(text) + kTextRight;
    if (!detail.isEmpty())
        width += kDetailGap + QFontMetrics(detailFont()).horizontalAdvance(detail);
    return width;
}

void NeonItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The painter is shared between rows, so the pen, brush and font set here are undone by the
    // restore at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool hovered = option.state & QStyle::State_MouseOver;
    const bool selected = option.state & QStyle::State_Selected;
    if (hovered || selected) {
        QLinearGradient gradient(option.rect.topLeft(), option.rect.bottomRight());
        gradient.setColorAt(0, QColor(85, 88, 218, 200));
        gradient.setColorAt(1, QColor(95, 209, 249, 200));
        painter->setPen(Qt::NoPen);
        painter->setBrush(gradient);
        painter->drawRoundedRect(option.rect.adjusted(4, 2, -4, -2), 6, 6);
        painter->setPen(Qt::white);
    } else {
        painter->setPen(QColor(200, 200, 200));
    }
    // Bold follows the mouse alone; a selected row that is not hovered keeps the normal weight.
    const QFont font = rowFont(hovered);
    painter->setFont(font);
    const QRect area = option.rect.adjusted(kTextLeft, 0, -kTextRight, 0);
    const QString text = index.data(Qt::DisplayRole).toString();
    painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter, text);
    const QString detail = index.data(kDetailRole).toString();
    if (!detail.isEmpty()) {
        QRect rest = area;
        // The detail starts where the text ends in the font just used, so it moves a little when
        // hovering turns the text bold. What does not fit in the remaining width is elided.
        rest.setLeft(area.left() + QFontMetrics(font).horizontalAdvance(text) + kDetailGap);
        painter->setFont(detailFont());
        painter->setPen(hovered || selected ? QColor(235, 240, 255) : QColor(150, 150, 160));
        painter->drawText(rest, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(detailFont()).elidedText(detail, Qt::ElideRight, rest.width()));
    }
    painter->restore();
}

QSize NeonItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // showPopup multiplies the row count by this same height of 38, so the two must change
    // together.
    return {100, 38};
}

SmoothDropdown::SmoothDropdown(QWidget* parent)
    : QWidget(parent)
{
    // A tool window, unlike a Qt popup window, does not close itself on a click elsewhere; the
    // combo's event filter does that.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // Opening the list leaves the keyboard focus in the window that holds the combo.
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    listWidget = new QListWidget(this);
    listWidget->setFrameShape(QFrame::NoFrame);
    listWidget->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listWidget->setStyleSheet(QStringLiteral("background: transparent; outline: none;"));
    listWidget->setAttribute(Qt::WA_MouseTracking);
    listWidget->setItemDelegate(new NeonItemDelegate(this));
    // The popup's height is set by its open and close animations alone; the
    // list must not hold it open at a scroll area's minimum height.
    listWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(20);
    shadow->setColor(QColor(0, 0, 0, 100));
    shadow->setOffset(0, 4);
    listWidget->setGraphicsEffect(shadow);
    layout->addWidget(listWidget);
}

void SmoothDropdown::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(30, 30, 35, 240));
    p.setPen(QPen(QColor(60, 60, 65), 1));
    // The panel is inset by 5 pixels and the list by 10, which leaves a transparent rim and then 5
    // pixels of panel around the rows.
    p.drawRoundedRect(rect().adjusted(5, 5, -5, -5), 8, 8);
}

ModernComboBox::ModernComboBox(int width, QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(width, 45);
    setCursor(Qt::PointingHandCursor);
    label = new QLabel(this);
    // The label ends at 15 + width - 40 = width - 25, exactly where paintEvent begins the arrow.
    label->setGeometry(15, 12, width - 40, 20);
    label->setStyleSheet(QStringLiteral("color: white; font-family: 'Microsoft YaHei'; font-size: 11px;"
                                        " font-weight: bold; background: transparent;"));
    // Without a parent the popup is a window of its own, not clipped by the combo's surroundings,
    // and the destructor has to delete it.
    popup = new SmoothDropdown(nullptr);
    popup->hide();
    connect(popup->listWidget, &QListWidget::itemClicked, this, &ModernComboBox::onItemClicked);
}

ModernComboBox::~ModernComboBox()
{
    if (popupOpen)
        qApp->removeEventFilter(this);
    // The animations are children of the popup and are deleted with it.
    delete popup;
}

void ModernComboBox::onItemClicked(QListWidgetItem* item)
{
    showText(item->text());
    hidePopup();
}

// Keeps the full text in current and puts only a shortened form on the label, so currentText()
// does not depend on the box's width. The tooltip carries the full text only when something was
// cut.
void ModernComboBox::showText(const QString& text)
{
    current = text;
    label->ensurePolished(); // its style sheet's font is the one shown
    const QString shown = label->fontMetrics().elidedText(text, Qt::ElideMiddle, label->width());
    label->setText(shown);
    label->setToolTip(shown == text ? QString() : text);
}

QString ModernComboBox::shownText() const
{
    return label->text();
}

void ModernComboBox::addItems(const QStringList& texts)
{
    addItems(texts, {});
}

void ModernComboBox::addItems(const QStringList& texts, const QStringList& details)
{
    for (int i = 0; i < texts.size(); ++i) {
        auto* item = new QListWidgetItem(texts.at(i), popup->listWidget);
        // value() gives an empty string past the end, so details may be shorter than texts; those
        // rows get no detail and no tooltip.
        const QString detail = details.value(i);
        if (!detail.isEmpty()) {
            item->setData(NeonItemDelegate::kDetailRole, detail);
            item->setToolTip(texts.at(i) + QLatin1Char('\n') + detail);
        }
    }
    if (!texts.isEmpty() && popup->listWidget->count() > 0) {
        showText(texts.first());
        popup->listWidget->setCurrentRow(0);
    }
}

QString ModernComboBox::currentText() const
{
    return current;
}

QStringList ModernComboBox::items() const
{
    QStringList out;
    for (int i = 0; i < popup->listWidget->count(); ++i)
        out << popup->listWidget->item(i)->text();
    return out;
}

void ModernComboBox::clear()
{
    current.clear();
    label->clear();
    label->setToolTip(QString());
    popup->listWidget->clear();
}

void ModernComboBox::setCurrentText(const QString& text)
{
    // The text is not looked up among the items, so one that is not in the list is shown as given.
    showText(text);
}

// At least the combo's width; wider (up to a limit) when a row's text and
// detail need it, so rows that begin alike are read whole.
int ModernComboBox::popupWidth() const
{
    int needed = 0;
    for (int i = 0; i < popup->listWidget->count(); ++i) {
        const QListWidgetItem* item = popup->listWidget->item(i);
        needed = std::max(needed, NeonItemDelegate::rowWidth(item->text(),
                                                             item->data(NeonItemDelegate::kDetailRole).toString()));
    }
    // For a box 200 wide, a widest row of 300 gives 320, and one of 700 stops at 560. A box wider
    // than 560 raises the limit to its own width, which keeps the upper bound from falling below
    // the lower one, as std::clamp requires.
    return std::clamp(needed + 2 * kPopupMargin, width(), std::max(width(), kWidestPopup));
}

void ModernComboBox::showPopup()
{
    if (popupOpen)
        return;
    popupOpen = true;
    update();
    // The popup is a top-level window, so its place is given in screen coordinates, 5 pixels below
    // the box.
    const QPoint at = mapToGlobal(QPoint(0, height() + 5));
    const int w = popupWidth();
    popup->setFixedWidth(w);
    popup->resize(w, 1);
    popup->move(at);
    popup->show();
    // Rows of 38 plus the top and bottom margins: 3 items give 134. From 8 items on (324) the cap
    // of 300 applies and the list has to be scrolled.
    const int target = std::min(popup->listWidget->count() * 38 + 20, 300);
    auto* animation = new QPropertyAnimation(popup, "geometry", popup);
    animation->setDuration(300);
    // This curve runs past the end value before settling, so the popup is briefly taller than
    // target.
    animation->setEasingCurve(QEasingCurve::OutBack);
    animation->setStartValue(QRect(at.x(), at.y(), w, 1));
    animation->setEndValue(QRect(at.x(), at.y(), w, target));
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    // Installed on the application, the filter also sees presses in its other windows, not just in
    // this widget.
    qApp->installEventFilter(this);
}

void ModernComboBox::hidePopup()
{
    if (!popupOpen)
        return;
    // Removed before the animation starts, so presses during the closing no longer pass through
    // the filter.
    qApp->removeEventFilter(this);
    const QPoint at = mapToGlobal(QPoint(0, height() + 5));
    auto* animation = new QPropertyAnimation(popup, "geometry", popup);
    animation->setDuration(200);
    animation->setEasingCurve(QEasingCurve::InQuad);
    animation->setStartValue(popup->geometry());
    animation->setEndValue(QRect(at.x(), at.y(), popup->width(), 1));
    // Until this runs the box keeps its open look and showPopup returns at once. With this as
    // context, the handler is dropped if the combo is destroyed first.
    connect(animation, &QPropertyAnimation::finished, this, [this] {
        popup->hide();
        popupOpen = false;
        update();
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

bool ModernComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (popupOpen && event->type() == QEvent::MouseButtonPress) {
        // The watched object can be any in the application, so the press is compared in screen
        // coordinates and mapped into each widget.
        const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        const bool inCombo = rect().contains(mapFromGlobal(global));
        const bool inPopup = popup->rect().contains(popup->mapFromGlobal(global));
        // A press on the box is left to mousePressEvent, which closes the popup itself; handling
        // it here too would start the closing twice.
        if (!inCombo && !inPopup)
            hidePopup();
    }
    // The base class returns false, so the press still reaches the widget it was meant for.
    return QWidget::eventFilter(watched, event);
}

void ModernComboBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        if (popupOpen)
            hidePopup();
        else
            showPopup();
    }
    QWidget::mousePressEvent(event);
}

void ModernComboBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient colours only the border; the fill stays the same whether open or closed.
    QLinearGradient gradient(0, 0, width(), height());
    if (popupOpen) {
        gradient.setColorAt(0, QColor(85, 88, 218));
        gradient.setColorAt(1, QColor(95, 209, 249));
    } else {
        gradient.setColorAt(0, QColor(50, 50, 55));
        gradient.setColorAt(1, QColor(40, 40, 45));
    }
    QPainterPath path;
    path.addRoundedRect(rect(), 8, 8);
    p.fillPath(path, QColor(30, 30, 35));
    p.setPen(QPen(QBrush(gradient), 2));
    p.drawPath(path);
    p.setPen(QPen(Qt::white, 2));
    const int mid = height() / 2;
    const int w = width();
    // The arrow points up while open and down while closed: at height 45, mid is 22 and the tip
    // lies at y 19 or 25.
    if (popupOpen) {
        p.drawLine(w - 25, mid + 2, w - 20, mid - 3);
        p.drawLine(w - 20, mid - 3, w - 15, mid + 2);
    } else {
        p.drawLine(w - 25, mid - 2, w - 20, mid + 3);
        p.drawLine(w - 20, mid + 3, w - 15, mid - 2);
    }
}
