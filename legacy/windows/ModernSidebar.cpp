/*
 * Builds a scrolling column of dark cards, each pairing a slider with a number field for a
 * set-point from 0 to 4095. The slider holds the value that counts: a typed number is pushed into
 * it, and its change updates the field and sends the card's title and value out. Reported
 * positions travel the other way and end in a text label, so they start no send. Cards are found
 * by index through the title list and then the map, so the titles must be filled before the cards
 * are created.
 */
#include "legacy/windows/ModernSidebar.h"

#include "legacy/serial/window/EnterFilter.h"

#include <QEnterEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

ControlCard::ControlCard(const QString& title, const QString& valueText, int minimum, int maximum,
                         QWidget* parent)
    : QWidget(parent)
{
    // A default QColor is invalid, so the resting colour has to be in place before the first paint
    // or hover fade reads it.
    backgroundColor = normalColor;
    setFixedHeight(53);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(15);
    shadow->setColor(QColor(0, 0, 0, 80));
    shadow->setOffset(0, 4);
    setGraphicsEffect(shadow);
    setupUi(title, valueText, minimum, maximum);
}

void ControlCard::setupUi(const QString& title, const QString& valueText, int minimum, int maximum)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(7);

    titleLabel = new QLabel(title, this);
    titleLabel->setFixedWidth(60);
    // The sidebar's content widget sets a background colour without a selector, which reaches its
    // child widgets; "transparent" keeps that colour from covering the one the card paints.
    titleLabel->setStyleSheet(QStringLiteral(
        "background: transparent; color: #e0e0e0; font-weight: bold; font-size: 10px; border: none;"));

    slider = new QSlider(Qt::Horizontal, this);
    // Slider and field get the same limits, so neither clamps a number copied from the other.
    slider->setRange(minimum, maximum);
    slider->setStyleSheet(QStringLiteral(
        "QSlider::groove:horizontal { height: 4px; background: #404040; border-radius: 2px; }"
        "QSlider::handle:horizontal { background: #3498db; width: 16px; height: 16px; margin: -6px 0;"
        " border-radius: 8px; }"
        "QSlider::sub-page:horizontal { background: #3498db; border-radius: 2px; }"));

    spinBox = new QSpinBox(this);
    spinBox->setRange(minimum, maximum);
    spinBox->setButtonSymbols(QAbstractSpinBox::NoButtons);
    spinBox->setAlignment(Qt::AlignCenter);
    spinBox->setStyleSheet(QStringLiteral(
        "QSpinBox { background: rgba(0, 0, 0, 0.2); color: white; border: 1px solid transparent;"
        " border-radius: 2px; padding: 2px; width: 27px; }"
        "QSpinBox:focus { border: 1px solid #3498db; background: #2d2d30; }"));

    valueLabel = new QLabel(valueText, this);
    valueLabel->setFixedWidth(30);
    valueLabel->setStyleSheet(QStringLiteral(
        "background: transparent; color: #888888; font-size: 11px; border: none; width: 27px;"));

    layout->addWidget(titleLabel, 0);
    layout->addWidget(slider, 1);
    layout->addWidget(spinBox, 0);
    layout->addWidget(valueLabel, 0);

    auto* filter = new EnterFilter(this);
    spinBox->installEventFilter(filter);
    // With tracking off, a drag changes the value only on release, so one drag sends one set-point
    // rather than a stream. A setValue call from code still acts at once.
    slider->setTracking(false);

    // Enter emits nothing itself but goes through the slider. With the slider at 0, typing 2000
    // moves it and sends 2000 once; pressing Enter again sends nothing, because the value has not
    // changed.
    connect(filter, &EnterFilter::EnterPressedSignal, this, [this] { slider->setValue(spinBox->value()); });
    connect(slider, &QSlider::valueChanged, this, [this](int v) {
        spinBox->setValue(v);
        emit sendValueSignal(titleLabel->text(), v);
    });
}

void ControlCard::setBackgroundColor(const QColor& color)
{
    backgroundColor = color;
    update();
}

void ControlCard::animateTo(const QColor& target)
{
    // The property name must match the Q_PROPERTY, whose setter repaints on each step. Starting
    // from the current colour lets a pointer that leaves mid-fade turn back without a jump.
    auto* animation = new QPropertyAnimation(this, "backgroundColor", this);
    animation->setDuration(150);
    animation->setStartValue(backgroundColor);
    animation->setEndValue(target);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void ControlCard::enterEvent(QEnterEvent* event)
{
    animateTo(hoverColor);
    QWidget::enterEvent(event);
}

void ControlCard::leaveEvent(QEvent* event)
{
    animateTo(normalColor);
    QWidget::leaveEvent(event);
}

void ControlCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(backgroundColor);
    painter.setPen(Qt::NoPen);
    // The inset of 2 pixels a side makes a 53-pixel card paint a body 49 pixels high.
    painter.drawRoundedRect(rect().adjusted(2, 2, -2, -2), 8, 8, Qt::AbsoluteSize);
}

ModernSidebar::ModernSidebar(int count, QWidget* parent)
    : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    scrollArea = new QScrollArea(this);
    scrollArea->setWidgetResizable(true);
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setStyleSheet(QStringLiteral(
        "QScrollArea { background: transparent; }"
        "QScrollBar:vertical { width: 8px; background: #1e1e1e; margin: 0px; }"
        "QScrollBar::handle:vertical { background: #424242; border-radius: 4px; min-height: 20px; }"
        "QScrollBar::handle:vertical:hover { background: #686868; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }"));

    contentWidget = new QWidget;
    contentWidget->setStyleSheet(QStringLiteral("background-color: #1e1e1e;"));
    contentLayout = new QVBoxLayout(contentWidget);
    contentLayout->setSpacing(15);
    contentLayout->setContentsMargins(10, 10, 10, 10);
    // This stretch stays the last item and takes up the spare height, keeping the cards at the
    // top.
    contentLayout->addStretch();

    // The scroll area takes ownership of the parentless content widget, whose layout must already
    // be set by now.
    scrollArea->setWidget(contentWidget);
    outer->addWidget(scrollArea);

    cardTitles = {tr("1#拇指自旋"), tr("2#拇指侧摆"), tr("3#拇指弯曲"), tr("4#食指侧摆"),
                  tr("5#食指弯曲"), tr("6#中指弯曲"), tr("7#无名指侧摆"), tr("8#无名指弯曲"),
                  tr("9#小指侧摆"), tr("10#小指弯曲"), tr("预留"), tr("预留")};
    createCards(count);
}

void ModernSidebar::createCards(int count)
{
    // A card needs a title; there are as many cards as titles at most.
    count = std::min(count, int(cardTitles.size()));
    for (int i = 0; i < count; ++i) {
        auto* card = new ControlCard(cardTitles.at(i), QStringLiteral("4095"), 0, 4095, contentWidget);
        // Inserting at count - 1 lands just before the stretch: the first card goes to 0, the
        // second to 1.
        contentLayout->insertWidget(contentLayout->count() - 1, card);
        cards.insert(cardTitles.at(i), card);
    }
}

ControlCard* ModernSidebar::card(int i) const
{
    if (i < 0 || i >= cardTitles.size())
        return nullptr;
    // A title without a card also gives null: with ten cards, index 10 has a title but no map
    // entry.
    return cards.value(cardTitles.at(i), nullptr);
}

void ModernSidebar::setSliderValues(std::vector<uint16_t> values)
{
    for (size_t i = 0; i < values.size(); ++i) {
        // Each slider that really changes also emits its card's signal, as if the user had moved
        // it. Numbers above the range are clamped, so 5000 becomes 4095.
        if (ControlCard* c = card(int(i)))
            c->slider->setValue(values[i]);
    }
}

void ModernSidebar::setActualValues(std::vector<uint16_t> values)
{
    for (size_t i = 0; i < values.size(); ++i) {
        // Only the label is written, so a report neither moves the set-point nor gets clamped to
        // the slider's range.
        if (ControlCard* c = card(int(i)))
            c->valueLabel->setText(QString::number(values[i]));
    }
}
