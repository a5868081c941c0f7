// Chart view: hover read-out, keys, double click, touch guard.
#include "legacy/serial/plot/ChartView.h"

#include <QApplication>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTest>
#include <QToolTip>
#include <QValueAxis>

#include <memory>

// Checks how the chart view answers the mouse, keys and touch. Each test builds a fixture with a
// shown view, one series and either a date or a value axis, sends events to it and reads back the
// tooltip or the axis ranges. Hover places its points relative to the chart value under a fixed
// spot, so the results do not depend on the exact layout. The tooltip is shared by the whole
// application, so tests that leave one visible hide it at the end.
class ChartViewProbe {
public:
    static bool touching(ChartView& v) { return v.isTouching; }
};

namespace {

// The view takes ownership of the chart, and the chart takes the series and axes once they are
// added, so nothing is deleted here. chart must stay declared before view, whose initialiser uses
// it.
struct Fixture {
    Chart* chart = new Chart;
    QLineSeries* series = new QLineSeries;
    ChartView view{chart};
    QAbstractAxis* x = nullptr;
    QValueAxis* y = new QValueAxis;
    qint64 base = QDateTime(QDate(2026, 1, 1), QTime(12, 0)).toMSecsSinceEpoch();

    explicit Fixture(bool dateAxis)
    {
        chart->addSeries(series);
        if (dateAxis) {
            auto* dx = new QDateTimeAxis;
            // Both kinds of axis span 60000, here milliseconds from base, so they differ in type
            // and not in width.
            dx->setRange(QDateTime::fromMSecsSinceEpoch(base), QDateTime::fromMSecsSinceEpoch(base + 60000));
            x = dx;
        } else {
            auto* vx = new QValueAxis;
            vx->setRange(0, 60000);
            x = vx;
        }
        y->setRange(0, 100);
        chart->addAxis(x, Qt::AlignBottom);
        chart->addAxis(y, Qt::AlignLeft);
        series->attachAxis(x);
        series->attachAxis(y);
        series->append(base, 1);
        view.resize(600, 400);
        view.show();
        // Mapping and plot area are settled only once the window is laid out, and the tests
        // compute from them.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }

    QPoint spot() const { return QPoint(300, 200); }
    // The chart value the view computes for the spot.
    double mouseValue() const { return chart->mapToValue(view.mapToScene(spot())).x(); }
    // Sends the event straight to the viewport, so the hover code has run when this returns and
    // the real pointer plays no part.
    void move()
    {
        QMouseEvent ev(QEvent::MouseMove, QPointF(spot()), view.viewport()->mapToGlobal(QPointF(spot())), Qt::NoButton,
            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &ev);
    }
};

// Builds the tooltip text independently of the view. Time is cut to whole seconds, so points
// within the same second are told apart by their y value alone.
QString expectedText(double x, double y)
{
    return QStringLiteral("时间: %1\n数值: %2")
        .arg(QDateTime::fromMSecsSinceEpoch(qint64(x)).toString(QStringLiteral("HH:mm:ss")))
        .arg(y, 0, 'g', -1);
}

} // namespace

class TestChartView : public QObject {
    Q_OBJECT

private slots:
    void hoverNearest_data();
    void hoverNearest();
    void hoverOtherAxisKindsLeaveTooltip();
    void hoverEmptySeriesHides();
    void keys();
    void doubleClickResets();
    void touchGuard();
};

// The nearest point wins if it is less than 1000 ms away. Of -5000, 300, -200 and 4000 that is
// -200, index 2. At equal distance the first stays, and exactly 1000 is already too far.
void TestChartView::hoverNearest_data()
{
    QTest::addColumn<QList<double>>("offsets"); // ms from the mouse value
    QTest::addColumn<int>("shown");             // index shown, -1 hidden
    QTest::newRow("nearest") << QList<double>{-5000, 300, -200, 4000} << 2;
    QTest::newRow("tie keeps first") << QList<double>{-400, 400} << 0;
    QTest::newRow("999.9 shown") << QList<double>{999.9, 5000} << 0;
    QTest::newRow("exactly 1000 hidden") << QList<double>{1000, -1000} << -1;
}

void TestChartView::hoverNearest()
{
    QFETCH(QList<double>, offsets);
    QFETCH(int, shown);
    Fixture f(true);
    const double mx = f.mouseValue();
    QList<QPointF> pts;
    // Each point gets its own y, 10.5 plus its index, so the text shows which one was picked.
    for (int i = 0; i < offsets.size(); ++i)
        pts.append(QPointF(mx + offsets[i], 10.5 + i));
    f.series->replace(pts);
    // The offsets hold only if replacing the points did not shift the mapping.
    QCOMPARE(f.mouseValue(), mx);
    // Start from a visible tooltip so a hide is observable.
    QToolTip::showText(f.view.mapToGlobal(QPoint(5, 5)), QStringLiteral("before"), &f.view);
    f.move();
    if (shown < 0) {
        // Qt hides a tooltip after a short delay, so this has to poll.
        QTRY_VERIFY(!QToolTip::isVisible());
    } else {
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), expectedText(pts[shown].x(), pts[shown].y()));
    }
    QToolTip::hideText();
}

void TestChartView::hoverOtherAxisKindsLeaveTooltip()
{
    Fixture f(false);
    // The point lies right at the mouse value, so distance cannot be why the tooltip stays as it
    // was; the axis type is.
    f.series->replace({QPointF(f.mouseValue(), 3)});
    QToolTip::showText(f.view.mapToGlobal(QPoint(5, 5)), QStringLiteral("kept"), &f.view);
    f.move();
    QTest::qWait(400); // longer than the tooltip's own hide delay
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QStringLiteral("kept"));
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());
}

void TestChartView::hoverEmptySeriesHides()
{
    Fixture f(true);
    // Takes out the point the fixture added, leaving nothing that could be nearest.
    f.series->clear();
    QToolTip::showText(f.view.mapToGlobal(QPoint(5, 5)), QStringLiteral("old"), &f.view);
    f.move();
    QTRY_VERIFY(!QToolTip::isVisible());
}

void TestChartView::keys()
{
    Fixture f(false);
    // Arrow keys scroll by 10 pixels, so the expected shift depends on the plot size: with a width
    // of 500, Right moves the minimum by 10 * 60000 / 500 = 1200.
    const double width = f.chart->plotArea().width();
    const double height = f.chart->plotArea().height();
    auto* vx = static_cast<QValueAxis*>(f.x);

    QTest::keyClick(&f.view, Qt::Key_Right);
    QVERIFY(qAbs(vx->min() - 10 * 60000 / width) < 1.0);
    QTest::keyClick(&f.view, Qt::Key_Left);
    QVERIFY(qAbs(vx->min()) < 1.0);
    QTest::keyClick(&f.view, Qt::Key_Up);
    QVERIFY(qAbs(f.y->min() - 10 * 100 / height) < 1e-6);
    QTest::keyClick(&f.view, Qt::Key_Down);
    QVERIFY(qAbs(f.y->min()) < 1e-6);

    QTest::keyClick(&f.view, Qt::Key_Plus);
    // Plus halves the visible range and Minus doubles it again, so the pair ends where it began.
    QVERIFY(qAbs((vx->max() - vx->min()) - 30000) < 1.0);
    QTest::keyClick(&f.view, Qt::Key_Minus);
    QVERIFY(qAbs((vx->max() - vx->min()) - 60000) < 1.0);
}

void TestChartView::doubleClickResets()
{
    Fixture f(false);
    auto* vx = static_cast<QValueAxis*>(f.x);
    f.chart->zoomIn();
    f.chart->zoomIn();
    // Two zooms take 60000 to 30000 and then 15000.
    QVERIFY(vx->max() - vx->min() < 20000);
    QTest::mouseDClick(f.view.viewport(), Qt::LeftButton, Qt::NoModifier, f.spot());
    QVERIFY(qAbs(vx->min()) < 1.0 && qAbs(vx->max() - 60000) < 1.0);
}

void TestChartView::touchGuard()
{
    Fixture f(false);
    // Switched on first so that the touch has animations to turn off.
    f.chart->setAnimationOptions(QChart::AllAnimations);
    auto* vx = static_cast<QValueAxis*>(f.x);
    // The test's own device: deleting it at the end unregisters it again.
    std::unique_ptr<QPointingDevice> device(QTest::createTouchDevice());
    const QPointingDevice* dev = device.get();
    QEventPoint point(0, QEventPoint::State::Pressed, QPointF(f.spot()), f.view.viewport()->mapToGlobal(QPointF(f.spot())));
    QTouchEvent touch(QEvent::TouchBegin, dev, Qt::NoModifier, {point});
    QApplication::sendEvent(f.view.viewport(), &touch);
    QVERIFY(ChartViewProbe::touching(f.view));
    QCOMPARE(f.chart->animationOptions(), QChart::NoAnimation);

    // A rubber band drawn while touching never starts: the range stays.
    QTest::mousePress(f.view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 100));
    QTest::mouseMove(f.view.viewport(), QPoint(400, 300));
    QTest::mouseRelease(f.view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(400, 300));
    QVERIFY(!ChartViewProbe::touching(f.view));
    // Release ends the guard and sets series animations; it does not bring back the AllAnimations
    // set above.
    QCOMPARE(f.chart->animationOptions(), QChart::SeriesAnimations);
    QCOMPARE(vx->min(), 0.0);
    QCOMPARE(vx->max(), 60000.0);

    // After the release, the same drag zooms to the rectangle.
    f.chart->setAnimationOptions(QChart::NoAnimation);
    // Without animation the new range applies at once. The drag covers 250 pixels of a view 600
    // wide, so well under the full 60000 remains.
    QTest::mousePress(f.view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 100));
    QTest::mouseMove(f.view.viewport(), QPoint(400, 300));
    QTest::mouseRelease(f.view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(400, 300));
    QVERIFY(vx->max() - vx->min() < 50000);
    QCOMPARE(f.chart->animationOptions(), QChart::SeriesAnimations);
}

QTEST_MAIN(TestChartView)
#include "tst_chartview.moc"
