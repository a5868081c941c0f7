#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "app/ActionCycle.h"
#include "app/LongTasks.h"
#include "backends/components/LogLinesModel.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace corvane::hmi {

class AxisSimpleBackend;
class FileLog;
class RunLog;

// What the tester slot plays: a list of steps, one pause per step. The count
// and the two flags travel along but the tester does not read them.
struct TestActionArguments {
    QList<std::vector<uint16_t>> positions;
    std::vector<int> intervals;
    int32_t repeatCount = 0;
    bool compoundControl = false;
    bool infiniteRepeat = false;
};

// Single-hand aging test of the engineering main page: up to four stored
// actions played one after another, each followed by its pause, for a number
// of cycles or without end. The requests it makes end in the engineering
// window, which sends them to the hand. While a run lasts the hand's joint
// feedback (and, with the pressure window open at the start, its tactile data)
// is written to one CSV file per run.
//
// Threading rule. Everything here runs on the UI thread but the two players:
// the run and the tester are each a cyclic action tester (app/ActionCycle.h)
// on a thread of this object's own, bound to the hand session they started
// on: the connection's, which the window hands over with setConnected(true).
// They reach the UI thread only through the long-task posts, which this
// object's end drops. The hand going away (the session's end, or
// setConnected(false), which the engineering window's disconnect, page
// switch and failed polls reach) ends the run and the tester at once, pauses
// included, and takes back a step still on its way; a run that finds no hand
// at a step boundary ends itself with the same line.
class AgingTestBackend : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList agingActionList READ agingActionList NOTIFY agingActionListChanged)
    Q_PROPERTY(QString agingCountText READ agingCountText NOTIFY agingCountTextChanged)
    Q_PROPERTY(QString agingLog READ agingLog NOTIFY agingLogChanged)
    Q_PROPERTY(corvane::hmi::LogLinesModel* agingLogLines READ agingLogLines CONSTANT)
    Q_PROPERTY(bool agingRunning READ agingRunning NOTIFY agingRunningChanged)
    Q_PROPERTY(bool agingLogRecordEnabled READ agingLogRecordEnabled WRITE setAgingLogRecordEnabled NOTIFY
                   agingLogRecordEnabledChanged)
    Q_PROPERTY(QString csvLogStatusText READ csvLogStatusText NOTIFY csvLogStatsChanged)
    Q_PROPERTY(int csvLogPendingQueueSize READ csvLogPendingQueueSize NOTIFY csvLogStatsChanged)
    Q_PROPERTY(qulonglong csvLogEnqueuedCount READ csvLogEnqueuedCount NOTIFY csvLogStatsChanged)
    Q_PROPERTY(qulonglong csvLogDequeuedCount READ csvLogDequeuedCount NOTIFY csvLogStatsChanged)
    Q_PROPERTY(qulonglong csvLogWriteSuccessCount READ csvLogWriteSuccessCount NOTIFY csvLogStatsChanged)
    Q_PROPERTY(qulonglong csvLogWriteErrorCount READ csvLogWriteErrorCount NOTIFY csvLogStatsChanged)
    Q_PROPERTY(bool csvLogWriteFailed READ csvLogWriteFailed NOTIFY csvLogStatsChanged)

public:
    static constexpr int kMaxLogLines = 2000;
    static constexpr int kStepPauseMs = 200;
    static constexpr int16_t kSpeed = 8000;
    static constexpr int kStatsIntervalMs = 500;
    // Values per tactile region in a row: five fingers, then palm and back.
    static constexpr int kFingerPoints = 16;
    static constexpr int kPadPoints = 25;

    explicit AgingTestBackend(QObject* parent = nullptr);
    ~AgingTestBackend() override;

    QStringList agingActionList() const { return agingActionList_; }
    QString agingCountText() const { return agingCountText_; }
    // The newest kMaxLogLines lines.
    QString agingLog() const { return agingLogLines_->text(); }
    LogLinesModel* agingLogLines() const { return agingLogLines_; }
    bool agingRunning() const { return running_; }
    bool agingLogRecordEnabled() const { return agingLogRecordEnabled_; }
    void setAgingLogRecordEnabled(bool enabled);
    QString csvLogStatusText() const;
    int csvLogPendingQueueSize() const { return csvPending_; }
    qulonglong csvLogEnqueuedCount() const { return csvEnqueued_; }
    qulonglong csvLogDequeuedCount() const { return csvDequeued_; }
    qulonglong csvLogWriteSuccessCount() const { return csvWritten_; }
    qulonglong csvLogWriteErrorCount() const { return csvFailed_; }
    // The current or last run's rows did not reach its file, and the page
    // was told so.
    bool csvLogWriteFailed() const;

    int torqueDefault() const;
    int torqueMax() const;
    int jointCount() const { return jointCount_; }
    bool isConnected() const { return !session_.isLost(); }
    // Base path (without ".csv") of the file the current or last run writes.
    QString csvBasePath() const { return csvBasePath_; }
    QString serialNumber() const { return serialNumber_; }
    QString firmwareVersion() const { return firmwareVersion_; }
    // The writer the current run uses; tests read its counters.
    FileLog* fileLog() const;
    // True while the run's task has not returned.
    bool loopTaskAlive() const { return run_.taskAlive(); }
    // True while the tester's task has not returned.
    bool testerTaskAlive() const { return tester_.taskAlive(); }

    // Called by the main page model, all on the UI thread.
    void init(int jointCount, const QList<AxisSimpleBackend*>& tiles, uint8_t productType);
    // true: the hand is there, in `session` (the connection's; unbound, runs
    // end only by a stop); false: the hand went away, a run and the tester
    // end now.
    void setConnected(bool connected, HandSession session = HandSession());
    // The hand the run and the tester started on is gone (a disconnect, a
    // page switch, a new link): a run ends through stopTest with the
    // disconnect line, the tester ends too.
    void endHandTasks();
    void refreshActionList();
    void appendLogLine(const QString& text);
    void setDeviceInfo(const QString& serialNumber, const QString& firmwareVersion);
    void setTactileLoggingEnabled(bool enabled) { tactileLoggingEnabled_ = enabled; }
    void recordJointFeedback(const std::vector<uint16_t>& positions, const std::vector<int16_t>& currents,
                             const std::vector<int16_t>& temperatures);
    void recordTactileData(const QList<int>& thumb, const QList<int>& indexFinger, const QList<int>& middleFinger,
                           const QList<int>& ringFinger, const QList<int>& pinkyFinger, const QList<int>& palm,
                           const QList<int>& back);

    Q_INVOKABLE void agingStartStopClicked(const QStringList& actionNames, const QVariantList& intervalList,
                                           int repeatCount, const QVariantList& torques, bool compoundControl,
                                           bool infiniteRepeat);
    Q_INVOKABLE void agingSaveLogClicked() { emit saveLogFileRequested(agingLog()); }
    Q_INVOKABLE void agingClearLogClicked();

signals:
    void agingActionListChanged();
    void agingCountTextChanged();
    void agingLogChanged();
    void agingRunningChanged();
    void agingLogRecordEnabledChanged();
    void csvLogStatsChanged();
    void allPositionSetRequested(std::vector<uint16_t> pos);
    void allPosSpeedTorqueSetRequested(std::vector<uint16_t> pos, std::vector<int16_t> speed,
                                       std::vector<uint16_t> torques);
    void warningRequested(QString title, QString message);
    void saveLogFileRequested(QString logText);
    // A step left the run or the tester (on its thread); the step itself
    // reaches the UI thread as a long-task post.
    void sendAllPosSignal();
    void sendLogInterface(QString s);
    void sendTesterCount(int count);
    void recvTesterDataClickedSignal(corvane::hmi::TestActionArguments data);
    void recvTesterStopClickedSignal();

private slots:
    void recvLogClicked(QString s);
    void recvTesterCountSlot(int count);
    void recvTesterDataClicked(corvane::hmi::TestActionArguments data);
    void recvTesterStopClicked();

private:
    void stopTest();
    void setRunning(bool running);
    // Sends one step of the run or the tester to the hand.
    void sendStep(const std::vector<uint16_t>& positions);
    ActionCycle::Hooks stepHooks();

    void openCsvLog();
    void closeCsvLog();
    void writePendingRow();
    void updateCsvStats(bool force);

    int jointCount_ = 10;
    uint8_t productType_ = 0;
    QList<QPointer<AxisSimpleBackend>> axisBackends_;
    // The session the main page model reports; the run and the tester are
    // bound to the one they started on.
    HandSession session_ = HandSession::ended();
    QList<std::vector<uint16_t>> steps_;
    std::vector<int> intervals_;
    // Signed: a negative count ends the run before its first cycle.
    int32_t repeatCount_ = 0;
    bool infiniteRepeat_ = false;
    std::atomic<bool> positionOnly_{false};
    std::vector<uint16_t> torques_;
    std::vector<int16_t> speeds_;
    bool running_ = false;
    const uint16_t deviceErrorCode_ = 0;
    LogLinesModel* agingLogLines_ = new LogLinesModel(kMaxLogLines, this);
    QString agingCountText_ = QStringLiteral("0");
    QStringList agingActionList_;

    // CSV log.
    std::unique_ptr<RunLog> csvLog_;
    std::atomic<bool> csvActive_{false};
    bool agingLogRecordEnabled_ = false;
    bool tactileLoggingEnabled_ = false;
    // The columns of the current run's file, fixed when it opens.
    int csvJoints_ = 0;
    bool csvTactile_ = false;
    QString csvBasePath_;
    QStringList pendingRow_;
    QString serialNumber_;
    QString firmwareVersion_;
    int csvPending_ = 0;
    qulonglong csvEnqueued_ = 0;
    qulonglong csvDequeued_ = 0;
    qulonglong csvWritten_ = 0;
    qulonglong csvFailed_ = 0;
    QTimer statsTimer_;

    // Last: they end first, before anything their hooks use.
    ActionCycle run_{this};
    ActionCycle tester_{this};
};

} // namespace corvane::hmi

Q_DECLARE_METATYPE(corvane::hmi::TestActionArguments)
