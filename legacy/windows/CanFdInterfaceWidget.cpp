/*
 * Main window for a hand on a CAN FD adapter: it opens and closes the adapter, polls the hand and
 * spreads the answers over its four pages. The driver object lives on a thread of its own; frames
 * from the pages and the poll timer are emitted as signals of the window and posted to that thread
 * by toDriver(). Replies come back as driver signals or are read from the driver on each timer
 * tick. The connect switch leads into markConnected() or markDisconnected(), which keep the
 * window's and the pages' connection state in step.
 */
#include "legacy/windows/CanFdInterfaceWidget.h"

#include "legacy/canfd/driver/CanFdControlManager.h"
#include "legacy/canfd/ota/K12_CanFdOta.h"
#include "legacy/common/LegacyDialogs.h"
#include "legacy/pressure/PressureVessel.h"
#include "legacy/windows/ControlPanelWidget.h"
#include "legacy/windows/InformationWidget.h"
#include "legacy/windows/TactileReductions.h"
#include "legacy/windows/controls/ModernComboBox.h"
#include "legacy/windows/controls/SliderConnectWidget.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDebug>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Turns the short name shown in the list into the type name openDevice() is given, for example
// "ZCANFD_MINI" into "ZCAN_USBCANFD_MINI". A name outside the three gives an empty string.
QString adapterTypeName(const QString& shown)
{
    if (shown == QLatin1String("ZCANFD_200U"))
        return QStringLiteral("ZCAN_USBCANFD_200U");
    if (shown == QLatin1String("ZCANFD_100U"))
        return QStringLiteral("ZCAN_USBCANFD_100U");
    if (shown == QLatin1String("ZCANFD_MINI"))
        return QStringLiteral("ZCAN_USBCANFD_MINI");
    return QString();
}

} // namespace

CanFdInterfaceWidget::CanFdInterfaceWidget(int model, QString version, QWidget* parent)
    : QMainWindow(parent)
    , model_(model)
    , joints(CanFdControlManager::jointCountForModel(model))
    , version_(std::move(version))
{
    setWindowTitle(QStringLiteral("Kaldor-Bench"));
    setWindowIcon(QIcon(QStringLiteral(":/image/corvane.png")));
    resize(1200, 800);

    // Types carried by signals between threads have to be known to Qt's meta-type system, or a
    // queued delivery cannot copy its arguments.
    registerCanFdFrameType();
    qRegisterMetaType<uint8_t*>("uint8_t*");
    qRegisterMetaType<QByteArray>("QByteArray");

    // Created without a parent because moveToThread() refuses an object that has one; its deletion
    // is therefore tied to the thread's end below.
    canFdManager = new CanFdControlManager(model_, nullptr);
    canFdThread = new QThread(this);
    canFdManager->moveToThread(canFdThread);
    // The driver goes on its own thread once the thread's loop has ended.
    connect(canFdThread, &QThread::finished, canFdManager, &QObject::deleteLater);
    canFdThread->start();

    updateTimer = new QTimer(this);
    connect(updateTimer, &QTimer::timeout, this, &CanFdInterfaceWidget::userMainUpdate);
    // Ticks can start before the pages exist without harm: they are delivered by the event loop,
    // after this constructor, and userMainUpdate() returns until a connection is made.
    updateTimer->start(150);

    // The pointer form is copied here, on the sender's side, and goes on as
    // bytes: the caller's buffer may be gone before the driver's thread runs.
    connect(this, qOverload<CanFdFrame, uint8_t*, int>(&CanFdInterfaceWidget::sendCanfdDataSignal), this,
            [this](CanFdFrame cfd, uint8_t* data, int len) {
                // A null pointer or a length of 0 or less becomes an empty array, so the pointer
                // is not read for a frame without payload.
                const QByteArray bytes = data && len > 0 ? QByteArray(reinterpret_cast<const char*>(data), len)
                                                         : QByteArray();
                emit sendCanfdCopiedSignal(cfd, bytes);
            },
            Qt::DirectConnection);
    // Each request goes to the driver's thread for the adapter open as it is
    // made: one still queued there when the switch closes that adapter is
    // dropped, and never reaches the adapter opened next.
    connect(this, &CanFdInterfaceWidget::sendCanfdCopiedSignal, this, [this](CanFdFrame cfd, QByteArray data) {
        toDriver([cfd, data](CanFdControlManager& m) { m.send_canfd_data_clicket_copied(cfd, data); });
    });
    connect(this, qOverload<CanFdFrame, QByteArray>(&CanFdInterfaceWidget::sendCanfdDataSignal), this,
            [this](CanFdFrame cfd, QByteArray data) {
                toDriver([cfd, data](CanFdControlManager& m) { m.send_canfd_data_clicket_qbytearray(cfd, data); });
            });
    connect(this, &CanFdInterfaceWidget::sendCanfdByteSignal, this, [this](CanFdFrame cfd, QByteArray data, int len) {
        toDriver([cfd, data, len](CanFdControlManager& m) { m.send_canfd_btye_clicket(cfd, data, len); });
    });
    // The driver belongs to another thread, so this automatic connection is queued and the slot
    // runs on the window's thread, where widgets may be touched.
    connect(canFdManager, &CanFdControlManager::canfdErrorSignals, this, &CanFdInterfaceWidget::canfdErrorClicket);

    // Has to come before the connections below, since it creates the information, control and
    // firmware pages they name.
    setupLayout();
    setStyleSheet(legacyframe::windowStyleSheet());

    connect(canFdManager, &CanFdControlManager::manufacturerInformation, this,
            &CanFdInterfaceWidget::manufacturerInformationClicked);
    connect(informationPage, &CanfdInformationWidget::sendCurrentJoint, this,
            &CanFdInterfaceWidget::onCurrentJointClicked);
    connect(controlPanel, &ControlPanelWidget::sendPositionSignal, this, &CanFdInterfaceWidget::onPositionClicked);
    connect(controlPanel, &ControlPanelWidget::sendAllPositionSignal, this,
            &CanFdInterfaceWidget::onAllPositionClicked);
    connect(canFdManager, &CanFdControlManager::canfd_reponse, this, &CanFdInterfaceWidget::canfdReponseClicked);
    connect(firmwarePage, &K12_CanFdOta::sendOtaRequet, this, &CanFdInterfaceWidget::sendOtaUpdateRequetClicked);
    connect(firmwarePage, &K12_CanFdOta::sendOtaPacket, this, &CanFdInterfaceWidget::sendOtaUpdatePacket);
    connect(firmwarePage, qOverload<int, int>(&K12_CanFdOta::resert_signal), this,
            &CanFdInterfaceWidget::resert_clicked);
}

CanFdInterfaceWidget::~CanFdInterfaceWidget()
{
    // Nothing may outlive the window: the update transfer (which relays
    // through it) ends first, then the adapter is closed, and the driver's
    // thread ends, deleting the driver.
    updateTimer->stop();
    // Deleting the page also takes it out of its parent's children, so the later teardown of the
    // page stack does not delete it again.
    delete firmwarePage;
    firmwarePage = nullptr;
    canFdManager->closeDevice();
    canFdThread->quit();
    // Waiting matters because the thread object is a child of this window, and a QThread must not
    // be destroyed while it still runs.
    canFdThread->wait();
    canFdManager = nullptr;
}

// Builds the navigation, side panel and page stack, and wires the switch and buttons last, once
// the widgets their slots use exist. The connection rows and status labels are kept as members
// because the connect and disconnect steps update them later.
void CanFdInterfaceWidget::setupLayout()
{
    const legacyframe::WindowSkeleton frame =
        legacyframe::createWindowSkeleton(this, {tr("主界面"), tr("控制面板"), tr("压力矩阵"), tr("固件升级")});
    QWidget* central = frame.central;
    QHBoxLayout* layout = frame.row;
    navBar = frame.navigation;

    sidePanel = frame.sidePanel;
    deviceTypeCombo = new ModernComboBox(140, sidePanel);
    deviceTypeCombo->addItems({QStringLiteral("ZCANFD_200U"), QStringLiteral("ZCANFD_100U"),
                               QStringLiteral("ZCANFD_MINI")});
    deviceIndexCombo = new ModernComboBox(140, sidePanel);
    deviceIndexCombo->addItems({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
    auto* abitCombo = new ModernComboBox(140, sidePanel);
    abitCombo->addItems({QStringLiteral("1000000")});
    auto* dbitCombo = new ModernComboBox(140, sidePanel);
    dbitCombo->addItems({QStringLiteral("5000000")});
    const legacyframe::HandSidePanel side =
        legacyframe::createHandSidePanel(frame, staticMetaObject.className(),
                                         {{tr("CANFD设备:"), deviceTypeCombo},
                                          {tr("CANFD索引:"), deviceIndexCombo},
                                          {tr("仲裁域波特率:"), abitCombo},
                                          {tr("数据域波特率:"), dbitCombo}},
                                         version_,
                                         {QStringLiteral("color: white; font-size: 11px; min-width: 70px;"),
                                          QStringLiteral("color: white; font-size: 12px; min-width: 60px;"),
                                          QStringLiteral("color: white; font-size: 12px;")});
    connection = side.connection;
    status = side.status;
    connectSwitch = connection.connectSwitch;
    statusTextLabel = connection.statusText;
    statusIconLabel = connection.statusIcon;
    statusValueLabels = status.valueLabels;

    pageStack = new QStackedWidget(central);
    // The pages take pageStack as their parent, so the stack has to exist by now.
    createPages();
    layout->addWidget(pageStack, 3);
    setCentralWidget(central);

    connect(connectSwitch, &SliderConnectWidget::connectionStateChanged, this,
            &CanFdInterfaceWidget::onSliderConnectionChanged);
    // The page number travels as a property on the button, so the slot needs no knowledge of which
    // button was pressed.
    connect(navBar.group, &QButtonGroup::buttonClicked, this,
            [this](QAbstractButton* button) { onNavButtonClicked(button->property("pageIndex").toInt()); });
    // A change of page toggles two buttons, the one left and the one chosen; listening to the
    // toggle refreshes the icons for both.
    connect(navBar.group, &QButtonGroup::idToggled, this, &CanFdInterfaceWidget::onNavButtonToggled);
    updateNavIcons();
}

void CanFdInterfaceWidget::createPages()
{
    informationPage = new CanfdInformationWidget(joints, pageStack);
    controlPanel = new ControlPanelWidget(joints, pageStack);
    pressurePage = new PressureVessel(pageStack);
    firmwarePage = new K12_CanFdOta(pageStack);
    // The order of adding fixes the page numbers: 0 information, 1 control, 2 pressure, 3
    // firmware. It matches the order of the navigation titles, and the tests for pages 1 and 2
    // elsewhere in this class depend on it.
    pageStack->addWidget(informationPage);
    pageStack->addWidget(controlPanel);
    pageStack->addWidget(pressurePage);
    pageStack->addWidget(firmwarePage);
}

void CanFdInterfaceWidget::updateNavIcons()
{
    legacyframe::updateNavIcons(navBar);
}

void CanFdInterfaceWidget::onNavButtonToggled(int, bool)
{
    updateNavIcons();
}

void CanFdInterfaceWidget::onNavButtonClicked(int page)
{
    // Model 4 has no pressure page to show. The click has already checked the button, so the
    // choice is undone here by checking the button of the page still on display.
    if (page == 2 && model_ == 4) {
        LegacyDialogs::information(this, tr("提示"), tr("K4 不支持压力矩阵"));
        // With the group's signals blocked, setting the button back does not reach
        // onNavButtonToggled(), which is why the icons are refreshed by hand afterwards.
        const QSignalBlocker block(navBar.group);
        if (QAbstractButton* previous = navBar.group->button(pageStack->currentIndex()))
            previous->setChecked(true);
        updateNavIcons();
        return;
    }
    currentPage = page;
    // The control and pressure pages get the full width; the side panel shows beside pages 0 and
    // 3.
    sidePanel->setVisible(currentPage != 1 && currentPage != 2);
    pageStack->setCurrentIndex(page);
}

// Posts a send to the driver's thread. The open adapter is noted now, on the caller's side, and
// passed to sendFor() along with the work, so that a request made for one adapter can be told from
// those for the next.
void CanFdInterfaceWidget::toDriver(std::function<void(CanFdControlManager&)> send)
{
    CanFdControlManager* driver = canFdManager;
    QMetaObject::invokeMethod(driver, [driver, adapter = driver->openAdapter(), send = std::move(send)] {
        driver->sendFor(adapter, [&] { send(*driver); });
    });
}

// The third frame field is 0 for these reads, while the position and update frames, which carry a
// payload, set it to 1.
void CanFdInterfaceWidget::sendRead(uint8_t cmd, uint8_t childId)
{
    emit sendCanfdDataSignal(CanFdFrame{cmd, childId, 0});
}

// Opens or closes the adapter as the switch moves. Opening takes two steps, device then channel,
// and a failure of either shows a warning and goes through markDisconnected(), so a device that
// opened but whose channel did not start is closed again.
void CanFdInterfaceWidget::onSliderConnectionChanged(bool on)
{
    // The operator's switch, off or on again, ends the session and whatever
    // was bound to it; the update's own relay keeps it.
    const bool byOperator = !linkCycle.relinking();
    if (byOperator)
        handLink.setReady(false);
    if (!on) {
        markDisconnected();
        return;
    }
    const QString type = adapterTypeName(deviceTypeCombo->currentText());
    const int index = deviceIndexCombo->currentText().toInt();
    if (!canFdManager->openDevice(type, index)) {
        LegacyDialogs::warning(this, tr("打开CANFD"), tr("打开失败"));
        markDisconnected();
        return;
    }
    if (!canFdManager->initChannel({QStringLiteral("0"), QStringLiteral("1000000"), QStringLiteral("5000000")})) {
        LegacyDialogs::warning(this, tr("启动CANFD"), tr("启动失败"));
        markDisconnected();
        return;
    }
    // The session has to be ready before markConnected(), which copies handLink.session() into the
    // firmware and control pages.
    if (byOperator)
        handLink.setReady(true);
    markConnected();
    // Sent after the connected flag is set, because manufacturerInformationClicked() drops a reply
    // that finds the window disconnected.
    sendRead(FdCmdManufacturerInfo, 0);
    sendRead(FdCmdDeviceInfo, 0);
}

void CanFdInterfaceWidget::markConnected()
{
    connected = true;
    firmwarePage->deviceConnected = true;
    firmwarePage->handSession = handLink.session();
    controlPanel->deviceConnected.store(true);
    controlPanel->handSession = handLink.session();
    legacyframe::readVersionRows(statusValueLabels, firmwarePage->firmwareVersion, firmwarePage->hardwareVersion,
                                 firmwarePage->serialNumber);
    legacyframe::showLinkUp(connection, staticMetaObject.className());
}

// Also the clean-up after a failed open, so it may run when no connection was ever marked. It
// leaves the hand session alone; ending that is up to the switch's handler, which knows whether
// the operator moved it.
void CanFdInterfaceWidget::markDisconnected()
{
    canFdManager->closeDevice();
    connected = false;
    firmwarePage->deviceConnected = false;
    controlPanel->deviceConnected.store(false);
    legacyframe::showLinkDown(connection, statusValueLabels, staticMetaObject.className());
    informationPage->clearJointValues();
}

// One poll, every 150 ms while connected. The four reads are posted and not waited for, so the
// values shown below are those the driver holds at this moment, and an answer to this tick's reads
// may show up on a later one.
void CanFdInterfaceWidget::userMainUpdate()
{
    if (!connected)
        return;
    sendRead(FdCmdPositionControl, 0);
    sendRead(FdCmdErrorReport, 0);
    sendRead(FdCmdTemperatureReport, 0);
    sendRead(FdCmdCurrentReport, 0);
    informationPage->updateJointValues(canFdManager->jointValues(currentJoint));
    // The action panel's row of reported positions, as the serial window keeps it.
    const QList<int> reported = canFdManager->positions();
    std::vector<uint16_t> positions;
    // Bounded by the model's joint count as well as by the list, so a shorter report gives a
    // shorter row and extra entries are left out.
    for (int i = 0; i < joints && i < reported.size(); ++i)
        positions.push_back(uint16_t(reported.at(i)));
    controlPanel->showActualPositions(positions);
    // The tactile reads go out just while the pressure page is on display: with sensors 1 to 7 a
    // tick then posts 11 reads instead of 4.
    if (pageStack->currentIndex() == 2) {
        for (uint8_t sensor = 1; sensor <= 7; ++sensor)
            sendRead(FdCmdTactileData, sensor);
        updatePressurePage();
    }
}

void CanFdInterfaceWidget::updatePressurePage()
{
    const QMap<int, QList<int>> records = canFdManager->tactileRecordsCopy();
    // The reduction needs the records of all seven sensors; until they have arrived the page keeps
    // what it last showed.
    if (records.size() != 7)
        return;
    const tactile::RegionValues reduced = tactile::reduceCanFdRecords(records);
    pressurePage->setRegionData(reduced.regions);
    pressurePage->updateTotals(reduced.totals);
}

void CanFdInterfaceWidget::manufacturerInformationClicked(QStringList list)
{
    // The driver decodes on its own thread: a reply already on its way when
    // the switch went off arrives after the disconnection, and is not this
    // window's any more.
    if (!connected)
        return;
    // Entry order of the reply: model, serial number, hardware version,
    // firmware version, supply voltage, degrees of freedom. A shorter list
    // (the older command set's replies) fills only the rows it reaches.
    legacyframe::showManufacturerInformation(statusValueLabels, list);
    // Comes after the rows are filled, since the firmware page's version fields are taken from
    // those labels and not from the list.
    legacyframe::readVersionRows(statusValueLabels, firmwarePage->firmwareVersion, firmwarePage->hardwareVersion,
                                 firmwarePage->serialNumber);
    firmwarePage->deviceConnected = true;
}

void CanFdInterfaceWidget::onCurrentJointClicked(int index)
{
    // Takes effect at the next tick, when userMainUpdate() asks the driver for this joint's
    // values.
    currentJoint = index;
}

void CanFdInterfaceWidget::onPositionClicked(int index, int pos)
{
    // The joint index goes out as the frame's child id; the form for all joints below uses child
    // id 0 and carries the positions together in one payload.
    emit sendCanfdDataSignal(CanFdFrame{FdCmdPositionControl, uint8_t(index), 1}, legacyframe::positionPayload(pos));
}

void CanFdInterfaceWidget::onAllPositionClicked(std::vector<uint16_t> pos)
{
    // The buffer goes by value: nothing is left to free on either side.
    emit sendCanfdDataSignal(CanFdFrame{FdCmdPositionControl, 0, 1}, legacyframe::positionsPayload(pos));
}

void CanFdInterfaceWidget::sendOtaUpdateRequetClicked(int id, QByteArray data, int len)
{
    emit sendCanfdByteSignal(CanFdFrame{FdCmdOtaRequest, uint8_t(id), 1}, data, len);
}

void CanFdInterfaceWidget::sendOtaUpdatePacket(QByteArray data)
{
    // The length is fixed at 64 here, not taken from the array; for the request above the caller
    // supplies it.
    emit sendCanfdByteSignal(CanFdFrame{FdCmdOtaPacket, 0, 1}, data, 64);
}

void CanFdInterfaceWidget::canfdReponseClicked(int ret, int child_id)
{
    // The fields are written with store() and the status goes first, so code that sees the new
    // child id finds the status belonging to it already there.
    firmwarePage->otaStatus.store(ret);
    firmwarePage->replyChildId.store(child_id);
}

void CanFdInterfaceWidget::sendRecvSemaphoreClicket()
{
    // The reply status counts only once the driver has flagged a reply with 1; until then 99 is
    // stored in its place.
    firmwarePage->otaStatus.store(canFdManager->otaReplied.load() == 1 ? canFdManager->otaReplyStatus.load() : 99);
}

void CanFdInterfaceWidget::canfdErrorClicket(int type, int data)
{
    // Type 1 prints its code in decimal, type 2 its frame id in hexadecimal, so 291 reads "123".
    // The unsigned cast keeps an id with the top bit set from printing as a negative number. Other
    // types are ignored.
    if (type == 1)
        qDebug().noquote() << QStringLiteral("发送数据失败, 错误码：") + QString::number(data);
    else if (type == 2)
        qDebug().noquote() << QStringLiteral("错误帧id: ") + QString::number(uint32_t(data), 16);
}

void CanFdInterfaceWidget::resert_clicked(int a, int)
{
    // The update's own close and reopen of its adapter: the session stays.
    linkCycle.relink(
        [this, a] {
            // A nonzero first argument closes the adapter and 0 opens it again; each branch moves
            // the switch only if it is not already in the wanted position.
            if (a != 0) {
                if (connectSwitch->isConnected())
                    connectSwitch->switchOff(true);
                // Repeated outside the switch's own handling, so that the link is down here even
                // when the switch was already off.
                connected = false;
                canFdManager->closeDevice();
            } else if (!connectSwitch->isConnected()) {
                connectSwitch->switchOn(true);
            }
            return true;
        },
        [] {});
}
