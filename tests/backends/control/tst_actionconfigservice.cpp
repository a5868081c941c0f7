// The action store: merging the factory and custom sets of a product, saving,
// the two-stage import, deletion with its ".bak" copy, export, the lenient and
// strict readers and the messages the user sees.

#include "backends/control/ActionConfigService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <memory>

using namespace corvane::hmi;
using corvane::kaldor::ProductType;

namespace {

// Builds one stored entry. Keys count from 1, so {7, 8} gives pos_axis_1 = 7 and pos_axis_2 = 8.
// An empty hand leaves hand_type out altogether, and nothing is range-checked, so tests can build
// bad entries from it.
QJsonObject action(const QString& name, std::vector<int> positions, const QString& hand = QString())
{
    QJsonObject o;
    o.insert("name", name);
    if (!hand.isEmpty())
        o.insert("hand_type", hand);
    for (size_t i = 0; i < positions.size(); ++i)
        o.insert(QStringLiteral("pos_axis_%1").arg(i + 1), positions[i]);
    return o;
}

// A failed QVERIFY in a helper returns from the helper only: the test is marked failed, but its
// body runs on with the file missing.
void writeJson(const QString& path, const QJsonArray& array)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QJsonDocument(array).toJson());
}

void writeRaw(const QString& path, const QByteArray& bytes)
{
    // QFile::open does not create folders, so the parent path has to exist first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A missing, unreadable or unparsable file gives an empty array, the same as a file holding "[]".
// Tests that care whether a file exists ask QFileInfo instead.
QJsonArray readJson(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).array();
}

std::vector<int> ten(int v)
{
    return std::vector<int>(10, v);
}

// The store hands out and takes positions as uint16_t, while JSON entries are built from int; this
// is the expected-value twin of ten().
std::vector<uint16_t> ten16(int v)
{
    return std::vector<uint16_t>(10, uint16_t(v));
}

// Collects Qt log messages for as long as it lives, then puts the previous handler back. Messages
// caught meanwhile are not passed on. Do not nest two: the inner one would clear the lines of the
// outer.
class WarningCatcher {
public:
    WarningCatcher() { previous_ = qInstallMessageHandler(&WarningCatcher::handler); lines().clear(); }
    ~WarningCatcher() { qInstallMessageHandler(previous_); }
    // The list is static because a Qt message handler is a plain function pointer with no object
    // attached. It outlives each catcher, which is why the constructor clears it.
    static QStringList& lines()
    {
        static QStringList l;
        return l;
    }

private:
    static void handler(QtMsgType, const QMessageLogContext&, const QString& msg) { lines() << msg; }
    QtMessageHandler previous_ = nullptr;
};

} // namespace

// Each test, and each data row, starts from a fresh store, an empty temporary executable folder
// and no saved actions. A test writes factory or custom files, calls the store, then checks three
// things separately: the files on disk, the library in memory and the signals. Files must be
// written before loadForProduct for the library to reflect them.
class tst_ActionConfigService : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> exe_;
    // Parent of the store. Destroying it is how cleanup() ends the singleton, so store_ must not
    // be used after that.
    std::unique_ptr<QObject> owner_;
    ActionConfigService* store_ = nullptr;
    const ProductType m1_ = ProductType::KaldorM1;

    QString factory() const { return ActionConfigService::factoryActionsPath(m1_); }
    QString custom() const { return ActionConfigService::customActionsPath(m1_); }

private slots:
    void init()
    {
        exe_ = std::make_unique<QTemporaryDir>();
        // Redirects the executable folder before the store is created, so that the factory and
        // legacy paths lie inside the temporary directory.
        setHubExecutableDirForTests(exe_->path());
        // The actions folder sits in the user's data location, outside the temporary directory, so
        // it has to be removed by hand or one test's saves would be loaded by the next.
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + "/actions").removeRecursively();
        owner_ = std::make_unique<QObject>();
        ActionConfigService::ensureInstance(owner_.get());
        store_ = ActionConfigService::instance();
        QVERIFY(store_);
    }

    void cleanup()
    {
        owner_.reset();
        // The instance pointer must be null again once the owner is gone; otherwise the next
        // init() could pick up a store that keeps the state of this test.
        QVERIFY(!ActionConfigService::instance());
        setHubExecutableDirForTests(QString());
    }

    void placesPerProduct()
    {
        // Several products share one slug, and a value outside the enum, such as 77, falls back to
        // kaldor_m1 instead of giving an empty path.
        QCOMPARE(ActionConfigService::productSlug(ProductType::KaldorM5), QString("kaldor_m1"));
        QCOMPARE(ActionConfigService::productSlug(ProductType::GrapnelG1), QString("grapnel_g3"));
        QCOMPARE(ActionConfigService::productSlug(ProductType(77)), QString("kaldor_m1"));
        QCOMPARE(factory(), exe_->path() + "/assets/action/kaldor_m1/kaldor_m1_default_actions.json");
        QVERIFY(custom().endsWith("/actions/kaldor_m1/kaldor_m1_self_actions.json"));
        // Legacy place: the legacy-actions file first, then one in the factory folder.
        const QString legacyA = exe_->path() + "/legacy-actions/kaldor_m1/kaldor_m1_self_actions.json";
        const QString legacyB = exe_->path() + "/assets/action/kaldor_m1/kaldor_m1_self_actions.json";
        // With neither legacy file present the first place is returned, so a returned path does
        // not mean that the file exists. The second place is chosen only while it alone has a
        // file.
        QCOMPARE(ActionConfigService::legacyCustomActionsPath(m1_), legacyA);
        writeJson(legacyB, {action("b", ten(1))});
        QCOMPARE(ActionConfigService::legacyCustomActionsPath(m1_), legacyB);
        writeJson(legacyA, {action("a", ten(1))});
        QCOMPARE(ActionConfigService::legacyCustomActionsPath(m1_), legacyA);
    }

    // Both sets hold "wave", and the custom entry replaces the factory one whole, not field by
    // field: its positions become 200 and the factory's "left" is lost, because the custom entry
    // names no hand.
    void customSetWinsOverFactory()
    {
        writeJson(factory(), {action("wave", ten(100), "left"), action("fist", ten(3000))});
        writeJson(custom(), {action("wave", ten(200)), action("mine", ten(50), "right")});
        QSignalSpy changed(store_, &ActionConfigService::actionMapChanged);
        QVERIFY(store_->loadForProduct(m1_, 10));
        // One load that finds both files emits the signal twice, so a listener must cope with
        // being called more than once per load.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(store_->actionNames(), (QStringList{"fist", "mine", "wave"}));
        QCOMPARE(store_->actionPositions("wave"), ten16(200));
        QCOMPARE(store_->actionHandType("wave"), QString());
        // The origin is a bit set: 1 for the custom file, 2 for the factory file, and 1 + 2 = 3
        // for a name found in both.
        QCOMPARE(store_->actionOriginFlags("wave", m1_, 10), 3);
        QCOMPARE(store_->actionOriginFlags("fist", m1_, 10), 2);
        QCOMPARE(store_->actionOriginFlags("mine", m1_, 10), 1);
        QCOMPARE(store_->actionOriginFlags("nothing", m1_, 10), 0);
        // An action without a hand type fits either hand. "fist" and "wave" therefore appear in
        // both lists, while "mine", marked right, is left out of the left one.
        QCOMPARE(store_->actionNamesForHand("left"), (QStringList{"fist", "wave"}));
        QCOMPARE(store_->actionNamesForHand("right"), (QStringList{"fist", "mine", "wave"}));
        QCOMPARE(store_->actionNamesWithNone().first(), QString("None"));
    }

    // With no file at all the load reports false and emits nothing, yet the list for the selector
    // still offers its "None" entry.
    void nothingToLoad()
    {
        QSignalSpy changed(store_, &ActionConfigService::actionMapChanged);
        QVERIFY(!store_->loadForProduct(m1_, 10));
        QVERIFY(store_->isEmpty());
        QCOMPARE(changed.count(), 0);
        QCOMPARE(store_->actionNamesWithNone(), QStringList{"None"});
    }

    // The legacy file is copied to the custom place and left where it was; the actions are
    // available from the same load.
    void legacyFileIsMigratedOnce()
    {
        const QString legacy = exe_->path() + "/legacy-actions/kaldor_m1/kaldor_m1_self_actions.json";
        writeJson(legacy, {action("old", ten(7))});
        QVERIFY(store_->loadForProduct(m1_, 10));
        QVERIFY(QFileInfo::exists(custom()));
        QVERIFY(QFileInfo::exists(legacy));
        QCOMPARE(store_->actionPositions("old"), ten16(7));
    }

    // A position outside 0..65535 is never wrapped into another pose, nor a
    // fraction read as 0: the loader skips that action and says why.
    void lenientReaderSkipsOutOfRangePositions_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<int>("stored");
        QTest::newRow("65535") << QJsonValue(65535) << true << 65535;
        QTest::newRow("0") << QJsonValue(0) << true << 0;
        QTest::newRow("fraction") << QJsonValue(1.5) << false << 0;
        QTest::newRow("just below 1") << QJsonValue(0.999) << false << 0;
        // Cut down to 16 bits, these last rows would pass for real poses: 65536 would become 0, -1
        // would become 65535 and 5000000000 would become 61952.
        QTest::newRow("65536") << QJsonValue(65536) << false << 0;
        QTest::newRow("-1") << QJsonValue(-1) << false << 0;
        QTest::newRow("above int32") << QJsonValue(5e9) << false << 0;
    }

    void lenientReaderSkipsOutOfRangePositions()
    {
        QFETCH(QJsonValue, value);
        QFETCH(bool, kept);
        QFETCH(int, stored);
        QJsonObject odd = action("odd", ten(10));
        // Only the third position is replaced, so the skip can have no other cause; "plain" shows
        // that its neighbours still load.
        odd.insert("pos_axis_3", value);
        writeJson(factory(), {odd, action("plain", ten(20))});
        WarningCatcher catcher;
        store_->loadForProduct(m1_, 10);
        QCOMPARE(store_->actionPositions("plain"), ten16(20));
        if (kept) {
            // pos_axis_3 is stored at index 2, since the keys count from 1 and the vector from 0.
            QCOMPARE(int(store_->actionPositions("odd").at(2)), stored);
        } else {
            // An empty vector is the store's answer for a name it does not hold, so this checks
            // that the whole action was dropped, not just one joint.
            QVERIFY(store_->actionPositions("odd").empty());
            QVERIFY2(catcher.lines().filter("position out of range").filter("odd").size() == 1,
                     qPrintable(catcher.lines().join('\n')));
        }
        // The same rule for a file that replaces the library whole.
        const QString other = exe_->path() + "/other.json";
        writeJson(other, {odd, action("plain", ten(20))});
        QVERIFY(store_->loadFromFile(other));
        QCOMPARE(store_->actionPositions("odd").empty(), !kept);
    }

    // For a ten-joint product, an entry short of a joint and one that is not an object are
    // skipped, an entry with twelve joints is cut to ten, and of two entries with the same name
    // the later wins, hand type included.
    void lenientReaderSkipsIncompleteActions()
    {
        QJsonObject gap = action("gap", ten(10));
        gap.remove("pos_axis_3");
        gap.remove("pos_axis_4");
        writeJson(factory(), {gap, QJsonValue(5), action("twelve", std::vector<int>(12, 9)), action("dup", ten(1)),
                              action("dup", ten(2), "left")});
        WarningCatcher catcher;
        store_->loadForProduct(m1_, 10);
        QCOMPARE(store_->actionNames(), (QStringList{"dup", "twelve"}));
        QCOMPARE(store_->actionPositions("twelve"), ten16(9));
        QCOMPARE(store_->actionPositions("dup"), ten16(2));
        QCOMPARE(store_->actionHandType("dup"), QString("left"));
        // Two keys are missing but one warning is expected: the reader gives up on the entry at
        // the first gap, pos_axis_3.
        QCOMPARE(catcher.lines().filter("missing key:").size(), 1);
        QVERIFY(catcher.lines().filter("missing key:").first().contains("pos_axis_3"));
    }

    // Loading a free file does not apply the product's joint count. Positions are read from 1 up
    // to the first gap, so keys 1, 2 and 4 give two positions, and at most 20 are kept, so 25 give
    // 20.
    void loadFromFileKeepsAnyJointCount()
    {
        store_->loadForProduct(m1_, 10);
        const qint64 generation = store_->currentContext().generation;
        QJsonObject gappy = action("gappy", {1, 2});
        gappy.insert("pos_axis_4", 4);
        const QString path = exe_->path() + "/any.json";
        writeJson(path, {action("k12", std::vector<int>(12, 5)), gappy, action("long", std::vector<int>(25, 1))});
        QVERIFY(store_->loadFromFile(path));
        QCOMPARE(store_->actionPositions("k12").size(), size_t(12));
        QCOMPARE(store_->actionPositions("gappy").size(), size_t(2));
        QCOMPARE(store_->actionPositions("long").size(), size_t(20));
        // Replacing the library raises the generation by one, which makes contexts taken earlier
        // stale, but leaves the joint count at 10.
        QCOMPARE(store_->currentContext().generation, generation + 1);
        QCOMPARE(store_->currentContext().jointCount, 10);
    }

    // Empty content means that no file is written. The "missing" and "a folder" rows both have it,
    // and the test tells them apart by the file name.
    void unreadableFilesAreRefusedWithTheirReason_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("warning");
        QTest::newRow("missing") << "none.json" << QByteArray() << "[ActionConfigService] File not found:";
        QTest::newRow("a folder") << "folder.json" << QByteArray() << "[ActionConfigService] Cannot open:";
        QTest::newRow("broken") << "broken.json" << QByteArray("[{") << "[ActionConfigService] JSON parse error:";
        QTest::newRow("object") << "object.json" << QByteArray("{}") << "[ActionConfigService] JSON root is not array:";
        QTest::newRow("no action") << "empty.json" << QByteArray("[]") << "[ActionConfigService] No valid actions in:";
    }

    // Loading a file and merging the product's files read files alike: a
    // file that cannot be used is refused with its reason, and what is
    // loaded stays.
    void unreadableFilesAreRefusedWithTheirReason()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, warning);
        const QString path = exe_->path() + "/" + file;
        // A folder in place of the file exists but cannot be opened for reading, which reaches the
        // "Cannot open" reason without depending on file permissions.
        if (file == "folder.json")
            QVERIFY(QDir().mkpath(path));
        else if (!content.isEmpty())
            writeRaw(path, content);
        writeJson(custom(), {action("mine", ten(50))});
        QVERIFY(store_->loadForProduct(m1_, 10));

        WarningCatcher catcher;
        QVERIFY(!store_->loadFromFile(path));
        QCOMPARE(catcher.lines().filter(warning).size(), 1);
        // The warning must end with the path in quotes, as Qt's debug stream prints a QString, so
        // the user can see which file was refused.
        QVERIFY(catcher.lines().filter(warning).first().endsWith(QString("\"%1\"").arg(path)));
        QCOMPARE(store_->actionNames(), QStringList{"mine"});

        // The row with an empty array ends here, so what a product load logs for a factory file
        // without actions is not fixed by this test.
        if (file == "empty.json")
            return;
        // The same file in the factory place: the saved set still loads.
        const QString factoryPath = factory();
        QDir().mkpath(QFileInfo(factoryPath).absolutePath());
        if (file == "folder.json")
            QVERIFY(QDir().mkpath(factoryPath));
        else if (!content.isEmpty())
            writeRaw(factoryPath, content);
        // The first half logged the same text, so without this the count below would be two.
        catcher.lines().clear();
        QVERIFY(store_->loadForProduct(m1_, 10));
        QCOMPARE(store_->actionNames(), QStringList{"mine"});
        QCOMPARE(catcher.lines().filter(warning).size(), 1);
    }

    // Saving under an existing name keeps the entry at its index, here 1 of 3, and makes no
    // ".bak"; only import and deletion are expected to leave one. An empty name or an empty
    // position list is refused.
    void saveReplacesInPlaceWithoutBackup()
    {
        writeJson(custom(), {action("a", ten(1)), action("b", ten(2)), action("c", ten(3))});
        store_->loadForProduct(m1_, 10);
        QSignalSpy changed(store_, &ActionConfigService::actionMapChanged);
        QSignalSpy appended(store_, &ActionConfigService::actionFileAppended);
        QVERIFY(store_->saveAction("b", ten16(222), m1_, 10, "left"));
        const QJsonArray file = readJson(custom());
        QCOMPARE(file.size(), 3);
        QCOMPARE(file.at(1).toObject().value("name").toString(), QString("b"));
        QCOMPARE(file.at(1).toObject().value("hand_type").toString(), QString("left"));
        QCOMPARE(file.at(1).toObject().value("pos_axis_10").toInt(), 222);
        QVERIFY(!QFileInfo::exists(custom() + ".bak"));
        QCOMPARE(store_->actionPositions("b"), ten16(222));
        QCOMPARE(appended.count(), 1);
        QCOMPARE(changed.count(), 1);
        QVERIFY(!store_->saveAction("", ten16(1), m1_, 10, "left"));
        QVERIFY(!store_->saveAction("x", {}, m1_, 10, "left"));
    }

    // The save succeeds and writes five keys, the name and four positions, but a ten-joint library
    // cannot use the entry, so it stays out of memory. A true result therefore does not promise
    // that the action can be played.
    void saveWithFewerPositionsIsNotLoaded()
    {
        store_->loadForProduct(m1_, 10);
        QVERIFY(store_->saveAction("short", std::vector<uint16_t>(4, 9), m1_, 10, QString()));
        QCOMPARE(readJson(custom()).at(0).toObject().keys().size(), 5);
        QVERIFY(store_->actionPositions("short").empty());
    }

    void staleContextWritesFileButKeepsMemory()
    {
        store_->loadForProduct(m1_, 10);
        const ActionContext old = store_->currentContext();
        // This load finds no file and still starts a new generation, which is enough to make the
        // context taken above outdated.
        store_->loadForProduct(m1_, 10); // a newer load
        QSignalSpy changed(store_, &ActionConfigService::actionMapChanged);
        QSignalSpy appended(store_, &ActionConfigService::actionFileAppended);
        // With an outdated context the entry is still written and reported as appended, but the
        // library and its signal are left alone, so a late write cannot disturb the set loaded
        // since.
        QVERIFY(store_->appendAction(custom(), action("late", ten(5)), &old));
        QCOMPARE(readJson(custom()).size(), 1);
        QVERIFY(store_->actionPositions("late").empty());
        QCOMPARE(appended.count(), 1);
        QCOMPARE(changed.count(), 0);
    }

    void importPreviewAndCommit()
    {
        writeJson(factory(), {action("fist", ten(3000))});
        writeJson(custom(), {action("mine", ten(10))});
        store_->loadForProduct(m1_, 10);
        const QString file = exe_->path() + "/import.json";
        QJsonObject extra = action("new", ten(5));
        extra.insert("note", "kept");
        writeJson(file, {action("fist", ten(1)), extra, action("mine", ten(2))});
        const ActionImportPreview preview = store_->prepareImport(file, m1_, 10);
        QCOMPARE(preview.token.size(), 36);
        QCOMPARE(preview.addedNames, QStringList{"new"});
        // "fist" counts as overwritten although only the factory file has it: the preview compares
        // with the merged library, not with the custom file alone.
        QCOMPARE(preview.overwrittenNames, (QStringList{"fist", "mine"}));
        QCOMPARE(readJson(custom()).size(), 1); // a dry run writes nothing

        QString message;
        // A wrong token is refused without dropping the pending import; the right token still
        // works two lines below.
        QVERIFY(!store_->commitImport("other", m1_, &message));
        QCOMPARE(message, QString("导入已失效，请重新导入"));
        QVERIFY(store_->commitImport(preview.token, m1_, &message));
        const QJsonArray after = readJson(custom());
        // "mine" is replaced at index 0, then "fist" and "new" are appended in the order of the
        // import file, which makes three and puts "new" at index 2. Its unknown "note" field
        // survives because entries are written back whole.
        QCOMPARE(after.size(), 3);
        QCOMPARE(after.at(0).toObject().value("pos_axis_1").toInt(), 2); // replaced in place
        QCOMPARE(after.at(2).toObject().value("note").toString(), QString("kept"));
        QCOMPARE(readJson(custom() + ".bak"), (QJsonArray{action("mine", ten(10))}));
        QCOMPARE(store_->actionPositions("fist"), ten16(1));
        // A token is good for one commit, so repeating the call cannot import twice.
        QVERIFY(!store_->commitImport(preview.token, m1_, &message));
        QCOMPARE(message, QString("导入已失效，请重新导入"));
    }

    void importWithoutCustomFileMakesNoBackup()
    {
        store_->loadForProduct(m1_, 10);
        const QString file = exe_->path() + "/import.json";
        writeJson(file, {action("a", ten(1))});
        QString message;
        QVERIFY(store_->commitImport(store_->prepareImport(file, m1_, 10).token, m1_, &message));
        QCOMPARE(readJson(custom()).size(), 1);
        QVERIFY(!QFileInfo::exists(custom() + ".bak"));
    }

    // Each row breaks one rule of the strict reader, which refuses the whole file where the
    // lenient one would skip or trim an entry. Entry numbers in the messages count from 1, so the
    // duplicate is reported at the second entry.
    void importRefusals_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        auto doc = [](QJsonArray a) { return QJsonDocument(a).toJson(); };
        QJsonObject twelve = action("a", std::vector<int>(12, 1));
        QJsonObject frac = action("a", ten(1));
        frac.insert("pos_axis_2", 1.5);
        QJsonObject high = action("a", ten(1));
        high.insert("pos_axis_4", 65536);
        QJsonObject low = action("a", ten(1));
        low.insert("pos_axis_4", -1);
        QJsonObject caseHand = action("a", ten(1), "Left");
        QJsonObject numHand = action("a", ten(1));
        numHand.insert("hand_type", 1);
        QJsonObject noName = action("a", ten(1));
        noName.remove("name");
        QJsonObject missing = action("a", ten(1));
        missing.remove("pos_axis_7");
        QTest::newRow("empty") << doc({}) << "文件中没有任何动作";
        QTest::newRow("not object") << doc({5}) << "第 1 条动作无效：不是 JSON 对象";
        QTest::newRow("no name") << doc({noName}) << "第 1 条动作无效：缺少 name 字段或类型不是字符串";
        QTest::newRow("empty name") << doc({action("", ten(1))}) << "第 1 条动作无效：name 为空";
        QTest::newRow("missing key") << doc({missing}) << "第 1 条动作无效：缺少 pos_axis_7 字段或类型不是数字";
        QTest::newRow("fraction") << doc({frac}) << "第 1 条动作无效：pos_axis_2 不是整数";
        QTest::newRow("65536") << doc({high}) << "第 1 条动作无效：pos_axis_4 超出 0-65535 范围";
        QTest::newRow("-1") << doc({low}) << "第 1 条动作无效：pos_axis_4 超出 0-65535 范围";
        QTest::newRow("twelve axes") << doc({twelve}) << "第 1 条动作无效：轴数多于当前产品的 10 轴（含 pos_axis_11）";
        QTest::newRow("hand case") << doc({caseHand}) << "第 1 条动作无效：hand_type 取值非法：Left（仅允许 left/right 或留空）";
        QTest::newRow("hand type") << doc({numHand}) << "第 1 条动作无效：hand_type 类型不是字符串";
        QTest::newRow("duplicate") << doc({action("a", ten(1)), action("a", ten(2))}) << "第 2 条动作名称重复：a";
        QTest::newRow("not json") << QByteArray("{") << "导入文件无效：JSON 解析失败：";
        QTest::newRow("object root") << QByteArray("{}") << "导入文件无效：根节点不是数组";
    }

    void importRefusals()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        store_->loadForProduct(m1_, 10);
        const QString file = exe_->path() + "/bad.json";
        writeRaw(file, content);
        const ActionImportPreview preview = store_->prepareImport(file, m1_, 10);
        QVERIFY(preview.token.isEmpty());
        // Only the start is compared, because the parse error row goes on with the parser's own
        // text.
        QVERIFY2(preview.errorMessage.startsWith(message), qPrintable(preview.errorMessage));
        QVERIFY(preview.addedNames.isEmpty() && preview.overwrittenNames.isEmpty());
    }

    // Surplus axes are detected by the key right after the last joint. With ten joints pos_axis_11
    // is refused, but a lone pos_axis_13 is not noticed and the file is accepted.
    void importWithGapAfterLastJointIsAccepted()
    {
        QJsonObject obj = action("a", ten(1));
        obj.insert("pos_axis_13", 5);
        const QString file = exe_->path() + "/gap.json";
        writeJson(file, {obj});
        QVERIFY(!store_->prepareImport(file, m1_, 10).token.isEmpty());
        QCOMPARE(store_->prepareImport(exe_->path() + "/none.json", m1_, 10).errorMessage,
                 "文件不存在：" + exe_->path() + "/none.json");
        QCOMPARE(store_->prepareImport(QString(), m1_, 10).errorMessage, QString("未选择文件"));
    }

    void importRefusedOverDamagedCustomFile()
    {
        // A custom file of zero bytes exists but is not JSON. It counts as damaged, not as absent,
        // so the store refuses to write over what might still be recovered.
        writeRaw(custom(), QByteArray());
        const QString file = exe_->path() + "/import.json";
        writeJson(file, {action("a", ten(1))});
        const ActionImportPreview preview = store_->prepareImport(file, m1_, 10);
        QVERIFY(preview.token.isEmpty());
        QVERIFY2(preview.errorMessage.startsWith("当前自定义动作文件无效：JSON 解析失败："), qPrintable(preview.errorMessage));
        QVERIFY(preview.errorMessage.endsWith("（" + custom() + "）。请先修复后再导入"));
        // Saves and deletions leave the damaged file alone as well.
        QVERIFY(!store_->saveAction("x", ten16(1), m1_, 10, QString()));
        QString message;
        QVERIFY(!store_->deleteAction("x", m1_, 10, &message));
        QVERIFY(message.startsWith("当前自定义动作文件无效："));
        // Still zero bytes: none of the three refused operations has written to the file.
        QCOMPARE(QFileInfo(custom()).size(), 0);
    }

    void commitAfterProductChangeOrPrepare()
    {
        const QString file = exe_->path() + "/import.json";
        writeJson(file, {action("a", ten(1))});
        const QString first = store_->prepareImport(file, m1_, 10).token;
        // A second prepare replaces the pending import, so the first token is dead even though it
        // was never used.
        const QString second = store_->prepareImport(file, m1_, 10).token;
        QString message;
        QVERIFY(!store_->commitImport(first, m1_, &message));
        QCOMPARE(message, QString("导入已失效，请重新导入"));
        // The token matches but the product differs, and this refusal also discards the import:
        // the next call fails even with the right product.
        QVERIFY(!store_->commitImport(second, ProductType::KaldorM2, &message));
        QCOMPARE(message, QString("产品型号已切换，导入已取消，请重新导入"));
        QVERIFY(!store_->commitImport(second, m1_, &message));
        QCOMPARE(message, QString("导入已失效，请重新导入"));
        const QString third = store_->prepareImport(file, m1_, 10).token;
        store_->cancelImport(QString());
        QVERIFY(!store_->commitImport(third, m1_, &message));
    }

    void deleteKeepsBackupAndRestoresFactory()
    {
        writeJson(factory(), {action("fist", ten(3000))});
        writeJson(custom(), {action("fist", ten(5)), action("twice", ten(1)), QJsonValue(7), action("twice", ten(2))});
        store_->loadForProduct(m1_, 10);
        QString message;
        // Removing the custom "fist" uncovers the factory one, so its positions go from 5 back to
        // 3000 instead of the name disappearing.
        QVERIFY(store_->deleteAction("fist", m1_, 10, &message));
        QCOMPARE(store_->actionPositions("fist"), ten16(3000));
        QCOMPARE(readJson(custom() + ".bak").size(), 4);
        QVERIFY(store_->deleteAction("twice", m1_, 10, &message));
        // Both entries named "twice" go at once, while the 7, which is not an action, is kept as
        // it was.
        QCOMPARE(readJson(custom()), (QJsonArray{7}));
        // Each deletion overwrites the backup with the file as it was just before: four entries
        // the first time, three now. Only the last deletion can be undone from it.
        QCOMPARE(readJson(custom() + ".bak").size(), 3);
        QVERIFY(!store_->deleteAction("fist", m1_, 10, &message));
        QCOMPARE(message, QString("该动作来自出厂动作库，无法删除"));
        QVERIFY(!store_->deleteAction("", m1_, 10, &message));
        QCOMPARE(message, QString("动作名为空"));
    }

    // With no factory set behind it, the last deletion must leave an empty library and say so with
    // one signal; otherwise the view would keep showing the removed action.
    void deletingTheLastActionEmptiesTheLibrary()
    {
        writeJson(custom(), {action("only", ten(1))});
        store_->loadForProduct(m1_, 10);
        QSignalSpy changed(store_, &ActionConfigService::actionMapChanged);
        QString message;
        QVERIFY(store_->deleteAction("only", m1_, 10, &message));
        QVERIFY(store_->isEmpty());
        QCOMPARE(changed.count(), 1);
    }

    void deleteWithoutCustomFile()
    {
        writeJson(factory(), {action("fist", ten(3000))});
        store_->loadForProduct(m1_, 10);
        QString message;
        QVERIFY(!store_->deleteAction("fist", m1_, 10, &message));
        QCOMPARE(message, QString("该动作来自出厂动作库，无法删除"));
    }

    // Three positions exported for five joints: joints 4 and 5 are written as 0, and no sixth key
    // appears. The missing "sub" folder is created by the export.
    void exportFillsMissingJoints()
    {
        const QString path = exe_->path() + "/any.json";
        writeJson(path, {action("short", {1, 2, 3}, "right")});
        QVERIFY(store_->loadFromFile(path));
        const QString out = exe_->path() + "/sub/out.json";
        QVERIFY(store_->exportToJson(out, 5));
        const QJsonObject obj = readJson(out).at(0).toObject();
        QCOMPARE(obj.value("hand_type").toString(), QString("right"));
        QCOMPARE(obj.value("pos_axis_3").toInt(), 3);
        QCOMPARE(obj.value("pos_axis_5").toInt(), 0);
        QVERIFY(!obj.contains("pos_axis_6"));
        // Indented, keys in ascending order, a line feed at the end.
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.endsWith("\n"));
        QVERIFY(bytes.indexOf("\"hand_type\"") < bytes.indexOf("\"name\""));
        // Eight spaces are two levels of indentation, one for the array and one for the object.
        QVERIFY(bytes.contains("\n        \"name\""));
    }

    // A save replaces the file whole: a reader that had the old file open
    // still reads the old content, never a half-written mix.
    void savesReplaceTheFileWhole()
    {
        writeJson(custom(), {action("a", ten(1))});
        store_->loadForProduct(m1_, 10);
        QFile before(custom());
        QVERIFY(before.open(QIODevice::ReadOnly));
        struct stat oldStat {};
        QCOMPARE(::stat(QFile::encodeName(custom()).constData(), &oldStat), 0);
        QVERIFY(store_->saveAction("b", ten16(2), m1_, 10, QString()));
        struct stat newStat {};
        QCOMPARE(::stat(QFile::encodeName(custom()).constData(), &newStat), 0);
        // A new inode shows that another file took the name, not that the old one was rewritten.
        // The handle still open on the old file keeps its inode number from being reused, so the
        // comparison is reliable.
        QVERIFY(oldStat.st_ino != newStat.st_ino);
        QCOMPARE(QJsonDocument::fromJson(before.readAll()).array().size(), 1);
        QCOMPARE(readJson(custom()).size(), 2);
        // A single file in the folder means that no temporary file was left behind and that the
        // save made no backup.
        QCOMPARE(QDir(QFileInfo(custom()).absolutePath()).entryList(QDir::Files).size(), 1);
    }
};

// The store needs no window, so a core application is enough and the tests run without a display.
QTEST_GUILESS_MAIN(tst_ActionConfigService)
#include "tst_actionconfigservice.moc"
