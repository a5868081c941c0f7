/*
 * Drives a ConnectionBackend against the simulated hand library and checks what it announces, what
 * it asks of the library and what becomes of the hand. A test usually sets the backend up, emits
 * sliderConnectionChangedByUser in place of a user's slide, and then compares the recorder's log
 * or the library's journal. Faults are queued before the call they are meant to hit. The
 * simulator's journal and faults are shared by the whole process, so they are reset before each
 * test, and a test clears the journal again when just its last step matters. Where a window would
 * confirm a connection, the test calls setConnectionState itself.
 */
#include "BackendRecorder.h"

#include "connection/ConnectionBackend.h"

#include "LibraryJournal.h"
#include "kaldor/SimControl.h"

#include <QHostAddress>
#include <QThreadPool>
#include <QTranslator>
#include <QSignalSpy>
#include <QtTest>

using namespace corvane::hmi;
namespace sim = corvane::kaldor::sim;

namespace {

// These are the texts the backend gives with no translator installed, and they are compared
// character for character. A refusal by the factory and an exception thrown from it both end in
// this one.
const QString kOpenFailed = QStringLiteral(
    "创建或初始化设备失败。若需无硬件调试，请用 CMake -DBUILD_MOCK_SDK=ON 编译并确保 SDK 为带 mock 版本。");
const QString kNoUsb = QStringLiteral("未检测到USB串口，请接入设备后重试。");
const QString kNoRs485 = QStringLiteral("未检测到RS485串口，请接入设备后重试。");
// A failed reconnect has a text of its own, unlike a failed slide.
const QString kReconnectFailed = QStringLiteral("重连失败，请检查设备后重试。");

using conntest::libraryCalls;
using conntest::handCalls;

// Queues a fault for a call made on the library itself, such as a factory, when there is no hand
// yet to attach it to. The operation is written with its class, as in
// "KaldorM1::createHandByWcan". The count is left at its default, under which the attempt after
// the failed one succeeds.
void addLibraryFault(sim::FaultKind kind, const std::string& operation, const std::string& message = {})
{
    sim::Fault fault;
    fault.kind = kind;
    fault.operation = operation;
    fault.message = message;
    sim::addLibraryFault(fault);
}

// Selects a link kind by its name in the current list.
void selectKind(ConnectionBackend& b, const QString& name)
{
    // Looked up by name because the position depends on product and role: USB is at 2 in the user
    // list of KaldorM1 and at 3 in the engineering list. A failed check here leaves just this
    // helper, and the calling test runs on with its old kind.
    const int index = b.connectionTypeNames().indexOf(name);
    QVERIFY2(index >= 0, qPrintable(name + " not offered: " + b.connectionTypeNames().join(',')));
    b.setConnectionTypeIndex(index);
}

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data fills the table for the test of
// the same name, which then runs once per row.
class tst_ConnectionBackend : public QObject {
    Q_OBJECT

private slots:
    void init();

    void defaults();
    void productChangeRebuildsTheKinds();
    void roleModeKeepsTheKindByName();
    void visibleParamsType_data();
    void visibleParamsType();
    void serialPortLists();
    void portNameRule_data();
    void portNameRule();
    void openArguments_data();
    void openArguments();

    void slideConnectSuccess();
    void slideConnectFailure();
    void slideConnectLibraryException();
    void slideConnectWithoutSerialPorts_data();
    void slideConnectWithoutSerialPorts();
    void slideDisconnect();
    void slideDisconnectWithoutLink();
    void secondOpenClosesTheFirstLink();
    void requestDisconnectAndReconnect();
    void reconnectFailure();
    void markConnectFailed();
    void sliderValueComparison();
    void handSettingsReachTheOpenHand();
    void handSettingExceptionIsContained();
    void destructionClosesTheLink();
    void englishTexts();
};

// Runs before each test and before each row of a table, so a fault or journal entry left by one
// case cannot reach the next.
void tst_ConnectionBackend::init()
{
    sim::reset();
}

void tst_ConnectionBackend::defaults()
{
    ConnectionBackend b;
    QCOMPARE(b.productIndex(), 0);
    QCOMPARE(b.productNames(), productDisplayNames());
    QCOMPARE(b.handTypeIndex(), 0);
    QCOMPARE(b.connectionTypeIndex(), 0);
    QCOMPARE(b.connectionTypeNames(), QStringList({"ZLGCAN", "WCAN", "USB", "RS485"}));
    QCOMPARE(b.canFdIndex(), 0);
    QCOMPARE(b.canFdChannel(), 0);
    // -1 with an empty text means that no port is chosen; 0 would already name the first port of
    // the list.
    QCOMPARE(b.usbPortIndex(), -1);
    QCOMPARE(b.rs485PortIndex(), -1);
    QCOMPARE(b.usbBaudIndex(), 0);
    QCOMPARE(b.rs485BaudIndex(), 0);
    QVERIFY(b.usbPortText().isEmpty());
    // The default host is not pinned to one address: it has to match what the backend reports as
    // its default and be readable as IPv4.
    QCOMPARE(b.zlgCanTcpHost(), b.defaultZlgCanTcpHost());
    QCOMPARE(QHostAddress(b.zlgCanTcpHost()).protocol(), QAbstractSocket::IPv4Protocol);
    QCOMPARE(b.zlgCanTcpPort(), 8000);
    QCOMPARE(b.zlgCanTcpChannel(), 0);
    QVERIFY(b.quickConnectDevices().isEmpty());
    QCOMPARE(b.quickConnectDeviceIndex(), 0);
    QCOMPARE(b.connected(), false);
    QCOMPARE(b.statusText(), QStringLiteral("未连接"));
    QCOMPARE(b.optionsEnabled(), true);
    QCOMPARE(b.comLogEnabled(), false);
    QCOMPARE(b.sliderValue(), 0.0);
    QCOMPARE(b.visibleParamsType(), 0);
    QVERIFY(b.hand() == nullptr);
    QCOMPARE(b.isPhysicallyConnected(), false);
    QCOMPARE(b.isShowingConnectFeedback(), false);
    QCOMPARE(b.connectionType(), ConnectionType::ZlgCan);
    QCOMPARE(b.productType(), ProductType::KaldorM1);

    // Out-of-range selections fall back.
    b.setProductIndex(42);
    // An index beyond the list reads as the first product, and below an unknown kind reads as
    // ZLGCAN, so a bad index still gives a usable type.
    QCOMPARE(b.productType(), ProductType::KaldorM1);
    b.setConnectionTypeIndex(17);
    QCOMPARE(b.connectionType(), ConnectionType::ZlgCan);
}

void tst_ConnectionBackend::productChangeRebuildsTheKinds()
{
    ConnectionBackend b;
    // RS485 is chosen because KaldorM2 does not offer it, which forces the selection back to index
    // 0.
    selectKind(b, "RS485");
    QCOMPARE(b.connectionType(), ConnectionType::Rs485);

    BackendRecorder rec(&b);
    b.setProductIndex(1); // KaldorM2: ZLGCAN, WCAN only
    // The names come before the index, so a listener that handles the index already finds the new
    // list. The parameters go from 2 for RS485 to 0 for a CAN kind, and the product is announced
    // last, when the link kind has settled.
    QCOMPARE(rec.log, QStringList({"connectionTypeNames=ZLGCAN,WCAN", "connectionTypeIndex=0", "visibleParams=0",
                                   "connectionTypeChangedByUser:0", "productTypeChanged:1"}));

    // KaldorM5 offers the same list: the kind stays, the product is announced anyway.
    rec.log.clear();
    selectKind(b, "WCAN");
    b.setProductIndex(4);
    // The log was cleared before WCAN was selected, so the kind's entry stems from that selection,
    // and the product change itself adds only the last one. Index 4 is announced as 2, the enum's
    // value for it.
    QCOMPARE(rec.only({"connectionTypeNames", "connectionTypeChangedByUser", "productTypeChanged"}),
             QStringList({"connectionTypeChangedByUser:1", "productTypeChanged:2"}));
    QCOMPARE(b.connectionTypeIndex(), 1);

    // Choosing the product already chosen does nothing.
    rec.log.clear();
    b.setProductIndex(4);
    QVERIFY(rec.log.isEmpty());
}

void tst_ConnectionBackend::roleModeKeepsTheKindByName()
{
    ConnectionBackend b;
    // USB stands at 2 in the user list, the very place where the engineering list has ZLGCAN TCP.
    selectKind(b, "USB");
    QCOMPARE(b.connectionTypeIndex(), 2);

    BackendRecorder rec(&b);
    b.setCorvMode(1);
    QCOMPARE(b.connectionTypeNames(), QStringList({"ZLGCAN", "WCAN", "ZLGCAN TCP", "USB", "RS485"}));
    // The new entry moves USB from 2 to 3. Had the index been kept instead of the name, the
    // selection would have slipped to ZLGCAN TCP.
    QCOMPARE(b.connectionTypeIndex(), 3);
    QCOMPARE(b.connectionType(), ConnectionType::Usb);
    // The moved index is announced through the same signal as a choice by the user, so listeners
    // of that signal hear of role changes too.
    QVERIFY(rec.log.contains("connectionTypeChangedByUser:3"));

    rec.log.clear();
    b.setCorvMode(1); // unchanged
    QVERIFY(rec.log.isEmpty());
}

void tst_ConnectionBackend::visibleParamsType_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("params");
    // Engineering role, KaldorM1: ZLGCAN, WCAN, ZLGCAN TCP, USB, RS485.
    QTest::newRow("ZLGCAN") << 0 << 0;
    // The parameter group is not the list index: both adapter kinds share group 0, USB has 1,
    // RS485 has 2 and ZLGCAN TCP has 3. An index with no entry falls back to group 0.
    QTest::newRow("WCAN") << 1 << 0;
    QTest::newRow("ZLGCAN TCP") << 2 << 3;
    QTest::newRow("USB") << 3 << 1;
    QTest::newRow("RS485") << 4 << 2;
    QTest::newRow("outside the list") << 9 << 0;
    QTest::newRow("negative") << -1 << 0;
}

void tst_ConnectionBackend::visibleParamsType()
{
    QFETCH(int, index);
    QFETCH(int, params);
    ConnectionBackend b;
    b.setCorvMode(1);
    selectKind(b, "RS485"); // start away from 0 so that every row changes something
    QSignalSpy byUser(&b, &ConnectionBackend::connectionTypeChangedByUser);
    b.setConnectionTypeIndex(index);
    QCOMPARE(b.visibleParamsType(), params);
    // The RS485 row selects what is already selected, so the signal is not counted there.
    if (index != 4) {
        QCOMPARE(byUser.count(), 1);
        // The signal carries the index as it was given, even 9 or -1; the fallback shows in the
        // derived values, not here.
        QCOMPARE(byUser.first().first().toInt(), index);
    }
}

void tst_ConnectionBackend::serialPortLists()
{
    ConnectionBackend b;
    QStringList ports{"ttyUSB0", "ttyUSB1"};
    int enumerations = 0;
    // The lambda reads the list by reference, so assigning to it later changes what the next
    // refresh finds. The counter tells a refresh that was skipped from one that found nothing new.
    b.setSerialPortEnumerator([&] {
        ++enumerations;
        return ports;
    });

    // Not refreshed while a CAN-FD kind is selected.
    b.onPortRefreshTimer();
    QCOMPARE(enumerations, 0);
    QVERIFY(b.usbPortNames().isEmpty());

    // Choosing a serial kind fills the lists at once, with no timer tick, and fills those of USB
    // and RS485 alike. Each side then starts on the first port.
    selectKind(b, "USB");
    QCOMPARE(b.usbPortNames(), ports);
    QCOMPARE(b.rs485PortNames(), ports);
    QCOMPARE(b.usbPortIndex(), 0);
    QCOMPARE(b.usbPortText(), QStringLiteral("ttyUSB0"));
    QCOMPARE(b.rs485PortText(), QStringLiteral("ttyUSB0"));

    // The user picks the second port; the list changes around it.
    b.setUsbPortIndex(1);
    b.setUsbPortText("ttyUSB1");
    ports = {"ttyUSB1", "ttyUSB2"};
    // Created after the first fill, so it counts just the changes from here on.
    QSignalSpy namesSpy(&b, &ConnectionBackend::usbPortNamesChanged);
    b.onPortRefreshTimer();
    QCOMPARE(namesSpy.count(), 1);
    // The chosen port is followed by name: ttyUSB1 was second and is now first. Keeping index 1
    // would have switched the user to ttyUSB2.
    QCOMPARE(b.usbPortIndex(), 0);
    QCOMPARE(b.usbPortText(), QStringLiteral("ttyUSB1"));
    // The RS485 side had ttyUSB0, which is gone: first entry.
    QCOMPARE(b.rs485PortIndex(), 0);
    QCOMPARE(b.rs485PortText(), QStringLiteral("ttyUSB1"));

    // An unchanged list changes nothing, so typed text survives.
    b.setUsbPortText("ttyACM9");
    // The typed name is not in the list, so a refresh that rebuilt the selection regardless would
    // replace it with a listed port.
    b.onPortRefreshTimer();
    QCOMPARE(namesSpy.count(), 1);
    QCOMPARE(b.usbPortText(), QStringLiteral("ttyACM9"));

    // An empty list clears the selection.
    ports.clear();
    b.onPortRefreshTimer();
    // Both sides go back to -1, the value for no port, since index 0 would point at an entry that
    // does not exist.
    QCOMPARE(b.usbPortIndex(), -1);
    QVERIFY(b.usbPortText().isEmpty());
    QCOMPARE(b.rs485PortIndex(), -1);

    // Not refreshed while a link with a hand is open.
    ports = {"ttyUSB5"};
    b.onPortRefreshTimer();
    b.setUsbPortText("ttyUSB5");
    emit b.sliderConnectionChangedByUser(true);
    QVERIFY(b.isPhysicallyConnected());
    // Taken after the link is open, so an enumeration made while opening is not held against the
    // timer.
    const int before = enumerations;
    ports = {"ttyUSB6"};
    // USB is still the selected kind, so it is the open hand that holds the refresh back.
    b.onPortRefreshTimer();
    QCOMPARE(enumerations, before);
    QCOMPARE(b.usbPortNames(), QStringList{"ttyUSB5"});
}

// The rows pin the order of the rule: blanks are trimmed first, an empty rest stays empty, COM
// names and paths under /dev/ are kept, and the remaining names get /dev/ in front.
void tst_ConnectionBackend::portNameRule_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("opened");
    QTest::newRow("bare name") << "ttyUSB0" << "/dev/ttyUSB0";
    QTest::newRow("blanks around") << "  ttyUSB0\t" << "/dev/ttyUSB0";
    QTest::newRow("com lower") << "com3" << "com3";
    QTest::newRow("COM upper") << "COM3" << "COM3";
    QTest::newRow("device path") << " /dev/ttyACM0 " << "/dev/ttyACM0";
    // The capital letter keeps this from counting as a device path, so it is prefixed like a bare
    // name, which gives the double slash.
    QTest::newRow("Dev is case-sensitive") << "/Dev/x" << "/dev//Dev/x";
    // Without the leading slash this is a plain name as well, hence the repeated dev.
    QTest::newRow("relative dev") << "dev/ttyS0" << "/dev/dev/ttyS0";
    // An empty name must not become "/dev/", which would look like a real path.
    QTest::newRow("empty") << "" << "";
    QTest::newRow("blank") << "   " << "";
}

void tst_ConnectionBackend::portNameRule()
{
    QFETCH(QString, typed);
    QFETCH(QString, opened);
    QCOMPARE(normalizePortName(typed), opened);

    // And through the open itself.
    ConnectionBackend b;
    // One listed port is needed for the slide to get as far as the library; with an empty list it
    // is refused earlier, whatever was typed.
    b.setSerialPortEnumerator([] { return QStringList{"ttyUSB0"}; });
    selectKind(b, "RS485");
    b.setRs485PortText(typed);
    sim::clearJournal();
    emit b.sliderConnectionChangedByUser(true);
    // The typed text wins over the listed ttyUSB0. In the empty rows the factory is still called,
    // with an empty port. The baud rate belongs to index 0.
    QCOMPARE(libraryCalls(),
             QStringList{QString("KaldorM1::createHandByRs485(type=1,id=1,port=%1,baud=460800)").arg(opened)});
}

// Each row gives role, product, kind and extra properties, then the single factory call expected
// in the journal. The settings are keyed by the backend's property names.
void tst_ConnectionBackend::openArguments_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("productIndex");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<QString>("factoryCall");

    // Asked from the code under test, so the row for KaldorM4 holds whatever host that function
    // returns.
    const QString aux = QString::fromStdString(kaldorM4AuxHost());
    QTest::newRow("user M1 zlg right")
        << 0 << 0 << "ZLGCAN" << QVariantMap{{"canFdChannel", 1}}
        << "KaldorM1::createHandByZlgcan(type=1,id=1,index=0,channel=1)";
    // Hand type index and library type run in opposite directions: index 0 opens type 1, the right
    // hand, and index 1 opens type 0, the left.
    QTest::newRow("user M1 wcan left")
        << 0 << 0 << "WCAN" << QVariantMap{{"handTypeIndex", 1}, {"canFdIndex", 2}}
        << "KaldorM1::createHandByWcan(type=0,id=1,index=2,channel=0)";
    // 258 is 256 + 2 and 257 is 256 + 1, so the low bytes 2 and 1 reach the library.
    QTest::newRow("index and channel cut to 8 bits")
        << 0 << 1 << "ZLGCAN" << QVariantMap{{"canFdIndex", 258}, {"canFdChannel", 257}}
        << "KaldorM2::createHandByZlgcan(type=1,id=1,index=2,channel=1)";
    // KaldorM4 differs from the other products here: its device id is 9 instead of 1, and its
    // factory also takes a host and port.
    QTest::newRow("user M4 device id 9")
        << 0 << 3 << "ZLGCAN" << QVariantMap{}
        << QString("KaldorM4::createHandByZlgcan(type=1,id=9,index=0,channel=0,host=%1,port=19009)").arg(aux);
    // The role decides which factory opens this product: KaldorM1 for a user, KaldorM3 in the
    // engineering row below. GrapnelG1 depends on the role too, as its two rows show.
    QTest::newRow("user M5 as M1")
        << 0 << 4 << "ZLGCAN" << QVariantMap{} << "KaldorM1::createHandByZlgcan(type=1,id=1,index=0,channel=0)";
    QTest::newRow("engineering M5 as M3")
        << 1 << 4 << "ZLGCAN" << QVariantMap{} << "KaldorM3::createHandByZlgcan(type=1,id=1,index=0,channel=0)";
    QTest::newRow("user G1 as itself")
        << 0 << 6 << "WCAN" << QVariantMap{} << "GrapnelG1::createHandByWcan(type=1,id=1,index=0,channel=0)";
    QTest::newRow("engineering G1 as M3")
        << 1 << 6 << "WCAN" << QVariantMap{} << "KaldorM3::createHandByWcan(type=1,id=1,index=0,channel=0)";
    // 70000 - 65536 = 4464 is what is left in 16 bits, and the blanks around the host are gone.
    QTest::newRow("tcp host trimmed, port cut to 16 bits")
        << 1 << 2 << "ZLGCAN TCP"
        << QVariantMap{{"zlgCanTcpHost", " 10.1.2.3 "}, {"zlgCanTcpPort", 70000}, {"zlgCanTcpChannel", 1}}
        << "KaldorM3::createHandByZlgCanTcp(type=1,id=1,host=10.1.2.3,port=4464,channel=1)";
    QTest::newRow("usb baud 115200")
        << 0 << 0 << "USB" << QVariantMap{{"usbPortText", "ttyUSB3"}, {"usbBaudIndex", 1}}
        << "KaldorM1::createHandByUsb(type=1,id=1,port=/dev/ttyUSB3,baud=115200)";
    // Over USB this product goes through the KaldorM1 factory but keeps its device id 9. The COM
    // name is passed on without the /dev/ prefix.
    QTest::newRow("usb baud 921600")
        << 0 << 3 << "USB" << QVariantMap{{"usbPortText", "COM4"}, {"usbBaudIndex", 2}}
        << "KaldorM1::createHandByUsb(type=1,id=9,port=COM4,baud=921600)";
    // An index outside the baud list, here 3 and in the next row -1, opens at 460800, the same
    // rate as index 0.
    QTest::newRow("usb baud index 3")
        << 0 << 0 << "USB" << QVariantMap{{"usbPortText", "ttyUSB0"}, {"usbBaudIndex", 3}}
        << "KaldorM1::createHandByUsb(type=1,id=1,port=/dev/ttyUSB0,baud=460800)";
    QTest::newRow("rs485 baud index -1")
        << 1 << 0 << "RS485" << QVariantMap{{"rs485PortText", "ttyS2"}, {"rs485BaudIndex", -1}}
        << "KaldorM1::createHandByRs485(type=1,id=1,port=/dev/ttyS2,baud=460800)";
    // This factory takes no arguments, so the port and baud chosen here leave no trace in the
    // call.
    QTest::newRow("usb gripper")
        << 0 << 6 << "USB" << QVariantMap{{"usbPortText", "ttyUSB0"}, {"usbBaudIndex", 2}}
        << "GrapnelG1::createHandByUSB()";
}

void tst_ConnectionBackend::openArguments()
{
    QFETCH(int, mode);
    QFETCH(int, productIndex);
    QFETCH(QString, kind);
    QFETCH(QVariantMap, settings);
    QFETCH(QString, factoryCall);

    ConnectionBackend b;
    b.setSerialPortEnumerator([] { return QStringList{"ttyUSB0"}; });
    // The order matters: role and product both rebuild the list of kinds, so the kind is looked up
    // after them. The settings follow last, because selecting a serial kind fills in a port text
    // from the list.
    b.setCorvMode(mode);
    b.setProductIndex(productIndex);
    selectKind(b, kind);
    // setProperty returns false for a name the class does not declare, so a misspelt key in a row
    // fails here instead of quietly testing the defaults.
    for (auto it = settings.cbegin(); it != settings.cend(); ++it)
        QVERIFY(b.setProperty(it.key().toUtf8().constData(), it.value()));

    // Drops what the setup may have left, so the journal must hold the factory call and no other
    // library call.
    sim::clearJournal();
    emit b.sliderConnectionChangedByUser(true);
    QCOMPARE(libraryCalls(), QStringList{factoryCall});
    QVERIFY(b.hand() != nullptr);
}

void tst_ConnectionBackend::slideConnectSuccess()
{
    ConnectionBackend b;
    BackendRecorder rec(&b);
    // The handlers run inside the emit, so the log is complete on the next line, with no event
    // loop needed.
    emit b.sliderConnectionChangedByUser(true);

    // The link is up, but the shown connection waits for the window.
    QCOMPARE(rec.log, QStringList({"status=连接中...", "status=已连接", "connectRequested", "connectionState:true"}));
    QCOMPARE(b.connected(), false);
    QCOMPARE(b.optionsEnabled(), true);
    QCOMPARE(b.sliderValue(), 0.0);
    QVERIFY(b.hand() != nullptr);
    QVERIFY(b.isPhysicallyConnected());

    rec.log.clear();
    b.setConnectionState(true);
    // The status does not appear again, as it already read connected. The confirmation also raises
    // no second connectionState signal.
    QCOMPARE(rec.log, QStringList({"connected=true", "options=false", "slider=1"}));
    QCOMPARE(b.statusText(), QStringLiteral("已连接"));
}

void tst_ConnectionBackend::slideConnectFailure()
{
    // Queued before the slide, under the factory of the default selection, KaldorM1 over ZLGCAN.
    addLibraryFault(sim::FaultKind::Drop, "KaldorM1::createHandByZlgcan");
    ConnectionBackend b;
    // Without this the slider would already be at 0, and its way back would not show in the log.
    b.setSliderValue(0.8); // the knob was dragged
    BackendRecorder rec(&b);
    emit b.sliderConnectionChangedByUser(true);
    // The slider and the status are back at rest before the failure is announced, so a handler of
    // connectFailed that reads them finds the disconnected state.
    QCOMPARE(rec.log, QStringList({"status=连接中...", "slider=0", "status=未连接", "connectFailed:" + kOpenFailed,
                                   "connectionState:false"}));
    QVERIFY(b.hand() == nullptr);
}

void tst_ConnectionBackend::slideConnectLibraryException()
{
    // The fault hits one call, which is why the second slide at the end of this test gets a hand.
    addLibraryFault(sim::FaultKind::Throw, "KaldorM1::createHandByZlgcan", "adapter busy");
    ConnectionBackend b;
    BackendRecorder rec(&b);
    // Has to be registered before the slide that logs the warning. It also makes the warning
    // mandatory: Qt Test fails the test if the message does not come.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^\\[ConnectionBackend\\] openPhysicalConnection exception:.*adapter busy"));
    emit b.sliderConnectionChangedByUser(true);
    // The user sees the same text as for a plain refusal; the library's own words go to the log
    // alone.
    QCOMPARE(rec.only({"connectFailed", "connectionState", "connectRequested"}),
             QStringList({"connectFailed:" + kOpenFailed, "connectionState:false"}));
    QCOMPARE(b.statusText(), QStringLiteral("未连接"));
    QVERIFY(b.hand() == nullptr);

    // The next attempt works.
    emit b.sliderConnectionChangedByUser(true);
    QVERIFY(b.hand() != nullptr);
}

void tst_ConnectionBackend::slideConnectWithoutSerialPorts_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("USB") << "USB" << kNoUsb;
    QTest::newRow("RS485") << "RS485" << kNoRs485;
}

void tst_ConnectionBackend::slideConnectWithoutSerialPorts()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);

    ConnectionBackend b;
    b.setSerialPortEnumerator([] { return QStringList(); });
    selectKind(b, kind);
    // A typed port does not count: only the listed ports do.
    b.setUsbPortText("ttyUSB0");
    b.setRs485PortText("ttyUSB0");
    // Puts the slider where a finished slide leaves it, so that its reset is seen as a change.
    b.setSliderValue(1.0);

    BackendRecorder rec(&b);
    sim::clearJournal();
    emit b.sliderConnectionChangedByUser(true);
    // No status entry is expected: the slide is turned down before the backend shows that it is
    // connecting, and before any factory call.
    QCOMPARE(rec.log, QStringList({"slider=0", "connectFailed:" + message, "connectionState:false"}));
    QVERIFY(libraryCalls().isEmpty());
}

void tst_ConnectionBackend::slideDisconnect()
{
    ConnectionBackend b;
    emit b.sliderConnectionChangedByUser(true);
    // Confirms the link as a window would, so that slider, connected and options have a state to
    // return from.
    b.setConnectionState(true);
    // Read while the hand still exists; the journal can be asked by this id after the hand has
    // gone.
    const int id = sim::handId(*b.hand());

    BackendRecorder rec(&b);
    emit b.sliderConnectionChangedByUser(false);
    // The request comes first and still finds the hand, which gives listeners their chance to stop
    // using it. The shown state is reset afterwards, and the final state signal ends the sequence.
    QCOMPARE(rec.log, QStringList({"disconnectRequested(hand)", "status=未连接", "slider=0", "connected=false",
                                   "options=true", "connectionState:false"}));
    QVERIFY(b.hand() == nullptr);
    QVERIFY(!b.isPhysicallyConnected());
    QVERIFY(sim::journalCount("Close", id) >= 1);
}

void tst_ConnectionBackend::slideDisconnectWithoutLink()
{
    ConnectionBackend b;
    BackendRecorder rec(&b);
    emit b.sliderConnectionChangedByUser(false);
    // The properties are already at rest, so none of them changes, yet the two signals are still
    // sent and a listener can rely on them for each slide back.
    QCOMPARE(rec.log, QStringList({"disconnectRequested", "connectionState:false"}));
}

void tst_ConnectionBackend::secondOpenClosesTheFirstLink()
{
    ConnectionBackend b;
    emit b.sliderConnectionChangedByUser(true);
    sdk::Kaldor* first = b.hand();
    QVERIFY(first);
    // The id tells the two hands apart where the pointer might not, since a new hand can be
    // allocated at the address of a freed one.
    const int firstId = sim::handId(*first);

    // A second open closes the first link before the adapter is opened
    // again (a real adapter refuses a second opening), so a failing one
    // leaves no link behind.
    selectKind(b, "WCAN");
    // The fault names the WCAN factory, so it strikes the second open and could not have touched
    // the first, which went over ZLGCAN.
    addLibraryFault(sim::FaultKind::Empty, "KaldorM1::createHandByWcan");
    emit b.sliderConnectionChangedByUser(true);
    // The old hand must be gone although no new one came, so a failed open leaves the backend
    // without a link.
    QCOMPARE(b.hand(), nullptr);
    QCOMPARE(sim::journalCount("Close", firstId), 1);

    // A successful one opens a new hand.
    emit b.sliderConnectionChangedByUser(true);
    QVERIFY(b.hand() != nullptr);
    QVERIFY(sim::handId(*b.hand()) != firstId);
    QVERIFY(sim::journalCount("Close", firstId) >= 1);
}

void tst_ConnectionBackend::requestDisconnectAndReconnect()
{
    ConnectionBackend b;
    BackendRecorder rec(&b);

    b.requestDisconnect(); // no link: nothing
    b.reconnect();         // no link: opens
    // Unlike a slide, a reconnect sets the shown connection itself: slider, connected and options
    // change before connectRequested, without waiting for a window to confirm.
    QCOMPARE(rec.log, QStringList({"status=连接中...", "status=已连接", "slider=1", "connected=true", "options=false",
                                   "connectRequested", "connectionState:true"}));
    sdk::Kaldor* hand = b.hand();
    QVERIFY(hand);

    rec.log.clear();
    b.requestDisconnect();
    // The same announcements as for a slide back, although here the hand is kept.
    QCOMPARE(rec.log, QStringList({"disconnectRequested(hand)", "status=未连接", "slider=0", "connected=false",
                                   "options=true", "connectionState:false"}));
    // Announced, not closed.
    QCOMPARE(b.hand(), hand);
    QVERIFY(b.isPhysicallyConnected());

    // The link still exists, so reconnect does nothing.
    rec.log.clear();
    sim::clearJournal();
    // It is the existing hand that counts, not the shown state, which already reads disconnected
    // at this point.
    b.reconnect();
    QVERIFY(rec.log.isEmpty());
    QVERIFY(libraryCalls().isEmpty());

    // The counterpart to requestDisconnect, which changes the shown state and leaves the hand:
    // this one drops the hand and announces nothing. After it, a reconnect opens again.
    b.closePhysicalConnection();
    QVERIFY(b.hand() == nullptr);
    QVERIFY(rec.log.isEmpty()); // closing changes no property
    b.reconnect();
    QVERIFY(b.hand() != nullptr);
    QVERIFY(rec.log.contains("connectRequested"));
}

void tst_ConnectionBackend::reconnectFailure()
{
    addLibraryFault(sim::FaultKind::Empty, "KaldorM1::createHandByZlgcan");
    ConnectionBackend b;
    // Shown as connected while there is no hand, so the reconnect really tries to open, and its
    // failure has slider, connected and options to take back.
    b.setConnectionState(true);
    BackendRecorder rec(&b);
    b.reconnect();
    QCOMPARE(rec.log, QStringList({"status=连接中...", "slider=0", "connected=false", "status=未连接",
                                   "options=true", "connectFailed:" + kReconnectFailed, "connectionState:false"}));
}

void tst_ConnectionBackend::markConnectFailed()
{
    ConnectionBackend b;
    QSignalSpy spy(&b, &ConnectionBackend::statusTextChanged);
    // The argument does not reach the status, which gets a fixed text.
    b.markConnectFailed("ignored");
    QCOMPARE(b.statusText(), QStringLiteral("连接失败"));
    b.markConnectFailed();
    // The second call sets the text that is already there, so it sends no second signal.
    QCOMPARE(spy.count(), 1);
}

void tst_ConnectionBackend::sliderValueComparison()
{
    ConnectionBackend b;
    QSignalSpy spy(&b, &ConnectionBackend::sliderValueChanged);
    b.setSliderValue(0.0);
    QCOMPARE(spy.count(), 0);
    b.setSliderValue(0.5);
    QCOMPARE(spy.count(), 1);
    // Relative to 0.5 this step is 2e-15 and counts as no change, while the later step of 1e-9 is
    // 2e-9 and is taken as a new value.
    b.setSliderValue(0.5 + 1e-15); // within the relative tolerance
    QCOMPARE(spy.count(), 1);
    QCOMPARE(b.sliderValue(), 0.5);
    b.setSliderValue(0.5 + 1e-9);
    QCOMPARE(spy.count(), 2);
}

void tst_ConnectionBackend::handSettingsReachTheOpenHand()
{
    ConnectionBackend b;
    std::vector<std::string> sinkLines;
    b.setComLogCallback([&](const std::string& line) { sinkLines.push_back(line); });
    emit b.sliderConnectionChangedByUser(true);
    sdk::Kaldor* hand = b.hand();
    QVERIFY(hand);
    // Cleared after the open, so calls made while connecting are not mistaken for effects of the
    // setters below.
    sim::clearJournal();

    // A new sink alone does not reach the open hand.
    b.setComLogCallback([](const std::string&) {});
    QVERIFY(handCalls(*hand, "SetComLog").isEmpty());

    b.setComLogEnabled(true);
    // The switch and the sink travel in one call, so this is also how a sink replaced earlier gets
    // to the hand.
    QCOMPARE(handCalls(*hand, "SetComLog"), QStringList{"SetComLog(enable=true,sink=set)"});
    QCOMPARE(sim::state(*hand).comLogEnabled, true);

    b.setHandTypeIndex(1);
    b.setHandTypeIndex(0);
    // The types come out reversed, as in the open arguments: index 1 sends type 0, and index 0
    // sends type 1.
    QCOMPARE(handCalls(*hand, "SetHandType"), QStringList({"SetHandType(type=0)", "SetHandType(type=1)"}));

    // Without a hand the settings are only stored.
    emit b.sliderConnectionChangedByUser(false);
    sim::clearJournal();
    b.setHandTypeIndex(1);
    b.setComLogEnabled(false);
    // Checks the whole journal, so neither the closed hand nor the library itself may have been
    // called.
    QVERIFY(sim::journal().empty());
}

void tst_ConnectionBackend::handSettingExceptionIsContained()
{
    ConnectionBackend b;
    emit b.sliderConnectionChangedByUser(true);
    QVERIFY(b.hand());
    sim::Fault fault;
    fault.kind = sim::FaultKind::Throw;
    fault.operation = "SetHandType";
    fault.count = -1;
    // Attached to the hand, not the library, so it can be set up only once the link is open.
    sim::addFault(*b.hand(), fault);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[ConnectionBackend\\] SetHandType exception:"));
    b.setHandTypeIndex(1);
    // The choice is kept even though the hand threw, and the link stays open: an exception in a
    // setting is logged and does not end the connection.
    QCOMPARE(b.handTypeIndex(), 1);
    QVERIFY(b.hand() != nullptr);
}

void tst_ConnectionBackend::destructionClosesTheLink()
{
    // Made on the heap so the test can end its life at a chosen point and still read the journal
    // afterwards.
    auto* b = new ConnectionBackend;
    emit b->sliderConnectionChangedByUser(true);
    const int id = sim::handId(*b->hand());
    delete b;
    QVERIFY(sim::journalCount("Close", id) >= 1);
}

void tst_ConnectionBackend::englishTexts()
{
    QTranslator english;
    QVERIFY(english.load(QStringLiteral(":/i18n/app_en_US.qm")));
    // Installed before the backend is built, so that its very first status text is already looked
    // up in English.
    QCoreApplication::installTranslator(&english);

    ConnectionBackend b;
    QCOMPARE(b.statusText(), QStringLiteral("Disconnected"));
    b.setSerialPortEnumerator([] { return QStringList(); });
    selectKind(b, "USB");
    QSignalSpy failed(&b, &ConnectionBackend::connectFailed);
    emit b.sliderConnectionChangedByUser(true);
    // takeFirst also empties the spy, so the next check reads the message of the quick connect and
    // not this one again.
    QCOMPARE(failed.takeFirst().first().toString(),
             QStringLiteral("No USB serial port detected. Please connect the device and try again."));

    // The quick-connect messages have no English: shown as they are.
    b.quickConnect();
    QCOMPARE(failed.takeFirst().first().toString(), QStringLiteral("正在扫描设备，请稍候再试。"));

    // Taken out before the local translator goes out of scope, so the texts of the application no
    // longer depend on it.
    QCoreApplication::removeTranslator(&english);
    // Waits for work still on the global thread pool, so that no task runs on past the end of this
    // test.
    QThreadPool::globalInstance()->waitForDone();
}

// Runs on a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(tst_ConnectionBackend)
#include "tst_connectionbackend.moc"
