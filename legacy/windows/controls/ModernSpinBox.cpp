/*
 * Steps a number with a minus and a plus button that repeat while held, or takes it typed into a
 * field between them. A button emits clicked at the press and again from its timer; the spin box
 * turns those clicks, and a finished edit of the field, into calls to setValue. That function
 * alone changes the value: it clamps, updates the field, flashes it and emits valueChanged, which
 * keeps number, text and listeners in step.
 */
#include "legacy/windows/controls/ModernSpinBox.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

NeonButton::NeonButton(int type, QWidget* parent)
    : QPushButton(parent)
    , type(type)
{
    setCursor(Qt::PointingHandCursor);
    setAutoRepeat(false);
    setFixedSize(size, size);
    repeatTimer = new QTimer(this);
    repeatTimer->setInterval(500);
    connect(repeatTimer, &QTimer::timeout, this, &NeonButton::handleRepeat);
}

void NeonButton::setButtonSize(int side)
{
    size = side;
    setFixedSize(size, size);
    update();
}

int NeonButton::repeatInterval() const
{
    return repeatTimer->interval();
}

// The first timeout, 500 ms after the press, shortens the interval to 100 ms; later ones find it
// at 100 and leave it. A hold of 750 ms thus clicks at about 0, 500, 600 and 700 ms.
void NeonButton::handleRepeat()
{
    if (pressed)
        emit clicked(false);
    if (repeatTimer->interval() > 100)
        repeatTimer->setInterval(100);
}

void NeonButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        // Only the other buttons reach QPushButton. Passing the left one on as well would add the
        // base class's own click at release.
        QPushButton::mousePressEvent(event);
        return;
    }
    pressed = true;
    emit clicked(false);
    repeatTimer->start(500);
    update();
    event->accept();
}

void NeonButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QPushButton::mouseReleaseEvent(event);
        return;
    }
    pressed = false;
    repeatTimer->stop();
    // Restores the long first delay, so repeatInterval() reads 500 again once the hold ends.
    repeatTimer->setInterval(500);
    update();
    event->accept();
}

void NeonButton::enterEvent(QEnterEvent* event)
{
    hovered = true;
    update();
    QPushButton::enterEvent(event);
}

void NeonButton::leaveEvent(QEvent* event)
{
    hovered = false;
    update();
    QPushButton::leaveEvent(event);
}

void NeonButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor base = type == 0 ? QColor(255, 0, 127) : QColor(0, 255, 255);
    QColor halo = base;
    halo.setAlpha(pressed ? 200 : 100);
    const QColor disc = pressed ? base : hovered ? base.lighter(150) : QColor(60, 60, 65);
    // A ninth of the side, with 4 as the floor: 36 gives 4 and 54 gives 6. The margin leaves room
    // for the halo, which reaches 2 pixels beyond the disc.
    int inset = size / 9;
    if (inset < 5)
        inset = 4;
    const QRect discRect = rect().adjusted(inset, inset, -inset, -inset);
    p.setPen(Qt::NoPen);
    if (hovered || pressed) {
        p.setBrush(halo);
        p.drawEllipse(discRect.adjusted(-2, -2, 2, 2));
    }
    p.setBrush(pressed ? disc.darker(120) : disc);
    p.drawEllipse(discRect);
    int penWidth = size / 18;
    if (penWidth < 3)
        penWidth = 2;
    p.setPen(QPen(Qt::white, penWidth));
    // glyphSize is half a stroke's length at a side of 36 and scales with the button: 6 stays 6 at
    // 36 and becomes 9 at 54.
    const int c = glyphSize * size / 36;
    const int cx = width() / 2;
    const int cy = height() / 2;
    p.drawLine(cx - c, cy, cx + c, cy);
    if (type == 1)
        p.drawLine(cx, cy - c, cx, cy + c);
}

ModernSpinBox::ModernSpinBox(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(boxWidth, boxHeight);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(10);
    minusButton = new NeonButton(0, this);
    plusButton = new NeonButton(1, this);
    for (NeonButton* b : {minusButton, plusButton}) {
        b->setButtonSize(buttonSize);
        b->setGlyphSize(glyphSize);
    }
    edit = new QLineEdit(QStringLiteral("0"), this);
    edit->setAlignment(Qt::AlignCenter);
    QFont font = edit->font();
    font.setPixelSize(fontPixelSize);
    edit->setFont(font);
    edit->setStyleSheet(QStringLiteral("background: transparent; border: none; color: white;"
                                       " font-family: 'Segoe UI'; font-weight: bold;"));
    edit->setValidator(new QIntValidator(minimum, maximum, edit));
    layout->addWidget(minusButton);
    layout->addWidget(edit);
    layout->addWidget(plusButton);
    connect(minusButton, &NeonButton::clicked, this, [this] { setValue(value - step); });
    connect(plusButton, &NeonButton::clicked, this, [this] { setValue(value + step); });
    connect(edit, &QLineEdit::editingFinished, this, [this] { setValue(edit->text().toInt()); });
}

QString ModernSpinBox::fieldStyle(const QString& colour, int pixelSize) const
{
    return QStringLiteral("QLineEdit { background: transparent; border: none; color: %1;"
                          " font-family: 'Microsoft YaHei'; font-size: %2px; font-weight: bold; }")
        .arg(colour)
        .arg(pixelSize);
}

void ModernSpinBox::setValue(int v)
{
    // At the maximum of 100 a plus click asks for 101, which clamps back to 100 and returns below
    // without flash or signal.
    v = std::clamp(v, minimum, maximum);
    if (v == value)
        return;
    value = v;
    edit->setText(QString::number(v));
    edit->setStyleSheet(fieldStyle(QStringLiteral("#00ffff"), fontPixelSize + 1));
    // With this as context the callback is dropped if the spin box is destroyed within the 100 ms.
    QTimer::singleShot(100, this, [this] { edit->setStyleSheet(fieldStyle(QStringLiteral("white"), fontPixelSize)); });
    emit valueChanged(value);
}

void ModernSpinBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, width(), 0);
    gradient.setColorAt(0, QColor(30, 30, 35));
    gradient.setColorAt(0.5, QColor(40, 40, 45));
    gradient.setColorAt(1, QColor(30, 30, 35));
    p.setBrush(gradient);
    p.setPen(QPen(QColor(80, 80, 90), 1));
    const int r = height() / 2;
    p.drawRoundedRect(rect().adjusted(1, 1, -1, -1), r, r);
}
