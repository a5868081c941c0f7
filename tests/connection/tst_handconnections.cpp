/*
 * Checks which library factory a hand link calls, with which arguments, and who owns the hand that
 * comes back. The data rows describe a link as a LinkSetup, makeLink builds the matching
 * IHandConnection, and connect() is then judged by the calls the simulator recorded and by the
 * state of the hand. The simulator's journal, faults and scripts are shared by the whole process,
 * so init() resets them before a test or data row runs. Faults and scripts have to be in place
 * before connect(), because the hand they affect does not exist until then.
 */
#include "connection/HandConnectionCanFd.h"
#include "connection/HandConnectionSerial.h"
#include "connection/HandConnectionZlgCanTcp.h"

#include "LibraryJournal.h"
#include "kaldor/SimControl.h"

#include <QtTest>

#include <memory>

using namespace corvane::hmi;
namespace sim = corvane::kaldor::sim;

namespace {

ProductType type(int value)
{
    // The cast lets a row use numbers outside the named products, such as 7 or 200, to reach the
    // fallback branches. Values have to stay within 0 to 255, since uint8_t would wrap larger
    // ones.
    return static_cast<ProductType>(static_cast<uint8_t>(value));
}

// Library calls (factories, scans) made since the last clear.
using conntest::libraryCalls;
using conntest::handCalls;

// The defaults are part of the expected results: a row that changes nothing expects type=1, id=1,
// index=0, channel=0 in its call text. Changing a default here means changing those texts as well.
struct LinkSetup {
    QString strategy;
    int product = 0;
    int handType = 1;
    int deviceId = 1;
    int canIndex = 0;
    int canChannel = 0;
    QString adapterId;
    bool wcan = false;
    QString host = "10.0.0.5";
    int port = 8000;
    QString portName = "/dev/ttyUSB0";
    int baud = 460800;
    bool comLog = false;
    ComLogSink sink;
};

// The strategy is matched by prefix first and by full name inside the branch, because "CanFdCorv"
// also starts with "CanFd". A name that matches nothing ends up as the RS485 link, so a misspelt
// strategy gives no error here.
std::unique_ptr<IHandConnection> makeLink(const LinkSetup& s)
{
    const auto product = type(s.product);
    const auto hand = static_cast<uint8_t>(s.handType);
    if (s.strategy.startsWith("CanFd")) {
        CanFdParams p;
        p.deviceId = uint8_t(s.deviceId);
        p.canIndex = uint8_t(s.canIndex);
        p.canChannel = uint8_t(s.canChannel);
        p.adapterId = s.adapterId.toStdString();
        p.isWcan = s.wcan;
        p.comLogEnabled = s.comLog;
        p.comLogSink = s.sink;
        if (s.strategy == "CanFdCorv")
            return std::make_unique<HandConnectionCanFdCorv>(product, hand, p);
        return std::make_unique<HandConnectionCanFd>(product, hand, p);
    }
    if (s.strategy.startsWith("Tcp")) {
        ZlgCanTcpParams p;
        p.deviceId = uint8_t(s.deviceId);
        p.host = s.host.toStdString();
        p.port = uint16_t(s.port);
        // The TCP link takes its channel from canChannel too; canIndex, adapterId and wcan have no
        // effect on it.
        p.channel = uint8_t(s.canChannel);
        p.comLogEnabled = s.comLog;
        p.comLogSink = s.sink;
        if (s.strategy == "TcpCorv")
            return std::make_unique<HandConnectionZlgCanTcpCorv>(product, hand, p);
        return std::make_unique<HandConnectionZlgCanTcp>(product, hand, p);
    }
    SerialPortParams p;
    p.deviceId = uint8_t(s.deviceId);
    p.portName = s.portName.toStdString();
    p.baudRate = s.baud;
    p.comLogEnabled = s.comLog;
    p.comLogSink = s.sink;
    if (s.strategy == "Usb")
        return std::make_unique<HandConnectionUsbCorv>(product, hand, p);
    // This constructor takes no product, so the product of a row is dropped here. That is why the
    // RS485 rows for products 4 and 6 both expect a KaldorM1 call.
    return std::make_unique<HandConnectionRs485Corv>(hand, p);
}

} // namespace

// Qt needs this to carry a LinkSetup through addColumn, newRow and QFETCH. It must stand at global
// scope and after the complete struct.
Q_DECLARE_METATYPE(LinkSetup)

class tst_HandConnections : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and again before each data row, so calls
    // recorded by one row never count in the next.
    void init();

    // Qt Test pairs a test with its rows by the _data suffix. Renaming only one of the two leaves
    // the test without the columns its QFETCH lines ask for.
    void factoryPerProductAndLink_data();
    void factoryPerProductAndLink();
    void communicationLogAtConnect_data();
    void communicationLogAtConnect();
    void secondConnectKeepsTheHand();
    void factoryFailures_data();
    void factoryFailures();
    void factoryExceptionPassesThrough();
    void releaseAndLostDevice();
    void destructionDeletesTheHand();
};

void tst_HandConnections::init()
{
    sim::reset();
}

void tst_HandConnections::factoryPerProductAndLink_data()
{
    QTest::addColumn<LinkSetup>("setup");
    QTest::addColumn<QString>("factoryCall"); // empty: no library call, no hand
    QTest::addColumn<int>("openedAs");        // product class of the hand

    // The expected host is asked from the same function the tests link against, while port 19009
    // is written out in the row texts and has to follow by hand if it changes.
    const QString aux = QString::fromStdString(kaldorM4AuxHost());
    // Returns a fresh setup, so assigning its result to s again also drops the changes of the row
    // before. The wcan row below expects channel=0 although the first row had set channel 1.
    auto setup = [](const QString& strategy, int product) {
        LinkSetup s;
        s.strategy = strategy;
        s.product = product;
        return s;
    };

    // User role, CAN-FD: the product's own class, KaldorM1 for the rest.
    LinkSetup s = setup("CanFd", 0);
    s.canChannel = 1;
    QTest::newRow("user M1 zlg") << s << "KaldorM1::createHandByZlgcan(type=1,id=1,index=0,channel=1)" << 0;
    s = setup("CanFd", 1);
    s.wcan = true;
    s.canIndex = 2;
    s.handType = 0;
    QTest::newRow("user M2 wcan left") << s << "KaldorM2::createHandByWcan(type=0,id=1,index=2,channel=0)" << 1;
    QTest::newRow("user M3") << setup("CanFd", 3) << "KaldorM3::createHandByZlgcan(type=1,id=1,index=0,channel=0)" << 3;
    s = setup("CanFd", 4);
    s.deviceId = 9;
    QTest::newRow("user M4 aux endpoint")
        << s << QString("KaldorM4::createHandByZlgcan(type=1,id=9,index=0,channel=0,host=%1,port=19009)").arg(aux)
        << 4;
    // Product value 2 has no CAN-FD class of its own in either role: here it opens as KaldorM1
    // (0), in the engineering rows as KaldorM3 (3).
    QTest::newRow("user M5 as M1") << setup("CanFd", 2) << "KaldorM1::createHandByZlgcan(type=1,id=1,index=0,channel=0)" << 0;
    QTest::newRow("user G3") << setup("CanFd", 5) << "GrapnelG3::createHandByZlgcan(type=1,id=1,index=0,channel=0)" << 5;
    QTest::newRow("user G1") << setup("CanFd", 6) << "GrapnelG1::createHandByZlgcan(type=1,id=1,index=0,channel=0)" << 6;
    QTest::newRow("user unknown as M1") << setup("CanFd", 7) << "KaldorM1::createHandByZlgcan(type=1,id=1,index=0,channel=0)" << 0;
    s = setup("CanFd", 0);
    s.adapterId = "ZLG-SIM-01";
    // The index is set only to show that it is ignored: with an adapter id present the expected
    // call has adapter=ZLG-SIM-01 and no index=3.
    s.canIndex = 3;
    QTest::newRow("user adapter id") << s << "KaldorM1::createHandByZlgcan(type=1,id=1,adapter=ZLG-SIM-01,channel=0)" << 0;
    s = setup("CanFd", 4);
    s.adapterId = "W1";
    s.wcan = true;
    QTest::newRow("user M4 wcan adapter id")
        << s << QString("KaldorM4::createHandByWcan(type=1,id=1,adapter=W1,channel=0,host=%1,port=19009)").arg(aux)
        << 4;

    // Engineering role, CAN-FD: KaldorM3 for KaldorM3, KaldorM5, GrapnelG1 and the rest.
    QTest::newRow("corv M1") << setup("CanFdCorv", 0) << "KaldorM1::createHandByZlgcan(type=1,id=1,index=0,channel=0)" << 0;
    QTest::newRow("corv M2") << setup("CanFdCorv", 1) << "KaldorM2::createHandByZlgcan(type=1,id=1,index=0,channel=0)" << 1;
    QTest::newRow("corv M3") << setup("CanFdCorv", 3) << "KaldorM3::createHandByZlgcan(type=1,id=1,index=0,channel=0)" << 3;
    QTest::newRow("corv M4")
        << setup("CanFdCorv", 4)
        << QString("KaldorM4::createHandByZlgcan(type=1,id=1,index=0,channel=0,host=%1,port=19009)").arg(aux) << 4;
    QTest::newRow("corv M5 as M3") << setup("CanFdCorv", 2) << "KaldorM3::createHandByZlgcan(type=1,id=1,index=0,channel=0)" << 3;
    QTest::newRow("corv G3") << setup("CanFdCorv", 5) << "GrapnelG3::createHandByZlgcan(type=1,id=1,index=0,channel=0)" << 5;
    s = setup("CanFdCorv", 6);
    s.wcan = true;
    QTest::newRow("corv G1 as M3") << s << "KaldorM3::createHandByWcan(type=1,id=1,index=0,channel=0)" << 3;
    QTest::newRow("corv unknown as M3") << setup("CanFdCorv", 200) << "KaldorM3::createHandByZlgcan(type=1,id=1,index=0,channel=0)" << 3;

    // CAN over Ethernet, both roles alike.
    const char* tcpCall = "%1::createHandByZlgCanTcp(type=1,id=1,host=10.0.0.5,port=8000,channel=0)";
    QTest::newRow("tcp M1") << setup("Tcp", 0) << QString(tcpCall).arg("KaldorM1") << 0;
    QTest::newRow("tcp M2") << setup("Tcp", 1) << QString(tcpCall).arg("KaldorM2") << 1;
    QTest::newRow("tcp M3") << setup("TcpCorv", 3) << QString(tcpCall).arg("KaldorM3") << 3;
    s = setup("TcpCorv", 5);
    s.host = "192.168.7.7";
    s.port = 4001;
    s.canChannel = 1;
    QTest::newRow("tcp G3") << s << "GrapnelG3::createHandByZlgCanTcp(type=1,id=1,host=192.168.7.7,port=4001,channel=1)" << 5;
    // An empty expected call means the link must refuse the product by itself. The test returns
    // before it looks at openedAs, so -1 is just a filler.
    QTest::newRow("tcp M4 none") << setup("Tcp", 4) << QString() << -1;
    QTest::newRow("tcp M5 none") << setup("TcpCorv", 2) << QString() << -1;
    QTest::newRow("tcp G1 none") << setup("TcpCorv", 6) << QString() << -1;
    QTest::newRow("tcp unknown none") << setup("Tcp", 9) << QString() << -1;

    // Serial links.
    s = setup("Usb", 0);
    s.baud = 115200;
    QTest::newRow("usb M1") << s << "KaldorM1::createHandByUsb(type=1,id=1,port=/dev/ttyUSB0,baud=115200)" << 0;
    s = setup("Usb", 4);
    s.deviceId = 9;
    s.handType = 0;
    QTest::newRow("usb M4 as M1") << s << "KaldorM1::createHandByUsb(type=0,id=9,port=/dev/ttyUSB0,baud=460800)" << 0;
    s = setup("Usb", 6);
    s.portName = "COM7";
    s.baud = 921600;
    // Port and baud were changed above, yet the expected call takes no arguments at all. The
    // spelling createHandByUSB differs from the KaldorM1 factory and is compared exactly.
    QTest::newRow("usb G1 ignores port") << s << "GrapnelG1::createHandByUSB()" << 6;
    s = setup("Rs485", 4);
    s.portName = "/dev/ttyS1";
    QTest::newRow("rs485 M4 as M1") << s << "KaldorM1::createHandByRs485(type=1,id=1,port=/dev/ttyS1,baud=460800)" << 0;
    QTest::newRow("rs485 G1 as M1") << setup("Rs485", 6) << "KaldorM1::createHandByRs485(type=1,id=1,port=/dev/ttyUSB0,baud=460800)" << 0;
}

void tst_HandConnections::factoryPerProductAndLink()
{
    QFETCH(LinkSetup, setup);
    QFETCH(QString, factoryCall);
    QFETCH(int, openedAs);

    auto link = makeLink(setup);
    QVERIFY(!link->isConnected());
    QVERIFY(libraryCalls().isEmpty()); // construction makes no call

    const bool opened = link->connect();
    if (factoryCall.isEmpty()) {
        QVERIFY(!opened);
        QVERIFY(link->hand() == nullptr);
        // Separates a refusal from a failed factory: both leave no hand, but a refusal must not
        // have reached the library.
        QVERIFY(libraryCalls().isEmpty());
        return;
    }
    QVERIFY(opened);
    // The whole list is compared, so an extra scan or a second factory attempt fails the row as
    // much as a wrong argument does.
    QCOMPARE(libraryCalls(), QStringList{factoryCall});
    QVERIFY(link->isConnected());
    QVERIFY(link->hand() != nullptr);
    QCOMPARE(link->getHand(), link->hand());
    // Looks at the class that was really created, not the product asked for. Product 200 over the
    // engineering link, for example, must give 3.
    QCOMPARE(int(sim::state(*link->hand()).product), openedAs);
}

void tst_HandConnections::communicationLogAtConnect_data()
{
    QTest::addColumn<QString>("strategy");
    QTest::addColumn<int>("product");
    QTest::addColumn<QStringList>("comLogCalls");

    // The user-role CAN-FD link passes the record's log; KaldorM4 always logs
    // into the library's own sink; the other links leave the log alone.
    QTest::newRow("user M1") << "CanFd" << 0 << QStringList{"SetComLog(enable=true,sink=set)"};
    QTest::newRow("user M4") << "CanFd" << 4 << QStringList{"SetComLog(enable=true,sink=empty)"};
    QTest::newRow("corv M1") << "CanFdCorv" << 0 << QStringList{};
    QTest::newRow("corv M4") << "CanFdCorv" << 4 << QStringList{};
    QTest::newRow("tcp M1") << "TcpCorv" << 0 << QStringList{};
    QTest::newRow("usb M1") << "Usb" << 0 << QStringList{};
    QTest::newRow("rs485") << "Rs485" << 0 << QStringList{};
}

void tst_HandConnections::communicationLogAtConnect()
{
    QFETCH(QString, strategy);
    QFETCH(int, product);
    QFETCH(QStringList, comLogCalls);

    LinkSetup setup;
    setup.strategy = strategy;
    setup.product = product;
    setup.comLog = true;
    // A sink that does nothing still counts as set. This is what makes the KaldorM4 row telling:
    // it expects sink=empty although a sink was supplied.
    setup.sink = [](const std::string&) {};
    auto link = makeLink(setup);
    QVERIFY(link->connect());
    // Logging is switched on in every row, so an empty expected list proves that the link made no
    // SetComLog call, not that logging was off.
    QCOMPARE(handCalls(*link->hand(), "SetComLog"), comLogCalls);
}

void tst_HandConnections::secondConnectKeepsTheHand()
{
    LinkSetup setup;
    setup.strategy = "CanFd";
    auto link = makeLink(setup);
    QVERIFY(link->connect());
    sdk::Kaldor* first = link->hand();
    QVERIFY(link->connect());
    QCOMPARE(link->hand(), first);
    // Equal pointers alone would not prove it, since a hand deleted and created again could land
    // at the same address. The count shows that the factory ran once. Factory calls are counted
    // under hand id 0.
    QCOMPARE(sim::journalCount("KaldorM1::createHandByZlgcan", 0), 1);
}

void tst_HandConnections::factoryFailures_data()
{
    QTest::addColumn<QString>("strategy");
    QTest::addColumn<QString>("operation");
    // The fault kind travels as an int, which needs no metatype declaration, and is cast back in
    // the test.
    QTest::addColumn<int>("kind");

    QTest::newRow("null, CAN-FD") << "CanFd" << "KaldorM1::createHandByZlgcan" << int(sim::FaultKind::Empty);
    QTest::newRow("link down, CAN-FD") << "CanFd" << "KaldorM1::createHandByZlgcan" << int(sim::FaultKind::Drop);
    QTest::newRow("link down, engineering") << "CanFdCorv" << "KaldorM1::createHandByZlgcan" << int(sim::FaultKind::Drop);
    QTest::newRow("null, USB") << "Usb" << "KaldorM1::createHandByUsb" << int(sim::FaultKind::Empty);
    QTest::newRow("link down, RS485") << "Rs485" << "KaldorM1::createHandByRs485" << int(sim::FaultKind::Drop);
    QTest::newRow("link down, TCP") << "Tcp" << "KaldorM1::createHandByZlgCanTcp" << int(sim::FaultKind::Drop);
}

void tst_HandConnections::factoryFailures()
{
    QFETCH(QString, strategy);
    QFETCH(QString, operation);
    QFETCH(int, kind);

    sim::Fault fault;
    fault.kind = static_cast<sim::FaultKind>(kind);
    // The name must be the factory this strategy calls for product 0, the default left in place
    // below. With another name the fault would not fire and the first connect would succeed.
    fault.operation = operation.toStdString();
    sim::addLibraryFault(fault);

    LinkSetup setup;
    setup.strategy = strategy;
    auto link = makeLink(setup);
    QVERIFY(!link->connect());
    QVERIFY(!link->isConnected());
    // A failed connect may leave no half-open hand behind, otherwise the retry below would find
    // one and not call the factory again.
    QVERIFY(link->hand() == nullptr);

    // The fault is spent: the next attempt opens.
    QVERIFY(link->connect());
    QVERIFY(link->hand() != nullptr);
}

void tst_HandConnections::factoryExceptionPassesThrough()
{
    sim::Fault fault;
    fault.kind = sim::FaultKind::Throw;
    // Matches product 1 over the user CAN-FD link, which is set up below.
    fault.operation = "KaldorM2::createHandByZlgcan";
    fault.message = "adapter busy";
    sim::addLibraryFault(fault);

    LinkSetup setup;
    setup.strategy = "CanFd";
    setup.product = 1;
    auto link = makeLink(setup);
    QVERIFY_THROWS_EXCEPTION(std::exception, link->connect());
    QVERIFY(!link->isConnected());

    // A throwing SetComLog on the new hand passes through too, and the hand is not kept.
    sim::HandScript script;
    sim::Fault logFault;
    logFault.kind = sim::FaultKind::Throw;
    logFault.operation = "SetComLog";
    script.faults.push_back(logFault);
    // The script waits for the next hand created, because connect() makes the hand and calls
    // SetComLog on it in one go. The earlier factory fault is used up by now, so this attempt gets
    // as far as that call. It relies on SetComLog being called even though comLog stays false
    // here.
    sim::setNextHandScript(script);
    QVERIFY_THROWS_EXCEPTION(std::exception, link->connect());
    QVERIFY(!link->isConnected());
}

void tst_HandConnections::releaseAndLostDevice()
{
    LinkSetup setup;
    setup.strategy = "CanFdCorv";
    auto link = makeLink(setup);

    link->release(); // nothing held: nothing happens
    QVERIFY(!link->isConnected());

    QVERIFY(link->connect());
    // A device that went away still counts until release.
    sim::dropLink(*link->hand());
    // isConnected() tells whether a hand is held, not whether the device answers. Callers have to
    // call release() to get rid of a lost one.
    QVERIFY(link->isConnected());
    QVERIFY(link->hand() != nullptr);

    // Read before release(), since the hand cannot be asked afterwards. The journal keeps its
    // entries under this id.
    const int id = sim::handId(*link->hand());
    link->release();
    QVERIFY(!link->isConnected());
    QVERIFY(link->hand() == nullptr);
    // A lower bound, so closing the same hand more than once is accepted.
    QVERIFY(sim::journalCount("Close", id) >= 1);

    // A later connect creates a new hand.
    QVERIFY(link->connect());
    // Ids are compared instead of pointers, because a new hand may reuse the freed address.
    QVERIFY(sim::handId(*link->hand()) != id);
}

void tst_HandConnections::destructionDeletesTheHand()
{
    LinkSetup setup;
    setup.strategy = "Usb";
    auto link = makeLink(setup);
    QVERIFY(link->connect());
    const int id = sim::handId(*link->hand());
    // Destroys the link without a release() before it, so the Close found below can only come from
    // the destruction.
    link.reset();
    QVERIFY(sim::journalCount("Close", id) >= 1);
}

// Runs the tests with a QCoreApplication and no display. The moc file has to be included after it
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_HandConnections)
#include "tst_handconnections.moc"
