/*
 * Adds touch, mouse and keyboard navigation to Qt charts. The chart item handles gestures itself,
 * while the view handles mouse and keys and passes zoom and scroll requests to the chart it holds.
 * A touch sets a flag in viewportEvent that makes mousePressEvent ignore presses until a mouse
 * release clears it. Moving the mouse looks up the nearest point of the first series and shows it
 * as a tooltip.
 */
#include "ChartView.h"

#include <QDateTime>
#include <QDateTimeAxis>
#include <QGesture>
#include <QGestureEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QValueAxis>
#include <QXYSeries>

#include <cmath>
#include <limits>

Chart::Chart(QGraphicsItem* parent, Qt::WindowFlags wFlags)
    : QChart(QChart::ChartTypeCartesian, parent, wFlags)
{
    grabGesture(Qt::PanGesture);
    grabGesture(Qt::PinchGesture);
}

bool Chart::sceneEvent(QEvent* event)
{
    if (event->type() != QEvent::Gesture)
        return QGraphicsWidget::event(event);
    auto* gestures = static_cast<QGestureEvent*>(event);
    if (QGesture* g = gestures->gesture(Qt::PanGesture)) {
        auto* pan = static_cast<QPanGesture*>(g);
        // x is negated so that the content follows the finger: a 12 pixel drag to the right moves
        // the visible range 12 pixels left. y keeps its sign because screen y grows downwards
        // while scroll counts upwards.
        scroll(-pan->delta().x(), pan->delta().y());
    }
    if (QGesture* g = gestures->gesture(Qt::PinchGesture)) {
        auto* pinch = static_cast<QPinchGesture*>(g);
        // A pinch event can also report only a rotation or a moved centre. scaleFactor is relative
        // to the previous step, so successive zooms multiply up to the whole pinch.
        if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged)
            zoom(pinch->scaleFactor());
    }
    return true;
}

ChartView::ChartView(QChart* chart, QWidget* parent)
    : QChartView(chart, parent)
{
    setRubberBand(QChartView::RectangleRubberBand);
    // Without tracking, move events come only while a button is held, and a plain hover would show
    // no tooltip.
    setMouseTracking(true);
}

bool ChartView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::TouchBegin) {
        isTouching = true;
        chart()->setAnimationOptions(QChart::NoAnimation);
    }
    return QChartView::viewportEvent(event);
}

void ChartView::mousePressEvent(QMouseEvent* event)
{
    // Swallowing the press keeps a touch from starting a rubber band.
    if (isTouching)
        return;
    QChartView::mousePressEvent(event);
}

void ChartView::mouseReleaseEvent(QMouseEvent* event)
{
    isTouching = false;
    chart()->setAnimationOptions(QChart::SeriesAnimations);
    QChartView::mouseReleaseEvent(event);
}

void ChartView::mouseDoubleClickEvent(QMouseEvent* event)
{
    chart()->zoomReset();
    QChartView::mouseDoubleClickEvent(event);
}

void ChartView::mouseMoveEvent(QMouseEvent* event)
{
    // The base class goes first so that the rubber band follows the mouse whichever early return
    // is taken below.
    QChartView::mouseMoveEvent(event);

    const QPoint viewPos = event->position().toPoint();
    const QPointF value = chart()->mapToValue(mapToScene(viewPos));
    const double mouseX = value.x();

    const auto horizontal = chart()->axes(Qt::Horizontal);
    const auto vertical = chart()->axes(Qt::Vertical);
    if (horizontal.isEmpty() || vertical.isEmpty())
        return;
    // The tooltip reads x as milliseconds since the epoch, so charts with a plain value axis for x
    // get none.
    if (!qobject_cast<QDateTimeAxis*>(horizontal.first()) || !qobject_cast<QValueAxis*>(vertical.first()))
        return;
    const auto series = chart()->series();
    if (series.isEmpty())
        return;
    auto* xy = qobject_cast<QXYSeries*>(series.first());
    if (!xy)
        return;

    const QList<QPointF> points = xy->points();
    double best = std::numeric_limits<double>::max();
    int bestIndex = -1;
    for (int i = 0; i < points.size(); ++i) {
        // Only the distance in x counts, and on a tie the earlier point wins. With the mouse at
        // 1400 and points at 1000 and 2000, the distances are 400 and 600 and the first is taken.
        const double d = std::fabs(points[i].x() - mouseX);
        if (d < best) {
            best = d;
            bestIndex = i;
        }
    }
    // A point one second or more away is not shown; an empty series leaves bestIndex at -1.
    if (bestIndex < 0 || !(best < 1000.0)) {
        QToolTip::hideText();
        return;
    }
    const QPointF p = points[bestIndex];
    const QString time = QDateTime::fromMSecsSinceEpoch(qint64(p.x())).toString(QStringLiteral("HH:mm:ss"));
    const QString text = QStringLiteral("时间: %1\n数值: %2").arg(time).arg(p.y(), 0, 'g', -1);
    const QPointF g = event->globalPosition();
    QToolTip::showText(QPoint(int(std::lround(g.x())), int(std::lround(g.y()))), text, this, rect(), 2000);
}

void ChartView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Plus:
        chart()->zoomIn();
        break;
    case Qt::Key_Minus:
        chart()->zoomOut();
        break;
    case Qt::Key_Left:
        chart()->scroll(-10, 0);
        break;
    case Qt::Key_Right:
        chart()->scroll(10, 0);
        break;
    case Qt::Key_Up:
        chart()->scroll(0, 10);
        break;
    case Qt::Key_Down:
        chart()->scroll(0, -10);
        break;
    default:
        // The keys handled above do not get here, so the view does not also scroll its own scene
        // for them.
        QGraphicsView::keyPressEvent(event);
    }
}
