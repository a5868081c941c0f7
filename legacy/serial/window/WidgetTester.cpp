// The serial window's aging tester and step runner: its runs, the loaded
// cycles, the CSV log of a run and the tester's own log.
#include "legacy/serial/window/Widget.h"

#include "app/AppPaths.h"
#include "app/FileLog.h"
#include "app/RunLog.h"
#include "app/SaveFile.h"
#include "legacy/common/LegacyDialogs.h"
#include "legacy/serial/protocol/VarkoHandController.h"
#include "legacy/serial/window/Axis.h"
#include "legacy/serial/window/TripCycle.h"
#include "legacy/serial/window/WidgetForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextBrowser>

#include <array>

using corvane::hmi::FileLog;

namespace {

constexpr uint16_t kCompoundSpeed = 8000;
constexpr int kStepLoopDefaultPasses = 10;
// A stopped run wakes at once; the wait for its end before the next starts is
// bounded all the same.
constexpr int kRunEndWaitMs = 2000;

struct OneClickAction {
    const char* name;
    std::array<uint16_t, Widget::kJoints> positions;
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

QStringList csvHeader()
{
    QStringList header {QStringLiteral("时间")};
    for (const char* kind : {"位置", "电流", "温度"}) {
        for (int j = 1; j <= Widget::kJoints; ++j)
            header.append(QStringLiteral("%1#").arg(j) + QString::fromUtf8(kind));
    }
    return header;
}

QString serialNumberText(const varko::VarkoHandController& hand)
{
    return QString::fromLatin1(hand.serialNumber.c_str());
}

} // namespace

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
