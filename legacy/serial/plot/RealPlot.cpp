/*
 * Collects joint telemetry into one plot and shows it against a moving time window. appendValues
 * stores each value under a process-wide clock, then adjusts the axes according to two flags:
 * running moves the time window, and tiled gives the visible curves separate bands. Each curve has
 * its own value axis, so rescaling one leaves the others alone; untiled, only the selected curve
 * is refitted as data arrives. Check boxes and clicks in the tree change visibility and selection,
 * which updateAxes and updateCurvePens turn into what is drawn.
 */
#include "RealPlot.h"

#include "legacy/common/TextFit.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPixmap>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <qcustomplot.h>

#include <algorithm>
#include <limits>

namespace {

// One time base for every window in the process, so curves of different
// joints line up; started by the first feed and never restarted.
QElapsedTimer& sharedClock()
{
    static QElapsedTimer clock;
    return clock;
}

constexpr double kWindowSeconds = 20.0;
constexpr int kSidePanelWidth = 230;

// Smallest and largest value of a graph's whole history; false when empty.
bool valueBounds(const QCPGraph* graph, double& lo, double& hi)
{
    const auto data = graph->data();
    if (data->isEmpty())
        return false;
    lo = std::numeric_limits<double>::max();
    // lowest() is the most negative double; min() would be the smallest positive one and give a
    // wrong maximum for an all-negative history.
    hi = std::numeric_limits<double>::lowest();
    for (auto it = data->constBegin(); it != data->constEnd(); ++it) {
        lo = std::min(lo, it->value);
        hi = std::max(hi, it->value);
    }
    return true;
}

void colourAxis(QCPAxis* axis, const QPen& pen, const QColor& colour)
{
    axis->setBasePen(pen);
    axis->setTickPen(pen);
    axis->setSubTickPen(pen);
    axis->setTickLabelColor(colour);
    axis->setLabelColor(colour);
}

} // namespace

RealPlot::RealPlot(QWidget* parent)
    : QWidget(parent)
{
    plot = new QCustomPlot;
    plot->setBackground(QBrush(QColor(30, 30, 30)));
    QSharedPointer<QCPAxisTickerTime> ticker(new QCPAxisTickerTime);
    ticker->setTimeFormat(QStringLiteral("%h:%m:%s %z"));
    QCPAxis* timeAxis = plot->xAxis;
    timeAxis->setTicker(ticker);
    colourAxis(timeAxis, QPen(Qt::white), Qt::white);
    // Each curve brings its own left axis, so the default one is hidden. The top and right axes
    // stay visible without ticks and serve as a frame.
    plot->yAxis->setVisible(false);
    plot->xAxis2->setVisible(true);
    plot->xAxis2->setTicks(false);
    plot->xAxis2->setTickLabels(false);
    plot->yAxis2->setVisible(true);
    plot->yAxis2->setTicks(false);
    plot->yAxis2->setTickLabels(false);
    plot->setInteractions(QCP::iSelectPlottables);
    // updateCurvePens moves the selected graph to this layer, so it must exist before the first
    // addCurve.
    plot->addLayer(QStringLiteral("highlight"), plot->layer(QStringLiteral("main")), QCustomPlot::limAbove);

    setWindowTitle(tr("实时曲线"));
    resize(1050, 600);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* splitter = new QSplitter(Qt::Horizontal);
    outer->addWidget(splitter);

    auto* side = new QWidget;
    side->setFixedWidth(kSidePanelWidth);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(5, 15, 5, 15);
    sideLayout->setSpacing(7);
    tree = new QTreeWidget;
    tree->setColumnCount(1);
    tree->setHeaderLabel(tr("数据节点"));
    tileButton = new QPushButton(tr("开启平铺视图 (Tile)"));
    tileButton->setCheckable(true);
    stopButton = new QPushButton(tr("停止数据 (Stop)"));
    stopButton->setCheckable(true);
    sideLayout->addWidget(tree);
    sideLayout->addWidget(tileButton);
    sideLayout->addWidget(stopButton);
    splitter->addWidget(side);
    splitter->addWidget(plot);
    splitter->setStretchFactor(1, 1);

    connect(tree, &QTreeWidget::itemChanged, this, &RealPlot::onTreeItemChanged);
    connect(tree, &QTreeWidget::itemClicked, this, &RealPlot::onTreeItemClicked);
    connect(tileButton, &QPushButton::toggled, this, &RealPlot::onBtnTileToggled);
    connect(stopButton, &QPushButton::clicked, this, &RealPlot::onBtnStopStartClicked);

    // The order is part of the interface: appendValues matches values to curves by their position
    // in the list.
    addCurve(tr("关节位置 (4095)"), QColor(0, 255, 255), 4095, 150);
    addCurve(tr("电机电流 (3000mA)"), QColor(255, 0, 127), 3000, 100);
    addCurve(tr("电机温度 (80°C)"), QColor(255, 170, 0), 80, 10);

    setStyleSheet(QStringLiteral(
        "QMainWindow { background-color: #2b2b2b; }"
        "QWidget { color: #ecf0f1; font-family: 'Segoe UI', Arial; font-size: 13px; }"
        "QTreeWidget { background-color: #353535; border: 1px solid #404040; border-radius: 4px; }"
        "QTreeWidget::item { height: 28px; padding-left: 5px; }"
        "QTreeWidget::item:selected { background-color: #2980b9; color: white; }"
        "QPushButton { background-color: #34495e; border: none; border-radius: 4px; padding: 8px 16px; color: white; }"
        "QPushButton:hover { background-color: #4e6a85; }"
        "QHeaderView::section { background-color: #252525; color: #bdc3c7; padding: 5px; border: none; }"));
    // The button's own sheet overrides the window's QPushButton rule, which lets
    // onBtnStopStartClicked recolour it with the state.
    stopButton->setStyleSheet(QStringLiteral("background-color: #e74c3c; color: white;"));
    // The captions' final font (a hosting page's style sheet may make them
    // bold) is known once the plot is shown in its place.
    textfit::whenStyled(this, [this] { fitSidePanel(); });
}

RealPlot::~RealPlot()
{
    // Frees only the PlotCurve records. Their graphs, axes and tree items belong to the plot and
    // the tree, which go later as child widgets.
    qDeleteAll(curves);
}

// The side panel keeps its 230 pixels unless a text needs more (the English
// captions do): every tree row whole, and each caption either button can take.
void RealPlot::fitSidePanel()
{
    if (!tree || !tileButton || !stopButton)
        return;
    QWidget* side = tree->parentWidget();
    // Size hints depend on the style sheet's font and padding, so the widgets are polished before
    // they are measured.
    side->ensurePolished();
    tree->ensurePolished();
    const QMargins margins = side->layout()->contentsMargins();
    // The cast is needed because QTreeView makes sizeHintForColumn protected while the base class
    // has it public; the call is virtual and still reaches the tree's version.
    int needed = static_cast<const QAbstractItemView*>(tree)->sizeHintForColumn(0) + 2 * tree->frameWidth();
    // A size hint covers only the current text, so each caption is set in turn, measured, and the
    // shown one put back. Measuring them all means the panel need not change width when a button
    // is toggled.
    const auto widest = [&needed](QPushButton* button, const QStringList& captions) {
        button->ensurePolished();
        const QString shown = button->text();
        for (const QString& caption : captions) {
            button->setText(caption);
            needed = std::max(needed, button->sizeHint().width());
        }
        button->setText(shown);
    };
    widest(tileButton, {tr("开启平铺视图 (Tile)"), tr("关闭平铺 (Tile: ON)"), tr("开启平铺 (Tile: OFF)")});
    widest(stopButton, {tr("停止数据 (Stop)"), tr("继续运行 (Resume)")});
    // With margins of 5 on both sides, a needed width of 250 gives 260, while 200 gives 210 and
    // the panel stays at 230.
    side->setFixedWidth(std::max(kSidePanelWidth, needed + margins.left() + margins.right()));
}

void RealPlot::addCurve(const QString& name, const QColor& colour, double nominal, double halfSpan)
{
    QCPAxisRect* rect = plot->axisRect(0);
    // A separate axis per curve lets values of very different size, such as 4095 steps and 80 °C,
    // each fill the plot.
    QCPAxis* axis = rect->addAxis(QCPAxis::atLeft);
    colourAxis(axis, QPen(colour), colour);
    axis->setPadding(5);
    axis->setVisible(false);

    QCPGraph* graph = plot->addGraph(plot->xAxis, axis);
    QPen pen(colour, 2, Qt::SolidLine);
    graph->setPen(pen);
    graph->setName(name);
    // This range holds until the curve is first refitted: 3000 with a half span of 100 starts at
    // 2900 to 3100.
    axis->setRange(nominal - halfSpan, nominal + halfSpan);

    auto* item = new QTreeWidgetItem(tree);
    item->setText(0, name);
    item->setCheckState(0, Qt::Checked);
    QPixmap swatch(14, 14);
    swatch.fill(colour);
    item->setIcon(0, QIcon(swatch));

    // The nominal value stands in as lastValue until the first sample, so layoutTiles has a centre
    // for a curve without data.
    auto* curve = new PlotCurve{graph, axis, item, name, nominal, halfSpan};
    curves.append(curve);
    // The first curve is selected here directly, because setCurrentItem does not emit itemClicked.
    if (curves.size() == 1) {
        tree->setCurrentItem(item);
        selectedCurve = curve;
    }
    updateAxes();
    updateCurvePens();
    if (tiled) {
        layoutTiles();
        plot->replot();
    }
}

// Stores the values whether or not the view is running; only the axis updates depend on the flags.
// Surplus values are ignored, and curves beyond the end of a short list get no point.
void RealPlot::appendValues(QList<int> values)
{
    if (curves.isEmpty())
        return;
    QElapsedTimer& clock = sharedClock();
    if (!clock.isValid())
        clock.start();
    const double t = clock.elapsed() / 1000.0;

    for (int i = 0; i < curves.size() && i < values.size(); ++i) {
        curves[i]->graph->addData(t, double(values[i]));
        curves[i]->lastValue = values[i];
    }

    if (running) {
        // The newest point sits at the right edge. At t = 5 the window is -15 to 5, so the curve
        // grows in from the right.
        plot->xAxis->setRange(t - kWindowSeconds, t);
        if (tiled)
            layoutTiles();
        else if (selectedCurve)
            rescaleToHistory(selectedCurve);
    } else if (tiled) {
        // While stopped the time axis stays where the user left it, but the bands are still
        // refitted to the growing history.
        layoutTiles();
    }
    if (running || tiled)
        plot->replot(QCustomPlot::rpRefreshHint);
}

// Fits the axis to everything collected, not just the visible window, with a tenth of the span
// added at both ends: 100 to 300 becomes 80 to 320. A flat curve at 50 gets a margin of 1, so 49
// to 51, because an axis cannot show a range of zero size.
void RealPlot::rescaleToHistory(PlotCurve* curve)
{
    double lo = 0, hi = 0;
    if (!valueBounds(curve->graph, lo, hi))
        return;
    double m = (hi - lo) * 0.1;
    if (m == 0.0)
        m = 1.0;
    curve->axis->setRange(lo - m, hi + m);
}

// Stacks the visible curves in equal bands, the first at the top, without moving any data: each
// axis range is stretched to n times the curve's padded span and shifted so that the curve lands
// in its own band.
void RealPlot::layoutTiles()
{
    QList<PlotCurve*> visible;
    for (PlotCurve* c : std::as_const(curves))
        if (c->graph->visible())
            visible.append(c);
    const int n = int(visible.size());
    if (n == 0)
        return;
    for (int k = 0; k < n; ++k) {
        PlotCurve* c = visible[k];
        double lo = 0, hi = 0;
        // An empty or flat curve has no usable span, so the band is centred on the last value: 25
        // with a half span of 10 gives 15 to 35.
        if (!valueBounds(c->graph, lo, hi) || hi - lo < 1e-9) {
            lo = c->lastValue - c->halfSpan;
            hi = c->lastValue + c->halfSpan;
        }
        const double m = (hi - lo) * 0.1;
        const double loP = lo - m;
        const double hiP = hi + m;
        // b is the height of the band's lower edge as a fraction of the plot. For n = 3, k = 0 and
        // data from 0 to 100, the padded span is -10 to 110, b is 2/3 and span is 360, so the axis
        // runs from -250 to 110 and the data fills the top third.
        const double b = 1.0 - double(k + 1) / n;
        const double span = (hiP - loP) * n;
        const double start = loP - span * b;
        c->axis->setRange(start, start + span);
    }
    updateAxes();
}

// Shows a single value axis at most, that of the selected curve if it is checked. A hidden axis
// still scales its graph.
void RealPlot::updateAxes()
{
    for (PlotCurve* c : std::as_const(curves)) {
        if (c == selectedCurve && c->graph->visible()) {
            const QPen pen = c->graph->pen();
            c->axis->setVisible(true);
            c->axis->setLabel(c->name);
            colourAxis(c->axis, pen, pen.color());
        } else {
            c->axis->setVisible(false);
        }
    }
}

void RealPlot::updateCurvePens()
{
    for (PlotCurve* c : std::as_const(curves)) {
        QPen pen = c->graph->pen();
        if (c == selectedCurve) {
            pen.setWidth(4);
            c->graph->setPen(pen);
            c->graph->setLayer(QStringLiteral("highlight"));
        } else {
            pen.setWidth(2);
            c->graph->setPen(pen);
            c->graph->setLayer(QStringLiteral("main"));
        }
    }
}

// Returns null for an item with no curve yet. That happens in addCurve, where setting the text,
// check state and icon emits itemChanged before the curve is in the list.
PlotCurve* RealPlot::curveOf(QTreeWidgetItem* item) const
{
    for (PlotCurve* c : curves)
        if (c->item == item)
            return c;
    return nullptr;
}

void RealPlot::onTreeItemClicked(QTreeWidgetItem* item, int)
{
    if (PlotCurve* c = curveOf(item))
        selectedCurve = c;
    updateAxes();
    updateCurvePens();
    // Fits the curve to the points inside the visible time window, then widens by a tenth about
    // the centre: 0 to 100 becomes -5 to 105. While running, the next sample replaces this with
    // the fit to the whole history. In tiled mode the ranges belong to layoutTiles and are left
    // alone.
    if (!tiled && selectedCurve) {
        selectedCurve->graph->rescaleValueAxis(false, true);
        selectedCurve->axis->scaleRange(1.1, selectedCurve->axis->range().center());
    }
    plot->replot();
}

void RealPlot::onTreeItemChanged(QTreeWidgetItem* item, int)
{
    if (PlotCurve* c = curveOf(item)) {
        // Unchecking hides the graph but does not stop it collecting. When tiled, the bands are
        // shared out again, so going from three curves to two gives each half the height.
        c->graph->setVisible(item->checkState(0) == Qt::Checked);
        if (tiled)
            layoutTiles();
    }
    updateAxes();
    plot->replot();
}

void RealPlot::onBtnTileToggled(bool checked)
{
    tiled = checked;
    if (checked) {
        tileButton->setText(tr("关闭平铺 (Tile: ON)"));
        tileButton->setStyleSheet(QStringLiteral("background-color: #27ae60; color: white;"));
        for (PlotCurve* c : std::as_const(curves))
            if (c->graph->visible())
                c->axis->setVisible(true);
        layoutTiles();
    } else {
        tileButton->setText(tr("开启平铺 (Tile: OFF)"));
        tileButton->setStyleSheet(QStringLiteral("background-color: #34495e; color: white;"));
        // Leaving tiles refits the selected curve only; the others keep their band ranges until
        // they are clicked.
        updateAxes();
        if (selectedCurve)
            rescaleToHistory(selectedCurve);
    }
    plot->replot();
}

void RealPlot::onBtnStopStartClicked()
{
    if (running) {
        running = false;
        stopButton->setText(tr("继续运行 (Resume)"));
        stopButton->setStyleSheet(QStringLiteral("background-color: #2ecc71; color: white;"));
        // Dragging and zooming are offered only while stopped, since each sample would otherwise
        // reset the time range. They are limited to the horizontal direction, so the value scales
        // stay as fitted.
        plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom | QCP::iSelectPlottables);
        plot->axisRect()->setRangeDrag(Qt::Horizontal);
        plot->axisRect()->setRangeZoom(Qt::Horizontal);
    } else {
        // No range is restored here: the next appendValues moves the window back to the latest 20
        // s.
        running = true;
        stopButton->setText(tr("停止数据 (Stop)"));
        stopButton->setStyleSheet(QStringLiteral("background-color: #e74c3c; color: white;"));
        plot->setInteractions(QCP::iSelectPlottables);
    }
}

void RealPlot::closeEvent(QCloseEvent* event)
{
    // Directly connected receivers run before the close is accepted.
    emit aboutToClose();
    event->accept();
}
