// The firmware page model against a simulated hand: the version query and its
// texts, the query held back during an update, and the log file's save.

#include "backends/ota/OtaBackend.h"
#include "backends/ota/UniversalOtaBackend.h"
#include "connection/ConnectionBackend.h"
#include "kaldor/SimControl.h"
#include "kaldor/kaldor.h"
#include "support/LimitedSave.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <functional>

using namespace corvane::hmi;
namespace kal = corvane::kaldor;
namespace sim = corvane::kaldor::sim;

namespace {

// The firmware page model on a connected simulated hand.
struct ConnectedModel {
    // Connects the way a user does: the slider signal first, then the connected state. The model
    // is attached last, so it meets a connection that is already up.
    ConnectedModel()
    {
        emit connection.sliderConnectionChangedByUser(true);
        connection.setConnectionState(true);
        model.setConnectBackend(&connection);
    }
    // The order of these members matters. The model is destroyed first, while the connection it
    // points to still exists, and the tests unpack the struct in this order.
    ConnectionBackend connection;
    OtaBackend model;
};

// Saves a log of several hundred lines through one of the two firmware page
// models; returns what it showed ("warning:title:text", "info:title:text").
using LogSave = std::function<QStringList(const QString& path)>;

// Works for any model with the same log functions and message signals, so both firmware pages go
// through identical steps.
template <class Model>
QStringList saveThrough(const QString& path)
{
    Model model;
    // The counter runs from 0 to 100 and starts over: i = 100 logs 100%, i = 101 logs 0%. The last
    // percent sign is plain text, not a placeholder.
    for (int i = 0; i < 300; ++i)
        model.showLog(QStringLiteral("升级进度 %1%").arg(i % 101));
    QStringList shown;
    QObject::connect(&model, &Model::warningRequested, &model,
                     [&shown](const QString& t, const QString& m) { shown << "warning:" + t + ":" + m; });
    QObject::connect(&model, &Model::infoRequested, &model,
                     [&shown](const QString& t, const QString& m) { shown << "info:" + t + ":" + m; });
    // The path is passed as a URL, so special characters in it are encoded and the model has to
    // decode them.
    model.onSaveLogFileSelected(QUrl::fromLocalFile(path).toString());
    return shown;
}

} // namespace

// Needed before LogSave can be the type of a test data column, and has to stand outside any
// namespace.
Q_DECLARE_METATYPE(LogSave)

class tst_OtaBackend : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and every data row, so scripts and faults set
    // by one test do not reach the next.
    void init() { sim::reset(); }
    void freshModel();
    void queryVersionReadsTheHand_data();
    void queryVersionReadsTheHand();
    void queryVersionFailures();
    void queryHeldBackDuringUpdate();
    void saveLog();
    void saveLogFailureIsReported();
    void firmwareChoice_data();
    void firmwareChoice();
    void logSaveOnAFullDisk_data();
    void logSaveOnAFullDisk();
};

// Without a connection every button is off and the three texts say so. A query then only adds a
// log line; the check looks at its end because a bracketed prefix comes first.
void tst_OtaBackend::freshModel()
{
    OtaBackend b;
    QCOMPARE(b.versionDisplayText(), QStringLiteral("软件版本: 未连接 | 硬件版本: 未连接 | 序列号: 未连接"));
    QVERIFY(!b.queryEnabled() && !b.startUpdateEnabled() && !b.exitEnabled() && !b.exitUpgradeButtonVisible());
    b.queryVersion();
    QVERIFY(b.logText().endsWith(QStringLiteral("] 设备未连接")));
}

void tst_OtaBackend::queryVersionReadsTheHand_data()
{
    QTest::addColumn<QString>("vendorSerial");
    QTest::addColumn<QString>("shownSerial");
    QTest::newRow("blanks and NULs trimmed") << QStringLiteral("  SN-7 \0\0") << QStringLiteral("SN-7");
}

void tst_OtaBackend::queryVersionReadsTheHand()
{
    sim::HandScript script;
    // The fourth part of a version is not displayed: 2, 10, 255, 9 is shown as 2.10.255.
    script.softwareVersion = kal::Version{2, 10, 255, 9};
    script.hardwareVersion = kal::Version{1, 0, 3, 0};
    // The length is given because the text contains NULs: two blanks, four characters, one blank
    // and two NULs make 9. Without it the string would stop at the first NUL, after 7.
    script.serialNumber = std::string("  SN-7 \0\0", 9);
    // The script applies to the next hand made, so it must be set before the rig connects.
    sim::setNextHandScript(script);
    ConnectedModel rig;
    auto& [connection, b] = rig;
    QVERIFY(connection.hand());
    QVERIFY(b.queryEnabled() && b.startUpdateEnabled());
    QSignalSpy changed(&b, &OtaBackend::versionInfoChanged);
    b.queryVersion();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(b.swVersion(), QStringLiteral("2.10.255"));
    QCOMPARE(b.hwVersion(), QStringLiteral("1.0.3"));
    // The maker's serial number, when the hand has one, replaces the vendor one.
    const QString serial = b.serialNumber();
    QVERIFY(!serial.isEmpty() && !serial.contains(QChar(0)) && serial == serial.trimmed());
    QVERIFY(b.logText().endsWith(QStringLiteral("软件: 2.10.255, 硬件: 1.0.3, 序列号: %1").arg(serial)));
    QCOMPARE(b.versionDisplayText(), QStringLiteral("软件版本: 2.10.255 | 硬件版本: 1.0.3 | 序列号: %1").arg(serial));

    // After a disconnect the texts stay.
    emit connection.sliderConnectionChangedByUser(false);
    // Polls for a while instead of checking once, as the model may learn of the disconnect only
    // when the event loop runs.
    QTRY_VERIFY(!b.queryEnabled());
    QCOMPARE(b.swVersion(), QStringLiteral("2.10.255"));
}

// A failing query must leave the version text empty and send no change signal; the error text of
// the hand ends up in the log.
void tst_OtaBackend::queryVersionFailures()
{
    ConnectedModel rig;
    auto& [connection, b] = rig;
    QVERIFY(connection.hand());
    sim::Fault fault;
    fault.operation = "GetVendorInfo";
    fault.message = "bus off";
    // The fault is added after connecting, so it meets the query and not the connection itself.
    sim::addFault(*connection.hand(), fault);
    QSignalSpy changed(&b, &OtaBackend::versionInfoChanged);
    b.queryVersion();
    QCOMPARE(changed.count(), 0);
    QVERIFY2(b.logText().endsWith(QStringLiteral("查询版本失败: bus off")), qPrintable(b.logText()));
    QCOMPARE(b.swVersion(), QString());
}

// The model asks the given check at each query, so flipping the local flag is enough to hold
// queries back and let them through again.
void tst_OtaBackend::queryHeldBackDuringUpdate()
{
    ConnectedModel rig;
    auto& [connection, b] = rig;
    kal::Kaldor* hand = connection.hand();
    QVERIFY(hand);
    bool updating = true;
    b.setUpdateRunningCheck([&] { return updating; });
    // Drops the calls recorded while connecting, so the counts below come from the queries alone.
    sim::clearJournal();
    b.queryVersion();
    QCOMPARE(sim::journalCount("GetVendorInfo"), 0);
    QVERIFY(b.logText().endsWith(QStringLiteral("升级进行中，暂不查询版本")));
    updating = false;
    b.queryVersion();
    QCOMPARE(sim::journalCount("GetVendorInfo"), 1);
}

// Saving takes two steps: saveLog() only asks for a file name, and onSaveLogFileSelected() writes
// the file. With an empty log the first step shows a message and asks for nothing.
void tst_OtaBackend::saveLog()
{
    OtaBackend b;
    QSignalSpy info(&b, &OtaBackend::infoRequested);
    QSignalSpy request(&b, &OtaBackend::saveLogFileRequested);
    b.saveLog();
    QCOMPARE(request.count(), 0);
    QCOMPARE(info.count(), 1);
    QCOMPARE(info.at(0).at(1).toString(), QStringLiteral("日志为空，无需保存"));

    b.showLog(QStringLiteral("第一行"));
    b.showLog(QStringLiteral("second"));
    // Copied before saving, because a successful save adds its own line to the log, which must not
    // be in the file.
    const QString saved = b.logText();
    b.saveLog();
    QCOMPARE(request.count(), 1);
    QTemporaryDir dir;
    // Blanks, #, % and Chinese characters each change meaning or form in a URL, so the name shows
    // whether the path survives the way there and back.
    const QString path = dir.path() + QStringLiteral("/日志 #1 %.txt");
    b.onSaveLogFileSelected(QUrl::fromLocalFile(path).toString());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), saved);
    QCOMPARE(info.last().at(1).toString(), QStringLiteral("日志保存成功！"));
    QVERIFY(b.logText().endsWith(QStringLiteral("日志已保存: %1").arg(path)));
}

void tst_OtaBackend::saveLogFailureIsReported()
{
    // A file that cannot be written is reported, never announced as saved.
    OtaBackend b;
    b.showLog(QStringLiteral("line"));
    const QString before = b.logText();
    QSignalSpy warning(&b, &OtaBackend::warningRequested);
    QSignalSpy info(&b, &OtaBackend::infoRequested);
    QTemporaryDir dir;
    // This time a plain path is given instead of a URL. The file cannot be opened because its
    // folder does not exist.
    const QString blocked = dir.path() + QStringLiteral("/no-such-folder/x.txt");
    b.onSaveLogFileSelected(blocked);
    QCOMPARE(warning.count(), 1);
    QCOMPARE(warning.at(0).at(1).toString(), QStringLiteral("无法保存日志文件！"));
    QCOMPARE(info.count(), 0);
    // The failure is shown as a warning only and leaves no line in the log.
    QCOMPARE(b.logText(), before);
    // On Linux /dev/full opens normally but refuses the data with a disk full error. This catches
    // a save that checks only whether the file could be opened.
    QVERIFY(writeLogFile(QStringLiteral("/dev/full"), QStringLiteral("x")) == false);
}

void tst_OtaBackend::logSaveOnAFullDisk_data()
{
    QTest::addColumn<LogSave>("save");
    // The explicit LogSave makes the stored type match the column; a bare function would not.
    QTest::newRow("firmware page") << LogSave(saveThrough<OtaBackend>);
    QTest::newRow("universal firmware page") << LogSave(saveThrough<UniversalOtaBackend>);
}

void tst_OtaBackend::logSaveOnAFullDisk()
{
    // The disk has room for one byte less than the log: the save says so,
    // never "saved", and the older log of that name stays as it was.
    QFETCH(LogSave, save);
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/ota log #1 50%.txt");
    const QByteArray old("an older log\n");
    QStringList shown;
    const kbtest::LimitedSave result = kbtest::saveOverTheLimit(path, old, [&] {
        // Assigned, not appended, so shown holds the messages of the latest run if the helper
        // calls this more than once.
        shown = save(path);
        return shown.join('\n');
    });
    // Makes sure the new log is longer than the old one, so the two contents cannot be mistaken
    // for each other.
    QVERIFY(result.fresh.size() > old.size());
    QCOMPARE(shown, QStringList{QStringLiteral("warning:错误:无法保存日志文件！")});
    QCOMPARE(result.after, old);
    QCOMPARE(result.strays, QStringList());
}

QTEST_GUILESS_MAIN(tst_OtaBackend)
#include "tst_otabackend.moc"

// Only a file is handed on to be flashed; whatever else was chosen is named in the log.
void tst_OtaBackend::firmwareChoice_data()
{
    // The columns give the choice, whether it is passed as a URL, the expected last log line and
    // whether the upgrade callback should be called.
    QTest::addColumn<QString>("chosen"); // below a fresh folder; "" chooses nothing
    QTest::addColumn<bool>("asUrl");
    QTest::addColumn<QString>("lastLine"); // %1: the chosen local path
    QTest::addColumn<bool>("handedOver");

    QTest::newRow("file") << "fw.bin" << false << "开始升级..." << true;
    QTest::newRow("file as URL") << "fw.bin" << true << "开始升级..." << true;
    QTest::newRow("folder") << "firmware" << false << "固件文件不存在: %1" << false;
    QTest::newRow("folder as URL") << "firmware" << true << "固件文件不存在: %1" << false;
    QTest::newRow("missing") << "gone.bin" << false << "固件文件不存在: %1" << false;
    QTest::newRow("nothing") << "" << false << "未选择固件文件" << false;
}

// Creates a folder named firmware and a file fw.bin but no gone.bin, so each row meets a file, a
// folder or nothing at that path.
void tst_OtaBackend::firmwareChoice()
{
    QFETCH(QString, chosen);
    QFETCH(bool, asUrl);
    QFETCH(QString, lastLine);
    QFETCH(bool, handedOver);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("firmware"));
    QFile file(dir.filePath("fw.bin"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(64, 'x'));
    // Closed before the choice, so the 64 bytes are written out by the time the model looks at the
    // file.
    file.close();

    OtaBackend b;
    QStringList handed;
    // Records what the model hands on. Even when a URL was chosen, the expected entry is the local
    // path.
    b.setUpgradeCallback([&](const QString& p) { handed << p; });
    // No hand is connected here, so the start button has to be enabled by hand; otherwise the last
    // check could not see it being switched off.
    b.setStartUpdateEnabled(true);
    const QString local = chosen.isEmpty() ? QString() : dir.filePath(chosen);
    b.onFirmwareFileSelected(asUrl ? QUrl::fromLocalFile(local).toString() : local);

    // Takes the last log line and strips the bracketed prefix with its blank, leaving only the
    // message to compare.
    const QString last = b.logText().section('\n', -1).remove(QRegularExpression("^\\[[^]]*\\] "));
    // arg() is called only where %1 occurs, since Qt prints a warning when there is no placeholder
    // to fill.
    QCOMPARE(last, lastLine.contains("%1") ? lastLine.arg(local) : lastLine);
    QCOMPARE(handed, handedOver ? QStringList{local} : QStringList{});
    // Starting an upgrade disables the button; a rejected choice leaves it enabled for another
    // try.
    QCOMPARE(b.startUpdateEnabled(), !handedOver);
}
