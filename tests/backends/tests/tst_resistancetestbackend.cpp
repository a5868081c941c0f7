// The resistance test backend: refusals, the order in which the engine's
// queued log, progress, chart reloads and the finishing step arrive, the
// twenty-joint request interval cached and restored (guarded), destruction
// while a test runs (meant for the sanitizer build too), identity reads that
// throw anything, and a cancel that arrives as the engine's wait begins. Its
// charts read from a run's files are tst_resistancechartfiles.
#include "ResistanceBackendSupport.h"

#include "kaldor/SimControl.h"
#include "kaldor/kaldor.h"
#include "support/BusyGlobalPool.h"
#include "support/LeasedHand.h"
#include "support/NameClash.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTranslator>
#include <QtTest>

#include <atomic>
#include <memory>

using namespace corvane::hmi;
using namespace resistancetest;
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
