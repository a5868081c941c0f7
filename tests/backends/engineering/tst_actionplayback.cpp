// Action playback over the real action store in a temporary app-data folder.
#include "backends/control/ActionConfigService.h"
#include "backends/engineering/ActionPlaybackBackend.h"
#include "backends/engineering/AxisDataCache.h"
#include "backends/engineering/AxisSimpleBackend.h"
#include "backends/engineering/MainPageBackend.h"
#include "support/FileSizeLimit.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace corvane::hmi;
using PT = corvane::kaldor::ProductType;

// QFETCH and QVariant::value can only carry this vector type once it is declared to the meta-type
// system. playClampsAndPads uses it both as a data column and to read the signal argument recorded
// by a spy, so the declaration has to come before them.
Q_DECLARE_METATYPE(std::vector<uint16_t>)

namespace {

// A file that cannot be opened or parsed reads as an empty array, so a test can poll a path while
// a save is still on its way: the missing value then compares as 0 and the poll goes on.
QJsonArray readArray(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).array();
}

// Opening for writing does not create folders, hence the mkpath. A failed QVERIFY here returns
// from this helper only, and the calling test runs on.
void writeActions(const QString& path, const QJsonArray& actions)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(actions).toJson());
}

// Joints count from 1 and each value is base + j: action("fist", 10, 100) holds pos_axis_1 = 101
// up to pos_axis_10 = 110.
QJsonObject action(const QString& name, int joints, int base)
{
    QJsonObject o{{"name", name}};
    for (int j = 1; j <= joints; ++j)
        o.insert(QStringLiteral("pos_axis_%1").arg(j), base + j);
    return o;
}

} // namespace

// Each test builds its own playback backend on the state init() renews: an empty actions folder, a
// fresh executable folder, the action service and twenty tiles. Signals are counted with spies,
// and saved results are read back from the JSON files themselves.
class TstActionPlayback : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> exe_;
    std::unique_ptr<QObject> owner_;
    // Owns the tiles, while tileList_ holds plain pointers to the same objects for init() calls.
    // The two are cleared and refilled together, as the pointers dangle once this vector is
    // emptied.
    std::vector<std::unique_ptr<AxisSimpleBackend>> tiles_;
    QList<AxisSimpleBackend*> tileList_;

private slots:
    // Has to run before the first init(), which deletes the actions folder recursively: test mode
    // moves the standard locations away from the user's real data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init()
    {
        exe_ = std::make_unique<QTemporaryDir>();
        setHubExecutableDirForTests(exe_->path());
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + "/actions").removeRecursively();
        owner_ = std::make_unique<QObject>();
        ActionConfigService::ensureInstance(owner_.get());
        QVERIFY(ActionConfigService::instance());
        tiles_.clear();
        tileList_.clear();
        // Twenty tiles cover the largest data row. Axis indexes start at 1, so tiles_[19] is axis
        // 20.
        for (int i = 0; i < 20; ++i) {
            tiles_.push_back(std::make_unique<AxisSimpleBackend>());
            tiles_.back()->setAxisIndex(i + 1);
            tiles_.back()->setMaxPosition(4095);
            tileList_.append(tiles_.back().get());
        }
    }
    void cleanup()
    {
        owner_.reset();
        setHubExecutableDirForTests(QString());
        // The opener set by openConfigCreatesEmptyArray captures a local list by reference.
        // Dropping it here, which also happens after a failed check, keeps it from outliving that
        // list.
        ActionPlaybackBackend::setUrlOpenerForTests(nullptr);
    }

    void loadAndReload();
    void playClampsAndPads_data();
    void playClampsAndPads();
    void presetAndConnection();
    void saveThroughThePoolAndReload();
    void openConfigCreatesEmptyArray();
};

void TstActionPlayback::loadAndReload()
{
    writeActions(ActionConfigService::factoryActionsPath(PT::KaldorM1),
                 QJsonArray{action("fist", 10, 100), action("open", 10, 0)});
    ActionPlaybackBackend playback;
    playback.init(10, PT::KaldorM1, tileList_);
    QSignalSpy listChanged(&playback, &ActionPlaybackBackend::actionListChanged);
    QSignalSpy loaded(&playback, &ActionPlaybackBackend::configLoaded);
    QVERIFY(playback.reloadActions());
    QCOMPARE(playback.actionList(), (QStringList{"fist", "open"}));
    // The second reload finds the same names, so the list signal stays at one while the loaded
    // signal counts both.
    QVERIFY(playback.reloadActions());
    QCOMPARE(listChanged.count(), 1);
    QCOMPARE(loaded.count(), 2);

    QSignalSpy positions(&playback, &ActionPlaybackBackend::actionPositionsLoaded);
    // An empty name and an unknown one both emit nothing.
    playback.loadActionClicked(QString());
    playback.loadActionClicked("nothing");
    QCOMPARE(positions.count(), 0);
    playback.loadActionClicked("fist"); // needs no hand
    QCOMPARE(positions.count(), 1);
    const QVariantList p = positions.first().at(0).toList();
    QCOMPARE(p.size(), 10);
    QCOMPARE(p.first().toInt(), 101);

    QSignalSpy info(&playback, &ActionPlaybackBackend::infoRequested);
    playback.refreshConfigClicked();
    QCOMPARE(info.count(), 1);
    QCOMPARE(info.first().at(1).toString(), QStringLiteral("更新成功"));
}

void TstActionPlayback::playClampsAndPads_data()
{
    QTest::addColumn<int>("joints");
    QTest::addColumn<QVariantList>("typed");
    QTest::addColumn<std::vector<uint16_t>>("sent");

    QTest::newRow("20 joints, 12 fields")
        << 20 << QVariantList{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}
        << std::vector<uint16_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0, 0, 0, 0, 0, 0, 0, 0};
    // A plain cast to uint16_t would turn 70000 into 4464 and -5 into 65531. The row expects the
    // limits 4095 and 0 instead, and 0 for text that is no number.
    QTest::newRow("above range held, not wrapped")
        << 4 << QVariantList{70000, -5, QStringLiteral("x"), 4095} << std::vector<uint16_t>{4095, 0, 0, 4095};
    QTest::newRow("surplus ignored") << 2 << QVariantList{10, 20, 30} << std::vector<uint16_t>{10, 20};
}

void TstActionPlayback::playClampsAndPads()
{
    QFETCH(int, joints);
    QFETCH(QVariantList, typed);
    QFETCH(std::vector<uint16_t>, sent);

    ActionPlaybackBackend playback;
    playback.init(joints, PT::KaldorM1, tileList_);
    // A marker on the last tile: all twenty tiles are handed over even for 2 or 4 joints, and a
    // write past the joint count would overwrite the 77.
    tiles_[19]->setCommandPosition(77);
    QSignalSpy warn(&playback, &ActionPlaybackBackend::warningRequested);
    QSignalSpy all(&playback, &ActionPlaybackBackend::allPositionSetRequested);
    // Without a connection the click only warns; the same values go out once setConnected(true)
    // has been called.
    playback.playActionClicked(typed);
    QCOMPARE(warn.count(), 1);
    QCOMPARE(warn.first().at(1).toString(), QStringLiteral("请先连接设备"));
    QCOMPARE(all.count(), 0);

    playback.setConnected(true);
    playback.playActionClicked(typed);
    QCOMPARE(all.count(), 1);
    const auto v = all.first().at(0).value<std::vector<uint16_t>>();
    QCOMPARE(v, sent);
    for (int j = 1; j <= joints; ++j)
        QCOMPARE(tiles_[std::size_t(j - 1)]->commandPosition(), int(sent[std::size_t(j - 1)]));
    if (joints < 20)
        QCOMPARE(tiles_[19]->commandPosition(), 77);
}

void TstActionPlayback::presetAndConnection()
{
    ActionPlaybackBackend playback;
    QSignalSpy warn(&playback, &ActionPlaybackBackend::warningRequested);
    QSignalSpy gesture(&playback, &ActionPlaybackBackend::setHandGestureRequest);
    // The same invalid number is used before and after connecting, which shows that the connection
    // is checked before the number.
    playback.presetPlayClicked(-1);
    QCOMPARE(warn.last().at(1).toString(), QStringLiteral("请先连接设备"));
    playback.setConnected(true);
    playback.presetPlayClicked(-1);
    QCOMPARE(warn.last().at(1).toString(), QStringLiteral("动作编号无效"));
    playback.presetPlayClicked(0);
    QCOMPARE(gesture.count(), 1);
    QCOMPARE(gesture.first().at(0).toInt(), 0);
}

void TstActionPlayback::saveThroughThePoolAndReload()
{
    // Through the page model: the positions last fed back are saved.
    AxisDataCache cache;
    // The cache and the playback backend are declared before the page that is given their
    // addresses, so they are destroyed after it.
    ActionPlaybackBackend playback;
    MainPageBackend page;
    page.setDataCache(&cache);
    page.setActionBackend(&playback);
    page.init(tileList_, 10, PT::KaldorM1);
    QVERIFY(playback.actionList().isEmpty());
    QSignalSpy name(&page, &MainPageBackend::inputActionNameRequested);
    page.saveCurrentPosClicked();
    QCOMPARE(name.count(), 1);

    std::vector<int16_t> positions(10);
    for (int i = 0; i < 10; ++i)
        positions[std::size_t(i)] = int16_t(100 * (i + 1));
    page.updateJointFeedback(positions, std::vector<int16_t>(10, 30), std::vector<int16_t>(10, 0));
    QSignalSpy listChanged(&page, &MainPageBackend::actionListChanged);
    page.onActionNameEntered("pinch");
    // The save finishes later than the call, so the list is polled; the file is read only after
    // the name has appeared.
    QTRY_COMPARE(playback.actionList(), QStringList{"pinch"});
    QCOMPARE(listChanged.count(), 1);
    const QJsonArray file = readArray(ActionConfigService::customActionsPath(PT::KaldorM1));
    QCOMPARE(file.size(), 1);
    QCOMPARE(file.first().toObject().value("pos_axis_10").toInt(), 1000);
    // Ten joint values plus the name make 11 keys.
    QCOMPARE(file.first().toObject().keys().size(), 11);

    // The same name replaces the element; a joint fed back below 0 is saved
    // as 0, not wrapped; fewer positions than joints write nothing.
    positions[0] = 5;
    positions[1] = -5;
    page.updateJointFeedback(positions, std::vector<int16_t>(10, 30), std::vector<int16_t>(10, 0));
    page.onActionNameEntered("pinch");
    // The list already reads "pinch" from the first save and cannot show that the second is done.
    // The file is polled instead, until joint 1 changes from 100 to 5.
    QTRY_COMPARE(readArray(ActionConfigService::customActionsPath(PT::KaldorM1)).first().toObject()
                     .value("pos_axis_1").toInt(), 5);
    QCOMPARE(readArray(ActionConfigService::customActionsPath(PT::KaldorM1)).first().toObject()
                 .value("pos_axis_2").toInt(), 0);
    playback.saveAction("short", {1, 2, 3});
    // Without this wait the checks below could pass merely because the save had not run yet.
    playback.waitForSaves();
    QCOMPARE(readArray(ActionConfigService::customActionsPath(PT::KaldorM1)).size(), 1);
    QCOMPARE(playback.actionList(), QStringList{"pinch"});
}

void TstActionPlayback::openConfigCreatesEmptyArray()
{
    QList<QUrl> opened;
    ActionPlaybackBackend::setUrlOpenerForTests([&opened](const QUrl& url) {
        opened.append(url);
        return true;
    });
    ActionPlaybackBackend playback;
    playback.init(10, PT::KaldorM2, {});
    const QString path = ActionConfigService::customActionsPath(PT::KaldorM2);
    QFile::remove(path);
    QSignalSpy warn(&playback, &ActionPlaybackBackend::warningRequested);
    playback.openConfigClicked();
    QCOMPARE(warn.count(), 0);
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(path)});
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("[]\n"));
    f.close();
    // Opening the configuration again must leave an existing file alone: the one action is still
    // there afterwards.
    writeActions(path, QJsonArray{action("x", 10, 0)});
    playback.openConfigClicked();
    QCOMPARE(readArray(path).size(), 1);
    ActionPlaybackBackend::setUrlOpenerForTests([](const QUrl&) { return false; });
    playback.openConfigClicked();
    QCOMPARE(warn.last().at(1).toString(), QStringLiteral("无法打开用户配置文件"));

    // A disk with no room for the three bytes: said so, nothing half made.
    QFile::remove(path);
    // Drops the URLs of the earlier successful opens, so that the list being empty below proves
    // the opener was not called.
    opened.clear();
    ActionPlaybackBackend::setUrlOpenerForTests([&opened](const QUrl& url) {
        opened.append(url);
        return true;
    });
    {
        // Two bytes is one short of the "[]\n" to be written. The block ends the guard's life
        // before the checks that follow.
        kbtest::FileSizeLimit guard(2);
        playback.openConfigClicked();
    }
    QCOMPARE(warn.last().at(1).toString(), QStringLiteral("无法创建用户配置文件"));
    QVERIFY(opened.isEmpty());
    QVERIFY(!QFile::exists(path));
}

QTEST_MAIN(TstActionPlayback)
#include "tst_actionplayback.moc"
