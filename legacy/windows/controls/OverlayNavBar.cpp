/*
 * Builds a bar with a pill-shaped group of tabs on the left and a joint selector with two buttons
 * on the right. A click on a tab goes through the button group to onBtnClicked, which announces
 * the tab's id and then slides a highlight to that tab by animating selectorRect; setSelectorRect
 * repaints at each step. The joint panel works apart from the tabs: its buttons turn clicks into
 * the bar's own signals, and the number is read only at that moment.
 */
#include "legacy/windows/controls/OverlayNavBar.h"

#include <QButtonGroup>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

DarkNavGroup::DarkNavGroup(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(30);
    setFixedWidth(420);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A QButtonGroup is exclusive by default, so checking one tab unchecks the previous one. It
    // only manages the buttons; this widget owns them as their parent.
    buttonGroup = new QButtonGroup(this);
    // idClicked follows clicks, not setChecked(), so the preselected tab is not announced through
    // tabSelected.
    connect(buttonGroup, &QButtonGroup::idClicked, this, &DarkNavGroup::onBtnClicked);
}

void DarkNavGroup::addTab(const QString& text, int id, const QString& iconPath)
{
    auto* button = new QToolButton(this);
    button->setText(text);
    button->setIcon(QIcon(iconPath));
    button->setIconSize(QSize(18, 18));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The transparent background matters: the highlight is painted by the parent, beneath the
    // buttons, and an opaque button would cover it.
    button->setStyleSheet(QStringLiteral(
        "QToolButton { border: none; background: transparent; color: #b2bec3;"
        " font-family: 'Microsoft YaHei'; font-size: 15px; font-weight: 500; padding: 0 20px; }"
        "QToolButton:checked { color: #ffffff; font-weight: bold; }"
        "QToolButton:hover { color: #dfe6e9; }"));
    layout->addWidget(button);
    buttonGroup->addButton(button, id);
    // The tab with id 0 is the initial choice. A group without one starts with no tab checked and
    // no highlight.
    if (id == 0) {
        button->setChecked(true);
        // The layout places the button only once the event loop runs.
        QMetaObject::invokeMethod(this, [this, button] {
            setSelectorRect(button->geometry());
        }, Qt::QueuedConnection);
    }
}

void DarkNavGroup::onBtnClicked(int id)
{
    // Listeners run before the slide begins. Clicking the tab that is already checked announces it
    // again.
    emit tabSelected(id);
    QAbstractButton* button = buttonGroup->button(id);
    if (!button)
        return;
    // The animation finds its target by name, so the string has to match the Qt property's name
    // exactly.
    auto* animation = new QPropertyAnimation(this, "selectorRect");
    animation->setDuration(300);
    animation->setEasingCurve(QEasingCurve::OutBack);
    // Starts from the current rectangle, not from the old tab's place, so a click in the middle of
    // a slide continues from where the highlight is.
    animation->setStartValue(selectorRect_);
    animation->setEndValue(QRectF(button->geometry()));
    // A new animation is made for each click and deletes itself when it stops, so they do not pile
    // up under this widget.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void DarkNavGroup::setSelectorRect(QRectF r)
{
    selectorRect_ = r;
    update();
}

void DarkNavGroup::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const int r = height() / 2;
    p.setBrush(QColor(QStringLiteral("#2d3436")));
    p.drawRoundedRect(rect(), r, r);
    // An empty rectangle is not valid, so no highlight is drawn until the first tab position is
    // known.
    if (selectorRect_.isValid()) {
        p.setBrush(QColor(QStringLiteral("#0984e3")));
        // At the fixed height of 30 the pill's radius is 15 and the highlight's is 10.
        p.drawRoundedRect(selectorRect_, r - 5, r - 5);
    }
}

OverlayNavBar::OverlayNavBar(int jointCount, QWidget* parent)
    : QWidget(parent)
    , jointCount(jointCount)
{
    setFixedHeight(60);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(30, 10, 30, 0);
    layout->setSpacing(20);

    navGroup_ = new DarkNavGroup(this);
    // The ids are what tabSelected carries, so listeners depend on these numbers as well as on 0
    // being the initial tab.
    navGroup_->addTab(tr("关节详情"), 0, QStringLiteral(":/images/sub_icon/Detail.png"));
    navGroup_->addTab(tr("动作播放"), 1, QStringLiteral(":/images/sub_icon/Player.png"));
    navGroup_->addTab(tr("动作循环"), 2, QStringLiteral(":/images/sub_icon/While.png"));
    auto* shadow = new QGraphicsDropShadowEffect(navGroup_);
    shadow->setBlurRadius(15);
    shadow->setColor(QColor(0, 0, 0, 80));
    shadow->setOffset(0, 4);
    // The widget takes ownership of the effect, and an effect can serve only one widget at a time.
    navGroup_->setGraphicsEffect(shadow);
    layout->addWidget(navGroup_);
    // The stretch takes the spare width and pushes the joint panel to the right edge.
    layout->addStretch();

    auto* panel = new QWidget(this);
    panel->setFixedHeight(40);
    auto* panelLayout = new QHBoxLayout(panel);
    panelLayout->setContentsMargins(15, 0, 15, 0);
    panelLayout->setSpacing(10);
    panelLayout->setAlignment(Qt::AlignCenter);

    auto* label = new QLabel(tr("当前关节:"), panel);
    label->setStyleSheet(QStringLiteral("color: #b2bec3; font-weight: bold; font-size: 11px; border: none;"
                                        " background: transparent;"));
    jointSpinBox = new QSpinBox(panel);
    // Joints count from 1 here. If jointCount is below 1, QSpinBox keeps the minimum, leaving 1 as
    // the only choice.
    jointSpinBox->setRange(1, jointCount);
    jointSpinBox->setValue(1);
    jointSpinBox->setSuffix(tr(" #关节"));
    jointSpinBox->setFixedSize(90, 26);
    jointSpinBox->setStyleSheet(QStringLiteral(
        "QSpinBox { background: #1e272e; color: white; border: 1px solid #636e72; border-radius: 2px;"
        " padding-left: 10px; font-weight: bold; font-size: 11px; }"));
    switchButton = new QPushButton(tr("切换"), panel);
    switchButton->setFixedSize(80, 24);
    switchButton->setCursor(Qt::PointingHandCursor);
    switchButton->setStyleSheet(QStringLiteral(
        "QPushButton { background: #00b894; border-radius: 8px; border: none; padding: 0; }"
        "QPushButton:hover { background: #55efc4; }"
        "QPushButton:pressed { background: #00a884; }"));
    curveButton = new QPushButton(tr("曲线"), panel);
    curveButton->setFixedSize(80, 24);
    curveButton->setCursor(Qt::PointingHandCursor);
    curveButton->setStyleSheet(QStringLiteral(
        "QPushButton { background: #6c5ce7; border-radius: 8px; border: none; padding: 0; }"
        "QPushButton:hover { background: #a29bfe; }"
        "QPushButton:pressed { background: #5f27cd; }"));
    panelLayout->addWidget(label);
    panelLayout->addWidget(jointSpinBox);
    panelLayout->addWidget(switchButton);
    panelLayout->addWidget(curveButton);
    layout->addWidget(panel, 0, Qt::AlignVCenter);

    // Turning the spin box alone sends nothing. value() is the bare number without the suffix,
    // still counted from 1.
    connect(switchButton, &QPushButton::clicked, this, [this] { emit sendJointCutSignal(jointSpinBox->value()); });
    connect(curveButton, &QPushButton::clicked, this, &OverlayNavBar::sendRealPlotSignal);
}
