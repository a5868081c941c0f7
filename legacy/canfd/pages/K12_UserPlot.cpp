/*
 * Draws two live line charts, motor temperature and motor current, each over a sliding time
 * window. The constructor builds both charts through one helper, and each new value goes through
 * addPoint(), which stamps it with the time, trims old points and moves the time axis.
 */
#include "legacy/canfd/pages/K12_UserPlot.h"

#include "legacy/serial/plot/ChartView.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QHBoxLayout>
#include <QLineSeries>
#include <QPen>
#include <QValueAxis>

K12_UserPlot::K12_UserPlot(QWidget* parent)
    : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("K12_UserPlot"));
    resize(836, 630);
    setWindowTitle(tr("Form"));
    QMetaObject::connectSlotsByName(this);
    setWindowTitle(QStringLiteral("关节曲线"));
    grabGesture(Qt::PanGesture);
    grabGesture(Qt::PinchGesture);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_temperatureSeries = new QLineSeries;
    m_temperatureSeries->setColor(Qt::green);
    m_currentSeries = new QLineSeries;
    m_currentSeries->setColor(Qt::blue);

    // Builds one chart around a series and hands back the chart and view through the reference
    // parameters. The series and both axes must be in the chart before attachAxis() can tie them
    // together.
    auto build = [this, layout](QLineSeries* series, const QString& title, double max, Chart*& chart, ChartView*& view) {
        chart = new Chart(nullptr, {});
        chart->addSeries(series);
        chart->setTitle(title);
        chart->legend()->hide();
        chart->setMargins(QMargins(0, 0, 0, 0));
        auto* x = new QDateTimeAxis;
        x->setFormat(QStringLiteral("HH:mm:ss"));
        chart->addAxis(x, Qt::AlignBottom);
        auto* y = new QValueAxis;
        y->setRange(0, max);
        chart->addAxis(y, Qt::AlignLeft);
        series->attachAxis(x);
        series->attachAxis(y);
        view = new ChartView(chart, this);
        view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        view->setRenderHint(QPainter::Antialiasing);
        layout->addWidget(view);
    };
    build(m_temperatureSeries, QStringLiteral("电机温度（温度/时间）"), 100, m_temperatureChart, m_temperatureView);
    // The upper limit of 65535 is the largest uint16_t, so no current value leaves the chart at
    // the top.
    build(m_currentSeries, QStringLiteral("电机电流（电流/时间）"), 65535, m_currentChart, m_currentView);
    connect(m_currentSeries, &QLineSeries::clicked, this, &K12_UserPlot::onSeriesClicked);
    connect(m_temperatureSeries, &QLineSeries::clicked, this, &K12_UserPlot::onSeriesClicked);
}

K12_UserPlot::~K12_UserPlot() = default;

void K12_UserPlot::closeEvent(QCloseEvent* event)
{
    emit aboutToClose();
    event->accept();
}

// Thickens the clicked line; sender() tells which of the two series it was. The width stays at 3
// afterwards.
void K12_UserPlot::onSeriesClicked(QPointF)
{
    if (auto* series = qobject_cast<QLineSeries*>(sender())) {
        QPen pen = series->pen();
        pen.setWidth(3);
        series->setPen(pen);
    }
}

void K12_UserPlot::addTemperaturePoint(uint16_t value)
{
    addPoint(m_temperatureSeries, m_temperatureChart, value);
}

void K12_UserPlot::addCurrentPoint(uint16_t value)
{
    addPoint(m_currentSeries, m_currentChart, value);
}

void K12_UserPlot::addPoint(QLineSeries* series, Chart* chart, uint16_t value)
{
    const qint64 t = m_clock ? m_clock() : QDateTime::currentDateTime().toMSecsSinceEpoch();
    series->append(double(t), double(value));
    // Keep the window's points and the one before them; older ones can never show.
    const double start = double(t - kWindowMs);
    int firstInside = 0;
    const int n = int(series->count());
    // Counts the leading points older than the window, relying on times in ascending order. With t
    // at 250000 the window starts at 150000; points at 140000, 149000 and 160000 give firstInside
    // 2, so one point is removed and 149000 stays.
    while (firstInside < n && series->at(firstInside).x() < start)
        ++firstInside;
    if (firstInside > 1)
        series->removePoints(0, firstInside - 1);
    // The axis moves only when a point arrives, so its right edge is the newest point's time.
    const QList<QAbstractAxis*> axes = chart->axes(Qt::Horizontal);
    if (!axes.isEmpty())
        if (auto* x = qobject_cast<QDateTimeAxis*>(axes.first()))
            x->setRange(QDateTime::fromMSecsSinceEpoch(t - kWindowMs), QDateTime::fromMSecsSinceEpoch(t));
}
