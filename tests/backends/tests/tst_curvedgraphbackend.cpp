// The motor curve recorder with real chart series and axes: samples only
// while recording, the 40-second window, the 500-point cap, clear, binding
// rules and the window just after local midnight.
#include "backends/tests/CurvedGraphBackend.h"

#include <QApplication>
#include <QCategoryAxis>
#include <QLineSeries>
#include <QScatterSeries>
#include <QSignalSpy>
#include <QValueAxis>
#include <QtTest>

using corvane::hmi::CurvedGraphBackend;

namespace {

// Four series and axes as the page binds them, with the page's first range.
struct Charts {
    // The tests use one index for the series, the axis, the argument order of appendSample and
    // Curve(i), so bindAll must keep this order.
    QLineSeries series[4];
    QValueAxis axes[4];
    Charts()
    {
        // A known start range lets a test tell an axis the recorder has not touched, still 0 to 1,
        // from one it has moved.
        for (QValueAxis& a : axes)
            a.setRange(0, 1);
    }
    void bindAll(CurvedGraphBackend& b)
    {
        b.bindJointPosSeries(&series[0], &axes[0]);
        b.bindMotorPosSeries(&series[1], &axes[1]);
        b.bindMotorSpeedSeries(&series[2], &axes[2]);
        b.bindMotorCurSeries(&series[3], &axes[3]);
    }
};

// A clock the test moves by hand.
struct ManualClock {
    // Noon is 43200 seconds after midnight, which is why the tests expect x values of 12 * 3600.
    QTime now{12, 0, 0};
    void install(CurvedGraphBackend& b)
    {
        // The lambda keeps this object's address and reads now at every call. A test only assigns
        // now to move time, but the clock must not move or die while the recorder still samples.
        b.setClockForTest([this] { return now; });
    }
};

// A recorder bound to the four charts, on the hand-moved clock.
struct Recorder {
    // Members die in reverse order, so the charts go before the recorder they are bound to. That a
    // deleted series is tolerated is checked in bindingTakesOnlyLineSeriesAndValueAxes.
    CurvedGraphBackend b;
    Charts c;
    ManualClock clock;
    Recorder()
    {
        clock.install(b);
        c.bindAll(b);
    }
};

} // namespace

// Qt Test runs each private slot as a test, except that a slot whose name ends in _data supplies
// the rows for the slot of the same name without that ending.
class TstCurvedGraphBackend : public QObject {
    Q_OBJECT

private slots:
    void samplesOnlyWhileRecording();
    void windowFollowsTheLatestSample_data();
    void windowFollowsTheLatestSample();
    void capsAtFiveHundredPoints();
    void clearKeepsRangesAndState();
    void pauseAndJointChangeContinueTheLines();
    void signalsAndJointIndex();
    void bindingTakesOnlyLineSeriesAndValueAxes();
    void acrossMidnight();
};

void TstCurvedGraphBackend::samplesOnlyWhileRecording()
{
    Recorder r;
    auto& [b, c, clock] = r;
    // A sample before start must leave no trace: no point in the series, no stored point and no
    // moved axis.
    b.appendSample(1, 2, 3, 4);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(c.series[i].count(), 0);
        QCOMPARE(c.axes[i].min(), 0.0);
        QCOMPARE(c.axes[i].max(), 1.0);
        QVERIFY(b.points(CurvedGraphBackend::Curve(i)).isEmpty());
    }
    b.start();
    QVERIFY(b.isRunning());
    // 65535 is the largest unsigned 16-bit value; a signed step on the way to the chart would turn
    // it into -1.
    b.appendSample(100, 200, 300, 65535);
    // x is the time of day in seconds, so the first sample at noon sets the window to 43160 to
    // 43200 even though only one point exists.
    const double t = 12 * 3600.0;
    const QList<double> values{100, 200, 300, 65535};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(c.series[i].count(), 1);
        QCOMPARE(c.series[i].at(0), QPointF(t, values[i]));
        QCOMPARE(c.axes[i].min(), t - 40);
        QCOMPARE(c.axes[i].max(), t);
    }
    b.stop();
    b.appendSample(1, 1, 1, 1);
    QCOMPARE(c.series[0].count(), 1);
}

void TstCurvedGraphBackend::windowFollowsTheLatestSample_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upper");
    // The upper end is the sample time with its milliseconds, the lower end lies 40 s before it:
    // 43200.25 - 40 = 43160.25.
    QTest::newRow("midday") << QTime(12, 0, 0, 250) << 43160.25 << 43200.25;
    QTest::newRow("midnight") << QTime(0, 0, 0) << 0.0 << 0.0;
    QTest::newRow("10 s after midnight") << QTime(0, 0, 10, 500) << 0.0 << 10.5;
    // At exactly 40 s the lower end is still 0; one millisecond later it leaves 0 for the first
    // time, as the next row shows.
    QTest::newRow("exactly 40 s") << QTime(0, 0, 40) << 0.0 << 40.0;
    QTest::newRow("40.001 s") << QTime(0, 0, 40, 1) << 0.001 << 40.001;
    QTest::newRow("last millisecond") << QTime(23, 59, 59, 999) << 86359.999 << 86399.999;
}

void TstCurvedGraphBackend::windowFollowsTheLatestSample()
{
    QFETCH(QTime, time);
    QFETCH(double, lower);
    QFETCH(double, upper);
    Recorder r;
    auto& [b, c, clock] = r;
    clock.now = time;
    b.start();
    b.appendSample(1, 2, 3, 4);
    for (QValueAxis& a : c.axes) {
        // qFuzzyCompare is relative and of no use when one side is 0, so 1 is added to both sides;
        // the lower end is 0 in several rows.
        QVERIFY(qFuzzyCompare(1 + a.min(), 1 + lower));
        QVERIFY(qFuzzyCompare(1 + a.max(), 1 + upper) || (a.max() == 0 && upper == 0));
    }
}

void TstCurvedGraphBackend::capsAtFiveHundredPoints()
{
    Recorder r;
    auto& [b, c, clock] = r;
    b.start();
    for (int i = 0; i < 501; ++i) {
        // 501 samples at 500 ms steps span 250 s, far more than the 40 s window. Points that have
        // left the window must therefore stay until the count pushes them out.
        clock.now = QTime(10, 0, 0).addMSecs(500 * i);
        b.appendSample(quint16(i), quint16(i + 1), quint16(i + 2), quint16(i + 3));
    }
    for (int k = 0; k < 4; ++k) {
        QCOMPARE(c.series[k].count(), 500);
        QCOMPARE(b.points(CurvedGraphBackend::Curve(k)).size(), 500);
        // The oldest point went, the newest is last.
        QCOMPARE(c.series[k].at(0).y(), double(1 + k));
        // Sample i = 0 was dropped, so index 0 holds i = 1 and index 499 holds i = 500, each plus
        // the curve's offset k.
        QCOMPARE(c.series[k].at(499).y(), double(500 + k));
    }
    // The oldest point left is i = 1, taken 0.5 s after ten o'clock: 36000 + 0.5.
    QCOMPARE(c.series[0].at(0).x(), 36000.5);
}

void TstCurvedGraphBackend::clearKeepsRangesAndState()
{
    Recorder r;
    auto& [b, c, clock] = r;
    // 4 differs from the start value 1, so the later check really shows that clear keeps the
    // joint.
    b.setJointIndex(4);
    b.start();
    b.appendSample(1, 2, 3, 4);
    b.appendSample(1, 2, 3, 4);
    b.clear();
    for (int k = 0; k < 4; ++k) {
        QCOMPARE(c.series[k].count(), 0);
        QVERIFY(b.points(CurvedGraphBackend::Curve(k)).isEmpty());
        QCOMPARE(c.axes[k].max(), 12 * 3600.0);
    }
    QVERIFY(b.isRunning());
    QCOMPARE(b.jointIndex(), 4);
    clock.now = clock.now.addSecs(5);
    // Recording goes on after clear without a new start: one fresh point, and the axis moves on to
    // 43205.
    b.appendSample(9, 9, 9, 9);
    QCOMPARE(c.series[3].count(), 1);
    QCOMPARE(c.axes[3].max(), 12 * 3600.0 + 5);
}

void TstCurvedGraphBackend::pauseAndJointChangeContinueTheLines()
{
    Recorder r;
    auto& [b, c, clock] = r;
    b.start();
    b.appendSample(10, 10, 10, 10);
    b.stop();
    clock.now = clock.now.addSecs(100);
    b.setJointIndex(7);
    b.start();
    // Neither stop, start nor a new joint empties the curves, so this sample becomes the second
    // point of the same line. Its window starts at 43300 - 40 = 43260.
    b.appendSample(20, 20, 20, 20);
    QCOMPARE(c.series[0].count(), 2);
    QCOMPARE(c.series[0].at(1), QPointF(12 * 3600.0 + 100, 20));
    QCOMPARE(c.axes[0].min(), 12 * 3600.0 + 60);
}

void TstCurvedGraphBackend::signalsAndJointIndex()
{
    CurvedGraphBackend b;
    QSignalSpy joint(&b, &CurvedGraphBackend::jointIndexChanged);
    QSignalSpy starts(&b, &CurvedGraphBackend::startRequested);
    QSignalSpy stops(&b, &CurvedGraphBackend::stopRequested);
    QCOMPARE(b.jointIndex(), 1);
    QVERIFY(!b.isRunning());
    b.setJointIndex(1);
    QCOMPARE(joint.count(), 0);
    b.setJointIndex(0); // held to 1..10 by the sampler, not here
    b.setJointIndex(3);
    QCOMPARE(joint.count(), 2);
    // start and stop announce every call, even when the state does not change: two calls each, two
    // signals each. A caller that wants one signal has to check isRunning first.
    b.start();
    b.start();
    b.stop();
    b.stop();
    QCOMPARE(starts.count(), 2);
    QCOMPARE(stops.count(), 2);
    QVERIFY(!b.isRunning());
}

void TstCurvedGraphBackend::bindingTakesOnlyLineSeriesAndValueAxes()
{
    CurvedGraphBackend b;
    ManualClock clock;
    clock.install(b);
    QScatterSeries scatter;
    QCategoryAxis category;
    QLineSeries line;
    QValueAxis axis;
    axis.setRange(0, 1);
    // Series and axis are judged separately: the scatter series stays empty while its axis still
    // follows the sample.
    b.bindJointPosSeries(&scatter, &axis); // the axis still binds
    b.bindMotorPosSeries(&line, &category); // the series still binds
    b.bindMotorSpeedSeries(nullptr, nullptr);
    b.start();
    b.appendSample(5, 6, 7, 8);
    QCOMPARE(scatter.count(), 0);
    QCOMPARE(axis.max(), 12 * 3600.0);
    QCOMPARE(line.count(), 1);
    QCOMPARE(line.at(0).y(), 6.0);
    // Unbound curves still collect.
    QCOMPARE(b.points(CurvedGraphBackend::MotorCur).size(), 1);

    // A later binding replaces the earlier one; a series deleted by its chart
    // is simply no longer drawn.
    {
        QLineSeries shortLived;
        // The new series also shows the point stored before it was bound, so it holds two points
        // after one more sample.
        b.bindMotorPosSeries(&shortLived, nullptr);
        b.appendSample(1, 1, 1, 1);
        QCOMPARE(shortLived.count(), 2);
    }
    // The replaced line must not come back once its successor is gone; it keeps the single point
    // it had.
    b.appendSample(1, 1, 1, 1);
    QCOMPARE(line.count(), 1);
}

void TstCurvedGraphBackend::acrossMidnight()
{
    Recorder r;
    auto& [b, c, clock] = r;
    b.start();
    clock.now = QTime(23, 59, 59, 500);
    b.appendSample(1, 1, 1, 1);
    clock.now = QTime(0, 0, 0, 500);
    b.appendSample(2, 2, 2, 2);
    // x falls from 86399.5 to 0.5 at midnight. Both points stay in order of arrival, and the
    // window's lower end is held at 0 instead of going to -39.5.
    QCOMPARE(c.series[0].count(), 2);
    QCOMPARE(c.series[0].at(0).x(), 86399.5);
    QCOMPARE(c.series[0].at(1).x(), 0.5);
    QCOMPARE(c.axes[0].min(), 0.0);
    QCOMPARE(c.axes[0].max(), 0.5);
}

int main(int argc, char** argv)
{
    // The application object must exist before the chart objects are made, and being declared
    // first it also outlives the test object.
    QApplication app(argc, argv);
    TstCurvedGraphBackend test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_curvedgraphbackend.moc"
