/*
 * Drives ValueSliderRowBackend through its setters and input methods and pins down three results:
 * the stored value, the order of the signals and the text of the log lines. Input arrives as
 * numbers or text, through an edit path that stays silent in the log or a commit path that reports
 * adjustments and rejections. SignalTrace and MessageLog collect what happens from their
 * construction on, so a test creates them after any setup it wants to leave out. The table-driven
 * tests call configure() first, because the range, step and decimals decide what an input turns
 * into.
 */
#include "backends/components/ValueSliderRowBackend.h"

#include <QSignalSpy>
#include <QStringList>
#include <QTest>

#include <cmath>
#include <limits>

using corvane::hmi::ValueSliderRowBackend;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Collects every message of the process while alive, so a test can assert on
// the exact log lines, and on their absence.
class MessageLog
{
public:
    // The type is kept beside the text so a test can tell an info line (adjusted input) from a
    // warning (rejected or ignored input).
    struct Entry {
        QtMsgType type;
        QString text;
    };

    // The message handler is process-wide, so the one in force is saved for the destructor. Logs
    // that are alive together must end in reverse order of creation, as locals do, or the saved
    // handlers go back in the wrong order.
    MessageLog() { previous_ = qInstallMessageHandler(&MessageLog::handler); current_ = this; }
    ~MessageLog()
    {
        qInstallMessageHandler(previous_);
        // An outer log does not become current again when an inner one ends; messages are then
        // dropped until the outer one ends too.
        current_ = nullptr;
    }

    const QList<Entry>& entries() const { return entries_; }
    QStringList texts() const
    {
        QStringList out;
        for (const auto& e : entries_)
            out << e.text;
        return out;
    }

private:
    static void handler(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        // Nothing is passed on to the previous handler, so captured messages stay out of the test
        // output.
        if (current_)
            current_->entries_.append({type, text});
    }

    // Static because a message handler is a plain function pointer and cannot carry an object.
    static inline MessageLog* current_ = nullptr;
    QtMessageHandler previous_ = nullptr;
    QList<Entry> entries_;
};

// Records the order of every signal of one backend, with the value argument
// of the two input signals.
class SignalTrace
{
public:
    // The lambdas hold this trace's address and the connections have no context object, so they
    // last as long as the backend. Declare the trace after the backend and do not copy it; the
    // backend must not emit once the trace is gone.
    explicit SignalTrace(ValueSliderRowBackend& b)
    {
        auto add = [this](const QString& s) { events_ << s; };
        QObject::connect(&b, &ValueSliderRowBackend::nameChanged, [add] { add("name"); });
        QObject::connect(&b, &ValueSliderRowBackend::minimumValueChanged, [add] { add("minimum"); });
        QObject::connect(&b, &ValueSliderRowBackend::maximumValueChanged, [add] { add("maximum"); });
        QObject::connect(&b, &ValueSliderRowBackend::valueChanged, [add] { add("value"); });
        QObject::connect(&b, &ValueSliderRowBackend::firmwareValueChanged, [add] { add("firmware"); });
        QObject::connect(&b, &ValueSliderRowBackend::stepSizeChanged, [add] { add("step"); });
        QObject::connect(&b, &ValueSliderRowBackend::decimalsChanged, [add] { add("decimals"); });
        QObject::connect(&b, &ValueSliderRowBackend::editableChanged, [add] { add("editable"); });
        // arg() prints a double in its shortest form, so 43.0 is recorded as "edited(43)".
        QObject::connect(&b, &ValueSliderRowBackend::valueEdited,
                         [add](double v) { add(QStringLiteral("edited(%1)").arg(v)); });
        QObject::connect(&b, &ValueSliderRowBackend::valueCommitted,
                         [add](double v) { add(QStringLiteral("committed(%1)").arg(v)); });
    }
    QStringList events() const { return events_; }
    void clear() { events_.clear(); }

private:
    QStringList events_;
};

// Passing min greater than max is allowed and gives a reversed range. The backend's value is not
// reset here, and a new range may move it, so tests give their own value or input afterwards.
void configure(ValueSliderRowBackend& b, double min, double max, double step, int decimals)
{
    // Widen first so that no intermediate range clamps the test's own setup.
    b.setMinimumValue(-1e9);
    b.setMaximumValue(1e9);
    b.setStepSize(step);
    b.setDecimals(decimals);
    b.setMinimumValue(min);
    b.setMaximumValue(max);
}

} // namespace

// QtTest runs the slots in the order declared and calls a test's _data slot first, then the test
// once per row. The tests build their own backends, so no slider state passes from one to the
// next.
class tst_ValueSliderRowBackend : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void normalize_data();
    void normalize();
    void textParsing_data();
    void textParsing();
    void commitTextSignalsAndAdjustmentLine();
    void adjustmentLineUsesNameAndStoredBounds();
    void noAdjustmentLineWithoutChange();
    void rejectedTextLogsOnlyOnCommit();
    void editValueAlwaysEmits();
    void notEditableBlocksInput();
    void nonFiniteValueWrite();
    void firmwareValue();
    void narrowingTheRangeRenormalizes();
    void decimalsAreHeldAndRenormalize();
    void stepSizeRules();
    void boundsIgnoreNonFiniteAndFuzzyEqual();
};

// Later tests lean on these defaults without setting them: range 0 .. 100, step 1 and no decimals
// are why 42.6 becomes 43 there.
void tst_ValueSliderRowBackend::defaults()
{
    ValueSliderRowBackend b;
    QCOMPARE(b.name(), QString());
    QCOMPARE(b.minimumValue(), 0.0);
    QCOMPARE(b.maximumValue(), 100.0);
    QCOMPARE(b.value(), 0.0);
    QCOMPARE(b.firmwareValue(), 0.0);
    QCOMPARE(b.stepSize(), 1.0);
    QCOMPARE(b.decimals(), 0);
    QCOMPARE(b.editable(), true);
}

// The rows fix the order of the steps: clamp to the range, snap to a grid that starts at the
// minimum, clamp again, then round to the decimals. Swapping two steps changes some of the
// expected values.
void tst_ValueSliderRowBackend::normalize_data()
{
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<double>("step");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("input");
    QTest::addColumn<double>("expected");

    QTest::newRow("defaults round 42.6") << 0.0 << 100.0 << 1.0 << 0 << 42.6 << 43.0;
    QTest::newRow("clamp above") << 0.0 << 100.0 << 1.0 << 0 << 250.0 << 100.0;
    QTest::newRow("clamp below") << 0.0 << 100.0 << 1.0 << 0 << -5.0 << 0.0;
    // The grid runs down from 100 as 100, 70, 40, 10. (5 - 100) / 30 is about -3.17, which rounds
    // to -3 steps and gives 10.
    QTest::newRow("reversed: grid from the minimum") << 100.0 << 0.0 << 30.0 << 0 << 5.0 << 10.0;
    QTest::newRow("reversed: above") << 100.0 << 0.0 << 30.0 << 0 << 120.0 << 100.0;
    // -7 is first clamped to 0; -100 / 30 then rounds to -3 steps, so the result is 10 and not the
    // bound 0.
    QTest::newRow("reversed: below clamps then snaps in range") << 100.0 << 0.0 << 30.0 << 0 << -7.0 << 10.0;
    QTest::newRow("tie away from zero") << 0.0 << 100.0 << 2.0 << 0 << 3.0 << 4.0;
    // Ties are judged on the distance from the minimum, not on the value: (-3 + 10) / 2 = 3.5
    // rounds to 4 steps, and -10 + 8 = -2.
    QTest::newRow("negative tie") << -10.0 << 100.0 << 2.0 << 0 << -3.0 << -2.0;
    // (5 - 10) / 2 = -2.5 rounds to -3 steps, and 10 - 6 = 4.
    QTest::newRow("reversed tie away from minimum") << 10.0 << 0.0 << 2.0 << 0 << 5.0 << 4.0;
    // 9 / 4 = 2.25 rounds to 2 steps, so the result 8 is already inside the range.
    QTest::newRow("snap beyond max clamps back") << 0.0 << 10.0 << 4.0 << 0 << 9.0 << 8.0;
    // 10 / 4 = 2.5 rounds to 3 steps, which is 12; the clamp after snapping brings it back to 10.
    QTest::newRow("snap up to max clamps") << 0.0 << 10.0 << 4.0 << 0 << 10.0 << 10.0;
    // The double nearest to 1.005 lies slightly below it, so two decimals give 1.00 and not 1.01.
    QTest::newRow("no step: decimals only, 1.005") << 0.0 << 100.0 << 0.0 << 2 << 1.005 << 1.0;
    // Rounding comes last and is not clamped again, so the stored value 0.6 may lie above the
    // maximum 0.55.
    QTest::newRow("decimals after clamp") << 0.0 << 0.55 << 0.0 << 1 << 0.55 << 0.6;
    QTest::newRow("step and decimals") << 0.0 << 10.0 << 0.25 << 1 << 1.3 << 1.3; // 1.25 -> 1.3
    QTest::newRow("NaN is the lower bound") << 20.0 << 80.0 << 1.0 << 0 << kNaN << 20.0;
    QTest::newRow("+inf is the upper bound") << 20.0 << 80.0 << 1.0 << 0 << kInf << 80.0;
    QTest::newRow("-inf is the lower bound") << 20.0 << 80.0 << 1.0 << 0 << -kInf << 20.0;
    // With reversed bounds NaN goes to the smaller of the two, 20, not to the minimum property,
    // 80.
    QTest::newRow("NaN, reversed bounds") << 80.0 << 20.0 << 0.0 << 0 << kNaN << 20.0;
    QTest::newRow("equal bounds") << 5.0 << 5.0 << 1.0 << 0 << 9.0 << 5.0;
}

void tst_ValueSliderRowBackend::normalize()
{
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(double, step);
    QFETCH(int, decimals);
    QFETCH(double, input);
    QFETCH(double, expected);

    ValueSliderRowBackend b;
    configure(b, minimum, maximum, step, decimals);
    // Takes in the adjustment lines that many rows cause, which keeps them out of the test output;
    // their text is checked elsewhere.
    MessageLog log;
    QSignalSpy committed(&b, &ValueSliderRowBackend::valueCommitted);
    b.commitValue(input);
    // QCOMPARE compares doubles with a relative tolerance, so a result such as 0.6 need not match
    // bit for bit.
    QCOMPARE(b.value(), expected);
    // One signal is due even where the value does not move, as when -5 is clamped to a value that
    // was 0 before.
    QCOMPARE(committed.count(), 1);
    QCOMPARE(committed.at(0).at(0).toDouble(), expected);

    // The same input through the transient path gives the same value.
    ValueSliderRowBackend e;
    configure(e, minimum, maximum, step, decimals);
    QSignalSpy edited(&e, &ValueSliderRowBackend::valueEdited);
    e.editValue(input);
    QCOMPARE(e.value(), expected);
    QCOMPARE(edited.count(), 1);
    QCOMPARE(edited.at(0).at(0).toDouble(), expected);
}

// For rejected rows the expected column is only a filler: textParsing() compares with the earlier
// value instead.
void tst_ValueSliderRowBackend::textParsing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<double>("expected");

    QTest::newRow("blanks around") << QStringLiteral(" 7 ") << true << 7.0;
    QTest::newRow("tab and newline") << QStringLiteral("\t8\n") << true << 8.0;
    QTest::newRow("comma decimal") << QStringLiteral("1,5") << true << 1.5;
    QTest::newRow("comma is never a group separator") << QStringLiteral("1,234") << true << 1.234;
    QTest::newRow("exponent") << QStringLiteral("1e3") << true << 1000.0;
    QTest::newRow("sign") << QStringLiteral("-2.5") << true << -2.5;
    // With the comma read as a decimal point this text has two points, so it is no number;
    // guessing at group separators would give 1234.5.
    QTest::newRow("point then comma") << QStringLiteral("1.234,5") << false << 0.0;
    QTest::newRow("two commas") << QStringLiteral("1,2,3") << false << 0.0;
    QTest::newRow("empty") << QString() << false << 0.0;
    QTest::newRow("blank") << QStringLiteral("   ") << false << 0.0;
    QTest::newRow("inf") << QStringLiteral("inf") << false << 0.0;
    QTest::newRow("nan") << QStringLiteral("nan") << false << 0.0;
    QTest::newRow("overflow") << QStringLiteral("1e400") << false << 0.0;
    QTest::newRow("trailing letter") << QStringLiteral("15a") << false << 0.0;
    QTest::newRow("inner blank") << QStringLiteral("1 5") << false << 0.0;
}

void tst_ValueSliderRowBackend::textParsing()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(double, expected);

    ValueSliderRowBackend b;
    // No step, three decimals and a wide range let accepted numbers through unchanged: 1.234 keeps
    // its digits and 1000 is not clamped.
    configure(b, -2000.0, 2000.0, 0.0, 3);
    // 42 is the expected value of no row, so a rejected text that still wrote something would
    // show.
    b.setValue(42.0);
    QSignalSpy changed(&b, &ValueSliderRowBackend::valueChanged);
    QSignalSpy edited(&b, &ValueSliderRowBackend::valueEdited);

    QCOMPARE(b.editText(text), accepted);
    QCOMPARE(b.value(), accepted ? expected : 42.0);
    QCOMPARE(edited.count(), accepted ? 1 : 0);
    if (!accepted)
        QCOMPARE(changed.count(), 0);
}

void tst_ValueSliderRowBackend::commitTextSignalsAndAdjustmentLine()
{
    ValueSliderRowBackend b;
    SignalTrace trace(b);
    MessageLog log;

    QVERIFY(b.commitText(QStringLiteral("42.6")));
    QCOMPARE(b.value(), 43.0);
    // The change is announced before the commit, and the commit carries the normalized 43 rather
    // than the typed 42.6, so a receiver of either signal sees the final value.
    QCOMPARE(trace.events(), QStringList({"value", "committed(43)"}));
    QCOMPARE(log.entries().size(), 1);
    QCOMPARE(log.entries().at(0).type, QtInfoMsg);
    // The inner quotes belong to the message, since QDebug quotes a QString. An unnamed row logs
    // under "ValueSliderRow".
    QCOMPARE(log.entries().at(0).text,
             QStringLiteral("\"[ValueSliderRow]\" adjusted input from 42.6 to 43 range 0 .. 100 step 1"));
}

void tst_ValueSliderRowBackend::adjustmentLineUsesNameAndStoredBounds()
{
    ValueSliderRowBackend b;
    b.setName(QStringLiteral("Position"));
    b.setMaximumValue(2000.0);
    MessageLog log;
    b.commitValue(2500.0);
    QCOMPARE(log.texts(),
             QStringList({"\"[Position]\" adjusted input from 2500 to 2000 range 0 .. 2000 step 1"}));

    // Reversed bounds are logged as stored, not as lo and hi.
    ValueSliderRowBackend r;
    configure(r, 100.0, 0.0, 30.0, 0);
    // log2 takes over as the current log, so the first one keeps its single line.
    MessageLog log2;
    r.commitValue(5.0);
    QCOMPARE(log2.texts(), QStringList({"\"[ValueSliderRow]\" adjusted input from 5 to 10 range 100 .. 0 step 30"}));
}

// 40 and "41" already lie on the grid, so committing them adjusts nothing. The other three inputs
// are changed, to 100, 12 and 78, but by paths that do not report it.
void tst_ValueSliderRowBackend::noAdjustmentLineWithoutChange()
{
    ValueSliderRowBackend b;
    MessageLog log;
    b.commitValue(40.0);
    QVERIFY(b.commitText(QStringLiteral("41")));
    b.editValue(250.0);         // transient input never logs
    QVERIFY(b.editText(QStringLiteral("12.4")));
    b.setValue(77.7);           // a plain write never logs
    QCOMPARE(b.value(), 78.0);
    QCOMPARE(log.texts(), QStringList());
}

void tst_ValueSliderRowBackend::rejectedTextLogsOnlyOnCommit()
{
    ValueSliderRowBackend b;
    b.setValue(5.0);
    SignalTrace trace(b);
    MessageLog log;

    QVERIFY(!b.editText(QStringLiteral("  abc ")));
    QCOMPARE(log.texts(), QStringList());

    QVERIFY(!b.commitText(QStringLiteral("  abc ")));
    QCOMPARE(log.entries().size(), 1);
    QCOMPARE(log.entries().at(0).type, QtWarningMsg);
    // The text is logged as typed, with its blanks, not trimmed as it is for parsing.
    QCOMPARE(log.entries().at(0).text, QStringLiteral("\"[ValueSliderRow]\" invalid input: \"  abc \""));
    QCOMPARE(b.value(), 5.0);
    QCOMPARE(trace.events(), QStringList());
}

void tst_ValueSliderRowBackend::editValueAlwaysEmits()
{
    ValueSliderRowBackend b;
    b.setValue(30.0);
    SignalTrace trace(b);
    b.editValue(30.0);
    QCOMPARE(trace.events(), QStringList({"edited(30)"}));
    trace.clear();
    b.commitValue(30.0);
    QCOMPARE(trace.events(), QStringList({"committed(30)"}));
    trace.clear();
    b.editValue(kNaN);
    // NaN becomes the lower bound 0. That differs from 30, so here the change signal comes first.
    QCOMPARE(trace.events(), QStringList({"value", "edited(0)"}));
}

void tst_ValueSliderRowBackend::notEditableBlocksInput()
{
    ValueSliderRowBackend b;
    b.setValue(10.0);
    QSignalSpy editableChanged(&b, &ValueSliderRowBackend::editableChanged);
    b.setEditable(false);
    // The repeated write must not emit, hence one signal for two calls.
    b.setEditable(false);
    QCOMPARE(editableChanged.count(), 1);

    SignalTrace trace(b);
    MessageLog log;
    QVERIFY(!b.editText(QStringLiteral("20")));
    // The editable check comes before parsing: junk text leaves no warning here, although a commit
    // normally logs one.
    QVERIFY(!b.commitText(QStringLiteral("junk")));
    b.editValue(30.0);
    b.commitValue(500.0);
    QCOMPARE(b.value(), 10.0);
    QCOMPARE(trace.events(), QStringList());
    QCOMPARE(log.texts(), QStringList());

    // Only user input is blocked; a write by the program still goes through.
    b.setValue(60.0);
    QCOMPARE(b.value(), 60.0);
    QCOMPARE(trace.events(), QStringList({"value"}));
}

// Unlike editValue() and commitValue(), which map NaN and infinities to a bound, setValue()
// refuses them, keeps the old value and warns.
void tst_ValueSliderRowBackend::nonFiniteValueWrite()
{
    ValueSliderRowBackend b;
    b.setName(QStringLiteral("Speed"));
    b.setValue(12.0);
    SignalTrace trace(b);
    MessageLog log;
    b.setValue(kNaN);
    b.setValue(-kInf);
    QCOMPARE(b.value(), 12.0);
    QCOMPARE(trace.events(), QStringList());
    QCOMPARE(log.texts(), QStringList({"\"[Speed]\" ignored non-finite value", "\"[Speed]\" ignored non-finite value"}));
    QCOMPARE(log.entries().at(0).type, QtWarningMsg);

    // A fuzzy-equal write changes nothing.
    b.setValue(12.0 + 1e-14);
    QCOMPARE(trace.events(), QStringList());
}

void tst_ValueSliderRowBackend::firmwareValue()
{
    ValueSliderRowBackend b;
    QSignalSpy spy(&b, &ValueSliderRowBackend::firmwareValueChanged);
    QSignalSpy valueSpy(&b, &ValueSliderRowBackend::valueChanged);

    b.setFirmwareValue(1234.5); // no range, no normalisation
    QCOMPARE(b.firmwareValue(), 1234.5);
    QCOMPARE(spy.count(), 1);
    b.setFirmwareValue(1234.5);
    QCOMPARE(spy.count(), 1);

    b.setFirmwareValue(kNaN);
    // NaN is unequal to itself, so a plain comparison would see a change here and emit again; the
    // count must stay at 2.
    b.setFirmwareValue(kNaN);
    QCOMPARE(spy.count(), 2);
    QVERIFY(std::isnan(b.firmwareValue()));

    b.clearFirmwareValue();
    QCOMPARE(b.firmwareValue(), 0.0);
    QCOMPARE(spy.count(), 3);
    b.clearFirmwareValue();
    QCOMPARE(spy.count(), 3);

    b.setFirmwareValue(-kInf);
    QCOMPARE(b.firmwareValue(), -kInf);
    QCOMPARE(spy.count(), 4);
    // None of the firmware writes may touch the slider's own value.
    QCOMPARE(valueSpy.count(), 0);
    QCOMPARE(b.value(), 0.0);
}

void tst_ValueSliderRowBackend::narrowingTheRangeRenormalizes()
{
    ValueSliderRowBackend b;
    b.setValue(80.0);
    SignalTrace trace(b);
    b.setMaximumValue(50.0);
    QCOMPARE(b.value(), 50.0);
    // The bound is announced before the value it moves, so a slot on the value signal already
    // finds the new range.
    QCOMPARE(trace.events(), QStringList({"maximum", "value"}));

    trace.clear();
    b.setMinimumValue(60.0); // now reversed: 60 .. 50, and 50 is still inside
    QCOMPARE(b.value(), 50.0);
    QCOMPARE(trace.events(), QStringList({"minimum"}));

    trace.clear();
    b.setMaximumValue(55.0); // 60 .. 55: the lower bound moved above the value
    QCOMPARE(b.value(), 55.0);
    QCOMPARE(trace.events(), QStringList({"maximum", "value"}));

    trace.clear();
    b.setName(QStringLiteral("x"));
    b.setEditable(false);
    b.setFirmwareValue(3.0);
    // These three setters leave the value alone, so no "value" follows. The firmware value is also
    // accepted while the row is not editable.
    QCOMPARE(trace.events(), QStringList({"name", "editable", "firmware"}));
}

void tst_ValueSliderRowBackend::decimalsAreHeldAndRenormalize()
{
    ValueSliderRowBackend b;
    QSignalSpy spy(&b, &ValueSliderRowBackend::decimalsChanged);
    b.setDecimals(13);
    QCOMPARE(b.decimals(), 12);
    b.setDecimals(99);
    // 99 is held to 12, which is already stored, so the count stays at 1.
    QCOMPARE(spy.count(), 1);
    b.setDecimals(-1);
    QCOMPARE(b.decimals(), 0);
    QCOMPARE(spy.count(), 2);

    // Step 1 would snap 12.34 to 12 and hide the effect of the decimals.
    b.setStepSize(0.0);
    b.setDecimals(2);
    b.setValue(12.34);
    QCOMPARE(b.value(), 12.34);
    SignalTrace trace(b);
    b.setDecimals(1);
    QCOMPARE(b.value(), 12.3);
    QCOMPARE(trace.events(), QStringList({"decimals", "value"}));
}

void tst_ValueSliderRowBackend::stepSizeRules()
{
    ValueSliderRowBackend b;
    b.setDecimals(3);
    QSignalSpy spy(&b, &ValueSliderRowBackend::stepSizeChanged);
    b.setStepSize(-2.0);
    QCOMPARE(b.stepSize(), 0.0);
    // A negative step turns snapping off and is stored as 0. The three writes below add no signal:
    // two are not finite and the last equals the stored 0.
    QCOMPARE(spy.count(), 1);
    b.setStepSize(kNaN);
    b.setStepSize(kInf);
    b.setStepSize(0.0);
    QCOMPARE(spy.count(), 1);
    b.setValue(3.1415);
    QCOMPARE(b.value(), 3.142); // snapping off, decimals still round

    SignalTrace trace(b);
    b.setStepSize(0.5);
    // 3.142 / 0.5 is about 6.28, which rounds to 6 steps and gives 3.0.
    QCOMPARE(b.value(), 3.0);
    QCOMPARE(trace.events(), QStringList({"step", "value"}));
}

// Non-finite bounds are dropped without a warning, unlike a non-finite value.
void tst_ValueSliderRowBackend::boundsIgnoreNonFiniteAndFuzzyEqual()
{
    ValueSliderRowBackend b;
    SignalTrace trace(b);
    MessageLog log;
    b.setMinimumValue(kNaN);
    b.setMaximumValue(kInf);
    // A purely relative comparison with 0 would call 1e-13 different, so the check near zero needs
    // an absolute tolerance.
    b.setMinimumValue(1e-13);
    b.setMaximumValue(100.0 + 1e-11);
    QCOMPARE(b.minimumValue(), 0.0);
    QCOMPARE(b.maximumValue(), 100.0);
    QCOMPARE(trace.events(), QStringList());
    QCOMPARE(log.texts(), QStringList());
}

// A QCoreApplication is enough here, so the test runs without a display.
QTEST_GUILESS_MAIN(tst_ValueSliderRowBackend)
#include "tst_ValueSliderRowBackend.moc"
