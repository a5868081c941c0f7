#include "backends/control/ActionConfigService.h"

#include "app/ReadFile.h"
#include "app/SaveFile.h"
#include "connection/ProductCatalog.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QMutex>
#include <QStandardPaths>
#include <QUuid>

#include <atomic>
#include <chrono>
#include <cmath>

namespace corvane::hmi {

using kaldor::ProductType;

namespace {

std::atomic<ActionConfigService*> s_instance{nullptr};

QMutex s_exeDirMutex;
QString s_exeDirOverride;

enum class ActionFileStatus { Ok = 0, Missing = 1, Invalid = 2 };

struct ParsedAction {
    QString name;
    std::vector<uint16_t> positions;
    QString handType;
};

const QString kNameKey = QStringLiteral("name");
const QString kHandTypeKey = QStringLiteral("hand_type");

QString posKey(int joint)
{
    return QStringLiteral("pos_axis_%1").arg(joint);
}

int catalogJointCount(ProductType product)
{
    const ProductEntry* entry = findProduct(product);
    return entry ? entry->jointCount : 10;
}

// `openFailure` starts the log line of a file that is there but does not open.
ActionFileStatus readActionArray(const QString& path, QJsonArray* out, QString* error,
                                 const char* openFailure = "[ActionConfigService] Cannot open file for reading:")
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return ActionFileStatus::Missing;
    const ReadResult read = readRegularFile(path, kMaxDocumentFileBytes);
    if (!read) {
        qWarning() << openFailure << path;
        if (error)
            *error = QStringLiteral("文件无法打开");
        return ActionFileStatus::Invalid;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(read.data, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        qWarning() << "[ActionConfigService] JSON parse error:" << parseError.errorString() << "path:" << path;
        if (error)
            *error = QStringLiteral("JSON 解析失败：%1").arg(parseError.errorString());
        return ActionFileStatus::Invalid;
    }
    if (!doc.isArray()) {
        qWarning() << "[ActionConfigService] JSON root is not array:" << path;
        if (error)
            *error = QStringLiteral("根节点不是数组");
        return ActionFileStatus::Invalid;
    }
    if (out)
        *out = doc.array();
    return ActionFileStatus::Ok;
}

// The array of an action file to load or merge; false, with the reason in
// the log, when the file is missing, unreadable or not a JSON array.
bool loadActionArray(const QString& path, QJsonArray* out)
{
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        qWarning() << "[ActionConfigService] File not found:" << path;
        return false;
    }
    return readActionArray(path, out, nullptr, "[ActionConfigService] Cannot open:") == ActionFileStatus::Ok;
}

// Written through the save helper: a failed or interrupted write leaves the
// old file whole.
bool writeActionArray(const QString& path, const QJsonArray& array)
{
    const SaveResult saved = saveFileAtomically(path, QJsonDocument(array).toJson(QJsonDocument::Indented));
    if (!saved)
        qWarning().noquote() << "[ActionConfigService] Cannot save:" << saved.error;
    return saved.ok;
}

bool isWholeNumber(double d)
{
    return std::isfinite(d) && std::floor(d) == d;
}

// A position the lenient reader keeps: only a whole number in 0..65535. One
// outside that range is refused instead of being wrapped into another joint
// angle, and a fractional one likewise instead of reading as 0, which would
// drive the joint to its end.
bool lenientPosition(const QJsonValue& value, uint16_t* out)
{
    const double d = value.toDouble();
    if (!isWholeNumber(d) || d < 0 || d > 65535)
        return false;
    *out = static_cast<uint16_t>(d);
    return true;
}

bool parseActionObject(const QJsonValue& value, int jointCount, bool strict, ParsedAction* out, QString* error)
{
    const auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    ParsedAction parsed;
    parsed.positions.assign(static_cast<size_t>(std::max(jointCount, 0)), 0);
    if (!value.isObject())
        return fail(QStringLiteral("不是 JSON 对象"));
    const QJsonObject obj = value.toObject();
    const QJsonValue nameValue = obj.value(kNameKey);
    if (!nameValue.isString())
        return fail(QStringLiteral("缺少 name 字段或类型不是字符串"));
    parsed.name = nameValue.toString();
    if (strict && parsed.name.isEmpty())
        return fail(QStringLiteral("name 为空"));
    for (int joint = 1; joint <= jointCount; ++joint) {
        const QString key = posKey(joint);
        const QJsonValue v = obj.value(key);
        if (!v.isDouble()) {
            if (!strict)
                qWarning() << "[ActionConfigService] Action" << parsed.name << "missing key:" << key;
            return fail(QStringLiteral("缺少 %1 字段或类型不是数字").arg(key));
        }
        const double d = v.toDouble();
        if (strict) {
            if (!isWholeNumber(d))
                return fail(QStringLiteral("%1 不是整数").arg(key));
            if (d < 0 || d > 65535)
                return fail(QStringLiteral("%1 超出 0-65535 范围").arg(key));
            parsed.positions[static_cast<size_t>(joint - 1)] = static_cast<uint16_t>(d);
        } else {
            uint16_t p = 0;
            if (!lenientPosition(v, &p)) {
                qWarning() << "[ActionConfigService] Action" << parsed.name << "position out of range, skipped:"
                           << key << d;
                return fail(QStringLiteral("%1 超出 0-65535 范围").arg(key));
            }
            parsed.positions[static_cast<size_t>(joint - 1)] = p;
        }
    }
    if (strict && obj.contains(posKey(jointCount + 1)))
        return fail(QStringLiteral("轴数多于当前产品的 %1 轴（含 %2）").arg(jointCount).arg(posKey(jointCount + 1)));
    const QJsonValue hand = obj.value(kHandTypeKey);
    if (hand.isString()) {
        parsed.handType = hand.toString();
        if (strict && !parsed.handType.isEmpty() && parsed.handType != QLatin1String("left")
            && parsed.handType != QLatin1String("right"))
            return fail(QStringLiteral("hand_type 取值非法：%1（仅允许 left/right 或留空）").arg(parsed.handType));
    } else if (strict && !hand.isUndefined()) {
        return fail(QStringLiteral("hand_type 类型不是字符串"));
    }
    if (out)
        *out = std::move(parsed);
    return true;
}

std::map<QString, std::vector<uint16_t>> parseActionArray(const QJsonArray& array, int jointCount,
                                                          std::map<QString, QString>* handTypes)
{
    std::map<QString, std::vector<uint16_t>> result;
    for (const QJsonValue& element : array) {
        ParsedAction parsed;
        if (!parseActionObject(element, jointCount, false, &parsed, nullptr))
            continue;
        result[parsed.name] = parsed.positions;
        if (handTypes)
            (*handTypes)[parsed.name] = parsed.handType;
    }
    return result;
}

std::map<QString, std::vector<uint16_t>> parseActionArrayAnyCount(const QJsonArray& array,
                                                                  std::map<QString, QString>* handTypes)
{
    std::map<QString, std::vector<uint16_t>> result;
    for (const QJsonValue& element : array) {
        if (!element.isObject())
            continue;
        const QJsonObject obj = element.toObject();
        if (!obj.value(kNameKey).isString())
            continue;
        const QString name = obj.value(kNameKey).toString();
        std::vector<uint16_t> positions;
        bool outOfRange = false;
        for (int joint = 1; joint <= 20; ++joint) {
            const QJsonValue v = obj.value(posKey(joint));
            if (!v.isDouble())
                break;
            uint16_t p = 0;
            if (!lenientPosition(v, &p)) {
                qWarning() << "[ActionConfigService] Action" << name << "position out of range, skipped:"
                           << posKey(joint) << v.toDouble();
                outOfRange = true;
                break;
            }
            positions.push_back(p);
        }
        if (outOfRange || positions.empty())
            continue;
        result[name] = positions;
        if (handTypes) {
            const QJsonValue hand = obj.value(kHandTypeKey);
            (*handTypes)[name] = hand.isString() ? hand.toString() : QString();
        }
    }
    return result;
}

QStringList actionNamesInFile(const QString& path, int jointCount)
{
    QJsonArray array;
    if (readActionArray(path, &array, nullptr) != ActionFileStatus::Ok)
        return {};
    QStringList names;
    for (const QJsonValue& element : array) {
        ParsedAction parsed;
        if (parseActionObject(element, jointCount, false, &parsed, nullptr))
            names << parsed.name;
    }
    return names;
}

bool validateImportActions(const QJsonArray& array, int jointCount, QList<QJsonObject>* out, QString* error)
{
    if (array.isEmpty()) {
        if (error)
            *error = QStringLiteral("文件中没有任何动作");
        return false;
    }
    QList<QJsonObject> accepted;
    QStringList seen;
    for (int i = 0; i < array.size(); ++i) {
        ParsedAction parsed;
        QString why;
        if (!parseActionObject(array.at(i), jointCount, true, &parsed, &why)) {
            if (error)
                *error = QStringLiteral("第 %1 条动作无效：%2").arg(i + 1).arg(why);
            return false;
        }
        if (seen.contains(parsed.name)) {
            if (error)
                *error = QStringLiteral("第 %1 条动作名称重复：%2").arg(i + 1).arg(parsed.name);
            return false;
        }
        seen << parsed.name;
        accepted << array.at(i).toObject();
    }
    if (out)
        *out = accepted;
    return true;
}

void mergeActionsByName(QJsonArray& fileActions, const QList<QJsonObject>& incoming)
{
    for (const QJsonObject& obj : incoming) {
        bool replaced = false;
        if (obj.contains(kNameKey)) {
            const QJsonValue name = obj.value(kNameKey);
            for (int i = 0; i < fileActions.size(); ++i) {
                const QJsonValue element = fileActions.at(i);
                if (element.isObject() && element.toObject().contains(kNameKey)
                    && element.toObject().value(kNameKey) == name) {
                    fileActions.replace(i, obj);
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            fileActions.append(obj);
    }
}

QString actionsRootDir()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (base.isEmpty())
        base = hubExecutableDir();
    QDir().mkpath(base);
    const QString root = base + QStringLiteral("/actions");
    QDir().mkpath(root);
    return root;
}

QString effectiveCustomPath(ProductType product)
{
    const QString custom = ActionConfigService::customActionsPath(product);
    if (QFileInfo::exists(custom))
        return custom;
    const QString legacy = ActionConfigService::legacyCustomActionsPath(product);
    if (QFileInfo::exists(legacy))
        return legacy;
    return custom;
}

bool tryLockFor50ms(std::timed_mutex& mutex)
{
    return mutex.try_lock_for(std::chrono::milliseconds(50));
}

} // namespace

QString hubExecutableDir()
{
    QMutexLocker lock(&s_exeDirMutex);
    if (!s_exeDirOverride.isEmpty())
        return s_exeDirOverride;
    return QCoreApplication::applicationDirPath();
}

void setHubExecutableDirForTests(const QString& dir)
{
    QMutexLocker lock(&s_exeDirMutex);
    s_exeDirOverride = dir;
}

ActionConfigService::ActionConfigService(QObject* parent)
    : QObject(parent)
{
}

ActionConfigService::~ActionConfigService()
{
    ActionConfigService* self = this;
    s_instance.compare_exchange_strong(self, nullptr);
}

ActionConfigService* ActionConfigService::instance()
{
    return s_instance.load();
}

void ActionConfigService::ensureInstance(QObject* parent)
{
    if (s_instance.load())
        return;
    s_instance.store(new ActionConfigService(parent));
}

QString ActionConfigService::productSlug(ProductType product)
{
    switch (product) {
    case ProductType::KaldorM2: return QStringLiteral("kaldor_m2");
    case ProductType::KaldorM3: return QStringLiteral("kaldor_m3");
    case ProductType::KaldorM4: return QStringLiteral("kaldor_m4");
    case ProductType::GrapnelG3:
    case ProductType::GrapnelG1: return QStringLiteral("grapnel_g3");
    case ProductType::KaldorM1:
    case ProductType::KaldorM5:
    default: return QStringLiteral("kaldor_m1");
    }
}

QString ActionConfigService::factoryActionDir(ProductType product)
{
    return hubExecutableDir() + QStringLiteral("/assets/action/") + productSlug(product);
}

QString ActionConfigService::factoryActionsPath(ProductType product)
{
    return factoryActionDir(product) + QLatin1Char('/') + productSlug(product) + QStringLiteral("_default_actions.json");
}

QString ActionConfigService::customActionsPath(ProductType product)
{
    const QString dir = actionsRootDir() + QLatin1Char('/') + productSlug(product);
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + productSlug(product) + QStringLiteral("_self_actions.json");
}

QString ActionConfigService::legacyCustomActionsPath(ProductType product)
{
    const QString slug = productSlug(product);
    const QString fileName = slug + QStringLiteral("_self_actions.json");
    const QString a = hubExecutableDir() + QStringLiteral("/legacy-actions/") + slug + QLatin1Char('/') + fileName;
    if (QFileInfo::exists(a))
        return a;
    const QString b = factoryActionDir(product) + QLatin1Char('/') + fileName;
    if (QFileInfo::exists(b))
        return b;
    return a;
}

bool ActionConfigService::migrateLegacyCustomActions(ProductType product)
{
    const QString custom = customActionsPath(product);
    if (QFileInfo::exists(custom))
        return true;
    const QString legacy = legacyCustomActionsPath(product);
    if (!QFileInfo::exists(legacy))
        return false;
    QDir().mkpath(QFileInfo(custom).absolutePath());
    const SaveResult copied = copyFileAtomically(legacy, custom);
    if (!copied) {
        qWarning().noquote() << "[ActionConfigService] Cannot migrate legacy custom actions:" << copied.error;
        return false;
    }
    return true;
}

bool ActionConfigService::loadForProduct(ProductType product, int jointCount)
{
    {
        std::lock_guard lock(mapMutex_);
        positionsByName_.clear();
        handTypeByName_.clear();
        context_ = {product, jointCount, context_.generation + 1};
        contextSet_ = true;
    }
    bool any = mergeActionFile(factoryActionsPath(product), jointCount);
    migrateLegacyCustomActions(product);
    const QString custom = customActionsPath(product);
    if (QFileInfo::exists(custom)) {
        any = mergeActionFile(custom, jointCount) || any;
    } else {
        const QString legacy = legacyCustomActionsPath(product);
        if (QFileInfo::exists(legacy))
            any = mergeActionFile(legacy, jointCount) || any;
    }
    return any;
}

bool ActionConfigService::mergeActionFile(const QString& path, int jointCount)
{
    QJsonArray array;
    if (!loadActionArray(path, &array))
        return false;
    std::map<QString, QString> handTypes;
    const auto actions = parseActionArray(array, jointCount, &handTypes);
    if (actions.empty()) {
        qWarning() << "[ActionConfigService] No valid actions (jointCount=" << jointCount << ") in:" << path;
        return false;
    }
    {
        std::lock_guard lock(mapMutex_);
        for (const auto& [name, positions] : actions) {
            positionsByName_[name] = positions;
            handTypeByName_[name] = handTypes[name];
        }
    }
    emit actionMapChanged();
    return true;
}

bool ActionConfigService::loadFromFile(const QString& path)
{
    QJsonArray array;
    if (!loadActionArray(path, &array))
        return false;
    std::map<QString, QString> handTypes;
    auto actions = parseActionArrayAnyCount(array, &handTypes);
    if (actions.empty()) {
        qWarning() << "[ActionConfigService] No valid actions in:" << path;
        return false;
    }
    {
        std::lock_guard lock(mapMutex_);
        positionsByName_ = std::move(actions);
        handTypeByName_ = std::move(handTypes);
        ++context_.generation;
    }
    emit actionMapChanged();
    return true;
}

bool ActionConfigService::reloadIfCurrent(const ActionContext& context, bool force)
{
    const int n = context.jointCount > 0 ? context.jointCount : catalogJointCount(context.productType);
    std::map<QString, std::vector<uint16_t>> fresh;
    std::map<QString, QString> freshHands;
    for (const QString& path : {factoryActionsPath(context.productType), effectiveCustomPath(context.productType)}) {
        QJsonArray array;
        if (readActionArray(path, &array, nullptr) != ActionFileStatus::Ok)
            continue;
        std::map<QString, QString> hands;
        const auto actions = parseActionArray(array, n, &hands);
        for (const auto& [name, positions] : actions) {
            fresh[name] = positions;
            freshHands[name] = hands[name];
        }
    }
    if (fresh.empty() && !force)
        return false;
    std::lock_guard lock(mapMutex_);
    if (!contextSet_
        || (context_.productType == context.productType && context_.generation == context.generation)) {
        positionsByName_ = std::move(fresh);
        handTypeByName_ = std::move(freshHands);
        context_.productType = context.productType;
        context_.jointCount = n;
        contextSet_ = true;
        return true;
    }
    qDebug() << "[ActionConfigService] Stale action context, file written but memory kept";
    return false;
}

QStringList ActionConfigService::actionNames() const
{
    std::lock_guard lock(mapMutex_);
    QStringList names;
    for (const auto& entry : positionsByName_)
        names << entry.first;
    return names;
}

QStringList ActionConfigService::actionNamesWithNone() const
{
    QStringList names{QStringLiteral("None")};
    names << actionNames();
    return names;
}

QStringList ActionConfigService::actionNamesForHand(const QString& handType) const
{
    std::lock_guard lock(mapMutex_);
    QStringList names;
    for (const auto& entry : positionsByName_) {
        if (!handType.isEmpty()) {
            const auto it = handTypeByName_.find(entry.first);
            const QString stored = it == handTypeByName_.end() ? QString() : it->second;
            if (!stored.isEmpty() && stored != handType)
                continue;
        }
        names << entry.first;
    }
    return names;
}

std::vector<uint16_t> ActionConfigService::actionPositions(const QString& name) const
{
    std::lock_guard lock(mapMutex_);
    const auto it = positionsByName_.find(name);
    return it == positionsByName_.end() ? std::vector<uint16_t>() : it->second;
}

QString ActionConfigService::actionHandType(const QString& name) const
{
    std::lock_guard lock(mapMutex_);
    const auto it = handTypeByName_.find(name);
    return it == handTypeByName_.end() ? QString() : it->second;
}

std::map<QString, std::vector<uint16_t>> ActionConfigService::actionMap() const
{
    std::lock_guard lock(mapMutex_);
    return positionsByName_;
}

bool ActionConfigService::isEmpty() const
{
    std::lock_guard lock(mapMutex_);
    return positionsByName_.empty();
}

ActionContext ActionConfigService::currentContext() const
{
    std::lock_guard lock(mapMutex_);
    return context_;
}

int ActionConfigService::actionOriginFlags(const QString& name, ProductType product, int jointCount) const
{
    if (name.isEmpty())
        return 0;
    const int n = jointCount < 1 ? catalogJointCount(product) : jointCount;
    int flags = 0;
    if (actionNamesInFile(effectiveCustomPath(product), n).contains(name))
        flags |= 1;
    if (actionNamesInFile(factoryActionsPath(product), n).contains(name))
        flags |= 2;
    return flags;
}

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
    const int n = std::min<int>(jointCount, static_cast<int>(positions.size()));
    for (int joint = 1; joint <= n; ++joint)
        obj.insert(posKey(joint), static_cast<int>(positions[static_cast<size_t>(joint - 1)]));
    ActionContext context{product, jointCount, currentContext().generation};
    migrateLegacyCustomActions(product);
    return appendActions(customActionsPath(product), QList<QJsonObject>{obj}, &context);
}

ActionImportPreview ActionConfigService::prepareImport(const QString& filePath, ProductType product, int jointCount)
{
    {
        std::lock_guard lock(importMutex_);
        pendingImport_ = PendingImport();
    }
    ActionImportPreview preview;
    const auto fail = [&preview](const QString& text) {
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
    QStringList known = actionNamesInFile(factoryActionsPath(product), jointCount);
    if (customStatus == ActionFileStatus::Ok) {
        for (const QJsonValue& element : std::as_const(customArray)) {
            ParsedAction parsed;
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
        pendingImport_ = {preview.token, product, jointCount, generation, validated};
    }
    return preview;
}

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
    const ActionFileStatus status = readActionArray(target, &array, &readError);
    if (status == ActionFileStatus::Ok) {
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
    if (token.isEmpty() || token == pendingImport_.token)
        pendingImport_ = PendingImport();
}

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
        const QJsonValue elementName = element.isObject() ? element.toObject().value(kNameKey) : QJsonValue();
        if (elementName.isString() && elementName.toString() == name)
            continue;
        reduced.append(element);
    }
    if (reduced.size() == array.size())
        return fail(QStringLiteral("该动作来自出厂动作库，无法删除"));
    if (!writeActionArray(target + QStringLiteral(".bak"), array))
        return fail(QStringLiteral("备份写入失败，未修改任何文件"));
    if (!writeActionArray(target, reduced))
        return fail(QStringLiteral("写入自定义动作文件失败"));
    ActionContext context = currentContext();
    context.productType = product;
    context.jointCount = jointCount;
    const bool refreshed = reloadIfCurrent(context, true);
    lock.unlock();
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
        std::lock_guard lock(mapMutex_);
        for (const auto& [name, positions] : positionsByName_) {
            QJsonObject obj;
            obj.insert(kNameKey, name);
            const auto hand = handTypeByName_.find(name);
            if (hand != handTypeByName_.end() && !hand->second.isEmpty())
                obj.insert(kHandTypeKey, hand->second);
            for (int joint = 1; joint <= jointCount; ++joint) {
                const size_t i = static_cast<size_t>(joint - 1);
                obj.insert(posKey(joint), i < positions.size() ? static_cast<int>(positions[i]) : 0);
            }
            array.append(obj);
        }
    }
    return writeActionArray(filePath, array);
}

} // namespace corvane::hmi
