// The joint tile models and the joint curve model: clamping at both ends,
// which signals each operation emits, signed temperatures, and the plot's
// channels drawn into real chart series that may disappear with their page.
#include "backends/engineering/AxisActualBackend.h"
#include "backends/engineering/AxisDataCache.h"
#include "backends/engineering/AxisPlotBackend.h"
#include "backends/engineering/AxisSimpleBackend.h"
#include "backends/engineering/MainPageBackend.h"

#include <QApplication>
#include <QLineSeries>
#include <QValueAxis>
#include <QtTest>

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
};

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

QTEST_MAIN(TstAxisBackends)
#include "tst_axisbackends.moc"
