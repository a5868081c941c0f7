#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QThreadPool>
#include <QVariantList>
#include <QVector>
#include <QtQml/qqmlregistration.h>

#include "app/LongTasks.h"
#include "backends/components/LogLinesModel.h"
#include "connection/HandLease.h"

#include <chrono>
#include <functional>
#include <memory>

namespace corvane::kaldor {
class KaldorM4;
class PrivateKaldor;
} // namespace corvane::kaldor

namespace corvane::hmi {

// Model of the joint resistance test. The engineering window hands it a
// lease of the hand (connection/HandLease.h; the private interface serves the
// ten-joint test, the twenty-joint product class the other) and shows its
// window; the backend runs one test engine at a time, turns the engine's
// callbacks into property changes on the UI thread, keeps the test log and
// twenty chart models filled from the CSV files of a run folder.
//
// Threading rule. Everything runs on the UI thread except the engine, a long
// task of this object's own (app/LongTasks.h) that calls the hand itself and
// holds the lease it started with: the link stays open until the engine's
// call under way has returned, however early the window lets go. The task is
// bound to the lease's session, so a disconnect ends it at its next look and
// its waits at once; another lease, or none (clearLease), stops it. It uses
// nothing of this object but its posts, which this object's end drops: the
// end does not wait for a call the engine is inside.
class ResistanceTestBackend : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged)
    Q_PROPERTY(int progressValue READ progressValue NOTIFY progressValueChanged)
    Q_PROPERTY(QString logText READ logText NOTIFY logTextChanged)
    Q_PROPERTY(corvane::hmi::LogLinesModel* logLines READ logLines CONSTANT)
    Q_PROPERTY(QString outputDir READ outputDir NOTIFY outputDirChanged)
    Q_PROPERTY(bool visible READ isVisible WRITE setVisible NOTIFY visibleChanged)
    Q_PROPERTY(QVariantList chartModels READ chartModels NOTIFY chartModelsChanged)

public:
    static constexpr int kChartCount = 20;
    static constexpr int kMaxChartPoints = 12000;
    // A chart file's rows are parsed in pieces of this many bytes (line
    // aligned, the last one shorter) side by side.
    static constexpr qsizetype kChartPieceBytes = 256 * 1024;

    explicit ResistanceTestBackend(QObject* parent = nullptr);
    // Cancels a running test and waits for its task: the engine holds the
    // hand and posts to this object until it returns.
    ~ResistanceTestBackend() override;

    bool isRunning() const { return running_; }
    int progressValue() const { return progressValue_; }
    QString logText() const { return logLines_->text(); }
    LogLinesModel* logLines() const { return logLines_; }
    QString outputDir() const { return outputDir_; }
    bool isVisible() const { return visible_; }
    void setVisible(bool visible);
    QVariantList chartModels() const { return chartModels_; }

    // The hand to test and the layout of its joints (20: the twenty-joint
    // test, else the ten-joint one). A lease of another link or session stops
    // a test still running on the one before.
    void setLease(HandLease lease, int jointCount);
    void setRightHand(bool right) { rightHand_ = right; }
    // Before a run calls the hand: asks the window to stop polling and to go
    // on (the continuation) once no poll call runs; the run shows as running
    // meanwhile. Unset, the run starts at once.
    void setPollPause(std::function<void(std::function<void()>)> pause) { pollPause_ = std::move(pause); }

    corvane::kaldor::PrivateKaldor* privateHand() const;
    corvane::kaldor::KaldorM4* km4Hand() const;
    int jointCount() const { return jointCount_; }
    bool rightHand() const { return rightHand_; }

    Q_INVOKABLE void startTest();
    Q_INVOKABLE void cancelTest();
    // A plain path or a file URL (as a folder dialog gives it).
    Q_INVOKABLE void loadFolder(const QString& folder);
    // Puts chart entry i into the page's two line series in one go (fed back,
    // commanded, against time) and returns the time range [min, max] of the
    // points, or an empty list when the entry has no data (series cleared).
    // With columns > 0 each series is reduced to what a plot that many
    // pixels wide can show (samplePixelColumns); 0 puts every point.
    Q_INVOKABLE QVariantList plotEntry(int entry, QObject* fbSeries, QObject* cmdSeries, int columns = 0) const;
    // For the page's cards, by entry: without copying the series to script.
    Q_INVOKABLE int chartCount() const { return int(chartModels_.size()); }
    Q_INVOKABLE QString chartTitle(int entry) const;
    Q_INVOKABLE int chartPointCount(int entry) const;

    // Asks a running test to stop and returns once its task has returned: for
    // a test whose hand is idle (the engine looks at the flag before every
    // hand call and its waits end early on it), never for one inside a call.
    void cancelAndWait();
    // Forgets the lease; a test still running on it ends, and keeps the link
    // until its call under way has returned.
    void clearLease();
    // True while an engine task has not returned yet.
    bool taskActive() const;

    void appendLog(const QString& line);
    void reloadCharts(const QString& folder);
    // Chart file of entry i in the current layout.
    QString chartFileName(int entry) const;

    // Columns 0 (time), 4 (fed back) and 3 (commanded) of a sweep file; false
    // when the file is missing, unreadable, empty or gave no row.
    static bool readResistanceCsv(const QString& path, QVector<double>& tMs, QVector<double>& fbPos,
                                  QVector<double>& cmdPos);
    // Keeps every step-th point (step = ceil(n / limit)) and the last one.
    static void decimateSeries(QVector<double>& tMs, QVector<double>& fbPos, QVector<double>& cmdPos,
                               int limit = kMaxChartPoints);
    // The points (t[i], y[i]) a line plot `columns` pixels wide over the time
    // range [tMin, tMax] needs: of every run of consecutive points that fall
    // into one pixel column only the first, the lowest, the highest and the
    // last are kept, in their order, so the drawn line covers the same pixels
    // (a one-sample spike included) and the first and last points stay. A
    // series of at most `columns` points, or columns < 1, comes back whole.
    static QList<QPointF> samplePixelColumns(const QVector<double>& t, const QVector<double>& y, double tMin,
                                             double tMax, int columns);

    // Test-only seam: the clock and sleep given to the engines. Unset, the
    // steady clock and a sleep that a cancel cuts short.
    std::function<std::chrono::steady_clock::time_point()> engineNowForTest;
    std::function<void(std::chrono::milliseconds)> engineSleepForTest;
    // Test-only seam of the real sleep: runs under the sleep's lock each time
    // it has found no cancel and is about to wait.
    std::function<void()> engineWaitCheckedForTest;
    // True once a cancel was asked for (or the hands went) and until the next start.
    bool cancelRequested() const;

signals:
    void runningChanged();
    void progressValueChanged();
    void logTextChanged();
    void outputDirChanged();
    void visibleChanged();
    void chartModelsChanged();
    void testFinished();
    void errorOccurred(QString source, QString message);
    void requestPausePolling();
    void requestResumePolling();

private:
    void buildLayout(int jointCount);
    void setRunning(bool running);
    void setProgress(int value);
    void beginTest();
    void finishRun(const QString& folder, bool twentyJoint, bool intervalCached, int cachedInterval);

    HandLease lease_;
    std::function<void(std::function<void()>)> pollPause_;
    // A start waits for the window's poll to leave the hand.
    bool startPending_ = false;
    int jointCount_ = 0;
    bool rightHand_ = true;
    bool running_ = false;
    bool visible_ = false;
    int progressValue_ = 0;
    LogLinesModel* logLines_ = new LogLinesModel(this);
    QString outputDir_;
    // The series of chartModels_ once more as plain numbers, by entry, so
    // plotting reads them without unpacking script values.
    struct ChartSeries {
        QVector<double> tMs, fbPos, cmdPos;
    };
    QVariantList chartModels_;
    QVector<ChartSeries> chartSeries_;
    QStringList chartFiles_;
    // The threads that read the chart files while the window's thread
    // waits, made at the first reload and kept for the next.
    std::unique_ptr<QThreadPool> chartReaders_;
    LongTask task_;
    // Last: it ends first.
    LongTasks tasks_{this};
};

} // namespace corvane::hmi
