/*
 * Exercises quick connect from scan to open hand on simulated adapters and ports. A scan runs on
 * the global thread pool and delivers a list of entries; an index picks one, and quickConnect()
 * copies its settings into the backend before opening the hand. The tests watch this from two
 * sides: BackendRecorder logs the backend's signals in order, and the simulator's journal holds
 * the library calls. Results arrive through the event loop, so a test has to wait on a signal spy
 * before it reads the list.
 */
#include "BackendRecorder.h"

#include "connection/ConnectionBackend.h"
#include "connection/QuickConnectScan.h"

#include "LibraryJournal.h"
#include "kaldor/SimControl.h"

#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>

using namespace corvane::hmi;
namespace sim = corvane::kaldor::sim;

namespace {

// The tests compare whole messages, so a change of wording in the backend has to be repeated here.
const QString kScanning = QStringLiteral("正在扫描设备，请稍候再试。");
const QString kNoDevice = QStringLiteral("未扫描到设备，请检查设备连接后重试。");
const QString kMismatch = QStringLiteral("所选设备类型与当前产品不匹配，请在【设置】页检查产品型号。");
const QString kOpenFailed = QStringLiteral(
    "创建或初始化设备失败。若需无硬件调试，请用 CMake -DBUILD_MOCK_SDK=ON 编译并确保 SDK 为带 mock 版本。");

// Index and channel count are cut to eight bits. An empty serial is a case of its own: the label
// then falls back to the adapter's index, as in "ZLG idx1".
sdk::ScannedCanfdDeviceInfo adapter(int index, int channels, const std::string& serial)
{
    sdk::ScannedCanfdDeviceInfo info;
    info.index = uint8_t(index);
    info.channelCount = uint8_t(channels);
    info.serial = serial;
    return info;
}

// The name is given without a directory; the "/dev/" seen in the journal is added on the way to
// opening the port.
sdk::ScannedSerialDeviceInfo port(const std::string& name)
{
    sdk::ScannedSerialDeviceInfo info;
    info.portName = name;
    return info;
}

// The latency matters to the Latency kind; callers with another kind leave it at 0.
void addLibraryFault(sim::FaultKind kind, const std::string& operation, int latencyMs = 0)
{
    sim::Fault fault;
    fault.kind = kind;
    fault.operation = operation;
    fault.latencyMs = latencyMs;
    sim::addLibraryFault(fault);
}

using conntest::libraryCalls;

// Runs a scan on the backend and waits for its result.
bool scan(ConnectionBackend& b)
{
    // The spy has to exist before the scan starts, so that no announcement is missed. Its wait()
    // runs the event loop and gives false if nothing is announced within 5 s.
    QSignalSpy done(&b, &ConnectionBackend::quickConnectDevicesChanged);
    b.refreshQuickConnectDevices();
    return done.wait(5000);
}

} // namespace

class tst_QuickConnect : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void labelsAndEntries();
    void serialScanOnlyWhenOffered_data();
    void serialScanOnlyWhenOffered();
    void failingScanFamilyIsSkipped();
    void scanResultReachesTheBackend();
    void indexHeldToTheNewList();
    void scanWhileScanning();
    void connectBeforeAnyScan();
    void connectWithIndexOutsideTheList();
    void connectToCanFdEntry();
    void connectToSerialEntry();
    void connectToSerialEntryOverATypedPort();
    void connectToKindTheProductLacks();
    void connectFailure();
    void nothingWhileAHandIsOpen();
    void disconnect();
    void backendDestroyedDuringScan();
};

// Runs before each test. The reset comes first, so that the devices set after it stay. The
// adapters cover the label cases: two channels with a serial, one channel without a serial, and no
// channels at all. They give 2 + 1 + 1 entries, and WCAN adds 2, so every full list starts with
// six CAN entries. The two ports add one entry each per serial kind asked for, which makes ten for
// KaldorM1.
void tst_QuickConnect::init()
{
    sim::reset();
    sim::setZlgAdapters({adapter(0, 2, "ZLG-A"), adapter(1, 1, ""), adapter(2, 0, "Z3")});
    sim::setWcanAdapters({adapter(0, 2, "")});
    sim::setSerialPorts({port("ttySIM0"), port("ttySIM1")});
}

// A scan may outlive the test that started it. Waiting here keeps it from reading the devices, or
// adding to the journal, of the next test.
void tst_QuickConnect::cleanup()
{
    QThreadPool::globalInstance()->waitForDone();
}

// The channel is part of the label when the adapter has more than one: adapter 1 with a single
// channel is just "ZLG idx1". Adapter 2 reports 0 channels and still gets one entry, on channel 0.
// Each port appears once per serial kind, USB before RS485.
void tst_QuickConnect::labelsAndEntries()
{
    // The first flag asks for USB entries, the second for RS485.
    const ScanResult r = scanQuickConnectDevices(true, true);
    QCOMPARE(r.labels, QStringList({"ZLG ZLG-A CH0", "ZLG ZLG-A CH1", "ZLG idx1", "ZLG Z3", "WCAN idx0 CH0",
                                    "WCAN idx0 CH1", "ttySIM0 (USB)", "ttySIM0 (RS485)", "ttySIM1 (USB)",
                                    "ttySIM1 (RS485)"}));
    QCOMPARE(int(r.devices.size()), r.labels.size());

    // Entries carry what the label came from; the "idx" name is only a label.
    const QuickConnectDevice& ch1 = r.devices[1];
    QCOMPARE(ch1.connectionType, int(ConnectionType::ZlgCan));
    QCOMPARE(ch1.deviceIndex, 0);
    QCOMPARE(int(ch1.channel), 1);
    QCOMPARE(ch1.name, std::string("ZLG-A"));
    QVERIFY(r.devices[2].name.empty());
    QCOMPARE(r.devices[2].deviceIndex, 1);
    QCOMPARE(int(r.devices[3].channel), 0);
    QCOMPARE(r.devices[5].connectionType, int(ConnectionType::Wcan));
    // Entry 7 comes after the six CAN entries and "ttySIM0 (USB)".
    QCOMPARE(r.devices[7].connectionType, int(ConnectionType::Rs485));
    QCOMPARE(r.devices[7].portName, std::string("ttySIM0"));
    QCOMPARE(r.devices[7].deviceIndex, 0);
    QVERIFY(r.devices[7].name.empty());
}

// The product index is a position in the catalogue, not a type value, so 3 means KaldorM4.
void tst_QuickConnect::serialScanOnlyWhenOffered_data()
{
    QTest::addColumn<int>("productIndex");
    QTest::addColumn<QStringList>("serialLabels");
    QTest::newRow("KaldorM1: both") << 0
                                    << QStringList{"ttySIM0 (USB)", "ttySIM0 (RS485)", "ttySIM1 (USB)", "ttySIM1 (RS485)"};
    QTest::newRow("KaldorM4: USB") << 3 << QStringList{"ttySIM0 (USB)", "ttySIM1 (USB)"};
    QTest::newRow("KaldorM2: none") << 1 << QStringList{};
}

void tst_QuickConnect::serialScanOnlyWhenOffered()
{
    QFETCH(int, productIndex);
    QFETCH(QStringList, serialLabels);

    ConnectionBackend b;
    b.setProductIndex(productIndex);
    sim::clearJournal();
    QVERIFY(scan(b));
    // Skips the six CAN entries, which are the same for all three products.
    QCOMPARE(b.quickConnectDevices().mid(6), serialLabels);
    // A product with neither USB nor RS485 must not touch the serial ports at all; with both
    // kinds, one scan serves them together.
    QCOMPARE(sim::journalCount("ScanSerialDevices", 0), serialLabels.isEmpty() ? 0 : 1);
}

// One family throwing costs its own entries and a warning, and the others are still listed.
void tst_QuickConnect::failingScanFamilyIsSkipped()
{
    addLibraryFault(sim::FaultKind::Throw, "ScanZlgCanfdDevices");
    // Has to be set up before the call that warns. The test also fails if the warning never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[ConnectionBackend\\] scan of ZLG adapters failed"));
    const ScanResult r = scanQuickConnectDevices(true, false);
    QCOMPARE(r.labels, QStringList({"WCAN idx0 CH0", "WCAN idx0 CH1", "ttySIM0 (USB)", "ttySIM1 (USB)"}));

    addLibraryFault(sim::FaultKind::Throw, "ScanSerialDevices");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[ConnectionBackend\\] serial port scan failed"));
    // Six entries show that the first fault was spent on the scan above: ZLG is back with 4, WCAN
    // has 2, and the serial ports are missing this time.
    QCOMPARE(scanQuickConnectDevices(true, false).labels.size(), 6);
}

void tst_QuickConnect::scanResultReachesTheBackend()
{
    ConnectionBackend b;
    QSignalSpy indexSpy(&b, &ConnectionBackend::quickConnectDeviceIndexChanged);
    QVERIFY(scan(b));
    QCOMPARE(b.quickConnectDevices().size(), 10);
    QCOMPARE(b.quickConnectDeviceIndex(), 0);
    // A new backend already stands at index 0, so filling the list changes nothing that needs
    // announcing.
    QCOMPARE(indexSpy.count(), 0);

    // The same result again is announced again.
    QVERIFY(scan(b));
}

// Follows the index through shrinking and growing lists: 5 is the last of six entries, becomes 1
// when two are left, -1 when none are, and 0 once there is an entry again.
void tst_QuickConnect::indexHeldToTheNewList()
{
    ConnectionBackend b;
    b.setProductIndex(1); // no serial kinds: six CAN entries
    QVERIFY(scan(b));
    b.setQuickConnectDeviceIndex(5);

    sim::setZlgAdapters({adapter(0, 2, "ZLG-A")});
    sim::setWcanAdapters({});
    QVERIFY(scan(b));
    QCOMPARE(b.quickConnectDevices(), QStringList({"ZLG ZLG-A CH0", "ZLG ZLG-A CH1"}));
    QCOMPARE(b.quickConnectDeviceIndex(), 1);

    sim::setZlgAdapters({});
    QVERIFY(scan(b));
    QVERIFY(b.quickConnectDevices().isEmpty());
    QCOMPARE(b.quickConnectDeviceIndex(), -1);

    // Back from -1 to the first entry.
    sim::setWcanAdapters({adapter(3, 1, "W")});
    QVERIFY(scan(b));
    QCOMPARE(b.quickConnectDeviceIndex(), 0);
}

// The 300 ms delay keeps the first scan busy while the second refresh and the connect are called,
// all without a return to the event loop.
void tst_QuickConnect::scanWhileScanning()
{
    addLibraryFault(sim::FaultKind::Latency, "ScanZlgCanfdDevices", 300);
    ConnectionBackend b;
    QSignalSpy done(&b, &ConnectionBackend::quickConnectDevicesChanged);
    BackendRecorder rec(&b);
    b.refreshQuickConnectDevices();
    b.refreshQuickConnectDevices(); // ignored while the first runs

    // Connecting meanwhile asks to wait and starts nothing new.
    b.quickConnect();
    QCOMPARE(rec.log, QStringList({"connectFailed:" + kScanning, "connectionState:false"}));

    QVERIFY(done.wait(5000));
    // Gives a second announcement that is already queued the chance to arrive, so that the count
    // of 1 below means something.
    QTest::qWait(0);
    QCOMPARE(done.count(), 1);
    QCOMPARE(sim::journalCount("ScanZlgCanfdDevices", 0), 1);
    QCOMPARE(b.quickConnectDevices().size(), 10);
}

// Without any scan the list is empty, but the answer is to wait, not that no device was found,
// because quickConnect() starts the missing scan itself.
void tst_QuickConnect::connectBeforeAnyScan()
{
    ConnectionBackend b;
    QSignalSpy done(&b, &ConnectionBackend::quickConnectDevicesChanged);
    BackendRecorder rec(&b);
    b.quickConnect();
    QCOMPARE(rec.log, QStringList({"connectFailed:" + kScanning, "connectionState:false"}));
    QVERIFY(b.hand() == nullptr);
    // ...and the scan it started fills the list.
    QVERIFY(done.wait(5000));
    QCOMPARE(b.quickConnectDevices().size(), 10);
}

void tst_QuickConnect::connectWithIndexOutsideTheList()
{
    ConnectionBackend b;
    QVERIFY(scan(b));
    // Ten entries end at index 9. The setter takes 10 as it is; the index is held to the list when
    // a scan result arrives, so quickConnect() has to check the range again.
    b.setQuickConnectDeviceIndex(10);
    BackendRecorder rec(&b);
    b.quickConnect();
    QCOMPARE(rec.log, QStringList({"connectFailed:" + kNoDevice, "connectionState:false"}));
}

void tst_QuickConnect::connectToCanFdEntry()
{
    ConnectionBackend b;
    QVERIFY(scan(b));
    b.setQuickConnectDeviceIndex(5); // "WCAN idx0 CH1"
    b.setCanFdChannel(1);            // already the entry's channel: announced anyway

    // Created after the setters, so the log holds only what quickConnect() sends.
    BackendRecorder rec(&b);
    QSignalSpy channelSpy(&b, &ConnectionBackend::canFdChannelChanged);
    sim::clearJournal();
    b.quickConnect();

    QCOMPARE(libraryCalls(), QStringList{"KaldorM1::createHandByWcan(type=1,id=1,index=0,channel=1)"});
    // The order matters to listeners: the kind is set before the opening starts, the connected
    // state follows a successful opening, and connectionState closes the sequence.
    QCOMPARE(rec.log, QStringList({"connectionTypeIndex=1", "status=连接中...", "status=已连接", "slider=1",
                                   "connected=true", "options=false", "connectRequested", "connectionState:true"}));
    QCOMPARE(channelSpy.count(), 1);
    QCOMPARE(b.connectionType(), ConnectionType::Wcan);
    QCOMPARE(b.canFdIndex(), 0);
    QVERIFY(b.hand() != nullptr);

    // The kind is announced even when it stays the same.
    b.quickDisconnect();
    rec.log.clear();
    b.quickConnect();
    QVERIFY(rec.log.startsWith("connectionTypeIndex=1"));
}

void tst_QuickConnect::connectToSerialEntry()
{
    ConnectionBackend b;
    // Replaces the machine's own port list. ttyS0 is not among the scanned ports, so its
    // disappearance below shows the lists being narrowed to the chosen entry.
    b.setSerialPortEnumerator([] { return QStringList{"ttyS0", "ttySIM1"}; });
    QVERIFY(scan(b));
    const int entry = b.quickConnectDevices().indexOf("ttySIM1 (RS485)");
    // indexOf() gives -1 for a missing label, which would otherwise be passed on as the index.
    QVERIFY(entry >= 0);
    b.setQuickConnectDeviceIndex(entry);

    QSignalSpy typeByUser(&b, &ConnectionBackend::connectionTypeChangedByUser);
    sim::clearJournal();
    b.quickConnect();
    QCOMPARE(libraryCalls(), QStringList{"KaldorM1::createHandByRs485(type=1,id=1,port=/dev/ttySIM1,baud=460800)"});
    // The kind changes because of the chosen entry, which does not count as a choice by the user.
    QCOMPARE(typeByUser.count(), 0);
    QCOMPARE(b.connectionType(), ConnectionType::Rs485);
    QCOMPARE(b.visibleParamsType(), int(ParamsType::Rs485));
    // Both serial sides show only the chosen port.
    QCOMPARE(b.usbPortNames(), QStringList{"ttySIM1"});
    QCOMPARE(b.rs485PortNames(), QStringList{"ttySIM1"});
    QCOMPARE(b.rs485PortIndex(), 0);
    QCOMPARE(b.rs485PortText(), QStringLiteral("ttySIM1"));

    // Once closed, the periodic refresh brings the full list back with the port kept.
    b.quickDisconnect();
    // Called directly instead of waiting for the timer.
    b.onPortRefreshTimer();
    QCOMPARE(b.rs485PortNames(), QStringList({"ttyS0", "ttySIM1"}));
    // The port moves from index 0 to 1 because ttyS0 is listed before it again; the selection
    // follows the name, not the number.
    QCOMPARE(b.rs485PortIndex(), 1);
    QCOMPARE(b.rs485PortText(), QStringLiteral("ttySIM1"));
}

void tst_QuickConnect::connectToSerialEntryOverATypedPort()
{
    // The serial lists already hold just the scanned port, and another name
    // was typed over it: the entry's port still opens.
    ConnectionBackend b;
    b.setSerialPortEnumerator([] { return QStringList{"ttySIM0"}; });
    b.setConnectionTypeIndex(2); // USB of KaldorM1
    QCOMPARE(b.usbPortNames(), QStringList{"ttySIM0"});
    b.setUsbPortText(QStringLiteral("ttyTYPED"));
    // Clears the RS485 selection too, so the last two checks show that connecting over USB sets
    // both sides.
    b.setRs485PortIndex(-1);
    QVERIFY(scan(b));
    b.setQuickConnectDeviceIndex(b.quickConnectDevices().indexOf("ttySIM0 (USB)"));

    sim::clearJournal();
    b.quickConnect();
    QCOMPARE(libraryCalls(), QStringList{"KaldorM1::createHandByUsb(type=1,id=1,port=/dev/ttySIM0,baud=460800)"});
    QCOMPARE(b.usbPortText(), QStringLiteral("ttySIM0"));
    QCOMPARE(b.usbPortIndex(), 0);
    QCOMPARE(b.rs485PortIndex(), 0);
    QCOMPARE(b.rs485PortText(), QStringLiteral("ttySIM0"));
}

void tst_QuickConnect::connectToKindTheProductLacks()
{
    ConnectionBackend b;
    QVERIFY(scan(b));
    b.setQuickConnectDeviceIndex(b.quickConnectDevices().indexOf("ttySIM0 (USB)"));
    // No scan follows the change of product, so the USB entry found for KaldorM1 is still the
    // chosen one.
    b.setProductIndex(1); // KaldorM2 offers no USB

    BackendRecorder rec(&b);
    sim::clearJournal();
    b.quickConnect();
    QCOMPARE(rec.log, QStringList({"connectFailed:" + kMismatch, "connectionState:false"}));
    // The kind is checked before anything is opened, so the library sees no call.
    QVERIFY(libraryCalls().isEmpty());
}

void tst_QuickConnect::connectFailure()
{
    ConnectionBackend b;
    QVERIFY(scan(b));
    b.setQuickConnectDeviceIndex(3); // "ZLG Z3": adapter 2
    // This fault leaves quickConnect() without a hand, and its warning text is the one for a
    // failed opening.
    addLibraryFault(sim::FaultKind::Drop, "KaldorM1::createHandByZlgcan");

    BackendRecorder rec(&b);
    b.quickConnect();
    // The log is narrowed to these four names, since the settings copied from the entry are
    // announced as well. connectRequested is in the filter to show that it is not sent.
    QCOMPARE(rec.only({"status", "connectFailed", "connectionState", "connectRequested"}),
             QStringList({"status=连接中...", "status=未连接", "connectFailed:" + kOpenFailed, "connectionState:false"}));
    // The settings taken from the entry stay.
    QCOMPARE(b.canFdIndex(), 2);
    QCOMPARE(b.connected(), false);
}

void tst_QuickConnect::nothingWhileAHandIsOpen()
{
    ConnectionBackend b;
    QVERIFY(scan(b));
    b.quickConnect();
    QVERIFY(b.hand() != nullptr);

    BackendRecorder rec(&b);
    QSignalSpy scans(&b, &ConnectionBackend::quickConnectDevicesChanged);
    sim::clearJournal();
    b.quickConnect();
    b.refreshQuickConnectDevices();
    // Runs the event loop for a while, so that a scan started by mistake could still show up in
    // the spy or the journal.
    QTest::qWait(50);
    QVERIFY(rec.log.isEmpty());
    QCOMPARE(scans.count(), 0);
    QVERIFY(sim::journalTexts(0).empty());

    b.quickDisconnect();
    rec.log.clear();
    b.quickDisconnect(); // none open
    QVERIFY(rec.log.isEmpty());
}

void tst_QuickConnect::disconnect()
{
    ConnectionBackend b;
    QVERIFY(scan(b));
    b.quickConnect();
    // Read while the hand is open, because hand() is null after the disconnect and the journal is
    // searched by this id.
    const int id = sim::handId(*b.hand());

    BackendRecorder rec(&b);
    b.quickDisconnect();
    // The request goes out first, ahead of every change of state, and connectionState again comes
    // last.
    QCOMPARE(rec.log, QStringList({"disconnectRequested(hand)", "status=未连接", "slider=0", "connected=false",
                                   "options=true", "connectionState:false"}));
    QVERIFY(b.hand() == nullptr);
    // More than one Close may be recorded for the same hand, so only the minimum is required.
    QVERIFY(sim::journalCount("Close", id) >= 1);
}

void tst_QuickConnect::backendDestroyedDuringScan()
{
    // The delay keeps the worker inside the library call while the backend is deleted.
    addLibraryFault(sim::FaultKind::Latency, "ScanZlgCanfdDevices", 200);
    auto* b = new ConnectionBackend;
    b->refreshQuickConnectDevices();
    delete b;
    QThreadPool::globalInstance()->waitForDone();
    // Delivers whatever the finished scan has queued. A result still aimed at the deleted backend
    // would surface here, which is why this follows the wait for the pool.
    QCoreApplication::processEvents();
    // Proves that the scan really ran, so the test did not pass merely because nothing was
    // started.
    QCOMPARE(sim::journalCount("ScanZlgCanfdDevices", 0), 1);
}

QTEST_GUILESS_MAIN(tst_QuickConnect)
#include "tst_quickconnect.moc"
