// The shared actions file reader and upsert writer.
#include "legacy/serial/window/ActionsFile.h"
#include "support/FileSizeLimit.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Checks how action files are read, updated one entry at a time and kept whole when a write fails.
// A small helper builds the JSON objects, which go to one shared path in a temporary directory;
// ActionsFile works on that path, and its status is checked along with the parsed actions or the
// file's content. Since the path is the same throughout, it is cleared before each test and each
// data row. Joint keys count from 1 and the vectors read from them from 0, so pos_axis_1 ends up
// at index 0.
QJsonObject action(const QString& name, int base, int joints = 10)
{
    QJsonObject o;
    o.insert(QStringLiteral("name"), name);
    for (int i = 1; i <= joints; ++i)
        o.insert(QStringLiteral("pos_axis_%1").arg(i), base + i);
    return o;
}

// The file is flushed and closed when f goes out of scope, so the bytes are there before a caller
// opens the path again.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Parses with Qt alone, so the writer is not checked by its own reader. An unreadable file, bad
// JSON or a root that is no array gives an empty array, which the caller's size check then
// catches.
QJsonArray readBack(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).array();
}

} // namespace

class TestActionsFile : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and each data row. Removing the file is what
    // lets the rows marked "-" start without one, as the directory lives as long as the test
    // object.
    void init() { QVERIFY(dir.isValid()); path = dir.filePath(QStringLiteral("actions.json")); QFile::remove(path); }
    void statuses_data();
    void statuses();
    void orderDuplicatesAndValues();
    void skippedElements();
    void twelveJoints();
    void storeReplacesInPlace();
    void storeFailuresLeaveFile_data();
    void storeFailuresLeaveFile();
    void concurrentSavesAllLand();
    void fullDiskKeepsFile_data();
    void fullDiskKeepsFile();

private:
    QTemporaryDir dir;
    QString path;
};

void TestActionsFile::statuses_data()
{
    QTest::addColumn<QByteArray>("contents"); // "-" = no file
    QTest::addColumn<int>("status");
    QTest::newRow("missing") << QByteArray("-") << int(ActionsFile::ReadResult::Missing);
    QTest::newRow("syntax") << QByteArray("[{") << int(ActionsFile::ReadResult::ParseError);
    QTest::newRow("object root") << QByteArray("{}") << int(ActionsFile::ReadResult::NotArray);
    QTest::newRow("empty array") << QByteArray("[]") << int(ActionsFile::ReadResult::Ok);
}

// Each row yields no actions, even the Ok one, so callers need the status to tell an empty list
// from a failed read.
void TestActionsFile::statuses()
{
    QFETCH(QByteArray, contents);
    QFETCH(int, status);
    if (contents != "-")
        writeFile(path, contents);
    const auto r = ActionsFile::read(path, 10);
    QCOMPARE(int(r.status), status);
    QVERIFY(r.actions.empty());
    if (status == ActionsFile::ReadResult::ParseError)
        QVERIFY(!r.parseError.isEmpty());
}

void TestActionsFile::orderDuplicatesAndValues()
{
    // X occurs twice to show which one wins: the later, as index 0 then holds 40 + 1 = 41 and not
    // 31.
    QJsonArray a{action("B", 0), action("a", 10), action("A", 20), action("X", 30), action("X", 40)};
    QJsonObject big = action("V", 0);
    // 70000 does not fit into 16 bits and wraps to 70000 - 65536 = 4464. The fraction 12.5 and
    // 5e10, which is beyond int, both come back as 0, and the element is still accepted.
    big.insert("pos_axis_1", 70000);
    big.insert("pos_axis_2", 12.5);
    big.insert("pos_axis_3", 5e10);
    // With 10 joints asked for, an eleventh key has no effect, whatever its type.
    big.insert("pos_axis_11", "ignored");
    a.append(big);
    writeFile(path, QJsonDocument(a).toJson());
    const auto r = ActionsFile::read(path, 10);
    QCOMPARE(int(r.status), int(ActionsFile::ReadResult::Ok));
    QStringList names;
    for (const auto& [name, pos] : r.actions)
        names << name;
    // Names sort by character code, so capitals come before small letters, and "A" and "a" stay
    // separate actions.
    QCOMPARE(names, (QStringList{"A", "B", "V", "X", "a"}));
    QCOMPARE(r.actions.at("X").at(0), uint16_t(41));
    QCOMPARE(r.actions.at("X").size(), size_t(10));
    QCOMPARE(r.actions.at("V").at(0), uint16_t(4464));
    QCOMPARE(r.actions.at("V").at(1), uint16_t(0));
    QCOMPARE(r.actions.at("V").at(2), uint16_t(0));
    QCOMPARE(r.actions.at("V").at(9), uint16_t(10));
}

void TestActionsFile::skippedElements()
{
    QJsonObject bad = action("S", 0);
    // A string in place of a number counts as a missing key. pos_axis_9 is absent too, but the
    // report names the first key that fails in joint order, pos_axis_7.
    bad.insert("pos_axis_7", "100");
    bad.remove("pos_axis_9");
    QJsonObject noName = action("n", 0);
    noName.insert("name", 5);
    writeFile(path, QJsonDocument(QJsonArray{3, noName, bad, action("ok", 0)}).toJson());
    const auto r = ActionsFile::read(path, 10);
    QCOMPARE(r.actions.size(), size_t(1));
    QCOMPARE(r.skipped.size(), 3);
    QCOMPARE(r.skipped[0].reason, ActionsFile::SkippedElement::NotObject);
    QCOMPARE(r.skipped[1].reason, ActionsFile::SkippedElement::NoName);
    QCOMPARE(r.skipped[2].reason, ActionsFile::SkippedElement::MissingKey);
    QCOMPARE(r.skipped[2].name, QStringLiteral("S"));
    QCOMPARE(r.skipped[2].missingKey, QStringLiteral("pos_axis_7"));
    // The index is the place in the file's array with skipped elements counted: the bare 3 is at
    // 0, noName at 1 and bad at 2.
    QCOMPARE(r.skipped[2].index, 2);
}

void TestActionsFile::twelveJoints()
{
    writeFile(path, QJsonDocument(QJsonArray{action("ten", 0, 10), action("twelve", 0, 12)}).toJson());
    const auto r = ActionsFile::read(path, 12);
    QCOMPARE(r.actions.size(), size_t(1));
    QCOMPARE(r.actions.at("twelve").size(), size_t(12));
    // An action with too few joints is dropped, not padded: "ten" ends at pos_axis_10, so the
    // first key it lacks is pos_axis_11.
    QCOMPARE(r.skipped.at(0).missingKey, QStringLiteral("pos_axis_11"));
}

// A known name is replaced at its old place and a new one goes to the end. Untouched entries keep
// even a field that is no joint, such as note.
void TestActionsFile::storeReplacesInPlace()
{
    QJsonObject first = action("one", 0);
    first.insert("note", "kept");
    writeFile(path, QJsonDocument(QJsonArray{first, action("two", 100), action("three", 200)}).toJson());
    QCOMPARE(ActionsFile::store(path, action("two", 500)), ActionsFile::StoreResult::Stored);
    QCOMPARE(ActionsFile::store(path, action("four", 600)), ActionsFile::StoreResult::Stored);
    const QJsonArray a = readBack(path);
    QCOMPARE(a.size(), 4);
    QCOMPARE(a[0].toObject(), first);
    QCOMPARE(a[1].toObject(), action("two", 500));
    QCOMPARE(a[2].toObject(), action("three", 200));
    QCOMPARE(a[3].toObject(), action("four", 600));
    // Written indented, as people edit it by hand.
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Qt's indented form puts each array element on its own line behind four spaces; the compact
    // form has no line breaks at all.
    QVERIFY(f.readAll().contains("\n    {"));
}

void TestActionsFile::storeFailuresLeaveFile_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<int>("result");
    QTest::newRow("missing") << QByteArray("-") << int(ActionsFile::StoreResult::CannotRead);
    QTest::newRow("syntax") << QByteArray("[{\"name\":") << int(ActionsFile::StoreResult::ParseError);
    QTest::newRow("not array") << QByteArray("{\"a\":1}") << int(ActionsFile::StoreResult::NotArray);
}

// A failed store must neither create the missing file nor change a byte of one it could not use.
void TestActionsFile::storeFailuresLeaveFile()
{
    QFETCH(QByteArray, contents);
    QFETCH(int, result);
    if (contents != "-")
        writeFile(path, contents);
    QCOMPARE(int(ActionsFile::store(path, action("x", 0))), result);
    QFile f(path);
    if (contents == "-") {
        QVERIFY(!f.exists());
    } else {
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), contents);
    }
}

// A save adds one entry to an array that all saves share, so overlapping ones could overwrite each
// other. The 24 names differ, so a final count of 24 means that none was lost.
void TestActionsFile::concurrentSavesAllLand()
{
    writeFile(path, "[]");
    QList<QFuture<ActionsFile::StoreResult>> futures;
    for (int i = 0; i < 24; ++i)
        futures.append(ActionsFile::storeAsync(path, action(QStringLiteral("n%1").arg(i), i)));
    for (auto& f : futures) {
        f.waitForFinished();
        QCOMPARE(f.result(), ActionsFile::StoreResult::Stored);
    }
    const auto r = ActionsFile::read(path, 10);
    QCOMPARE(r.actions.size(), size_t(24));
}

void TestActionsFile::fullDiskKeepsFile_data()
{
    QTest::addColumn<QString>("writer");
    QTest::newRow("store") << QStringLiteral("store");
    QTest::newRow("merge") << QStringLiteral("merge");
    QTest::newRow("writeArray") << QStringLiteral("writeArray");
}

// A disk that takes only part of the new file: every writer says it failed
// and the older file stays whole (the new one is larger than the limit, the
// old one smaller).
void TestActionsFile::fullDiskKeepsFile()
{
    QFETCH(QString, writer);
    QJsonArray old;
    for (int i = 0; i < 20; ++i)
        old.append(action(QStringLiteral("old%1").arg(i), i * 10));
    const QByteArray oldBytes = QJsonDocument(old).toJson(QJsonDocument::Indented);
    writeFile(path, oldBytes);

    std::map<QString, std::vector<uint16_t>> actions;
    for (int i = 0; i < 10; ++i)
        actions[QStringLiteral("new%1").arg(i)] = std::vector<uint16_t>(10, uint16_t(100 + i));
    QJsonArray bigger = old;
    for (const QJsonValue& v : ActionsFile::toJsonArray(actions, 10))
        bigger.append(v);
    {
        // The limit is 64 bytes above the old size, so the old content fits but the additions do
        // not: a note of 2048 characters, or ten actions of ten joints each. The guard's block
        // ends before the file is read back.
        kbtest::FileSizeLimit guard(oldBytes.size() + 64);
        QVERIFY(guard.isActive());
        if (writer == QLatin1String("store")) {
            QJsonObject large = action(QStringLiteral("large"), 0);
            large.insert(QStringLiteral("note"), QString(2048, QLatin1Char('x')));
            QCOMPARE(ActionsFile::store(path, large), ActionsFile::StoreResult::CannotWrite);
        } else if (writer == QLatin1String("merge")) {
            QCOMPARE(ActionsFile::merge(path, actions, 10), ActionsFile::MergeResult::CannotWrite);
        } else {
            // writeArray gets the complete new array, while store and merge get just the
            // additions, and it reports failure as -1 instead of a status.
            QCOMPARE(ActionsFile::writeArray(path, bigger), qint64(-1));
        }
    }
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), oldBytes);
}

QTEST_MAIN(TestActionsFile)
#include "tst_actionsfile.moc"
