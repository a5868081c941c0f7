/*
 * Builds the controls for one joint and turns what the operator does with them into position
 * requests. The slider is the centre: its valueChanged updates the spin box and emits
 * SetPositionSignal, while a typed value reaches the slider only when EnterFilter reports Enter.
 * Positions set from outside go through setPosition(), which emits nothing, and measured values go
 * through updateState(), which changes only the labels.
 */
#include "Axis.h"

#include "EnterFilter.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The label is returned without a parent; it gets one, and with it an owner, when its layout is
// installed on a widget.
QLabel* smallLabel(const QString& text, const char* name, bool fixedWidth)
{
    auto* label = new QLabel(text);
    label->setObjectName(QLatin1String(name));
    QFont f = label->font();
    f.setPointSize(10);
    label->setFont(f);
    if (fixedWidth) {
        label->setMinimumWidth(35);
        label->setMaximumWidth(40);
    }
    return label;
}

QPushButton* button(const QString& text, const char* name)
{
    auto* b = new QPushButton(text);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

Axis::Axis(int index, QWidget* parent)
    : QWidget(parent)
    , index(index)
{
    setObjectName(QStringLiteral("Axis"));
    resize(418, 101);
    setWindowTitle(tr("Form"));

    auto* horizontalLayout = new QHBoxLayout(this);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setContentsMargins(4, 4, 4, 4);
    group_axis = new QGroupBox(tr("#1"));
    group_axis->setObjectName(QStringLiteral("group_axis"));
    horizontalLayout->addWidget(group_axis);
    auto* verticalLayout = new QVBoxLayout(group_axis);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(4, 4, 4, 4);

    auto* horizontalLayout_2 = new QHBoxLayout;
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->addWidget(smallLabel(tr("位置"), "label", false));
    slider_pos = new QSlider(Qt::Horizontal);
    slider_pos->setObjectName(QStringLiteral("slider_pos"));
    slider_pos->setRange(0, 4096);
    slider_pos->setSingleStep(10);
    slider_pos->setPageStep(100);
    horizontalLayout_2->addWidget(slider_pos);
    spin_pos = new QSpinBox;
    spin_pos->setObjectName(QStringLiteral("spin_pos"));
    spin_pos->setRange(0, 4096);
    horizontalLayout_2->addWidget(spin_pos);
    verticalLayout->addLayout(horizontalLayout_2);

    auto* horizontalLayout_3 = new QHBoxLayout;
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    horizontalLayout_3->addWidget(smallLabel(tr("当前："), "label_2", true));
    label_pos_state = smallLabel(QStringLiteral("0"), "label_pos_state", true);
    le_tem = smallLabel(QStringLiteral("0"), "le_tem", true);
    horizontalLayout_3->addWidget(label_pos_state);
    horizontalLayout_3->addWidget(le_tem);
    horizontalLayout_3->addWidget(button(QStringLiteral("4096"), "btn_homing"));
    horizontalLayout_3->addWidget(button(QStringLiteral("0"), "btn_zero"));
    horizontalLayout_3->addWidget(button(tr("详情"), "btn_show"));
    verticalLayout->addLayout(horizontalLayout_3);

    // Connects on_btn_homing_clicked() and its siblings to the buttons by object name. It searches
    // the children of this widget, so it has to come after the button row has joined the group
    // box's layout, which gives the buttons their parent.
    QMetaObject::connectSlotsByName(this);

    group_axis->setTitle(QStringLiteral("#%1").arg(index));
    filter = new EnterFilter(this);
    spin_pos->installEventFilter(filter);
    // A slider that already stands at the typed value does not emit valueChanged, so Enter on an
    // unchanged number sends nothing.
    connect(filter, &EnterFilter::EnterPressedSignal, this, [this] { slider_pos->setValue(spin_pos->value()); });
    // Writing the spin box here cannot loop back, since nothing in this class listens to its
    // valueChanged. The signal names this->index because plain index would mean the constructor's
    // parameter, which the lambda does not capture.
    connect(slider_pos, &QSlider::valueChanged, this, [this](int value) {
        spin_pos->setValue(value);
        emit SetPositionSignal(this->index, uint16_t(value));
    });
}

void Axis::updateState(uint16_t position, uint16_t temperature)
{
    label_pos_state->setText(QString::number(position));
    le_tem->setText(QString::number(temperature) + QStringLiteral("°"));
}

void Axis::setPosition(uint16_t position)
{
    // Without the block the slider's valueChanged would send the position just received out again
    // as a request. The spin box is therefore set by hand, and a position above 4096 is shown as
    // 4096 by both.
    slider_pos->blockSignals(true);
    spin_pos->setValue(position);
    slider_pos->setValue(position);
    slider_pos->blockSignals(false);
}

void Axis::moveTo(int value)
{
    slider_pos->setValue(value);
    spin_pos->setValue(value);
    // Emitted here as well because the slider stays silent when it already stands at value, and a
    // button press must still send the request.
    emit SetPositionSignal(index, uint16_t(value));
}

void Axis::on_btn_homing_clicked()
{
    moveTo(4095);
}

void Axis::on_btn_zero_clicked()
{
    moveTo(0);
}

void Axis::on_btn_show_clicked()
{
    emit ShowSignal(index);
}
