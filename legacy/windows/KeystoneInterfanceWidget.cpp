#include "legacy/windows/KeystoneInterfanceWidget.h"

#include "legacy/common/LegacyDialogs.h"
#include "legacy/serial/ota/KeyStoneOta.h"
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
    connect(serialWorker, &SerialWorker::portLost, this, &KeystoneInterfanceWidget::onPortLost);
    // The worker (and with it the port) goes on its own thread once the
    // thread's loop has ended.
    connect(&workerThread, &QThread::finished, serialWorker, &QObject::deleteLater);
    workerThread.start();

    setupLayout();
    setStyleSheet(legacyframe::windowStyleSheet());

    // Requests nothing: the 20-joint window has no periodic traffic. While
    // the switch is off it keeps the port list current; a firmware transfer
    // stops it from its first frame to its end.
    updateTimer = new QTimer(this);
    updateTimer->setInterval(150);
    connect(updateTimer, &QTimer::timeout, this, &KeystoneInterfanceWidget::userMainUpdate);
    updateTimer->start();

    connect(informationPage, &CanfdInformationWidget::sendCurrentJoint, this,
            &KeystoneInterfanceWidget::onCurrentJointClicked);
    connect(controlPanel, &ControlPanelWidget::sendPositionSignal, this, &KeystoneInterfanceWidget::onSendPosition);
    connect(controlPanel, &ControlPanelWidget::sendAllPositionSignal, this,
            &KeystoneInterfanceWidget::onSendAllPosition);
    connect(firmwarePage, &KeyStoneOta::resertSignal, this, &KeystoneInterfanceWidget::onResertClicked);
    connect(firmwarePage, &KeyStoneOta::sendRequestData, this, &KeystoneInterfanceWidget::sendOtaUpdateRequetClicked);
    // The page's start button comes back (0) at every end of a transfer.
    connect(firmwarePage, &KeyStoneOta::seletePbStatus, this, [this](int status) {
        if (status == 0)
            resumeRefresh();
    });
    connect(serialWorker, &SerialWorker::otaResponseStatus, this, &KeystoneInterfanceWidget::onOtaResponseStatus);
    // Every position reply carries all twenty joints: the action panel's row
    // of reported positions shows them.
    connect(serialWorker, &SerialWorker::positionControlAll, this, [this](const QList<int>& list) {
        controlPanel->showActualPositions(std::vector<uint16_t>(list.begin(), list.end()));
    });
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
    portCombo = new ModernComboBox(120, sidePanel);
    baudCombo = new ModernComboBox(120, sidePanel);
    baudCombo->addItems({QStringLiteral("460800")});
    const legacyframe::HandSidePanel side = legacyframe::createHandSidePanel(
        frame, staticMetaObject.className(), {{tr("端口号:"), portCombo}, {tr("波特率:"), baudCombo}}, version_);
    connection = side.connection;
    status = side.status;
    connectSwitch = connection.connectSwitch;
    statusTextLabel = connection.statusText;
    statusIconLabel = connection.statusIcon;
    statusValueLabels = status.valueLabels;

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
    refreshPortList();
}

void KeystoneInterfanceWidget::refreshPortList()
{
    connectSwitch->setEnabled(legacyframe::refreshPortSelector(portCombo));
}

void KeystoneInterfanceWidget::resumeRefresh()
{
    if (!updateTimer->isActive())
        updateTimer->start();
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
    // The operator's switch ends whatever pause a transfer left behind, and
    // the session with whatever was bound to it; a transfer's own relinking
    // leaves both to the transfer.
    if (!linkCycle.relinking()) {
        resumeRefresh();
        handLink.setReady(false);
    }
    if (ret) {
        ++pendingOpens;
        pendingPort = portCombo->currentText();
        pendingRelink = linkCycle.relinking();
        emit sigOpenSerial(pendingPort, baudCombo->currentText().toInt());
    } else {
        markDisconnected();
    }
}

void KeystoneInterfanceWidget::onOpenSerailResult(int ret)
{
    // The worker answers every opening in turn: an earlier one's result is
    // overtaken by the later opening (which closes and opens the port again).
    if (pendingOpens > 0 && --pendingOpens > 0)
        return;
    if (!connectSwitch->isConnected()) {
        // The switch went off while the port was opening: the close asked
        // for then ran before this opening, so close again.
        if (ret == 0)
            emit sigCloseSerial();
        return;
    }
    if (ret != 0) {
        // The switch slides back before the box opens; while a transfer
        // cycles the link, its failures are told once.
        markDisconnected();
        if (linkCycle.mayWarn(pendingRelink))
            showOpenFailure();
        return;
    }
    if (!pendingRelink)
        handLink.setReady(true);
    markConnected();
    emit sigSend(FrameData{1, 0, 0, {}});
    emit sigSend(FrameData{2, 0, 0, {}});
    portName = pendingPort;
}

void KeystoneInterfanceWidget::markConnected()
{
    connected.store(true);
    firmwarePage->connected.store(true);
    firmwarePage->handSession = handLink.session();
    controlPanel->deviceConnected.store(true);
    controlPanel->handSession = handLink.session();
    legacyframe::readVersionRows(statusValueLabels, firmwarePage->softwareVersion, firmwarePage->hardwareVersion,
                                 firmwarePage->serialNumber);
    legacyframe::showLinkUp(connection, staticMetaObject.className());
    statusTextLabel->setStyleSheet(QStringLiteral("color: green; font-size: 12px;"));
}

void KeystoneInterfanceWidget::onPortLost()
{
    if (!connected.load() && !connectSwitch->isConnected())
        return;
    const bool duringTransfer = !updateTimer->isActive();
    // A transfer goes on cycling the link to its port, and gives up by itself.
    if (!duringTransfer)
        handLink.setReady(false);
    markDisconnected();
    if (linkCycle.mayWarn(duringTransfer))
        LegacyDialogs::warning(this, tr("警告"), tr("串口已断开"));
}

void KeystoneInterfanceWidget::markDisconnected()
{
    emit sigCloseSerial();
    connected.store(false);
    firmwarePage->connected.store(false);
    controlPanel->deviceConnected.store(false);
    legacyframe::showLinkDown(connection, statusValueLabels, staticMetaObject.className());
    statusTextLabel->setStyleSheet(QStringLiteral("color: red; font-size: 12px;"));
}

void KeystoneInterfanceWidget::manufacturerInformationClicked(QStringList list)
{
    // A reply the worker had already decoded when the switch went off is
    // not this window's any more.
    if (!connected.load())
        return;
    // Model, firmware version, hardware version, supply voltage, degrees of
    // freedom, fault code "0", serial number; a shorter list fills only the
    // rows it reaches.
    legacyframe::showManufacturerInformation(statusValueLabels, list);
    legacyframe::readVersionRows(statusValueLabels, firmwarePage->softwareVersion, firmwarePage->hardwareVersion,
                                 firmwarePage->serialNumber);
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
    emit sigSend(FrameData{19, uint8_t(index), 1, legacyframe::positionPayload(pos)});
}

void KeystoneInterfanceWidget::onSendAllPosition(std::vector<uint16_t> pos)
{
    emit sigSend(FrameData{19, 0, 1, legacyframe::positionsPayload(pos)});
}

void KeystoneInterfanceWidget::sendOtaUpdateRequetClicked(FrameData fd)
{
    if (updateTimer->isActive())
        linkCycle.transferStarted(); // a transfer stops the tick with its first frame
    updateTimer->stop();
    emit sigSend(fd);
}

void KeystoneInterfanceWidget::onResertClicked(int a, int b)
{
    linkCycle.relink([this, a, b] { return cycleLink(a, b); }, [this] { showOpenFailure(); });
}

bool KeystoneInterfanceWidget::cycleLink(int a, int b)
{
    if (a != 0) {
        if (connectSwitch->isConnected())
            connectSwitch->switchOff(true);
        connected.store(false);
        emit sigCloseSerial();
        // The transfer brings the link back within seconds; until then the
        // port list stays as it is, so the reconnection opens the port in use.
        updateTimer->stop();
        return true;
    }
    if (b == 2) {
        if (!connectSwitch->isConnected())
            connectSwitch->switchOn(true);
        updateTimer->start();
        return true;
    }
    legacyframe::fillPortSelector(portCombo);
    // Only the port in use is opened again, and only while it exists: a
    // vanished port is not shown, and no other port is tried in its place.
    if (!portCombo->items().contains(portName)) {
        markDisconnected();
        return false;
    }
    if (portCombo->currentText() != portName)
        portCombo->setCurrentText(portName);
    if (!connectSwitch->isConnected())
        connectSwitch->switchOn(true);
    emit sigSend(FrameData{1, 0, 0, {}});
    connected.store(true);
    return true;
}

void KeystoneInterfanceWidget::showOpenFailure()
{
    LegacyDialogs::warning(this, tr("串口打开"), tr("打开失败"));
}

void KeystoneInterfanceWidget::userMainUpdate()
{
    if (!connected.load() && !connectSwitch->isConnected())
        refreshPortList();
}
