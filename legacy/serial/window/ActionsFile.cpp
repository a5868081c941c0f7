/*
 * Keeps named joint positions in one JSON file that several callers may change at once. read()
 * takes the array apart into a map by name and lists the elements it skips, while store() and
 * merge() load the whole array, change single elements and save it back, and writeArray() replaces
 * it outright. These three hold storeMutex() until the save is done, because a change saved
 * between another call's load and its save would be lost. read() takes no lock and relies on the
 * atomic save to find a complete file.
 */
#include "ActionsFile.h"

#include "app/ReadFile.h"
#include "app/SaveFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QtConcurrent/QtConcurrentRun>
#include <QDebug>

#include <algorithm>
#include <mutex>

namespace ActionsFile {

namespace {

// Shared by store(), writeArray() and merge(). A std::mutex is not recursive, so none of them may
// call another while holding it. The local static is built on first use, so even a call made
// during static initialisation finds it ready.
std::mutex& storeMutex()
{
    static std::mutex m;
    return m;
}

// Guards overriddenPath alone, apart from storeMutex(), so asking for the path does not wait for a
// save in progress.
std::mutex overrideMutex;
QString overriddenPath;

} // namespace

QString defaultPath()
{
    {
        // The return value is copied under the lock, since a QString must not be read while
        // overrideDefaultPath() assigns it on another thread.
        std::lock_guard<std::mutex> lock(overrideMutex);
        if (!overriddenPath.isEmpty())
            return overriddenPath;
    }
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("actions.json"));
}

void overrideDefaultPath(const QString& path)
{
    std::lock_guard<std::mutex> lock(overrideMutex);
    overriddenPath = path;
}

ReadResult read(const QString& path, int jointCount)
{
    ReadResult result;
    // Checked first so that callers can tell a file that does not exist yet from one that exists
    // but cannot be read.
    if (!QFile::exists(path)) {
        result.status = ReadResult::Missing;
        return result;
    }
    // The full qualification matters: plain ReadResult here is the struct of this namespace, not
    // the one holding the file's bytes.
    const corvane::hmi::ReadResult bytes = corvane::hmi::readRegularFile(path, corvane::hmi::kMaxDocumentFileBytes);
    if (!bytes) {
        qWarning().noquote() << "[ActionsFile]" << bytes.error;
        result.status = ReadResult::Unreadable;
        return result;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes.data, &error);
    if (error.error != QJsonParseError::NoError) {
        result.status = ReadResult::ParseError;
        result.parseError = error.errorString();
        return result;
    }
    if (!doc.isArray()) {
        result.status = ReadResult::NotArray;
        return result;
    }
    const QJsonArray array = doc.array();
    // A bad element costs only itself: it is noted in skipped with its index and the loop goes on,
    // so status stays Ok even if some elements were dropped.
    for (int i = 0; i < array.size(); ++i) {
        const QJsonValue element = array.at(i);
        if (!element.isObject()) {
            result.skipped.append({SkippedElement::NotObject, i, {}, {}});
            continue;
        }
        const QJsonObject object = element.toObject();
        if (!object.value(QStringLiteral("name")).isString()) {
            result.skipped.append({SkippedElement::NoName, i, {}, {}});
            continue;
        }
        const QString name = object.value(QStringLiteral("name")).toString();
        std::vector<uint16_t> positions;
        positions.reserve(size_t(jointCount));
        // Doubles as the flag for a failed element: it stays empty as long as each key so far held
        // a number.
        QString missing;
        for (int joint = 1; joint <= jointCount; ++joint) {
            const QString key = QStringLiteral("pos_axis_%1").arg(joint);
            const QJsonValue v = object.value(key);
            if (!v.isDouble()) {
                missing = key;
                break;
            }
            // toInt(0) gives 0 for a fraction or a number beyond int, and the mask keeps the low
            // 16 bits of the rest: 70000 becomes 4464 and -1 becomes 65535. merge() compares
            // positions in this same form.
            positions.push_back(uint16_t(uint32_t(v.toInt(0)) & 0xFFFFu));
        }
        if (!missing.isEmpty()) {
            result.skipped.append({SkippedElement::MissingKey, i, name, missing});
            continue;
        }
        result.actions[name] = std::move(positions);
    }
    return result;
}

StoreResult store(const QString& path, const QJsonObject& action)
{
    // Held from the load to the save, so the array changed here is still the one in the file when
    // it is written back.
    std::lock_guard<std::mutex> lock(storeMutex());
    const corvane::hmi::ReadResult bytes = corvane::hmi::readRegularFile(path, corvane::hmi::kMaxDocumentFileBytes);
    if (!bytes) {
        qWarning() << "Cannot open file for reading";
        return StoreResult::CannotRead;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes.data, &error);
    if (error.error != QJsonParseError::NoError) {
        qWarning() << "JSON parse error:" << error.errorString();
        return StoreResult::ParseError;
    }
    if (!doc.isArray()) {
        qWarning() << "JSON is not an array";
        return StoreResult::NotArray;
    }
    QJsonArray array = doc.array();
    // Kept as a QJsonValue, so the comparison below respects the type: the string "1" does not
    // match the number 1.
    const QJsonValue name = action.value(QStringLiteral("name"));
    bool replaced = false;
    // The contains() test keeps an action without a name out of the search. Its missing name would
    // compare equal to the missing name of another object and replace that one, instead of being
    // appended.
    for (int i = 0; action.contains(QStringLiteral("name")) && i < array.size(); ++i) {
        const QJsonValue element = array.at(i);
        if (element.isObject() && element.toObject().value(QStringLiteral("name")) == name) {
            array.replace(i, action);
            replaced = true;
            break;
        }
    }
    if (!replaced)
        array.append(action);

    const corvane::hmi::SaveResult saved =
        corvane::hmi::saveFileAtomically(path, QJsonDocument(array).toJson(QJsonDocument::Indented));
    if (!saved) {
        qWarning() << "Cannot open file for writing" << saved.error;
        return StoreResult::CannotWrite;
    }
    return StoreResult::Stored;
}

// Goes by jointCount and not by the length of the vector: with a count of 3, positions 10 and 20
// are written as 10, 20, 0, and a fourth position would be left out.
QJsonArray toJsonArray(const std::map<QString, std::vector<uint16_t>>& actions, int jointCount)
{
    QJsonArray array;
    for (const auto& [name, positions] : actions) {
        QJsonObject object;
        object.insert(QStringLiteral("name"), name);
        for (int joint = 1; joint <= jointCount; ++joint) {
            const size_t i = size_t(joint - 1);
            object.insert(QStringLiteral("pos_axis_%1").arg(joint), i < positions.size() ? int(positions[i]) : 0);
        }
        array.append(object);
    }
    return array;
}

qint64 writeArray(const QString& path, const QJsonArray& array)
{
    if (path.isEmpty())
        return -1;
    std::lock_guard<std::mutex> lock(storeMutex());
    const QByteArray data = QJsonDocument(array).toJson(QJsonDocument::Indented);
    if (!corvane::hmi::saveFileAtomically(path, data))
        return -1;
    // The size of the JSON text in bytes, which is above zero even for an empty array, so it
    // cannot be confused with the -1 of a failure.
    return data.size();
}

namespace {

QString positionKey(int joint)
{
    return QStringLiteral("pos_axis_%1").arg(joint);
}

// Must convert exactly as read() does, or merge() would take unchanged actions for changed ones.
uint16_t readPosition(const QJsonValue& v)
{
    return uint16_t(uint32_t(v.toInt(0)) & 0xFFFFu);
}

// The element's name and first jointCount positions, as read() takes them;
// false when read() would skip the element at this joint count.
bool readElement(const QJsonValue& element, int jointCount, QString* name, std::vector<uint16_t>* positions)
{
    if (!element.isObject())
        return false;
    const QJsonObject object = element.toObject();
    if (!object.value(QStringLiteral("name")).isString())
        return false;
    // merge() passes the same vector for element after element, so the old positions have to go
    // first. After a false return it may hold only the leading joints.
    positions->clear();
    for (int joint = 1; joint <= jointCount; ++joint) {
        const QJsonValue v = object.value(positionKey(joint));
        if (!v.isDouble())
            return false;
        positions->push_back(readPosition(v));
    }
    *name = object.value(QStringLiteral("name")).toString();
    return true;
}

// True when the object holds the position of a joint beyond jointCount: it
// was written for more joints, and a window of this count must not cut it.
bool holdsFurtherJoints(const QJsonObject& object, int jointCount)
{
    static const QString prefix = QStringLiteral("pos_axis_");
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.key().startsWith(prefix))
            continue;
        bool ok = false;
        // With a jointCount of 6, "pos_axis_7" counts as a further joint and "pos_axis_6" does
        // not. A tail that is not a number leaves ok false and is passed over.
        const int joint = it.key().mid(prefix.size()).toInt(&ok);
        if (ok && joint > jointCount)
            return true;
    }
    return false;
}

} // namespace

// Works in two passes over the loaded array: the first notes which element read() would use for
// each name, the second compares each action with that element and skips, updates or appends.
// Elements are not removed or moved, so the noted indexes stay valid throughout.
MergeResult merge(const QString& path, const std::map<QString, std::vector<uint16_t>>& actions, int jointCount)
{
    if (path.isEmpty())
        return MergeResult::CannotWrite;
    std::lock_guard<std::mutex> lock(storeMutex());
    QJsonArray array;
    // A missing file is no error here: the array stays empty, each action is appended and the save
    // creates the file.
    if (QFile::exists(path)) {
        const corvane::hmi::ReadResult bytes = corvane::hmi::readRegularFile(path, corvane::hmi::kMaxDocumentFileBytes);
        if (!bytes) {
            qWarning() << "[ActionsFile] Cannot open file for reading:" << path;
            return MergeResult::CannotRead;
        }
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(bytes.data, &error);
        if (error.error != QJsonParseError::NoError) {
            qWarning() << "[ActionsFile] JSON parse error:" << error.errorString() << path;
            return MergeResult::ParseError;
        }
        if (!doc.isArray()) {
            qWarning() << "[ActionsFile] JSON is not an array:" << path;
            return MergeResult::NotArray;
        }
        array = doc.array();
    }

    // Where each name is read from at this joint count: the later element wins.
    std::map<QString, int> readFrom;
    QString name;
    std::vector<uint16_t> positions;
    for (int i = 0; i < array.size(); ++i)
        if (readElement(array.at(i), jointCount, &name, &positions))
            readFrom[name] = i;

    for (const auto& [actionName, actionPositions] : actions) {
        // Brings the action to exactly jointCount values, so that it can be compared with the file
        // as a whole. The max() keeps a negative count from turning into a huge size.
        std::vector<uint16_t> wanted(size_t(std::max(jointCount, 0)), 0);
        std::copy_n(actionPositions.begin(), std::min(actionPositions.size(), wanted.size()), wanted.begin());
        const auto it = readFrom.find(actionName);
        if (it != readFrom.end()) {
            QJsonObject element = array.at(it->second).toObject();
            // The result needs no check, because readFrom holds only indexes of elements that can
            // be read at this joint count. Only positions is used; name is overwritten along the
            // way.
            readElement(element, jointCount, &name, &positions);
            if (positions == wanted)
                continue;
            // An element with further joints is not touched, and control falls through to the
            // append. The new element then stands after the old one, and since the later element
            // wins, read() returns the new positions at this joint count.
            if (!holdsFurtherJoints(element, jointCount)) {
                // Other keys of the element (a hand side, say) stay.
                for (int joint = 1; joint <= jointCount; ++joint)
                    element.insert(positionKey(joint), int(wanted[size_t(joint - 1)]));
                array.replace(it->second, element);
                continue;
            }
        }
        QJsonObject object;
        object.insert(QStringLiteral("name"), actionName);
        for (int joint = 1; joint <= jointCount; ++joint)
            object.insert(positionKey(joint), int(wanted[size_t(joint - 1)]));
        array.append(object);
        readFrom[actionName] = int(array.size() - 1);
    }

    const corvane::hmi::SaveResult saved =
        corvane::hmi::saveFileAtomically(path, QJsonDocument(array).toJson(QJsonDocument::Indented));
    if (!saved) {
        qWarning() << "[ActionsFile] Actions not saved:" << saved.error;
        return MergeResult::CannotWrite;
    }
    return MergeResult::Written;
}

QFuture<StoreResult> storeAsync(const QString& path, const QJsonObject& action)
{
    // Path and action are captured by value, as the task may run after the caller's variables are
    // gone. Tasks queued close together may reach the lock in either order, so a caller that needs
    // an order has to wait for the first future.
    return QtConcurrent::run([path, action] { return store(path, action); });
}

} // namespace ActionsFile
