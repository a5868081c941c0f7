/*
 * Turns the page's clicks into checked requests: stored actions come from the shared
 * ActionConfigService, and positions and gestures leave as signals for others to send. init sets
 * the joint count, product and tiles that the later calls rely on. Saving runs on a separate
 * thread, and when the store reports that this product's file has grown, the action list is read
 * again, which closes the circle from saveAction to reloadActions.
 */
#include "backends/engineering/ActionPlaybackBackend.h"

#include "app/SaveFile.h"
#include "backends/control/ActionConfigService.h"
#include "backends/engineering/AxisSimpleBackend.h"

#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QJsonObject>

#include <algorithm>

namespace corvane::hmi {

namespace {

bool openWithDesktop(const QUrl& url) { return QDesktopServices::openUrl(url); }

ActionPlaybackBackend::UrlOpener& urlOpener()
{
    // One opener for the whole process, made on first use, so a replacement applies to every
    // backend object.
    static ActionPlaybackBackend::UrlOpener opener = openWithDesktop;
    return opener;
}

} // namespace

void ActionPlaybackBackend::setUrlOpenerForTests(UrlOpener opener)
{
    urlOpener() = opener ? std::move(opener) : UrlOpener(openWithDesktop);
}

ActionPlaybackBackend::ActionPlaybackBackend(QObject* parent)
    : QObject(parent)
{
    if (ActionConfigService* store = ActionConfigService::instance()) {
        connect(store, &ActionConfigService::actionFileAppended, this, [this](const QString& configPath) {
            // productType_ is read when the signal arrives, so a product set later by init counts.
            // With this object as context, a signal raised on a save's thread is handled on the
            // object's own thread.
            if (configPath == ActionConfigService::customActionsPath(productType_))
                reloadActions();
        });
    }
}

ActionPlaybackBackend::~ActionPlaybackBackend()
{
    // A save run here tells the store's listeners, this object among them.
    if (ActionConfigService* store = ActionConfigService::instance())
        disconnect(store, nullptr, this, nullptr);
    waitForSaves();
}

void ActionPlaybackBackend::waitForSaves()
{
    // Each save has a thread of its own, so none waits behind other work;
    // none of them is cut short by a stop either.
    saves_.waitForAll(-1);
}

void ActionPlaybackBackend::init(int jointCount, ProductType productType, const QList<AxisSimpleBackend*>& tiles)
{
    // A count below 1 falls back to 10, so the position arrays are never empty.
    jointCount_ = jointCount < 1 ? 10 : jointCount;
    productType_ = productType;
    tiles_.clear();
    // Kept as QPointer: a tile deleted later reads as null and is skipped when playing.
    for (AxisSimpleBackend* tile : tiles)
        tiles_.append(tile);
}

bool ActionPlaybackBackend::reloadActions()
{
    ActionConfigService* store = ActionConfigService::instance();
    if (!store || !store->loadForProduct(productType_, jointCount_))
        return false;
    const QStringList names = store->actionNames();
    // The list signal comes only when the names differ, configLoaded after each successful load,
    // since positions can change under the same names.
    if (names != actionList_) {
        actionList_ = names;
        emit actionListChanged();
    }
    emit configLoaded();
    return true;
}

void ActionPlaybackBackend::loadActionClicked(const QString& name)
{
    ActionConfigService* store = ActionConfigService::instance();
    if (!store)
        return;
    const std::vector<uint16_t> positions = store->actionPositions(name);
    // An unknown name or an action without positions leaves the page as it is.
    if (positions.empty())
        return;
    QVariantList list;
    list.reserve(qsizetype(positions.size()));
    for (uint16_t p : positions)
        list.append(int(p));
    emit actionPositionsLoaded(list);
}

void ActionPlaybackBackend::playActionClicked(const QVariantList& positions)
{
    if (!connected_.load()) {
        emit warningRequested(tr("动作播放"), tr("请先连接设备"));
        return;
    }
    // Joints without a typed value stay at 0 and surplus values are ignored: three values on a
    // ten-joint hand leave seven joints at 0. The wide type keeps large input intact until it is
    // clamped.
    std::vector<qlonglong> typed(std::size_t(jointCount_), 0);
    for (qsizetype i = 0; i < positions.size() && i < qsizetype(typed.size()); ++i) {
        bool ok = false;
        const qlonglong value = positions.at(i).toLongLong(&ok);
        typed[std::size_t(i)] = ok ? value : 0;
    }
    // Each value is held to its tile's range before it is sent, never
    // wrapped, so the hand gets what the tiles show.
    std::vector<uint16_t> v(typed.size());
    // This covers joints that have no tile: 70000 becomes 65535 and -5 becomes 0.
    for (std::size_t i = 0; i < typed.size(); ++i)
        v[i] = uint16_t(std::clamp<qlonglong>(typed[i], 0, 0xFFFF));
    for (const QPointer<AxisSimpleBackend>& tile : tiles_) {
        if (!tile)
            continue;
        // Axis numbers count from 1, the arrays from 0; a tile outside the hand's joints is passed
        // over.
        const int k = tile->axisIndex();
        if (k < 1 || k > jointCount_)
            continue;
        const std::size_t i = std::size_t(k - 1);
        // The typed value is clamped anew to the tile's maximum, so 300 on a tile that ends at 255
        // sends 255. The inner clamp keeps the upper bound from going below 0, which std::clamp
        // requires.
        v[i] = uint16_t(std::clamp<qlonglong>(typed[i], 0, std::clamp(tile->maxPosition(), 0, 0xFFFF)));
        tile->setCommandPosition(v[i]);
    }
    emit allPositionSetRequested(v);
}

void ActionPlaybackBackend::presetPlayClicked(int gestureId)
{
    if (!connected_.load()) {
        emit warningRequested(tr("预设动作"), tr("请先连接设备"));
        return;
    }
    if (gestureId < 0) {
        emit warningRequested(tr("预设动作"), tr("动作编号无效"));
        return;
    }
    emit setHandGestureRequest(gestureId);
}

void ActionPlaybackBackend::refreshConfigClicked()
{
    if (reloadActions())
        emit infoRequested(tr("提示"), tr("更新成功"));
    else
        emit warningRequested(tr("警告"), tr("更新失败"));
}

void ActionPlaybackBackend::openConfigClicked()
{
    ActionConfigService::migrateLegacyCustomActions(productType_);
    const QString path = ActionConfigService::customActionsPath(productType_);
    // Only a missing file is created, as an empty JSON array; an existing one is opened untouched.
    if (!QFileInfo::exists(path)) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!saveFileAtomically(path, "[]\n", QIODevice::Text)) {
            emit warningRequested(tr("打开配置"), tr("无法创建用户配置文件"));
            return;
        }
    }
    if (!urlOpener()(QUrl::fromLocalFile(path)))
        emit warningRequested(tr("打开配置"), tr("无法打开用户配置文件"));
}

void ActionPlaybackBackend::saveAction(const QString& name, const std::vector<uint16_t>& positions)
{
    // The loop below reads one position per joint, so a shorter list is refused; extra positions
    // are ignored.
    if (name.isEmpty() || positions.size() < std::size_t(jointCount_))
        return;
    ActionConfigService* store = ActionConfigService::instance();
    if (!store)
        return;
    QJsonObject action;
    action.insert(QStringLiteral("name"), name);
    // The keys count from 1: pos_axis_1 holds positions[0].
    for (int j = 1; j <= jointCount_; ++j)
        action.insert(QStringLiteral("pos_axis_%1").arg(j), int(positions[std::size_t(j - 1)]));
    const QString path = ActionConfigService::customActionsPath(productType_);
    ActionContext context = store->currentContext();
    // The copied context gets this page's product and joint count, whatever the store has loaded
    // at the moment.
    context.productType = productType_;
    context.jointCount = jointCount_;
    // All is captured by value and this object is not, so a later init cannot alter a save under
    // way. A failure is only logged.
    saves_.start([store, path, action, context](TaskContext&) {
        if (!store->appendAction(path, action, &context))
            qWarning() << "[ActionPlaybackBackend] Failed to save action to" << path;
    });
}

} // namespace corvane::hmi
