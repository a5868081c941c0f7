#include "legacy/windows/controls/ModernComboBox.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QVBoxLayout>

void NeonItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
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
    QFont font(QStringLiteral("Segoe UI"), 10);
    font.setWeight(hovered ? QFont::Bold : QFont::Normal);
    painter->setFont(font);
    painter->drawText(option.rect.adjusted(12, 0, -25, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      index.data(Qt::DisplayRole).toString());
    painter->restore();
}

QSize NeonItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return {100, 38};
}

SmoothDropdown::SmoothDropdown(QWidget* parent)
    : QWidget(parent)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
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
    p.drawRoundedRect(rect().adjusted(5, 5, -5, -5), 8, 8);
}

ModernComboBox::ModernComboBox(int width, QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(width, 45);
    setCursor(Qt::PointingHandCursor);
    label = new QLabel(this);
    label->setGeometry(15, 12, width - 40, 20);
    label->setStyleSheet(QStringLiteral("color: white; font-family: 'Microsoft YaHei'; font-size: 11px;"
                                        " font-weight: bold; background: transparent;"));
    popup = new SmoothDropdown(nullptr);
    popup->hide();
    connect(popup->listWidget, &QListWidget::itemClicked, this, &ModernComboBox::onItemClicked);
}

ModernComboBox::~ModernComboBox()
{
    if (popupOpen)
        qApp->removeEventFilter(this);
    delete popup;
}

void ModernComboBox::onItemClicked(QListWidgetItem* item)
{
    label->setText(item->text());
    hidePopup();
}

void ModernComboBox::addItems(const QStringList& texts)
{
    popup->listWidget->addItems(texts);
    if (!texts.isEmpty() && popup->listWidget->count() > 0) {
        label->setText(texts.first());
        popup->listWidget->setCurrentRow(0);
    }
}

QString ModernComboBox::currentText() const
{
    return label ? label->text() : QString();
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
    label->clear();
    popup->listWidget->clear();
}

void ModernComboBox::setCurrentText(const QString& text)
{
    label->setText(text);
}

void ModernComboBox::showPopup()
{
    if (popupOpen)
        return;
    popupOpen = true;
    update();
    const QPoint at = mapToGlobal(QPoint(0, height() + 5));
    popup->setFixedWidth(width());
    popup->resize(width(), 1);
    popup->move(at);
    popup->show();
    const int target = std::min(popup->listWidget->count() * 38 + 20, 300);
    auto* animation = new QPropertyAnimation(popup, "geometry", popup);
    animation->setDuration(300);
    animation->setEasingCurve(QEasingCurve::OutBack);
    animation->setStartValue(QRect(at.x(), at.y(), width(), 1));
    animation->setEndValue(QRect(at.x(), at.y(), width(), target));
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    qApp->installEventFilter(this);
}

void ModernComboBox::hidePopup()
{
    if (!popupOpen)
        return;
    qApp->removeEventFilter(this);
    const QPoint at = mapToGlobal(QPoint(0, height() + 5));
    auto* animation = new QPropertyAnimation(popup, "geometry", popup);
    animation->setDuration(200);
    animation->setEasingCurve(QEasingCurve::InQuad);
    animation->setStartValue(popup->geometry());
    animation->setEndValue(QRect(at.x(), at.y(), width(), 1));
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
        const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        const bool inCombo = rect().contains(mapFromGlobal(global));
        const bool inPopup = popup->rect().contains(popup->mapFromGlobal(global));
        if (!inCombo && !inPopup)
            hidePopup();
    }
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
    if (popupOpen) {
        p.drawLine(w - 25, mid + 2, w - 20, mid - 3);
        p.drawLine(w - 20, mid - 3, w - 15, mid + 2);
    } else {
        p.drawLine(w - 25, mid - 2, w - 20, mid + 3);
        p.drawLine(w - 20, mid + 3, w - 15, mid - 2);
    }
}
