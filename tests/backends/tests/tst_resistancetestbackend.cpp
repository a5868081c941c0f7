// The resistance test backend: refusals, the order in which the engine's
// queued log, progress, chart reloads and the finishing step arrive, the
// twenty-joint request interval cached and restored (guarded), thinning as a
// table, CSV reading and folder loading in both layouts, destruction while a
// test runs (meant for the sanitizer build too), identity reads that throw
// anything, and a cancel that arrives as the engine's wait begins.
#include "backends/tests/ResistanceTestBackend.h"

#include "kaldor/SimControl.h"
#include "kaldor/kaldor.h"
#include "support/BusyGlobalPool.h"
#include "support/LeasedHand.h"
#include "support/LineRaster.h"
#include "support/NameClash.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTranslator>
#include <QtTest>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <thread>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace corvane::hmi;
namespace sdk = corvane::kaldor;
namespace sim = corvane::kaldor::sim;

namespace {

using Clock = std::chrono::steady_clock;

// A clock that only the engine's sleeps move (touched by the pool thread only).
struct FakeTime {
    std::shared_ptr<std::atomic<long long>> ns = std::make_shared<std::atomic<long long>>(0);
    void install(ResistanceTestBackend& b, sdk::Kaldor& hand)
    {
        sim::useManualClock(hand);
        auto n = ns;
        sdk::Kaldor* h = &hand;
        b.engineNowForTest = [n] { return Clock::time_point(std::chrono::hours(7)) + std::chrono::nanoseconds(n->load()); };
        b.engineSleepForTest = [n, h](std::chrono::milliseconds ms) {
            *n += std::chrono::nanoseconds(ms).count();
            sim::advanceClock(*h, int(ms.count()));
        };
    }
};

QStringList lines(const QString& text)
{
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

QList<double> numbers(const QVariant& v)
{
    QList<double> out;
    for (const QVariant& x : v.toList())
        out << x.toDouble();
    return out;
}

// The cells a line through the points passes on a width x height grid over
// [tMin, tMax] x [0, 4095].
QVector<bool> rasterize(const QList<QPointF>& points, double tMin, double tMax, int width, int height)
{
    return kbtest::rasterizeLine(points, tMin, tMax, 0.0, 4095.0, width, height);
}

int seriesSize(const ResistanceTestBackend& b, int entry)
{
    return b.chartModels().at(entry).toMap().value(QStringLiteral("tMs")).toList().size();
}

} // namespace

class TstResistanceTestBackend : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { sim::reset(); }
    void cleanupTestCase() { QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively(); }

    void initialLayouts();
    void refusals_data();
    void refusals();
    void tenJointRunOrderAndCharts();
    void runsWithinOneSecondKeepTheirFolders();
    void twentyJointInterval_data();
    void twentyJointInterval();
    void decimate_data();
    void decimate();
    void pixelColumns_data();
    void pixelColumns();
    void pixelColumnsCoverSamePixels();
    void readsAndLoadsFolder();
    void readsRows_data();
    void readsRows();
    void piecesJoinLikeOnePass_data();
    void piecesJoinLikeOnePass();
    void hostileFilesInARunFolder_data();
    void hostileFilesInARunFolder();
    void destructionMidRun();
    void nonStandardThrowStillFinishes();
    void identityReadsThrowingAnything_data();
    void identityReadsThrowingAnything();
    void cancelWakesTheWaitAtOnce();
    void englishTexts();
};

void TstResistanceTestBackend::initialLayouts()
{
    ResistanceTestBackend b;
    QCOMPARE(b.chartModels().size(), 20);
    QCOMPARE(b.chartModels().at(0).toMap().value("title").toString(), QStringLiteral("关节1 — 慢速"));
    QCOMPARE(b.chartModels().at(19).toMap().value("title").toString(), QStringLiteral("关节10 — 快速"));
    QCOMPARE(b.chartFileName(13), QStringLiteral("joint_7_fast.csv"));
    QSignalSpy charts(&b, &ResistanceTestBackend::chartModelsChanged);
    b.setLease(HandLease(), 20);
    QCOMPARE(charts.count(), 1);
    QStringList files;
    for (int i = 0; i < 20; ++i)
        files << b.chartFileName(i);
    QCOMPARE(files.mid(0, 5), QStringList({"case1_joint_2.csv", "case1_joint_6.csv", "case1_joint_10.csv",
                                           "case1_joint_14.csv", "case2_joint_3.csv"}));
    QCOMPARE(files.mid(11, 6), QStringList({"case2_joint_16.csv", "case3_joint_1.csv", "case3_joint_5.csv",
                                            "case3_joint_9.csv", "case3_joint_13.csv", "case4_joint_17.csv"}));
    QCOMPARE(b.chartModels().at(12).toMap().value("title").toString(), QStringLiteral("关节1 — case3"));
    // Any other count rebuilds the ten-joint layout.
    b.setLease(HandLease(), 10);
    QCOMPARE(b.chartFileName(0), QStringLiteral("joint_1_slow.csv"));
    QCOMPARE(charts.count(), 2);
}

void TstResistanceTestBackend::refusals_data()
{
    QTest::addColumn<int>("jointCount");
    QTest::addColumn<QString>("hand");
    QTest::newRow("20 joints without the twenty-joint hand") << 20 << "ten joints";
    QTest::newRow("10 joints without the private hand") << 10 << "gripper";
    QTest::newRow("no count given, no hand") << 0 << "none";
}

void TstResistanceTestBackend::refusals()
{
    QFETCH(int, jointCount);
    QFETCH(QString, hand);
    kbtest::LeasedHand m1(sdk::KaldorM1::createHandByZlgcan(sdk::HandType::Right, 1, uint8_t(0), uint8_t(0)));
    kbtest::LeasedHand gripper(sdk::GrapnelG1::createHandByZlgcan(sdk::HandType::Right, 1, uint8_t(0), uint8_t(1)));
    ResistanceTestBackend b;
    b.setLease(hand == "ten joints" ? m1.lease() : hand == "gripper" ? gripper.lease() : HandLease(), jointCount);
    QSignalSpy running(&b, &ResistanceTestBackend::runningChanged);
    QSignalSpy folder(&b, &ResistanceTestBackend::outputDirChanged);
    sim::clearJournal();
    b.startTest();
    QCOMPARE(b.logText(), QStringLiteral("[错误] 无设备句柄"));
    QVERIFY(!b.isRunning());
    QCOMPARE(running.count(), 0);
    QCOMPARE(folder.count(), 0);
    QVERIFY(b.outputDir().isEmpty());
    QVERIFY(sim::journal().empty());
}

void TstResistanceTestBackend::tenJointRunOrderAndCharts()
{
    kbtest::LeasedHand hand(sdk::KaldorM1::createHandByZlgcan(sdk::HandType::Right, 1, uint8_t(0), uint8_t(0)));
    ResistanceTestBackend b;
    FakeTime time;
    time.install(b, *hand);
    b.setLease(hand.lease(), 10);

    QStringList events;
    connect(&b, &ResistanceTestBackend::logTextChanged, this,
            [&] { events << QStringLiteral("log:") + b.logText().section(QLatin1Char('\n'), -1); });
    connect(&b, &ResistanceTestBackend::progressValueChanged, this,
            [&] { events << QStringLiteral("progress:%1").arg(b.progressValue()); });
    connect(&b, &ResistanceTestBackend::chartModelsChanged, this, [&] { events << QStringLiteral("charts"); });
    connect(&b, &ResistanceTestBackend::runningChanged, this,
            [&] { events << QStringLiteral("running:%1").arg(b.isRunning()); });
    connect(&b, &ResistanceTestBackend::testFinished, this, [&] { events << QStringLiteral("finished"); });
    QSignalSpy pauses(&b, &ResistanceTestBackend::requestPausePolling);
    QSignalSpy resumes(&b, &ResistanceTestBackend::requestResumePolling);

    b.cancelTest(); // idle: only the flag, which the next start clears
    QVERIFY(events.isEmpty());
    // The sweep waits between its steps: it gets a thread of its own, not
    // one of the application's pool, which may all be taken.
    BusyGlobalPool busy;
    b.startTest();
    QVERIFY(b.isRunning());
    const QString folder = b.outputDir();
    QVERIFY(QFileInfo(folder).isDir());
    QVERIFY(QFileInfo(folder).fileName().startsWith(QStringLiteral("resistance_test_")));
    QCOMPARE(lines(b.logText()), QStringList({QStringLiteral("[信息] 输出目录: %1").arg(folder)}));
    b.startTest();
    QCOMPARE(lines(b.logText()).last(), QStringLiteral("[提示] 测试正在进行"));
    QCOMPARE(b.outputDir(), folder);

    QSignalSpy finished(&b, &ResistanceTestBackend::testFinished);
    QVERIFY(finished.wait(240000));
    QVERIFY(!b.isRunning());

    // Start: running, progress unchanged at 0, the cleared log, the folder line.
    QCOMPARE(events.mid(0, 3), QStringList({"running:1", "log:", QStringLiteral("log:[信息] 输出目录: %1").arg(folder)}));
    // The first file's reload follows its log line and precedes the next one.
    const int written = events.indexOf(QStringLiteral("log:[信息] 关节1 slow 已写入 joint_1_slow.csv"));
    QVERIFY(written > 0);
    QCOMPARE(events.value(written + 1), QStringLiteral("charts"));
    QVERIFY(events.value(written + 2).startsWith(QStringLiteral("log:")));
    QCOMPARE(events.count(QStringLiteral("charts")), 8 + 1);
    // Progress only grows, within 0..100; the last step already gave 100.
    int last = 0;
    for (const QString& e : std::as_const(events)) {
        if (!e.startsWith(QStringLiteral("progress:")))
            continue;
        const int p = e.mid(9).toInt();
        QVERIFY(p > last && p <= 100);
        last = p;
    }
    QCOMPARE(last, 100);
    QCOMPARE(events.mid(events.size() - 5),
             QStringList({"log:[信息] 已恢复 CVP 上报间隔 0 (0x28)", "log:[完成] 线程结束", "running:0", "charts",
                          "finished"}));
    QCOMPARE(pauses.count(), 0);
    QCOMPARE(resumes.count(), 0);

    // Joints 4, 7 and 9 are not swept; every other chart is thinned and ends
    // with the file's last sample.
    for (int i = 0; i < 20; ++i) {
        const int joint = i / 2 + 1;
        const int n = seriesSize(b, i);
        if (joint == 4 || joint == 7 || joint == 9) {
            QCOMPARE(n, 0);
            continue;
        }
        QVERIFY2(n > 1000 && n <= 12001, qPrintable(QString::number(n)));
    }
    QCOMPARE(seriesSize(b, 0), 91899 / 8 + 2); // slow: 91900 rows, step 8, plus the last row
    QCOMPARE(seriesSize(b, 1), 15459 / 2 + 2); // fast: 15460 rows, step 2, plus the last row
    QDir(folder).removeRecursively();
}

void TstResistanceTestBackend::runsWithinOneSecondKeepTheirFolders()
{
    // Run folders are named to the second: a run started within it gets a
    // folder of its own instead of overwriting the last run's files.
    kbtest::LeasedHand hand(sdk::KaldorM1::createHandByZlgcan(sdk::HandType::Right, 1, uint8_t(0), uint8_t(0)));
    ResistanceTestBackend b;
    FakeTime time;
    time.install(b, *hand);
    b.setLease(hand.lease(), 10);
    QSignalSpy finished(&b, &ResistanceTestBackend::testFinished);
    b.startTest();
    const QString first = b.outputDir();
    b.cancelTest();
    QVERIFY(finished.wait(60000));
    const QString summary = first + QStringLiteral("/peaks_summary.csv");
    QVERIFY(QFile::exists(summary));
    writeFile(first + QStringLiteral("/notes.txt"), "the first run's notes");
    const auto contents = [](const QString& folder) {
        QStringList out;
        for (const QString& name : QDir(folder).entryList(QDir::Files)) {
            QFile f(folder + QLatin1Char('/') + name);
            out << name + QLatin1Char(':') + QString::fromLatin1((f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray()).toHex());
        }
        return out;
    };
    const QStringList firstFiles = contents(first);
    const QStringList older = kbtest::takeComingSeconds(first, QStringLiteral("yyyyMMdd_HHmmss"), 10);
    QCOMPARE(older.size(), 10);

    b.startTest();
    const QString second = b.outputDir();
    b.cancelTest();
    QVERIFY(finished.wait(60000));
    QVERIFY2(second.endsWith(QStringLiteral("_2")), qPrintable(second));
    QVERIFY(QFile::exists(second + QStringLiteral("/peaks_summary.csv")));
    QCOMPARE(contents(first), firstFiles);
    for (const QString& folder : older)
        QVERIFY(QDir(folder).isEmpty());
    for (const QString& folder : older + QStringList{first, second})
        QDir(folder).removeRecursively();
}

void TstResistanceTestBackend::twentyJointInterval_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("expectedLog");
    QTest::addColumn<QStringList>("expectedSets");
    QTest::addColumn<int>("finalInterval");
    const int thrown = int(sim::FaultKind::Throw);
    const int other = int(sim::FaultKind::ThrowOther);
    QTest::newRow("read and restored") << "" << thrown
                                       << QStringList({"[信息] 已缓存请求间隔 15ms，临时设为 0ms",
                                                       "[信息] 已恢复请求间隔 15ms"})
                                       << QStringList({"SetRequestInterval(ms=0)", "SetRequestInterval(ms=15)"})
                                       << 15;
    // Without the old value nothing is changed and nothing is written back.
    QTest::newRow("read throws") << "GetRequestInterval" << thrown
                                 << QStringList({"[警告] 读取请求间隔失败: bus fault"}) << QStringList() << 33;
    QTest::newRow("read throws a non-standard value")
        << "GetRequestInterval" << other << QStringList({"[警告] 读取请求间隔失败: 未知异常"}) << QStringList() << 33;
    // A failed zeroing still restores the value that was read.
    QTest::newRow("zeroing throws") << "SetRequestInterval" << thrown
                                    << QStringList({"[警告] 设置请求间隔失败: bus fault",
                                                    "[信息] 已缓存请求间隔 15ms，临时设为 0ms",
                                                    "[信息] 已恢复请求间隔 15ms"})
                                    << QStringList({"SetRequestInterval(ms=0)", "SetRequestInterval(ms=15)"}) << 15;
}

void TstResistanceTestBackend::twentyJointInterval()
{
    QFETCH(QString, fault);
    QFETCH(int, kind);
    QFETCH(QStringList, expectedLog);
    QFETCH(QStringList, expectedSets);
    QFETCH(int, finalInterval);
    kbtest::LeasedHand hand(sdk::KaldorM4::createHandByZlgcan(sdk::HandType::Right, 1, uint8_t(0), uint8_t(0), "h", 1));
    hand->SetRequestInterval(15);
    ResistanceTestBackend b;
    FakeTime time;
    time.install(b, *hand);
    b.setLease(hand.lease(), 20);
    if (!fault.isEmpty()) {
        sim::Fault f{sim::FaultKind(kind), fault.toStdString(), 1};
        f.message = "bus fault";
        sim::addFault(*hand, f);
    }
    QStringList signalOrder;
    connect(&b, &ResistanceTestBackend::requestPausePolling, this, [&] { signalOrder << "pause"; });
    connect(&b, &ResistanceTestBackend::requestResumePolling, this, [&] { signalOrder << "resume"; });
    connect(&b, &ResistanceTestBackend::testFinished, this, [&] { signalOrder << "finished"; });
    QSignalSpy errors(&b, &ResistanceTestBackend::errorOccurred);
    sim::clearJournal();

    b.startTest();
    QCOMPARE(signalOrder, QStringList({"pause"}));
    QVERIFY(QFileInfo(b.outputDir()).fileName().startsWith(QStringLiteral("resistance_test_km4u_")));
    // Changed while the test runs: the restore still writes the value read at the start.
    hand->SetRequestInterval(33);
    b.cancelTest();
    QTRY_VERIFY_WITH_TIMEOUT(signalOrder.size() == 3, 60000);
    QCOMPARE(signalOrder, QStringList({"pause", "finished", "resume"}));
    QCOMPARE(errors.count(), 0);

    QStringList interval = lines(b.logText()).filter(QStringLiteral("请求间隔"));
    QCOMPARE(interval, expectedLog);
    QStringList sets;
    for (const auto& e : sim::journal())
        if (e.operation == "SetRequestInterval" && e.text != "SetRequestInterval(ms=33)")
            sets << QString::fromStdString(e.text);
    QCOMPARE(sets, expectedSets);
    QCOMPARE(sim::state(*hand).requestIntervalMs, finalInterval);
    QDir(b.outputDir()).removeRecursively();
}

void TstResistanceTestBackend::decimate_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("limit");
    QTest::addColumn<bool>("lastTimeNaN");
    QTest::addColumn<int>("expectedSize");
    QTest::addColumn<int>("expectedStep");
    QTest::newRow("empty") << 0 << 12000 << false << 0 << 1;
    QTest::newRow("exactly the limit") << 12000 << 12000 << false << 12000 << 1;
    QTest::newRow("one over the limit") << 12001 << 12000 << false << 6001 << 2;
    QTest::newRow("20000 rows: step 2 plus the last row") << 20000 << 12000 << false << 10001 << 2;
    QTest::newRow("limit below 3 keeps everything") << 50 << 2 << false << 50 << 1;
    QTest::newRow("100 rows, limit 30: step 4") << 100 << 30 << false << 25 + 1 << 4;
    // The last kept point is the last row, but its time is not a number.
    QTest::newRow("not-a-number time") << 7 << 3 << true << 3 + 1 << 3;
}

void TstResistanceTestBackend::decimate()
{
    QFETCH(int, n);
    QFETCH(int, limit);
    QFETCH(bool, lastTimeNaN);
    QFETCH(int, expectedSize);
    QFETCH(int, expectedStep);
    QVector<double> t, fb, cmd;
    for (int i = 0; i < n; ++i) {
        t << i * 0.5;
        fb << i + 1000;
        cmd << i;
    }
    if (lastTimeNaN && n > 0)
        t.last() = std::numeric_limits<double>::quiet_NaN();
    ResistanceTestBackend::decimateSeries(t, fb, cmd, limit);
    QCOMPARE(t.size(), expectedSize);
    QCOMPARE(fb.size(), expectedSize);
    QCOMPARE(cmd.size(), expectedSize);
    if (n == 0)
        return;
    // Kept rows are every step-th one, the three series together, and the
    // series end with the file's last row.
    const int regular = (n - 1) / expectedStep + 1;
    for (int k = 0; k < std::min<int>(regular, expectedSize); ++k) {
        QCOMPARE(cmd[k], double(k * expectedStep));
        QCOMPARE(fb[k], double(k * expectedStep + 1000));
    }
    QCOMPARE(cmd.last(), double(n - 1));
    QVERIFY(cmd.size() <= limit + 1 || limit < 3);
}

void TstResistanceTestBackend::pixelColumns_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("spikeAt"); // -1: none
    QTest::addColumn<bool>("whole");
    QTest::newRow("shorter than the width") << 300 << 400 << 150 << true;
    QTest::newRow("as long as the width") << 400 << 400 << 7 << true;
    QTest::newRow("no width: every point") << 12001 << 0 << 5000 << true;
    QTest::newRow("one-sample spike in the middle") << 12001 << 400 << 6007 << false;
    QTest::newRow("spike on the first sample") << 12001 << 400 << 0 << false;
    QTest::newRow("spike on the last sample") << 12001 << 400 << 12000 << false;
    QTest::newRow("one column") << 5000 << 1 << 2500 << false;
}

// A slow ramp with a one-sample spike: the reduced series keeps the spike,
// the first and the last point, stays in time order and holds at most four
// points per column; a series no longer than the width comes back whole.
void TstResistanceTestBackend::pixelColumns()
{
    QFETCH(int, n);
    QFETCH(int, columns);
    QFETCH(int, spikeAt);
    QFETCH(bool, whole);
    QVector<double> t, y;
    for (int i = 0; i < n; ++i) {
        t << 0.25 * (i + 1);
        y << 1000 + (i % 500);
    }
    if (spikeAt >= 0)
        y[spikeAt] = 4000;
    const QList<QPointF> out = ResistanceTestBackend::samplePixelColumns(t, y, t.first(), t.last(), columns);
    if (whole) {
        QCOMPARE(out.size(), qsizetype(n));
        for (int i = 0; i < n; ++i)
            QCOMPARE(out[i], QPointF(t[i], y[i]));
        return;
    }
    QVERIFY(out.size() < n);
    QVERIFY(out.size() <= 4 * columns);
    QCOMPARE(out.first(), QPointF(t.first(), y.first()));
    QCOMPARE(out.last(), QPointF(t.last(), y.last()));
    QVERIFY(out.contains(QPointF(t[spikeAt], 4000)));
    for (qsizetype i = 1; i < out.size(); ++i)
        QVERIFY(out[i].x() > out[i - 1].x());
}

// Fast triangles with noise, far more points than pixels: the reduced
// series passes exactly the pixels that all points pass, for both series
// a card draws. Plain thinning to as many points does not.
void TstResistanceTestBackend::pixelColumnsCoverSamePixels()
{
    QVector<double> t, fb, cmd;
    quint32 seed = 12345;
    const auto noise = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return double(seed >> 24) - 128.0;
    };
    for (int i = 0; i < 20000; ++i) {
        t << 0.25 * i;
        const int phase = i % 74;
        cmd << (phase < 37 ? phase : 74 - phase) * 100.0;
        fb << std::clamp(cmd.last() + noise(), 0.0, 4095.0);
    }
    fb[13001] = 4095; // a single spike
    const int width = 300;
    const int height = 120;
    for (const QVector<double>* y : {&fb, &cmd}) {
        const QList<QPointF> all = ResistanceTestBackend::samplePixelColumns(t, *y, 0, t.last(), 0);
        const QList<QPointF> reduced = ResistanceTestBackend::samplePixelColumns(t, *y, 0, t.last(), width);
        QVERIFY(reduced.size() <= 4 * width);
        QCOMPARE(all.size(), t.size());
        QVERIFY(rasterize(all, 0, t.last(), width, height) == rasterize(reduced, 0, t.last(), width, height));

        QVector<double> tt = t, a = *y, b = *y;
        ResistanceTestBackend::decimateSeries(tt, a, b, int(reduced.size()));
        QList<QPointF> thinned;
        for (qsizetype i = 0; i < tt.size(); ++i)
            thinned << QPointF(tt[i], a[i]);
        QVERIFY(rasterize(all, 0, t.last(), width, height) != rasterize(thinned, 0, t.last(), width, height));
    }
}

void TstResistanceTestBackend::readsAndLoadsFolder()
{
    QTemporaryDir dir;
    writeFile(dir.filePath("joint_1_slow.csv"),
              "t_ms,round,leg,cmd_pos,fb_pos,vel,cur\n"
              "1.500,0,up,10,20,0,0\n"
              "x,0,up,1,2,0,0\n"     // time not a number
              "2.0,0,up,11\n"        // four fields
              "\n"
              "2.5,0,up,,21,0,0\n"   // empty commanded field
              "3.000,0,down,12,22\n" // five fields are enough
              "4,0,down,13,-23,0,0\n"
              "5,0,down,14,-2");      // cut short: no line end
    writeFile(dir.filePath("joint_2_fast.csv"), "t_ms,round,leg,cmd_pos,fb_pos,vel,cur\n");
    writeFile(dir.filePath("joint_3_slow.csv"), "");

    QVector<double> t, fb, cmd;
    QVERIFY(ResistanceTestBackend::readResistanceCsv(dir.filePath("joint_1_slow.csv"), t, fb, cmd));
    QCOMPARE(t, QVector<double>({1.5, 3.0, 4.0}));
    QCOMPARE(cmd, QVector<double>({10, 12, 13}));
    QCOMPARE(fb, QVector<double>({20, 22, -23}));
    QVERIFY(!ResistanceTestBackend::readResistanceCsv(dir.filePath("joint_2_fast.csv"), t, fb, cmd));
    QVERIFY(!ResistanceTestBackend::readResistanceCsv(dir.filePath("joint_3_slow.csv"), t, fb, cmd));
    QVERIFY(!ResistanceTestBackend::readResistanceCsv(dir.filePath("missing.csv"), t, fb, cmd));

    ResistanceTestBackend b;
    // A first load fills entry 1 (joint 1 fast) from another folder; the
    // second load must empty it again.
    QTemporaryDir other;
    writeFile(other.filePath("joint_1_fast.csv"), "h\n1,0,up,2,3\n");
    b.loadFolder(other.path());
    QCOMPARE(seriesSize(b, 1), 1);

    QSignalSpy charts(&b, &ResistanceTestBackend::chartModelsChanged);
    QSignalSpy folder(&b, &ResistanceTestBackend::outputDirChanged);
    b.loadFolder(dir.path() + QStringLiteral("//./"));
    QCOMPARE(b.outputDir(), dir.path());
    QCOMPARE(folder.count(), 1);
    QCOMPARE(charts.count(), 1);
    QCOMPARE(lines(b.logText()).last(),
             QStringLiteral("[信息] 已从本地文件夹加载曲线: %1（检测到 3 个 CSV 文件）").arg(dir.path()));
    const QVariantMap first = b.chartModels().at(0).toMap();
    QCOMPARE(first.value("title").toString(), QStringLiteral("关节1 — 慢速"));
    QCOMPARE(numbers(first.value("tMs")), QList<double>({1.5, 3.0, 4.0}));
    QCOMPARE(numbers(first.value("fbPos")), QList<double>({20, 22, -23}));
    QCOMPARE(numbers(first.value("cmdPos")), QList<double>({10, 12, 13}));
    for (int i = 1; i < 20; ++i)
        QCOMPARE(seriesSize(b, i), 0);

    // An empty folder name changes nothing.
    b.loadFolder(QString());
    QCOMPARE(folder.count(), 1);

    // A long file: the chart holds what reading and thinning it give, a
    // bad row in the middle left out before the thinning counts.
    {
        QTemporaryDir longDir;
        QByteArray body = "t_ms,round,leg,cmd_pos,fb_pos,cur\n";
        for (int r = 0; r < 24001; ++r) {
            body += r == 9000 ? QByteArray("bad,0,up,1,2,0\n")
                              : QByteArray::number(r * 0.25, 'f', 3) + ",0,up," + QByteArray::number(r % 4096)
                                    + "," + QByteArray::number((r * 7) % 4096) + ",41\n";
        }
        writeFile(longDir.filePath("joint_1_slow.csv"), body);
        QVector<double> lt, lfb, lcmd;
        QVERIFY(ResistanceTestBackend::readResistanceCsv(longDir.filePath("joint_1_slow.csv"), lt, lfb, lcmd));
        QCOMPARE(lt.size(), 24000);
        ResistanceTestBackend::decimateSeries(lt, lfb, lcmd);
        b.loadFolder(longDir.path());
        const QVariantMap entry = b.chartModels().at(0).toMap();
        QCOMPARE(numbers(entry.value("tMs")), QList<double>(lt));
        QCOMPARE(numbers(entry.value("fbPos")), QList<double>(lfb));
        QCOMPARE(numbers(entry.value("cmdPos")), QList<double>(lcmd));
        QCOMPARE(b.chartPointCount(0), int(lt.size()));
        QCOMPARE(lt.size(), 12001); // every second row and the last one
        b.loadFolder(dir.path());
    }

    // The twenty-joint layout finds its files by case and joint.
    writeFile(dir.filePath("case4_joint_20.csv"), "t_ms,round,leg,cmd_pos,fb_pos,cur\n0.000,0,up,0,5,1\n");
    b.setLease(HandLease(), 20);
    b.loadFolder(dir.path());
    QCOMPARE(lines(b.logText()).last(),
             QStringLiteral("[信息] 已从本地文件夹加载曲线: %1（检测到 1 个 CSV 文件）").arg(dir.path()));
    QCOMPARE(seriesSize(b, 19), 1);
    QCOMPARE(seriesSize(b, 0), 0);
}

void TstResistanceTestBackend::readsRows_data()
{
    // Each body follows a header line; the expected rows as (t, cmd, fb).
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QList<QPointF>>("tAndCmd");
    QTest::addColumn<QList<double>>("fb");
    const QByteArray next = "9,0,up,8,7\n";
    QTest::newRow("engine row") << "1.25,0,up,10,20,0,0\n" + next << QList<QPointF>{{1.25, 10}, {9, 8}}
                                << QList<double>{20, 7};
    // A file cut by a full disk: a last line without its line end is no row,
    // however many fields it seems to hold.
    QTest::newRow("last line without line end")
        << next + "1.25,0,up,10,20" << QList<QPointF>{{9, 8}} << QList<double>{7};
    QTest::newRow("last line without line end, CR") << next + "1.25,0,up,10,20\r" << QList<QPointF>{{9, 8}}
                                                    << QList<double>{7};
    QTest::newRow("CR LF after the feedback") << "1.25,0,up,10,20\r\n" + next << QList<QPointF>{{1.25, 10}, {9, 8}}
                                              << QList<double>{20, 7};
    QTest::newRow("CR LF after more fields") << "1.25,0,up,10,20,5\r\n" + next
                                             << QList<QPointF>{{1.25, 10}, {9, 8}} << QList<double>{20, 7};
    QTest::newRow("signs and decimals") << "-0.5,0,down,-3.75,4095.125,1\n" + next
                                        << QList<QPointF>{{-0.5, -3.75}, {9, 8}} << QList<double>{4095.125, 7};
    QTest::newRow("leading plus") << "+2,0,up,+3,4\n" + next << QList<QPointF>{{2, 3}, {9, 8}}
                                  << QList<double>{4, 7};
    QTest::newRow("blanks around a number") << " 2 ,0,up,3,4\n" + next << QList<QPointF>{{2, 3}, {9, 8}}
                                            << QList<double>{4, 7};
    QTest::newRow("sixteen digits") << "1234567890123456,0,up,1,2\n" + next
                                    << QList<QPointF>{{1234567890123456.0, 1}, {9, 8}} << QList<double>{2, 7};
    QTest::newRow("exponent") << "1e3,0,up,1,2\n" + next << QList<QPointF>{{1000, 1}, {9, 8}}
                              << QList<double>{2, 7};
    QTest::newRow("empty fields 1 and 2") << "1,,,2,3\n" + next << QList<QPointF>{{1, 2}, {9, 8}}
                                          << QList<double>{3, 7};
    QTest::newRow("comma after the feedback") << "1,0,up,2,3,\n" + next << QList<QPointF>{{1, 2}, {9, 8}}
                                              << QList<double>{3, 7};
    QTest::newRow("two decimal points") << "1.2.3,0,up,1,2\n" + next << QList<QPointF>{{9, 8}} << QList<double>{7};
    QTest::newRow("empty commanded") << "1,0,up,,2\n" + next << QList<QPointF>{{9, 8}} << QList<double>{7};
    QTest::newRow("four fields") << "1,0,up,2\n" + next << QList<QPointF>{{9, 8}} << QList<double>{7};
    QTest::newRow("four fields, CR LF") << "1,0,up,2\r\n" + next << QList<QPointF>{{9, 8}} << QList<double>{7};
    QTest::newRow("a sign alone") << "-,0,up,1,2\n" + next << QList<QPointF>{{9, 8}} << QList<double>{7};
    QTest::newRow("letter after the feedback") << "1,0,up,2,3x,0\n" + next << QList<QPointF>{{9, 8}}
                                               << QList<double>{7};
    QTest::newRow("letter after the time") << "1s,0,up,2,3\n" + next << QList<QPointF>{{9, 8}}
                                           << QList<double>{7};
    QTest::newRow("line feed inside the fields") << "1,0\nup,2,3\n" + next << QList<QPointF>{{9, 8}}
                                                 << QList<double>{7};
}

// Rows as the engines write them and every other form, each followed by a
// good row that must still be read.
void TstResistanceTestBackend::readsRows()
{
    QFETCH(QByteArray, body);
    QFETCH(QList<QPointF>, tAndCmd);
    QFETCH(QList<double>, fb);
    QTemporaryDir dir;
    writeFile(dir.filePath("rows.csv"), "t_ms,round,leg,cmd_pos,fb_pos,cur\n" + body);
    QVector<double> t, b, c;
    QVERIFY(ResistanceTestBackend::readResistanceCsv(dir.filePath("rows.csv"), t, b, c));
    QList<QPointF> got;
    for (qsizetype i = 0; i < t.size(); ++i)
        got << QPointF(t[i], c[i]);
    QCOMPARE(got, tAndCmd);
    QCOMPARE(QList<double>(b), fb);
}

void TstResistanceTestBackend::piecesJoinLikeOnePass_data()
{
    // kind: what the file holds; shift: bytes added to the first row, moving
    // every later line across the boundaries between pieces; ending: 0 the
    // last line ended, 1 not ended, 2 the file cut right at the last
    // boundary, 3 one byte past it.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("shift");
    QTest::addColumn<int>("ending");
    QTest::newRow("empty file") << "empty" << 0 << 0;
    QTest::newRow("header only") << "header" << 0 << 0;
    QTest::newRow("header only, no line feed") << "header" << 0 << 1;
    for (int ending = 0; ending < 4; ++ending) {
        for (int shift = 0; shift < 32; ++shift)
            QTest::addRow("rows, shift %d, ending %d", shift, ending) << "rows" << shift << ending;
    }
}

// A file's rows are parsed in pieces side by side; joined, they are the rows
// one pass over the file gives, thinned the same, whatever line a boundary
// between two pieces falls into: a bad row, a CR LF row, a blank line, the
// last line with or without its line feed.
void TstResistanceTestBackend::piecesJoinLikeOnePass()
{
    QFETCH(QString, kind);
    QFETCH(int, shift);
    QFETCH(int, ending);
    const QByteArray header = "t_ms,round,leg,cmd_pos,fb_pos,cur";
    const qsizetype piece = ResistanceTestBackend::kChartPieceBytes;
    QByteArray file;
    int rowCount = 0;
    int badRows = 0;
    if (kind == QLatin1String("header")) {
        file = ending == 0 ? header + '\n' : header;
    } else if (kind == QLatin1String("rows")) {
        QByteArray body;
        QList<qsizetype> lineStarts;
        for (int r = 0; body.size() < 3 * piece + piece / 2; ++r) {
            lineStarts << body.size();
            body += QByteArray::number(r * 0.25, 'f', 3) + ",0,up," + QByteArray::number(r % 4096) + ","
                + QByteArray::number((r * 7) % 4096) + ",41" + QByteArray(r == 0 ? shift : 0, '0') + '\n';
        }
        rowCount = int(lineStarts.size());
        const auto lineAt = [&](qsizetype offset) {
            return qsizetype(std::upper_bound(lineStarts.begin(), lineStarts.end(), offset) - lineStarts.begin()) - 1;
        };
        // At each boundary between pieces one line changed without changing
        // its length: at the first the line holding the first byte after it
        // gets a time that is no number, at the second the line holding the
        // last byte before it is blanked, at the third the line after it has
        // CR LF (a row still). A boundary that falls between two lines has a
        // good row on its other side.
        for (int k = 1; k <= 3; ++k) {
            const qsizetype line = lineAt(k == 2 ? k * piece - 1 : k * piece);
            const qsizetype start = lineStarts.at(line);
            const qsizetype lineFeed = body.indexOf('\n', start);
            if (k == 1)
                body[start] = 'x';
            else if (k == 2)
                body.replace(start, lineFeed - start, QByteArray(lineFeed - start, ' '));
            else
                body[lineFeed - 1] = '\r';
            badRows += k < 3 ? 1 : 0;
        }
        if (ending == 1)
            body.chop(1);
        else if (ending >= 2)
            body.truncate(3 * piece + (ending - 2));
        file = header + '\n' + body;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("joint_1_slow.csv"));
    writeFile(path, file);

    QVector<double> t, fb, cmd;
    QCOMPARE(ResistanceTestBackend::readResistanceCsv(path, t, fb, cmd), kind == QLatin1String("rows"));
    if (kind == QLatin1String("rows")) {
        // A last line without its line end is left out.
        if (ending < 2)
            QCOMPARE(t.size(), rowCount - badRows - (ending == 1 ? 1 : 0));
        QVERIFY(t.size() > 2 * ResistanceTestBackend::kMaxChartPoints);
    }
    ResistanceTestBackend::decimateSeries(t, fb, cmd);

    ResistanceTestBackend b;
    b.reloadCharts(dir.path());
    const QVariantMap entry = b.chartModels().at(0).toMap();
    QCOMPARE(numbers(entry.value("tMs")), QList<double>(t));
    QCOMPARE(numbers(entry.value("fbPos")), QList<double>(fb));
    QCOMPARE(numbers(entry.value("cmdPos")), QList<double>(cmd));
    QCOMPARE(b.chartPointCount(0), int(t.size()));
}

void TstResistanceTestBackend::hostileFilesInARunFolder_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("link to /dev/zero") << "zero" << "not a regular file";
    QTest::newRow("pipe") << "pipe" << "not a regular file";
    QTest::newRow("larger than any sweep") << "large" << "larger than 268435456 bytes";
}

// A folder handed to the page may hold anything under a sweep's name: it is
// left out with a word in the log, and reading it neither waits for a writer
// that never comes nor fills memory from a device that never ends.
void TstResistanceTestBackend::hostileFilesInARunFolder()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("joint_1_slow.csv"));
    if (kind == QLatin1String("zero")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else if (kind == QLatin1String("pipe")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else {
        // Sparse: the size without the disk space.
        QFile big(path);
        QVERIFY(big.open(QIODevice::WriteOnly));
        QVERIFY(big.resize(qint64(257) * 1024 * 1024));
    }
    writeFile(dir.filePath(QStringLiteral("joint_1_fast.csv")), "h\n1,0,up,2,3\n");
    const QRegularExpression said(QStringLiteral("^\\[ResistanceTestBackend\\] cannot read %1: %2$")
                                      .arg(QRegularExpression::escape(path), QRegularExpression::escape(reason)));
    QTest::ignoreMessage(QtWarningMsg, said);
    QFuture<bool> read = QtConcurrent::run([path] {
        QVector<double> t, fb, cmd;
        return ResistanceTestBackend::readResistanceCsv(path, t, fb, cmd);
    });
    const bool done = QTest::qWaitFor([&read] { return read.isFinished(); }, 10000);
    if (!done && kind == QLatin1String("pipe")) {
        // Lets the waiting read go on, so that the test can end.
        ::close(::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK));
        read.waitForFinished();
    }
    QVERIFY(done);
    QVERIFY(!read.result());

    // The page loads the rest of the folder.
    ResistanceTestBackend b;
    QTest::ignoreMessage(QtWarningMsg, said);
    b.loadFolder(dir.path());
    QCOMPARE(seriesSize(b, 0), 0);
    QCOMPARE(seriesSize(b, 1), 1);
}

void TstResistanceTestBackend::destructionMidRun()
{
    kbtest::LeasedHand hand(sdk::KaldorM1::createHandByZlgcan(sdk::HandType::Right, 1, uint8_t(0), uint8_t(0)));
    auto* b = new ResistanceTestBackend;
    b->setLease(hand.lease(), 10);
    b->startTest();
    const QString folder = b->outputDir();
    // Real clock and sleeps: the engine now waits for the start pose to settle.
    QTRY_VERIFY_WITH_TIMEOUT(b->logText().contains(QStringLiteral("已置位")), 30000);
    delete b; // cancels the task; it keeps its lease until its last call
    // The owner lets go at once: the hand goes with the task's lease, and
    // nothing reaches it afterwards (a task still using it would show in the
    // sanitizer build too).
    const int id = hand.id();
    hand.close();
    QTRY_COMPARE_WITH_TIMEOUT(sim::journalCount("Close", id), 1, 10000);
    std::string last;
    std::string beforeLast;
    for (const sim::JournalEntry& e : sim::journal())
        if (e.hand == id) {
            beforeLast = last;
            last = e.operation;
        }
    QCOMPARE(last, std::string("Close"));
    QCOMPARE(beforeLast, std::string("SetCvpReportInterval"));
    QDir(folder).removeRecursively();
}

void TstResistanceTestBackend::nonStandardThrowStillFinishes()
{
    kbtest::LeasedHand hand(sdk::KaldorM1::createHandByZlgcan(sdk::HandType::Right, 1, uint8_t(0), uint8_t(0)));
    ResistanceTestBackend b;
    FakeTime time;
    time.install(b, *hand);
    b.setLease(hand.lease(), 10);
    sim::addFault(*hand, {sim::FaultKind::ThrowOther, "GetCvpReport", 1, 10});
    QSignalSpy errors(&b, &ResistanceTestBackend::errorOccurred);
    QSignalSpy finished(&b, &ResistanceTestBackend::testFinished);
    b.startTest();
    QVERIFY(finished.wait(60000));
    QVERIFY(!b.isRunning());
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.first().at(0).toString(), QStringLiteral("阻力测试"));
    QCOMPARE(errors.first().at(1).toString(), QStringLiteral("[异常] 未知异常"));
    const QStringList log = lines(b.logText());
    QCOMPARE(log.mid(log.size() - 2), QStringList({"[异常] 未知异常", "[完成] 线程结束"}));
    QDir(b.outputDir()).removeRecursively();
}

void TstResistanceTestBackend::identityReadsThrowingAnything_data()
{
    QTest::addColumn<int>("jointCount");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("folderStart");
    QTest::newRow("ten joints, serial number") << 10 << "GetProductSerialNumber" << "resistance_test_unknown_f";
    QTest::newRow("ten joints, version") << 10 << "GetVersionInfo" << "resistance_test_";
    QTest::newRow("twenty joints, vendor information") << 20 << "GetVendorInfo"
                                                       << "resistance_test_km4u_unknown_funknown_h";
}

void TstResistanceTestBackend::identityReadsThrowingAnything()
{
    // The folder name is read on the UI thread when the test starts: a
    // failure that is no std::exception must not end the program there.
    QFETCH(int, jointCount);
    QFETCH(QString, operation);
    QFETCH(QString, folderStart);
    kbtest::LeasedHand m1(sdk::KaldorM1::createHandByZlgcan(sdk::HandType::Right, 1, uint8_t(0), uint8_t(0)));
    kbtest::LeasedHand m4(sdk::KaldorM4::createHandByZlgcan(sdk::HandType::Right, 1, uint8_t(0), uint8_t(0), "h", 1));
    sdk::Kaldor& hand = jointCount == 20 ? static_cast<sdk::Kaldor&>(*m4) : static_cast<sdk::Kaldor&>(*m1);
    ResistanceTestBackend b;
    FakeTime time;
    time.install(b, hand);
    b.setLease(jointCount == 20 ? m4.lease() : m1.lease(), jointCount);
    sim::Fault f{sim::FaultKind::ThrowOther, operation.toStdString(), 2};
    sim::addFault(hand, f);
    QSignalSpy finished(&b, &ResistanceTestBackend::testFinished);
    b.startTest();
    QVERIFY(b.isRunning());
    const QString folder = QFileInfo(b.outputDir()).fileName();
    QVERIFY2(folder.startsWith(folderStart), qPrintable(folder));
    if (operation == QLatin1String("GetVersionInfo"))
        QVERIFY2(folder.contains(QStringLiteral("_funknown_h")), qPrintable(folder));
    b.cancelTest();
    QVERIFY(finished.wait(60000));
    QDir(b.outputDir()).removeRecursively();
}

void TstResistanceTestBackend::cancelWakesTheWaitAtOnce()
{
    // The cancel arrives just after the engine's wait found the flag clear
    // and before it sleeps: the wake-up must still reach it, so the task ends
    // at once instead of sleeping out its one-second settle.
    kbtest::LeasedHand hand(sdk::KaldorM1::createHandByZlgcan(sdk::HandType::Right, 1, uint8_t(0), uint8_t(0)));
    ResistanceTestBackend b;
    b.setLease(hand.lease(), 10);
    std::atomic_bool inWait{false};
    b.engineWaitCheckedForTest = [&b, &inWait] {
        if (inWait.exchange(true))
            return;
        const QDeadlineTimer deadline(10000);
        while (!b.cancelRequested() && !deadline.hasExpired())
            std::this_thread::yield();
    };
    QSignalSpy finished(&b, &ResistanceTestBackend::testFinished);
    b.startTest();
    QTRY_VERIFY_WITH_TIMEOUT(inWait.load(), 30000);
    QElapsedTimer sinceCancel;
    sinceCancel.start();
    b.cancelTest();
    // The settle the engine is in lasts 1000 ms.
    QTRY_VERIFY_WITH_TIMEOUT(!b.taskActive(), 5000);
    QVERIFY2(sinceCancel.elapsed() < 500, qPrintable(QString::number(sinceCancel.elapsed())));
    QTRY_COMPARE(finished.count(), 1);
    // The report interval was confirmed at once, so the first wait was the settle.
    QVERIFY(b.logText().contains(QStringLiteral("已设置 PLOT/CVP 上报间隔 2ms")));
    QVERIFY(b.logText().contains(QStringLiteral("已置位")));
    QDir(b.outputDir()).removeRecursively();
}

void TstResistanceTestBackend::englishTexts()
{
    QTranslator english;
    QVERIFY(english.load(QStringLiteral(":/i18n/app_en_US.qm")));
    QCoreApplication::installTranslator(&english);
    ResistanceTestBackend b;
    QCOMPARE(b.chartModels().at(3).toMap().value("title").toString(), QStringLiteral("Joint 2 — Fast"));
    b.startTest();
    QCOMPARE(b.logText(), QStringLiteral("[Error] No device handle"));
    QCoreApplication::removeTranslator(&english);
}

QTEST_GUILESS_MAIN(TstResistanceTestBackend)
#include "tst_resistancetestbackend.moc"
