/*
 * Keeps the merged action library in memory and answers lookups by name from it. Loading a product
 * clears both maps, then merges the factory file and after it the custom file, so a custom action
 * replaces a factory one of the same name. The positions and hand types live in two parallel maps
 * guarded by mapMutex_ together with the context. The generation in that context rises with each
 * load, and reloadIfCurrent() compares it so that a late reload cannot overwrite a newer library.
 * Parsing is done outside the lock, and signals are emitted after it is released.
 */
#include "backends/control/ActionConfigService.h"

#include "backends/control/ActionFile.h"
#include "connection/ProductCatalog.h"

#include <QDebug>
#include <QFileInfo>

#include <atomic>

namespace corvane::hmi {

using kaldor::ProductType;
using namespace actionfile;

namespace {

// Atomic because instance() may be called from any thread while the UI thread creates or destroys
// the object.
std::atomic<ActionConfigService*> s_instance{nullptr};

int catalogJointCount(ProductType product)
{
    return productJointCount(product);
}

} // namespace

ActionConfigService::ActionConfigService(QObject* parent)
    : QObject(parent)
{
}

ActionConfigService::~ActionConfigService()
{
    ActionConfigService* self = this;
    // Clears the pointer only if it still names this object. The local copy is needed because a
    // failed exchange writes the value it found into its first argument.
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

// Returns true when at least one file contributed a valid action. Until the first merge succeeds,
// readers on other threads can see an empty library.
bool ActionConfigService::loadForProduct(ProductType product, int jointCount)
{
    {
        std::lock_guard lock(mapMutex_);
        positionsByName_.clear();
        handTypeByName_.clear();
        // Raising the generation makes contexts handed out earlier stale, even when the same
        // product is loaded again.
        context_ = {product, jointCount, context_.generation + 1};
        contextSet_ = true;
    }
    bool any = mergeActionFile(factoryActionsPath(product), jointCount);
    // The result is not needed, since the existence check below decides which file is read.
    migrateLegacyCustomActions(product);
    const QString custom = customActionsPath(product);
    if (QFileInfo::exists(custom)) {
        // The merge stands to the left of the || so that it runs even when the factory file has
        // already set any to true.
        any = mergeActionFile(custom, jointCount) || any;
    } else {
        // Reached when no custom file exists, for instance because the copy failed; the legacy
        // file is then read where it lies.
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
    // Emitted with the lock released: a directly connected slot may call actionNames(), which
    // takes the same non-recursive mutex and would deadlock.
    emit actionMapChanged();
    return true;
}

// Replaces the whole library instead of merging, and accepts actions of differing joint counts.
// The product and joint count in the context stay as they were; only the generation moves on.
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

// Rebuilds the library from disk after a file change, without emitting a signal itself. With
// force, an empty result may replace the maps; without it, the old library is kept when neither
// file yields an action.
bool ActionConfigService::reloadIfCurrent(const ActionContext& context, bool force)
{
    const int n = context.jointCount > 0 ? context.jointCount : catalogJointCount(context.productType);
    std::map<QString, std::vector<uint16_t>> fresh;
    std::map<QString, QString> freshHands;
    // Factory first, custom second, the same precedence as in loadForProduct(). A file that is
    // missing or invalid is passed over.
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
    // The files were read without the lock, so the context has to be compared now. If the caller
    // holds generation 3 and a load has meanwhile made it 4, the fresh maps are dropped and false
    // is returned.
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

// An empty handType lists everything. Actions stored without a hand fit either one: asking for
// "left" returns the left and the unmarked actions and leaves out the right ones.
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
    // An unknown name gives an empty vector, so callers must check for it before using the
    // positions.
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

// Bit 1 stands for the custom file and bit 2 for the factory file, so 3 means the name is in both
// and 0 in neither. The files are read on each call, so the answer follows the disk and not the
// maps in memory.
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

} // namespace corvane::hmi
