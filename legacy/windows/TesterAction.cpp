#include "legacy/windows/TesterAction.h"

#include "app/ReadFile.h"
#include "legacy/serial/window/ActionsFile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

TesterAction::TesterAction()
    : defaultFilePath(ActionsFile::defaultPath())
    , conversionTargetFile(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("actions_converted.json")))
{
}

TesterAction* TesterAction::instance()
{
    // Built once, on first use, also when threads race for it.
    static TesterAction store;
    return &store;
}

bool TesterAction::loadFromFile(const QString& path)
{
    const ActionsFile::ReadResult read = ActionsFile::read(path, jointCount);
    // A file that yields no action changes neither the store nor the current
    // file, so a later save cannot wipe what it holds.
    if (read.status != ActionsFile::ReadResult::Ok || read.actions.empty())
        return false;
    actionMap = read.actions;
    currentFilePath = path;
    return true;
}

bool TesterAction::loadDefaultFile()
{
    return loadFromFile(defaultFilePath);
}

bool TesterAction::reload()
{
    return currentFilePath.isEmpty() ? loadDefaultFile() : loadFromFile(currentFilePath);
}

QJsonArray TesterAction::toJsonArray(const std::map<QString, std::vector<uint16_t>>& actions, int jointCount)
{
    return ActionsFile::toJsonArray(actions, jointCount);
}

bool TesterAction::writeStore(const QString& path) const
{
    return ActionsFile::writeArray(path, toJsonArray(actionMap, jointCount)) > 0;
}

bool TesterAction::setAction(const QString& name, const std::vector<uint16_t>& positions)
{
    if (currentFilePath.isEmpty()) {
        currentFilePath = defaultFilePath;
        // Nothing was loaded yet: the actions the default file already holds
        // join the store first, so rewriting that file keeps them.
        const ActionsFile::ReadResult existing = ActionsFile::read(currentFilePath, jointCount);
        for (const auto& [fileName, filePositions] : existing.actions)
            actionMap.emplace(fileName, filePositions);
    }
    actionMap[name] = positions;
    // The file is merged into, never rewritten from the store: it may hold
    // actions of other joint counts that this window cannot read in full. An
    // action the store holds for another joint count (saved by another
    // window, or imported) would be cut or padded with zeros here, so only
    // those of this count go in, and the one just saved.
    std::map<QString, std::vector<uint16_t>> ours;
    for (const auto& [actionName, actionPositions] : actionMap)
        if (actionPositions.size() == size_t(jointCount))
            ours.emplace(actionName, actionPositions);
    ours[name] = positions;
    return ActionsFile::merge(currentFilePath, ours, jointCount) == ActionsFile::MergeResult::Written;
}

bool TesterAction::upsertActionObject(const QJsonObject& action)
{
    return ActionsFile::store(currentFilePath, action) == ActionsFile::StoreResult::Stored;
}

bool TesterAction::saveActionObject(const QJsonObject& action)
{
    if (currentFilePath.isEmpty())
        currentFilePath = defaultFilePath;
    return upsertActionObject(action);
}

bool TesterAction::exportToFile(const QString& path)
{
    return writeStore(path);
}

void TesterAction::importNamedArrayFile()
{
    if (conversionSourceFile.isEmpty())
        return;
    // Only a regular file, read with a bound: a link to a device or a pipe
    // is refused at once.
    const corvane::hmi::ReadResult read =
        corvane::hmi::readRegularFile(conversionSourceFile, corvane::hmi::kMaxDocumentFileBytes);
    if (!read) {
        qWarning() << "Cannot open file for reading";
        qWarning().noquote() << "[TesterAction]" << read.error;
        return;
    }
    const QJsonObject root = QJsonDocument::fromJson(read.data).object();
    for (auto it = root.begin(); it != root.end(); ++it) {
        if (!it.value().isArray())
            continue;
        std::vector<uint16_t> positions;
        for (const QJsonValue& v : it.value().toArray()) {
            if (!v.isDouble())
                continue;
            const int value = v.toInt(0);
            if (value >= 0 && value <= 65535)
                positions.push_back(uint16_t(value));
        }
        actionMap[it.key()] = std::move(positions);
    }
    // Never over the live actions file: that one is written from the store
    // only by a save.
    const auto sameFile = [](const QString& a, const QString& b) {
        return !a.isEmpty() && !b.isEmpty() && QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
    };
    if (sameFile(conversionTargetFile, defaultFilePath) || sameFile(conversionTargetFile, currentFilePath))
        return;
    writeStore(conversionTargetFile);
}
