// The serial main window against the simulated serial hand over a
// pseudo-terminal, through the real transport and controller: connection,
// the requests of each refresh (from the hand's journal), the pages it feeds,
// hang-up, and the version rule of the firmware checksum.

#include "legacy/pressure/PressureNewWidget.h"
#include "legacy/pressure/PressureVessel.h"
#include "legacy/serial/protocol/LegacyPortList.h"
#include "legacy/serial/protocol/VarkoHandController.h"
#include "legacy/serial/protocol/VarkoProtocol.h"
#include "legacy/windows/ControlPanelWidget.h"
#include "legacy/windows/InformationWidget.h"
#include "legacy/windows/InterfanceNewWidge.h"
#include "legacy/windows/TesterAction.h"
#include "legacy/windows/controls/ModernComboBox.h"
#include "legacy/windows/controls/SliderConnectWidget.h"
#include "serialsim/SimAnnouncement.h"
#include "serialsim/SimVarkoHand.h"
#include "support/SerialHandRig.h"

#include <QLabel>
#include <QRegularExpression>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using serialsim::JournalEntry;
using serialsim::SimVarkoHand;

namespace {

constexpr int kTimeout = 8000;

struct Rig : kbtest::SerialHandRig {
    std::unique_ptr<InterfanceNewWidge> w;

    explicit Rig(int model = 10, const QByteArray& serial = QByteArray())
    {
        if (!serial.isEmpty())
            sim.run([serial](SimVarkoHand& d) { d.setSerialNumber(serial); });
        w = std::make_unique<InterfanceNewWidge>(QStringLiteral("2.7.2"), model);
    }

    bool connect() { return connectWindow(*w); }
};

QTemporaryDir* portsDir = nullptr;
QTemporaryDir* actionsDir = nullptr;

} // namespace

class tst_SerialMainWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void checkSWVersion_data();
    void checkSWVersion();
    void jointDegrees();
    void modelsAndPages();
    void switchFollowsThePortList();
    void connectFillsStatus();
    void ticksSendTheirRequestsInOrder();
    void tactileOnlyOnThePressurePage();
    void handTypeFromTheSerialNumber_data();
    void handTypeFromTheSerialNumber();
    void fourJointAllPositions();
    void informationOutsideTheJoints();
    void hangUpDisconnects();
    void openFailureWarns();
};

void tst_SerialMainWindow::initTestCase()
{
    portsDir = new QTemporaryDir;
    actionsDir = new QTemporaryDir;
    qputenv("KALDOR_SERIALSIM_PORTS_FILE", portsDir->filePath(QStringLiteral("ports")).toLocal8Bit());
    TesterAction::instance()->defaultFilePath = actionsDir->filePath("actions.json");
}

void tst_SerialMainWindow::cleanupTestCase()
{
    delete portsDir;
    delete actionsDir;
}

void tst_SerialMainWindow::checkSWVersion_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("mode");
    QTest::newRow("15.0.1") << "15.0.1" << 1;
    QTest::newRow("16") << "16" << 1;
    QTest::newRow("1.0.0") << "1.0.0" << 1;
    QTest::newRow("empty") << "" << 1;
    QTest::newRow("15.0.0") << "15.0.0" << 2;
    QTest::newRow("1.0.1") << "1.0.1" << 2;
    QTest::newRow("2") << "2" << 2;
    QTest::newRow("1.0.1.0") << "1.0.1.0" << 2;
    QTest::newRow("x.y") << "x.y" << 1;
}

void tst_SerialMainWindow::checkSWVersion()
{
    QFETCH(QString, version);
    QFETCH(int, mode);
    kbtest::RecordingDialogs dialogs;
    InterfanceNewWidge w(QStringLiteral("2.7.2"), 10);
    QCOMPARE(w.checkSWVersion(version), mode);
}

void tst_SerialMainWindow::jointDegrees()
{
    QCOMPARE(InterfanceNewWidge::jointDegrees(1, 0), -10.0);
    QCOMPARE(InterfanceNewWidge::jointDegrees(1, 4096), 50.0);
    QCOMPARE(InterfanceNewWidge::jointDegrees(2, 2048), -50.0);
    QCOMPARE(InterfanceNewWidge::jointDegrees(10, 1024), 22.5);
    QCOMPARE(InterfanceNewWidge::jointDegrees(11, 1024), 0.0);
    QCOMPARE(InterfanceNewWidge::jointDegrees(0, 1024), 0.0);
}

void tst_SerialMainWindow::modelsAndPages()
{
    kbtest::RecordingDialogs dialogs;
    for (int model : {0, -3}) {
        InterfanceNewWidge w(QStringLiteral("2.7.2"), model);
        QCOMPARE(w.model(), 10);
        QCOMPARE(w.controlPanel()->jointSliders.size(), 10);
    }
    InterfanceNewWidge four(QStringLiteral("2.7.2"), 4);
    QCOMPARE(four.controlPanel()->jointSliders.size(), 4);
    QCOMPARE(four.informationPage()->jointSpinBox->maximum(), 4);
    QCOMPARE(four.statusValues().size(), 7);
    four.show();
    QVERIFY(QTest::qWaitForWindowExposed(&four));
    for (int page : {1, 2, 3, 0}) {
        four.navigation().buttons.at(page)->click();
        QCOMPARE(four.currentPageIndex(), page);
        QCOMPARE(four.leftPanelWidget()->isVisible(), page == 0 || page == 3);
        QVERIFY(four.navigation().buttons.at(page)->isChecked());
    }
}

void tst_SerialMainWindow::switchFollowsThePortList()
{
    kbtest::RecordingDialogs dialogs;
    // The machine's own ports are hidden, so the list is the simulator's alone.
    setLegacySystemPortSource([] { return QStringList(); });
    const auto restore = qScopeGuard([] { setLegacySystemPortSource({}); });
    serialsim::writeAnnouncement({});
    InterfanceNewWidge w(QStringLiteral("2.7.2"), 10);
    QVERIFY(w.portSelector()->items().isEmpty());
    QVERIFY(!w.connectSwitch()->isEnabled());
    kbtest::SimDeviceThread<SimVarkoHand> sim;
    serialsim::writeAnnouncement({{QStringLiteral("varko"), sim.portPath()}});
    QTRY_VERIFY_WITH_TIMEOUT(w.connectSwitch()->isEnabled(), kTimeout);
    QCOMPARE(w.portSelector()->items(), QStringList{sim.portPath()});
    serialsim::writeAnnouncement({});
}

void tst_SerialMainWindow::connectFillsStatus()
{
    Rig rig(10, QByteArray("SN-2024-W0000000001"));
    QVERIFY(rig.connect());
    QCOMPARE(rig.w->statusText()->text(), QStringLiteral("已连接"));
    const QList<QLabel*> values = rig.w->statusValues();
    const auto& c = *rig.w->controller();
    QCOMPARE(values.at(1)->text(), QString::fromStdString(c.softwareVersion));
    QVERIFY(!values.at(1)->text().isEmpty());
    QCOMPARE(values.at(6)->text(), QStringLiteral("SN-2024-W0000000001"));
    QVERIFY(values.at(0)->styleSheet().contains("green"));
    // The commands of the connection, in order.
    // The last two go out without waiting: wait for the hand to have them.
    QVERIFY(QTest::qWaitFor([&] { return rig.commands().size() >= 4; }, kTimeout));
    const QList<uint8_t> cmds = rig.commands();
    QCOMPARE(cmds.mid(0, 4), (QList<uint8_t>{varko::CmdReadVersion, varko::CmdReadSerialNumber,
                                              varko::CmdReadEnable, varko::CmdReadErrorCode}));

    rig.w->connectSwitch()->switchOff(false);
    QVERIFY(!rig.w->isConnected());
    QCOMPARE(rig.w->statusText()->text(), QStringLiteral("未连接"));
    for (QLabel* l : rig.w->statusValues())
        QCOMPARE(l->text(), QStringLiteral("未连接"));
    QVERIFY(!rig.w->controlPanel()->deviceConnected);
}

void tst_SerialMainWindow::ticksSendTheirRequestsInOrder()
{
    Rig rig;
    QVERIFY(rig.connect());
    // Past the first two ticks, on which the panel's sliders take the hand's
    // positions (and send them back as single-joint moves).
    rig.checkTickRequests();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(rig.w->controlPanel()->deviceConnected);
    // The reported positions reach the panel's labels.
    const auto positions = rig.sim.get<std::array<uint16_t, 10>>([](SimVarkoHand& d) { return d.positions(); });
    QTRY_COMPARE_WITH_TIMEOUT(rig.w->controlPanel()->actualPositionLabels.at(0)->text(),
                              QString::number(rig.w->controller()->jointPositions[0]), kTimeout);
    Q_UNUSED(positions);
}

void tst_SerialMainWindow::tactileOnlyOnThePressurePage()
{
    Rig rig;
    QVERIFY(rig.connect());
    rig.checkTactileFollowsThePressurePage(*rig.w);
}

void tst_SerialMainWindow::handTypeFromTheSerialNumber_data()
{
    QTest::addColumn<QByteArray>("serial");
    QTest::addColumn<int>("handType");
    QTest::newRow("W at nine") << QByteArray("ABCDEFGHW0000000001") << 1;
    QTest::newRow("X at nine") << QByteArray("ABCDEFGHX0000000001") << 0;
    QTest::newRow("other") << QByteArray("ABCDEFGHQ0000000001") << 0;
}

void tst_SerialMainWindow::handTypeFromTheSerialNumber()
{
    QFETCH(QByteArray, serial);
    QFETCH(int, handType);
    Rig rig(10, serial);
    QVERIFY(rig.connect());
    QVERIFY(QTest::qWaitFor([&] { return rig.framesOf(varko::CmdReadCurrents).size() >= 3; }, kTimeout));
    QCOMPARE(rig.w->pressurePage()->handView()->handType(), handType);
    // Later ticks never change it.
    rig.w->pressurePage()->setHandType(1 - handType);
    rig.clearJournal();
    QVERIFY(QTest::qWaitFor([&] { return rig.framesOf(varko::CmdReadCurrents).size() >= 2; }, kTimeout));
    QCOMPARE(rig.w->pressurePage()->handView()->handType(), 1 - handType);
}

void tst_SerialMainWindow::fourJointAllPositions()
{
    Rig rig(4);
    QVERIFY(rig.connect());
    QVERIFY(QTest::qWaitFor([&] { return rig.framesOf(varko::CmdReadCurrents).size() >= 2; }, kTimeout));
    std::array<uint16_t, 10> reported {};
    for (int i = 0; i < 10; ++i)
        reported[size_t(i)] = rig.w->controller()->jointPositions[size_t(i)];
    rig.clearJournal();
    emit rig.w->controlPanel()->sendAllPositionSignal({100, 200, 300, 400});
    QVERIFY(QTest::qWaitFor([&] { return !rig.framesOf(varko::CmdSetAllPositions).isEmpty(); }, kTimeout));
    const QByteArray f = rig.framesOf(varko::CmdSetAllPositions).first();
    QList<int> sent;
    for (int i = 0; i < 10; ++i)
        sent << (uint8_t(f[6 + 2 * i]) | (uint8_t(f[7 + 2 * i]) << 8));
    QCOMPARE(sent.mid(0, 4), (QList<int>{100, 200, 300, 400}));
    // Joints 5..10 hold where the hand last reported them (the simulated hand
    // moves towards its targets, so compare with what the window had read).
    for (int i = 4; i < 10; ++i)
        QVERIFY2(qAbs(sent.at(i) - int(reported[size_t(i)])) < 200, qPrintable(QString::number(i)));
}

void tst_SerialMainWindow::informationOutsideTheJoints()
{
    Rig rig;
    QVERIFY(rig.connect());
    rig.w->informationPage()->jointSpinBox->setValue(3);
    rig.w->informationPage()->switchButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(rig.w->informationPage()->valueLabels.at(0)->text() != "--", kTimeout);
    QVERIFY(rig.w->informationPage()->valueLabels.at(0)->text().contains('.'));
    // A joint outside 1..10 shows zeros.
    QMetaObject::invokeMethod(rig.w.get(), "onCurrentJointClicked", Q_ARG(int, 12));
    QTRY_COMPARE_WITH_TIMEOUT(rig.w->informationPage()->valueLabels.at(0)->text(), QStringLiteral("0.00"), kTimeout);
    QCOMPARE(rig.w->informationPage()->valueLabels.at(2)->text(), QStringLiteral("0"));
}

void tst_SerialMainWindow::hangUpDisconnects()
{
    Rig rig;
    QVERIFY(rig.connect());
    rig.checkHangUpWarns(*rig.w);
}

void tst_SerialMainWindow::openFailureWarns()
{
    kbtest::RecordingDialogs dialogs;
    InterfanceNewWidge w(QStringLiteral("2.7.2"), 10);
    w.portSelector()->setCurrentText(QStringLiteral("/dev/no-such-port"));
    w.connectSwitch()->switchOn(false);
    QCOMPARE(dialogs.messageLines().last(), QStringLiteral("警告|打开串口失败或串口已经被打开"));
    QVERIFY(!w.isConnected());
    QVERIFY(!w.connectSwitch()->isConnected()); // the switch slides back off
}

QTEST_MAIN(tst_SerialMainWindow)
#include "tst_serialmainwindow.moc"
