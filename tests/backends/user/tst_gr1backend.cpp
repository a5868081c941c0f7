// Gripper backend against the simulated single-axis gripper: the slider tables
// of both link kinds, what each slider change sends, the answers it shows, the
// calibration and the failures of each call.

#include "support/UserTestSupport.h"

#include "app/AppContext.h"
#include "backends/user/Gr1Backend.h"
#include "connection/ConnectionBackend.h"
#include "kaldor/SimControl.h"
#include "kaldor/kaldor.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <memory>

using namespace corvane::hmi;
using namespace usertest;
namespace kal = corvane::kaldor;

namespace gr1test {

// One slider description in a form that can be written as a brace list. The expected tables rely
// on this field order: {"Kp", 1, 11, 3, 0.05, 2} reads as label, min 1, max 11, default 3, step
// 0.05 and two decimals.
struct Row {
    QString label;
    double min, max, defaultVal, step;
    int decimals;
};

// Unpacks the variant maps by key, so the order of the keys inside a map does not matter. A key
// that is missing comes out as an empty string or 0, because that is what QVariant converts to,
// and then differs from an expected value that is not 0.
QList<Row> rowsOf(const QVariantList& table)
{
    QList<Row> rows;
    for (const QVariant& v : table) {
        const QVariantMap m = v.toMap();
        rows.append({m.value("label").toString(), m.value("min").toDouble(), m.value("max").toDouble(),
                     m.value("defaultVal").toDouble(), m.value("step").toDouble(), m.value("decimals").toInt()});
    }
    return rows;
}

// Compares row by row and names the slider and field in the failure text. The Qt Test macros
// return from the function they stand in, so a mismatch ends this helper and marks the test
// failed, while the calling test function runs on.
void compareRows(const QVariantList& table, const QList<Row>& expected)
{
    const QList<Row> rows = rowsOf(table);
    // The sizes must agree before the loop, which indexes both lists with the same i.
    QCOMPARE(rows.size(), expected.size());
    for (int i = 0; i < rows.size(); ++i) {
        const QByteArray where = QByteArray("slider ") + QByteArray::number(i);
        QVERIFY2(rows[i].label == expected[i].label, where);
        // qFuzzyCompare is relative, so near 0 it has next to no tolerance. Adding 1.0 to both
        // sides gives small values an absolute tolerance of about 1e-12, which still tells a step
        // of 0.001 from one of 0.002.
        QVERIFY2(qFuzzyCompare(1.0 + rows[i].min, 1.0 + expected[i].min), where + " min");
        QVERIFY2(qFuzzyCompare(1.0 + rows[i].max, 1.0 + expected[i].max), where + " max");
        QVERIFY2(qFuzzyCompare(1.0 + rows[i].defaultVal, 1.0 + expected[i].defaultVal),
                 where + " default " + QByteArray::number(rows[i].defaultVal));
        QVERIFY2(qFuzzyCompare(1.0 + rows[i].step, 1.0 + expected[i].step),
                 where + " step " + QByteArray::number(rows[i].step));
        QVERIFY2(rows[i].decimals == expected[i].decimals, where + " decimals");
    }
    // The description keys keep their order.
    QCOMPARE(table.first().toMap().keys().size(), 6);
}

// Gives the five ranges the same bounds. The bounds are floats, so 0.1f is not exactly 0.1, and
// the expected rows repeat the 0.1f literal for that reason.
kal::Gr1UsbRanges sameRange(float lo, float hi)
{
    return {{lo, hi}, {lo, hi}, {lo, hi}, {lo, hi}, {lo, hi}};
}

} // namespace gr1test

using gr1test::Row;
using gr1test::rowsOf;
using gr1test::compareRows;
using gr1test::sameRange;

// QTest columns carry their values through Qt's meta-type system, which has to know these types
// before addColumn and QFETCH use them. The macro specialises a Qt template and so has to stand
// outside the namespaces.
Q_DECLARE_METATYPE(gr1test::Row)
Q_DECLARE_METATYPE(corvane::kaldor::Gr1CanfdLimits)
Q_DECLARE_METATYPE(corvane::kaldor::Gr1UsbRanges)

class tst_Gr1Backend : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around every test function and around every data row, so
    // each row starts from a reset simulator and new backends.
    void init();
    void cleanup();

    void canfdTable_data();
    void canfdTable();
    void usbTable_data();
    void usbTable();

    void withoutGripper();
    void canfdModeReadsLimitsAndSends();
    void canfdValuesAreClampedToTheSlider_data();
    void canfdValuesAreClampedToTheSlider();
    void invalidAnswerKeepsTheLastFeedback();
    void sendFailureKeepsTheValue();
    void limitReadFailureFallsBack();
    void usbModeSendsFloatsAndCalibrates();
    void calibrationFailure();
    void refreshModeResetsToDefaults();
    void disconnectClearsEverythingButDeviceInfo();
    void deviceInformation();

private:
    // Opens a simulated gripper over the given link kind.
    void openGripper(const QString& kind);
    // Dereferences the open hand, so it is valid only between openGripper() and the end of the
    // link.
    int handId() const { return sim::handId(*connection_->hand()); }

    // Owns the two objects below through the QObject parent link. The raw pointers do not own
    // anything and must not be deleted by themselves.
    std::unique_ptr<QObject> owner_;
    AppContext* context_ = nullptr;
    ConnectionBackend* connection_ = nullptr;
};

// The simulator is reset before the backends exist, so nothing scripted or recorded by an earlier
// test reaches them. The context has to know the connection backend before a test opens a link.
void tst_Gr1Backend::init()
{
    sim::reset();
    owner_ = std::make_unique<QObject>();
    context_ = new AppContext(owner_.get());
    connection_ = new ConnectionBackend(owner_.get());
    context_->setConnectionBackend(connection_);
}

// Deleting the owner deletes its children, which leaves both raw pointers dangling until they are
// cleared. The Gr1Backend of a test is a local variable and is gone by now, so it never outlives
// the context.
void tst_Gr1Backend::cleanup()
{
    owner_.reset();
    context_ = nullptr;
    connection_ = nullptr;
}

// Does by hand what is needed for a live gripper link: choose the product, choose the link kind,
// switch the connection on, then tell the context. There is no main window in these tests to pass
// the product and the connected state on.
void tst_Gr1Backend::openGripper(const QString& kind)
{
    connection_->setProductIndex(kIndexGrapnelG1);
    QVERIFY(selectLink(*connection_, kind));
    // Emits the signal of the user's connection switch, so the link opens along the same path as
    // from the page. The next line checks that a hand really came out of it.
    emit connection_->sliderConnectionChangedByUser(true);
    QVERIFY(connection_->hand());
    context_->setProductType(kal::ProductType::GrapnelG1);
    context_->setConnected(true);
    // Drops the calls made while the link was opened. What calls() returns later then comes from
    // the Gr1Backend under test.
    sim::clearJournal();
}

void tst_Gr1Backend::canfdTable_data()
{
    QTest::addColumn<kal::Gr1CanfdLimits>("limits");
    QTest::addColumn<QList<Row>>("rows");

    // Without limits from a device the first three sliders span a full byte, and the two
    // acceleration sliders collapse to 0..0. Speed and torque start at their maximum, position at
    // 0.
    QTest::newRow("fallback") << gr1FallbackCanfdLimits()
                              << QList<Row>{{"位置", 0, 255, 0, 1, 0},
                                            {"速度", 0, 255, 255, 1, 0},
                                            {"力矩", 0, 255, 255, 1, 0},
                                            {"加速度", 0, 0, 0, 1, 0},
                                            {"减速度", 0, 0, 0, 1, 0}};
    // All fourteen numbers differ, so a limit that lands in the wrong row or column cannot pass
    // unnoticed.
    kal::Gr1CanfdLimits l;
    l.positionMin = 10;
    l.positionMax = 200;
    l.velocityMin = 5;
    l.velocityMax = 90;
    l.velocityDefault = 40;
    l.torqueMin = 1;
    l.torqueMax = 99;
    l.torqueDefault = 33;
    l.accelerationMin = 2;
    l.accelerationMax = 20;
    l.accelerationDefault = 7;
    l.decelerationMin = 3;
    l.decelerationMax = 30;
    l.decelerationDefault = 8;
    // Position has no default of its own: it starts at its minimum.
    QTest::newRow("device limits") << l
                                   << QList<Row>{{"位置", 10, 200, 10, 1, 0},
                                                 {"速度", 5, 90, 40, 1, 0},
                                                 {"力矩", 1, 99, 33, 1, 0},
                                                 {"加速度", 2, 20, 7, 1, 0},
                                                 {"减速度", 3, 30, 8, 1, 0}};
}

void tst_Gr1Backend::canfdTable()
{
    QFETCH(kal::Gr1CanfdLimits, limits);
    QFETCH(QList<Row>, rows);
    compareRows(gr1CanfdSliderTable(limits), rows);
}

// The rows pin down three rules. The step is the span divided by 200, at least 0.001, and 0.1 when
// the span is not positive. Position starts at half its maximum, velocity and torque at their
// maximum. Kp and Kd start a fifth of the way up from their minimum.
void tst_Gr1Backend::usbTable_data()
{
    QTest::addColumn<kal::Gr1UsbRanges>("ranges");
    QTest::addColumn<QList<Row>>("rows");

    // Worked through: the step is 100 / 200 = 0.5, position starts at 100 / 2 = 50, and Kp and Kd
    // start at 0 + 0.2 * 100 = 20.
    QTest::newRow("0..100") << sameRange(0, 100)
                            << QList<Row>{{"位置", 0, 100, 50, 0.5, 1},
                                          {"速度", 0, 100, 100, 0.5, 1},
                                          {"扭矩", 0, 100, 100, 0.5, 1},
                                          {"Kp", 0, 100, 20, 0.5, 2},
                                          {"Kd", 0, 100, 20, 0.5, 3}};
    // 0.1 / 200 lies below the smallest step.
    QTest::newRow("0..0.1") << sameRange(0, 0.1f)
                            << QList<Row>{{"位置", 0, 0.1f, 0.1f * 0.5, 0.001, 1},
                                          {"速度", 0, 0.1f, 0.1f, 0.001, 1},
                                          {"扭矩", 0, 0.1f, 0.1f, 0.001, 1},
                                          {"Kp", 0, 0.1f, 0.1f * 0.2, 0.001, 2},
                                          {"Kd", 0, 0.1f, 0.1f * 0.2, 0.001, 3}};
    // An empty range would give a step of 0 by division, so the coarse step of 0.1 is expected
    // here.
    QTest::newRow("zero") << kal::Gr1UsbRanges{}
                          << QList<Row>{{"位置", 0, 0, 0, 0.1, 1},
                                        {"速度", 0, 0, 0, 0.1, 1},
                                        {"扭矩", 0, 0, 0, 0.1, 1},
                                        {"Kp", 0, 0, 0, 0.1, 2},
                                        {"Kd", 0, 0, 0, 0.1, 3}};
    // Half the maximum, not the middle; an inverted range gets the coarse step.
    QTest::newRow("20..60 and inverted") << kal::Gr1UsbRanges{{20, 60}, {60, 20}, {-10, 10}, {1, 11}, {2, 4}}
                                         << QList<Row>{{"位置", 20, 60, 30, 0.2, 1},
                                                       {"速度", 60, 20, 20, 0.1, 1},
                                                       {"扭矩", -10, 10, 10, 0.1, 1},
                                                       {"Kp", 1, 11, 3, 0.05, 2},
                                                       {"Kd", 2, 4, 2.4, 0.01, 3}};
}

void tst_Gr1Backend::usbTable()
{
    QFETCH(kal::Gr1UsbRanges, ranges);
    QFETCH(QList<Row>, rows);
    compareRows(gr1UsbSliderTable(ranges), rows);
}

void tst_Gr1Backend::withoutGripper()
{
    // A link to another product is no gripper: fallback table, nothing sent.
    connection_->setProductIndex(kIndexKaldorM1);
    // Opens a link that has a hand, but one of another product. The backend therefore has to look
    // at the product and not merely at the connected state.
    emit connection_->sliderConnectionChangedByUser(true);
    context_->setConnected(true);
    sim::clearJournal();

    Gr1Backend backend;
    QSignalSpy errors(&backend, &Gr1Backend::errorOccurred);
    backend.setConnected(true);
    QVERIFY(!backend.isUsbMode());
    compareRows(backend.sliderMeta(), rowsOf(gr1CanfdSliderTable(gr1FallbackCanfdLimits())));
    // These are the default values of the fallback table, row by row.
    QCOMPARE(backend.sliderValues(), QVariantList({0.0, 255.0, 255.0, 0.0, 0.0}));

    // The value is still taken over for display although there is no gripper to send it to.
    backend.setSliderValue(0, 100);
    QCOMPARE(backend.sliderValues().at(0).toDouble(), 100.0);
    QVERIFY(calls(-1, "SendCanfdCommand").isEmpty());

    // Calibration without a gripper is refused before it starts: one error is reported and
    // calibrating() stays false.
    backend.startCalibration();
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.at(0).at(0).toString(), QStringLiteral("设备未连接，无法开始标定"));
    QVERIFY(!backend.calibrating());
}

// Follows one CAN FD session: the limits are read at the connect, the sliders start at the
// device's defaults, and feedback appears with the first answer to a command.
void tst_Gr1Backend::canfdModeReadsLimitsAndSends()
{
    openGripper("ZLGCAN");
    Gr1Backend backend;
    // Both spies are attached before setConnected(), which already emits modeChanged.
    QSignalSpy mode(&backend, &Gr1Backend::modeChanged);
    QSignalSpy feedback(&backend, &Gr1Backend::canfdFeedbackChanged);
    backend.setConnected(true);
    QCOMPARE(mode.count(), 1);
    QVERIFY(!backend.supportsCalibration());
    // The simulated gripper's own limits.
    QCOMPARE(backend.sliderValues(), QVariantList({0.0, 128.0, 100.0, 50.0, 50.0}));
    // Connecting reads limits and sends no command, so there is no answer to show yet.
    QVERIFY(backend.canfdFeedback().isEmpty());
    QVERIFY(backend.canfdFaultCode().isEmpty());

    backend.setSliderValue(0, 120);
    backend.setSliderValue(0, 120); // an unchanged value is sent again
    backend.setSliderValue(5, 1);   // no such slider
    backend.setSliderValue(-1, 1);
    const int id = handId();
    // A command carries all five values, not just the changed one, so the other four sliders go
    // out at their defaults. Of the four calls above, the two with an index outside 0..4 leave no
    // trace.
    QCOMPARE(calls(id, "SendCanfdCommand"),
             QStringList({"SendCanfdCommand(position=120,velocity=128,torque=100,acceleration=50,deceleration=50)",
                          "SendCanfdCommand(position=120,velocity=128,torque=100,acceleration=50,deceleration=50)"}));
    // One signal per answered command, even though the second command repeated the first.
    QCOMPARE(feedback.count(), 2);
    QCOMPARE(backend.canfdFeedback().size(), 3);
    QCOMPARE(backend.canfdFaultCode(), QStringLiteral("NO_FAULT"));
    QVERIFY(!backend.canfdState().isEmpty());
}

void tst_Gr1Backend::canfdValuesAreClampedToTheSlider_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    // Values become bytes truncated toward zero, held to the slider and to a byte.
    QTest::newRow("254.9") << 0 << 254.9 << "position=254,";
    // Rounding would give 1 here; truncation gives 0.
    QTest::newRow("0.7") << 0 << 0.7 << "position=0,";
    QTest::newRow("300 saturates") << 0 << 300.0 << "position=255,";
    // 256 cut to eight bits would be 0 and send the position to the opposite end. Clamping comes
    // first and gives 255.
    QTest::newRow("256 does not wrap") << 0 << 256.0 << "position=255,";
    QTest::newRow("-5") << 0 << -5.0 << "position=0,";
    // The simulated gripper's velocity starts at 1, so 0 is lifted to the slider's minimum and not
    // sent as it is.
    QTest::newRow("below velocity min") << 1 << 0.0 << "velocity=1,";
    // 1e12 does not fit an int, and converting such a double in C++ is undefined, so the value has
    // to be limited while it is still a double.
    QTest::newRow("huge acceleration") << 3 << 1e12 << "acceleration=255,";
    // Comparisons with NaN are false, so a plain min and max clamp may let it through. It is
    // expected to end as 0.
    QTest::newRow("NaN") << 2 << std::nan("") << "torque=0,";
}

void tst_Gr1Backend::canfdValuesAreClampedToTheSlider()
{
    QFETCH(int, index);
    QFETCH(double, value);
    QFETCH(QString, expected);

    openGripper("ZLGCAN");
    Gr1Backend backend;
    backend.setConnected(true);
    backend.setSliderValue(index, value);
    const QStringList sent = calls(handId(), "SendCanfdCommand");
    QCOMPARE(sent.size(), 1);
    // The expected text ends in a comma so that "position=25," cannot match 255. The last field of
    // a command is followed by a bracket instead, which the second form allows for.
    QVERIFY2(sent.first().contains(expected) || sent.first().contains(expected.chopped(1) + ")"),
             qPrintable(sent.first()));
    // The value the page shows is the byte that was sent.
    const QString byte = expected.section('=', 1).remove(',');
    // The byte is cut out of the expected text: "position=254," becomes "254". The slider must
    // show it and not the 254.9 that was asked for.
    QCOMPARE(backend.sliderValues().at(index).toDouble(), byte.toDouble());
}

void tst_Gr1Backend::invalidAnswerKeepsTheLastFeedback()
{
    openGripper("ZLGCAN");
    Gr1Backend backend;
    backend.setConnected(true);
    // The first command gets a proper answer, so there is feedback to lose when the second one
    // goes wrong.
    backend.setSliderValue(0, 30);
    const QVariantList before = backend.canfdFeedback();
    const QString fault = backend.canfdFaultCode();
    QCOMPARE(before.size(), 3);

    // An answer without the valid flag.
    sim::addFault(*connection_->hand(), {sim::FaultKind::Empty, "SendCanfdCommand", 1, 0, 0, {}});
    QSignalSpy feedback(&backend, &Gr1Backend::canfdFeedbackChanged);
    backend.setSliderValue(0, 90);
    // The faulty command did reach the gripper; only its answer was unusable.
    QCOMPARE(calls(handId(), "SendCanfdCommand").size(), 2);
    QCOMPARE(feedback.count(), 0);
    QCOMPARE(backend.canfdFeedback(), before);
    QCOMPARE(backend.canfdFaultCode(), fault);
}

void tst_Gr1Backend::sendFailureKeepsTheValue()
{
    openGripper("ZLGCAN");
    Gr1Backend backend;
    backend.setConnected(true);
    sim::addFault(*connection_->hand(), {sim::FaultKind::Throw, "SendCanfdCommand", 1, 0, 0, "bus off"});
    // Qt Test fails the test if an announced message does not arrive, so this line also checks the
    // text of the warning.
    QTest::ignoreMessage(QtWarningMsg, "[Gr1Backend] sendFrame failed: \"bus off\"");
    backend.setSliderValue(0, 77);
    // The slider keeps what the user chose although the send threw, and the exception does not
    // leave setSliderValue().
    QCOMPARE(backend.sliderValues().at(0).toDouble(), 77.0);
    QVERIFY(backend.canfdFeedback().isEmpty());
}

void tst_Gr1Backend::limitReadFailureFallsBack()
{
    openGripper("ZLGCAN");
    // The fault is placed after the link is open and before setConnected(), the call that reads
    // the limits.
    sim::addFault(*connection_->hand(), {sim::FaultKind::Throw, "GetCanfdCommandLimits", 1, 0, 0, "timeout"});
    Gr1Backend backend;
    backend.setConnected(true);
    compareRows(backend.sliderMeta(), rowsOf(gr1CanfdSliderTable(gr1FallbackCanfdLimits())));
}

// Follows one USB session: values go out as floats within the ranges, and calibration is
// available, unlike on the CAN FD link.
void tst_Gr1Backend::usbModeSendsFloatsAndCalibrates()
{
    kal::sim::HandScript script;
    script.calibrationMs = 20;
    // The script is stored before openGripper() so that the gripper opened there uses it. It keeps
    // the simulated calibration down to 20 ms.
    sim::setProductScript(kal::ProductType::GrapnelG1, script);
    openGripper("USB");
    Gr1Backend backend;
    backend.setConnected(true);
    QVERIFY(backend.isUsbMode());
    QVERIFY(backend.supportsCalibration());
    // The simulated ranges: position 0..100, velocity 0..200, torque 0..10, Kp 0..50, Kd 0..5.
    QCOMPARE(backend.sliderValues(), QVariantList({50.0, 200.0, 10.0, 10.0, 1.0}));

    backend.setSliderValue(4, 2.5);
    // The fraction of 2.5 survives, where a CAN FD value would have been cut to a byte.
    QCOMPARE(calls(handId(), "SendUsbCommand"),
             QStringList({"SendUsbCommand(position=50,velocity=200,torque=10,kp=10,kd=2.5)"}));
    // Past the range: held to it, and the held value is what is kept.
    backend.setSliderValue(0, 300);
    QCOMPARE(backend.sliderValues().at(0).toDouble(), 100.0);
    backend.setSliderValue(0, std::nan(""));
    QCOMPARE(backend.sliderValues().at(0).toDouble(), 0.0);
    // mid(1) skips the 2.5 command checked above. Both commands also carry kd=2.5, so an earlier
    // change stays in force.
    QCOMPARE(calls(handId(), "SendUsbCommand").mid(1),
             QStringList({"SendUsbCommand(position=100,velocity=200,torque=10,kp=10,kd=2.5)",
                          "SendUsbCommand(position=0,velocity=200,torque=10,kp=10,kd=2.5)"}));
    QVERIFY(calls(handId(), "SendCanfdCommand").isEmpty());

    QList<bool> seen;
    connect(&backend, &Gr1Backend::calibratingChanged, &backend, [&] { seen << backend.calibrating(); });
    backend.startCalibration();
    // Both changes have arrived when startCalibration() returns; the test runs no event loop of
    // its own to wait for them.
    QCOMPARE(seen, QList<bool>({true, false}));
    QCOMPARE(calls(handId(), "StartCalibration").size(), 1);
}

void tst_Gr1Backend::calibrationFailure()
{
    openGripper("USB");
    sim::addFault(*connection_->hand(), {sim::FaultKind::Throw, "StartCalibration", 1, 0, 0, "motor stalled"});
    Gr1Backend backend;
    backend.setConnected(true);
    QSignalSpy errors(&backend, &Gr1Backend::errorOccurred);
    backend.startCalibration();
    QCOMPARE(errors.count(), 1);
    // The library's own message follows the fixed prefix, and calibrating() has to fall back to
    // false although the call threw.
    QCOMPARE(errors.at(0).at(0).toString(), QStringLiteral("标定失败: motor stalled"));
    QVERIFY(!backend.calibrating());
}

void tst_Gr1Backend::refreshModeResetsToDefaults()
{
    openGripper("ZLGCAN");
    Gr1Backend backend;
    backend.setConnected(true);
    backend.setSliderValue(1, 20);
    QSignalSpy mode(&backend, &Gr1Backend::modeChanged);
    // A repeated connect must not reset the sliders, or the 20 set above would be lost without the
    // user's doing.
    backend.setConnected(true); // already connected: no new read
    QCOMPARE(mode.count(), 0);
    sim::clearJournal();
    backend.refreshMode();
    QCOMPARE(mode.count(), 1);
    // The refresh reads the limits anew and puts velocity back from 20 to the device's default of
    // 128. The last check shows that this reset stays on the page and moves nothing.
    QCOMPARE(backend.sliderValues().at(1).toDouble(), 128.0);
    QCOMPARE(calls(handId(), "GetCanfdCommandLimits").size(), 1);
    QVERIFY(calls(handId(), "SendCanfdCommand").isEmpty());
}

void tst_Gr1Backend::disconnectClearsEverythingButDeviceInfo()
{
    openGripper("USB");
    Gr1Backend backend;
    backend.setConnected(true);
    backend.refreshDeviceInfo();
    const QString info = backend.deviceInfo();
    QVERIFY(!info.isEmpty());

    QStringList order;
    // The four signals share one member-pointer type, which lets them stand in a list and be
    // compared inside the handler.
    for (auto signal : {&Gr1Backend::modeChanged, &Gr1Backend::sliderValuesChanged,
                        &Gr1Backend::canfdFeedbackChanged, &Gr1Backend::calibratingChanged}) {
        connect(&backend, signal, &backend, [&order, signal] {
            order << (signal == &Gr1Backend::modeChanged ? "mode"
                      : signal == &Gr1Backend::sliderValuesChanged ? "values"
                      : signal == &Gr1Backend::canfdFeedbackChanged ? "feedback" : "calibrating");
        });
    }
    backend.setConnected(false);
    // The order is part of the contract. All four signals come even when their value did not
    // change: no command was sent here, so there was no feedback to clear.
    QCOMPARE(order, QStringList({"mode", "values", "feedback", "calibrating"}));
    QVERIFY(backend.sliderMeta().isEmpty());
    QVERIFY(backend.sliderValues().isEmpty());
    QVERIFY(backend.canfdFeedback().isEmpty());
    QVERIFY(!backend.isUsbMode());
    QVERIFY(!backend.supportsCalibration());
    // The device information stays readable after the link has gone.
    QCOMPARE(backend.deviceInfo(), info);
    backend.setSliderValue(0, 1); // no sliders: ignored
    QVERIFY(calls(-1, "SendUsbCommand").isEmpty());
}

void tst_Gr1Backend::deviceInformation()
{
    Gr1Backend backend;
    QSignalSpy errors(&backend, &Gr1Backend::errorOccurred);
    // setConnected() is never called in this test: the device information depends on the link and
    // not on the backend's connected state. A missing link is shown as text and is not reported as
    // an error.
    backend.refreshDeviceInfo();
    QCOMPARE(backend.deviceInfo(), QStringLiteral("设备未连接"));
    QCOMPARE(errors.count(), 0);

    openGripper("ZLGCAN");
    // The fault is used up by one call. The first refresh shows the failure and reports it, and
    // the second one replaces the text with the real data and adds no error.
    sim::addFault(*connection_->hand(), {sim::FaultKind::Throw, "GetGr1DeviceInfo", 1, 0, 0, "no answer"});
    backend.refreshDeviceInfo();
    QCOMPARE(backend.deviceInfo(), QStringLiteral("获取设备信息失败: no answer"));
    QCOMPARE(errors.count(), 1);
    backend.refreshDeviceInfo();
    QVERIFY2(backend.deviceInfo().startsWith(QStringLiteral("ID: 1, Model: ")), qPrintable(backend.deviceInfo()));
    QCOMPARE(errors.count(), 1);
}

QTEST_GUILESS_MAIN(tst_Gr1Backend)
#include "tst_gr1backend.moc"
