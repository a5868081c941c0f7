#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace corvane::hmi {

// Model of the real-time curve chart: named series of x-sorted points. Producers
// only queue samples; at most once per refresh interval the model hands its view
// one batched frame (points to drop from the front, points to append, or a full
// redraw of a series), so the view edits its lines in place and never per sample.
class CurveChartBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList seriesModel READ seriesModel WRITE setSeriesModel NOTIFY seriesModelChanged)
    Q_PROPERTY(int maxPoints READ maxPoints WRITE setMaxPoints NOTIFY maxPointsChanged)
    Q_PROPERTY(int refreshInterval READ refreshInterval WRITE setRefreshInterval NOTIFY refreshIntervalChanged)
    Q_PROPERTY(bool debugLogging READ debugLogging WRITE setDebugLogging NOTIFY debugLoggingChanged)
    Q_PROPERTY(double latestX READ latestX NOTIFY latestXChanged)

public:
    // One series' part of a frame: drop `removeCount` points from the front
    // (or, on `reset`, all of them), then append `points`.
    struct FrameUpdate {
        QString id;
        bool reset = false;
        int removeCount = 0;
        QList<QPointF> points;
    };

    explicit CurveChartBackend(QObject* parent = nullptr);
    ~CurveChartBackend() override;

    QVariantList seriesModel() const { return seriesModel_; }
    void setSeriesModel(const QVariantList& model);
    int maxPoints() const { return maxPoints_; }
    void setMaxPoints(int maxPoints);
    int refreshInterval() const { return refreshInterval_; }
    void setRefreshInterval(int intervalMs);
    bool debugLogging() const { return debugLogging_; }
    void setDebugLogging(bool on);
    double latestX() const { return latestX_; }

    Q_INVOKABLE bool appendPoint(const QString& seriesId, double x, double y);
    Q_INVOKABLE bool appendSample(double x, const QVariantMap& values);
    Q_INVOKABLE bool appendRealtimeSample(const QVariantMap& values);
    Q_INVOKABLE bool appendRealtimeSampleAt(const QVariantMap& values, qlonglong timestampMs);
    Q_INVOKABLE bool replaceSeries(const QString& seriesId, const QVariantList& points);
    Q_INVOKABLE void clear();
    Q_INVOKABLE bool containsSeries(const QString& seriesId) const;
    Q_INVOKABLE double latestValue(const QString& seriesId) const;
    Q_INVOKABLE QVariantMap rangeInWindow(double minX, double maxX, const QVariantList& seriesIds) const;
    Q_INVOKABLE QVariantMap rangeInWindow(double minX, double maxX) const;
    Q_INVOKABLE QVariantList nearestPoints(double x, const QVariantList& seriesIds) const;
    Q_INVOKABLE QVariantList nearestPoints(double x) const;
    Q_INVOKABLE QVariantList pointsForSeries(const QString& seriesId) const;

    // The lowest and highest value of the chosen series (all of them when
    // `seriesIds` is empty) between minX and maxX; false when none lies there.
    bool valueRange(double minX, double maxX, const QStringList& seriesIds, double* min, double* max) const;
    // The frame being handed over, while frameReady and viewFrameReady are
    // emitted (empty otherwise): what a view in C++ applies without the
    // frame's list of maps, which a script handler would convert whole into
    // script values.
    const QList<FrameUpdate>& viewFrame() const { return viewFrame_; }

signals:
    void seriesModelChanged();
    void maxPointsChanged();
    void refreshIntervalChanged();
    void debugLoggingChanged();
    void latestXChanged();
    void frameReady(QVariantList updates, double latestX);
    // Each frame, before frameReady: the frame is viewFrame().
    void viewFrameReady();
    void cleared();

private slots:
    void flushPending();

private:
    struct SeriesBuffer {
        QString id;
        QVariantMap config;
        QList<QPointF> points;
        QList<QPointF> pending;
        double lastValue = 0.0;
        bool hasLastValue = false;
    };

    SeriesBuffer* find(const QString& id);
    const SeriesBuffer* find(const QString& id) const;
    bool selected(const SeriesBuffer& s, const QStringList& ids) const;
    void queue(SeriesBuffer& s, double x, double y);
    double realtimeX(double seconds);
    void recomputeLatestX();
    // Emits the frame: viewFrameReady, then frameReady where it is connected.
    void handOver(QList<FrameUpdate> frame);
    void warn(const QString& text) const;
    void debug(const QString& text) const;

    QVariantList seriesModel_;
    QList<SeriesBuffer> series_;
    QTimer refreshTimer_;
    int maxPoints_ = 5000;
    int refreshInterval_ = 50;
    bool debugLogging_ = false;
    double latestX_ = 0.0;
    double realtimeBase_ = -1.0;
    QList<FrameUpdate> viewFrame_;
};

} // namespace corvane::hmi
