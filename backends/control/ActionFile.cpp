/*
 * Turns action files into checked joint positions and back. Reading goes in stages:
 * readActionArray() yields the JSON array or a status, and parseActionObject() then checks one
 * element at a time. The lenient path used for loading drops a bad action and keeps the rest,
 * while validateImportActions() uses the strict path and refuses the whole file at the first
 * fault. mergeActionsByName() works on raw JSON objects, so whatever further keys an incoming
 * action carries are written out with it. The functions hold no state between calls.
 */
#include "backends/control/ActionFile.h"

#include "app/ReadFile.h"
#include "app/SaveFile.h"

#include <QDebug>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

namespace corvane::hmi::actionfile {

namespace {

// The finite test is needed because infinity equals its own floor and would otherwise pass as
// whole.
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

} // namespace

// Joints count from 1 in the file, so posKey(1) gives "pos_axis_1" for the first one.
QString posKey(int joint)
{
    return QStringLiteral("pos_axis_%1").arg(joint);
}

// A missing file is reported by status alone, with neither a log line nor an error text, since
// callers may probe for optional files. The Invalid cases do both. The output array is written
// only on Ok.
ActionFileStatus readActionArray(const QString& path, QJsonArray* out, QString* error,
                                 const char* openFailure)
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

bool loadActionArray(const QString& path, QJsonArray* out)
{
    // Checked here as well because readActionArray() stays silent about a missing file, and here
    // its absence belongs in the log.
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        qWarning() << "[ActionConfigService] File not found:" << path;
        return false;
    }
    return readActionArray(path, out, nullptr, "[ActionConfigService] Cannot open:") == ActionFileStatus::Ok;
}

bool writeActionArray(const QString& path, const QJsonArray& array)
{
    const SaveResult saved = saveFileAtomically(path, QJsonDocument(array).toJson(QJsonDocument::Indented));
    if (!saved)
        qWarning().noquote() << "[ActionConfigService] Cannot save:" << saved.error;
    return saved.ok;
}

// Works on a local ParsedAction and moves it to the output at the very end, so a refused action
// leaves the caller's object untouched. The lenient reading tolerates an empty name, extra joints
// and an unknown hand type, but not a missing or unusable position.
bool parseActionObject(const QJsonValue& value, int jointCount, bool strict, ParsedAction* out, QString* error)
{
    const auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    ParsedAction parsed;
    // The clamp keeps a negative count from turning into a huge size when cast to size_t.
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
        // Catches an absent key as well as a number written as a string, such as "512".
        if (!v.isDouble()) {
            if (!strict)
                qWarning() << "[ActionConfigService] Action" << parsed.name << "missing key:" << key;
            return fail(QStringLiteral("缺少 %1 字段或类型不是数字").arg(key));
        }
        const double d = v.toDouble();
        // The strict reading tests fraction and range apart so the user learns which rule was
        // broken: 12.5 is reported as not an integer, 70000 as out of range. The lenient reading
        // refuses both with the one range message.
        if (strict) {
            if (!isWholeNumber(d))
                return fail(QStringLiteral("%1 不是整数").arg(key));
            if (d < 0 || d > 65535)
                return fail(QStringLiteral("%1 超出 0-65535 范围").arg(key));
            // Keys count from 1 and the vector from 0, so pos_axis_1 lands at index 0.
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
    // An action made for a product with more joints shows itself by the next key: with 10 joints,
    // the presence of pos_axis_11 refuses it. The lenient reading ignores such a key.
    if (strict && obj.contains(posKey(jointCount + 1)))
        return fail(QStringLiteral("轴数多于当前产品的 %1 轴（含 %2）").arg(jointCount).arg(posKey(jointCount + 1)));
    const QJsonValue hand = obj.value(kHandTypeKey);
    if (hand.isString()) {
        parsed.handType = hand.toString();
        if (strict && !parsed.handType.isEmpty() && parsed.handType != QLatin1String("left")
            && parsed.handType != QLatin1String("right"))
            return fail(QStringLiteral("hand_type 取值非法：%1（仅允许 left/right 或留空）").arg(parsed.handType));
    } else if (strict && !hand.isUndefined()) {
        // An absent hand_type is allowed and leaves the hand empty, but a key that is present with
        // null or a number is refused.
        return fail(QStringLiteral("hand_type 类型不是字符串"));
    }
    if (out)
        *out = std::move(parsed);
    return true;
}

// Elements that fail are skipped, and of two with the same name the later one wins. The hand types
// are written beside the positions, so both maps get the same keys from one call.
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

// Lets each action set its own joint count by reading keys from pos_axis_1 up to the first one
// that is absent or not a number. With axes 1, 2 and 4 present, the action gets two positions.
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
                // One bad value discards the whole action. Keeping the positions read so far would
                // make it look like a complete action with fewer joints.
                outOfRange = true;
                break;
            }
            positions.push_back(p);
        }
        // An action without a usable first axis has no positions and is left out.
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

// Lists only actions that parse for this joint count, in file order. A missing or invalid file
// gives an empty list, the same as a file without matching actions.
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

// All or nothing: the output list is assigned only after every element has passed, and the first
// failure ends the check with its reason.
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
            // The index is shown plus one, so the first element is reported to the user as number
            // 1.
            if (error)
                *error = QStringLiteral("第 %1 条动作无效：%2").arg(i + 1).arg(why);
            return false;
        }
        // Refused because mergeActionsByName() would let the second of the two replace the first
        // without a word.
        if (seen.contains(parsed.name)) {
            if (error)
                *error = QStringLiteral("第 %1 条动作名称重复：%2").arg(i + 1).arg(parsed.name);
            return false;
        }
        seen << parsed.name;
        // The original object is kept and not the parsed form, so keys the parser does not know
        // survive the import.
        accepted << array.at(i).toObject();
    }
    if (out)
        *out = accepted;
    return true;
}

// A file holding A and B merged with a new B and C becomes A, new B, C: replaced actions keep
// their place and new ones go to the end. An object without a name key cannot match anything and
// is appended.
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
                    // The whole object is exchanged, so keys that only the old action had are
                    // gone.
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

} // namespace corvane::hmi::actionfile
