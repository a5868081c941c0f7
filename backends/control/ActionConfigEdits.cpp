// The changes to a product's custom action file: a saved or appended action,
// an import in two steps (a dry run, then its commit), a deletion, and the
// export of the library in memory. Each read-modify-write holds the file
// lock, tried for 50 ms and never waited for.

#include "backends/control/ActionConfigService.h"

#include "backends/control/ActionFile.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <chrono>

namespace corvane::hmi {

using kaldor::ProductType;
using namespace actionfile;

namespace {

// On true the caller owns the mutex with no guard around it, so it must adopt it into a lock at
// once, before any return can leave it locked.
bool tryLockFor50ms(std::timed_mutex& mutex)
{
    return mutex.try_lock_for(std::chrono::milliseconds(50));
}

} // namespace

// Reads the file, merges the actions by name and writes it back under one hold of the lock, so no
// other edit that takes this lock can slip in between. An invalid file is left as it is and the
// call fails. Without a context the file changes but the actions in memory are not reloaded.
bool ActionConfigService::appendActions(const QString& configPath, const QList<QJsonObject>& actions,
                                        const ActionContext* context)
{
    if (configPath.isEmpty() || actions.isEmpty())
        return false;
    QDir().mkpath(QFileInfo(configPath).absolutePath());
    if (!tryLockFor50ms(fileWriteMutex_)) {
        qWarning() << "[ActionConfigService] Write lock busy, save aborted:" << configPath;
        return false;
    }
    std::unique_lock lock(fileWriteMutex_, std::adopt_lock);
    QJsonArray array;
    const ActionFileStatus status = readActionArray(configPath, &array, nullptr);
    if (status == ActionFileStatus::Invalid)
        return false;
    if (status == ActionFileStatus::Missing)
        array = QJsonArray();
    mergeActionsByName(array, actions);
    if (!writeActionArray(configPath, array))
        return false;
    bool refreshed = false;
    if (context)
        refreshed = reloadIfCurrent(*context, false);
    // Receivers connected directly run inside the emit; with the lock still held, one that edits
    // the file again on this thread would try a non-recursive mutex it already owns.
    lock.unlock();
    emit actionFileAppended(configPath);
    if (refreshed)
        emit actionMapChanged();
    return true;
}

bool ActionConfigService::appendAction(const QString& configPath, const QJsonObject& action,
                                       const ActionContext* context)
{
    return appendActions(configPath, QList<QJsonObject>{action}, context);
}

bool ActionConfigService::saveAction(const QString& name, const std::vector<uint16_t>& positions,
                                     ProductType product, int jointCount, const QString& handType)
{
    if (name.isEmpty() || positions.empty())
        return false;
    QJsonObject obj;
    obj.insert(kNameKey, name);
    if (!handType.isEmpty())
        obj.insert(kHandTypeKey, handType);
    // Joint keys count from 1 and positions from 0, and the shorter of the two decides: 6 joints
    // with 4 positions write joints 1 to 4 and leave out 5 and 6.
    const int n = std::min<int>(jointCount, static_cast<int>(positions.size()));
    for (int joint = 1; joint <= n; ++joint)
        obj.insert(posKey(joint), static_cast<int>(positions[static_cast<size_t>(joint - 1)]));
    ActionContext context{product, jointCount, currentContext().generation};
    // Runs before appendActions takes the file lock and reads the custom file.
    migrateLegacyCustomActions(product);
    return appendActions(customActionsPath(product), QList<QJsonObject>{obj}, &context);
}

// Checks the import file and sorts its names into added and overwritten, without merging anything
// into the custom file. The validated actions wait in pendingImport_ under a fresh token, which
// commitImport must present. A new call drops the import still waiting, even if the new one then
// fails.
ActionImportPreview ActionConfigService::prepareImport(const QString& filePath, ProductType product, int jointCount)
{
    {
        std::lock_guard lock(importMutex_);
        pendingImport_ = PendingImport();
    }
    ActionImportPreview preview;
    const auto fail = [&preview](const QString& text) {
        // Clears whatever was gathered so far, so a failed preview carries only its message.
        preview = ActionImportPreview();
        preview.errorMessage = text;
        return preview;
    };
    if (filePath.isEmpty())
        return fail(QStringLiteral("未选择文件"));
    QJsonArray array;
    QString readError;
    const ActionFileStatus status = readActionArray(filePath, &array, &readError);
    if (status == ActionFileStatus::Missing)
        return fail(QStringLiteral("文件不存在：%1").arg(filePath));
    if (status == ActionFileStatus::Invalid)
        return fail(QStringLiteral("导入文件无效：%1").arg(readError));
    QList<QJsonObject> validated;
    QString validateError;
    if (!validateImportActions(array, jointCount, &validated, &validateError))
        return fail(validateError);

    migrateLegacyCustomActions(product);
    const QString custom = customActionsPath(product);
    QJsonArray customArray;
    QString customError;
    const ActionFileStatus customStatus = readActionArray(custom, &customArray, &customError);
    if (customStatus == ActionFileStatus::Invalid)
        return fail(QStringLiteral("当前自定义动作文件无效：%1（%2）。请先修复后再导入").arg(customError, custom));
    // Names from the factory library count as known too, so an import that shares a name with a
    // factory action is listed as overwriting it.
    QStringList known = actionNamesInFile(factoryActionsPath(product), jointCount);
    if (customStatus == ActionFileStatus::Ok) {
        for (const QJsonValue& element : std::as_const(customArray)) {
            ParsedAction parsed;
            // Custom entries that do not parse for this joint count are skipped and do not make a
            // name known.
            if (parseActionObject(element, jointCount, false, &parsed, nullptr))
                known << parsed.name;
        }
    }
    for (const QJsonObject& obj : std::as_const(validated)) {
        const QString name = obj.value(kNameKey).toString();
        if (known.contains(name))
            preview.overwrittenNames << name;
        else
            preview.addedNames << name;
    }
    preview.token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const qint64 generation = currentContext().generation;
    {
        std::lock_guard lock(importMutex_);
        // The generation is the one at preview time; commitImport passes it on to reloadIfCurrent.
        pendingImport_ = {preview.token, product, jointCount, generation, validated};
    }
    return preview;
}

// Takes the waiting import out under importMutex_ before any file work, so a token passes once: of
// two commits with the same token, the second is refused. A wrong token is refused too, but leaves
// the waiting import in place.
bool ActionConfigService::commitImport(const QString& token, ProductType product, QString* message)
{
    const auto fail = [message](const QString& text) {
        if (message)
            *message = text;
        return false;
    };
    PendingImport pending;
    {
        std::lock_guard lock(importMutex_);
        if (token.isEmpty() || pendingImport_.token.isEmpty() || token != pendingImport_.token)
            return fail(QStringLiteral("导入已失效，请重新导入"));
        pending = std::move(pendingImport_);
        // A moved-from token has no specified content; the reset makes it empty, which the check
        // above refuses.
        pendingImport_ = PendingImport();
    }
    if (pending.productType != product)
        return fail(QStringLiteral("产品型号已切换，导入已取消，请重新导入"));
    migrateLegacyCustomActions(pending.productType);
    const QString target = customActionsPath(pending.productType);
    if (!tryLockFor50ms(fileWriteMutex_))
        return fail(QStringLiteral("配置正被占用，请稍后重试"));
    std::unique_lock lock(fileWriteMutex_, std::adopt_lock);
    QJsonArray array;
    QString readError;
    // Read again rather than kept from the preview, because the file may have changed since then.
    const ActionFileStatus status = readActionArray(target, &array, &readError);
    if (status == ActionFileStatus::Ok) {
        // The backup holds the content before the merge and must succeed before the target is
        // touched. A missing file has nothing to back up and starts from an empty array.
        if (!writeActionArray(target + QStringLiteral(".bak"), array))
            return fail(QStringLiteral("备份写入失败，未修改任何文件"));
    } else if (status == ActionFileStatus::Invalid) {
        return fail(QStringLiteral("当前自定义动作文件无效：%1。未做任何修改").arg(readError));
    } else {
        array = QJsonArray();
    }
    mergeActionsByName(array, pending.actions);
    if (!writeActionArray(target, array))
        return fail(QStringLiteral("写入自定义动作文件失败"));
    const bool refreshed =
        reloadIfCurrent(ActionContext{pending.productType, pending.jointCount, pending.generation}, false);
    lock.unlock();
    emit actionFileAppended(target);
    if (refreshed)
        emit actionMapChanged();
    return true;
}

void ActionConfigService::cancelImport(const QString& token)
{
    std::lock_guard lock(importMutex_);
    // An empty token cancels whichever import is waiting; an outdated one leaves a newer import
    // alone.
    if (token.isEmpty() || token == pendingImport_.token)
        pendingImport_ = PendingImport();
}

// Removes each entry with this name from the custom file. If the file is missing or holds no such
// entry, the message says that the action belongs to the factory library and cannot be deleted.
bool ActionConfigService::deleteAction(const QString& name, ProductType product, int jointCount, QString* message)
{
    const auto fail = [message](const QString& text) {
        if (message)
            *message = text;
        return false;
    };
    if (name.isEmpty())
        return fail(QStringLiteral("动作名为空"));
    const QString target = effectiveCustomPath(product);
    if (!tryLockFor50ms(fileWriteMutex_)) {
        qWarning() << "[ActionConfigService] Write lock busy, delete aborted:" << target;
        return fail(QStringLiteral("动作文件正忙，请稍后重试"));
    }
    std::unique_lock lock(fileWriteMutex_, std::adopt_lock);
    QJsonArray array;
    QString readError;
    const ActionFileStatus status = readActionArray(target, &array, &readError);
    if (status == ActionFileStatus::Missing)
        return fail(QStringLiteral("该动作来自出厂动作库，无法删除"));
    if (status == ActionFileStatus::Invalid)
        return fail(QStringLiteral("当前自定义动作文件无效：%1。未做任何修改").arg(readError));
    QJsonArray reduced;
    for (const QJsonValue& element : std::as_const(array)) {
        // Entries that are no objects, or whose name is no string, give no match and are kept as
        // they are.
        const QJsonValue elementName = element.isObject() ? element.toObject().value(kNameKey) : QJsonValue();
        if (elementName.isString() && elementName.toString() == name)
            continue;
        reduced.append(element);
    }
    // Equal sizes mean that nothing matched, so neither the backup nor the file is written.
    if (reduced.size() == array.size())
        return fail(QStringLiteral("该动作来自出厂动作库，无法删除"));
    if (!writeActionArray(target + QStringLiteral(".bak"), array))
        return fail(QStringLiteral("备份写入失败，未修改任何文件"));
    if (!writeActionArray(target, reduced))
        return fail(QStringLiteral("写入自定义动作文件失败"));
    // Keeps the current generation but takes product and joint count from the caller.
    ActionContext context = currentContext();
    context.productType = product;
    context.jointCount = jointCount;
    const bool refreshed = reloadIfCurrent(context, true);
    lock.unlock();
    // The same signal as for an append: it tells listeners that the file changed, here by a
    // deletion.
    emit actionFileAppended(target);
    if (refreshed)
        emit actionMapChanged();
    return true;
}

bool ActionConfigService::exportToJson(const QString& filePath, int jointCount) const
{
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    QJsonArray array;
    {
        // The lock covers only the building of the array; the file is written after its release,
        // so slow storage does not hold up other users of the maps.
        std::lock_guard lock(mapMutex_);
        for (const auto& [name, positions] : positionsByName_) {
            QJsonObject obj;
            obj.insert(kNameKey, name);
            const auto hand = handTypeByName_.find(name);
            if (hand != handTypeByName_.end() && !hand->second.isEmpty())
                obj.insert(kHandTypeKey, hand->second);
            for (int joint = 1; joint <= jointCount; ++joint) {
                const size_t i = static_cast<size_t>(joint - 1);
                // Each action gets all joints up to jointCount: with 6 joints and 4 stored
                // positions, joints 5 and 6 are written as 0, and positions beyond jointCount are
                // left out.
                obj.insert(posKey(joint), i < positions.size() ? static_cast<int>(positions[i]) : 0);
            }
            array.append(obj);
        }
    }
    return writeActionArray(filePath, array);
}

} // namespace corvane::hmi
