// The serial aging worker against the simulated hand, and its workbook
// writer read back.
#include "app/AppPaths.h"
#include "app/xlsx/XlsxDocument.h"
#include "legacy/serial/aging/Communication.h"
#include "legacy/serial/aging/FileWriter.h"
#include "legacy/serial/protocol/VarkoHandController.h"
#include "serialsim/SimVarkoHand.h"
#include "support/SimDeviceThread.h"

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

using serialsim::SimVarkoHand;
using corvane::hmi::xlsx::Document;

namespace {

// Builds one writer row. The result flag marks the verdict, which goes to the sheet's second row
// instead of being appended and which lets the writer finish.
FileWriter::LogRow row(const QStringList& cells, bool result = false)
{
    FileWriter::LogRow r;
    r.cells = cells;
    r.isResult = result;
    return r;
}

// Ten positions in steps of 10 from base, so each joint's target can be told apart: action(2000)
// ends with 2090 for the tenth joint.
QList<uint16_t> action(uint16_t base)
{
    QList<uint16_t> a;
    for (int i = 0; i < 10; ++i)
        a.append(uint16_t(base + 10 * i));
    return a;
}

// Sets only what a run needs. The action names are fixed whatever actions are passed, and
// timedMode, positionCheck and fileSuffix keep their defaults until a test changes them.
AgingTestParameters parameters(int cycles, int intervalMs, QList<QList<uint16_t>> actions)
{
    AgingTestParameters p;
    p.actions = actions;
    p.intervals = {intervalMs};
    p.actionNames = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("None"), QStringLiteral("None")};
    p.cycleCount = cycles;
    return p;
}

// Member order matters here: the spies are built on the worker and so must follow it, and
// destruction in reverse order takes the worker down while the simulated hand still exists.
struct Rig {
    kbtest::SimDeviceThread<SimVarkoHand> sim;
    Communication worker;
    QSignalSpy status {&worker, &Communication::send_device_status};
    QSignalSpy log {&worker, &Communication::send_test_log};
    QSignalSpy progress {&worker, &Communication::send_prog_num};
    Rig()
    {
        worker.initialize();
        sim.run([](SimVarkoHand& d) { d.setInstantMotion(true); });
    }
    // The status is checked right after the call without waiting, as the worker lives on the
    // test's thread and reports 5 before connect_serial_port returns. An empty number makes the
    // worker read the hand's own; a 19-character one is written to the hand.
    bool connectHand(const QString& sn = QString())
    {
        worker.connect_serial_port(sim.portPath(), 460800, sn);
        return !status.isEmpty() && status.last().first().toInt() == 5;
    }
    QStringList lines() const
    {
        QStringList l;
        for (const auto& args : log)
            l << args.first().toString();
        return l;
    }
    // Both 6 and 8 end a run; 8 stands for one in which a motor was sampled above 50. Only the
    // latest status is looked at, so start from a connected state: a 6 left by an earlier run
    // would satisfy the wait at once.
    bool waitForEnd(int ms = 20000)
    {
        return QTest::qWaitFor([this] {
            return !status.isEmpty() && (status.last().first().toInt() == 6 || status.last().first().toInt() == 8);
        }, ms);
    }
};

} // namespace

class tst_AgingWorker : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test. A workbook left by an earlier run would push the same name to a "_2"
    // suffix and break the path comparisons.
    void init() { QDir(corvane::hmi::exportDir() + QStringLiteral("/aging_test")).removeRecursively(); }

    // Rows up to the "记录时间" heading are written as given, and later ones get a time stamp in
    // column 1 that moves their cells one column right. So "51", the first cell of the first
    // reading, is read back at row 4, column 2.
    void writerLaysOutTheSheet()
    {
        FileWriter writer;
        writer.setFileName(QStringLiteral("X_2025-01-02_03-04-05"));
        writer.setRunning(true);
        writer.start();
        writer.enqueueRow(row({QStringLiteral("SN"), QStringLiteral("测试项")}));
        // Holds sheet row 2 open, where the verdict is read back although it is queued after the
        // readings.
        writer.enqueueRow(row({}));
        writer.enqueueRow(row({QStringLiteral("记录时间"), QStringLiteral("1#")}));
        writer.enqueueRow(row({QStringLiteral("51"), QStringLiteral("50"), QStringLiteral("-3"), QStringLiteral("x")}));
        writer.enqueueRow(row({QStringLiteral("合格")}, true));
        writer.enqueueRow(row({QStringLiteral("7")})); // behind the result: still written
        // No stop() is called: the result row alone ends the writer, and its file may be read only
        // once the thread has finished.
        QVERIFY(writer.wait(10000));
        const QString path = corvane::hmi::exportDir() + QStringLiteral("/aging_test/X_2025-01-02_03-04-05.xlsx");
        QCOMPARE(writer.filePath(), path);
        Document doc(path);
        QVERIFY2(doc.isLoaded(), qPrintable(doc.errorString()));
        QCOMPARE(doc.read(1, 2).toString(), QStringLiteral("测试项"));
        QCOMPARE(doc.read(2, 1).toString(), QStringLiteral("合格"));
        QCOMPARE(doc.read(3, 1).toString(), QStringLiteral("记录时间"));
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d$")).match(doc.read(4, 1).toString()).hasMatch());
        QCOMPARE(doc.read(4, 2).toDouble(), 51.0);
        QCOMPARE(doc.read(4, 3).toDouble(), 50.0);
        QCOMPARE(doc.read(4, 4).toDouble(), -3.0);
        // "x" is not a number and is stored as 0, so the cell stays numeric.
        QCOMPARE(doc.read(4, 5).toDouble(), 0.0);
        QCOMPARE(doc.read(5, 2).toDouble(), 7.0);
        QVERIFY(!doc.read(6, 1).isValid());

        // The formats, as a spreadsheet program reads them: 51 hot (yellow
        // fill, thin border), 50 normal (16 pt), the header 16 pt.
        QProcess python;
        // An independent reader checks the styles, so a mistake shared by this project's own
        // reading and writing code would still show. The machine needs python3 at this path with
        // openpyxl installed.
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import openpyxl,sys\n"
                                     "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
                                     "for c in ('B4','C4','A1'):\n"
                                     "  x=ws[c]; print(c, x.fill.fill_type, str(x.fill.fgColor.rgb)[-6:], x.border.left.style, x.font.sz)\n"),
                      path});
        QVERIFY(python.waitForFinished(30000));
        const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'));
        // If the script fails, its output splits into fewer than three lines and its error text
        // becomes the failure message, before lines is indexed.
        QVERIFY2(lines.size() >= 3, qPrintable(QString::fromUtf8(python.readAllStandardError())));
        QCOMPARE(lines[0], QStringLiteral("B4 solid FFFF00 thin 11.0"));
        QCOMPARE(lines[1], QStringLiteral("C4 None 000000 None 16.0"));
        QCOMPARE(lines[2], QStringLiteral("A1 None 000000 None 16.0"));
    }

    // Workbooks are named to the second of the start: a second run within
    // it keeps the first workbook and is saved under a name of its own.
    void workbooksOfOneSecondKeepTheirFiles()
    {
        QStringList paths;
        for (const QString& result : {QStringLiteral("第一次"), QStringLiteral("第二次")}) {
            FileWriter writer;
            writer.setFileName(QStringLiteral("SN_2025-01-02_03-04-05"));
            writer.setRunning(true);
            writer.start();
            writer.enqueueRow(row({QStringLiteral("SN")}));
            writer.enqueueRow(row({QStringLiteral("记录时间")}));
            writer.enqueueRow(row({result}, true));
            // The first workbook must be on disk before the second writer looks for a free name,
            // or there would be no clash to resolve.
            QVERIFY(writer.wait(10000));
            // filePath() is read after the wait, because the name actually used can differ from
            // the one set: the second run gets "_2".
            paths << writer.filePath();
        }
        const QString folder = corvane::hmi::exportDir() + QStringLiteral("/aging_test/");
        QCOMPARE(paths, (QStringList{folder + QStringLiteral("SN_2025-01-02_03-04-05.xlsx"),
                                     folder + QStringLiteral("SN_2025-01-02_03-04-05_2.xlsx")}));
        QCOMPARE(Document(paths[0]).read(2, 1).toString(), QStringLiteral("第一次"));
        QCOMPARE(Document(paths[1]).read(2, 1).toString(), QStringLiteral("第二次"));
    }

    // Stopping before a single row is queued still has to leave a loadable workbook, with the
    // verdict cell empty.
    void writerStopSavesWithoutResult()
    {
        FileWriter writer;
        writer.setFileName(QStringLiteral("stopped"));
        writer.start();
        writer.stop();
        QVERIFY(writer.wait(10000));
        Document doc(writer.filePath());
        QVERIFY(doc.isLoaded());
        QVERIFY(!doc.read(2, 1).isValid());
    }

    void connectReadsTheSerialNumber()
    {
        Rig rig;
        QSignalSpy sn(&rig.worker, &Communication::send_sn_signals);
        QVERIFY(rig.connectHand());
        QCOMPARE(sn.count(), 1);
        QCOMPARE(sn.first().first().toString(), QStringLiteral("KB10SIM000000000001"));
        // A 19-character number is written to the hand, read back and not sent to the page.
        rig.worker.disconnect_serial_port();
        QVERIFY(rig.connectHand(QStringLiteral("NEWSERIAL0000000019")));
        QCOMPARE(sn.count(), 1);
        QCOMPARE(rig.sim.get<QByteArray>([](SimVarkoHand& d) { return d.serialNumber(); }), QByteArray("NEWSERIAL0000000019"));
        rig.worker.disconnect_serial_port();
        // A port that cannot be opened is reported as status 3 within the call.
        rig.worker.connect_serial_port(QStringLiteral("/dev/no-such-port"), 460800, QString());
        QCOMPARE(rig.status.last().first().toInt(), 3);
    }

    // The next hand on the station, of another id, is asked from the
    // broadcast id again: its own serial number comes back.
    void aSecondHandOnTheNextConnection()
    {
        Rig rig;
        QSignalSpy sn(&rig.worker, &Communication::send_sn_signals);
        QVERIFY(rig.connectHand());
        rig.worker.disconnect_serial_port();
        kbtest::SimDeviceThread<SimVarkoHand> next;
        next.run([](SimVarkoHand& d) {
            d.setDeviceId(5);
            d.setSerialNumber("KB10SIM000000000005");
        });
        // Connects directly, as connectHand() would go back to the rig's own hand.
        rig.worker.connect_serial_port(next.portPath(), 460800, QString());
        QCOMPARE(rig.status.last().first().toInt(), 5);
        QCOMPARE(sn.count(), 2);
        QCOMPARE(sn.last().first().toString(), QStringLiteral("KB10SIM000000000005"));
        QCOMPARE(rig.worker.controller()->deviceId, uint16_t(5));
    }

    // One tick does two different jobs: it lists ports while disconnected, and publishes and
    // requests readings once connected. The port count therefore stays at 1 after the connection.
    void samplingTicks()
    {
        Rig rig;
        QSignalSpy ports(&rig.worker, &Communication::send_port_nums);
        QSignalSpy maxTemp(&rig.worker, &Communication::send_max_temp);
        rig.worker.timer_update();
        QCOMPARE(ports.count(), 1);
        QVERIFY(rig.connectHand());
        rig.sim.run([](SimVarkoHand& d) { d.setTemperature(4, 47); });
        rig.worker.timer_update(); // requests; the values come with the next tick
        // Joints count from 1 in the simulated hand and from 0 in the controller, so joint 4 is
        // index 3.
        QVERIFY(QTest::qWaitFor([&] { return rig.worker.controller()->temperatures[3] == 47; }, 3000));
        rig.worker.timer_update();
        QCOMPARE(maxTemp.last().at(0).value<uint16_t>(), uint16_t(47));
        QCOMPARE(ports.count(), 1);
    }

    void countModeRunsItsCycles()
    {
        Rig rig;
        QVERIFY(rig.connectHand());
        rig.worker.start_test(parameters(3, 20, {action(1000), action(2000)}));
        QVERIFY(rig.waitForEnd());
        QCOMPARE(rig.status.last().first().toInt(), 6);
        QList<double> values;
        for (const auto& args : rig.progress)
            values << args.first().toDouble();
        QCOMPARE(values.size(), 3);
        // A third of 100 has no exact binary form, hence the fuzzy comparison; the last step must
        // be exactly 100.
        QVERIFY(qFuzzyCompare(values[0], 100.0 / 3));
        QCOMPARE(values[2], 100.0);
        QVERIFY(rig.lines().first().endsWith(QStringLiteral(" 开始测试")));
        QVERIFY(rig.lines().last().endsWith(QStringLiteral(" 测试完成。测试次数：3")));
        // The last commanded action reached the hand.
        QCOMPARE(rig.sim.get<uint16_t>([](SimVarkoHand& d) { return d.targets()[9]; }), uint16_t(2090));
        // The end status can come before the writer's thread has saved the file.
        QVERIFY(rig.worker.fileWriter()->wait(10000));
        Document doc(rig.worker.fileWriter()->filePath());
        QVERIFY2(doc.isLoaded(), qPrintable(rig.worker.fileWriter()->filePath()));
        QCOMPARE(doc.read(1, 12).toString(), QStringLiteral("测试结果"));
        QCOMPARE(doc.read(2, 1).toString(), QStringLiteral("KB10SIM000000000001"));
        QCOMPARE(doc.read(2, 5).toString(), QStringLiteral("3"));
        QCOMPARE(doc.read(2, 7).toString(), QStringLiteral("20"));
        QCOMPARE(doc.read(2, 12).toString(), QStringLiteral("合格"));
        // Column 1 holds the time, so motor n has its heading in column n + 1, and the tenth
        // stands in column 11.
        QCOMPARE(doc.read(3, 11).toString(), QStringLiteral("10#"));
    }

    // With a count of 0 the limit is already reached at the first tick, so the run completes
    // without reporting any progress.
    void zeroCyclesEndsAtTheFirstTick()
    {
        Rig rig;
        QVERIFY(rig.connectHand());
        rig.worker.start_test(parameters(0, 10, {action(500)}));
        QVERIFY(rig.waitForEnd());
        QVERIFY(rig.lines().last().endsWith(QStringLiteral(" 测试完成。测试次数：0")));
        QCOMPARE(rig.progress.count(), 0);
    }

    void twoHoursEndEitherMode()
    {
        Rig rig;
        // The test moves this clock by hand, so two hours pass in moments. 3600 of 7200 seconds
        // must read as 50 percent, and the further 3601 bring the total to 7201, just past the
        // end.
        qint64 now = 1'700'000'000;
        rig.worker.setSecondsClock([&] { return now; });
        QVERIFY(rig.connectHand());
        // A million cycles cannot be reached here, so only the clock can end the run.
        AgingTestParameters p = parameters(1000000, 10, {action(500)});
        p.timedMode = 2;
        rig.worker.start_test(p);
        // Two progress reports show that the run is under way before the clock jumps; the elapsed
        // time is then measured from the earlier value.
        QVERIFY(QTest::qWaitFor([&] { return rig.progress.count() >= 2; }, 5000));
        now += 3600;
        QVERIFY(QTest::qWaitFor([&] { return qFuzzyCompare(rig.progress.last().first().toDouble(), 50.0); }, 5000));
        now += 3601;
        QVERIFY(rig.waitForEnd());
        QVERIFY(rig.lines().last().contains(QStringLiteral(" 测试完成。测试次数：")));
    }

    // A joint may be off by 100 at most, in either direction, and each joint beyond that logs a
    // line of its own: -200, 300 and 150 give three.
    void positionCheck_data()
    {
        QTest::addColumn<QList<int>>("offsets"); // per joint
        QTest::addColumn<int>("missLines");
        QTest::newRow("exactly 100 passes") << QList<int> {100, 0, 0, 0, 0, 0, 0, 0, 0, 0} << 0;
        QTest::newRow("101 misses") << QList<int> {0, 101, 0, 0, 0, 0, 0, 0, 0, 0} << 1;
        QTest::newRow("three joints off") << QList<int> {-200, 0, 300, 0, 0, 0, 0, 0, 0, 150} << 3;
    }
    void positionCheck()
    {
        QFETCH(QList<int>, offsets);
        QFETCH(int, missLines);
        Rig rig;
        QVERIFY(rig.connectHand());
        rig.sim.run([&](SimVarkoHand& d) {
            for (int j = 0; j < 10; ++j)
                d.setPositionOffset(j + 1, offsets[j]);
        });
        AgingTestParameters p = parameters(3, 30, {action(1000)});
        p.positionCheck = 2;
        rig.worker.start_test(p);
        QVERIFY(rig.waitForEnd());
        const QStringList lines = rig.lines();
        // Counts only the lines logged at cycle 2, so misses reported at another count do not add
        // to the number of joints.
        QCOMPARE(int(lines.filter(QStringLiteral(" 动作执行不到位。测试次数：2")).size()), missLines);
        if (missLines == 0)
            QVERIFY(lines.last().endsWith(QStringLiteral(" 测试完成。测试次数：3")));
    }

    void deviceErrorStopsTheTest()
    {
        Rig rig;
        QVERIFY(rig.connectHand());
        rig.sim.run([](SimVarkoHand& d) { d.setErrorCode(0x21); });
        // The code is fetched and awaited before the start, so the controller already holds it at
        // the first tick and the run stops with 0 cycles done.
        rig.worker.controller()->requestErrorCode();
        QVERIFY(QTest::qWaitFor([&] { return rig.worker.controller()->errorCode == 0x21; }, 3000));
        rig.worker.start_test(parameters(5, 10, {action(500)}));
        QVERIFY(rig.waitForEnd());
        QVERIFY(rig.lines().last().contains(QStringLiteral("设备断开或出错, 测试停止。测试次数：0")));
    }

    // One threshold for trigger, watcher and log line: 60 starts nothing, 61
    // starts one watcher, logged as above 60, that ends once no motor is
    // above 60.
    void coolDownWatcher()
    {
        Rig rig;
        QVERIFY(rig.connectHand());
        // Two ticks are needed: the first requests the reading, and once the controller has it the
        // second copies it into the worker's own sample, which is what the cool-down check uses.
        auto sampleTemperature = [&](int celsius) {
            rig.sim.run([celsius](SimVarkoHand& d) { d.setTemperature(3, celsius); });
            rig.worker.timer_update();
            QVERIFY(QTest::qWaitFor([&] { return int8_t(rig.worker.controller()->temperatures[2]) == celsius; }, 3000));
            rig.worker.timer_update();
        };
        sampleTemperature(60);
        rig.worker.start_test(parameters(1000, 20, {action(500), action(600)}));
        QTest::qWait(100);
        QCOMPARE(rig.lines().filter(QStringLiteral("温度超过了60摄氏度：")).size(), 0);
        sampleTemperature(61);
        QVERIFY(QTest::qWaitFor([&] { return rig.worker.isCoolingDown(); }, 3000));
        // About five more action ticks of 20 ms pass while the motor is still hot; they must not
        // start or log a second watcher.
        QTest::qWait(100);
        QCOMPARE(rig.lines().filter(QStringLiteral("温度超过了60摄氏度：")).size(), 1);
        sampleTemperature(59);
        QVERIFY(QTest::qWaitFor([&] { return !rig.worker.isCoolingDown(); }, 3000));
        rig.worker.stop_test(0);
        QCOMPARE(rig.status.last().first().toInt(), 8); // 61 was above 50 at its sample
    }

    // A motor that stays hot: the watcher gives up, stops the action timer on
    // the worker's thread and leaves the test running; pause and resume
    // restart the timer.
    void coolDownTimeoutStopsTheActions()
    {
        Rig rig;
        QVERIFY(rig.connectHand());
        rig.worker.setCoolDownLimitMs(200);
        rig.sim.run([](SimVarkoHand& d) { d.setTemperature(1, 70); });
        rig.worker.timer_update();
        QVERIFY(QTest::qWaitFor([&] { return rig.worker.controller()->temperatures[0] == 70; }, 3000));
        rig.worker.timer_update();
        rig.worker.start_test(parameters(100000, 10, {action(500)}));
        QVERIFY(QTest::qWaitFor([&] { return rig.worker.isCoolingDown(); }, 3000));
        // The motor is still at 70, so the watcher can only have ended by reaching its 200 ms
        // limit.
        QVERIFY(QTest::qWaitFor([&] { return !rig.worker.isCoolingDown(); }, 5000));
        QTest::qWait(50); // the posted stop runs
        const int cycles = rig.worker.cycles();
        QTest::qWait(150);
        // 150 ms would have given around fifteen ticks of 10 ms, so an unchanged count shows that
        // the timer has stopped, while isRunning() stays true.
        QCOMPARE(rig.worker.cycles(), cycles);
        QVERIFY(rig.worker.isRunning());
        rig.worker.stop_test(1);
        rig.worker.stop_test(2);
        QVERIFY(QTest::qWaitFor([&] { return rig.worker.cycles() > cycles; }, 3000));
        rig.worker.stop_test(0);
    }

    void pauseAndResume()
    {
        Rig rig;
        QVERIFY(rig.connectHand());
        rig.worker.start_test(parameters(1000, 10, {action(500)}));
        QVERIFY(QTest::qWaitFor([&] { return rig.worker.cycles() > 2; }, 5000));
        rig.worker.stop_test(1);
        // No event loop runs between the pause and this read, so no tick can slip in and the count
        // is the one at the pause.
        const int cycles = rig.worker.cycles();
        QTest::qWait(100);
        QCOMPARE(rig.worker.cycles(), cycles);
        rig.worker.stop_test(2);
        QVERIFY(QTest::qWaitFor([&] { return rig.worker.cycles() > cycles; }, 5000));
        // Disconnecting during a run also ends it, and status 6 is the last thing reported.
        rig.worker.disconnect_serial_port();
        QCOMPARE(rig.status.last().first().toInt(), 6);
    }

    void workbookNameIsOneFileComponent()
    {
        Rig rig;
        // This number is 19 characters long like a real one, so it is accepted by the hand and
        // reaches the workbook name with its separators and dots.
        QVERIFY(rig.connectHand(QStringLiteral("../../evil/name:x*1")));
        AgingTestParameters p = parameters(0, 10, {action(500)});
        p.fileSuffix = QStringLiteral("../up\\x");
        rig.worker.start_test(p);
        const QString name = rig.worker.workbookName();
        QVERIFY2(!name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QStringLiteral("..")),
                 qPrintable(name));
        QVERIFY(rig.waitForEnd());
        QVERIFY(rig.worker.fileWriter()->wait(10000));
        QVERIFY(QFileInfo::exists(rig.worker.fileWriter()->filePath()));
        // Beyond the name itself, the saved file must lie directly in the export folder: neither
        // the serial number nor the suffix may add or climb a directory.
        QCOMPARE(QFileInfo(rig.worker.fileWriter()->filePath()).absolutePath(),
                 QDir(corvane::hmi::exportDir() + QStringLiteral("/aging_test")).absolutePath());
    }
};

// A core application is enough: the worker's timers and posted calls need an event loop but no
// display.
QTEST_GUILESS_MAIN(tst_AgingWorker)
#include "tst_agingworker.moc"
