#include "legacy/windows/KeystoneInterfanceWidget.h"

#include "legacy/common/LegacyDialogs.h"
#include "legacy/serial/ota/KeyStoneOta.h"
#include "legacy/serial/protocol/LegacyPortList.h"
#include "legacy/serial/protocol/SerialWorker.h"
#include "legacy/windows/ControlPanelWidget.h"
#include "legacy/windows/InformationWidget.h"
#include "legacy/windows/controls/ModernComboBox.h"
#include "legacy/windows/controls/SliderConnectWidget.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

KeystoneInterfanceWidget::KeystoneInterfanceWidget(QString version, QWidget* parent)
    : QMainWindow(parent)
    , version_(std::move(version))
{
    setWindowTitle(QStringLiteral("Kaldor-Bench"));
    setWindowIcon(QIcon(QStringLiteral(":/image/corvane.png")));
    resize(1200, 800);
    qRegisterMetaType<FrameData>("FrameData");

    serialWorker = new SerialWorker(nullptr);
    serialWorker->moveToThread(&workerThread);
    connect(this, &KeystoneInterfanceWidget::sigOpenSerial, serialWorker, &SerialWorker::openPort);
    connect(this, &KeystoneInterfanceWidget::sigCloseSerial, serialWorker, &SerialWorker::closePort);
    connect(this, &KeystoneInterfanceWidget::sigSend, serialWorker, &SerialWorker::sendRequest);
    connect(serialWorker, &SerialWorker::openSerailResult, this, &KeystoneInterfanceWidget::onOpenSerailResult);
    connect(serialWorker, &SerialWorker::manufacturerInformation, this,
            &KeystoneInterfanceWidget::manufacturerInformationClicked);
    // The worker (and with it the port) goes on its own thread once the
    // thread's loop has ended.
    connect(&workerThread, &QThread::finished, serialWorker, &QObject::deleteLater);
    workerThread.start();

    setupLayout();
    setStyleSheet(legacyframe::windowStyleSheet());

    // Requests nothing: the 20-joint window has no periodic traffic. It runs
    // only between a completed update's reconnection and the next relayed
    // firmware frame.
    updateTimer = new QTimer(this);
    updateTimer->setInterval(150);
    connect(updateTimer, &QTimer::timeout, this, &KeystoneInterfanceWidget::userMainUpdate);

    connect(informationPage, &CanfdInformationWidget::sendCurrentJoint, this,
            &KeystoneInterfanceWidget::onCurrentJointClicked);
    connect(controlPanel, &ControlPanelWidget::sendPositionSignal, this, &KeystoneInterfanceWidget::onSendPosition);
    connect(controlPanel, &ControlPanelWidget::sendAllPositionSignal, this,
            &KeystoneInterfanceWidget::onSendAllPosition);
    connect(firmwarePage, &KeyStoneOta::resertSignal, this, &KeystoneInterfanceWidget::onResertClicked);
    connect(firmwarePage, &KeyStoneOta::sendRequestData, this, &KeystoneInterfanceWidget::sendOtaUpdateRequetClicked);
    connect(serialWorker, &SerialWorker::otaResponseStatus, this, &KeystoneInterfanceWidget::onOtaResponseStatus);
}

KeystoneInterfanceWidget::~KeystoneInterfanceWidget()
{
    // The update transfer relays through this window: it ends first; then
    // the worker's thread, and the worker (closing its port) after it.
    updateTimer->stop();
    delete firmwarePage;
    firmwarePage = nullptr;
    workerThread.quit();
    workerThread.wait();
    serialWorker = nullptr;
}

void KeystoneInterfanceWidget::setupLayout()
{
    const legacyframe::WindowSkeleton frame =
        legacyframe::createWindowSkeleton(this, {tr("主界面"), tr("控制面板"), tr("压力矩阵"), tr("固件升级")});
    QWidget* central = frame.central;
    QHBoxLayout* layout = frame.row;
    navBar = frame.navigation;

    sidePanel = frame.sidePanel;
    QVBoxLayout* sideLayout = frame.sideLayout;
    portCombo = new ModernComboBox(120, sidePanel);
    portCombo->addItems(legacySerialPortNames());
    baudCombo = new ModernComboBox(120, sidePanel);
    baudCombo->addItems({QStringLiteral("460800")});
    connection = legacyframe::createConnectionGroup(sidePanel, tr("设备连接"),
                                                    {{tr("端口号:"), portCombo}, {tr("波特率:"), baudCombo}},
                                                    tr("连接状态:"), tr("未连接"));
    connectSwitch = connection.connectSwitch;
    statusTextLabel = connection.statusText;
    statusIconLabel = connection.statusIcon;
    status = legacyframe::createStatusGroup(sidePanel, tr("设备操作与状态"),
                                            {{tr("设备型号"), tr("未连接")},
                                             {tr("上位机版本"), version_},
                                             {tr("固件版本"), tr("未连接")},
                                             {tr("硬件版本"), tr("未连接")},
                                             {tr("供电电压"), tr("未连接")},
                                             {tr("自由度"), tr("未连接")},
                                             {tr("故障码"), tr("未连接")}},
                                            1, tr("序列号"), tr("未连接"), false);
    statusValueLabels = status.valueLabels;
    sideLayout->addWidget(connection.box, 1);
    sideLayout->addWidget(status.box, 2);
    layout->addWidget(sidePanel);

    pageStack = new QStackedWidget(central);
    informationPage = new CanfdInformationWidget(SerialWorker::kJointCount, pageStack);
    controlPanel = new ControlPanelWidget(SerialWorker::kJointCount, pageStack);
    // The 20-joint hand has no tactile sensors: its pressure button shows an
    // empty page (and hides the side panel like the control panel's).
    pressurePlaceholder = new QWidget(pageStack);
    firmwarePage = new KeyStoneOta(pageStack);
    pageStack->addWidget(informationPage);
    pageStack->addWidget(controlPanel);
    pageStack->addWidget(pressurePlaceholder);
    pageStack->addWidget(firmwarePage);
    layout->addWidget(pageStack, 3);
    setCentralWidget(central);

    connect(connectSwitch, &SliderConnectWidget::connectionStateChanged, this,
            &KeystoneInterfanceWidget::onSliderConnectionChanged);
    connect(navBar.group, &QButtonGroup::buttonClicked, this,
            [this](QAbstractButton* button) { onNavButtonClicked(button->property("pageIndex").toInt()); });
    connect(navBar.group, &QButtonGroup::idToggled, this, &KeystoneInterfanceWidget::onNavButtonToggled);
    updateNavIcons();
}

void KeystoneInterfanceWidget::updateNavIcons()
{
    legacyframe::updateNavIcons(navBar);
}

void KeystoneInterfanceWidget::onNavButtonToggled(int, bool)
{
    updateNavIcons();
}

void KeystoneInterfanceWidget::onNavButtonClicked(int page)
{
    currentPage = page;
    sidePanel->setVisible(currentPage != 1 && currentPage != 2);
    pageStack->setCurrentIndex(page);
}

void KeystoneInterfanceWidget::onSliderConnectionChanged(bool ret)
{
    if (ret)
        emit sigOpenSerial(portCombo->currentText(), baudCombo->currentText().toInt());
    else
        markDisconnected();
}

void KeystoneInterfanceWidget::onOpenSerailResult(int ret)
{
    if (ret != 0) {
        LegacyDialogs::warning(this, tr("串口打开"), tr("打开失败"));
        markDisconnected();
        return;
    }
    markConnected();
    emit sigSend(FrameData{1, 0, 0, {}});
    emit sigSend(FrameData{2, 0, 0, {}});
    portName = portCombo->currentText();
}

void KeystoneInterfanceWidget::markConnected()
{
    connected.store(true);
    firmwarePage->connected.store(true);
    controlPanel->deviceConnected.store(true);
    if (statusValueLabels.size() == 7) {
        firmwarePage->softwareVersion = statusValueLabels.at(1)->text();
        firmwarePage->hardwareVersion = statusValueLabels.at(2)->text();
        firmwarePage->serialNumber = statusValueLabels.at(6)->text();
    }
    legacyframe::setStatusDot(statusIconLabel, true);
    statusTextLabel->setText(tr("已连接"));
}

void KeystoneInterfanceWidget::markDisconnected()
{
    emit sigCloseSerial();
    connected.store(false);
    firmwarePage->connected.store(false);
    controlPanel->deviceConnected.store(false);
    statusTextLabel->setText(tr("未连接"));
    legacyframe::setStatusDot(statusIconLabel, false);
    for (QLabel* label : statusValueLabels) {
        label->setText(tr("未连接"));
        label->setStyleSheet(QStringLiteral("color: red; font-size: 12px;"));
    }
    if (connectSwitch->isConnected())
        connectSwitch->switchOff(true);
}

void KeystoneInterfanceWidget::manufacturerInformationClicked(QStringList list)
{
    // Model, firmware version, hardware version, supply voltage, degrees of
    // freedom, fault code "0", serial number; a shorter list fills only the
    // rows it reaches.
    legacyframe::showManufacturerInformation(statusValueLabels, list);
    if (statusValueLabels.size() == 7) {
        firmwarePage->softwareVersion = statusValueLabels.at(1)->text();
        firmwarePage->hardwareVersion = statusValueLabels.at(2)->text();
        firmwarePage->serialNumber = statusValueLabels.at(6)->text();
    }
}

void KeystoneInterfanceWidget::onOtaResponseStatus(int status)
{
    firmwarePage->onOtaResponseStatus(status);
}

void KeystoneInterfanceWidget::onCurrentJointClicked(int index)
{
    currentJoint = index;
}

void KeystoneInterfanceWidget::onSendPosition(int index, int pos)
{
    QByteArray payload;
    payload.append(char(pos & 0xFF));
    payload.append(char((pos >> 8) & 0xFF));
    emit sigSend(FrameData{19, uint8_t(index), 1, payload});
}

void KeystoneInterfanceWidget::onSendAllPosition(std::vector<uint16_t> pos)
{
    QByteArray payload;
    payload.reserve(int(pos.size() * 2));
    for (uint16_t p : pos) {
        payload.append(char(p & 0xFF));
        payload.append(char(p >> 8));
    }
    emit sigSend(FrameData{19, 0, 1, payload});
}

void KeystoneInterfanceWidget::sendOtaUpdateRequetClicked(FrameData fd)
{
    updateTimer->stop();
    emit sigSend(fd);
}

void KeystoneInterfanceWidget::onResertClicked(int a, int b)
{
    if (a != 0) {
        if (connectSwitch->isConnected())
            connectSwitch->switchOff(true);
        connected.store(false);
        emit sigCloseSerial();
        return;
    }
    if (b == 2) {
        updateTimer->start();
        if (!connectSwitch->isConnected())
            connectSwitch->switchOn(true);
        return;
    }
    const QStringList ports = legacySerialPortNames();
    portCombo->clear();
    portCombo->addItems(ports);
    if (ports.isEmpty() || ports.first() != portName)
        portCombo->setCurrentText(portName);
    if (!connectSwitch->isConnected())
        connectSwitch->switchOn(true);
    emit sigSend(FrameData{1, 0, 0, {}});
    connected.store(true);
}

void KeystoneInterfanceWidget::userMainUpdate()
{
}
