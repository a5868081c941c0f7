// The control hub's sequence store: the file per joint count, seeding from
// the bundled samples, damaged files that are never overwritten, the step
// edits that commit file-first, and sequence import and export.

#include "HubRecorder.h"
#include "support/HostileFiles.h"

#include "app/AppPaths.h"
#include "backends/control/ActionConfigService.h"
#include "backends/control/ControlPanelBackend.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <memory>

using namespace corvane::hmi;
using corvane::kaldor::ProductType;
using hubtest::HubRecorder;

namespace {

using hubtest::logLines;

// Creates the folder if needed and replaces the file. The bytes are flushed when f goes out of
// scope, so a hub made afterwards reads them all. A failed QVERIFY leaves this helper but not the
// calling test, which runs on with the failure recorded.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A file that cannot be opened reads as empty, the same as an empty file.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A missing file, broken JSON or an array root all give an empty object, so lookups in it find
// nothing.
QJsonObject readObject(const QString& path)
{
    return QJsonDocument::fromJson(readBytes(path)).object();
}

// With no delay given, the "delay_ms" key is left out altogether. The delay is a QJsonValue so
// that tests can also pass fractions and negative numbers.
QJsonObject step(const QString& source, const QString& name, QJsonValue delay = QJsonValue::Undefined)
{
    QJsonObject o{{"source", source}, {"name", name}};
    if (!delay.isUndefined())
        o.insert("delay_ms", delay);
    return o;
}

QJsonObject inlineStep(const QString& name, QJsonArray positions, int delay = 100)
{
    QJsonObject o = step("inline", name, delay);
    o.insert("positions", positions);
    return o;
}

QByteArray doc(const QJsonObject& root)
{
    return QJsonDocument(root).toJson();
}

// Ten equal positions, one for each joint of a KaldorM1.
QJsonArray tenOf(int v)
{
    QJsonArray a;
    for (int i = 0; i < 10; ++i)
        a.append(v);
    return a;
}

} // namespace

// Each test starts with no store file and one stored action, "wave". It may write a store file or
// samples first, then makes a hub with load(), edits through the hub's seq methods and compares
// what results: the steps the hub shows, the JSON on disk, and the notices and log lines. Files
// must be in place before load(), because the hub reads its store as it is made.
class tst_SequenceStore : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> exe_;
    std::unique_ptr<QObject> owner_;
    std::unique_ptr<ControlPanelBackend> hub_;

    // The store file of the KaldorM1, the hand load() uses by default. Tests for a hand with its
    // own folder must build their path themselves.
    QString storeFile() const { return appDataDir() + "/sequences/kaldor_m1/sequences.json"; }
    QString sampleDir() const { return exe_->path() + "/assets/sequence/kaldor_m1"; }

    // Makes a new hub, which reads the store file afresh, and drops the one before. A reference
    // from an earlier call is dangling after the next call or after cleanup().
    ControlPanelBackend& load(ProductType product = ProductType::KaldorM1)
    {
        hub_ = hubtest::makeHub(product);
        return *hub_;
    }

    QStringList stepNames() const
    {
        QStringList out;
        for (const QVariant& v : hub_->sequenceSteps())
            out << v.toMap().value("name").toString();
        return out;
    }

private slots:
    void init()
    {
        exe_ = std::make_unique<QTemporaryDir>();
        setHubExecutableDirForTests(exe_->path());
        // Store files outlast a hub, so one left by an earlier test would be loaded in place of
        // the default sequence or the samples.
        QDir(appDataDir() + "/sequences").removeRecursively();
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + "/actions").removeRecursively();
        owner_ = std::make_unique<QObject>();
        ActionConfigService::ensureInstance(owner_.get());
        // One stored action for the steps that name it.
        QJsonObject wave{{"name", "wave"}};
        // Joint i stands at 100 * i, from 100 for joint 1 to 1000 for joint 10, so a test can tell
        // from one value that the right joint was stored.
        for (int i = 1; i <= 10; ++i)
            wave.insert(QStringLiteral("pos_axis_%1").arg(i), 100 * i);
        writeBytes(ActionConfigService::factoryActionsPath(ProductType::KaldorM1), QJsonDocument(QJsonArray{wave}).toJson());
    }

    void cleanup()
    {
        // The hub goes first, while the owner handed to the action service still exists.
        hub_.reset();
        owner_.reset();
        setHubExecutableDirForTests(QString());
    }

    void filePerJointCount()
    {
        QCOMPARE(ControlPanelBackend::sequenceFileRelativePath(1), QString("grapnel_g3/sequences.json"));
        QCOMPARE(ControlPanelBackend::sequenceFileRelativePath(4), QString("kaldor_m3/sequences.json"));
        QCOMPARE(ControlPanelBackend::sequenceFileRelativePath(12), QString("kaldor_k12/sequences.json"));
        QCOMPARE(ControlPanelBackend::sequenceFileRelativePath(20), QString("kaldor_m4/sequences.json"));
        // A joint count that belongs to no hand falls back to a file directly in the sequences
        // folder.
        QCOMPARE(ControlPanelBackend::sequenceFileRelativePath(7), QString("sequences.json"));
        // The KaldorM5 shares the KaldorM1's store file.
        QCOMPARE(load(ProductType::KaldorM5).sequenceFilePath(), storeFile());
    }

    // With neither a store file nor samples, loading creates one empty sequence, selects it and
    // writes it to disk at once. The state is then Ok, not an error.
    void defaultSequenceWhenNothingExists()
    {
        ControlPanelBackend& hub = load();
        QCOMPARE(hub.sequenceNames(), QStringList{"默认序列"});
        QCOMPARE(hub.currentSequenceName(), QString("默认序列"));
        QVERIFY(hub.sequenceSteps().isEmpty());
        // The outer parentheses keep commas inside the braces from being read as separators
        // between the macro's arguments.
        QCOMPARE(readObject(storeFile()), (QJsonObject{{"默认序列", QJsonArray()}}));
        QCOMPARE(hub.seqFileState(), ControlPanelBackend::SeqFileState::Ok);
    }

    void seededFromTheBundledSamples()
    {
        // The file names b-demo first, but the hub lists names in sorted order and selects the
        // first of them, a-demo.
        writeBytes(sampleDir() + "/sequences.json",
                   doc({{"b-demo", QJsonArray{inlineStep("s1", tenOf(5))}}, {"a-demo", QJsonArray{step("action", "wave", 300)}}}));
        writeBytes(sampleDir() + "/extra.json", "{}");
        ControlPanelBackend& hub = load();
        QCOMPARE(hub.sequenceNames(), (QStringList{"a-demo", "b-demo"}));
        QCOMPARE(hub.currentSequenceName(), QString("a-demo"));
        // Seeding copies the other files of the sample folder too, not just sequences.json.
        QVERIFY(QFileInfo::exists(QFileInfo(storeFile()).absolutePath() + "/extra.json"));
        // A store file of the user's is never replaced by the sample.
        writeBytes(storeFile(), doc({{"mine", QJsonArray()}}));
        // The earlier reference, hub, is invalid from here on, since load() replaces the hub it
        // refers to.
        ControlPanelBackend& again = load();
        QCOMPARE(again.sequenceNames(), QStringList{"mine"});
    }

    void valuesAsRead()
    {
        // 250.0 is a whole number and is accepted as a delay, unlike the 1.5 among the damaged
        // files.
        QJsonObject gesture = step("preset", "张开手", 250.0);
        // Three positions for a ten-joint hand still load: reading checks that each value lies
        // within 0 to 65535, not how many there are.
        QJsonObject odd = inlineStep("odd", QJsonArray{100, 0, 65535});
        odd.remove("delay_ms");
        QJsonObject slow = inlineStep("slow", tenOf(1), 90000);
        writeBytes(storeFile(), doc({{"s", QJsonArray{gesture, odd, step("action", "gone", 0), slow}}}));
        ControlPanelBackend& hub = load();
        QCOMPARE(hub.seqFileState(), ControlPanelBackend::SeqFileState::Ok);
        const QVariantList steps = hub.sequenceSteps();
        QCOMPARE(steps.size(), 4);
        QCOMPARE(steps.at(0).toMap().value("delay").toInt(), 250);
        // A step without "delay_ms" gets 500.
        QCOMPARE(steps.at(1).toMap().value("delay").toInt(), 500);
        QCOMPARE(steps.at(3).toMap().value("delay").toInt(), 60000); // held to the largest delay offered
        // The snapshot is kept in a variable because s below refers into it.
        const auto store = hub.snapshotSequences();
        const auto& s = store.at("s").steps;
        QCOMPARE(s[0].gestureId, 1);
        // A gesture step is known by its number and carries no positions. The step naming the
        // unknown action "gone" is also kept with none, and does not make the file count as
        // damaged.
        QVERIFY(s[0].positions.empty());
        QCOMPARE(s[1].positions, (std::vector<uint16_t>{100, 0, 65535}));
        QVERIFY(s[2].positions.empty());
        // Written back: the gesture step by number, the missing action with empty positions.
        hub.seqMoveStepDown(0);
        // Moving step 0 down gives the order odd, gesture, gone, slow, so the gesture is now at
        // index 1. The move also rewrites the whole file, which lets the other steps be checked as
        // saved.
        const QJsonArray written = readObject(storeFile()).value("s").toArray();
        QCOMPARE(written.at(1).toObject().value("gesture_id").toInt(), 1);
        QVERIFY(!written.at(1).toObject().contains("positions"));
        QCOMPARE(written.at(2).toObject().value("positions").toArray(), QJsonArray());
        QVERIFY(!written.at(2).toObject().contains("hand_type"));
        // The limited delay is what gets saved: the file's 90000 has become 60000.
        QCOMPARE(written.at(3).toObject().value("delay_ms").toInt(), 60000);
    }

    // Any violation rejects the whole file; it is then never overwritten.
    void damagedFilesAreKept_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        QTest::newRow("array root") << QByteArray("[]") << "根节点不是对象";
        // Only the start of the message is given, as the parser's own error text follows the
        // colon.
        QTest::newRow("not json") << QByteArray("{") << "JSON 解析失败：";
        QTest::newRow("empty key") << doc({{"", QJsonArray()}}) << "存在空的序列名";
        QTest::newRow("not array") << doc({{"s", 5}}) << "序列 \"s\" 不是数组";
        QTest::newRow("not object") << doc({{"s", QJsonArray{1}}}) << "序列 \"s\" 第 1 步不是对象";
        // Steps are counted from 1 in messages, so the fault at index 1 is reported as step 2.
        QTest::newRow("no name") << doc({{"s", QJsonArray{inlineStep("a", tenOf(1)), step("inline", "")}}})
                                 << "序列 \"s\" 第 2 步缺少 name";
        // The source is matched with its case: "Action" is refused where "action" is accepted.
        QTest::newRow("source case") << doc({{"s", QJsonArray{step("Action", "wave")}}}) << "序列 \"s\" 第 1 步 source 非法";
        QTest::newRow("delay fraction") << doc({{"s", QJsonArray{step("action", "wave", 1.5)}}})
                                        << "序列 \"s\" 第 1 步 delay_ms 不是非负整数";
        QTest::newRow("delay negative") << doc({{"s", QJsonArray{step("action", "wave", -1)}}})
                                        << "序列 \"s\" 第 1 步 delay_ms 不是非负整数";
        QTest::newRow("position 70000") << doc({{"s", QJsonArray{inlineStep("a", QJsonArray{100, 70000})}}})
                                        << "序列 \"s\" 第 1 步 positions 超出 0-65535 范围";
        QTest::newRow("position -1") << doc({{"s", QJsonArray{inlineStep("a", QJsonArray{-1})}}})
                                     << "序列 \"s\" 第 1 步 positions 超出 0-65535 范围";
        // Neither reads as 0, which would drive the joint to its end.
        QTest::newRow("position 1.5") << doc({{"s", QJsonArray{inlineStep("a", QJsonArray{100, 1.5})}}})
                                      << "序列 \"s\" 第 1 步 positions 超出 0-65535 范围";
        QTest::newRow("position text") << doc({{"s", QJsonArray{inlineStep("a", QJsonArray{"100"})}}})
                                       << "序列 \"s\" 第 1 步 positions 超出 0-65535 范围";
        QTest::newRow("position null") << doc({{"s", QJsonArray{inlineStep("a", QJsonArray{100, QJsonValue()})}}})
                                       << "序列 \"s\" 第 1 步 positions 超出 0-65535 范围";
    }

    // A damaged file leaves the hub with an empty default sequence in memory and the state
    // Corrupt. That state makes the later edit refuse to save, give its reason as both notice and
    // log line, and leave the steps and the file alone.
    void damagedFilesAreKept()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        writeBytes(storeFile(), content);
        ControlPanelBackend& hub = load();
        QCOMPARE(hub.seqFileState(), ControlPanelBackend::SeqFileState::Corrupt);
        QCOMPARE(hub.sequenceNames(), QStringList{"默认序列"});
        // value(0) gives an empty string when no line matches, so a missing log line fails the
        // check below and does not read past the list.
        const QString line = logLines(hub).filter("序列文件损坏：").value(0);
        QVERIFY2(line.startsWith("序列文件损坏：" + storeFile() + "（" + reason), qPrintable(line));
        HubRecorder rec(hub);
        hub.seqAddStep("action", "wave", 100);
        const QString refusal = "序列文件已损坏，已停止自动保存以免覆盖。请修复或删除该文件后重启程序";
        QCOMPARE(rec.take(), QStringList{"warning:添加步骤:" + refusal});
        QCOMPARE(logLines(hub).last(), "添加步骤失败：" + refusal);
        QVERIFY(hub.sequenceSteps().isEmpty());
        // Compared as bytes, since a rewrite with equal JSON would still be an overwrite.
        QCOMPARE(readBytes(storeFile()), content);
    }

    void editingCommitsFileFirst()
    {
        ControlPanelBackend& hub = load();
        HubRecorder rec(hub);
        // Counts changes to the steps, so that refused edits can be shown to signal nothing.
        QSignalSpy steps(&hub, &ControlPanelBackend::sequenceStepsChanged);
        hub.seqAddStep("action", "wave", 300);
        hub.seqAddStep("preset", "全零位", -5); // a gesture preset: needs the hand
        QCOMPARE(rec.take(), QStringList{"warning:添加步骤:设备未连接，无法通过 SDK 获取手势位置"});
        // An inline step carries its own positions, so there is no stored source that "x" could
        // name.
        hub.seqAddStep("inline", "x", 100);
        hub.seqAddStep("preset", "nope", 100);
        QCOMPARE(rec.take(), (QStringList{"warning:添加步骤:找不到来源 \"x\"", "warning:添加步骤:找不到来源 \"nope\""}));
        hub.seqAddStep("action", "wave", 100000);
        QCOMPARE(stepNames(), (QStringList{"wave", "wave"}));
        QCOMPARE(hub.sequenceSteps().at(1).toMap().value("delay").toInt(), 60000);
        // Five adds were tried and two succeeded, giving two signals.
        QCOMPARE(steps.count(), 2);
        const QJsonArray file = readObject(storeFile()).value("默认序列").toArray();
        QCOMPARE(file.size(), 2);
        // The action's positions are written into the step itself. Index 9 is joint 10 of "wave",
        // 10 * 100 = 1000.
        QCOMPARE(file.at(0).toObject().value("positions").toArray().at(9).toInt(), 1000);

        // Delays are held to 0 to 60000: -20 becomes 0 and 70000 becomes 60000.
        hub.seqSetStepDelay(0, -20);
        QCOMPARE(hub.sequenceSteps().at(0).toMap().value("delay").toInt(), 0);
        hub.seqSetStepDelay(0, 70000);
        QCOMPARE(hub.sequenceSteps().at(0).toMap().value("delay").toInt(), 60000);
        steps.clear();
        // With two steps, the first cannot move up, the last cannot move down, and -1 and 2 are no
        // valid indexes. All four calls must do nothing and send no signal.
        hub.seqMoveStepUp(0);
        hub.seqMoveStepDown(1);
        hub.seqRemoveStep(-1);
        hub.seqRemoveStep(2);
        QCOMPARE(steps.count(), 0);
        hub.seqRemoveStep(0);
        QCOMPARE(hub.sequenceSteps().size(), 1);
        hub.seqClearSteps();
        QCOMPARE(logLines(hub).last(), QString("序列 \"默认序列\" 已清空"));
        QVERIFY(readObject(storeFile()).value("默认序列").toArray().isEmpty());
        // Selecting a name that has no sequence shows no steps, and adding to it gives no notice.
        hub.setCurrentSequenceName("elsewhere");
        QVERIFY(hub.sequenceSteps().isEmpty());
        hub.seqAddStep("action", "wave", 1);
        QVERIFY(rec.take().isEmpty());
    }

    // Adding a gesture to a connected hub takes two stages: the hub asks the hand for the
    // gesture's positions, and the step joins the sequence when the answer comes. Until then the
    // sequence stays as it was.
    void gestureStepWaitsForTheHand()
    {
        ControlPanelBackend& hub = load();
        hub.setConnected(true);
        HubRecorder rec(hub);
        hub.seqAddStep("preset", "OK", 400);
        QCOMPARE(rec.take(), QStringList{"gesturePositions(4)"});
        QVERIFY(hub.sequenceSteps().isEmpty());
        hub.onHandGesturePositionsFetched(std::vector<uint16_t>(10, 77));
        QCOMPARE(stepNames(), QStringList{"OK"});
        const QJsonObject written = readObject(storeFile()).value("默认序列").toArray().at(0).toObject();
        QCOMPARE(written.value("gesture_id").toInt(), 4);
        // The answer lets the step be added, but its positions are not saved. The file keeps the
        // gesture's number.
        QVERIFY(!written.contains("positions"));
        hub.seqAddStep("preset", "点赞", 400);
        // An empty answer means the positions could not be had. The waiting step is dropped with a
        // warning, so the next answer is no longer taken for it.
        hub.onHandGesturePositionsFetched({});
        QCOMPARE(rec.take().last(), QString("warning:添加步骤:无法获取手势 \"点赞\" 的位置数据"));
        // With nothing waiting, an answer moves the sliders.
        hub.onHandGesturePositionsFetched(std::vector<uint16_t>(10, 55));
        QCOMPARE(hub.sliderValues(), QVariantList(10, 55));
    }

    void positionPresetStepCarriesTheHandSide()
    {
        // Made without load(), which cannot choose the hand side. The true makes this a left hand,
        // as the saved "hand_type" shows.
        hub_ = hubtest::makeHub(ProductType::KaldorM4, true);
        // On this hand the preset has positions of its own, so it is added with no device
        // connected. On the KaldorM1 the same name is a gesture and needs the hand.
        hub_->seqAddStep("preset", "全零位", 200);
        const QJsonObject written = readObject(appDataDir() + "/sequences/kaldor_m4/sequences.json")
                                        .value("默认序列").toArray().at(0).toObject();
        QCOMPARE(written.value("hand_type").toString(), QString("left"));
        QCOMPARE(written.value("positions").toArray().size(), 20);
    }

    void failedWriteChangesNothing()
    {
        ControlPanelBackend& hub = load();
        hub.seqAddStep("action", "wave", 10);
        // The store file's place is taken by a folder: every write fails.
        QVERIFY(QFile::remove(storeFile()));
        QVERIFY(QDir().mkpath(storeFile()));
        HubRecorder rec(hub);
        hub.seqRemoveStep(0);
        const QString message = "序列保存失败：无法写入 " + storeFile();
        QCOMPARE(rec.take(), QStringList{"warning:删除步骤:" + message});
        QCOMPARE(logLines(hub).last(), "删除步骤失败：" + message);
        // The step is still there: the file is written before the steps in memory change, so a
        // failed write leaves both in agreement.
        QCOMPARE(hub.sequenceSteps().size(), 1);
        QDir(storeFile()).removeRecursively();
    }

    // A save replaces the store file whole.
    void savesReplaceTheFileWhole()
    {
        ControlPanelBackend& hub = load();
        QFile before(storeFile());
        // The open handle keeps the old file alive after it is replaced. Its inode number
        // therefore cannot be reused for the new file, and its old content can still be read.
        QVERIFY(before.open(QIODevice::ReadOnly));
        struct stat oldStat {};
        QCOMPARE(::stat(QFile::encodeName(storeFile()).constData(), &oldStat), 0);
        hub.seqAddStep("action", "wave", 10);
        struct stat newStat {};
        QCOMPARE(::stat(QFile::encodeName(storeFile()).constData(), &newStat), 0);
        // A different inode means that a new file took the old one's place. Writing into the
        // existing file would have kept the number.
        QVERIFY(oldStat.st_ino != newStat.st_ino);
        // The old file, read through the handle opened before the save, still holds the empty
        // sequence, so the save did not write into it.
        QVERIFY(QJsonDocument::fromJson(before.readAll()).object().value("默认序列").toArray().isEmpty());
    }

    void exportAndImport()
    {
        ControlPanelBackend& hub = load();
        hub.setConnected(true);
        HubRecorder rec(hub);
        hub.seqExportToFile(exe_->path() + "/empty");
        QCOMPARE(rec.take(), QStringList{"warning:导出序列:当前序列为空"});
        hub.seqAddStep("action", "wave", 300);
        hub.seqAddStep("preset", "OK", 200);
        // Completes the "OK" step, which waits for the hand's answer. Without it the export would
        // hold one step.
        hub.onHandGesturePositionsFetched(std::vector<uint16_t>(10, 9));
        // Discards the request for the gesture, so that the next take() shows the export's notice
        // alone.
        rec.take();
        // Targets may be file URLs or plain paths. A name without a suffix gets ".json", while the
        // "seq.txt" below keeps its own.
        hub.seqExportToFile(QUrl::fromLocalFile(exe_->path() + "/out").toString());
        QCOMPARE(rec.take(), QStringList{"info:导出序列:导出成功"});
        const QString out = exe_->path() + "/out.json";
        QCOMPARE(readObject(out).keys(), QStringList{"默认序列"});
        QCOMPARE(logLines(hub).last(), "已导出序列 \"默认序列\" 到: " + out);
        hub.seqExportToFile(exe_->path() + "/seq.txt");
        QVERIFY(QFileInfo::exists(exe_->path() + "/seq.txt"));

        // Emptied first, so the two steps found afterwards must come from the file. The import
        // overwrites the sequence of the same name.
        hub.seqClearSteps();
        hub.seqImportFromFile(out);
        const auto store = hub.snapshotSequences();
        const auto& steps = store.at("默认序列").steps;
        QCOMPARE(steps.size(), size_t(2));
        // After export and import the action step is an inline one, holding its positions and no
        // longer naming a stored action. The gesture step remains a preset with its number.
        QCOMPARE(steps[0].source, QString("inline"));
        QCOMPARE(steps[0].name, QString("wave"));
        QCOMPARE(steps[1].source, QString("preset"));
        QCOMPARE(steps[1].gestureId, 4);
        // The message ends in the time taken, which differs from run to run, so just its start is
        // compared.
        QVERIFY(logLines(hub).last().startsWith("导入序列成功：已覆盖序列 \"默认序列\"，共2个步骤，耗时"));
    }

    // An import judges steps one by one, where loading the store rejects a whole file for one bad
    // step. Bad steps are skipped with a log line and the rest are taken. If no usable step is
    // left, the import is refused and the current steps stay.
    void importSkipsAndRefuses()
    {
        ControlPanelBackend& hub = load();
        HubRecorder rec(hub);
        const QString file = exe_->path() + "/import.json";
        QJsonObject noName = inlineStep("x", tenOf(3));
        noName.remove("name");
        QJsonObject bad = step("Preset", "y");
        QJsonObject wide = inlineStep("wide", QJsonArray{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
        QJsonObject far = inlineStep("far", QJsonArray{70000});
        // One fractional position is enough to skip the whole step. It is neither rounded nor
        // dropped by itself.
        QJsonObject half = inlineStep("half", QJsonArray{1, 2, 3, 4, 5, 6, 7, 8, 9, 10.5});
        QJsonObject text = inlineStep("text", QJsonArray{1, "2", 3, 4, 5, 6, 7, 8, 9, 10});
        // The number under "other" is passed over, and the array under "steps" is imported.
        writeBytes(file, doc({{"other", 1}, {"steps", QJsonArray{7, noName, bad, step("action", "gone"), inlineStep("none", {}),
                                                                  wide, far, step("action", "wave", -3), half, text}}}));
        hub.seqImportFromFile(file);
        const QStringList log = logLines(hub);
        QVERIFY(log.contains("导入序列：跳过第1步（非对象）"));
        QVERIFY(log.contains("导入序列：第3步 \"y\" source \"Preset\" 不受支持，跳过"));
        QVERIFY(log.contains("导入序列：第4步 \"gone\" 引用解析失败，跳过"));
        QVERIFY(log.contains("导入序列：第5步 \"none\" 位置数据为空，跳过"));
        QVERIFY(log.contains("导入序列：第7步 \"far\" 位置超出 0-65535 范围，跳过"));
        QVERIFY(log.contains("导入序列：第9步 \"half\" 位置超出 0-65535 范围，跳过"));
        QVERIFY(log.contains("导入序列：第10步 \"text\" 位置超出 0-65535 范围，跳过"));
        // A joint count that differs from the first step's, here 12 against 10, is logged but does
        // not exclude the step.
        QVERIFY(log.contains("导入序列：第6步 \"wide\" 位置数 12，与首步 10 轴不一致"));
        QCOMPARE(log.last(), QString("导入提示：文件 10 轴，当前机型 10 轴；请确认机型正确"));
        // Of ten entries the 2nd, 6th and 8th remain. The nameless one is called after its place
        // in the file, and the delay of -3 becomes 0.
        QCOMPARE(stepNames(), (QStringList{"步骤2", "wide", "wave"}));
        QCOMPARE(hub.sequenceSteps().at(2).toMap().value("delay").toInt(), 0);

        // Four refusals follow, each with its own message: an array root, an object with no array
        // in it, an array with no usable step, and a file that does not exist.
        writeBytes(file, "[]");
        hub.seqImportFromFile(file);
        writeBytes(file, doc({{"a", 1}}));
        hub.seqImportFromFile(file);
        writeBytes(file, doc({{"a", QJsonArray{5}}}));
        hub.seqImportFromFile(file);
        hub.seqImportFromFile(exe_->path() + "/none.json");
        QCOMPARE(rec.take(), (QStringList{"warning:导入序列:文件格式错误：根节点必须是JSON对象",
                                          "warning:导入序列:导入失败：文件中无有效的步骤数组",
                                          "warning:导入序列:导入失败：没有有效的步骤数据",
                                          "warning:导入序列:无法打开文件: " + exe_->path() + "/none.json"}));
        QCOMPARE(stepNames(), (QStringList{"步骤2", "wide", "wave"}));
    }

    void importRefusesWhatIsNoFile_data()
    {
        kbtest::addHostileFileRows();
    }

    // Read whole, a link to /dev/zero ended the tool on the memory it took
    // and a pipe held it for good: both are refused at once, the steps as
    // they were.
    void importRefusesWhatIsNoFile()
    {
        QFETCH(QString, kind);
        ControlPanelBackend& hub = load();
        hub.seqAddStep("action", "wave", 10);
        const QStringList before = stepNames();
        HubRecorder rec(hub);
        const QString file = exe_->path() + "/import.json";
        QVERIFY(kbtest::makeHostileFile(kind, file));
        const kbtest::PipeRelease release(file);
        // Must be set before the import that logs the warning. The test also fails if the message
        // does not come.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^\\[ControlPanelBackend\\] cannot read .*/import\\.json: not a regular file$"));
        QElapsedTimer clock;
        clock.start();
        hub.seqImportFromFile(file);
        QVERIFY(!release.released());
        // The time limit makes a slow read fail, even one that ends by itself.
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(rec.take(), QStringList{"warning:导入序列:无法打开文件: " + file});
        QCOMPARE(stepNames(), before);
    }

    void stepLimit()
    {
        ControlPanelBackend& hub = load();
        QJsonArray many;
        // i % 100 keeps the positions between 0 and 99, so no step is skipped and the count
        // depends on the limit alone.
        for (int i = 0; i < 1500; ++i)
            many.append(inlineStep(QString::number(i), tenOf(i % 100)));
        const QString file = exe_->path() + "/many.json";
        writeBytes(file, doc({{"s", many}}));
        hub.seqImportFromFile(file);
        // The import keeps 1024 of the 1500 steps and logs the cut, where adding one more step by
        // hand is refused with a warning.
        QCOMPARE(hub.sequenceSteps().size(), 1024);
        QVERIFY(logLines(hub).contains("导入序列：步骤数超过上限，已截断至1024步（原1500步）"));
        HubRecorder rec(hub);
        hub.seqAddStep("action", "wave", 1);
        QCOMPARE(rec.take(), QStringList{"warning:添加步骤:序列步骤数已达上限（1024）"});
    }

    void sourceListForTheHandSide()
    {
        ControlPanelBackend& hub = load();
        const QVariantList sources = hub.seqGetAvailableSources();
        QCOMPARE(sources.first().toMap().value("label").toString(), QString("[动作] wave"));
        QCOMPARE(sources.at(1).toMap().value("label").toString(), QString("[预设] 全零位"));
        // Stored actions come before presets: one action from init() and 18 presets. Another
        // action in init() would shift the indexes above and this total.
        QCOMPARE(sources.size(), 1 + 18);
    }
};

QTEST_GUILESS_MAIN(tst_SequenceStore)
#include "tst_sequencestore.moc"
