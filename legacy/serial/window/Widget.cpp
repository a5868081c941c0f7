/*
 * Builds the ten-joint serial window, opens and closes its link, and keeps its displays current
 * from one timer. While offline, a tick looks for ports; while connected, it checks the link, asks
 * the controller for fresh readings, then passes the controller's fields on to the tiles, curve,
 * fault list, CSV log and joint details. Readings therefore travel through the controller object,
 * and the display methods must run after the requests. Joint numbers start at 1 in the window and
 * at 0 in the controller's arrays, hence the repeated minus one. Buttons act directly on the
 * controller, outside the tick.
 */
#include "legacy/serial/window/Widget.h"

#include "app/FileLog.h"
#include "app/RunLog.h"
#include "backends/engineering/ErrorData.h"
#include "legacy/common/LegacyDialogs.h"
#include "legacy/pressure/PressureDisplayWidget.h"
#include "legacy/serial/plot/AxisPlot.h"
#include "legacy/serial/protocol/ComPortSerial.h"
#include "legacy/serial/protocol/LegacyPortList.h"
#include "legacy/serial/protocol/VarkoHandController.h"
#include "legacy/serial/window/Axis.h"
#include "legacy/serial/window/TripCycle.h"
#include "legacy/serial/window/WidgetForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

using corvane::hmi::ErrorData;
using corvane::hmi::FileLog;

namespace {

constexpr int kRefreshMs = 250;
// Number of refreshJointDetail calls that copy the hand's positions into the tiles before the
// tiles are left alone; disconnecting starts the count again.
constexpr int kInitialSyncRefreshes = 3;

// Degrees at position 0 for joints 1 to 10; kAngleMax holds the degrees at 4096. Both tables are
// indexed by joint minus one and must keep the same order.
constexpr std::array<int, Widget::kJoints> kAngleMin {-10, -100, 0, -12, 0, 0, 0, 0, 0, 0};
constexpr std::array<int, Widget::kJoints> kAngleMax {50, 0, 49, 0, 90, 90, 10, 90, 10, 90};

// Raw positions, not degrees. 2048 is the middle of a joint's range, so joint 4, which runs from
// -12 to 0, goes to -6 degrees.
constexpr std::array<uint16_t, Widget::kJoints> kInitialPositions {4000, 4000, 4000, 2048, 4000, 4000, 2048, 4000, 2048, 4000};

// Lower case and without padding: 33 gives 0x21 and 257 gives 0x101.
QString hexCode(unsigned code)
{
    return QStringLiteral("0x") + QString::number(code, 16);
}

} // namespace

// The order matters: the form comes first because the tiles, loadActions and the cycle page all
// put things into its widgets. The timer may start before the rest exists, since connected is
// still false and a tick then touches nothing but the port list.
Widget::Widget(QWidget* parent)
    : QWidget(parent)
{
    ui = new WidgetForm;
    ui->setupUi(this);
    connect(ui->check_cvp_enable, &QCheckBox::stateChanged, this,
            [this](int state) { on_check_cvp_enable_checkStateChanged(Qt::CheckState(state)); });
    ui->tab_function->setCurrentIndex(0);

    port = std::make_shared<ComPortSerial>(this);
    // The controller gets a bare pointer to the port. It is declared after the port in the class,
    // so the window's reference to it is released first and the pointer stays valid until then.
    controller = std::make_shared<varko::VarkoHandController>();
    controller->attachPort(port.get());

    ui->btn_disconnect->setEnabled(false);

    for (int i = 1; i <= kJoints; ++i) {
        // Fills a grid three tiles wide: joint 5 lands in row 1, column 1, and joint 10 stands
        // alone in row 3. The map key is the joint number, which later loops turn into an array
        // index.
        auto* axis = new Axis(i, this);
        tiles[i] = axis;
        ui->grid_all_axis->addWidget(axis, (i - 1) / 3, (i - 1) % 3);
        connect(axis, &Axis::ShowSignal, this, &Widget::ShowAxisSlot);
        connect(axis, &Axis::SetPositionSignal, this, &Widget::SetPosiionSlot);
    }

    refreshTimer = new QTimer(this);
    connect(refreshTimer, &QTimer::timeout, this, &Widget::UpdateSlot);
    refreshTimer->start(kRefreshMs);

    errorDialog = new ErrorData(this);
    // Created without a parent, as is the curve window below, so both are separate top-level
    // windows that the destructor has to delete itself.
    pressureView = new PressureDisplayWidget(nullptr);

    loadActions();

    connect(this, &Widget::send_all_pos_signal, this, &Widget::send_all_pos_slot);
    connect(this, &Widget::send_log_interface, this, &Widget::recv_log_clicked);
    connect(this, &Widget::send_tester_count, this, &Widget::recv_tester_count);

    // The tester's log tells once a run when its rows cannot reach the file.
    csvRunLog = std::make_unique<corvane::hmi::RunLog>(this, [this](const QString& path, const QString& reason) {
        qWarning().noquote() << "[Widget] CSV log:" << reason;
        recv_log_clicked(QCoreApplication::translate("Widget", "CSV 写入失败: %1").arg(path));
    });
    axisPlot = new AxisPlot(nullptr);
    connect(axisPlot, &AxisPlot::aboutToClose, this, &Widget::recv_plot_close_event);

    auto* cycleLayout = new QVBoxLayout(ui->tab_3);
    cycleLayout->setContentsMargins(0, 0, 0, 0);
    tripCycle = new TripCycle(this);
    cycleLayout->addWidget(tripCycle);
    connect(tripCycle, &TripCycle::sendTesterDataSignal, this, &Widget::recvTesterDataClicked);
    connect(tripCycle, &TripCycle::sendTesterStopSignal, this, &Widget::recvTesterStopClicked);

    // The cycle page is fully built and connected even though its tab is disabled and hidden, so
    // code that reaches it through actionCyclePage() gets a working object.
    ui->tab_3->setEnabled(false);
    ui->tab_function->setTabVisible(3, false);
}

corvane::hmi::FileLog* Widget::csvLog() const { return csvRunLog->writer(); }

Widget::~Widget()
{
    // Both runs read this window's members: stop them and wait for them
    // before anything goes. Neither blocks on this thread, so both end at
    // once, and what they still posted is dropped.
    refreshTimer->stop();
    // stop() is called first for its result, which tells whether there was a run to log;
    // shutdown() then waits for the thread to end.
    if (tester.stop())
        qDebug() << "测试退出";
    tester.shutdown();
    stepLoop.shutdown();

    // These go while the form still exists, because closing the curve window can lead to
    // recv_plot_close_event, which uses a form button. The form is deleted last for that reason.
    axisPlot->hide();
    axisPlot->prepareClose();
    delete axisPlot;
    csvRunLog.reset();
    delete pressureView;
    delete ui;
}

// Looks the joint up without inserting it, so a number outside 1 to 10 gives null and the map
// never gains an empty entry that the tile loops would dereference.
Axis* Widget::tile(int joint) const
{
    const auto it = tiles.find(joint);
    return it == tiles.end() ? nullptr : it->second;
}

// ---- connection and the buttons that act at once -------------------------

void Widget::on_btn_connect_clicked()
{
    // The port must open before anything is asked of the controller. On failure the window stays
    // in its offline state, with the buttons and recordedError untouched.
    const int baud = ui->combo_baudrate_list->currentText().toInt();
    if (!port->open(ui->combo_serial_list->currentText(), baud)) {
        LegacyDialogs::warning(this, QStringLiteral("警告"), QStringLiteral("打开串口失败"));
        return;
    }
    // A fault recorded on an earlier link is not this one's: a code the hand
    // still reports is entered again by the next refresh.
    recordedError = 0;
    controller->beginConnection(); // the port may lead to another hand now
    controller->requestVersion();
    controller->requestAngles();
    controller->readSerialNumber();
    controller->requestEnableState();

    ui->btn_connect->setEnabled(false);
    ui->combo_serial_list->setEnabled(false);
    ui->combo_baudrate_list->setEnabled(false);
    ui->btn_disconnect->setEnabled(true);
    ui->label_connect_state->setText(QStringLiteral("设备在线"));

    // These labels show controller fields, so they have to be filled after the requests above.
    ui->label_device_type->setText(QString::number(controller->deviceType));
    ui->label_sw_ver->setText(QString::fromStdString(controller->softwareVersion));
    ui->label_hw_ver->setText(QString::fromStdString(controller->hardwareVersion));
    ui->label_enable_state->setText(controller->enableState ? QStringLiteral("使能") : QStringLiteral("失能"));
    ui->label_device_id->setText(QString::number(controller->deviceId));

    // Set once the first exchange is over; from here on the timer polls the hand instead of
    // listing ports. The call below makes the first of the copies into the tiles.
    connected = true;
    refreshJointDetail();
}

// Also called by UpdateSlot when the link is lost, so it must work with a port that is already
// closed. Resetting the count makes the next connection load that hand's positions into the tiles
// again.
void Widget::on_btn_disconnect_clicked()
{
    initialSyncCount = 0;
    connected = false;
    ui->label_enable_state->setText(QStringLiteral("失能"));
    port->close();
    ui->btn_connect->setEnabled(true);
    ui->combo_serial_list->setEnabled(true);
    ui->combo_baudrate_list->setEnabled(true);
    ui->btn_disconnect->setEnabled(false);
    ui->label_connect_state->setText(QStringLiteral("设备离线"));
}

void Widget::on_btn_enable_clicked()
{
    if (controller->setEnable(1))
        ui->label_enable_state->setText(QStringLiteral("使能"));
    else
        LegacyDialogs::warning(this, QStringLiteral("警告"), QStringLiteral("使能失败"));
}

void Widget::on_btn_disable_clicked()
{
    if (controller->setEnable(0))
        ui->label_enable_state->setText(QStringLiteral("失能"));
    else
        LegacyDialogs::warning(this, QStringLiteral("警告"), QStringLiteral("失能失败"));
}

void Widget::on_btn_save_clicked()
{
    if (!connected)
        return;
    if (controller->save())
        LegacyDialogs::information(this, QStringLiteral("提示"), QStringLiteral("保存成功"));
    else
        LegacyDialogs::warning(this, QStringLiteral("警告"), QStringLiteral("保存失败"));
}

// Sends the fixed kInitialPositions to the hand; nothing is read back from it here.
void Widget::on_btn_current_pos_clicked()
{
    std::array<uint16_t, kJoints> values = kInitialPositions;
    controller->setAllPositions(values.data());
}

// Checking sends the interval from the text field, unchecking sends 0. If the controller refuses,
// the box goes back to its former state, so it keeps showing what the hand was last told.
void Widget::on_check_cvp_enable_checkStateChanged(Qt::CheckState arg1)
{
    QCheckBox* box = ui->check_cvp_enable;
    // Without the block, putting the box back would call this handler again and send a second
    // command. The earlier blocking state is restored at the end rather than simply cleared.
    const bool wasBlocked = box->blockSignals(true);
    if (arg1 == Qt::Checked) {
        if (!controller->setReportInterval(uint16_t(ui->line_cvp_interval->text().toInt()))) {
            LegacyDialogs::warning(this, QStringLiteral("警告"), QStringLiteral("设置失败"));
            box->setCheckState(Qt::Unchecked);
        }
    } else if (arg1 == Qt::Unchecked) {
        if (!controller->setReportInterval(0)) {
            LegacyDialogs::warning(this, QStringLiteral("警告"), QStringLiteral("设置失败"));
            box->setCheckState(Qt::Checked);
        }
    }
    box->blockSignals(wasBlocked);
}

void Widget::ShowAxisSlot(int index)
{
    currentJoint = index;
    ui->tab_function->setCurrentIndex(0);
    ui->spin_detail_cur_axis->setValue(index);
    refreshJointDetail();
}

void Widget::on_btn_detail_switch_clicked()
{
    currentJoint = ui->spin_detail_cur_axis->value();
    refreshJointDetail();
}

void Widget::SetPosiionSlot(int index, uint16_t pos)
{
    // Checked before the cast to eight bits, which would otherwise turn 257 into joint 1.
    if (index < 1 || index > kJoints)
        return;
    controller->setPosition(uint8_t(index), pos);
}

void Widget::on_btn_axis_plot_clicked()
{
    axisPlot->show();
    axisPlot->setRunning(true);
    ui->btn_axis_plot->setEnabled(false);
}

void Widget::recv_plot_close_event()
{
    ui->btn_axis_plot->setEnabled(true);
    axisPlot->setRunning(false);
}

void Widget::on_btn_open_action_2_clicked()
{
    errorDialog->show();
}

void Widget::on_btn_pressmaix_clicked()
{
    pressureView->show();
}

void Widget::LogSlot() { }

void Widget::onDialogFinished(int) { }

// ---- live refresh and fault list -----------------------------------------

QString Widget::faultText(uint16_t code)
{
    if (code == 0)
        return QString();
    // Each range covers sixteen codes, and the gaps between them fall through to the default text:
    // 0x22 is an overheated motor, while 0x11 is reported as another fault.
    if (code >= 0x01 && code <= 0x10)
        return QStringLiteral("电机堵转");
    if (code >= 0x21 && code <= 0x30)
        return QStringLiteral("电机过温");
    if (code >= 0x41 && code <= 0x50)
        return QStringLiteral("电机电流异常");
    if (code >= 0x61 && code <= 0x70)
        return QStringLiteral("电机通讯异常");
    if (code >= 0x81 && code <= 0x90)
        return QStringLiteral("通讯异常");
    switch (code) {
    case 0x101:
        return QStringLiteral("通讯异常");
    case 0x102:
        return QStringLiteral("电机初始化异常");
    case 0x103:
        return QStringLiteral("触觉传感器初始化异常");
    case 0x104:
        return QStringLiteral("自动校准故障");
    case 0x105:
        return QStringLiteral("参数错误");
    default:
        return QStringLiteral("其他异常");
    }
}

double Widget::positionToDegrees(int joint, uint16_t position)
{
    if (joint < 1 || joint > kJoints)
        return 0.0;
    const double min = kAngleMin[size_t(joint - 1)];
    const double max = kAngleMax[size_t(joint - 1)];
    // Linear between the joint's two limits: joint 1 runs from -10 to 50, so position 2048 gives
    // 0.5 * 60 - 10 = 20 degrees.
    return double(position) / 4096.0 * (max - min) + min;
}

void Widget::refreshPortList()
{
    const QStringList names = legacySerialPortNames();
    QComboBox* combo = ui->combo_serial_list;
    // The list is rebuilt only when a name, the count or the order changed. Clearing it on each
    // tick would drop the operator's selection four times a second.
    bool same = combo->count() == names.size();
    for (int i = 0; same && i < names.size(); ++i)
        same = combo->itemText(i) == names[i];
    if (same)
        return;
    combo->clear();
    combo->addItems(names);
}

// One timer tick. The link checks come before the requests, and both disconnect before they warn:
// with connected already false, a tick that arrives while the dialog is open takes the offline
// path and raises no second warning.
void Widget::UpdateSlot()
{
    if (!connected) {
        refreshPortList();
        return;
    }
    if (!port->isOpen()) {
        on_btn_disconnect_clicked();
        LegacyDialogs::warning(this, QStringLiteral("警告"), QStringLiteral("串口已断开"));
        return;
    }
    controller->updateOnlineState();
    if (!controller->online) {
        on_btn_disconnect_clicked();
        LegacyDialogs::warning(this, QStringLiteral("警告"), QStringLiteral("设备掉线"));
        return;
    }
    controller->requestErrorCode();
    controller->requestPositions(false);
    controller->requestTemperatures();
    controller->requestCurrents();
    // Copied before interface_data_update, which decides from latestError whether the fault list
    // gets a new row.
    latestError = controller->errorCode;
    ui->label_error_code->setText(hexCode(controller->errorCode));
    ui->label_enable_state->setText(controller->enableState ? QStringLiteral("使能") : QStringLiteral("失能"));
    interface_data_update();
    refreshJointDetail();
    // Tactile data takes three more requests per tick, so it is fetched only while the pressure
    // window is showing.
    if (!pressureView->isHidden()) {
        controller->requestTactileGroup1();
        controller->requestTactileGroup2();
        controller->requestTactileGroup3();
        pushTactileData();
    }
}

void Widget::interface_data_update()
{
    const int j = currentJoint;
    if (j >= 1 && j <= kJoints) {
        const size_t k = size_t(j - 1);
        axisPlot->addSample(double(controller->jointPositions[k]), double(int8_t(controller->temperatures[k])),
                            double(controller->currents[k]));
    } else {
        // An invalid joint still adds a sample, so the curve advances by one point per refresh.
        axisPlot->addSample(0.0, 0.0, 0.0);
    }
    for (const auto& [k, axis] : tiles)
        axis->updateState(controller->jointPositions[size_t(k - 1)], controller->temperatures[size_t(k - 1)]);

    const int latest = latestError.load();
    // A code that persists is listed once, not on each tick. A reading of 0 leaves recordedError
    // as it was, so 0x21, 0, 0x21 adds one row here, while 0x21, 0x41, 0x21 adds three.
    if (latest != 0 && latest != int(recordedError.load())) {
        recordedError = uint16_t(latest);
        errorDialog->appendErrorRow({QTime::currentTime().toString(QStringLiteral("HH:mm:ss zzz")),
                                     hexCode(unsigned(latest)), faultText(uint16_t(latest))});
    }

    // A row has thirty cells: ten positions, ten currents, then ten temperatures. The cast to
    // int8_t reads a temperature byte as signed, so 0xF6 is written as -10.
    if (csvRunLog->writer()->isRunning() && loggingActive.load() == 1 && csvLogging) {
        QStringList cells;
        for (size_t k = 0; k < size_t(kJoints); ++k)
            cells.append(QString::number(controller->jointPositions[k]));
        for (size_t k = 0; k < size_t(kJoints); ++k)
            cells.append(QString::number(controller->currents[k]));
        for (size_t k = 0; k < size_t(kJoints); ++k)
            cells.append(QString::number(int8_t(controller->temperatures[k])));
        corvane::hmi::LogRow row;
        row.cells = cells;
        row.isResult = false;
        csvRunLog->writer()->enqueueRow(row);
    }
}

void Widget::refreshJointDetail()
{
    // Each call counts, whether it comes from the timer, the connect button or a change of joint.
    // Later calls no longer overwrite the tiles' set positions; the live readings reach them
    // through updateState.
    if (initialSyncCount < kInitialSyncRefreshes) {
        const std::vector<uint16_t> positions = controller->positions();
        for (const auto& [k, axis] : tiles)
            axis->setPosition(positions[size_t(k - 1)]);
        ++initialSyncCount;
    }
    const int j = currentJoint;
    const bool valid = j >= 1 && j <= kJoints;
    // Index 0 is a harmless placeholder for an invalid joint; the fields below then show zero
    // without reading the arrays.
    const size_t k = valid ? size_t(j - 1) : 0;
    ui->line_detail_pos_range->setText(valid ? QString::number(double(controller->angles[k]), 'g', 6)
                                             : QStringLiteral("0"));
    ui->line_detail_pos_deg->setText(
        QString::number(valid ? positionToDegrees(j, controller->jointPositions[k]) : 0.0, 'f', 2));
    ui->line_detail_motor_temp->setText(valid ? QString::number(int8_t(controller->temperatures[k]))
                                              : QStringLiteral("0"));
    ui->line_vel->setText(valid ? QString::number(controller->currents[k]) : QStringLiteral("0"));
    ui->line_cur->setText(valid ? QString::number(controller->positionReplySpeeds[k]) : QStringLiteral("0"));
}

void Widget::pushTactileData()
{
    QList<QList<int>> regions;
    for (uint8_t sensor = 1; sensor <= 7; ++sensor) {
        const std::vector<uint8_t> record = controller->tactileRecord(sensor);
        // Last byte first; a finger record holds 16 received bytes, so its
        // reversed form starts with the 9 bytes that were never sent.
        const size_t first = sensor <= 5 ? 9 : 0;
        QList<int> values;
        // A record shorter than the skipped part adds no values, but its empty list is still
        // appended, so the seven fixed indexes below stay valid.
        for (size_t i = first; i < record.size(); ++i)
            values.append(int(record[i]));
        regions.append(values);
    }
    PressureDisplayWidget::RobotHandData data;
    data.thumb = regions[0];
    data.indexFinger = regions[1];
    data.middleFinger = regions[2];
    data.ringFinger = regions[3];
    data.littleFinger = regions[4];
    data.palm = regions[5];
    data.backOfHand = regions[6];
    pressureView->updateAllPressures(data);
}
