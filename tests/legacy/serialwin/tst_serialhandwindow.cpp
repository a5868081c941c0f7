// The serial hand window against the simulated serial hand over a
// pseudo-terminal, through the real transport and controller.
#include "app/AppPaths.h"
#include "app/FileLog.h"
#include "backends/engineering/ErrorData.h"
#include "legacy/pressure/PressureDisplayWidget.h"
#include "legacy/pressure/SensorGridWidget.h"
#include "legacy/serial/protocol/ComPortSerial.h"
#include "legacy/serial/protocol/VarkoHandController.h"
#include "legacy/serial/window/ActionsFile.h"
#include "legacy/serial/window/Axis.h"
#include "legacy/serial/window/FixedPrefixLineEdit.h"
#include "legacy/serial/window/TripCycle.h"
#include "legacy/serial/window/Widget.h"
#include "serialsim/SimAnnouncement.h"
#include "serialsim/SimVarkoHand.h"
#include "support/BlockedFolder.h"
#include "support/FileSizeLimit.h"
#include "support/LimitedSave.h"
#include "support/NameClash.h"
#include "support/RecordingDialogs.h"
#include "support/SimDeviceThread.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTranslator>
#include <QTreeWidget>

#include <atomic>
#include <memory>
#include <optional>

using serialsim::Fault;
using serialsim::JournalEntry;
using serialsim::SimVarkoHand;

namespace {

// Upper limit in milliseconds for the polled waits. They end as soon as their condition holds, so
// the length costs time only in a failing test.
constexpr int kTimeout = 8000;

// Joint i gets base + 10 * i, so base 1000 gives 1010 to 1100. Each joint has a value of its own,
// which makes swapped or shifted joints show up in a comparison. Axes 11 and 12 are present but
// zero, since the file format asks for twelve.
QJsonObject action(const QString& name, int base)
{
    QJsonObject o;
    o.insert(QStringLiteral("name"), name);
    for (int i = 1; i <= 10; ++i)
        o.insert(QStringLiteral("pos_axis_%1").arg(i), base + 10 * i);
    o.insert(QStringLiteral("pos_axis_11"), 0);
    o.insert(QStringLiteral("pos_axis_12"), 0);
    return o;
}

// The ten values that action() writes for the same base, in the form in which payloadU16 reads
// them from a frame. Tests name an action by its base and compare the two.
QList<quint16> positionsOf(int base)
{
    QList<quint16> p;
    for (int i = 1; i <= 10; ++i)
        p.append(quint16(base + 10 * i));
    return p;
}

// The entries are out of alphabetical order and hold the cases the loader must tell apart. Half
// has a string where a number belongs and is dropped. Big has 70000, which wraps to 4464, and
// 12.5, which reads as 0. The names a and A differ only in case, and B carries an extra key that a
// later save has to keep.
QByteArray defaultActions()
{
    QJsonObject b = action(QStringLiteral("B"), 2000);
    b.insert(QStringLiteral("note"), QStringLiteral("kept"));
    QJsonObject half = action(QStringLiteral("Half"), 100);
    half.insert(QStringLiteral("pos_axis_7"), QStringLiteral("100"));
    QJsonObject big = action(QStringLiteral("Big"), 0);
    big.insert(QStringLiteral("pos_axis_1"), 70000);
    big.insert(QStringLiteral("pos_axis_2"), 12.5);
    const QJsonArray array {b, action(QStringLiteral("a"), 3000), action(QStringLiteral("A"), 1000), half, big};
    return QJsonDocument(array).toJson();
}

// The payload begins at byte 6 and holds 16-bit values with the low byte first, so value i sits in
// bytes 6 + 2i and 7 + 2i. The frame must have at least 6 + 2 * count bytes.
QList<quint16> payloadU16(const QByteArray& frame, int count)
{
    QList<quint16> values;
    // The casts to uint8_t come first because char may be signed: a low byte of 0xF0 would
    // otherwise extend to a negative number and spoil the high byte when the two are combined.
    for (int i = 0; i < count; ++i)
        values.append(quint16(uint8_t(frame[6 + 2 * i]) | (uint8_t(frame[7 + 2 * i]) << 8)));
    return values;
}

// One window together with all it talks to: a simulated hand on its own port, an actions file in a
// temporary folder, and a recorder that answers and logs the dialogs. The window is declared last,
// so those partners are built before it and destroyed after it.
struct Rig {
    QTemporaryDir dir;
    kbtest::RecordingDialogs dialogs;
    kbtest::SimDeviceThread<SimVarkoHand> sim;
    // Stands still until a test moves it. It matters only to a test that installs it as the
    // controller's tick source, and it is atomic so that such a source can read it from any
    // thread.
    std::atomic<int64_t> clock {0};
    QString actionsPath;
    // What the window reported while it was being built. It is moved here so that dialogs.messages
    // starts empty and a test sees only the messages that it causes itself.
    QStringList constructionMessages;
    std::unique_ptr<Widget> w;

    explicit Rig(const QByteArray& actions = defaultActions())
    {
        actionsPath = dir.filePath(QStringLiteral("actions.json"));
        // A null array means that no file is written at all, which is how a test gets a missing
        // actions file. An empty but non-null array would still create an empty file.
        if (!actions.isNull()) {
            QFile f(actionsPath);
            if (f.open(QIODevice::WriteOnly))
                f.write(actions);
        }
        // The path has to be in place before the window is built, because the constructor already
        // loads the actions and reports what it finds wrong with them.
        ActionsFile::overrideDefaultPath(actionsPath);
        serialsim::writeAnnouncement({{QStringLiteral("varko"), sim.portPath()}});
        w = std::make_unique<Widget>();
        constructionMessages = dialogs.messageLines();
        dialogs.messages.clear();
    }
    // The window goes first, while the simulated hand and the dialog recorder still exist. Only
    // then is the path override lifted, so the window never sees another actions path during its
    // life.
    ~Rig()
    {
        w.reset();
        ActionsFile::overrideDefaultPath(QString());
    }

    // findChild gives null for an unknown name and the callers use the result unchecked, so a name
    // passed here must match the form's object name letter by letter.
    template <class T>
    T* find(const QString& name) const { return w->findChild<T*>(name); }
    QLabel* label(const char* name) const { return find<QLabel>(QString::fromLatin1(name)); }
    QPushButton* button(const char* name) const { return find<QPushButton>(QString::fromLatin1(name)); }
    QLineEdit* edit(const QString& name) const { return find<QLineEdit>(name); }
    QComboBox* combo(const QString& name) const { return find<QComboBox>(name); }
    QCheckBox* check(const char* name) const { return find<QCheckBox>(QString::fromLatin1(name)); }

    // Waits for the port list to offer the simulated hand, picks it, connects.
    bool connect()
    {
        QComboBox* ports = combo(QStringLiteral("combo_serial_list"));
        const QString path = sim.portPath();
        // The list is filled by the window's own periodic refresh, so the loop keeps the event
        // loop turning in 20 ms steps until the path turns up or the time is over.
        QDeadlineTimer deadline(kTimeout);
        while (ports->findText(path) < 0 && !deadline.hasExpired())
            QTest::qWait(20);
        // Looks again after the loop, which may have ended by timeout. Without this check an index
        // of -1 would clear the selection and the connect would be tried with no port.
        if (ports->findText(path) < 0)
            return false;
        ports->setCurrentIndex(ports->findText(path));
        button("btn_connect")->click();
        // Read straight after the click: the attempt has to be finished by the time click()
        // returns. True means that the window counts itself connected, not that the hand has
        // answered.
        return w->isConnected();
    }
    // Waits for three refreshes after the connect (each asks the error code
    // first), past those in which the tiles follow the hand.
    void pastInitialSync()
    {
        // Each refresh asks command 13 once, so three such frames in the journal mean three
        // refreshes. After a clearJournal the count begins again and the wait is longer.
        QDeadlineTimer deadline(kTimeout);
        while (framesOf(13).size() < 3 && !deadline.hasExpired())
            QTest::qWait(20);
        // The third request has reached the hand but its replies may still be on the way, so the
        // window gets a little longer to take them in.
        QTest::qWait(50);
    }
    // The lambda runs against the simulated hand and the entries come back as a copy, so a caller
    // can go through them while further frames arrive.
    QList<JournalEntry> journal() { return sim.get<QList<JournalEntry>>([](SimVarkoHand& d) { return d.journal(); }); }
    void clearJournal() { sim.run([](SimVarkoHand& d) { d.clearJournal(); }); }
    // Whole frames of one command in the order in which the hand took them, header included.
    // Payload offsets therefore start at 6.
    QList<QByteArray> framesOf(uint8_t cmd)
    {
        QList<QByteArray> frames;
        for (const JournalEntry& e : journal())
            if (e.cmd == cmd)
                frames.append(e.frame);
        return frames;
    }
    // Command 8 is the plain position command for all joints. Only the first ten values are taken,
    // so the helper also fits a frame that carries more behind them.
    QList<QList<quint16>> positionCommands(uint8_t cmd = 8)
    {
        QList<QList<quint16>> steps;
        for (const QByteArray& f : framesOf(cmd))
            steps.append(payloadU16(f, 10));
        return steps;
    }
    // The tester log's lines without their time stamps.
    QStringList logLines() const
    {
        QStringList lines;
        const QStringList raw = find<QTextBrowser>(QStringLiteral("text_tester_log"))->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Cuts at the first ": " only, so a message that has the same characters inside, such as
        // the one ending in an error code, stays whole.
        for (const QString& line : raw)
            lines.append(line.section(QStringLiteral(": "), 1));
        return lines;
    }
    int faultRows() const { return int(w->faultList()->records().size()); }
    // Boxes without a name in the list are set to None, so one call fixes all four. A name that a
    // box does not offer gives index -1 and leaves that box with no current entry.
    void selectTesterActions(const QStringList& names)
    {
        for (int i = 0; i < 4; ++i) {
            QComboBox* c = combo(QStringLiteral("combo_tester_action_list_%1").arg(i + 1));
            c->setCurrentIndex(c->findText(i < names.size() ? names[i] : QStringLiteral("None")));
        }
    }
    // Sets as many boxes as there are values. The others keep what the form or an earlier call put
    // there.
    void setIntervals(const QList<int>& ms)
    {
        for (int i = 0; i < ms.size(); ++i)
            edit(QStringLiteral("line_tester_interval_%1").arg(i + 1))->setText(QString::number(ms[i]));
    }
};

// Created in initTestCase and deleted in cleanupTestCase, so the folder exists only while the
// tests run and not during static initialisation.
QTemporaryDir* portsDir = nullptr;

} // namespace

// Tests of the window build a Rig, work its named controls and then read either the widgets or the
// frames that the hand journalled. Commands appear as plain numbers: 13 asks the error code, 8
// sends all positions, 50 is the compound step, 6 moves one joint, 15 plays an internal action, 40
// sets the report interval, and 18 to 20 are the tactile reads. Widget changes that depend on a
// reply are polled, because they arrive with a later refresh.
class TestSerialHandWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        portsDir = new QTemporaryDir;
        QVERIFY(portsDir->isValid());
        // Set before the first Rig announces its port. The file lies in a folder with a unique
        // name, which keeps the announced ports private to this run.
        qputenv("KALDOR_SERIALSIM_PORTS_FILE", portsDir->filePath(QStringLiteral("ports")).toLocal8Bit());
    }
    void cleanupTestCase() { delete portsDir; }

    void formNamesAndDefaults();
    void englishTexts();
    void missingActionsFileAtConstruction();
    void portListRefresh();
    void connectShowsStatus();
    void aSecondHandIsMetAfresh();
    void neverAnsweringHandDropsAtFirstRefresh();
    void ticksSendFourReadsWithoutTactile();
    void tactileViewAddsItsReadsAndFillsGrids();
    void hangUpDisconnects();
    void silenceDisconnectsByTheClock();
    void faultText_data();
    void faultText();
    void faultListDeduplicates_data();
    void faultListDeduplicates();
    void faultRecordedAgainAfterReconnect();
    void tilesFollowThreeRefreshesAfterEachConnect();
    void detailPanel();
    void buttonsThatActAtOnce();
    void reportIntervalBoxReturnsOnRefusal();
    void actionsLoaded();
    void actionPlayer();
    void refreshReportsResult();
    void saveCurrentPositionUpserts();
    void openConfigurationUsesDesktop();
    void torque_data();
    void torque();
    void agingOrderAndCounts();
    void agingRepeatZero();
    void agingStopInAWait();
    void agingStopsOnFault();
    void agingStartRightAfterStopRunsOneLoop();
    void agingNoActionWarns();
    void compoundSteps();
    void compoundBeforeAnyStart();
    void csvRowsReadBack();
    void csvNameCleaned();
    void csvRunsWithinOneSecondKeepTheirFiles();
    void csvLogThatCannotBeWrittenSaysSo_data();
    void csvLogThatCannotBeWrittenSaysSo();
    void oneClickSets();
    void testerLogSave();
    void stepLoopPlaysAndStops();
    void stepLoopThroughThePage();
    void closingWhileWorkersRun();
};

void TestSerialHandWindow::formNamesAndDefaults()
{
    Rig rig;
    // The names are the form's object names as they are, odd spellings such as
    // btn_teseter_clear_log included. The other tests find their controls by them, so a control
    // renamed in the form has to be renamed here as well.
    const QStringList names {
        "tab_function", "tab", "tab_action_player", "tab_2", "tab_3", "groupBox", "groupBox_4", "groupBox_2",
        "check_cvp_enable", "label_95", "line_cvp_interval", "label_96", "line", "label_48", "spin_detail_cur_axis",
        "btn_detail_switch", "btn_axis_plot", "label_85", "line_detail_pos_range", "label_86", "label_99", "line_vel",
        "label_101", "label_88", "line_detail_pos_deg", "label_87", "label_100", "line_cur", "label_91", "label_89",
        "line_detail_motor_temp", "label_90", "label_97", "line_detail_motor_load", "label_98", "label_25",
        "combo_action_player_list", "btn_action_player_load", "btn_action_player_play", "label_84",
        "spin_action_player_internal_id", "btn_action_player_internal_play", "label_6", "label_7", "label_8",
        "label_9", "label_14", "label_32", "label_33", "label_34", "label_35", "label_36", "label_37", "label_38",
        "label_20", "label_21", "label_26", "label_27", "label_49", "label_50", "label_51", "label_52", "label_23",
        "line_tester_repeat_time", "check_tester_infinite_repeat", "check_tester_action_check",
        "check_tester_compound", "auto_tester_action", "btn_tester_start", "label_5", "label_count",
        "text_tester_log", "btn_tester_save_log", "btn_teseter_clear_log", "label", "combo_serial_list", "label_2",
        "combo_baudrate_list", "label_3", "label_connect_state", "btn_connect", "btn_disconnect", "label_43",
        "label_device_type", "label_44", "label_sw_ver", "label_45", "label_hw_ver", "label_46",
        "label_enable_state", "label_47", "label_error_code", "label_4", "label_device_id", "btn_enable",
        "btn_disable", "btn_update_actions", "btn_save", "btn_open_action_2", "btn_open_action", "btn_current_pos",
        "btn_save_current_pos", "btn_pressmaix", "label_24", "label_31", "label_40", "label_42", "label_75",
        "label_74", "label_76", "label_80", "label_81", "label_78", "label_29", "label_30", "label_39", "label_41",
        "label_73", "label_72", "label_71", "label_77", "label_79", "label_82"};
    // The numbered families are generated because their count is part of the contract: twelve
    // player axes, ten torque boxes and four pairs of action and interval.
    QStringList numbered;
    for (int i = 1; i <= 12; ++i)
        numbered << QStringLiteral("line_action_player_axis_%1").arg(i);
    for (int i = 1; i <= 10; ++i)
        numbered << QStringLiteral("le_moment_%1").arg(i);
    for (int i = 1; i <= 4; ++i)
        numbered << QStringLiteral("combo_tester_action_list_%1").arg(i) << QStringLiteral("line_tester_interval_%1").arg(i);
    // The form's own controls: not those inside the tiles, the fault list
    // or the action cycle page, which name theirs on their own.
    const auto formChildren = [&](const QString& name) {
        int count = 0;
        const auto found = rig.w->findChildren<QWidget*>(name);
        for (QWidget* widget : found) {
            bool nested = false;
            // Walks up the parents to the window. One tile, fault list or cycle page on the way is
            // enough to mark the control as nested, however deep it sits.
            for (QWidget* p = widget->parentWidget(); p && p != rig.w.get(); p = p->parentWidget())
                nested = nested || qobject_cast<Axis*>(p) || qobject_cast<corvane::hmi::ErrorData*>(p)
                    || qobject_cast<TripCycle*>(p);
            count += nested ? 0 : 1;
        }
        return count;
    };
    // Exactly one is required. A missing control counts 0, and a duplicate counts 2, which
    // findChild would hide by returning one of them.
    for (const QString& name : names + numbered)
        QVERIFY2(formChildren(name) == 1, qPrintable(name));

    QCOMPARE(rig.w->size(), QSize(1150, 780));
    auto* tabs = rig.find<QTabWidget>(QStringLiteral("tab_function"));
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(tabs->tabText(2), QStringLiteral("老化测试复合控制"));
    // The action cycle page exists and is parented to its tab, yet the tab is hidden and its page
    // disabled, so an operator cannot reach it.
    QVERIFY(!tabs->isTabVisible(3));
    QVERIFY(!rig.find<QWidget>(QStringLiteral("tab_3"))->isEnabled());
    QVERIFY(rig.w->actionCyclePage());
    QCOMPARE(rig.w->actionCyclePage()->parentWidget(), rig.find<QWidget>(QStringLiteral("tab_3")));
    auto* joint = rig.find<QSpinBox>(QStringLiteral("spin_detail_cur_axis"));
    QCOMPARE(joint->minimum(), 1);
    QCOMPARE(joint->maximum(), 10);
    // The spin box cuts a value beyond its maximum instead of refusing it: 12 becomes 10.
    joint->setValue(12);
    QCOMPARE(joint->value(), 10);
    auto* internal = rig.find<QSpinBox>(QStringLiteral("spin_action_player_internal_id"));
    QCOMPARE(internal->value(), 1);
    QCOMPARE(internal->maximum(), 99);
    QCOMPARE(rig.combo(QStringLiteral("combo_baudrate_list"))->currentText(), QStringLiteral("460800"));
    QCOMPARE(rig.combo(QStringLiteral("combo_baudrate_list"))->itemText(1), QStringLiteral("2400"));
    QCOMPARE(rig.label("label_connect_state")->text(), QStringLiteral("未连接"));
    QVERIFY(!rig.button("btn_disconnect")->isEnabled());
    QCOMPARE(rig.edit(QStringLiteral("le_moment_10"))->text(), QStringLiteral("300"));
    // Four characters allow up to 9999, so out-of-range torques can still be typed and have to be
    // handled by the conversion.
    QCOMPARE(rig.edit(QStringLiteral("le_moment_10"))->maxLength(), 4);
    QCOMPARE(rig.edit(QStringLiteral("line_tester_repeat_time"))->maxLength(), 5);
    QCOMPARE(rig.label("label_78")->text(), QStringLiteral("10#力矩"));
    QCOMPARE(rig.check("auto_tester_action")->text(), QStringLiteral("一键带载老化"));
    QCOMPARE(rig.check("auto_tester_action")->layoutDirection(), Qt::RightToLeft);
    // The tiles are numbered from 1 and are direct children of the window.
    for (int k = 1; k <= 10; ++k) {
        QVERIFY(rig.w->tile(k));
        QCOMPARE(rig.w->tile(k)->parentWidget(), rig.w.get());
    }
}

void TestSerialHandWindow::englishTexts()
{
    QTranslator english;
    // Loaded and installed before the window exists, because the form's texts are translated while
    // it is built.
    QVERIFY(english.load(QStringLiteral(":/i18n/app_en_US.qm")));
    QVERIFY(QCoreApplication::installTranslator(&english));
    {
        // The inner block ends the window's life before the translator is removed, so the window
        // never lives through a change of language.
        Rig rig;
        QCOMPARE(rig.button("btn_connect")->text(), QStringLiteral("Connect"));
        QCOMPARE(rig.find<QTabWidget>(QStringLiteral("tab_function"))->tabText(2), QStringLiteral("Aging Test Composite Control"));
        QCOMPARE(rig.label("label_78")->text(), QStringLiteral("10# Torque"));
        QCOMPARE(rig.check("auto_tester_action")->text(), QStringLiteral("One-Click Loaded Aging Test"));
        QCOMPARE(rig.label("label_4")->text(), QStringLiteral("Device ID:"));
        QCOMPARE(rig.label("label_connect_state")->text(), QStringLiteral("Disconnected"));
    }
    // The later tests expect the Chinese texts. A failed check returns before this line, and then
    // the translator's own destructor takes it out of the application.
    QCoreApplication::removeTranslator(&english);
}

void TestSerialHandWindow::missingActionsFileAtConstruction()
{
    // The null array makes the Rig leave the file out.
    Rig rig {QByteArray()};
    QCOMPARE(rig.constructionMessages,
             QStringList {QStringLiteral("错误|配置文件不存在: ") + rig.actionsPath});
    // Without a file the tester boxes stay entirely empty. That differs from a file whose actions
    // are all unusable, after which each box still offers None.
    QCOMPARE(rig.combo(QStringLiteral("combo_tester_action_list_1"))->count(), 0);
}

void TestSerialHandWindow::portListRefresh()
{
    Rig rig;
    // This hand is running but not announced yet, so its port must not be offered at first. Only
    // the announcement makes a port visible.
    kbtest::SimDeviceThread<SimVarkoHand> second;
    QComboBox* ports = rig.combo(QStringLiteral("combo_serial_list"));
    QTRY_VERIFY_WITH_TIMEOUT(ports->findText(rig.sim.portPath()) >= 0, kTimeout);
    QVERIFY(ports->findText(second.portPath()) < 0);
    // A port that appears is listed within a refresh or two, the list
    // refilled and the first entry selected.
    serialsim::writeAnnouncement({{QStringLiteral("varko"), rig.sim.portPath()}, {QStringLiteral("varko"), second.portPath()}});
    QTRY_VERIFY_WITH_TIMEOUT(ports->findText(second.portPath()) >= 0, kTimeout);
    QCOMPARE(ports->currentIndex(), 0);
    // An unchanged list keeps the operator's choice.
    ports->setCurrentIndex(ports->findText(second.portPath()));
    // Time for further refreshes that find the same two ports. Refilling the box each time would
    // put the selection back on its first entry.
    QTest::qWait(700);
    QCOMPARE(ports->currentText(), second.portPath());
}

void TestSerialHandWindow::connectShowsStatus()
{
    Rig rig;
    // Set before connecting, because the version is asked as part of the connect and shown when it
    // ends.
    rig.sim.run([](SimVarkoHand& d) { d.setSoftwareVersion(2, 3, 4); });
    QVERIFY(rig.connect());
    QCOMPARE(rig.label("label_connect_state")->text(), QStringLiteral("设备在线"));
    // The click has already filled these labels, so they are compared without polling. The enable
    // state and error code below need a refresh and are polled.
    QCOMPARE(rig.label("label_device_id")->text(), QStringLiteral("1"));
    QCOMPARE(rig.label("label_device_type")->text(), QStringLiteral("3"));
    QCOMPARE(rig.label("label_sw_ver")->text(), QStringLiteral("2.3.4"));
    QCOMPARE(rig.label("label_hw_ver")->text(), QStringLiteral("2.0.0"));
    // The enable state asked last arrives after the labels are filled; the
    // next refresh shows it.
    QTRY_COMPARE_WITH_TIMEOUT(rig.label("label_enable_state")->text(), QStringLiteral("使能"), kTimeout);
    QVERIFY(!rig.button("btn_connect")->isEnabled());
    QVERIFY(!rig.combo(QStringLiteral("combo_serial_list"))->isEnabled());
    QVERIFY(!rig.combo(QStringLiteral("combo_baudrate_list"))->isEnabled());
    QVERIFY(rig.button("btn_disconnect")->isEnabled());
    // Version, angles, serial number and enable state, in that order.
    const auto cmds = rig.sim.get<QList<uint8_t>>([](SimVarkoHand& d) { return d.journalCommands(); });
    QCOMPARE(cmds.mid(0, 4), (QList<uint8_t> {205, 16, 194, 2}));
    QTRY_COMPARE_WITH_TIMEOUT(rig.label("label_error_code")->text(), QStringLiteral("0x0"), kTimeout);

    // Disconnecting sets the enable label back as well, since nothing is known of the hand any
    // more, and swaps which of the two buttons can be pressed.
    rig.button("btn_disconnect")->click();
    QVERIFY(!rig.w->isConnected());
    QVERIFY(!rig.w->serialPort().isOpen());
    QCOMPARE(rig.label("label_connect_state")->text(), QStringLiteral("设备离线"));
    QCOMPARE(rig.label("label_enable_state")->text(), QStringLiteral("失能"));
    QVERIFY(rig.button("btn_connect")->isEnabled());
    QVERIFY(!rig.button("btn_disconnect")->isEnabled());

    // A port that cannot be opened leaves the window disconnected.
    rig.combo(QStringLiteral("combo_serial_list"))->clear();
    rig.combo(QStringLiteral("combo_serial_list"))->addItem(rig.dir.filePath(QStringLiteral("no-such-port")));
    rig.button("btn_connect")->click();
    QVERIFY(!rig.w->isConnected());
    QCOMPARE(rig.dialogs.messageLines(), QStringList {QStringLiteral("警告|打开串口失败")});
}

// Disconnected from one hand and connected to another of another id: the
// window shows the second hand's identity, and its refreshes reach it.
void TestSerialHandWindow::aSecondHandIsMetAfresh()
{
    Rig rig;
    kbtest::SimDeviceThread<SimVarkoHand> second;
    // Another id and version than the first hand, so that anything kept from the first link shows
    // up in the labels or in the address of a request.
    second.run([](SimVarkoHand& d) {
        d.setDeviceId(5);
        d.setSoftwareVersion(2, 3, 4);
    });
    QVERIFY(rig.connect());
    QCOMPARE(rig.label("label_device_id")->text(), QStringLiteral("1"));
    rig.button("btn_disconnect")->click();
    // Both hands are listed now, so the second one has to be picked by its path and not by its
    // place in the list.
    serialsim::writeAnnouncement({{QStringLiteral("varko"), rig.sim.portPath()}, {QStringLiteral("varko"), second.portPath()}});
    QComboBox* ports = rig.combo(QStringLiteral("combo_serial_list"));
    QTRY_VERIFY_WITH_TIMEOUT(ports->findText(second.portPath()) >= 0, kTimeout);
    ports->setCurrentIndex(ports->findText(second.portPath()));
    rig.button("btn_connect")->click();
    QVERIFY(rig.w->isConnected());
    QCOMPARE(rig.label("label_device_id")->text(), QStringLiteral("5"));
    QCOMPARE(rig.label("label_sw_ver")->text(), QStringLiteral("2.3.4"));
    // Drops the frames of the connect itself, so that only requests from later refreshes are
    // counted.
    second.run([](SimVarkoHand& d) { d.clearJournal(); });
    // The count runs over the second hand's journal and takes only requests with a good check. Two
    // of them show that the refresh keeps reaching this hand and did not just get through once.
    QTRY_VERIFY_WITH_TIMEOUT(second.get<int>([](SimVarkoHand& d) {
        int answered = 0;
        for (const JournalEntry& e : d.journal())
            answered += e.cmd == 13 && e.checkOk ? 1 : 0; // the refresh's error code request, to its id
        return answered;
    }) >= 2, kTimeout);
}

void TestSerialHandWindow::neverAnsweringHandDropsAtFirstRefresh()
{
    Rig rig;
    // Silent before the connect, so no request of this link is ever answered.
    rig.sim.run([](SimVarkoHand& d) { d.setSilent(true); });
    // An open port is enough for the connect to succeed. Whether a hand is there is left to the
    // refresh to find out.
    QVERIFY(rig.connect());
    // 2047 is the id shown as long as no hand has given its own.
    QCOMPARE(rig.label("label_device_id")->text(), QStringLiteral("2047"));
    QCOMPARE(rig.label("label_connect_state")->text(), QStringLiteral("设备在线"));
    QTRY_VERIFY_WITH_TIMEOUT(!rig.w->isConnected(), kTimeout);
    QCOMPARE(rig.dialogs.messageLines(), QStringList {QStringLiteral("警告|设备掉线")});
    QCOMPARE(rig.label("label_connect_state")->text(), QStringLiteral("设备离线"));
}

void TestSerialHandWindow::ticksSendFourReadsWithoutTactile()
{
    Rig rig;
    QVERIFY(rig.connect());
    rig.clearJournal();
    // The clear may fall inside a tick and leave up to three of its four frames. Of fourteen
    // entries at least eleven then remain after the trimming, enough for the two whole ticks
    // compared below.
    QTRY_VERIFY_WITH_TIMEOUT(rig.journal().size() >= 14, kTimeout);
    QList<uint8_t> cmds;
    for (const JournalEntry& e : rig.journal())
        cmds.append(e.cmd);
    // Each tick writes its frames together; skip a tick cut by the clear.
    while (!cmds.isEmpty() && cmds.first() != 13)
        cmds.removeFirst();
    QVERIFY(cmds.size() >= 8);
    QCOMPARE(cmds.mid(0, 8), (QList<uint8_t> {13, 9, 12, 10, 13, 9, 12, 10}));
    // 18, 19 and 20 read the tactile sensors and are sent only with the pressure view open, which
    // keeps the refresh short otherwise.
    QVERIFY(!cmds.contains(18) && !cmds.contains(19) && !cmds.contains(20));
}

void TestSerialHandWindow::tactileViewAddsItsReadsAndFillsGrids()
{
    Rig rig;
    QVERIFY(rig.connect());
    rig.button("btn_pressmaix")->click();
    QVERIFY(!rig.w->pressureWindow()->isHidden());
    rig.clearJournal();
    // With the view open a tick has seven frames. A cut tick leaves up to six, so twenty-one
    // entries hold the fourteen compared below.
    QTRY_VERIFY_WITH_TIMEOUT(rig.journal().size() >= 21, kTimeout);
    QList<uint8_t> cmds;
    for (const JournalEntry& e : rig.journal())
        cmds.append(e.cmd);
    while (!cmds.isEmpty() && cmds.first() != 13)
        cmds.removeFirst();
    QCOMPARE(cmds.mid(0, 14), (QList<uint8_t> {13, 9, 12, 10, 18, 19, 20, 13, 9, 12, 10, 18, 19, 20}));
    // The finger grids take the record's sixteen bytes, last byte first.
    QTRY_VERIFY_WITH_TIMEOUT(rig.w->handController().tactileRecord(1)[24] != 0, kTimeout);
    const std::vector<uint8_t> thumb = rig.w->handController().tactileRecord(1);
    // Called right after the record was copied, with no event loop in between, so the grid is
    // filled from the same record as the copy.
    rig.w->pushTactileData();
    const QList<int> shown = rig.w->pressureWindow()->grids().at(0)->values();
    QCOMPARE(shown.size(), 16);
    // Cell i is compared with record byte 9 + i, so bytes 9 to 24 cover the sixteen cells.
    for (int i = 0; i < 16; ++i)
        QCOMPARE(shown[i], int(thumb[size_t(9 + i)]));
    // The sixth grid is larger than a finger's: 25 cells in place of 16.
    QCOMPARE(rig.w->pressureWindow()->grids().at(5)->values().size(), 25);
    rig.w->pressureWindow()->hide();
}

void TestSerialHandWindow::hangUpDisconnects()
{
    Rig rig;
    QVERIFY(rig.connect());
    // Has to be registered before the hang-up. The test also fails if the warning does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[ComPortSerial\\] port error"));
    rig.sim.run([](SimVarkoHand& d) { d.hangUp(); });
    QTRY_VERIFY_WITH_TIMEOUT(!rig.w->isConnected(), kTimeout);
    // A lost port has a message of its own, unlike the one for a hand that has gone quiet while
    // its port stays open. Exactly one message may appear, however many requests were under way.
    QCOMPARE(rig.dialogs.messageLines(), QStringList {QStringLiteral("警告|串口已断开")});
    QCOMPARE(rig.label("label_connect_state")->text(), QStringLiteral("设备离线"));
}

void TestSerialHandWindow::silenceDisconnectsByTheClock()
{
    Rig rig;
    QVERIFY(rig.connect());
    // From here on the controller's time stands still unless the test advances it, so the real
    // length of the waits below does not count as silence.
    rig.w->handController().setTickSource([&rig] { return rig.clock.load(); });
    QTest::qWait(600);
    QVERIFY(rig.w->isConnected());
    rig.sim.run([](SimVarkoHand& d) { d.setSilent(true); });
    QTest::qWait(300); // replies already on their way land first
    // The constant stands for 15 s and 10000000 ticks for one second, so this jump stays just
    // below the limit. The link has to survive it.
    rig.clock += varko::VarkoHandController::kOfflineAfterTicks - 10000000; // 14 s of silence
    QTest::qWait(600);
    QVERIFY(rig.w->isConnected());
    // Two more seconds bring the silence to 16 s. The next refresh then drops the link with the
    // message for a quiet hand.
    rig.clock += 20000000; // past 15 s
    QTRY_VERIFY_WITH_TIMEOUT(!rig.w->isConnected(), kTimeout);
    QCOMPARE(rig.dialogs.messageLines(), QStringList {QStringLiteral("警告|设备掉线")});
}

// The rows sit on the edges of the code ranges. 0x01 and 0x10 share a text while 0x11 already
// falls to the general one, and likewise 0x21 and 0x30. From 0x101 on each code stands alone, and
// 0x106 is past the last known one.
void TestSerialHandWindow::faultText_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("0x01") << 0x01 << "电机堵转";
    QTest::newRow("0x10") << 0x10 << "电机堵转";
    QTest::newRow("0x11") << 0x11 << "其他异常";
    QTest::newRow("0x21") << 0x21 << "电机过温";
    QTest::newRow("0x30") << 0x30 << "电机过温";
    QTest::newRow("0x41") << 0x41 << "电机电流异常";
    QTest::newRow("0x70") << 0x70 << "电机通讯异常";
    QTest::newRow("0x81") << 0x81 << "通讯异常";
    QTest::newRow("0x91") << 0x91 << "其他异常";
    QTest::newRow("0x101") << 0x101 << "通讯异常";
    QTest::newRow("0x102") << 0x102 << "电机初始化异常";
    QTest::newRow("0x103") << 0x103 << "触觉传感器初始化异常";
    QTest::newRow("0x104") << 0x104 << "自动校准故障";
    QTest::newRow("0x105") << 0x105 << "参数错误";
    QTest::newRow("0x106") << 0x106 << "其他异常";
}

void TestSerialHandWindow::faultText()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(Widget::faultText(uint16_t(code)), text);
}

// A row is added when a code differs from the last one recorded. Zero is not recorded and does not
// make the list forget: 1, 1, 0, 1 gives one row, while 1, 2, 1 gives three.
void TestSerialHandWindow::faultListDeduplicates_data()
{
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("persists, clears, returns: one row") << QList<int> {0x01, 0x01, 0x00, 0x01} << QStringList {"0x1"};
    QTest::newRow("changes: a row each") << QList<int> {0x01, 0x02, 0x01} << QStringList {"0x1", "0x2", "0x1"};
    QTest::newRow("over-temperature") << QList<int> {0x21} << QStringList {"0x21"};
}

void TestSerialHandWindow::faultListDeduplicates()
{
    QFETCH(QList<int>, codes);
    QFETCH(QStringList, rows);
    Rig rig;
    QVERIFY(rig.connect());
    for (int code : codes) {
        rig.sim.run([code](SimVarkoHand& d) { d.setErrorCode(uint16_t(code)); });
        // The label and the fault list are fed by the same tick.
        const QString shown = QStringLiteral("0x") + QString::number(code, 16);
        QTRY_COMPARE_WITH_TIMEOUT(rig.label("label_error_code")->text(), shown, kTimeout);
        // Further refreshes bring the same code again meanwhile, so a row added on each of them
        // would be seen in the count.
        QTest::qWait(300);
    }
    const auto records = rig.w->faultList()->records();
    QStringList codesShown;
    for (const QStringList& r : records) {
        codesShown.append(r.at(1));
        // Turns the shown code back into a number, leaving out its 0x, and asks for the text of
        // that number. This checks that both columns belong to the same code.
        QCOMPARE(r.at(2), Widget::faultText(uint16_t(r.at(1).mid(2).toInt(nullptr, 16))));
        QVERIFY(QTime::fromString(r.at(0), QStringLiteral("HH:mm:ss zzz")).isValid());
    }
    QCOMPARE(codesShown, rows);
    // Faults are collected while the list is closed. Opening it only shows the rows that are
    // already there.
    QVERIFY(rig.w->faultList()->isHidden());
    rig.button("btn_open_action_2")->click();
    QVERIFY(rig.w->faultList()->isVisible());
    rig.w->faultList()->hide();
}

void TestSerialHandWindow::faultRecordedAgainAfterReconnect()
{
    Rig rig;
    QVERIFY(rig.connect());
    rig.sim.run([](SimVarkoHand& d) { d.setErrorCode(0x21); });
    // One row, although the code is read again on each refresh.
    QTRY_COMPARE_WITH_TIMEOUT(rig.faultRows(), 1, kTimeout);
    rig.button("btn_disconnect")->click();
    QVERIFY(rig.connect());
    // The code is still there: the new link enters it again.
    QTRY_COMPARE_WITH_TIMEOUT(rig.faultRows(), 2, kTimeout);

    // Gone after a reconnect: an aging run is not ended by the old fault.
    rig.sim.run([](SimVarkoHand& d) { d.setErrorCode(0); });
    // Reconnecting is what clears the recorded fault. Within the same link the recorded code would
    // end the run at its first step, even with the hand reporting zero.
    rig.button("btn_disconnect")->click();
    QVERIFY(rig.connect());
    rig.selectTesterActions({QStringLiteral("A")});
    rig.setIntervals({50});
    rig.edit(QStringLiteral("line_tester_repeat_time"))->setText(QStringLiteral("2"));
    rig.button("btn_tester_start")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!rig.w->isTesterRunning(), kTimeout);
    // The run must end by its count. The log is printed on failure because it tells which of the
    // possible ends was taken.
    QVERIFY2(rig.logLines().contains(QStringLiteral("执行次数已完成")), qPrintable(rig.logLines().join('/')));
    QCOMPARE(rig.logLines().filter(QStringLiteral("设备出错")).size(), 0);
}

void TestSerialHandWindow::tilesFollowThreeRefreshesAfterEachConnect()
{
    Rig rig;
    // The hand reaches a target at once, so the position read back equals the commanded one and
    // can be compared exactly.
    rig.sim.run([](SimVarkoHand& d) { d.setInstantMotion(true); });
    QVERIFY(rig.connect());
    // spin_pos is the target the operator sets, and label_pos_state the position read from the
    // hand. The test depends on keeping the two apart.
    auto spinOf = [&](int k) { return rig.w->tile(k)->findChild<QSpinBox*>(QStringLiteral("spin_pos"))->value(); };
    auto stateOf = [&](int k) { return rig.w->tile(k)->findChild<QLabel*>(QStringLiteral("label_pos_state"))->text(); };
    QTRY_COMPARE_WITH_TIMEOUT(spinOf(1), int(rig.sim.get<uint16_t>([](SimVarkoHand& d) { return d.positions()[0]; })), kTimeout);
    rig.pastInitialSync();
    uint16_t target[10] = {1111, 1222, 1333, 1444, 1555, 1666, 1777, 1888, 1999, 2111};
    // Sent through the controller directly, past the tiles, so a changed spin box could only come
    // from a refresh.
    rig.w->handController().setAllPositions(target);
    QTRY_COMPARE_WITH_TIMEOUT(stateOf(1), QStringLiteral("1111"), kTimeout);
    QVERIFY(spinOf(1) != 1111); // left to the operator
    rig.button("btn_disconnect")->click();
    QVERIFY(rig.connect());
    // A new connect opens the three refreshes again, and the tiles take up the position at which
    // the hand was left.
    QTRY_COMPARE_WITH_TIMEOUT(spinOf(1), 1111, kTimeout);
    QCOMPARE(spinOf(10), 2111);
}

void TestSerialHandWindow::detailPanel()
{
    Rig rig;
    auto* tabs = rig.find<QTabWidget>(QStringLiteral("tab_function"));
    tabs->setCurrentIndex(1);
    // Brings the first tab to the front as well as choosing the joint, so a tile's detail button
    // works from any tab.
    rig.w->ShowAxisSlot(7);
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(rig.find<QSpinBox>(QStringLiteral("spin_detail_cur_axis"))->value(), 7);

    varko::VarkoHandController& hand = rig.w->handController();
    // Written straight into the controller. The window is not connected, so no refresh can
    // overwrite the values before they are shown.
    hand.jointPositions[0] = 2048;
    hand.jointPositions[1] = 0;
    // Temperatures are stored as unsigned bytes but are signed: -5 is kept as 251 and has to be
    // shown as -5 again.
    hand.temperatures[0] = uint8_t(int8_t(-5));
    hand.currents[0] = 321;
    hand.positionReplySpeeds[0] = 77;
    hand.angles[0] = 12.345678f;
    rig.find<QSpinBox>(QStringLiteral("spin_detail_cur_axis"))->setValue(1);
    rig.button("btn_detail_switch")->click();
    // Joint 1 maps 2048 to 20 degrees. The scale and offset differ by joint, as 0 gives -100
    // degrees on joint 2 further down.
    QCOMPARE(rig.edit(QStringLiteral("line_detail_pos_deg"))->text(), QStringLiteral("20.00"));
    // The angle is printed with six significant digits, so 12.345678 becomes 12.3457.
    QCOMPARE(rig.edit(QStringLiteral("line_detail_pos_range"))->text(), QStringLiteral("12.3457"));
    QCOMPARE(rig.edit(QStringLiteral("line_detail_motor_temp"))->text(), QStringLiteral("-5"));
    // The line_vel field shows the currents array and line_cur the positionReplySpeeds array. The
    // object names do not tell this, so the two lines fix it.
    QCOMPARE(rig.edit(QStringLiteral("line_vel"))->text(), QStringLiteral("321"));
    QCOMPARE(rig.edit(QStringLiteral("line_cur"))->text(), QStringLiteral("77"));
    QCOMPARE(rig.edit(QStringLiteral("line_detail_motor_load"))->text(), QStringLiteral("0"));
    rig.w->ShowAxisSlot(2);
    QCOMPARE(rig.edit(QStringLiteral("line_detail_pos_deg"))->text(), QStringLiteral("-100.00"));
    QCOMPARE(Widget::positionToDegrees(10, 4096), 90.0);
    // Joints beyond the tenth have no conversion and give 0 whatever the position is.
    QCOMPARE(Widget::positionToDegrees(11, 4096), 0.0);
}

void TestSerialHandWindow::buttonsThatActAtOnce()
{
    Rig rig;
    // Disconnected: the initial position goes to a closed port; nothing leaves.
    rig.button("btn_current_pos")->click();
    QVERIFY(rig.journal().isEmpty());
    QVERIFY(rig.connect());
    rig.clearJournal();
    rig.button("btn_current_pos")->click();
    QTRY_COMPARE_WITH_TIMEOUT(rig.positionCommands().size(), 1, kTimeout);
    // The initial position is fixed and is sent as one plain command for all joints, without
    // asking the operator.
    QCOMPARE(rig.positionCommands().first(), (QList<quint16> {4000, 4000, 4000, 2048, 4000, 4000, 2048, 4000, 2048, 4000}));

    rig.button("btn_disable")->click();
    QCOMPARE(rig.label("label_enable_state")->text(), QStringLiteral("失能"));
    QVERIFY(!rig.sim.get<bool>([](SimVarkoHand& d) { return d.enabled(); }));
    // The hand now refuses the enable command, command 1. The label has to follow the hand's
    // answer and not the click, so it stays at disabled.
    rig.sim.run([](SimVarkoHand& d) { d.setFault(1, Fault::Refused); });
    rig.button("btn_enable")->click();
    QCOMPARE(rig.label("label_enable_state")->text(), QStringLiteral("失能"));
    rig.button("btn_save")->click();
    // Command 5 is the save. It is left without a reply, after one save that was answered, so both
    // outcomes appear in the message list.
    rig.sim.run([](SimVarkoHand& d) { d.setFault(5, Fault::NoReply); });
    rig.button("btn_save")->click();
    QCOMPARE(rig.dialogs.messageLines(), (QStringList {QStringLiteral("警告|使能失败"), QStringLiteral("提示|保存成功"),
                                                        QStringLiteral("警告|保存失败")}));

    // A tile's position request goes out as a single-joint command.
    rig.clearJournal();
    // A position above the range is cut to 4096 and still sent. Joint 11 does not exist, and its
    // request is dropped.
    rig.w->SetPosiionSlot(3, 5000);
    rig.w->SetPosiionSlot(11, 100);
    QTRY_COMPARE_WITH_TIMEOUT(rig.framesOf(6).size(), 1, kTimeout);
    const QByteArray f = rig.framesOf(6).first();
    // In the single-joint frame byte 6 is the joint number, counted from 1, and bytes 7 and 8 are
    // the position with the low byte first.
    QCOMPARE(uint8_t(f[6]), uint8_t(3));
    QCOMPARE(uint8_t(f[7]) | (uint8_t(f[8]) << 8), 4096);
}

void TestSerialHandWindow::reportIntervalBoxReturnsOnRefusal()
{
    Rig rig;
    QVERIFY(rig.connect());
    QCheckBox* box = rig.check("check_cvp_enable");
    // The interval is read when the box is toggled, so the text has to be there first.
    rig.edit(QStringLiteral("line_cvp_interval"))->setText(QStringLiteral("25"));
    box->setChecked(true);
    QVERIFY(box->isChecked());
    QVERIFY(rig.dialogs.messages.isEmpty());
    // Read without polling: the window waits for the hand's reply to this command, so the frame is
    // in the journal once setChecked returns.
    const QByteArray f = rig.framesOf(40).last();
    QCOMPARE(uint8_t(f[6]) | (uint8_t(f[7]) << 8), 25);
    rig.sim.run([](SimVarkoHand& d) { d.setFault(40, Fault::NoReply); });
    // The hand does not answer the request to switch off, so the box has to go back to checked,
    // the state the hand is still in. Exactly one warning follows, so putting the box back must
    // not send another request.
    box->setChecked(false);
    QVERIFY(box->isChecked());
    QCOMPARE(rig.dialogs.messageLines(), QStringList {QStringLiteral("警告|设置失败")});
}

void TestSerialHandWindow::actionsLoaded()
{
    Rig rig;
    // The string 100 counts as a missing field, and the message names the action and the axis. The
    // whole action is left out, not just the joint.
    QCOMPARE(rig.constructionMessages, QStringList {QStringLiteral("字段缺失|动作'Half'缺少字段: pos_axis_7")});
    QComboBox* player = rig.combo(QStringLiteral("combo_action_player_list"));
    QStringList listed;
    for (int i = 0; i < player->count(); ++i)
        listed << player->itemText(i);
    // Sorted by character code and not as in the file, so capitals come before small letters and a
    // is last.
    QCOMPARE(listed, (QStringList {"A", "B", "Big", "a"}));
    for (int c = 1; c <= 4; ++c) {
        QComboBox* tester = rig.combo(QStringLiteral("combo_tester_action_list_%1").arg(c));
        // The four usable actions plus None, which comes first.
        QCOMPARE(tester->count(), 5);
        QCOMPARE(tester->itemText(0), QStringLiteral("None"));
        QCOMPARE(tester->itemText(4), QStringLiteral("a"));
    }
    const auto& actions = rig.w->storedActions();
    // 70000 - 65536 = 4464: a whole number too large for 16 bits wraps. 12.5 is no whole number
    // and reads as 0, but neither case rejects the action.
    QCOMPARE(actions.at(QStringLiteral("Big"))[0], uint16_t(4464));
    QCOMPARE(actions.at(QStringLiteral("Big"))[1], uint16_t(0));
    QVERIFY(actions.find(QStringLiteral("Half")) == actions.end());
}

void TestSerialHandWindow::actionPlayer()
{
    Rig rig;
    QComboBox* player = rig.combo(QStringLiteral("combo_action_player_list"));
    player->setCurrentIndex(player->findText(QStringLiteral("B")));
    // Loading fills the ten joints only. A value in box 11 or 12 stays, which the 77 shows.
    rig.edit(QStringLiteral("line_action_player_axis_11"))->setText(QStringLiteral("77"));
    rig.button("btn_action_player_load")->click();
    for (int i = 1; i <= 10; ++i)
        QCOMPARE(rig.edit(QStringLiteral("line_action_player_axis_%1").arg(i))->text(), QString::number(2000 + 10 * i));
    QCOMPARE(rig.edit(QStringLiteral("line_action_player_axis_11"))->text(), QStringLiteral("77"));

    // Disconnected: play sends nothing.
    rig.button("btn_action_player_play")->click();
    rig.button("btn_action_player_internal_play")->click();
    QVERIFY(rig.journal().isEmpty());

    QVERIFY(rig.connect());
    // Played after the refreshes in which the tiles follow the hand, which
    // would otherwise set them back to where the hand stands.
    rig.pastInitialSync();
    rig.clearJournal();
    // Text that is no number plays as 0, and a number above the range is cut to 4096. One faulty
    // box does not hold back the other joints.
    rig.edit(QStringLiteral("line_action_player_axis_3"))->setText(QStringLiteral("abc"));
    rig.edit(QStringLiteral("line_action_player_axis_4"))->setText(QStringLiteral("5000"));
    rig.button("btn_action_player_play")->click();
    QTRY_COMPARE_WITH_TIMEOUT(rig.positionCommands().size(), 1, kTimeout);
    QList<quint16> expected = positionsOf(2000);
    expected[2] = 0;
    expected[3] = 4096;
    QCOMPARE(rig.positionCommands().first(), expected);
    // Playing also sets the tiles to the played targets, so they do not keep showing an older
    // position.
    QCOMPARE(rig.w->tile(1)->findChild<QSpinBox*>(QStringLiteral("spin_pos"))->value(), 2010);

    rig.find<QSpinBox>(QStringLiteral("spin_action_player_internal_id"))->setValue(7);
    rig.button("btn_action_player_internal_play")->click();
    QTRY_COMPARE_WITH_TIMEOUT(rig.framesOf(15).size(), 1, kTimeout);
    QCOMPARE(uint8_t(rig.framesOf(15).first()[6]), uint8_t(7));
}

void TestSerialHandWindow::refreshReportsResult()
{
    Rig rig;
    rig.dialogs.messages.clear();
    QFile f(rig.actionsPath);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Two different faults in one file: X stops at its second axis, and the 5 is no object at all.
    // The first raises a message box, the second only a warning in the log.
    f.write(R"([{"name":"X","pos_axis_1":1}, 5])");
    f.close();
    QTest::ignoreMessage(QtWarningMsg, "跳过非对象元素");
    rig.button("btn_update_actions")->click();
    // The detailed message comes first and the overall result after it. One bad entry is enough
    // for the refresh to report failure.
    QCOMPARE(rig.dialogs.messageLines(), (QStringList {QStringLiteral("字段缺失|动作'X'缺少字段: pos_axis_2"),
                                                        QStringLiteral("警告|更新失败")}));
    // The earlier actions are gone after a refresh that reads no usable one. The player is empty,
    // while a tester box keeps None.
    QCOMPARE(rig.combo(QStringLiteral("combo_action_player_list"))->count(), 0);
    QCOMPARE(rig.combo(QStringLiteral("combo_tester_action_list_2"))->count(), 1);

    rig.dialogs.messages.clear();
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Broken JSON has no action to name, so only the log gets the reason and the operator sees the
    // plain failure.
    f.write("[{");
    f.close();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^JSON parse error:"));
    rig.button("btn_update_actions")->click();
    QCOMPARE(rig.dialogs.messageLines(), QStringList {QStringLiteral("警告|更新失败")});

    rig.dialogs.messages.clear();
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QJsonDocument(QJsonArray {action(QStringLiteral("Only"), 5)}).toJson());
    // The file is closed before the click, so its contents have been written out when the window
    // reads them.
    f.close();
    rig.button("btn_update_actions")->click();
    QCOMPARE(rig.dialogs.messageLines(), QStringList {QStringLiteral("提示|更新成功")});
    QCOMPARE(rig.combo(QStringLiteral("combo_action_player_list"))->itemText(0), QStringLiteral("Only"));
}

void TestSerialHandWindow::saveCurrentPositionUpserts()
{
    Rig rig;
    QVERIFY(rig.connect());
    // Waits for the first positions from the hand. Joint 2 serves as the sign, because the array
    // holds zeros until then.
    QTRY_VERIFY_WITH_TIMEOUT(rig.w->handController().jointPositions[1] != 0, kTimeout);
    // Taken as a copy, so later refreshes cannot change what the saved file is compared with.
    const std::vector<uint16_t> hand = rig.w->handController().positions();
    // Two saves right after each other: both land, "A" in place.
    rig.dialogs.textAnswers.enqueue(QStringLiteral("A"));
    rig.dialogs.textAnswers.enqueue(QStringLiteral("New"));
    rig.button("btn_save_current_pos")->click();
    rig.button("btn_save_current_pos")->click();
    QCOMPARE(rig.dialogs.textLabels, (QStringList {"请输入动作名称:", "请输入动作名称:"}));
    // A file that cannot be opened or parsed gives an empty array, so a read that falls into the
    // middle of a write only makes the polling try again.
    auto readBack = [&] {
        QFile f(rig.actionsPath);
        return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).array() : QJsonArray();
    };
    // The five original entries plus New. A has replaced its old entry and does not add to the
    // count.
    QTRY_COMPARE_WITH_TIMEOUT(readBack().size(), 6, kTimeout);
    // The size alone does not tell whether A has been rewritten, so its first value is awaited as
    // well.
    QTRY_COMPARE_WITH_TIMEOUT(readBack().at(2).toObject().value(QStringLiteral("pos_axis_1")).toInt(), int(hand[0]), kTimeout);
    const QJsonArray array = readBack();
    QStringList names;
    for (const QJsonValue& v : array)
        names << v.toObject().value(QStringLiteral("name")).toString();
    // The order of the file is kept, and Half and Big, which the loader drops or alters, are still
    // there.
    QCOMPARE(names, (QStringList {"B", "a", "A", "Half", "Big", "New"}));
    for (int index : {2, 5}) {
        const QJsonObject saved = array.at(index).toObject();
        // A name and twelve axes. Extra keys would raise the count.
        QCOMPARE(saved.size(), 13);
        for (int i = 1; i <= 10; ++i)
            QCOMPARE(saved.value(QStringLiteral("pos_axis_%1").arg(i)).toInt(), int(hand[size_t(i - 1)]));
        // The default of -1 tells a missing axis from one that is stored as 0.
        QCOMPARE(saved.value(QStringLiteral("pos_axis_11")).toInt(-1), 0);
        QCOMPARE(saved.value(QStringLiteral("pos_axis_12")).toInt(-1), 0);
    }
    QCOMPARE(array.at(0).toObject().value(QStringLiteral("note")).toString(), QStringLiteral("kept"));
    // The window's own list is not changed until "刷新配置".
    QVERIFY(rig.w->storedActions().find(QStringLiteral("New")) == rig.w->storedActions().end());

    // Cancelled, or confirmed empty: nothing is written.
    rig.dialogs.textAnswers.enqueue(QString());
    rig.dialogs.textAnswers.enqueue(QStringLiteral(""));
    QTest::ignoreMessage(QtDebugMsg, "input nullptr");
    rig.button("btn_save_current_pos")->click();
    QTest::ignoreMessage(QtDebugMsg, "input nullptr");
    rig.button("btn_save_current_pos")->click();
    // Saving may finish after the click returns, so a wrong write gets time to show before the
    // count is read.
    QTest::qWait(200);
    QCOMPARE(readBack().size(), 6);
}

void TestSerialHandWindow::openConfigurationUsesDesktop()
{
    Rig rig;
    rig.button("btn_open_action")->click();
    QCOMPARE(rig.dialogs.openedFiles, QStringList {rig.actionsPath});
}

// The results fit text * 127 / 1000 with the fraction cut off: 300 gives 38.1 and so 38, and 1023
// gives 129.9 and so 129. From 1024 on the result is 127, which makes 1023 higher than 1024, and
// both rows hold that edge.
void TestSerialHandWindow::torque_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("300") << "300" << 38;
    QTest::newRow("1000") << "1000" << 127;
    QTest::newRow("1023") << "1023" << 129;
    QTest::newRow("1024") << "1024" << 127;
    QTest::newRow("2000") << "2000" << 127;
    QTest::newRow("0") << "0" << 0;
    QTest::newRow("abc") << "abc" << 0;
    QTest::newRow("empty") << "" << 0;
    // Too large for 16 bits, and treated like text that is no number. Were it wrapped as the
    // action loader does, it would be 4464 and give 127.
    QTest::newRow("past 16 bits") << "70000" << 0;
}

void TestSerialHandWindow::torque()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(int(Widget::torqueFromText(text)), value);
}

void TestSerialHandWindow::agingOrderAndCounts()
{
    Rig rig;
    QVERIFY(rig.connect());
    rig.pastInitialSync();
    // A checked box means plain position commands, command 8. Unchecked, each step goes out as the
    // compound command 50 with speeds and torques.
    rig.check("check_tester_compound")->setChecked(true); // plain position commands
    rig.selectTesterActions({QStringLiteral("A"), QStringLiteral("B")});
    rig.setIntervals({150, 60});
    rig.edit(QStringLiteral("line_tester_repeat_time"))->setText(QStringLiteral("2"));
    rig.clearJournal();
    rig.button("btn_tester_start")->click();
    QVERIFY(rig.w->isTesterRunning());
    QCOMPARE(rig.button("btn_tester_start")->text(), QStringLiteral("停止"));
    // The one-click box is locked during a run, since it would change the actions and the count
    // under the tester.
    QVERIFY(!rig.check("auto_tester_action")->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!rig.w->isTesterRunning(), kTimeout);
    // The steps go box by box within a round: A, B, A, B for two rounds.
    QCOMPARE(rig.positionCommands(), (QList<QList<quint16>> {positionsOf(1000), positionsOf(2000), positionsOf(1000), positionsOf(2000)}));
    // Polled, because the last log lines may reach the text box after the running state has ended.
    QTRY_COMPARE_WITH_TIMEOUT(rig.logLines(), (QStringList {"测试开始", "执行次数已完成", "测试结束, 共循环测试2次"}), kTimeout);
    // The label counts rounds from zero, so two rounds leave it at 1, while the log line gives the
    // full 2.
    QCOMPARE(rig.label("label_count")->text(), QStringLiteral("1"));
    QCOMPARE(rig.button("btn_tester_start")->text(), QStringLiteral("开始测试"));
    QVERIFY(rig.check("auto_tester_action")->isEnabled());
    // The tiles show the last step sent.
    QCOMPARE(rig.w->tile(10)->findChild<QSpinBox*>(QStringLiteral("spin_pos"))->value(), 2100);

    // A single step of the second box waits the first interval after it.
    rig.clearJournal();
    rig.find<QTextBrowser>(QStringLiteral("text_tester_log"))->clear();
    // None in the first box is skipped and takes up no step, so three rounds give three commands
    // of B.
    rig.selectTesterActions({QStringLiteral("None"), QStringLiteral("B")});
    rig.edit(QStringLiteral("line_tester_repeat_time"))->setText(QStringLiteral("3"));
    rig.button("btn_tester_start")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!rig.w->isTesterRunning(), kTimeout);
    QCOMPARE(rig.positionCommands(), (QList<QList<quint16>> {positionsOf(2000), positionsOf(2000), positionsOf(2000)}));
    QTRY_COMPARE_WITH_TIMEOUT(rig.label("label_count")->text(), QStringLiteral("2"), kTimeout);
}

void TestSerialHandWindow::agingRepeatZero()
{
    Rig rig;
    QVERIFY(rig.connect());
    rig.selectTesterActions({QStringLiteral("A")});
    // Text that is no number means zero rounds. The run still starts and ends with its usual log
    // lines, but sends nothing.
    rig.edit(QStringLiteral("line_tester_repeat_time"))->setText(QStringLiteral("x"));
    rig.clearJournal();
    rig.button("btn_tester_start")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!rig.w->isTesterRunning(), kTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(rig.logLines(), (QStringList {"测试开始", "执行次数已完成", "测试结束, 共循环测试0次"}), kTimeout);
    QTest::qWait(100);
    // Both kinds of step command are checked, because the choice between them does not matter when
    // no step may be sent.
    QVERIFY(rig.framesOf(8).isEmpty() && rig.framesOf(50).isEmpty());
}

void TestSerialHandWindow::agingStopInAWait()
{
    Rig rig;
    QVERIFY(rig.connect());
    rig.check("check_tester_compound")->setChecked(true);
    rig.selectTesterActions({QStringLiteral("A"), QStringLiteral("B")});
    rig.setIntervals({5000, 5000});
    // With -1 the run does not end before its first step, as it would with 0, so the stop below
    // meets a running loop.
    rig.edit(QStringLiteral("line_tester_repeat_time"))->setText(QStringLiteral("-1"));
    rig.clearJournal();
    rig.button("btn_tester_start")->click();
    // Once the first step has been sent the loop is in its 5 s wait, which is where the stop has
    // to catch it.
    QTRY_COMPARE_WITH_TIMEOUT(rig.positionCommands().size(), 1, kTimeout);
    QElapsedTimer timer;
    timer.start();
    // The message is printed while the click is handled, so it has to be announced before.
    QTest::ignoreMessage(QtDebugMsg, "测试退出");
    rig.button("btn_tester_start")->click();
    QTRY_COMPARE_WITH_TIMEOUT(rig.w->testerLoopsAlive(), 0, kTimeout);
    // Less than the 5 s interval: the wait must be interrupted and not just run out.
    QVERIFY(timer.elapsed() < 4000);
    // The round under way counts as one, and the line for a completed count is missing because the
    // run was cut short.
    QTRY_COMPARE_WITH_TIMEOUT(rig.logLines(), (QStringList {"测试开始", "测试结束, 共循环测试1次"}), kTimeout);
    QTest::qWait(200);
    // Nothing may follow the end of the run, neither a second closing line nor the step for B.
    QCOMPARE(rig.logLines().size(), 2);
    QCOMPARE(rig.positionCommands().size(), 1);
}

void TestSerialHandWindow::agingStopsOnFault()
{
    Rig rig;
    QVERIFY(rig.connect());
    rig.selectTesterActions({QStringLiteral("A")});
    rig.setIntervals({100});
    rig.check("check_tester_infinite_repeat")->setChecked(true);
    // With the endless box checked the count is ignored, even a 0 that would otherwise end the run
    // at once.
    rig.edit(QStringLiteral("line_tester_repeat_time"))->setText(QStringLiteral("0"));
    rig.button("btn_tester_start")->click();
    QTRY_VERIFY_WITH_TIMEOUT(rig.framesOf(50).size() >= 3, kTimeout); // endless despite 0
    rig.sim.run([](SimVarkoHand& d) { d.setErrorCode(0x21); });
    QTRY_VERIFY_WITH_TIMEOUT(!rig.w->isTesterRunning(), kTimeout);
    // The log gives the code in decimal: 0x21 is 33.
    QTRY_VERIFY_WITH_TIMEOUT(rig.logLines().contains(QStringLiteral("设备出错或设备断线，测试停止。错误码: 33")), kTimeout);
    QVERIFY(rig.logLines().last().startsWith(QStringLiteral("测试结束, 共循环测试")));
    // The recorded fault ends the next start at its first step.
    rig.button("btn_tester_start")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!rig.w->isTesterRunning(), kTimeout);
    // One entry for each of the two runs. The second comes although no new fault was reported in
    // between.
    QCOMPARE(rig.logLines().filter(QStringLiteral("设备出错")).size(), 2);
}

void TestSerialHandWindow::agingStartRightAfterStopRunsOneLoop()
{
    Rig rig;
    QVERIFY(rig.connect());
    rig.check("check_tester_compound")->setChecked(true);
    rig.selectTesterActions({QStringLiteral("A")});
    // Longer than a round of starting and stopping, so each stop finds its loop in a wait.
    rig.setIntervals({2000});
    rig.edit(QStringLiteral("line_tester_repeat_time"))->setText(QStringLiteral("100"));
    for (int round = 0; round < 20; ++round) {
        rig.button("btn_tester_start")->click();
        QVERIFY(rig.w->isTesterRunning());
        // Must be exactly 1 straight after the start. A loop left over from the round before would
        // make it 2 and send its steps alongside the new one.
        QCOMPARE(rig.w->testerLoopsAlive(), 1);
        rig.button("btn_tester_start")->click();
        QVERIFY(!rig.w->isTesterRunning());
    }
    rig.button("btn_tester_start")->click();
    QCOMPARE(rig.w->testerLoopsAlive(), 1);
    // Past an interval: a loop that missed its stop would still be running.
    QTest::qWait(2500);
    QCOMPARE(rig.w->testerLoopsAlive(), 1);
    rig.button("btn_tester_start")->click();
    // The running state ends with the click, but the loop's thread needs a moment to leave, so the
    // count is polled.
    QTRY_COMPARE_WITH_TIMEOUT(rig.w->testerLoopsAlive(), 0, kTimeout);
}

void TestSerialHandWindow::agingNoActionWarns()
{
    Rig rig;
    rig.dialogs.messages.clear();
    // Disconnected: nothing at all.
    rig.button("btn_tester_start")->click();
    QVERIFY(rig.dialogs.messages.isEmpty());
    QVERIFY(rig.connect());
    // Connected but with no action chosen: a warning appears, and neither the tester nor its CSV
    // writer may be started.
    rig.button("btn_tester_start")->click();
    QCOMPARE(rig.dialogs.messageLines(), QStringList {QStringLiteral("警告|未选择任何动作")});
    QVERIFY(!rig.w->isTesterRunning());
    QVERIFY(!rig.w->csvLog()->isRunning());
}

void TestSerialHandWindow::compoundSteps()
{
    Rig rig;
    QVERIFY(rig.connect());
    rig.selectTesterActions({QStringLiteral("A")});
    // Joint 1 gets 1000 and so 127, joint 2 unreadable text and so 0, joint 3 a value above the
    // limit and so 127. The other seven keep the form's 300, which gives 38.
    rig.edit(QStringLiteral("le_moment_1"))->setText(QStringLiteral("1000"));
    rig.edit(QStringLiteral("le_moment_2"))->setText(QStringLiteral("abc"));
    rig.edit(QStringLiteral("le_moment_3"))->setText(QStringLiteral("2000"));
    rig.edit(QStringLiteral("line_tester_repeat_time"))->setText(QStringLiteral("1"));
    rig.clearJournal();
    rig.button("btn_tester_start")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!rig.w->isTesterRunning(), kTimeout);
    const QList<QByteArray> frames = rig.framesOf(50);
    QCOMPARE(frames.size(), 1);
    QCOMPARE(payloadU16(frames[0], 10), positionsOf(1000));
    // Ten values of 8000 follow the ten positions, one for each joint, whatever the torque boxes
    // say.
    QCOMPARE(payloadU16(frames[0], 20).mid(10), QList<quint16>(10, 8000));
    // Twenty 16-bit values take 40 bytes after the 6 of the header, so the torques start at byte
    // 46 with one byte for each joint. In hexadecimal 127 is 7f and 38 is 26.
    QByteArray torques = frames[0].mid(6 + 40, 10);
    QCOMPARE(torques, QByteArray::fromHex("7f007f26262626262626"));
}

void TestSerialHandWindow::compoundBeforeAnyStart()
{
    Rig rig;
    QVERIFY(rig.connect());
    rig.clearJournal();
    // The slot is called without a tester run before it, so the speeds and torques must already
    // have usable values and not wait for a start to fill them.
    rig.w->send_all_pos_slot(positionsOf(500));
    QTRY_COMPARE_WITH_TIMEOUT(rig.framesOf(50).size(), 1, kTimeout);
    const QByteArray frame = rig.framesOf(50).first();
    QCOMPARE(payloadU16(frame, 20).mid(10), QList<quint16>(10, 8000));
    QCOMPARE(frame.mid(46, 10), QByteArray(10, char(38)));
    // A step short of ten joints is not sent at all.
    QTest::ignoreMessage(QtWarningMsg, "[Widget] a step of 4 joint values is not sent; 10 are needed");
    rig.w->send_all_pos_slot({1, 2, 3, 4});
    // Leaves time for a frame that should not come, so that the unchanged count means something.
    QTest::qWait(150);
    QCOMPARE(rig.framesOf(50).size(), 1);
}

void TestSerialHandWindow::csvRowsReadBack()
{
    Rig rig;
    // A negative temperature on one joint, which would appear as 249 if the file were written from
    // the unsigned byte.
    rig.sim.run([](SimVarkoHand& d) { d.setTemperature(2, -7); });
    QVERIFY(rig.connect());
    rig.check("check_tester_action_check")->setChecked(true);
    rig.selectTesterActions({QStringLiteral("A")});
    rig.setIntervals({100});
    // A thousand rounds at 100 ms outlast the test, so the run ends by the button and not by its
    // count.
    rig.edit(QStringLiteral("line_tester_repeat_time"))->setText(QStringLiteral("1000"));
    rig.button("btn_tester_start")->click();
    QVERIFY(rig.w->csvLog()->isRunning());
    // Counted by the writer itself, so at least three rows are in the file before the run is
    // stopped.
    QTRY_VERIFY_WITH_TIMEOUT(rig.w->csvLog()->writtenCount() >= 3, kTimeout);
    QTest::ignoreMessage(QtDebugMsg, "测试退出");
    rig.button("btn_tester_start")->click();
    // The writer finishes on its own after the stop. Reading the file earlier could miss rows it
    // still holds.
    QTRY_VERIFY_WITH_TIMEOUT(!rig.w->csvLog()->isRunning(), kTimeout);
    const QString base = rig.w->csvBaseName();
    // The name is the hand's serial number, an underscore and the start time to the second.
    QVERIFY(base.startsWith(QStringLiteral("KB10SIM000000000001_")));
    QVERIFY(QDateTime::fromString(base.section(QLatin1Char('_'), 1), QStringLiteral("yyyyMMdd-HHmmss")).isValid());
    QFile file(corvane::hmi::exportDir() + QStringLiteral("/aging test storage data/") + base + QStringLiteral(".csv"));
    QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(file.fileName()));
    QString text = QString::fromUtf8(file.readAll());
    // A byte order mark may stand at the front. It is taken off because it would otherwise belong
    // to the first heading and spoil the comparison.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY(lines.size() >= 4);
    QStringList header {"时间"};
    // The columns are grouped by quantity and not by joint: ten positions, ten currents, ten
    // temperatures. With the time in front that makes 31.
    for (const char* kind : {"位置", "电流", "温度"})
        for (int j = 1; j <= 10; ++j)
            header << QStringLiteral("%1#").arg(j) + QString::fromUtf8(kind);
    QCOMPARE(lines[0].split(QLatin1Char(',')), header);
    const QStringList row = lines.last().split(QLatin1Char(','));
    QCOMPARE(row.size(), 31);
    QVERIFY(QDateTime::fromString(row[0], QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).isValid());
    for (int c = 1; c < 31; ++c) {
        bool ok = false;
        row[c].toInt(&ok);
        QVERIFY2(ok, qPrintable(row[c]));
    }
    // Time is column 0, positions are 1 to 10, currents 11 to 20 and temperatures 21 to 30, so
    // joint 2's temperature is 22.
    QCOMPARE(row[22], QStringLiteral("-7")); // joint 2's temperature, signed
}

void TestSerialHandWindow::csvNameCleaned()
{
    Rig rig;
    // The serial number comes from the device and becomes part of a file name, so it is given path
    // separators, a parent folder step and a colon, none of which may reach the name.
    rig.sim.run([](SimVarkoHand& d) { d.setSerialNumber("AB/../C:D"); });
    QVERIFY(rig.connect());
    rig.check("check_tester_action_check")->setChecked(true);
    rig.selectTesterActions({QStringLiteral("A")});
    rig.edit(QStringLiteral("line_tester_repeat_time"))->setText(QStringLiteral("1"));
    rig.button("btn_tester_start")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!rig.w->isTesterRunning(), kTimeout);
    const QString base = rig.w->csvBaseName();
    QVERIFY2(!base.contains(QLatin1Char('/')) && !base.contains(QStringLiteral("..")) && !base.contains(QLatin1Char(':')),
             qPrintable(base));
    QVERIFY(base.startsWith(QStringLiteral("AB_")));
    QTRY_VERIFY_WITH_TIMEOUT(!rig.w->csvLog()->isRunning(), kTimeout);
    // The file lies directly in the storage folder, so the serial number has not led it elsewhere.
    QVERIFY(QFile::exists(corvane::hmi::exportDir() + QStringLiteral("/aging test storage data/") + base + QStringLiteral(".csv")));
}

void TestSerialHandWindow::csvRunsWithinOneSecondKeepTheirFiles()
{
    Rig rig;
    QVERIFY(rig.connect());
    rig.check("check_tester_action_check")->setChecked(true);
    rig.selectTesterActions({QStringLiteral("A")});
    rig.edit(QStringLiteral("line_tester_repeat_time"))->setText(QStringLiteral("1"));
    const QString folder = corvane::hmi::exportDir() + QStringLiteral("/aging test storage data/");
    rig.button("btn_tester_start")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!rig.w->isTesterRunning(), kTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(!rig.w->csvLog()->isRunning(), kTimeout);
    const QString first = folder + rig.w->csvBaseName() + QStringLiteral(".csv");
    QFile firstFile(first);
    QVERIFY(firstFile.open(QIODevice::ReadOnly));
    // Kept whole, so that the comparison at the end would notice even a row appended to the first
    // file.
    const QByteArray firstBytes = firstFile.readAll();
    firstFile.close();
    // Whatever second the next run starts in, its stated name is taken.
    const QStringList older =
        kbtest::takeComingSeconds(first, QStringLiteral("yyyyMMdd-HHmmss"), 10, QByteArray("older\n"));
    // The next run starts in an unknown second, so the names of ten coming seconds are occupied.
    // With fewer files the run could find a free name and the test would prove nothing.
    QCOMPARE(older.size(), 10);

    rig.button("btn_tester_start")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!rig.w->isTesterRunning(), kTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(!rig.w->csvLog()->isRunning(), kTimeout);
    // A taken name gets a number behind it, and csvBaseName gives the name really used, not the
    // one first intended.
    QVERIFY2(rig.w->csvBaseName().endsWith(QStringLiteral("_2")), qPrintable(rig.w->csvBaseName()));
    QVERIFY(QFile::exists(folder + rig.w->csvBaseName() + QStringLiteral(".csv")));
    QVERIFY(firstFile.open(QIODevice::ReadOnly));
    QCOMPARE(firstFile.readAll(), firstBytes);
    // None of the files placed in the way may be overwritten or extended by the second run.
    for (const QString& name : older) {
        QFile f(name);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("older\n"));
    }
}

// The two ways to fail differ in where they strike: a blocked folder stops the file from being
// made, a full disk stops the bytes. The middle row adds recording that begins when the writer has
// already given up.
void TestSerialHandWindow::csvLogThatCannotBeWrittenSaysSo_data()
{
    QTest::addColumn<bool>("fullDisk");
    // Recording switched on only while the run lasts.
    QTest::addColumn<bool>("recordLater");
    QTest::newRow("folder cannot be made") << false << false;
    QTest::newRow("folder cannot be made, recording switched on later") << false << true;
    QTest::newRow("full disk") << true << false;
}

void TestSerialHandWindow::csvLogThatCannotBeWrittenSaysSo()
{
    // Nothing reaches the file: the tester's log says so once, naming it.
    QFETCH(bool, fullDisk);
    QFETCH(bool, recordLater);
    Rig rig;
    QVERIFY(rig.connect());
    const QString folder = corvane::hmi::exportDir() + QStringLiteral("/aging test storage data");
    // Filled only for the folder rows. It is declared out here so that the folder stays blocked
    // until the end of the test.
    std::optional<kbtest::BlockedFolder> blocked;
    if (!fullDisk)
        QVERIFY(blocked.emplace(folder).isActive());
    rig.check("check_tester_action_check")->setChecked(!recordLater);
    rig.selectTesterActions({QStringLiteral("A")});
    // A step each 100 ms for a thousand rounds, so rows keep coming long after the first failure
    // and a repeated message would have many chances to appear.
    rig.setIntervals({100});
    rig.edit(QStringLiteral("line_tester_repeat_time"))->setText(QStringLiteral("1000"));
    const auto logText = [&] { return rig.find<QTextBrowser>(QStringLiteral("text_tester_log"))->toPlainText(); };
    QString message;
    {
        // The limit ends with this block, before the checks below and the test's own output need
        // to write again.
        std::optional<kbtest::FileSizeLimit> guard;
        if (fullDisk)
            guard.emplace(0);
        rig.button("btn_tester_start")->click();
        QVERIFY(rig.w->isTesterRunning());
        // Put together after the start, because the start time is part of the base name.
        message = QStringLiteral("CSV 写入失败: ") + folder + QLatin1Char('/') + rig.w->csvBaseName()
            + QStringLiteral(".csv");
        if (recordLater) {
            // No row was meant for the file yet: nothing to tell.
            QTRY_VERIFY_WITH_TIMEOUT(rig.w->csvLog()->isFinished(), kTimeout);
            // Delivers the calls that the writer has queued for the window. Without this a message
            // could still be waiting in the queue, and the check that there is none would pass too
            // early.
            QCoreApplication::sendPostedEvents(rig.w.get(), QEvent::MetaCall);
            QVERIFY(!logText().contains(QStringLiteral("CSV")));
            // Now rows are wanted that can no longer be written, and the message is due, although
            // the writer ended earlier.
            rig.check("check_tester_action_check")->setChecked(true);
        }
        QTRY_VERIFY2_WITH_TIMEOUT(logText().contains(message), qPrintable(logText()), kTimeout);
        // The run goes on; its writer gives up while nothing fits.
        QTRY_VERIFY_WITH_TIMEOUT(rig.w->csvLog()->isFinished(), kTimeout);
    }
    // A log that cannot be written does not stop the aging run.
    QVERIFY(rig.w->isTesterRunning());
    QTest::ignoreMessage(QtDebugMsg, "测试退出");
    rig.button("btn_tester_start")->click();
    QVERIFY(!rig.w->isTesterRunning());
    QTRY_COMPARE_WITH_TIMEOUT(rig.w->testerLoopsAlive(), 0, kTimeout);
    // Once for the whole run, not once for each row.
    QCOMPARE(logText().count(message), 1);
}

void TestSerialHandWindow::oneClickSets()
{
    {
        Rig rig;
        // Both boxes are checked first, so the test sees the one click clear them and not just
        // find them clear.
        rig.check("check_tester_infinite_repeat")->setChecked(true);
        rig.check("check_tester_compound")->setChecked(true);
        rig.check("auto_tester_action")->setChecked(true);
        // No serial number read yet: only the boxes and the count change.
        QVERIFY(!rig.check("check_tester_infinite_repeat")->isChecked());
        QVERIFY(!rig.check("check_tester_compound")->isChecked());
        QVERIFY(rig.check("check_tester_action_check")->isChecked());
        QCOMPARE(rig.edit(QStringLiteral("line_tester_repeat_time"))->text(), QStringLiteral("900"));
        // Still None and the four actions of the file. Which set of actions to add depends on the
        // serial number, so without one no action is added.
        QCOMPARE(rig.combo(QStringLiteral("combo_tester_action_list_1"))->count(), 5);
    }
    Rig rig;
    // With this serial number the one click picks the actions whose names begin with 左.
    rig.sim.run([](SimVarkoHand& d) { d.setSerialNumber("KB10SIM0W0000000001"); });
    QVERIFY(rig.connect());
    for (int round = 1; round <= 2; ++round) {
        rig.check("auto_tester_action")->setChecked(true);
        const QStringList expected {"左合并", "左握拳", "左合并", "左张开"};
        for (int c = 0; c < 4; ++c) {
            QComboBox* box = rig.combo(QStringLiteral("combo_tester_action_list_%1").arg(c + 1));
            // Each box gets the one action of its own step, so it grows by one entry with each
            // use: 6 after the first round and 7 after the second.
            QCOMPARE(box->count(), 5 + round);
            QCOMPARE(box->currentText(), expected[c]);
        }
        // The set is applied when the box becomes checked, so it has to be unchecked for the next
        // round to cause a change.
        rig.check("auto_tester_action")->setChecked(false);
    }
    QCOMPARE(rig.w->storedActions().at(QStringLiteral("左握拳"))[0], uint16_t(4136));
    // The fist's 4136 is clamped by the controller when sent.
    rig.clearJournal();
    rig.check("auto_tester_action")->setChecked(true);
    // Checked again after the one click, which has just cleared it. The steps then go out as
    // command 8, the one positionCommands reads.
    rig.check("check_tester_compound")->setChecked(true);
    rig.edit(QStringLiteral("line_tester_repeat_time"))->setText(QStringLiteral("1"));
    rig.setIntervals({20, 20, 20, 20});
    rig.button("btn_tester_start")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!rig.w->isTesterRunning(), kTimeout);
    // The hand takes the last step's command from the port after the tester
    // has sent it and ended.
    QTRY_COMPARE_WITH_TIMEOUT(rig.positionCommands().size(), 4, kTimeout);
    const auto steps = rig.positionCommands();
    // The stored 4136 goes out as 4096. The stored action itself keeps the higher value.
    QCOMPARE(steps[1][0], quint16(4096));
    QCOMPARE(steps[3], (QList<quint16> {2502, 1217, 4072, 1694, 4090, 4094, 2368, 4091, 3332, 4091}));
}

void TestSerialHandWindow::testerLogSave()
{
    Rig rig;
    // The slot that the tester's messages arrive at, called directly, so no run and no connection
    // are needed to fill the log.
    rig.w->recv_log_clicked(QStringLiteral("第一行"));
    rig.w->recv_log_clicked(QStringLiteral("second"));
    const QString path = rig.dir.filePath(QStringLiteral("log.txt"));
    rig.dialogs.fileAnswers.enqueue(path);
    rig.dialogs.messages.clear();
    rig.button("btn_tester_save_log")->click();
    QCOMPARE(rig.dialogs.fileQuestions.last().caption, QStringLiteral("保存日志文件"));
    QCOMPARE(rig.dialogs.fileQuestions.last().filter, QStringLiteral("Text Files (*.txt);;All Files (*)"));
    QCOMPARE(rig.dialogs.messageLines(), QStringList {QStringLiteral("提示|日志保存成功")});
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString saved = QString::fromUtf8(f.readAll());
    // Compared with the text box as it is shown, time stamps included, and read as UTF-8 because
    // one line is Chinese.
    QCOMPARE(saved, rig.find<QTextBrowser>(QStringLiteral("text_tester_log"))->toPlainText());
    QVERIFY(saved.contains(QStringLiteral(": 第一行\n")));
    // Eight digits of date, an underscore and eight characters of time make the 17 characters in
    // front of the first separator.
    QVERIFY(QDateTime::fromString(saved.left(17), QStringLiteral("yyyyMMdd_HH-mm-ss")).isValid());

    rig.dialogs.messages.clear();
    // The folder does not exist. It is not created, and the operator gets the same warning as for
    // a file that cannot be written.
    rig.dialogs.fileAnswers.enqueue(rig.dir.filePath(QStringLiteral("missing/dir/log.txt")));
    rig.button("btn_tester_save_log")->click();
    QCOMPARE(rig.dialogs.messageLines(), QStringList {QStringLiteral("警告|无法打开文件进行保存")});

    // On a disk with room for one byte less than the log: the warning, never
    // the notice, and the older log of that name as it was.
    const QString full = rig.dir.filePath(QStringLiteral("full disk log.txt"));
    const QByteArray old("an older log\n");
    // The helper runs the save through this lambda and hands back what was shown, what the file
    // held afterwards and which files were left over. The lambda may run more than once, so it
    // clears the messages and queues its own answer each time.
    const kbtest::LimitedSave result = kbtest::saveOverTheLimit(full, old, [&] {
        rig.dialogs.messages.clear();
        rig.dialogs.fileAnswers.enqueue(full);
        rig.button("btn_tester_save_log")->click();
        return rig.dialogs.messageLines().join(QLatin1Char('\n'));
    });
    QVERIFY(result.fresh.size() > old.size());
    QCOMPARE(result.shown, QStringLiteral("警告|无法打开文件进行保存"));
    QCOMPARE(result.after, old);
    // No half-written or temporary file may stay behind next to the old log.
    QCOMPARE(result.strays, QStringList());
    rig.button("btn_teseter_clear_log")->click();
    QVERIFY(rig.find<QTextBrowser>(QStringLiteral("text_tester_log"))->toPlainText().isEmpty());
    // A cancelled dialog writes nothing and says nothing.
    rig.dialogs.messages.clear();
    rig.button("btn_tester_save_log")->click();
    QVERIFY(rig.dialogs.messages.isEmpty());
}

void TestSerialHandWindow::stepLoopPlaysAndStops()
{
    Rig rig;
    QVERIFY(rig.connect());
    rig.clearJournal();
    TestActionArguments run;
    for (int s = 0; s < 3; ++s) {
        const QList<quint16> p = positionsOf(100 * (s + 1));
        // Copies the ten values into the record's own list, so p may end with the loop round.
        run.positions.emplace_back(p.begin(), p.end());
        run.stepTimesMs.push_back(40 + 20 * s);
    }
    // Two rounds of three steps make the six commands awaited below, with step times of 40, 60 and
    // 80 ms.
    run.loopCount = 2;
    // Called the way the action cycle page delivers a record, so the step loop is tested without
    // the page.
    rig.w->recvTesterDataClicked(run);
    QVERIFY(rig.w->isStepLoopRunning());
    QTRY_VERIFY_WITH_TIMEOUT(!rig.w->isStepLoopRunning(), kTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(rig.positionCommands().size(), 6, kTimeout);
    QCOMPARE(rig.positionCommands(), (QList<QList<quint16>> {positionsOf(100), positionsOf(200), positionsOf(300),
                                                              positionsOf(100), positionsOf(200), positionsOf(300)}));

    // Endless, with a long wait: the page's stop ends it at once.
    rig.clearJournal();
    // The loop count is still 2, but the endless flag takes precedence over it.
    run.infinite = true;
    run.stepTimesMs = {5000, 5000, 5000};
    rig.w->recvTesterDataClicked(run);
    QTRY_COMPARE_WITH_TIMEOUT(rig.positionCommands().size(), 1, kTimeout);
    QElapsedTimer timer;
    timer.start();
    rig.w->recvTesterStopClicked();
    QTRY_VERIFY_WITH_TIMEOUT(!rig.w->isStepLoopRunning(), kTimeout);
    // Well below the 5 s step time, so the stop must wake the loop from its wait.
    QVERIFY(timer.elapsed() < 4000);

    // A new record while one plays replaces it: one loop at a time.
    rig.clearJournal();
    rig.w->recvTesterDataClicked(run);
    QTRY_COMPARE_WITH_TIMEOUT(rig.positionCommands().size(), 1, kTimeout);
    rig.w->recvTesterDataClicked(run);
    // The second command is the new record's first step, sent at once and not after the old
    // record's wait.
    QTRY_COMPARE_WITH_TIMEOUT(rig.positionCommands().size(), 2, kTimeout);
    QTest::qWait(300);
    // The steps wait 5 s, so a third command within 300 ms would mean that the first step went out
    // twice for one record.
    QCOMPARE(rig.positionCommands().size(), 2);
    rig.w->recvTesterStopClicked();
    QTRY_VERIFY_WITH_TIMEOUT(!rig.w->isStepLoopRunning(), kTimeout);
}

void TestSerialHandWindow::stepLoopThroughThePage()
{
    Rig rig;
    QVERIFY(rig.connect());
    TripCycle* page = rig.w->actionCyclePage();
    page->loadJsonFile(rig.actionsPath);
    auto* tree = page->findChild<QTreeWidget*>(QStringLiteral("actionTree"));
    // An exact match tells a from A. The positions from base 3000 at the end confirm which of the
    // two was played.
    tree->findItems(QStringLiteral("a"), Qt::MatchExactly).first()->setSelected(true);
    // The box holds a fixed prefix with the number behind it, so the whole text has to be set,
    // prefix included.
    page->findChild<FixedPrefixLineEdit*>(QStringLiteral("loopEdit"))->setText(QStringLiteral("循环次数:2"));
    auto* table = page->findChild<QTableWidget*>(QStringLiteral("stepTable"));
    // Selecting the action has given the table its first row, and the last column of a row is the
    // step time in milliseconds.
    table->item(0, table->columnCount() - 1)->setText(QStringLiteral("50"));
    rig.clearJournal();
    // The page sits on a disabled, hidden tab: its run slot is reached
    // through the meta-object, as no control of the window can.
    QVERIFY(QMetaObject::invokeMethod(page, "onRunClicked"));
    QTRY_COMPARE_WITH_TIMEOUT(rig.positionCommands().size(), 2, kTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(!rig.w->isStepLoopRunning(), kTimeout);
    QCOMPARE(rig.positionCommands(), (QList<QList<quint16>> {positionsOf(3000), positionsOf(3000)}));
}

void TestSerialHandWindow::closingWhileWorkersRun()
{
    // Held by pointer, so the test itself decides when the window is destroyed and can look at
    // what happens afterwards.
    auto rig = std::make_unique<Rig>();
    QVERIFY(rig->connect());
    rig->selectTesterActions({QStringLiteral("A"), QStringLiteral("B")});
    rig->setIntervals({30, 30});
    rig->check("check_tester_infinite_repeat")->setChecked(true);
    // The CSV writer is started as well, so the window is closed with the tester, its writer and
    // the step loop all at work.
    rig->check("check_tester_action_check")->setChecked(true);
    rig->button("btn_tester_start")->click();
    TestActionArguments run;
    const QList<quint16> p = positionsOf(700);
    run.positions.emplace_back(p.begin(), p.end());
    run.stepTimesMs.push_back(20);
    run.infinite = true;
    rig->w->recvTesterDataClicked(run);
    // The step loop switches steps to plain position commands for both.
    QTRY_VERIFY_WITH_TIMEOUT(rig->framesOf(8).size() >= 6, kTimeout);
    // Closing stops the tester as the button would, and with the same message, which therefore has
    // to be announced before the reset.
    QTest::ignoreMessage(QtDebugMsg, "测试退出");
    QElapsedTimer timer;
    timer.start();
    rig->w.reset(); // both workers stopped and joined first
    // Joining must not take long: each worker has to be woken from its wait, not left to run to an
    // end that an endless run never reaches.
    QVERIFY(timer.elapsed() < 3000);
    QTest::qWait(100); // nothing queued by a worker reaches the gone window
}

QTEST_MAIN(TestSerialHandWindow)
#include "tst_serialhandwindow.moc"
