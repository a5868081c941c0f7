// The dialog router: each backend request becomes a dialog request with its
// tag, title, filter, default folder and file name; answers go back by exact
// tag; the main page's aging log is written here, failures included.
#include "backends/engineering/DialogRouter.h"

#include "app/AppPaths.h"
#include "backends/control/ActionConfigService.h"
#include "backends/engineering/ActionPlaybackBackend.h"
#include "backends/engineering/AxisDataCache.h"
#include "backends/engineering/AxisSimpleBackend.h"
#include "backends/engineering/MainPageBackend.h"
#include "backends/ota/OtaBackend.h"
#include "backends/tests/CalibrationBackend.h"
#include "backends/tests/DebugBackend.h"
#include "backends/tests/ResistanceTestBackend.h"
#include "backends/tests/SingleMotorControlBackend.h"
#include "backends/tests/TableWidgetsBackend.h"
#include "support/LimitedSave.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace corvane::hmi;

// Drives a DialogRouter from both ends: the tests emit the backends' request signals by hand,
// catch what the router emits in signal spies, and play the window by calling its answer methods.
// Every test function and every data row gets its own set of backends and its own router, so
// neither signal counts nor a pending log text carry over. What does carry over is the disk below
// the temporary home, which is why some tests remove a folder or a file before they start. The log
// text waits in the router between request and answer, so the order of these two calls decides
// what is written.
class TstDialogRouter : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void requestsCarryTagTitleFilterAndFolder_data();
    void requestsCarryTagTitleFilterAndFolder();
    void answersGoBackByExactTag_data();
    void answersGoBackByExactTag();
    void folderAndTextAnswers();
    void messagesAndErrorsAreRelayed();
    void agingLogKeepsLatestTextUntilWritten();
    void agingLogWriteFailures_data();
    void agingLogWriteFailures();
    void routedSavesOnAFullDisk_data();
    void routedSavesOnAFullDisk();

private:
    // Lives as long as the test object, so the folder the environment points to stays there for
    // all rows and is removed at the end.
    QTemporaryDir home_;
    // This and the pointers below are owned here without a parent: init() fills them and cleanup()
    // deletes them.
    MainPageBackend* page_ = nullptr;
    CalibrationBackend* calibration_ = nullptr;
    DebugBackend* debug_ = nullptr;
    SingleMotorControlBackend* smc_ = nullptr;
    OtaBackend* ota_ = nullptr;
    TableWidgetsBackend* tables_ = nullptr;
    ResistanceTestBackend* resistance_ = nullptr;
    SeleteWidgetBackend* registers_ = nullptr;
    DialogRouter* router_ = nullptr;
};

// Runs once, ahead of the first init(), so the environment is in place before a backend or the
// router asks for a folder. Without it, folders and logs could land in the home of whoever runs
// the tests, and a test here even deletes an export folder.
void TstDialogRouter::initTestCase()
{
    QVERIFY(home_.isValid());
    qputenv("HOME", home_.path().toUtf8());
    qputenv("XDG_DOCUMENTS_DIR", (home_.path() + "/Documents").toUtf8());
    QStandardPaths::setTestModeEnabled(true);
}

// Qt Test calls this before each data row, not just before each function: the eight request rows
// below get eight fresh sets.
void TstDialogRouter::init()
{
    page_ = new MainPageBackend;
    calibration_ = new CalibrationBackend;
    debug_ = new DebugBackend;
    smc_ = new SingleMotorControlBackend;
    ota_ = new OtaBackend;
    tables_ = new TableWidgetsBackend;
    resistance_ = new ResistanceTestBackend;
    registers_ = new SeleteWidgetBackend;
    router_ = new DialogRouter;
    // The router needs its backends before connectBackends(), which has nothing to connect to
    // until these pointers are set.
    router_->setBackends(page_, calibration_, debug_, smc_, ota_, tables_, resistance_, registers_);
    router_->connectBackends();
}

void TstDialogRouter::cleanup()
{
    // The router goes first because it was given pointers to all the others; deleted later, it
    // would hold dangling ones while its destructor runs.
    delete router_;
    delete page_;
    delete calibration_;
    delete debug_;
    delete smc_;
    delete ota_;
    delete tables_;
    delete resistance_;
    delete registers_;
}

// The kind column picks the router signal to look at. Open and folder rows leave the name pattern
// empty, and it is not compared for them; the same holds for the folder row's empty filter.
void TstDialogRouter::requestsCarryTagTitleFilterAndFolder_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("subFolder");
    QTest::addColumn<QString>("namePattern");

    // Eight digits, an underscore and six digits: aging_log_12345678_123456.txt matches the first
    // row. The time of the run is unknown, so only the shape of the name can be checked.
    const QString stamp = R"(\d{8}_\d{6})";
    QTest::newRow("main page log") << "page" << "save" << "mainPageSaveLog" << "保存日志文件"
                                   << "Text Files (*.txt);;All Files (*)" << "/aging_test"
                                   << "aging_log_" + stamp + R"(\.txt)";
    QTest::newRow("smc log") << "smc" << "save" << "smcAgingSaveLog" << "保存日志文件"
                             << "Text Files (*.txt);;All Files (*)" << "/aging_test"
                             << "aging_log_" + stamp + R"(\.txt)";
    QTest::newRow("csv") << "csv" << "save" << "tableWidgetExportCsv" << "保存 CSV 文件" << "CSV 文件 (*.csv)"
                         << "/test_reports" << "test_report_" + stamp + R"(\.csv)";
    QTest::newRow("xlsx") << "xlsx" << "save" << "tableWidgetExportXlsx" << "保存 XLSX 文件"
                          << "Excel 文件 (*.xlsx)" << "/test_reports" << "test_report_" + stamp + R"(\.xlsx)";
    QTest::newRow("ota log") << "otaLog" << "save" << "otaSaveLog" << "保存日志" << "文本文件 (*.txt)" << "/OTA"
                             << "ota_log_" + stamp + R"(\.txt)";
    QTest::newRow("limit file") << "limits" << "open" << "calibrationLimitFile" << "选择限位文件"
                                << "Excel Files (*.xlsx)" << "/calibration_files" << "";
    QTest::newRow("firmware") << "firmware" << "open" << "otaSelectFirmware" << "选择固件文件"
                              << "固件文件 (*.bin)" << "/firmware" << "";
    QTest::newRow("split folder") << "split" << "folder" << "tableWidgetExportXlsxSplit"
                                  << "选择分类 XLSX 保存文件夹" << "" << "/test_reports" << "";
}

void TstDialogRouter::requestsCarryTagTitleFilterAndFolder()
{
    QFETCH(QString, request);
    QFETCH(QString, kind);
    QFETCH(QString, tag);
    QFETCH(QString, title);
    QFETCH(QString, filter);
    QFETCH(QString, subFolder);
    QFETCH(QString, namePattern);

    const QString folder = exportDir() + subFolder;
    // Removed first, since an earlier row may have made the same folder; only then does the check
    // at the end show that this request created it.
    QDir(folder).removeRecursively();
    QSignalSpy saves(router_, &DialogRouter::showSaveFileDialog);
    QSignalSpy opens(router_, &DialogRouter::showOpenFileDialog);
    QSignalSpy folders(router_, &DialogRouter::showFolderDialog);
    // The last branch takes any name not listed above it, so a new row needs a branch of its own
    // or it will request the split folder.
    if (request == "page")
        emit page_->saveLogFileRequested(QStringLiteral("log"));
    else if (request == "smc")
        emit smc_->agingSaveLogFileRequested();
    else if (request == "csv")
        emit tables_->exportCsvFileRequested();
    else if (request == "xlsx")
        emit tables_->exportXlsxFileRequested();
    else if (request == "otaLog")
        emit ota_->saveLogFileRequested();
    else if (request == "limits")
        emit calibration_->openLimitFileRequested();
    else if (request == "firmware")
        emit ota_->selectFirmwareFileRequested();
    else
        emit tables_->exportXlsxSplitFolderRequested();

    QList<QVariant> args;
    if (kind == "save") {
        QCOMPARE(saves.count(), 1);
        args = saves.first();
        QCOMPARE(args.at(2).toString(), filter);
        QCOMPARE(args.at(3).toString(), folder);
        // The anchors make the whole name count; match() alone would also accept the pattern
        // somewhere inside a longer name.
        QVERIFY2(QRegularExpression("^" + namePattern + "$").match(args.at(4).toString()).hasMatch(),
                 qPrintable(args.at(4).toString()));
    } else if (kind == "open") {
        // The open signal carries the folder before the filter, the other way round from the save
        // signal, so the indexes 2 and 3 swap their meaning here.
        QCOMPARE(opens.count(), 1);
        args = opens.first();
        QCOMPARE(args.at(2).toString(), folder);
        QCOMPARE(args.at(3).toString(), filter);
    } else {
        // A folder request has no filter argument; only tag, title and folder are compared.
        QCOMPARE(folders.count(), 1);
        args = folders.first();
        QCOMPARE(args.at(2).toString(), folder);
    }
    QCOMPARE(args.at(0).toString(), tag);
    QCOMPARE(args.at(1).toString(), title);
    // The folder exists even if the user then cancels.
    QVERIFY(QDir(folder).exists());
}

// An empty receiver means that none of the three watched backends may react. These rows cover a
// tag that differs only in its first letter's case, an unknown one, and one that is valid for
// folder answers but not for file answers.
void TstDialogRouter::answersGoBackByExactTag_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("receiver");
    QTest::newRow("limit file") << "calibrationLimitFile" << "calibration";
    QTest::newRow("smc log") << "smcAgingSaveLog" << "smc";
    QTest::newRow("csv") << "tableWidgetExportCsv" << "tables";
    QTest::newRow("xlsx") << "tableWidgetExportXlsx" << "tables";
    QTest::newRow("other case") << "CalibrationLimitFile" << "";
    QTest::newRow("unknown") << "somethingElse" << "";
    QTest::newRow("folder tag on a file answer") << "tableWidgetExportXlsxSplit" << "";
}

void TstDialogRouter::answersGoBackByExactTag()
{
    QFETCH(QString, tag);
    QFETCH(QString, receiver);
    QTemporaryDir out;
    // A name that would change if it were treated as a URL on the way: %23 would turn into #, and
    // everything from # on would be taken for a fragment. The calibration row compares it
    // character for character.
    const QString path = out.filePath(QStringLiteral("a b%23 #中文.xlsx"));
    QSignalSpy reportInfos(tables_, &TableWidgetsBackend::infoRequested);
    QSignalSpy smcSaved(smc_, &SingleMotorControlBackend::infoRequested);
    router_->onFileDialogResult(tag, path);
    QCOMPARE(calibration_->lastLimitFile(), receiver == "calibration" ? path : QString());
    // The single-motor model writes its log there and says so.
    QCOMPARE(smcSaved.count(), receiver == "smc" ? 1 : 0);
    // The report writers answer every path they get with one message.
    QCOMPARE(reportInfos.count(), receiver == "tables" ? 1 : 0);
    // An empty path reaches nobody.
    router_->onFileDialogResult(QStringLiteral("calibrationLimitFile"), QString());
    // The calibration row is the telling one: an empty path passed on would have replaced the path
    // stored above. In the other rows the value was empty already.
    QCOMPARE(calibration_->lastLimitFile(), receiver == "calibration" ? path : QString());
    router_->onFileDialogResult(QStringLiteral("tableWidgetExportCsv"), QString());
    QCOMPARE(reportInfos.count(), receiver == "tables" ? 1 : 0);
}

void TstDialogRouter::folderAndTextAnswers()
{
    QTemporaryDir out;
    QSignalSpy reportInfos(tables_, &TableWidgetsBackend::infoRequested);
    // The reverse of the folder tag on a file answer: a file tag must not be served when it comes
    // back from a folder dialog, even with a valid path.
    router_->onFolderDialogResult(QStringLiteral("tableWidgetExportCsv"), out.path());
    QCOMPARE(reportInfos.count(), 0);
    router_->onFolderDialogResult(QStringLiteral("tableWidgetExportXlsxSplit"), QString());
    QCOMPARE(reportInfos.count(), 0);
    router_->onFolderDialogResult(QStringLiteral("tableWidgetExportXlsxSplit"), out.path());
    QCOMPARE(reportInfos.count(), 1);
    // The split export writes into subfolders of the chosen folder; one of them stands for the
    // rest.
    QVERIFY(QDir(out.filePath(QStringLiteral("noise_test"))).exists());

    QSignalSpy inputs(router_, &DialogRouter::showTextInputDialog);
    emit page_->inputActionNameRequested();
    QCOMPARE(inputs.count(), 1);
    QCOMPARE(inputs.first(), (QList<QVariant>{QStringLiteral("输入弹窗"), QStringLiteral("请输入动作名称:"), QString()}));

    // The name goes on to the page model, which saves the positions last fed
    // back under it; an empty answer saves nothing.
    QObject owner;
    ActionConfigService::ensureInstance(&owner);
    QVERIFY(ActionConfigService::instance());
    AxisDataCache cache;
    ActionPlaybackBackend playback;
    page_->setDataCache(&cache);
    page_->setActionBackend(&playback);
    std::vector<std::unique_ptr<AxisSimpleBackend>> tiles;
    QList<AxisSimpleBackend*> tileList;
    // The vector owns the tiles and the list only borrows them. Axis numbers start at 1, so the
    // twenty tiles carry 1 to 20, while the page is set up for ten joints.
    for (int i = 0; i < 20; ++i) {
        tiles.push_back(std::make_unique<AxisSimpleBackend>());
        tiles.back()->setAxisIndex(i + 1);
        tileList.append(tiles.back().get());
    }
    page_->init(tileList, 10, corvane::kaldor::ProductType::KaldorM1);
    const QString file = ActionConfigService::customActionsPath(corvane::kaldor::ProductType::KaldorM1);
    // The file may be left from an earlier run; without this the count of one action below could
    // be wrong.
    QFile::remove(file);
    // Ten values in each vector, one per joint. The positions come first, and their 321 is what
    // the saved file must show for axis 10.
    page_->updateJointFeedback(std::vector<int16_t>(10, 321), std::vector<int16_t>(10, 30),
                               std::vector<int16_t>(10, 0));
    // The empty answer goes first, so the single action found afterwards also proves that it saved
    // nothing.
    router_->onTextInputResult(QString());
    router_->onTextInputResult(QStringLiteral("抓取"));
    // Polled, because the save finishes on another thread; the file is read only after the name
    // has appeared in the list.
    QTRY_COMPARE(playback.actionList(), QStringList{QStringLiteral("抓取")});
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QJsonArray actions = QJsonDocument::fromJson(saved.readAll()).array();
    QCOMPARE(actions.size(), 1);
    QCOMPARE(actions.first().toObject().value(QStringLiteral("name")).toString(), QStringLiteral("抓取"));
    QCOMPARE(actions.first().toObject().value(QStringLiteral("pos_axis_10")).toInt(), 321);
    // The playback and the cache are locals, but the page lives on until cleanup(), so it has to
    // let go of both before they are destroyed.
    page_->setActionBackend(nullptr);
    page_->setDataCache(nullptr);
    // The save ran on a thread of the playback's own with the store, which
    // goes with `owner`.
    playback.waitForSaves();
}

void TstDialogRouter::messagesAndErrorsAreRelayed()
{
    QSignalSpy warnings(router_, &DialogRouter::showWarning);
    QSignalSpy infos(router_, &DialogRouter::showInfo);
    QSignalSpy errors(router_, &DialogRouter::errorOccurred);
    // Each message has its own letter and number, so the spies can tell which backend a relayed
    // one came from. The counts would show a missing connection as well as a doubled one.
    emit page_->warningRequested("a", "1");
    emit calibration_->warningRequested("b", "2");
    emit smc_->warningRequested("c", "3");
    emit tables_->warningRequested("d", "4");
    emit ota_->warningRequested("e", "5");
    emit registers_->warningRequested("h", "8");
    emit page_->infoRequested("f", "6");
    emit ota_->infoRequested("g", "7");
    emit calibration_->errorOccurred("s1", "m1");
    emit debug_->errorOccurred("s2", "m2");
    emit resistance_->errorOccurred("s3", "m3");
    QCOMPARE(warnings.count(), 6);
    QCOMPARE(warnings.last(), (QList<QVariant>{QStringLiteral("h"), QStringLiteral("8")}));
    QCOMPARE(infos.count(), 2);
    QCOMPARE(errors.count(), 3);
    QCOMPARE(errors.at(2), (QList<QVariant>{QStringLiteral("s3"), QStringLiteral("m3")}));
}

void TstDialogRouter::agingLogKeepsLatestTextUntilWritten()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("日志 a%20#.txt"));
    QSignalSpy infos(router_, &DialogRouter::showInfo);
    emit page_->saveLogFileRequested(QStringLiteral("first"));
    // A cancelled dialog: nothing comes back; the next request replaces the text.
    emit page_->saveLogFileRequested(QStringLiteral("第二\n"));
    router_->onFileDialogResult(QStringLiteral("mainPageSaveLog"), path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Compared as raw bytes: UTF-8, with the line end as given and nothing put in front.
    QCOMPARE(file.readAll(), QStringLiteral("第二\n").toUtf8());
    file.close();
    QCOMPARE(infos.count(), 1);
    QCOMPARE(infos.first(), (QList<QVariant>{QStringLiteral("提示"), QStringLiteral("日志保存成功")}));
    // A successful write clears the pending text; the failure test further down checks that a
    // failed one does not.
    QCOMPARE(router_->pendingLogText(), QString());
    // A second answer writes the cleared text: an empty file.
    router_->onFileDialogResult(QStringLiteral("mainPageSaveLog"), path);
    // Size 0 also shows that the file is replaced, since appending nothing would have left the
    // earlier text in place.
    QCOMPARE(QFileInfo(path).size(), 0);
}

void TstDialogRouter::agingLogWriteFailures_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("cannot open") << "/nonexistent-folder/log.txt";
    // On Linux this device can be opened, but writing to it fails for lack of space. The error
    // therefore appears only when the data is written or flushed, and a check of open() alone
    // would miss it.
    QTest::newRow("disk full") << "/dev/full";
}

void TstDialogRouter::agingLogWriteFailures()
{
    QFETCH(QString, path);
    QSignalSpy warnings(router_, &DialogRouter::showWarning);
    QSignalSpy infos(router_, &DialogRouter::showInfo);
    emit page_->saveLogFileRequested(QStringLiteral("keep me"));
    router_->onFileDialogResult(QStringLiteral("mainPageSaveLog"), path);
    QCOMPARE(infos.count(), 0);
    QCOMPARE(warnings.count(), 1);
    QCOMPARE(warnings.first(), (QList<QVariant>{QStringLiteral("警告"), QStringLiteral("无法打开文件进行保存")}));
    // The text stays pending after a failure, so another answer with the same tag can still write
    // it.
    QCOMPARE(router_->pendingLogText(), QStringLiteral("keep me"));
}

// The expected messages are spelled kind:title:text, the form in which the test joins what the
// router shows.
void TstDialogRouter::routedSavesOnAFullDisk_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("success");
    QTest::newRow("main page aging log") << "mainPageSaveLog" << "warning:警告:无法打开文件进行保存"
                                         << "info:提示:日志保存成功";
    QTest::newRow("engineering firmware log") << "otaSaveLog" << "warning:错误:无法保存日志文件！"
                                              << "info:成功:日志保存成功！";
    QTest::newRow("report csv") << "tableWidgetExportCsv" << "warning:错误:无法创建文件！"
                                << "info:成功:CSV文件已保存！";
    QTest::newRow("report xlsx") << "tableWidgetExportXlsx" << "warning:导出报告:导出失败！"
                                 << "info:导出报告:xlsx文件已保存！";
}

void TstDialogRouter::routedSavesOnAFullDisk()
{
    // Every save the router routes, with the disk one byte short of the new
    // file: the page is told it failed, never that it saved, and the file of
    // that name keeps what it held.
    QFETCH(QString, tag);
    QFETCH(QString, failure);
    QFETCH(QString, success);
    QTemporaryDir dir;
    // The tag decides the ending: Csv gives .csv, Xlsx gives .xlsx, and the two log tags fall
    // through to .txt.
    const QString suffix = tag.contains(QLatin1String("Csv")) ? ".csv" : tag.contains(QLatin1String("Xlsx")) ? ".xlsx" : ".txt";
    const QString path = dir.path() + "/saved #1 50%" + suffix;
    QStringList shown;
    // The lambdas hold a reference to a local list. The connections end when cleanup() deletes the
    // router, so the next row's router starts without them.
    connect(router_, &DialogRouter::showWarning, this,
            [&shown](const QString& t, const QString& m) { shown << "warning:" + t + ":" + m; });
    connect(router_, &DialogRouter::showInfo, this,
            [&shown](const QString& t, const QString& m) { shown << "info:" + t + ":" + m; });
    // All the sources are filled whatever the tag, so that one callback serves every row and each
    // file grows well past the old one.
    for (int i = 0; i < 200; ++i)
        ota_->showLog(QStringLiteral("升级进度 %1%").arg(i));
    QString log;
    // The seconds wrap at 60 and are padded to two digits: i = 65 gives [12:00:05] with the count
    // 65.
    for (int i = 0; i < 200; ++i)
        log += QStringLiteral("[12:00:%1] 老化第 %2 次\n").arg(i % 60, 2, 10, QLatin1Char('0')).arg(i);
    for (int r = 0; r < 30; ++r)
        tables_->setCellValue(r, 6, QStringLiteral("备注 %1").arg(r));

    const QByteArray old("older file\n");
    // The callback can be run more than once: it empties the list, so only the last run's messages
    // remain, and requests the log again, because a successful write would have cleared the
    // pending text.
    const kbtest::LimitedSave result = kbtest::saveOverTheLimit(path, old, [&] {
        shown.clear();
        emit page_->saveLogFileRequested(log);
        router_->onFileDialogResult(tag, path);
        return shown.join('\n');
    });
    // The old content is 11 bytes. A new file of at least 12 means that a limit one byte below it
    // still has room for the old one, so only the new content fails to fit.
    QVERIFY(result.fresh.size() > old.size());
    // Exactly one message: a failure followed by a success, or reported twice, would be caught
    // here.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first(), failure);
    QVERIFY(!shown.first().startsWith(success));
    QCOMPARE(result.after, old);
    QCOMPARE(result.strays, QStringList());
}

QTEST_MAIN(TstDialogRouter)
#include "tst_dialogrouter.moc"
