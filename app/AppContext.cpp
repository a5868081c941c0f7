/*
 * Keeps the connection flag, the selected product and a guarded pointer to the backend, and
 * derives the rest on request. The product type leads through the catalog to the joint count and
 * mesh sub-folder, and the backend leads to the hand. The mesh root override and the remembered
 * mesh lookup are file-level state, shared by all instances.
 */
#include "app/AppContext.h"

#include "app/AppVersion.h"
#include "connection/ConnectionBackend.h"

#include <QCoreApplication>
#include <QDir>
#include <QUrl>

namespace corvane::hmi {

namespace {

AppContext* gInstance = nullptr;

// One sub-folder is remembered: the listing is redone only when the product's
// mesh folder changes.
QString gMeshCacheSubdir;
bool gMeshCacheResult = false;
QString gMeshRootOverride;

} // namespace

AppContext::AppContext(QObject* parent) : QObject(parent)
{
    gInstance = this;
}

AppContext::~AppContext()
{
    // A newer instance may have taken over the pointer; destroying the older one must not clear
    // it.
    if (gInstance == this)
        gInstance = nullptr;
}

AppContext* AppContext::instance()
{
    return gInstance;
}

void AppContext::setConnected(bool connected)
{
    if (connected_ == connected)
        return;
    // Stored before the signal, so that slots reading the property get the new value.
    connected_ = connected;
    emit connectedChanged();
}

void AppContext::setProductType(ProductType type)
{
    if (productType_ == type)
        return;
    productType_ = type;
    emit productTypeChanged();
    emit jointCountChanged();
}

ConnectionBackend* AppContext::connectionBackend() const
{
    return connectionBackend_.data();
}

void AppContext::setConnectionBackend(ConnectionBackend* backend)
{
    connectionBackend_ = backend;
}

sdk::Kaldor* AppContext::hand() const
{
    return connectionBackend_ ? connectionBackend_->hand() : nullptr;
}

sdk::PrivateKaldor* AppContext::privateHand() const
{
    // Gives null both without a hand and when the hand lacks this interface.
    return dynamic_cast<sdk::PrivateKaldor*>(hand());
}

bool AppContext::isHandConnected() const
{
    return connected_ && connectionBackend_ && hand();
}

int AppContext::jointCount() const
{
    return productJointCount(productType_);
}

QString AppContext::meshSubdir() const
{
    const ProductEntry* entry = findProduct(productType_);
    return entry ? entry->code : QStringLiteral("none");
}

QString AppContext::meshRootPath()
{
    if (!gMeshRootOverride.isEmpty())
        return gMeshRootOverride;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/meshes/");
}

void AppContext::overrideMeshRoot(const QString& root)
{
    // A root needs its trailing "/", as the sub-folder is appended directly: "/tmp/m" with "none"
    // would give "/tmp/mnone/".
    gMeshRootOverride = root;
    // The cache key holds no root, so an answer found under the previous root would otherwise
    // still match.
    gMeshCacheSubdir.clear();
    gMeshCacheResult = false;
}

QString AppContext::meshBasePath() const
{
    return QUrl::fromLocalFile(meshRootPath()).toString();
}

QString AppContext::versionString() const
{
    return QString::fromLatin1(kAppVersion);
}

bool AppContext::meshAvailable() const
{
    const QString subdir = meshSubdir();
    if (subdir == gMeshCacheSubdir)
        return gMeshCacheResult;
    gMeshCacheSubdir = subdir;
    const QDir folder(meshRootPath() + subdir + QLatin1Char('/'));
    gMeshCacheResult = folder.exists()
                       && !folder.entryList({QStringLiteral("*.mesh")}, QDir::Files | QDir::Hidden)
                               .isEmpty();
    return gMeshCacheResult;
}

} // namespace corvane::hmi
