#include "legacy/windows/SerialHandWindow.h"

#include "app/JointAngleRanges.h"

#include "legacy/common/LegacyDialogs.h"
#include "legacy/pressure/PressureVessel.h"
#include "legacy/serial/ota/UsbOtaUpdate.h"
#include "legacy/serial/protocol/ComPortSerial.h"
#include "legacy/serial/protocol/VarkoHandController.h"
#include "legacy/windows/TactileReductions.h"
#include "legacy/windows/controls/ModernComboBox.h"
#include "legacy/windows/controls/SliderConnectWidget.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QEvent>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace {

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

SerialHandWindow::SerialHandWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Kaldor-Bench"));
    setWindowIcon(QIcon(QStringLiteral(":/image/corvane.png")));
    serialPort = std::make_shared<ComPortSerial>(this);
    handController = std::make_shared<varko::VarkoHandController>();
    handController->attachPort(serialPort.get());
}

SerialHandWindow::~SerialHandWindow()
{
    releaseLink();
}

bool SerialHandWindow::event(QEvent* event)
{
    const bool handled = QMainWindow::event(event);
    if (event->type() == QEvent::LayoutRequest) {
        const QSize needed = minimumSizeHint();
        if (needed.width() > width() || needed.height() > height())
            resize(size().expandedTo(needed));
    }
    return handled;
}

void SerialHandWindow::releaseLink()
{
    if (updateTimer)
        updateTimer->stop();
    // The update page's transfer thread relays through this window: the page
    // joins it, so it goes first; then the controller before the port.
    delete otaPage;
    otaPage = nullptr;
    handController.reset();
    serialPort.reset();
}

legacyframe::WindowSkeleton SerialHandWindow::createFrame(const QStringList& captions,
                                                          const legacyframe::NavigationGeometry& geometry)
{
    const legacyframe::WindowSkeleton frame = legacyframe::createWindowSkeleton(this, captions, geometry);
    navBar = frame.navigation;
    leftPanel = frame.sidePanel;
    frame.sideLayout->setSpacing(10);
    frame.sideLayout->setContentsMargins(8, 10, 5, 10);
    portSelector_ = new ModernComboBox(120, leftPanel);
    baudSelector = new ModernComboBox(120, leftPanel);
    baudSelector->addItems({QStringLiteral("460800")});
    baudSelector->setEnabled(false);
    connection = legacyframe::createConnectionGroup(leftPanel, tr("设备连接"),
                                                    {{tr("端口号:"), portSelector_}, {tr("波特率:"), baudSelector}},
                                                    tr("连接状态:"), tr("未连接"));
    return frame;
}

void SerialHandWindow::startSession()
{
    updateTimer = new QTimer(this);
    connect(updateTimer, &QTimer::timeout, this, &SerialHandWindow::userMainUpdate);
    updateTimer->start(150);

    connect(otaPage, &UsbOtaUpdate::sendOtaRequet, this, &SerialHandWindow::sendOtaUpdateRequetClicked);
    connect(otaPage, &UsbOtaUpdate::sendOtaPacket, this, &SerialHandWindow::sendOtaUpdatePacket);
    connect(otaPage, &UsbOtaUpdate::resert_signal, this, &SerialHandWindow::resert_clicked);
    connect(otaPage, &UsbOtaUpdate::obtain_upgrade_return_value, this,
            &SerialHandWindow::obtain_upgrade_return_value_clicked);
    connect(otaPage, &UsbOtaUpdate::sendOtaNoCheckRequet, this, &SerialHandWindow::sendOtaNoCheckClicked);
    connect(otaPage, &UsbOtaUpdate::selete_pb_status, this, &SerialHandWindow::onUpdateButtonStatus);
    connect(connection.connectSwitch, &SliderConnectWidget::connectionStateChanged, this,
            &SerialHandWindow::onSliderConnectionChanged);
    connect(navBar.group, &QButtonGroup::idToggled, this, &SerialHandWindow::onNavButtonToggled);
    for (QPushButton* button : operationButtons.buttons)
        if (button->isCheckable())
            connect(button, &QPushButton::toggled, this, &SerialHandWindow::onExclusiveButtonToggled);
    refreshPortList();
}

void SerialHandWindow::onNavButtonToggled(int, bool)
{
    legacyframe::updateNavIcons(navBar);
}

void SerialHandWindow::turnSwitchOff()
{
    if (connection.connectSwitch->isConnected())
        connection.connectSwitch->switchOff(true);
}

void SerialHandWindow::onSliderConnectionChanged(bool on)
{
    // Whatever a transfer left behind, the operator's switch brings the tick
    // back: it watches a live link, or the port list without one. A
    // transfer's own relinking leaves the tick to the transfer.
    const bool byOperator = !linkCycle.relinking();
    if (byOperator) {
        resumeRefresh();
        // Off, or on again (to whichever port is picked now): the session
        // ends, and with it whatever was bound to it.
        handLink.setReady(false);
    }
    if (on) {
        const int baud = baudSelector->currentText().toInt();
        const QString port = portSelector_->currentText();
        if (!serialPort->open(port, baud)) {
            // The switch slides back before the box opens, so it never shows
            // a link that is not there, nor turns a later link off behind it.
            turnSwitchOff();
            // A transfer's relink tells of it once its cycle is done.
            if (!linkCycle.relinking())
                showOpenFailure();
            return;
        }
        // The port may lead to another hand now.
        handController->beginConnection();
        if (!handController->requestVersion()) {
            serialPort->close();
            return;
        }
        handController->readSerialNumber();
        handController->requestEnableState();
        handController->requestErrorCode();
        portName = portSelector_->currentText();

        connected = true;
        if (byOperator)
            handLink.setReady(true);
        legacyframe::showLinkUp(connection, staticMetaObject.className());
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
    legacyframe::showLinkDown(connection, statusValueLabels, staticMetaObject.className());
    connection.statusText->setStyleSheet(kRedValue);
    clearJointInformation();
    connected = false;
    connectTicks = 0;
    setTesterConnected(false);
    otaPage->connected = false;
}

void SerialHandWindow::showOpenFailure()
{
    LegacyDialogs::warning(this, tr("警告"), tr("打开串口失败或串口已经被打开"));
}

void SerialHandWindow::resumeRefresh()
{
    if (updateTimer && !updateTimer->isActive())
        updateTimer->start();
}

void SerialHandWindow::onUpdateButtonStatus(int id)
{
    // A transfer stops the tick with its first request; only a completed one
    // cycles the link back to (0, 2), so every other end (the request
    // unanswered or refused, a packet, the finish) restarts it here.
    if (id == 0)
        resumeRefresh();
}

void SerialHandWindow::markConnected()
{
    legacyframe::readVersionRows(statusValueLabels, otaPage->softwareVersion, otaPage->hardwareVersion,
                                 otaPage->serialNumber);
    otaPage->connected = true;
    otaPage->handSession = handLink.session();
    setTesterHand(handLink.session());
}

void SerialHandWindow::refreshPortList()
{
    connection.connectSwitch->setEnabled(legacyframe::refreshPortSelector(portSelector_));
}

void SerialHandWindow::userMainUpdate()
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
    setTesterConnected(true);
    handController->requestPositions(false);
    handController->requestErrorCode();
    handController->requestTemperatures();
    handController->requestLoads();
    handController->requestCurrents();
    refreshDeviceState();
    updateJointInformation();
}

void SerialHandWindow::refreshDeviceState()
{
    const varko::VarkoHandController& c = *handController;
    const bool settling = connectTicks < 2;
    showReportedPositions(settling);
    if (settling)
        ++connectTicks;
    if (statusValueLabels.size() > 3)
        statusValueLabels.at(3)->setText(c.enableState != 0 ? tr("使能") : tr("失能"));
    setTesterErrorCode(c.errorCode);
    if (currentPage == 2)
        requestAndShowPressure();
}

double SerialHandWindow::jointDegrees(int joint, int position)
{
    if (joint < 1 || joint > 10)
        return 0.0;
    const corvane::hmi::JointAngleRange& r = corvane::hmi::kTenJointAngleRanges[size_t(joint - 1)];
    return position / corvane::hmi::kJointPositionSteps * (r.max - r.min) + r.min;
}

QStringList SerialHandWindow::jointTexts(int j) const
{
    const varko::VarkoHandController& c = *handController;
    const bool inRange = j >= 1 && j <= 10;
    const size_t i = inRange ? size_t(j - 1) : 0;
    const auto pick = [&](auto value) { return inRange ? value : decltype(value){}; };
    const int position = pick(int(c.jointPositions[i]));
    return {
        QString::number(inRange ? jointDegrees(j, position) : 0.0, 'f', 2),
        QString::number(double(pick(c.angles[i])), 'g', 6),
        QString::number(pick(int(int8_t(c.temperatures[i])))), // a signed byte
        QString::number(pick(int(c.speeds[i]))),
        QString::number(pick(int(c.currents[i]))),
        QString::number(double(pick(c.loads[i])), 'g', 6),
        QString::number(position),
    };
}

void SerialHandWindow::requestAndShowPressure()
{
    handController->requestTactileGroup1();
    handController->requestTactileGroup2();
    handController->requestTactileGroup3();
    std::vector<std::vector<uint8_t>> records;
    for (uint8_t sensor = 1; sensor <= 7; ++sensor)
        records.push_back(handController->tactileRecord(sensor));
    const tactile::RegionValues values = tactile::reduceSerialRecords(records);
    pressureVessel->setRegionData(values.regions);
    pressureVessel->updateTotals(values.totals);
}

void SerialHandWindow::onExclusiveButtonToggled(bool checked)
{
    auto* button = qobject_cast<QAbstractButton*>(sender());
    if (!button || !operationButtons.icons.contains(button))
        return;
    legacyframe::updateOperationButton(operationButtons, button, checked);
    if (!checked)
        return;
    const QString operation = button->property("operation").toString();
    const bool enable = operation == QLatin1String("Enable");
    if (!enable && operation != QLatin1String("Disable"))
        return;
    if (handController->setEnable(enable ? 1 : 0)) {
        confirmedOperation = button;
        return;
    }
    // Late, lost or refused: the hand may have acted or not. The buttons go
    // back to what was confirmed, and the motor state row shows the hand's
    // own answer once it comes.
    restoreOperationButtons(confirmedOperation);
    handController->requestEnableState();
    LegacyDialogs::warning(this, tr("警告"), enable ? tr("使能失败") : tr("失能失败"));
}

void SerialHandWindow::restoreOperationButtons(QAbstractButton* checked)
{
    QButtonGroup* group = operationButtons.group;
    if (group)
        group->setExclusive(false); // an exclusive group cannot uncheck its last button
    for (QPushButton* b : operationButtons.buttons) {
        if (!b->isCheckable())
            continue;
        const QSignalBlocker block(b);
        b->setChecked(b == checked);
        legacyframe::updateOperationButton(operationButtons, b, b == checked);
    }
    if (group)
        group->setExclusive(true);
}

void SerialHandWindow::sendAllPositions(const std::vector<uint16_t>& pos)
{
    uint16_t command[10] = {};
    const varko::VarkoHandController& c = *handController;
    for (size_t i = 0; i < 10; ++i)
        command[i] = i < pos.size() ? pos[i] : c.jointPositions[i];
    handController->setAllPositions(command);
}

void SerialHandWindow::sendOtaUpdateRequetClicked(QByteArray data, int len)
{
    if (updateTimer->isActive()) {
        updateTimer->stop();
        linkCycle.transferStarted();
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.constData());
    len = std::min(len, int(data.size()));
    if (checksumMode == 1)
        handController->sendOtaRequest(bytes, len);
    else
        handController->sendOtaRequestModbus(bytes, len);
}

void SerialHandWindow::sendOtaUpdatePacket(QByteArray data)
{
    if (data.size() < 65)
        return;
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.constData());
    if (checksumMode == 1)
        handController->sendOtaPacket(bytes);
    else
        handController->sendOtaPacketModbus(bytes);
}

void SerialHandWindow::sendOtaNoCheckClicked(QByteArray data, int len)
{
    if (updateTimer->isActive()) {
        updateTimer->stop();
        linkCycle.transferStarted();
    }
    if (data.size() < 7)
        data.append(QByteArray(7 - data.size(), '\0'));
    handController->sendNoCheckRequest(len, reinterpret_cast<const uint8_t*>(data.constData()));
}

void SerialHandWindow::obtain_upgrade_return_value_clicked(bool)
{
    otaPage->otaStatus.store(handController->otaStatus.load());
}

void SerialHandWindow::resert_clicked(int a, int b)
{
    linkCycle.relink([this, a, b] { return cycleLink(a, b); }, [this] { showOpenFailure(); });
}

bool SerialHandWindow::cycleLink(int a, int b)
{
    if (a != 0) {
        turnSwitchOff();
        connected = false;
        serialPort->close();
        // The transfer brings the link back within seconds; until then the
        // port list stays as it is, so the reconnection opens the port in use.
        if (updateTimer->isActive())
            updateTimer->stop();
        return true;
    }
    if (b == 2) {
        if (!connection.connectSwitch->isConnected())
            connection.connectSwitch->switchOn(true);
        updateTimer->start(periodAfterUpdate());
        return serialPort->isOpen();
    }
    legacyframe::fillPortSelector(portSelector_);
    // The reopened link forgets the hand until it answers; the transfer goes
    // on with the check form of the version it was started on.
    const std::string versionBefore = handController->softwareVersion;
    // Only the port in use is opened again, and only while it exists: a
    // vanished port is not shown, and no other port is tried in its place.
    if (portSelector_->items().contains(portName)) {
        portSelector_->setCurrentText(portName);
        if (!connection.connectSwitch->isConnected())
            connection.connectSwitch->switchOn(true);
    } else {
        turnSwitchOff();
    }
    if (updateTimer->isActive())
        updateTimer->stop();
    // The port may be gone (the switch then slid back): the window is
    // connected only with it open, or its tick would warn forever.
    connected = serialPort->isOpen();
    if (connected) {
        const uint8_t probe[7] = {0xCD, 0, 0, 0, 0, 0, 0};
        handController->sendNoCheckRequest(1, probe);
    }
    const std::string& versionNow = handController->softwareVersion;
    const int mode = checkSWVersion(QString::fromStdString(versionNow.empty() ? versionBefore : versionNow));
    otaPage->crcMode.store(mode);
    checksumMode.store(mode);
    return connected;
}

int SerialHandWindow::checkSWVersion(const QString& sw)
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
