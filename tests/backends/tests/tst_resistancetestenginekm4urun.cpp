// The twenty-joint resistance test engine's complete run on the simulated
// hand, with a clock that only the engine's sleeps move: the sweep files of
// the four cases read back, the current summary and progress by joints per
// step.
#include "ResistanceKM4URig.h"

#include <QFile>
#include <QStandardPaths>

#include <algorithm>

using namespace km4utest;

class TstResistanceTestEngineKM4URun : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { sim::reset(); }

    void completeRun();
};

void TstResistanceTestEngineKM4URun::completeRun()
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

QTEST_GUILESS_MAIN(TstResistanceTestEngineKM4URun)
#include "tst_resistancetestenginekm4urun.moc"
