// The ten-joint resistance test engine's complete run on the simulated hand,
// with a clock that only the engine's sleeps move: the sweep files read back
// (columns, legs, steps per pass, dwells), the peaks summary, the progress
// and the log.
#include "ResistanceM1Rig.h"

#include <QFile>
#include <QStandardPaths>

#include <algorithm>

using namespace m1test;

class TstResistanceTestEngineRun : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { sim::reset(); }

    void completeRun();
};

void TstResistanceTestEngineRun::completeRun()
{
    Rig r;
    QStringList intervalCalls;
    r.onLogHook = [&](const QString& line) {
        if (line.contains(QStringLiteral("关节1 slow：已置位")))
            intervalCalls = r.journal("SetCvpReportInterval");
    };
    r.engine.run();

    QCOMPARE(intervalCalls, QStringList({"SetCvpReportInterval(ms=2)"}));
    QVERIFY(r.errors.isEmpty());
    QCOMPARE(r.filesWritten, 8); // six single sweeps and two group sweeps
    for (int j : {1, 2, 3, 5, 6, 8, 10}) {
        for (const auto& [mode, step] : {std::pair{"slow", 1}, std::pair{"fast", 15}}) {
            const QString problem =
                sweepFileProblem(r.file(QStringLiteral("joint_%1_%2.csv").arg(j).arg(QLatin1String(mode))), kHeader, step);
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
    }
    for (int j : {4, 7, 9})
        QVERIFY(!QFile::exists(r.file(QStringLiteral("joint_%1_slow.csv").arg(j))));

    // Fed-back positions follow the moving joint: it moves during the
    // dwells only (steps take no time on this clock), 2000 counts a second.
    const QStringList summary = readLines(r.file(QStringLiteral("peaks_summary.csv")));
    QCOMPARE(summary.value(0), QStringLiteral("joint,mode,pos_min,pos_max,vel_min,vel_max,cur_min,cur_max"));
    QStringList keys;
    for (int i = 1; i < summary.size(); ++i) {
        const QStringList f = summary[i].split(QLatin1Char(','));
        QCOMPARE(f.size(), 8);
        keys << f[0] + QLatin1Char(' ') + f[1];
        QVERIFY2(f[2].toInt() <= f[3].toInt() && f[4].toInt() <= f[5].toInt() && f[6].toInt() <= f[7].toInt(),
                 qPrintable(summary[i]));
        QVERIFY2(f[3].toInt() - f[2].toInt() >= 1500, qPrintable(summary[i]));
    }
    QCOMPARE(keys, QStringList({"1 slow", "1 fast", "2 slow", "2 fast", "3 slow", "3 fast", "5 slow", "5 fast",
                                "6 slow", "6 fast", "8 slow", "8 fast", "10 slow", "10 fast"}));

    QCOMPARE(r.progress.size(), ResistanceTestEngine::kTotalSteps);
    QCOMPARE(r.progress.last(), 100);
    QVERIFY(std::is_sorted(r.progress.begin(), r.progress.end()));
    QVERIFY(r.logs.contains(QStringLiteral("[信息] 已设置 PLOT/CVP 上报间隔 2ms (0x28)")));
    QVERIFY(r.logs.contains(QStringLiteral("[信息] 关节1 slow：开始扫描（共 8192 步/次往返）")));
    QVERIFY(r.logs.contains(QStringLiteral("[信息] 关节1 fast：开始扫描（共 548 步/次往返）")));
    QCOMPARE(r.logs.filter(QStringLiteral("关节2 slow：第 ")),
             QStringList({"[信息] 关节2 slow：第 1/10 次往返…", "[信息] 关节2 slow：第 5/10 次往返…",
                          "[信息] 关节2 slow：第 10/10 次往返…"}));
    QVERIFY(r.logs.contains(QStringLiteral("[信息] 关节1 已完成 4000 步, cmd=3999, 耗时 0.0s")));
    QVERIFY(r.logs.contains(QStringLiteral("[信息] 关节5/6/8/10 并联 fast：已完成 joint_5/6/8/10 四路 CSV")));
    QVERIFY(r.logs.filter(QStringLiteral("关节5 已完成")).isEmpty()); // no step count lines for the group
    QCOMPARE(r.logs.last(), QStringLiteral("[信息] 已恢复 CVP 上报间隔 0 (0x28)"));
    QCOMPARE(r.journal("SetCvpReportInterval").last(), QStringLiteral("SetCvpReportInterval(ms=0)"));
}

QTEST_MAIN(TstResistanceTestEngineRun)
#include "tst_resistancetestenginerun.moc"
