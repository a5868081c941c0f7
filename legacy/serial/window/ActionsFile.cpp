#include "ActionsFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>
#include <QDebug>

#include <mutex>

namespace ActionsFile {

namespace {

std::mutex& storeMutex()
{
    static std::mutex m;
    return m;
}

std::mutex overrideMutex;
QString overriddenPath;

} // namespace

QString defaultPath()
{
    {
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
    QFile file(path);
    if (!file.exists()) {
        result.status = ReadResult::Missing;
        return result;
    }
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        result.status = ReadResult::Unreadable;
        return result;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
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
        QString missing;
        for (int joint = 1; joint <= jointCount; ++joint) {
            const QString key = QStringLiteral("pos_axis_%1").arg(joint);
            const QJsonValue v = object.value(key);
            if (!v.isDouble()) {
                missing = key;
                break;
            }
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
    std::lock_guard<std::mutex> lock(storeMutex());
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        qWarning() << "Cannot open file for reading";
        return StoreResult::CannotRead;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(in.readAll(), &error);
    in.close();
    if (error.error != QJsonParseError::NoError) {
        qWarning() << "JSON parse error:" << error.errorString();
        return StoreResult::ParseError;
    }
    if (!doc.isArray()) {
        qWarning() << "JSON is not an array";
        return StoreResult::NotArray;
    }
    QJsonArray array = doc.array();
    const QJsonValue name = action.value(QStringLiteral("name"));
    bool replaced = false;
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

    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qWarning() << "Cannot open file for writing";
        return StoreResult::CannotWrite;
    }
    out.write(QJsonDocument(array).toJson(QJsonDocument::Indented));
    if (!out.commit()) {
        qWarning() << "Cannot open file for writing";
        return StoreResult::CannotWrite;
    }
    return StoreResult::Stored;
}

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
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -1;
    const qint64 written = out.write(QJsonDocument(array).toJson(QJsonDocument::Indented));
    if (written < 0 || !out.commit())
        return -1;
    return written;
}

QFuture<StoreResult> storeAsync(const QString& path, const QJsonObject& action)
{
    return QtConcurrent::run([path, action] { return store(path, action); });
}

} // namespace ActionsFile
