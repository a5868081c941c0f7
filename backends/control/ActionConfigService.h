#pragma once

#include "kaldor/KaldorTypes.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

namespace corvane::hmi {

// What the library in memory was loaded for.
struct ActionContext {
    kaldor::ProductType productType = kaldor::ProductType::KaldorM1;
    int jointCount = 0;
    qint64 generation = 0;
};

// Result of the dry run of an import; an empty token means it failed.
struct ActionImportPreview {
    QString token;
    QStringList addedNames;
    QStringList overwrittenNames;
    QString errorMessage;
};

// The one store of named joint-position actions of the running tool. Per
// product it merges the factory set beside the executable with the user's
// custom set, and changes only the custom set. Created by whichever main
// window starts first; every user fetches it with instance(). The file
// places are in ActionConfigPaths.cpp, the changes to the custom set in
// ActionConfigEdits.cpp, the file format in ActionFile.h.
//
// Locks: fileWriteMutex_ (tried for 50 ms, never waited for) serialises the
// read-modify-write of action files and is taken before mapMutex_;
// importMutex_ is never held with another lock.
class ActionConfigService : public QObject
{
    Q_OBJECT

public:
    ~ActionConfigService() override;

    // The global instance, or null. Callable from any thread.
    static ActionConfigService* instance();
    // Creates the instance with this parent when none exists; UI thread only.
    static void ensureInstance(QObject* parent);

    // File places of a product.
    static QString productSlug(kaldor::ProductType product);
    static QString factoryActionDir(kaldor::ProductType product);
    static QString factoryActionsPath(kaldor::ProductType product);
    static QString customActionsPath(kaldor::ProductType product);
    static QString legacyCustomActionsPath(kaldor::ProductType product);
    static bool migrateLegacyCustomActions(kaldor::ProductType product);

    bool loadForProduct(kaldor::ProductType product, int jointCount);
    bool loadFromFile(const QString& path);

    QStringList actionNames() const;
    QStringList actionNamesWithNone() const;
    QStringList actionNamesForHand(const QString& handType) const;
    std::vector<uint16_t> actionPositions(const QString& name) const;
    QString actionHandType(const QString& name) const;
    std::map<QString, std::vector<uint16_t>> actionMap() const;
    bool isEmpty() const;
    ActionContext currentContext() const;

    int actionOriginFlags(const QString& name, kaldor::ProductType product, int jointCount) const;

    bool saveAction(const QString& name, const std::vector<uint16_t>& positions, kaldor::ProductType product,
                    int jointCount, const QString& handType);
    bool appendAction(const QString& configPath, const QJsonObject& action, const ActionContext* context);
    ActionImportPreview prepareImport(const QString& filePath, kaldor::ProductType product, int jointCount);
    bool commitImport(const QString& token, kaldor::ProductType product, QString* message);
    void cancelImport(const QString& token);
    bool deleteAction(const QString& name, kaldor::ProductType product, int jointCount, QString* message);
    bool exportToJson(const QString& filePath, int jointCount) const;

signals:
    void actionMapChanged();
    void actionFileAppended(QString configPath);

private:
    explicit ActionConfigService(QObject* parent);

    struct PendingImport {
        QString token;
        kaldor::ProductType productType = kaldor::ProductType::KaldorM1;
        int jointCount = 0;
        qint64 generation = 0;
        QList<QJsonObject> actions;
    };

    // The custom file in use: the user's own, else an older version's while
    // only that one exists.
    static QString effectiveCustomPath(kaldor::ProductType product);

    bool appendActions(const QString& configPath, const QList<QJsonObject>& actions, const ActionContext* context);
    bool mergeActionFile(const QString& path, int jointCount);
    bool reloadIfCurrent(const ActionContext& context, bool force);

    std::timed_mutex fileWriteMutex_;
    mutable std::mutex importMutex_;
    PendingImport pendingImport_;
    mutable std::mutex mapMutex_;
    std::map<QString, std::vector<uint16_t>> positionsByName_;
    std::map<QString, QString> handTypeByName_;
    ActionContext context_;
    bool contextSet_ = false;
};

// The folder of the running executable, where the factory assets lie. Tests
// point it at a folder of their own.
QString hubExecutableDir();
void setHubExecutableDirForTests(const QString& dir);

} // namespace corvane::hmi
