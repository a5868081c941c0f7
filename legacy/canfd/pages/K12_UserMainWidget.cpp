/*
 * Wires up a hand's main page: the constructor builds the controls and four stacked pages, starts
 * the driver object on its own thread, and then runs a poll timer. Requests leave as signals
 * carrying a CAN-FD frame and a byte copy; replies come back as driver signals to slots that
 * update the labels or a page. Opening, closing and reading stored positions bypass the signals
 * and call the driver directly. The connected flag gates the periodic poll and the parameter
 * reads. Joint numbers count from 1, while reply lists count from 0.
 */
#include "legacy/canfd/pages/K12_UserMainWidget.h"

#include "legacy/common/LegacyDialogs.h"

#include "legacy/canfd/driver/CanFdControlManager.h"
#include "legacy/canfd/ota/K12_CanFdOta.h"
#include "legacy/canfd/pages/K12ActionsPath.h"
#include "legacy/canfd/pages/K12_UserControlNewWidget.h"
#include "legacy/canfd/pages/K12_UserPlot.h"
#include "legacy/canfd/pages/K12_UserSeleteWidget.h"
#include "legacy/common/LegacyDialogs.h"
#include "legacy/pressure/PressureDisplayWidget.h"
#include "legacy/serial/window/ActionsFile.h"

#include <QComboBox>
#include <QDebug>
#include <QFormLayout>
#include <QGraphicsOpacityEffect>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Packs each value as two bytes, low byte first, so 4000 (0x0FA0) becomes A0 0F and twelve
// positions become 24 bytes. An empty vector gives an empty array.
QByteArray u16s(const std::vector<uint16_t>& values)
{
    QByteArray b;
    for (uint16_t v : values)
        b.append(char(v & 0xFF)).append(char(v >> 8));
    return b;
}

} // namespace

K12_UserMainWidget::K12_UserMainWidget(QWidget* parent)
    : QWidget(parent)
{
    // CanFdFrame travels through queued signals between threads, which need a registered metatype,
    // so this comes before the connections made in startDriver().
    registerCanFdFrameType();
    setObjectName(QStringLiteral("K12_UserMainWidget"));
    auto* root = new QHBoxLayout(this);

    // Left: connection, identity, functions.
    auto* left = new QVBoxLayout;
    auto* title = new QLabel(QStringLiteral("Kaldor Bench"), this);
    title->setObjectName(QStringLiteral("label_title"));
    left->addWidget(title);
    left->addWidget(buildStatusBox());
    left->addWidget(buildFunctionsBox());
    left->addStretch();
    root->addLayout(left, 1);
    // Right: navigation and the page stack.
    root->addLayout(buildPageColumn(), 4);
    // Links slots named on_<objectName>_clicked to child buttons by object name, so the buttons
    // must already exist and be named here. The navigation buttons have no object names and are
    // connected by hand in buildPageColumn().
    QMetaObject::connectSlotsByName(this);

    // The order matters: buildPageColumn() has created the pages that connectPages() dereferences,
    // and the timer starts last, when both manager and pages are in place.
    startDriver();
    connectPages();

    updateTimer.setInterval(400);
    connect(&updateTimer, &QTimer::timeout, this, &K12_UserMainWidget::user_main_update);
    updateTimer.start();
}

// The adapter's choices, the connect buttons and the device's identity.
QGroupBox* K12_UserMainWidget::buildStatusBox()
{
    auto* status = new QGroupBox(tr("状态"), this);
    auto* form = new QFormLayout(status);
    auto combo = [status](const char* name, const QStringList& items) {
        auto* c = new QComboBox(status);
        c->setObjectName(QString::fromLatin1(name));
        c->addItems(items);
        return c;
    };
    // The current text, not the row, is what openAndStart() passes on for the adapter and its
    // index. Picking the third entry of the index box therefore opens index 3, not 2.
    m_device = combo("combo_device", { "ZCAN_USBCANFD_200U", "ZCAN_USBCANFD_100U", "ZCAN_USBCANFD_MINI" });
    m_index = combo("combo_index", { "0", "1", "3", "4" });
    m_protocol = combo("combo_protocol", { "CANFD" });
    m_abit = combo("combo_abit", { "1Mbps" });
    m_dbit = combo("combo_dbit", { "5Mbps" });
    form->addRow(tr("设备："), m_device);
    form->addRow(tr("索引："), m_index);
    form->addRow(tr("协议："), m_protocol);
    form->addRow(tr("仲裁域波特率："), m_abit);
    form->addRow(tr("数据域波特率："), m_dbit);
    btn_connect = new QPushButton(tr("连接"), status);
    btn_connect->setObjectName(QStringLiteral("btn_connect"));
    btn_disconnect = new QPushButton(tr("断开"), status);
    btn_disconnect->setObjectName(QStringLiteral("btn_disconnect"));
    // Only one of the two buttons is enabled at a time; the connect and disconnect slots swap
    // them.
    btn_disconnect->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btn_connect);
    buttons->addWidget(btn_disconnect);
    form->addRow(buttons);
    // Adds one caption and value row to the form and returns the value label, so the rows appear
    // in the order of the calls below.
    auto value = [status, form](const char* name, const QString& caption, const QString& initial) {
        auto* l = new QLabel(initial, status);
        l->setObjectName(QString::fromLatin1(name));
        form->addRow(caption, l);
        return l;
    };
    m_status = value("label_status", tr("连接状态："), tr("未连接"));
    m_deviceId = value("label_device_id", tr("设备 ID ："), QString());
    m_model = value("label_model", tr("设备型号："), QString());
    m_serial = value("label_serial", tr("序列号："), QString());
    m_hardware = value("label_hardware", tr("硬件版本："), QString());
    m_software = value("label_software", tr("软件版本："), QString());
    m_voltage = value("label_voltage", tr("供电电压："), QString());
    return status;
}

QGroupBox* K12_UserMainWidget::buildFunctionsBox()
{
    auto* functions = new QGroupBox(tr("功能"), this);
    auto* fl = new QVBoxLayout(functions);
    // The first string of each pair is part of a contract with connectSlotsByName():
    // btn_open_action is matched to on_btn_open_action_clicked(). Renaming one side alone leaves
    // the button without effect.
    const std::pair<const char*, QString> fButtons[] = { { "btn_initial_position", tr("回到初始位置") },
        { "btn_save_current_pos", tr("保存当前位置") }, { "btn_update_actions", tr("刷新配置") },
        { "btn_open_action", tr("打开配置") } };
    for (const auto& [name, text] : fButtons) {
        auto* b = new QPushButton(text, functions);
        b->setObjectName(QString::fromLatin1(name));
        fl->addWidget(b);
    }
    return functions;
}

QVBoxLayout* K12_UserMainWidget::buildPageColumn()
{
    auto* right = new QVBoxLayout;
    auto* nav = new QHBoxLayout;
    const QString navTexts[] = { tr("主界面"), tr("参数"), tr("压力矩阵"), QStringLiteral("OTA") };
    // The navigation order matches the page order in the stack, so entry 0 is the control page and
    // entry 3 the firmware page.
    for (const QString& text : navTexts) {
        auto* b = new QPushButton(text, this);
        b->setCheckable(true);
        navButtons.append(b);
        nav->addWidget(b);
        connect(b, &QPushButton::clicked, this, &K12_UserMainWidget::button_clicked);
    }
    // A stacked widget shows the first page added to it, so the first button starts out checked to
    // match.
    navButtons[0]->setChecked(true);
    right->addLayout(nav);
    m_stack = new QStackedWidget(this);
    controlPage = new K12_UserControlNewWidget(m_stack);
    paramPage = new K12_UserSeleteWidget(m_stack);
    pressurePage = new PressureDisplayWidget(m_stack);
    otaPage = new K12_CanFdOta(m_stack);
    // The order of these calls fixes the page indices. button_clicked() maps captions to 0 to 3,
    // and user_main_update() tests for 2 to find the pressure page, so a page inserted in between
    // means changing both.
    m_stack->addWidget(controlPage);
    m_stack->addWidget(paramPage);
    m_stack->addWidget(pressurePage);
    m_stack->addWidget(otaPage);
    right->addWidget(m_stack);
    return right;
}

// The driver on a thread of the page's own.
void K12_UserMainWidget::startDriver()
{
    // Created without a parent because moveToThread() refuses an object that has one. The page
    // therefore owns it by hand and deletes it in the destructor.
    manager = new CanFdControlManager(2);
    manager->moveToThread(&m_managerThread);
    // Since the manager lives on m_managerThread, signals emitted by this page are queued and its
    // slots run over there. Signals the manager emits from that thread are queued the other way,
    // so the slots below may touch widgets.
    connect(this, &K12_UserMainWidget::send_canfd_data_bytes, manager, &CanFdControlManager::send_canfd_data_clicket_copied);
    connect(this, &K12_UserMainWidget::send_canfd_byte_signal, manager, &CanFdControlManager::send_canfd_btye_clicket);
    connect(manager, &CanFdControlManager::canfd_reponse, this, &K12_UserMainWidget::canfd_reponse_clicked);
    connect(manager, &CanFdControlManager::canfdErrorSignals, this, &K12_UserMainWidget::canfdErrorClicket);
    connect(manager, &CanFdControlManager::manufacturerInformation, this, &K12_UserMainWidget::manufacturerInformationClicked);
    connect(manager, &CanFdControlManager::deviceInformationAll, this, &K12_UserMainWidget::deviceInformationAllClicked);
    connect(manager, &CanFdControlManager::positionControlAll, this, &K12_UserMainWidget::positionControlAllClicked);
    connect(manager, &CanFdControlManager::currentThresholdAll, this, &K12_UserMainWidget::currentThresholdAllClicked);
    connect(manager, &CanFdControlManager::temperatureThresholdAll, this, &K12_UserMainWidget::temperatureThresholdAllClicked);
    connect(manager, &CanFdControlManager::controlModeAll, this, &K12_UserMainWidget::controlModeAllClicked);
    connect(manager, &CanFdControlManager::torqueControlAll, this, &K12_UserMainWidget::torqueControlAllClicked);
    connect(manager, &CanFdControlManager::speedControlAll, this, &K12_UserMainWidget::speedControlAllClicked);
    connect(manager, &CanFdControlManager::errorReportingAll, this, &K12_UserMainWidget::errorReportingAllClicked);
    connect(manager, &CanFdControlManager::temperatureReportingAll, this, &K12_UserMainWidget::temperatureReportingAllClicked);
    connect(manager, &CanFdControlManager::currentReportingAll, this, &K12_UserMainWidget::currentReportingAllClicked);
    m_managerThread.start();
}

// The pages' wishes, turned into requests by this page.
void K12_UserMainWidget::connectPages()
{
    connect(paramPage, &K12_UserSeleteWidget::send_switch_signal, this, &K12_UserMainWidget::recv_switch_clicked);
    connect(paramPage, &K12_UserSeleteWidget::send_set_data_signal, this, &K12_UserMainWidget::send_set_data_clicked);
    connect(controlPage, &K12_UserControlNewWidget::send_set_pos_signal, this, &K12_UserMainWidget::recv_set_pos_clicked);
    connect(controlPage, &K12_UserControlNewWidget::send_all_pos_signal, this, &K12_UserMainWidget::recv_all_pos_clicked);
    connect(controlPage, &K12_UserControlNewWidget::send_save_json_file_signal, this,
        &K12_UserMainWidget::recv_save_json_file_clicked);
    connect(otaPage, &K12_CanFdOta::sendOtaRequet, this, &K12_UserMainWidget::sendOtaUpdateRequetClicked);
    connect(otaPage, &K12_CanFdOta::sendOtaPacket, this, &K12_UserMainWidget::sendOtaUpdatePacket);
    // The firmware page has two signals of the same name, as this page has two slots, so qOverload
    // picks the matching pair by argument list.
    connect(otaPage, qOverload<int, int>(&K12_CanFdOta::resert_signal), this, qOverload<int, int>(&K12_UserMainWidget::resert_clicked));
    connect(otaPage, qOverload<int>(&K12_CanFdOta::resert_signal), this, qOverload<int>(&K12_UserMainWidget::resert_clicked));
    connect(otaPage, &K12_CanFdOta::obtain_upgrade_return_value, this, &K12_UserMainWidget::obtain_upgrade_return_value_clicked);
    connect(otaPage, &K12_CanFdOta::send_recv_semaphore_signal, this, &K12_UserMainWidget::send_recv_semaphore_clicket);
}

K12_UserMainWidget::~K12_UserMainWidget()
{
    updateTimer.stop();
    // The pages go first (the firmware page joins its thread), then the driver's thread.
    delete m_stack;
    m_stack = nullptr;
    // quit() ends the thread's event loop and wait() blocks until the thread has finished. Only
    // after that may the manager be deleted from this thread, since no slot of it can still be
    // running there.
    m_managerThread.quit();
    m_managerThread.wait();
    delete manager;
}

// All three overloads end here. A null pointer or a length of zero or less sends an empty array.
// The byte copy is also what lets callers pass small arrays from their own stack, which are gone
// by the time the queued slot runs.
void K12_UserMainWidget::send_canfd_data_signal(CanFdFrame cfd, uint8_t* data, int len)
{
    QByteArray copy;
    if (data && len > 0)
        copy = QByteArray(reinterpret_cast<const char*>(data), len);
    emit send_canfd_data_bytes(cfd, copy);
}

void K12_UserMainWidget::send_canfd_data_signal(CanFdFrame cfd, uint8_t* data)
{
    send_canfd_data_signal(cfd, data, 0);
}

void K12_UserMainWidget::send_canfd_data_signal(CanFdFrame cfd)
{
    send_canfd_data_signal(cfd, nullptr, 0);
}

// Sends a request without payload for all joints. In the frames built here the third field is 0
// for such reads and 1 for requests that carry data.
void K12_UserMainWidget::read(uint8_t cmd)
{
    send_canfd_data_signal(CanFdFrame { cmd, 0, 0 });
}

void K12_UserMainWidget::showBox(bool warning, const QString& title, const QString& text)
{
    if (warning)
        QMessageBox::warning(this, title, text, QMessageBox::Ok);
    else
        QMessageBox::information(this, title, text, QMessageBox::Ok);
}

// A cancelled dialog and an accepted empty text both return an empty string, so callers cannot
// tell them apart and must decide what an empty name means.
QString K12_UserMainWidget::askActionName()
{
    bool ok = false;
    const QString name = QInputDialog::getText(this, tr("输入弹窗"), tr("请输入动作名称:"), QLineEdit::Normal, QString(), &ok);
    return ok ? name : QString();
}

void K12_UserMainWidget::openInEditor(const QString& path)
{
    // The desktop's own application for the file, as the serial windows do:
    // an editor named by the program would exist on one system only.
    LegacyDialogs::openLocalFile(path);
}

// Calls the driver directly instead of through a signal, because the caller needs the results at
// once. The channel is set up only after the device has opened, and the first failure shows its
// own box and returns false.
bool K12_UserMainWidget::openAndStart()
{
    if (!manager->openDevice(m_device->currentText(), m_index->currentText().toInt())) {
        showBox(true, QStringLiteral("打开CANFD"), QStringLiteral("打开失败"));
        return false;
    }
    if (!manager->initChannel({ QStringLiteral("0"), m_abit->currentText(), m_dbit->currentText() })) {
        showBox(true, QStringLiteral("启动CANFD"), QStringLiteral("启动失败"));
        return false;
    }
    return true;
}

void K12_UserMainWidget::on_btn_connect_clicked()
{
    // A failed attempt leaves the flags, controls and labels as they were; openAndStart() has
    // already told the user.
    if (!openAndStart())
        return;
    connected = true;
    // The firmware and control pages keep their own copies of the online state, so they are set
    // here together with connected and cleared together on disconnect.
    otaPage->connected = true;
    controlPage->deviceOnline = true;
    for (QWidget* w : std::initializer_list<QWidget*> { m_device, m_index, m_protocol, m_abit, m_dbit, btn_connect })
        w->setEnabled(false);
    btn_disconnect->setEnabled(true);
    m_status->setText(QStringLiteral("设备在线"));
    m_status->setStyleSheet(QStringLiteral("color: green; font-size: 11px;"));
    // The identity is requested once per connect instead of on each poll. The replies fill the
    // labels through manufacturerInformationClicked() and deviceInformationAllClicked().
    read(FdCmdManufacturerInfo);
    read(FdCmdDeviceInfo);
}

void K12_UserMainWidget::on_btn_disconnect_clicked()
{
    manager->closeDevice();
    // The poll timer keeps running after a disconnect; clearing this flag makes user_main_update()
    // return at once.
    connected = false;
    otaPage->connected = false;
    controlPage->deviceOnline = false;
    // The protocol and bit-rate boxes stay disabled after a disconnect, each having a single
    // entry. Only the adapter and its index can be chosen again.
    for (QWidget* w : std::initializer_list<QWidget*> { m_protocol, m_abit, m_dbit, btn_disconnect })
        w->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*> { btn_connect, m_device, m_index })
        w->setEnabled(true);
    m_status->setText(QStringLiteral("设备离线"));
    m_status->setStyleSheet(QStringLiteral("color: red; font-size: 11px;"));
}

// Follows the firmware page's requests about the connection. A nonzero a puts the page offline and
// closes the device, whatever b is. With a at 0, b equal to 2 runs the full connect, including the
// identity reads, and any other b just reopens the adapter and marks it online.
void K12_UserMainWidget::resert_clicked(int a, int b)
{
    if (a != 0) {
        btn_connect->setStyleSheet(QString());
        for (QWidget* w : std::initializer_list<QWidget*> { btn_connect, m_device, m_index })
            w->setEnabled(true);
        btn_disconnect->setEnabled(false);
        m_status->setText(QStringLiteral("设备离线"));
        m_status->setStyleSheet(QStringLiteral("color: red; font-size: 11px;"));
        connected = false;
        manager->closeDevice();
        return;
    }
    if (b == 2) {
        on_btn_connect_clicked();
        // Starting a running timer restarts its interval, so the next poll comes a full 400 ms
        // after this connect.
        updateTimer.start(400);
        return;
    }
    if (!openAndStart())
        return;
    btn_connect->setStyleSheet(QStringLiteral("background-color: green;"));
    m_status->setText(QStringLiteral("设备在线"));
    btn_connect->setEnabled(false);
    btn_disconnect->setEnabled(true);
    connected = true;
}

// Passes 1 for b, so a value of 0 takes the plain reopening path and not the full connect.
void K12_UserMainWidget::resert_clicked(int a)
{
    resert_clicked(a, 1);
}

// Runs on each timer tick. The four reads are only queued here; their replies arrive later through
// the matching ...AllClicked slots.
void K12_UserMainWidget::user_main_update()
{
    if (!connected)
        return;
    read(FdCmdPositionControl);
    read(FdCmdErrorReport);
    read(FdCmdTemperatureReport);
    read(FdCmdCurrentReport);
    // Page 2 is the pressure page. While another page is shown, the tactile records are neither
    // copied nor drawn.
    if (m_stack->currentIndex() != 2)
        return;
    // Sensors 1 to 7 (keys 0 to 6) fill the seven grids in their order:
    // thumb, index, middle, ring and little finger (16 values each), palm
    // and back of the hand (25 each). A record not held gives zeros.
    QList<int> lists[7];
    for (int key = 0; key < 7; ++key) {
        const int size = key < 5 ? 16 : 25;
        QList<int> record;
        {
            // The lock covers only the copy of one record, so the driver's side is not held up
            // while the lists are trimmed and drawn. The seven records may therefore come from
            // slightly different moments.
            std::lock_guard lock(manager->tactileMutex);
            record = manager->tactileRecords.value(key);
        }
        // Brings the record to exactly the grid's size: extra values are cut and missing ones
        // become 0. A palm record (key 5) of 20 values gets five zeros to reach 25.
        record = record.mid(0, size);
        while (record.size() < size)
            record.append(0);
        lists[key] = record;
    }
    pressurePage->updateAllPressures({ lists[0], lists[1], lists[2], lists[3], lists[4], lists[5], lists[6] });
}

void K12_UserMainWidget::recv_switch_clicked(int in)
{
    if (!connected)
        return;
    // The replies carry values for the joints without naming the one asked about, so paramValue()
    // picks the entry by this field when the reply arrives. If the user switches again in between,
    // a late reply is shown for the newer joint.
    selectedJoint = in;
    for (uint8_t cmd : { FdCmdCurrentThreshold, FdCmdTemperatureThreshold, FdCmdControlMode, FdCmdTorqueControl, FdCmdSpeedControl })
        read(cmd);
}

// Writes one parameter of one joint as 16 bits, low byte first: 300 (0x012C) goes out as 2C 01.
// Higher bits of value are dropped, and joint and cmd are narrowed to 8 bits.
void K12_UserMainWidget::send_set_data_clicked(int joint, int cmd, int value)
{
    uint8_t bytes[2] = { uint8_t(value & 0xFF), uint8_t((value >> 8) & 0xFF) };
    send_canfd_data_signal(CanFdFrame { uint8_t(cmd), uint8_t(joint), 1 }, bytes, 2);
}

// Moves a single joint, with the same byte order as send_set_data_clicked(): 2048 (0x0800) goes
// out as 00 08.
void K12_UserMainWidget::recv_set_pos_clicked(int index, int pos)
{
    uint8_t bytes[2] = { uint8_t(pos & 0xFF), uint8_t((pos >> 8) & 0xFF) };
    send_canfd_data_signal(CanFdFrame { FdCmdPositionControl, uint8_t(index), 1 }, bytes, 2);
}

// Sends the positions in one frame with 0 in the joint field, where a single move carries the
// joint's index. The payload grows by two bytes per entry, and its entries are in joint order.
void K12_UserMainWidget::recv_all_pos_clicked(std::vector<uint16_t> pos)
{
    QByteArray b = u16s(pos);
    send_canfd_data_signal(CanFdFrame { FdCmdPositionControl, 0, 1 }, reinterpret_cast<uint8_t*>(b.data()), int(b.size()));
}

void K12_UserMainWidget::on_btn_initial_position_clicked()
{
    // One target per joint, twelve in all, in the order recv_all_pos_clicked() packs them.
    recv_all_pos_clicked({ 4000, 4000, 4000, 2048, 4000, 4000, 2048, 4000, 2048, 4000, 2000, 2000 });
}

// Builds an object with the name and the keys pos_axis_1 to pos_axis_12. Key k takes entry k - 1;
// a shorter list leaves 0 in the remaining keys, and entries past the twelfth are ignored.
void K12_UserMainWidget::storeAction(const QString& name, const QList<int>& positions)
{
    QJsonObject o { { QStringLiteral("name"), name } };
    for (int k = 1; k <= 12; ++k)
        o.insert(QStringLiteral("pos_axis_%1").arg(k), positions.value(k - 1, 0));
    ActionsFile::storeAsync(k12pages::actionsPath(), o); // on a pool thread, with its own copy
}

void K12_UserMainWidget::on_btn_save_current_pos_clicked()
{
    const QString name = askActionName();
    if (name.isEmpty()) {
        qDebug() << "input nullptr";
        return;
    }
    QList<int> positions = manager->positions(); // a copy taken under the driver's lock
    // A hand that reports ten positions gets 0 for axes 11 and 12, so the stored action still has
    // twelve.
    if (positions.size() == 10)
        positions << 0 << 0;
    storeAction(name, positions);
}

// Here an empty answer, including a cancelled dialog, falls back to the name s that came with the
// signal. Nothing is stored only when both are empty, unlike on_btn_save_current_pos_clicked(),
// which gives up at once.
void K12_UserMainWidget::recv_save_json_file_clicked(QString s, QList<uint16_t> vec)
{
    QString name = askActionName();
    if (name.isEmpty())
        name = s;
    if (name.isEmpty())
        return;
    storeAction(name, QList<int>(vec.begin(), vec.end()));
}

void K12_UserMainWidget::on_btn_update_actions_clicked()
{
    if (controlPage->loadActionFile())
        showBox(false, QStringLiteral("提示"), QStringLiteral("更新成功"));
    else
        showBox(true, QStringLiteral("警告"), QStringLiteral("更新失败"));
}

void K12_UserMainWidget::on_btn_open_action_clicked()
{
    openInEditor(k12pages::actionsPath());
}

void K12_UserMainWidget::manufacturerInformationClicked(QStringList list)
{
    // The list's order is fixed: model, serial number, hardware version, software version,
    // voltage. value() yields an empty string for a missing entry, so a short reply clears the
    // remaining labels instead of failing.
    m_model->setText(list.value(0));
    m_serial->setText(list.value(1));
    m_hardware->setText(list.value(2));
    m_software->setText(list.value(3));
    m_voltage->setText(list.value(4));
    // The firmware page gets its copies from the labels, so these lines must follow the setText()
    // calls above or it would keep the previous device's data.
    otaPage->softwareVersion = m_software->text();
    otaPage->hardwareVersion = m_hardware->text();
    otaPage->serialNumber = m_serial->text();
}

void K12_UserMainWidget::deviceInformationAllClicked(QList<int> list)
{
    if (!list.isEmpty())
        m_deviceId->setText(QString::number(list[0]));
}

void K12_UserMainWidget::positionControlAllClicked(QList<int> list)
{
    showJointPositions(controlPage, list);
}

// Shows one joint's entry of a reply on the parameter page. Joint 3 reads list[2]; joint 0, the
// value before any selection, and joints beyond the list are dropped. The command string tells the
// page which parameter the value belongs to.
void K12_UserMainWidget::paramValue(const char* command, const QList<int>& list)
{
    const int joint = selectedJoint.load();
    if (joint < 1 || joint > list.size())
        return;
    paramPage->setParamValue(QString::fromLatin1(command), list[joint - 1]);
}

void K12_UserMainWidget::currentThresholdAllClicked(QList<int> list) { paramValue("3", list); }
void K12_UserMainWidget::temperatureThresholdAllClicked(QList<int> list) { paramValue("4", list); }
void K12_UserMainWidget::controlModeAllClicked(QList<int> list) { paramValue("10", list); }
void K12_UserMainWidget::torqueControlAllClicked(QList<int> list) { paramValue("11", list); }
void K12_UserMainWidget::speedControlAllClicked(QList<int> list) { paramValue("12", list); }
void K12_UserMainWidget::errorReportingAllClicked(QList<int>) { }

void K12_UserMainWidget::temperatureReportingAllClicked(QList<int> list)
{
    // The plot follows a single joint, numbered from 1, so joint 1 reads the first entry. A number
    // below 1 or past the end of the reply adds no point.
    const int j = controlPage->plotJoint;
    if (j >= 1 && j <= list.size())
        controlPage->plot->addTemperaturePoint(uint16_t(list[j - 1]));
}

void K12_UserMainWidget::currentReportingAllClicked(QList<int> list)
{
    const int j = controlPage->plotJoint;
    if (j >= 1 && j <= list.size())
        controlPage->plot->addCurrentPoint(uint16_t(list[j - 1]));
}

void K12_UserMainWidget::canfd_reponse_clicked(int ret, int child_id)
{
    // The reply reaches the firmware page through atomic fields, not a call. Each new reply
    // overwrites the last, so only the latest result can be read there.
    otaPage->otaStatus.exchange(ret);
    otaPage->replyChildId.exchange(child_id);
}

// Only logs; kinds other than 1 and 2 are ignored.
void K12_UserMainWidget::canfdErrorClicket(int type, int data)
{
    if (type == 1)
        qDebug().noquote() << QStringLiteral("发送数据失败, 错误码：") + QString::number(data);
    else if (type == 2)
        qDebug().noquote() << QStringLiteral("错误帧id: ") + (data < 0 ? QStringLiteral("-") + QString::number(-qint64(data), 16) : QString::number(data, 16));
}

// The target's id travels in the frame's second field. Packets sent by sendOtaUpdatePacket() carry
// 0 there and a fixed length of 64.
void K12_UserMainWidget::sendOtaUpdateRequetClicked(int id, QByteArray data, int len)
{
    emit send_canfd_byte_signal(CanFdFrame { FdCmdOtaRequest, uint8_t(id), 1 }, data, len);
}

void K12_UserMainWidget::sendOtaUpdatePacket(QByteArray data)
{
    emit send_canfd_byte_signal(CanFdFrame { FdCmdOtaPacket, 0, 1 }, data, 64);
}

void K12_UserMainWidget::send_recv_semaphore_clicket()
{
    // Released directly from this thread instead of by a queued signal, so a waiter wakes without
    // the driver's event loop having to run first.
    manager->receiveSemaphore.release();
}

void K12_UserMainWidget::obtain_upgrade_return_value_clicked() { }

void K12_UserMainWidget::recv_matrix_id(int id)
{
    matrixId = id;
}

// Starts a page change by fading out the current page; the switch itself waits in the finished
// handler. sender() tells which button was clicked and is null when the slot is called directly,
// in which case nothing happens.
void K12_UserMainWidget::button_clicked()
{
    auto* sender = qobject_cast<QPushButton*>(QObject::sender());
    if (!sender)
        return;
    QWidget* shown = m_stack->currentWidget();
    auto* effect = new QGraphicsOpacityEffect(shown);
    // The widget takes ownership of the effect and deletes any earlier one, so a page carries at
    // most one effect however often it is faded.
    shown->setGraphicsEffect(effect);
    auto* fadeOut = new QPropertyAnimation(effect, "opacity");
    fadeOut->setDuration(300);
    fadeOut->setStartValue(1.0);
    fadeOut->setEndValue(0.0);
    fadeOut->setEasingCurve(QEasingCurve::OutQuad);
    // The button is watched because 300 ms pass before the handler runs; should it be gone by
    // then, the change is dropped.
    QPointer<QPushButton> button(sender);
    connect(fadeOut, &QPropertyAnimation::finished, this, [this, button] {
        if (!button)
            return;
        // The caption identifies the page. Both the buttons and these comparisons use tr() in the
        // same class, so they match as long as the language stays the same; a new caption must be
        // changed in both places.
        const QString text = button->text();
        int index = -1;
        if (text == tr("主界面"))
            index = 0;
        else if (text == tr("参数"))
            index = 1;
        else if (text == tr("压力矩阵"))
            index = 2;
        else if (text == QLatin1String("OTA"))
            index = 3;
        if (index < 0)
            return;
        showPage(index, button);
    });
    fadeOut->start(QAbstractAnimation::DeleteWhenStopped);
}

// Switches the stack while the old page is fully faded, then fades the new one in. The old page
// keeps its effect at opacity 0 until it is shown again and gets a fresh effect here.
void K12_UserMainWidget::showPage(int index, QPushButton* sender)
{
    m_stack->setCurrentIndex(index);
    for (QPushButton* b : navButtons)
        b->setChecked(b == sender);
    QWidget* shown = m_stack->currentWidget();
    auto* effect = new QGraphicsOpacityEffect(shown);
    shown->setGraphicsEffect(effect);
    auto* fadeIn = new QPropertyAnimation(effect, "opacity");
    fadeIn->setDuration(300);
    fadeIn->setStartValue(0.0);
    fadeIn->setEndValue(1.0);
    fadeIn->setEasingCurve(QEasingCurve::InQuad);
    QPointer<QWidget> page(shown);
    connect(fadeIn, &QPropertyAnimation::finished, this, [page] {
        if (page)
            page->setGraphicsEffect(nullptr);
    });
    fadeIn->start(QAbstractAnimation::DeleteWhenStopped);
}
