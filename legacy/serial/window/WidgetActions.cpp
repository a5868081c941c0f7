// The serial window's actions file and its action player: loading and
// storing the named positions, playing them, saving the current position.
#include "legacy/serial/window/Widget.h"

#include "legacy/common/LegacyDialogs.h"
#include "legacy/serial/protocol/VarkoHandController.h"
#include "legacy/serial/window/ActionsFile.h"
#include "legacy/serial/window/Axis.h"
#include "legacy/serial/window/WidgetForm.h"

#include <QComboBox>
#include <QJsonObject>
#include <QLineEdit>
#include <QSpinBox>

#include <array>

// Returns true only if at least one action was loaded. The early returns leave the stored actions
// and the lists as they were, whereas a readable file without a usable action empties them and
// then returns false.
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
        // A syntax error goes to the log without a dialog of its own; the update button still
        // reports the failure through the return value.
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
        // Entry 0 of each tester list stands for no action, so the action at place n in the map
        // appears at index n + 1. The player's list has no such entry.
        combo->addItem(QStringLiteral("None"));
    }
    // A skipped element does not stop the load; the usable ones are still taken over below.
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
    // The map is sorted by name, so the lists follow that order and not the order in the file.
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

// Copies the stored positions into the edit fields without sending anything. The operator can
// change them before pressing play, which reads the fields and not the stored action.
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
        // A missing field, an empty text or a negative number leaves ok false and gives 0. Larger
        // numbers keep their low sixteen bits: 70000 becomes 4464.
        const uint value = field ? field->text().toUInt(&ok, 10) : 0;
        values[size_t(i - 1)] = ok ? uint16_t(value & 0xFFFF) : 0;
    }
    // The tiles take the values first, so they show the requested pose; the hand then gets all ten
    // joints in one call.
    for (const auto& [k, axis] : tiles)
        axis->setPosition(values[size_t(k - 1)]);
    controller->setAllPositions(values.data());
}

void Widget::on_btn_action_player_internal_play_clicked()
{
    if (!connected)
        return;
    // Sends just an id, so neither the actions file nor the edit fields play a part. The cast
    // keeps eight bits, which limits usable ids to 0 to 255.
    controller->playAction(uint8_t(ui->spin_action_player_internal_id->value()));
}

void Widget::on_btn_save_current_pos_clicked()
{
    bool ok = false;
    const QString name = LegacyDialogs::getText(this, QStringLiteral("输入弹窗"), QStringLiteral("请输入动作名称:"),
                                                QString(), &ok);
    // Cancelling and confirming an empty name both end here, before anything is written.
    if (!ok || name.isEmpty()) {
        qDebug() << "input nullptr";
        return;
    }
    QJsonObject action;
    action.insert(QStringLiteral("name"), name);
    // Taken once before the loop, so the ten values come from the same copy. Index 0 is stored as
    // pos_axis_1.
    const std::vector<uint16_t> positions = controller->positions();
    for (int i = 1; i <= kJoints; ++i)
        action.insert(QStringLiteral("pos_axis_%1").arg(i), int(positions[size_t(i - 1)]));
    // The stored object has twelve position keys; the last two are 0 because this window drives
    // ten joints. The actions map and the lists are not changed here, so the new action appears in
    // them after the next loadActions.
    action.insert(QStringLiteral("pos_axis_11"), 0);
    action.insert(QStringLiteral("pos_axis_12"), 0);
    // Saves are serialised and replace the file atomically; the window does
    // not wait for it.
    ActionsFile::storeAsync(ActionsFile::defaultPath(), action);
}
