#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "app/LongTasks.h"
#include "backends/components/LogLinesModel.h"
#include "backends/tests/CurvedGraphBackend.h"
#include "backends/tests/SeleteWidgetBackend.h"
#include "backends/tests/StdoutCapture.h"
#include "backends/tests/TableWidgetsBackend.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QTimer;

namespace corvane::hmi {

// Waits and time of day of the single-motor tests. The backend uses the
// system clock and real waits; tests hand in a clock of their own.
class SingleMotorClock {
public:
    virtual ~SingleMotorClock() = default;
    virtual QDateTime now() = 0;
    // Called on the tests' threads: waits ms, and returns early once
    // cancelled() holds. The backend calls wake() after every change that
    // can make cancelled() true.
    virtual void sleepMs(qint64 ms, const std::function<bool()>& cancelled) = 0;
    virtual void wake() = 0;
};

// Model of the single-motor control page and its aging, speed and gesture
// tabs. It holds no hand: its commands leave as request signals that the
// debug model carries out on the hand, and the debug model's update hands it
// the readouts. While it exists, the standard output stream writes into its
// capture buffer, which it moves into agingLog every 10 ms.
//
// Threading rule. Everything but the tests runs on the UI thread. The tests
// (aging run, temperature watches, speed tests, self check) are long tasks of
// this object's own (app/LongTasks.h): they sleep, write their progress lines
// to the standard output stream and hand their commands and ends to the UI
// thread as posts, which emit the request signals there. The aging run, the
// speed tests and the self check are bound to the hand session they started
// on, the connection's session that the debug model hands over
// (setHandSession): a disconnect ends them at once, even when the hand is back
// before a test looks, and takes back a command on its way. A stop wakes the stopped task's wait at once; the destructor ends
// every task before a member goes.
class SingleMotorControlBackend : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int currentJoint READ currentJoint WRITE setCurrentJoint NOTIFY currentJointChanged)
    Q_PROPERTY(int actualPosition READ actualPosition WRITE setActualPosition NOTIFY actualPositionChanged)
    Q_PROPERTY(int percentagePosition READ percentagePosition WRITE setPercentagePosition NOTIFY
                   percentagePositionChanged)
    Q_PROPERTY(QString positionText READ positionText NOTIFY dataChanged)
    Q_PROPERTY(QString velocityText READ velocityText NOTIFY dataChanged)
    Q_PROPERTY(int errorCode READ errorCode NOTIFY dataChanged)
    Q_PROPERTY(QString loadText READ loadText NOTIFY dataChanged)
    Q_PROPERTY(QString currentText READ currentText NOTIFY dataChanged)
    Q_PROPERTY(QVariantList temperatures READ temperatures NOTIFY temperaturesChanged)
    Q_PROPERTY(int visibleAxisCount READ visibleAxisCount WRITE setVisibleAxisCount NOTIFY visibleAxisCountChanged)
    Q_PROPERTY(QStringList actionList READ actionList NOTIFY actionListChanged)
    Q_PROPERTY(bool agingRunning READ agingRunning NOTIFY agingRunningChanged)
    Q_PROPERTY(QString agingLog READ agingLog NOTIFY agingLogChanged)
    Q_PROPERTY(corvane::hmi::LogLinesModel* agingLogLines READ agingLogLines CONSTANT)
    Q_PROPERTY(bool actionCheck READ actionCheck WRITE setActionCheck NOTIFY actionCheckChanged)
    Q_PROPERTY(QString tempTimerText READ tempTimerText WRITE setTempTimerText NOTIFY tempTimerTextChanged)
    Q_PROPERTY(bool tempMonitorRunning READ tempMonitorRunning NOTIFY tempMonitorRunningChanged)
    Q_PROPERTY(QString speed1Result READ speed1Result NOTIFY speed1ResultChanged)
    Q_PROPERTY(QString speed2Result READ speed2Result NOTIFY speed2ResultChanged)
    Q_PROPERTY(bool speedTestRunning READ speedTestRunning NOTIFY speedTestRunningChanged)
    Q_PROPERTY(QString timerIntervalText READ timerIntervalText WRITE setTimerIntervalText NOTIFY
                   timerIntervalTextChanged)
    Q_PROPERTY(bool timerRunning READ timerRunning NOTIFY timerRunningChanged)
    Q_PROPERTY(QVariantList gesturePositions READ gesturePositions NOTIFY gesturePositionsChanged)

    // Readouts and the clock, shared with the tasks.
    struct Shared;
    struct AgingRun;
    std::shared_ptr<Shared> shared_;

public:
    static constexpr int kCaptureIntervalMs = 10;
    static constexpr int kAgingStepExtraMs = 200;
    static constexpr int kSpeedMoveWaitMs = 700;
    static constexpr int kSelfCheckWaitMs = 1000;
    static constexpr int kWatchFirstLookMs = 2000;

    explicit SingleMotorControlBackend(QObject* parent = nullptr);
    ~SingleMotorControlBackend() override;

    int currentJoint() const { return currentJoint_; }
    void setCurrentJoint(int joint);
    int actualPosition() const { return actualPosition_; }
    void setActualPosition(int pos);
    int percentagePosition() const { return percentagePosition_; }
    void setPercentagePosition(int pos);
    QString positionText() const { return positionText_; }
    QString velocityText() const { return velocityText_; }
    int errorCode() const { return errorCode_; }
    QString loadText() const { return loadText_; }
    QString currentText() const { return currentText_; }
    QVariantList temperatures() const { return temperatures_; }
    int visibleAxisCount() const { return visibleAxisCount_; }
    void setVisibleAxisCount(int count);
    QStringList actionList() const { return actionList_; }
    bool agingRunning() const;
    QString agingLog() const { return agingLogLines_->text(); }
    LogLinesModel* agingLogLines() const { return agingLogLines_; }
    bool actionCheck() const { return actionCheck_; }
    void setActionCheck(bool check);
    QString tempTimerText() const { return tempTimerText_; }
    void setTempTimerText(const QString& text);
    bool tempMonitorRunning() const { return tempMonitorRunning_; }
    QString speed1Result() const { return speed1Result_; }
    QString speed2Result() const { return speed2Result_; }
    bool speedTestRunning() const { return speedTestRunning_; }
    QString timerIntervalText() const { return timerIntervalText_; }
    void setTimerIntervalText(const QString& text);
    bool timerRunning() const { return timerRunning_; }
    QVariantList gesturePositions() const { return gesturePositions_; }

    // Joint control.
    Q_INVOKABLE void flashNode();
    Q_INVOKABLE void setActualPosFromUi(int pos);
    Q_INVOKABLE void setPercentagePosFromUi(int pos);
    Q_INVOKABLE void goToInitialPos();
    // Captured log.
    Q_INVOKABLE void agingSaveLog();
    Q_INVOKABLE void agingClearLog();
    // Aging test: starts a run, or ends the active one.
    Q_INVOKABLE void agingStartStop(const QStringList& actionNames, const QVariantList& intervalList, int repeatCount,
                                    bool infiniteRepeat, bool actionCheck);
    // Temperature watches.
    Q_INVOKABLE void startTempMonitor();
    Q_INVOKABLE void stopTempMonitor();
    Q_INVOKABLE void startTimer();
    Q_INVOKABLE void stopTimer();
    // Speed tests, joint self check and their report.
    Q_INVOKABLE void testSpeed1();
    Q_INVOKABLE void testSpeed2();
    Q_INVOKABLE void youCheck();
    Q_INVOKABLE void exportSpeedReport();
    // Gesture check.
    Q_INVOKABLE void loadGestureAction(const QString& name);
    Q_INVOKABLE void playGestureAction(const QVariantList& positions);

    // The debug model's periodic update: the active joint's position,
    // velocity, error word and load, then every joint's position and
    // temperature; and every joint's current in 0.01 A.
    void updateMotorData(std::vector<int> motorValues, std::vector<uint16_t> jointPositions,
                         std::vector<int8_t> jointTemperatures);
    void updateCurrentValues(std::vector<int16_t> currents);
    // The answer of the "smcAgingSaveLog" save dialog.
    void onAgingSaveLogFileSelected(const QString& path);

    int activeJoint() const { return activeJoint_; }
    std::vector<uint16_t> jointPositions() const { return jointPositions_; }
    std::vector<int8_t> jointTemperatures() const;
    std::vector<int16_t> jointCurrents() const { return jointCurrents_; }
    int lastErrorCode() const;

    // Replaces the waits and the time of day of the tests; for tests only,
    // before any test has started.
    void setClockForTests(std::shared_ptr<SingleMotorClock> clock);
    // The tasks the tests run as; for tests only.
    LongTasks& tasksForTests() { return tasks_; }
    // True while a self check runs; a second one is refused meanwhile.
    bool selfCheckRunning() const { return selfCheck_.isRunning(); }

    // Written by the debug model: the session of a connected hand that offers
    // the private interface (an ended one without such a hand), and the
    // hand's identity for the reports.
    void setHandSession(HandSession session) { handSession_ = std::move(session); }
    HandSession handSession() const { return handSession_; }
    // The session handed over is open.
    bool handReady() const { return handSession_.isBound() && !handSession_.isLost(); }
    QString serialNumber;
    QString deviceModel;
    QString softwareVersion;
    QString hardwareVersion;

signals:
    void currentJointChanged();
    void actualPositionChanged();
    void percentagePositionChanged();
    void dataChanged();
    void temperaturesChanged();
    void visibleAxisCountChanged();
    void actionListChanged();
    void agingRunningChanged();
    void agingLogChanged();
    void actionCheckChanged();
    void tempTimerTextChanged();
    void tempMonitorRunningChanged();
    void speed1ResultChanged();
    void speed2ResultChanged();
    void speedTestRunningChanged();
    void timerIntervalTextChanged();
    void timerRunningChanged();
    void gesturePositionsChanged();

    void gestureActionLoaded(QVariantList positions);
    void setActualPosSignal(uint8_t id, uint16_t pos);
    void setPercentagePosSignal(uint8_t id, uint16_t pos);
    void flashNodeSignal(int id);
    void send_all_pos_signal(std::vector<uint16_t> pos);
    void recv_all_pos_signal();
    // true: a joint was too hot.
    void setTemperatureFlag(bool ret);
    void stateTransitionSignal(int index, QList<int> values);
    // The aging run's verdict: false when a device error or the loss of the
    // hand ended it.
    void Aging_test_results(bool ret);
    // Speed test verdict; flag 0 four fingers, flag 1 thumb.
    void sendTestTimeFlag(bool ret, int flag);
    void send_initial_position_signal();
    void warningRequested(QString title, QString message);
    void infoRequested(QString title, QString message);
    void agingSaveLogFileRequested();

public slots:
    void refreshActionList();

private slots:
    void onCaptureTick();

private:
    HandSession handSession_ = HandSession::ended();
    void refreshCurrentText();
    QDateTime now() const;
    void startAgingTest();
    void stopAgingTest(bool passed);
    void finishAgingRun(const std::shared_ptr<AgingRun>& run, bool passed);
    void startWatch(bool timer);
    void stopWatch(bool timer);
    void finishWatchHot(bool timer, const LongTask& run);
    void startSpeedTest(int flag);
    void finishSpeedTest(int flag, quint32 elapsedMs, bool handLost);
    void setBool(bool& member, bool value, void (SingleMotorControlBackend::*changed)());

    // The tasks, on their own threads: they read shared_ and reach this
    // object only through their context's posts.
    void runAgingTask(TaskContext& context, const std::shared_ptr<AgingRun>& run);
    void runWatchTask(TaskContext& context, int periodSeconds, bool timer);
    void runSpeedTask(TaskContext& context, int flag);
    void runSelfCheckTask(TaskContext& context);

    int currentJoint_ = 1;
    int actualPosition_ = 0;
    int percentagePosition_ = 0;
    QString positionText_;
    QString velocityText_;
    int errorCode_ = 0;
    QString loadText_;
    QString currentText_ = QStringLiteral("N/A");
    QVariantList temperatures_;
    int visibleAxisCount_ = 10;
    QStringList actionList_;
    LogLinesModel* agingLogLines_ = new LogLinesModel(this);
    bool actionCheck_ = false;
    QString tempTimerText_ = QStringLiteral("30");
    bool tempMonitorRunning_ = false;
    QString speed1Result_;
    QString speed2Result_;
    bool speedTestRunning_ = false;
    QString timerIntervalText_ = QStringLiteral("60");
    bool timerRunning_ = false;
    QVariantList gesturePositions_;

    int activeJoint_ = 1;
    std::vector<uint16_t> jointPositions_;
    std::vector<int16_t> jointCurrents_;

    // Aging run set-up, as the last agingStartStop passed it.
    std::vector<std::vector<uint16_t>> agingActions_;
    std::array<int, 4> agingIntervals_{1000, 1000, 1000, 1000};
    int repeatCount_ = 0;
    bool endlessRepeat_ = false;
    bool agingActionCheck_ = false;
    std::shared_ptr<AgingRun> agingRun_; // the active run, null when idle
    QString agingStartTime_;
    QList<QStringList> reportRows_;

    // The running watch of each kind; invalid while that watch is idle.
    LongTask monitorRun_;
    LongTask timerRun_;
    LongTask selfCheck_;

    std::unique_ptr<CaptureStreamBuf> captureBuffer_;
    QTimer* captureTimer_ = nullptr;
    // Last: it ends first.
    LongTasks tasks_{this};
};

} // namespace corvane::hmi
