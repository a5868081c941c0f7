#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

class QCustomPlot;
class QCPGraph;
class QCPAxis;
class QTreeWidget;
class QTreeWidgetItem;
class QPushButton;
class QCloseEvent;

// One curve of the real-time window: its graph and value axis (owned by the
// plot) and its tree item (owned by the tree).
struct PlotCurve {
    QCPGraph* graph = nullptr;
    QCPAxis* axis = nullptr;
    QTreeWidgetItem* item = nullptr;
    QString name;
    double lastValue = 0.0;
    double halfSpan = 0.0;
};

// Live telemetry of one joint: position, motor current and motor temperature
// scrolling against a 20 s time window. Every point is kept; "stop" freezes
// the view, never the collection.
class RealPlot : public QWidget {
    Q_OBJECT

public:
    explicit RealPlot(QWidget* parent = nullptr);
    ~RealPlot() override;

    // Value i goes to curve i: position, current (mA), temperature (°C).
    void appendValues(QList<int> values);

signals:
    void aboutToClose();

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void onTreeItemChanged(QTreeWidgetItem* item, int column);
    void onTreeItemClicked(QTreeWidgetItem* item, int column);
    void onBtnTileToggled(bool checked);
    void onBtnStopStartClicked();

private:
    void fitSidePanel();
    void addCurve(const QString& name, const QColor& colour, double nominal, double halfSpan);
    void updateAxes();
    void updateCurvePens();
    void layoutTiles();
    void rescaleToHistory(PlotCurve* curve);
    PlotCurve* curveOf(QTreeWidgetItem* item) const;

    QCustomPlot* plot = nullptr;
    QTreeWidget* tree = nullptr;
    QPushButton* tileButton = nullptr;
    QPushButton* stopButton = nullptr;
    QList<PlotCurve*> curves;
    bool running = true;
    bool tiled = false;
    PlotCurve* selectedCurve = nullptr;

    friend class RealPlotProbe;
};
