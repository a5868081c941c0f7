#pragma once

#include <QPointF>
#include <QWidget>

#include <cstdint>
#include <functional>

class Chart;
class ChartView;
class QLineSeries;

// Temperature and current of one joint's motor against wall-clock time, each
// showing the last 100 s. Points that have left the window are dropped (all
// but the one just before it, so the curve still enters at the left edge).
class K12_UserPlot : public QWidget {
    Q_OBJECT

public:
    static constexpr qint64 kWindowMs = 100000;

    explicit K12_UserPlot(QWidget* parent = nullptr);
    ~K12_UserPlot() override;

    void addTemperaturePoint(uint16_t value);
    void addCurrentPoint(uint16_t value);

    QLineSeries* temperatureSeries() const { return m_temperatureSeries; }
    QLineSeries* currentSeries() const { return m_currentSeries; }
    Chart* temperatureChart() const { return m_temperatureChart; }
    Chart* currentChart() const { return m_currentChart; }
    // Tests only: milliseconds since the epoch for new points.
    void setClockForTest(std::function<qint64()> clock) { m_clock = std::move(clock); }

signals:
    void aboutToClose();

public slots:
    void onSeriesClicked(QPointF point);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void addPoint(QLineSeries* series, Chart* chart, uint16_t value);

    QLineSeries* m_temperatureSeries = nullptr;
    QLineSeries* m_currentSeries = nullptr;
    Chart* m_temperatureChart = nullptr;
    Chart* m_currentChart = nullptr;
    ChartView* m_temperatureView = nullptr;
    ChartView* m_currentView = nullptr;
    std::function<qint64()> m_clock;
};
