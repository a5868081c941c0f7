#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <array>

class QLineSeries;
class QValueAxis;

namespace corvane::hmi {

// Recent history of the main page's detail joint as three channels of
// time-stamped points (position, a second value the page feeds with the
// temperature, current), drawn into the line series that the realtime plot
// page binds, each under a sliding 30-second time axis. The series and axes
// belong to the plot page, which is unloaded whenever its window hides: they
// are held by guarded pointers and never touched once destroyed.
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
        QPointer<QLineSeries> series;
        QPointer<QValueAxis> axisX;
    };

    void bind(Channel& channel, QObject* series, QObject* axisX);
    void trim(Channel& channel);
    void redraw(Channel& channel);

    bool visible_ = false;
    bool running_ = false;
    int cacheSize_ = kDefaultCacheSize;
    std::array<Channel, 3> channels_;
};

} // namespace corvane::hmi
