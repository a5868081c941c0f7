// The chart painter against the chart view drawing itself: two windows hold
// the same chart, one drawn by the view, one by the painter over it; after
// every change both are grabbed and compared pixel by pixel.
#include "backends/charts/ChartPlotPainter.h"
#include "backends/charts/PolylineStroke.h"

#include "support/PixelDistance.h"

#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <QApplication>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsWidget>
#include <QLinearGradient>
#include <QEventLoop>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

using corvane::hmi::ChartPlotPainter;
using kbtest::channelDistance;

namespace {

// A window of the given size and colour holding one chart view (its body
// declares the view `chart`, its axes `xAxis` and `yAxis` and its lines `l0`
// and, if any, `l1`) and a painter that draws it when `painted` is set.
QByteArray chartWindow(const char* size, const char* chart, bool twoLines, const char* painterSettings = "",
                       const char* over = "")
{
    return QByteArray(R"(
    import QtQuick
    import QtCharts
    import KaldorBench
    Window {
        )") + size + R"(; visible: true
        property bool painted: false
        property bool lineThroughOpenGL: false
        property alias painter: painter
        property alias chart: chart
        property alias axisX: xAxis
        property alias axisY: yAxis
        property alias line0: l0
        )" + (twoLines ? "property alias line1: l1" : "") + chart + R"(
        ChartPlotPainter { id: painter; anchors.fill: chart; chart: painted ? chart : null; )" + painterSettings + R"( }
        )" + over + R"(
    })";
}

// The two looks the tool's charts have: the engineering curve window's
// (default theme, rounded card, a title, labelled axes, an axis title) and
// the user window's curve card (dark, square, Y labels on the right, no X
// labels, two lines of which one is translucent).
const QByteArray kEngineeringChart = chartWindow("width: 590; height: 243; color: \"#f0f0f0\"", R"(
        ChartView {
            id: chart
            anchors.fill: parent
            antialiasing: true
            legend.visible: false
            title: "实时电流（电流/时间）"
            margins { left: 5; right: 5; top: 5; bottom: 5 }
            ValueAxis { id: xAxis; min: 0; max: 30 }
            ValueAxis { id: yAxis; min: -3000; max: 3000; titleText: "mA" }
            LineSeries {
                id: l0; axisX: xAxis; axisY: yAxis; color: "green"; width: 2
                useOpenGL: lineThroughOpenGL
            }
        })", false);

// The engineering chart with its time axis hidden and labelled by the
// painter, its grid, line and ticks from a second axis whose range stays.
const QByteArray kHiddenTimeAxisChart = chartWindow("width: 590; height: 243; color: \"#f0f0f0\"", R"(
        ChartView {
            id: chart
            anchors.fill: parent
            antialiasing: true
            legend.visible: false
            title: "实时电流（电流/时间）"
            margins { left: 5; right: 5; top: 5; bottom: 5 }
            ValueAxis { id: xAxis; min: 36000; max: 36030; visible: false }
            ValueAxis { id: xGrid; min: 36000; max: 36030; labelsColor: "transparent" }
            ValueAxis { id: yAxis; min: -3000; max: 3000; titleText: "mA" }
            LineSeries { id: l0; axisX: xAxis; axisY: yAxis; color: "green"; width: 2; useOpenGL: true }
            LineSeries { axisX: xGrid; axisY: yAxis; useOpenGL: true }
        })", false, "labelledAxis: xAxis");

const char* const kCurveCardChart = R"(
        ChartView {
            id: chart
            anchors.fill: parent
            antialiasing: true
            animationOptions: ChartView.NoAnimation
            backgroundColor: "#2b3038"
            plotAreaColor: "#2b3038"
            backgroundRoundness: 0
            legend.visible: false
            margins { left: 28; right: 4; top: 0; bottom: 16 }
            ValueAxis {
                id: xAxis; min: 0; max: 10; tickCount: 6
                labelsVisible: false; lineVisible: false; gridLineColor: "#353b43"
            }
            ValueAxis {
                id: yAxis; min: -3000; max: 3000; tickCount: 5
                labelsColor: "#9aa4b1"; labelsFont.pixelSize: 8; labelFormat: "%.1f mA"
                lineVisible: false; gridLineColor: "#353b43"
            }
            LineSeries {
                id: l0; axisX: xAxis; axisYRight: yAxis; color: "#4fc3f7"; width: 2
                useOpenGL: lineThroughOpenGL
            }
            LineSeries {
                id: l1; axisX: xAxis; axisYRight: yAxis; color: "#ffb74d"; width: 1.6; opacity: 0.85
                useOpenGL: lineThroughOpenGL
            }
        })";
const QByteArray kCurveCard = chartWindow("width: 320; height: 140; color: \"#23272e\"", kCurveCardChart, true);
// The card with an opaque item over its plot and lines, as its legend's
// colour swatches lie.
const QByteArray kCurveCardUnderASwatch = chartWindow("width: 320; height: 140; color: \"#23272e\"", kCurveCardChart, true, "",
    "Rectangle { x: 120; y: 50; width: 40; height: 6; color: \"#e040fb\" }");

QList<QPointF> wave(int count, double x0, double x1, double amplitude, double phase = 0)
{
    QList<QPointF> points;
    points.reserve(count);
    for (int i = 0; i < count; ++i) {
        const double x = x0 + (x1 - x0) * i / std::max(1, count - 1);
        points.append(QPointF(x, amplitude * std::sin(x * 0.7 + phase) + 0.2 * amplitude * std::sin(x * 5.0)));
    }
    return points;
}

struct Difference {
    qint64 differing = 0; // pixels with a channel apart by more than the tolerance
    qint64 total = 0;
};

Difference compare(const QImage& a, const QImage& b, int tolerance)
{
    Difference d;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    if (x.size() != y.size())
        return {std::numeric_limits<qint64>::max(), 1};
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            d.differing += channelDistance(p[col], q[col]) > tolerance ? 1 : 0;
            ++d.total;
        }
    }
    return d;
}

// One chart in a window, drawn by the view or by the painter.
struct ChartWindow {
    ChartWindow(QQmlEngine& engine, const QByteArray& qml, bool painted, bool lineThroughOpenGL)
    {
        QQmlComponent component(&engine);
        component.setData(qml, QUrl(QStringLiteral("memory:/chart.qml")));
        // The first use of the module loads its imports in the background.
        if (component.isLoading()) {
            QEventLoop loop;
            QObject::connect(&component, &QQmlComponent::statusChanged, &loop, &QEventLoop::quit);
            loop.exec();
        }
        if (!component.isReady()) {
            qWarning("%s", qPrintable(component.errorString()));
            return;
        }
        window.reset(qobject_cast<QQuickWindow*>(component.createWithInitialProperties(
            {{QStringLiteral("painted"), painted}, {QStringLiteral("lineThroughOpenGL"), lineThroughOpenGL}})));
        if (!window)
            qWarning("%s", qPrintable(component.errorString()));
    }
    template <typename T>
    T* find(const char* name) const
    {
        return qobject_cast<T*>(window->property(name).value<QObject*>());
    }
    QLineSeries* line(int i) const { return find<QLineSeries>(i ? "line1" : "line0"); }
    QValueAxis* axis(const char* name) const { return find<QValueAxis>(name); }
    ChartPlotPainter* painter() const { return find<ChartPlotPainter>("painter"); }
    QImage grab() const
    {
        // The scene's change notice, then the view's own deferred render.
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
        return window->grabWindow();
    }
    // The frame the window last showed, as the off-screen platform keeps
    // it: what the software scene graph drew, redrawn parts and all.
    QImage shown() const { return window->screen()->grabWindow(window->winId()).toImage(); }
    std::unique_ptr<QQuickWindow> window;
};

// The time-axis chart as a window of its own shows it from its first frame:
// the axis over [start, start + 30], the line's points, and the line's pen
// and the window's opacity where given. A null picture if it could not show.
QImage freshSlidingChart(QQmlEngine& engine, double start, const QList<QPointF>& line,
                         const std::optional<QPen>& pen = std::nullopt, qreal opacity = 1.0)
{
    ChartWindow fresh(engine, kHiddenTimeAxisChart, true, true);
    if (!fresh.window)
        return {};
    if (pen)
        fresh.line(0)->setPen(*pen);
    fresh.axis("axisX")->setRange(start, start + 30.0);
    fresh.line(0)->replace(line);
    if (opacity != 1.0)
        fresh.window->contentItem()->setOpacity(opacity);
    if (!QTest::qWaitForWindowExposed(fresh.window.get()))
        return {};
    return fresh.grab();
}

} // namespace

class TstChartPlotPainter : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void looksAsTheViewDrawsIt_data();
    void looksAsTheViewDrawsIt();
    void followsEveryChangeOfTheChart();
    void looksAsTheViewDrawsEdgesAndDenseLines_data();
    void looksAsTheViewDrawsEdgesAndDenseLines();
    void drawsAFlatLineEvenly();
    void takesOverAViewThatHasDrawnItself();
    void thinsWhatThePixelsCannotShow();
    void strokesALongLineInRunsAsInOnePiece_data();
    void strokesALongLineInRunsAsInOnePiece();
    void pointsThatAreNotNumbersLeaveAGap();
    void restsWhileNothingChanges();
    void showsEachChangeInOneFrame();
    void drawsAGradientBackgroundAsTheViewDoes();
    void leavesWhatLiesOverItInEveryFrameShown();
    void theViewRendersNothingOfItsOwn();
    void labelsAHiddenAxisAsTheChartLabelsAShownOne();
    void showsASlidingAxisFrameAsTheWindowDrawnWhole();
    void leavesNothingOfAWideLineBehindAsTheAxisSlides();

private:
    std::unique_ptr<QQmlEngine> engine_;
};

void TstChartPlotPainter::initTestCase()
{
    engine_ = std::make_unique<QQmlEngine>();
    engine_->addImportPath(QStringLiteral("qrc:/"));
}

void TstChartPlotPainter::looksAsTheViewDrawsIt_data()
{
    QTest::addColumn<QByteArray>("qml");
    QTest::addColumn<bool>("lineThroughOpenGL");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("timeReversed"); // the points given from the last to the first
    QTest::addColumn<int>("drawn");         // points drawn of each line's 300 over 30 s
    QTest::newRow("engineering chart") << kEngineeringChart << false << 1 << false << 300;
    QTest::newRow("engineering chart, line kept from the chart's layout")
        << kEngineeringChart << true << 1 << false << 300;
    // The card shows the last 10 s: the points there and the one whose line
    // leads in; points out of time order are drawn all.
    QTest::newRow("curve card") << kCurveCard << false << 2 << false << 101;
    QTest::newRow("curve card, lines kept from the chart's layout") << kCurveCard << true << 2 << false << 101;
    QTest::newRow("curve card, points out of time order") << kCurveCard << false << 2 << true << 300;
}

void TstChartPlotPainter::looksAsTheViewDrawsIt()
{
    QFETCH(QByteArray, qml);
    QFETCH(bool, lineThroughOpenGL);
    QFETCH(int, lines);
    QFETCH(bool, timeReversed);
    QFETCH(int, drawn);
    ChartWindow reference(*engine_, qml, false, false);
    ChartWindow painted(*engine_, qml, true, lineThroughOpenGL);
    QVERIFY(reference.window && painted.window);
    QVERIFY(QTest::qWaitForWindowExposed(reference.window.get()));
    QVERIFY(QTest::qWaitForWindowExposed(painted.window.get()));
    QVERIFY(painted.painter()->isActive());
    QVERIFY(!reference.painter()->isActive());
#ifdef KB_CHART_TEST_ON_DISPLAY
    // On a display the painter builds its frame of scene-graph nodes.
    QCOMPARE(painted.window->rendererInterface()->graphicsApi(), QSGRendererInterface::OpenGL);
#endif
    const QImage blank = reference.grab();

    for (ChartWindow* w : {&reference, &painted}) {
        for (int i = 0; i < lines; ++i) {
            QList<QPointF> points = wave(300, 0, 30, 2500, i);
            if (timeReversed)
                std::reverse(points.begin(), points.end());
            w->line(i)->replace(points);
        }
    }
    const QImage expected = reference.grab();
    const QImage actual = painted.grab();
    // The lines, the grid, the labels and the titles are there...
    const Difference ink = compare(expected, blank, 40);
    QVERIFY2(ink.differing > 1500, qPrintable(QString::number(ink.differing)));
    // ...where the view draws them, apart from a few edge pixels of the lines.
    const Difference d = compare(actual, expected, 40);
    QVERIFY2(d.differing * 1000 < d.total * 5,
             qPrintable(QStringLiteral("%1 of %2 pixels differ").arg(d.differing).arg(d.total)));
    QCOMPARE(painted.painter()->drawnPointCounts(), QList<int>(lines, drawn));
}

// Points, ranges, colours, visibility and texts each reach the next frame,
// and nothing the view drew before its painter came shows through.
void TstChartPlotPainter::followsEveryChangeOfTheChart()
{
    ChartWindow reference(*engine_, kEngineeringChart, false, false);
    ChartWindow painted(*engine_, kEngineeringChart, true, true);
    QVERIFY(reference.window && painted.window);
    QVERIFY(QTest::qWaitForWindowExposed(painted.window.get()));

    const struct {
        const char* what;
        std::function<void(ChartWindow&)> change;
    } steps[] = {
        {"points", [](ChartWindow& w) { w.line(0)->replace(wave(200, 0, 30, 2000)); }},
        {"new points", [](ChartWindow& w) { w.line(0)->replace(wave(150, 0, 30, -1200, 1.0)); }},
        {"x range", [](ChartWindow& w) { w.axis("axisX")->setRange(10, 25); }},
        {"y range", [](ChartWindow& w) { w.axis("axisY")->setRange(-1500, 500); }},
        // The same label texts on both axes, each in its own place.
        {"x labels as the y labels", [](ChartWindow& w) { w.axis("axisX")->setRange(-1500, 500); }},
        {"colour and width", [](ChartWindow& w) { w.line(0)->setPen(QPen(QColor("purple"), 3)); }},
        {"title", [](ChartWindow& w) { w.find<QObject>("chart")->setProperty("title", QStringLiteral("Joint 4")); }},
        {"hidden line", [](ChartWindow& w) { w.line(0)->setVisible(false); }},
        {"shown again", [](ChartWindow& w) { w.line(0)->setVisible(true); }},
        {"emptied", [](ChartWindow& w) { w.line(0)->clear(); }},
    };
    for (const auto& step : steps) {
        step.change(reference);
        step.change(painted);
        const QImage expected = reference.grab();
        const Difference d = compare(painted.grab(), expected, 40);
        QVERIFY2(d.differing * 1000 < d.total * 5,
                 qPrintable(QStringLiteral("%1: %2 of %3 pixels differ").arg(step.what).arg(d.differing).arg(d.total)));
    }
}

void TstChartPlotPainter::looksAsTheViewDrawsEdgesAndDenseLines_data()
{
    QTest::addColumn<QList<QPointF>>("points");
    QTest::addColumn<double>("tolerated"); // share of the pixels that may differ
    // A position held at either end of its range runs along the plot's top
    // or bottom edge: the half of the line inside the plot shows.
    QTest::newRow("lines along the plot's edges")
        << QList<QPointF> {{0, 3000}, {14, 3000}, {16, -3000}, {30, -3000}} << 0.0003;
    // A sweep that came thinned to its columns already (three to four points a
    // column): up and down in every column, as the view joins it.
    QList<QPointF> thinned = wave(1700, 0, 30, 2500);
    for (qsizetype i = 0; i < thinned.size(); ++i)
        thinned[i].ry() += (i % 3 == 1 ? 400.0 : (i % 3 == 2 ? -400.0 : 0.0));
    // (On OpenGL the edges of the band are shaded a little differently.)
    QTest::newRow("a line thinned before it came") << thinned << 0.005;
}

void TstChartPlotPainter::looksAsTheViewDrawsEdgesAndDenseLines()
{
    QFETCH(QList<QPointF>, points);
    QFETCH(double, tolerated);
    ChartWindow reference(*engine_, kEngineeringChart, false, false);
    ChartWindow painted(*engine_, kEngineeringChart, true, true);
    QVERIFY(reference.window && painted.window);
    QVERIFY(QTest::qWaitForWindowExposed(reference.window.get()));
    QVERIFY(QTest::qWaitForWindowExposed(painted.window.get()));
    for (ChartWindow* w : {&reference, &painted})
        w->line(0)->replace(points);
    const QImage expected = reference.grab();
    const QImage actual = painted.grab();
    const Difference d = compare(actual, expected, 40);
    QVERIFY2(double(d.differing) <= tolerated * double(d.total),
             qPrintable(QStringLiteral("%1 of %2 pixels differ").arg(d.differing).arg(d.total)));
    QCOMPARE(painted.painter()->drawnPointCounts(), QList<int> {int(points.size())});
}

// A level line sampled finely is one even stroke, shaded alike along its
// whole length: no darker dots where two of its pieces meet.
void TstChartPlotPainter::drawsAFlatLineEvenly()
{
    ChartWindow painted(*engine_, kEngineeringChart, true, true);
    QVERIFY(painted.window);
    QVERIFY(QTest::qWaitForWindowExposed(painted.window.get()));
    QList<QPointF> level;
    for (int i = 0; i <= 400; ++i)
        level.append(QPointF(i * 0.075, 0.0));
    painted.line(0)->replace(level);
    const QImage image = painted.grab().convertToFormat(QImage::Format_ARGB32);
    const QRectF plot = painted.find<QQuickItem>("chart")->property("plotArea").toRectF();
    const int middle = int(std::floor(plot.center().y()));
    // Columns away from the grid's vertical lines and the plot's edges.
    QList<int> columns;
    for (int x = int(plot.left()) + 3; x < int(plot.right()) - 3; ++x) {
        const double fromTick = std::fmod(x - plot.left(), plot.width() / 4.0);
        if (fromTick > 3 && fromTick < plot.width() / 4.0 - 3)
            columns << x;
    }
    QVERIFY(columns.size() > 300);
    for (int y = middle - 2; y <= middle + 2; ++y) {
        const QRgb first = image.pixel(columns.first(), y);
        for (int x : std::as_const(columns)) {
            const QRgb p = image.pixel(x, y);
            QVERIFY2(std::abs(qGreen(p) - qGreen(first)) <= 8 && std::abs(qRed(p) - qRed(first)) <= 8,
                     qPrintable(QStringLiteral("row %1, column %2").arg(y).arg(x)));
        }
    }
}

// A painter given its chart after the view has drawn it: what the view drew
// goes, and the painter draws on from there; given none, it hands the
// drawing back to the view.
void TstChartPlotPainter::takesOverAViewThatHasDrawnItself()
{
    ChartWindow reference(*engine_, kEngineeringChart, false, false);
    ChartWindow late(*engine_, kEngineeringChart, false, false);
    QVERIFY(reference.window && late.window);
    QVERIFY(QTest::qWaitForWindowExposed(late.window.get()));
    late.line(0)->replace(wave(200, 0, 30, 2500));
    late.grab();
    QVERIFY(!late.painter()->isActive());
    late.painter()->setChartView(late.find<QQuickItem>("chart"));
    QVERIFY(late.painter()->isActive());
    for (ChartWindow* w : {&reference, &late})
        w->line(0)->replace(wave(200, 0, 30, -1500, 2.0));
    Difference d = compare(late.grab(), reference.grab(), 40);
    QVERIFY2(d.differing * 1000 < d.total * 5,
             qPrintable(QStringLiteral("%1 of %2 pixels differ").arg(d.differing).arg(d.total)));

    // Let go again: the view draws itself once more and follows its chart.
    late.painter()->setChartView(nullptr);
    QVERIFY(!late.painter()->isActive());
    for (ChartWindow* w : {&reference, &late})
        w->line(0)->replace(wave(200, 0, 30, 2200, 4.0));
    d = compare(late.grab(), reference.grab(), 40);
    QVERIFY2(d.differing * 1000 < d.total,
             qPrintable(QStringLiteral("%1 of %2 pixels differ").arg(d.differing).arg(d.total)));
}

// A series denser than its pixel columns: only what changes the pixels is
// drawn. The picture is the one every point gives, drawn here onto the
// chart without its line.
void TstChartPlotPainter::thinsWhatThePixelsCannotShow()
{
    ChartWindow painted(*engine_, kEngineeringChart, true, true);
    QVERIFY(painted.window);
    QVERIFY(QTest::qWaitForWindowExposed(painted.window.get()));
    const QImage background = painted.grab().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage expected = background;
    // Two thirds of the points lie left of the window: their line leads in.
    // (Flat ends: under square ends thousands of short segments would
    // thicken the line that every point draws.)
    // A fast tremor on the wave fills each column's height between its
    // lowest and highest point.
    QList<QPointF> dense = wave(60000, -60, 30, 2000);
    for (qsizetype i = 0; i < dense.size(); ++i)
        dense[i].ry() += 600.0 * std::sin(double(i) * 1.3);
    QPen pen = painted.line(0)->pen();
    pen.setCapStyle(Qt::FlatCap);
    painted.line(0)->setPen(pen);
    painted.line(0)->replace(dense);
    const QImage actual = painted.grab();

    const QRectF plot = painted.find<QQuickItem>("chart")->property("plotArea").toRectF();
    const QValueAxis* x = painted.axis("axisX");
    const QValueAxis* y = painted.axis("axisY");
    QList<QLineF> lines;
    const auto pixel = [&](const QPointF& p) {
        return QPointF(plot.left() + (p.x() - x->min()) / (x->max() - x->min()) * plot.width(),
                       plot.bottom() - (p.y() - y->min()) / (y->max() - y->min()) * plot.height());
    };
    for (qsizetype i = 1; i < dense.size(); ++i)
        lines.append(QLineF(pixel(dense.at(i - 1)), pixel(dense.at(i))));
    {
        QPainter p(&expected);
        p.setRenderHint(QPainter::Antialiasing);
        p.setClipRect(plot);
        p.setPen(pen);
        p.drawLines(lines);
    }

    const int columns = int(std::ceil(plot.width()));
    const int drawn = painted.painter()->drawnPointCounts().value(0);
    QVERIFY2(drawn > columns && drawn <= 4 * (columns + 2), qPrintable(QString::number(drawn)));
    // The shades of a line's edges follow how many segments cross a pixel, so
    // the pixels are compared by whether the line covers them: what one
    // picture inks clearly the other inks at least faintly.
    const QImage a = actual.convertToFormat(QImage::Format_ARGB32);
    const QImage e = expected.convertToFormat(QImage::Format_ARGB32);
    const QImage b = background.convertToFormat(QImage::Format_ARGB32);
    const auto inked = [&b](const QImage& image, int x, int y) {
        return channelDistance(image.pixel(x, y), b.pixel(x, y));
    };
    qint64 clear = 0;
    qint64 missed = 0;
    for (int row = 0; row < a.height(); ++row) {
        for (int col = 0; col < a.width(); ++col) {
            const int inActual = inked(a, col, row);
            const int inExpected = inked(e, col, row);
            clear += std::max(inActual, inExpected) > 96 ? 1 : 0;
            missed += (inActual > 96 && inExpected < 16) || (inExpected > 96 && inActual < 16) ? 1 : 0;
        }
    }
    QVERIFY2(clear > 1000, qPrintable(QString::number(clear)));
    QVERIFY2(missed * 20 < clear, qPrintable(QStringLiteral("%1 of %2 line pixels missed").arg(missed).arg(clear)));
}

void TstChartPlotPainter::strokesALongLineInRunsAsInOnePiece_data()
{
    QTest::addColumn<QPolygonF>("line");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("dpr");
    const auto wave = [](int n, double amplitude, double turns) {
        QPolygonF points;
        for (int i = 0; i < n; ++i)
            points << QPointF(10.3 + i * 470.0 / n, 150.0 + amplitude * std::sin(i * turns * 2 * M_PI / n));
        return points;
    };
    QPolygonF steps; // straight up and down at one x, along flat stretches
    for (int i = 0; i < 120; ++i)
        steps << QPointF(12.7 + 4 * (i / 2), i % 4 < 2 ? 60.0 : 240.0);
    QPolygonF plateaus; // steep flanks between short, nearly level stretches, where runs end
    for (int i = 0; i < 90; ++i)
        plateaus << QPointF(11.1 + i * 5.2, (i / 6) % 2 ? 62.5 + (i % 6) * 0.7 : 238.0 - (i % 6) * 0.9);
    const QColor orange(0xff, 0xb7, 0x4d);
    QColor translucent = orange;
    translucent.setAlphaF(0.85);
    QTest::newRow("a wave") << wave(600, 110, 4) << orange << 2.0 << 1.0;
    QTest::newRow("a translucent wave") << wave(600, 110, 4) << translucent << 1.6 << 1.0;
    QTest::newRow("a fine, steep wave") << wave(900, 140, 40) << orange << 1.2 << 1.0;
    QTest::newRow("a level line") << wave(400, 0, 1) << translucent << 2.0 << 1.0;
    QTest::newRow("steps") << steps << translucent << 3.0 << 1.0;
    QTest::newRow("plateaus") << plateaus << orange << 2.0 << 1.0;
    QTest::newRow("translucent plateaus at one and a quarter") << plateaus << translucent << 1.6 << 1.25;
    QTest::newRow("a wave at twice the pixels") << wave(600, 110, 4) << translucent << 2.0 << 2.0;
    QTest::newRow("a wave at one and a quarter") << wave(600, 110, 7) << orange << 1.6 << 1.25;
}

// A long polyline is stroked in runs, each clipped to its own pixel columns:
// the picture is the one stroke's, pixel for pixel, joins, ends and blends
// included.
void TstChartPlotPainter::strokesALongLineInRunsAsInOnePiece()
{
    QFETCH(QPolygonF, line);
    QFETCH(QColor, colour);
    QFETCH(double, width);
    QFETCH(double, dpr);
    const auto draw = [&](bool inRuns) {
        QImage image((QSizeF(500, 300) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(QColor(0x16, 0x17, 0x19));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(0.37, 0.21);
        painter.setClipRect(QRectF(8.5, 20.25, 470, 250), Qt::IntersectClip);
        painter.setPen(QPen(colour, width));
        if (inRuns)
            corvane::hmi::strokePolyline(&painter, line);
        else
            painter.drawPolyline(line);
        return image;
    };
    const QImage expected = draw(false);
    const QImage actual = draw(true);
    int differing = 0;
    int worst = 0;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const int d = channelDistance(expected.pixel(x, y), actual.pixel(x, y));
            differing += d > 0;
            worst = std::max(worst, d);
        }
    }
    QVERIFY2(worst <= 1, qPrintable(QStringLiteral("%1 pixels differ, by up to %2").arg(differing).arg(worst)));
}

void TstChartPlotPainter::pointsThatAreNotNumbersLeaveAGap()
{
    ChartWindow painted(*engine_, kEngineeringChart, true, true);
    QVERIFY(painted.window);
    QVERIFY(QTest::qWaitForWindowExposed(painted.window.get()));
    QList<QPointF> points = wave(100, 0, 30, 2000);
    points[40].setY(std::numeric_limits<double>::quiet_NaN());
    points[41].setX(std::numeric_limits<double>::infinity());
    painted.line(0)->replace(points);
    painted.grab();
    QCOMPARE(painted.painter()->drawnPointCounts(), QList<int>{98});
}

// A chart whose data stands still is not drawn again and again.
void TstChartPlotPainter::restsWhileNothingChanges()
{
    ChartWindow painted(*engine_, kCurveCard, true, true);
    QVERIFY(painted.window);
    QVERIFY(QTest::qWaitForWindowExposed(painted.window.get()));
    painted.line(0)->replace(wave(600, 0, 10, 2000));
    painted.line(1)->replace(wave(600, 0, 10, 1500, 0.5));
    painted.grab();
    QTest::qWait(100);
    const int settled = painted.painter()->paintCount();
    QTest::qWait(300);
    QCOMPARE(painted.painter()->paintCount(), settled);
    // A change notice of the scene with no region tells of nothing that
    // shows: no frame for it.
    auto* scene = painted.find<QQuickItem>("chart")->findChild<QGraphicsScene*>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(scene);
    emit scene->changed({});
    QTest::qWait(300);
    QCOMPARE(painted.painter()->paintCount(), settled);
    // Nor does one whose region holds nothing that looks different: the
    // same points given again, a line's colour set to the one it has.
    emit scene->changed({QRectF(0, 0, 320, 140)});
    painted.line(0)->replace(wave(600, 0, 10, 2000));
    painted.line(1)->setColor(painted.line(1)->color());
    painted.grab();
    QTest::qWait(300);
    QCOMPARE(painted.painter()->paintCount(), settled);
    painted.line(0)->replace(wave(600, 0, 10, 1000));
    QTRY_VERIFY(painted.painter()->paintCount() > settled);
}

// Each change of the chart is shown in one frame, with no second frame after
// it that draws nothing; a change notice that shows nothing new leaves the
// window's picture as it was.
void TstChartPlotPainter::showsEachChangeInOneFrame()
{
    ChartWindow painted(*engine_, kEngineeringChart, true, true);
    QVERIFY(painted.window);
    QVERIFY(QTest::qWaitForWindowExposed(painted.window.get()));
    painted.line(0)->replace(wave(300, 0, 30, 2500));
    const QImage shown = painted.grab();
    QTest::qWait(100); // the frames the window's start left behind
    // Swapped on the thread that renders, which a threaded scene graph has.
    const auto frames = std::make_shared<std::atomic<int>>(0);
    connect(
        painted.window.get(), &QQuickWindow::frameSwapped, this, [frames] { ++*frames; }, Qt::DirectConnection);
    const int paints = painted.painter()->paintCount();
    for (int i = 1; i <= 3; ++i) {
        painted.line(0)->replace(wave(300, 0, 30, 2500 - 300 * i));
        QTRY_COMPARE(painted.painter()->paintCount(), paints + i);
        QTRY_COMPARE(frames->load(), i);
        QTest::qWait(100);
        QCOMPARE(frames->load(), i);
    }
    painted.line(0)->replace(wave(300, 0, 30, 2500));
    QTRY_COMPARE(painted.painter()->paintCount(), paints + 4);
    auto* scene = painted.find<QQuickItem>("chart")->findChild<QGraphicsScene*>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(scene);
    emit scene->changed({QRectF(0, 0, 320, 140)});
    const Difference moved = compare(painted.grab(), shown, 0);
    QCOMPARE(moved.differing, 0);
    QCOMPARE(painted.painter()->paintCount(), paints + 4);
}

// A chart background that is not of one plain colour (a gradient, as the
// default theme's) comes out pixel for pixel as the view paints it over the
// whole height of a tall chart, also once it is set to another gradient.
void TstChartPlotPainter::drawsAGradientBackgroundAsTheViewDoes()
{
    const QByteArray qml = chartWindow("width: 300; height: 430; color: \"#f0f0f0\"", R"(
        ChartView {
            id: chart
            anchors.fill: parent
            antialiasing: true
            legend.visible: false
            backgroundRoundness: 9
            margins { left: 0; right: 0; top: 0; bottom: 0 }
            ValueAxis { id: xAxis; visible: false; gridVisible: false; labelsVisible: false }
            ValueAxis { id: yAxis; visible: false; gridVisible: false; labelsVisible: false }
            LineSeries { id: l0; axisX: xAxis; axisY: yAxis; useOpenGL: lineThroughOpenGL }
        })", false);
    ChartWindow reference(*engine_, qml, false, false);
    ChartWindow painted(*engine_, qml, true, true);
    QVERIFY(reference.window && painted.window);
    QVERIFY(QTest::qWaitForWindowExposed(reference.window.get()));
    QVERIFY(QTest::qWaitForWindowExposed(painted.window.get()));
    QLinearGradient gradient(0, 0, 1, 1);
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setColorAt(0, QColor(0x20, 0x60, 0xd0));
    gradient.setColorAt(1, QColor(0xf0, 0xc0, 0x30));
    for (ChartWindow* w : {&reference, &painted}) {
        auto* scene = w->find<QQuickItem>("chart")->findChild<QGraphicsScene*>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(scene);
        QChart* chart = nullptr;
        for (QGraphicsItem* item : scene->items()) {
            if (!item->parentItem() && item->isWidget())
                chart = qobject_cast<QChart*>(static_cast<QGraphicsWidget*>(item));
        }
        QVERIFY(chart);
        chart->setBackgroundBrush(gradient);
    }
    const QImage expected = reference.grab();
    const QImage actual = painted.grab();
    QVERIFY(expected.pixelColor(150, 215) != QColor(Qt::white)); // the gradient is there
    // Away from the rounded corners, where the two smooth the edge a little
    // apart, not a pixel differs.
    const QImage a = actual.convertToFormat(QImage::Format_ARGB32);
    const QImage b = expected.convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(a.size(), b.size());
    // The chart sets its background 9 pixels in from its edges.
    const QRect chart = QRect(QPoint(0, 0), b.size()).adjusted(9, 9, -9, -9);
    const int corner = 9 + 2;
    int differing = 0;
    for (int y = 0; y < b.height(); ++y) {
        for (int x = 0; x < b.width(); ++x) {
            const bool nearCorner = (x < chart.left() + corner || x > chart.right() - corner)
                                    && (y < chart.top() + corner || y > chart.bottom() - corner);
            if (!nearCorner && a.pixel(x, y) != b.pixel(x, y))
                ++differing;
        }
    }
    QVERIFY2(differing == 0, qPrintable(QStringLiteral("%1 pixels differ").arg(differing)));
}

// An opaque item over the chart (a legend's swatch) stays over it in every
// frame the window shows, where the software scene graph redraws only what
// changed: the painter's lines move under it, the item is not drawn again, and
// the painter's picture must leave its pixels alone.
void TstChartPlotPainter::leavesWhatLiesOverItInEveryFrameShown()
{
#ifdef KB_CHART_TEST_ON_DISPLAY
    QSKIP("the frames shown are read back from the off-screen window's buffer");
#endif
    ChartWindow painted(*engine_, kCurveCardUnderASwatch, true, false);
    QVERIFY(painted.window);
    QVERIFY(QTest::qWaitForWindowExposed(painted.window.get()));
    painted.grab();
    const QRect swatch(120, 50, 40, 6);
    for (int step = 0; step < 4; ++step) {
        QSignalSpy shownFrames(painted.window.get(), &QQuickWindow::afterFrameEnd);
        for (int i = 0; i < 2; ++i)
            painted.line(i)->replace(wave(300, 0, 10, 2800 - 600 * step, 0.7 * step + i));
        QVERIFY(shownFrames.wait());
        const QImage shown = painted.shown();
        int kept = 0;
        for (int y = swatch.top(); y <= swatch.bottom(); ++y) {
            for (int x = swatch.left(); x <= swatch.right(); ++x)
                kept += QColor(shown.pixel(x, y)) == QColor(0xe0, 0x40, 0xfb) ? 1 : 0;
        }
        QVERIFY2(kept == swatch.width() * swatch.height(),
                 qPrintable(QStringLiteral("step %1: %2 of the swatch's pixels shown").arg(step).arg(kept)));
        // The frame shown, drawn in part, is the window drawn whole.
        const Difference d = compare(shown, painted.window->grabWindow(), 0);
        QVERIFY2(d.differing == 0,
                 qPrintable(QStringLiteral("step %1: %2 of %3 pixels differ").arg(step).arg(d.differing).arg(d.total)));
    }
}

// The view under a painter renders its scene for nobody: not the render it
// queued when it was set up antialiased, nor one for a new antialiasing.
// An item in the view's scene counts the scene's renders.
void TstChartPlotPainter::theViewRendersNothingOfItsOwn()
{
    // (Of a kind the painter does not draw itself.)
    class Counter : public QGraphicsItem {
    public:
        QRectF boundingRect() const override { return QRectF(0, 0, 10, 10); }
        void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override { ++paints; }
        int type() const override { return UserType + 1; }
        int paints = 0;
    };
    for (const bool painted : {false, true}) {
        ChartWindow w(*engine_, kEngineeringChart, painted, true);
        QVERIFY(w.window);
        auto* view = w.find<QQuickItem>("chart");
        auto* scene = view->findChild<QGraphicsScene*>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(scene);
        auto* counter = new Counter;
        scene->addItem(counter);
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        w.grab();
        view->setAntialiasing(false);
        w.grab();
        if (painted)
            QCOMPARE(counter->paints, 0);
        else
            QVERIFY(counter->paints > 0);
    }
}


// A time axis hidden from the chart and labelled by the painter looks as the
// same axis shown by the chart, its labels' texts and places included, and
// so it does after its range has slid on (while the grid's axis stayed).
// Both are drawn by the painter, so that only the axes can differ: the
// labels' glyphs fall on other fractions of a pixel (about 380 of 143 370
// pixels differ), five labels missing make about 970.
void TstChartPlotPainter::labelsAHiddenAxisAsTheChartLabelsAShownOne()
{
    ChartWindow reference(*engine_, kEngineeringChart, true, true);
    ChartWindow painted(*engine_, kHiddenTimeAxisChart, true, true);
    QVERIFY(reference.window && painted.window);
    QVERIFY(QTest::qWaitForWindowExposed(reference.window.get()));
    QVERIFY(QTest::qWaitForWindowExposed(painted.window.get()));
    QVERIFY(painted.painter()->isActive());
    for (const double start : {36000.0, 36001.65, 36017.3}) {
        for (ChartWindow* w : {&reference, &painted}) {
            w->axis("axisX")->setRange(start, start + 30.0);
            w->line(0)->replace(wave(200, start, start + 30.0, 2500));
        }
        const QImage expected = reference.grab();
        const QImage actual = painted.grab();
        const Difference d = compare(actual, expected, 40);
        QVERIFY2(d.differing * 1000 < d.total * 4,
                 qPrintable(QStringLiteral("from %1: %2 of %3 pixels differ").arg(start).arg(d.differing).arg(d.total)));
    }
}

// Each frame of a chart whose time axis slides, as the window shows it: the
// software scene graph redraws the plot and the sliding labels alone, over
// the picture of the rest of the chart, and no pixel of the frames before
// may stay behind (a label's, a line's) nor any of the rest go. Read back
// from the off-screen window's buffer, against the same chart in a window of
// its own that shows it from its first frame; and so once the window fades,
// with no new frame of the chart.
void TstChartPlotPainter::showsASlidingAxisFrameAsTheWindowDrawnWhole()
{
#ifdef KB_CHART_TEST_ON_DISPLAY
    QSKIP("the frames shown are read back from the off-screen window's buffer");
#endif
    ChartWindow painted(*engine_, kHiddenTimeAxisChart, true, true);
    QVERIFY(painted.window);
    QVERIFY(QTest::qWaitForWindowExposed(painted.window.get()));
    painted.grab();
    // Steps of a sample and of several (the labels' texts and widths change),
    // the line steep and then flat.
    double start = 36000.0;
    for (int step = 0; step < 6; ++step) {
        start += step % 3 == 2 ? 4.35 : 0.15;
        const QList<QPointF> line = wave(200, start, start + 30.0, step < 4 ? 2800 : 300, 0.4 * step);
        QSignalSpy shownFrames(painted.window.get(), &QQuickWindow::afterFrameEnd);
        painted.axis("axisX")->setRange(start, start + 30.0);
        painted.line(0)->replace(line);
        QVERIFY(shownFrames.wait());
        const Difference d = compare(painted.shown(), freshSlidingChart(*engine_, start, line), 0);
        QVERIFY2(d.differing == 0,
                 qPrintable(QStringLiteral("step %1: %2 of %3 pixels differ").arg(step).arg(d.differing).arg(d.total)));
    }
    QSignalSpy shownFrames(painted.window.get(), &QQuickWindow::afterFrameEnd);
    painted.window->contentItem()->setOpacity(0.5);
    QVERIFY(shownFrames.wait());
    const Difference d = compare(painted.shown(), freshSlidingChart(*engine_, start, painted.line(0)->points(), std::nullopt, 0.5), 0);
    QVERIFY2(d.differing == 0, qPrintable(QStringLiteral("faded: %1 of %2 pixels differ").arg(d.differing).arg(d.total)));
}

// Each frame of a sliding axis lays the rest of the chart back only where
// the frame before drew its labels and lines: a wide line, level on one
// frame and steep on the next, far from where it lay, leaves none of its
// pixels behind, its edges and ends included.
void TstChartPlotPainter::leavesNothingOfAWideLineBehindAsTheAxisSlides()
{
#ifdef KB_CHART_TEST_ON_DISPLAY
    QSKIP("the frames shown are read back from the off-screen window's buffer");
#endif
    ChartWindow painted(*engine_, kHiddenTimeAxisChart, true, true);
    QVERIFY(painted.window);
    QVERIFY(QTest::qWaitForWindowExposed(painted.window.get()));
    const QPen widePen(QColor(0x20, 0x60, 0xd0), 9);
    painted.line(0)->setPen(widePen);
    painted.grab();
    double start = 36000.0;
    for (int step = 0; step < 18; ++step) {
        start += 0.15;
        QList<QPointF> line;
        for (int i = 0; i <= 40; ++i) {
            const double x = start + 30.0 * i / 40;
            // level, in turns low and high, a little further on at each
            // turn (past every row of a few), then a saw across the plot
            const double y = step == 17 ? (i % 2 ? 2500.0 : -2500.0) : (step % 2 ? 1500.0 : -1500.0) + 41.0 * step;
            line << QPointF(x, y);
        }
        QSignalSpy shownFrames(painted.window.get(), &QQuickWindow::afterFrameEnd);
        painted.axis("axisX")->setRange(start, start + 30.0);
        painted.line(0)->replace(line);
        QVERIFY(shownFrames.wait());
        const Difference d = compare(painted.shown(), freshSlidingChart(*engine_, start, line, widePen), 0);
        QVERIFY2(d.differing == 0,
                 qPrintable(QStringLiteral("step %1: %2 of %3 pixels differ").arg(step).arg(d.differing).arg(d.total)));
    }
}

int main(int argc, char** argv)
{
    // Charts in Qt Quick need the widget application object. Off-screen both
    // windows draw with the software scene graph; on a display (the second
    // build of this test) with OpenGL, where the painter paints on the render
    // thread.
#ifndef KB_CHART_TEST_ON_DISPLAY
    qputenv("QT_QUICK_BACKEND", "software");
#endif
    QApplication app(argc, argv);
    TstChartPlotPainter test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ChartPlotPainter.moc"
