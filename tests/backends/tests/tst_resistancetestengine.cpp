// The ten-joint resistance test engine on the simulated hand, with a clock
// that only the engine's sleeps move: the report decoded, the start poses,
// short reports, the unconfirmed interval, cancels, a throw mid-run, an
// uncreatable file and a full disk. Its complete run is
// tst_resistancetestenginerun.
#include "ResistanceM1Rig.h"

#include "app/AppPaths.h"
#include "support/FileSizeLimit.h"

#include "kaldor/SimControl.h"
#include "kaldor/kaldor.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <functional>
#include <map>
#include <memory>

using namespace m1test;

// Drives the engine through a Rig that holds the simulated hand, an output folder and the recorded
// logs, progress and errors. A run test first plants faults, blocking folders or log patterns,
// then calls the blocking run() and reads back the CSV files, the log and the hand's journal of
// commands. The patterns act at the moment the engine logs a matching line, which is how a cancel
// lands at an exact point of a run. The decoding, pose and folder name tests call the engine's
// static functions directly.
class TstResistanceTestEngine : public QObject {
    Q_OBJECT

private slots:
    // Test mode points QStandardPaths at separate test locations, so nothing here touches the
    // user's real folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Qt Test calls this before each test function and each data row, so a fault or hand script
    // left by one cannot reach the next.
    void init() { sim::reset(); }

    void decodesReport_data();
    void decodesReport();
    void startPoses_data();
    void startPoses();

    void unconfirmedIntervalAndCancelInStartWait();
    void cancelDuringSlowSweepOfJointTwo();
    void shortReportsGiveZeros();
    void throwMidRun();
    void uncreatableSweepFile();
    void fullDisk_data();
    void fullDisk();
    void groupBasePosePaddedAndUncreatableGroupFile();
    void outputDirName_data();
    void outputDirName();
};

void TstResistanceTestEngine::decodesReport_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("joint");
    QTest::addColumn<int>("pos");
    QTest::addColumn<int>("vel");
    QTest::addColumn<int>("cur");
    // Joint j carries pos 100*j, vel -j, cur -300*j in the built report.
    QTest::newRow("joint 1") << 60 << 1 << 100 << -1 << -300;
    // Joint 10 is the upper edge: its current sits in bytes 58 and 59, the last two of the report.
    QTest::newRow("joint 10") << 60 << 10 << 1000 << -10 << -3000;
    // Joint 1's own bytes (0, 20 and 40 onwards) are all present in 59 bytes, yet zeros are
    // expected: a short report is rejected whole, not read as far as it goes.
    QTest::newRow("59 bytes") << 59 << 1 << 0 << 0 << 0;
    // Joints count from 1 to 10; a number on either side gives zeros instead of a read outside its
    // block.
    QTest::newRow("joint 11") << 60 << 11 << 0 << 0 << 0;
    QTest::newRow("joint 0") << 60 << 0 << 0 << 0 << 0;
}

void TstResistanceTestEngine::decodesReport()
{
    QFETCH(int, size);
    QFETCH(int, joint);
    std::vector<uint8_t> report(size, 0);
    // Stores a value low byte first: -300 is 0xFED4, so D4 then FE. A value that does not fit
    // whole is skipped, as happens to joint 10's current at offset 58 when the size is 59.
    auto put = [&](int offset, int16_t v) {
        if (offset + 1 < size) {
            report[offset] = uint8_t(uint16_t(v) & 0xff);
            report[offset + 1] = uint8_t(uint16_t(v) >> 8);
        }
    };
    for (int j = 1; j <= 10; ++j) {
        // Three blocks of ten 16-bit values: positions from byte 0, velocities from 20, currents
        // from 40. Joint 3, for example, uses offsets 4, 24 and 44.
        put(2 * (j - 1), int16_t(100 * j));
        put(20 + 2 * (j - 1), int16_t(-j));
        put(40 + 2 * (j - 1), int16_t(-300 * j));
    }
    const auto v = ResistanceTestEngine::decode(report, joint);
    QTEST(int(v.pos), "pos");
    QTEST(int(v.vel), "vel");
    QTEST(int(v.cur), "cur");
}

void TstResistanceTestEngine::startPoses_data()
{
    QTest::addColumn<int>("joint");
    QTest::addColumn<bool>("right");
    QTest::addColumn<QList<int>>("pose");
    // List index is joint minus 1. The joint under test starts at 0 here, while joints 4 and 7 are
    // at 0 for the right hand whichever of these joints is tested.
    QTest::newRow("right 1") << 1 << true << QList<int>{0, 4095, 4095, 0, 4095, 4095, 0, 4095, 4095, 4095};
    QTest::newRow("right 3") << 3 << true << QList<int>{4095, 4095, 0, 0, 4095, 4095, 0, 4095, 4095, 4095};
    // The left hand turns joints 2, 4, 7 and 9 round (4095 minus the right hand's value), so joint
    // 2 itself starts at 4095 and joint 9 at 0.
    QTest::newRow("left 2") << 2 << false << QList<int>{4095, 4095, 4095, 4095, 4095, 4095, 4095, 4095, 0, 4095};
    // Joint 0 asks for the group pose: joints 5, 6, 8 and 10 at 0 on both hands, and the other
    // values mirrored as above between this row and the next.
    QTest::newRow("right group") << 0 << true << QList<int>{4095, 4095, 4095, 0, 0, 0, 0, 0, 4095, 0};
    QTest::newRow("left group") << 0 << false << QList<int>{4095, 0, 4095, 4095, 0, 0, 4095, 0, 0, 0};
}

void TstResistanceTestEngine::startPoses()
{
    QFETCH(int, joint);
    QFETCH(bool, right);
    QFETCH(QList<int>, pose);
    const auto got = ResistanceTestEngine::startPose(joint, right);
    QCOMPARE(QList<int>(got.begin(), got.end()), pose);
}

void TstResistanceTestEngine::unconfirmedIntervalAndCancelInStartWait()
{
    Rig r;
    // Three empty answers use up exactly the three tries at 2 ms; the fourth call, the restore to
    // 0, is answered normally.
    sim::addFault(*r.hand, {sim::FaultKind::Empty, "SetCvpReportInterval", 3});
    r.cancelOnLog.setPattern(QStringLiteral("关节1 slow：已置位"));
    r.engine.run();

    QCOMPARE(r.journal("SetCvpReportInterval"),
             QStringList({"SetCvpReportInterval(ms=2)", "SetCvpReportInterval(ms=2)", "SetCvpReportInterval(ms=2)",
                          "SetCvpReportInterval(ms=0)"}));
    QCOMPARE(r.logs.first(), QStringLiteral("[警告] 0x28 设置 2ms 未确认成功（已重试 3 次），继续测试"));
    // The total comes from the simulated clock, so a wait added to or dropped from the engine's
    // path changes it exactly.
    QCOMPARE(r.slept, std::chrono::milliseconds(150 + 1000));
    // The file is opened and its header written before the start wait, so a cancel there leaves a
    // header with no rows.
    QCOMPARE(readLines(r.file(QStringLiteral("joint_1_slow.csv"))),
             QStringList({"t_ms,round,leg,cmd_pos,fb_pos,vel,cur"}));
    QCOMPARE(readLines(r.file(QStringLiteral("peaks_summary.csv"))).size(), 1);
    QVERIFY(!QFile::exists(r.file(QStringLiteral("joint_1_fast.csv"))));
    QVERIFY(r.progress.isEmpty());
    QCOMPARE(r.filesWritten, 0);
    QCOMPARE(r.logs.last(), QStringLiteral("[信息] 已恢复 CVP 上报间隔 0 (0x28)"));
    // No single-axis command means that the cancel took effect before the first sweep step.
    QCOMPARE(r.journal("SetSingleAxisPos").size(), 0);
}

void TstResistanceTestEngine::cancelDuringSlowSweepOfJointTwo()
{
    Rig r;
    r.engine.rightHand = false;
    QStringList poses;
    // Copies the journal as soon as joint 2 is posed. Together with the clearing after joint 1's
    // fast file, this leaves just joint 2's start pose in the copy.
    r.onLogHook = [&](const QString& line) {
        if (line.contains(QStringLiteral("关节2 slow：已置位")))
            poses = r.journal("SetAllAxisPos");
    };
    r.clearJournalOnLog.setPattern(QStringLiteral("关节1 fast 已写入"));
    r.cancelOnLog.setPattern(QStringLiteral("关节2 slow：第 5/10"));
    r.engine.run();

    // Joint 2's slow file stops inside pass 5 (index 4), right at its first step.
    const QStringList lines = readLines(r.file(QStringLiteral("joint_2_slow.csv")));
    // Four whole passes of two legs, each leg 4096 + 499 rows: 36760 rows and the header.
    QCOMPARE(lines.size(), 1 + 4 * 2 * (4096 + 499));
    QVERIFY(!QFile::exists(r.file(QStringLiteral("joint_2_fast.csv"))));
    QVERIFY(!QFile::exists(r.file(QStringLiteral("joint_3_slow.csv"))));
    // Joint 1's slow and fast files count; joint 2's partial file stays on disk but is neither
    // counted nor given a summary row.
    QCOMPARE(r.filesWritten, 2);
    const QStringList summary = readLines(r.file(QStringLiteral("peaks_summary.csv")));
    QCOMPARE(summary.size(), 3);
    QVERIFY(summary[1].startsWith(QStringLiteral("1,slow,")));
    QVERIFY(summary[2].startsWith(QStringLiteral("1,fast,")));
    QCOMPARE(r.logs.last(), QStringLiteral("[信息] 已恢复 CVP 上报间隔 0 (0x28)"));
    QCOMPARE(r.journal("SetCvpReportInterval").last(), QStringLiteral("SetCvpReportInterval(ms=0)"));

    // Left hand: joint 2's start pose is mirrored, yet its sweep starts at 0.
    QCOMPARE(poses, QStringList({"SetAllAxisPos(positions=[4095 4095 4095 4095 4095 4095 4095 4095 0 4095])"}));
    QVERIFY(r.logs.contains(QStringLiteral("[信息] 关节2 slow：开始扫描（共 8192 步/次往返）")));
}

void TstResistanceTestEngine::shortReportsGiveZeros()
{
    Rig r;
    // A count of -1 keeps the fault on for the whole run, so no report is usable.
    sim::addFault(*r.hand, {sim::FaultKind::Empty, "GetCvpReport", -1});
    r.cancelOnLog.setPattern(QStringLiteral("关节2 slow：已置位"));
    r.engine.run();

    const QStringList lines = readLines(r.file(QStringLiteral("joint_1_fast.csv")));
    QCOMPARE(lines.size(), 1 + 10 * 2 * (274 + 499));
    for (int i = 1; i < lines.size(); ++i)
        QVERIFY2(lines[i].endsWith(QStringLiteral(",0,0,0")), qPrintable(lines[i]));
    // Zero rows still count as samples: the minima and maxima come out as 0, and both sweeps get a
    // summary row.
    QCOMPARE(readLines(r.file(QStringLiteral("peaks_summary.csv"))).mid(1),
             QStringList({"1,slow,0,0,0,0,0,0", "1,fast,0,0,0,0,0,0"}));
}

void TstResistanceTestEngine::throwMidRun()
{
    Rig r;
    // One throw after 100 good calls. Each row takes one report, so the slow file ends with 100
    // rows under its header.
    sim::Fault fault{sim::FaultKind::Throw, "GetCvpReport", 1, 100};
    fault.message = "link lost";
    sim::addFault(*r.hand, fault);
    r.engine.run();

    QCOMPARE(readLines(r.file(QStringLiteral("joint_1_slow.csv"))).size(), 1 + 100);
    QCOMPARE(r.logs.last(), QStringLiteral("[异常] link lost"));
    QCOMPARE(r.errors, QStringList({"扫描异常: link lost"}));
    // After a throw the interval is still set back to 0 on the hand, but without the log line, so
    // the exception stays the last entry.
    QVERIFY(!r.logs.contains(QStringLiteral("[信息] 已恢复 CVP 上报间隔 0 (0x28)")));
    QCOMPARE(r.journal("SetCvpReportInterval").last(), QStringLiteral("SetCvpReportInterval(ms=0)"));
    QCOMPARE(r.filesWritten, 0);
    QVERIFY(!QFile::exists(r.file(QStringLiteral("joint_1_fast.csv"))));
}

void TstResistanceTestEngine::uncreatableSweepFile()
{
    Rig r;
    // A folder in the file's place cannot be opened for writing.
    QVERIFY(QDir(r.dir.path()).mkdir(QStringLiteral("joint_1_slow.csv")));
    r.cancelOnLog.setPattern(QStringLiteral("关节2 slow：已置位"));
    r.engine.run();

    QVERIFY(r.logs.contains(QStringLiteral("[错误] 无法写文件 joint_1_slow.csv")));
    // The slow sweep made no steps; the fast sweep ran whole.
    QCOMPARE(r.progress.size(), 10 * 2 * 274);
    // Progress is a whole percentage of the steps of a full run, rounded down. The skipped slow
    // sweep adds nothing to the 5480 steps counted here.
    QCOMPARE(r.progress.last(), 10 * 2 * 274 * 100 / ResistanceTestEngine::kTotalSteps);
    QCOMPARE(r.filesWritten, 1);
    QCOMPARE(readLines(r.file(QStringLiteral("peaks_summary.csv"))).mid(1).size(), 1);
    QVERIFY(readLines(r.file(QStringLiteral("peaks_summary.csv"))).value(1).startsWith(QStringLiteral("1,fast,")));
}

void TstResistanceTestEngine::fullDisk_data()
{
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<bool>("summaryWritten");
    // Room for the summary's header but not for a sweep file; then not even
    // for the summary.
    QTest::newRow("sweep file cut") << qint64(100000) << true;
    // The summary's header alone is 58 characters, so a limit of 20 cuts it as well.
    QTest::newRow("summary cut too") << qint64(20) << false;
}

void TstResistanceTestEngine::fullDisk()
{
    // A sweep file the disk did not take whole is never announced as
    // written; a summary that cannot be saved is said once.
    QFETCH(qint64, limit);
    QFETCH(bool, summaryWritten);
    Rig r;
    r.cancelOnLog.setPattern(QStringLiteral("关节1 fast：已置位"));
    {
        // The limit lives only as long as this block, so it covers the run and not the checks
        // after it.
        kbtest::FileSizeLimit guard(limit);
        r.engine.run();
    }
    QVERIFY(r.logs.contains(QStringLiteral("[错误] 无法写文件 joint_1_slow.csv")));
    QVERIFY(r.logs.filter(QStringLiteral("已写入")).isEmpty());
    QCOMPARE(r.filesWritten, 0);
    QCOMPARE(r.logs.filter(QStringLiteral("[错误] 无法写文件 peaks_summary.csv")).size(), summaryWritten ? 0 : 1);
    if (summaryWritten)
        QCOMPARE(readLines(r.file(QStringLiteral("peaks_summary.csv"))),
                 QStringList{QStringLiteral("joint,mode,pos_min,pos_max,vel_min,vel_max,cur_min,cur_max")});
    else
        QVERIFY(!QFile::exists(r.file(QStringLiteral("peaks_summary.csv"))));
    // The restore still ran.
    QCOMPARE(r.logs.last(), QStringLiteral("[信息] 已恢复 CVP 上报间隔 0 (0x28)"));
}

void TstResistanceTestEngine::groupBasePosePaddedAndUncreatableGroupFile()
{
    Rig r;
    // Joints 1 to 3: their slow files cannot be made, so only the fast
    // sweeps run; joint 8's fast file blocks the group's fast sweep.
    for (int j : {1, 2, 3})
        QVERIFY(QDir(r.dir.path()).mkdir(QStringLiteral("joint_%1_slow.csv").arg(j)));
    QVERIFY(QDir(r.dir.path()).mkdir(QStringLiteral("joint_8_fast.csv")));
    // The group's read-back pose answers empty: the joints outside the group go to 2048.
    sim::addFault(*r.hand, {sim::FaultKind::Empty, "GetAllAxisPos", 1});
    // Drops the setup poses, so the two poses looked for below must come from the group's slow
    // sweep.
    r.clearJournalOnLog.setPattern(QStringLiteral("并联 slow：已置位"));
    r.engine.run();

    QVERIFY(r.logs.contains(QStringLiteral("[错误] 无法写入并联关节 CSV（5/6/8/10）")));
    const QStringList poses = r.journal("SetAllAxisPos");
    // The group moves through whole-hand poses: joints 5, 6, 8 and 10 travel together from 0 to
    // 4095 while the rest hold 2048.
    QVERIFY(poses.contains(QStringLiteral("SetAllAxisPos(positions=[2048 2048 2048 2048 0 0 2048 0 2048 0])")));
    QVERIFY(poses.contains(
        QStringLiteral("SetAllAxisPos(positions=[2048 2048 2048 2048 4095 4095 2048 4095 2048 4095])")));
    const QString problem = sweepFileProblem(r.file(QStringLiteral("joint_10_slow.csv")), kHeader, 1);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // Joint 5's fast file comes before the blocked joint 8 in the group, so it may be absent or
    // hold a header, but no sweep rows.
    QVERIFY(!QFile::exists(r.file(QStringLiteral("joint_5_fast.csv")))
            || readLines(r.file(QStringLiteral("joint_5_fast.csv"))).size() <= 1);
    const QStringList summary = readLines(r.file(QStringLiteral("peaks_summary.csv"))).mid(1);
    QStringList keys;
    for (const QString& row : summary)
        keys << row.section(QLatin1Char(','), 0, 1);
    // This run is not cancelled, so the keys show its whole order: single joints first, then the
    // group. Blocked sweeps leave no row, and joints 4, 7 and 9 are not swept.
    QCOMPARE(keys, QStringList({"1,fast", "2,fast", "3,fast", "5,slow", "6,slow", "8,slow", "10,slow"}));
    QCOMPARE(r.logs.last(), QStringLiteral("[信息] 已恢复 CVP 上报间隔 0 (0x28)"));
}

void TstResistanceTestEngine::outputDirName_data()
{
    QTest::addColumn<QString>("serial"); // "-" = no hand, "!" = the serial read throws
    QTest::addColumn<QString>("expected");
    // Slash and colon become underscores, while the trailing space is dropped instead of replaced.
    QTest::newRow("cleaned") << "AB/12:3 " << "resistance_test_AB_12_3_f1.4.2_h2.7.2_";
    QTest::newRow("empty serial") << "" << "resistance_test_unknown_f1.4.2_h2.7.2_";
    // Each dot becomes an underscore; with the separators on both sides that makes four in a row.
    QTest::newRow("dots") << ".." << "resistance_test____f1.4.2_h2.7.2_";
    // A failed serial read costs only the serial: the firmware part is still read from the hand.
    QTest::newRow("serial throws") << "!" << "resistance_test_unknown_f1.4.2_h2.7.2_";
    QTest::newRow("no hand") << "-" << "resistance_test_unknown_funknown_h2.7.2_";
}

void TstResistanceTestEngine::outputDirName()
{
    QFETCH(QString, serial);
    QFETCH(QString, expected);
    sim::HandScript script;
    script.serialNumber = serial.toStdString();
    script.softwareVersion = sdk::Version{1, 4, 2, 0};
    // The script applies to the next hand created, so it must be set before the Rig is built.
    sim::setNextHandScript(script);
    Rig r;
    if (serial == QLatin1String("!"))
        sim::addFault(*r.hand, {sim::FaultKind::Throw, "GetProductSerialNumber", 1});
    const QString path = ResistanceTestEngine::makeOutputDir(serial == QLatin1String("-") ? nullptr : r.priv);
    QCOMPARE(QFileInfo(path).path(), exportDir());
    const QString name = QFileInfo(path).fileName();
    QVERIFY2(name.startsWith(expected), qPrintable(name));
    // What follows the expected prefix must be exactly eight digits, an underscore and six digits,
    // with nothing after them.
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{8}_\\d{6}$")).match(name.mid(expected.size())).hasMatch(),
             qPrintable(name));
    // makeOutputDir only works out the path; creating the folder is left to the caller.
    QVERIFY(!QFileInfo::exists(path));
}

QTEST_GUILESS_MAIN(TstResistanceTestEngine)
#include "tst_resistancetestengine.moc"
