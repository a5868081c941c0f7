// Where the action files of a product lie: the factory set beside the
// executable, the user's custom set in the tool's data folder, and the
// custom set an older version kept beside the executable.

#include "backends/control/ActionConfigService.h"
#include "connection/ProductCatalog.h"

#include "app/SaveFile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

namespace corvane::hmi {

using kaldor::ProductType;

namespace {

// Held around each access to s_exeDirOverride, because a QString must not be read while another
// thread assigns it.
QMutex s_exeDirMutex;

// Empty means no override, and hubExecutableDir() then asks Qt for the application's own folder.
QString s_exeDirOverride;

// Creates the folder as a side effect, so merely asking for a custom path leaves directories on
// disk. When the platform names no writable data location, the root falls back to the executable's
// folder.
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

QString ActionConfigService::productSlug(ProductType product)
{
    return productFacts(product).configSlug;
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
    // The product folder is made here, but the file itself may not exist, so readers still have to
    // check for it.
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + productSlug(product) + QStringLiteral("_self_actions.json");
}

namespace {
// The first path that names a file, `second` asked only when `first` does
// not; `first` when neither does.
template <typename Second>
QString firstExisting(const QString& first, Second second)
{
    if (QFileInfo::exists(first))
        return first;
    const QString other = second();
    return QFileInfo::exists(other) ? other : first;
}
} // namespace

QString ActionConfigService::legacyCustomActionsPath(ProductType product)
{
    const QString slug = productSlug(product);
    const QString fileName = slug + QStringLiteral("_self_actions.json");
    // The dedicated legacy folder wins over a file left among the factory assets. With neither
    // present the result names a file that does not exist, so callers test it before reading.
    return firstExisting(hubExecutableDir() + QStringLiteral("/legacy-actions/") + slug + QLatin1Char('/') + fileName,
                         [&] { return factoryActionDir(product) + QLatin1Char('/') + fileName; });
}

QString ActionConfigService::effectiveCustomPath(ProductType product)
{
    // The lookup runs through up to three places: the user's file, the legacy folder, the factory
    // folder. If none holds a file, firstExisting() returns its first argument, so the user's own
    // path comes back.
    return firstExisting(customActionsPath(product), [product] { return legacyCustomActionsPath(product); });
}

// True means a custom file is in place afterwards, whether it was there already or has just been
// copied. False covers both no legacy file and a failed copy. The legacy file is copied, not
// moved, so it stays where it was.
bool ActionConfigService::migrateLegacyCustomActions(ProductType product)
{
    const QString custom = customActionsPath(product);
    // An existing custom file is never replaced by the older one, which also makes repeated calls
    // harmless.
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

} // namespace corvane::hmi
