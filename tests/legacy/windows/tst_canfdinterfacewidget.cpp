// The CAN-FD main window end to end on the simulated adapter: the frames each
// step puts on the bus (read back from the adapter's journal), the status
// rows the simulated hand's replies fill, the pressure page, model 4's
// refusal, open and start failures, the reset pair and the firmware relay.

#include "legacy/windows/CanFdInterfaceWidget.h"

#include "legacy/canfd/driver/CanFdControlManager.h"
#include "legacy/canfd/ota/K12_CanFdOta.h"
#include "legacy/pressure/PressureVessel.h"
#include "legacy/windows/ControlPanelWidget.h"
#include "legacy/windows/InformationWidget.h"
#include "legacy/windows/TactileReductions.h"
#include "legacy/windows/TesterAction.h"
#include "legacy/windows/controls/ModernComboBox.h"
#include "legacy/windows/controls/SliderConnectWidget.h"
#include "zlgcan/ZlgSimControl.h"
#include "support/RecordingDialogs.h"
#include "WindowChecks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSemaphore>
#include <QSlider>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

namespace {

// One CAN-FD frame picked apart into the fields the tests compare. A default-built Frame has an
// empty payload, which the lookup in jointCommandsOnTheWire uses as its "not sent yet" answer.
struct Frame {
    int cmd = 0;
    int child = 0;
    int write = 0;
    QByteArray payload;
    // The short form the tests search for: a write of command 19 to child 3 reads "19,3,1", and a
    // read of the same command for child 0 reads "19,0,0".
    QString head() const { return QStringLiteral("%1,%2,%3").arg(cmd).arg(child).arg(write); }
};

// The extended frames the window's driver transmitted, decoded from the
// journal's 76-byte records: identifier word, length, flags, two reserved
// bytes, 64 data bytes, transmit type.
QList<Frame> frames()
{
    QList<Frame> out;
    for (const QString& line : zlgsim::journal()) {
        if (!line.startsWith(QLatin1String("ZCAN_TransmitFD(")))
            continue;
        // The call's name with its opening bracket is 16 characters long, so mid(16) leaves the
        // hex text and chopped(1) takes off the closing bracket.
        const QByteArray rec = QByteArray::fromHex(line.mid(16).chopped(1).toLatin1());
        // 4 + 1 + 1 + 2 + 64 + 4 = 76 bytes. A line of another size is left out, because the fixed
        // offsets below would read the wrong fields or run past its end.
        if (rec.size() != 76)
            continue;
        // The identifier is stored low byte first. Each byte goes through uint8_t because char may
        // be signed, and a byte of 0x80 or more would otherwise spread its sign over the higher
        // bits.
        const uint32_t id = uint8_t(rec[0]) | uint32_t(uint8_t(rec[1])) << 8 | uint32_t(uint8_t(rec[2])) << 16
                            | uint32_t(uint8_t(rec[3])) << 24;
        Frame f;
        // Bytes 80 00 13 03 give 0x03130080: command 0x13 = 19, child 3, write bit 1. The child's
        // mask keeps five bits, so the top three bits of the word never reach the result.
        f.cmd = int((id >> 16) & 0xFF);
        f.child = int((id >> 24) & 0x1F);
        f.write = int((id >> 7) & 1);
        // The record carries 64 data bytes whatever the frame's length, so the payload is cut to
        // the length byte and comparisons do not see the padding.
        f.payload = rec.mid(8, uint8_t(rec[4]));
        out << f;
    }
    return out;
}

// The journal is decoded afresh at each call, so the QTRY macros see new frames as the driver's
// thread sends them. An index into the result holds only until the journal is cleared.
QStringList heads()
{
    QStringList out;
    for (const Frame& f : frames())
        out << f.head();
    return out;
}

} // namespace

using windowchecks::clickSwitch;
using windowchecks::sidePanelTexts;
using windowchecks::texts;

// Each test starts from a reset simulator, a new temporary directory and a new dialog recorder,
// and builds its own window through open(). A slot whose name ends in _data is no test: QtTest
// runs it beforehand to fill the rows its namesake fetches.
class tst_CanFdInterfaceWidget : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void buildsPerModel_data();
    void buildsPerModel();
    void navigationAndModel4Refusal();
    void idleTickSendsNothing();
    void connectReadsIdentityThenPolls();
    void pressurePageRequestsAndReduces();
    void openAndStartFailures_data();
    void openAndStartFailures();
    void sidePanelInEnglish();
    void connectionGroupAndFirmwareButtonsRead_data();
    void connectionGroupAndFirmwareButtonsRead();
    void everyPageReads_data();
    void everyPageReads();
    void resetPairReconnectsOnce();
    void jointCommandsOnTheWire();
    void manufacturerRows_data();
    void manufacturerRows();
    void firmwareRelayAndReply();
    void destroyedWhileConnected();
    void canFdReductions_data();
    void canFdReductions();
    void lateManufacturerReplyAfterTheSwitchWentOff();
    void jointValuesAreNotLiveAfterTheSwitchGoesOff();
    void firmwarePageAsksThroughTheWindowsDialogs_data();
    void theOperatorsSwitchOffEndsTheUpdate_data();
    void theOperatorsSwitchOffEndsTheUpdate();
    void aReconnectionInATesterPauseSendsNothingToTheNewHand();
    void requestsQueuedForOneAdapterNeverReachTheNext();
    void firmwarePageAsksThroughTheWindowsDialogs();

private:
    // Members are destroyed in reverse order, so the window goes before the recorder that answers
    // its dialogs and before the directory its files are in.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<kbtest::RecordingDialogs> dialogs;
    std::unique_ptr<CanFdInterfaceWidget> window;
    CanFdInterfaceWidget* open(int model, const QString& index = QStringLiteral("0"));
    void connectWindow();
};

// Runs before each test and each data row, so no fault, dropped reply or journal line set on the
// simulator carries over to the next one.
void tst_CanFdInterfaceWidget::init()
{
    zlgsim::reset();
    dir = std::make_unique<QTemporaryDir>();
    // The old recorder is destroyed before the new one is built. The assignment alone would do it
    // the other way round, and the two would exist together for a moment.
    dialogs.reset();
    dialogs = std::make_unique<kbtest::RecordingDialogs>();
    // TesterAction is a single shared instance that outlives the tests, so its path must be set
    // again each time: the previous directory is deleted when dir is replaced.
    TesterAction::instance()->defaultFilePath = dir->filePath("actions.json");
}

// Runs after a failed test too, so the window and its driver thread are gone before init() resets
// the simulator and replaces the dialog recorder.
void tst_CanFdInterfaceWidget::cleanup()
{
    window.reset();
}

// Builds and shows the window with the adapter index already chosen, but leaves it disconnected.
// The member keeps ownership and the returned pointer is borrowed. A test that opens a second
// window resets the member first, as make_unique would build the new one while the old still
// lived.
CanFdInterfaceWidget* tst_CanFdInterfaceWidget::open(int model, const QString& index)
{
    window = std::make_unique<CanFdInterfaceWidget>(model, QStringLiteral("2.7.2"));
    window->deviceIndexCombo->setCurrentText(index);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        qWarning("window not exposed");
    return window.get();
}

// Connects and waits until two frames, the identity reads, are in the journal. A failed check here
// returns from this helper only: the calling test is marked as failed but runs on.
void tst_CanFdInterfaceWidget::connectWindow()
{
    clickSwitch(window->connectSwitch, true);
    QVERIFY(window->isConnected());
    QTRY_VERIFY(heads().size() >= 2);
}

void tst_CanFdInterfaceWidget::buildsPerModel_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("joints");
    QTest::newRow("model 1") << 1 << 10;
    QTest::newRow("model 2") << 2 << 12;
    QTest::newRow("model 4") << 4 << 4;
}

void tst_CanFdInterfaceWidget::buildsPerModel()
{
    QFETCH(int, model);
    QFETCH(int, joints);
    CanFdInterfaceWidget* w = open(model);
    QCOMPARE(w->model(), model);
    QCOMPARE(w->version(), QStringLiteral("2.7.2"));
    QCOMPARE(w->windowTitle(), QStringLiteral("Kaldor-Bench"));
    QCOMPARE(w->informationPage->jointCount, joints);
    QCOMPARE(w->controlPanel->jointSliders.size(), joints);
    QCOMPARE(w->canFdManager->jointCount(), joints);
    // The driver object lives on the window's worker thread, so signals from the window's pages
    // reach it as queued calls. The tests therefore poll the journal instead of reading it
    // straight after a command.
    QVERIFY(w->canFdManager->thread() == w->canFdThread);
    QVERIFY(w->canFdThread->isRunning());
    QCOMPARE(w->pageStack->count(), 4);
    QCOMPARE(w->statusValueLabels.size(), 7);
    QCOMPARE(texts(w->statusValueLabels), QStringList(7, "未连接"));
    QCOMPARE(w->deviceTypeCombo->currentText(), QStringLiteral("ZCANFD_200U"));
    QCOMPARE(w->statusTextLabel->text(), QStringLiteral("未连接"));
    QStringList all;
    for (QLabel* l : w->findChildren<QLabel*>())
        all << l->text();
    QVERIFY(all.contains("2.7.2"));
    QVERIFY(all.contains("CANFD索引:"));
    QVERIFY(w->navBar.group->button(0)->isChecked());
}

// The side panel is shown on pages 0 and 3 and hidden on 1 and 2. Model 4's refusal has to leave
// the stack, currentPage and the checked button all on the page the user came from, since a click
// has by then moved the check mark to button 2.
void tst_CanFdInterfaceWidget::navigationAndModel4Refusal()
{
    CanFdInterfaceWidget* w = open(4);
    QTest::mouseClick(w->navBar.group->button(3), Qt::LeftButton);
    QCOMPARE(w->pageStack->currentIndex(), 3);
    QVERIFY(w->sidePanel->isVisible());
    QTest::mouseClick(w->navBar.group->button(2), Qt::LeftButton);
    QCOMPARE(dialogs->messageLines(), QStringList{"提示|K4 不支持压力矩阵"});
    QCOMPARE(w->pageStack->currentIndex(), 3);
    QCOMPARE(w->currentPage, 3);
    QVERIFY(w->navBar.group->button(3)->isChecked());
    QVERIFY(!w->navBar.group->button(2)->isChecked());
    QTest::mouseClick(w->navBar.group->button(1), Qt::LeftButton);
    QVERIFY(!w->sidePanel->isVisible());

    // The dialog recorder is not replaced between the two windows, so the final count of one
    // message shows that model 1 opened the pressure page without a refusal.
    window.reset();
    w = open(1);
    QTest::mouseClick(w->navBar.group->button(2), Qt::LeftButton);
    QCOMPARE(w->pageStack->currentIndex(), 2);
    QVERIFY(!w->sidePanel->isVisible());
    QTest::mouseClick(w->navBar.group->button(0), Qt::LeftButton);
    QVERIFY(w->sidePanel->isVisible());
    QCOMPARE(dialogs->messages.size(), 1);
}

void tst_CanFdInterfaceWidget::idleTickSendsNothing()
{
    CanFdInterfaceWidget* w = open(2);
    // A marker no refresh would write: if a tick updated the page while disconnected, the "x"
    // would be gone.
    w->informationPage->valueLabels.at(0)->setText("x");
    QTest::qWait(500); // three ticks
    QVERIFY(heads().isEmpty());
    QCOMPARE(w->informationPage->valueLabels.at(0)->text(), QStringLiteral("x"));
}

void tst_CanFdInterfaceWidget::connectReadsIdentityThenPolls()
{
    CanFdInterfaceWidget* w = open(2);
    connectWindow();
    QVERIFY(zlgsim::journal().contains("ZCAN_OpenDevice(type=41,index=0)"));
    // The identity reads come before the first poll. connectWindow() has already waited for two
    // frames, so this slice is complete.
    QCOMPARE(heads().mid(0, 2), (QStringList{"1,0,0", "2,0,0"}));
    QCOMPARE(w->statusTextLabel->text(), QStringLiteral("已连接"));
    QVERIFY(w->controlPanel->deviceConnected.load());
    QVERIFY(w->firmwarePage->deviceConnected);

    // The simulated hand's identity fills the rows, green.
    QTRY_VERIFY(w->statusValueLabels.at(0)->text() != QStringLiteral("未连接"));
    QCOMPARE(w->statusValueLabels.at(5)->text(), QStringLiteral("0"));
    QVERIFY(w->statusValueLabels.at(0)->styleSheet().contains("green"));
    // The update page gets its texts from the same reply as the rows: row 1 is its firmware
    // version and row 6 its serial number.
    QCOMPARE(w->firmwarePage->firmwareVersion, w->statusValueLabels.at(1)->text());
    QCOMPARE(w->firmwarePage->serialNumber, w->statusValueLabels.at(6)->text());
    QCOMPARE(w->statusValueLabels.at(4)->text(), QStringLiteral("12"));
    QTRY_COMPARE(windowchecks::cutLabels(w->sidePanel), QStringList()); // the long model name too

    // Every tick: positions, errors, temperatures, currents, in this order.
    QTRY_VERIFY(heads().size() >= 2 + 8);
    // The two identity reads are skipped; the next eight frames are two whole ticks of four, which
    // checks both the order within a tick and that it repeats.
    const QStringList polled = heads().mid(2, 8);
    QCOMPARE(polled, (QStringList{"19,0,0", "32,0,0", "33,0,0", "34,0,0", "19,0,0", "32,0,0", "33,0,0", "34,0,0"}));
    // Index 2 is the first poll after the identity reads. A read request carries one zero byte as
    // its payload.
    QCOMPARE(frames().at(2).payload, QByteArray(1, '\0'));
    // Command 5 asks for the pressure sensors, and it stays off the bus while another page is
    // shown.
    QVERIFY(!heads().contains("5,1,0"));

    // The chosen joint's values follow the hand, and so does the action
    // panel's row of reported positions.
    w->controlPanel->deviceConnected = true;
    // Joints are numbered from 1 in the calls but from 0 in the label lists, so joint 3 shows up
    // as actualPositionLabels.at(2) below. The second call picks the joint whose values the
    // information page shows.
    w->onPositionClicked(3, 1500);
    w->onCurrentJointClicked(3);
    QTRY_COMPARE(w->informationPage->valueLabels.at(0)->text().toInt(), 1500);
    QTRY_COMPARE(w->controlPanel->actualPositionLabels.at(2)->text(), QStringLiteral("1500"));
    // Joint 1 has been given no command, so its position is compared with this one copy, and the
    // retry leaves the panel time to catch up with the driver.
    const QList<int> reported = w->canFdManager->positions();
    QTRY_COMPARE(w->controlPanel->actualPositionLabels.at(0)->text(), QString::number(reported.at(0)));
}

void tst_CanFdInterfaceWidget::pressurePageRequestsAndReduces()
{
    CanFdInterfaceWidget* w = open(2);
    connectWindow();
    const QList<QLabel*> totals = w->pressurePage->totalLabels();
    const QStringList before = texts(totals);
    // Long enough for at least one tick, so the missing pressure requests below are not merely a
    // tick that had yet to come.
    QTest::qWait(300);
    QVERIFY(!heads().contains("5,1,0"));
    QCOMPARE(texts(totals), before);

    QTest::mouseClick(w->navBar.group->button(2), Qt::LeftButton);
    // Frames up to here may include part of a tick sent before the page changed; only what follows
    // is searched.
    const int from = int(heads().size());
    QTRY_VERIFY(heads().mid(from).contains("5,7,0"));
    const QStringList tail = heads().mid(from);
    const int first = int(tail.indexOf("5,1,0"));
    // Stepping back four frames from the first sensor request lands on the start of the tick it
    // belongs to. With fewer than four before it, the slice below would begin at a wrong or
    // negative index.
    QVERIFY(first >= 4);
    // A tick on the pressure page is 11 frames: the usual four polls and then one request for each
    // of the seven sensors.
    QCOMPARE(tail.mid(first - 4, 11), (QStringList{"19,0,0", "32,0,0", "33,0,0", "34,0,0", "5,1,0", "5,2,0",
                                                  "5,3,0", "5,4,0", "5,5,0", "5,6,0", "5,7,0"}));
    // Once all seven sensors answered, the totals are the records' sums.
    QTRY_COMPARE(w->canFdManager->tactileRecordsCopy().size(), 7);
    QTRY_VERIFY_WITH_TIMEOUT(texts(totals) != before, 5000);
    // The simulated sensors keep changing: one tick by hand, with the
    // answers to its own requests lost, shows the records as they stand.
    w->updateTimer->stop();
    // With the timer stopped no new requests go out, and this wait lets the answers still on their
    // way arrive before the records are copied.
    QTest::qWait(300);
    // One pressure tick sends 4 + 7 = 11 requests. Dropping that many replies keeps the driver's
    // records unchanged between the copy below and the labels userMainUpdate() fills.
    zlgsim::dropReplies(11);
    const QMap<int, QList<int>> records = w->canFdManager->tactileRecordsCopy();
    w->userMainUpdate();
    const QList<int> expected = tactile::reduceCanFdRecords(records).totals;
    for (int i = 0; i < 7; ++i)
        QVERIFY2(totals.at(i)->text().endsWith(QStringLiteral(": %1 g").arg(expected.at(i))),
                 qPrintable(totals.at(i)->text()));
    // The expected totals come from the reducer itself, so the sixth sensor, under key 5, is also
    // summed here by hand. Its total covers the whole record, while a finger's leaves out the last
    // values.
    int palm = 0;
    for (int v : records.value(5))
        palm += v;
    QCOMPARE(expected.at(5), palm);
}

void tst_CanFdInterfaceWidget::openAndStartFailures_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    // The fault is either the word "open" or a setup step handed to failSetup(). The three setup
    // faults share one message, as the operator is told only that starting failed.
    QTest::newRow("open") << "open" << "打开CANFD|打开失败";
    QTest::newRow("init") << "InitCAN" << "启动CANFD|启动失败";
    QTest::newRow("start") << "StartCAN" << "启动CANFD|启动失败";
    QTest::newRow("bit rate") << "0/canfd_abit_baud_rate" << "启动CANFD|启动失败";
}

void tst_CanFdInterfaceWidget::openAndStartFailures()
{
    QFETCH(QString, fault);
    QFETCH(QString, message);
    CanFdInterfaceWidget* w = open(1);
    if (fault == "open")
        zlgsim::failOpen();
    else
        zlgsim::failSetup(fault);
    // The fault is set after the window is built and is used up by this one attempt, which is why
    // the second click below succeeds without clearing anything.
    clickSwitch(w->connectSwitch, true);
    QCOMPARE(dialogs->messageLines(), QStringList{message});
    QVERIFY(!w->isConnected());
    // The window and its switch hold separate connection states. Both must be back to off, or the
    // next click would be taken as a request to disconnect.
    QVERIFY(!w->connectSwitch->isConnected());
    QCOMPARE(texts(w->statusValueLabels), QStringList(7, "未连接"));
    QVERIFY(w->statusValueLabels.at(0)->styleSheet().contains("red"));
    QStringList all;
    for (QLabel* l : w->findChildren<QLabel*>())
        all << l->text();
    // The software version is a label of the same side panel, but it must survive the clearing of
    // the seven status rows.
    QVERIFY(all.contains("2.7.2"));
    QVERIFY(!w->controlPanel->deviceConnected.load());
    // Several ticks pass after the failed attempt, showing that the refresh does not poll an
    // adapter that never started.
    QTest::qWait(300);
    QVERIFY(heads().isEmpty());

    // The next attempt, without the fault, connects.
    clickSwitch(w->connectSwitch, true);
    QVERIFY(w->isConnected());
    QTRY_VERIFY(heads().contains("1,0,0"));
}

void tst_CanFdInterfaceWidget::connectionGroupAndFirmwareButtonsRead_data()
{
    QTest::addColumn<bool>("english");
    QTest::newRow("Chinese") << false;
    QTest::newRow("English") << true;
}

// The adapter rows' captions at 11 pixels and whole, the connection state
// in white whether connected or not, and the firmware page's buttons wide
// enough for their captions.
void tst_CanFdInterfaceWidget::connectionGroupAndFirmwareButtonsRead()
{
    QFETCH(bool, english);
    // Set up before the window is built, so its texts are created in the language under test, and
    // kept until the test returns.
    const windowchecks::English translation(english);
    CanFdInterfaceWidget* w = open(2);
    QGroupBox* group = w->sidePanel->findChildren<QGroupBox*>().value(0);
    QVERIFY(group);
    QCOMPARE(windowchecks::cutLabels(group), QStringList());
    const QString bitRate = english ? QStringLiteral("Arbitration Bitrate:") : QStringLiteral("仲裁域波特率:");
    QLabel* caption = nullptr;
    // The caption is looked up by its text, so a missing or different translation leaves the
    // pointer null and fails the check that follows.
    for (QLabel* l : group->findChildren<QLabel*>())
        if (l->text() == bitRate)
            caption = l;
    QVERIFY(caption);
    QCOMPARE(caption->font().pixelSize(), 11);
    QVERIFY(w->statusTextLabel->styleSheet().contains("white"));
    connectWindow();
    QVERIFY(w->statusTextLabel->styleSheet().contains("white"));
    QCOMPARE(windowchecks::cutLabels(group), QStringList());

    // The firmware page is brought to the front first, because the widths of widgets on a page not
    // yet shown need not be their laid-out ones.
    QTest::mouseClick(w->navBar.group->button(3), Qt::LeftButton);
    for (QPushButton* b : w->firmwarePage->findChildren<QPushButton*>()) {
        QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(b->text()));
        QVERIFY(b->width() >= 100);
        QCOMPARE(b->height(), 40);
    }
}

void tst_CanFdInterfaceWidget::everyPageReads_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QStringList>("faces");
    QTest::addColumn<int>("model");
    for (int model : {1, 2, 4}) {
        const QByteArray name = "model " + QByteArray::number(model) + ", ";
        windowchecks::addLanguageAndFaceRows(name, {}, model);
    }
}

// Connected to the hand, every page (with the firmware page's version line,
// and model 4's refusal of the pressure page) reads at the opening size and
// at full screen: in English nothing is left in Chinese, and in either
// language nothing is cut.
void tst_CanFdInterfaceWidget::everyPageReads()
{
    QFETCH(bool, english);
    QFETCH(QStringList, faces);
    QFETCH(int, model);
    const windowchecks::LanguageAndFaces setting(english, faces);
    // A machine without the needed language or fonts skips the row, since a result measured
    // without them would say nothing about the layout.
    if (!setting.available())
        QSKIP(qPrintable(setting.missing()));
    CanFdInterfaceWidget* w = open(model);
    connectWindow();
    // Before the reply both rows hold the same "not connected" text, in either language;
    // afterwards row 5 reads "0" and row 0 the hand's model. Comparing the two avoids naming a
    // translated text.
    QTRY_VERIFY(w->statusValueLabels.at(0)->text() != w->statusValueLabels.at(5)->text()); // the identity is in
    const auto queryVersion = [w](int page) {
        if (page == 3)
            w->firmwarePage->on_pb_query_version_clicked();
    };
    // Taken before the page checks resize the window to full screen, so the caption check can go
    // back to the opening size.
    const QSize opening = w->size();
    windowchecks::checkEveryPageReads(w, w->navBar.buttons, english, queryVersion);
    // A failed check inside the helper leaves only the helper. Without this return the test would
    // go on and add follow-up failures.
    if (QTest::currentTestFailed())
        return;
    windowchecks::checkStatusCaptionAtEachSize(
        w, w->statusTextLabel, QCoreApplication::translate("CanFdInterfaceWidget", "连接状态:"), opening);
    if (QTest::currentTestFailed())
        return;
    // Model 4 refuses the pressure page once at each of the two sizes, hence two messages; the
    // other models show none.
    QCOMPARE(dialogs->messages.size(), model == 4 ? 2 : 0);
    if (english)
        for (const QString& line : dialogs->messageLines())
            QVERIFY2(!windowchecks::isChinese(line), qPrintable(line));
}

void tst_CanFdInterfaceWidget::sidePanelInEnglish()
{
    // The side panel is built, lit and cleared by shared code that must
    // still read its texts in this window's own translation context.
    windowchecks::English english;
    // Without the translation the window would come up in Chinese and each text check below would
    // fail for a misleading reason.
    QVERIFY(english.isLoaded());
    CanFdInterfaceWidget* w = open(1);
    const QStringList shown = sidePanelTexts(w->sidePanel);
    for (const char* text : {"Device Connection", "CANFD Index:", "Connection Status:", "Device Operations and Status",
                             "Host Software Version", "Supply Voltage", "Degrees of Freedom", "Serial Number"})
        QVERIFY2(shown.contains(QLatin1String(text)), text);
    QCOMPARE(texts(w->statusValueLabels), QStringList(7, "Disconnected"));
    QCOMPARE(w->statusTextLabel->text(), QStringLiteral("Disconnected"));
    // The longer English texts wrap rather than being cut.
    QCOMPARE(windowchecks::cutLabels(w->navBar.widget), QStringList());
    QCOMPARE(windowchecks::cutLabels(w->sidePanel), QStringList());
    QCOMPARE(windowchecks::cutLabels(w->informationPage), QStringList());

    connectWindow();
    QCOMPARE(w->statusTextLabel->text(), QStringLiteral("Connected"));
    QTRY_VERIFY(w->statusValueLabels.at(0)->text() != QStringLiteral("Disconnected"));
    QTRY_COMPARE(windowchecks::cutLabels(w->sidePanel), QStringList());
    // Switching off writes the rows again, so their texts must be looked up in the translation a
    // second time, not only when the panel is built.
    clickSwitch(w->connectSwitch, false);
    QVERIFY(!w->isConnected());
    QCOMPARE(w->statusTextLabel->text(), QStringLiteral("Disconnected"));
    QCOMPARE(texts(w->statusValueLabels), QStringList(7, "Disconnected"));
    QVERIFY(w->statusValueLabels.at(0)->styleSheet().contains("red"));
}

// The firmware page asks for a restart with a pair of signals: a first argument of 1 drops the
// connection and 0 brings it back. The window must do both by itself, with its switch following.
void tst_CanFdInterfaceWidget::resetPairReconnectsOnce()
{
    // Adapter 1 is not the default of open(), so a reconnection that fell back to index 0 would
    // show in the journal.
    CanFdInterfaceWidget* w = open(1, "1");
    connectWindow();
    // Two identity reads and one tick of four polls make six frames, so polling is under way when
    // the connection is dropped.
    QTRY_VERIFY(heads().size() >= 6);
    zlgsim::clearJournal();
    emit w->firmwarePage->resert_signal(1, 1);
    QVERIFY(!w->isConnected());
    QVERIFY(!w->connectSwitch->isConnected());
    QVERIFY(zlgsim::journal().contains("ZCAN_CloseDevice()"));
    QTest::qWait(300);
    QVERIFY(heads().isEmpty());

    zlgsim::clearJournal();
    emit w->firmwarePage->resert_signal(0, 1);
    QVERIFY(w->isConnected());
    QVERIFY(w->connectSwitch->isConnected());
    // The journal was cleared just before the signal, so the counts cover this reconnection alone.
    // A second open or start, for example from the switch reacting to its own change, would make
    // them 2.
    QCOMPARE(zlgsim::journal().count("ZCAN_OpenDevice(type=41,index=1)"), 1);
    QCOMPARE(zlgsim::journal().count("ZCAN_StartCAN()"), 1);
    QTRY_VERIFY(heads().size() >= 2);
    QCOMPARE(heads().mid(0, 2), (QStringList{"1,0,0", "2,0,0"}));
    // Already on: a second (0, b) opens nothing more.
    emit w->firmwarePage->resert_signal(0, 2);
    QCOMPARE(zlgsim::journal().count("ZCAN_OpenDevice(type=41,index=1)"), 1);
}

void tst_CanFdInterfaceWidget::jointCommandsOnTheWire()
{
    CanFdInterfaceWidget* w = open(2);
    connectWindow();
    zlgsim::clearJournal();
    w->onPositionClicked(3, 1000);
    std::vector<uint16_t> all;
    // The high and low bytes differ, so a swapped byte order shows. Joint 1 gets 0x0102, sent as
    // 02 01, joint 2 gets 0x0204, sent as 04 02, and joint 12 gets 0x0C18, sent as 18 0c.
    for (int j = 0; j < 12; ++j)
        all.push_back(uint16_t(0x0102 * (j + 1)));
    emit w->controlPanel->sendAllPositionSignal(all);
    // Returns the first frame with the given head, or an empty one. The retries below wait on the
    // payload because the commands cross to the driver's thread before they are sent.
    auto find = [](const QString& head) {
        for (const Frame& f : frames())
            if (f.head() == head)
                return f;
        return Frame{};
    };
    QTRY_VERIFY(!find("19,3,1").payload.isEmpty());
    // 1000 is 0x03E8, sent low byte first as e8 03.
    QCOMPARE(find("19,3,1").payload, QByteArray::fromHex("e803"));
    QTRY_VERIFY(!find("19,0,1").payload.isEmpty());
    const QByteArray bytes = find("19,0,1").payload;
    // A write to child 0 carries every joint's target in one frame: 12 joints at two bytes each.
    QCOMPARE(bytes.size(), 24);
    QCOMPARE(bytes.left(4), QByteArray::fromHex("02010402"));
    QCOMPARE(bytes.right(2), QByteArray::fromHex("180c"));
}

void tst_CanFdInterfaceWidget::manufacturerRows_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QStringList>("rows");
    // The reply's order is not the rows' order. Entries 0, 3, 2, 4 and 5 fill rows 0 to 4, entry
    // 1, the serial number, goes to row 6, and row 5 is always "0".
    QTest::newRow("six entries") << QStringList{"A", "S", "1.2.3", "4.5.6", "12", "10"}
                                 << QStringList{"A", "4.5.6", "1.2.3", "12", "10", "0", "S"};
    // A reply that ends early leaves the rows of its missing entries at the "not connected" text;
    // here entries 3, 4 and 5 are absent, so rows 1, 3 and 4 keep it.
    QTest::newRow("three entries") << QStringList{"A", "S", "1.2.3"}
                                   << QStringList{"A", "未连接", "1.2.3", "未连接", "未连接", "0", "S"};
    QTest::newRow("empty") << QStringList{} << QStringList{"未连接", "未连接", "未连接", "未连接", "未连接", "0", "未连接"};
}

void tst_CanFdInterfaceWidget::manufacturerRows()
{
    QFETCH(QStringList, list);
    QFETCH(QStringList, rows);
    // Connected to a hand whose own record is lost on the way: the rows
    // show the list given here.
    zlgsim::dropRepliesTo(FdCmdManufacturerInfo, 0, 1);
    CanFdInterfaceWidget* w = open(2);
    connectWindow();
    // The slot is called directly, as if the driver had delivered this list. The window has to be
    // connected, since it ignores such a reply once the switch is off.
    w->manufacturerInformationClicked(list);
    QCOMPARE(texts(w->statusValueLabels), rows);
    QVERIFY(w->statusValueLabels.at(5)->styleSheet().contains("green"));
    // The update page receives the texts as the rows show them, the "not connected" placeholder
    // included, and counts as connected even when the list was empty.
    QCOMPARE(w->firmwarePage->firmwareVersion, rows.at(1));
    QCOMPARE(w->firmwarePage->hardwareVersion, rows.at(2));
    QCOMPARE(w->firmwarePage->serialNumber, rows.at(6));
    QVERIFY(w->firmwarePage->deviceConnected);
}

void tst_CanFdInterfaceWidget::firmwareRelayAndReply()
{
    CanFdInterfaceWidget* w = open(2);
    connectWindow();
    zlgsim::clearJournal();
    // Neither value can be the expected answer, so a match below comes from the hand's reply and
    // not from an earlier state.
    w->firmwarePage->otaStatus = -1;
    w->firmwarePage->replyChildId = -1;
    QByteArray request = QByteArray::fromHex("0008000004"); // size 2048, one packet
    // Brings the request to six bytes, the length passed with it. It is appended separately and
    // becomes part of the payload compared with the frame below.
    request.append('\0');
    emit w->firmwarePage->sendOtaRequet(1, request, 6);
    QTRY_COMPARE(w->firmwarePage->replyChildId.load(), 1);
    QCOMPARE(w->firmwarePage->otaStatus.load(), 0);
    Frame sent;
    for (const Frame& f : frames())
        if (f.cmd == 241)
            sent = f;
    QCOMPARE(sent.head(), QStringLiteral("241,1,1"));
    QCOMPARE(sent.payload, request);
    // The status is spoiled again to show that this call fetches the stored reply from the driver
    // itself, without another frame on the bus.
    w->firmwarePage->otaStatus = -1;
    w->sendRecvSemaphoreClicket(); // the driver holds the request's reply
    QCOMPARE(w->firmwarePage->otaStatus.load(), 0);

    emit w->firmwarePage->sendOtaPacket(QByteArray(64, char(0x5A)));
    QTRY_VERIFY(heads().contains("240,0,1"));
    for (const Frame& f : frames())
        if (f.cmd == 240)
            QCOMPARE(f.payload, QByteArray(64, char(0x5A)));

    // A slice is pending until its packet's header is answered.
    w->sendRecvSemaphoreClicket();
    // The 0 left by the answered request has been replaced: sending a slice makes the driver's
    // stored status 99 until an answer comes.
    QCOMPARE(w->firmwarePage->otaStatus.load(), 99);
}

void tst_CanFdInterfaceWidget::destroyedWhileConnected()
{
    CanFdInterfaceWidget* w = open(2);
    connectWindow();
    // The pressure page makes the busiest ticks, 11 requests each, so the window is destroyed with
    // plenty of traffic under way.
    QTest::mouseClick(w->navBar.group->button(2), Qt::LeftButton);
    QTRY_VERIFY(heads().contains("5,7,0"));
    // A QPointer turns null when its object is deleted, so both checks below can be made without
    // touching freed memory.
    QPointer<QThread> thread(w->canFdThread);
    QPointer<CanFdControlManager> driver(w->canFdManager);
    window.reset();
    QVERIFY(!thread);
    QVERIFY(!driver);
    QVERIFY(zlgsim::journal().contains("ZCAN_CloseDevice()"));
    // The journal must stop growing once the window is gone; a thread or timer that outlived it
    // would add lines during the wait.
    const int lines = int(zlgsim::journal().size());
    QTest::qWait(300);
    QCOMPARE(int(zlgsim::journal().size()), lines);
}

void tst_CanFdInterfaceWidget::canFdReductions_data()
{
    QTest::addColumn<int>("sensor"); // 1..7
    QTest::addColumn<QList<int>>("record");
    QTest::addColumn<QList<int>>("regions");
    QTest::addColumn<int>("total");
    const QList<int> ones(25, 1);
    QList<int> ramp;
    for (int k = 0; k < 25; ++k)
        ramp << k;
    // A finger uses only the first 16 of its 25 values, in groups of 5, 5 and 6. With the ramp
    // these are 0..4 = 10, 5..9 = 35 and 10..15 = 75, together 120.
    QTest::newRow("finger ones") << 1 << ones << QList<int>{5, 5, 6} << 16;
    QTest::newRow("finger ramp") << 5 << ramp << QList<int>{10, 35, 75} << 120;
    // The palm is cut into eight groups of three and a last one of a single value: on the ramp
    // 0+1+2 = 3, 3+4+5 = 12 and so on up to 21+22+23 = 66, then 24 alone.
    QTest::newRow("palm ones") << 6 << ones << QList<int>{3, 3, 3, 3, 3, 3, 3, 3, 1} << 25;
    QTest::newRow("palm ramp") << 6 << ramp << QList<int>{3, 12, 21, 30, 39, 48, 57, 66, 24} << 300;
    // The back is five groups of five, so the ramp gives 10, 35, 60, 85 and 110, and all 25 values
    // count towards the total of 300.
    QTest::newRow("back ones") << 7 << ones << QList<int>{5, 5, 5, 5, 5} << 25;
    QTest::newRow("back ramp") << 7 << ramp << QList<int>{10, 35, 60, 85, 110} << 300;
    // Values a short record lacks count as zeros, and the sum is not held to one byte: 255 + 255
    // gives 510.
    QTest::newRow("short record") << 2 << QList<int>{255, 255} << QList<int>{510, 0, 0} << 510;
}

void tst_CanFdInterfaceWidget::canFdReductions()
{
    QFETCH(int, sensor);
    QFETCH(QList<int>, record);
    QFETCH(QList<int>, regions);
    QFETCH(int, total);
    QMap<int, QList<int>> records;
    // Records and totals are keyed from 0, regions from 1: sensor 6 is record 5, total 5 and
    // region 6. All seven regions come out even though only one record goes in.
    records.insert(sensor - 1, record);
    const tactile::RegionValues out = tactile::reduceCanFdRecords(records);
    QCOMPARE(out.regions.keys(), (QList<int>{1, 2, 3, 4, 5, 6, 7}));
    QCOMPARE(out.regions.value(sensor), regions);
    QCOMPARE(out.totals.size(), 7);
    QCOMPARE(out.totals.at(sensor - 1), total);
    int others = 0;
    for (int i = 0; i < 7; ++i)
        others += i == sensor - 1 ? 0 : out.totals.at(i);
    QCOMPARE(others, 0); // missing records count as zeros
}

// The driver has decoded the manufacturer reply on its receive thread and
// queued it to the window when the switch goes off: the window, no longer
// connected, neither fills the rows nor arms the update page.
void tst_CanFdInterfaceWidget::lateManufacturerReplyAfterTheSwitchWentOff()
{
    CanFdInterfaceWidget* w = open(2);
    QSemaphore decoded;
    // A direct connection runs the lambda on the thread that emits the signal, so the semaphore is
    // released although the UI thread is handling no events.
    connect(w->canFdManager, &CanFdControlManager::manufacturerInformation, w->canFdManager,
            [&decoded] { decoded.release(); }, Qt::DirectConnection);
    w->connectSwitch->switchOn(false);
    QVERIFY(w->isConnected());
    // The window's own (queued) call waits behind this: the UI thread is held.
    QVERIFY(decoded.tryAcquire(1, 8000));
    w->connectSwitch->switchOff(false);
    QVERIFY(!w->isConnected());
    // Only now does the UI thread run the queued call. Further rounds deliver whatever the earlier
    // ones posted in turn.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    QCOMPARE(texts(w->statusValueLabels), QStringList(7, "未连接"));
    for (QLabel* row : w->statusValueLabels)
        QVERIFY(row->styleSheet().contains("red"));
    QVERIFY(!w->firmwarePage->deviceConnected);
    QCOMPARE(w->statusTextLabel->text(), QStringLiteral("未连接"));
}

void tst_CanFdInterfaceWidget::jointValuesAreNotLiveAfterTheSwitchGoesOff()
{
    CanFdInterfaceWidget* w = open(2);
    connectWindow();
    // No joint is chosen in this test, so the information page shows joint 1, the one moved here.
    // Waiting for 500 makes sure the labels held live values before the switch goes off.
    w->onPositionClicked(1, 500);
    QTRY_COMPARE(w->informationPage->valueLabels.at(0)->text(), QStringLiteral("500"));
    clickSwitch(w->connectSwitch, false);
    QVERIFY(!w->isConnected());
    QCOMPARE(texts(w->informationPage->valueLabels), QStringList(4, "--"));
}

void tst_CanFdInterfaceWidget::firmwarePageAsksThroughTheWindowsDialogs_data()
{
    QTest::addColumn<bool>("english");
    QTest::newRow("Chinese") << false;
    QTest::newRow("English") << true;
}

// The firmware page's file dialogs and message boxes are the window's own,
// as on every other page: a test answers them, in the window's language.
void tst_CanFdInterfaceWidget::firmwarePageAsksThroughTheWindowsDialogs()
{
    QFETCH(bool, english);
    const windowchecks::English translation(english);
    // A dialog that nothing answers would hold the test: it is counted and
    // closed.
    int unanswered = 0;
    QTimer guard;
    // A modal dialog runs its own event loop inside the mouse click, so this timer still fires
    // while the click has not returned. Closing the dialog lets the test go on to the check of the
    // count.
    connect(&guard, &QTimer::timeout, this, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            ++unanswered;
            modal->close();
        }
    });
    guard.start(200);
    CanFdInterfaceWidget* w = open(2);
    connectWindow();
    QTest::mouseClick(w->navBar.group->button(3), Qt::LeftButton);
    // No file answer has been queued, which the recorder treats as a cancelled dialog. The page
    // must then note it in its log and leave the start button usable.
    QTest::mouseClick(w->firmwarePage->startButton(), Qt::LeftButton); // the dialog is cancelled
    QCOMPARE(unanswered, 0);
    QCOMPARE(dialogs->fileQuestions.size(), 1);
    const kbtest::RecordingDialogs::FileQuestion firmware = dialogs->fileQuestions.at(0);
    QVERIFY(!firmware.save);
    QCOMPARE(firmware.caption, english ? QStringLiteral("Select Upgrade File") : QStringLiteral("获取升级文件"));
    QCOMPARE(firmware.filter, QStringLiteral("bin File(*.bin)"));
    QVERIFY2(firmware.dir.endsWith(QStringLiteral("/OTA")), qPrintable(firmware.dir));
    QVERIFY(w->firmwarePage->logView()->toPlainText().endsWith(
        english ? QStringLiteral("No firmware file selected") : QStringLiteral("未选择升级文件")));
    QVERIFY(w->firmwarePage->startButton()->isEnabled());

    // The answer is queued before the click, because the dialog is asked and answered within it.
    dialogs->fileAnswers.enqueue(dir->filePath(QStringLiteral("update log.txt")));
    QTest::mouseClick(w->firmwarePage->findChild<QPushButton*>(QStringLiteral("pb_update_log")), Qt::LeftButton);
    QCOMPARE(unanswered, 0);
    QCOMPARE(dialogs->fileQuestions.size(), 2);
    QVERIFY(dialogs->fileQuestions.at(1).save);
    QCOMPARE(dialogs->fileQuestions.at(1).caption, english ? QStringLiteral("Save File") : QStringLiteral("保存文件"));
    QCOMPARE(dialogs->fileQuestions.at(1).filter,
             english ? QStringLiteral("Text Files (*.txt)") : QStringLiteral("文本文件 (*.txt)"));
    QCOMPARE(dialogs->messageLines(), QStringList{english ? QStringLiteral("Success|File saved successfully!")
                                                          : QStringLiteral("成功|文件保存成功！")});
    QCOMPARE(dialogs->messages.at(0).kind, LegacyDialogs::MessageKind::Information);
    QVERIFY(QFile::exists(dir->filePath(QStringLiteral("update log.txt"))));
}

void tst_CanFdInterfaceWidget::theOperatorsSwitchOffEndsTheUpdate_data()
{
    windowchecks::switchOffInATransferRows();
}

// The operator turns the switch off while an update runs on the hand of
// adapter 0, and may connect adapter 1's hand right away: the update ends
// there (see checkTransferEndedByTheOperator), and the second hand receives
// nothing of it.
void tst_CanFdInterfaceWidget::theOperatorsSwitchOffEndsTheUpdate()
{
    QFETCH(bool, requestAnswered);
    QFETCH(bool, toAnotherHand);
    // The second adapter's hand gets 12 joints, the number that goes with the window's model 2.
    zlgsim::setJointCount(1, 12);
    // The count is far beyond what the test can use up, so every update request goes unanswered
    // and the page stays in its asking phase.
    if (!requestAnswered)
        zlgsim::dropRepliesTo(FdCmdOtaReply, FdOtaUpdateRequest, 1000);
    CanFdInterfaceWidget* w = open(2, "0");
    connectWindow();
    // Counts over the whole journal at each call, so the result starts from zero again after
    // clearJournal().
    const auto countOf = [](const std::function<bool(const Frame&)>& which) {
        int n = 0;
        for (const Frame& f : frames())
            n += which(f) ? 1 : 0;
        return n;
    };

    // Forty packets, through the page's own start button.
    const QString image = dir->filePath(QStringLiteral("fw.bin"));
    windowchecks::writeFirmwareImage(image, 40, char(0x33));
    dialogs->fileAnswers.enqueue(image);
    K12_CanFdOta* page = w->firmwarePage;
    page->setSleepScaleForTest(0.2);
    QTest::mouseClick(w->navBar.group->button(3), Qt::LeftButton);
    QTest::mouseClick(page->startButton(), Qt::LeftButton);
    QVERIFY(!page->startButton()->isEnabled());
    QVERIFY(page->isUpdating());
    // Well into it: the second packet's slices, or the third asking.
    QVERIFY(QTest::qWaitFor([&] {
        // Slices carry 64 bytes, so a packet of 2048 takes 32 of them and the fortieth belongs to
        // the second packet. Without answers there are no slices, and the repeated requests are
        // counted instead.
        return requestAnswered ? countOf([](const Frame& f) { return f.cmd == FdCmdOtaPacket; }) >= 40
                               : countOf([](const Frame& f) { return f.cmd == FdCmdOtaRequest && f.child == 1; }) >= 3;
    }, 30000));

    clickSwitch(w->connectSwitch, false);
    // Taken straight after the switch went off, so the shared check can tell what the page logs
    // later from what was already there.
    const QString logAtSwitchOff = page->logView()->toPlainText();
    QVERIFY(!w->isConnected());
    // From here on the journal holds only what the adapter of hand B is sent.
    zlgsim::clearJournal();
    if (toAnotherHand) {
        w->deviceIndexCombo->setCurrentText(QStringLiteral("1"));
        clickSwitch(w->connectSwitch, true);
        QVERIFY(w->isConnected());
        // The journal was cleared after the switch-off, so its first line being the second
        // adapter's opening shows that nothing of the first came after it.
        QCOMPARE(zlgsim::journal().value(0), QStringLiteral("ZCAN_OpenDevice(type=41,index=1)"));
    }
    // Counts both the requests and the slices of an update, so it covers a transfer stopped in
    // either phase.
    const auto transferFramesAtB = [&] {
        return countOf([](const Frame& f) { return f.cmd == FdCmdOtaRequest || f.cmd == FdCmdOtaPacket; });
    };
    windowchecks::checkTransferEndedByTheOperator(
        {[&] { return page->isUpdating(); }, transferFramesAtB, [&] { return w->connectSwitch->isConnected(); },
         [&] { return w->isConnected(); }, [&] { return w->statusTextLabel->text(); },
         [&] { return page->startButton()->isEnabled(); }, [&] { return page->logView()->toPlainText(); },
         [&] { return w->updateTimer->isActive(); }},
        toAnotherHand, logAtSwitchOff, *dialogs);
    if (!toAnotherHand || QTest::currentTestFailed())
        return;
    // Two refreshes of hand B behind whatever the window had on its way.
    QTRY_VERIFY(heads().count(QStringLiteral("19,0,0")) >= 2);
    QCOMPARE(transferFramesAtB(), 0);
}

// The action panel's tester plays one step a second on the hand of adapter
// 0; inside the pause the operator switches off, picks adapter 1 and
// switches on.
void tst_CanFdInterfaceWidget::aReconnectionInATesterPauseSendsNothingToTheNewHand()
{
    zlgsim::setJointCount(1, 12);
    CanFdInterfaceWidget* w = open(2, "0");
    connectWindow();
    ControlPanelWidget* panel = w->controlPanel;
    windowchecks::loadActionsFile(*panel, *dialogs, dir->filePath(QStringLiteral("in.json")), QStringLiteral("grip"),
                                  12, 1111);
    panel->stepLists.at(0)->setCurrentText(QStringLiteral("grip"));
    panel->pauseFields.at(0)->setText(QStringLiteral("1000"));
    // An endless run cannot finish by itself, so if the steps stop it is because of the
    // disconnection and not because the list ran out.
    panel->endlessBox->setChecked(true);
    panel->onStartTester();
    // The first step is on the bus, so the run is now inside its one-second pause, which is when
    // the reconnection has to happen.
    QTRY_VERIFY(heads().contains("19,0,1"));
    // The shared check gets three actions: the change of hands, the count of step frames, and a
    // proof that the new hand can still be commanded, so that silence is not simply a dead
    // connection.
    windowchecks::checkRunEndsWithItsHand(
        *panel,
        [&] {
            clickSwitch(w->connectSwitch, false);
            // From here on the journal holds only what adapter 1's hand is sent.
            zlgsim::clearJournal();
            w->deviceIndexCombo->setCurrentText(QStringLiteral("1"));
            clickSwitch(w->connectSwitch, true);
        },
        [] { return int(heads().count(QStringLiteral("19,0,1"))); },
        [&] {
            // A single-joint command: it is no step of the run.
            w->onPositionClicked(2, 2222);
            // Joint 2 alone goes out as "19,2,1", which the count of "19,0,1" step frames does not
            // include.
            return QTest::qWaitFor([] { return heads().contains(QStringLiteral("19,2,1")); }, 8000);
        });
    QVERIFY(w->isConnected());
}

// Requests still queued on the driver's thread (held busy here) when the
// operator switches off and connects another adapter: they were meant for
// the first one, and none of them goes out on the second.
void tst_CanFdInterfaceWidget::requestsQueuedForOneAdapterNeverReachTheNext()
{
    zlgsim::setJointCount(1, 12);
    CanFdInterfaceWidget* w = open(2, "0");
    connectWindow();
    QSemaphore held;
    QSemaphore release;
    // The driver lives on another thread, so this call is queued and returns at once; there it
    // blocks that thread until release is given.
    QMetaObject::invokeMethod(w->canFdManager, [&] {
        held.release();
        release.acquire();
    });
    // Waits until the driver's thread is really inside the blocking call, so everything emitted
    // next has to queue up behind it.
    QVERIFY(held.tryAcquire(1, 8000));
    emit w->controlPanel->sendAllPositionSignal(std::vector<uint16_t>(12, 777));
    emit w->firmwarePage->sendOtaPacket(QByteArray(64, char(0x5A)));
    clickSwitch(w->connectSwitch, false);
    zlgsim::clearJournal();
    w->deviceIndexCombo->setCurrentText(QStringLiteral("1"));
    clickSwitch(w->connectSwitch, true);
    QVERIFY(w->isConnected());
    // The held thread now works through its queue in order: the two stale requests first, then the
    // calls made for the new connection.
    release.release();
    // The new adapter's identity reads were queued behind them.
    QTRY_VERIFY(heads().contains(QStringLiteral("2,0,0")));
    // The stale requests were ahead in the queue, so had either been sent it would stand before
    // these two reads.
    QCOMPARE(heads().mid(0, 2), (QStringList{"1,0,0", "2,0,0"}));
    QCOMPARE(zlgsim::journal().value(0), QStringLiteral("ZCAN_OpenDevice(type=41,index=1)"));
    // And what is sent now goes out.
    emit w->controlPanel->sendAllPositionSignal(std::vector<uint16_t>(12, 888));
    QTRY_VERIFY(heads().contains(QStringLiteral("19,0,1")));
    // 888 is 0x0378, sent as 78 03, while the stale 777 would show as 09 03. The write flag is
    // tested because the position polls use the same command number.
    for (const Frame& f : frames())
        if (f.cmd == FdCmdPositionControl && f.write)
            QCOMPARE(f.payload.left(2), QByteArray::fromHex("7803"));
}

// Supplies main() with the application object the widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_CanFdInterfaceWidget)
#include "tst_canfdinterfacewidget.moc"
