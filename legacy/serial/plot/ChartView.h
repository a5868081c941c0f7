#pragma once

#include <QChart>
#include <QChartView>

// A cartesian chart that turns touch pan and pinch gestures into scrolling
// and zooming.
class Chart : public QChart {
public:
    explicit Chart(QGraphicsItem* parent = nullptr, Qt::WindowFlags wFlags = {});

protected:
    bool sceneEvent(QEvent* event) override;
};

// A chart view with rubber-band zoom, keyboard zoom and scroll, double-click
// reset, a guard against mouse events synthesised from touch, and a tooltip
// with the data point nearest to the mouse (date-time x axis only).
class ChartView : public QChartView {
public:
    explicit ChartView(QChart* chart, QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    bool isTouching = false;

    friend class ChartViewProbe;
};
