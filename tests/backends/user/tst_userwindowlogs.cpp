// The poll and action CSV logs of the user main window, read back from disk:
// folders, file names, header rows and the rows themselves.

#include "support/WindowHarness.h"

#include "app/AppPaths.h"
#include "app/FileLog.h"
#include "support/BlockedFolder.h"
#include "support/FileSizeLimit.h"
#include "support/NameClash.h"
#include "backends/control/ControlPanelBackend.h"
#include "backends/joints/JointMatrixBackend.h"
#include "backends/user/UserMainWindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <optional>

using namespace corvane::hmi;
using namespace usertest;
namespace kal = corvane::kaldor;

namespace {

// Lines of a CSV file written by FileLog, byte order mark removed.
QStringList readLines(const QString& path)
{
    // A file that cannot be opened gives an empty list, so a caller can wait on a path whose log
    // has not reached the disk yet, and a size check fails in place of the read.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(f.readAll());
    // Left in, the mark would stick to the first header cell and "timestamp" would no longer
    // compare equal.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // The newline that ends the last row adds no entry, so the size of the list is the header
    // lines plus the rows.
    return text.split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts);
}

// Columns run group by group after the timestamp: joint j (from 1) of group g (from 0) stands in
// cell 1 + g * n + (j - 1). With ten joints, four groups make 41 cells and seven groups make 71.
QStringList expectedHeader(const QStringList& groups, int n)
{
    QStringList header{"timestamp"};
    for (const QString& g : groups)
        for (int j = 1; j <= n; ++j)
            header << g.arg(j);
    return header;
}

// The order is part of what is checked, and the tests index cells by it: with ten joints temp_1 is
// cell 11 and err_8 is cell 38.
const QStringList kPollGroups{"pos_%1", "temp_%1", "current_%1", "err_%1"};
// torque_%1 is the third group, so with ten joints its cells are 21 to 30.
const QStringList kActionGroups{"cmd_pos_%1", "feed_pos_%1", "torque_%1", "velocity_%1",
                                "current_%1", "temp_%1", "err_%1"};

// Checks the shape only, as in "2025-01-31 08:05:09.120": three digits of milliseconds are
// required, but a month of 99 would pass.
bool isTimestamp(const QString& cell)
{
    static const QRegularExpression re("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}$");
    return re.match(cell).hasMatch();
}

} // namespace

// Qt Test runs the private slots as tests, with init() and cleanup() around each of them and
// around each data row. A slot ending in _data supplies the rows for the slot of the same name.
class tst_UserWindowLogs : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pollLogNameHeaderAndRows();
    void pollLogRowsKeepTheirColumns();
    void pollLogTagOfOtherProducts();
    void actionLogRecordsTesterRuns();
    void actionLogColumnsFollowTheProduct();
    void pollLogWithPositionReadOffHasItsFullHeader();
    void actionLogStopsWhileCommandsAreQueued();
    void actionLogSwitchedOnDuringARun();
    void openLogsAreClosedAtShutdown();
    void logThatCannotBeWrittenSaysSo_data();
    void logThatCannotBeWrittenSaysSo();
    void logSwitchedOnAgainGetsAFileOfItsOwn_data();
    void logSwitchedOnAgainGetsAFileOfItsOwn();
    void pollLogOfAHandWithALongSerialRecords();
};

void tst_UserWindowLogs::init()
{
    sim::reset();
    // The timings belong to the class, not to one window, so they are set here before a test
    // builds its harness.
    UserMainWindow::setTimingsForTesting(fastTimings());
    // Both log folders go, so that no file left by an earlier test can be read or clash with a new
    // name.
    QDir(exportDir() + "/poll_log").removeRecursively();
    QDir(exportDir() + "/action_log").removeRecursively();
}

void tst_UserWindowLogs::cleanup()
{
    // Runs after a failed test too, so the short timings never outlast the test that used them.
    UserMainWindow::setTimingsForTesting(UserMainWindow::Timings{});
}

void tst_UserWindowLogs::pollLogNameHeaderAndRows()
{
    kal::sim::HandScript script;
    // The slash and the colon cannot stay in a file name: both must come out as underscores,
    // giving AB_12_3 in the pattern below.
    script.serialNumber = "AB/12:3";
    script.softwareVersion = kal::Version{1, 2, 3, 0};
    // The script has to be in place before the connection is opened, since the name of the log is
    // built from what the hand reports.
    sim::setNextHandScript(script);
    WindowHarness h;
    UserMainWindow& w = *h.window;
    ControlPanelBackend& hub = h.hub();
    QVERIFY(h.openPolling(kIndexKaldorM1, 30));

    hub.setCsvLogEnabled(true);
    const QString path = hub.csvLogPath();
    const QFileInfo file(path);
    QCOMPARE(file.absolutePath(), QFileInfo(exportDir() + "/poll_log").absoluteFilePath());
    QVERIFY2(QRegularExpression("^k10_AB_12_3_f1\\.2\\.3_h2\\.7\\.2_\\d{8}_\\d{6}\\.csv$").match(file.fileName()).hasMatch(),
             qPrintable(file.fileName()));

    FileLog* log = w.pollCsvLog();
    QVERIFY(log);
    // The count leaves the header out: three rows and the header make the four lines required
    // below.
    QVERIFY(QTest::qWaitFor([&] { return log->enqueuedCount() >= 3; }, 3000));
    // The file is read straight after this without waiting, so switching off has to bring the
    // queued rows to disk first. The log pointer must not be used from here on.
    hub.setCsvLogEnabled(false);
    QVERIFY(hub.csvLogPath().isEmpty());
    QVERIFY(!w.pollCsvLog());

    const QStringList lines = readLines(path);
    QVERIFY(lines.size() >= 4);
    QCOMPARE(lines.first().split(','), expectedHeader(kPollGroups, 10));
    for (const QString& line : lines.mid(1)) {
        const QStringList cells = line.split(',');
        QCOMPARE(cells.size(), 41);
        QVERIFY(isTimestamp(cells.first()));
        // Temperatures of the simulated hand are about 30 degrees.
        QVERIFY(cells.at(11).toInt() >= 20);
    }
}

// Checks that a hand with fewer joints than its product does not narrow the rows: they must keep
// the width of a header written before the hand was known.
void tst_UserWindowLogs::pollLogRowsKeepTheirColumns()
{
    // A hand that answers with 8 joints where the catalogue names 10.
    kal::sim::HandScript script;
    script.jointCount = 8;
    // The eighth joint reports the largest 16-bit value, which a signed conversion would write as
    // -1.
    script.motorErrors = std::vector<uint16_t>{0, 0, 0, 0, 0, 0, 0, 0xFFFF};
    sim::setNextHandScript(script);
    WindowHarness h;
    UserMainWindow& w = *h.window;
    ControlPanelBackend& hub = h.hub();
    // Interval and product are set before the log starts, because the header is written for the
    // product chosen at that moment, with no hand connected.
    w.setMainPollIntervalMs(30);
    h.connection()->setProductIndex(kIndexKaldorM1);

    // Started before the hand answered: ten columns per group, unknown device.
    hub.setCsvLogEnabled(true);
    const QString path = hub.csvLogPath();
    // The serial number and the firmware are placeholders here, while the hardware part already
    // has its value, so that one does not wait for the hand's answer.
    QVERIFY2(QFileInfo(path).fileName().startsWith("k10_unknown_funknown_h2.7.2_"), qPrintable(path));
    // The log must go on in the file it began: the path taken before the connection is the one
    // read back below.
    QVERIFY(h.open(kIndexKaldorM1));
    QVERIFY(h.waitAnswered());
    FileLog* log = w.pollCsvLog();
    QVERIFY(log);
    QVERIFY(QTest::qWaitFor([&] { return log->enqueuedCount() >= 3; }, 3000));
    hub.setCsvLogEnabled(false);

    const QStringList lines = readLines(path);
    QVERIFY(lines.size() >= 4);
    QCOMPARE(lines.first().split(',').size(), 41);
    for (const QString& line : lines.mid(1)) {
        const QStringList cells = line.split(',');
        QCOMPARE(cells.size(), 41);
        // Joints 9 and 10 of every group are written as 0, so nothing shifts.
        for (int group = 0; group < 4; ++group) {
            // The ninth joint of the third group, for example, is cell 1 + 2 * 10 + 8 = 29.
            QCOMPARE(cells.at(1 + group * 10 + 8), QStringLiteral("0"));
            QCOMPARE(cells.at(1 + group * 10 + 9), QStringLiteral("0"));
        }
        QVERIFY(cells.at(1 + 1 * 10).toInt() >= 20);          // temp_1
        QCOMPARE(cells.at(1 + 3 * 10 + 7), QStringLiteral("65535")); // err_8, unsigned
    }
}

// No connection is opened in this test, so the first part of each name can come only from the
// selected product.
void tst_UserWindowLogs::pollLogTagOfOtherProducts()
{
    WindowHarness h;
    h.connection()->setProductIndex(kIndexKaldorM5);
    ControlPanelBackend& hub = h.hub();
    hub.setCsvLogEnabled(true);
    QVERIFY2(QFileInfo(hub.csvLogPath()).fileName().startsWith("unknown_unknown_funknown_"), qPrintable(hub.csvLogPath()));
    // A product change while the switch is on begins a new file for the new product.
    h.connection()->setProductIndex(kIndexKaldorM3);
    QVERIFY2(QFileInfo(hub.csvLogPath()).fileName().startsWith("km3_"), qPrintable(hub.csvLogPath()));
    hub.setCsvLogEnabled(false);
}

void tst_UserWindowLogs::actionLogRecordsTesterRuns()
{
    WindowHarness h;
    UserMainWindow& w = *h.window;
    ControlPanelBackend& hub = h.hub();
    QVERIFY(h.openAndWait(kIndexKaldorM1));
    QVERIFY(w.pollTimerActive());

    hub.setActionCsvLogEnabled(true);
    // The path is known as soon as the switch is on, before a run starts, and both runs below
    // write to this one file.
    const QString path = hub.actionCsvLogPath();
    QVERIFY2(QRegularExpression("/action_log/\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d_action\\.csv$").match(path).hasMatch(),
             qPrintable(path));

    for (int run = 0; run < 2; ++run) {
        hub.setTesterRunning(true);
        QVERIFY(w.actionCsvLog());
        QVERIFY(!w.pollTimerActive()); // no polls while the action log runs
        // Fetched anew in each run, since the log object is gone once the tester stops.
        FileLog* log = w.actionCsvLog();
        // The first run commands 400 and the second 500, so a row read back shows which run it
        // came from.
        std::vector<uint16_t> pose(10, uint16_t(400 + run * 100));
        // The backend's signals are emitted directly, so exactly two commands are sent in each run
        // and the number of rows is known.
        emit hub.sendAllPositionRequestImmediate(pose);
        emit hub.sendAllMixPtRequestImmediate(pose, std::vector<int>(10, 250));
        // An exact count works in the second run as well, because each run counts its rows from
        // zero.
        QVERIFY(QTest::qWaitFor([&] { return log->enqueuedCount() == 2; }, 3000));
        hub.setTesterRunning(false);
        QVERIFY(!w.actionCsvLog());
        QVERIFY(w.pollTimerActive());
    }

    const QStringList lines = readLines(path);
    const QString header = expectedHeader(kActionGroups, 10).join(',');
    QCOMPARE(lines.size(), 6);
    QCOMPARE(lines.at(0), header);
    QCOMPARE(lines.at(3), header);
    const QStringList position = lines.at(1).split(',');
    QCOMPARE(position.size(), 71);
    QCOMPARE(position.mid(1, 10), QStringList(10, "400"));
    QCOMPARE(position.mid(21, 10), QStringList(10, "0")); // no torque for a position command
    // The last row is the mixed command of the second run: position 500 with torque 250 in cells
    // 21 to 30.
    const QStringList mixed = lines.at(5).split(',');
    QCOMPARE(mixed.mid(1, 10), QStringList(10, "500"));
    QCOMPARE(mixed.mid(21, 10), QStringList(10, "250"));
}

void tst_UserWindowLogs::actionLogColumnsFollowTheProduct()
{
    // A hand that answers with 8 joints where the catalogue names 10: the
    // header and every row name 10 joints per group, whatever the command.
    kal::sim::HandScript script;
    script.jointCount = 8;
    sim::setNextHandScript(script);
    WindowHarness h;
    UserMainWindow& w = *h.window;
    ControlPanelBackend& hub = h.hub();
    QSignalSpy polled(w.jointMatrixBackend(), &JointMatrixBackend::allJointDataChanged);
    QVERIFY(h.openPolling(kIndexKaldorM1, 30));
    // Polling stops once the action log runs, so the eight-joint readings have to arrive before
    // the run is started.
    QVERIFY(QTest::qWaitFor([&] { return polled.count() >= 2; }, 3000));

    hub.setActionCsvLogEnabled(true);
    const QString path = hub.actionCsvLogPath();
    hub.setTesterRunning(true);
    FileLog* log = w.actionCsvLog();
    QVERIFY(log);
    // Ten, eight and twelve positions in this order give rows 1, 2 and 3, each with a value of its
    // own.
    emit hub.sendAllPositionRequestImmediate(std::vector<uint16_t>(10, 600));
    emit hub.sendAllPositionRequestImmediate(std::vector<uint16_t>(8, 700));
    emit hub.sendAllPositionRequestImmediate(std::vector<uint16_t>(12, 800));
    QVERIFY(QTest::qWaitFor([&] { return log->enqueuedCount() == 3; }, 3000));
    hub.setTesterRunning(false);

    const QStringList lines = readLines(path);
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.at(0).split(','), expectedHeader(kActionGroups, 10));
    for (const QString& line : lines.mid(1))
        QCOMPARE(line.split(',').size(), 71);
    QCOMPARE(lines.at(1).split(',').mid(1, 10), QStringList(10, "600"));
    // Eight commanded joints: joints 9 and 10 of each group are 0.
    const QStringList eight = lines.at(2).split(',');
    // The missing positions are filled with 0 at the end of the group; dropping them would move
    // feed_pos_1 into the column of cmd_pos_9.
    QCOMPARE(eight.mid(1, 10), QStringList(8, "700") + QStringList(2, "0"));
    QCOMPARE(eight.at(1 + 10 + 8), QStringLiteral("0")); // feed_pos_9
    // Twelve commanded joints: the columns stay those of the header.
    QCOMPARE(lines.at(3).split(',').mid(1, 10), QStringList(10, "800"));
}

// With position reading off the pos columns must stay in header and rows, filled with 0, so that
// temp_1 is still cell 11.
void tst_UserWindowLogs::pollLogWithPositionReadOffHasItsFullHeader()
{
    WindowHarness h;
    UserMainWindow& w = *h.window;
    ControlPanelBackend& hub = h.hub();
    QVERIFY(h.openPolling(kIndexKaldorM1, 30));
    QSignalSpy polled(w.jointMatrixBackend(), &JointMatrixBackend::allJointDataChanged);
    w.setPollPositionEnabled(false);
    // Three polls pass before the log starts, so that a poll begun with positions still on cannot
    // supply its first row.
    QVERIFY(QTest::qWaitFor([&] { return polled.count() >= 3; }, 3000));

    hub.setCsvLogEnabled(true);
    const QString path = hub.csvLogPath();
    FileLog* log = w.pollCsvLog();
    QVERIFY(log);
    QVERIFY(QTest::qWaitFor([&] { return log->enqueuedCount() >= 2; }, 3000));
    hub.setCsvLogEnabled(false);

    const QStringList lines = readLines(path);
    QVERIFY(lines.size() >= 3);
    QCOMPARE(lines.first().split(','), expectedHeader(kPollGroups, 10));
    for (const QString& line : lines.mid(1)) {
        const QStringList cells = line.split(',');
        QCOMPARE(cells.size(), 41);
        QCOMPARE(cells.mid(1, 10), QStringList(10, "0")); // no positions read
    }
}

void tst_UserWindowLogs::actionLogStopsWhileCommandsAreQueued()
{
    WindowHarness h;
    UserMainWindow& w = *h.window;
    ControlPanelBackend& hub = h.hub();
    QVERIFY(h.openAndWait(kIndexKaldorM1));
    hub.setActionCsvLogEnabled(true);
    hub.setTesterRunning(true);
    // The log ends while the worker still has commands to send; it must not
    // write into a log that is gone.
    for (int i = 0; i < 40; ++i)
        emit hub.sendAllPositionRequestImmediate(std::vector<uint16_t>(10, uint16_t(100 + i)));
    // Stopping right after the loop, without waiting for the commands to be sent, is what makes
    // the two overlap.
    hub.setTesterRunning(false);
    QVERIFY(!w.actionCsvLog());
    // Gives the commands still queued time to run after the log has closed; a late write would
    // happen in this pause.
    QTest::qWait(300);
    const QStringList lines = readLines(hub.actionCsvLogPath());
    // How many commands were sent before the stop depends on timing, so only the upper bound is
    // fixed: the header and 40 rows. Rows that did get in must be complete.
    QVERIFY(lines.size() <= 41);
    for (const QString& line : lines.mid(1))
        QCOMPARE(line.split(',').size(), 71);
}

void tst_UserWindowLogs::actionLogSwitchedOnDuringARun()
{
    WindowHarness h;
    UserMainWindow& w = *h.window;
    ControlPanelBackend& hub = h.hub();
    QVERIFY(h.openAndWait(kIndexKaldorM1));
    hub.setTesterRunning(true);
    hub.setActionCsvLogEnabled(true);
    // A run already under way is not joined: the log waits for the next start, and the polls,
    // which an action log would suspend, go on.
    QVERIFY(!w.actionCsvLog());
    QVERIFY(w.pollTimerActive());
    hub.setTesterRunning(false);
    hub.setTesterRunning(true);
    QVERIFY(w.actionCsvLog());
    hub.setTesterRunning(false);
}

void tst_UserWindowLogs::openLogsAreClosedAtShutdown()
{
    WindowHarness h;
    UserMainWindow& w = *h.window;
    ControlPanelBackend& hub = h.hub();
    QVERIFY(h.openPolling(kIndexKaldorM1, 30));
    hub.setCsvLogEnabled(true);
    const QString pollPath = hub.csvLogPath();
    // The poll rows are collected before the tester starts, since the action log suspends the
    // polls that produce them.
    QVERIFY(QTest::qWaitFor([&] { return w.pollCsvLog()->enqueuedCount() >= 2; }, 3000));

    hub.setActionCsvLogEnabled(true);
    const QString actionPath = hub.actionCsvLogPath();
    hub.setTesterRunning(true);
    emit hub.sendAllPositionRequestImmediate(std::vector<uint16_t>(10, 900));
    QVERIFY(QTest::qWaitFor([&] { return w.actionCsvLog()->enqueuedCount() == 1; }, 3000));

    // The window goes while both switches are on and a run is active. Its destruction has to write
    // out and close both files; the paths were copied before, and w must not be used after this.
    h.window.reset();
    QVERIFY(readLines(pollPath).size() >= 3);
    // One header and the single command; the poll file above holds its header and at least two
    // rows.
    QCOMPARE(readLines(actionPath).size(), 2);
}

void tst_UserWindowLogs::logThatCannotBeWrittenSaysSo_data()
{
    // The two flags give four cases: which log is written, and whether its folder is blocked or
    // the file may not grow.
    QTest::addColumn<bool>("action");
    QTest::addColumn<bool>("fullDisk");
    QTest::newRow("poll log, folder cannot be made") << false << false;
    QTest::newRow("poll log, full disk") << false << true;
    QTest::newRow("action log, folder cannot be made") << true << false;
    QTest::newRow("action log, full disk") << true << true;
}

void tst_UserWindowLogs::logThatCannotBeWrittenSaysSo()
{
    // Nothing reaches the file: the window says so once, in the system log
    // and as a toast, and no longer shows the path as being recorded.
    QFETCH(bool, action);
    QFETCH(bool, fullDisk);
    WindowHarness h;
    UserMainWindow& w = *h.window;
    ControlPanelBackend& hub = h.hub();
    QVERIFY(h.openPolling(kIndexKaldorM1, 30));
    const QString folder = exportDir() + (action ? "/action_log" : "/poll_log");
    // Held for the whole test, unlike the size limit below, which ends with the inner block so
    // that the checks after it run without the limit.
    std::optional<kbtest::BlockedFolder> blocked;
    if (!fullDisk)
        QVERIFY(blocked.emplace(folder).isActive());
    QSignalSpy toasts(&w, &UserMainWindow::errorOccurred);
    QString path;
    {
        std::optional<kbtest::FileSizeLimit> guard;
        if (fullDisk)
            guard.emplace(0);
        if (action) {
            hub.setActionCsvLogEnabled(true);
            path = hub.actionCsvLogPath();
            // The action log opens its file only when a run starts, so the failure needs a run
            // and, for the full disk, a row to write.
            hub.setTesterRunning(true);
            QVERIFY(w.actionCsvLog());
            emit hub.sendAllPositionRequestImmediate(std::vector<uint16_t>(10, 700));
        } else {
            hub.setCsvLogEnabled(true);
            path = hub.csvLogPath();
        }
        // The path has to be taken before the failure arrives, because the failure clears it and
        // the message below is compared against it.
        QVERIFY(!path.isEmpty());
        QTRY_COMPARE(toasts.count(), 1);
        // The poll goes on; its writer gives up while nothing fits.
        if (!action)
            QTRY_VERIFY(w.pollCsvLog() && w.pollCsvLog()->isFinished());
    }
    const QString message = "CSV 写入失败: " + path;
    QCOMPARE(toasts.first().at(0).toString(), QStringLiteral("CSV 日志"));
    QCOMPARE(toasts.first().at(1).toString(), message);
    QVERIFY2(hub.logText().contains(message), qPrintable(hub.logText().right(300)));
    // The switch is still on here; the path alone is cleared.
    QVERIFY(action ? hub.actionCsvLogPath().isEmpty() : hub.csvLogPath().isEmpty());
    if (!action) {
        // Told once, however many rows failed.
        QCOMPARE(toasts.count(), 1);
        QCOMPARE(hub.logText().count(message), 1);
        hub.setCsvLogEnabled(false);
    } else {
        hub.setTesterRunning(false);
    }
}

void tst_UserWindowLogs::logSwitchedOnAgainGetsAFileOfItsOwn_data()
{
    QTest::addColumn<bool>("action");
    QTest::newRow("poll log") << false;
    QTest::newRow("action log") << true;
}

void tst_UserWindowLogs::logSwitchedOnAgainGetsAFileOfItsOwn()
{
    // Named to the second: switched off and on again within it (here the
    // names of the coming seconds are taken as well), a log must not go on
    // in a file that exists, with a second header in it.
    QFETCH(bool, action);
    WindowHarness h;
    UserMainWindow& w = *h.window;
    ControlPanelBackend& hub = h.hub();
    QVERIFY(h.openPolling(kIndexKaldorM1, 30));
    // Makes one complete recording and returns its path. QVERIFY cannot be used inside, as it
    // returns without a value, so a timeout is reported as an empty string that the test checks.
    const auto record = [&]() -> QString {
        if (action) {
            hub.setActionCsvLogEnabled(true);
            const QString path = hub.actionCsvLogPath();
            hub.setTesterRunning(true);
            emit hub.sendAllPositionRequestImmediate(std::vector<uint16_t>(10, 600));
            // Waits on the file itself and not on the queue: the header and the one commanded row
            // must be on disk before the log is switched off.
            if (!QTest::qWaitFor([&] { return readLines(path).size() == 2; }, 3000))
                return QString();
            hub.setTesterRunning(false);
            hub.setActionCsvLogEnabled(false);
            return path;
        }
        hub.setCsvLogEnabled(true);
        const QString path = hub.csvLogPath();
        if (!QTest::qWaitFor([&] { return readLines(path).size() >= 2; }, 3000))
            return QString();
        hub.setCsvLogEnabled(false);
        return path;
    };
    const QString first = record();
    QVERIFY(!first.isEmpty());
    // The format has to match the time part of each log's name, dashed for the action log and
    // compact for the poll log, or the prepared files would not block the names the second
    // recording would choose.
    const QStringList taken = kbtest::takeComingSeconds(
        first, action ? QStringLiteral("yyyy-MM-dd_HH-mm-ss") : QStringLiteral("yyyyMMdd_HHmmss"), 3, "taken\n");
    QCOMPARE(taken.size(), 3);
    const QString second = record();
    QVERIFY(!second.isEmpty());
    QVERIFY2(second != first && !taken.contains(second), qPrintable(second));
    const QString header = expectedHeader(action ? kActionGroups : kPollGroups, 10).join(',');
    // Still one header in the first file shows that the second recording did not continue it.
    QCOMPARE(readLines(first).count(header), 1);
    QCOMPARE(readLines(second).first(), header);
    QCOMPARE(readLines(second).count(header), 1);
    // The files already there must keep their single line, neither overwritten nor added to.
    for (const QString& other : taken)
        QCOMPARE(readLines(other), QStringList{"taken"});
}

void tst_UserWindowLogs::pollLogOfAHandWithALongSerialRecords()
{
    // A hand may report a serial number and firmware text of any length;
    // the log is named with them cut, and records.
    kal::sim::HandScript script;
    // With the prefix, versions and time added, 250 characters go past the 255 that common file
    // systems allow for a name, so an uncut serial number would keep the file from opening.
    script.serialNumber = std::string(250, 'S');
    sim::setNextHandScript(script);
    WindowHarness h;
    ControlPanelBackend& hub = h.hub();
    QVERIFY(h.openPolling(kIndexKaldorM1, 30));
    QSignalSpy toasts(h.window.get(), &UserMainWindow::errorOccurred);
    hub.setCsvLogEnabled(true);
    const QString path = hub.csvLogPath();
    QVERIFY(QTest::qWaitFor([&] { return readLines(path).size() >= 3; }, 3000));
    // Exactly 64 characters remain, as "_f" must follow them directly.
    QVERIFY2(QFileInfo(path).fileName().startsWith("k10_" + QString(64, 'S') + "_f"), qPrintable(path));
    hub.setCsvLogEnabled(false);
    QCOMPARE(toasts.count(), 0);
}

// Supplies main() for this test. The moc file has to be included below because the Q_OBJECT class
// is declared in a source file, not in a header.
QTEST_MAIN(tst_UserWindowLogs)
#include "tst_userwindowlogs.moc"
