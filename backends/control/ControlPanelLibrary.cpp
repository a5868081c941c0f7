// The control hub's presets and action library: the built-in gestures of a
// product, and the saved actions (save, select, delete, export, import).

#include "backends/control/ControlPanelBackend.h"

#include "backends/control/ControlPanelHelpers.h"

#include "backends/control/ActionConfigService.h"
#include "backends/ota/OtaBackend.h"
#include "connection/ProductCatalog.h"
#include "kaldor/kaldor.h"

#include <QDebug>

#include <algorithm>

namespace corvane::hmi {

namespace kal = corvane::kaldor;
using kal::ProductType;
using namespace controlpanel;

// ---- built-in presets ----

void ControlPanelBackend::buildBuiltinPresets()
{
    // Entries take one of two forms: a gesture carries an id of 0 or more and no positions, a pose
    // carries positions and the id -1. applyBuiltinPreset and seqAddStep tell the two apart by
    // these values, so a new product has to keep to them. The names are translated text and double
    // as the keys by which sequence steps find a preset.
    builtinPresets_.clear();
    const auto gesture = [this](const QString& name, const QString& icon, int id) {
        builtinPresets_.push_back({name, icon, {}, id});
    };
    switch (productType_) {
    case ProductType::KaldorM1:
    case ProductType::KaldorM5:
        gesture(tr("全零位"), QStringLiteral("AllZero"), 0);
        gesture(tr("张开手"), QString::fromUtf8("\U0001F590"), 1);
        gesture(tr("拳头1"), QString::fromUtf8("\u270A"), 2);
        gesture(tr("拳头2"), QString::fromUtf8("\U0001F44A"), 3);
        gesture(tr("OK"), QString::fromUtf8("\U0001F44C"), 4);
        gesture(tr("单手比心"), QString::fromUtf8("\U0001FAF0"), 5);
        gesture(tr("点赞"), QString::fromUtf8("\U0001F44D"), 6);
        gesture(tr("我爱你"), QString::fromUtf8("\U0001F91F"), 7);
        gesture(tr("数字1"), QStringLiteral("1"), 8);
        gesture(tr("数字2"), QStringLiteral("2"), 9);
        gesture(tr("数字3"), QStringLiteral("3"), 10);
        gesture(tr("数字4"), QStringLiteral("4"), 11);
        gesture(tr("数字6"), QStringLiteral("6"), 12);
        gesture(tr("数字8"), QStringLiteral("8"), 13);
        gesture(tr("双手比心1"), QString::fromUtf8("\U0001FAF6"), 14);
        gesture(tr("双手比心2"), QString::fromUtf8("\U0001FAF6"), 15);
        gesture(tr("双手比心3"), QString::fromUtf8("\U0001FAF6"), 16);
        gesture(tr("抓握"), QStringLiteral("Clasp"), 17);
        break;
    // The ids run 0, 1, 2, 4 here, so an id cannot be derived from the position in the list.
    case ProductType::KaldorM2:
        gesture(tr("全零位"), QStringLiteral("AllZero"), 0);
        gesture(tr("张开手"), QString::fromUtf8("\U0001F590"), 1);
        gesture(tr("握拳"), QString::fromUtf8("\u270A"), 2);
        gesture(tr("装箱"), QStringLiteral("Pack"), 4);
        break;
    case ProductType::KaldorM3:
        gesture(tr("全零位"), QStringLiteral("AllZero"), 0);
        gesture(tr("握拳"), QString::fromUtf8("\u270A"), 1);
        gesture(tr("打开"), QString::fromUtf8("\U0001F590"), 2);
        break;
    case ProductType::KaldorM4:
        builtinPresets_.push_back({tr("全零位"), QStringLiteral("AllZero"), std::vector<uint16_t>(20, 0), -1});
        break;
    case ProductType::GrapnelG3:
    case ProductType::GrapnelG1:
        gesture(tr("零位"), QStringLiteral("Zero"), 0);
        gesture(tr("半开"), QStringLiteral("HalfOpen"), 1);
        gesture(tr("全开"), QStringLiteral("FullOpen"), 2);
        break;
    default:
        // max() keeps a negative joint count from turning into a huge size_t: -1 gives an empty
        // vector, 6 gives six zeros.
        builtinPresets_.push_back({tr("全零位"), QStringLiteral("AllZero"),
                                   std::vector<uint16_t>(static_cast<size_t>(std::max(jointCount_, 0)), 0), -1});
        break;
    }
}

// The place of an entry in this list is the index applyBuiltinPreset takes, so the order has to
// stay that of builtinPresets_.
QVariantList ControlPanelBackend::builtinPresetList() const
{
    QVariantList list;
    for (const BuiltinPreset& p : builtinPresets_)
        list.append(QVariantMap{{QStringLiteral("name"), p.name}, {QStringLiteral("icon"), p.icon}});
    return list;
}

// Records the selection without a range check and sends nothing to the device; applyBuiltinPreset
// checks its own index and does the sending.
void ControlPanelBackend::setSelectedBuiltinPresetIndex(int index)
{
    if (selectedBuiltinPresetIndex_ == index)
        return;
    selectedBuiltinPresetIndex_ = index;
    emit selectedBuiltinPresetIndexChanged();
}

void ControlPanelBackend::applyBuiltinPreset(int index)
{
    if (index < 0 || index >= static_cast<int>(builtinPresets_.size())) {
        appendLog(tr("内置预设索引无效"));
        return;
    }
    // A copy, because the signals and calls below run other code, and the log lines after them
    // still need the name.
    const BuiltinPreset preset = builtinPresets_[static_cast<size_t>(index)];
    // A pose has known positions, so the sliders can follow it even without a device. A gesture is
    // known here by its id alone, so that branch leaves the sliders as they are.
    if (preset.gestureId < 0) {
        mirrorToSliders(preset.positions);
        if (connected()) {
            dispatchPositions(preset.positions, true);
            appendLog(tr("已应用内置预设: %1").arg(preset.name));
        } else {
            appendLog(tr("已同步滑块「%1」，但设备未连接，未发送到设备").arg(preset.name));
        }
        return;
    }
    if (connected()) {
        emit setHandGestureRequest(preset.gestureId);
        appendLog(tr("已应用内置预设: %1").arg(preset.name));
    } else {
        appendLog(tr("「%1」设备未连接，未发送").arg(preset.name));
    }
}

// ---- action library ----

QStringList ControlPanelBackend::actionNames() const
{
    // The list starts with the None entry, also when there is no service or the library is empty,
    // so index 0 is a valid "nothing chosen" row. selectAction, canDeleteAction and deleteAction
    // ignore that name.
    ActionConfigService* store = ActionConfigService::instance();
    if (!store || store->isEmpty())
        return {kNone};
    QStringList names = store->actionNamesForHand(handSide());
    names.prepend(kNone);
    return names;
}

void ControlPanelBackend::setLeftHand(bool leftHand)
{
    if (leftHand_ == leftHand)
        return;
    leftHand_ = leftHand;
    // actionNames() filters by hand, so a change of hand changes its result.
    emit actionNamesChanged();
}

// Stores the pose the sliders show, not one read back from the device. It is refused while
// testerRunning_ is set.
void ControlPanelBackend::saveAction(const QString& name)
{
    if (testerRunning_.load()) {
        emit showWarning(tr("保存失败"), tr("失败，请停止当前当前动作"));
        return;
    }
    if (name.isEmpty()) {
        emit showWarning(tr("保存动作"), tr("失败，取消保存或动作名为空"));
        return;
    }
    std::vector<uint16_t> positions;
    for (int i = 0; i < jointCount_; ++i) {
        // A joint without a slider value gets the lower limit, so the stored pose has jointCount_
        // entries: with 10 joints and 8 slider values, the last two become positionMin_.
        const int v = i < sliderValues_.size() ? sliderValues_.at(i).toInt() : positionMin_;
        // Clamped before the cast, since uint16_t would wrap: with an upper limit of 65535, 70000
        // becomes 65535 instead of 4464. If the limits cross, positionMin_ wins.
        positions.push_back(static_cast<uint16_t>(std::max(std::min(v, positionMax_), positionMin_)));
    }
    ActionConfigService* store = ActionConfigService::instance();
    if (!store) {
        emit showWarning(tr("保存动作"), tr("动作文件保存失败"));
        return;
    }
    if (store->saveAction(name, positions, productType_, jointCount_, handSide()))
        emit showInfo(tr("保存动作"), tr("保存成功"));
    else
        emit showWarning(tr("保存动作"), tr("动作文件保存失败"));
}

// Loads a saved action into the sliders. Unlike applyBuiltinPreset it has no dispatchPositions
// call. An unknown name gives no positions and leaves the sliders untouched.
void ControlPanelBackend::selectAction(const QString& name)
{
    ActionConfigService* store = ActionConfigService::instance();
    if (name.isEmpty() || name == kNone || !store)
        return;
    const std::vector<uint16_t> positions = store->actionPositions(name);
    if (positions.empty())
        return;
    mirrorToSliders(positions);
}

bool ControlPanelBackend::canDeleteAction(const QString& name) const
{
    ActionConfigService* store = ActionConfigService::instance();
    if (name.isEmpty() || name == kNone || !store)
        return false;
    // As the texts in actionDeleteConfirmText show, 1 stands for a custom action, 2 for a factory
    // action and 3 for a custom version that covers a factory one. 1 and 3 have a custom part that
    // can be removed.
    const int flags = store->actionOriginFlags(name, productType_, jointCount_);
    return flags == 1 || flags == 3;
}

QString ControlPanelBackend::actionDeleteConfirmText(const QString& name) const
{
    ActionConfigService* store = ActionConfigService::instance();
    if (!store)
        return QStringLiteral("动作配置服务未就绪");
    switch (store->actionOriginFlags(name, productType_, jointCount_)) {
    case 1: return QStringLiteral("确定要删除动作 \"%1\" 吗？此操作不可撤销。").arg(name);
    case 2: return QStringLiteral("动作 \"%1\" 来自出厂动作库，无法删除。").arg(name);
    case 3:
        return QStringLiteral("动作 \"%1\" 在出厂动作库中也存在。删除自定义版本后，它会恢复为出厂值并留在列表中。确定继续吗？")
            .arg(name);
    default: return QStringLiteral("未找到动作 \"%1\"。").arg(name);
    }
}

void ControlPanelBackend::deleteAction(const QString& name)
{
    const QString title = QStringLiteral("删除动作");
    if (testerRunning_.load()) {
        emit showWarning(title, QStringLiteral("失败，请停止当前动作"));
        return;
    }
    if (name.isEmpty() || name == kNone)
        return;
    ActionConfigService* store = ActionConfigService::instance();
    if (!store) {
        emit showWarning(title, QStringLiteral("动作配置服务未就绪"));
        return;
    }
    // Read before the deletion, because afterwards the custom version is gone and the case
    // "restored to factory value" (3) could no longer be told from a plain removal (1).
    const int flags = store->actionOriginFlags(name, productType_, jointCount_);
    QString message;
    if (!store->deleteAction(name, productType_, jointCount_, &message)) {
        emit showWarning(title, message);
        return;
    }
    if (flags == 3)
        emit showInfo(title, QStringLiteral("已删除自定义版本，\"%1\" 已恢复为出厂值").arg(name));
    else
        emit showInfo(title, QStringLiteral("已删除 \"%1\"").arg(name));
}

void ControlPanelBackend::exportActionsJson(const QString& path)
{
    if (testerRunning_.load()) {
        emit showWarning(tr("导出文件"), tr("失败，请停止当前当前动作"));
        return;
    }
    ActionConfigService* store = ActionConfigService::instance();
    if (!store || store->isEmpty()) {
        emit showWarning(tr("导出文件"), tr("失败，无动作可导出"));
        return;
    }
    // An empty path ends the export without a message, but the checks for a running tester and an
    // empty library come first and do warn.
    if (path.isEmpty())
        return;
    if (store->exportToJson(toLocalFilePath(path), jointCount_))
        emit showInfo(tr("导出文件"), tr("导出成功"));
    else
        emit showWarning(tr("导出文件"), tr("文件导出失败"));
}

// First half of an import in two steps. prepareImport checks the file and returns a token with the
// names it would add or overwrite; commitActionsImport or cancelActionsImport then finishes with
// that token.
void ControlPanelBackend::loadActionsJson(const QString& path)
{
    const QString title = QStringLiteral("导入动作文件");
    if (path.isEmpty())
        return;
    const QString local = toLocalFilePath(path);
    ActionConfigService* store = ActionConfigService::instance();
    if (!store) {
        emit showWarning(title, QStringLiteral("动作配置服务未就绪"));
        return;
    }
    const ActionImportPreview preview = store->prepareImport(local, productType_, jointCount_);
    // An empty token is the sign of failure; the reason is in errorMessage.
    if (preview.token.isEmpty()) {
        emit showWarning(title, preview.errorMessage);
        return;
    }
    // Remembered so that cancelActionsImport can be called with an empty token. It is set before
    // the signal, since a handler may cancel or commit right away.
    pendingImportToken_ = preview.token;
    emit actionsImportPreview(preview.token, local, preview.addedNames, preview.overwrittenNames);
}

void ControlPanelBackend::commitActionsImport(const QString& token)
{
    ActionConfigService* store = ActionConfigService::instance();
    if (!store)
        return;
    // Cleared before the outcome is known, so after a failed commit an empty-token cancel finds
    // nothing to cancel.
    pendingImportToken_.clear();
    QString message;
    if (store->commitImport(token, productType_, &message))
        emit showInfo(QStringLiteral("导入动作文件"), QStringLiteral("导入成功"));
    else
        emit showWarning(QStringLiteral("导入动作文件"), message);
}

void ControlPanelBackend::cancelActionsImport(const QString& token)
{
    // An explicit token takes precedence over the remembered one. With neither, there is nothing
    // to cancel.
    const QString target = token.isEmpty() ? pendingImportToken_ : token;
    if (target.isEmpty())
        return;
    if (ActionConfigService* store = ActionConfigService::instance())
        store->cancelImport(target);
    pendingImportToken_.clear();
}

} // namespace corvane::hmi
