// The sidebar main window against the simulated serial hand over a
// pseudo-terminal: its frame, the requests of each tick (from the hand's
// journal), the configuration page and parameter list it feeds, the six
// operation buttons, the joint cards of its dock and the update relays.

#include "legacy/pressure/ParameterList.h"
#include "legacy/pressure/PressureVessel.h"
#include "legacy/serial/ota/UsbOtaUpdate.h"
#include "legacy/serial/protocol/ComPortSerial.h"
#include "legacy/serial/protocol/VarkoHandController.h"
#include "legacy/serial/protocol/VarkoProtocol.h"
#include "legacy/windows/InterfanceNewWidge.h"
#include "legacy/windows/InterfanceWidget.h"
#include "legacy/windows/ModernSidebar.h"
#include "legacy/windows/SplitterWindow.h"
#include "legacy/windows/TesterAction.h"
#include "legacy/windows/controls/ModernComboBox.h"
#include "legacy/windows/controls/SliderConnectWidget.h"
#include "WindowChecks.h"
#include "support/SerialHandRig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVariantAnimation>

using serialsim::JournalEntry;
using serialsim::SimVarkoHand;

namespace {

// An upper limit in milliseconds for waits on the simulated hand. The waits poll their condition,
// so a passing test goes on as soon as it holds.
constexpr int kTimeout = 8000;

// Reads count 16-bit values, low byte first, starting at byte offset from: the bytes A0 0F give
// 0x0FA0 = 4000. The uint8_t casts keep a byte above 0x7F from being sign-extended where char is
// signed. All-joint frames are read from offset 6, single-joint frames from 7, behind the joint
// number at 6. The array must hold from + 2 * count bytes.
QList<int> u16List(const QByteArray& bytes, int from, int count)
{
    QList<int> out;
    for (int i = 0; i < count; ++i)
        out << (uint8_t(bytes[from + 2 * i]) | (uint8_t(bytes[from + 2 * i + 1]) << 8));
    return out;
}

// Joins the simulated hand with a window to drive. The base class is built before w and destroyed
// after it, so the hand and the recorded dialogs are there for the window's whole life. w is a
// pointer so that a test can end the window early, as testerPlaysOnTheHand() does.
struct Rig : kbtest::SerialHandRig {
    std::unique_ptr<InterfanceWidget> w = std::make_unique<InterfanceWidget>(nullptr);

    bool connect() { return connectWindow(*w); }
    // Connected and past the first two ticks, whose slider updates send the
    // hand its own positions.
    bool connectAndSettle() { return connect() && waitForTicks(3); }
    // The parameter list's "data" column as numbers, read from the JSON rows the page reports; a
    // text that is not a whole number comes out as 0.
    QList<int> dataColumn() const
    {
        QList<int> out;
        for (const QJsonValue& row : w->parameterPage()->rows())
            out << row.toObject().value(QStringLiteral("data")).toString().toInt();
        return out;
    }
};

// The action store's file holds "open": joint j at 50 + j.
void writeOpenAction()
{
    QJsonObject open;
    open.insert("name", "open");
    for (int j = 1; j <= 10; ++j)
        open.insert(QStringLiteral("pos_axis_%1").arg(j), 50 + j);
    QFile out(TesterAction::instance()->defaultFilePath);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(QJsonDocument(QJsonArray{open}).toJson());
}

QTemporaryDir* portsDir = nullptr;
QTemporaryDir* actionsDir = nullptr;

} // namespace

// The tests with a Rig run the window against a simulated hand, and many judge it by the frames in
// the hand's journal. A CmdReadCurrents frame serves as the tick counter: once a few more have
// arrived, anything sent before them has arrived too, which is how the tests establish that a
// command was not sent. The journal is cleared before such a step, or older commands would be
// counted.
class tst_InterfanceWidget : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void frameAndPages();
    void connectTicksAndDisconnect();
    void firstTicksSendTheSlidersBack();
    void tactileOnlyOnThePressurePage();
    void configurationPageFollowsTheChosenJoint();
    void parameterListReadsTheJointRegisters();
    void initialPositionAndAllJointCommands();
    void saveCurrentPosition();
    void reloadRefreshesTheLists();
    void dockAndFlash();
    void enableAndDisableAreExclusive();
    void cardsCommandTheirJoints();
    void testerPlaysOnTheHand();
    void aReconnectionInATesterPauseSendsNothingToTheNewHand();
    void updateRelaysAndRefreshPeriod();
    void hangUpDisconnects();
    void englishTexts();
};

// The ports file is redirected before any window exists, into a folder of its own that lasts for
// all test functions.
void tst_InterfanceWidget::initTestCase()
{
    portsDir = new QTemporaryDir;
    actionsDir = new QTemporaryDir;
    qputenv("KALDOR_SERIALSIM_PORTS_FILE", portsDir->filePath(QStringLiteral("ports")).toLocal8Bit());
}

void tst_InterfanceWidget::cleanupTestCase()
{
    delete portsDir;
    delete actionsDir;
}

// The actions folder is shared by all tests, so the file has to be removed here:
// saveCurrentPosition() depends on starting without one. The store is a singleton and would
// otherwise carry over the actions of the test before.
void tst_InterfanceWidget::init()
{
    TesterAction* store = TesterAction::instance();
    store->defaultFilePath = actionsDir->filePath(QStringLiteral("actions.json"));
    store->currentFilePath.clear();
    store->actionMap.clear();
    QFile::remove(store->defaultFilePath);
}

void tst_InterfanceWidget::frameAndPages()
{
    kbtest::RecordingDialogs dialogs;
    InterfanceWidget w(nullptr);
    QCOMPARE(w.windowTitle(), QStringLiteral("Kaldor-Bench"));
    QCOMPARE(w.size(), QSize(1200, 800));
    QStackedWidget* stack = w.pageStackWidget();
    QCOMPARE(stack->count(), 4);
    QCOMPARE(stack->widget(0), static_cast<QWidget*>(w.configurationPage()));
    QCOMPARE(stack->widget(1), static_cast<QWidget*>(w.parameterPage()));
    QCOMPARE(stack->widget(2), static_cast<QWidget*>(w.pressurePage()));
    QCOMPARE(stack->widget(3), static_cast<QWidget*>(w.updatePage()));
    QCOMPARE(w.configurationPage()->jointFields.size(), 12);

    // Six operation buttons, two to a row; only Enable and Disable check.
    const QList<QPushButton*> ops = w.operations().buttons;
    const QStringList captions = {"打开配置", "刷新配置", "保存当前位置", "初始位置", "Enable", "Disable"};
    QCOMPARE(ops.size(), 6);
    auto* grid = qobject_cast<QGridLayout*>(ops.first()->parentWidget()->layout());
    QVERIFY(grid);
    QCOMPARE(qobject_cast<QGroupBox*>(ops.first()->parentWidget())->title(), QStringLiteral("设备操作"));
    // Index n sits at row n / 2 and column n % 2, so Disable, index 5, is at row 2, column 1.
    for (int n = 0; n < 6; ++n) {
        QPushButton* b = ops.at(n);
        QCOMPARE(b->property("operation").toString(), captions.at(n));
        QCOMPARE(b->property("buttonIndex").toInt(), n);
        QCOMPARE(b->isCheckable(), n >= 4);
        QCOMPARE(b->size(), QSize(80, 80));
        int row = -1, column = -1, rs = 0, cs = 0;
        grid->getItemPosition(grid->indexOf(b), &row, &column, &rs, &cs);
        QCOMPARE(row, n / 2);
        QCOMPARE(column, n % 2);
        // Every icon is drawn and loads.
        QVERIFY2(!b->findChild<QLabel*>(QStringLiteral("operationIcon"))->pixmap().isNull(), qPrintable(captions.at(n)));
    }

    // Seven status values, all "未连接" in red; the dock starts hidden.
    QCOMPARE(w.statusValues().size(), 7);
    for (QLabel* l : w.statusValues()) {
        QCOMPARE(l->text(), QStringLiteral("未连接"));
        QVERIFY(l->styleSheet().contains("red"));
    }
    QCOMPARE(w.dock()->windowTitle(), QStringLiteral("控制面板"));
    QVERIFY(w.dock()->isHidden());
    QCOMPARE(w.jointSidebar()->cardTitles.size(), 12);
    QCOMPARE(w.navigation().widget->width(), 60);

    // The left panel stays on every page.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QStringList navCaptions = {"主界面", "关节参数", "压力矩阵", "固件升级"};
    for (int page : {1, 2, 3, 0}) {
        QPushButton* b = w.navigation().buttons.at(page);
        QCOMPARE(b->findChild<QLabel*>(QStringLiteral("navText"))->text(), navCaptions.at(page));
        b->click();
        QCOMPARE(w.currentPageIndex(), page);
        QCOMPARE(stack->currentIndex(), page);
        QVERIFY(w.leftPanelWidget()->isVisible());
    }
}

void tst_InterfanceWidget::connectTicksAndDisconnect()
{
    Rig rig;
    rig.sim.run([](SimVarkoHand& d) {
        d.setSerialNumber("SN-2024-W0000000007");
        d.setDeviceId(7);
        d.setErrorCode(5);
    });
    QVERIFY(rig.connect());
    const QList<QLabel*> values = rig.w->statusValues();
    const auto& c = *rig.w->controller();
    QCOMPARE(values.at(1)->text(), QString::fromStdString(c.softwareVersion));
    QCOMPARE(values.at(6)->text(), QStringLiteral("SN-2024-W0000000007"));
    QCOMPARE(rig.w->updatePage()->serialNumber, QStringLiteral("SN-2024-W0000000007"));
    QVERIFY(rig.w->updatePage()->connected);
    QVERIFY(values.at(0)->styleSheet().contains("green"));

    // The shared checks fail inside a helper, which returns only from itself. Asking
    // currentTestFailed() afterwards keeps this test from going on with a broken state.
    rig.checkTickRequests();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(rig.w->configurationPage()->deviceConnected);
    QTRY_COMPARE_WITH_TIMEOUT(rig.w->configurationPage()->deviceErrorCode.load(), 5, kTimeout);
    QCOMPARE(values.at(4)->text(), QStringLiteral("7"));
    QCOMPARE(values.at(3)->text(), c.enableState != 0 ? QStringLiteral("使能") : QStringLiteral("失能"));
    // The cards show what the hand reports.
    QTRY_COMPARE_WITH_TIMEOUT(rig.w->jointSidebar()->card(0)->valueLabel->text(),
                              QString::number(c.jointPositions[0]), kTimeout);

    // The checks after this run without waiting: the window must be back in its disconnected state
    // when switchOff() returns, including the two pages that keep their own connected flag.
    rig.w->connectSwitch()->switchOff(false);
    QVERIFY(!rig.w->isConnected());
    QCOMPARE(rig.w->statusText()->text(), QStringLiteral("未连接"));
    for (QLabel* l : rig.w->statusValues())
        QCOMPARE(l->text(), QStringLiteral("未连接"));
    QVERIFY(!rig.w->configurationPage()->deviceConnected);
    QVERIFY(!rig.w->updatePage()->connected);
}

void tst_InterfanceWidget::firstTicksSendTheSlidersBack()
{
    Rig rig;
    // Another link first moves the hand away from 0, where the cards'
    // sliders start.
    rig.sim.run([](SimVarkoHand& d) { d.setInstantMotion(true); });
    {
        // This link lives in its own scope and closes its port, since the window opens the same
        // path afterwards. The wait before close() makes sure the command has reached the hand.
        ComPortSerial port;
        varko::VarkoHandController other;
        other.attachPort(&port);
        QVERIFY(port.open(rig.sim.portPath(), 460800));
        uint16_t pose[10] = {1000, 1100, 1200, 1300, 1400, 1500, 1600, 1700, 1800, 1900};
        other.setAllPositions(pose);
        QVERIFY(QTest::qWaitFor([&] { return !rig.framesOf(varko::CmdSetAllPositions).isEmpty(); }, kTimeout));
        port.close();
    }
    rig.clearJournal();
    QVERIFY(rig.connect());
    QVERIFY(QTest::qWaitFor([&] { return rig.framesOf(varko::CmdReadCurrents).size() >= 4; }, kTimeout));
    // The first ticks gave each card the reported position, and each card
    // sent it back as its joint's single command.
    const QList<QByteArray> singles = rig.framesOf(varko::CmdSetPosition);
    // Collects the joints that were commanded. Joint j must carry its own reported value, 1000 +
    // 100 * (j - 1), so joint 3 carries 1200. Ten distinct joints and at most 20 frames allow each
    // card to send in both of the first two ticks, but not more.
    QSet<int> joints;
    for (const QByteArray& f : singles) {
        const int joint = uint8_t(f[6]);
        joints.insert(joint);
        QCOMPARE(u16List(f, 7, 1).first(), 1000 + 100 * (joint - 1));
    }
    QCOMPARE(joints.size(), 10);
    QVERIFY(singles.size() <= 20);
    // Later ticks send none.
    rig.clearJournal();
    // Three more ticks without a single-joint command show that the echo has ended: a slider set
    // to the value it already has emits nothing.
    QVERIFY(QTest::qWaitFor([&] { return rig.framesOf(varko::CmdReadCurrents).size() >= 3; }, kTimeout));
    QVERIFY(rig.framesOf(varko::CmdSetPosition).isEmpty());
}

void tst_InterfanceWidget::tactileOnlyOnThePressurePage()
{
    Rig rig;
    QVERIFY(rig.connectAndSettle());
    rig.checkTactileFollowsThePressurePage(*rig.w);
}

void tst_InterfanceWidget::configurationPageFollowsTheChosenJoint()
{
    Rig rig;
    rig.sim.run([](SimVarkoHand& d) { d.setTemperature(5, -12); });
    QVERIFY(rig.connectAndSettle());
    SplitterWindow* page = rig.w->configurationPage();
    // Chosen directly on the page; the labels follow with a later refresh, hence the waits. Joint
    // numbers count from 1, so joint 5 is jointPositions[4].
    page->selectedJoint = 5;
    // The six texts of joint 5: degrees, angle, temperature (a signed byte),
    // speed, current, load.
    QTRY_COMPARE_WITH_TIMEOUT(page->parameterLabels.at(2)->text(), QStringLiteral("-12"), kTimeout);
    const auto& c = *rig.w->controller();
    QTRY_COMPARE_WITH_TIMEOUT(page->parameterLabels.at(0)->text(),
                              QString::number(InterfanceWidget::jointDegrees(5, c.jointPositions[4]), 'f', 2),
                              kTimeout);
    // A joint outside 1..10 shows zeros.
    page->selectedJoint = 12;
    QTRY_COMPARE_WITH_TIMEOUT(page->parameterLabels.at(0)->text(), QStringLiteral("0.00"), kTimeout);
    QCOMPARE(page->parameterLabels.at(2)->text(), QStringLiteral("0"));
    QCOMPARE(page->parameterLabels.at(4)->text(), QStringLiteral("0"));
}

void tst_InterfanceWidget::parameterListReadsTheJointRegisters()
{
    Rig rig;
    ParameterList* list = rig.w->parameterPage();
    // Disconnected: nothing is sent and the values stay.
    const QList<int> before = rig.dataColumn();
    list->jointSelector()->setCurrentIndex(3);
    QCOMPARE(rig.dataColumn(), before);
    QVERIFY(rig.framesOf(varko::CmdReadJointParameters).isEmpty());

    QVERIFY(rig.connectAndSettle());
    const auto& c = *rig.w->controller();
    // index is the selector's entry, one below the joint number sent in byte 6. picks names, row
    // by row, which entry of the controller's registerValues the list shows. Joints 7 and 9 share
    // one set of picks and joints 1 and 5 another, so a change to either selection has to be made
    // here too.
    struct Case {
        int index;
        QList<int> picks;
    };
    const QList<Case> cases = {
        {6, {0, 4, 5, 9, 15, 16, 17, 18, 19, 20}}, // joint 7, a side swing
        {0, {0, 4, 5, 9, 16, 20, 23, 27, 29, 34}}, // joint 1
        {8, {0, 4, 5, 9, 15, 16, 17, 18, 19, 20}}, // joint 9
        {4, {0, 4, 5, 9, 16, 20, 23, 27, 29, 34}}, // joint 5
    };
    // The selector was left at index 3 by the disconnected part, so the first case, index 6, is a
    // real change of selection, and so is each one after it. The frame and the values are compared
    // without waiting: the read has to be complete when setCurrentIndex() returns.
    for (const Case& k : cases) {
        rig.clearJournal();
        list->jointSelector()->setCurrentIndex(k.index);
        const QList<QByteArray> reads = rig.framesOf(varko::CmdReadJointParameters);
        QCOMPARE(reads.size(), 1);
        QCOMPARE(int(uint8_t(reads.first()[6])), k.index + 1);
        QList<int> expected;
        for (int at : k.picks)
            expected << c.registerValues.at(size_t(at));
        QCOMPARE(rig.dataColumn(), expected);
        // Without this, a list that shows zeros in every row would pass against registers that
        // were never filled.
        QVERIFY(expected != QList<int>(10, 0)); // the simulated hand's registers are not all zero
    }
}

void tst_InterfanceWidget::initialPositionAndAllJointCommands()
{
    Rig rig;
    // While disconnected the command goes nowhere, and nothing breaks.
    rig.w->operations().buttons.at(3)->click();
    QVERIFY(rig.framesOf(varko::CmdSetAllPositions).isEmpty());

    QVERIFY(rig.connectAndSettle());
    rig.clearJournal();
    rig.w->operations().buttons.at(3)->click();
    QVERIFY(QTest::qWaitFor([&] { return !rig.framesOf(varko::CmdSetAllPositions).isEmpty(); }, kTimeout));
    // The fixed initial pose, joint 1 first: joints 4, 7 and 9 go to 2048 and the rest to 4000.
    QCOMPARE(u16List(rig.framesOf(varko::CmdSetAllPositions).first(), 6, 10),
             (QList<int>{4000, 4000, 4000, 2048, 4000, 4000, 2048, 4000, 2048, 4000}));

    // Twelve values from the configuration page: the first ten are sent.
    rig.clearJournal();
    // The page has twelve joint fields but the hand's command carries ten positions, so 21 and 22
    // are dropped.
    emit rig.w->configurationPage()->sendAllPosSignal({11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22});
    QVERIFY(QTest::qWaitFor([&] { return !rig.framesOf(varko::CmdSetAllPositions).isEmpty(); }, kTimeout));
    QCOMPARE(u16List(rig.framesOf(varko::CmdSetAllPositions).first(), 6, 10),
             (QList<int>{11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));

    // A short vector is completed with the reported positions.
    std::array<uint16_t, 10> reported {};
    std::copy(rig.w->controller()->jointPositions.begin(), rig.w->controller()->jointPositions.end(),
              reported.begin());
    rig.clearJournal();
    emit rig.w->configurationPage()->sendAllPosSignal({300, 301});
    QVERIFY(QTest::qWaitFor([&] { return !rig.framesOf(varko::CmdSetAllPositions).isEmpty(); }, kTimeout));
    const QList<int> sent = u16List(rig.framesOf(varko::CmdSetAllPositions).first(), 6, 10);
    QCOMPARE(sent.mid(0, 2), (QList<int>{300, 301}));
    for (int i = 2; i < 10; ++i)
        QCOMPARE(sent.at(i), int(reported[size_t(i)]));
}

void tst_InterfanceWidget::saveCurrentPosition()
{
    Rig rig;
    QVERIFY(rig.connectAndSettle());
    QPushButton* save = rig.w->operations().buttons.at(2);
    const QString file = TesterAction::instance()->defaultFilePath;

    // The store adds to an existing actions file and never creates one.
    rig.dialogs.textAnswers.enqueue(QStringLiteral("grip"));
    // ignoreMessage() has to come before the click. It also acts as a check: the test fails if the
    // expected message does not appear.
    QTest::ignoreMessage(QtDebugMsg, "保存失败");
    save->click();
    QVERIFY(!QFile::exists(file));
    QFile empty(file);
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.write("[]");
    empty.close();

    // Cancelled and empty names save nothing.
    rig.dialogs.textAnswers.enqueue(QString());
    QTest::ignoreMessage(QtDebugMsg, "input nullptr");
    save->click();
    rig.dialogs.textAnswers.enqueue(QStringLiteral(""));
    QTest::ignoreMessage(QtDebugMsg, "input nullptr");
    save->click();
    QCOMPARE(rig.dialogs.textLabels, QStringList(3, QStringLiteral("请输入动作名称")));

    rig.dialogs.textAnswers.enqueue(QStringLiteral("grip"));
    std::array<uint16_t, 10> reported {};
    std::copy(rig.w->controller()->jointPositions.begin(), rig.w->controller()->jointPositions.end(),
              reported.begin());
    save->click(); // no event runs between the copy above and the save
    QFile in(file);
    QVERIFY(in.open(QIODevice::ReadOnly));
    const QJsonArray actions = QJsonDocument::fromJson(in.readAll()).array();
    QCOMPARE(actions.size(), 1);
    const QJsonObject grip = actions.first().toObject();
    QCOMPARE(grip.value("name").toString(), QStringLiteral("grip"));
    for (int j = 1; j <= 10; ++j)
        QCOMPARE(grip.value(QStringLiteral("pos_axis_%1").arg(j)).toInt(), int(reported[size_t(j - 1)]));
    // The hand has ten joints, but the saved action has twelve position keys, the last two 0. The
    // -1 default tells a stored 0 from a missing key.
    QCOMPARE(grip.value("pos_axis_11").toInt(-1), 0);
    QCOMPARE(grip.value("pos_axis_12").toInt(-1), 0);
    // The configuration page's lists are not refreshed by a save.
    QCOMPARE(rig.w->configurationPage()->configList->findText("grip"), -1);
}

void tst_InterfanceWidget::reloadRefreshesTheLists()
{
    Rig rig;
    SplitterWindow* page = rig.w->configurationPage();
    const QString file = TesterAction::instance()->defaultFilePath;
    // A file that cannot be read leaves the lists alone.
    QFile bad(file);
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("{ not json");
    bad.close();
    const int before = page->configList->count();
    rig.w->operations().buttons.at(1)->click();
    QCOMPARE(page->configList->count(), before);

    QJsonObject fist;
    fist.insert("name", "fist");
    for (int j = 1; j <= 10; ++j)
        fist.insert(QStringLiteral("pos_axis_%1").arg(j), 100 * j);
    QFile good(file);
    QVERIFY(good.open(QIODevice::WriteOnly | QIODevice::Truncate));
    good.write(QJsonDocument(QJsonArray{fist}).toJson());
    good.close();
    // The same button that left the lists alone for the unreadable file must pick up the valid
    // one, and it fills both the configuration list and the step lists.
    rig.w->operations().buttons.at(1)->click();
    QVERIFY(page->configList->findText("fist") >= 0);
    QVERIFY(page->stepLists.at(0)->findText("fist") >= 0);
}

void tst_InterfanceWidget::dockAndFlash()
{
    // Declared before the window so that it outlives it; it records the warnings that Enable and
    // Disable raise at the end.
    kbtest::RecordingDialogs dialogs;
    InterfanceWidget w(nullptr);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QPushButton* open = w.operations().buttons.at(0);
    QVERIFY(open->styleSheet().isEmpty());
    QTest::mouseClick(open, Qt::LeftButton);
    QVERIFY(w.dock()->isVisible());
    QCOMPARE(w.dockWidgetArea(w.dock()), Qt::RightDockWidgetArea);
    // The flash colours the button and ends where it began.
    QTRY_VERIFY_WITH_TIMEOUT(open->styleSheet().contains(QStringLiteral("background-color: rgb("))
                                 && !open->styleSheet().contains(QStringLiteral("rgb(57, 57, 57)")),
                             1000);
    // The animation is a child of its button while it runs and must be gone afterwards. rgb(57,
    // 57, 57) is the resting colour, which the wait above excluded in order to catch the flash
    // under way.
    QTRY_COMPARE_WITH_TIMEOUT(open->findChildren<QVariantAnimation*>().size(), 0, 3000);
    QVERIFY(open->styleSheet().contains(QStringLiteral("rgb(57, 57, 57)")));
    QTest::mouseClick(open, Qt::LeftButton);
    QVERIFY(!w.dock()->isVisible());
    // Two quick clicks run two flashes.
    QTest::mouseClick(w.operations().buttons.at(1), Qt::LeftButton);
    QTest::mouseClick(w.operations().buttons.at(1), Qt::LeftButton);
    // Both animations exist at once, so the second click neither replaces the first flash nor
    // waits for it.
    QCOMPARE(w.operations().buttons.at(1)->findChildren<QVariantAnimation*>().size(), 2);
    // Enable and Disable are not flashed; without a hand to confirm them
    // each says so, and neither stays down.
    w.operations().buttons.at(4)->click();
    w.operations().buttons.at(5)->click();
    QVERIFY(!w.operations().buttons.at(4)->isChecked());
    QVERIFY(!w.operations().buttons.at(5)->isChecked());
    QCOMPARE(dialogs.messageLines(), (QStringList{"警告|使能失败", "警告|失能失败"}));
    QCOMPARE(w.operations().buttons.at(5)->findChildren<QVariantAnimation*>().size(), 0);
}

// With a hand that confirms them, Enable and Disable are exclusive.
void tst_InterfanceWidget::enableAndDisableAreExclusive()
{
    Rig rig;
    QVERIFY(rig.connectAndSettle());
    QPushButton* enable = rig.w->operations().buttons.at(4);
    QPushButton* disable = rig.w->operations().buttons.at(5);
    enable->click();
    QVERIFY(enable->isChecked());
    disable->click();
    QVERIFY(!enable->isChecked());
    QVERIFY(disable->isChecked());
    QVERIFY(rig.dialogs.messages.isEmpty());
    // Asks the hand itself, since the buttons only show what the window believes.
    QVERIFY(!rig.sim.get<bool>([](SimVarkoHand& d) { return d.enabled(); }));
}

void tst_InterfanceWidget::cardsCommandTheirJoints()
{
    Rig rig;
    QVERIFY(rig.connectAndSettle());
    ModernSidebar* sidebar = rig.w->jointSidebar();
    QCOMPARE(sidebar->card(2)->titleLabel->text(), QStringLiteral("3#拇指弯曲"));
    rig.clearJournal();
    // The card at index 2 is joint 3. The frame carries the joint number in byte 6 and the
    // position from byte 7.
    sidebar->card(2)->slider->setValue(1500);
    QVERIFY(QTest::qWaitFor([&] { return !rig.framesOf(varko::CmdSetPosition).isEmpty(); }, kTimeout));
    const QByteArray f = rig.framesOf(varko::CmdSetPosition).first();
    QCOMPARE(int(uint8_t(f[6])), 3);
    QCOMPARE(u16List(f, 7, 1).first(), 1500);
    // A reserved card commands nothing.
    rig.clearJournal();
    // Cards 10 and 11 stand for joints 11 and 12, beyond the hand's ten. Two further ticks give a
    // wrongly sent command time to show up in the journal.
    sidebar->card(10)->slider->setValue(1234);
    sidebar->card(11)->slider->setValue(2345);
    QVERIFY(QTest::qWaitFor([&] { return rig.framesOf(varko::CmdReadCurrents).size() >= 2; }, kTimeout));
    QVERIFY(rig.framesOf(varko::CmdSetPosition).isEmpty());
}

void tst_InterfanceWidget::testerPlaysOnTheHand()
{
    Rig rig;
    // The file must exist before the refresh click, and the click must come before
    // setCurrentText(), which can only choose an entry that the step list already has.
    writeOpenAction();
    rig.w->operations().buttons.at(1)->click();
    QVERIFY(rig.connectAndSettle());

    SplitterWindow* page = rig.w->configurationPage();
    page->stepLists.at(0)->setCurrentText("open");
    page->intervalFields.at(0)->setText("1000");
    page->endlessBox->setChecked(true);
    rig.clearJournal();
    page->onStartTester();
    QVERIFY(page->isTesterRunning());
    QVERIFY(QTest::qWaitFor([&] { return !rig.framesOf(varko::CmdSetAllPositions).isEmpty(); }, kTimeout));
    QCOMPARE(u16List(rig.framesOf(varko::CmdSetAllPositions).first(), 6, 10),
             (QList<int>{51, 52, 53, 54, 55, 56, 57, 58, 59, 60}));
    // The window goes while its tester runs: the tester stops and is joined.
    rig.w.reset();
}

// The configuration page's tester plays one step a second on hand A; inside
// the pause the operator switches off, picks hand B and switches on.
void tst_InterfanceWidget::aReconnectionInATesterPauseSendsNothingToTheNewHand()
{
    Rig rig;
    kbtest::SimDeviceThread<SimVarkoHand> second;
    // Both hands are announced, or the port selector could not offer the second; the wait below
    // gives the selector time to list it.
    serialsim::writeAnnouncement({{QStringLiteral("varko"), rig.sim.portPath()},
                                  {QStringLiteral("varko"), second.portPath()}});
    writeOpenAction();
    rig.w->operations().buttons.at(1)->click();
    QTRY_VERIFY_WITH_TIMEOUT(rig.w->portSelector()->items().contains(second.portPath()), kTimeout);
    QVERIFY(rig.connectAndSettle());
    const QList<int> step{51, 52, 53, 54, 55, 56, 57, 58, 59, 60};
    // The run's steps among a hand's all-joint commands (the first refreshes
    // send the hand its own positions too).
    const auto stepsOf = [&](kbtest::SimDeviceThread<SimVarkoHand>& hand) {
        int n = 0;
        for (const JournalEntry& e : hand.get<QList<JournalEntry>>([](SimVarkoHand& d) { return d.journal(); }))
            n += e.cmd == varko::CmdSetAllPositions && u16List(e.frame, 6, 10) == step;
        return n;
    };

    SplitterWindow* page = rig.w->configurationPage();
    page->stepLists.at(0)->setCurrentText("open");
    page->intervalFields.at(0)->setText("1000");
    page->endlessBox->setChecked(true);
    page->onStartTester();
    QVERIFY(QTest::qWaitFor([&] { return stepsOf(rig.sim) > 0; }, kTimeout));
    // The shared check gets three callables: the switch from hand A to hand B, the number of steps
    // hand B has received, and a wait for three refreshes of hand B. A step sent to B before those
    // refreshes would be in its journal ahead of them, so the count is conclusive after the wait.
    windowchecks::checkRunEndsWithItsHand(
        *page,
        [&] {
            rig.w->connectSwitch()->switchOff(false);
            rig.w->portSelector()->setCurrentText(second.portPath());
            rig.w->connectSwitch()->switchOn(false);
        },
        [&] { return stepsOf(second); },
        [&] {
            // Three refreshes of hand B, each behind what went before it.
            return rig.w->isConnected() && QTest::qWaitFor([&] {
                int ticks = 0;
                for (const JournalEntry& e : second.get<QList<JournalEntry>>([](SimVarkoHand& d) { return d.journal(); }))
                    ticks += e.cmd == varko::CmdReadCurrents;
                return ticks >= 3;
            }, kTimeout);
        });
}

void tst_InterfanceWidget::updateRelaysAndRefreshPeriod()
{
    Rig rig;
    QVERIFY(rig.connectAndSettle());
    QCOMPARE(rig.w->refreshTimer()->interval(), 150);
    // An update request stops the refresh; the final reconnection restarts
    // it every 500 ms.
    rig.clearJournal();
    emit rig.w->updatePage()->sendOtaNoCheckRequet(QByteArray(1, char(0xCD)), 1);
    // Read straight after the emit, without an event loop in between: the refresh must already be
    // off when the update request returns.
    QVERIFY(!rig.w->refreshTimer()->isActive());
    emit rig.w->updatePage()->resert_signal(0, 2);
    QVERIFY(rig.w->refreshTimer()->isActive());
    QCOMPARE(rig.w->refreshTimer()->interval(), 500);
    QVERIFY(rig.w->connectSwitch()->isConnected());
    // The status relay hands the controller's value to the page.
    rig.w->controller()->otaStatus.store(7);
    emit rig.w->updatePage()->obtain_upgrade_return_value(true);
    QCOMPARE(rig.w->updatePage()->otaStatus.load(), 7);
    // The version rule of the checksum.
    QCOMPARE(rig.w->checkSWVersion(QStringLiteral("15.0.0")), 2);
    QCOMPARE(rig.w->checkSWVersion(QStringLiteral("15.0.1")), 1);
}

void tst_InterfanceWidget::hangUpDisconnects()
{
    Rig rig;
    QVERIFY(rig.connect());
    const QList<QLabel*> joint = rig.w->configurationPage()->parameterLabels;
    // Waits until live values have replaced the "--", otherwise the last comparison would pass
    // without the window having reset anything.
    QTRY_VERIFY_WITH_TIMEOUT(joint.at(0)->text() != QStringLiteral("--"), kTimeout);
    rig.checkHangUpWarns(*rig.w);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!rig.w->configurationPage()->deviceConnected);
    // The joint's values are no longer live.
    QCOMPARE(windowchecks::texts(joint), QStringList(joint.size(), QStringLiteral("--")));
}

void tst_InterfanceWidget::englishTexts()
{
    // Installed before any window is built, because a widget's texts are translated when they are
    // set. Declared first, it also stays until both windows are gone.
    windowchecks::English english;
    QVERIFY(english.isLoaded());
    kbtest::RecordingDialogs dialogs;
    const auto groupTitles = [](SerialHandWindow& w) {
        QStringList titles;
        for (QGroupBox* box : w.leftPanelWidget()->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly))
            titles << box->title();
        return titles;
    };
    {
        InterfanceWidget w(nullptr);
        QCOMPARE(groupTitles(w), (QStringList{"Device Connection", "Device Operations", "Device Status"}));
        QStringList captions;
        for (QPushButton* b : w.operations().buttons)
            captions << b->property("operation").toString();
        QCOMPARE(captions, (QStringList{"Open Configuration", "Refresh Configuration", "Save Current Position",
                                        "Initial Position", "Enable", "Disable"}));
        QCOMPARE(w.navigation().buttons.at(1)->findChild<QLabel*>(QStringLiteral("navText"))->text(),
                 QStringLiteral("Joint Parameters"));
        QCOMPARE(w.statusValues().first()->text(), QStringLiteral("Disconnected"));
        QCOMPARE(w.dock()->windowTitle(), QStringLiteral("Control Panel"));
        QStringList labels;
        for (QLabel* l : w.findChildren<QLabel*>())
            labels << l->text();
        QVERIFY(labels.contains(QStringLiteral("Software Version")));
        QVERIFY(labels.contains(QStringLiteral("Port:")));
        // The configuration page's own texts.
        QVERIFY(labels.contains(QStringLiteral("Position Range (deg):")));
    }
    {
        // The serial main window's shared texts come through the same base.
        InterfanceNewWidge w(QStringLiteral("2.7.2"), 10);
        QCOMPARE(groupTitles(w), (QStringList{"Device Connection", "Device Operations and Status"}));
        // A path that does not exist makes the opening fail, which brings up the warning whose
        // English text is checked.
        w.portSelector()->setCurrentText(QStringLiteral("/dev/no-such-port"));
        w.connectSwitch()->switchOn(false);
        QCOMPARE(dialogs.messageLines().last(),
                 QStringLiteral("Warning|Failed to open serial port or it is already open"));
    }
}

QTEST_MAIN(tst_InterfanceWidget)
#include "tst_interfancewidget.moc"
