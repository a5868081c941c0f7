// Joint curve window: recording, cache bound, pause and close.
#include "legacy/serial/plot/AxisPlot.h"
#include "legacy/serial/plot/ChartView.h"

#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QValueAxis>

// Checks what the joint curve window records, how many points it keeps and how it shuts down.
// Tests feed samples through the window's public calls and buttons, while a probe reads the three
// series, the bound and the running flag straight from its members. Index 0 is position, 1
// temperature and 2 current throughout. Each series starts with one point at zero, so n recorded
// samples give n + 1 points until the bound trims them.
class AxisPlotProbe {
public:
    explicit AxisPlotProbe(AxisPlot& p) : p(p) {}
    int counts(int i) const
    {
        QLineSeries* s[] = {p.positionSeries, p.temperatureSeries, p.currentSeries};
        return int(s[i]->count());
    }
    QLineSeries* series(int i) const
    {
        QLineSeries* s[] = {p.positionSeries, p.temperatureSeries, p.currentSeries};
        return s[i];
    }
    int cacheSize() const { return p.cacheSize; }
    bool running() const { return p.running; }
    AxisPlot& p;
};

class TestAxisPlot : public QObject {
    Q_OBJECT

private slots:
    void construction();
    void samplesWhileRunningOnly();
    void cacheBound_data();
    void cacheBound();
    void defaultBoundIs50000();
    void closeAndPrepare();
};

void TestAxisPlot::construction()
{
    AxisPlot w;
    AxisPlotProbe probe(w);
    QCOMPARE(w.windowTitle(), QStringLiteral("关节曲线 #"));
    // The field shows 5000 while the bound in force is 50000; the text counts only once its button
    // is clicked.
    QCOMPARE(w.findChild<QLineEdit*>(QStringLiteral("line_cache_size"))->text(), QStringLiteral("5000"));
    QCOMPARE(probe.cacheSize(), 50000);
    QVERIFY(!probe.running());
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(probe.counts(i), 1);
        QCOMPARE(probe.series(i)->at(0).y(), 0.0);
    }
    auto* y = qobject_cast<QValueAxis*>(probe.series(1)->chart()->axes(Qt::Vertical).first());
    QCOMPARE(y->min(), 20.0);
    QCOMPARE(y->max(), 75.0);
    QCOMPARE(y->titleText(), QStringLiteral("℃"));
    QCOMPARE(probe.series(0)->chart()->title(), QStringLiteral("实时位置（位置/时间）"));
}

void TestAxisPlot::samplesWhileRunningOnly()
{
    AxisPlot w;
    AxisPlotProbe probe(w);
    w.addSample(100, 30, 500);
    // Not started yet, so the sample is dropped and just the starting point remains.
    QCOMPARE(probe.counts(0), 1);
    w.findChild<QPushButton*>(QStringLiteral("btn_start"))->click();
    w.addSample(100, 30, 500);
    QCOMPARE(probe.counts(0), 2);
    QCOMPARE(probe.series(1)->at(1).y(), 30.0);
    QCOMPARE(probe.series(2)->at(1).y(), 500.0);
    auto* x = qobject_cast<QValueAxis*>(probe.series(0)->chart()->axes(Qt::Horizontal).first());
    const double last = probe.series(0)->at(1).x();
    QCOMPARE(x->max(), last);
    // The time axis shows the last 30 units and does not go below 0: a last x of 42 gives 12 to
    // 42, a last x of 5 gives 0 to 5.
    QCOMPARE(x->min(), last > 30 ? last - 30 : 0.0);
    w.findChild<QPushButton*>(QStringLiteral("btn_stop"))->click();
    // A range no sample would produce, so a minimum still at 1 shows that a stopped window does
    // not scroll either.
    x->setRange(1, 2);
    w.addSample(1, 1, 1);
    QCOMPARE(probe.counts(0), 2);
    QCOMPARE(x->min(), 1.0);
}

// Five samples and the starting point make 6. A bound of 3 trims at once and holds at 3, while 20
// leaves 6 and lets two more make 8. Text that is no number acts like 0, and a bound of 0 or less
// keeps the series empty.
void TestAxisPlot::cacheBound_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("afterSet");
    QTest::addColumn<int>("afterTwoMore");
    QTest::newRow("trim to 3") << QStringLiteral("3") << 3 << 3;
    QTest::newRow("larger grows") << QStringLiteral("20") << 6 << 8;
    QTest::newRow("zero empties") << QStringLiteral("0") << 0 << 0;
    QTest::newRow("negative empties") << QStringLiteral("-4") << 0 << 0;
    QTest::newRow("not a number") << QStringLiteral("abc") << 0 << 0;
}

void TestAxisPlot::cacheBound()
{
    QFETCH(QString, text);
    QFETCH(int, afterSet);
    QFETCH(int, afterTwoMore);
    AxisPlot w;
    AxisPlotProbe probe(w);
    w.setRunning(true);
    for (int i = 0; i < 5; ++i)
        w.addSample(i, i, i);
    QCOMPARE(probe.counts(0), 6);
    w.findChild<QLineEdit*>(QStringLiteral("line_cache_size"))->setText(text);
    w.findChild<QPushButton*>(QStringLiteral("btn_set_cache_size"))->click();
    for (int i = 0; i < 3; ++i)
        QCOMPARE(probe.counts(i), afterSet);
    w.addSample(7, 7, 7);
    w.addSample(8, 8, 8);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(probe.counts(i), afterTwoMore);
    // The newest sample has to be the last point, which shows that trimming takes the oldest ones
    // from the front.
    if (afterTwoMore > 0)
        QCOMPARE(probe.series(2)->at(afterTwoMore - 1).y(), 8.0);
}

void TestAxisPlot::defaultBoundIs50000()
{
    AxisPlot w;
    AxisPlotProbe probe(w);
    w.setRunning(true);
    for (int i = 0; i < 5100; ++i)
        w.addSample(i % 4096, 30, 100);
    // 5100 samples and the starting point: more than the 5000 shown in the field, yet nothing is
    // trimmed.
    QCOMPARE(probe.counts(0), 5101);
}

void TestAxisPlot::closeAndPrepare()
{
    AxisPlot w;
    AxisPlotProbe probe(w);
    w.show();
    // Started first so that the stopped state checked after prepareClose is a real change.
    w.setRunning(true);
    QSignalSpy spy(&w, &AxisPlot::aboutToClose);
    QVERIFY(w.close());
    QCOMPARE(spy.count(), 1);
    w.prepareClose();
    QVERIFY(!probe.running());
    QVERIFY(!probe.series(0)->useOpenGL());
}

QTEST_MAIN(TestAxisPlot)
#include "tst_axisplot.moc"
