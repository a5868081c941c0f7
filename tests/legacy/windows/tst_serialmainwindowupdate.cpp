// The serial main window's firmware update against the simulated serial hand:
// the version rule of the firmware checksum, the update page's relays to the
// hand, the refresh after every end of a transfer, and a port that vanishes
// or a switch turned off in a transfer.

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

class tst_SerialMainWindowUpdate : public QObject, SerialMainWindowFixture {
    Q_OBJECT

private slots:
    void initTestCase() { usePrivatePortsAndActions(); }
    void checkSWVersion_data();
    void checkSWVersion();
    void updateRelaysFollowTheChecksumForm_data();
    void updateRelaysFollowTheChecksumForm();
    void everyEndOfAnUpdateRefreshesAgain_data();
    void everyEndOfAnUpdateRefreshesAgain();
    void theSwitchBringsTheRefreshBack();
    void reconnectionToAGonePortStaysDisconnected();
    void aPortVanishingInATransferIsToldOnce();
    void theOperatorsSwitchOffEndsTheTransfer_data();
    void theOperatorsSwitchOffEndsTheTransfer();
};

void tst_SerialMainWindowUpdate::checkSWVersion_data()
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

void tst_SerialMainWindowUpdate::checkSWVersion()
{
    QFETCH(QString, version);
    QFETCH(int, mode);
    kbtest::RecordingDialogs dialogs;
    InterfanceNewWidge w(QStringLiteral("2.7.2"), 10);
    QCOMPARE(w.checkSWVersion(version), mode);
}

void tst_SerialMainWindowUpdate::updateRelaysFollowTheChecksumForm_data()
{
    QTest::addColumn<QList<int>>("version"); // the hand's software version
    QTest::addColumn<int>("mode");
    QTest::newRow("XMODEM above 15.0.0") << QList<int>{16, 0, 0} << 1;
    QTest::newRow("MODBUS from 1.0.1 to 15.0.0") << QList<int>{1, 0, 5} << 2;
}

// The relays of the update page through the window to the hand: the link
// cycle (1, 1), (0, 1), (0, 2), the version probe, and the check form of
// requests and packets that the (0, 1) reconnection derives from the hand's
// version.
void tst_SerialMainWindowUpdate::updateRelaysFollowTheChecksumForm()
{
    QFETCH(QList<int>, version);
    QFETCH(int, mode);
    Rig rig;
    rig.sim.run([version](SimVarkoHand& d) { d.setSoftwareVersion(uint8_t(version[0]), uint8_t(version[1]),
                                                                  uint8_t(version[2])); });
    QVERIFY(rig.connect());
    QTimer* timer = rig.w->refreshTimer();

    emit rig.page()->resert_signal(1, 1);
    QVERIFY(!rig.w->isConnected());
    QVERIFY(!rig.w->connectSwitch()->isConnected());
    QCOMPARE(rig.w->statusText()->text(), QStringLiteral("未连接"));
    QVERIFY(!timer->isActive()); // the link comes back before the next tick

    rig.clearJournal();
    emit rig.page()->resert_signal(0, 1);
    QVERIFY(rig.w->isConnected());
    QVERIFY(rig.w->connectSwitch()->isConnected());
    QCOMPARE(rig.w->portSelector()->currentText(), rig.sim.portPath());
    QVERIFY(!timer->isActive());
    QCOMPARE(rig.page()->crcMode.load(), mode);
    // The version probe goes out with the fixed trailer 55 55.
    QVERIFY(QTest::qWaitFor([&] { return rig.framesOf(varko::CmdReadVersion).size() >= 2; }, kTimeout));
    QCOMPARE(rig.framesOf(varko::CmdReadVersion).last().right(2), QByteArray("\x55\x55"));

    auto crc = mode == 1 ? crc16Xmodem : crc16Modbus;
    auto other = mode == 1 ? crc16Modbus : crc16Xmodem;
    rig.clearJournal();
    emit rig.page()->sendOtaRequet(QByteArray::fromHex("0300000000"), 5);
    QByteArray chunk(65, char(0x5A));
    chunk[0] = 0;
    emit rig.page()->sendOtaPacket(chunk);
    QVERIFY(QTest::qWaitFor([&] { return !rig.framesOf(varko::CmdOtaPacket).isEmpty(); }, kTimeout));
    const QByteArray request = rig.framesOf(varko::CmdOtaRequest).value(0);
    const QByteArray packet = rig.framesOf(varko::CmdOtaPacket).value(0);
    QCOMPARE(request.mid(6, 5), QByteArray::fromHex("0300000000"));
    QVERIFY(carriesCheck(request, crc));
    QVERIFY(!carriesCheck(request, other));
    QCOMPARE(packet.mid(6, 65), chunk);
    QVERIFY(carriesCheck(packet, crc));
    QVERIFY(!carriesCheck(packet, other));
    // The status relay hands the controller's value to the page.
    rig.w->controller()->otaStatus.store(7);
    emit rig.page()->obtain_upgrade_return_value(false);
    QCOMPARE(rig.page()->otaStatus.load(), 7);

    emit rig.page()->resert_signal(1, 1);
    emit rig.page()->resert_signal(0, 2);
    QVERIFY(rig.w->isConnected());
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 150);
    rig.clearJournal();
    QVERIFY(rig.waitForTicks(2));
}

void tst_SerialMainWindowUpdate::everyEndOfAnUpdateRefreshesAgain_data()
{
    QTest::addColumn<int>("cmd");               // the request the hand mishandles, 0 for none
    QTest::addColumn<int>("fault");
    QTest::addColumn<QList<quint32>>("statuses"); // scripted answers from the first packet on, in order
    QTest::addColumn<QString>("lastLine");
    const int none = int(Fault::None);
    QTest::newRow("request unanswered") << int(varko::CmdOtaRequest) << int(Fault::NoReply) << QList<quint32>{}
                                        << QStringLiteral("开始升级 没有回应");
    QTest::newRow("request refused") << int(varko::CmdOtaRequest) << int(Fault::Refused) << QList<quint32>{}
                                     << QStringLiteral("Flash分区表获取失败");
    QTest::newRow("packet refused") << int(varko::CmdOtaPacket) << int(Fault::Refused) << QList<quint32>{}
                                    << QStringLiteral("校验失败，停止升级");
    QTest::newRow("packet unanswered") << int(varko::CmdOtaPacket) << int(Fault::NoReply) << QList<quint32>{}
                                       << QStringLiteral("第0包校验没有回应");
    QTest::newRow("finish refused") << 0 << none << QList<quint32>{0, 0, 2} << QStringLiteral("固件不完整");
    QTest::newRow("completed") << 0 << none << QList<quint32>{} << QStringLiteral("重启正常");
}

// A transfer run by the update page against the hand, ended each way: the
// window keeps its link and refreshes again, so the curve, the hang-up and
// offline checks and the port list come back.
void tst_SerialMainWindowUpdate::everyEndOfAnUpdateRefreshesAgain()
{
    QFETCH(int, cmd);
    QFETCH(int, fault);
    QFETCH(QList<quint32>, statuses);
    QFETCH(QString, lastLine);
    Rig rig;
    rig.sim.run([&](SimVarkoHand& d) {
        if (cmd != 0)
            d.setFault(uint8_t(cmd), Fault(fault));
        // The script starts with the first packet: an update request the
        // hand answers late on a loaded machine is sent again, and every
        // answer to it would take a scripted status.
        if (!statuses.isEmpty())
            QObject::connect(&d, &SimVarkoHand::requestReceived, &d, [&d, statuses, armed = false](int c) mutable {
                if (c == varko::CmdOtaPacket && !armed) {
                    armed = true;
                    d.scriptFirmwareStatuses(statuses);
                }
            });
    });
    QVERIFY(rig.connect());
    QVERIFY(rig.waitForTicks(1));

    // A quarter of the tool's waits: the hand's answer to the update request
    // still has 500 ms, as a loaded machine may need.
    rig.page()->transfer().variant().timeScale = 0.25;
    // The request stops the refresh as the window sends it; a refusal can
    // start it again before a look from outside would see it stopped, so
    // it is looked at right behind the window's own handling.
    bool stoppedBySend = false;
    QObject::connect(rig.page(), &UsbOtaUpdate::sendOtaRequet, rig.w.get(), [&] {
        stoppedBySend = stoppedBySend || !rig.w->refreshTimer()->isActive();
    });
    QByteArray image(3000, char(0x11)); // two packets
    rig.page()->transfer().start(image);
    QTRY_VERIFY_WITH_TIMEOUT(stoppedBySend, kTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(!rig.page()->transfer().isRunning(), 30000);
    QTRY_VERIFY2_WITH_TIMEOUT(rig.updateLog().contains(lastLine), qPrintable(rig.updateLog()), kTimeout);

    QTRY_VERIFY_WITH_TIMEOUT(rig.w->refreshTimer()->isActive(), kTimeout);
    QCOMPARE(rig.w->refreshTimer()->interval(), 150);
    QVERIFY(rig.w->isConnected());
    QCOMPARE(rig.w->statusText()->text(), QStringLiteral("已连接"));
    rig.clearJournal();
    QVERIFY(rig.waitForTicks(2));
    // And the refresh watches the link again: a hang-up is seen.
    rig.checkHangUpWarns(*rig.w);
}

// A relayed update frame stops the refresh; turning the switch off and on
// again (a new connection) always restarts it.
void tst_SerialMainWindowUpdate::theSwitchBringsTheRefreshBack()
{
    Rig rig;
    QVERIFY(rig.connect());
    emit rig.page()->sendOtaNoCheckRequet(QByteArray::fromHex("01000800000100"), 7);
    QVERIFY(!rig.w->refreshTimer()->isActive());
    rig.w->connectSwitch()->switchOff(false);
    QVERIFY(rig.w->refreshTimer()->isActive()); // the port list is watched again
    rig.w->connectSwitch()->switchOn(false);
    QVERIFY(rig.w->isConnected());
    QVERIFY(rig.w->refreshTimer()->isActive());
    rig.clearJournal();
    QVERIFY(rig.waitForTicks(2));
}

// The (0, 1) reconnection of an unanswered update request finds the port
// gone: the switch slides back, the window stays disconnected and, once the
// transfer has ended, refreshes its port list without warning on every
// tick of a link it does not have.
void tst_SerialMainWindowUpdate::reconnectionToAGonePortStaysDisconnected()
{
    Rig rig;
    QVERIFY(rig.connectThroughOwnLink());
    emit rig.page()->resert_signal(1, 1);
    rig.unplug();
    emit rig.page()->resert_signal(0, 1);
    QCOMPARE(rig.dialogs.messageLines(), QStringList{"警告|打开串口失败或串口已经被打开"});
    QVERIFY(!rig.w->connectSwitch()->isConnected());
    QVERIFY(!rig.w->isConnected());

    emit rig.page()->selete_pb_status(0); // the transfer gives up
    QVERIFY(rig.w->refreshTimer()->isActive());
    serialsim::writeAnnouncement({});
    QTRY_VERIFY_WITH_TIMEOUT(!rig.w->portSelector()->items().contains(rig.ownLink), kTimeout);
    QCOMPARE(rig.dialogs.messages.size(), 1);
}

// The hand's port vanishes as the update request goes out, which the hand
// never answers: the transfer cycles the link eleven times and gives up.
// The operator hears of it once, with the switch already off while the box
// is open (the box here stays open until the transfer has given up, as a
// real one left standing would), and afterwards the window refreshes its
// port list again and shows no port that is gone.
void tst_SerialMainWindowUpdate::aPortVanishingInATransferIsToldOnce()
{
    Rig rig;
    QVERIFY(rig.connectThroughOwnLink());
    QVERIFY(rig.waitForTicks(1));
    const QString path = rig.ownLink;
    rig.sim.run([path](SimVarkoHand& d) {
        d.setFault(varko::CmdOtaRequest, Fault::NoReply);
        QObject::connect(&d, &SimVarkoHand::requestReceived, &d, [&d, path](int cmd) {
            if (cmd == varko::CmdOtaRequest)
                QTimer::singleShot(0, &d, [&d, path] {
                    d.hangUp();
                    QFile::remove(path);
                });
        });
    });
    FirmwareTransfer& transfer = rig.page()->transfer();
    QList<bool> switchOnAtBox;
    rig.dialogs.onMessage = [&](const kbtest::RecordingDialogs::Message&) {
        switchOnAtBox << rig.w->connectSwitch()->isConnected();
        QTest::qWaitFor([&] { return !transfer.isRunning(); }, 60000);
    };
    transfer.variant().timeScale = 0.25;
    transfer.start(QByteArray(3000, char(0x11)));
    QTRY_VERIFY_WITH_TIMEOUT(!transfer.isRunning(), 60000);
    QTRY_VERIFY2_WITH_TIMEOUT(rig.updateLog().contains(QStringLiteral("开始升级 没有回应")), qPrintable(rig.updateLog()),
                              kTimeout);
    QCOMPARE(rig.updateLog().count(QStringLiteral("请求升级没有回复，正在重试...")), 8);
    QVERIFY2(!switchOnAtBox.contains(true), "a box opened beside a switch still on");
    QCOMPARE(rig.dialogs.messageLines(), QStringList{"警告|打开串口失败或串口已经被打开"});
    QVERIFY(!rig.w->isConnected());
    QVERIFY(!rig.w->connectSwitch()->isConnected());
    QCOMPARE(rig.w->statusText()->text(), QStringLiteral("未连接"));
    QTRY_VERIFY_WITH_TIMEOUT(rig.w->refreshTimer()->isActive(), kTimeout);
    QVERIFY(!rig.w->portSelector()->items().contains(path));
    QVERIFY(rig.w->portSelector()->currentText() != path);
}

void tst_SerialMainWindowUpdate::theOperatorsSwitchOffEndsTheTransfer_data()
{
    windowchecks::switchOffInATransferRows();
}

// The operator turns the switch off while a transfer runs on hand A, and may
// connect hand B right away: the transfer ends there (see
// checkTransferEndedByTheOperator), and neither hand receives anything of
// it afterwards.
void tst_SerialMainWindowUpdate::theOperatorsSwitchOffEndsTheTransfer()
{
    QFETCH(bool, requestAnswered);
    QFETCH(bool, toAnotherHand);
    Rig rig;
    kbtest::SimDeviceThread<SimVarkoHand> second;
    second.run([](SimVarkoHand& d) { d.setSerialNumber("SN-2024-X0000000005"); });
    serialsim::writeAnnouncement({{QStringLiteral("varko"), rig.sim.portPath()},
                                  {QStringLiteral("varko"), second.portPath()}});
    if (!requestAnswered)
        rig.sim.run([](SimVarkoHand& d) { d.setFault(varko::CmdOtaRequest, Fault::NoReply); });
    QVERIFY(rig.connect());
    QVERIFY(rig.waitForTicks(1));
    const auto journalOf = [](kbtest::SimDeviceThread<SimVarkoHand>& hand) {
        return hand.get<QList<JournalEntry>>([](SimVarkoHand& d) { return d.journal(); });
    };
    const auto countOf = [](const QList<JournalEntry>& journal, std::initializer_list<uint8_t> cmds) {
        int n = 0;
        for (const JournalEntry& e : journal)
            n += std::find(cmds.begin(), cmds.end(), e.cmd) != cmds.end() ? 1 : 0;
        return n;
    };

    // Forty packets, through the page's own start button.
    QTemporaryDir files;
    const QString image = files.filePath(QStringLiteral("fw.bin"));
    windowchecks::writeFirmwareImage(image, 40, char(0x11));
    rig.dialogs.fileAnswers.enqueue(image);
    FirmwareTransfer& transfer = rig.page()->transfer();
    transfer.variant().timeScale = 0.25;
    QPushButton* start = rig.page()->form()->pb_start_update;
    start->click();
    QVERIFY(!start->isEnabled());
    QVERIFY(transfer.isRunning());
    // Well into it, with the switch on: the second packet's chunks, or the
    // third asking (each after the transfer's own reconnection).
    QVERIFY(QTest::qWaitFor([&] {
        const QList<uint8_t> sent = rig.commands();
        return rig.w->isConnected()
            && sent.count(requestAnswered ? varko::CmdOtaPacket : varko::CmdOtaRequest) >= (requestAnswered ? 40 : 3);
    }, 30000));

    rig.w->connectSwitch()->switchOff(false);
    const QString logAtSwitchOff = rig.updateLog();
    QVERIFY(!rig.w->isConnected());
    QVERIFY(rig.w->refreshTimer()->isActive());
    if (toAnotherHand) {
        // The refresh lists the ports again once the switch is off.
        const QString path = second.portPath();
        QTRY_VERIFY_WITH_TIMEOUT(rig.w->portSelector()->items().contains(path), kTimeout);
        rig.w->portSelector()->setCurrentText(path);
        rig.w->connectSwitch()->switchOn(false);
        QVERIFY(rig.w->isConnected());
    }
    const auto transferFramesAtB = [&] {
        return countOf(journalOf(second), {varko::CmdOtaRequest, varko::CmdOtaPacket});
    };
    windowchecks::checkTransferEndedByTheOperator(
        {[&] { return transfer.isRunning(); }, transferFramesAtB, [&] { return rig.w->connectSwitch()->isConnected(); },
         [&] { return rig.w->isConnected(); }, [&] { return rig.w->statusText()->text(); },
         [&] { return start->isEnabled(); }, [&] { return rig.updateLog(); },
         [&] { return rig.w->refreshTimer()->isActive() && rig.w->refreshTimer()->interval() == 150; }},
        toAnotherHand, logAtSwitchOff, rig.dialogs);
    if (!toAnotherHand || QTest::currentTestFailed())
        return;
    // Three refreshes of hand B: whatever the window had on its way to the
    // hand has gone out, and none of it was the transfer's.
    QVERIFY(QTest::qWaitFor([&] { return countOf(journalOf(second), {varko::CmdReadCurrents}) >= 3; }, kTimeout));
    QCOMPARE(transferFramesAtB(), 0);
    QCOMPARE(rig.w->portSelector()->currentText(), second.portPath());
}
QTEST_MAIN(tst_SerialMainWindowUpdate)
#include "tst_serialmainwindowupdate.moc"
