// The 20-joint serial main window end to end on the simulated multi-joint
// hand (a pseudo-terminal announced to the port list): the bytes each step
// puts on the wire, read back from the hand's journal, the identity rows,
// an open failure, and the firmware page's reconnections.

#include "legacy/windows/KeystoneInterfanceWidget.h"

#include "legacy/canfd/driver/CanFdFrame.h"
#include "legacy/serial/ota/FirmwareTransfer.h"
#include "legacy/serial/ota/KeyStoneOta.h"
#include "legacy/serial/protocol/SerialWorker.h"
#include "legacy/windows/ControlPanelWidget.h"
#include "legacy/windows/InformationWidget.h"
#include "legacy/windows/TesterAction.h"
#include "legacy/windows/controls/ModernComboBox.h"
#include "legacy/windows/controls/SliderConnectWidget.h"
#include "serialsim/SimAnnouncement.h"
#include "serialsim/SimKeystoneHand.h"
#include "support/RecordingDialogs.h"
#include "WindowChecks.h"
#include "support/SimDeviceThread.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QFile>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

using serialsim::Fault;
using serialsim::SimKeystoneHand;

namespace {

struct Request {
    int cmd = 0;
    int child = 0;
    int write = 0;
    QByteArray payload;
    bool checkOk = false;
    QString head() const { return QStringLiteral("%1,%2,%3").arg(cmd).arg(child).arg(write); }
};

} // namespace

using windowchecks::clickSwitch;
using windowchecks::sidePanelTexts;
using windowchecks::texts;

class tst_KeystoneInterfanceWidget : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void buildsAndNavigates();
    void connectSendsIdentityAndFillsRows();
    void openFailureSlidesBack();
    void jointCommandsOnTheWire();
    void switchOffClosesAndStopsTester();
    void sidePanelInEnglish();
    void everyPageReads_data();
    void everyPageReads();
    void manufacturerRows_data();
    void manufacturerRows();
    void resetReconnections();
    void missingSavedPortOnReconnection();
    void destroyedWhileConnected();
    void lateOpenResults();
    void portListFollowsThePortsPresent();
    void failedUpdateLeavesAWorkingWindow_data();
    void failedUpdateLeavesAWorkingWindow();
    void aVanishedPortIsADisconnect();
    void aPortVanishingInATransferIsToldOnce();
    void lateManufacturerReplyAfterTheSwitchWentOff();
    void theOperatorsSwitchOffEndsTheTransfer_data();
    void theOperatorsSwitchOffEndsTheTransfer();
    void aReconnectionInATesterPauseSendsNothingToTheNewHand();

private:
    // Reaches the hand through a link of the test's own, announced and
    // picked, which the hand takes with it when it hangs up.
    QString linkThePort();
    void hangUpWithThePort(const QString& link);
    QList<Request> requests();
    QStringList heads();
    void openWindow();
    void connectWindow();

    std::unique_ptr<QTemporaryDir> portsDir;
    std::unique_ptr<kbtest::SimDeviceThread<SimKeystoneHand>> sim;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<kbtest::RecordingDialogs> dialogs;
    std::unique_ptr<KeystoneInterfanceWidget> window;
    QString port;
};

void tst_KeystoneInterfanceWidget::initTestCase()
{
    portsDir = std::make_unique<QTemporaryDir>();
    qputenv("KALDOR_SERIALSIM_PORTS_FILE", portsDir->filePath(QStringLiteral("ports")).toLocal8Bit());
}

void tst_KeystoneInterfanceWidget::cleanupTestCase()
{
    sim.reset();
    portsDir.reset();
}

void tst_KeystoneInterfanceWidget::init()
{
    sim = std::make_unique<kbtest::SimDeviceThread<SimKeystoneHand>>();
    QVERIFY(sim->isOpen());
    port = sim->portPath();
    sim->run([](SimKeystoneHand& d) {
        d.setModel("KS20-HAND-000001");
        d.setSerialNumber("SN0123456789AB");
        d.setSupplyMillivolts(12600);
    });
    QVERIFY(serialsim::writeAnnouncement({{QStringLiteral("keystone"), port}}));
    dir = std::make_unique<QTemporaryDir>();
    dialogs.reset();
    dialogs = std::make_unique<kbtest::RecordingDialogs>();
    TesterAction::instance()->defaultFilePath = dir->filePath("actions.json");
}

void tst_KeystoneInterfanceWidget::cleanup()
{
    window.reset();
    sim.reset();
}

QList<Request> tst_KeystoneInterfanceWidget::requests()
{
    QList<Request> out;
    const auto entries = sim->get<QList<serialsim::JournalEntry>>([](SimKeystoneHand& d) { return d.journal(); });
    for (const auto& e : entries) {
        Request r;
        if (e.frame.size() < 10)
            continue;
        r.cmd = uint8_t(e.frame[4]);
        r.child = uint8_t(e.frame[5]);
        r.write = uint8_t(e.frame[6]);
        r.payload = e.frame.mid(8, uint8_t(e.frame[7]));
        r.checkOk = e.checkOk;
        out << r;
    }
    return out;
}

QStringList tst_KeystoneInterfanceWidget::heads()
{
    QStringList out;
    for (const Request& r : requests())
        out << r.head();
    return out;
}

void tst_KeystoneInterfanceWidget::openWindow()
{
    window = std::make_unique<KeystoneInterfanceWidget>(QStringLiteral("2.7.2"));
    window->portCombo->setCurrentText(port);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void tst_KeystoneInterfanceWidget::connectWindow()
{
    clickSwitch(window->connectSwitch, true);
    QTRY_VERIFY(window->isConnected());
    QTRY_COMPARE(heads().size(), 2);
}

void tst_KeystoneInterfanceWidget::buildsAndNavigates()
{
    openWindow();
    KeystoneInterfanceWidget* w = window.get();
    QCOMPARE(w->windowTitle(), QStringLiteral("Kaldor-Bench"));
    QCOMPARE(w->informationPage->jointCount, 20);
    QCOMPARE(w->controlPanel->jointSliders.size(), 20);
    QVERIFY(w->portCombo->items().contains(port));
    QCOMPARE(w->baudCombo->currentText(), QStringLiteral("460800"));
    QCOMPARE(texts(w->statusValueLabels), QStringList(7, "未连接"));
    QVERIFY(w->serialWorker->thread() == &w->workerThread);

    QTest::mouseClick(w->navBar.group->button(1), Qt::LeftButton);
    QVERIFY(!w->sidePanel->isVisible());
    QVERIFY(w->pageStack->currentWidget() == w->controlPanel);
    QTest::mouseClick(w->navBar.group->button(3), Qt::LeftButton);
    QVERIFY(w->sidePanel->isVisible());
    QVERIFY(w->pageStack->currentWidget() == w->firmwarePage);
    QTest::mouseClick(w->navBar.group->button(2), Qt::LeftButton);
    QVERIFY(!w->sidePanel->isVisible());
    QTest::mouseClick(w->navBar.group->button(0), Qt::LeftButton);
    QVERIFY(w->sidePanel->isVisible());
    QVERIFY(w->pageStack->currentWidget() == w->informationPage);
    // Nothing is polled.
    QTest::qWait(400);
    QVERIFY(heads().isEmpty());
}

void tst_KeystoneInterfanceWidget::connectSendsIdentityAndFillsRows()
{
    openWindow();
    KeystoneInterfanceWidget* w = window.get();
    connectWindow();
    const QList<Request> sent = requests();
    QCOMPARE(sent.at(0).head(), QStringLiteral("1,0,0"));
    QCOMPARE(sent.at(1).head(), QStringLiteral("2,0,0"));
    QVERIFY(sent.at(0).payload.isEmpty());
    QVERIFY(sent.at(0).checkOk);
    QCOMPARE(w->portName, port);
    QCOMPARE(w->statusTextLabel->text(), QStringLiteral("已连接"));
    QVERIFY(w->statusTextLabel->styleSheet().contains("green"));
    QVERIFY(w->controlPanel->deviceConnected.load());
    QVERIFY(w->firmwarePage->connected.load());

    QTRY_COMPARE(w->statusValueLabels.at(0)->text(), QStringLiteral("KS20-HAND-000001"));
    QCOMPARE(w->statusValueLabels.at(3)->text(), QStringLiteral("12.6"));
    QCOMPARE(w->statusValueLabels.at(4)->text(), QStringLiteral("20"));
    QCOMPARE(w->statusValueLabels.at(5)->text(), QStringLiteral("0"));
    QCOMPARE(w->statusValueLabels.at(6)->text(), QStringLiteral("SN0123456789AB"));
    QVERIFY(w->statusValueLabels.at(6)->styleSheet().contains("green"));
    QCOMPARE(w->firmwarePage->serialNumber, QStringLiteral("SN0123456789AB"));
    QCOMPARE(w->firmwarePage->softwareVersion, w->statusValueLabels.at(1)->text());
    QCOMPARE(w->firmwarePage->hardwareVersion, w->statusValueLabels.at(2)->text());

    // A silent hand goes unnoticed: still connected, rows as they were.
    sim->run([](SimKeystoneHand& d) { d.setSilent(true); });
    QTest::qWait(400);
    QVERIFY(w->isConnected());
    QCOMPARE(w->statusValueLabels.at(0)->text(), QStringLiteral("KS20-HAND-000001"));
    QCOMPARE(heads().size(), 2);
}

void tst_KeystoneInterfanceWidget::openFailureSlidesBack()
{
    openWindow();
    KeystoneInterfanceWidget* w = window.get();
    w->portCombo->setCurrentText(dir->filePath("no-such-port"));
    clickSwitch(w->connectSwitch, true);
    QTRY_COMPARE(dialogs->messageLines(), QStringList{"串口打开|打开失败"});
    QVERIFY(!w->isConnected());
    QTRY_VERIFY(!w->connectSwitch->isConnected());
    QCOMPARE(texts(w->statusValueLabels), QStringList(7, "未连接"));
    QVERIFY(w->statusValueLabels.at(0)->styleSheet().contains("red"));
    QStringList all;
    for (QLabel* l : w->findChildren<QLabel*>())
        all << l->text();
    QVERIFY(all.contains("2.7.2"));
    QVERIFY(w->portName.isEmpty());

    // The right port connects on the next try.
    w->portCombo->setCurrentText(port);
    connectWindow();
}

void tst_KeystoneInterfanceWidget::jointCommandsOnTheWire()
{
    openWindow();
    KeystoneInterfanceWidget* w = window.get();
    connectWindow();
    std::vector<uint16_t> all;
    for (int j = 1; j <= 20; ++j)
        all.push_back(uint16_t(100 * j + 1));
    emit w->controlPanel->sendAllPositionSignal(all);
    w->onSendPosition(20, 2000);
    QTRY_COMPARE(heads().size(), 4);
    const QList<Request> sent = requests();
    QCOMPARE(sent.at(2).head(), QStringLiteral("19,0,1"));
    QCOMPARE(sent.at(2).payload.size(), 40);
    QCOMPARE(sent.at(2).payload.left(4), QByteArray::fromHex("6500c900")); // 101, 201
    QCOMPARE(sent.at(2).payload.right(2), QByteArray::fromHex("d107"));   // 2001
    QVERIFY(sent.at(2).checkOk);
    QCOMPARE(sent.at(3).head(), QStringLiteral("19,20,1"));
    QCOMPARE(sent.at(3).payload, QByteArray::fromHex("d007"));
    QVERIFY(sent.at(3).checkOk);
    QTRY_COMPARE(sim->get<QList<int>>([](SimKeystoneHand& d) { return d.positions(); }).value(19), 2000);
    // The hand's replies carry all twenty positions to the action panel.
    QTRY_COMPARE(w->controlPanel->actualPositionLabels.at(19)->text(), QStringLiteral("2000"));
    QCOMPARE(w->controlPanel->actualPositionLabels.at(0)->text(), QStringLiteral("101"));
}

void tst_KeystoneInterfanceWidget::switchOffClosesAndStopsTester()
{
    openWindow();
    KeystoneInterfanceWidget* w = window.get();
    connectWindow();
    QSignalSpy closes(w, &KeystoneInterfanceWidget::sigCloseSerial);
    clickSwitch(w->connectSwitch, false);
    QCOMPARE(closes.count(), 1);
    QVERIFY(!w->isConnected());
    QVERIFY(!w->controlPanel->deviceConnected.load());
    QVERIFY(!w->firmwarePage->connected.load());
    QCOMPARE(w->statusTextLabel->text(), QStringLiteral("未连接"));
    QVERIFY(w->statusTextLabel->styleSheet().contains("red"));
    w->onSendPosition(1, 5);
    QTest::qWait(300);
    QCOMPARE(heads().size(), 2); // the closed port drops it
}

void tst_KeystoneInterfanceWidget::sidePanelInEnglish()
{
    // The side panel is built, lit and cleared by shared code that must
    // still read its texts in this window's own translation context.
    windowchecks::English english;
    QVERIFY(english.isLoaded());
    openWindow();
    KeystoneInterfanceWidget* w = window.get();
    const QStringList shown = sidePanelTexts(w->sidePanel);
    for (const char* text : {"Device Connection", "Port:", "Baud Rate:", "Connection Status:",
                             "Device Operations and Status", "Host Software Version", "Supply Voltage",
                             "Degrees of Freedom", "Serial Number"})
        QVERIFY2(shown.contains(QLatin1String(text)), text);
    QCOMPARE(texts(w->statusValueLabels), QStringList(7, "Disconnected"));
    QCOMPARE(w->statusTextLabel->text(), QStringLiteral("Disconnected"));
    // The longer English texts wrap rather than being cut.
    QCOMPARE(windowchecks::cutLabels(w->navBar.widget), QStringList());
    QCOMPARE(windowchecks::cutLabels(w->sidePanel), QStringList());
    QCOMPARE(windowchecks::cutLabels(w->informationPage), QStringList());

    connectWindow();
    QCOMPARE(w->statusTextLabel->text(), QStringLiteral("Connected"));
    QTRY_COMPARE(w->statusValueLabels.at(0)->text(), QStringLiteral("KS20-HAND-000001"));
    clickSwitch(w->connectSwitch, false);
    QVERIFY(!w->isConnected());
    QCOMPARE(w->statusTextLabel->text(), QStringLiteral("Disconnected"));
    QCOMPARE(texts(w->statusValueLabels), QStringList(7, "Disconnected"));
    QVERIFY(w->statusValueLabels.at(0)->styleSheet().contains("red"));
}

void tst_KeystoneInterfanceWidget::everyPageReads_data()
{
    windowchecks::languageAndFaceRows();
}

// Connected to the hand, every page (with the firmware page's version line)
// reads at the opening size and at full screen: in English nothing is left
// in Chinese, and in either language nothing is cut.
void tst_KeystoneInterfanceWidget::everyPageReads()
{
    QFETCH(bool, english);
    QFETCH(QStringList, faces);
    const windowchecks::LanguageAndFaces setting(english, faces);
    if (!setting.available())
        QSKIP(qPrintable(setting.missing()));
    openWindow();
    KeystoneInterfanceWidget* w = window.get();
    connectWindow();
    QTRY_COMPARE(w->statusValueLabels.at(0)->text(), QStringLiteral("KS20-HAND-000001"));
    const auto queryVersion = [w](int page) {
        if (page == 3)
            w->firmwarePage->onCheckVersion();
    };
    const QSize opening = w->size();
    windowchecks::checkEveryPageReads(w, w->navBar.buttons, english, queryVersion);
    if (QTest::currentTestFailed())
        return;
    windowchecks::checkStatusCaptionAtEachSize(
        w, w->statusTextLabel, QCoreApplication::translate("KeystoneInterfanceWidget", "连接状态:"), opening);
    QCOMPARE(dialogs->messages.size(), 0);
}

void tst_KeystoneInterfanceWidget::manufacturerRows_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("six entries") << QStringList{"A", "S", "1.2.3", "4.5.6", "12", "10"}
                                 << QStringList{"A", "4.5.6", "1.2.3", "12", "10", "0", "S"};
    QTest::newRow("two entries") << QStringList{"A", "S"}
                                 << QStringList{"A", "未连接", "未连接", "未连接", "未连接", "0", "S"};
}

void tst_KeystoneInterfanceWidget::manufacturerRows()
{
    QFETCH(QStringList, list);
    QFETCH(QStringList, rows);
    // Connected to a hand that keeps its own record to itself: the rows
    // show the list given here.
    sim->run([](SimKeystoneHand& d) { d.setFault(1, Fault::NoReply); });
    openWindow();
    connectWindow();
    window->manufacturerInformationClicked(list);
    QCOMPARE(texts(window->statusValueLabels), rows);
    QCOMPARE(window->firmwarePage->softwareVersion, rows.at(1));
    QCOMPARE(window->firmwarePage->hardwareVersion, rows.at(2));
    QCOMPARE(window->firmwarePage->serialNumber, rows.at(6));
}

void tst_KeystoneInterfanceWidget::resetReconnections()
{
    openWindow();
    KeystoneInterfanceWidget* w = window.get();
    connectWindow();
    QSignalSpy opens(w, &KeystoneInterfanceWidget::sigOpenSerial);

    emit w->firmwarePage->resertSignal(1, 1);
    QVERIFY(!w->isConnected());
    QVERIFY(!w->connectSwitch->isConnected());

    // While an update request stays unanswered: the port list is refilled,
    // the saved port shown, the switch turned on and the identity asked.
    w->portCombo->clear();
    w->portCombo->addItems({"elsewhere"});
    sim->run([](SimKeystoneHand& d) { d.clearJournal(); });
    emit w->firmwarePage->resertSignal(0, 1);
    QVERIFY(w->isConnected());
    QVERIFY(w->connectSwitch->isConnected());
    QCOMPARE(w->portCombo->currentText(), port);
    QVERIFY(w->portCombo->items().contains(port));
    QCOMPARE(opens.count(), 1);
    QCOMPARE(opens.at(0).at(0).toString(), port);
    QTRY_COMPARE(heads(), (QStringList{"1,0,0", "1,0,0", "2,0,0"}));

    // After a completed update's restart: only the switch, and only when off.
    emit w->firmwarePage->resertSignal(0, 2);
    QCOMPARE(opens.count(), 1);
    emit w->firmwarePage->resertSignal(1, 1);
    sim->run([](SimKeystoneHand& d) { d.clearJournal(); });
    emit w->firmwarePage->resertSignal(0, 2);
    QCOMPARE(opens.count(), 2);
    QTRY_COMPARE(heads(), (QStringList{"1,0,0", "2,0,0"}));

    // The worker's firmware status reaches the page.
    w->firmwarePage->otaReplied = false;
    emit w->serialWorker->otaResponseStatus(7);
    QTRY_COMPARE(w->firmwarePage->otaStatus.load(), 7);
    QVERIFY(w->firmwarePage->otaReplied.load());
}

void tst_KeystoneInterfanceWidget::missingSavedPortOnReconnection()
{
    // The hand is reached through a link of our own: once removed, that name
    // can never come back as another test's new terminal, as a freed
    // terminal number can while other tests run.
    const QString link = dir->filePath(QStringLiteral("hand-port"));
    QVERIFY(QFile::link(port, link));
    port = link;
    QVERIFY(serialsim::writeAnnouncement({{QStringLiteral("keystone"), port}}));
    openWindow();
    KeystoneInterfanceWidget* w = window.get();
    connectWindow();
    emit w->firmwarePage->resertSignal(1, 1);
    const QString saved = port;
    sim.reset(); // unplugged: its port is gone
    QVERIFY(QFile::remove(link));
    serialsim::removeAnnouncement();
    emit w->firmwarePage->resertSignal(0, 1);
    // Only a port that exists is shown, and none is opened in its place.
    QVERIFY(w->portCombo->currentText() != saved);
    QVERIFY(!w->portCombo->items().contains(saved));
    QTRY_COMPARE(dialogs->messageLines(), QStringList{"串口打开|打开失败"});
    QTRY_VERIFY(!w->connectSwitch->isConnected());
    QVERIFY(!w->isConnected());
}

void tst_KeystoneInterfanceWidget::destroyedWhileConnected()
{
    openWindow();
    connectWindow();
    QPointer<SerialWorker> worker(window->serialWorker);
    window.reset();
    QVERIFY(!worker);
    // The port was closed with the worker: the hand can be opened anew.
    KeystoneInterfanceWidget again(QStringLiteral("2.7.2"));
    again.portCombo->setCurrentText(port);
    QSignalSpy result(again.serialWorker, &SerialWorker::openSerailResult);
    clickSwitch(again.connectSwitch, true);
    QTRY_COMPARE(result.count(), 1);
    QCOMPARE(result.at(0).at(0).toInt(), 0);
}

// The operator slides the switch on and off again before the port has
// opened, or on, off and on: only the last opening's result counts, and a
// result that finds the switch off leaves the window disconnected.
void tst_KeystoneInterfanceWidget::lateOpenResults()
{
    openWindow();
    KeystoneInterfanceWidget* w = window.get();
    QSignalSpy results(w->serialWorker, &SerialWorker::openSerailResult);
    QSignalSpy closes(w, &KeystoneInterfanceWidget::sigCloseSerial);
    w->connectSwitch->switchOn(false);
    w->connectSwitch->switchOff(false);
    QTRY_COMPARE(results.count(), 1);
    QCOMPARE(results.at(0).at(0).toInt(), 0); // the port did open
    // The window's queued call was posted before the spy counted.
    QCoreApplication::processEvents();
    QVERIFY(!w->isConnected());
    QVERIFY(!w->connectSwitch->isConnected());
    QCOMPARE(w->statusTextLabel->text(), QStringLiteral("未连接"));
    QVERIFY(!w->controlPanel->deviceConnected.load());
    QVERIFY(!w->firmwarePage->connected.load());
    QCOMPARE(texts(w->statusValueLabels), QStringList(7, "未连接"));
    QCOMPARE(closes.count(), 2); // the switch's close, and again
    QTest::qWait(200);
    QVERIFY(heads().isEmpty());

    // On, off, on: the first result is overtaken; the identity is asked once.
    results.clear();
    w->connectSwitch->switchOn(false);
    w->connectSwitch->switchOff(false);
    w->connectSwitch->switchOn(false);
    QTRY_COMPARE(results.count(), 2);
    QTRY_VERIFY(w->isConnected());
    QTRY_COMPARE(heads(), (QStringList{"1,0,0", "2,0,0"}));
    QTest::qWait(200);
    QCOMPARE(heads().size(), 2);
    QCOMPARE(w->statusTextLabel->text(), QStringLiteral("已连接"));
}

// The port list follows the ports present while the switch is off, as in the
// other serial windows, and pauses while a firmware transfer runs.
void tst_KeystoneInterfanceWidget::portListFollowsThePortsPresent()
{
    openWindow();
    KeystoneInterfanceWidget* w = window.get();
    kbtest::SimDeviceThread<SimKeystoneHand> second;
    QVERIFY(serialsim::writeAnnouncement({{QStringLiteral("keystone"), port},
                                          {QStringLiteral("keystone"), second.portPath()}}));
    QTRY_VERIFY(w->portCombo->items().contains(second.portPath()));
    QVERIFY(w->connectSwitch->isEnabled());

    // A relayed firmware frame pauses the refresh; the transfer's end
    // (its start button back) resumes it.
    emit w->firmwarePage->sendRequestData(FrameData{241, 3, 1, QByteArray(4, '\0')});
    QVERIFY(!w->updateTimer->isActive());
    QVERIFY(serialsim::writeAnnouncement({{QStringLiteral("keystone"), port}}));
    QTest::qWait(400);
    QVERIFY(w->portCombo->items().contains(second.portPath()));
    emit w->firmwarePage->seletePbStatus(0);
    QTRY_VERIFY(!w->portCombo->items().contains(second.portPath()));
    QVERIFY(w->portCombo->items().contains(port));

    // Connected, the list stays as it is.
    w->portCombo->setCurrentText(port);
    connectWindow();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(serialsim::writeAnnouncement({{QStringLiteral("keystone"), port},
                                          {QStringLiteral("keystone"), second.portPath()}}));
    QTest::qWait(400);
    QVERIFY(!w->portCombo->items().contains(second.portPath()));
    QCOMPARE(w->portCombo->currentText(), port);
    clickSwitch(w->connectSwitch, false);
    QTRY_VERIFY(w->portCombo->items().contains(second.portPath()));
}

void tst_KeystoneInterfanceWidget::failedUpdateLeavesAWorkingWindow_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("lastLine");
    QTest::newRow("request unanswered") << 241 << int(Fault::NoReply) << QStringLiteral("开始升级 没有回应");
    QTest::newRow("packet refused") << 240 << int(Fault::Refused) << QStringLiteral("校验失败，停止升级");
}

// A transfer that fails through the window: the window ends connected, its
// joint commands reach the hand, and its port list is refreshed again once
// the switch is off.
void tst_KeystoneInterfanceWidget::failedUpdateLeavesAWorkingWindow()
{
    QFETCH(int, cmd);
    QFETCH(int, fault);
    QFETCH(QString, lastLine);
    sim->run([&](SimKeystoneHand& d) { d.setFault(uint8_t(cmd), Fault(fault)); });
    openWindow();
    KeystoneInterfanceWidget* w = window.get();
    connectWindow();
    w->firmwarePage->transfer().variant().timeScale = 0.05;
    w->firmwarePage->transfer().start(QByteArray(3000, char(0x22)));
    QTRY_VERIFY(!w->updateTimer->isActive());
    QTRY_VERIFY_WITH_TIMEOUT(!w->firmwarePage->transfer().isRunning(), 30000);
    QTRY_VERIFY(w->firmwarePage->logView()->toPlainText().contains(lastLine));
    QTRY_VERIFY(w->updateTimer->isActive());
    QVERIFY(w->connectSwitch->isConnected());
    // Once the last reconnection's port has opened.
    QTRY_COMPARE(w->statusTextLabel->text(), QStringLiteral("已连接"));
    QVERIFY(w->isConnected());

    // (The identity requests of the last reconnection may still be on their way.)
    w->onSendPosition(2, 1234);
    QTRY_VERIFY(heads().contains("19,2,1"));

    clickSwitch(w->connectSwitch, false);
    kbtest::SimDeviceThread<SimKeystoneHand> second;
    QVERIFY(serialsim::writeAnnouncement({{QStringLiteral("keystone"), port},
                                          {QStringLiteral("keystone"), second.portPath()}}));
    QTRY_VERIFY(w->portCombo->items().contains(second.portPath()));
}

QString tst_KeystoneInterfanceWidget::linkThePort()
{
    const QString link = dir->filePath(QStringLiteral("hand-port"));
    if (!QFile::link(port, link))
        return QString();
    port = link;
    serialsim::writeAnnouncement({{QStringLiteral("keystone"), port}});
    return link;
}

void tst_KeystoneInterfanceWidget::hangUpWithThePort(const QString& link)
{
    sim->run([link](SimKeystoneHand& d) {
        d.hangUp();
        QFile::remove(link);
    });
}

// The hand's port goes while the window is connected (the hand itself need
// not be heard, so only the port tells): the window disconnects and says so.
void tst_KeystoneInterfanceWidget::aVanishedPortIsADisconnect()
{
    const QString link = linkThePort();
    QVERIFY(!link.isEmpty());
    openWindow();
    KeystoneInterfanceWidget* w = window.get();
    connectWindow();
    QTRY_COMPARE(w->statusValueLabels.at(0)->text(), QStringLiteral("KS20-HAND-000001"));
    hangUpWithThePort(link);
    QTRY_VERIFY(!w->isConnected());
    QVERIFY(!w->connectSwitch->isConnected());
    QCOMPARE(w->statusTextLabel->text(), QStringLiteral("未连接"));
    QCOMPARE(texts(w->statusValueLabels), QStringList(7, "未连接"));
    QVERIFY(!w->controlPanel->deviceConnected.load());
    QVERIFY(!w->firmwarePage->connected.load());
    QCOMPARE(dialogs->messageLines(), QStringList{"警告|串口已断开"});
    // Back to watching the port list: the gone port leaves it.
    QTRY_VERIFY(!w->portCombo->items().contains(link));
}

// The port goes as the update request (never answered) reaches the hand:
// the loss and every failed relink that follows are told once, with the
// switch off while the box is open (held open here until the transfer has
// given up, as a box left standing would be).
void tst_KeystoneInterfanceWidget::aPortVanishingInATransferIsToldOnce()
{
    const QString link = linkThePort();
    QVERIFY(!link.isEmpty());
    sim->run([link](SimKeystoneHand& d) {
        d.setFault(241, Fault::NoReply);
        QObject::connect(&d, &SimKeystoneHand::requestReceived, &d, [&d, link](int cmd) {
            if (cmd == 241)
                QTimer::singleShot(0, &d, [&d, link] {
                    d.hangUp();
                    QFile::remove(link);
                });
        });
    });
    openWindow();
    KeystoneInterfanceWidget* w = window.get();
    connectWindow();
    FirmwareTransfer& transfer = w->firmwarePage->transfer();
    QList<bool> switchOnAtBox;
    QList<bool> transferEndedUnderBox;
    dialogs->onMessage = [&](const kbtest::RecordingDialogs::Message&) {
        switchOnAtBox << w->connectSwitch->isConnected();
        transferEndedUnderBox << QTest::qWaitFor([&] { return !transfer.isRunning(); }, 60000);
    };
    transfer.variant().timeScale = 0.25;
    transfer.start(QByteArray(3000, char(0x22)));
    QTRY_VERIFY_WITH_TIMEOUT(!transfer.isRunning(), 60000);
    QTRY_VERIFY(w->firmwarePage->logView()->toPlainText().contains(QStringLiteral("开始升级 没有回应")));
    QVERIFY2(!switchOnAtBox.contains(true), "a box opened beside a switch still on");
    QVERIFY2(!transferEndedUnderBox.contains(false), "the transfer went on behind the box");
    QCOMPARE(dialogs->messageLines(), QStringList{"警告|串口已断开"});
    QVERIFY(!w->isConnected());
    QVERIFY(!w->connectSwitch->isConnected());
    QCOMPARE(w->statusTextLabel->text(), QStringLiteral("未连接"));
    QTRY_VERIFY(w->updateTimer->isActive());
    QVERIFY(!w->portCombo->items().contains(link));
    QVERIFY(w->portCombo->currentText() != link);
}

// A manufacturer reply the worker had decoded as the switch went off does
// not fill the rows of a window that is no longer connected.
void tst_KeystoneInterfanceWidget::lateManufacturerReplyAfterTheSwitchWentOff()
{
    openWindow();
    KeystoneInterfanceWidget* w = window.get();
    connectWindow();
    clickSwitch(w->connectSwitch, false);
    QVERIFY(!w->isConnected());
    emit w->serialWorker->manufacturerInformation({"KS20-HAND-000001", "SN0123456789AB", "1.0.0", "2.0.0", "12.6", "20"});
    QCoreApplication::processEvents();
    QCOMPARE(texts(w->statusValueLabels), QStringList(7, "未连接"));
    QVERIFY(!w->firmwarePage->connected.load());
}

void tst_KeystoneInterfanceWidget::theOperatorsSwitchOffEndsTheTransfer_data()
{
    windowchecks::switchOffInATransferRows();
}

// The operator turns the switch off while a transfer runs on hand A, and may
// connect hand B right away: the transfer ends there (see
// checkTransferEndedByTheOperator), and hand B receives nothing of it.
void tst_KeystoneInterfanceWidget::theOperatorsSwitchOffEndsTheTransfer()
{
    QFETCH(bool, requestAnswered);
    QFETCH(bool, toAnotherHand);
    kbtest::SimDeviceThread<SimKeystoneHand> second;
    QVERIFY(serialsim::writeAnnouncement({{QStringLiteral("keystone"), port},
                                          {QStringLiteral("keystone"), second.portPath()}}));
    if (!requestAnswered)
        sim->run([](SimKeystoneHand& d) { d.setFault(FdCmdOtaRequest, Fault::NoReply); });
    openWindow();
    KeystoneInterfanceWidget* w = window.get();
    QTRY_VERIFY(w->portCombo->items().contains(second.portPath()));
    w->portCombo->setCurrentText(port);
    connectWindow();
    const auto commandsOf = [](kbtest::SimDeviceThread<SimKeystoneHand>& hand) {
        return hand.get<QList<uint8_t>>([](SimKeystoneHand& d) { return d.journalCommands(); });
    };

    // Forty packets, through the page's own start button.
    const QString image = dir->filePath(QStringLiteral("fw.bin"));
    windowchecks::writeFirmwareImage(image, 40, char(0x22));
    dialogs->fileAnswers.enqueue(image);
    FirmwareTransfer& transfer = w->firmwarePage->transfer();
    transfer.variant().timeScale = 0.25;
    QPushButton* start = w->firmwarePage->startButton();
    QTest::mouseClick(w->navBar.group->button(3), Qt::LeftButton);
    QTest::mouseClick(start, Qt::LeftButton);
    QVERIFY(!start->isEnabled());
    QVERIFY(transfer.isRunning());
    // Well into it, with the switch on: the second packet's chunks, or the
    // third asking (each after the transfer's own reconnection).
    QVERIFY(QTest::qWaitFor([&] {
        const QList<uint8_t> sent = commandsOf(*sim);
        return w->isConnected() && w->connectSwitch->isConnected()
            && sent.count(requestAnswered ? FdCmdOtaPacket : FdCmdOtaRequest) >= (requestAnswered ? 40 : 3);
    }, 30000));

    clickSwitch(w->connectSwitch, false);
    const QString logAtSwitchOff = w->firmwarePage->logView()->toPlainText();
    QVERIFY(!w->isConnected());
    if (toAnotherHand) {
        w->portCombo->setCurrentText(second.portPath());
        clickSwitch(w->connectSwitch, true);
        QTRY_VERIFY(w->isConnected());
    }
    const auto transferFramesAtB = [&] {
        const QList<uint8_t> sent = commandsOf(second);
        return int(sent.count(FdCmdOtaRequest) + sent.count(FdCmdOtaPacket));
    };
    windowchecks::checkTransferEndedByTheOperator(
        {[&] { return transfer.isRunning(); }, transferFramesAtB, [&] { return w->connectSwitch->isConnected(); },
         [&] { return w->isConnected(); }, [&] { return w->statusTextLabel->text(); },
         [&] { return start->isEnabled(); }, [&] { return w->firmwarePage->logView()->toPlainText(); },
         [&] { return w->updateTimer->isActive(); }},
        toAnotherHand, logAtSwitchOff, *dialogs);
    if (!toAnotherHand || QTest::currentTestFailed())
        return;
    // A joint command behind everything the window had on its way to the
    // hand: once it is in, none of what went before was the transfer's.
    w->onSendPosition(1, 1234);
    QTRY_VERIFY(commandsOf(second).contains(FdCmdPositionControl));
    QCOMPARE(transferFramesAtB(), 0);
    QCOMPARE(w->portName, second.portPath());
}

// The action panel's tester plays one step a second on hand A; inside the
// pause the operator switches off, picks hand B and switches on.
void tst_KeystoneInterfanceWidget::aReconnectionInATesterPauseSendsNothingToTheNewHand()
{
    kbtest::SimDeviceThread<SimKeystoneHand> second;
    QVERIFY(serialsim::writeAnnouncement({{QStringLiteral("keystone"), port},
                                          {QStringLiteral("keystone"), second.portPath()}}));
    openWindow();
    KeystoneInterfanceWidget* w = window.get();
    QTRY_VERIFY(w->portCombo->items().contains(second.portPath()));
    w->portCombo->setCurrentText(port);
    connectWindow();
    ControlPanelWidget* panel = w->controlPanel;
    windowchecks::loadActionsFile(*panel, *dialogs, dir->filePath(QStringLiteral("in.json")), QStringLiteral("grip"),
                                  20, 1111);
    panel->stepLists.at(0)->setCurrentText(QStringLiteral("grip"));
    panel->pauseFields.at(0)->setText(QStringLiteral("1000"));
    panel->endlessBox->setChecked(true);
    panel->onStartTester();
    QTRY_VERIFY(heads().contains("19,0,1"));
    // All-joint position writes (19, 0, 1) in a hand's journal; the
    // single-joint command has its joint as child.
    const auto stepsOf = [](kbtest::SimDeviceThread<SimKeystoneHand>& hand, int child = 0) {
        int n = 0;
        for (const auto& e : hand.get<QList<serialsim::JournalEntry>>([](SimKeystoneHand& d) { return d.journal(); }))
            n += e.frame.size() >= 10 && uint8_t(e.frame[4]) == FdCmdPositionControl && uint8_t(e.frame[5]) == child
                 && uint8_t(e.frame[6]) == 1;
        return n;
    };
    windowchecks::checkRunEndsWithItsHand(
        *panel,
        [&] {
            clickSwitch(w->connectSwitch, false);
            w->portCombo->setCurrentText(second.portPath());
            clickSwitch(w->connectSwitch, true);
        },
        [&] { return int(stepsOf(second)); },
        [&] {
            if (!QTest::qWaitFor([&] { return w->isConnected(); }, 8000))
                return false;
            // A single-joint command: it is no step of the run.
            w->onSendPosition(2, 2222);
            return QTest::qWaitFor([&] { return stepsOf(second, 2) > 0; }, 8000);
        });
}

QTEST_MAIN(tst_KeystoneInterfanceWidget)
#include "tst_keystoneinterfancewidget.moc"
