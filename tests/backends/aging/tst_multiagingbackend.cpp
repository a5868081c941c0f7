// The multi-device aging model: slots, connections, runs and their CSV files,
// against the simulated hand library.

#include "backends/aging/MultiAgingBackend.h"

#include "app/AppPaths.h"
#include "app/FileLog.h"
#include "backends/control/ActionConfigService.h"
#include "kaldor/SimControl.h"
#include "support/CsvFile.h"
#include "support/FileSizeLimit.h"
#include "support/NameClash.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTranslator>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <set>

using namespace corvane::hmi;
namespace sim = corvane::kaldor::sim;
using PT = corvane::kaldor::ProductType;

namespace {

// Keys count from 1 and each value is base plus its key number, so action("Short", 6, 400) holds
// pos_axis_1 = 401 up to pos_axis_6 = 406. A number seen in a journal line or CSV cell therefore
// tells both the action and the joint it came from.
QJsonObject action(const QString& name, int count, int base)
{
    QJsonObject o;
    o.insert(QStringLiteral("name"), name);
    for (int j = 1; j <= count; ++j)
        o.insert(QStringLiteral("pos_axis_%1").arg(j), base + j);
    return o;
}

// Positions of the test actions: A 10 values from 101, B from 201, Long 12
// values from 301, Short 6 values from 401.
QString writeActionFile(const QString& dir)
{
    const QString path = dir + QStringLiteral("/actions.json");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QJsonDocument(QJsonArray{action("A", 10, 100), action("B", 10, 200), action("Long", 12, 300),
                                     action("Short", 6, 400), action("G", 1, 500)})
                .toJson());
    // The QFile is a local object, so it is flushed and closed as the function returns; the caller
    // can load the path straight away and finds the whole document.
    return path;
}

// Returns the device log as lines without their time stamps, so tests can compare whole lines
// whatever second they were written in. Tags that belong to the text, such as "[VendorInfo]",
// stay, because a line is cut at most once and only where a closing bracket stands at index 9.
QStringList logLines(MultiAgingBackend& b, int index)
{
    // Skipping empty parts makes an empty log an empty list; a plain split would return one empty
    // string.
    QStringList lines = b.agingLog(index).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Drop the "[HH:mm:ss] " stamp.
    for (QString& l : lines)
        if (l.startsWith(QLatin1Char('[')) && l.size() > 11 && l.at(9) == QLatin1Char(']'))
            l = l.mid(11);
    return lines;
}

// The newest hand the library opened.
int newestHand()
{
    // Picks the highest hand id in the journal, or 0 when no hand has been recorded. Call it right
    // after the connect it is meant for: a later connect raises the result, and clearing the
    // journal loses the id.
    int id = 0;
    for (const auto& e : sim::journal())
        id = std::max(id, e.hand);
    return id;
}

// Filters the journal by hand and by exact operation name and keeps its order, so element 0 is
// that hand's first such call. Tests use this to tell the steps of a run apart by index.
std::vector<sim::JournalEntry> handCalls(int hand, const std::string& op)
{
    std::vector<sim::JournalEntry> out;
    for (const auto& e : sim::journal())
        if (e.hand == hand && e.operation == op)
            out.push_back(e);
    return out;
}

using Csv = kbtest::CsvFile;
using kbtest::readCsv;

// Looks the cells up by header text instead of by fixed position, because the columns in front of
// a group depend on the run's options. A missing column gives indexOf -1, for which value()
// returns an empty string, so the comparison fails without an access out of range.
QStringList cellsOf(const Csv& csv, const QStringList& row, const QString& prefixPattern, int n)
{
    QStringList out;
    for (int j = 1; j <= n; ++j)
        out << row.value(int(csv.header.indexOf(prefixPattern.arg(j))));
    return out;
}

// Returns an empty array for an empty file and for one that can't be opened alike; callers compare
// the result with content they know is not empty.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Four selections with no action in them. Tests pass it where the actions don't matter, as when
// start() is used to stop a running slot, and where a slot without a chosen action is wanted.
const QStringList kFour{QStringLiteral("None"), QStringLiteral("None"), QStringLiteral("None"), QStringLiteral("None")};

} // namespace

// Each test builds its own backend on the stack, while the action store and the temporary folder
// are shared by the whole class. The simulated library and the export folder are global too, which
// is why init() resets them before each test and data row.
class TstMultiAgingBackend : public QObject {
    Q_OBJECT

private:
    // The object handed to ensureInstance. It is a member so that it outlives the backends the
    // tests create, which take their action names and positions from the store set up with it.
    std::unique_ptr<QObject> storeOwner_;
    // Holds the action file and is deleted together with the test object, so the file stays
    // readable for tests that load it again.
    QTemporaryDir dir_;

    // Connects a slot with product 0 over link 0 unless told otherwise, and passes the slot number
    // on as CAN device index. QVERIFY returns from this helper alone: after a failed connect the
    // failure is recorded, but the calling test goes on.
    void connectSlot(MultiAgingBackend& b, int index, int product = 0, int conn = 0)
    {
        b.connectDevice(index, product, 0, conn, QStringLiteral("ttySIM0"), 0, index % 16, 0);
        QVERIFY(b.isDeviceConnected(index));
    }

    // Shortens startStopAging with defaults for a finite, position-only run without CSV and
    // without tactile reads. The call is a toggle: on a slot that is already running it asks the
    // run to stop and its other arguments start nothing, which several tests use as their stop.
    void start(MultiAgingBackend& b, int index, const QStringList& actions, const QVariantList& intervals,
               int repeat, bool infinite = false, int mode = 0, bool csv = false, bool tactile = false,
               bool current = true, bool error = true, const QVariantList& torques = {},
               const QVariantList& velocities = {})
    {
        b.startStopAging(index, actions, intervals, repeat, infinite, mode, csv, tactile, current, error, torques,
                         velocities);
    }

    // Waits in two stages, first for the running flag and then for the closing log line. The
    // waiting macros process events meanwhile, and that is what delivers notices queued from the
    // run to the backend; a plain sleep here would leave them undelivered.
    static void waitIdle(MultiAgingBackend& b, int index, int timeoutMs = 10000)
    {
        QTRY_VERIFY_WITH_TIMEOUT(!b.isAgingRunning(index), timeoutMs);
        // The end notice is queued behind the last data posts.
        QTRY_VERIFY_WITH_TIMEOUT(b.agingLog(index).contains(QStringLiteral("测试结束")), timeoutMs);
    }

private slots:
    void initTestCase()
    {
        // Comes first because it redirects the standard paths to test locations. init() later
        // deletes a folder below the export folder, so paths must not be resolved before this is
        // set.
        QStandardPaths::setTestModeEnabled(true);
        storeOwner_ = std::make_unique<QObject>();
        ActionConfigService::ensureInstance(storeOwner_.get());
        QVERIFY(ActionConfigService::instance()->loadFromFile(writeActionFile(dir_.path())));
    }

    // Runs before each test function and before each row of a data-driven one, so journals,
    // scripts and leftover library faults don't leak from one case into the next.
    void init()
    {
        sim::reset();
        QDir(exportDir() + QStringLiteral("/aging_test")).removeRecursively();
        // The name may also belong to a plain file: csvWriteFailureShowsOnce puts one there, and
        // if that test stops at a failed check its own clean-up is skipped. removeRecursively
        // deals with the folder, this call with the file.
        QFile::remove(exportDir() + QStringLiteral("/aging_test"));
    }

    // Fixes the starting values other tests count on, above all the 8 slots: shrinking, growing
    // and removal tests work out their expected counts from that number.
    void newObjectState()
    {
        MultiAgingBackend b(nullptr);
        QCOMPARE(b.deviceCount(), 8);
        QCOMPARE(b.maxDeviceCount(), 16);
        QCOMPARE(b.connectedCount(), 0);
        QVERIFY(!b.anyRunning());
        QCOMPARE(b.agingProductNames(), (QStringList{"Kaldor M1", "Kaldor M3", "Grapnel G3"}));
        QCOMPARE(b.actionNames().first(), QStringLiteral("None"));
        QVERIFY(b.actionNames().contains(QStringLiteral("A")));
        // A backend built on the stack registers itself as the instance, so code that asks for the
        // instance reaches the object under test.
        QCOMPARE(MultiAgingBackend::instance(), &b);
    }

    // The rows for 7 and -1 expect the same values as product 0, which sets the rule that an index
    // outside the list falls back to the first product on both sides of the range.
    void productRules_data()
    {
        QTest::addColumn<int>("product");
        QTest::addColumn<int>("joints");
        QTest::addColumn<int>("options");
        QTest::addColumn<int>("torqueMax");
        QTest::addColumn<int>("torqueDefault");
        QTest::addColumn<QStringList>("links");
        const QStringList m1{"ZLGCAN", "WCAN", "ZLGCAN TCP", "USB", "RS485"};
        const QStringList can{"ZLGCAN", "WCAN", "ZLGCAN TCP"};
        QTest::newRow("M1") << 0 << 10 << 3 << 1000 << 300 << m1;
        QTest::newRow("M3") << 1 << 4 << 3 << 1000 << 300 << can;
        QTest::newRow("G3") << 2 << 1 << 2 << 6500 << 3000 << can;
        QTest::newRow("other") << 7 << 10 << 3 << 1000 << 300 << m1;
        QTest::newRow("negative") << -1 << 10 << 3 << 1000 << 300 << m1;
    }
    void productRules()
    {
        QFETCH(int, product);
        MultiAgingBackend b(nullptr);
        QTEST(b.jointCountForProductIndex(product), "joints");
        QTEST(int(b.mixCtrlModeOptionsForProduct(product).size()), "options");
        QVERIFY(b.mixCtrlModeSupportedForProduct(product));
        QTEST(b.mixCtrlTorqueMaxForProductIndex(product), "torqueMax");
        QTEST(b.mixCtrlTorqueDefaultForProductIndex(product), "torqueDefault");
        QTEST(b.connectionTypeNamesForProduct(product), "links");
        // Parameter kinds follow the link's place in the product's list: 0 for the two CAN links,
        // 3 for CAN over TCP, 1 for USB and 2 for RS485. An index beyond the list, here 99, gives
        // 0.
        QCOMPARE(b.paramsTypeForConnection(product, 99), 0);
        QCOMPARE(b.paramsTypeForConnection(product, 2), 3);
        QCOMPARE(b.paramsTypeForConnection(product, 1), 0);
        // Only the longer list has entries at 3 and 4. For products with three links those indexes
        // lie beyond the end, so their kinds are not checked.
        if (b.connectionTypeNamesForProduct(product).size() == 5) {
            QCOMPARE(b.paramsTypeForConnection(product, 3), 1);
            QCOMPARE(b.paramsTypeForConnection(product, 4), 2);
        }
    }

    // The count starts at 8 and is clamped to 1..16: -4 and 0 both give 1, and 17 gives 16. The
    // signal goes out once for a real change and not at all when 8 is set again.
    void deviceCountLimits_data()
    {
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("signals");
        QTest::newRow("zero") << 0 << 1 << 1;
        QTest::newRow("negative") << -4 << 1 << 1;
        QTest::newRow("above") << 17 << 16 << 1;
        QTest::newRow("same") << 8 << 8 << 0;
        QTest::newRow("grow") << 12 << 12 << 1;
    }
    void deviceCountLimits()
    {
        QFETCH(int, requested);
        MultiAgingBackend b(nullptr);
        QSignalSpy spy(&b, &MultiAgingBackend::deviceCountChanged);
        b.setDeviceCount(requested);
        QTEST(b.deviceCount(), "count");
        QTEST(int(spy.count()), "signals");
    }

    void addDeviceStopsAtSixteen()
    {
        MultiAgingBackend b(nullptr);
        b.setDeviceCount(16);
        // The spies are created after the count was raised to 16, so the change from 8 is not
        // counted and the refused add must leave the first spy at 0.
        QSignalSpy count(&b, &MultiAgingBackend::deviceCountChanged);
        QSignalSpy error(&b, &MultiAgingBackend::errorOccurred);
        b.addDevice();
        QCOMPARE(b.deviceCount(), 16);
        QCOMPARE(count.count(), 0);
        QCOMPARE(error.count(), 1);
        QCOMPARE(error.first().at(0).toString(), QStringLiteral("设备管理"));
        QCOMPARE(error.first().at(1).toString(), QStringLiteral("已达最大设备数 16"));
    }

    // Slots are dropped from the end until one is in use. From 8 slots with slot 6 connected, a
    // request for 2 drops slot 7 and stops there, leaving 7. The caller gets one signal for the
    // request and has to read the count back, as it can differ from what was asked.
    void shrinkingStopsAtConnectedOrRunningSlot()
    {
        MultiAgingBackend b(nullptr);
        connectSlot(b, 6);
        QSignalSpy spy(&b, &MultiAgingBackend::deviceCountChanged);
        b.setDeviceCount(2);
        QCOMPARE(b.deviceCount(), 7);
        QCOMPARE(spy.count(), 1);
        QVERIFY(b.isDeviceConnected(6));
    }

    // Removing slot 0 moves slot 1 down with its link, log, serial number and settings. The second
    // slot must then be free, which shows that the state was moved and not copied.
    void removeDeviceShiftsLaterSlots()
    {
        MultiAgingBackend b(nullptr);
        connectSlot(b, 1);
        b.setDeviceActions(1, {"A", "None", "None", "None"}, {50, 1000, 1000, 1000}, 7, false, 1, true, false, true,
                           true, {111}, {222});
        // Log and serial number are taken before the removal, because index 1 refers to another
        // slot afterwards.
        const QString log = b.agingLog(1);
        const QString sn = b.deviceVendorSerialNumber(1);
        QVERIFY(!sn.isEmpty());
        b.removeDevice(0);
        QCOMPARE(b.deviceCount(), 7);
        QVERIFY(b.isDeviceConnected(0));
        QCOMPARE(b.agingLog(0), log);
        QCOMPARE(b.deviceVendorSerialNumber(0), sn);
        QCOMPARE(b.deviceConfiguredTorques(0), (QVariantList{111}));
        QVERIFY(!b.isDeviceConnected(1));
        // The moved slot still drives its own hand.
        const int hand = newestHand();
        // No further hand was opened, so the newest id is still the one slot 1 connected. One
        // action and one repeat must give exactly one send on it; a link left behind at the old
        // index would give none.
        start(b, 0, {"A", "None", "None", "None"}, {20}, 1);
        waitIdle(b, 0);
        QCOMPARE(handCalls(hand, "SetAllJointPositions").size(), std::size_t(1));
    }

    void deviceLogKeepsTwoThousandLines()
    {
        MultiAgingBackend b(nullptr);
        // An invalid link kind writes exactly one line per attempt.
        for (int i = 0; i < 2001; ++i)
            b.connectDevice(0, 0, 0, 99, QString(), 0, 0, i);
        // The attempts carry channels 0 to 2000, which makes 2001 lines; the cap of 2000 drops the
        // oldest, so the log begins with channel 1. The split keeps empty parts here, so a
        // trailing line break would show up as an extra line.
        const QStringList lines = b.agingLog(0).split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 2000);
        QVERIFY(lines.first().endsWith(QStringLiteral("canCh=1")));
        QVERIFY(lines.last().endsWith(QStringLiteral("canCh=2000")));
        QSignalSpy spy(&b, &MultiAgingBackend::deviceStateChanged);
        // Clearing sends one state change whose second argument is "log", the field name by which
        // a view knows what to read again.
        b.clearAgingLog(0);
        QVERIFY(b.agingLog(0).isEmpty());
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.first().at(1).toString(), QStringLiteral("log"));
    }

    // The last two columns are the timeouts expected in milliseconds, with -1 for a link on which
    // no send timeout may be set. The baud column is an index: 1 means 115200, and 7, which has no
    // entry, ends up as 460800.
    void connectPerLinkKind_data()
    {
        QTest::addColumn<int>("product");
        QTest::addColumn<int>("conn");
        QTest::addColumn<int>("baud");
        QTest::addColumn<QString>("factory");
        QTest::addColumn<QString>("paramLine");
        QTest::addColumn<int>("receive");
        QTest::addColumn<int>("send");
        QTest::newRow("zlgcan") << 0 << 0 << 0 << "KaldorM1::createHandByZlgcan(type=1,id=1,index=3,channel=1)"
                                << "CAN 参数: devIdx=3 ch=1 wcan=0" << 150 << 100;
        QTest::newRow("wcan") << 1 << 1 << 0 << "KaldorM3::createHandByWcan(type=1,id=1,index=3,channel=1)"
                              << "CAN 参数: devIdx=3 ch=1 wcan=1" << 150 << 100;
        // The same CAN index 3 and channel 1 are passed as in the other rows, but this link
        // ignores them: the factory call shows the default host, port 8000 and channel 0.
        QTest::newRow("tcp") << 2 << 2 << 0
                             << QStringLiteral("GrapnelG3::createHandByZlgCanTcp(type=1,id=1,host=%1,port=8000,channel=0)")
                                    .arg(defaultZlgCanTcpHost())
                             << "ZLG CAN TCP 使用默认参数" << 150 << 100;
        QTest::newRow("usb 115200") << 0 << 3 << 1 << "KaldorM1::createHandByUsb(type=1,id=1,port=ttySIM0,baud=115200)"
                                    << "USB 参数: port=ttySIM0 baud=115200" << 50 << -1;
        QTest::newRow("rs485 other baud") << 0 << 4 << 7
                                          << "KaldorM1::createHandByRs485(type=1,id=1,port=ttySIM0,baud=460800)"
                                          << "RS485 参数: port=ttySIM0 baud=460800" << 150 << 100;
    }
    // Connects slot 2 once per link kind and checks the result from three sides: the library calls
    // in the journal, the device log, and the signals a view would receive.
    void connectPerLinkKind()
    {
        QFETCH(int, product);
        QFETCH(int, conn);
        QFETCH(int, baud);
        QFETCH(QString, factory);
        QFETCH(int, receive);
        QFETCH(int, send);
        MultiAgingBackend b(nullptr);
        QSignalSpy state(&b, &MultiAgingBackend::deviceStateChanged);
        QSignalSpy countSpy(&b, &MultiAgingBackend::connectedCountChanged);
        b.connectDevice(2, product, 0, conn, QStringLiteral("ttySIM0"), baud, 3, 1);
        QVERIFY(b.isDeviceConnected(2));
        QCOMPARE(b.connectedCount(), 1);
        QCOMPARE(countSpy.count(), 1);
        // Hand 0 stands for the library itself. Factory calls are recorded there because the hand
        // they create has no id of its own yet; calls on the new hand are then looked up under its
        // own id.
        const auto lib = sim::journalTexts(0);
        QVERIFY2(std::find(lib.begin(), lib.end(), factory.toStdString()) != lib.end(), qPrintable(factory));
        const int hand = newestHand();
        const auto texts = sim::journalTexts(hand);
        auto has = [&](const std::string& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
        QVERIFY(has("SetRequestInterval(ms=4)"));
        QVERIFY(has("SetReceiveTimeout(ms=" + std::to_string(receive) + ")"));
        QCOMPARE(sim::journalCount("SetSendTimeout", hand), send < 0 ? 0 : 1);
        if (send >= 0)
            QVERIFY(has("SetSendTimeout(ms=" + std::to_string(send) + ")"));
        const QStringList lines = logLines(b, 2);
        QVERIFY(lines.first().startsWith(QStringLiteral("连接参数: product=%1 hand=0 connType=%2").arg(product).arg(conn)));
        QTEST(lines.at(2), "paramLine");
        QCOMPARE(lines.last(), QStringLiteral("连接成功"));
        // Identity reads: vendor, private serial number, device info.
        QVERIFY(b.agingLog(2).contains(QStringLiteral("[VendorInfo] 型号=")));
        QVERIFY(b.agingLog(2).contains(QStringLiteral("[DeviceInfo] ID=1")));
        QVERIFY(!b.deviceVendorSerialNumber(2).isEmpty());
        // Log notices are left out because their number depends on how many lines the identity
        // reads write. What remains must be "connected" followed by "sn", in that order.
        QStringList fields;
        for (const auto& s : state)
            if (s.at(0).toInt() == 2 && s.at(1).toString() != QLatin1String("log"))
                fields << s.at(1).toString();
        QCOMPARE(fields, (QStringList{"connected", "sn"}));

        // A second connect only reports.
        QSignalSpy error(&b, &MultiAgingBackend::errorOccurred);
        // Other arguments are used on purpose and the connect is still refused. Messages count
        // slots from 1, so index 2 is reported as device 3.
        b.connectDevice(2, 1, 1, 1, QStringLiteral("x"), 2, 5, 0);
        QCOMPARE(error.count(), 1);
        QCOMPARE(error.first().at(1).toString(), QStringLiteral("设备 3 已连接"));
    }

    // Link 3 exists for product 0 but not for product 1, whose list has three entries, so validity
    // depends on the pair. The arguments are logged before the check, which leaves exactly that
    // one line in the log and no attempt to open a link.
    void invalidLinkKindStoresArguments()
    {
        MultiAgingBackend b(nullptr);
        QSignalSpy error(&b, &MultiAgingBackend::errorOccurred);
        b.connectDevice(0, 1, 1, 3, QStringLiteral("p"), 2, 4, 1);
        QVERIFY(!b.isDeviceConnected(0));
        QCOMPARE(error.count(), 1);
        QCOMPARE(error.first().at(1).toString(), QStringLiteral("设备 1 连接类型无效"));
        QCOMPARE(logLines(b, 0), (QStringList{"连接参数: product=1 hand=1 connType=3 port=p baud=2 canIdx=4 canCh=1"}));
    }

    void failedConnectLeavesSlotUnconnected()
    {
        // The fault has a count of 1, so the first open uses it up. The second half of the test
        // has to add its own fault, since the next connect would otherwise succeed.
        sim::addLibraryFault({sim::FaultKind::Drop, "createHandByZlgcan", 1, 0, 0, {}});
        MultiAgingBackend b(nullptr);
        QSignalSpy error(&b, &MultiAgingBackend::errorOccurred);
        b.connectDevice(0, 0, 0, 0, QString(), 0, 0, 0);
        QVERIFY(!b.isDeviceConnected(0));
        QCOMPARE(error.first().at(1).toString(), QStringLiteral("设备 1 连接失败"));
        QCOMPARE(logLines(b, 0).last(), QStringLiteral("连接失败（conn->connect() 返回 false）"));
        // A library that throws while opening counts as a failed connect too.
        sim::addLibraryFault({sim::FaultKind::Throw, "createHandByZlgcan", 1, 0, 0, {}});
        b.connectDevice(0, 0, 0, 0, QString(), 0, 0, 0);
        QVERIFY(!b.isDeviceConnected(0));
        // The second error proves that the exception was caught inside the backend and took the
        // same path as an open that returned no hand.
        QCOMPARE(error.count(), 2);
    }

    // The identity reads are informative only: when all three throw, connecting still succeeds and
    // the log names each read that got no answer.
    void silentHandStillConnects()
    {
        sim::HandScript s;
        // The count of -1 makes the fault hit each call of that operation, so a repeated read
        // would not get through either.
        for (const char* op : {"GetVendorInfo", "GetProductSerialNumber", "GetDeviceInfo"})
            s.faults.push_back({sim::FaultKind::Throw, op, -1, 0, 0, {}});
        sim::setNextHandScript(s);
        MultiAgingBackend b(nullptr);
        b.connectDevice(0, 0, 0, 0, QString(), 0, 0, 0);
        QVERIFY(b.isDeviceConnected(0));
        const QStringList lines = logLines(b, 0);
        QVERIFY(lines.contains(QStringLiteral("[VendorInfo] 读取超时")));
        QVERIFY(lines.contains(QStringLiteral("[0xC2] 读取超时")));
        QVERIFY(lines.contains(QStringLiteral("[DeviceInfo] 读取超时")));
        // The "(空)" mark stands for a hand that answered with an empty serial number. It must not
        // appear for a read that failed, or the two cases could not be told apart in the log.
        QVERIFY(!b.agingLog(0).contains(QStringLiteral("(空)")));
        QVERIFY(b.deviceVendorSerialNumber(0).isEmpty());
        QVERIFY(b.deviceC2SerialNumber(0).isEmpty());
        QCOMPARE(lines.last(), QStringLiteral("连接成功"));
    }

    // The two serial numbers come from separate reads and neither stands in for the other here: an
    // empty vendor number stays empty even though the second one is known. The blanks around the
    // second are trimmed before it is logged and kept.
    void serialNumbersAreReadApart()
    {
        sim::HandScript s;
        s.serialNumber = "";
        s.productSerialNumber = "  C2-SERIAL  ";
        sim::setNextHandScript(s);
        MultiAgingBackend b(nullptr);
        connectSlot(b, 0);
        QVERIFY(b.agingLog(0).contains(QStringLiteral("SN=(空)")));
        QVERIFY(b.agingLog(0).contains(QStringLiteral("[0xC2] sn=C2-SERIAL")));
        QVERIFY(b.deviceVendorSerialNumber(0).isEmpty());
        QCOMPARE(b.deviceC2SerialNumber(0), QStringLiteral("C2-SERIAL"));
    }

    // Disconnecting clears the serial number, so a slot doesn't go on showing the identity of a
    // hand it no longer holds, and closing must be the last call the hand receives.
    void disconnect()
    {
        MultiAgingBackend b(nullptr);
        QSignalSpy state(&b, &MultiAgingBackend::deviceStateChanged);
        b.disconnectDevice(0); // not connected: nothing at all
        QCOMPARE(state.count(), 0);
        QVERIFY(b.agingLog(0).isEmpty());
        connectSlot(b, 0);
        const int hand = newestHand();
        b.disconnectDevice(0);
        QVERIFY(!b.isDeviceConnected(0));
        QCOMPARE(b.connectedCount(), 0);
        QVERIFY(b.deviceC2SerialNumber(0).isEmpty());
        QCOMPARE(logLines(b, 0).last(), QStringLiteral("已断开连接"));
        QCOMPARE(sim::journalTexts(hand).back(), std::string("Close()"));
    }

    // The setting is tied to one connection. It is off again after a reconnect, and a value equal
    // to the current one makes no library call, so the count of SetComLog calls shows which state
    // the slot believes it is in.
    void communicationLogAcrossReconnect()
    {
        MultiAgingBackend b(nullptr);
        connectSlot(b, 0);
        int hand = newestHand();
        b.setDeviceComLogEnabled(0, true);
        QCOMPARE(sim::journalCount("SetComLog", hand), 1);
        b.setDeviceComLogEnabled(0, true); // same value: nothing
        QCOMPARE(sim::journalCount("SetComLog", hand), 1);
        // Lines come from the library's own thread and show in the device log.
        b.clearAgingLog(0);
        start(b, 0, {"A", "None", "None", "None"}, {10}, 1);
        waitIdle(b, 0);
        // Polled even though the run has ended, because these lines reach the log from another
        // thread and may arrive after the closing line.
        QTRY_VERIFY(b.agingLog(0).contains(QStringLiteral("[kaldor] SetAllJointPositions(")));

        b.disconnectDevice(0);
        connectSlot(b, 0);
        hand = newestHand();
        // No SetComLog call on the new hand means the old setting was not carried over. The enable
        // that follows must reach the library; a flag left at true would have been taken for an
        // unchanged value and dropped.
        QCOMPARE(sim::journalCount("SetComLog", hand), 0);
        b.setDeviceComLogEnabled(0, true);
        const auto calls = sim::journalTexts(hand);
        QVERIFY(std::find(calls.begin(), calls.end(), "SetComLog(enable=true,sink=set)") != calls.end());
        b.setDeviceComLogEnabled(0, false);
        // Switching off passes a sink that is still set, so the library is told to stop through
        // the flag and not by taking its target away.
        QCOMPARE(sim::journalTexts(hand).back(), std::string("SetComLog(enable=false,sink=set)"));
    }

    // Lets an endless run flood the communication log and checks that the log stays at 2000 lines
    // during the run, after the stop and after the disconnect.
    void communicationLogKeepsTheLineCap()
    {
        MultiAgingBackend b(nullptr);
        connectSlot(b, 0);
        const int hand = newestHand();
        b.setDeviceComLogEnabled(0, true);
        start(b, 0, {"A", "B", "None", "None"}, {-1, -1}, 0, true, 0, true);
        // While the run goes only the sink writes the log (the page's own
        // lines come at start and end), and it keeps the cap by itself.
        auto lines = [&] { return int(b.agingLog(0).split(QLatin1Char('\n')).size()); };
        // CSV is on, so a step makes several logged calls besides the send. At three lines a step,
        // 700 sends come to 2100 lines, enough to have passed the cap when the first count is
        // taken.
        QTRY_VERIFY_WITH_TIMEOUT(sim::journalCount("SetAllJointPositions", hand) > 700, 30000);
        QVERIFY(b.isAgingRunning(0));
        QCOMPARE(lines(), 2000);
        // Waiting for 100 more sends makes sure that many lines were added after the first check,
        // so an equal count means old lines were dropped and not that logging had stopped.
        const int sent = sim::journalCount("SetAllJointPositions", hand);
        QTRY_VERIFY_WITH_TIMEOUT(sim::journalCount("SetAllJointPositions", hand) > sent + 100, 30000);
        QCOMPARE(lines(), 2000);
        QVERIFY(b.agingLog(0).endsWith(QStringLiteral(")")));
        start(b, 0, kFour, {}, 0); // stop
        waitIdle(b, 0);
        b.disconnectDevice(0);
        QCOMPARE(lines(), 2000);
    }

    // Empty and "None" selections are skipped, but an interval belongs to the place where its
    // action was chosen. B stands in the third place and waits 300 ms, not the 200 ms of the
    // skipped second place.
    void runSequenceAndIntervals()
    {
        MultiAgingBackend b(nullptr);
        connectSlot(b, 0);
        const int hand = newestHand();
        QSignalSpy anyRunning(&b, &MultiAgingBackend::anyRunningChanged);
        start(b, 0, {"A", "None", "B", ""}, {100, 200, 300, 400}, 2, false, 0, true);
        QVERIFY(b.isAgingRunning(0));
        QVERIFY(b.anyRunning());
        waitIdle(b, 0);
        QCOMPARE(b.agingCount(0), 2);
        // One signal for the start and one for the end. The two cycles and four steps between them
        // must not toggle the overall running state.
        QCOMPARE(anyRunning.count(), 2);
        const auto sends = handCalls(hand, "SetAllJointPositions");
        QCOMPARE(sends.size(), std::size_t(4));
        QCOMPARE(sends[0].text, std::string("SetAllJointPositions(positions=[101 102 103 104 105 106 107 108 109 110])"));
        QCOMPARE(sends[1].text, std::string("SetAllJointPositions(positions=[201 202 203 204 205 206 207 208 209 210])"));
        QCOMPARE(sends[2].text, sends[0].text);
        // A waits 100 ms, B 300 ms (lower bounds only: the machine is shared).
        QVERIFY(sends[1].steadyMs - sends[0].steadyMs >= 95);
        // The limits 95 and 295 lie 5 ms below the nominal waits of 100 and 300, which leaves room
        // for rounding in the millisecond time stamps.
        QVERIFY(sends[2].steadyMs - sends[1].steadyMs >= 295);
        const QStringList lines = logLines(b, 0);
        QVERIFY(lines.contains(QStringLiteral("测试开始 [混合控制=0, CSV日志=1]")));
        QCOMPARE(lines.at(lines.size() - 2), QStringLiteral("执行次数已完成"));
        QCOMPARE(lines.last(), QStringLiteral("测试结束, 共循环测试2次"));
        // The file writer works on its own thread and may still be writing.
        QTRY_COMPARE(readCsv(b.deviceCsvFilePath(0)).rows.size(), 4);
        const Csv csv = readCsv(b.deviceCsvFilePath(0));
        // Cycles count from 1 and steps from 0. The step number counts the actions that are really
        // run, so B is step 1 although it was chosen in the third place.
        QStringList steps, cycles;
        for (const auto& r : csv.rows) {
            cycles << r.at(1);
            steps << r.at(2);
        }
        QCOMPARE(cycles, (QStringList{"1", "1", "2", "2"}));
        QCOMPARE(steps, (QStringList{"0", "1", "0", "1"}));
    }

    // A repeat count of 0 on a finite run means no cycle at all, not an endless one. The run still
    // starts, reports completion and ends with 0 cycles.
    void repeatCounts_data()
    {
        QTest::addColumn<int>("repeat");
        QTest::newRow("three") << 3;
        QTest::newRow("zero") << 0;
    }
    void repeatCounts()
    {
        QFETCH(int, repeat);
        MultiAgingBackend b(nullptr);
        connectSlot(b, 0);
        const int hand = newestHand();
        start(b, 0, {"A", "None", "None", "None"}, {1}, repeat);
        waitIdle(b, 0);
        QCOMPARE(int(handCalls(hand, "SetAllJointPositions").size()), repeat);
        const QStringList lines = logLines(b, 0);
        QCOMPARE(lines.at(lines.size() - 2), QStringLiteral("执行次数已完成"));
        QCOMPARE(lines.last(), QStringLiteral("测试结束, 共循环测试%1次").arg(repeat));
    }

    // Position lists are fitted to the 10 joints of the hand: 12 values lose the last two, and 6
    // values are filled up with zeros.
    void secondIntervalDefaultsAndPositionsFitTheHand()
    {
        MultiAgingBackend b(nullptr);
        connectSlot(b, 0);
        const int hand = newestHand();
        start(b, 0, {"Long", "Short", "None", "None"}, {10}, 1);
        waitIdle(b, 0);
        const auto sends = handCalls(hand, "SetAllJointPositions");
        QCOMPARE(sends.size(), std::size_t(2));
        QCOMPARE(sends[0].text, std::string("SetAllJointPositions(positions=[301 302 303 304 305 306 307 308 309 310])"));
        QCOMPARE(sends[1].text, std::string("SetAllJointPositions(positions=[401 402 403 404 405 406 0 0 0 0])"));
        // The second action has no interval: the run waits 1000 ms after it
        // before it finds the repeat count reached.
        const auto ended = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count();
        // Both times come from the steady clock in milliseconds and can be subtracted. The limit
        // of 950 keeps 50 ms of slack below the default wait of 1000 ms.
        QVERIFY(ended - sends[1].steadyMs >= 950);
    }

    // The connection is checked before the actions, so an unconnected slot reports the missing
    // link. Afterwards "None", an empty name and a name the store doesn't know all count as no
    // choice.
    void startFailures()
    {
        MultiAgingBackend b(nullptr);
        QSignalSpy error(&b, &MultiAgingBackend::errorOccurred);
        start(b, 0, {"A"}, {}, 1);
        QCOMPARE(error.last().at(1).toString(), QStringLiteral("设备 1 未连接"));
        connectSlot(b, 0);
        start(b, 0, {"None", "", "Unknown", "None"}, {}, 1);
        QCOMPARE(error.last().at(0).toString(), QStringLiteral("老化测试"));
        QCOMPARE(error.last().at(1).toString(), QStringLiteral("设备 1 未选择任何动作"));
        QVERIFY(!b.isAgingRunning(0));
    }

    // The expected widths are 53, 73 and 93 columns for modes 0, 1 and 2, because each commanded
    // quantity beyond position adds two groups of 10. Mode 5 is sent like mode 1 but gets the 53
    // columns of mode 0.
    void mixedControlModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("columns");
        // time, cycle, step, then groups of 10; the error codes are on
        QTest::newRow("position") << 0 << "SetAllJointPositions" << 3 + 5 * 10;
        QTest::newRow("position and torque") << 1 << "MixControlByPT" << 3 + 7 * 10;
        QTest::newRow("position, velocity and torque") << 2 << "MixControlByPVT" << 3 + 9 * 10;
        QTest::newRow("unknown mode sends as 1") << 5 << "MixControlByPT" << 3 + 5 * 10;
    }
    // Checks that the values sent and the values written to the file are the same after clamping.
    // Torques 1200 and -5 become 1000 and 0, velocities 40000 and -3 become 32767 and 0, and
    // joints without a value get the defaults 300 and 8000.
    void mixedControlModes()
    {
        QFETCH(int, mode);
        QFETCH(QString, call);
        QFETCH(int, columns);
        MultiAgingBackend b(nullptr);
        connectSlot(b, 0);
        const int hand = newestHand();
        start(b, 0, {"A", "None", "None", "None"}, {1}, 1, false, mode, true, false, true, true,
              {1200, -5}, {40000, -3});
        waitIdle(b, 0);
        const auto calls = handCalls(hand, call.toStdString());
        QCOMPARE(calls.size(), std::size_t(1));
        const std::string torques = "torques=[1000 0 300 300 300 300 300 300 300 300]";
        if (mode != 0)
            QVERIFY2(calls[0].text.find(torques) != std::string::npos, calls[0].text.c_str());
        if (mode == 2)
            QVERIFY(calls[0].text.find("velocities=[32767 0 8000 8000 8000 8000 8000 8000 8000 8000]")
                    != std::string::npos);
        QTRY_COMPARE(readCsv(b.deviceCsvFilePath(0)).rows.size(), 1);
        const Csv csv = readCsv(b.deviceCsvFilePath(0));
        QCOMPARE(int(csv.header.size()), columns);
        QCOMPARE(int(csv.rows.first().size()), columns);
        const QStringList row = csv.rows.first();
        QCOMPARE(cellsOf(csv, row, "%1#指令位置", 3), (QStringList{"101", "102", "103"}));
        // Mode 5 is left out although its call carried the same torques, because its file has no
        // torque command columns to read them from.
        if (mode == 1 || mode == 2)
            QCOMPARE(cellsOf(csv, row, "%1#指令电流", 3), (QStringList{"1000", "0", "300"}));
        if (mode == 2)
            QCOMPARE(cellsOf(csv, row, "%1#指令速度", 3), (QStringList{"32767", "0", "8000"}));
        // The simulated hand reports plausible motor values.
        QVERIFY(cellsOf(csv, row, "%1#温度", 1).first().toInt() > 20);
    }

    // Feedback entries are placed by the joint number in their id byte and not by their place in
    // the answer. The scripted answer mixes unusable ids with valid ones, and the values 999 and
    // 998 would show up in a cell if a bad entry were stored somewhere.
    void feedbackDecoding()
    {
        corvane::kaldor::JointFeedback id0;
        id0.idByte = 0;
        id0.position = 999;
        corvane::kaldor::JointFeedback beyond;
        // The hand has joints 1 to 10, so 11 lies just past the end and must be dropped, as must
        // joint 0 before it.
        beyond.idByte = 11;
        beyond.position = 998;
        corvane::kaldor::JointFeedback second;
        // 0xE2 is binary 1110 0010; the low five bits, 0 0010, give joint 2. Without the mask the
        // byte would read as 226 and the entry would be lost.
        second.idByte = 0xE2; // joint 2 in the low five bits
        second.velocity = -7;
        corvane::kaldor::JointFeedback third;
        third.idByte = 3;
        third.position = 33;
        third.current = 44;
        sim::HandScript s;
        s.mixControlAnswer = std::vector<corvane::kaldor::JointFeedback>{id0, beyond, second, third};
        s.positionAnswerLength = 3;
        // The script goes to both hands, and the mode decides which part of it counts: slot 0 runs
        // mode 2 and gets the mixed answer, slot 1 runs mode 0 and gets a position answer of 3
        // values.
        sim::setEveryHandScript(s);
        MultiAgingBackend b(nullptr);
        connectSlot(b, 0);
        connectSlot(b, 1);
        start(b, 0, {"A", "None", "None", "None"}, {1}, 1, false, 2, true);
        start(b, 1, {"A", "None", "None", "None"}, {1}, 1, false, 0, true);
        waitIdle(b, 0);
        waitIdle(b, 1);
        QTRY_COMPARE(readCsv(b.deviceCsvFilePath(0)).rows.size(), 1);
        QTRY_COMPARE(readCsv(b.deviceCsvFilePath(1)).rows.size(), 1);
        const Csv mixed = readCsv(b.deviceCsvFilePath(0));
        const QStringList r = mixed.rows.first();
        // Joint 2 reported only a velocity and joint 3 only position and current, so their other
        // cells read 0, as do those of joints 1 and 4, which have no usable entry.
        QCOMPARE(cellsOf(mixed, r, "%1#反馈位置", 4), (QStringList{"0", "0", "33", "0"}));
        QCOMPARE(cellsOf(mixed, r, "%1#反馈速度", 4), (QStringList{"0", "-7", "0", "0"}));
        QCOMPARE(cellsOf(mixed, r, "%1#反馈电流", 4), (QStringList{"0", "0", "44", "0"}));
        // A short position answer leaves the rest of the feedback at 0.
        const Csv plain = readCsv(b.deviceCsvFilePath(1));
        const QStringList p = plain.rows.first();
        const QStringList fb = cellsOf(plain, p, "%1#反馈位置", 10);
        QCOMPARE(fb.mid(3), QStringList(7, QStringLiteral("0")));
        QCOMPARE(int(p.size()), int(plain.header.size()));
    }

    // A running step loop must pick up new setpoints without a restart. A new list replaces the
    // old one as a whole: after {700, 701} the list {5000} gives 1000 by clamping for joint 1 and
    // the default 300 for joint 2, not the earlier 701.
    void setpointsChangeDuringRun()
    {
        MultiAgingBackend b(nullptr);
        connectSlot(b, 0);
        const int hand = newestHand();
        start(b, 0, {"A", "None", "None", "None"}, {50}, 0, true, 1, false, false, true, true, {100}, {});
        // At least one send has to exist before the lines below call back() on the list of calls,
        // which must not be empty.
        QTRY_VERIFY(sim::journalCount("MixControlByPT", hand) >= 1);
        b.applyDeviceMixCtrlInputs(0, {700, 701}, {});
        QCOMPARE(b.deviceConfiguredTorques(0), (QVariantList{700, 701}));
        QTRY_VERIFY(handCalls(hand, "MixControlByPT").back().text.find("torques=[700 701 300") != std::string::npos);
        // The call also stores four empty selections. The run goes on sending its own action, so
        // stored actions take effect with a later start while setpoints take effect at once.
        b.setDeviceActions(0, kFour, {}, 10, false, 1, false, false, true, true, {5000}, {});
        QTRY_VERIFY(handCalls(hand, "MixControlByPT").back().text.find("torques=[1000 300") != std::string::npos);
        start(b, 0, kFour, {}, 0);
        waitIdle(b, 0);
    }

    // The interval of 600000 ms is ten minutes, so the run can only end within the 5 seconds
    // allowed if the stop wakes the wait. The cycle whose action was already sent counts, hence 1
    // in the closing line.
    void stopDuringWaitEndsAtOnce()
    {
        MultiAgingBackend b(nullptr);
        connectSlot(b, 0);
        const int hand = newestHand();
        start(b, 0, {"A", "None", "None", "None"}, {600000}, 5);
        QTRY_COMPARE(sim::journalCount("SetAllJointPositions", hand), 1);
        b.stopAll();
        waitIdle(b, 0, 5000);
        QCOMPARE(logLines(b, 0).last(), QStringLiteral("测试结束, 共循环测试1次"));
    }

    void stopDuringSlowCallFinishesTheStep()
    {
        sim::HandScript s;
        // Slow enough that the stop below always lands inside the call, also
        // on a loaded machine.
        s.faults.push_back({sim::FaultKind::Latency, "SetAllJointPositions", 1, 0, 3000, {}});
        sim::setNextHandScript(s);
        MultiAgingBackend b(nullptr);
        connectSlot(b, 0);
        const int hand = newestHand();
        start(b, 0, {"A", "None", "None", "None"}, {10}, 0, true, 0, true);
        // The simulated library has recorded the call by the time its 3000 ms delay runs, so a
        // count of 1 means the run is inside the call. Waiting for the call to return instead
        // would miss the case under test.
        QTRY_COMPARE(sim::journalCount("SetAllJointPositions", hand), 1);
        start(b, 0, kFour, {}, 0); // a start on a running slot only asks it to stop
        QVERIFY(b.isAgingRunning(0));
        waitIdle(b, 0);
        // The step that had begun did its reads and wrote its row; the file
        // writer works on its own thread and may still be writing it.
        QCOMPARE(sim::journalCount("GetAllJointMotorTemperature", hand), 1);
        QTRY_COMPARE(readCsv(b.deviceCsvFilePath(0)).rows.size(), 1);
    }

    // A hand that loses its link, or refuses send after send, ends its run
    // with the disconnect line instead of writing rows of zeros; an endless
    // run ends too. A single failed send is only logged.
    void lostHandEndsTheRun_data()
    {
        // The fault kind travels as an int and is cast back in the test, which spares registering
        // the enum as a type for the data table.
        QTest::addColumn<int>("kind");  // sim::FaultKind of the send's fault
        QTest::addColumn<int>("count"); // sends it hits
        QTest::addColumn<int>("failedSends");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("ends");
        // The second send loses the link: the run ends at that step.
        QTest::newRow("link lost") << int(sim::FaultKind::Drop) << 1 << 1 << 1 << true;
        // The fault skips the first send and then hits each one after it. Send 1 succeeds, sends 2
        // and 3 fail but still write their rows, and the third failure in a row ends the run
        // before a fourth row: 3 rows in total.
        QTest::newRow("three failed sends in a row") << int(sim::FaultKind::Throw) << -1 << 3 << 3 << true;
        // Two cycles of two actions make 4 steps. The step with the failed send keeps its row, so
        // the file has 4 rows and the run reaches its normal end.
        QTest::newRow("one failed send") << int(sim::FaultKind::Throw) << 1 << 1 << 4 << false;
    }
    void lostHandEndsTheRun()
    {
        QFETCH(int, kind);
        QFETCH(int, count);
        QFETCH(int, failedSends);
        QFETCH(int, rows);
        QFETCH(bool, ends);
        sim::HandScript s;
        // The 1 after the count is the number of calls let through before the fault applies, so
        // each case starts with one good send and one good row.
        s.faults.push_back({sim::FaultKind(kind), "SetAllJointPositions", count, 1, 0, "refused"});
        sim::setNextHandScript(s);
        MultiAgingBackend b(nullptr);
        connectSlot(b, 0);
        // Endless, unless a single failure lets it run on to a stop.
        start(b, 0, {"A", "B", "None", "None"}, {1, 1}, 2, ends, 0, true);
        waitIdle(b, 0);
        const QStringList lines = logLines(b, 0);
        QCOMPARE(lines.filter(QStringLiteral("发送位置异常")).size(), failedSends);
        QCOMPARE(lines.contains(QStringLiteral("设备断线，测试停止")), ends);
        if (ends) {
            // The disconnect line comes right after the last failed send, before the end.
            const int at = int(lines.indexOf(QStringLiteral("设备断线，测试停止")));
            QVERIFY(lines.at(at - 1).startsWith(QStringLiteral("发送位置异常")));
            QVERIFY(lines.at(at + 1).startsWith(QStringLiteral("测试结束")));
        }
        QVERIFY(b.isDeviceConnected(0)); // the slot's own link state is the user's
        QTRY_COMPARE(readCsv(b.deviceCsvFilePath(0)).rows.size(), rows);
        const Csv csv = readCsv(b.deviceCsvFilePath(0));
        // A failed step must still fill its row to the header's width, or the later columns of
        // that row would shift.
        for (const auto& row : csv.rows)
            QCOMPARE(row.size(), csv.header.size());
    }

    // After the link was lost, a new start is refused as for an unconnected
    // slot: no run that ends at once, no path shown of a file never written.
    void restartAfterALostLinkIsRefused()
    {
        sim::HandScript s;
        s.faults.push_back({sim::FaultKind::Drop, "SetAllJointPositions", 1, 1, 0, "refused"});
        sim::setNextHandScript(s);
        MultiAgingBackend b(nullptr);
        connectSlot(b, 0);
        start(b, 0, {"A", "B", "None", "None"}, {1, 1}, 2, true, 0, true);
        waitIdle(b, 0);
        QVERIFY(logLines(b, 0).contains(QStringLiteral("设备断线，测试停止")));
        // The path and the log are remembered before the second start, because a refusal must
        // leave both exactly as they were.
        const QString path = b.deviceCsvFilePath(0);
        QTRY_COMPARE(readCsv(path).rows.size(), 1);
        const QStringList before = logLines(b, 0);

        // The spies are created after the first run has ended, so what they count comes from the
        // refused start alone.
        QSignalSpy errors(&b, &MultiAgingBackend::errorOccurred);
        QSignalSpy states(&b, &MultiAgingBackend::deviceStateChanged);
        QSignalSpy running(&b, &MultiAgingBackend::anyRunningChanged);
        start(b, 0, {"A", "B", "None", "None"}, {1, 1}, 2, true, 0, true);
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.first().at(0).toString(), QStringLiteral("老化测试"));
        QCOMPARE(errors.first().at(1).toString(), QStringLiteral("设备 1 未连接"));
        QVERIFY(!b.isAgingRunning(0));
        QCOMPARE(running.count(), 0);
        // No state change may be sent, not even one for the log: the refusal is reported by the
        // error signal only.
        QCOMPARE(states.count(), 0);
        QCOMPARE(b.deviceCsvFilePath(0), path);
        QCOMPARE(logLines(b, 0), before);
        QCOMPARE(QDir(exportDir() + QStringLiteral("/aging_test")).entryList(QDir::Files).size(), 1);
    }

    // A width of -1 means the width is not compared. In the other rows it is 3 fixed columns, 4 or
    // 5 groups of one column per joint, and 130 tactile columns for product 0: 3 + 50 + 130 = 183
    // with error codes and tactile data.
    void csvColumnsPerOptions_data()
    {
        QTest::addColumn<int>("product");
        QTest::addColumn<bool>("error");
        QTest::addColumn<bool>("tactile");
        QTest::addColumn<QVariantList>("recordLengths");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("code");
        QTest::newRow("M1 no error codes") << 0 << false << false << QVariantList{} << 3 + 4 * 10 << "k10";
        QTest::newRow("M1 tactile, odd records") << 0 << true << true << QVariantList{3, 40} << 3 + 5 * 10 + 130
                                                 << "k10";
        QTest::newRow("M1 tactile, no error codes") << 0 << false << true << QVariantList{} << 3 + 4 * 10 + 130
                                                    << "k10";
        QTest::newRow("M3 tactile has no columns") << 1 << true << true << QVariantList{} << 3 + 5 * 4 << "km3";
        QTest::newRow("G3 faces, short record") << 2 << true << true << QVariantList{0, 5} << -1 << "gr3";
    }
    // The same action stands in the first and third place and runs for 2 cycles, giving 4 steps
    // and so 4 rows and 4 tactile notices. Widths are checked on each row because short or long
    // tactile records must not shift the columns.
    void csvColumnsPerOptions()
    {
        QFETCH(int, product);
        QFETCH(bool, error);
        QFETCH(bool, tactile);
        QFETCH(QVariantList, recordLengths);
        QFETCH(int, columns);
        QFETCH(QString, code);
        // A script is only installed when a row asks for special record lengths; the other rows
        // run with the simulated hand's own tactile records.
        if (!recordLengths.isEmpty()) {
            sim::HandScript s;
            std::vector<int> lengths;
            for (const QVariant& v : recordLengths)
                lengths.push_back(v.toInt());
            s.tactileRecordLengths = lengths;
            sim::setNextHandScript(s);
        }
        MultiAgingBackend b(nullptr);
        connectSlot(b, 0, product, 0);
        const QString action = product == 2 ? QStringLiteral("G") : QStringLiteral("A");
        QSignalSpy tactileSpy(&b, &MultiAgingBackend::tactileDataUpdated);
        start(b, 0, {action, "None", action, "None"}, {1, 0, 1, 0}, 2, false, 0, true, tactile, true, error);
        waitIdle(b, 0);
        QTRY_COMPARE(readCsv(b.deviceCsvFilePath(0)).rows.size(), 4);
        const Csv csv = readCsv(b.deviceCsvFilePath(0));
        QVERIFY(QFileInfo(b.deviceCsvFilePath(0)).fileName().startsWith(code + QStringLiteral("_aging_dev1_")));
        QCOMPARE(csv.header.first(), QStringLiteral("时间"));
        if (columns > 0)
            QCOMPARE(int(csv.header.size()), columns);
        QCOMPARE(csv.header.contains(QStringLiteral("1#错误码")), error);
        QCOMPARE(csv.rows.size(), 4);
        for (const auto& row : csv.rows)
            QCOMPARE(row.size(), csv.header.size());
        if (product == 0 && tactile) {
            QCOMPARE(csv.header.at(csv.header.size() - 130), QStringLiteral("拇指_1"));
            QCOMPARE(csv.header.last(), QStringLiteral("手背_25"));
            // The first record has 3 values for a region of 16 columns, so offsets 3 to 15 must
            // hold 0. The second record, with 40 values, is cut to its region, since the total
            // width stays as expected.
            const int thumb = int(csv.header.indexOf(QStringLiteral("拇指_1")));
            // thumb record of 3 values: the other 13 cells are 0
            if (recordLengths.size() == 2) {
                for (int k = 3; k < 16; ++k)
                    QCOMPARE(csv.rows.first().at(thumb + k), QStringLiteral("0"));
            }
            QCOMPARE(tactileSpy.count(), 4);
            const QVariantMap map = tactileSpy.first().at(1).toMap();
            QCOMPARE(map.keys().size(), 7);
            QVERIFY(map.contains(QStringLiteral("dorsum")));
        }
        if (product == 2) {
            QVERIFY(csv.header.contains(QStringLiteral("夹爪面A_1")));
            QVERIFY(csv.header.contains(QStringLiteral("夹爪面B_6")));
            // The signal carries a record as long as the hand sent it, here 5 values, while the
            // file fills its columns to a fixed width.
            const QVariantMap map = tactileSpy.first().at(1).toMap();
            QCOMPARE(map.value(QStringLiteral("index")).toList().size(), 5);
        }
        if (product == 1)
            QCOMPARE(tactileSpy.count(), 4); // still signalled, with an empty map
    }

    // The private number is preferred, then the vendor number, then the word "unknown".
    // Separators, the asterisk and control characters become an underscore, one for one, so the
    // name stays a single valid path component.
    void fileNameIsCleaned_data()
    {
        QTest::addColumn<QString>("vendor");
        QTest::addColumn<QString>("c2");
        QTest::addColumn<QString>("part");
        QTest::newRow("slash and colon") << "V" << "AB/C:D" << "_dev1_AB_C_D_f3.2.1_";
        QTest::newRow("control character") << "V" << "X\tY\x01Z" << "_dev1_X_Y_Z_f3.2.1_";
        QTest::newRow("vendor when no private number") << "VEN*1" << "" << "_dev1_VEN_1_f3.2.1_";
        QTest::newRow("unknown") << "" << "" << "_dev1_unknown_f3.2.1_";
        // "%2" looks like a placeholder of QString::arg. The row makes sure the serial number is
        // not scanned for placeholders when the rest of the name is filled in.
        QTest::newRow("percent stays") << "" << "P%2Q" << "_dev1_P%2Q_f3.2.1_";
    }
    void fileNameIsCleaned()
    {
        QFETCH(QString, vendor);
        QFETCH(QString, c2);
        QFETCH(QString, part);
        sim::HandScript s;
        s.serialNumber = vendor.toStdString();
        s.productSerialNumber = c2.toStdString();
        sim::setNextHandScript(s);
        MultiAgingBackend b(nullptr);
        connectSlot(b, 0);
        QSignalSpy state(&b, &MultiAgingBackend::deviceStateChanged);
        start(b, 0, {"A", "None", "None", "None"}, {1}, 1, false, 0, true);
        waitIdle(b, 0);
        const QString path = b.deviceCsvFilePath(0);
        QCOMPARE(QFileInfo(path).absolutePath(), QDir(exportDir() + QStringLiteral("/aging_test")).absolutePath());
        const QString name = QFileInfo(path).fileName();
        QVERIFY2(name.startsWith(QStringLiteral("k10")) && name.contains(part) && name.endsWith(QStringLiteral(".csv")),
                 qPrintable(name));
        QTRY_VERIFY(QFile::exists(path)); // made by the writer's thread
        // Other fields are announced during the run as well, so the list is searched for one
        // "csvpath" notice instead of expecting it at a fixed place.
        bool announced = false;
        for (const auto& sig : state)
            announced |= sig.at(1).toString() == QLatin1String("csvpath");
        QVERIFY(announced);
    }

    // Current, temperature and error data are tied to the CSV option even when their own flags are
    // on, whereas tactile data has its own switch. The first run has tactile without CSV and the
    // second the reverse.
    void noMonitorsWithoutCsv()
    {
        MultiAgingBackend b(nullptr);
        connectSlot(b, 0);
        const int hand = newestHand();
        QSignalSpy cur(&b, &MultiAgingBackend::currentDataUpdated);
        QSignalSpy temp(&b, &MultiAgingBackend::temperatureDataUpdated);
        QSignalSpy err(&b, &MultiAgingBackend::errorDataUpdated);
        QSignalSpy tac(&b, &MultiAgingBackend::tactileDataUpdated);
        start(b, 0, {"A", "None", "None", "None"}, {1}, 2, false, 0, false, true);
        waitIdle(b, 0);
        QCOMPARE(cur.count() + temp.count() + err.count(), 0);
        // Checked in the journal too, since missing signals alone would not show that the hand was
        // spared the read.
        QCOMPARE(sim::journalCount("GetAllJointMotorTemperature", hand), 0);
        QCOMPARE(tac.count(), 2);
        QCOMPARE(tac.first().at(0).toInt(), 0);

        start(b, 0, {"A", "None", "None", "None"}, {1}, 1, false, 0, true, false, true, true);
        waitIdle(b, 0);
        QCOMPARE(cur.count(), 1);
        QCOMPARE(temp.count(), 1);
        QCOMPARE(err.count(), 1);
        QCOMPARE(temp.first().at(1).toList().size(), 10);
    }

    // startAll works from the stored settings and treats four kinds of slot differently: slot 0
    // starts, slot 1 is unconnected and passed over silently, slot 2 has no action and reports an
    // error, and slot 3 is running and is left alone.
    void startAllAndStopAll()
    {
        MultiAgingBackend b(nullptr);
        connectSlot(b, 0);
        connectSlot(b, 2);
        connectSlot(b, 3);
        b.setDeviceActions(0, {"A", "None", "None", "None"}, {600000}, 1, false, 0, false, false, true, true, {}, {});
        b.setDeviceActions(2, kFour, {}, 1, false, 0, false, false, true, true, {}, {});
        b.setDeviceActions(3, {"B", "None", "None", "None"}, {600000}, 1, false, 0, false, false, true, true, {}, {});
        start(b, 3, {"A", "None", "None", "None"}, {600000}, 1); // already running: skipped
        QSignalSpy error(&b, &MultiAgingBackend::errorOccurred);
        // Since starting a running slot means stopping it, startAll has to leave such slots out; a
        // plain start on slot 3 would end its run.
        b.startAll();
        QVERIFY(b.isAgingRunning(0));
        QVERIFY(!b.isAgingRunning(1));
        QVERIFY(!b.isAgingRunning(2));
        QCOMPARE(error.count(), 1);
        QCOMPARE(error.first().at(1).toString(), QStringLiteral("设备 3 未选择任何动作"));
        b.stopAll();
        waitIdle(b, 0);
        waitIdle(b, 3);
        QVERIFY(!b.anyRunning());
    }

    // The slot, link and writer of a run outlive a removal, a disconnect and
    // the backend itself while the run is inside a slow hand call; notices
    // reach the slot's current index or are dropped. Run under the
    // sanitizers.
    void removeMidRunReachesTheMovedSlot()
    {
        sim::HandScript s;
        s.faults.push_back({sim::FaultKind::Latency, "SetAllJointPositions", -1, 0, 200, {}});
        sim::setEveryHandScript(s);
        MultiAgingBackend b(nullptr);
        connectSlot(b, 0);
        connectSlot(b, 2);
        b.setDeviceComLogEnabled(0, true);
        start(b, 0, {"A", "None", "None", "None"}, {1}, 0, true, 0, true, true);
        start(b, 2, {"A", "None", "None", "None"}, {1}, 0, true, 0, true, true);
        // A completed cycle on slot 2 shows its run is well under way. With 200 ms in each send
        // and waits of 1 ms, the removal then almost certainly meets both runs inside a call.
        QTRY_VERIFY(b.agingCount(2) >= 1);
        QSignalSpy state(&b, &MultiAgingBackend::deviceStateChanged);
        // The run in slot 2 now belongs to index 1, and its notices have to follow. Index 2 has
        // become the slot that used to be 3, which has no run of its own.
        b.removeDevice(0); // running and connected, inside a slow call
        QCOMPARE(b.deviceCount(), 7);
        QVERIFY(b.isAgingRunning(1));
        b.stopAll();
        waitIdle(b, 1);
        bool movedEnd = false;
        for (const auto& sig : state) {
            // For index 2 a log notice is the one thing accepted; a running, count or data-path
            // change there would mean the moved run still reports under its old index.
            QVERIFY(sig.at(0).toInt() != 2 || sig.at(1).toString() == QLatin1String("log"));
            movedEnd |= sig.at(0).toInt() == 1 && sig.at(1).toString() == QLatin1String("running");
        }
        QVERIFY(movedEnd);
        QVERIFY(logLines(b, 1).last().startsWith(QStringLiteral("测试结束")));
    }

    void disconnectMidCall()
    {
        sim::HandScript s;
        s.faults.push_back({sim::FaultKind::Latency, "SetAllJointPositions", -1, 0, 300, {}});
        sim::setNextHandScript(s);
        MultiAgingBackend b(nullptr);
        connectSlot(b, 0);
        const int hand = newestHand();
        start(b, 0, {"A", "None", "None", "None"}, {1}, 0, true, 0, true, true);
        QTRY_VERIFY(sim::journalCount("SetAllJointPositions", hand) >= 1);
        // Returns with the slot already shown as unconnected although the run is still inside its
        // 300 ms call. The run keeps its own hold on the hand until it is done.
        b.disconnectDevice(0);
        QVERIFY(!b.isDeviceConnected(0));
        // The hand is closed only after the run's call has returned.
        waitIdle(b, 0);
        // Close must be the hand's last call, after the interrupted step has finished, and it must
        // come exactly once although both the slot and the run held the link.
        QTRY_COMPARE(sim::journalTexts(hand).back(), std::string("Close()"));
        QCOMPARE(sim::journalCount("Close", hand), 1);
    }

    // The backend goes out of scope with four endless runs active and one of them in a slow read.
    // The journal is checked right after the block without waiting, so the destructor has to end
    // the runs and close the hand before it returns.
    void destructionMidRun()
    {
        sim::HandScript s;
        s.faults.push_back({sim::FaultKind::Latency, "GetAllJointMotorTemperature", -1, 0, 300, {}});
        sim::setEveryHandScript(s);
        int hand = 0;
        {
            MultiAgingBackend b(nullptr);
            b.setDeviceCount(4);
            for (int i = 0; i < 4; ++i)
                connectSlot(b, i);
            // Taken after the last connect, so it is the hand of slot 3, the one that also has its
            // communication log switched on while the backend is destroyed.
            hand = newestHand();
            b.setDeviceComLogEnabled(3, true);
            for (int i = 0; i < 4; ++i)
                start(b, i, {"A", "B", "None", "None"}, {1, 1}, 0, true, 1, true, true);
            QTRY_VERIFY(sim::journalCount("GetAllJointMotorTemperature", hand) >= 1);
        }
        QCOMPARE(sim::journalTexts(hand).back(), std::string("Close()"));
    }

    // Sixteen hands at once with the application's pool capped at two
    // threads: every run steps on its own, interleaved with the others, and
    // each file holds one row per step its hand was sent, without gaps.
    void sixteenHandsRunAtOnce()
    {
        // Two threads would not do for endless runs taken from this pool: the first two would hold
        // them and the other fourteen hands would get no send, so the wait below would time out.
        QThreadPool::globalInstance()->setMaxThreadCount(2);
        MultiAgingBackend b(nullptr);
        b.setDeviceCount(16);
        std::vector<int> hands;
        for (int i = 0; i < 16; ++i) {
            connectSlot(b, i);
            hands.push_back(newestHand());
        }
        // The hand ids have to be collected before this, because newestHand() reads them from the
        // journal being cleared.
        sim::clearJournal();
        for (int i = 0; i < 16; ++i)
            start(b, i, {"A", "B", "Short", "None"}, {20, 20, 20}, 0, true, 0, true, true);
        QVERIFY(b.anyRunning());
        // Every hand has been sent several steps while all are still running.
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(hands.begin(), hands.end(),
                                             [](int h) { return sim::journalCount("SetAllJointPositions", h) >= 6; }),
                                 30000);
        b.stopAll();
        for (int i = 0; i < 16; ++i)
            waitIdle(b, i);
        // The pool belongs to the whole process, so its size is put back for the tests that
        // follow; the ideal thread count is Qt's default maximum.
        QThreadPool::globalInstance()->setMaxThreadCount(QThread::idealThreadCount());

        // Interleaved: every run had sent its first step before any run sent
        // its last, so none waited for another to end.
        std::map<int, uint64_t> first, last;
        // The sequence numbers put calls of different hands in one common order. For each hand the
        // first number is kept once and the last is overwritten until the loop ends.
        for (const auto& e : sim::journal()) {
            if (e.operation != "SetAllJointPositions")
                continue;
            if (!first.count(e.hand))
                first[e.hand] = e.seq;
            last[e.hand] = e.seq;
        }
        QCOMPARE(first.size(), std::size_t(16));
        // The starting values are the neutral ones for a maximum and a minimum. If one run had
        // waited for another to finish, its first send would come after the other's last and the
        // comparison would fail.
        uint64_t latestFirst = 0, earliestLast = UINT64_MAX;
        for (const auto& [hand, seq] : first)
            latestFirst = std::max(latestFirst, seq);
        for (const auto& [hand, seq] : last)
            earliestLast = std::min(earliestLast, seq);
        QVERIFY(latestFirst < earliestLast);
        // The sends came from sixteen different threads, as many as there are runs. The runs were
        // active together, so an id can't have been handed on from a thread that had already
        // ended.
        std::set<std::thread::id> threads;
        for (const auto& e : sim::journal())
            if (e.operation == "SetAllJointPositions")
                threads.insert(e.thread);
        QCOMPARE(threads.size(), std::size_t(16));

        for (int i = 0; i < 16; ++i) {
            // Each file writer works on its own thread and may still be
            // writing its last rows.
            const int steps = sim::journalCount("SetAllJointPositions", hands[std::size_t(i)]);
            QTRY_COMPARE(int(readCsv(b.deviceCsvFilePath(i)).rows.size()), steps);
            const Csv csv = readCsv(b.deviceCsvFilePath(i));
            // Walks through the expected numbering of three actions a cycle: (1,0), (1,1), (1,2),
            // then (2,0). A lost, doubled or swapped row breaks the sequence at once. The last
            // cycle may be incomplete, as the stop can fall after any step.
            int cycle = 1, step = 0;
            for (const auto& row : csv.rows) {
                QCOMPARE(row.size(), csv.header.size());
                QCOMPARE(row.at(1).toInt(), cycle);
                QCOMPARE(row.at(2).toInt(), step);
                if (++step == 3) {
                    step = 0;
                    ++cycle;
                }
            }
        }
    }

    // Texts must be looked up when they are used and not kept from construction or start-up, so
    // the translator is installed first and the messages are produced while it is active.
    void englishTexts()
    {
        QTranslator english;
        QVERIFY(english.load(QStringLiteral(":/i18n/app_en_US.qm")));
        QCoreApplication::installTranslator(&english);
        MultiAgingBackend b(nullptr);
        QSignalSpy error(&b, &MultiAgingBackend::errorOccurred);
        // A start on an unconnected slot is the simplest way to obtain a translated title together
        // with a message that has a number filled in.
        b.startStopAging(0, {"A"}, {}, 1, false, 0, false, false, true, true, {}, {});
        const QStringList options = b.mixCtrlModeOptionsForProduct(0);
        // The error row's label of a slot card, as the card asks for it.
        const QString errorRow = QCoreApplication::translate("DeviceSlotPanel", "错误");
        // Removed before the comparisons, which return from the test when they fail; the values
        // were already captured, so removing it doesn't change them.
        QCoreApplication::removeTranslator(&english);
        QCOMPARE(options, (QStringList{"None", "Position + Torque", "Position + Speed + Torque"}));
        QCOMPARE(error.first().at(0).toString(), QStringLiteral("Aging Test"));
        QCOMPARE(error.first().at(1).toString(), QStringLiteral("Device 1 not connected"));
        QCOMPARE(errorRow, QStringLiteral("Error"));
    }

    void loadActionFiles()
    {
        MultiAgingBackend b(nullptr);
        QSignalSpy names(&b, &MultiAgingBackend::actionNamesChanged);
        QSignalSpy info(&b, &MultiAgingBackend::infoOccurred);
        QSignalSpy error(&b, &MultiAgingBackend::errorOccurred);
        // Writes the same actions again, so the store shared with the other tests keeps its
        // content after this load.
        const QString path = writeActionFile(dir_.path());
        // The file is given as a URL string here and as a plain path for the missing one below, so
        // both forms have to be accepted.
        b.loadActionConfigFromFile(QUrl::fromLocalFile(path).toString());
        QCOMPARE(names.count(), 2); // the store's change, then once more
        QCOMPARE(info.count(), 1);
        QCOMPARE(info.first().at(1).toString(), QStringLiteral("已加载 5 个动作 (actions.json)"));
        b.loadActionConfigFromFile(dir_.path() + QStringLiteral("/missing.json"));
        QCOMPARE(error.count(), 1);
        QCOMPARE(error.first().at(1).toString(), QStringLiteral("加载失败: %1/missing.json").arg(dir_.path()));
        QVERIFY(b.actionConfigDir(0).isLocalFile());
    }

    // Rows that cannot reach the CSV file (a full disk, a Documents folder
    // where the folder cannot be made) are shown once: a device log line, a
    // toast, and the path no longer shown as good.
    void csvWriteFailureShowsOnce_data()
    {
        QTest::addColumn<bool>("fullDisk");
        QTest::newRow("full disk") << true;
        QTest::newRow("folder cannot be made") << false;
    }
    // The run makes 6 rows and none can be stored, yet the user sees one message. The failure
    // doesn't stop the run: the hand is still driven through its 3 cycles.
    void csvWriteFailureShowsOnce()
    {
        QFETCH(bool, fullDisk);
        const QString folder = exportDir() + QStringLiteral("/aging_test");
        QFile blocker(folder);
        if (!fullDisk) {
            // A file where the folder should be: it cannot be made, also for
            // a test run as root, which a read-only folder would not stop.
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            blocker.close();
        }
        // Kept outside the block because the file is read after the backend is gone, when no
        // writer can still be working on it.
        QString path;
        {
            // Held until the backend (and with it the writer, which drains
            // its queue) is gone.
            std::optional<kbtest::FileSizeLimit> guard;
            if (fullDisk)
                guard.emplace(100);
            // Created after the guard and so destroyed before it. Were the limit lifted first,
            // rows still waiting in the writer could reach the file and the final count of 0 would
            // not hold.
            MultiAgingBackend b(nullptr);
            connectSlot(b, 0);
            QSignalSpy errors(&b, &MultiAgingBackend::errorOccurred);
            QSignalSpy state(&b, &MultiAgingBackend::deviceStateChanged);
            start(b, 0, {"A", "B", "None", "None"}, {1, 1}, 3, false, 0, true);
            waitIdle(b, 0);
            path = b.deviceCsvFilePath(0);
            QVERIFY(!path.isEmpty());
            QTRY_COMPARE(errors.count(), 1);
            const QString message = QStringLiteral("CSV 写入失败: ") + path;
            QCOMPARE(errors.first(), (QList<QVariant>{QStringLiteral("老化测试"), message}));
            QVERIFY(b.deviceCsvFileFailed(0));
            QCOMPARE(logLines(b, 0).filter(QStringLiteral("CSV 写入失败")), QStringList{message});
            int announced = 0;
            for (const auto& sig : state)
                announced += sig.at(1).toString() == QLatin1String("csvpath") ? 1 : 0;
            QCOMPARE(announced, 2); // the path at the start, its failure later
            // The run went on to its end.
            QCOMPARE(b.agingCount(0), 3);
        }
        QCOMPARE(readCsv(path).rows.size(), 0);
        // Removes the plain file of the second row. In the full-disk row the name is a folder,
        // which this call leaves alone and the next init() deletes.
        QFile::remove(folder);
    }

    void newRunClearsTheFailure()
    {
        MultiAgingBackend b(nullptr);
        connectSlot(b, 0);
        {
            kbtest::FileSizeLimit guard(100);
            start(b, 0, {"A", "None", "None", "None"}, {1}, 1, false, 0, true);
            waitIdle(b, 0);
            QTRY_VERIFY(b.deviceCsvFileFailed(0));
            // The next run waits for this writer, which gives up on its
            // one row before the limit goes.
            start(b, 0, {"A", "None", "None", "None"}, {1}, 1, false, 0, false);
            waitIdle(b, 0);
        }
        QVERIFY(b.deviceCsvFileFailed(0)); // a run without CSV keeps the last path and its state
        start(b, 0, {"A", "None", "None", "None"}, {1}, 1, false, 0, true);
        // Checked right after the start and before waiting, so the failure mark must be cleared by
        // the start itself and not by the first row that succeeds.
        QVERIFY(!b.deviceCsvFileFailed(0));
        waitIdle(b, 0);
        QTRY_COMPARE(readCsv(b.deviceCsvFilePath(0)).rows.size(), 1);
        QVERIFY(!b.deviceCsvFileFailed(0));
    }

    // The first run's writer gives up on a disk without room, most of its
    // rows unwritten; the next run of the slot, the limit lifted, writes
    // only its own rows into its own file, and the first run's rows are
    // counted as its failures.
    void runAfterAGivenUpRunHoldsOnlyItsRows()
    {
        MultiAgingBackend b(nullptr);
        connectSlot(b, 0);
        QString first;
        {
            kbtest::FileSizeLimit guard(100);
            QVERIFY(guard.isActive());
            start(b, 0, {"A", "B", "None", "None"}, {1, 1}, 40, false, 0, true);
            waitIdle(b, 0);
            QTRY_VERIFY(b.deviceCsvFileFailed(0));
            first = b.deviceCsvFilePath(0);
            // The first writer has to be finished while the limit still applies; rows left in its
            // queue could otherwise be written once there is room again.
            QTRY_VERIFY(b.deviceCsvWriter(0)->isFinished());
        }
        FileLog* writer = b.deviceCsvWriter(0);
        // The counts are copied now because the next start with CSV puts another writer in this
        // slot, and the pointer should not be used after that.
        const QList<qint64> counts {writer->enqueuedCount(), writer->writtenCount(), writer->failedCount(),
                                    writer->pendingCount()};

        start(b, 0, {"A", "None", "None", "None"}, {1}, 2, false, 0, true);
        waitIdle(b, 0);
        const QString second = b.deviceCsvFilePath(0);
        QVERIFY(second != first);
        QTRY_VERIFY(b.deviceCsvWriter(0)->isFinished());
        const Csv csv = readCsv(second);
        QCOMPARE(csv.rows.size(), 2);
        // The cycle and step columns: this run's two steps.
        QCOMPARE(csv.rows.at(0).mid(1, 2), (QStringList{"1", "0"}));
        QCOMPARE(csv.rows.at(1).mid(1, 2), (QStringList{"2", "0"}));
        QVERIFY(!b.deviceCsvFileFailed(0));
        QCOMPARE(readCsv(first).rows.size(), 0);
        // Queued, written, failed and left waiting by the first run.
        QCOMPARE(counts, (QList<qint64>{80, 0, 80, 0}));
    }

    // Files are named to the second: a run of the same slot started within
    // it takes a name of its own instead of appending to the earlier file.
    void runsWithinOneSecondKeepTheirFiles()
    {
        MultiAgingBackend b(nullptr);
        connectSlot(b, 0);
        start(b, 0, {"A", "None", "None", "None"}, {1}, 1, false, 0, true);
        waitIdle(b, 0);
        const QString first = b.deviceCsvFilePath(0);
        QTRY_COMPARE(readCsv(first).rows.size(), 1);
        // Read after the row has arrived, so the bytes are final and the later comparison can show
        // that the second run did not touch the file.
        const QByteArray firstBytes = readBytes(first);

        // Whatever second the next run starts in, its stated name is taken:
        // the first run's file, or one of an older run made here.
        const QStringList older =
            kbtest::takeComingSeconds(first, QStringLiteral("yyyyMMdd-HHmmss"), 10, QByteArray("older\n"));
        // All ten names must really have been taken; with a gap, the second run could find a free
        // name in that second and get no suffix.
        QCOMPARE(older.size(), 10);

        start(b, 0, {"A", "None", "None", "None"}, {1}, 1, false, 0, true);
        waitIdle(b, 0);
        const QString second = b.deviceCsvFilePath(0);
        QVERIFY2(second.endsWith(QStringLiteral("_2.csv")), qPrintable(second));
        QVERIFY(QFileInfo(second).fileName().startsWith(QStringLiteral("k10_aging_dev1_")));
        QTRY_COMPARE(readCsv(second).rows.size(), 1);
        // The first file and the placeholder files are compared byte for byte, which rules out
        // both appending to and replacing an existing file.
        QCOMPARE(readBytes(first), firstBytes);
        for (const QString& name : older)
            QCOMPARE(readBytes(name), QByteArray("older\n"));
    }
};

// Uses a core application without a display. An application object is still needed, because the
// queued notices of the runs are delivered by its event loop.
QTEST_GUILESS_MAIN(TstMultiAgingBackend)
#include "tst_multiagingbackend.moc"
