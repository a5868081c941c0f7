#include "backends/engineering/AgingTestBackend.h"

#include "app/AppPaths.h"
#include "app/FileLog.h"
#include "app/RunLog.h"
#include "backends/control/ActionConfigService.h"
#include "backends/engineering/AxisSimpleBackend.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>

#include <algorithm>
#include <chrono>

namespace corvane::hmi {

namespace {

constexpr uint8_t kGrapnelG3 = 5;
constexpr int kTesterPasses = 10;

const QString kLostLine = QStringLiteral("Device error or disconnected, test stopped. Error code: %1");

const char* const kTactileRegions[] = {"拇指", "食指", "中指", "无名指", "小指"};

// A region's values as cells, held to `count` values (0 where one is missing).
void appendRegion(QStringList& row, const QList<int>& values, int count)
{
    for (int i = 0; i < count; ++i)
        row.append(QString::number(i < values.size() ? values.at(i) : 0));
}

} // namespace

AgingTestBackend::AgingTestBackend(QObject* parent)
    : QObject(parent)
    , csvLog_(std::make_unique<RunLog>(this, [this](const QString& path, const QString& reason) {
        // Once per run, in the test's log, and the status strip no longer
        // shows the file as good.
        qWarning().noquote() << "[AgingTestBackend] CSV log:" << reason;
        appendLogLine(tr("CSV 写入失败: %1").arg(path));
        emit csvLogStatsChanged();
    }))
{
    statsTimer_.setInterval(kStatsIntervalMs);
    connect(&statsTimer_, &QTimer::timeout, this, [this] {
        // After the run, until its writer has handled its last rows: the
        // strip then shows what became of each of them.
        const bool last = !csvActive_.load() && csvLog_->writer()->isFinished();
        updateCsvStats(false);
        if (last)
            statsTimer_.stop();
    });
    connect(this, &AgingTestBackend::sendLogInterface, this, &AgingTestBackend::recvLogClicked);
    connect(this, &AgingTestBackend::sendTesterCount, this, &AgingTestBackend::recvTesterCountSlot);
}

AgingTestBackend::~AgingTestBackend()
{
    // The players end first and drop what they still have on its way; no
    // signal is emitted from here.
    run_.shutdown();
    tester_.shutdown();
    csvActive_.store(false);
    statsTimer_.stop();
    // Deleting a writer lets it write every queued row first.
    csvLog_.reset();
}

int AgingTestBackend::torqueDefault() const { return productType_ == kGrapnelG3 ? 3000 : 300; }

int AgingTestBackend::torqueMax() const { return productType_ == kGrapnelG3 ? 6500 : 1000; }

void AgingTestBackend::init(int jointCount, const QList<AxisSimpleBackend*>& tiles, uint8_t productType)
{
    jointCount_ = jointCount;
    productType_ = productType;
    axisBackends_.clear();
    for (AxisSimpleBackend* tile : tiles)
        axisBackends_.append(tile);
}

void AgingTestBackend::setConnected(bool connected, HandSession session)
{
    if (connected)
        session_ = std::move(session);
    else
        endHandTasks();
}

void AgingTestBackend::endHandTasks()
{
    // Stopped first: the run's pause wakes and a step still on its way is
    // taken back, even if the hand comes back before the run looks.
    session_ = HandSession::ended();
    tester_.stop();
    if (!running_)
        return;
    appendLogLine(kLostLine.arg(deviceErrorCode_));
    stopTest();
}

void AgingTestBackend::refreshActionList()
{
    ActionConfigService* store = ActionConfigService::instance();
    if (!store)
        return;
    const QStringList names = store->actionNamesWithNone();
    if (names == agingActionList_)
        return;
    agingActionList_ = names;
    emit agingActionListChanged();
}

void AgingTestBackend::appendLogLine(const QString& text)
{
    agingLogLines_->appendLine(text);
    emit agingLogChanged();
}

void AgingTestBackend::agingClearLogClicked()
{
    if (agingLogLines_->isEmpty())
        return;
    agingLogLines_->clear();
    emit agingLogChanged();
}

void AgingTestBackend::recvLogClicked(QString s)
{
    appendLogLine(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HH-mm-ss")) + QStringLiteral(": ")
                  + s);
}

void AgingTestBackend::recvTesterCountSlot(int count)
{
    const QString text = QString::number(count);
    if (text == agingCountText_)
        return;
    agingCountText_ = text;
    emit agingCountTextChanged();
}

void AgingTestBackend::setRunning(bool running)
{
    if (running == running_)
        return;
    running_ = running;
    emit agingRunningChanged();
}

ActionCycle::Hooks AgingTestBackend::stepHooks()
{
    ActionCycle::Hooks hooks;
    hooks.stepTaken = [this](const std::vector<uint16_t>&, std::size_t) { emit sendAllPosSignal(); };
    hooks.step = [this](const std::vector<uint16_t>& positions, std::size_t, int) { sendStep(positions); };
    return hooks;
}

void AgingTestBackend::agingStartStopClicked(const QStringList& actionNames, const QVariantList& intervalList,
                                             int repeatCount, const QVariantList& torques, bool compoundControl,
                                             bool infiniteRepeat)
{
    if (running_) {
        stopTest();
        return;
    }

    const int defaultTorque = torqueDefault();
    const int maxTorque = torqueMax();
    torques_.clear();
    for (int i = 0; i < jointCount_; ++i) {
        int value = i < torques.size() ? torques.at(i).toInt() : defaultTorque;
        value = std::min(value, maxTorque);
        torques_.push_back(uint16_t(std::max(value, 0)));
    }
    positionOnly_.store(compoundControl);
    infiniteRepeat_ = infiniteRepeat;
    repeatCount_ = repeatCount;

    steps_.clear();
    intervals_.clear();
    ActionConfigService* store = ActionConfigService::instance();
    for (qsizetype h = 0; h < actionNames.size(); ++h) {
        const QString& name = actionNames.at(h);
        if (name == QLatin1String("None") || name.isEmpty() || !store)
            continue;
        std::vector<uint16_t> positions = store->actionPositions(name);
        if (positions.empty())
            continue;
        if (jointCount_ > 0)
            positions.resize(std::size_t(jointCount_), 0);
        steps_.append(positions);
        intervals_.push_back(h < intervalList.size() ? intervalList.at(h).toInt() : 1000);
    }
    if (steps_.isEmpty()) {
        emit warningRequested(tr("警告"), tr("未选择任何动作"));
        return;
    }

    openCsvLog();
    setRunning(true);
    speeds_.assign(std::size_t(std::max(jointCount_, 0)), kSpeed);

    // Each step takes its interval, then 200 ms; the run hands its steps,
    // counts and end to the UI thread, and a step on its way when the run
    // ends is not sent.
    ActionCycle::Plan plan;
    plan.steps.assign(steps_.begin(), steps_.end());
    plan.pauses = intervals_;
    plan.settleMs = kStepPauseMs;
    // Signed: a negative count ends the run before its first cycle.
    plan.cycles = repeatCount_;
    plan.endless = infiniteRepeat_;
    ActionCycle::Hooks hooks = stepHooks();
    hooks.deviceOk = [this] { return deviceErrorCode_ == 0; };
    hooks.cycleCompleted = [this](int completed) { emit sendTesterCount(completed); };
    hooks.ended = [this](ActionCycle::End end, int) {
        appendLogLine(end == ActionCycle::End::Completed ? QStringLiteral("Execution count completed")
                                                         : kLostLine.arg(deviceErrorCode_));
        stopTest();
    };
    run_.start(std::move(plan), std::move(hooks), session_);
    appendLogLine(QStringLiteral("测试开始"));
}

void AgingTestBackend::stopTest()
{
    if (!running_)
        return;
    appendLogLine(QStringLiteral("Test ended, total cycles: %1").arg(run_.cyclesBegun()));
    setRunning(false);
    closeCsvLog();
    if (run_.stop())
        qDebug() << "Test exited";
}

void AgingTestBackend::sendStep(const std::vector<uint16_t>& positions)
{
    if (positions.empty())
        return;
    std::vector<uint16_t> sent = positions;
    if (jointCount_ != 0)
        sent.resize(std::size_t(std::max(jointCount_, 0)), 0);
    // Each joint's value is held to its tile's range, as action playback
    // does, so the hand gets what the tiles show.
    for (const QPointer<AxisSimpleBackend>& tile : axisBackends_) {
        if (!tile)
            continue;
        const int k = tile->axisIndex();
        if (k >= 1 && std::size_t(k) <= sent.size())
            sent[std::size_t(k - 1)] =
                uint16_t(std::min<int>(sent[std::size_t(k - 1)], std::clamp(tile->maxPosition(), 0, 0xFFFF)));
    }
    if (positionOnly_.load()) {
        emit allPositionSetRequested(sent);
    } else {
        std::vector<int16_t> speed(std::size_t(std::max(jointCount_, 0)), kSpeed);
        std::vector<uint16_t> torques(std::size_t(std::max(jointCount_, 0)), 0);
        std::copy_n(speeds_.begin(), std::min(speeds_.size(), speed.size()), speed.begin());
        std::copy_n(torques_.begin(), std::min(torques_.size(), torques.size()), torques.begin());
        emit allPosSpeedTorqueSetRequested(sent, speed, torques);
    }
    for (const QPointer<AxisSimpleBackend>& tile : axisBackends_) {
        if (!tile)
            continue;
        const int n = tile->axisIndex();
        if (n >= 1 && std::size_t(n) <= positions.size() && std::size_t(n) <= sent.size())
            tile->setCommandPosition(sent[std::size_t(n - 1)]);
    }
}

void AgingTestBackend::recvTesterDataClicked(TestActionArguments data)
{
    // The tester needs a pause for every step it plays.
    if (data.positions.isEmpty() || data.intervals.size() < std::size_t(data.positions.size()))
        return;
    positionOnly_.store(true);
    // Ten passes through the steps, plain position requests, nothing counted
    // or logged; a new record replaces a tester run still playing.
    ActionCycle::Plan plan;
    plan.steps.assign(data.positions.begin(), data.positions.end());
    plan.pauses = data.intervals;
    plan.cycles = kTesterPasses;
    tester_.stop();
    tester_.start(std::move(plan), stepHooks(), session_);
}

void AgingTestBackend::recvTesterStopClicked() { tester_.stop(); }

// ---- CSV log ----

void AgingTestBackend::setAgingLogRecordEnabled(bool enabled)
{
    if (enabled == agingLogRecordEnabled_)
        return;
    agingLogRecordEnabled_ = enabled;
    emit agingLogRecordEnabledChanged();
    // Switched on during a run whose writer has already failed, it is told.
    csvLog_->setRecording(enabled);
}

void AgingTestBackend::setDeviceInfo(const QString& serialNumber, const QString& firmwareVersion)
{
    serialNumber_ = serialNumber;
    firmwareVersion_ = firmwareVersion;
}

QString AgingTestBackend::csvLogStatusText() const
{
    return tr("CSV队列: %1，入队: %2，出队: %3，成功: %4，失败: %5")
        .arg(csvPending_)
        .arg(csvEnqueued_)
        .arg(csvDequeued_)
        .arg(csvWritten_)
        .arg(csvFailed_);
}

void AgingTestBackend::openCsvLog()
{
    // Device texts go into the name cleaned, so no serial number or version
    // can leave the folder or make a name the file system refuses.
    const QString stated = QStringLiteral("SDK_%1_f%2_%3")
                               .arg(sanitizeFileComponent(serialNumber_), sanitizeFileComponent(firmwareVersion_),
                                    QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    const QString folder = exportDir() + QStringLiteral("/aging_test");
    QDir().mkpath(folder);
    // A run started within the second of the last one gets a file of its own.
    const QString name = FileLog::freeBaseName(folder, stated);
    csvBasePath_ = folder + QLatin1Char('/') + name;

    // The columns are fixed for the whole run: every row has them.
    csvJoints_ = std::max(jointCount_, 0);
    csvTactile_ = tactileLoggingEnabled_;
    QStringList header{QStringLiteral("时间")};
    for (const char* quantity : {"位置", "电流", "温度"})
        for (int j = 1; j <= csvJoints_; ++j)
            header.append(QStringLiteral("%1#%2").arg(j).arg(QString::fromUtf8(quantity)));
    if (csvTactile_) {
        for (const char* region : kTactileRegions)
            for (int i = 1; i <= kFingerPoints; ++i)
                header.append(QStringLiteral("%1_%2").arg(QString::fromUtf8(region)).arg(i));
        for (int i = 1; i <= kPadPoints; ++i)
            header.append(QStringLiteral("掌心_%1").arg(i));
        for (int i = 1; i <= kPadPoints; ++i)
            header.append(QStringLiteral("手背_%1").arg(i));
    }
    pendingRow_.clear();
    // With recording off, a folder that cannot be made is told when
    // recording is switched on during the run.
    csvLog_->setRecording(agingLogRecordEnabled_);
    csvLog_->begin(folder, name, header);
    csvActive_.store(true);
    updateCsvStats(true);
    if (!statsTimer_.isActive())
        statsTimer_.start();
}

bool AgingTestBackend::csvLogWriteFailed() const { return csvLog_->failed(); }

FileLog* AgingTestBackend::fileLog() const { return csvLog_->writer(); }

void AgingTestBackend::closeCsvLog()
{
    csvActive_.store(false);
    pendingRow_.clear();
    csvLog_->end();
    updateCsvStats(true);
}

void AgingTestBackend::recordJointFeedback(const std::vector<uint16_t>& positions,
                                           const std::vector<int16_t>& currents,
                                           const std::vector<int16_t>& temperatures)
{
    if (!csvLog_->writer()->isRunning() || !csvActive_.load() || !agingLogRecordEnabled_)
        return;
    pendingRow_.clear();
    for (int j = 0; j < csvJoints_; ++j)
        pendingRow_.append(QString::number(std::size_t(j) < positions.size() ? positions[std::size_t(j)] : 0));
    for (int j = 0; j < csvJoints_; ++j)
        pendingRow_.append(QString::number(std::size_t(j) < currents.size() ? currents[std::size_t(j)] : 0));
    for (int j = 0; j < csvJoints_; ++j)
        pendingRow_.append(
            QString::number(std::size_t(j) < temperatures.size() ? temperatures[std::size_t(j)] : 0));
    if (csvTactile_) {
        // The row waits for this poll's tactile data while the pressure
        // window is open; closed, its tactile columns carry 0s.
        if (tactileLoggingEnabled_)
            return;
        for (int region = 0; region < 7; ++region)
            appendRegion(pendingRow_, {}, region < 5 ? kFingerPoints : kPadPoints);
    }
    writePendingRow();
}

void AgingTestBackend::recordTactileData(const QList<int>& thumb, const QList<int>& indexFinger,
                                         const QList<int>& middleFinger, const QList<int>& ringFinger,
                                         const QList<int>& pinkyFinger, const QList<int>& palm,
                                         const QList<int>& back)
{
    if (!csvLog_->writer()->isRunning() || !csvActive_.load() || !agingLogRecordEnabled_ || !tactileLoggingEnabled_)
        return;
    // A run without tactile columns never gets tactile cells, and tactile
    // values only complete a row whose joint part is waiting.
    if (!csvTactile_ || pendingRow_.isEmpty())
        return;
    appendRegion(pendingRow_, thumb, kFingerPoints);
    appendRegion(pendingRow_, indexFinger, kFingerPoints);
    appendRegion(pendingRow_, middleFinger, kFingerPoints);
    appendRegion(pendingRow_, ringFinger, kFingerPoints);
    appendRegion(pendingRow_, pinkyFinger, kFingerPoints);
    appendRegion(pendingRow_, palm, kPadPoints);
    appendRegion(pendingRow_, back, kPadPoints);
    writePendingRow();
}

void AgingTestBackend::writePendingRow()
{
    if (pendingRow_.isEmpty())
        return;
    csvLog_->writer()->enqueueRow(pendingRow_, false);
    pendingRow_.clear();
}

void AgingTestBackend::updateCsvStats(bool force)
{
    FileLog* log = csvLog_ ? csvLog_->writer() : nullptr;
    const int pending = log ? log->pendingCount() : 0;
    const qulonglong enqueued = log ? qulonglong(log->enqueuedCount()) : 0;
    const qulonglong dequeued = log ? qulonglong(log->dequeuedCount()) : 0;
    const qulonglong written = log ? qulonglong(log->writtenCount()) : 0;
    const qulonglong failed = log ? qulonglong(log->failedCount()) : 0;
    const bool changed = pending != csvPending_ || enqueued != csvEnqueued_ || dequeued != csvDequeued_
        || written != csvWritten_ || failed != csvFailed_;
    csvPending_ = pending;
    csvEnqueued_ = enqueued;
    csvDequeued_ = dequeued;
    csvWritten_ = written;
    csvFailed_ = failed;
    if (changed || force)
        emit csvLogStatsChanged();
}

} // namespace corvane::hmi
