// The twenty-joint resistance test engine on the simulated hand, with a clock
// that only the engine's sleeps move: the sweep files of the four cases read
// back, the current summary, progress by joints per step, cancels, short
// lists, a throw mid-run, uncreatable files and the folder name.
#include "backends/tests/ResistanceTestEngineKM4U.h"

#include "ResistanceEngineSupport.h"
#include "support/FileSizeLimit.h"

#include "app/AppPaths.h"

#include "kaldor/SimControl.h"
#include "kaldor/kaldor.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>

using namespace corvane::hmi;
namespace sdk = corvane::kaldor;
namespace sim = corvane::kaldor::sim;

namespace {

using resistancetest::readLines;

const QString kHeader = QStringLiteral("t_ms,round,leg,cmd_pos,fb_pos,cur");

std::unique_ptr<sdk::KaldorM4> makeHand()
{
    return sdk::KaldorM4::createHandByZlgcan(sdk::HandType::Right, 1, uint8_t(0), uint8_t(0), "127.0.0.1", 9000);
}

// One engine on a fresh simulated twenty-joint hand; the clock advances only
// by the engine's sleeps, so dwell sample counts are exact.
struct Rig {
    Rig()
    {
        hand = makeHand();
        engine.hand = hand.get();
        engine.outputDir = dir.path();
        engine.cancelFlag = &cancel;
        engine.onLog = [this](const QString& line) {
            logs << line;
            progressAtLog << (progress.isEmpty() ? -1 : progress.last());
            if (!cancelOnLog.pattern().isEmpty() && cancelOnLog.match(line).hasMatch())
                cancel = true;
            if (onLogHook)
                onLogHook(line);
        };
        engine.onProgress = [this](int p) {
            if (p > maxProgress)
                maxProgress = p;
            if (progress.isEmpty() || progress.last() != p)
                progress << p;
            ++progressCalls;
        };
        engine.onFileWritten = [this] { ++filesWritten; };
        engine.onError = [this](const QString& e) { errors << e; };
        engine.now = [this] {
            return ResistanceTestEngineKM4U::Clock::time_point(std::chrono::hours(5)) + fakeNs;
        };
        sim::useManualClock(*hand);
        engine.sleepFor = [this](std::chrono::milliseconds ms) {
            fakeNs += ms;
            sim::advanceClock(*hand, int(ms.count()));
        };
        sim::clearJournal();
    }
    QString file(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }
    // Blocks a sweep file: a folder in its place cannot be opened for writing.
    void block(const QString& name) const { QVERIFY(QDir(dir.path()).mkdir(name)); }
    QStringList journal(const std::string& op) const { return kbtest::journalTexts(op); }

    QTemporaryDir dir;
    std::unique_ptr<sdk::KaldorM4> hand;
    std::atomic_bool cancel{false};
    QRegularExpression cancelOnLog;
    std::function<void(const QString&)> onLogHook;
    QStringList logs;
    QList<int> progressAtLog;
    QList<int> progress; // distinct values in order
    int maxProgress = -1;
    qint64 progressCalls = 0;
    QStringList errors;
    int filesWritten = 0;
    std::chrono::nanoseconds fakeNs{0};
    ResistanceTestEngineKM4U engine;
};

const QString kSidePose = QStringLiteral("SetAllJointPositions(positions=[2048 0 0 0 2048 0 0 0 2048 0 0 0 2048 0 0 0 0 0 0 0])");

QString checkSweepFile(const QString& path)
{
    return resistancetest::sweepFileProblem(path, kHeader, 1);
}

} // namespace

class TstResistanceTestEngineKM4U : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { sim::reset(); }

    void completeRun();
    void cancelDuringCaseThreeStillRestoresSideSwing();
    void uncreatableThirdFileOfCaseTwo();
    void fullDiskDuringCaseOne();
    void cancelInStartWaitOfThumbJoint18();
    void shortListsAndThrowMidRun();
    void outputDirName_data();
    void outputDirName();
};

void TstResistanceTestEngineKM4U::completeRun()
{
    Rig r;
    // The journal keeps only its newest entries: the set-up calls are taken
    // when the start pose is announced.
    QStringList setup;
    r.onLogHook = [&](const QString& line) {
        if (line.startsWith(QStringLiteral("[信息] 初始置位完成")))
            setup = r.journal("SetAllJointControlMode") + r.journal("SetAllJointPositions");
    };
    r.engine.run();

    QVERIFY(r.errors.isEmpty());
    QCOMPARE(setup,
             QStringList({"SetAllJointControlMode(modes=[7 7 7 7 7 7 7 7 7 7 7 7 7 7 7 7 7 7 7 7])", kSidePose}));
    QCOMPARE(r.filesWritten, 3 + 4);
    const QList<QPair<QString, QList<int>>> cases = {{"case1", {2, 6, 10, 14}},
                                                       {"case2", {3, 4, 7, 8, 11, 12, 15, 16}},
                                                       {"case3", {1, 5, 9, 13}},
                                                       {"case4", {17, 18, 19, 20}}};
    for (const auto& c : cases) {
        for (int j : c.second) {
            const QString error = checkSweepFile(r.file(QStringLiteral("%1_joint_%2.csv").arg(c.first).arg(j)));
            QVERIFY2(error.isEmpty(), qPrintable(error));
        }
    }
    // Joints of a case move together: their commanded and fed-back columns
    // match line by line (currents differ per motor); the first step commands
    // 0 at time 0.
    const QStringList a = readLines(r.file(QStringLiteral("case2_joint_3.csv")));
    const QStringList b = readLines(r.file(QStringLiteral("case2_joint_16.csv")));
    QCOMPARE(a.value(1).section(QLatin1Char(','), 0, 3), QStringLiteral("0.000,0,up,0"));
    QCOMPARE(a.value(5000).section(QLatin1Char(','), 0, 4), b.value(5000).section(QLatin1Char(','), 0, 4));

    // Its case names are Chinese: the file starts with the byte order mark
    // every Chinese CSV of the tool has, for the spreadsheet programs.
    QFile summaryFile(r.file(QStringLiteral("peaks_summary.csv")));
    QVERIFY(summaryFile.open(QIODevice::ReadOnly));
    QVERIFY(summaryFile.readAll().startsWith("\xEF\xBB\xBF" "case,joint,cur_min,cur_max\n"));
    const QStringList summary = readLines(r.file(QStringLiteral("peaks_summary.csv")));
    QCOMPARE(summary.value(0), QStringLiteral("case,joint,cur_min,cur_max"));
    QStringList keys;
    for (int i = 1; i < summary.size(); ++i) {
        const QStringList f = summary[i].split(QLatin1Char(','));
        QCOMPARE(f.size(), 4);
        QVERIFY2(f[2].toInt() <= f[3].toInt(), qPrintable(summary[i]));
        keys << f[0] + QLatin1Char(' ') + f[1];
    }
    QCOMPARE(keys, QStringList({"Case1 指根弯曲 2", "Case1 指根弯曲 6", "Case1 指根弯曲 10", "Case1 指根弯曲 14",
                                "Case2 指尖弯曲 3", "Case2 指尖弯曲 4", "Case2 指尖弯曲 7", "Case2 指尖弯曲 8",
                                "Case2 指尖弯曲 11", "Case2 指尖弯曲 12", "Case2 指尖弯曲 15", "Case2 指尖弯曲 16",
                                "Case3 四指侧摆 1", "Case3 四指侧摆 5", "Case3 四指侧摆 9", "Case3 四指侧摆 13",
                                "case4 17", "case4 18", "case4 19", "case4 20"}));

    // Cases 1 and 3 add 4 per step, case 2 adds 8, case 4 one: 20 %, 60 %,
    // 80 % at the case boundaries and exactly 100 at the very last step.
    auto progressAt = [&](const QString& line) { return r.progressAtLog.value(r.logs.indexOf(line)); };
    QCOMPARE(progressAt(QStringLiteral("[信息] === Case 2: 指尖弯曲(3,4,7,8,11,12,15,16) 慢行程 ===")), 20);
    QCOMPARE(progressAt(QStringLiteral("[信息] === Case 3: 四指侧摆(1,5,9,13) 慢行程 ===")), 60);
    QCOMPARE(progressAt(QStringLiteral("[信息] === Case 4: 大拇指逐个关节(17,18,19,20) 慢行程 ===")), 80);
    // One report per step: 81920 steps in each of cases 1 to 3 and per thumb joint.
    QCOMPARE(r.progressCalls, qint64(3 * 81920 + 4 * 81920));
    QCOMPARE(r.maxProgress, 100);
    QCOMPARE(r.progress.last(), 100);
    QVERIFY(std::is_sorted(r.progress.begin(), r.progress.end()));

    QCOMPARE(r.logs.first(), QStringLiteral("[信息] 开始 KM4_M 阻力测试"));
    QCOMPARE(r.logs.filter(QStringLiteral("Case2 指尖弯曲：第 ")),
             QStringList({"[信息] Case2 指尖弯曲：第 1/10 次往返…", "[信息] Case2 指尖弯曲：第 5/10 次往返…",
                          "[信息] Case2 指尖弯曲：第 10/10 次往返…"}));
    QVERIFY(r.logs.contains(QStringLiteral("[信息] Case2 指尖弯曲：已完成 8 路 CSV 文件")));
    QVERIFY(r.logs.contains(QStringLiteral("[信息] Case 4-关节20：已完成 CSV")));
    QCOMPARE(r.logs.last(), QStringLiteral("[信息] KM4_M 阻力测试完成"));
}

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
