/*
 * Assembles the four-page serial window on top of SerialHandWindow and joins its pages to the
 * hand. State flows inward through the overrides, which push link status, hand session, positions,
 * error code and joint texts into the pages; commands flow outward from the control panel's
 * signals to the controller. currentJoint ties the information page to the refresh: the page's
 * choice is stored there and used when the joint texts are next built. The pages have to exist
 * before the session starts, because the overrides use them unconditionally.
 */
#include "legacy/windows/InterfanceNewWidge.h"

#include "legacy/pressure/PressureVessel.h"
#include "legacy/serial/ota/UsbOtaUpdate.h"
#include "legacy/serial/protocol/VarkoHandController.h"
#include "legacy/windows/ControlPanelWidget.h"
#include "legacy/windows/InformationWidget.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

// model_ is settled in the initialiser list because setupLayout sizes both joint pages from it: 0
// or -1 becomes 10, 4 stays 4.
InterfanceNewWidge::InterfanceNewWidge(const QString& version, int model, QWidget* parent)
    : SerialHandWindow(parent)
    , version_(version)
    , model_(model < 1 ? 10 : model)
{
    setMinimumSize(1200, 820);

    setupLayout();
    setStyleSheet(legacyframe::windowStyleSheet());
    startSession();
    // The status group's rows have fixed heights: below the layout's own
    // minimum they would slide under the operation buttons, so the window
    // opens at that minimum when it is the larger.
    ensurePolished();
    // expandedTo takes the larger value per dimension: a hint of 1100 x 900 against the 1200 x 820
    // minimum opens at 1200 x 900.
    resize(minimumSizeHint().expandedTo(minimumSize()));

    connect(informationWidget, &InformationWidget::sendCurrentJoint, this, &InterfanceNewWidge::onCurrentJointClicked);
    connect(controlPanelWidget, &ControlPanelWidget::sendPositionSignal, this, &InterfanceNewWidge::onPositionClicked);
    connect(controlPanelWidget, &ControlPanelWidget::sendAllPositionSignal, this,
            &InterfanceNewWidge::onAllPositionClicked);
    connect(navBar.group, &QButtonGroup::buttonClicked, this,
            [this](QAbstractButton* button) { showPage(button->property("pageIndex").toInt()); });
}

InterfanceNewWidge::~InterfanceNewWidge()
{
    // The link goes while this object is still whole: after this body the overrides no longer
    // resolve to this class, and the base destructors delete the pages.
    releaseLink();
}

void InterfanceNewWidge::setupLayout()
{
    const legacyframe::WindowSkeleton frame = createFrame({tr("主界面"), tr("控制面板"), tr("压力矩阵"), tr("固件升级")});
    QWidget* central = frame.central;
    QHBoxLayout* layout = frame.row;
    QVBoxLayout* leftLayout = frame.sideLayout;
    status = legacyframe::createStatusGroup(leftPanel, tr("设备操作与状态"),
                                            {{tr("设备型号"), tr("未连接")},
                                             {tr("上位机版本"), version_},
                                             {tr("固件版本"), tr("未连接")},
                                             {tr("硬件版本"), tr("未连接")},
                                             {tr("电机状态"), tr("未连接")},
                                             {tr("设备ID"), tr("未连接")},
                                             {tr("故障码"), tr("未连接")}},
                                            1, tr("序列号"), tr("未连接"));
    statusValueLabels = status.valueLabels;
    operationButtons = status.operations;
    leftLayout->addWidget(connection.box, 2);
    leftLayout->addWidget(status.box, 5);
    layout->addWidget(leftPanel);

    pages = new QStackedWidget(central);
    informationWidget = new InformationWidget(model_, pages);
    controlPanelWidget = new ControlPanelWidget(model_, pages);
    pressureVessel = new PressureVessel(pages);
    otaPage = new UsbOtaUpdate(pages);
    // The insertion order is the page index and has to match the titles given to createFrame: 0
    // main, 1 control panel, 2 pressure, 3 firmware.
    pages->addWidget(informationWidget);
    pages->addWidget(controlPanelWidget);
    pages->addWidget(pressureVessel);
    pages->addWidget(otaPage);
    layout->addWidget(pages, 3);
    setCentralWidget(central);
}

void InterfanceNewWidge::showPage(int page)
{
    currentPage = page;
    // The control panel and the pressure page take the full width; pages 0 and 3 bring the side
    // panel back.
    leftPanel->setVisible(page != 1 && page != 2);
    pages->setCurrentIndex(page);
}

void InterfanceNewWidge::setTesterConnected(bool online)
{
    controlPanelWidget->deviceConnected = online;
}

void InterfanceNewWidge::setTesterHand(const corvane::hmi::HandSession& hand)
{
    controlPanelWidget->handSession = hand;
}

void InterfanceNewWidge::showReportedPositions(bool settling)
{
    const varko::VarkoHandController& c = *handController;
    // A 4-joint model passes on the first four positions; a model above ten is capped at ten.
    const int count = std::min(model_, 10);
    const std::vector<uint16_t> positions(c.jointPositions.begin(), c.jointPositions.begin() + count);
    controlPanelWidget->showActualPositions(positions);
    if (!settling)
        return;
    controlPanelWidget->setInitialPositions(positions);
    if (c.serialNumber.size() >= 9) {
        // The ninth character picks the hand type, so a shorter serial number is skipped; with a
        // character other than X or W the pressure page keeps its current type.
        if (c.serialNumber[8] == 'X')
            pressureVessel->setHandType(0);
        else if (c.serialNumber[8] == 'W')
            pressureVessel->setHandType(1);
    }
}

void InterfanceNewWidge::setTesterErrorCode(int code)
{
    controlPanelWidget->deviceErrorCode = code;
}

void InterfanceNewWidge::updateJointInformation()
{
    const QStringList texts = jointTexts(currentJoint);
    informationWidget->updateJointValues(std::vector<QString>(texts.begin(), texts.end()));
}

void InterfanceNewWidge::clearJointInformation()
{
    informationWidget->clearJointValues();
}

void InterfanceNewWidge::onCurrentJointClicked(int index)
{
    // Sends nothing to the hand: the new joint shows at the next updateJointInformation.
    currentJoint = index;
}

void InterfanceNewWidge::onPositionClicked(int index, int pos)
{
    // The casts keep the low bits alone, so index has to lie in 0 to 255 and pos in 0 to 65535.
    handController->setPosition(uint8_t(index), uint16_t(pos));
}

void InterfanceNewWidge::onAllPositionClicked(std::vector<uint16_t> pos)
{
    sendAllPositions(pos);
}
