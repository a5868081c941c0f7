// The serial main window's link to the simulated serial hand over a
// pseudo-terminal, through the real transport and controller: the port list,
// connection, the requests of each refresh (from the hand's journal), the
// pages it feeds, the hand type, hang-up, a port that cannot be opened, a new
// connection to another hand, and the enable and disable commands.

#include "SerialMainWindowFixture.h"
#include "legacy/pressure/PressureNewWidget.h"
#include "legacy/pressure/PressureVessel.h"
#include "legacy/serial/ota/FirmwareTransfer.h"
#include "legacy/serial/ota/UsbOtaUpdate.h"
#include "legacy/serial/protocol/Crc16.h"
#include "legacy/serial/protocol/LegacyPortList.h"
#include "legacy/serial/protocol/VarkoHandController.h"
#include "legacy/serial/protocol/VarkoProtocol.h"
#include "legacy/windows/ControlPanelWidget.h"
#include "legacy/windows/InformationWidget.h"
#include "legacy/windows/InterfanceNewWidge.h"
#include "legacy/windows/TesterAction.h"
#include "legacy/windows/controls/ModernComboBox.h"
#include "legacy/windows/controls/SliderConnectWidget.h"
#include "WindowChecks.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QListWidget>
#include <QRegularExpression>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

using namespace serialmainwindowtest;

class tst_SerialMainWindowLink : public QObject, SerialMainWindowFixture {
    Q_OBJECT

private slots:
    void initTestCase() { usePrivatePortsAndActions(); }
    void switchFollowsThePortList();
    void portListTellsTheHandsApart();
    void connectFillsStatus();
    void ticksSendTheirRequestsInOrder();
    void tactileOnlyOnThePressurePage();
    void handTypeFromTheSerialNumber_data();
    void handTypeFromTheSerialNumber();
    void fourJointAllPositions();
    void informationOutsideTheJoints();
    void hangUpDisconnects();
    void openFailureWarns();
    void aNewConnectionMeetsTheHandAfresh_data();
    void aNewConnectionMeetsTheHandAfresh();
    void enableAndDisableFollowTheHandsAnswer_data();
    void enableAndDisableFollowTheHandsAnswer();
};

void tst_SerialMainWindowLink::switchFollowsThePortList()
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

// Two simulated hands on the list: each row says which hand announced it,
// and the chosen one reads apart from the other in the narrow selector.
void tst_SerialMainWindowLink::portListTellsTheHandsApart()
{
    kbtest::RecordingDialogs dialogs;
    kbtest::SimDeviceThread<SimVarkoHand> first;
    kbtest::SimDeviceThread<SimVarkoHand> second;
    serialsim::writeAnnouncement({{QStringLiteral("varko"), first.portPath()},
                                  {QStringLiteral("keystone"), second.portPath()}});
    InterfanceNewWidge w(QStringLiteral("2.7.2"), 10);
    ModernComboBox* ports = w.portSelector();
    QListWidget* list = ports->dropdown()->listWidget;
    const QList<QListWidgetItem*> rows = {list->findItems(first.portPath(), Qt::MatchExactly).value(0),
                                          list->findItems(second.portPath(), Qt::MatchExactly).value(0)};
    QVERIFY(rows.at(0) && rows.at(1));
    QCOMPARE(rows.at(0)->data(NeonItemDelegate::kDetailRole).toString(), QStringLiteral("varko"));
    QCOMPARE(rows.at(1)->data(NeonItemDelegate::kDetailRole).toString(), QStringLiteral("keystone"));
    ports->setCurrentText(first.portPath());
    const QString shownFirst = ports->shownText();
    ports->setCurrentText(second.portPath());
    QVERIFY(ports->shownText() != shownFirst);
    serialsim::writeAnnouncement({});
}

void tst_SerialMainWindowLink::connectFillsStatus()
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

void tst_SerialMainWindowLink::ticksSendTheirRequestsInOrder()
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

void tst_SerialMainWindowLink::tactileOnlyOnThePressurePage()
{
    Rig rig;
    QVERIFY(rig.connect());
    rig.checkTactileFollowsThePressurePage(*rig.w);
}

void tst_SerialMainWindowLink::handTypeFromTheSerialNumber_data()
{
    QTest::addColumn<QByteArray>("serial");
    QTest::addColumn<int>("handType");
    QTest::newRow("W at nine") << QByteArray("ABCDEFGHW0000000001") << 1;
    QTest::newRow("X at nine") << QByteArray("ABCDEFGHX0000000001") << 0;
    QTest::newRow("other") << QByteArray("ABCDEFGHQ0000000001") << 0;
}

void tst_SerialMainWindowLink::handTypeFromTheSerialNumber()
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

void tst_SerialMainWindowLink::fourJointAllPositions()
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

void tst_SerialMainWindowLink::informationOutsideTheJoints()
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

void tst_SerialMainWindowLink::hangUpDisconnects()
{
    Rig rig;
    QVERIFY(rig.connect());
    const QList<QLabel*> joint = rig.w->informationPage()->valueLabels;
    QTRY_VERIFY_WITH_TIMEOUT(joint.at(0)->text() != QStringLiteral("--"), kTimeout);
    rig.checkHangUpWarns(*rig.w);
    // The joint's values are no longer live.
    QCOMPARE(windowchecks::texts(joint), QStringList(joint.size(), QStringLiteral("--")));
}

void tst_SerialMainWindowLink::openFailureWarns()
{
    kbtest::RecordingDialogs dialogs;
    InterfanceNewWidge w(QStringLiteral("2.7.2"), 10);
    w.portSelector()->setCurrentText(QStringLiteral("/dev/no-such-port"));
    w.connectSwitch()->switchOn(false);
    QCOMPARE(dialogs.messageLines().last(), QStringLiteral("警告|打开串口失败或串口已经被打开"));
    QVERIFY(!w.isConnected());
    QVERIFY(!w.connectSwitch()->isConnected()); // the switch slides back off
}

void tst_SerialMainWindowLink::aNewConnectionMeetsTheHandAfresh_data()
{
    QTest::addColumn<bool>("anotherHand");
    QTest::newRow("another hand of another id") << true;
    QTest::newRow("a stray id at first contact") << false;
}

// Each connection starts from the broadcast id and knows nothing of the hand
// before it answers: a second hand of another id on a new connection, or the
// same hand after a first contact whose version reply came with another id,
// shows its own identity and answers every tick.
void tst_SerialMainWindowLink::aNewConnectionMeetsTheHandAfresh()
{
    QFETCH(bool, anotherHand);
    Rig rig(10, "SN-2024-W0000000001");
    kbtest::SimDeviceThread<SimVarkoHand> second;
    second.run([](SimVarkoHand& d) {
        d.setDeviceId(5);
        d.setSerialNumber("SN-2024-X0000000005");
        d.setSoftwareVersion(2, 3, 4);
    });
    if (!anotherHand)
        rig.sim.run([](SimVarkoHand& d) { d.setFault(varko::CmdReadVersion, Fault::OtherDeviceId, 1); });
    serialsim::writeAnnouncement({{QStringLiteral("varko"), rig.sim.portPath()},
                                  {QStringLiteral("varko"), second.portPath()}});
    QVERIFY(rig.connect());
    const QList<QLabel*> values = rig.w->statusValues();
    if (anotherHand) {
        QCOMPARE(values.at(4)->text(), QStringLiteral("1"));
        QCOMPARE(values.at(6)->text(), QStringLiteral("SN-2024-W0000000001"));
    } else {
        QCOMPARE(values.at(4)->text(), QStringLiteral("2")); // adopted from the stray reply
    }
    rig.w->connectSwitch()->switchOff(false);

    kbtest::SimDeviceThread<SimVarkoHand>& hand = anotherHand ? second : rig.sim;
    const QString path = hand.portPath();
    QTRY_VERIFY_WITH_TIMEOUT(rig.w->portSelector()->items().contains(path), kTimeout);
    rig.w->portSelector()->setCurrentText(path);
    hand.run([](SimVarkoHand& d) { d.clearJournal(); });
    rig.w->connectSwitch()->switchOn(false);
    QVERIFY(rig.w->isConnected());
    const uint16_t id = anotherHand ? 5 : 1;
    QCOMPARE(values.at(4)->text(), QString::number(id));
    QCOMPARE(values.at(1)->text(), anotherHand ? QStringLiteral("2.3.4") : QStringLiteral("1.0.5"));
    QCOMPARE(values.at(6)->text(), anotherHand ? QStringLiteral("SN-2024-X0000000005") : QStringLiteral("SN-2024-W0000000001"));
    // The first request goes to the broadcast id, the ticks to the hand's own.
    const auto frames = [&] { return hand.get<QList<JournalEntry>>([](SimVarkoHand& d) { return d.journal(); }); };
    QTRY_VERIFY_WITH_TIMEOUT(frames().size() >= 12, kTimeout);
    const QList<JournalEntry> sent = frames();
    const auto idOf = [](const QByteArray& f) { return uint16_t(uint8_t(f[2]) | (uint8_t(f[3]) << 8)); };
    QCOMPARE(idOf(sent.first().frame), uint16_t(varko::UnknownDeviceId));
    for (const JournalEntry& e : sent.mid(4))
        QCOMPARE(idOf(e.frame), id);
    QCOMPARE(rig.w->controller()->deviceId, id);
    QVERIFY(rig.dialogs.messages.isEmpty());
}

void tst_SerialMainWindowLink::enableAndDisableFollowTheHandsAnswer_data()
{
    QTest::addColumn<int>("fault");     // on the hand's answer to the disable command
    QTest::addColumn<bool>("confirmed"); // whether the window takes it for an answer
    QTest::newRow("answered") << int(Fault::None) << true;
    QTest::newRow("answered with a wrong check") << int(Fault::BadCrc) << true;
    QTest::newRow("answered behind a false start") << int(Fault::LeadingGarbage) << true;
    QTest::newRow("answered in two writes") << int(Fault::SplitReply) << true;
    QTest::newRow("answered late") << int(Fault::LateReply) << false;
    QTest::newRow("not answered") << int(Fault::NoReply) << false;
    QTest::newRow("answered under another id") << int(Fault::OtherDeviceId) << false;
    QTest::newRow("answered a byte short") << int(Fault::WrongLength) << false;
    QTest::newRow("refused") << int(Fault::Refused) << false;
}

// The operation buttons through the window, the disable command's answer
// mishandled each way the hand can: a command the hand did not confirm is
// told, its button does not stay down, and the hand is asked again, so the
// motor state row shows what the hand says (the simulated hand acts before
// it answers, so it is disabled in every case).
void tst_SerialMainWindowLink::enableAndDisableFollowTheHandsAnswer()
{
    QFETCH(int, fault);
    QFETCH(bool, confirmed);
    Rig rig;
    QVERIFY(rig.connect());
    QVERIFY(rig.waitForTicks(2));
    QPushButton* enable = rig.w->operations().buttons.at(0);
    QPushButton* disable = rig.w->operations().buttons.at(1);
    QLabel* motor = rig.w->statusValues().at(3);
    enable->click();
    QVERIFY(enable->isChecked());
    QTRY_COMPARE_WITH_TIMEOUT(motor->text(), QStringLiteral("使能"), kTimeout);

    rig.sim.run([fault](SimVarkoHand& d) { d.setFault(varko::CmdSetEnable, Fault(fault), 1); });
    rig.clearJournal();
    disable->click();
    QVERIFY(!rig.sim.get<bool>([](SimVarkoHand& d) { return d.enabled(); }));
    if (confirmed) {
        QVERIFY(rig.dialogs.messages.isEmpty());
        QVERIFY(disable->isChecked());
        QVERIFY(!enable->isChecked());
    } else {
        QCOMPARE(rig.dialogs.messageLines(), QStringList{"警告|失能失败"});
        QVERIFY(enable->isChecked()); // as it was: the hand confirmed only that
        QVERIFY(!disable->isChecked());
        QTRY_VERIFY_WITH_TIMEOUT(rig.commands().contains(varko::CmdReadEnable), kTimeout);
        QCOMPARE(rig.commands().first(), varko::CmdSetEnable);
    }
    QTRY_COMPARE_WITH_TIMEOUT(motor->text(), QStringLiteral("失能"), kTimeout);
}

QTEST_MAIN(tst_SerialMainWindowLink)
#include "tst_serialmainwindowlink.moc"
