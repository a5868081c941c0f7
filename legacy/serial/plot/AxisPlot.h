#pragma once

#include <QWidget>

class QLineSeries;
class QLineEdit;
class QCloseEvent;
class Chart;
class ChartView;

// Recent history of one joint as three stacked live curves (position,
// motor temperature, motor current) over the last 30 s of the time of day.
class AxisPlot : public QWidget {
    Q_OBJECT

public:
    explicit AxisPlot(QWidget* parent = nullptr);
    ~AxisPlot() override;

    void setRunning(bool on);
    void addSample(double position, double temperature, double current);
    void prepareClose();

signals:
    void aboutToClose();

public slots:
    void on_btn_start_clicked();
    void on_btn_stop_clicked();
    void on_btn_set_cache_size_clicked();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    static double timeBase();
    static void dropOldest(QLineSeries* series);

    bool running = false;
    int cacheSize = 50000;
    QLineSeries* positionSeries = nullptr;
    QLineSeries* temperatureSeries = nullptr;
    QLineSeries* currentSeries = nullptr;
    Chart* positionChart = nullptr;
    Chart* temperatureChart = nullptr;
    Chart* currentChart = nullptr;
    ChartView* positionView = nullptr;
    ChartView* temperatureView = nullptr;
    ChartView* currentView = nullptr;
    QLineEdit* line_cache_size = nullptr;

    friend class AxisPlotProbe;
};
