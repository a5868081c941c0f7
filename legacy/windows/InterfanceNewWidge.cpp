#include "legacy/windows/InterfanceNewWidge.h"

#include "legacy/common/LegacyDialogs.h"
#include "legacy/pressure/PressureVessel.h"
#include "legacy/serial/ota/UsbOtaUpdate.h"
#include "legacy/serial/protocol/ComPortSerial.h"
#include "legacy/serial/protocol/LegacyPortList.h"
#include "legacy/serial/protocol/VarkoHandController.h"
#include "legacy/windows/ControlPanelWidget.h"
#include "legacy/windows/InformationWidget.h"
#include "legacy/windows/TactileReductions.h"
#include "legacy/windows/controls/ModernComboBox.h"
#include "legacy/windows/controls/SliderConnectWidget.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Degrees of each joint at position 0 and 4096.
constexpr double kJointRangeTable[10][2] = {{-10, 50}, {-100, 0}, {0, 49}, {-12, 0}, {0, 90},
                                            {0, 90},   {0, 10},   {0, 90}, {0, 10},  {0, 90}};

QList<int> versionParts(const QString& text)
{
    QList<int> parts;
    for (const QString& part : text.split(QLatin1Char('.')))
        parts << part.toInt(); // a missing or non-numeric part counts as 0
    return parts;
}

// -1, 0 or 1 as a is below, equal to or above b, part by part.
int compareVersions(const QList<int>& a, const QList<int>& b)
{
    const int n = int(std::max(a.size(), b.size()));
    for (int i = 0; i < n; ++i) {
        const int x = a.value(i, 0);
        const int y = b.value(i, 0);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

const QString kRedValue = QStringLiteral("color: red; font-size: 12px;");
const QString kGreenValue = QStringLiteral("color: green; font-size: 12px;");

} // namespace

InterfanceNewWidge::InterfanceNewWidge(const QString& version, int model, QWidget* parent)
    : QMainWindow(parent)
    , version_(version)
    , model_(model < 1 ? 10 : model)
{
    setWindowTitle(QStringLiteral("Kaldor-Bench"));
    setWindowIcon(QIcon(QStringLiteral(":/image/corvane.png")));
    setMinimumSize(1200, 820);

    serialPort = std::make_shared<ComPortSerial>(this);
    handController = std::make_shared<varko::VarkoHandController>();
    handController->attachPort(serialPort.get());

    setupLayout();
    setStyleSheet(legacyframe::windowStyleSheet());

    updateTimer = new QTimer(this);
    connect(updateTimer, &QTimer::timeout, this, &InterfanceNewWidge::userMainUpdate);
    updateTimer->start(150);

    connect(informationWidget, &InformationWidget::sendCurrentJoint, this, &InterfanceNewWidge::onCurrentJointClicked);
    connect(controlPanelWidget, &ControlPanelWidget::sendPositionSignal, this, &InterfanceNewWidge::onPositionClicked);
    connect(controlPanelWidget, &ControlPanelWidget::sendAllPositionSignal, this,
            &InterfanceNewWidge::onAllPositionClicked);
    connect(otaPage, &UsbOtaUpdate::sendOtaRequet, this, &InterfanceNewWidge::sendOtaUpdateRequetClicked);
    connect(otaPage, &UsbOtaUpdate::sendOtaPacket, this, &InterfanceNewWidge::sendOtaUpdatePacket);
    connect(otaPage, &UsbOtaUpdate::resert_signal, this, &InterfanceNewWidge::resert_clicked);
    connect(otaPage, &UsbOtaUpdate::obtain_upgrade_return_value, this,
            &InterfanceNewWidge::obtain_upgrade_return_value_clicked);
    connect(otaPage, &UsbOtaUpdate::sendOtaNoCheckRequet, this, &InterfanceNewWidge::sendOtaNoCheckClicked);
    connect(connection.connectSwitch, &SliderConnectWidget::connectionStateChanged, this,
            &InterfanceNewWidge::onSliderConnectionChanged);
    connect(navBar.group, &QButtonGroup::buttonClicked, this,
            [this](QAbstractButton* button) { showPage(button->property("pageIndex").toInt()); });
    connect(navBar.group, &QButtonGroup::idToggled, this, &InterfanceNewWidge::onNavButtonToggled);
    for (QPushButton* button : status.operations.buttons)
        connect(button, &QPushButton::toggled, this, &InterfanceNewWidge::onExclusiveButtonToggled);
}

InterfanceNewWidge::~InterfanceNewWidge()
{
    // The update page's transfer thread relays through this window: stop it
    // first (the page joins it), then release the controller before the port.
    updateTimer->stop();
    delete otaPage;
    otaPage = nullptr;
    handController.reset();
    serialPort.reset();
}

void InterfanceNewWidge::setupLayout()
{
    const legacyframe::WindowSkeleton frame =
        legacyframe::createWindowSkeleton(this, {tr("主界面"), tr("控制面板"), tr("压力矩阵"), tr("固件升级")});
    QWidget* central = frame.central;
    QHBoxLayout* layout = frame.row;
    navBar = frame.navigation;

    leftPanel = frame.sidePanel;
    QVBoxLayout* leftLayout = frame.sideLayout;
    leftLayout->setSpacing(10);
    leftLayout->setContentsMargins(8, 10, 5, 10);
    portSelector_ = new ModernComboBox(120, leftPanel);
    baudSelector = new ModernComboBox(120, leftPanel);
    baudSelector->addItems({QStringLiteral("460800")});
    baudSelector->setEnabled(false);
    connection = legacyframe::createConnectionGroup(leftPanel, tr("设备连接"),
                                                    {{tr("端口号:"), portSelector_}, {tr("波特率:"), baudSelector}},
                                                    tr("连接状态:"), tr("未连接"));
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
    leftLayout->addWidget(connection.box, 2);
    leftLayout->addWidget(status.box, 5);
    layout->addWidget(leftPanel);

    pages = new QStackedWidget(central);
    informationWidget = new InformationWidget(model_, pages);
    controlPanelWidget = new ControlPanelWidget(model_, pages);
    pressureVessel = new PressureVessel(pages);
    otaPage = new UsbOtaUpdate(pages);
    pages->addWidget(informationWidget);
    pages->addWidget(controlPanelWidget);
    pages->addWidget(pressureVessel);
    pages->addWidget(otaPage);
    layout->addWidget(pages, 3);
    setCentralWidget(central);
    refreshPortList();
}

void InterfanceNewWidge::showPage(int page)
{
    currentPage = page;
    leftPanel->setVisible(page != 1 && page != 2);
    pages->setCurrentIndex(page);
}

void InterfanceNewWidge::onNavButtonToggled(int, bool)
{
    legacyframe::updateNavIcons(navBar);
}

void InterfanceNewWidge::turnSwitchOff()
{
    if (connection.connectSwitch->isConnected())
        connection.connectSwitch->switchOff(true);
}

void InterfanceNewWidge::onSliderConnectionChanged(bool on)
{
    if (on) {
        const int baud = baudSelector->currentText().toInt();
        const QString port = portSelector_->currentText();
        if (!serialPort->open(port, baud)) {
            LegacyDialogs::warning(this, tr("警告"), tr("打开串口失败或串口已经被打开"));
            // The switch slides back, so it never shows a link that is not there.
            turnSwitchOff();
            return;
        }
        if (!handController->requestVersion()) {
            serialPort->close();
            return;
        }
        handController->readSerialNumber();
        handController->requestEnableState();
        handController->requestErrorCode();
        portName = portSelector_->currentText();

        legacyframe::setStatusDot(connection.statusIcon, true);
        connected = true;
        connection.statusText->setText(tr("已连接"));
        connection.statusText->setStyleSheet(kGreenValue);
        const varko::VarkoHandController& c = *handController;
        const QStringList values = {QString::number(c.deviceType),
                                    QString::fromStdString(c.softwareVersion),
                                    QString::fromStdString(c.hardwareVersion),
                                    c.enableState != 0 ? tr("使能") : tr("失能"),
                                    QString::number(c.deviceId),
                                    QString::number(c.errorCode),
                                    QString::fromStdString(c.serialNumber)};
        for (int i = 0; i < statusValueLabels.size() && i < values.size(); ++i) {
            statusValueLabels.at(i)->setText(values.at(i));
            statusValueLabels.at(i)->setStyleSheet(kGreenValue);
        }
        markConnected();
        return;
    }
    serialPort->close();
    connection.statusText->setText(tr("未连接"));
    connection.statusText->setStyleSheet(kRedValue);
    legacyframe::setStatusDot(connection.statusIcon, false);
    for (QLabel* label : statusValueLabels) {
        label->setText(tr("未连接"));
        label->setStyleSheet(kRedValue);
    }
    connected = false;
    connectTicks = 0;
    controlPanelWidget->deviceConnected = false;
    otaPage->connected = false;
}

void InterfanceNewWidge::markConnected()
{
    connected = true;
    if (statusValueLabels.size() == 7) {
        otaPage->softwareVersion = statusValueLabels.at(1)->text();
        otaPage->hardwareVersion = statusValueLabels.at(2)->text();
        otaPage->serialNumber = statusValueLabels.at(6)->text();
    }
    otaPage->connected = true;
}

void InterfanceNewWidge::refreshPortList()
{
    const QStringList ports = legacySerialPortNames();
    if (ports != portSelector_->items()) {
        portSelector_->clear();
        portSelector_->addItems(ports);
    }
    connection.connectSwitch->setEnabled(!portSelector_->items().isEmpty());
}

void InterfanceNewWidge::userMainUpdate()
{
    if (!connected) {
        refreshPortList();
        return;
    }
    if (!serialPort->isOpen()) {
        turnSwitchOff();
        LegacyDialogs::warning(this, tr("警告"), tr("串口已断开"));
        return;
    }
    handController->updateOnlineState();
    handController->requestVersion();
    if (!handController->online) {
        turnSwitchOff();
        LegacyDialogs::warning(this, tr("警告"), tr("设备掉线"));
        return;
    }
    controlPanelWidget->deviceConnected = true;
    handController->requestPositions(false);
    handController->requestErrorCode();
    handController->requestTemperatures();
    handController->requestLoads();
    handController->requestCurrents();
    refreshDeviceState();
    updateJointInformation();
}

void InterfanceNewWidge::refreshDeviceState()
{
    const varko::VarkoHandController& c = *handController;
    const int count = std::min(model_, 10);
    const std::vector<uint16_t> positions(c.jointPositions.begin(), c.jointPositions.begin() + count);
    controlPanelWidget->showActualPositions(positions);
    if (connectTicks < 2) {
        controlPanelWidget->setInitialPositions(positions);
        ++connectTicks;
        if (c.serialNumber.size() >= 9) {
            if (c.serialNumber[8] == 'X')
                pressureVessel->setHandType(0);
            else if (c.serialNumber[8] == 'W')
                pressureVessel->setHandType(1);
        }
    }
    if (statusValueLabels.size() > 3)
        statusValueLabels.at(3)->setText(c.enableState != 0 ? tr("使能") : tr("失能"));
    controlPanelWidget->deviceErrorCode = c.errorCode;
    if (currentPage == 2) {
        handController->requestTactileGroup1();
        handController->requestTactileGroup2();
        handController->requestTactileGroup3();
        updatePressurePage();
    }
}

double InterfanceNewWidge::jointDegrees(int joint, int position)
{
    if (joint < 1 || joint > 10)
        return 0.0;
    const double lower = kJointRangeTable[joint - 1][0];
    const double upper = kJointRangeTable[joint - 1][1];
    return position / 4096.0 * (upper - lower) + lower;
}

void InterfanceNewWidge::updateJointInformation()
{
    const varko::VarkoHandController& c = *handController;
    const int j = currentJoint;
    const bool inRange = j >= 1 && j <= 10;
    const size_t i = inRange ? size_t(j - 1) : 0;
    const auto pick = [&](auto value) { return inRange ? value : decltype(value){}; };
    const int position = pick(int(c.jointPositions[i]));
    informationWidget->updateJointValues({
        QString::number(inRange ? jointDegrees(j, position) : 0.0, 'f', 2),
        QString::number(double(pick(c.angles[i])), 'g', 6),
        QString::number(pick(int(c.temperatures[i]))),
        QString::number(pick(int(c.speeds[i]))),
        QString::number(pick(int(c.currents[i]))),
        QString::number(double(pick(c.loads[i])), 'g', 6),
        QString::number(position),
    });
}

void InterfanceNewWidge::updatePressurePage()
{
    std::vector<std::vector<uint8_t>> records;
    for (uint8_t sensor = 1; sensor <= 7; ++sensor)
        records.push_back(handController->tactileRecord(sensor));
    const tactile::RegionValues values = tactile::reduceSerialRecords(records);
    pressureVessel->setRegionData(values.regions);
    pressureVessel->updateTotals(values.totals);
}

void InterfanceNewWidge::onExclusiveButtonToggled(bool checked)
{
    auto* button = qobject_cast<QAbstractButton*>(sender());
    if (!button || !status.operations.icons.contains(button))
        return;
    legacyframe::updateOperationButton(status.operations, button, checked);
    if (!checked)
        return;
    const QString operation = button->property("operation").toString();
    if (operation == QLatin1String("Enable"))
        handController->setEnable(1);
    else if (operation == QLatin1String("Disable"))
        handController->setEnable(0);
}

void InterfanceNewWidge::onCurrentJointClicked(int index)
{
    currentJoint = index;
}

void InterfanceNewWidge::onPositionClicked(int index, int pos)
{
    handController->setPosition(uint8_t(index), uint16_t(pos));
}

void InterfanceNewWidge::onAllPositionClicked(std::vector<uint16_t> pos)
{
    uint16_t command[10] = {};
    const varko::VarkoHandController& c = *handController;
    // A short vector is completed with the hand's reported positions, so a
    // joint without a value holds where it is instead of moving to 0.
    for (size_t i = 0; i < 10; ++i)
        command[i] = i < pos.size() ? pos[i] : c.jointPositions[i];
    handController->setAllPositions(command);
}

void InterfanceNewWidge::sendOtaUpdateRequetClicked(QByteArray data, int len)
{
    if (updateTimer->isActive())
        updateTimer->stop();
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.constData());
    len = std::min(len, int(data.size()));
    if (checksumMode == 1)
        handController->sendOtaRequest(bytes, len);
    else
        handController->sendOtaRequestModbus(bytes, len);
}

void InterfanceNewWidge::sendOtaUpdatePacket(QByteArray data)
{
    if (data.size() < 65)
        return;
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.constData());
    if (checksumMode == 1)
        handController->sendOtaPacket(bytes);
    else
        handController->sendOtaPacketModbus(bytes);
}

void InterfanceNewWidge::sendOtaNoCheckClicked(QByteArray data, int len)
{
    if (updateTimer->isActive())
        updateTimer->stop();
    if (data.size() < 7)
        data.append(QByteArray(7 - data.size(), '\0'));
    handController->sendNoCheckRequest(len, reinterpret_cast<const uint8_t*>(data.constData()));
}

void InterfanceNewWidge::obtain_upgrade_return_value_clicked(bool)
{
    otaPage->otaStatus.store(handController->otaStatus.load());
}

void InterfanceNewWidge::resert_clicked(int a, int b)
{
    if (a != 0) {
        turnSwitchOff();
        connected = false;
        serialPort->close();
        return;
    }
    if (b == 2) {
        if (!connection.connectSwitch->isConnected())
            connection.connectSwitch->switchOn(true);
        updateTimer->start(150);
        return;
    }
    portSelector_->clear();
    portSelector_->addItems(legacySerialPortNames());
    portSelector_->setCurrentText(portName);
    if (!connection.connectSwitch->isConnected())
        connection.connectSwitch->switchOn(true);
    if (updateTimer->isActive())
        updateTimer->stop();
    const uint8_t probe[7] = {0xCD, 0, 0, 0, 0, 0, 0};
    handController->sendNoCheckRequest(1, probe);
    connected = true;
    const int mode = checkSWVersion(QString::fromStdString(handController->softwareVersion));
    otaPage->crcMode.store(mode);
    checksumMode.store(mode);
}

int InterfanceNewWidge::checkSWVersion(const QString& sw)
{
    static const QList<int> upper = versionParts(QStringLiteral("15.0.0"));
    static const QList<int> lower = versionParts(QStringLiteral("1.0.1"));
    const QList<int> parts = versionParts(sw);
    int result = 2;
    if (compareVersions(parts, upper) > 0)
        result = 1;
    else if (compareVersions(parts, lower) < 0)
        result = 1;
    checksumMode.store(result);
    return result;
}
