// The joint tile models and the joint curve model: clamping at both ends,
// which signals each operation emits, signed temperatures, and the plot's
// channels drawn into real chart series that may disappear with their page:
// a series holds only its window, thinned to the plot's pixel columns, and
// the window still shows what every point would show.
#include "backends/engineering/AxisActualBackend.h"
#include "backends/engineering/AxisDataCache.h"
#include "backends/engineering/AxisPlotBackend.h"
#include "backends/engineering/AxisSimpleBackend.h"
#include "backends/engineering/MainPageBackend.h"

#include "support/LineRaster.h"
#include "support/PixelDistance.h"

#include <QApplication>
#include <QChart>
#include <QGraphicsLayout>
#include <QLineSeries>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QRegion>
#include <QValueAxis>
#include <QtTest>

#include <algorithm>
#include <cmath>

using namespace corvane::hmi;

class TstAxisBackends : public QObject {
    Q_OBJECT

private slots:
    void simpleTileDefaults();
    void simpleTileCommands_data();
    void simpleTileCommands();
    void simpleTileMirrorsAndFeedback();
    void simpleTileTemperatureIsSigned_data();
    void simpleTileTemperatureIsSigned();
    void actualTileMoves_data();
    void actualTileMoves();
    void actualTileEntries_data();
    void actualTileEntries();
    void actualTileLimitsAndSetters();
    void dataCacheFeedsTilesAndPlot();
    void plotFillsBoundSeries();
    void plotCacheSizeTrimsAndRedraws();
    void plotSurvivesItsPageGoing();
    void plotClosing();
    void plotDrawsOnlyTheWindow_data();
    void plotDrawsOnlyTheWindow();
    void plotThinsAgainWhenResized();
    void plotSampleCostDoesNotGrowWithHistory_data();
    void plotSampleCostDoesNotGrowWithHistory();
    void plotNewPageShowsHistoryFromNextSample();
    void plotPageLooksAsWithEveryPoint();
};

namespace {

// A chart of a known width holding one channel's series on its time axis, as
// the curve window's charts do.
struct PlotChart {
    explicit PlotChart(int width)
    {
        series = new QLineSeries;
        axisX = new QValueAxis;
        axisY = new QValueAxis;
        chart.legend()->hide();
        chart.addSeries(series);
        chart.addAxis(axisX, Qt::AlignBottom);
        chart.addAxis(axisY, Qt::AlignLeft);
        series->attachAxis(axisX);
        series->attachAxis(axisY);
        axisY->setRange(0, 4096);
        resize(width);
    }
    void resize(int width)
    {
        chart.resize(width, 300);
        chart.layout()->activate();
    }
    int columns() const { return int(std::ceil(chart.plotArea().width())); }

    QChart chart;
    QLineSeries* series = nullptr;
    QValueAxis* axisX = nullptr;
    QValueAxis* axisY = nullptr;
};

// A joint that sweeps fast, with noise and a one-sample spike now and then.
double jointValue(long i)
{
    const long phase = i % 74;
    const double sweep = double(phase < 37 ? phase : 74 - phase) * 100.0;
    const double noise = double((i * 7919) % 257) - 128.0;
    return i % 997 == 500 ? 4095.0 : std::clamp(sweep + noise, 0.0, 4095.0);
}

// Feeds samples `from` to `from + count` of a recording that began at
// `start` (time of day: past midnight it starts again at 0), `period` s apart.
void feed(AxisPlotBackend& plot, long from, long count, double period, double start)
{
    for (long i = from; i < from + count; ++i)
        plot.appendSampleAt(std::fmod(start + double(i) * period, 86400.0), jointValue(i), 30.0, 0.0);
}

QVector<bool> pixels(const QList<QPointF>& points, const QValueAxis& axis, int columns)
{
    return kbtest::rasterizeLine(points, axis.min(), axis.max(), 0.0, 4096.0, columns, 200);
}

// Whether `part` is `whole` with some points left out, in the same order.
bool isPickedFrom(const QList<QPointF>& part, const QList<QPointF>& whole)
{
    qsizetype at = 0;
    for (const QPointF& p : part) {
        while (at < whole.size() && whole.at(at) != p)
            ++at;
        if (at == whole.size())
            return false;
        ++at;
    }
    return true;
}

} // namespace

void TstAxisBackends::simpleTileDefaults()
{
    AxisSimpleBackend tile;
    QCOMPARE(tile.axisTitle(), QStringLiteral("#0"));
    QCOMPARE(tile.maxPosition(), 4096);
    QCOMPARE(tile.commandPosition(), 0);
    QCOMPARE(tile.positionState(), 0);
    QCOMPARE(tile.temperatureText(), QStringLiteral("0°"));

    QSignalSpy index(&tile, &AxisSimpleBackend::axisIndexChanged);
    QSignalSpy title(&tile, &AxisSimpleBackend::axisTitleChanged);
    tile.setAxisIndex(3);
    QCOMPARE(tile.axisTitle(), QStringLiteral("#3"));
    tile.setAxisTitle(QStringLiteral("Thumb"));
    tile.setAxisIndex(4);
    QCOMPARE(index.count(), 2);
    QCOMPARE(title.count(), 3);
    QCOMPARE(tile.axisTitle(), QStringLiteral("Thumb"));
    tile.setAxisTitle(QStringLiteral("Thumb"));
    QCOMPARE(title.count(), 3);
}

void TstAxisBackends::simpleTileCommands_data()
{
    QTest::addColumn<int>("max");
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("arg");
    QTest::addColumn<int>("requested");
    QTest::newRow("above the limit") << 4095 << "ui" << 5000 << 4095;
    QTest::newRow("below zero") << 4095 << "ui" << -20 << 0;
    QTest::newRow("homing, limit 4096") << 4096 << "homing" << 0 << 4095;
    QTest::newRow("homing, limit 2000") << 2000 << "homing" << 0 << 2000;
    QTest::newRow("zero") << 2000 << "zero" << 0 << 0;
    QTest::newRow("negative limit") << -5 << "ui" << 100 << 0;
}

void TstAxisBackends::simpleTileCommands()
{
    QFETCH(int, max);
    QFETCH(QString, op);
    QFETCH(int, arg);
    QFETCH(int, requested);
    AxisSimpleBackend tile;
    tile.setAxisIndex(7);
    tile.setMaxPosition(max);
    tile.setCommandPosition(10);
    const int before = tile.commandPosition();
    QSignalSpy changed(&tile, &AxisSimpleBackend::commandPositionChanged);
    QSignalSpy requests(&tile, &AxisSimpleBackend::setPositionRequested);
    for (int round = 0; round < 2; ++round) {
        if (op == "ui")
            tile.setPositionFromUi(arg);
        else if (op == "homing")
            tile.moveToHoming();
        else
            tile.moveToZero();
    }
    // The same command twice: two requests, one change.
    QCOMPARE(requests.count(), 2);
    QCOMPARE(requests.last().at(0).toInt(), 7);
    QCOMPARE(requests.last().at(1).value<uint16_t>(), uint16_t(requested));
    QCOMPARE(tile.commandPosition(), requested);
    QCOMPARE(changed.count(), requested == before ? 0 : 1);
}

void TstAxisBackends::simpleTileMirrorsAndFeedback()
{
    AxisSimpleBackend tile;
    tile.setMaxPosition(4095);
    QSignalSpy requests(&tile, &AxisSimpleBackend::setPositionRequested);
    tile.setCommandPosition(65535);
    QCOMPARE(tile.commandPosition(), 4095);
    QCOMPARE(requests.count(), 0);
    // Lowering the limit does not hold the stored command again.
    tile.setMaxPosition(100);
    QCOMPARE(tile.commandPosition(), 4095);

    QSignalSpy position(&tile, &AxisSimpleBackend::positionStateChanged);
    QSignalSpy temperature(&tile, &AxisSimpleBackend::temperatureTextChanged);
    tile.updateFeedback(300, 0);
    QCOMPARE(position.count(), 1);
    QCOMPARE(temperature.count(), 0);
    tile.updateFeedback(300, 0);
    QCOMPARE(position.count(), 1);

    QSignalSpy shows(&tile, &AxisSimpleBackend::showRequested);
    tile.setAxisIndex(5);
    tile.showDetails();
    QCOMPARE(shows.first().at(0).toInt(), 5);
}

void TstAxisBackends::simpleTileTemperatureIsSigned_data()
{
    QTest::addColumn<int>("reading");
    QTest::addColumn<QString>("text");
    QTest::newRow("warm") << 41 << "41°";
    QTest::newRow("frozen") << -5 << "-5°";
    QTest::newRow("lowest") << -32768 << "-32768°";
}

void TstAxisBackends::simpleTileTemperatureIsSigned()
{
    QFETCH(int, reading);
    QFETCH(QString, text);
    AxisSimpleBackend tile;
    // The feed passes the bit pattern of the signed reading.
    tile.updateFeedback(0, uint16_t(int16_t(reading)));
    QCOMPARE(tile.temperatureText(), text);
}

void TstAxisBackends::actualTileMoves_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("arg");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QList<int>>("moves");
    QTest::addColumn<QList<int>>("bdMoves");

    QTest::newRow("offline ui") << false << 0 << 4095 << "ui" << 1000 << 0 << QList<int>{} << QList<int>{};
    QTest::newRow("offline max") << false << 0 << 4095 << "max" << 0 << 0 << QList<int>{} << QList<int>{4095};
    QTest::newRow("ui clamped") << true << 0 << 1024 << "ui" << 3000 << 1024 << QList<int>{1024} << QList<int>{};
    QTest::newRow("zero, negative range") << true << -1800 << 1800 << "zero" << 0 << -1800 << QList<int>{-1800}
                                          << QList<int>{-1800};
    QTest::newRow("max, inverted range") << true << 100 << 50 << "max" << 0 << 100 << QList<int>{100}
                                         << QList<int>{50};
}

void TstAxisBackends::actualTileMoves()
{
    QFETCH(bool, connected);
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(QString, op);
    QFETCH(int, arg);
    QFETCH(int, stored);
    QFETCH(QList<int>, moves);
    QFETCH(QList<int>, bdMoves);
    AxisActualBackend tile;
    tile.setAxisIndex(4);
    tile.setMinPosition(min);
    tile.setMaxPosition(max);
    tile.setConnected(connected);
    QSignalSpy changed(&tile, &AxisActualBackend::commandPositionChanged);
    QSignalSpy move(&tile, &AxisActualBackend::setActualPosRequested);
    QSignalSpy bd(&tile, &AxisActualBackend::setPositionBDRequested);
    if (op == "ui")
        tile.setPositionFromUi(arg);
    else if (op == "zero")
        tile.moveToZero();
    else
        tile.moveToMax();
    QCOMPARE(tile.commandPosition(), stored);
    // A tile without a connection is answered by a bare change signal.
    QCOMPARE(changed.count(), 1);
    QList<int> sent;
    for (const QList<QVariant>& m : move)
        sent << int(m.at(1).value<int16_t>());
    QCOMPARE(sent, moves);
    QList<int> bdSent;
    for (const QList<QVariant>& m : bd)
        bdSent << int(m.at(1).value<int16_t>());
    QCOMPARE(bdSent, bdMoves);
    if (!move.isEmpty())
        QCOMPARE(move.first().at(0).toInt(), 4);
}

void TstAxisBackends::actualTileEntries_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("sent");
    QTest::addColumn<QString>("warning");
    const QString limitWarning = QStringLiteral("限位值超过限定范围");
    QTest::newRow("homing empty") << "homing" << "" << 0 << "";
    QTest::newRow("homing 5000") << "homing" << "5000" << -1 << "设置的中轴位值不合理（0~4095）";
    QTest::newRow("homing letters") << "homing" << "abc" << 0 << "";
    QTest::newRow("min empty") << "min" << "" << -1 << limitWarning;
    QTest::newRow("min letters") << "min" << "1x" << -1 << limitWarning;
    QTest::newRow("min 0") << "min" << "0" << 0 << "";
    QTest::newRow("max 4095") << "max" << "4095" << 4095 << "";
    QTest::newRow("max 4096") << "max" << "4096" << -1 << limitWarning;
}

void TstAxisBackends::actualTileEntries()
{
    QFETCH(QString, op);
    QFETCH(QString, text);
    QFETCH(int, sent);
    QFETCH(QString, warning);
    AxisActualBackend tile;
    tile.setAxisIndex(2);
    QSignalSpy warnings(&tile, &AxisActualBackend::warningRequested);
    QSignalSpy homing(&tile, &AxisActualBackend::actualHomingRequested);
    QSignalSpy minimum(&tile, &AxisActualBackend::setMinPosRequested);
    QSignalSpy maximum(&tile, &AxisActualBackend::setMaxPosRequested);
    if (op == "homing")
        tile.homingFromUi(text);
    else if (op == "min")
        tile.saveMinLimit(text);
    else
        tile.saveMaxLimit(text);
    if (warning.isEmpty()) {
        QCOMPARE(warnings.count(), 0);
        QSignalSpy& request = op == "homing" ? homing : (op == "min" ? minimum : maximum);
        QCOMPARE(request.count(), 1);
        QCOMPARE(request.first().at(0).toInt(), 2);
        QCOMPARE(request.first().at(1).toInt(), sent);
    } else {
        QCOMPARE(warnings.count(), 1);
        QCOMPARE(warnings.first().at(0).toString(), QStringLiteral("设置失败"));
        QCOMPARE(warnings.first().at(1).toString(), warning);
        QCOMPARE(homing.count() + minimum.count() + maximum.count(), 0);
    }
    // Entries never change the shown limits; only the feed does.
    QCOMPARE(tile.currentMinLimit(), 0);
}

void TstAxisBackends::actualTileLimitsAndSetters()
{
    AxisActualBackend tile;
    QCOMPARE(tile.axisTitle(), QStringLiteral("#0"));
    QVERIFY(tile.showButtonVisible());
    QVERIFY(!tile.resetEnabled());
    QSignalSpy index(&tile, &AxisActualBackend::axisIndexChanged);
    tile.setAxisIndex(7);
    QCOMPARE(tile.axisTitle(), QStringLiteral("#7"));
    QCOMPARE(index.count(), 1);

    tile.setCurrentLimits(100, 0);
    QSignalSpy minChanged(&tile, &AxisActualBackend::currentMinLimitChanged);
    QSignalSpy maxChanged(&tile, &AxisActualBackend::currentMaxLimitChanged);
    QSignalSpy minimum(&tile, &AxisActualBackend::setMinPosRequested);
    QSignalSpy maximum(&tile, &AxisActualBackend::setMaxPosRequested);
    tile.resetLimits();
    QCOMPARE(minimum.count(), 1);
    QCOMPARE(maximum.count(), 1);
    QCOMPARE(minChanged.count(), 1);
    QCOMPARE(maxChanged.count(), 0);

    tile.setCommandPosition(-1);
    QCOMPARE(tile.commandPosition(), 0);
    tile.setCommandPosition(3000);
    tile.setMaxPosition(1024);
    QCOMPARE(tile.commandPosition(), 3000);
    tile.setPositionState(-20);
    QCOMPARE(tile.positionState(), -20);
}

void TstAxisBackends::dataCacheFeedsTilesAndPlot()
{
    AxisSimpleBackend t1, t2, t0;
    t1.setAxisIndex(1);
    t2.setAxisIndex(2);
    t1.setMaxPosition(4095);
    t2.setMaxPosition(4095);
    AxisPlotBackend plot;
    plot.start();
    AxisDataCache cache;
    cache.init(10, {&t1, &t2, &t0});
    cache.setPlotBackend(&plot);
    cache.switchDetailJoint(2);
    cache.updateJointFeedback({100, 200, 300}, {30, -4, 0}, {5, -6});
    QCOMPARE(t1.positionState(), 100);
    QCOMPARE(t2.commandPosition(), 200);
    QCOMPARE(t2.temperatureText(), QStringLiteral("-4°"));
    QCOMPARE(plot.points(0).size(), 1);
    QCOMPARE(plot.points(0).first().y(), 200.0);
    QCOMPARE(plot.points(1).first().y(), -4.0);
    QCOMPARE(plot.points(2).first().y(), -6.0);
    // Only the first feedback after a connection seeds the commands.
    cache.updateJointFeedback({150, 250}, {30, 30}, {0, 0});
    QCOMPARE(t1.commandPosition(), 100);
    cache.resetFirstFeedback();
    cache.updateJointFeedback({150, 250}, {30, 30}, {0, 0});
    QCOMPARE(t1.commandPosition(), 150);
}

void TstAxisBackends::plotFillsBoundSeries()
{
    AxisPlotBackend plot;
    QLineSeries pos, vel, cur;
    QValueAxis axis;
    plot.bindPosSeries(&pos, &axis);
    plot.bindVelSeries(&vel, nullptr);
    plot.bindCurSeries(&axis, &axis); // not a series: collected, not drawn
    plot.appendSampleAt(100.0, 1, 2, 3); // not running: dropped
    QCOMPARE(plot.points(0).size(), 0);
    plot.start();
    plot.appendSampleAt(100.0, 1, 2, 3);
    plot.appendSampleAt(100.5, 4, 5, 6);
    QCOMPARE(pos.count(), 2);
    QCOMPARE(vel.at(1), QPointF(100.5, 5));
    QCOMPARE(plot.points(2).size(), 2);
    QCOMPARE(axis.min(), 70.5);
    QCOMPARE(axis.max(), 100.5);
    // In the first 30 s after midnight the window starts at 0.
    plot.appendSampleAt(12.0, 7, 8, 9);
    QCOMPARE(axis.min(), 0.0);
    QCOMPARE(axis.max(), 12.0);
    plot.stop();
    plot.appendSampleAt(13.0, 7, 8, 9);
    QCOMPARE(pos.count(), 3);
}

void TstAxisBackends::plotCacheSizeTrimsAndRedraws()
{
    AxisPlotBackend plot;
    QLineSeries pos;
    plot.bindPosSeries(&pos, nullptr);
    plot.start();
    for (int i = 0; i < 50; ++i)
        plot.appendSampleAt(i, i, 0, 0);
    plot.stop();
    plot.setCacheSize(10);
    QCOMPARE(pos.count(), 10);
    QCOMPARE(pos.at(0).y(), 40.0);
    plot.setCacheSize(0);
    QCOMPARE(pos.count(), 0);
    plot.start();
    plot.appendSampleAt(60, 1, 1, 1);
    QCOMPARE(pos.count(), 0);
    QCOMPARE(plot.points(0).size(), 0);
    plot.setCacheSize(-3);
    QCOMPARE(plot.points(0).size(), 0);
}

void TstAxisBackends::plotSurvivesItsPageGoing()
{
    AxisPlotBackend plot;
    auto* series = new QLineSeries;
    auto* axis = new QValueAxis;
    plot.bindPosSeries(series, axis);
    plot.start();
    plot.appendSampleAt(10, 1, 1, 1);
    delete series;
    delete axis;
    // The page unloaded: later samples and cache changes touch nothing freed.
    plot.appendSampleAt(11, 2, 2, 2);
    plot.setCacheSize(5);
    QCOMPARE(plot.points(0).size(), 2);
}

void TstAxisBackends::plotClosing()
{
    AxisPlotBackend plot;
    QSignalSpy visible(&plot, &AxisPlotBackend::visibleChanged);
    QSignalSpy about(&plot, &AxisPlotBackend::aboutToClose);
    plot.onWindowClosing();
    QCOMPARE(visible.count(), 1);
    QCOMPARE(about.count(), 1);
    plot.setVisible(true);
    plot.start();
    plot.closeWindow();
    QVERIFY(!plot.isVisible());
    QVERIFY(!plot.isRunning());
    QCOMPARE(visible.count(), 3);

    // A page model going away closes its plot without running the event loop.
    auto* page = new MainPageBackend;
    page->setAxisPlotBackend(&plot);
    plot.setVisible(true);
    plot.start();
    bool ran = false;
    QTimer::singleShot(0, &plot, [&ran] { ran = true; });
    delete page;
    QVERIFY(!plot.isVisible());
    QVERIFY(!plot.isRunning());
    QVERIFY(!ran);
    QTRY_VERIFY(ran);
}

// However long the history, the series holds the x axis' window with the
// point before it (whose line leads in), at most four points per pixel
// column, and passes the same pixels as every point would. Sparse samples
// are drawn whole; past midnight the line from the last point of the day
// back to the first of the next still crosses the plot, as it does with
// every point drawn.
void TstAxisBackends::plotDrawsOnlyTheWindow_data()
{
    QTest::addColumn<double>("period");
    QTest::addColumn<double>("start");
    QTest::addColumn<int>("history"); // samples before the window opens
    QTest::addColumn<int>("shown");   // samples while it shows
    QTest::addColumn<int>("cacheSize");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("whole");

    QTest::newRow("poll rate, an hour of history") << 0.15 << 36000.0 << 24000 << 400 << 30000 << 560 << true;
    QTest::newRow("poll rate, history past the cache") << 0.15 << 36000.0 << 31800 << 400 << 30000 << 560 << true;
    QTest::newRow("cache shorter than the window") << 0.15 << 36000.0 << 1000 << 400 << 50 << 560 << true;
    QTest::newRow("dense samples") << 0.002 << 36000.0 << 29700 << 300 << 30000 << 400 << false;
    QTest::newRow("dense samples, narrow plot") << 0.05 << 36000.0 << 4700 << 300 << 30000 << 200 << false;
    QTest::newRow("across midnight") << 0.15 << 86340.0 << 200 << 800 << 30000 << 560 << false;
    QTest::newRow("first seconds of the day") << 0.15 << 86390.0 << 0 << 150 << 30000 << 560 << false;
    QTest::newRow("dense across midnight") << 0.01 << 86380.0 << 1000 << 3000 << 30000 << 300 << false;
}

void TstAxisBackends::plotDrawsOnlyTheWindow()
{
    QFETCH(double, period);
    QFETCH(double, start);
    QFETCH(int, history);
    QFETCH(int, shown);
    QFETCH(int, cacheSize);
    QFETCH(int, width);
    QFETCH(bool, whole);

    AxisPlotBackend plot;
    plot.setCacheSize(cacheSize);
    plot.start();
    feed(plot, 0, history, period, start);
    PlotChart chart(width);
    plot.bindPosSeries(chart.series, chart.axisX);
    feed(plot, history, shown, period, start);

    const QList<QPointF>& all = plot.points(0);
    const QList<QPointF> drawn = chart.series->points();
    QCOMPARE(all.size(), qsizetype(std::min(history + shown, cacheSize)));
    QCOMPARE(chart.axisX->max(), all.last().x());
    // The plot area as the last labels left it.
    const int columns = chart.columns();
    QVERIFY(columns > 20);
    QVERIFY2(drawn.size() <= 4 * columns + 2, qPrintable(QString::number(drawn.size())));
    QVERIFY(isPickedFrom(drawn, all));
    QVERIFY(pixels(drawn, *chart.axisX, columns) == pixels(all, *chart.axisX, columns));
    if (whole) {
        const auto first = std::lower_bound(all.cbegin(), all.cend(), chart.axisX->min(),
                                            [](const QPointF& p, double x) { return p.x() < x; });
        const qsizetype from = std::max<qsizetype>(0, (first - all.cbegin()) - 1);
        QCOMPARE(drawn, all.mid(from));
    }
}

// What one sample hands the series is bounded by the x axis' window, not by
// the kept history: the points of every series update over fifty samples
// (at the poll's rate, and with samples denser than the pixel columns) are
// the same for a short history as for a full cache.
void TstAxisBackends::plotSampleCostDoesNotGrowWithHistory_data()
{
    QTest::addColumn<double>("period");
    QTest::addColumn<int>("history");
    QTest::addColumn<qint64>("bound"); // points handed to the series over the fifty samples

    // 30 s of samples at 150 ms and the one before the window.
    QTest::newRow("poll rate, 2 000 kept") << 0.15 << 2000 << qint64(50 * 202);
    QTest::newRow("poll rate, 29 000 kept") << 0.15 << 29000 << qint64(50 * 202);
    // At most four per pixel column of a 560 px chart.
    QTest::newRow("dense, 20 000 kept") << 0.002 << 20000 << qint64(50 * (4 * 560 + 2));
    QTest::newRow("dense, 29 000 kept") << 0.002 << 29000 << qint64(50 * (4 * 560 + 2));
}

void TstAxisBackends::plotSampleCostDoesNotGrowWithHistory()
{
    QFETCH(double, period);
    QFETCH(int, history);
    QFETCH(qint64, bound);

    AxisPlotBackend plot;
    plot.start();
    feed(plot, 0, history, period, 36000.0);
    PlotChart chart(560);
    plot.bindPosSeries(chart.series, chart.axisX);
    feed(plot, history, 1, period, 36000.0);

    qint64 handed = 0;
    const auto count = [&] { handed += chart.series->count(); };
    connect(chart.series, &QXYSeries::pointsReplaced, this, count);
    connect(chart.series, &QXYSeries::pointAdded, this, [&] { ++handed; });
    feed(plot, history + 1, 50, period, 36000.0);
    QVERIFY2(handed > 0, "the series was never updated");
    QVERIFY2(handed <= bound, qPrintable(QStringLiteral("%1 points handed over").arg(handed)));
}

// A plot made narrower or wider is thinned for its new columns at once.
void TstAxisBackends::plotThinsAgainWhenResized()
{
    AxisPlotBackend plot;
    plot.start();
    feed(plot, 0, 20000, 0.003, 36000.0);
    PlotChart chart(700);
    plot.bindPosSeries(chart.series, chart.axisX);
    feed(plot, 20000, 10, 0.003, 36000.0);
    const qsizetype wide = chart.series->count();

    chart.resize(250);
    const int narrow = chart.columns();
    QVERIFY(chart.series->count() <= 4 * narrow + 2);
    QVERIFY(chart.series->count() < wide);
    QVERIFY(pixels(chart.series->points(), *chart.axisX, narrow) == pixels(plot.points(0), *chart.axisX, narrow));

    chart.resize(700);
    QCOMPARE(chart.series->count(), wide);
}

// A page loaded again binds empty series; the next sample brings back the
// kept history as far as the window shows it.
void TstAxisBackends::plotNewPageShowsHistoryFromNextSample()
{
    AxisPlotBackend plot;
    plot.start();
    feed(plot, 0, 3000, 0.15, 36000.0);
    PlotChart chart(560);
    plot.bindPosSeries(chart.series, chart.axisX);
    QCOMPARE(chart.series->count(), 0);
    plot.appendSampleAt(36000.0 + 3000 * 0.15, 1000.0, 30.0, 0.0);
    QCOMPARE(chart.axisX->max(), 36450.0);
    QCOMPARE(chart.series->count(), 202); // 30 s of samples and the one before
    QCOMPARE(chart.series->points().last(), QPointF(36450.0, 1000.0));
    QVERIFY(pixels(chart.series->points(), *chart.axisX, chart.columns())
            == pixels(plot.points(0), *chart.axisX, chart.columns()));
}

// The curve window at the poll's rate, an hour into the recording, drawn
// from what the backend hands its series: pixel for pixel what it shows with
// every kept point in the series. (Thinning denser samples keeps the pixels
// a line passes, as plotDrawsOnlyTheWindow checks; under antialiasing the
// shade of a pixel that many segments cross follows their number.)
void TstAxisBackends::plotPageLooksAsWithEveryPoint()
{
    const double period = 0.15;
    AxisPlotBackend plot;
    plot.start();
    feed(plot, 0, 24000, period, 36000.0);
    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.setInitialProperties({{QStringLiteral("backend"), QVariant::fromValue(&plot)}});
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setSource(QUrl(QStringLiteral("qrc:/KaldorBench/axis/AxisPlotPage.qml")));
    QVERIFY2(view.rootObject(), qPrintable(view.errors().value(0).toString()));
    view.resize(590, 762);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // A change reaches the chart's painter through the chart's scene, whose
    // change notice takes a second turn of the event loop.
    const auto settled = [&view] {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
        return view.grabWindow();
    };
    feed(plot, 24000, 1, period, 36000.0);
    const QImage thinned = settled();

    // The lines are drawn only inside the plot areas (the rounded card
    // corners around them blend with whatever the chart's image held before).
    QRegion plotAreas;
    QList<QLineSeries*> lines;
    for (const char* name : {"positionChart", "temperatureChart", "currentChart"}) {
        auto* chartView = view.rootObject()->findChild<QQuickItem*>(QString::fromLatin1(name));
        QVERIFY(chartView);
        const QRectF area = chartView->property("plotArea").toRectF();
        QVERIFY(area.width() > 400);
        plotAreas += chartView->mapRectToScene(area).toAlignedRect();
        QAbstractSeries* series = nullptr;
        QVERIFY(QMetaObject::invokeMethod(chartView, "series", Q_RETURN_ARG(QAbstractSeries*, series), Q_ARG(int, 0)));
        lines << qobject_cast<QLineSeries*>(series);
        QVERIFY(lines.last());
        QVERIFY(lines.last()->count() < plot.points(int(lines.size()) - 1).size());
    }
    for (int c = 0; c < 3; ++c)
        lines[c]->replace(plot.points(c));
    const QImage everyPoint = settled();
    for (QLineSeries* line : lines)
        line->clear();
    const QImage noLine = settled();
    QCOMPARE(thinned.size(), everyPoint.size());

    // The chart's painter draws a run of points within a fifth of a pixel of
    // a straight line as one segment, so the edge shades of a line may move
    // by a little where two point lists differ: a pixel differs when one of
    // its colours moves by more than such a shift can.
    qint64 differing = 0;
    qint64 inked = 0;
    for (int y = 0; y < thinned.height(); ++y) {
        for (int x = 0; x < thinned.width(); ++x) {
            if (!plotAreas.contains(QPoint(x, y)))
                continue;
            differing += kbtest::channelDistance(thinned.pixel(x, y), everyPoint.pixel(x, y)) > 40 ? 1 : 0;
            inked += everyPoint.pixel(x, y) != noLine.pixel(x, y) ? 1 : 0;
        }
    }
    QVERIFY(inked > 1000);
    QCOMPARE(differing, 0);
}

QTEST_MAIN(TstAxisBackends)
#include "tst_axisbackends.moc"
