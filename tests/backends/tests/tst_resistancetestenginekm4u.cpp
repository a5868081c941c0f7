// The twenty-joint resistance test engine on the simulated hand, with a clock
// that only the engine's sleeps move: cancels, short lists, a throw mid-run,
// uncreatable files, a full disk and the folder name. The complete run is
// tst_resistancetestenginekm4urun.
#include "ResistanceKM4URig.h"

#include "support/FileSizeLimit.h"

#include "app/AppPaths.h"

#include <QFile>
#include <QStandardPaths>

using namespace km4utest;

class TstResistanceTestEngineKM4U : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { sim::reset(); }

    void cancelDuringCaseThreeStillRestoresSideSwing();
    void uncreatableThirdFileOfCaseTwo();
    void fullDiskDuringCaseOne();
    void cancelInStartWaitOfThumbJoint18();
    void shortListsAndThrowMidRun();
    void outputDirName_data();
    void outputDirName();
};

void TstResistanceTestEngineKM4U::cancelDuringCaseThreeStillRestoresSideSwing()
{
    Rig r;
    r.block(QStringLiteral("case1_joint_2.csv"));
    r.block(QStringLiteral("case2_joint_3.csv"));
    r.cancelOnLog.setPattern(QStringLiteral("Case3 四指侧摆：第 5/10"));
    r.engine.run();

    QVERIFY(r.logs.contains(QStringLiteral("[错误] 无法写文件 case1_joint_2.csv")));
    QVERIFY(r.logs.contains(QStringLiteral("[错误] 无法写文件 case2_joint_3.csv")));
    // Case 3 stopped at the first step of pass 5; the side swings still went
    // back to 2048, then the run ended without a closing line.
    QCOMPARE(readLines(r.file(QStringLiteral("case3_joint_9.csv"))).size(), 1 + 4 * 2 * (4096 + 499));
    QCOMPARE(r.journal("SetAllJointPositions").last(), kSidePose);
    QCOMPARE(r.logs.last(), QStringLiteral("[信息] Case 3：侧摆恢复 2048，等待 1 秒…"));
    QCOMPARE(readLines(r.file(QStringLiteral("peaks_summary.csv"))).size(), 1);
    QVERIFY(!QFile::exists(r.file(QStringLiteral("case4_joint_17.csv"))));
    QCOMPARE(r.filesWritten, 0);
}

void TstResistanceTestEngineKM4U::uncreatableThirdFileOfCaseTwo()
{
    Rig r;
    r.block(QStringLiteral("case1_joint_2.csv"));
    r.block(QStringLiteral("case2_joint_7.csv"));
    r.cancelOnLog.setPattern(QStringLiteral("Case 3: 四指侧摆"));
    r.engine.run();

    QVERIFY(r.logs.contains(QStringLiteral("[错误] 无法写文件 case2_joint_7.csv")));
    QCOMPARE(readLines(r.file(QStringLiteral("case2_joint_3.csv"))), QStringList({kHeader}));
    QCOMPARE(readLines(r.file(QStringLiteral("case2_joint_4.csv"))), QStringList({kHeader}));
    QVERIFY(!QFile::exists(r.file(QStringLiteral("case2_joint_8.csv"))));
    // No steps were made in the skipped cases; the run went on to case 3.
    QCOMPARE(r.progressCalls, 0);
    QVERIFY(r.logs.last().contains(QStringLiteral("Case 3")));
}

void TstResistanceTestEngineKM4U::fullDiskDuringCaseOne()
{
    // The disk has room for the summary's header, not for the sweep files:
    // each is reported, none announced as complete, no peaks are added.
    Rig r;
    r.cancelOnLog.setPattern(QStringLiteral("=== Case 2"));
    {
        kbtest::FileSizeLimit guard(100000);
        r.engine.run();
    }
    for (int j : {2, 6, 10, 14})
        QVERIFY2(r.logs.contains(QStringLiteral("[错误] 无法写文件 case1_joint_%1.csv").arg(j)), qPrintable(r.logs.join('\n')));
    QVERIFY(r.logs.filter(QStringLiteral("已完成")).isEmpty());
    QCOMPARE(r.filesWritten, 0);
    QCOMPARE(readLines(r.file(QStringLiteral("peaks_summary.csv"))), QStringList{QStringLiteral("case,joint,cur_min,cur_max")});
}

void TstResistanceTestEngineKM4U::cancelInStartWaitOfThumbJoint18()
{
    Rig r;
    r.block(QStringLiteral("case1_joint_2.csv"));
    r.block(QStringLiteral("case2_joint_3.csv"));
    r.block(QStringLiteral("case3_joint_1.csv"));
    r.cancelOnLog.setPattern(QStringLiteral("Case 4-关节18：已置位"));
    r.engine.run();

    const QString error = checkSweepFile(r.file(QStringLiteral("case4_joint_17.csv")));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(readLines(r.file(QStringLiteral("case4_joint_18.csv"))), QStringList({kHeader}));
    const QStringList summary = readLines(r.file(QStringLiteral("peaks_summary.csv")));
    QCOMPARE(summary.size(), 2);
    QVERIFY(summary[1].startsWith(QStringLiteral("case4,17,")));
    QCOMPARE(r.logs.last(), QStringLiteral("[信息] Case 4-关节18：已置位（全部为 0），1s 后开始"));
    QVERIFY(!r.logs.contains(QStringLiteral("[信息] Case 4-关节18：已完成 CSV")));
    QCOMPARE(r.filesWritten, 1);
    // Thumb steps add one each: 81920 of 1638400 steps.
    QCOMPARE(r.progressCalls, qint64(81920));
    QCOMPARE(r.progress.last(), 5);
    // The thumb sweep moves joint 17 alone from the zero pose.
    const QStringList poses = r.journal("SetAllJointPositions");
    QVERIFY(poses.contains(
        QStringLiteral("SetAllJointPositions(positions=[0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 4095 0 0 0])")));
}

void TstResistanceTestEngineKM4U::shortListsAndThrowMidRun()
{
    Rig r;
    // Every feedback list comes back empty: fed-back positions read as 0.
    sim::addFault(*r.hand, {sim::FaultKind::Empty, "SetAllJointPositions", -1});
    sim::Fault fault{sim::FaultKind::Throw, "GetAllJointMotorCurrent", 1, 100};
    fault.message = "link lost";
    sim::addFault(*r.hand, fault);
    r.engine.run();

    const QStringList lines = readLines(r.file(QStringLiteral("case1_joint_6.csv")));
    QCOMPARE(lines.size(), 1 + 100);
    for (int i = 1; i < lines.size(); ++i)
        QCOMPARE(lines[i].section(QLatin1Char(','), 4, 4), QStringLiteral("0"));
    QCOMPARE(r.logs.last(), QStringLiteral("[异常] link lost"));
    QCOMPARE(r.errors, QStringList({"[异常] link lost"}));
    QCOMPARE(r.filesWritten, 0);
    QCOMPARE(readLines(r.file(QStringLiteral("peaks_summary.csv"))).size(), 1);
}

void TstResistanceTestEngineKM4U::outputDirName_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<int>("vendorThrows");
    QTest::addColumn<QString>("expected");
    QTest::newRow("cleaned") << "AB/12:3 " << 0 << "resistance_test_km4u_AB_12_3_f2.1.0_h2.7.2_";
    QTest::newRow("serial call throws") << "X" << 1 << "resistance_test_km4u_unknown_f2.1.0_h2.7.2_";
    QTest::newRow("both calls throw") << "X" << 2 << "resistance_test_km4u_unknown_funknown_h2.7.2_";
}

void TstResistanceTestEngineKM4U::outputDirName()
{
    QFETCH(QString, serial);
    QFETCH(int, vendorThrows);
    QFETCH(QString, expected);
    sim::HandScript script;
    script.serialNumber = serial.toStdString();
    script.softwareVersion = sdk::Version{2, 1, 0, 0};
    sim::setNextHandScript(script);
    auto hand = makeHand();
    if (vendorThrows > 0)
        sim::addFault(*hand, {sim::FaultKind::Throw, "GetVendorInfo", vendorThrows});
    const QString path = ResistanceTestEngineKM4U::makeOutputDir(hand.get());
    QCOMPARE(QFileInfo(path).path(), exportDir());
    const QString name = QFileInfo(path).fileName();
    QVERIFY2(name.startsWith(expected), qPrintable(name));
    QVERIFY(QRegularExpression(QStringLiteral("_\\d{8}_\\d{6}$")).match(name).hasMatch());
}

QTEST_GUILESS_MAIN(TstResistanceTestEngineKM4U)
#include "tst_resistancetestenginekm4u.moc"
