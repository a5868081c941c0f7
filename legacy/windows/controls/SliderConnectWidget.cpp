/*
 * Draws a two-state switch and turns clicks, drags and calls from code into one connected flag and
 * a knob offset. The flag changes first and is announced without waiting for the knob, which
 * catches up through an animation that feeds setSliderPosition. A change of offset must be
 * followed by updateKnobRect, because painting and hit tests read knobRect.
 */
#include "legacy/windows/controls/SliderConnectWidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>

SliderConnectWidget::SliderConnectWidget(QWidget* parent)
    : QWidget(parent)
{
    trackPixmap.load(QStringLiteral(":/images/home_icon/Rectangle.png"));
    offKnobPixmap.load(QStringLiteral(":/images/home_icon/EllipseLeft.png"));
    onKnobPixmap.load(QStringLiteral(":/images/home_icon/EllipseRight.png"));
    setFixedSize(60, 30);
    // The property name must match the Q_PROPERTY. The first argument is the target, not a parent,
    // so the destructor has to delete the animation.
    animation = new QPropertyAnimation(this, "sliderPosition");
    animation->setDuration(200);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    sliderPosition_ = 0;
    updateKnobRect();
}

SliderConnectWidget::~SliderConnectWidget()
{
    delete animation;
}

void SliderConnectWidget::updateKnobRect()
{
    knobRect = QRect(sliderPosition_, (height() - knobSize) / 2, knobSize, knobSize);
}

void SliderConnectWidget::setSliderPosition(int position)
{
    if (position == sliderPosition_)
        return;
    sliderPosition_ = position;
    updateKnobRect();
    update();
    emit sliderPositionChanged(position);
}

void SliderConnectWidget::animateTo(int position)
{
    // Stopping first lets a reversed move start from where the knob is now. KeepWhenStopped keeps
    // the object alive for the next move.
    animation->stop();
    animation->setStartValue(sliderPosition_);
    animation->setEndValue(position);
    animation->start(QAbstractAnimation::KeepWhenStopped);
}

void SliderConnectWidget::switchOn(bool animated)
{
    if (connected)
        return;
    connected = true;
    if (animated)
        animateTo(onPosition());
    else
        setSliderPosition(onPosition());
    emit connectionStateChanged(true);
}

void SliderConnectWidget::switchOff(bool animated)
{
    if (!connected)
        return;
    connected = false;
    if (animated)
        animateTo(0);
    else
        setSliderPosition(0);
    emit connectionStateChanged(false);
}

void SliderConnectWidget::mousePressEvent(QMouseEvent* event)
{
    if (knobRect.contains(event->position().toPoint()))
        dragging = true;
}

void SliderConnectWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging)
        return;
    // Centres the knob on the pointer: at width 60 and knob 30, x=25 gives 10, and x=50 gives 35,
    // cut to 30.
    const int x = std::max(0, std::min(onPosition(), int(event->position().x()) - knobSize / 2));
    if (x != sliderPosition_) {
        sliderPosition_ = x;
        updateKnobRect();
        update();
        emit sliderPositionChanged(x);
    }
    update();
}

void SliderConnectWidget::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (dragging) {
        dragging = false;
        // Past the midpoint counts as on: of a travel of 30, offset 16 is on and 15 is off.
        const bool on = sliderPosition_ > onPosition() / 2;
        // Dropped on the side it came from, the knob glides back and no state signal goes out.
        if (on == connected) {
            animateTo(connected ? onPosition() : 0);
            return;
        }
        connected = on;
        animateTo(connected ? onPosition() : 0);
        emit connectionStateChanged(connected);
        return;
    }
    if (!rect().contains(at) || knobRect.contains(at))
        return;
    const bool on = at.x() > width() / 2;
    if (on == connected)
        return;
    connected = on;
    animateTo(connected ? onPosition() : 0);
    emit connectionStateChanged(connected);
}

void SliderConnectWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!trackPixmap.isNull()) {
        p.drawPixmap(rect(), trackPixmap);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(60, 60, 60));
        p.drawRoundedRect(rect(), 10, 10);
    }
    // The knob's look follows connected, not its position, so a drag changes it on release and not
    // midway.
    const QPixmap& knob = connected ? onKnobPixmap : offKnobPixmap;
    if (!knob.isNull()) {
        p.drawPixmap(knobRect, knob);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(connected ? QColor(0, 255, 0) : QColor(255, 255, 255));
        p.drawEllipse(knobRect);
    }
}

void SliderConnectWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateKnobRect();
    // The end position depends on the width, so it is recomputed; no signal is sent for this move.
    sliderPosition_ = connected ? onPosition() : 0;
    updateKnobRect();
    update();
}
