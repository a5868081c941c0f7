/*
 * Builds the action-configuration window on SerialHandWindow and carries data between the hand
 * controller, four stacked pages and a hidden dock of joint sliders. The overrides bring link
 * state, positions, error code and the selected joint's readings to the tester page and the
 * sliders. In the other direction, slider moves, the initial-position button and the tester's
 * signal become position commands, and a joint switch on the parameter page reads that joint's
 * registers into its table. Pages and dock are created before the session starts, since the
 * overrides use them unconditionally; the destructor ends the link before it deletes the tester
 * page.
 */
#include "legacy/windows/InterfanceWidget.h"

#include "legacy/common/LegacyDialogs.h"
#include "legacy/pressure/ParameterList.h"
#include "legacy/pressure/PressureVessel.h"
#include "legacy/serial/ota/UsbOtaUpdate.h"
#include "legacy/serial/protocol/VarkoHandController.h"
#include "legacy/windows/ModernSidebar.h"
#include "legacy/windows/SplitterWindow.h"
#include "legacy/windows/TesterAction.h"

#include <QButtonGroup>
#include <QColor>
#include <QDebug>
#include <QDockWidget>
#include <QEasingCurve>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A scroll area's child is its viewport and the viewport's child is the scrolled widget, so the
// two-level selector is what darkens the sidebar itself.
const char* const kDockStyle =
    "QDockWidget { background-color: #1f1f1f; color: white; }"
    "QDockWidget::title { background-color: #2a2a2a; color: white; padding: 6px; }"
    "QScrollArea, QScrollArea > QWidget > QWidget { background-color: #1f1f1f; }"
    "QLabel { color: #e0e0e0; background-color: transparent; }";

// Register positions of the ten parameter rows in a joint's register copy:
// the side-swing joints (4, 7 and 9) have a register map of their own.
constexpr int kSwingRegisterPicks[10] = {0, 4, 5, 9, 15, 16, 17, 18, 19, 20};
// Runs parallel to kSwingRegisterPicks: entry k of both fills table row k, and the two part from
// the fifth entry on. Both need exactly ten entries, as recvSwitchClicked loops over ten. Filling
// every row takes at least 35 registers here and 21 for a swing joint.
constexpr int kRegisterPicks[10] = {0, 4, 5, 9, 16, 20, 23, 27, 29, 34};

} // namespace

InterfanceWidget::InterfanceWidget(QWidget* parent)
    : SerialHandWindow(parent)
{
    resize(1200, 800);

    setupLayout();
    setStyleSheet(legacyframe::windowStyleSheet());
    createControlDock();
    startSession();

    connect(splitterWindow, &SplitterWindow::sendAllPosSignal, this, &InterfanceWidget::recvAllPosClicked);
    connect(parameterList, &ParameterList::sendSwitchSignal, this, &InterfanceWidget::recvSwitchClicked);
    connect(navBar.group, &QButtonGroup::buttonClicked, this, &InterfanceWidget::onNavButtonClicked);
    // Buttons 0 to 3 act through this slot; the last two are left to operationButtons.group.
    for (int i = 0; i < 4; ++i)
        connect(operationButtons.buttons.at(i), &QPushButton::clicked, this,
                &InterfanceWidget::onIndependentButtonClicked);
    // Button 0 has two connections, which run in the order they were made: the slot above flashes
    // it, then this one shows or hides the dock.
    connect(operationButtons.buttons.at(0), &QPushButton::clicked, this, &InterfanceWidget::toggleSidebar);
}

InterfanceWidget::~InterfanceWidget()
{
    // The update transfer stops first (with the link), then the tester's
    // thread, before the pages go with the window's children.
    releaseLink();
    // Deleting a child widget also takes it out of its parent, so the page stack does not delete
    // it a second time.
    delete splitterWindow;
    splitterWindow = nullptr;
}

// Holds ten values, built on the first call and shared afterwards. The 2048 entries are at indices
// 3, 6 and 8, which are joints 4, 7 and 9, the same ones recvSwitchClicked treats as swing joints.
const std::vector<uint16_t>& InterfanceWidget::initialPosition()
{
    // The side swings of the index, ring and little fingers sit in the middle.
    static const std::vector<uint16_t> pose = {4000, 4000, 4000, 2048, 4000, 4000, 2048, 4000, 2048, 4000};
    return pose;
}

void InterfanceWidget::setupLayout()
{
    legacyframe::NavigationGeometry geometry;
    geometry.barWidth = 60;
    geometry.buttonWidth = 52;
    geometry.buttonHeight = 62;
    geometry.gapAboveButtons = 30;
    geometry.fallbackMark = QStringLiteral("🔧");
    const legacyframe::WindowSkeleton frame =
        createFrame({tr("主界面"), tr("关节参数"), tr("压力矩阵"), tr("固件升级")}, geometry);
    QVBoxLayout* leftLayout = frame.sideLayout;
    leftLayout->addWidget(connection.box);
    leftLayout->addWidget(createOperationButtons(leftPanel));
    leftLayout->addWidget(createStatusGroup(leftPanel));
    frame.row->addWidget(leftPanel);

    pageStack = new QStackedWidget(frame.central);
    // Created without a parent; the stack takes ownership when the pages are added below. The 12
    // matches the number of slider cards in the dock, while the controller's positions are read
    // for ten joints.
    splitterWindow = new SplitterWindow(12);
    parameterList = new ParameterList;
    pressureVessel = new PressureVessel;
    otaPage = new UsbOtaUpdate;
    // The navigation button's pageIndex selects by insertion order, so this order has to follow
    // the titles given to createFrame.
    pageStack->addWidget(splitterWindow);
    pageStack->addWidget(parameterList);
    pageStack->addWidget(pressureVessel);
    pageStack->addWidget(otaPage);
    frame.row->addWidget(pageStack, 3);
    setCentralWidget(frame.central);
}

QGroupBox* InterfanceWidget::createOperationButtons(QWidget* parent)
{
    auto* box = new QGroupBox(tr("设备操作"), parent);
    box->setStyleSheet(legacyframe::groupBoxStyle() + legacyframe::operationButtonStyle());
    auto* grid = new QGridLayout(box);
    grid->setSpacing(15);
    // Replaces the whole structure, so the button group has to be assigned to it after this call
    // and not before.
    operationButtons = legacyframe::createOperationButtons(
        box, {tr("打开配置"), tr("刷新配置"), tr("保存当前位置"), tr("初始位置"), QStringLiteral("Enable"),
              QStringLiteral("Disable")},
        {QStringLiteral("OpenFile"), QStringLiteral("FlashConfig"), QStringLiteral("RecvPos"),
         QStringLiteral("JointReset"), QStringLiteral("Enable"), QStringLiteral("Disenable")});
    // The one-shot actions sit in a non-exclusive group, so pressing one leaves the others alone;
    // Enable and Disable share the exclusive group below, where at most one can be checked.
    independentGroup = new QButtonGroup(this);
    independentGroup->setExclusive(false);
    operationButtons.group = new QButtonGroup(this);
    operationButtons.group->setExclusive(true);
    for (int n = 0; n < operationButtons.buttons.size(); ++n) {
        QPushButton* button = operationButtons.buttons.at(n);
        button->setStyleSheet(QString()); // the group's rules apply until a flash colours the button
        (n < 4 ? independentGroup : operationButtons.group)->addButton(button, n);
        // Two buttons per row: n = 5 lands in row 2, column 1.
        grid->addWidget(button, n / 2, n % 2);
        operationIconLabels.insert(button, operationButtons.icons.value(button));
    }
    return box;
}

QGroupBox* InterfanceWidget::createStatusGroup(QWidget* parent)
{
    auto* box = new QGroupBox(tr("设备状态"), parent);
    box->setStyleSheet(legacyframe::groupBoxStyle());
    auto* outer = new QVBoxLayout(box);
    outer->setSpacing(0);
    outer->setContentsMargins(10, 10, 10, 10);
    auto* grid = new QGridLayout;
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(grid);
    const QStringList names = {tr("设备型号"), tr("软件版本"), tr("硬件版本"), tr("电机状态"),
                               tr("设备ID"),   tr("故障码"),   tr("序列号")};
    // Builds one name-over-value cell and appends its value label to statusValueLabels. The calls
    // therefore have to run in row order, 0 to 6, or the list would no longer match the names.
    const auto cell = [&](int row) {
        auto* widget = new QWidget(box);
        widget->setFixedHeight(60);
        auto* layout = new QVBoxLayout(widget);
        layout->setSpacing(5);
        layout->setContentsMargins(8, 8, 8, 8);
        auto* name = new QLabel(names.at(row), widget);
        name->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        name->setStyleSheet(QStringLiteral("font-size: 12px; color: #CCCCCC;"));
        auto* value = new QLabel(tr("未连接"), widget);
        value->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        value->setStyleSheet(row == 6 ? QStringLiteral("font-size: 13px; font-weight: bold; color: red;")
                                      : QStringLiteral("font-size: 14px; font-weight: bold; color: red;"));
        layout->addWidget(name);
        layout->addWidget(value);
        statusValueLabels << value;
        return widget;
    };
    for (int row = 0; row < 6; ++row) {
        // Cells take the even grid rows and leave the odd ones to the separators: row 5 goes to
        // grid row 4, column 1, and the line after it to grid row 5.
        grid->addWidget(cell(row), (row / 2) * 2, row % 2);
        // A line is added once per pair, after its right-hand cell, and spans both columns.
        if (row % 2 == 1) {
            auto* line = new QFrame(box);
            line->setFrameShape(QFrame::HLine);
            line->setFixedHeight(1);
            line->setStyleSheet(QStringLiteral("background-color: #444; border: none; height: 1px;"));
            grid->addWidget(line, (row / 2) * 2 + 1, 0, 1, 2);
        }
    }
    // The serial number comes last, below the third line, and spans both columns because it is
    // longer than the other values.
    grid->addWidget(cell(6), 6, 0, 1, 2);
    return box;
}

void InterfanceWidget::createControlDock()
{
    controlDock = new QDockWidget(tr("控制面板"), this);
    controlDock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    controlDock->setStyleSheet(QString::fromLatin1(kDockStyle));
    auto* scroll = new QScrollArea(controlDock);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setFrameShape(QFrame::NoFrame);
    sidebar = new ModernSidebar(12, scroll);
    scroll->setWidget(sidebar);
    controlDock->setWidget(scroll);
    // Card i stands for joint i + 1, and an index without a card is skipped.
    for (int i = 0; i < 12; ++i) {
        ControlCard* card = sidebar->card(i);
        if (!card)
            continue;
        // The controller refuses joints past ten, so the reserved cards
        // command nothing.
        connect(card, &ControlCard::sendValueSignal, this, [this, i](const QString&, int value) {
            // The clamp comes before the narrowing cast, which alone would wrap: 70000 is sent as
            // 65535 and not as 4464, and -5 as 0.
            if (handController)
                handController->setPosition(uint8_t(i + 1), uint16_t(std::clamp(value, 0, 0xFFFF)));
        });
    }
    controlDock->setMinimumWidth(250);
    addDockWidget(Qt::RightDockWidgetArea, controlDock);
    controlDock->hide();
}

void InterfanceWidget::toggleSidebar()
{
    // Asks the dock itself instead of keeping a flag, so after the operator closes it from its
    // title bar the next click opens it again.
    controlDock->setVisible(!controlDock->isVisible());
}

void InterfanceWidget::onNavButtonClicked(QAbstractButton* button)
{
    currentPage = button->property("pageIndex").toInt();
    pageStack->setCurrentIndex(currentPage);
}

void InterfanceWidget::setTesterConnected(bool online)
{
    splitterWindow->deviceConnected = online;
}

void InterfanceWidget::setTesterHand(const corvane::hmi::HandSession& hand)
{
    splitterWindow->handSession = hand;
}

void InterfanceWidget::showReportedPositions(bool settling)
{
    const varko::VarkoHandController& c = *handController;
    const std::vector<uint16_t> positions(c.jointPositions.begin(), c.jointPositions.end());
    // Each slider that moves sends its joint's command: the hand gets its own
    // positions back once or twice after connecting.
    if (settling)
        sidebar->setSliderValues(positions);
    // Runs on every call, while the sliders are set during settling alone; setting them at each
    // refresh would send the hand its own positions again and again.
    sidebar->setActualValues(positions);
}

void InterfanceWidget::setTesterErrorCode(int code)
{
    splitterWindow->deviceErrorCode = code;
}

void InterfanceWidget::updateJointInformation()
{
    const int j = splitterWindow->selectedJoint;
    const QStringList texts = jointTexts(j);
    // Takes the first six texts, so jointTexts has to return at least six. The curves below use
    // the controller's numbers instead of these texts.
    splitterWindow->showJointParameters(std::vector<QString>(texts.begin(), texts.begin() + 6));
    const varko::VarkoHandController& c = *handController;
    // The ten-entry arrays have no place for a joint such as 11 or 12; zeros keep the curves
    // moving without indexing past the end.
    if (j < 1 || j > 10) {
        splitterWindow->appendPlotValues({0, 0, 0});
        return;
    }
    const size_t i = size_t(j - 1);
    // The temperature byte is read as signed: a raw 246 plots as -10. The order is position,
    // current, temperature, as in InformationWidget's curves.
    splitterWindow->appendPlotValues({int(c.jointPositions[i]), int(c.currents[i]), int(int8_t(c.temperatures[i]))});
}

void InterfanceWidget::clearJointInformation()
{
    // Six placeholders, one for each text that updateJointInformation shows; the curves are left
    // as drawn.
    splitterWindow->showJointParameters(std::vector<QString>(6, QStringLiteral("--")));
}

void InterfanceWidget::onIndependentButtonClicked()
{
    // sender() is set while a signal is being delivered, so calling this slot directly finds no
    // button and does nothing.
    auto* button = qobject_cast<QPushButton*>(sender());
    if (!button)
        return;
    const int index = button->property("buttonIndex").toInt();
    // Started before the action, so button 2 is already reacting when its name dialog opens.
    flashOperationButton(button);
    switch (index) {
    case 1:
        // When the reload fails, the lists on the tester page stay as they were.
        if (TesterAction::instance()->reload())
            splitterWindow->refreshActionLists();
        break;
    case 2:
        saveCurrentPosition();
        break;
    case 3: {
        // A copy, because the shared pose is const. The controller gets a bare pointer without a
        // length, so the vector has to keep its ten values.
        std::vector<uint16_t> pose = initialPosition();
        handController->setAllPositions(pose.data());
        break;
    }
    default: // button 0: its own connection shows or hides the dock
        break;
    }
}

void InterfanceWidget::saveCurrentPosition()
{
    bool ok = false;
    QString name = LegacyDialogs::getText(this, tr("输入弹窗"), tr("请输入动作名称"), QString(), &ok);
    // Clearing the name lets a cancelled dialog and an empty entry leave by the same exit, with
    // nothing saved.
    if (!ok)
        name.clear();
    if (name.isEmpty()) {
        qDebug() << "input nullptr";
        return;
    }
    // The positions are read after the dialog has closed, so the saved pose is the one reported by
    // then, not at the button press.
    const varko::VarkoHandController& c = *handController;
    QJsonObject action;
    action.insert(QStringLiteral("name"), name);
    for (int joint = 1; joint <= 10; ++joint)
        action.insert(QStringLiteral("pos_axis_%1").arg(joint), int(c.jointPositions[size_t(joint - 1)]));
    // Fills the record up to twelve axes; the controller's positions supply the first ten.
    action.insert(QStringLiteral("pos_axis_11"), 0);
    action.insert(QStringLiteral("pos_axis_12"), 0);
    if (!TesterAction::instance()->saveActionObject(action))
        qDebug() << "保存失败";
}

void InterfanceWidget::flashOperationButton(QPushButton* button)
{
    // The button owns the animation, so it cannot outlive the button whose style it writes; when
    // it runs to its end, the finished connection deletes it sooner.
    auto* animation = new QVariantAnimation(button);
    animation->setDuration(1000);
    animation->setEasingCurve(QEasingCurve::InOutSine);
    animation->setStartValue(QColor(57, 57, 57));
    animation->setKeyValueAt(0.3, QColor(80, 150, 220));
    animation->setKeyValueAt(0.6, QColor(124, 192, 245));
    animation->setEndValue(QColor(57, 57, 57));
    connect(animation, &QVariantAnimation::valueChanged, button, [button](const QVariant& value) {
        const QColor colour = value.value<QColor>();
        // arg replaces both occurrences of a marker, so three values fill background and border
        // alike: at key 0.6 both read rgb(124, 192, 245). The sheet of the last step stays on the
        // button and from then on overrides the group box's rules for it.
        button->setStyleSheet(QStringLiteral("QPushButton#operationButton { background-color: rgb(%1, %2, %3);"
                                             " border: 1px solid rgb(%1, %2, %3); border-radius: 12px; }")
                                  .arg(colour.red())
                                  .arg(colour.green())
                                  .arg(colour.blue()));
    });
    connect(animation, &QVariantAnimation::finished, animation, &QObject::deleteLater);
    animation->start();
}

void InterfanceWidget::recvAllPosClicked(std::vector<uint16_t> pos)
{
    // Only the first ten values are joints; a shorter vector is completed
    // with the reported positions.
    sendAllPositions(pos);
}

// in counts from 0 and the controller's joints from 1, so in = 3 reads joint 4.
void InterfanceWidget::recvSwitchClicked(int in)
{
    if (!connected)
        return;
    handController->readJointParameters(in + 1); // without a reply the last values stand
    const std::vector<uint16_t> registers = handController->registerValues;
    // With no registers to show, the table keeps its present column.
    if (registers.empty())
        return;
    // For in = 3, 6 or 8, row 4 of the table comes from register 15; for the other joints it comes
    // from register 16.
    const bool swing = in == 3 || in == 6 || in == 8;
    const int* picks = swing ? kSwingRegisterPicks : kRegisterPicks;
    std::vector<int> values;
    values.reserve(10);
    for (int k = 0; k < 10; ++k) {
        const size_t at = size_t(picks[k]);
        // A register beyond the end of a short copy shows as 0, so the table gets ten values
        // whatever the length of the reply.
        values.push_back(at < registers.size() ? int(registers[at]) : 0);
    }
    parameterList->updateDataColumn(values);
}
