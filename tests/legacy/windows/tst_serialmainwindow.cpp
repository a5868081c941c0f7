// The serial main window against the simulated serial hand over a
// pseudo-terminal, through the real transport and controller: connection,
// the requests of each refresh (from the hand's journal), the pages it feeds,
// hang-up, and the version rule of the firmware checksum.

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
#include "serialsim/SimAnnouncement.h"
#include "serialsim/SimVarkoHand.h"
#include "support/SerialHandRig.h"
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

using serialsim::Fault;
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

    // Connects through a link of the test's own to the hand's terminal, which
    // goes with the hand when it is unplugged: a freed terminal number may
    // come back as another test's terminal, and an old name of it with it.
    QTemporaryDir linkDir;
    QString ownLink;
    bool connectThroughOwnLink()
    {
        ownLink = linkDir.filePath(QStringLiteral("hand-port"));
        if (!QFile::link(sim.portPath(), ownLink))
            return false;
        serialsim::writeAnnouncement({{QStringLiteral("varko"), ownLink}});
        if (!QTest::qWaitFor([&] { return w->portSelector()->items().contains(ownLink); }, kTimeout))
            return false;
        w->portSelector()->setCurrentText(ownLink);
        w->connectSwitch()->switchOn(false);
        return w->isConnected();
    }
    // The hand hangs up, and its port is gone.
    void unplug()
    {
        sim.run([this](SimVarkoHand& d) {
            d.hangUp();
            QFile::remove(ownLink);
        });
    }

    UsbOtaUpdate* page() const { return w->updatePage(); }
    QString updateLog() const { return page()->form()->textEdit->toPlainText(); }
};

// The check a frame carries in its last two bytes (low byte first), and
// whether it is the given CRC of the bytes before it.
bool carriesCheck(const QByteArray& frame, uint16_t (*crc)(const uint8_t*, size_t))
{
    if (frame.size() < 3)
        return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(frame.constData());
    const uint16_t carried = uint16_t(bytes[frame.size() - 2] | (bytes[frame.size() - 1] << 8));
    return carried == crc(bytes, size_t(frame.size() - 2));
}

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
    void opensWithEveryStatusRowInView_data();
    void opensWithEveryStatusRowInView();
    void everyPageReads_data();
    void everyPageReads();
    void switchFollowsThePortList();
    void portListTellsTheHandsApart();
    void fileDialogsRead();
    void connectFillsStatus();
    void ticksSendTheirRequestsInOrder();
    void tactileOnlyOnThePressurePage();
    void handTypeFromTheSerialNumber_data();
    void handTypeFromTheSerialNumber();
    void fourJointAllPositions();
    void informationOutsideTheJoints();
    void hangUpDisconnects();
    void openFailureWarns();
    void updateRelaysFollowTheChecksumForm_data();
    void updateRelaysFollowTheChecksumForm();
    void everyEndOfAnUpdateRefreshesAgain_data();
    void everyEndOfAnUpdateRefreshesAgain();
    void theSwitchBringsTheRefreshBack();
    void reconnectionToAGonePortStaysDisconnected();
    void aNewConnectionMeetsTheHandAfresh_data();
    void aNewConnectionMeetsTheHandAfresh();
    void enableAndDisableFollowTheHandsAnswer_data();
    void enableAndDisableFollowTheHandsAnswer();
    void aPortVanishingInATransferIsToldOnce();
    void theOperatorsSwitchOffEndsTheTransfer_data();
    void theOperatorsSwitchOffEndsTheTransfer();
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

void tst_SerialMainWindow::opensWithEveryStatusRowInView_data()
{
    windowchecks::languageAndFaceRows();
}

// At its opening size the status group holds the operation buttons and,
// below them, every status row and the serial number block, none covering
// another, and no caption of the opening page is cut; the stated minimum
// stays as it is.
void tst_SerialMainWindow::opensWithEveryStatusRowInView()
{
    QFETCH(bool, english);
    QFETCH(QStringList, faces);
    const windowchecks::LanguageAndFaces setting(english, faces);
    if (!setting.available())
        QSKIP(qPrintable(setting.missing()));
    kbtest::RecordingDialogs dialogs;
    InterfanceNewWidge w(QStringLiteral("2.7.2"), 10);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.width() >= 1200 && w.height() >= 820);
    QCOMPARE(w.minimumSize(), QSize(1200, 820));
    const auto top = [&](QWidget* x) { return x->mapTo(&w, QPoint(0, 0)).y(); };
    const auto bottom = [&](QWidget* x) { return top(x) + x->height(); };
    QWidget* box = w.statusValues().first()->parentWidget()->parentWidget();
    int reached = 0;
    for (QPushButton* b : w.operations().buttons)
        reached = std::max(reached, bottom(b));
    for (QLabel* value : w.statusValues()) {
        QWidget* row = value->parentWidget();
        QVERIFY2(top(row) >= reached, qPrintable(value->text()));
        reached = bottom(row);
    }
    QVERIFY(reached <= bottom(box));
    QVERIFY(bottom(box) <= w.height());
    // The longer English texts wrap rather than being cut.
    QCOMPARE(windowchecks::cutLabels(w.navigation().widget), QStringList());
    QCOMPARE(windowchecks::cutLabels(w.leftPanelWidget()), QStringList());
    QCOMPARE(windowchecks::cutLabels(w.informationPage()), QStringList());
}

void tst_SerialMainWindow::everyPageReads_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QStringList>("faces");
    QTest::addColumn<int>("model");
    for (int model : {10, 4}) {
        const QByteArray joints = QByteArray::number(model) + " joints, ";
        windowchecks::addLanguageAndFaceRows(joints, {}, model);
    }
}

// Connected to the hand, every page (with the firmware page's version line)
// reads at the opening size and at full screen: in English nothing is left
// in Chinese, and in either language nothing is cut.
void tst_SerialMainWindow::everyPageReads()
{
    QFETCH(bool, english);
    QFETCH(QStringList, faces);
    QFETCH(int, model);
    const windowchecks::LanguageAndFaces setting(english, faces);
    if (!setting.available())
        QSKIP(qPrintable(setting.missing()));
    Rig rig(model, "SN-2024-W0000000001");
    rig.w->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.w.get()));
    QVERIFY(rig.connect());
    QTRY_VERIFY_WITH_TIMEOUT(rig.w->informationPage()->valueLabels.at(0)->text() != QStringLiteral("--"), kTimeout);
    const auto queryVersion = [&rig](int page) {
        if (page == 3)
            rig.page()->on_pb_query_version_clicked();
    };
    const QSize opening = rig.w->size();
    windowchecks::checkEveryPageReads(rig.w.get(), rig.w->navigation().buttons, english, queryVersion);
    if (QTest::currentTestFailed())
        return;
    windowchecks::checkStatusCaptionAtEachSize(rig.w.get(), rig.w->statusText(),
                                               QCoreApplication::translate("SerialHandWindow", "连接状态:"), opening);
    if (QTest::currentTestFailed())
        return;
    if (english)
        for (const QString& line : rig.dialogs.messageLines())
            QVERIFY2(!windowchecks::isChinese(line), qPrintable(line));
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

// Two simulated hands on the list: each row says which hand announced it,
// and the chosen one reads apart from the other in the narrow selector.
void tst_SerialMainWindow::portListTellsTheHandsApart()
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

// The file dialogs of the action panel and of the update page.
void tst_SerialMainWindow::fileDialogsRead()
{
    kbtest::RecordingDialogs dialogs;
    InterfanceNewWidge w(QStringLiteral("2.7.2"), 10);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    windowchecks::checkFileDialogCaptionsRead(w.controlPanel());
    windowchecks::checkFileDialogCaptionsRead(w.updatePage());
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
    const QList<QLabel*> joint = rig.w->informationPage()->valueLabels;
    QTRY_VERIFY_WITH_TIMEOUT(joint.at(0)->text() != QStringLiteral("--"), kTimeout);
    rig.checkHangUpWarns(*rig.w);
    // The joint's values are no longer live.
    QCOMPARE(windowchecks::texts(joint), QStringList(joint.size(), QStringLiteral("--")));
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

void tst_SerialMainWindow::updateRelaysFollowTheChecksumForm_data()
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
void tst_SerialMainWindow::updateRelaysFollowTheChecksumForm()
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

void tst_SerialMainWindow::everyEndOfAnUpdateRefreshesAgain_data()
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
void tst_SerialMainWindow::everyEndOfAnUpdateRefreshesAgain()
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
void tst_SerialMainWindow::theSwitchBringsTheRefreshBack()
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
void tst_SerialMainWindow::reconnectionToAGonePortStaysDisconnected()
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

void tst_SerialMainWindow::aNewConnectionMeetsTheHandAfresh_data()
{
    QTest::addColumn<bool>("anotherHand");
    QTest::newRow("another hand of another id") << true;
    QTest::newRow("a stray id at first contact") << false;
}

// Each connection starts from the broadcast id and knows nothing of the hand
// before it answers: a second hand of another id on a new connection, or the
// same hand after a first contact whose version reply came with another id,
// shows its own identity and answers every tick.
void tst_SerialMainWindow::aNewConnectionMeetsTheHandAfresh()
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

void tst_SerialMainWindow::enableAndDisableFollowTheHandsAnswer_data()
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
void tst_SerialMainWindow::enableAndDisableFollowTheHandsAnswer()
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

// The hand's port vanishes as the update request goes out, which the hand
// never answers: the transfer cycles the link eleven times and gives up.
// The operator hears of it once, with the switch already off while the box
// is open (the box here stays open until the transfer has given up, as a
// real one left standing would), and afterwards the window refreshes its
// port list again and shows no port that is gone.
void tst_SerialMainWindow::aPortVanishingInATransferIsToldOnce()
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

void tst_SerialMainWindow::theOperatorsSwitchOffEndsTheTransfer_data()
{
    windowchecks::switchOffInATransferRows();
}

// The operator turns the switch off while a transfer runs on hand A, and may
// connect hand B right away: the transfer ends there (see
// checkTransferEndedByTheOperator), and neither hand receives anything of
// it afterwards.
void tst_SerialMainWindow::theOperatorsSwitchOffEndsTheTransfer()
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

QTEST_MAIN(tst_SerialMainWindow)
#include "tst_serialmainwindow.moc"
