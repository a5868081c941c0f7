#include "legacy/serial/window/Widget.h"

#include "app/AppPaths.h"
#include "app/FileLog.h"
#include "app/RunLog.h"
#include "app/SaveFile.h"
#include "backends/engineering/ErrorData.h"
#include "legacy/common/LegacyDialogs.h"
#include "legacy/pressure/PressureDisplayWidget.h"
#include "legacy/serial/plot/AxisPlot.h"
#include "legacy/serial/protocol/ComPortSerial.h"
#include "legacy/serial/protocol/LegacyPortList.h"
#include "legacy/serial/protocol/VarkoHandController.h"
#include "legacy/serial/window/ActionsFile.h"
#include "legacy/serial/window/Axis.h"
#include "legacy/serial/window/TripCycle.h"
#include "legacy/serial/window/WidgetForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QJsonObject>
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
#include <chrono>

using corvane::hmi::ErrorData;
using corvane::hmi::FileLog;

namespace {

constexpr int kJoints = 10;
constexpr int kRefreshMs = 250;
constexpr int kInitialSyncRefreshes = 3;
constexpr uint16_t kCompoundSpeed = 8000;
constexpr int kStepLoopDefaultPasses = 10;
// A stopped run wakes at once; the wait for its end before the next starts is
// bounded all the same.
constexpr int kRunEndWaitMs = 2000;

constexpr std::array<int, kJoints> kAngleMin {-10, -100, 0, -12, 0, 0, 0, 0, 0, 0};
constexpr std::array<int, kJoints> kAngleMax {50, 0, 49, 0, 90, 90, 10, 90, 10, 90};

constexpr std::array<uint16_t, kJoints> kInitialPositions {4000, 4000, 4000, 2048, 4000, 4000, 2048, 4000, 2048, 4000};

struct OneClickAction {
    const char* name;
    std::array<uint16_t, kJoints> positions;
};
// Merge, fist, merge, open: the loaded aging cycle of each hand side.
const OneClickAction kLeftSet[3] = {
    {"左合并", {4087, 543, 4081, 3984, 4094, 4093, 4057, 4093, 1051, 4093}},
    {"左握拳", {4136, 525, 100, 4002, 100, 100, 4083, 100, 1005, 100}},
    {"左张开", {2502, 1217, 4072, 1694, 4090, 4094, 2368, 4091, 3332, 4091}},
};
const OneClickAction kRightSet[3] = {
    {"右合并", {4108, 3935, 4072, 130, 4087, 4074, 153, 4069, 4068, 4079}},
    {"右握拳", {4108, 3935, 100, 130, 100, 100, 153, 100, 4068, 100}},
    {"右张开", {3026, 2200, 4075, 3425, 4087, 4074, 3558, 4071, 325, 4079}},
};

QString hexCode(unsigned code)
{
    return QStringLiteral("0x") + QString::number(code, 16);
}

QStringList csvHeader()
{
    QStringList header {QStringLiteral("时间")};
    for (const char* kind : {"位置", "电流", "温度"}) {
        for (int j = 1; j <= kJoints; ++j)
            header.append(QStringLiteral("%1#").arg(j) + QString::fromUtf8(kind));
    }
    return header;
}

QString serialNumberText(const varko::VarkoHandController& hand)
{
    return QString::fromLatin1(hand.serialNumber.c_str());
}

} // namespace

Widget::Widget(QWidget* parent)
    : QWidget(parent)
{
    ui = new WidgetForm;
    ui->setupUi(this);
    connect(ui->check_cvp_enable, &QCheckBox::stateChanged, this,
            [this](int state) { on_check_cvp_enable_checkStateChanged(Qt::CheckState(state)); });
    ui->tab_function->setCurrentIndex(0);

    port = std::make_shared<ComPortSerial>(this);
    controller = std::make_shared<varko::VarkoHandController>();
    controller->attachPort(port.get());

    ui->btn_disconnect->setEnabled(false);

    for (int i = 1; i <= kJoints; ++i) {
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
    if (tester.stop())
        qDebug() << "测试退出";
    tester.shutdown();
    stepLoop.shutdown();

    axisPlot->hide();
    axisPlot->prepareClose();
    delete axisPlot;
    csvRunLog.reset();
    delete pressureView;
    delete ui;
}

Axis* Widget::tile(int joint) const
{
    const auto it = tiles.find(joint);
    return it == tiles.end() ? nullptr : it->second;
}

// ---- connection and the buttons that act at once -------------------------

void Widget::on_btn_connect_clicked()
{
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

    ui->label_device_type->setText(QString::number(controller->deviceType));
    ui->label_sw_ver->setText(QString::fromStdString(controller->softwareVersion));
    ui->label_hw_ver->setText(QString::fromStdString(controller->hardwareVersion));
    ui->label_enable_state->setText(controller->enableState ? QStringLiteral("使能") : QStringLiteral("失能"));
    ui->label_device_id->setText(QString::number(controller->deviceId));

    connected = true;
    refreshJointDetail();
}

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

void Widget::on_btn_current_pos_clicked()
{
    std::array<uint16_t, kJoints> values = kInitialPositions;
    controller->setAllPositions(values.data());
}

void Widget::on_check_cvp_enable_checkStateChanged(Qt::CheckState arg1)
{
    QCheckBox* box = ui->check_cvp_enable;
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
    return double(position) / 4096.0 * (max - min) + min;
}

void Widget::refreshPortList()
{
    const QStringList names = legacySerialPortNames();
    QComboBox* combo = ui->combo_serial_list;
    bool same = combo->count() == names.size();
    for (int i = 0; same && i < names.size(); ++i)
        same = combo->itemText(i) == names[i];
    if (same)
        return;
    combo->clear();
    combo->addItems(names);
}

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
    latestError = controller->errorCode;
    ui->label_error_code->setText(hexCode(controller->errorCode));
    ui->label_enable_state->setText(controller->enableState ? QStringLiteral("使能") : QStringLiteral("失能"));
    interface_data_update();
    refreshJointDetail();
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
        axisPlot->addSample(0.0, 0.0, 0.0);
    }
    for (const auto& [k, axis] : tiles)
        axis->updateState(controller->jointPositions[size_t(k - 1)], controller->temperatures[size_t(k - 1)]);

    const int latest = latestError.load();
    if (latest != 0 && latest != int(recordedError.load())) {
        recordedError = uint16_t(latest);
        errorDialog->appendErrorRow({QTime::currentTime().toString(QStringLiteral("HH:mm:ss zzz")),
                                     hexCode(unsigned(latest)), faultText(uint16_t(latest))});
    }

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
    if (initialSyncCount < kInitialSyncRefreshes) {
        const std::vector<uint16_t> positions = controller->positions();
        for (const auto& [k, axis] : tiles)
            axis->setPosition(positions[size_t(k - 1)]);
        ++initialSyncCount;
    }
    const int j = currentJoint;
    const bool valid = j >= 1 && j <= kJoints;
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

// ---- actions file and action player --------------------------------------

bool Widget::loadActions()
{
    const QString path = ActionsFile::defaultPath();
    const ActionsFile::ReadResult result = ActionsFile::read(path, kJoints);
    switch (result.status) {
    case ActionsFile::ReadResult::Missing:
        LegacyDialogs::warning(this, QStringLiteral("错误"), QStringLiteral("配置文件不存在: ") + path);
        return false;
    case ActionsFile::ReadResult::Unreadable:
        LegacyDialogs::warning(this, QStringLiteral("错误"), QStringLiteral("无法打开配置文件"));
        return false;
    case ActionsFile::ReadResult::ParseError:
        qWarning().noquote() << "JSON parse error:" << result.parseError;
        return false;
    case ActionsFile::ReadResult::NotArray:
        LegacyDialogs::warning(this, QStringLiteral("格式错误"), QStringLiteral("根元素必须是数组"));
        return false;
    case ActionsFile::ReadResult::Ok:
        break;
    }

    actions.clear();
    ui->combo_action_player_list->clear();
    for (QComboBox* combo : ui->combo_tester_action_list) {
        combo->clear();
        combo->addItem(QStringLiteral("None"));
    }
    for (const ActionsFile::SkippedElement& skipped : result.skipped) {
        switch (skipped.reason) {
        case ActionsFile::SkippedElement::NotObject:
            qWarning().noquote() << "跳过非对象元素";
            break;
        case ActionsFile::SkippedElement::NoName:
            qWarning().noquote() << "动作配置缺少name字段，已跳过";
            break;
        case ActionsFile::SkippedElement::MissingKey:
            LegacyDialogs::warning(this, QStringLiteral("字段缺失"),
                                   QStringLiteral("动作'%1'缺少字段: %2").arg(skipped.name, skipped.missingKey));
            break;
        }
    }
    actions = result.actions;
    if (actions.empty())
        return false;
    for (const auto& [name, positions] : actions) {
        ui->combo_action_player_list->addItem(name);
        for (QComboBox* combo : ui->combo_tester_action_list)
            combo->addItem(name);
    }
    return true;
}

void Widget::on_btn_update_actions_clicked()
{
    if (loadActions())
        LegacyDialogs::information(this, QStringLiteral("提示"), QStringLiteral("更新成功"));
    else
        LegacyDialogs::warning(this, QStringLiteral("警告"), QStringLiteral("更新失败"));
}

void Widget::on_btn_open_action_clicked()
{
    // The desktop's own application for the file's type, started without a
    // shell; nothing is reported, as with the editor it replaces.
    LegacyDialogs::openLocalFile(ActionsFile::defaultPath());
}

void Widget::on_btn_action_player_load_clicked()
{
    const auto it = actions.find(ui->combo_action_player_list->currentText());
    if (it == actions.end())
        return;
    for (int i = 1; i <= kJoints; ++i) {
        auto* field = ui->tab_action_player->findChild<QLineEdit*>(QStringLiteral("line_action_player_axis_%1").arg(i));
        if (field)
            field->setText(QString::number(it->second[size_t(i - 1)]));
    }
}

void Widget::on_btn_action_player_play_clicked()
{
    if (!connected)
        return;
    std::array<uint16_t, kJoints> values {};
    for (int i = 1; i <= kJoints; ++i) {
        auto* field = ui->tab_action_player->findChild<QLineEdit*>(QStringLiteral("line_action_player_axis_%1").arg(i));
        bool ok = false;
        const uint value = field ? field->text().toUInt(&ok, 10) : 0;
        values[size_t(i - 1)] = ok ? uint16_t(value & 0xFFFF) : 0;
    }
    for (const auto& [k, axis] : tiles)
        axis->setPosition(values[size_t(k - 1)]);
    controller->setAllPositions(values.data());
}

void Widget::on_btn_action_player_internal_play_clicked()
{
    if (!connected)
        return;
    controller->playAction(uint8_t(ui->spin_action_player_internal_id->value()));
}

void Widget::on_btn_save_current_pos_clicked()
{
    bool ok = false;
    const QString name = LegacyDialogs::getText(this, QStringLiteral("输入弹窗"), QStringLiteral("请输入动作名称:"),
                                                QString(), &ok);
    if (!ok || name.isEmpty()) {
        qDebug() << "input nullptr";
        return;
    }
    QJsonObject action;
    action.insert(QStringLiteral("name"), name);
    const std::vector<uint16_t> positions = controller->positions();
    for (int i = 1; i <= kJoints; ++i)
        action.insert(QStringLiteral("pos_axis_%1").arg(i), int(positions[size_t(i - 1)]));
    action.insert(QStringLiteral("pos_axis_11"), 0);
    action.insert(QStringLiteral("pos_axis_12"), 0);
    // Saves are serialised and replace the file atomically; the window does
    // not wait for it.
    ActionsFile::storeAsync(ActionsFile::defaultPath(), action);
}

// ---- aging tester and step runner ----------------------------------------

uint16_t Widget::torqueFromText(const QString& text)
{
    bool ok = false;
    const ushort t = text.toUShort(&ok, 10);
    if (!ok)
        return 0;
    if (t >= 1024)
        return 127;
    return uint16_t(t * 127 / 1000);
}

void Widget::prepareCompoundValues()
{
    speeds.assign(kJoints, kCompoundSpeed);
    torques.clear();
    for (int i = 1; i <= kJoints; ++i) {
        auto* field = ui->tab_2->findChild<QLineEdit*>(QStringLiteral("le_moment_%1").arg(i));
        torques.push_back(torqueFromText(field ? field->text() : QString()));
    }
    compoundValues.clear();
    for (uint16_t v : speeds)
        compoundValues.push_back(v);
    for (uint16_t v : torques)
        compoundValues.push_back(v);
}

void Widget::on_check_tester_infinite_repeat_stateChanged(int state)
{
    infiniteRepeat = state != Qt::Unchecked;
    tester.setEndless(infiniteRepeat);
}

void Widget::on_check_tester_compound_stateChanged(int arg1)
{
    positionControl = arg1 != Qt::Unchecked;
}

void Widget::on_check_tester_action_check_stateChanged(int arg1)
{
    csvLogging = arg1 != Qt::Unchecked;
    // Switched on during a run whose writer has already failed, it is told.
    csvRunLog->setRecording(csvLogging);
}

void Widget::on_btn_tester_start_clicked()
{
    if (testerRunning)
        stopTester();
    else
        startTester();
}

void Widget::startTester()
{
    if (!connected)
        return;
    testerSteps.clear();
    for (QComboBox* combo : ui->combo_tester_action_list) {
        const QString text = combo->currentText();
        if (text == QLatin1String("None"))
            continue;
        const auto it = actions.find(text);
        if (it != actions.end())
            testerSteps.push_back(it->second);
    }
    if (testerSteps.empty()) {
        LegacyDialogs::warning(this, QStringLiteral("警告"), QStringLiteral("未选择任何动作"));
        return;
    }
    // The previous run was told to stop; it wakes at once and ends without
    // waiting on this thread, so this wait is short, and no run ever plays
    // beside the one before it.
    tester.waitForTask(kRunEndWaitMs);

    // Named to the second: a run started within it gets a file of its own.
    // A writer still writing the last run's rows finishes on its own; with
    // recording off, a failure is told once recording is switched on.
    lastCsvBaseName = FileLog::freeBaseName(
        QString(), corvane::hmi::sanitizeFileComponent(serialNumberText(*controller)) + QLatin1Char('_')
                       + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    csvRunLog->setRecording(csvLogging);
    csvRunLog->begin(QString(), lastCsvBaseName, csvHeader());

    loggingActive = 1;
    testerRunning = true;
    repeatTarget = uint32_t(ui->line_tester_repeat_time->text().toLongLong());
    prepareCompoundValues();
    intervals.clear();
    for (size_t i = 0; i < testerSteps.size(); ++i)
        intervals.append(ui->line_tester_interval[i]->text().toInt());

    corvane::hmi::ActionCycle::Plan plan;
    plan.steps = testerSteps;
    plan.pauses.assign(intervals.begin(), intervals.end());
    plan.cycles = repeatTarget;
    plan.endless = infiniteRepeat.load();
    corvane::hmi::ActionCycle::Hooks hooks;
    hooks.deviceOk = [this] { return recordedError.load() == 0 && connected.load(); };
    hooks.step = [this](const std::vector<uint16_t>& step, std::size_t index, int cycle) {
        emit send_all_pos_signal(QList<quint16>(step.begin(), step.end()));
        // The count of completed cycles shows as the next cycle begins.
        if (index == 0 && cycle > 1)
            emit send_tester_count(cycle - 1);
    };
    hooks.ended = [this](corvane::hmi::ActionCycle::End end, int) {
        if (end == corvane::hmi::ActionCycle::End::Completed)
            emit send_log_interface(QStringLiteral("执行次数已完成"));
        else
            emit send_log_interface(
                QStringLiteral("设备出错或设备断线，测试停止。错误码: %1").arg(recordedError.load()));
        stopTester();
    };
    tester.start(std::move(plan), std::move(hooks));

    ui->btn_tester_start->setText(QStringLiteral("停止"));
    ui->auto_tester_action->setEnabled(false);
    emit send_log_interface(QStringLiteral("测试开始"));
}

void Widget::stopTester()
{
    if (!testerRunning)
        return;
    emit send_log_interface(QStringLiteral("测试结束, 共循环测试%1次").arg(tester.cyclesBegun()));
    testerRunning = false;
    loggingActive = 0;
    // A run that ended by itself has stopped already.
    if (tester.stop())
        qDebug() << "测试退出";
    csvRunLog->end();
    ui->auto_tester_action->setEnabled(true);
    ui->btn_tester_start->setText(QStringLiteral("开始测试"));
}

void Widget::send_all_pos_slot(QList<quint16> positions)
{
    // A step must name every joint; a shorter one (an action cycle file with
    // fewer columns) is not sent rather than read past its end.
    if (positions.size() < kJoints) {
        qWarning().noquote() << QStringLiteral("[Widget] a step of %1 joint values is not sent; %2 are needed")
                                    .arg(positions.size())
                                    .arg(kJoints);
        return;
    }
    std::array<uint16_t, kJoints> values {};
    for (size_t k = 0; k < values.size(); ++k)
        values[k] = positions[qsizetype(k)];
    if (positionControl) {
        controller->setAllPositions(values.data());
    } else {
        if (compoundValues.size() != size_t(2 * kJoints))
            prepareCompoundValues();
        std::vector<uint16_t> frame(values.begin(), values.end());
        for (int v : compoundValues)
            frame.push_back(uint16_t(v));
        controller->sendCompoundControl(frame);
    }
    targetPositions.assign(values.begin(), values.end());
    for (const auto& [k, axis] : tiles)
        axis->setPosition(targetPositions[size_t(k - 1)]);
}

void Widget::on_auto_tester_action_stateChanged(int arg1)
{
    if (arg1 != Qt::Checked)
        return;
    ui->check_tester_infinite_repeat->setChecked(false);
    ui->check_tester_compound->setChecked(false);
    ui->check_tester_action_check->setChecked(true);
    ui->line_tester_repeat_time->setText(QStringLiteral("900"));

    const QString serial = serialNumberText(*controller);
    if (serial.size() < 9)
        return;
    const OneClickAction* set = nullptr;
    if (serial.at(8) == QLatin1Char('W'))
        set = kLeftSet;
    else if (serial.at(8) == QLatin1Char('X'))
        set = kRightSet;
    else
        return;
    for (int i = 0; i < 3; ++i)
        actions[QString::fromUtf8(set[i].name)] = std::vector<uint16_t>(set[i].positions.begin(), set[i].positions.end());
    // Merge, fist, merge, open.
    const int order[4] = {0, 1, 0, 2};
    for (int c = 0; c < 4; ++c) {
        QComboBox* combo = ui->combo_tester_action_list[c];
        combo->addItem(QString::fromUtf8(set[order[c]].name));
        combo->setCurrentIndex(combo->count() - 1);
    }
}

void Widget::recv_log_clicked(QString s)
{
    ui->text_tester_log->append(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HH-mm-ss"))
                                + QStringLiteral(": ") + s);
}

void Widget::recv_tester_count(int n)
{
    ui->label_count->setText(QString::number(n));
}

void Widget::on_btn_teseter_clear_log_clicked()
{
    ui->text_tester_log->clear();
}

void Widget::on_btn_tester_save_log_clicked()
{
    const QString path = LegacyDialogs::getSaveFileName(this, QCoreApplication::translate("Widget", "保存日志文件"),
                                                        QString(),
                                                        QCoreApplication::translate("Widget", "Text Files (*.txt);;All Files (*)"));
    if (path.isEmpty())
        return;
    // A write that did not reach the file is not reported as saved, and the
    // file chosen keeps what it held.
    if (!corvane::hmi::saveFileAtomically(path, ui->text_tester_log->toPlainText().toUtf8())) {
        LegacyDialogs::warning(this, QStringLiteral("警告"), QStringLiteral("无法打开文件进行保存"));
        return;
    }
    LegacyDialogs::information(this, QStringLiteral("提示"), QStringLiteral("日志保存成功"));
}

void Widget::recvTesterDataClicked(TestActionArguments data)
{
    positionControl = true;
    if (data.positions.empty())
        return;
    // One step loop at a time: the one running is stopped and waited for
    // (it wakes at once and never waits on this thread) before the new one
    // starts. The page's loop count and endless flag are honoured; a count the
    // page could not make positive plays the ten passes of the window's own
    // limit.
    stepLoop.stop();
    stepLoop.waitForTask(kRunEndWaitMs);
    corvane::hmi::ActionCycle::Plan plan;
    plan.steps = std::move(data.positions);
    plan.pauses = std::move(data.stepTimesMs);
    plan.cycles = data.loopCount > 0 ? data.loopCount : kStepLoopDefaultPasses;
    plan.endless = data.infinite;
    corvane::hmi::ActionCycle::Hooks hooks;
    hooks.deviceOk = [this] { return connected.load(); };
    hooks.step = [this](const std::vector<uint16_t>& step, std::size_t, int) {
        emit send_all_pos_signal(QList<quint16>(step.begin(), step.end()));
    };
    stepLoop.start(std::move(plan), std::move(hooks));
}

void Widget::recvTesterStopClicked()
{
    stepLoop.stop();
}
