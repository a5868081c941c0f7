// The SDK debug model over a simulated hand reached through a real connection
// backend, with its real sibling models: one-time wiring, the axis count, the
// periodic update's reads (from the call journal) and what each sibling gets,
// the tactile frames, the connection refresh under injected throws, the motor
// commands with their toasts, the register map and the report marks.
#include "backends/ota/OtaBackend.h"
#include "backends/pressure/PressureDisplayBackend.h"
#include "backends/tests/CurvedGraphBackend.h"
#include "backends/tests/DebugBackend.h"
#include "backends/tests/SeleteWidgetBackend.h"
#include "backends/tests/SingleMotorControlBackend.h"
#include "connection/ConnectionBackend.h"
#include "connection/ProductCatalog.h"
#include "kaldor/SimControl.h"
#include "support/SimJournal.h"

#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>

#include <functional>
#include <memory>
#include <thread>

using namespace corvane::hmi;
namespace sdk = corvane::kaldor;
namespace sim = corvane::kaldor::sim;

using DebugCall = std::function<void(DebugBackend&)>;
// The macro must stand outside any namespace. It lets addColumn and QFETCH carry a callable, so a
// data row can name the slot to call.
Q_DECLARE_METATYPE(DebugCall)

namespace {

// Returns the calls made to the simulated hand as text, in call order. Tests compare the whole
// list, so an extra, missing or reordered call fails them.
QStringList journal()
{
    QStringList out;
    for (const std::string& text : sim::journalTexts())
        out << QString::fromStdString(text);
    return out;
}

// Only the calls of one operation, for tests where the other reads do not matter.
QStringList journalOf(const char* op)
{
    return kbtest::journalTexts(op);
}

// Builds a fault whose message is the operation's name plus "refused"; the expected warnings and
// toasts are put together from that text. With the default count of 1 only one call fails and the
// next one answers normally again.
sim::Fault fault(sim::FaultKind kind, const char* op, int count = 1)
{
    sim::Fault f;
    f.kind = kind;
    f.operation = op;
    f.count = count;
    f.message = std::string(op) + " refused";
    return f;
}

// Columns are counted from 1 here and from 0 in the model, while rows pass through unchanged:
// reportCell(tw, 4, 4) reads model row 4, column 3.
QString reportCell(TableWidgetsBackend& tw, int row, int column)
{
    return tw.tableModel()->cellText(row, column - 1);
}

// One recorded sample: the four curves' values at one index.
struct Sample {
    double jointPos, motorPos, motorSpeed, motorCurrent;
};

// The index must exist in all four curves, so callers compare sampleCount first.
Sample sampleAt(const CurvedGraphBackend& cg, int i)
{
    return {cg.points(CurvedGraphBackend::JointPos).at(i).y(), cg.points(CurvedGraphBackend::MotorPos).at(i).y(),
            cg.points(CurvedGraphBackend::MotorSpeed).at(i).y(), cg.points(CurvedGraphBackend::MotorCur).at(i).y()};
}

// Every cell of the report, row by row.
QList<QStringList> reportCells(TableWidgetsBackend& tw)
{
    QList<QStringList> out;
    for (int row = 0; row < tw.tableModel()->rowCount(); ++row) {
        QStringList cells;
        // The loop starts at 1 because reportCell subtracts one. The result is indexed from 0
        // again, so column 4 of reportCell is [row][3] in the lists that tests edit.
        for (int column = 1; column <= tw.tableModel()->columnCount(); ++column)
            cells << reportCell(tw, row, column);
        out << cells;
    }
    return out;
}

// One curve is enough to count, since the recorder adds each sample to all four curves together.
int sampleCount(const CurvedGraphBackend& cg) { return int(cg.points(CurvedGraphBackend::JointPos).size()); }

QVariant registerValue(const SeleteWidgetBackend& sw, int address)
{
    for (const QVariant& row : sw.tableData()) {
        const QVariantList cells = row.toList();
        if (cells.size() > 2 && cells.at(0).toString() == QString::number(address))
            return cells.at(2);
    }
    return QVariant();
}

// Comparing as text keeps the tests free of the number type inside each QVariant.
QStringList strings(const QVariantList& list)
{
    QStringList out;
    for (const QVariant& v : list)
        out << v.toString();
    return out;
}

// The debug model with all its siblings, wired as the engineering window
// wires them, over a connection backend that opens simulated hands.
struct Rig {
    Rig()
    {
        // Both pressure models have the same type, so the compiler would not notice a swap: the
        // first one takes the whole-hand frame, the second one the fingertip frame.
        debug.init(&smc, &sw, &cg, &tw, &ota, &pdw, &fpdw, &conn);
    }
    // The hand is closed in the destructor body, while all models are still alive; the members are
    // destroyed only afterwards.
    ~Rig() { conn.closePhysicalConnection(); }

    // Call it before connect, because the product index decides what is opened. A type missing
    // from the catalogue leaves the index as it was; if a type were listed twice, the last entry
    // would win.
    void select(sdk::ProductType product)
    {
        const auto& catalog = productCatalog();
        for (std::size_t i = 0; i < catalog.size(); ++i)
            if (catalog[i].type == product)
                conn.setProductIndex(int(i));
    }
    // The script has to be set first, as it applies to the next hand that is opened. The signal is
    // the one the user's slider sends, and it is handled before emit returns, so conn.hand()
    // already tells whether the opening worked.
    bool connect(const sim::HandScript& script = {})
    {
        sim::setNextHandScript(script);
        emit conn.sliderConnectionChangedByUser(true);
        return conn.hand() != nullptr;
    }
    // Dereferences without a check, so use it only after connect has returned true.
    sdk::Kaldor& hand() { return *conn.hand(); }
    // The cast result is not checked either. It suits hands that offer the private interface, so a
    // test with a GrapnelG1 hand must not call it.
    sdk::PrivateKaldor& priv() { return *dynamic_cast<sdk::PrivateKaldor*>(conn.hand()); }

    // conn comes first and debug last, so debug is destroyed before the models it was given
    // pointers to, and the connection goes after all of them.
    ConnectionBackend conn;
    SingleMotorControlBackend smc;
    SeleteWidgetBackend sw;
    CurvedGraphBackend cg;
    TableWidgetsBackend tw;
    OtaBackend ota;
    PressureDisplayBackend pdw;
    PressureDisplayBackend fpdw;
    DebugBackend debug;
};

} // namespace

class TstDebugBackend : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init before every test function and every data row. The simulator's state is
    // global, so without the reset faults and journal entries would leak into the next test. With
    // the manual clock simulated time moves only through advanceClock, which makes repeated reads
    // comparable.
    void init()
    {
        sim::reset();
        sim::useManualClock(true);
    }

    void initialState();
    void initRunsOnce();
    void initWithoutFirmwareBackend();
    void axisCount_data();
    void axisCount();
    void updateReadsAndFeedsSiblings();
    void updateHoldsTheMotorId_data();
    void updateHoldsTheMotorId();
    void shortHandAndUnreadyDevice();
    void curveSampleWhileRecording();
    void tactileFrames();
    void tactileFrameFixedLengths();
    void updateThrowIsLoggedOnly();
    void pollingSwitch();
    void refreshReadsIdentity();
    void identityReachesSingleMotorWithoutReportTab();
    void refreshUnderInjectedThrows_data();
    void refreshUnderInjectedThrows();
    void voltageRule_data();
    void voltageRule();
    void resetOnDisconnect();
    void refreshWithoutPrivateInterface();
    void motorIds();
    void signedCurrentsAndTemperatures();
    void slotThrowBecomesToast_data();
    void slotThrowBecomesToast();
    void commandsWithoutHandDoNothing();
    void positionCommandsMarkTheReport();
    void initialPoseByAngleRange_data();
    void initialPoseByAngleRange();
    void registerWrite_data();
    void registerWrite();
    void registerRead();
    void switchTabRereadsRegisters();
    void reportMarks_data();
    void reportMarks();
    void measuredValues();
    void singleMotorSignalsReachTheHand();
    void englishTexts();
};

void TstDebugBackend::initialState()
{
    DebugBackend debug;
    QCOMPARE(debug.currentTabIndex(), 0);
    QVERIFY(debug.deviceInfo().isEmpty());
    QVERIFY(debug.motorIds().isEmpty());
    // Before any hand is known the model assumes ten axes.
    QCOMPARE(debug.maxAxisCount(), 10);
    QCOMPARE(debug.visibleCount(), 10);
    QVERIFY(debug.currentValues().isEmpty());
    QVERIFY(!debug.pollingActive());
    // Before init every slot returns for want of a connection.
    debug.readAllMotorIds();
    debug.recv_switch_clicked(4);
    // The chosen node is stored before the connection is looked at, so it is kept although nothing
    // could be read.
    QCOMPARE(debug.currentServoNode(), 4);
    QVERIFY(journal().isEmpty());
    // Writing the tab property directly changes the tab without a read.
    QSignalSpy tab(&debug, &DebugBackend::currentTabIndexChanged);
    debug.setProperty("currentTabIndex", 1);
    debug.setProperty("currentTabIndex", 1);
    // The second write sets the same value and sends no signal.
    QCOMPARE(tab.count(), 1);
}

void TstDebugBackend::initRunsOnce()
{
    Rig rig;
    SingleMotorControlBackend other;
    ConnectionBackend otherConn;
    // The second call must be dropped as a whole. If its null pointers were taken over, the
    // register, report and curve models would be lost.
    rig.debug.init(&other, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &otherConn);
    // The first wiring stays: the first single-motor model reaches the debug
    // model, the second does not.
    emit rig.smc.flashNodeSignal(3);
    QCOMPARE(rig.debug.currentMotorId(), 3);
    // Motor 3 staying selected shows that no connection to the second single-motor model was made.
    emit other.flashNodeSignal(7);
    QCOMPARE(rig.debug.currentMotorId(), 3);
    // And hand access still goes through the first connection backend.
    QVERIFY(rig.connect());
    rig.debug.refreshFromConnection();
    QVERIFY(rig.debug.deviceReady());
}

void TstDebugBackend::initWithoutFirmwareBackend()
{
    ConnectionBackend conn;
    SingleMotorControlBackend smc;
    DebugBackend debug;
    // The expected message must be announced before init logs it. Qt Test also fails the test if
    // the message does not come, so this line checks the warning too.
    QTest::ignoreMessage(QtWarningMsg, "[DebugBackend] init: otaSdk_ is NULL! OTA will not work!");
    debug.init(&smc, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &conn);
    // The rest of the wiring is made.
    emit smc.flashNodeSignal(5);
    QCOMPARE(debug.currentMotorId(), 5);
    // No firmware update can start: without a firmware tab nothing is paused.
    QSignalSpy paused(&debug, &DebugBackend::pausePollingForOta);
    emit conn.sliderConnectionChangedByUser(true);
    QVERIFY(conn.hand());
    debug.startFirmwareUpdateThread(QStringLiteral("/tmp/firmware.bin"));
    QCOMPARE(paused.count(), 0);
    // There is no Rig here to close the hand at the end, so the test does it.
    conn.closePhysicalConnection();
}

// axes is the count held to 1..12, visible the same held to at most 10, and changes the number of
// visibleCountChanged signals when starting from 10.
void TstDebugBackend::axisCount_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("axes");
    QTest::addColumn<int>("visible");
    QTest::addColumn<int>("changes");
    // 0 is raised to one axis, so the visible count goes from 10 to 1 and signals once.
    QTest::newRow("zero") << 0 << 1 << 1 << 1;
    QTest::newRow("negative") << -3 << 1 << 1 << 1;
    QTest::newRow("one joint gripper") << 1 << 1 << 1 << 1;
    QTest::newRow("four joints") << 4 << 4 << 4 << 1;
    QTest::newRow("ten joints") << 10 << 10 << 10 << 0;
    // The axis count changes to 12, but the visible count stays at 10 and so sends no signal.
    QTest::newRow("twelve joints") << 12 << 12 << 10 << 0;
    QTest::newRow("twenty joints") << 20 << 12 << 10 << 0;
}

void TstDebugBackend::axisCount()
{
    QFETCH(int, count);
    QFETCH(int, axes);
    QFETCH(int, visible);
    QFETCH(int, changes);
    Rig rig;
    QCOMPARE(rig.smc.visibleAxisCount(), 10);
    QSignalSpy visibleChanged(&rig.debug, &DebugBackend::visibleCountChanged);
    rig.debug.setAxisCount(count);
    QCOMPARE(rig.debug.axisCount(), axes);
    QCOMPARE(rig.debug.visibleCount(), visible);
    // The single-motor model gets the axis count and not the visible count: with twelve joints it
    // shows 12 while the debug model shows 10 cells.
    QCOMPARE(rig.smc.visibleAxisCount(), axes);
    QCOMPARE(visibleChanged.count(), changes);
    // The same count again changes nothing.
    rig.debug.setAxisCount(count);
    QCOMPARE(visibleChanged.count(), changes);
}

void TstDebugBackend::updateReadsAndFeedsSiblings()
{
    Rig rig;
    QVERIFY(rig.connect());
    rig.debug.refreshFromConnection();
    // An error word other than 0 shows that the value really came from the hand and is no default.
    sim::setErrorWord(rig.hand(), 0x24);
    rig.priv().SetMotorEnable(true);
    rig.priv().SetAllAxisPos({1000, 2000, 3000, 500, 800, 900, 1000, 1100, 1200, 1300});
    sim::advanceClock(300);
    // The set-up calls above go into the journal as well; clearing it here leaves only the
    // update's own calls to compare.
    sim::clearJournal();

    QSignalSpy currents(&rig.debug, &DebugBackend::currentValuesChanged);
    // The slot is called directly while polling is off, so no timer tick can add reads of its own.
    rig.debug.UpdateSlot2();
    // Seven reads, in this order, for motor 1; no curve, no tactile read.
    QCOMPARE(journal(), QStringList({"GetAllAxisPos()", "GetAllAxisTemperature()", "GetAllAxisCurrent()",
                                     "GetSingleAxisPos(motor=1)", "GetSingleAxisVelocity(motor=1)",
                                     "GetErrorCode()", "GetAllAxisLoad()"}));
    QCOMPARE(currents.count(), 1);

    // The clock stands still, so the hand answers the same again.
    const std::vector<uint16_t> positions = rig.priv().GetAllAxisPos();
    const std::vector<int8_t> temperatures = rig.priv().GetAllAxisTemperature();
    const std::vector<int16_t> handCurrents = rig.priv().GetAllAxisCurrent();
    const std::vector<int16_t> loads = rig.priv().GetAllAxisLoad();
    QCOMPARE(rig.smc.positionText(), QString::number(rig.priv().GetSingleAxisPos(1)));
    QCOMPARE(rig.smc.velocityText(), QString::number(rig.priv().GetSingleAxisVelocity(1)));
    QCOMPARE(rig.smc.errorCode(), 0x24);
    // Motor 1 is entry 0 of the load list. The load is shown as an unsigned 16-bit number, so a
    // load of -1 would read 65535.
    QCOMPARE(rig.smc.loadText(), QString::number(uint16_t(loads[0])));
    QCOMPARE(rig.smc.jointPositions(), positions);
    QCOMPARE(rig.smc.jointTemperatures(), temperatures);
    QCOMPARE(rig.smc.jointCurrents(), handCurrents);
    QStringList expected;
    // The currents, unlike the load, keep their sign.
    for (int16_t c : handCurrents)
        expected << QString::number(c);
    QCOMPARE(strings(rig.debug.currentValues()), expected);

    // Unchanged values are announced on every run.
    rig.debug.UpdateSlot2();
    // The signal means that an update has run and not that a value differs. deviceInfoChanged, in
    // contrast, stays silent for equal values.
    QCOMPARE(currents.count(), 2);
}

// selected is what the page asks for, read is the motor the hand is asked about after holding it
// to 1..10.
void TstDebugBackend::updateHoldsTheMotorId_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("read");
    QTest::newRow("0 reads motor 1") << 0 << 1;
    QTest::newRow("negative reads motor 1") << -4 << 1;
    QTest::newRow("7 reads motor 7") << 7 << 7;
    QTest::newRow("12 reads motor 10") << 12 << 10;
}

void TstDebugBackend::updateHoldsTheMotorId()
{
    QFETCH(int, selected);
    QFETCH(int, read);
    Rig rig;
    // This hand has twelve motors, so motor 12 exists. That motor 10 is read in its place comes
    // from the debug model's own limit and not from the hand.
    rig.select(sdk::ProductType::KaldorM2);
    QVERIFY(rig.connect());
    rig.debug.refreshFromConnection();
    rig.debug.flashNodeClicked(selected);
    // The selection is stored as given; only the number used for the read is held in range.
    QCOMPARE(rig.debug.currentMotorId(), selected);
    sim::clearJournal();
    rig.debug.UpdateSlot2();
    QCOMPARE(journalOf("GetSingleAxisPos"), QStringList{QStringLiteral("GetSingleAxisPos(motor=%1)").arg(read)});
    QCOMPARE(journalOf("GetSingleAxisVelocity"),
             QStringList{QStringLiteral("GetSingleAxisVelocity(motor=%1)").arg(read)});
    // A twelve-joint hand shows ten current cells.
    QCOMPARE(rig.debug.currentValues().size(), 10);
}

void TstDebugBackend::shortHandAndUnreadyDevice()
{
    Rig rig;
    sim::HandScript five;
    five.jointCount = 5;
    QVERIFY(rig.connect(five));
    rig.priv().SetMotorEnable(true);
    // Not yet refreshed: the update reads nothing.
    rig.debug.UpdateSlot2();
    QVERIFY(journalOf("GetAllAxisPos").isEmpty());

    rig.debug.refreshFromConnection();
    // Motor 8 lies within 1..10 and is therefore read, but a five-joint hand has no eighth load
    // entry.
    rig.debug.flashNodeClicked(8);
    rig.debug.UpdateSlot2();
    // Five currents; the load vector is shorter than motor 8: load 0.
    QCOMPARE(rig.debug.currentValues().size(), 5);
    QCOMPARE(rig.smc.loadText(), QStringLiteral("0"));
    // The joint lists reach the single-motor model in the hand's own length; they are not filled
    // up to ten.
    QCOMPARE(rig.smc.jointPositions().size(), std::size_t(5));

    // A current read that answers nothing empties the list.
    sim::addFault(rig.hand(), fault(sim::FaultKind::Empty, "GetAllAxisCurrent"));
    rig.debug.UpdateSlot2();
    // An empty answer counts as an answer and clears the cells. A read that throws leaves them
    // alone, as updateThrowIsLoggedOnly shows.
    QVERIFY(rig.debug.currentValues().isEmpty());
}

void TstDebugBackend::curveSampleWhileRecording()
{
    Rig rig;
    QVERIFY(rig.connect());
    rig.debug.refreshFromConnection();
    rig.priv().SetMotorEnable(true);
    // Joint 3 gets a target far from its neighbours, so an index that is off by one would be
    // noticed in the sample.
    rig.priv().SetAllAxisPos({100, 200, 3900, 400, 500, 600, 700, 800, 900, 1000});
    sim::advanceClock(200);

    rig.debug.UpdateSlot2();
    // The recorder was not started, so the update neither asks for curve data nor adds a point.
    QCOMPARE(sampleCount(rig.cg), 0);

    rig.cg.setJointIndex(3);
    rig.cg.start();
    sim::clearJournal();
    rig.debug.UpdateSlot2();
    // Three more reads for the recorded joint, after the motor read.
    const QStringList calls = journal();
    // mid(7) skips the seven reads of the motor update. The joint position needs no read here,
    // because the update has already fetched all positions.
    QCOMPARE(calls.mid(7), QStringList({"GetSingleAxisVelocity(motor=3)", "GetAllAxisVelocity()",
                                        "GetAllAxisCurrent()"}));
    QCOMPARE(sampleCount(rig.cg), 1);
    const Sample sample = sampleAt(rig.cg, 0);
    // Joints are counted from 1 and the hand's lists from 0, so joint 3 is entry 2. The cast to
    // quint16 repeats the recorder's unsigned view of the value.
    QCOMPARE(sample.jointPos, double(quint16(rig.priv().GetAllAxisPos()[2])));
    QCOMPARE(sample.motorPos, double(quint16(rig.priv().GetSingleAxisVelocity(3))));
    QCOMPARE(sample.motorSpeed, double(quint16(rig.priv().GetAllAxisVelocity()[2])));
    QCOMPARE(sample.motorCurrent, double(quint16(rig.priv().GetAllAxisCurrent()[2])));

    // The joint is held to 1..10.
    rig.cg.setJointIndex(40);
    sim::clearJournal();
    rig.debug.UpdateSlot2();
    // The motor update also calls GetSingleAxisVelocity, for motor 1 and earlier in the run; the
    // last entry is the one made for the curve.
    QCOMPARE(journalOf("GetSingleAxisVelocity").last(), QStringLiteral("GetSingleAxisVelocity(motor=10)"));
    QCOMPARE(sampleCount(rig.cg), 2);
}

void TstDebugBackend::tactileFrames()
{
    Rig rig;
    QVERIFY(rig.connect());
    rig.debug.refreshFromConnection();
    sim::advanceClock(500);
    // One signal per model stands for a delivered frame. The palm signal of the fingertip model is
    // watched as well, to show that a fingertip frame carries no palm.
    QSignalSpy whole(&rig.pdw, &PressureDisplayBackend::palmDataChanged);
    QSignalSpy tips(&rig.fpdw, &PressureDisplayBackend::thumbDataChanged);
    QSignalSpy tipsPalm(&rig.fpdw, &PressureDisplayBackend::palmDataChanged);

    // Other tabs read no tactile data.
    rig.debug.switchTab(3);
    sim::clearJournal();
    rig.debug.UpdateSlot2();
    const int motorReads = int(journal().size());
    // Seven calls are exactly the motor reads, so nothing tactile was asked for on tab 3.
    QCOMPARE(motorReads, 7);
    QCOMPARE(whole.count(), 0);

    // The tab decides where the frame goes: tab 5 feeds the whole-hand model, tab 6 the fingertip
    // model. On either of them one update delivers one frame.
    rig.debug.switchTab(5);
    rig.debug.UpdateSlot2();
    QCOMPARE(whole.count(), 1);
    QCOMPARE(tips.count(), 0);
    for (const QVariantList& finger : {rig.pdw.thumbData(), rig.pdw.indexFingerData(), rig.pdw.middleFingerData(),
                                       rig.pdw.ringFingerData(), rig.pdw.pinkyFingerData()})
        QCOMPARE(finger.size(), 16);
    // Palm and back have 25 values each, a finger has 16, whatever the hand delivers.
    QCOMPARE(rig.pdw.palmData().size(), 25);
    QCOMPARE(rig.pdw.backData().size(), 25);
    // The simulated sensors carry a pressure blob somewhere.
    int sum = 0;
    for (const QVariantList& region : {rig.pdw.thumbData(), rig.pdw.indexFingerData(), rig.pdw.middleFingerData(),
                                       rig.pdw.ringFingerData(), rig.pdw.pinkyFingerData(), rig.pdw.palmData(),
                                       rig.pdw.backData()})
        for (const QVariant& v : region)
            sum += v.toInt();
    // The test does not depend on where the pressure lies. It only asks that some region holds
    // more than zeros, so that an all-zero frame cannot pass for a good one.
    QVERIFY(sum > 0);

    rig.debug.switchTab(6);
    rig.debug.UpdateSlot2();
    // The whole-hand count stays at 1, since tab 6 leaves that model alone.
    QCOMPARE(whole.count(), 1);
    QCOMPARE(tips.count(), 1);
    QCOMPARE(tipsPalm.count(), 0);
    QCOMPARE(rig.fpdw.thumbData().size(), 16);
    QCOMPARE(rig.fpdw.pinkyFingerData().size(), 16);

    // A hand without tactile data: zeros of the fixed lengths.
    rig.debug.switchTab(5);
    sim::addFault(rig.hand(), fault(sim::FaultKind::Empty, "", -1));
    rig.debug.UpdateSlot2();
    // The frame is still delivered, so the zeros replace the last picture instead of leaving old
    // pressure on the page.
    QCOMPARE(whole.count(), 2);
    QCOMPARE(rig.pdw.thumbData(), QVariantList(16, 0));
    QCOMPARE(rig.pdw.backData(), QVariantList(25, 0));
}

void TstDebugBackend::tactileFrameFixedLengths()
{
    // The frame functions are static and work on a plain map from sensor number to values, so no
    // hand is needed.
    QMap<int, QList<int>> map;
    QList<int> eighteen;
    for (int i = 1; i <= 18; ++i)
        eighteen << i;
    // Eighteen values are two more than a finger holds; the frame keeps 1 to 16 and drops 17 and
    // 18.
    map.insert(0, eighteen);
    // Sensor 5 is the palm. Its two values stay in front and are followed by zeros up to 25.
    map.insert(5, {7, 8});
    // Key 9 fills none of the regions compared below, and a region without an entry is all zeros.
    map.insert(9, {1, 1, 1});
    const HandTactileFrame frame = DebugBackend::handFrame(map);
    QCOMPARE(frame.thumb, eighteen.mid(0, 16));
    QCOMPARE(frame.indexFinger, QList<int>(16, 0));
    QList<int> palm{7, 8};
    // resize appends zeros, which gives the expected palm 7, 8 and 23 times 0.
    palm.resize(25);
    QCOMPARE(frame.palm, palm);
    QCOMPARE(frame.back, QList<int>(25, 0));
    const FingertipTactileFrame tips = DebugBackend::fingertipFrame({});
    QCOMPARE(tips.thumb, QList<int>(16, 0));
    QCOMPARE(tips.pinkyFinger, QList<int>(16, 0));

    // Sensors 0 to 4 are thumb to little finger in both frames.
    QMap<int, QList<int>> fingers;
    // Each finger gets its own number, thumb 10 to little finger 14, so two swapped fingers would
    // show.
    for (int key = 0; key < 5; ++key)
        fingers.insert(key, QList<int>(16, 10 + key));
    const HandTactileFrame hand = DebugBackend::handFrame(fingers);
    const FingertipTactileFrame tipsOnly = DebugBackend::fingertipFrame(fingers);
    const QList<QList<int>> handFingers{hand.thumb, hand.indexFinger, hand.middleFinger, hand.ringFinger,
                                        hand.pinkyFinger};
    const QList<QList<int>> tipFingers{tipsOnly.thumb, tipsOnly.indexFinger, tipsOnly.middleFinger,
                                       tipsOnly.ringFinger, tipsOnly.pinkyFinger};
    for (int key = 0; key < 5; ++key) {
        QCOMPARE(handFingers[key], QList<int>(16, 10 + key));
        QCOMPARE(tipFingers[key], QList<int>(16, 10 + key));
    }
}

void TstDebugBackend::updateThrowIsLoggedOnly()
{
    Rig rig;
    QVERIFY(rig.connect());
    rig.debug.refreshFromConnection();
    QSignalSpy errors(&rig.debug, &DebugBackend::errorOccurred);
    const QStringList before = strings(rig.debug.currentValues());
    // GetErrorCode is the sixth of the seven reads and comes after the currents. Equal cells
    // afterwards therefore show that a half-finished update does not reach them.
    sim::addFault(rig.hand(), fault(sim::FaultKind::Throw, "GetErrorCode"));
    QTest::ignoreMessage(QtWarningMsg, "[DebugBackend] UpdateSlot2: GetErrorCode refused");
    rig.debug.UpdateSlot2();
    // errorOccurred becomes a toast. The update repeats every 500 ms, so a lasting fault would
    // raise one toast after another if it were sent here.
    QCOMPARE(errors.count(), 0);
    QCOMPARE(strings(rig.debug.currentValues()), before);
    // A value that is no std::exception is caught as well.
    sim::addFault(rig.hand(), fault(sim::FaultKind::ThrowOther, "GetAllAxisPos"));
    QTest::ignoreMessage(QtWarningMsg, "[DebugBackend] UpdateSlot2: unknown exception");
    rig.debug.UpdateSlot2();
    // The next tick runs as usual.
    rig.debug.UpdateSlot2();
    // Both faults were one-shot, so this run gets through and fills the ten cells.
    QCOMPARE(rig.debug.currentValues().size(), 10);
    QCOMPARE(errors.count(), 0);
}

void TstDebugBackend::pollingSwitch()
{
    Rig rig;
    // Without a hand nothing starts.
    rig.debug.setPollingActive(true);
    // The switch stays off when there is no hand, so the property tells what really runs and not
    // what was asked for.
    QVERIFY(!rig.debug.pollingActive());
    QVERIFY(rig.connect());
    rig.debug.refreshFromConnection();
    sim::clearJournal();
    rig.debug.setPollingActive(true);
    QVERIFY(rig.debug.pollingActive());
    // Switching on runs one update at once instead of waiting for the first tick.
    QCOMPARE(journalOf("GetAllAxisPos").size(), 1);
    // Twice: not restarted, but one more update.
    rig.debug.setPollingActive(true);
    QCOMPARE(journalOf("GetAllAxisPos").size(), 2);
    // The timer reads on its own, every 500 ms.
    QTRY_VERIFY_WITH_TIMEOUT(journalOf("GetAllAxisPos").size() >= 3, 5000);
    rig.debug.setPollingActive(false);
    // Switching off takes effect at once, without waiting for a tick.
    QVERIFY(!rig.debug.pollingActive());
}

void TstDebugBackend::refreshReadsIdentity()
{
    Rig rig;
    sim::HandScript script;
    script.serialNumber = "KB-SIM-0000000000042";
    script.softwareVersion = sdk::Version{3, 1, 4, 9};
    script.hardwareVersion = sdk::Version{2, 0, 7, 0};
    script.voltage = 23800;
    QVERIFY(rig.connect(script));
    QSignalSpy info(&rig.debug, &DebugBackend::deviceInfoChanged);
    rig.debug.refreshFromConnection();
    // Each of the four fields sends its own signal when it changes, so a first refresh gives four.
    QCOMPARE(info.count(), 4);
    const QVariantMap device = rig.debug.deviceInfo();
    // A QVariantMap sorts its keys, so this order is alphabetical and says nothing about the order
    // of the reads.
    QCOMPARE(device.keys(), QStringList({"hardwareVersion", "serialNumber", "softwareVersion", "voltage"}));
    QCOMPARE(device.value("softwareVersion").toString(), QStringLiteral("3.1.4"));
    QCOMPARE(device.value("hardwareVersion").toString(), QStringLiteral("2.0.7"));
    QCOMPARE(device.value("voltage").toString(), QStringLiteral("23800 mV"));
    // The expected text comes from the hand's own answer, so the test does not depend on how the
    // SDK formats a serial number.
    const QString serial = QString::fromStdString(rig.priv().GetProductSerialNumber().ToString());
    QVERIFY(!serial.isEmpty());
    QCOMPARE(device.value("serialNumber").toString(), serial);
    // The report and the single-motor model get the same identity.
    QCOMPARE(rig.tw.sn, serial);
    // The device field holds a number as text and not a product name.
    QCOMPARE(rig.tw.device, QStringLiteral("0"));
    QCOMPARE(rig.tw.softwareVersion, QStringLiteral("3.1.4"));
    QCOMPARE(rig.tw.hardwareVersion, QStringLiteral("2.0.7"));
    QCOMPARE(rig.smc.serialNumber, serial);
    QCOMPARE(rig.smc.deviceModel, QStringLiteral("0"));
    QCOMPARE(rig.smc.softwareVersion, QStringLiteral("3.1.4"));
    QCOMPARE(rig.smc.hardwareVersion, QStringLiteral("2.0.7"));
    QVERIFY(rig.smc.handReady());
    QVERIFY(rig.debug.deviceReady());
    // Rows 2 and 3 are the communication rows. A refresh that got its answers marks them as
    // passed; refreshUnderInjectedThrows shows them empty otherwise.
    QCOMPARE(reportCell(rig.tw, 2, 4), QStringLiteral("合格"));
    QCOMPARE(reportCell(rig.tw, 3, 4), QStringLiteral("合格"));
    // The firmware tab learns the connected hand.
    QVERIFY(rig.ota.startUpdateEnabled());
    // The same values again: no change signals.
    rig.debug.refreshFromConnection();
    QCOMPARE(info.count(), 4);
}

// The single-motor reports print the identity also on a page without a
// report tab.
void TstDebugBackend::identityReachesSingleMotorWithoutReportTab()
{
    ConnectionBackend conn;
    SingleMotorControlBackend smc;
    DebugBackend debug;
    QTest::ignoreMessage(QtWarningMsg, "[DebugBackend] init: otaSdk_ is NULL! OTA will not work!");
    // Only the single-motor model and the connection are given. The identity must reach the former
    // without passing through the report, which is null here.
    debug.init(&smc, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &conn);
    sim::HandScript script;
    script.serialNumber = "KB-SIM-0000000000077";
    script.softwareVersion = sdk::Version{3, 1, 4, 9};
    script.hardwareVersion = sdk::Version{2, 0, 7, 0};
    sim::setNextHandScript(script);
    emit conn.sliderConnectionChangedByUser(true);
    QVERIFY(conn.hand());
    debug.refreshFromConnection();
    auto* priv = dynamic_cast<sdk::PrivateKaldor*>(conn.hand());
    QVERIFY(priv);
    const QString serial = QString::fromStdString(priv->GetProductSerialNumber().ToString());
    // An empty serial number would also equal an untouched field, so the comparison below needs
    // this check first.
    QVERIFY(!serial.isEmpty());
    QCOMPARE(smc.serialNumber, serial);
    QCOMPARE(smc.deviceModel, QStringLiteral("0"));
    QCOMPARE(smc.softwareVersion, QStringLiteral("3.1.4"));
    QCOMPARE(smc.hardwareVersion, QStringLiteral("2.0.7"));
    conn.closePhysicalConnection();
}

// The first three rows let one identity read each fail with a standard exception. The last one
// throws something that is no std::exception, for which the toast has a fixed text.
void TstDebugBackend::refreshUnderInjectedThrows_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("standard");
    QTest::newRow("vendor") << "GetVendorInfo" << true;
    QTest::newRow("version") << "GetVersionInfo" << true;
    QTest::newRow("serial") << "GetProductSerialNumber" << true;
    QTest::newRow("other value") << "GetVersionInfo" << false;
}

void TstDebugBackend::refreshUnderInjectedThrows()
{
    QFETCH(QString, operation);
    QFETCH(bool, standard);
    Rig rig;
    QVERIFY(rig.connect());
    const std::string op = operation.toStdString();
    // The fault is added after the hand is open, so that connecting cannot use it up.
    sim::addFault(rig.hand(), fault(standard ? sim::FaultKind::Throw : sim::FaultKind::ThrowOther, op.c_str()));
    QSignalSpy errors(&rig.debug, &DebugBackend::errorOccurred);
    rig.debug.refreshFromConnection();
    // A refresh that fails does tell the user, once, unlike a failing periodic update.
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.first().at(0).toString(), QStringLiteral("调试"));
    const QString reason = standard ? operation + QStringLiteral(" refused") : QStringLiteral("unknown exception");
    QCOMPARE(errors.first().at(1).toString(), QStringLiteral("刷新连接信息失败: %1").arg(reason));
    // Nothing of the identity is shown, yet the hand counts as ready.
    QVERIFY(rig.debug.deviceInfo().isEmpty());
    QVERIFY(rig.tw.sn.isEmpty());
    QVERIFY(rig.debug.deviceReady());
    QVERIFY(rig.smc.handReady());
    // The communication rows are not marked as passed without an answer.
    QVERIFY(reportCell(rig.tw, 2, 4).isEmpty());
    QVERIFY(reportCell(rig.tw, 3, 4).isEmpty());
    // The update runs all the same.
    rig.debug.UpdateSlot2();
    QCOMPARE(rig.debug.currentValues().size(), 10);
}

// A voltage above 0 is shown as reported. At 0 or below the text is N/A, except for kind 2, where
// 24000 mV is shown.
void TstDebugBackend::voltageRule_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("voltage");
    QTest::addColumn<QString>("text");
    QTest::newRow("reported") << int(sdk::ProductType::KaldorM1) << 12000 << "12000 mV";
    QTest::newRow("zero, kind 1") << int(sdk::ProductType::KaldorM2) << 0 << "N/A";
    QTest::newRow("negative, kind 0") << int(sdk::ProductType::KaldorM1) << -1 << "N/A";
    QTest::newRow("zero, kind 2") << int(sdk::ProductType::KaldorM5) << 0 << "24000 mV";
    QTest::newRow("negative, kind 2") << int(sdk::ProductType::KaldorM5) << -5 << "24000 mV";
    // The fixed text for kind 2 applies only without a usable reading; a reported 11000 is shown
    // as it is.
    QTest::newRow("reported, kind 2") << int(sdk::ProductType::KaldorM5) << 11000 << "11000 mV";
}

void TstDebugBackend::voltageRule()
{
    QFETCH(int, kind);
    QFETCH(int, voltage);
    QFETCH(QString, text);
    Rig rig;
    // The engineering window opens a ten-joint hand through another
    // product's class; the hand's version answer still names its own kind.
    rig.select(sdk::ProductType(kind));
    sim::HandScript script;
    script.voltage = int16_t(voltage);
    script.versionKind = uint8_t(kind);
    QVERIFY(rig.connect(script));
    // This makes sure the simulated hand really reports the wanted kind; otherwise the voltage
    // check could pass for the wrong reason.
    QCOMPARE(int(rig.priv().GetVersionInfo().kind), kind);
    rig.debug.refreshFromConnection();
    QCOMPARE(rig.debug.deviceInfo().value("voltage").toString(), text);
}

void TstDebugBackend::resetOnDisconnect()
{
    Rig rig;
    QVERIFY(rig.connect());
    rig.debug.refreshFromConnection();
    // Polling and recording are both switched on first, so that the reset has something to stop.
    rig.debug.setPollingActive(true);
    rig.cg.start();
    const QVariantMap before = rig.debug.deviceInfo();
    QSignalSpy stopped(&rig.cg, &CurvedGraphBackend::stopRequested);
    QSignalSpy info(&rig.debug, &DebugBackend::deviceInfoChanged);

    rig.debug.resetOnDisconnect();
    QVERIFY(!rig.debug.deviceReady());
    QVERIFY(!rig.debug.pollingActive());
    QVERIFY(!rig.smc.handReady());
    QVERIFY(!rig.cg.isRunning());
    // The recorder's stop sends its signal on every call, running or not. A single signal after
    // two resets therefore means that the reset asks isRunning before it stops.
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(info.count(), 1);
    QVariantMap expected = before;
    // Only the voltage goes back to N/A, which is the one info signal counted above. Serial number
    // and versions stay readable after the hand is gone.
    expected.insert("voltage", "N/A");
    QCOMPARE(rig.debug.deviceInfo(), expected);
    // The currents keep their last values.
    QCOMPARE(rig.debug.currentValues().size(), 10);
    // A second reset changes nothing more; a stopped recorder is not stopped again.
    rig.debug.resetOnDisconnect();
    QCOMPARE(info.count(), 1);
    QCOMPARE(stopped.count(), 1);
}

void TstDebugBackend::refreshWithoutPrivateInterface()
{
    Rig rig;
    // This product opens as a hand but does not offer the private interface that the debug reads
    // need.
    rig.select(sdk::ProductType::GrapnelG1);
    QVERIFY(rig.connect());
    // The single-motor model is handed a live session first, so that it is not ready below cannot
    // be put down to a missing session.
    rig.smc.setHandSession(rig.conn.handLink().session());
    rig.debug.refreshFromConnection();
    QVERIFY(!rig.debug.deviceReady());
    QVERIFY(!rig.smc.handReady());
    // The refresh still fills in the voltage text, although the device does not become ready.
    QCOMPARE(rig.debug.deviceInfo().value("voltage").toString(), QStringLiteral("N/A"));
    rig.debug.setPollingActive(true);
    QVERIFY(!rig.debug.pollingActive());
    QSignalSpy errors(&rig.debug, &DebugBackend::errorOccurred);
    rig.debug.readAllMotorIds();
    QVERIFY(rig.debug.motorIds().isEmpty());
    // A missing interface is treated like a missing hand: the slot returns without ids and without
    // a toast.
    QCOMPARE(errors.count(), 0);
}

void TstDebugBackend::motorIds()
{
    Rig rig;
    rig.select(sdk::ProductType::KaldorM2);
    QVERIFY(rig.connect());
    QSignalSpy changed(&rig.debug, &DebugBackend::motorIdsChanged);
    rig.debug.readAllMotorIds();
    QCOMPARE(changed.count(), 1);
    // Twelve ids for twelve motors: no cut to ten.
    QCOMPARE(strings(rig.debug.motorIds()),
             QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}));
    // The page's button does the same read as readAllMotorIds, and the signal comes again although
    // the ids are the same.
    rig.debug.on_btn_all_motorId_clicked();
    QCOMPARE(changed.count(), 2);
    QCOMPARE(journalOf("GetAllElectricMotorId").size(), 2);

    // Each id byte is shown as its signed value.
    sim::setMotorIds(rig.hand(), {3, 127, 128, 200, 255});
    rig.debug.readAllMotorIds();
    QCOMPARE(strings(rig.debug.motorIds()), QStringList({"3", "127", "-128", "-56", "-1"}));
    // A failed read keeps the ids.
    sim::addFault(rig.hand(), fault(sim::FaultKind::Throw, "GetAllElectricMotorId"));
    rig.debug.readAllMotorIds();
    QCOMPARE(strings(rig.debug.motorIds()), QStringList({"3", "127", "-128", "-56", "-1"}));
    // Three successful reads make three signals; the failed one announces nothing.
    QCOMPARE(changed.count(), 3);
}

void TstDebugBackend::signedCurrentsAndTemperatures()
{
    Rig rig;
    sim::HandScript five;
    five.jointCount = 5;
    QVERIFY(rig.connect(five));
    rig.debug.refreshFromConnection();
    // The values cover a negative current and the lowest 16-bit number, so a lost sign or a
    // clipped value would show in the cells.
    sim::setJointCurrents(rig.hand(), {-35, 1200, -32768, 0, 7});
    sim::setJointTemperatures(rig.hand(), {-5, 61, 30, 31, 32});
    rig.debug.UpdateSlot2();
    QCOMPARE(strings(rig.debug.currentValues()), QStringList({"-35", "1200", "-32768", "0", "7"}));
    QCOMPARE(rig.smc.jointCurrents(), (std::vector<int16_t>{-35, 1200, -32768, 0, 7}));
    QCOMPARE(rig.smc.jointTemperatures(), (std::vector<int8_t>{-5, 61, 30, 31, 32}));

    // The recorded current is taken as an unsigned 16-bit value.
    rig.cg.setJointIndex(1);
    rig.cg.start();
    rig.debug.UpdateSlot2();
    QCOMPARE(sampleCount(rig.cg), 1);
    // -35 read as an unsigned 16-bit value is 65536 - 35 = 65501, while the cells and the
    // single-motor model keep -35.
    QCOMPARE(sampleAt(rig.cg, 0).motorCurrent, 65501.0);
}

// Each row names a slot, the hand operation that fails inside it and the toast text, in which %1
// stands for the reason.
void TstDebugBackend::slotThrowBecomesToast_data()
{
    using Call = DebugCall;
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("message");
    QTest::newRow("motor ids") << Call([](DebugBackend& d) { d.readAllMotorIds(); }) << "GetAllElectricMotorId"
                               << "获取电机ID失败: %1";
    QTest::newRow("actual position") << Call([](DebugBackend& d) { d.setActualPosClicked(2, 100); })
                                     << "SetSingleActualAxisPos" << "设置实际轴位置失败: %1";
    QTest::newRow("percentage position") << Call([](DebugBackend& d) { d.setPercentagePosClicked(2, 100); })
                                         << "SetSingleAxisPos" << "设置轴位置失败: %1";
    QTest::newRow("all positions") << Call([](DebugBackend& d) { d.send_all_pos_Clicked({1, 2, 3}); })
                                   << "SetAllAxisPos" << "设置所有轴位置失败: %1";
    // The slot's own position read succeeds here. The temperature read belongs to the motor update
    // it runs afterwards, and a throw in there becomes this slot's toast, although the periodic
    // update only logs it.
    QTest::newRow("read all positions") << Call([](DebugBackend& d) { d.recv_all_pos_clicked(); })
                                        << "GetAllAxisTemperature" << "获取所有轴位置失败: %1";
    QTest::newRow("initial pose") << Call([](DebugBackend& d) { d.recv_initial_position_clicket(); })
                                  << "GetAllAxisAngleRange" << "设置初始位置失败: %1";
    // The write lock is read after the axis limits, so this row fails in the second read and the
    // next one in the first. Both share one toast text.
    QTest::newRow("register read") << Call([](DebugBackend& d) { d.recv_switch_clicked(2); }) << "GetWriteLock"
                                   << "读取设备参数失败: %1";
    QTest::newRow("register tab") << Call([](DebugBackend& d) { d.switchTab(1); }) << "GetAxisLimitPos"
                                  << "读取设备参数失败: %1";
    // Register 16 is the one that leads to SetMaxTorque; a register without an operation would
    // never meet the fault.
    QTest::newRow("register write") << Call([](DebugBackend& d) { d.selete_parameters_clicked(2, 16, 500); })
                                    << "SetMaxTorque" << "设置设备参数失败: %1";
}

void TstDebugBackend::slotThrowBecomesToast()
{
    using Call = DebugCall;
    QFETCH(Call, call);
    QFETCH(QString, operation);
    QFETCH(QString, message);
    for (const bool standard : {true, false}) {
        // Each round has a new rig, so marks and ids from the first round cannot hide a mistake in
        // the second.
        Rig rig;
        QVERIFY(rig.connect());
        rig.debug.refreshFromConnection();
        const std::string op = operation.toStdString();
        // Adding the fault after connect and refresh makes sure the slot under test meets it and
        // not the set-up.
        sim::addFault(rig.hand(),
                      fault(standard ? sim::FaultKind::Throw : sim::FaultKind::ThrowOther, op.c_str()));
        QSignalSpy errors(&rig.debug, &DebugBackend::errorOccurred);
        // Row 4 is compared with its earlier text, while row 20 and the motor ids below must be
        // empty.
        const QString rowBefore = reportCell(rig.tw, 4, 4);
        call(rig.debug);
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.first().at(0).toString(), QStringLiteral("调试"));
        const QString reason = standard ? operation + QStringLiteral(" refused") : QStringLiteral("unknown exception");
        QCOMPARE(errors.first().at(1).toString(), message.arg(reason));
        // Nothing is marked after a failed call.
        QCOMPARE(reportCell(rig.tw, 4, 4), rowBefore);
        QVERIFY(reportCell(rig.tw, 20, 4).isEmpty());
        QVERIFY(rig.debug.motorIds().isEmpty());
    }
}

void TstDebugBackend::commandsWithoutHandDoNothing()
{
    Rig rig;
    // Without a hand the slots must return quietly; a toast for each click would be wrong here.
    QSignalSpy errors(&rig.debug, &DebugBackend::errorOccurred);
    rig.debug.readAllMotorIds();
    rig.debug.setActualPosClicked(1, 10);
    rig.debug.setPercentagePosClicked(1, 10);
    rig.debug.send_all_pos_Clicked({1});
    rig.debug.recv_all_pos_clicked();
    rig.debug.recv_initial_position_clicket();
    rig.debug.recv_switch_clicked(3);
    rig.debug.selete_parameters_clicked(1, 9, 100);
    rig.debug.switchTab(1);
    QCOMPARE(errors.count(), 0);
    QVERIFY(journal().isEmpty());
    QVERIFY(reportCell(rig.tw, 4, 4).isEmpty());
    // Node 3 was stored by recv_switch_clicked. The register write for joint 1 and the tab change
    // after it leave it as it is.
    QCOMPARE(rig.debug.currentServoNode(), 3);
}

void TstDebugBackend::positionCommandsMarkTheReport()
{
    Rig rig;
    QVERIFY(rig.connect());
    // Taking the whole report first lets the test show that the expected cells change and no
    // others do.
    QList<QStringList> expected = reportCells(rig.tw);
    sim::clearJournal();
    rig.debug.setActualPosClicked(3, 1500);
    rig.debug.setPercentagePosClicked(4, 2500);
    rig.debug.send_all_pos_Clicked({10, 20, 30});
    // The list goes out as it was given: three positions stay three and are not filled up to the
    // hand's ten joints.
    QCOMPARE(journal(), QStringList({"SetSingleActualAxisPos(motor=3,position=1500)",
                                     "SetSingleAxisPos(motor=4,position=2500)",
                                     "SetAllAxisPos(positions=[10 20 30])"}));
    // The actual-position command marks nothing.
    expected[4][3] = QStringLiteral("合格");
    // Index 3 is the fourth report column, the one that reportCell calls 4.
    expected[20][3] = QStringLiteral("合格");
    QCOMPARE(reportCells(rig.tw), expected);

    // Reading all positions: one read of its own, then the motor read.
    sim::clearJournal();
    rig.debug.recv_all_pos_clicked();
    // The first read is the slot's own, the second one opens the seven reads of the motor update,
    // which makes eight calls in all.
    QCOMPARE(journal().mid(0, 2), QStringList({"GetAllAxisPos()", "GetAllAxisPos()"}));
    QCOMPARE(journal().size(), 8);
}

// The number of angle ranges the hand returns decides the length of the pose. The first ten joints
// have values of their own, and every further joint gets 2048: twelve joints give the ten values
// and 2048 twice.
void TstDebugBackend::initialPoseByAngleRange_data()
{
    QTest::addColumn<int>("joints");
    QTest::addColumn<bool>("emptyRange");
    QTest::addColumn<QString>("sent");
    QTest::newRow("ten") << 10 << false << "4087 18 3963 2026 4094 4094 2072 4094 39 4093";
    QTest::newRow("four") << 4 << false << "4087 18 3963 2026";
    QTest::newRow("one") << 1 << false << "4087";
    QTest::newRow("twelve") << 12 << false << "4087 18 3963 2026 4094 4094 2072 4094 39 4093 2048 2048";
    QTest::newRow("twenty") << 20 << false
                            << "4087 18 3963 2026 4094 4094 2072 4094 39 4093 2048 2048 2048 2048 2048 2048 2048 "
                               "2048 2048 2048";
    // The hand has four joints, but an empty answer says nothing about their number, so the
    // ten-joint pose is sent.
    QTest::newRow("empty range") << 4 << true << "4087 18 3963 2026 4094 4094 2072 4094 39 4093";
}

void TstDebugBackend::initialPoseByAngleRange()
{
    QFETCH(int, joints);
    QFETCH(bool, emptyRange);
    QFETCH(QString, sent);
    Rig rig;
    sim::HandScript script;
    script.jointCount = joints;
    QVERIFY(rig.connect(script));
    if (emptyRange)
        sim::addFault(rig.hand(), fault(sim::FaultKind::Empty, "GetAllAxisAngleRange"));
    sim::clearJournal();
    // The rig was connected but not refreshed: this command needs an open hand and not the ready
    // state that the periodic update waits for.
    rig.debug.recv_initial_position_clicket();
    QCOMPARE(journal(), QStringList({"GetAllAxisAngleRange()", QStringLiteral("SetAllAxisPos(positions=[%1])").arg(sent)}));
    // No report cell.
    QVERIFY(reportCell(rig.tw, 20, 4).isEmpty());
}

// call is the one hand operation the register must lead to, always for joint 3. An empty text
// means that the hand is not called at all.
void TstDebugBackend::registerWrite_data()
{
    QTest::addColumn<int>("reg");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("call");
    // Registers 5 and 55 belong to the whole hand, so the chosen joint does not appear in their
    // calls.
    QTest::newRow("5 id, no joint") << 5 << 7 << "SetMotorIdParam(id=7)";
    QTest::newRow("9 min angle") << 9 << 1200 << "SetMinAngleLimit(joint=3,value=1200)";
    QTest::newRow("11 max angle") << 11 << 3900 << "SetMaxAngleLimit(joint=3,value=3900)";
    QTest::newRow("16 max torque") << 16 << 800 << "SetMaxTorque(joint=3,value=800)";
    // The value is cut to the width of the hand's parameter. With 8 bits 300 becomes 300 - 256 =
    // 44.
    QTest::newRow("24 startup force, 8 bits") << 24 << 300 << "SetMinStartupForce(joint=3,value=44)";
    QTest::newRow("28 protection current, 8 bits") << 28 << 300 << "SetProtectionCurrent(joint=3,value=44)";
    QTest::newRow("33 run mode") << 33 << 2 << "SetRunMode(joint=3,value=2)";
    // With 16 bits 70000 becomes 70000 - 65536 = 4464.
    QTest::newRow("38 protect time, 16 bits") << 38 << 70000 << "SetOverCurrentProtectTime(joint=3,value=4464)";
    QTest::newRow("39 speed loop I") << 39 << 55 << "SetSpeedLoopI(joint=3,value=55)";
    // The write lock takes 8 bits as well: 257 - 256 = 1.
    QTest::newRow("55 write lock, no joint") << 55 << 257 << "SetWriteLock(value=1)";
    // -1 becomes the highest 16-bit value, 65535; it is not refused.
    QTest::newRow("negative to 16 bits") << 16 << -1 << "SetMaxTorque(joint=3,value=65535)";
    QTest::newRow("40 has no operation") << 40 << 1 << "";
    QTest::newRow("unknown register") << 99 << 1 << "";
}

void TstDebugBackend::registerWrite()
{
    QFETCH(int, reg);
    QFETCH(int, value);
    QFETCH(QString, call);
    Rig rig;
    QVERIFY(rig.connect());
    QSignalSpy errors(&rig.debug, &DebugBackend::errorOccurred);
    sim::clearJournal();
    rig.debug.selete_parameters_clicked(3, reg, value);
    QCOMPARE(journal(), call.isEmpty() ? QStringList() : QStringList{call});
    // A register without an operation is dropped silently, with no toast.
    QCOMPARE(errors.count(), 0);
}

void TstDebugBackend::registerRead()
{
    Rig rig;
    QVERIFY(rig.connect());
    // The limits are set through the calibrator interface, which the same hand object also offers.
    auto* calibrator = dynamic_cast<sdk::IKaldorCalibrator*>(&rig.hand());
    QVERIFY(calibrator);
    // A negative limit shows that the read keeps the sign, although the register write sends
    // unsigned values.
    QVERIFY(calibrator->SetMinLimit(3, -120));
    QVERIFY(calibrator->SetMaxLimit(3, 3800));
    rig.priv().SetWriteLock(1);
    QSignalSpy table(&rig.sw, &SeleteWidgetBackend::tableDataChanged);

    // Through the register browser's own request.
    emit rig.sw.readOneNodeAllAttributeSignal(3);
    QCOMPARE(rig.debug.currentServoNode(), 3);
    QCOMPARE(registerValue(rig.sw, 9).toDouble(), -120.0);
    QCOMPARE(registerValue(rig.sw, 11).toDouble(), 3800.0);
    QCOMPARE(registerValue(rig.sw, 55).toDouble(), 1.0);
    // One change each for registers 9, 11 and 55.
    QCOMPARE(table.count(), 3);

    // Joint 0: only the write lock.
    rig.priv().SetWriteLock(0);
    table.clear();
    // Joints count from 1, so node 0 has no limits to look up; the lock belongs to the whole hand
    // and is read all the same.
    rig.debug.recv_switch_clicked(0);
    QCOMPARE(table.count(), 1);
    QCOMPARE(registerValue(rig.sw, 55).toDouble(), 0.0);
    // Register 9 still shows the limit of joint 3, since nothing new was written over it.
    QCOMPARE(registerValue(rig.sw, 9).toDouble(), -120.0);

    // An empty limit record: only the write lock.
    sim::addFault(rig.hand(), fault(sim::FaultKind::Empty, "GetAxisLimitPos"));
    table.clear();
    rig.debug.recv_switch_clicked(2);
    QCOMPARE(table.count(), 1);
    // The node is taken over even when its limits could not be read.
    QCOMPARE(rig.debug.currentServoNode(), 2);

    // A joint past the hand's lists: only the write lock.
    table.clear();
    // This hand has ten joints, so joint 11 has no entry in the limit lists and must not be looked
    // up there.
    rig.debug.recv_switch_clicked(11);
    QCOMPARE(table.count(), 1);

    // The browser's write request reaches the hand with the browser's node.
    sim::clearJournal();
    // The arguments are node, register and value. The node sent along counts, not the one chosen
    // last, which is 11 here.
    emit rig.sw.SetUpModifications(4, 11, 3000);
    QCOMPARE(journal(), QStringList{"SetMaxAngleLimit(joint=4,value=3000)"});
}

void TstDebugBackend::switchTabRereadsRegisters()
{
    Rig rig;
    QVERIFY(rig.connect());
    rig.debug.recv_switch_clicked(2);
    sim::clearJournal();
    QSignalSpy tab(&rig.debug, &DebugBackend::currentTabIndexChanged);
    rig.debug.switchTab(1);
    rig.debug.switchTab(1);
    // The second click on the same tab does not change the property and sends no signal, yet it
    // reads the registers again.
    QCOMPARE(tab.count(), 1);
    QCOMPARE(rig.debug.currentTabIndex(), 1);
    // Every click on tab 1 reads the last chosen node again.
    QCOMPARE(journal(), QStringList({"GetAxisLimitPos()", "GetWriteLock()", "GetAxisLimitPos()", "GetWriteLock()"}));
    sim::clearJournal();
    rig.debug.switchTab(3);
    rig.debug.switchTab(3);
    QCOMPARE(tab.count(), 2);
    // Tab 3 has no registers to show, so switching to it makes no call.
    QVERIFY(journal().isEmpty());
}

// rows lists the report rows whose fourth column must get the text; the rest of the report must
// stay as it was.
void TstDebugBackend::reportMarks_data()
{
    using Call = DebugCall;
    QTest::addColumn<Call>("call");
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QString>("text");
    // The flag means too hot, so true marks the row as failed. In the other rows true stands for a
    // pass.
    QTest::newRow("too hot") << Call([](DebugBackend& d) { d.setTemperatureFlagClicked(true); }) << QList<int>{19}
                             << "不合格";
    QTest::newRow("temperature fine") << Call([](DebugBackend& d) { d.setTemperatureFlagClicked(false); })
                                      << QList<int>{19} << "合格";
    QTest::newRow("speed test 1 in time") << Call([](DebugBackend& d) { d.sendTestTimeFlagClicked(true, 0); })
                                          << QList<int>{13} << "合格";
    QTest::newRow("speed test 1 late") << Call([](DebugBackend& d) { d.sendTestTimeFlagClicked(false, 0); })
                                       << QList<int>{13} << "不合格";
    QTest::newRow("speed test 2 in time") << Call([](DebugBackend& d) { d.sendTestTimeFlagClicked(true, 1); })
                                          << QList<int>{14} << "合格";
    QTest::newRow("speed test 2 late") << Call([](DebugBackend& d) { d.sendTestTimeFlagClicked(false, 1); })
                                       << QList<int>{14} << "不合格";
    // Only tests 0 and 1 have a row, 13 and 14. Any other number, such as 2, must leave the report
    // alone.
    QTest::newRow("speed flag 2") << Call([](DebugBackend& d) { d.sendTestTimeFlagClicked(true, 2); })
                                  << QList<int>{} << "";
    // One aging result marks two rows.
    QTest::newRow("aging passed") << Call([](DebugBackend& d) { d.Aging_test_results_cliecked(true); })
                                  << QList<int>{20, 21} << "合格";
    QTest::newRow("aging failed") << Call([](DebugBackend& d) { d.Aging_test_results_cliecked(false); })
                                  << QList<int>{20, 21} << "不合格";
    // A self check with this result marks three rows that do not follow one another.
    QTest::newRow("self check") << Call([](DebugBackend& d) { d.selfCheckResult({0, 0}); }) << QList<int>{5, 7, 8}
                                << "合格";
}

void TstDebugBackend::reportMarks()
{
    using Call = DebugCall;
    QFETCH(Call, call);
    QFETCH(QList<int>, rows);
    QFETCH(QString, text);
    // The report slots need no hand.
    Rig rig;
    QList<QStringList> expected = reportCells(rig.tw);
    for (int row : rows)
        expected[row][3] = text;
    call(rig.debug);
    // Comparing every cell also catches a mark that lands in a wrong row.
    QCOMPARE(reportCells(rig.tw), expected);
}

void TstDebugBackend::measuredValues()
{
    Rig rig;
    // The three readings are divided by 100. Column 7 gets the third, 4000 / 100 = 40, column 8
    // the second, 20.5, column 9 the first, 1, and column 10 the span of 40 - 1 = 39.
    rig.debug.stateTransitionClicked(24, {100, 2050, 4000});
    QCOMPARE(reportCell(rig.tw, 24, 7), QStringLiteral("40"));
    QCOMPARE(reportCell(rig.tw, 24, 8), QStringLiteral("20.5"));
    QCOMPARE(reportCell(rig.tw, 24, 9), QStringLiteral("1"));
    QCOMPARE(reportCell(rig.tw, 24, 10), QStringLiteral("39"));
    // 100000 / 100 must appear as plain 1000, and two decimals such as 12.34 must survive.
    rig.debug.stateTransitionClicked(25, {0, 1234, 100000});
    QCOMPARE(reportCell(rig.tw, 25, 7), QStringLiteral("1000"));
    QCOMPARE(reportCell(rig.tw, 25, 8), QStringLiteral("12.34"));
    const QList<QStringList> before = reportCells(rig.tw);
    // Exactly three readings are needed; a list of two or four is dropped whole and not used in
    // part.
    rig.debug.stateTransitionClicked(26, {1, 2});
    rig.debug.stateTransitionClicked(26, {1, 2, 3, 4});
    QCOMPARE(reportCells(rig.tw), before);
    // Reached through the single-motor model's request as well.
    emit rig.smc.stateTransitionSignal(27, {-500, 0, 500});
    // The span is taken across zero: (500 - (-500)) / 100 = 10.
    QCOMPARE(reportCell(rig.tw, 27, 10), QStringLiteral("10"));
    // A row outside the report is ignored: no cell changes, no row appears.
    const QList<QStringList> filled = reportCells(rig.tw);
    // The middle entry is the row count itself, the first index past the end.
    const QList<int> outside{-1, int(filled.size()), 400};
    for (int row : outside)
        rig.debug.stateTransitionClicked(row, {1, 2, 3});
    QCOMPARE(reportCells(rig.tw), filled);
}

void TstDebugBackend::singleMotorSignalsReachTheHand()
{
    Rig rig;
    QVERIFY(rig.connect());
    rig.debug.refreshFromConnection();
    sim::clearJournal();
    // Signal and slot are on the same thread here, so each command has reached the hand before the
    // next one is sent, and the journal keeps that order.
    emit rig.smc.flashNodeSignal(6);
    emit rig.smc.setActualPosSignal(6, 1000);
    emit rig.smc.setPercentagePosSignal(6, 2000);
    emit rig.smc.send_all_pos_signal({5, 6});
    emit rig.smc.send_initial_position_signal();
    emit rig.smc.setTemperatureFlag(false);
    emit rig.smc.sendTestTimeFlag(true, 1);
    emit rig.smc.Aging_test_results(false);
    QCOMPARE(rig.debug.currentMotorId(), 6);
    QCOMPARE(journal(), QStringList({"SetSingleActualAxisPos(motor=6,position=1000)",
                                     "SetSingleAxisPos(motor=6,position=2000)", "SetAllAxisPos(positions=[5 6])",
                                     "GetAllAxisAngleRange()",
                                     "SetAllAxisPos(positions=[4087 18 3963 2026 4094 4094 2072 4094 39 4093])"}));
    QCOMPARE(reportCell(rig.tw, 19, 4), QStringLiteral("合格"));
    QCOMPARE(reportCell(rig.tw, 14, 4), QStringLiteral("合格"));
    // Rows 20 and 21 show the aging result, the last mark written to them.
    QCOMPARE(reportCell(rig.tw, 20, 4), QStringLiteral("不合格"));
    QCOMPARE(reportCell(rig.tw, 21, 4), QStringLiteral("不合格"));
    // Signals from a pool thread arrive queued on the UI thread.
    sim::clearJournal();
    // The join ends the emit before the check. The journal is still empty then, because the slot
    // waits in this thread's event queue and does not run on the pool thread.
    std::thread([&] { emit rig.smc.setPercentagePosSignal(2, 10); }).join();
    QVERIFY(journal().isEmpty());
    // QTRY_COMPARE runs the event loop while it waits, and that is what delivers the queued call.
    QTRY_COMPARE(journal(), QStringList{"SetSingleAxisPos(motor=2,position=10)"});
    // A queued call carries a copy of its arguments, so the list's type must be known to Qt's
    // meta-type system or the call would not be delivered.
    std::thread([&] { emit rig.smc.send_all_pos_signal({9}); }).join();
    QTRY_COMPARE(journalOf("SetAllAxisPos"), QStringList{"SetAllAxisPos(positions=[9])"});
}

void TstDebugBackend::englishTexts()
{
    QTranslator translator;
    // The test needs the compiled translation in the program's resources and stops here if it
    // cannot be loaded.
    QVERIFY(translator.load(QStringLiteral(":/i18n/app_en_US.qm")));
    QCoreApplication::installTranslator(&translator);
    // A failing QCOMPARE returns from the function at once. The guard takes the translator out
    // even then, so that later tests still see the Chinese texts, and it runs before the
    // translator itself is destroyed.
    const auto guard = qScopeGuard([&] { QCoreApplication::removeTranslator(&translator); });
    // The Chinese text is the lookup key, so a changed character in the source would bring back
    // the untranslated text and fail here.
    QCOMPARE(QCoreApplication::translate("SdkDebugPage", "实时电流（×0.01A）"), QStringLiteral("Real-time Current (×0.01A)"));
    QCOMPARE(QCoreApplication::translate("SdkDebugPage", "一键读取"), QStringLiteral("Read All"));
    QCOMPARE(QCoreApplication::translate("SdkDebugPage", "指尖压力"), QStringLiteral("Fingertip Pressure"));

    // The rig is built after the translator is installed, so that a text fetched during
    // construction is in English too.
    Rig rig;
    QVERIFY(rig.connect());
    sim::addFault(rig.hand(), fault(sim::FaultKind::Throw, "GetAllElectricMotorId"));
    QSignalSpy errors(&rig.debug, &DebugBackend::errorOccurred);
    rig.debug.readAllMotorIds();
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.first().at(0).toString(), QStringLiteral("Debug"));
    // Only the frame of the message is translated; the reason put in for %1 is the hand's own
    // text.
    QCOMPARE(errors.first().at(1).toString(), QStringLiteral("Get motor ID failed: GetAllElectricMotorId refused"));
}

QTEST_MAIN(TstDebugBackend)
#include "tst_debugbackend.moc"
