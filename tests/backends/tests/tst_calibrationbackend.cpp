// The calibration backend on a connected simulated hand: the update tick and
// its empty-read rule, coupled limits per product over the journal, device
// information fallbacks under throws, serial number checks, the opposition
// test (complete, and stopped by a dropped link while the tick runs), and the
// limit workbook saved, read back and loaded.
#include "backends/tests/CalibrationBackend.h"
#include "support/BusyGlobalPool.h"
#include "support/FileSizeLimit.h"
#include "support/UiThreadPulse.h"

#include "app/AppContext.h"
#include "app/AppPaths.h"
#include "app/xlsx/XlsxDocument.h"
#include "backends/engineering/AxisActualBackend.h"
#include "connection/ConnectionBackend.h"
#include "connection/ProductCatalog.h"

#include "kaldor/SimControl.h"
#include "support/SimJournal.h"
#include "kaldor/kaldor.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <memory>
#include <optional>

using namespace corvane::hmi;
namespace sdk = corvane::kaldor;
namespace sim = corvane::kaldor::sim;

namespace {

QStringList calls(const char* op)
{
    return kbtest::journalTexts(op);
}

} // namespace

class TstCalibrationBackend : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();
    void cleanup();

    void tickAndEmptyReadRule();
    void coupledLimits_data();
    void coupledLimits();
    void deviceInfoFallbacks();
    void serialNumber_data();
    void serialNumber();
    void oppositionTestCompletes();
    void droppedLinkStopsOppositionTest();
    void deletedRightAfterStart();
    void workbookSaveReadBackAndLoad();
    void workbookLimitsOutsideTheJointRange_data();
    void workbookLimitsOutsideTheJointRange();
    void workbookThatIsNotAppliedSaysWhy_data();
    void workbookThatIsNotAppliedSaysWhy();
    void workbookOnAFullDisk();
    void workbookIsReadBesideTheUiThread_data();
    void workbookIsReadBesideTheUiThread();
    void workbookReadForAHandThatWentAway();
    void workbookNameIsCleaned_data();
    void workbookNameIsCleaned();
    void englishTexts();
    void limitTextsFollowTheShownJoint();

private:
    void connectProduct(sdk::ProductType product);
    void selectLimitFile(const QString& path);

    AppContext* context_ = nullptr;
    ConnectionBackend* connection_ = nullptr;
    CalibrationBackend* backend_ = nullptr;
    QList<AxisActualBackend*> tiles_;
};

void TstCalibrationBackend::init()
{
    sim::reset();
    context_ = new AppContext;
    connection_ = new ConnectionBackend;
    context_->setConnectionBackend(connection_);
    backend_ = new CalibrationBackend;
    for (int i = 1; i <= 20; ++i) {
        auto* tile = new AxisActualBackend;
        tile->setAxisIndex(i);
        tiles_ << tile;
    }
}

void TstCalibrationBackend::cleanup()
{
    delete backend_;
    qDeleteAll(tiles_);
    tiles_.clear();
    delete connection_;
    delete context_;
    QDir(exportDir() + QStringLiteral("/calibration_files")).removeRecursively();
    sim::reset();
}

void TstCalibrationBackend::connectProduct(sdk::ProductType product)
{
    const auto& catalog = productCatalog();
    for (std::size_t i = 0; i < catalog.size(); ++i)
        if (catalog[i].type == product)
            connection_->setProductIndex(int(i));
    emit connection_->sliderConnectionChangedByUser(true);
    QVERIFY(connection_->hand());
    backend_->init(tiles_, connection_);
    sim::clearJournal();
}

// Chooses a limit workbook as the dialog does and waits until it has been
// read and applied.
void TstCalibrationBackend::selectLimitFile(const QString& path)
{
    backend_->onLimitFileSelected(path);
    QTRY_VERIFY_WITH_TIMEOUT(!backend_->limitFileReading(), 60000);
}

void TstCalibrationBackend::tickAndEmptyReadRule()
{
    connectProduct(sdk::ProductType::KaldorM1);
    QCOMPARE(backend_->jointMax(), 10);
    backend_->setPollingActive(true);
    QVERIFY(backend_->pollingActive());
    backend_->UpdateSlotFromSdk();
    QCOMPARE(backend_->deviceInfo().value("connectState").toString(), QStringLiteral("设备在线"));
    QCOMPARE(backend_->deviceInfo().value("errorCode").toString(), QStringLiteral("0x0"));
    const int seeded = tiles_[0]->commandPosition();
    QCOMPARE(seeded, int(tiles_[0]->positionState()));

    // One empty read followed by a good one drops nothing.
    sim::addFault(*connection_->hand(), {sim::FaultKind::Empty, "GetAllActualPositions", 1});
    backend_->UpdateSlotFromSdk();
    backend_->UpdateSlotFromSdk();
    QVERIFY(connection_->isPhysicallyConnected());
    // Two in a row drop the link, stop polling and show the hand offline.
    sim::addFault(*connection_->hand(), {sim::FaultKind::Empty, "GetAllActualPositions", 2});
    backend_->UpdateSlotFromSdk();
    QVERIFY(connection_->isPhysicallyConnected());
    backend_->UpdateSlotFromSdk();
    QVERIFY(!connection_->isPhysicallyConnected());
    QVERIFY(!backend_->pollingActive());
    QCOMPARE(backend_->deviceInfo().value("connectState").toString(), QStringLiteral("设备离线"));
}

void TstCalibrationBackend::coupledLimits_data()
{
    QTest::addColumn<int>("product");
    QTest::addColumn<int>("joint");
    QTest::addColumn<bool>("minimum");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("expected");
    const int m1 = int(sdk::ProductType::KaldorM1);
    const int m3 = int(sdk::ProductType::KaldorM3);
    QTest::newRow("M1 joint 4 min 900: max capped at 1023")
        << m1 << 4 << true << "900" << QStringList({"SetMinLimit(joint=4,limit=900)", "SetMaxLimit(joint=4,limit=1023)"});
    QTest::newRow("M1 joint 7 min 100: max 420")
        << m1 << 7 << true << "100" << QStringList({"SetMinLimit(joint=7,limit=100)", "SetMaxLimit(joint=7,limit=420)"});
    QTest::newRow("M1 joint 9 max 300: min floored at 0")
        << m1 << 9 << false << "300" << QStringList({"SetMaxLimit(joint=9,limit=300)", "SetMinLimit(joint=9,limit=0)"});
    QTest::newRow("M1 joint 3 uncoupled") << m1 << 3 << true << "100" << QStringList({"SetMinLimit(joint=3,limit=100)"});
    QTest::newRow("M3 joint 4 uncoupled") << m3 << 4 << true << "900" << QStringList({"SetMinLimit(joint=4,limit=900)"});
}

void TstCalibrationBackend::coupledLimits()
{
    QFETCH(int, product);
    QFETCH(int, joint);
    QFETCH(bool, minimum);
    QFETCH(QString, value);
    QFETCH(QStringList, expected);
    connectProduct(sdk::ProductType(product));
    AxisActualBackend* tile = tiles_[joint - 1];
    if (minimum)
        tile->saveMinLimit(value);
    else
        tile->saveMaxLimit(value);
    // The journal order of the two writes is the handler's order.
    QStringList got;
    for (const auto& e : sim::journal())
        if (e.operation == "SetMinLimit" || e.operation == "SetMaxLimit")
            got << QString::fromStdString(e.text);
    QCOMPARE(got, expected);
}

void TstCalibrationBackend::deviceInfoFallbacks()
{
    sim::HandScript script;
    script.serialNumber = "VENDOR-SERIAL";
    script.softwareVersion = sdk::Version{3, 4, 5, 0};
    script.hardwareVersion = sdk::Version{1, 2, 0, 0};
    script.productModel = "ModelX";
    sim::setNextHandScript(script);
    connectProduct(sdk::ProductType::KaldorM1);
    const QString privateSerial =
        QString::fromStdString(dynamic_cast<sdk::PrivateKaldor*>(connection_->hand())->GetProductSerialNumber().ToString()).trimmed();

    // The version record throws: the vendor information gives versions and type.
    sim::addFault(*connection_->hand(), {sim::FaultKind::Throw, "GetVersionInfo", 1});
    backend_->refreshDeviceInfo();
    QVariantMap info = backend_->deviceInfo();
    QCOMPARE(info.value("serialNumber").toString(), privateSerial);
    QCOMPARE(info.value("softwareVersion").toString(), QStringLiteral("3.4.5"));
    QCOMPARE(info.value("hardwareVersion").toString(), QStringLiteral("1.2.0"));
    QCOMPARE(info.value("deviceType").toString(), QStringLiteral("ModelX"));

    // Every read throws, non-standard values included: empty texts, no crash.
    sim::addFault(*connection_->hand(), {sim::FaultKind::ThrowOther, "", -1});
    backend_->refreshDeviceInfo();
    info = backend_->deviceInfo();
    for (const char* key : {"serialNumber", "softwareVersion", "hardwareVersion", "deviceType", "deviceId"})
        QCOMPARE(info.value(key).toString(), QString());
    // Nor do the buttons end the program.
    backend_->autoZeroClicked();
    backend_->initialPosClicked();
    backend_->clearLimitClicked();
}

void TstCalibrationBackend::serialNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("writes");
    QTest::newRow("padded 19 characters") << "  KB2026ABCDEFGHIJ012  " << "设置序列号" << "设置成功" << 1;
    QTest::newRow("18 characters") << "KB2026ABCDEFGHIJ01" << "设置失败" << "序列号长度应为19" << 0;
    QTest::newRow("20 characters") << "KB2026ABCDEFGHIJ0123" << "设置失败" << "序列号长度应为19" << 0;
    QTest::newRow("Latin-1 accent") << QStringLiteral("KB2026ABCDEFGHIJ01é") << "设置序列号" << "设置成功" << 1;
    // Never a "?" in a character's place.
    QTest::newRow("Chinese character") << QStringLiteral("KB2026ABCDEFGHIJ01中") << "设置失败"
                                       << "序列号只能包含 Latin-1 字符" << 0;
}

void TstCalibrationBackend::serialNumber()
{
    QFETCH(QString, text);
    QFETCH(QString, title);
    QFETCH(QString, message);
    QFETCH(int, writes);
    connectProduct(sdk::ProductType::KaldorM1);
    QSignalSpy infos(backend_, &CalibrationBackend::infoRequested);
    QSignalSpy warnings(backend_, &CalibrationBackend::warningRequested);
    backend_->writeSerialNumberClicked(text);
    QSignalSpy& spy = writes ? infos : warnings;
    QCOMPARE(infos.count() + warnings.count(), 1);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().at(0).toString(), title);
    QCOMPARE(spy.first().at(1).toString(), message);
    QCOMPARE(calls("SetProductSerialNumber").size(), writes);
    if (writes) {
        QVERIFY(!calls("SetProductSerialNumber").first().contains(QLatin1Char('?')));
        QCOMPARE(backend_->deviceInfo().value("serialNumber").toString(), text.trimmed());
    }
}

void TstCalibrationBackend::oppositionTestCompletes()
{
    connectProduct(sdk::ProductType::KaldorM1);
    backend_->setPollingActive(true);
    QSignalSpy infos(backend_, &CalibrationBackend::infoRequested);
    QSignalSpy enabled(backend_, &CalibrationBackend::interferenceTestEnabledChanged);
    std::optional<BusyGlobalPool> busy; // the test waits between its poses: a thread of its own, not the app pool's
    busy.emplace();
    backend_->interferenceTestClicked();
    QVERIFY(!backend_->interferenceTestEnabled());
    // The tick keeps running meanwhile.
    QTRY_VERIFY_WITH_TIMEOUT(backend_->interferenceTestEnabled(), 30000);
    QCOMPARE(infos.count(), 1);
    QCOMPARE(infos.first().at(1).toString(), QStringLiteral("对指测试完成"));
    QCOMPARE(enabled.count(), 2);
    const QStringList poses = calls("SetAllAxisPos");
    QCOMPARE(poses.size(), 1 + 8);
    QCOMPARE(poses.value(2), QStringLiteral("SetAllAxisPos(positions=[2596 1515 468 403 1935 3599 438 3601 455 3596])"));
    QCOMPARE(poses.last(), QStringLiteral("SetAllAxisPos(positions=[1128 1974 445 2026 4094 4094 2072 4094 39 1558])"));
    QVERIFY(calls("GetAllActualPositions").size() >= 2);
    busy.reset();

    // Another test after the first has ended starts afresh (the ended task's
    // state is read under its lock); a stop ends it without the message.
    backend_->interferenceTestClicked();
    QVERIFY(!backend_->interferenceTestEnabled());
    QTRY_VERIFY(calls("SetAllAxisPos").size() > 1 + 8);
    backend_->cancelAndWait();
    QVERIFY(!backend_->oppositionTestRunning());
    QTRY_VERIFY(backend_->interferenceTestEnabled());
    QCOMPARE(infos.count(), 1);
}

void TstCalibrationBackend::droppedLinkStopsOppositionTest()
{
    connectProduct(sdk::ProductType::KaldorM1);
    backend_->setPollingActive(true);
    QSignalSpy infos(backend_, &CalibrationBackend::infoRequested);
    backend_->interferenceTestClicked();
    QTRY_VERIFY_WITH_TIMEOUT(calls("SetAllAxisPos").size() >= 2, 10000);
    // Two empty reads drop the link: the test is stopped without being
    // waited for, its lease keeps the hand until its call has returned, then
    // the button comes back without a message.
    sim::addFault(*connection_->hand(), {sim::FaultKind::Empty, "GetAllActualPositions", 2});
    backend_->UpdateSlotFromSdk();
    backend_->UpdateSlotFromSdk();
    QVERIFY(!connection_->isPhysicallyConnected());
    QTRY_VERIFY(!backend_->oppositionTestRunning());
    QTRY_VERIFY(backend_->interferenceTestEnabled());
    QCOMPARE(infos.count(), 0);
    QVERIFY(calls("SetAllAxisPos").size() < 9);
}

// Create, start the opposition test, delete at once, many times: the task's
// end must never reach the freed backend (the address sanitizer build sees
// it), and the backend's end waits for the task to leave the hand.
void TstCalibrationBackend::deletedRightAfterStart()
{
    connectProduct(sdk::ProductType::KaldorM1);
    for (int i = 0; i < 2000; ++i) {
        auto* backend = new CalibrationBackend;
        backend->init(tiles_, connection_);
        backend->interferenceTestClicked();
        QVERIFY(backend->oppositionTestRunning());
        delete backend;
        // A post that reached the freed backend would run here.
        QCoreApplication::processEvents();
    }
    QVERIFY(connection_->isPhysicallyConnected());
}

void TstCalibrationBackend::workbookOnAFullDisk()
{
    // The disk has room for one byte less than the workbook: "保存失败",
    // never "保存成功", and no broken workbook takes the place of the last.
    connectProduct(sdk::ProductType::KaldorM1);
    backend_->refreshDeviceInfo();
    const QDir folder(exportDir() + QStringLiteral("/calibration_files"));
    QDir(folder).removeRecursively();
    QSignalSpy infos(backend_, &CalibrationBackend::infoRequested);
    QSignalSpy warnings(backend_, &CalibrationBackend::warningRequested);
    backend_->saveLimitClicked();
    QCOMPARE(infos.count(), 1);
    const QStringList files = folder.entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(files.size(), 1);
    const QString path = folder.filePath(files.first());
    QFile first(path);
    QVERIFY(first.open(QIODevice::ReadOnly));
    const QByteArray bytes = first.readAll();
    first.close();
    {
        kbtest::FileSizeLimit guard(bytes.size() - 1);
        backend_->saveLimitClicked();
    }
    QCOMPARE(infos.count(), 1);
    QCOMPARE(warnings.count(), 1);
    QCOMPARE(warnings.first().at(1).toString(), QStringLiteral("保存失败"));
    QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden), files);
    QVERIFY(first.open(QIODevice::ReadOnly));
    QCOMPARE(first.readAll(), bytes);
}

void TstCalibrationBackend::workbookIsReadBesideTheUiThread_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("said"); // the log line, as a pattern
    // One row of 40000 attributes, 318 KB: the XML reader alone took 15 s.
    QTest::newRow("forty thousand attributes in one row")
        << "attributes" << qint64(40000) << "^\\[CalibrationBackend\\] limit workbook not read: .*more than 64 attributes$";
    // The most the bounds let through: a sheet part as large as they allow,
    // of rows at the most attributes, each in one of the most namespaces in
    // scope. Read in full; it holds no serial number.
    QTest::newRow("the widest sheet the bounds let through")
        << "widest" << qint64(16 * 1024 * 1024 - 4096)
        << "^\\[CalibrationBackend\\] limit workbook .* not applied: it holds the serial number \"\","
           " the hand's is .*$";
}

void TstCalibrationBackend::workbookIsReadBesideTheUiThread()
{
    QFETCH(QString, kind);
    QFETCH(qint64, count);
    QFETCH(QString, said);
    connectProduct(sdk::ProductType::KaldorM1);
    backend_->refreshDeviceInfo();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("limits.xlsx"));
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral(KB_XLSX_SCRIPTS "/write_hostile.py"), kind, QString::number(count), path});
    QVERIFY(py.waitForFinished(120000));
    QCOMPARE(py.exitCode(), 0);
    QVERIFY(QFileInfo(path).size() < 4 * 1024 * 1024);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(said));
    QSignalSpy reading(backend_, &CalibrationBackend::limitFileReadingChanged);
    kbtest::UiThreadPulse pulse;
    pulse.measureBaseline();
    pulse.start();
    QElapsedTimer clock;
    clock.start();
    sim::clearJournal();
    backend_->onLimitFileSelected(path);
    const auto uiGap = [&] {
        return QStringLiteral("%1 after %2 ms").arg(pulse.gapReport(500)).arg(clock.elapsed());
    };
    QVERIFY2(pulse.gapWithin(500), qPrintable(uiGap()));
    QVERIFY(backend_->limitFileReading());
    // Another choice meanwhile is not read over the first.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not read: another one is being read$")));
    backend_->onLimitFileSelected(path);
    QTRY_VERIFY_WITH_TIMEOUT(!backend_->limitFileReading(), 120000);
    const qint64 took = clock.elapsed();
    // Measured: the widest sheet reads in about 2 s on a busy machine; before
    // the shape was bounded such sheets took minutes.
    QVERIFY2(took < 20000, qPrintable(QString::number(took)));
    QVERIFY2(pulse.gapWithin(500), qPrintable(uiGap()));
    QCOMPARE(reading.count(), 2);
    QCOMPARE(calls("SetMinLimit").size() + calls("SetMaxLimit").size(), 0);
}

// A workbook chosen for one hand is not applied to the next: the link went
// down and up again before the read came back.
void TstCalibrationBackend::workbookReadForAHandThatWentAway()
{
    connectProduct(sdk::ProductType::KaldorM1);
    backend_->refreshDeviceInfo();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("limits.xlsx"));
    xlsx::Document doc;
    doc.write(1, 1, QStringLiteral("SN"));
    doc.write(2, 1, backend_->deviceInfo().value("serialNumber").toString());
    doc.write(5, 2, QStringLiteral("100"));
    doc.write(5, 3, QStringLiteral("200"));
    QVERIFY(doc.saveAs(path));

    sim::clearJournal();
    backend_->onLimitFileSelected(path);
    // Before the read's end can come back to this thread.
    emit connection_->sliderConnectionChangedByUser(false);
    emit connection_->sliderConnectionChangedByUser(true);
    QVERIFY(connection_->hand());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
        "^\\[CalibrationBackend\\] limit workbook .*limits\\.xlsx not applied: the hand went away while it was read$")));
    QTRY_VERIFY_WITH_TIMEOUT(!backend_->limitFileReading(), 60000);
    QCOMPARE(calls("SetMinLimit").size() + calls("SetMaxLimit").size(), 0);

    // Chosen again on the hand now there, it is applied.
    selectLimitFile(path);
    QCOMPARE(calls("SetMinLimit"), QStringList{QStringLiteral("SetMinLimit(joint=1,limit=100)")});
}

void TstCalibrationBackend::workbookSaveReadBackAndLoad()
{
    sim::HandScript script;
    script.serialNumber = "KB-SERIAL-0001";
    sim::setNextHandScript(script);
    connectProduct(sdk::ProductType::KaldorM1);
    backend_->refreshDeviceInfo();
    const QString serial = backend_->deviceInfo().value("serialNumber").toString();
    QVERIFY(!serial.isEmpty());
    backend_->SetMinAxisSlot(1, 100);
    backend_->SetMaxAxisSlot(1, 3900);
    backend_->SetMinAxisSlot(3, -5);
    backend_->SetMaxAxisSlot(3, 2000);
    QSignalSpy infos(backend_, &CalibrationBackend::infoRequested);
    backend_->saveLimitClicked();
    QCOMPARE(infos.count(), 1);
    QCOMPARE(infos.first().at(1).toString(), QStringLiteral("保存成功"));
    const QDir folder(exportDir() + QStringLiteral("/calibration_files"));
    const QStringList files = folder.entryList({QStringLiteral("*.xlsx")});
    QCOMPARE(files.size(), 1);
    const QString path = folder.filePath(files.first());
    QVERIFY(QRegularExpression(QStringLiteral("_\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d\\.xlsx$")).match(path).hasMatch());

    xlsx::Document doc(path);
    QVERIFY(doc.isLoaded());
    QCOMPARE(doc.read("A1").toString(), QStringLiteral("SN"));
    QCOMPARE(doc.read("F1").toString(), QStringLiteral("标定时间"));
    QCOMPARE(doc.read("A2").toString(), serial);
    QCOMPARE(doc.read("B2").toString(), QStringLiteral("标定数据"));
    QCOMPARE(doc.read("A3").toString(), QStringLiteral("当前设备限位情况"));
    QCOMPARE(doc.read("C4").toString(), QStringLiteral("高限位"));
    QCOMPARE(doc.read("A5").toString(), QStringLiteral("1#"));
    QCOMPARE(doc.read("B5").toString(), QStringLiteral("100"));
    QCOMPARE(doc.read("C5").toString(), QStringLiteral("3900"));
    // The update tick of the refresh read the hand's limits of every joint:
    // one row per joint, in order.
    QCOMPARE(doc.read("A6").toString(), QStringLiteral("2#"));
    QCOMPARE(doc.read("A7").toString(), QStringLiteral("3#"));
    QCOMPARE(doc.read("B7").toString(), QStringLiteral("-5"));
    QCOMPARE(doc.read("C7").toString(), QStringLiteral("2000"));
    QCOMPARE(doc.read("A14").toString(), QStringLiteral("10#"));
    QCOMPARE(doc.dimension().rowCount(), 14);

    // Once through another reader.
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import openpyxl,sys\nws=openpyxl.load_workbook(sys.argv[1]).active\n"
                             "print('|'.join(str(c.value) for r in ws.iter_rows() for c in r if c.value is not None))"),
              path});
    QVERIFY(py.waitForFinished(60000));
    QCOMPARE(py.exitCode(), 0);
    const QString cells = QString::fromUtf8(py.readAllStandardOutput()).trimmed();
    QVERIFY2(cells.startsWith(QStringLiteral("SN|测试项目|设备型号|软件版本|硬件版本|标定时间|") + serial + QStringLiteral("|标定数据")),
             qPrintable(cells));
    QVERIFY2(cells.contains(QStringLiteral("当前设备限位情况|当前关节|低限位|高限位|1#|100|3900|2#|")), qPrintable(cells));
    QVERIFY2(cells.contains(QStringLiteral("|3#|-5|2000|4#|")), qPrintable(cells));

    // Loaded into the hand: row 5 is joint 1, row 6 joint 2 (column A is not
    // read); a non-integer cell is skipped; rows beyond the joint count stop.
    xlsx::Document edit(path);
    edit.write(6, 3, QStringLiteral("abc"));
    for (int r = 7; r <= 16; ++r) {
        edit.write(r, 2, QString::number(r));
        edit.write(r, 3, QString::number(r + 1000));
    }
    QVERIFY(edit.saveAs(path));
    sim::clearJournal();
    selectLimitFile(path);
    const QStringList mins = calls("SetMinLimit");
    const QStringList maxs = calls("SetMaxLimit");
    QCOMPARE(mins.size(), 10);
    QCOMPARE(mins.first(), QStringLiteral("SetMinLimit(joint=1,limit=100)"));
    QVERIFY(mins.value(1).startsWith(QStringLiteral("SetMinLimit(joint=2,")));
    QCOMPARE(maxs.size(), 9); // row 6's "abc" is not written as 0
    QVERIFY(!maxs.contains(QStringLiteral("SetMaxLimit(joint=2,limit=0)")));
    QCOMPARE(mins.last(), QStringLiteral("SetMinLimit(joint=10,limit=14)"));

    // A workbook of another hand changes nothing and says nothing.
    edit.write(2, 1, QStringLiteral("OTHER-HAND"));
    QVERIFY(edit.saveAs(path));
    sim::clearJournal();
    infos.clear();
    selectLimitFile(path);
    QCOMPARE(calls("SetMinLimit").size() + calls("SetMaxLimit").size(), 0);
    QCOMPARE(infos.count(), 0);
}

void TstCalibrationBackend::workbookLimitsOutsideTheJointRange_data()
{
    QTest::addColumn<int>("product");
    QTest::addColumn<QString>("low");  // cell B5
    QTest::addColumn<QString>("high"); // cell C5
    QTest::addColumn<QString>("sentLow");  // empty: skipped
    QTest::addColumn<QString>("sentHigh");
    const int m1 = int(sdk::ProductType::KaldorM1);
    const int m4 = int(sdk::ProductType::KaldorM4);
    QTest::newRow("beyond 16 bits and below 0") << m1 << "70000" << "-1" << "" << "";
    QTest::newRow("just outside 0..4095") << m1 << "-1" << "4096" << "" << "";
    QTest::newRow("both ends of 0..4095") << m1 << "0" << "4095" << "0" << "4095";
    QTest::newRow("twenty joints, both ends") << m4 << "-1800" << "1800" << "-1800" << "1800";
    QTest::newRow("twenty joints, just outside") << m4 << "-1801" << "1801" << "" << "";
    QTest::newRow("twenty joints, a 0-based maximum") << m4 << "0" << "4095" << "0" << "";
}

// A value outside the joint's raw range is skipped with a log line, as a
// cell that is no integer is, never written wrapped to the hand.
void TstCalibrationBackend::workbookLimitsOutsideTheJointRange()
{
    QFETCH(int, product);
    QFETCH(QString, low);
    QFETCH(QString, high);
    QFETCH(QString, sentLow);
    QFETCH(QString, sentHigh);
    connectProduct(sdk::ProductType(product));
    backend_->refreshDeviceInfo();
    const QString serial = backend_->deviceInfo().value("serialNumber").toString();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("limits.xlsx"));
    xlsx::Document doc;
    doc.write(1, 1, QStringLiteral("SN"));
    doc.write(2, 1, serial);
    doc.write(5, 1, QStringLiteral("1#"));
    doc.write(5, 2, low);
    doc.write(5, 3, high);
    QVERIFY(doc.saveAs(path));
    sim::clearJournal();
    const QRegularExpression skipped(QStringLiteral("^\\[CalibrationBackend\\] limit workbook: row 5 column [23] .*skipped"));
    const int skips = int(sentLow.isEmpty()) + int(sentHigh.isEmpty());
    for (int i = 0; i < skips; ++i)
        QTest::ignoreMessage(QtWarningMsg, skipped);
    selectLimitFile(path);
    const QStringList mins = calls("SetMinLimit");
    const QStringList maxs = calls("SetMaxLimit");
    QCOMPARE(mins, sentLow.isEmpty() ? QStringList()
                                     : QStringList{QStringLiteral("SetMinLimit(joint=1,limit=%1)").arg(sentLow)});
    QCOMPARE(maxs, sentHigh.isEmpty() ? QStringList()
                                      : QStringList{QStringLiteral("SetMaxLimit(joint=1,limit=%1)").arg(sentHigh)});
}

void TstCalibrationBackend::workbookThatIsNotAppliedSaysWhy_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("said"); // the log line, as a pattern; %1 stands for the hand's serial
    QTest::newRow("another hand's serial")
        << "other" << "^\\[CalibrationBackend\\] limit workbook .*limits\\.xlsx not applied: it holds the serial number "
                      "\"OTHER-HAND\", the hand's is \"%1\"$";
    QTest::newRow("not a workbook") << "text" << "^\\[CalibrationBackend\\] limit workbook not read: not a workbook";
    // Far more than a limit workbook holds, though a report could: refused
    // before it costs the window the time to read it.
    QTest::newRow("more cells than a limit workbook holds")
        << "cells" << "^\\[CalibrationBackend\\] limit workbook not read: .*more than 100000 cells$";
}

void TstCalibrationBackend::workbookThatIsNotAppliedSaysWhy()
{
    QFETCH(QString, kind);
    QFETCH(QString, said);
    connectProduct(sdk::ProductType::KaldorM1);
    backend_->refreshDeviceInfo();
    const QString serial = backend_->deviceInfo().value("serialNumber").toString();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("limits.xlsx"));
    if (kind == QLatin1String("other")) {
        xlsx::Document doc;
        doc.write(2, 1, QStringLiteral("OTHER-HAND"));
        doc.write(5, 2, QStringLiteral("100"));
        doc.write(5, 3, QStringLiteral("200"));
        QVERIFY(doc.saveAs(path));
    } else if (kind == QLatin1String("text")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("SN,100,200\n");
    } else {
        QProcess py;
        py.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(KB_XLSX_SCRIPTS "/write_hostile.py"), QStringLiteral("cells"), QStringLiteral("100001"), path});
        QVERIFY(py.waitForFinished(60000));
        QCOMPARE(py.exitCode(), 0);
    }
    QSignalSpy warnings(backend_, &CalibrationBackend::warningRequested);
    QSignalSpy infos(backend_, &CalibrationBackend::infoRequested);
    sim::clearJournal();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(said.arg(QRegularExpression::escape(serial))));
    selectLimitFile(path);
    QCOMPARE(calls("SetMinLimit").size() + calls("SetMaxLimit").size(), 0);
    QCOMPARE(warnings.count() + infos.count(), 0);
}

void TstCalibrationBackend::workbookNameIsCleaned_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("name");
    QTest::newRow("empty keeps the plain name") << "" << "_T.xlsx";
    QTest::newRow("slash") << "AB/12" << "AB_12_T.xlsx";
    QTest::newRow("dots") << ".." << "__T.xlsx";
}

void TstCalibrationBackend::workbookNameIsCleaned()
{
    QFETCH(QString, serial);
    QFETCH(QString, name);
    const QString got = CalibrationBackend::limitWorkbookName(serial, QStringLiteral("T"));
    QVERIFY2(!got.contains(QLatin1Char('/')), qPrintable(got));
    QVERIFY2(!got.startsWith(QStringLiteral("..")), qPrintable(got));
    if (serial != QStringLiteral(".."))
        QCOMPARE(got, name);
}

void TstCalibrationBackend::englishTexts()
{
    QTranslator english;
    QVERIFY(english.load(QStringLiteral(":/i18n/app_en_US.qm")));
    QCoreApplication::installTranslator(&english);
    QSignalSpy infos(backend_, &CalibrationBackend::infoRequested);
    backend_->writeDeviceIdClicked(QStringLiteral("12"));
    QCoreApplication::removeTranslator(&english);
    QCOMPARE(infos.count(), 1);
    QCOMPARE(infos.first().at(0).toString(), QStringLiteral("Warning"));
    QCOMPARE(infos.first().at(1).toString(), QStringLiteral("Current button is not available"));
}

void TstCalibrationBackend::limitTextsFollowTheShownJoint()
{
    connectProduct(sdk::ProductType::KaldorM1);
    QCOMPARE(backend_->minLimitText(), QStringLiteral("0"));
    backend_->SetMinAxisSlot(2, -12);
    backend_->SetMaxAxisSlot(2, 3000);
    QSignalSpy joint(backend_, &CalibrationBackend::currentJointChanged);
    backend_->ShowActualAxisSlot(2);
    QCOMPARE(joint.count(), 1);
    QCOMPARE(backend_->currentJoint(), 2);
    QCOMPARE(backend_->minLimitText(), QStringLiteral("-12"));
    QCOMPARE(backend_->maxLimitText(), QStringLiteral("3000"));
    // A joint without a stored limit leaves both texts as they are.
    backend_->setCurrentJoint(15);
    backend_->switchJointClicked();
    QCOMPARE(backend_->minLimitText(), QStringLiteral("-12"));
    QCOMPARE(backend_->maxLimitText(), QStringLiteral("3000"));
    // A refused write keeps the stored limit.
    sim::addFault(*connection_->hand(), {sim::FaultKind::Empty, "SetMinLimit", 1});
    backend_->SetMinAxisSlot(2, 77);
    QCOMPARE(backend_->limitTable().value(2).min, int16_t(-12));
}

QTEST_MAIN(TstCalibrationBackend)
#include "tst_calibrationbackend.moc"
