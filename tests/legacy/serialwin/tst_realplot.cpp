// Real-time curve window: axis ranges after feeds, tiles, stop/resume, the
// tree and the shared time base.
#include "legacy/serial/plot/RealPlot.h"
#include "legacy/windows/WindowChecks.h"
#include "support/NamedFaces.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <qcustomplot.h>

// Feeds integer samples to the real-time curve window and checks the axis ranges, graph data,
// pens, layers and captions that result. A test builds a window, wraps it in the probe, pushes
// samples through appendValues and works the buttons and tree as an operator would. The probe
// keeps no state besides a reference to the window, so each reading is the window's current one.
// Sample times come from a clock shared by the windows of the process, so the tests compare keys
// with each other or with the time axis, not with fixed times.
class RealPlotProbe {
public:
    explicit RealPlotProbe(RealPlot& p) : p(p) {}
    QCustomPlot* plot() const { return p.plot; }
    QTreeWidget* tree() const { return p.tree; }
    QPushButton* tile() const { return p.tileButton; }
    QPushButton* stop() const { return p.stopButton; }
    PlotCurve* curve(int i) const { return p.curves.at(i); }
    PlotCurve* selected() const { return p.selectedCurve; }
    bool running() const { return p.running; }
    // Emits the tree's own signal without a mouse event, so the slots connected to itemClicked run
    // while the emit itself moves no current item and toggles no check box.
    void click(int i) { emit p.tree->itemClicked(p.curves.at(i)->item, 0); }
    // The window is held to one visible value axis at most: the tests expect 1 while the selected
    // curve is checked and 0 once it is unchecked.
    int visibleCurveAxes() const
    {
        int n = 0;
        for (PlotCurve* c : p.curves)
            n += c->axis->visible() ? 1 : 0;
        return n;
    }
    // Held by reference, so the window has to be declared before its probe and outlive it.
    RealPlot& p;
};

// A failed check here returns from this helper only. The test is marked as failed, but the calling
// function carries on with its next line.
static void fuzzyRange(const QCPRange& r, double lo, double hi)
{
    // The tolerance is absolute. It absorbs the rounding of ranges computed in thirds and of keys
    // that are fractions of a second.
    QVERIFY2(qAbs(r.lower - lo) < 1e-6 && qAbs(r.upper - hi) < 1e-6,
        qPrintable(QStringLiteral("range %1..%2, want %3..%4").arg(r.lower).arg(r.upper).arg(lo).arg(hi)));
}

class TestRealPlot : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs slots in declaration order, so this one has to stay at the top. After another
    // test had fed a window, the clock could already be past the one second allowed for the first
    // key.
    void sharedTimeBase();
    void construction();
    void rescaleRule_data();
    void rescaleRule();
    void partialAndExtraValues();
    void emptyListMovesWindow();
    void tilesBands();
    void tilesWithEverythingUnchecked();
    void stopFreezesViewButKeepsData();
    void uncheckSelectedHidesAxis();
    void clickSelectsCurve();
    void tileOffRescalesSelected();
    void closeEmitsAboutToClose();
    void readsInEveryState_data();
    void readsInEveryState();
};

void TestRealPlot::sharedTimeBase()
{
    // Runs first: the process-wide clock starts at the first feed of any
    // window, and a second window's keys continue from it.
    RealPlot a;
    RealPlotProbe pa(a);
    a.appendValues({1});
    const double first = pa.curve(0)->graph->data()->at(0)->key;
    // The first feed starts the clock, so its key is close to zero.
    QVERIFY(first < 1.0);
    QTest::qWait(300);
    RealPlot b;
    RealPlotProbe pb(b);
    b.appendValues({2});
    const double second = pb.curve(0)->graph->data()->at(0)->key;
    // After a wait of 300 ms the key must have grown by at least 0.25 s, which leaves 50 ms for
    // timer slack. A clock of its own for the second window would give a key near zero.
    QVERIFY2(second >= first + 0.25, qPrintable(QString::number(second)));
}

void TestRealPlot::construction()
{
    RealPlot p;
    RealPlotProbe probe(p);
    QCOMPARE(p.windowTitle(), QStringLiteral("实时曲线"));
    QCOMPARE(probe.tree()->topLevelItemCount(), 3);
    QCOMPARE(probe.tree()->topLevelItem(0)->text(0), QStringLiteral("关节位置 (4095)"));
    QCOMPARE(probe.tree()->topLevelItem(1)->text(0), QStringLiteral("电机电流 (3000mA)"));
    QCOMPARE(probe.tree()->topLevelItem(2)->text(0), QStringLiteral("电机温度 (80°C)"));
    // The starting ranges lie around the figures in the captions: 4095 plus and minus 150, 3000
    // plus and minus 100, 80 plus and minus 10. Later tests use these numbers to recognise an axis
    // that nothing has rescaled.
    fuzzyRange(probe.curve(0)->axis->range(), 3945, 4245);
    fuzzyRange(probe.curve(1)->axis->range(), 2900, 3100);
    fuzzyRange(probe.curve(2)->axis->range(), 70, 90);
    // The first curve is selected without a click. Selection shows in three places that have to
    // change together: the visible axis, the pen width (4 against 2) and the layer (highlight
    // against main).
    QCOMPARE(probe.selected(), probe.curve(0));
    QCOMPARE(probe.visibleCurveAxes(), 1);
    QVERIFY(probe.curve(0)->axis->visible());
    QCOMPARE(probe.curve(0)->graph->pen().width(), 4);
    QCOMPARE(probe.curve(0)->graph->layer()->name(), QStringLiteral("highlight"));
    QCOMPARE(probe.curve(1)->graph->pen().width(), 2);
    QCOMPARE(probe.curve(1)->graph->layer()->name(), QStringLiteral("main"));
    QCOMPARE(probe.curve(0)->graph->pen().color(), QColor(0, 255, 255));
    QCOMPARE(probe.stop()->text(), QStringLiteral("停止数据 (Stop)"));
}

// The margin is a tenth of the spread on each side: 100..200 spreads over 100, so 10 is added and
// the range is 90..210. Equal values have no spread and get 1 on each side instead, so three
// samples of 500 give 499..501.
void TestRealPlot::rescaleRule_data()
{
    QTest::addColumn<QList<int>>("positions");
    QTest::addColumn<double>("lo");
    QTest::addColumn<double>("hi");
    QTest::newRow("spread") << QList<int>{100, 200} << 90.0 << 210.0;
    QTest::newRow("flat") << QList<int>{500, 500, 500} << 499.0 << 501.0;
    QTest::newRow("negative") << QList<int>{-50, 50} << -60.0 << 60.0;
    QTest::newRow("one point") << QList<int>{0} << -1.0 << 1.0;
}

void TestRealPlot::rescaleRule()
{
    QFETCH(QList<int>, positions);
    QFETCH(double, lo);
    QFETCH(double, hi);
    RealPlot p;
    RealPlotProbe probe(p);
    for (int v : positions)
        p.appendValues({v, 1000, 40});
    fuzzyRange(probe.curve(0)->axis->range(), lo, hi);
    // Only the selected curve follows its data.
    fuzzyRange(probe.curve(1)->axis->range(), 2900, 3100);
    // The newest sample's key is the right edge of the time axis, and the window reaches 20 s back
    // from it.
    const double t = probe.curve(0)->graph->data()->at(probe.curve(0)->graph->dataCount() - 1)->key;
    fuzzyRange(probe.plot()->xAxis->range(), t - 20, t);
}

void TestRealPlot::partialAndExtraValues()
{
    RealPlot p;
    RealPlotProbe probe(p);
    // A short list feeds the curves from the front, and values beyond the third are dropped. After
    // one value and then five, the counts are 2, 1 and 1, and the last curve holds 30, not 50.
    p.appendValues({10});
    p.appendValues({10, 20, 30, 40, 50});
    QCOMPARE(probe.curve(0)->graph->dataCount(), 2);
    QCOMPARE(probe.curve(1)->graph->dataCount(), 1);
    QCOMPARE(probe.curve(2)->graph->dataCount(), 1);
    QCOMPARE(probe.curve(2)->lastValue, 30.0);
}

void TestRealPlot::emptyListMovesWindow()
{
    RealPlot p;
    RealPlotProbe probe(p);
    p.appendValues({});
    QCOMPARE(probe.curve(0)->graph->dataCount(), 0);
    // The time axis is driven by the feed, not by the samples, so a list without values still sets
    // the 20 s window.
    const QCPRange r = probe.plot()->xAxis->range();
    QCOMPARE(r.size(), 20.0);
    QVERIFY(r.upper > 0);
    // No points: the selected axis keeps its range.
    fuzzyRange(probe.curve(0)->axis->range(), 3945, 4245);
}

void TestRealPlot::tilesBands()
{
    RealPlot p;
    RealPlotProbe probe(p);
    p.appendValues({100, 1000, 40});
    p.appendValues({200, 1000, 40});
    probe.tile()->click();
    QCOMPARE(probe.tile()->text(), QStringLiteral("关闭平铺 (Tile: ON)"));
    // Position: 100..200 with 10 % margin -> 90..210 in the top band (b = 2/3).
    {
        // Tiling stretches the axis to three times the padded range and shifts it so that the data
        // land in their band. Here S is 120 * 3 = 360 and the lower end is 90 - 240 = -150, so the
        // axis runs from -150 to 210 and 90..210 fills its top third.
        const double loP = 90, hiP = 210, S = (hiP - loP) * 3, b = 2.0 / 3;
        fuzzyRange(probe.curve(0)->axis->range(), loP - S * b, loP - S * b + S);
    }
    // Current is flat at 1000: fallback lastValue +- halfSpan (100), then +-10 %.
    {
        // Flat data take 1000 plus and minus 100, and a tenth of those 200 on each side gives
        // 880..1120. S is then 720 and the axis runs from 640 to 1360, with 880 one third of the
        // way up.
        const double loP = 1000 - 120, hiP = 1000 + 120, S = (hiP - loP) * 3, b = 1.0 / 3;
        fuzzyRange(probe.curve(1)->axis->range(), loP - S * b, loP - S * b + S);
    }
    // Temperature (flat at 40, halfSpan 10) in the bottom band.
    fuzzyRange(probe.curve(2)->axis->range(), 28, 28 + 24 * 3);
    // Tiling rescales the axes of unselected curves too, but still shows the selected one only.
    QCOMPARE(probe.visibleCurveAxes(), 1);

    // Unchecking the middle curve gives two bands.
    probe.tree()->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    QVERIFY(!probe.curve(1)->graph->visible());
    // The padded range 30..50 becomes 28..52, which is 24 high. With two checked curves the axis
    // spans two such heights, 28..76, where three bands gave 28..100.
    fuzzyRange(probe.curve(2)->axis->range(), 28, 28 + 24 * 2);
}

void TestRealPlot::tilesWithEverythingUnchecked()
{
    RealPlot p;
    RealPlotProbe probe(p);
    for (int i = 0; i < 3; ++i)
        probe.tree()->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
    // There is no band to share the height among, so neither tiling nor the feed that follows may
    // move an axis.
    probe.tile()->click();
    p.appendValues({1, 2, 3});
    QCOMPARE(probe.visibleCurveAxes(), 0);
    fuzzyRange(probe.curve(1)->axis->range(), 2900, 3100);
}

void TestRealPlot::stopFreezesViewButKeepsData()
{
    RealPlot p;
    RealPlotProbe probe(p);
    p.appendValues({100, 1, 1});
    probe.stop()->click();
    QVERIFY(!probe.running());
    QCOMPARE(probe.stop()->text(), QStringLiteral("继续运行 (Resume)"));
    QVERIFY(probe.plot()->interactions().testFlag(QCP::iRangeDrag));
    QVERIFY(probe.plot()->interactions().testFlag(QCP::iRangeZoom));
    const QCPRange timeBefore = probe.plot()->xAxis->range();
    const QCPRange valueBefore = probe.curve(0)->axis->range();
    // Lets the clock run on. A time axis that still followed the feeds would move by at least
    // about 0.05, far more than the tolerance of fuzzyRange.
    QTest::qWait(50);
    p.appendValues({900, 1, 1});
    p.appendValues({950, 1, 1});
    QCOMPARE(probe.curve(0)->graph->dataCount(), 3);
    fuzzyRange(probe.plot()->xAxis->range(), timeBefore.lower, timeBefore.upper);
    fuzzyRange(probe.curve(0)->axis->range(), valueBefore.lower, valueBefore.upper);

    probe.stop()->click();
    QVERIFY(probe.running());
    // Resuming leaves plottable selection as the only interaction, so drag and zoom work only
    // while the view is stopped.
    QCOMPARE(probe.plot()->interactions(), QCP::Interactions(QCP::iSelectPlottables));
    p.appendValues({1000, 1, 1});
    // The samples 900 and 950 that came during the stop are part of the data again. The curve
    // spans 100..1000, a tenth of 900 is 90, and the range becomes 10..1090.
    fuzzyRange(probe.curve(0)->axis->range(), 100 - 90, 1000 + 90);
    const double t = probe.curve(0)->graph->data()->at(3)->key;
    fuzzyRange(probe.plot()->xAxis->range(), t - 20, t);
}

void TestRealPlot::uncheckSelectedHidesAxis()
{
    RealPlot p;
    RealPlotProbe probe(p);
    probe.tree()->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    // Unchecking hides the curve and its axis but keeps it selected, so no value axis shows until
    // another curve is clicked.
    QCOMPARE(probe.selected(), probe.curve(0));
    QVERIFY(!probe.curve(0)->graph->visible());
    QCOMPARE(probe.visibleCurveAxes(), 0);
    probe.click(2);
    QCOMPARE(probe.selected(), probe.curve(2));
    QVERIFY(probe.curve(2)->axis->visible());
    QCOMPARE(probe.visibleCurveAxes(), 1);
}

void TestRealPlot::clickSelectsCurve()
{
    RealPlot p;
    RealPlotProbe probe(p);
    p.appendValues({100, 1000, 40});
    p.appendValues({200, 1100, 50});
    probe.click(1);
    QCOMPARE(probe.selected(), probe.curve(1));
    QCOMPARE(probe.curve(1)->graph->pen().width(), 4);
    QCOMPARE(probe.curve(1)->graph->layer()->name(), QStringLiteral("highlight"));
    QCOMPARE(probe.curve(0)->graph->pen().width(), 2);
    QCOMPARE(probe.curve(0)->graph->layer()->name(), QStringLiteral("main"));
    QVERIFY(probe.curve(1)->axis->visible());
    QVERIFY(!probe.curve(0)->axis->visible());
    // The visible window's values 1000..1100, widened by 5 % each side.
    fuzzyRange(probe.curve(1)->axis->range(), 995, 1105);
    QCOMPARE(probe.curve(1)->axis->label(), QStringLiteral("电机电流 (3000mA)"));
    // The keyboard moving the current item does not select.
    probe.tree()->setCurrentItem(probe.tree()->topLevelItem(2));
    QCOMPARE(probe.selected(), probe.curve(1));
}

void TestRealPlot::tileOffRescalesSelected()
{
    RealPlot p;
    RealPlotProbe probe(p);
    p.appendValues({100, 1000, 40});
    p.appendValues({200, 1000, 40});
    probe.tile()->click();
    probe.tile()->click();
    QCOMPARE(probe.tile()->text(), QStringLiteral("开启平铺 (Tile: OFF)"));
    // Switching tiles off brings the selected axis back from its band range of -150..210 to the
    // plain 10 % rule.
    fuzzyRange(probe.curve(0)->axis->range(), 90, 210);
    // The others keep their band ranges.
    fuzzyRange(probe.curve(2)->axis->range(), 28, 28 + 24 * 3);
    QCOMPARE(probe.visibleCurveAxes(), 1);
}

void TestRealPlot::closeEmitsAboutToClose()
{
    RealPlot p;
    p.show();
    QSignalSpy spy(&p, &RealPlot::aboutToClose);
    // close() returns true only when the window accepts the close event, so the signal must not
    // veto the closing.
    QVERIFY(p.close());
    QCOMPARE(spy.count(), 1);
}

void TestRealPlot::readsInEveryState_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QStringList>("faces");
    QTest::addColumn<bool>("embedded");
    for (const bool embedded : {false, true}) {
        const QByteArray where = embedded ? ", in a page" : ", on its own";
        windowchecks::addLanguageAndFaceRows({}, where, embedded);
    }
}

// Through tiles on and off and a stop and resume, every caption reads: in
// English nothing is left in Chinese, and the side panel holds each text
// whole (in a page whose style sheet makes the buttons bold too); in the
// tool's fonts the Chinese side panel keeps its 230 pixels.
void TestRealPlot::readsInEveryState()
{
    QFETCH(bool, english);
    QFETCH(QStringList, faces);
    QFETCH(bool, embedded);
    // Set up before the window is built, because the window takes its language and fonts while it
    // is constructed, and kept in scope until the last check.
    const windowchecks::LanguageAndFaces setting(english, faces);
    if (!setting.available())
        QSKIP(qPrintable(setting.missing()));
    QWidget page;
    page.setStyleSheet(QStringLiteral("QPushButton { font-weight: bold; padding: 10px 20px; }"));
    // A plain pointer, because the owner differs by row: embedded, the layout makes the page its
    // parent, and the page deletes it. On its own, the unique_ptr below does. Exactly one of the
    // two applies.
    auto* p = new RealPlot;
    if (embedded)
        (new QVBoxLayout(&page))->addWidget(p);
    QWidget* window = embedded ? &page : p;
    std::unique_ptr<RealPlot> own(embedded ? nullptr : p);
    window->resize(1050, 600);
    window->show();
    // Text can be measured for cutting only after the layout has given the widgets their real
    // sizes.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    RealPlotProbe probe(*p);
    QCOMPARE(p->windowTitle(), english ? QStringLiteral("Real-time Curve") : QStringLiteral("实时曲线"));
    if (!english && faces == kbtest::toolFaces())
        QCOMPARE(probe.tree()->parentWidget()->width(), 230);
    // Returns the offending texts joined into one string. Comparing it with an empty string makes
    // a failure print the texts themselves. The sample fed first makes the check cover a window
    // that has just redrawn.
    const auto problems = [&] {
        p->appendValues({2048, 1200, 40});
        QStringList found = windowchecks::cutTexts(window);
        if (english)
            found += windowchecks::chineseTexts(window);
        return found.join(QStringLiteral(", "));
    };
    QCOMPARE(problems(), QString()); // running
    // The clicks walk through the button captions in an order that shows every pairing of tiled or
    // not with running or stopped, since each pairing has its own texts.
    probe.tile()->click();
    QCOMPARE(problems(), QString()); // tiled
    probe.stop()->click();
    QCOMPARE(problems(), QString()); // tiled and stopped
    probe.tile()->click();
    QCOMPARE(problems(), QString()); // stopped
    probe.stop()->click();
    QCOMPARE(problems(), QString()); // resumed
}

QTEST_MAIN(TestRealPlot)
#include "tst_realplot.moc"
