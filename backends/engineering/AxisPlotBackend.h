#pragma once

#include "backends/charts/PixelColumns.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <array>

class QChart;
class QLineSeries;
class QValueAxis;

namespace corvane::hmi {

// Recent history of the main page's detail joint as three channels of
// time-stamped points (position, a second value the page feeds with the
// temperature, current), drawn into the line series that the realtime plot
// page binds, each under a sliding 30-second time axis. The series and axes
// belong to the plot page, which is unloaded whenever its window hides: they
// are held by guarded pointers and never touched once destroyed.
//
// A series holds only what its chart can show: the points of its x axis'
// window, at most the first, lowest, highest and last of each pixel column
// of the plot, and the point on either side whose line leads out of the
// window. While the samples lie further apart than the columns, each sample
// only adds its point and drops what scrolled out; denser samples are thinned
// anew over the window. Either way a sample's cost is bounded by the window,
// not by the history.
class AxisPlotBackend : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool visible READ isVisible WRITE setVisible NOTIFY visibleChanged)

public:
    static constexpr int kDefaultCacheSize = 30000;
    static constexpr double kWindowSeconds = 30.0;

    // Who closes the window: from a destructor the event loop must not run.
    enum class CloseContext { Normal, Destructor };

    explicit AxisPlotBackend(QObject* parent = nullptr);
    ~AxisPlotBackend() override;

    bool isVisible() const { return visible_; }
    void setVisible(bool visible);
    bool isRunning() const { return running_; }
    int cacheSize() const { return cacheSize_; }
    // The channel's points, oldest first: 0 position, 1 second value, 2 current.
    const QList<QPointF>& points(int channel) const { return channels_.at(std::size_t(channel)).points; }

    Q_INVOKABLE void setCacheSize(int size);
    Q_INVOKABLE void start();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void bindPosSeries(QObject* series, QObject* axisX);
    Q_INVOKABLE void bindVelSeries(QObject* series, QObject* axisX);
    Q_INVOKABLE void bindCurSeries(QObject* series, QObject* axisX);
    Q_INVOKABLE void onWindowClosing();

    void appendSample(double position, double second, double current);
    // As appendSample, at a given time of day in seconds (tests, benchmark).
    void appendSampleAt(double t, double position, double second, double current);
    void closeWindow(CloseContext context = CloseContext::Normal);

signals:
    void visibleChanged();
    void aboutToClose();

private:
    struct Channel {
        QList<QPointF> points;
        qint64 trimmed = 0;      // points dropped from the front so far: points[i] is sample trimmed + i
        qint64 lastDescent = -1; // the newest sample whose x is below the one before it; -1 none
        QPointer<QLineSeries> series;
        QPointer<QValueAxis> axisX;

        // What the series holds, and per point its sample number.
        QList<QPointF> drawn;
        QList<qint64> drawnSample;
        bool drawnValid = false; // drawn is the series' content for the window below
        double lower = 0;
        double upper = 0;
        int columns = 0;      // pixel columns of the plot; 0: unknown, nothing thinned
        bool sparse = false;  // no two points of the window within half a column: drawn whole
        bool leadOut = false; // drawn ends with a point right of the window
        QPointer<QChart> chart; // whose plot area sets the columns
        QMetaObject::Connection plotAreaWatch;
    };

    void bind(Channel& channel, QObject* series, QObject* axisX);
    void trim(Channel& channel);
    int plotColumns(Channel& channel);
    // The series' points for the window [lower, upper]: the new sample added
    // to what is drawn (false when that does not give the thinned window),
    // or the window thinned anew.
    bool appendDrawn(Channel& channel, double lower, double upper, int columns);
    void rebuildDrawn(Channel& channel, double lower, double upper, int columns);
    // Draws the window its x axis shows now (or, without one, every point).
    void drawForAxis(Channel& channel);
    QPointF pointOf(const Channel& channel, qint64 sample) const
    {
        return channel.points.at(qsizetype(sample - channel.trimmed));
    }

    bool visible_ = false;
    bool running_ = false;
    int cacheSize_ = kDefaultCacheSize;
    std::array<Channel, 3> channels_;
};

} // namespace corvane::hmi
