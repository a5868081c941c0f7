// The single-motor tests of SingleMotorControlBackend: aging run, temperature
// watches, speed tests, joint self check, and their reports.

#include "backends/tests/SingleMotorControlBackend.h"
#include "backends/tests/SingleMotorShared.h"

#include "app/AppPaths.h"
#include "app/SaveFile.h"
#include "app/xlsx/XlsxDocument.h"
#include "backends/control/ActionConfigService.h"

#include <QDebug>
#include <QDir>

#include <algorithm>

namespace corvane::hmi {

namespace {

// Lines from the test tasks come through here too, and they land in whichever capture buffer was
// installed last, or on plain standard output when there is none.
void writeLine(const QString& text) { stdout_capture::writeLine(text.toStdString()); }

// The serial number's part of a report file name: cleaned for the file
// system; an empty serial number stays empty, so the name reads "_<time>.xlsx".
QString serialPart(const QString& serialNumber)
{
    return serialNumber.isEmpty() ? QString() : sanitizeFileComponent(serialNumber);
}

QString ensureFolder(const QString& folder)
{
    if (!QDir(folder).exists())
        QDir().mkpath(folder);
    return folder;
}

const QString kTimeFormat = QStringLiteral("yyyy-MM-dd_HH-mm-ss");

// The speed test swings between these two poses: entries 4, 5, 7 and 9 (from zero) travel between
// 100 and 4055, entries 3, 6 and 8 stay at 2048, and the first three shift only a little.
const std::vector<uint16_t> kSpeedPoseA{970, 2007, 4056, 2048, 100, 100, 2048, 100, 2048, 100};
const std::vector<uint16_t> kSpeedPoseB{910, 1990, 4055, 2048, 4055, 4055, 2048, 4055, 2048, 4055};
const uint16_t kSelfCheckStart[10]{910, 300, 300, 300, 300, 300, 300, 300, 300, 300};
// Paired by index with kSelfCheckStart. An end need not lie above its start: the ninth entry goes
// from 300 down to 39.
const uint16_t kSelfCheckEnd[10]{4087, 4087, 3963, 2026, 4094, 4094, 2072, 4094, 39, 4093};

constexpr int kSpeedRounds = 10;
// Limit for the whole run: 10 rounds of 2 moves make 20 moves, and 16000 / 20 = 800 ms is the
// per-move figure in kSpeedReportLimitMs. A change to kSpeedRounds has to be carried into this
// limit and into the divisor in finishSpeedTest.
constexpr quint32 kSpeedPassLimitMs = 16000;
constexpr double kSpeedReportLimitMs = 800;
constexpr int kAgingHotCelsius = 60;
constexpr int kReportHotCelsius = 50;
constexpr int kWatchHotCelsius = 60;
constexpr int kWatchStopHotCelsius = 40;

int msecsSinceMidnight(const QDateTime& t)
{
    return t.isValid() && t.time().isValid() ? t.time().msecsSinceStartOfDay() : 0;
}

} // namespace

// ---- aging run ----

void SingleMotorControlBackend::agingStartStop(const QStringList& actionNames, const QVariantList& intervalList,
                                               int repeatCount, bool infiniteRepeat, bool actionCheck)
{
    // The same call starts and stops. A run in progress is ended here as passed, and the arguments
    // of that call are ignored.
    if (agingRun_) {
        stopAgingTest(true);
        return;
    }
    agingActionCheck_ = actionCheck;
    agingActions_.clear();
    ActionConfigService* store = ActionConfigService::instance();
    for (const QString& name : actionNames) {
        // Names without stored positions are dropped as well, a few lines down. A null store drops
        // every name, which ends in the warning below.
        if (name == QLatin1String("None") || name.isEmpty() || !store)
            continue;
        std::vector<uint16_t> positions = store->actionPositions(name);
        if (!positions.empty())
            agingActions_.push_back(std::move(positions));
    }
    std::vector<int> intervals;
    for (const QVariant& v : intervalList)
        intervals.push_back(v.toInt());
    repeatCount_ = repeatCount;
    endlessRepeat_ = infiniteRepeat;
    if (agingActions_.empty()) {
        emit warningRequested(QStringLiteral("警告"), QStringLiteral("未选择任何动作"));
        return;
    }
    // Places without a given interval get 1000 ms: {500, 700} fills the first two and leaves 1000
    // in the rest. A value that is no number arrives as 0, which startAgingTest turns into 1000
    // for the run.
    for (std::size_t k = 0; k < agingIntervals_.size(); ++k)
        agingIntervals_[k] = k < intervals.size() ? intervals[k] : 1000;
    startAgingTest();
}

void SingleMotorControlBackend::startAgingTest()
{
    if (!handReady() || agingRun_)
        return;
    if (agingActions_.empty()) {
        emit warningRequested(QStringLiteral("警告"), QStringLiteral("未选择任何动作"));
        return;
    }
    auto run = std::make_shared<AgingRun>();
    run->actions = agingActions_;
    for (std::size_t k = 0; k < agingIntervals_.size(); ++k)
        run->taskIntervals[k] = agingIntervals_[k] <= 0 ? 1000 : agingIntervals_[k];
    run->repeatCount = repeatCount_;
    run->endless = endlessRepeat_;
    // Stored before the task starts, because finishAgingRun compares its run with this pointer; a
    // non-null pointer is also what marks a test as running.
    agingRun_ = run;
    emit agingRunningChanged();
    writeLine(QStringLiteral("测试开始"));
    agingStartTime_ = now().toString(kTimeFormat);
    reportRows_.clear();
    reportRows_.append({QStringLiteral("SN"), QStringLiteral("测试项"), QStringLiteral("开始时间"),
                        QStringLiteral("结束时间"), QStringLiteral("测试次数"), QStringLiteral("最高温度"),
                        QStringLiteral("动作1时间"), QStringLiteral("动作2时间"), QStringLiteral("动作3时间"),
                        QStringLiteral("动作4时间")});
    // Bound to the hand it starts on: a loss at any moment of the run ends it
    // at once, even when the hand is back before the task looks, since the
    // steps sent meanwhile never reached it.
    run->task = tasks_.start([this, run](TaskContext& context) { runAgingTask(context, run); }, handSession_);
}

// Sends the actions in order until the repeats are used up, an error code appears, the hand is
// lost or the run is stopped. The end is posted to finishAgingRun, except after a plain stop,
// where there is nothing left to report.
void SingleMotorControlBackend::runAgingTask(TaskContext& context, const std::shared_ptr<AgingRun>& run)
{
    Shared& shared = *shared_;
    const auto errorEnd = [&] {
        writeLine(QStringLiteral("设备出错，测试停止。错误码: %1").arg(shared.lastErrorCode.load()));
        context.post([this, run] { finishAgingRun(run, false); });
    };
    // A lost hand also counts as stopped, so it is excepted here: it has to go on and report a
    // failed end, while an ordinary stop leaves quietly.
    if (context.stopped() && !context.handLost())
        return;
    if (shared.lastErrorCode != 0)
        return errorEnd();
    const std::size_t actionCount = run->actions.size();
    std::size_t slot = 0;
    for (;;) {
        if (context.handLost())
            return errorEnd();
        if (context.stopped())
            return;
        // Index 0 marks the start of a cycle, and cycleCount rises when a cycle begins. With a
        // repeat count of 2 and three actions, six poses go out, then the next visit finds 2 >= 2
        // and finishes as passed. A run stopped halfway therefore counts its unfinished cycle, and
        // a repeat count of 0 without endless mode passes with no pose sent.
        if (run->actionIndex == 0) {
            if (run->cycleCount >= uint32_t(run->repeatCount) && !run->endless) {
                context.post([this, run] { finishAgingRun(run, true); });
                return;
            }
            ++run->cycleCount;
        }
        // Heat is only logged here, again at each step while it lasts; the run goes on.
        if (shared.anyTemperatureAbove(kAgingHotCelsius))
            writeLine(QStringLiteral("温度超过60摄氏度"));
        const std::vector<uint16_t> positions = run->actions[run->actionIndex];
        if (++run->actionIndex >= actionCount)
            run->actionIndex = 0;
        context.postUnlessStopped([this, positions] { emit send_all_pos_signal(positions); });
        // Only the first four actions of a cycle have an interval of their own; a fifth one waits
        // just kAgingStepExtraMs.
        if (slot < run->taskIntervals.size())
            shared.sleepMs(context, run->taskIntervals[slot]);
        if (!context.stopped())
            shared.sleepMs(context, kAgingStepExtraMs);
        // Goes back to the top of the loop, where a lost hand is told apart from a plain stop.
        if (context.stopped())
            continue;
        // Keeps step with actionIndex, which has already moved on: from here both name the next
        // action, and both are 0 after the last one.
        slot = slot + 1 < actionCount ? slot + 1 : 0;
        if (shared.lastErrorCode != 0)
            return errorEnd();
    }
}

void SingleMotorControlBackend::finishAgingRun(const std::shared_ptr<AgingRun>& run, bool passed)
{
    // A run ended on the UI thread meanwhile (or replaced by a new one) keeps its own end.
    if (agingRun_ == run)
        stopAgingTest(passed);
}

void SingleMotorControlBackend::stopAgingTest(bool passed)
{
    if (!agingRun_)
        return;
    // Moving the pointer out leaves agingRun_ null before any signal is emitted, so a nested stop
    // returns at the check above and an end already posted by the task no longer matches. The
    // local pointer keeps the run alive until the report is done.
    const std::shared_ptr<AgingRun> run = std::move(agingRun_);
    const uint32_t cycles = run->cycleCount;
    writeLine(QStringLiteral("测试结束, 共循环测试%1次").arg(cycles));
    run->task.stop();
    emit agingRunningChanged();
    emit Aging_test_results(passed);

    const QString folder = ensureFolder(exportDir() + QStringLiteral("/aging_test"));
    const QString endTime = now().toString(kTimeFormat);
    // Named to the second of the start: a run started within the same second
    // as the last one keeps that one's report and takes a name of its own.
    const QString path = freeFileName(folder + QLatin1Char('/') + serialPart(serialNumber) + QLatin1Char('_') +
                                          agingStartTime_ + QStringLiteral(".xlsx"),
                                      QStringLiteral(".xlsx"));
    const std::vector<int8_t> temps = shared_->temperatures();
    const int highest = temps.empty() ? 0 : int(*std::max_element(temps.begin(), temps.end()));
    // The order must match the header row built in startAgingTest: six fixed cells, then one for
    // each interval.
    QStringList data{serialNumber,        QStringLiteral("老化测试"), agingStartTime_, endTime,
                     QString::number(cycles), QString::number(highest)};
    for (int interval : agingIntervals_)
        data << QString::number(interval);
    reportRows_.append(data);
    for (std::size_t n = 0; n < temps.size(); ++n) {
        reportRows_.append({QString::number(n + 1) + QLatin1Char('#'), QString::number(int(temps[n])),
                            temps[n] > kReportHotCelsius ? QStringLiteral("温度过高") : QStringLiteral("温度正常")});
    }
    xlsx::Document doc;
    xlsx::Format format;
    format.setFontSize(16);
    for (int r = 0; r < reportRows_.size(); ++r)
        for (int c = 0; c < reportRows_[r].size(); ++c)
            doc.write(r + 1, c + 1, reportRows_[r][c], format);
    if (!doc.saveAs(path))
        qDebug() << "[SingleMotorControlBackend]" << "导出失败！" << path << doc.errorString();
    reportRows_.clear();
}

// ---- temperature watches ----

void SingleMotorControlBackend::startTempMonitor() { startWatch(false); }
void SingleMotorControlBackend::stopTempMonitor() { stopWatch(false); }
void SingleMotorControlBackend::startTimer() { startWatch(true); }
void SingleMotorControlBackend::stopTimer() { stopWatch(true); }

// The flag picks one of two watches, each with its own interval text, task handle and running
// property; they can run side by side. Unlike the tests that move joints, the task is started
// without handSession_.
void SingleMotorControlBackend::startWatch(bool timer)
{
    if (!handReady())
        return;
    bool ok = false;
    int seconds = (timer ? timerIntervalText_ : tempTimerText_).toInt(&ok, 10);
    // Text that is not a whole number, or a number below 1, falls back to a default: "0" or "abc"
    // gives 60 s for the timer and 30 s for the monitor.
    if (!ok || seconds < 1)
        seconds = timer ? 60 : 30;
    // Each watch runs one task at a time: a start while it runs replaces the
    // running task, which ends at once.
    LongTask& current = timer ? timerRun_ : monitorRun_;
    current.stop();
    if (timer)
        setBool(timerRunning_, true, &SingleMotorControlBackend::timerRunningChanged);
    else
        setBool(tempMonitorRunning_, true, &SingleMotorControlBackend::tempMonitorRunningChanged);
    current = tasks_.start([this, seconds, timer](TaskContext& context) { runWatchTask(context, seconds, timer); });
}

// Looks at the temperatures, then sleeps one period, until it is stopped or finds a hot reading.
// The results of sleepMs can be ignored because each pass begins with the stopped check.
void SingleMotorControlBackend::runWatchTask(TaskContext& context, int periodSeconds, bool timer)
{
    Shared& shared = *shared_;
    shared.sleepMs(context, kWatchFirstLookMs);
    for (;;) {
        if (context.stopped())
            return;
        if (shared.anyTemperatureAbove(kWatchHotCelsius)) {
            writeLine(QStringLiteral("当前电机温度超过设定温度，测温实验停止 !"));
            context.post([this, timer, run = context.task()] { finishWatchHot(timer, run); });
            return;
        }
        // Widened before multiplying: 3,000,000 s would be 3,000,000,000 ms, more than a 32-bit
        // int holds.
        shared.sleepMs(context, qint64(periodSeconds) * 1000);
    }
}

void SingleMotorControlBackend::finishWatchHot(bool timer, const LongTask& run)
{
    // A watch stopped or restarted meanwhile has had its verdict already.
    LongTask& current = timer ? timerRun_ : monitorRun_;
    if (!(current == run))
        return;
    current = LongTask();
    if (timer)
        setBool(timerRunning_, false, &SingleMotorControlBackend::timerRunningChanged);
    else
        setBool(tempMonitorRunning_, false, &SingleMotorControlBackend::tempMonitorRunningChanged);
    emit setTemperatureFlag(true);
}

void SingleMotorControlBackend::stopWatch(bool timer)
{
    if (!handReady())
        return;
    // Only this watch's task ends; the other watch runs on.
    LongTask& current = timer ? timerRun_ : monitorRun_;
    current.stop();
    // With the handle emptied, a hot verdict the stopped task had already posted no longer matches
    // in finishWatchHot and is dropped, so it cannot follow the one sent below. That one uses the
    // lower limit of 40: a joint at 45 lets a watch run on but raises the flag on a stop.
    current = LongTask();
    if (timer)
        setBool(timerRunning_, false, &SingleMotorControlBackend::timerRunningChanged);
    else
        setBool(tempMonitorRunning_, false, &SingleMotorControlBackend::tempMonitorRunningChanged);
    emit setTemperatureFlag(shared_->anyTemperatureAbove(kWatchStopHotCelsius));
}

// ---- speed tests and self check ----

void SingleMotorControlBackend::testSpeed1() { startSpeedTest(0); }
void SingleMotorControlBackend::testSpeed2() { startSpeedTest(1); }

void SingleMotorControlBackend::startSpeedTest(int flag)
{
    if (!handReady())
        return;
    setBool(speedTestRunning_, true, &SingleMotorControlBackend::speedTestRunningChanged);
    tasks_.start([this, flag](TaskContext& context) { runSpeedTask(context, flag); }, handSession_);
}

// Times the 20 moves as a whole with the clock from Shared, which tests can replace. The end is
// posted even when the loop was cut short, because finishSpeedTest is what clears the running
// flag.
void SingleMotorControlBackend::runSpeedTask(TaskContext& context, int flag)
{
    Shared& shared = *shared_;
    const int t0 = msecsSinceMidnight(shared.now());
    for (int round = 0; round < kSpeedRounds && !context.stopped(); ++round) {
        for (int half = 0; half < 2 && !context.stopped(); ++half) {
            // flag and half are captured by value, since the loop may have moved on when the
            // posted call runs. Flag 0 alternates whole poses; any other flag moves only target 3,
            // between 100 and 4055.
            context.postUnlessStopped([this, flag, half] {
                if (flag == 0)
                    emit send_all_pos_signal(half == 0 ? kSpeedPoseA : kSpeedPoseB);
                else
                    emit setPercentagePosSignal(3, half == 0 ? 100 : 4055);
            });
            shared.sleepMs(context, kSpeedMoveWaitMs);
        }
    }
    const quint32 elapsed = quint32(msecsSinceMidnight(shared.now()) - t0);
    // The hand lost at any moment of the run ends it and voids its verdict,
    // even when it was back before the end; the moves stop there.
    const bool lost = context.handLost();
    context.post([this, flag, elapsed, lost] { finishSpeedTest(flag, elapsed, lost); });
}

void SingleMotorControlBackend::finishSpeedTest(int flag, quint32 elapsedMs, bool handLost)
{
    // A run cut short by the loss of its hand measured nothing: the last
    // result stays.
    const QString result = QString::number(elapsedMs / 20);
    if (!handLost && flag == 0 && result != speed1Result_) {
        speed1Result_ = result;
        emit speed1ResultChanged();
    } else if (!handLost && flag == 1 && result != speed2Result_) {
        speed2Result_ = result;
        emit speed2ResultChanged();
    }
    // Reached after a lost hand as well: the running flag has to drop, and the test is then
    // reported as not passed.
    setBool(speedTestRunning_, false, &SingleMotorControlBackend::speedTestRunningChanged);
    emit sendTestTimeFlag(!handLost && elapsedMs < kSpeedPassLimitMs, flag);
}

void SingleMotorControlBackend::youCheck()
{
    // One self check at a time: two would move the joints in turn.
    if (selfCheck_.isRunning()) {
        qDebug() << "[SingleMotorControlBackend] self check already running";
        return;
    }
    // Bound to the hand it starts on: without one, or once it is lost, the
    // check sends nothing, also to a hand connected later.
    selfCheck_ = tasks_.start([this](TaskContext& context) { runSelfCheckTask(context); }, handSession_);
}

// Joints count from 1 and the tables from 0, hence j - 1. Ten joints take 19 waits: one after each
// start position and one after each end position except the last.
void SingleMotorControlBackend::runSelfCheckTask(TaskContext& context)
{
    Shared& shared = *shared_;
    for (int j = 1; j <= 10; ++j) {
        const auto move = [&](uint16_t position) {
            context.postUnlessStopped([this, j, position] { emit setActualPosSignal(uint8_t(j), position); });
        };
        if (context.stopped())
            return;
        move(kSelfCheckStart[j - 1]);
        if (!shared.sleepMs(context, kSelfCheckWaitMs))
            return;
        move(kSelfCheckEnd[j - 1]);
        if (j < 10)
            shared.sleepMs(context, kSelfCheckWaitMs);
    }
}

void SingleMotorControlBackend::exportSpeedReport()
{
    if (speed1Result_.isEmpty() || speed2Result_.isEmpty()) {
        emit infoRequested(tr("警告"), tr("当前没有运动测试数据"));
        return;
    }
    const QString folder = ensureFolder(exportDir() + QStringLiteral("/joint_speed"));
    const QString ts = now().toString(kTimeFormat);
    const QString path = folder + QLatin1Char('/') + serialPart(serialNumber) + QLatin1Char('_') + ts +
                         QStringLiteral(".xlsx");
    // Judges the stored per-move average in milliseconds: "801" fails, "800" passes.
    const auto verdict = [](const QString& result) {
        return result.toDouble() > kSpeedReportLimitMs ? QStringLiteral("不合格") : QStringLiteral("合格");
    };
    // The order is crossed: the thumb row shows the second speed test (flag 1), the four-finger
    // row the first (flag 0).
    const QList<QStringList> rows{
        {QStringLiteral("SN"), QStringLiteral("测试项目"), QStringLiteral("设备型号"), QStringLiteral("软件版本"),
         QStringLiteral("硬件版本"), QStringLiteral("测试时间")},
        {serialNumber, QStringLiteral("运动速度测试"), deviceModel, softwareVersion, hardwareVersion, ts},
        {QStringLiteral("测试数据")},
        {QStringLiteral("关节运动速度"), QStringLiteral("测试数据"), QStringLiteral("是否合格")},
        {QStringLiteral("大拇指"), speed2Result_, verdict(speed2Result_)},
        {QStringLiteral("四指"), speed1Result_, verdict(speed1Result_)},
    };
    xlsx::Document doc;
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            doc.write(r + 1, c + 1, rows[r][c]);
    if (!doc.saveAs(path)) {
        qDebug() << "[SingleMotorControlBackend]" << "导出失败！" << path << doc.errorString();
        return;
    }
    emit infoRequested(tr("提示"), tr("导出成功，导出位置位于：%1").arg(path));
}

} // namespace corvane::hmi
