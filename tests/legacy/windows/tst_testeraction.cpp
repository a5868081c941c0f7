// The legacy action store over real files in a temporary folder: the file
// format written and read back, the element rules, the in-place upsert, the
// conversion import, and the saves that must never lose a file's actions.

#include "legacy/windows/TesterAction.h"
#include "support/HostileFiles.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using Actions = std::map<QString, std::vector<uint16_t>>;

namespace {

// Truncate drops whatever the path held before, and the QFile destructor closes the file on
// return, so the bytes are on disk before the store opens it.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A file that cannot be opened gives the same empty result as an empty file. A test that cares
// whether the file is there has to ask QFile::exists.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A missing file, text that does not parse and a root that is an object give an empty array here.
// A size of 0 therefore does not prove that an array was written, which is why exportEdges also
// asks isArray.
QJsonArray readArray(const QString& path)
{
    return QJsonDocument::fromJson(readFile(path)).array();
}

} // namespace

class tst_TesterAction : public QObject {
    Q_OBJECT

private slots:
    void init();
    void writesInNameOrderAndReadsBack();
    void keyOrderAndPadding();
    void elementRules_data();
    void elementRules();
    void jointCountMismatch();
    void failedLoadKeepsStoreAndFile();
    void firstSaveKeepsTheDefaultFilesActions();
    void saveMergesIntoTheFile();
    void upsertInPlace();
    void saveActionObjectWithoutAFile();
    void exportEdges();
    void importNamedArrays();
    void importRefusesWhatIsNoFile_data();
    void importRefusesWhatIsNoFile();

private:
    // The pointer is borrowed from a singleton that lives as long as the process, so its fields
    // carry over from one test to the next unless init sets them again. A test that changes a
    // further field has to add it there.
    TesterAction* store = TesterAction::instance();
    // Holds the folder of the running test. Assigning a new one in init destroys the old object,
    // and that removes the old folder with its files.
    std::unique_ptr<QTemporaryDir> dir;
    // Works only after init has run, since dir is null until then.
    QString path(const QString& name) const { return dir->filePath(name); }
};

// Qt Test calls this before each test function and before each row of a data-driven one, so a row
// never sees actions or files left by the row before it.
void tst_TesterAction::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    store->actionMap.clear();
    store->currentFilePath.clear();
    store->jointCount = 10;
    // This sets the path but makes no file. Tests that need a default file write actions.json
    // themselves, and saveActionObjectWithoutAFile relies on its absence.
    store->defaultFilePath = path("actions.json");
    store->conversionSourceFile.clear();
    store->conversionTargetFile = path("converted.json");
    QCOMPARE(TesterAction::instance(), store);
}

void tst_TesterAction::writesInNameOrderAndReadsBack()
{
    // B is listed first on purpose of order: std::map sorts by key, so A has to come out at index
    // 0 of the written array.
    store->actionMap = {{"B", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}, {"A", {4095, 0, 0, 0, 0, 0, 0, 0, 0, 1}}};
    QVERIFY(store->exportToFile(path("out.json")));
    const QJsonArray array = readArray(path("out.json"));
    QCOMPARE(array.size(), 2);
    QCOMPARE(array.at(0).toObject().value("name").toString(), QStringLiteral("A"));
    QCOMPARE(array.at(1).toObject().value("name").toString(), QStringLiteral("B"));
    QVERIFY(readFile(path("out.json")).contains("\n    {")); // indented by four spaces

    // The copy is taken before the map is cleared, so the comparison below is between the values
    // that went out and those that came back from the file.
    const Actions written = store->actionMap;
    store->actionMap.clear();
    QVERIFY(store->loadFromFile(path("out.json")));
    QCOMPARE(store->actions(), written);
    // A load that succeeds makes its file the current one. An export alone does not, as
    // exportEdges checks.
    QCOMPARE(store->currentFilePath, path("out.json"));
}

void tst_TesterAction::keyOrderAndPadding()
{
    // Four values for ten joints: joints 1 to 4 are written as 7, 8, 9 and 10, and joints 5 to 10
    // are filled up with 0. With the name that makes 11 keys.
    store->actionMap = {{"short", {7, 8, 9, 10}}};
    QVERIFY(store->exportToFile(path("out.json")));
    const QByteArray text = readFile(path("out.json"));
    // "name", then the keys sorted as text: joint 10 between joints 1 and 2.
    const int name = text.indexOf("\"name\"");
    // The closing quote belongs to the search text; without it the search for joint 1 would also
    // match the key of joint 10.
    const int k1 = text.indexOf("\"pos_axis_1\"");
    const int k10 = text.indexOf("\"pos_axis_10\"");
    const int k2 = text.indexOf("\"pos_axis_2\"");
    // indexOf gives -1 for a missing key. Since name must be at least 0 and each later offset
    // larger than the one before, the chain also proves that the four keys exist.
    QVERIFY(name >= 0 && name < k1 && k1 < k10 && k10 < k2);
    const QJsonObject o = readArray(path("out.json")).at(0).toObject();
    QCOMPARE(o.size(), 11);
    QCOMPARE(o.value("pos_axis_4").toInt(), 10);
    // The fallback of -1 tells a key that was left out from one written as 0.
    for (int j = 5; j <= 10; ++j)
        QCOMPARE(o.value(QStringLiteral("pos_axis_%1").arg(j)).toInt(-1), 0);
}

// The rows hold raw JSON text, because a fraction, a string position or a number as name must
// reach the parser exactly as it would stand in a file.
void tst_TesterAction::elementRules_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<int>("joint3");

    // Builds an element with ten positions of 1, except joint 3, which takes the second argument.
    // Both arguments are pasted in as JSON text, so a string has to bring its own quotes.
    const auto with = [](const QString& name, const QString& third) {
        QString e = QStringLiteral("{\"name\": %1").arg(name);
        for (int j = 1; j <= 10; ++j)
            e += QStringLiteral(", \"pos_axis_%1\": %2").arg(j).arg(j == 3 ? third : QStringLiteral("1"));
        return e + "}";
    };
    QTest::newRow("4095") << with("\"a\"", "4095") << true << 4095;
    // 65536 is 0x10000, and its low 16 bits are 0.
    QTest::newRow("65536 wraps to 0") << with("\"a\"", "65536") << true << 0;
    // -1 in 16 bits is 0xFFFF, which reads as 65535 unsigned.
    QTest::newRow("-1 wraps to 65535") << with("\"a\"", "-1") << true << 65535;
    QTest::newRow("12.5 reads 0") << with("\"a\"", "12.5") << true << 0;
    // One position of the wrong type drops the whole element, not just that joint. The last column
    // is not looked at in rows that are not kept.
    QTest::newRow("string position skips") << with("\"a\"", "\"100\"") << false << 0;
    QTest::newRow("number name skips") << with("5", "1") << false << 0;
    QTest::newRow("not an object") << QStringLiteral("[1, 2]") << false << 0;
}

// A valid second element stands next to the one under test. It keeps the load successful when the
// first is skipped, so a row tests the skipping of one element and not the failure of a whole
// file.
void tst_TesterAction::elementRules()
{
    QFETCH(QString, element);
    QFETCH(bool, kept);
    QFETCH(int, joint3);
    writeFile(path("in.json"), QStringLiteral("[%1, {\"name\": \"other\", \"hand_type\": \"x\", "
                                              "\"pos_axis_1\": 0, \"pos_axis_2\": 0, \"pos_axis_3\": 0, "
                                              "\"pos_axis_4\": 0, \"pos_axis_5\": 0, \"pos_axis_6\": 0, "
                                              "\"pos_axis_7\": 0, \"pos_axis_8\": 0, \"pos_axis_9\": 0, "
                                              "\"pos_axis_10\": 0}]")
                                   .arg(element)
                                   .toUtf8());
    QVERIFY(store->loadFromFile(path("in.json")));
    const Actions actions = store->actions();
    QCOMPARE(actions.count("a"), size_t(kept ? 1 : 0));
    QCOMPARE(actions.count("other"), size_t(1));
    // Joint 3 is at index 2 of the vector.
    if (kept)
        QCOMPARE(int(actions.at("a").at(2)), joint3);
}

// A file with more joints than jointCount loads with the surplus cut off, while one with fewer is
// refused. Here 12 positions are read at 10 joints, then 10 positions at 12.
void tst_TesterAction::jointCountMismatch()
{
    store->jointCount = 12;
    // Grip has a single value, but the export pads it with zeros to 12 joints, so it can be read
    // at 10 joints too.
    store->actionMap = {{"grip", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}}, {"Grip", {9}}};
    QVERIFY(store->exportToFile(path("twelve.json")));
    store->jointCount = 10;
    QVERIFY(store->loadFromFile(path("twelve.json")));
    QCOMPARE(store->actions().size(), size_t(2)); // case matters
    QCOMPARE(store->actions().at("grip"), (std::vector<uint16_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));

    QVERIFY(store->exportToFile(path("ten.json")));
    store->jointCount = 12;
    QVERIFY(!store->loadFromFile(path("ten.json")));
    // Neither the export to ten.json nor the failed load of it moves the current path away from
    // the last file that loaded.
    QCOMPARE(store->currentFilePath, path("twelve.json"));

    // Two elements of one name: the later one stays.
    writeFile(path("dup.json"), R"([{"name":"x","pos_axis_1":1},{"name":"x","pos_axis_1":2}])");
    // With one joint, pos_axis_1 alone makes a complete element.
    store->jointCount = 1;
    QVERIFY(store->loadFromFile(path("dup.json")));
    QCOMPARE(store->actions().at("x"), std::vector<uint16_t>{2});
}

void tst_TesterAction::failedLoadKeepsStoreAndFile()
{
    store->jointCount = 1;
    writeFile(path("good.json"), R"([{"name":"keep","pos_axis_1":5}])");
    QVERIFY(store->loadFromFile(path("good.json")));
    // The first file is never written. The others fail in their own ways: one does not parse, one
    // has an object as its root, and one is an array without a usable element.
    const QStringList bad = {"missing.json", "notjson.json", "object.json", "novalid.json"};
    writeFile(path("notjson.json"), "{ nope");
    writeFile(path("object.json"), R"({"a": [1]})");
    writeFile(path("novalid.json"), R"([{"name": 3}])");
    for (const QString& b : bad) {
        QVERIFY2(!store->loadFromFile(path(b)), qPrintable(b));
        QCOMPARE(store->actions(), (Actions{{"keep", {5}}}));
        QCOMPARE(store->currentFilePath, path("good.json"));
    }
    // So a save after a failed load still writes the good file's action.
    QVERIFY(store->setAction("new", {6}));
    // Emptying the map first makes the next load show what is in the file rather than what was
    // still in memory.
    store->actionMap.clear();
    QVERIFY(store->loadFromFile(path("good.json")));
    QCOMPARE(store->actions(), (Actions{{"keep", {5}}, {"new", {6}}}));
}

// With no current file set, setAction falls back to the default path and makes it current. The
// store never loaded fist, so it can only survive if the save reads the file before writing it.
void tst_TesterAction::firstSaveKeepsTheDefaultFilesActions()
{
    store->jointCount = 2;
    writeFile(path("actions.json"), R"([{"name":"fist","pos_axis_1":100,"pos_axis_2":200}])");
    QVERIFY(store->setAction("open", {1, 2}));
    QCOMPARE(store->currentFilePath, path("actions.json"));
    const QJsonArray array = readArray(path("actions.json"));
    QCOMPARE(array.size(), 2);
    QCOMPARE(array.at(0).toObject().value("name").toString(), QStringLiteral("fist"));
    QCOMPARE(array.at(0).toObject().value("pos_axis_2").toInt(), 200);
    QCOMPARE(array.at(1).toObject().value("name").toString(), QStringLiteral("open"));
}

void tst_TesterAction::saveMergesIntoTheFile()
{
    // Three elements a 2-joint window cannot take as its own: a 3-joint
    // "grip", one it cannot read at all, and one whose name is a number.
    const QByteArray foreign = R"([
        {"name": "grip", "pos_axis_1": 7, "pos_axis_2": 8, "pos_axis_3": 9},
        {"name": "bad", "pos_axis_1": "x", "pos_axis_2": 1},
        {"name": 5, "pos_axis_1": 1, "pos_axis_2": 1},
        {"name": "mine", "hand_type": "left", "pos_axis_1": 1, "pos_axis_2": 2}
    ])";
    writeFile(path("actions.json"), foreign);
    // The comparison is made on parsed elements, since a save may lay out the text differently
    // without changing any value.
    const QJsonArray before = readArray(path("actions.json"));
    store->jointCount = 2;
    QVERIFY(store->loadFromFile(path("actions.json")));
    // At 2 joints grip loads with its first two positions, while bad and the element named 5 are
    // skipped. Skipped elements must still be in the file after the saves below.
    QCOMPARE(store->actions(), (Actions{{"grip", {7, 8}}, {"mine", {1, 2}}}));

    // Saving "grip" at two joints adds an element of its own after the
    // 3-joint one; "mine" is changed in place and keeps its other keys.
    QVERIFY(store->setAction("grip", {70, 80}));
    QVERIFY(store->setAction("mine", {10, 20}));
    const QJsonArray after = readArray(path("actions.json"));
    // Four elements were there and one was added: the 2-joint grip.
    QCOMPARE(after.size(), 5);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(after.at(i), before.at(i));
    QCOMPARE(after.at(3).toObject(),
             (QJsonObject{{"name", "mine"}, {"hand_type", "left"}, {"pos_axis_1", 10}, {"pos_axis_2", 20}}));
    QCOMPARE(after.at(4).toObject(), (QJsonObject{{"name", "grip"}, {"pos_axis_1", 70}, {"pos_axis_2", 80}}));
    // Read back at each count, each finds its own "grip".
    QVERIFY(store->loadFromFile(path("actions.json")));
    // Both grip elements can be read at 2 joints, and the one that stands later in the array
    // stays.
    QCOMPARE(store->actions().at("grip"), (std::vector<uint16_t>{70, 80}));
    // At 3 joints the shorter grip lacks a position and is skipped, which leaves 7, 8, 9.
    store->jointCount = 3;
    QVERIFY(store->loadFromFile(path("actions.json")));
    QCOMPARE(store->actions().at("grip"), (std::vector<uint16_t>{7, 8, 9}));

    // Saving again what the file already holds changes no element.
    store->jointCount = 2;
    QVERIFY(store->loadFromFile(path("actions.json")));
    QVERIFY(store->setAction("grip", {70, 80}));
    QCOMPARE(readArray(path("actions.json")), after);
}

// The object is matched by name in the current file and stored as given: v is no position key, yet
// it is written and replaced like any other value.
void tst_TesterAction::upsertInPlace()
{
    writeFile(path("a.json"), R"([{"name":"a","v":1},{"name":"b","v":2},{"name":"c","v":3}])");
    store->currentFilePath = path("a.json");
    // b is replaced where it stands, at index 1. d matches nothing and goes to the end, at index
    // 3.
    QVERIFY(store->upsertActionObject(QJsonObject{{"name", "b"}, {"v", 20}}));
    QVERIFY(store->upsertActionObject(QJsonObject{{"name", "d"}, {"v", 4}}));
    QVERIFY(store->upsertActionObject(QJsonObject{{"v", 5}})); // no name: appended
    const QJsonArray array = readArray(path("a.json"));
    QCOMPARE(array.size(), 5);
    QCOMPARE(array.at(1).toObject().value("v").toInt(), 20);
    QCOMPARE(array.at(3).toObject().value("name").toString(), QStringLiteral("d"));
    QCOMPARE(array.at(4).toObject().value("v").toInt(), 5);
    QVERIFY(store->actions().empty()); // the store in memory is untouched

    writeFile(path("bad.json"), "not json");
    store->currentFilePath = path("bad.json");
    // The expected warning has to be announced before the call that logs it, and the test fails if
    // it never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^JSON parse error:"));
    QVERIFY(!store->upsertActionObject(QJsonObject{{"name", "x"}}));
    // A file that does not parse must be left byte for byte as it was, because writing a new array
    // over it would lose its contents.
    QCOMPARE(readFile(path("bad.json")), QByteArray("not json"));
}

void tst_TesterAction::saveActionObjectWithoutAFile()
{
    QTest::ignoreMessage(QtWarningMsg, "Cannot open file for reading");
    QVERIFY(!store->saveActionObject(QJsonObject{{"name", "x"}}));
    // The default path becomes the current one even though the save fails, and the failed save
    // does not leave a new file behind.
    QCOMPARE(store->currentFilePath, path("actions.json"));
    QVERIFY(!QFile::exists(path("actions.json")));
}

void tst_TesterAction::exportEdges()
{
    // An empty path is refused, whereas an empty store is a valid export and gives an empty array.
    QVERIFY(!store->exportToFile(QString()));
    QVERIFY(store->exportToFile(path("empty.json")));
    QCOMPARE(readArray(path("empty.json")).size(), 0);
    QCOMPARE(QJsonDocument::fromJson(readFile(path("empty.json"))).isArray(), true);
    QVERIFY(store->currentFilePath.isEmpty());
}

void tst_TesterAction::importNamedArrays()
{
    store->jointCount = 3;
    store->actionMap = {{"keep", {1, 1, 1}}};
    // For wave, the string, 70000 and -1 are left out and 2.5 reads as 0, so 10, 20, 0 remain.
    // Here values outside 16 bits are dropped, where loadFromFile wraps them. An empty list still
    // makes an action, and a value that is no list makes none.
    writeFile(path("src.json"), R"({"wave": [10, "x", 70000, -1, 20, 2.5], "none": [], "skip": 5})");

    // Without a source the import does nothing at all.
    store->importNamedArrayFile();
    QVERIFY(!QFile::exists(path("converted.json")));

    store->conversionSourceFile = path("src.json");
    store->importNamedArrayFile();
    QCOMPARE(store->actions().at("wave"), (std::vector<uint16_t>{10, 20, 0}));
    QVERIFY(store->actions().at("none").empty());
    QVERIFY(!store->actions().count("skip"));
    const QJsonArray out = readArray(path("converted.json"));
    // The whole store is written, not just what was imported. Sorted by name the order is keep,
    // none, wave, so index 2 is wave.
    QCOMPARE(out.size(), 3);
    QCOMPARE(out.at(2).toObject().value("pos_axis_2").toInt(), 20);

    // The live actions file is never the target.
    writeFile(path("actions.json"), "[]");
    // init made this same path the default file, so target and live file now coincide, and the
    // import must leave the two bytes in it alone.
    store->conversionTargetFile = path("actions.json");
    store->importNamedArrayFile();
    QCOMPARE(readFile(path("actions.json")), QByteArray("[]"));
}

void tst_TesterAction::importRefusesWhatIsNoFile_data()
{
    kbtest::addHostileFileRows();
}

// A source that is no file is refused at once: nothing is imported or written.
void tst_TesterAction::importRefusesWhatIsNoFile()
{
    QFETCH(QString, kind);
    store->jointCount = 3;
    store->actionMap = {{"keep", {1, 1, 1}}};
    store->conversionSourceFile = path("src.json");
    store->conversionTargetFile = path("converted.json");
    QVERIFY(kbtest::makeHostileFile(kind, store->conversionSourceFile));
    const kbtest::PipeRelease release(store->conversionSourceFile);
    // Both warnings are required: a source that is refused without either of them fails the test.
    QTest::ignoreMessage(QtWarningMsg, "Cannot open file for reading");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[TesterAction\\] cannot read .*/src\\.json: not a regular file$"));
    store->importNamedArrayFile();
    QVERIFY(!release.released());
    // The one action left is keep, which was there before the import.
    QCOMPARE(store->actions().size(), size_t(1));
    QVERIFY(!QFile::exists(path("converted.json")));
}

// Runs the tests on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(tst_TesterAction)
#include "tst_testeraction.moc"
