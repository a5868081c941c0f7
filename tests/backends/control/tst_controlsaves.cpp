// Every file the control hub writes, on a disk with room for one byte less
// than the new file: the action file on save, import and delete (with its
// ".bak" copy), the action export, the sequence file and its export, and the
// system log saved by hand. Each save says it failed, never that it saved,
// and the file it would have replaced is byte for byte as it was.

#include "HubRecorder.h"

#include "app/AppPaths.h"
#include "backends/control/ActionConfigService.h"
#include "backends/control/ControlPanelBackend.h"
#include "support/LimitedSave.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <functional>
#include <memory>

using namespace corvane::hmi;
using corvane::kaldor::ProductType;
using hubtest::HubRecorder;

namespace {

QJsonObject action(const QString& name, int base)
{
    QJsonObject o{{"name", name}};
    for (int j = 1; j <= 10; ++j)
        o.insert(QStringLiteral("pos_axis_%1").arg(j), base + j);
    return o;
}

// A custom action file of 40 actions, as a user's library grows.
QByteArray fortyActions()
{
    QJsonArray array;
    for (int i = 0; i < 40; ++i)
        array.append(action(QStringLiteral("action %1").arg(i), 100 * i));
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

// What a save showed: the hub's warnings and notices, "warning:title:text".
using Save = std::function<QStringList(const QString& path)>;

} // namespace

Q_DECLARE_METATYPE(Save)

class tst_ControlSaves : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> exe_;
    std::unique_ptr<QObject> owner_;

    static QString customFile() { return ActionConfigService::customActionsPath(ProductType::KaldorM1); }
    static QString sequenceFile() { return appDataDir() + "/sequences/kaldor_m1/sequences.json"; }

    static std::unique_ptr<ControlPanelBackend> hub()
    {
        auto h = hubtest::makeHub(ProductType::KaldorM1);
        h->setConnected(true);
        h->setDeviceResponded(true);
        return h;
    }

private slots:
    void init()
    {
        exe_ = std::make_unique<QTemporaryDir>();
        setHubExecutableDirForTests(exe_->path());
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + "/actions").removeRecursively();
        QDir(appDataDir() + "/sequences").removeRecursively();
        owner_ = std::make_unique<QObject>();
        ActionConfigService::ensureInstance(owner_.get());
        QDir().mkpath(QFileInfo(customFile()).absolutePath());
        QVERIFY(kbtest::putBytes(customFile(), fortyActions()));
    }

    void cleanup()
    {
        owner_.reset();
        setHubExecutableDirForTests(QString());
    }

    void savesOnAFullDisk_data()
    {
        QTest::addColumn<QString>("target"); // "" for a file of the test's own folder
        QTest::addColumn<QByteArray>("old");
        QTest::addColumn<Save>("save");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("success");

        QTest::newRow("action file: save") << customFile() << fortyActions() << Save([](const QString&) {
            auto h = hub();
            HubRecorder rec(*h);
            h->setJointInput(0, 1234);
            h->saveAction(QStringLiteral("new action"));
            return rec.take();
        }) << "warning:保存动作:动作文件保存失败" << "info:保存动作:保存成功";

        QTest::newRow("action file: import") << customFile() << fortyActions() << Save([this](const QString&) {
            const QString in = exe_->path() + "/import.json";
            kbtest::putBytes(in, QJsonDocument(QJsonArray{action("imported one", 7), action("imported two", 8)}).toJson());
            auto h = hub();
            HubRecorder rec(*h);
            QSignalSpy preview(h.get(), &ControlPanelBackend::actionsImportPreview);
            h->loadActionsJson(QUrl::fromLocalFile(in).toString());
            if (preview.count() != 1)
                return QStringList{"no preview"};
            h->commitActionsImport(preview.first().at(0).toString());
            return rec.take();
        }) << "warning:导入动作文件:写入自定义动作文件失败" << "info:导入动作文件:导入成功";

        // Deleting writes the ".bak" copy (the whole old file) first: on the
        // full disk that copy fails, and nothing is changed.
        QTest::newRow("action file: delete") << customFile() << fortyActions() << Save([](const QString&) {
            auto h = hub();
            HubRecorder rec(*h);
            h->deleteAction(QStringLiteral("action 3"));
            return rec.take();
        }) << "warning:删除动作:备份写入失败，未修改任何文件" << "info:删除动作:已删除 \"action 3\"";

        QTest::newRow("action export") << QString() << QByteArray("[]\n") << Save([](const QString& path) {
            auto h = hub();
            HubRecorder rec(*h);
            h->exportActionsJson(QUrl::fromLocalFile(path).toString());
            return rec.take();
        }) << "warning:导出文件:文件导出失败" << "info:导出文件:导出成功";

        QTest::newRow("sequence file") << sequenceFile() << QByteArray() << Save([](const QString&) {
            auto h = hub();
            HubRecorder rec(*h);
            h->seqAddStep("action", "action 1", 100);
            return rec.take();
        }) << "warning:添加步骤:序列保存失败：无法写入 " + sequenceFile() << "";

        QTest::newRow("sequence export") << QString() << QByteArray("{}\n") << Save([](const QString& path) {
            auto h = hub();
            h->seqAddStep("action", "action 1", 100);
            h->seqAddStep("action", "action 2", 200);
            HubRecorder rec(*h);
            h->seqExportToFile(QUrl::fromLocalFile(path).toString());
            return rec.take();
        }) << "warning:导出序列:无法写入文件: %1" << "info:导出序列:导出成功";

        QTest::newRow("system log") << QString() << QByteArray("older log\n") << Save([](const QString& path) {
            auto h = hub();
            for (int i = 0; i < 30; ++i)
                h->appendLogLine(QStringLiteral("line %1 of the system log").arg(i));
            HubRecorder rec(*h);
            h->saveLog(QUrl::fromLocalFile(path).toString());
            return rec.take();
        }) << "warning:保存失败:写入文件失败，请检查路径权限" << "info:提示:日志保存成功：%1";
    }

    void savesOnAFullDisk()
    {
        QFETCH(QString, target);
        QFETCH(QByteArray, old);
        QFETCH(Save, save);
        QFETCH(QString, failure);
        QFETCH(QString, success);
        const QString path = target.isEmpty() ? exe_->path() + "/chosen #1 50%.json" : target;
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (old.isNull()) {
            // The sequence store writes its first file when the hub loads.
            hub();
            old = kbtest::fileBytes(path);
            QVERIFY(!old.isEmpty());
        }
        QStringList shown;
        const kbtest::LimitedSave result = kbtest::saveOverTheLimit(path, old, [&] {
            shown = save(path);
            return shown.join('\n');
        });
        QVERIFY2(result.fresh.size() > 1 && result.fresh != old, "the save without a limit wrote nothing new");
        QVERIFY2(shown.contains(failure.arg(path)), qPrintable(shown.join('\n')));
        if (!success.isEmpty())
            QVERIFY(!shown.contains(success.arg(path)));
        QCOMPARE(result.after, old);
        QCOMPARE(result.strays, QStringList());
        // A backup, where one was made, is the whole old file.
        if (path == customFile()) {
            const QByteArray bak = kbtest::fileBytes(customFile() + ".bak");
            QVERIFY(bak.isEmpty() || bak == old);
        }
    }
};

QTEST_GUILESS_MAIN(tst_ControlSaves)
#include "tst_controlsaves.moc"
