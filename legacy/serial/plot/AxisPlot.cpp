/*
 * Draws three live curves for one joint, stacked in a column, each with its own chart, view and
 * series. Samples enter through addSample, which drops them unless the page is running, stamps
 * them with the time of day, trims each series to the cache limit and moves the time axis on. The
 * start, stop and cache-size slots change the same running flag and limit that addSample reads.
 * prepareClose stops sampling and takes the curves off OpenGL, and the destructor separates charts
 * from views before deleting them.
 */
#include "AxisPlot.h"

#include "ChartView.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

namespace {

// The button is placed by fixed geometry, outside the layout, and its object name is what ties it
// to its slot.
QPushButton* placedButton(QWidget* parent, const QString& text, const char* name, int x)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(x, 10, 61, 21);
    return b;
}

} // namespace

AxisPlot::AxisPlot(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("AxisPlot"));
    resize(590, 762);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(0, 0);
    setLayoutDirection(Qt::LeftToRight);

    auto* label = new QLabel(tr("缓存大小："), this);
    label->setObjectName(QStringLiteral("label"));
    QFont f = label->font();
    f.setPointSize(10);
    label->setFont(f);
    label->setGeometry(90, 10, 71, 21);
    line_cache_size = new QLineEdit(QStringLiteral("5000"), this);
    line_cache_size->setObjectName(QStringLiteral("line_cache_size"));
    line_cache_size->setLayoutDirection(Qt::RightToLeft);
    line_cache_size->setGeometry(160, 10, 71, 21);
    placedButton(this, tr("设置"), "btn_set_cache_size", 240);
    placedButton(this, tr("开始"), "btn_start", 320);
    placedButton(this, tr("暂停"), "btn_stop", 390);
    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(0, 30, 901, 16);
    // Connects on_btn_start_clicked and its siblings by object name, so the buttons must exist and
    // be named before this call.
    QMetaObject::connectSlotsByName(this);

    setWindowTitle(QStringLiteral("关节曲线 #"));
    grabGesture(Qt::PanGesture);
    grabGesture(Qt::PinchGesture);
    auto* layout = new QVBoxLayout(this);
    // The top margin leaves a strip for the controls, which the layout does not manage.
    layout->setContentsMargins(0, 30, 0, 0);

    // The first three members point at the class fields, so the loop below can store the objects
    // it creates for each row.
    struct PlotDef {
        QLineSeries** series;
        Chart** chart;
        ChartView** view;
        Qt::GlobalColor colour;
        const char* title;
        double lo, hi;
        const char* unit;
    };
    const PlotDef plots[] = {
        {&positionSeries, &positionChart, &positionView, Qt::blue, "实时位置（位置/时间）", 0, 4096, "1/4095 步"},
        {&temperatureSeries, &temperatureChart, &temperatureView, Qt::red, "实时温度（温度/时间）", 20, 75, "℃"},
        {&currentSeries, &currentChart, &currentView, Qt::green, "实时电流（电流/时间）", 0, 3000, "mA"},
    };
    for (const PlotDef& s : plots) {
        auto* series = new QLineSeries;
        QPen pen(QColor(s.colour), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        series->setPen(pen);
        series->setUseOpenGL(true);
        auto* chart = new Chart;
        chart->addSeries(series);
        chart->legend()->hide();
        // Default axes are built from the series already in the chart, so this has to follow
        // addSeries.
        chart->createDefaultAxes();
        chart->setTitle(QString::fromUtf8(s.title));
        chart->setAnimationOptions(QChart::NoAnimation);
        chart->setMargins(QMargins(5, 5, 5, 5));
        if (auto* y = chart->axes(Qt::Vertical).value(0)) {
            y->setRange(s.lo, s.hi);
            y->setTitleText(QString::fromUtf8(s.unit));
            y->setTitleBrush(QBrush(Qt::black, Qt::SolidPattern));
            QFont tf = y->titleFont();
            tf.setPointSize(10);
            y->setTitleFont(tf);
            y->setTitleVisible(true);
        }
        auto* view = new ChartView(chart, this);
        view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        view->setRenderHint(QPainter::Antialiasing);
        layout->addWidget(view);
        *s.series = series;
        *s.chart = chart;
        *s.view = view;
    }
    positionView->setRubberBand(QChartView::RectangleRubberBand);

    const double x0 = timeBase();
    // All three series start with one point, which keeps their lengths equal; the trimming in
    // on_btn_set_cache_size_clicked relies on that.
    for (QLineSeries* series : {positionSeries, temperatureSeries, currentSeries}) {
        series->clear();
        series->append(x0, 0);
    }
}

AxisPlot::~AxisPlot()
{
    // The views do not own charts handed to them; take them back first so
    // each chart is deleted exactly once.
    for (auto [view, chart] : {std::pair{positionView, positionChart}, std::pair{temperatureView, temperatureChart},
             std::pair{currentView, currentChart}}) {
        // setChart hands the old chart back to the caller, and the empty replacement goes with the
        // view.
        if (view && chart && view->chart() == chart)
            view->setChart(new QChart);
        // The chart owns its series, so the series pointers are dead after this.
        delete chart;
    }
}

// Gives seconds since midnight: 12:00:00.500 becomes 43200.5. The value starts again from 0 at
// midnight.
double AxisPlot::timeBase()
{
    const QTime now = QTime::currentTime();
    const int ms = now.isValid() ? now.msecsSinceStartOfDay() : 0;
    return double(float(ms) / 1000.0f);
}

void AxisPlot::dropOldest(QLineSeries* series)
{
    // The accelerated series crashes when its last point is removed one by
    // one; emptying it in one step is drawn correctly.
    if (series->count() <= 1)
        series->clear();
    else
        series->remove(0);
}

void AxisPlot::setRunning(bool on)
{
    running = on;
}

void AxisPlot::addSample(double position, double temperature, double current)
{
    // Samples that arrive while paused are dropped, not queued, so a straight segment spans the
    // gap after a restart.
    if (!running)
        return;
    const double x = timeBase();
    // Shows the last 30 s, clamped at midnight: x = 43200 gives 43170 to 43200, while x = 12 gives
    // 0 to 12.
    const double low = x > 30 ? x - 30 : 0;
    const std::pair<QLineSeries*, double> samples[] = {
        {positionSeries, position}, {temperatureSeries, temperature}, {currentSeries, current}};
    for (auto [series, value] : samples) {
        series->append(x, value);
        // One point in, at most one out, so a full series stays at the limit. With a limit of 0
        // the point just added is cleared again.
        if (series->count() > cacheSize)
            dropOldest(series);
        QChart* chart = series->chart();
        if (chart && !chart->axes(Qt::Horizontal).isEmpty())
            chart->axes(Qt::Horizontal).first()->setRange(low, x);
    }
}

void AxisPlot::on_btn_start_clicked()
{
    running = true;
}

void AxisPlot::on_btn_stop_clicked()
{
    running = false;
}

void AxisPlot::on_btn_set_cache_size_clicked()
{
    bool ok = false;
    const int value = line_cache_size->text().toInt(&ok, 10);
    // Text that is not a decimal integer counts as 0, which empties the curves.
    cacheSize = ok ? value : 0;
    // A negative bound empties the curves; the loop must still end there.
    while (positionSeries->count() > std::max(cacheSize, 0)) {
        // The position series stands for all three, since they gain and lose points together. With
        // 100 points and a limit of 40 the loop runs 60 times.
        dropOldest(positionSeries);
        dropOldest(temperatureSeries);
        dropOldest(currentSeries);
    }
}

void AxisPlot::prepareClose()
{
    // Stopping first keeps samples delivered during the event processing below from being added.
    running = false;
    for (QLineSeries* series : {positionSeries, temperatureSeries, currentSeries})
        series->setUseOpenGL(false);
    // Runs the pending events now, while the charts and views still exist.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
}

void AxisPlot::closeEvent(QCloseEvent* event)
{
    // Directly connected receivers run before the close is accepted.
    emit aboutToClose();
    event->accept();
}
