// The two pool tasks of the control hub: the action tester and the sequence
// player. Each run has its own TaskRun (stop flag, wake-up, finished flag), so
// a new start never shares state with an older task that is still ending.
// The tasks only wait; every step is posted back to the UI thread, which
// sends it through dispatchPositions (or the gesture request) only while that
// run is still the current one.

#include "app/LongTasks.h"
#include "backends/control/ActionConfigService.h"
#include "backends/control/ControlPanelBackend.h"

#include <QDebug>
#include <QMetaObject>
#include <QThreadPool>

#include <algorithm>
#include <chrono>

namespace corvane::hmi {

// ---- TaskRun ----

void ControlPanelBackend::TaskRun::requestStop()
{
    {
        std::lock_guard lock(mutex);
        stopRequested = true;
    }
    wake.notify_all();
}

bool ControlPanelBackend::TaskRun::stopped()
{
    std::lock_guard lock(mutex);
    return stopRequested;
}

bool ControlPanelBackend::TaskRun::waitFor(int ms)
{
    std::unique_lock lock(mutex);
    if (ms > 0)
        wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopRequested; });
    return !stopRequested;
}

bool ControlPanelBackend::TaskRun::waitForResponse(const std::atomic<bool>& responded, int ms)
{
    std::unique_lock lock(mutex);
    wake.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stopRequested || responded.load(); });
    return !stopRequested && responded.load();
}

void ControlPanelBackend::TaskRun::markFinished()
{
    {
        std::lock_guard lock(mutex);
        finished = true;
        active.store(false);
    }
    wake.notify_all();
}

void ControlPanelBackend::TaskRun::waitFinished()
{
    std::unique_lock lock(mutex);
    if (!wake.wait_for(lock, std::chrono::seconds(3), [this] { return finished; })) {
        qWarning() << "[ControlPanelBackend] task still running after 3 s, waiting for it to end";
        wake.wait(lock, [this] { return finished; });
    }
}

void ControlPanelBackend::trackRun(const std::shared_ptr<TaskRun>& run)
{
    liveRuns_.erase(std::remove_if(liveRuns_.begin(), liveRuns_.end(),
                                   [](const std::shared_ptr<TaskRun>& r) {
                                       std::lock_guard lock(r->mutex);
                                       return r->finished;
                                   }),
                    liveRuns_.end());
    run->active.store(true);
    liveRuns_.push_back(run);
}

// ---- tester entries ----

void ControlPanelBackend::addActionEntry()
{
    actionEntries_.append(QVariantMap{{QStringLiteral("name"), QString()}, {QStringLiteral("interval"), 1000}});
    emit actionEntriesChanged();
}

void ControlPanelBackend::removeActionEntry(int index)
{
    if (index < 0 || index >= actionEntries_.size())
        return;
    actionEntries_.removeAt(index);
    emit actionEntriesChanged();
}

void ControlPanelBackend::setActionEntry(int index, const QString& name, int interval)
{
    if (index < 0 || index >= actionEntries_.size())
        return;
    const QVariantMap entry = actionEntries_.at(index).toMap();
    if (entry.value(QStringLiteral("name")).toString() == name
        && entry.value(QStringLiteral("interval")).toInt() == interval)
        return;
    actionEntries_[index] = QVariantMap{{QStringLiteral("name"), name}, {QStringLiteral("interval"), interval}};
}

// ---- tester ----

void ControlPanelBackend::toggleTester(const QVariantList& entries, int repeatCount, bool infiniteLoop)
{
    if (!connected()) {
        appendLog(tr("开始失败：设备未连接（s/s 控制面板）"));
        return;
    }
    if (testerRunning_.load()) {
        stopTester();
        return;
    }
    auto run = std::make_shared<TesterRun>();
    ActionConfigService* store = ActionConfigService::instance();
    for (const QVariant& v : entries) {
        const QVariantMap entry = v.toMap();
        const QString name = entry.value(QStringLiteral("name")).toString();
        const int interval = entry.value(QStringLiteral("interval")).toInt();
        if (name.isEmpty() || name == QLatin1String("None") || !store)
            continue;
        std::vector<uint16_t> positions = store->actionPositions(name);
        if (positions.empty())
            continue;
        run->positions.push_back(std::move(positions));
        run->intervals.append(interval < 200 ? 1000 : interval);
    }
    if (run->positions.empty()) {
        appendLog(tr("开始失败：没有选择任何动作"));
        return;
    }
    run->id = ++nextRunId_;
    run->repeatCount = repeatCount <= 0 ? 1 : repeatCount;
    run->infinite = infiniteLoop;
    testerRunning_.store(true);
    testerCount_.store(0);
    // An older run's task may still be ending; it keeps its own TaskRun.
    testerRun_ = run;
    emit testerRunningChanged();
    trackRun(run);
    longTaskPool()->start([this, run] { runTesterLoop(run); });
    appendLog(tr("动作开始执行..."));
}

void ControlPanelBackend::setTesterRunning(bool running)
{
    if (testerRunning_.load() == running)
        return;
    if (!running) {
        stopTester();
        return;
    }
    testerRunning_.store(true);
    emit testerRunningChanged();
}

void ControlPanelBackend::stopTester()
{
    if (!testerRunning_.load())
        return;
    testerRunning_.store(false);
    if (testerRun_)
        testerRun_->requestStop();
    appendLog(tr("测试停止"));
    emit testerRunningChanged();
}

void ControlPanelBackend::runTesterLoop(const std::shared_ptr<TesterRun>& run)
{
    const size_t steps = run->positions.size();
    size_t stepIndex = 0;
    size_t pause = 0;
    int count = 0;
    const quint64 id = run->id;
    while (!run->stopped()) {
        if (!connected_.load()) {
            QMetaObject::invokeMethod(this, [this, id] { onTesterEnd(id, true); }, Qt::QueuedConnection);
            break;
        }
        if (stepIndex == 0 && count >= run->repeatCount && !run->infinite) {
            QMetaObject::invokeMethod(this, [this, id] { onTesterEnd(id, false); }, Qt::QueuedConnection);
            break;
        }
        // A silent device is waited for in slices; a cycle is counted only
        // once its first step actually goes out.
        if (!deviceResponded_.load() && !run->waitForResponse(deviceResponded_, 500))
            continue;
        if (stepIndex == 0)
            ++count;
        std::vector<uint16_t> positions = run->positions[stepIndex];
        ++stepIndex;
        if (stepIndex == steps)
            stepIndex = 0;
        QMetaObject::invokeMethod(
            this, [this, id, positions = std::move(positions), count]() mutable {
                onTesterStep(id, std::move(positions), count);
            },
            Qt::QueuedConnection);
        run->waitFor(run->intervals.at(static_cast<int>(pause)));
        pause = (pause + 1) % static_cast<size_t>(run->intervals.size());
    }
    run->markFinished();
}

void ControlPanelBackend::onTesterStep(quint64 runId, std::vector<uint16_t> positions, int count)
{
    if (!testerRun_ || testerRun_->id != runId || !testerRunning_.load())
        return;
    if (testerCount_.load() != count) {
        testerCount_.store(count);
        emit testerCountChanged();
    }
    mirrorToSliders(positions);
    dispatchPositions(std::move(positions), true);
}

void ControlPanelBackend::onTesterEnd(quint64 runId, bool error)
{
    if (!testerRun_ || testerRun_->id != runId)
        return;
    if (error)
        appendLog(tr("设备出错或设备断线，测试停止。错误码:") + QString::number(0));
    else
        appendLog(tr("执行次数已完成"));
    stopTester();
}

// ---- sequence player ----

void ControlPanelBackend::seqTogglePlay(int repeatCount, bool loop)
{
    if (seqPlayerRunning_.load()) {
        seqStopPlay();
        return;
    }
    if (playStart_.active) {
        qDebug() << "[ControlPanelBackend] sequence start already waits for gesture positions";
        return;
    }
    if (!connected()) {
        appendLog(tr("播放序列失败：设备未连接"));
        return;
    }
    std::vector<SeqStep> steps;
    QString name;
    {
        std::lock_guard lock(seqStoreMutex_);
        const auto it = sequences_.find(currentSequenceName_);
        if (it != sequences_.end()) {
            steps = it->second.steps;
            name = it->first;
        }
    }
    if (steps.empty()) {
        appendLog(tr("播放序列失败：当前序列为空"));
        return;
    }
    playStart_ = PlayStart{true, std::move(steps), 0, repeatCount, loop, name};
    playStartFetched_ = false;
    emit seqPlayerStartingChanged();
    continuePlayStart();
}

void ControlPanelBackend::continuePlayStart()
{
    while (playStart_.active && playStart_.next < playStart_.steps.size()) {
        SeqStep& step = playStart_.steps[playStart_.next];
        if (!step.positions.empty()) {
            playStartFetched_ = false;
            ++playStart_.next;
            continue;
        }
        if (playStartFetched_) {
            failPlayStart(tr("播放序列失败：步骤 \"%1\" 数据无效").arg(step.name));
            return;
        }
        int g = step.gestureId;
        if (g < 0 && step.source == QLatin1String("preset")) {
            for (const BuiltinPreset& p : builtinPresets_) {
                if (p.name == step.name) {
                    g = p.gestureId;
                    break;
                }
            }
        }
        if (g < 0) {
            step.positions = resolveStepPositions(step.source, step.name);
            playStartFetched_ = true;
            continue;
        }
        if (step.gestureId < 0)
            step.gestureId = g;
        playStartFetched_ = true;
        if (!connected())
            continue;
        // The answer (or the 3 s timer) continues the start; the UI thread
        // keeps running meanwhile, with no nested event loop.
        awaitingGesturePositions_ = true;
        emit getHandGesturePositionsRequest(g);
        gestureWaitTimer_.start();
        return;
    }
    if (playStart_.active)
        finishPlayStart();
}

void ControlPanelBackend::failPlayStart(const QString& message)
{
    playStart_ = PlayStart();
    playStartFetched_ = false;
    awaitingGesturePositions_ = false;
    gestureWaitTimer_.stop();
    emit seqPlayerStartingChanged();
    appendLog(message);
}

void ControlPanelBackend::finishPlayStart()
{
    if (!connected()) {
        failPlayStart(tr("播放序列失败：设备未连接"));
        return;
    }
    auto run = std::make_shared<PlayRun>();
    run->id = ++nextRunId_;
    run->steps = std::make_shared<const std::vector<SeqStep>>(std::move(playStart_.steps));
    run->repeatCount = playStart_.repeatCount < 1 ? 1 : playStart_.repeatCount;
    run->loop = playStart_.loop;
    const QString name = playStart_.sequenceName;
    playStart_ = PlayStart();
    playStartFetched_ = false;
    emit seqPlayerStartingChanged();

    seqPlayerRunning_.store(true);
    seqPlayerCurrentStep_.store(0);
    seqPlayerCurrentRound_.store(0);
    emit seqPlayerRunningChanged();
    emit seqPlayerCurrentStepChanged();
    emit seqPlayerCurrentRoundChanged();
    playRun_ = run;
    trackRun(run);
    longTaskPool()->start([this, run] { runSequencePlayer(run); });
    appendLog(tr("开始播放序列: %1").arg(name));
}

void ControlPanelBackend::seqStopPlay()
{
    if (!seqPlayerRunning_.load())
        return;
    seqPlayerRunning_.store(false);
    if (playRun_)
        playRun_->requestStop();
    emit seqPlayerRunningChanged();
    appendLog(tr("序列播放已停止"));
}

void ControlPanelBackend::runSequencePlayer(const std::shared_ptr<PlayRun>& run)
{
    const quint64 id = run->id;
    const std::vector<SeqStep>& steps = *run->steps;
    int rounds = 0;
    enum class End { Normal, LinkLost, DeviceError } end = End::Normal;
    if (!run->stopped()) {
        while (end == End::Normal && (run->loop || rounds < run->repeatCount)) {
            for (size_t j = 0; j < steps.size(); ++j) {
                if (run->stopped())
                    break;
                if (deviceErrorCode_.load() != 0) {
                    end = End::DeviceError;
                    break;
                }
                if (!connected_.load()) {
                    end = End::LinkLost;
                    break;
                }
                if (!deviceResponded_.load() && !run->waitForResponse(deviceResponded_, 500))
                    continue;
                const SeqStep& step = steps[j];
                QMetaObject::invokeMethod(
                    this, [this, id, j, gesture = step.gestureId, positions = step.positions]() mutable {
                        onPlayerStep(id, static_cast<int>(j), gesture, std::move(positions));
                    },
                    Qt::QueuedConnection);
                if (step.delayMs > 0)
                    run->waitFor(step.delayMs);
            }
            if (end != End::Normal)
                break;
            ++rounds;
            QMetaObject::invokeMethod(this, [this, id, rounds] { onPlayerRound(id, rounds); }, Qt::QueuedConnection);
            if (run->stopped())
                break;
        }
    }
    // Every way out clears the running state on the UI thread.
    QMetaObject::invokeMethod(this, [this, id, end] {
        if (end == End::Normal) {
            onPlayerEnd(id);
            return;
        }
        if (!playRun_ || playRun_->id != id)
            return;
        if (end == End::DeviceError)
            appendLog(tr("序列播放失败：设备错误，错误码:") + QString::number(deviceErrorCode_.load()));
        else
            appendLog(tr("序列播放失败：设备未连接"));
        seqStopPlay();
    }, Qt::QueuedConnection);
    run->markFinished();
}

void ControlPanelBackend::onPlayerStep(quint64 runId, int index, int gestureId, std::vector<uint16_t> positions)
{
    if (!playRun_ || playRun_->id != runId || !seqPlayerRunning_.load())
        return;
    seqPlayerCurrentStep_.store(index);
    emit seqPlayerCurrentStepChanged();
    if (gestureId >= 0)
        emit setHandGestureRequest(gestureId);
    else
        dispatchPositions(positions, true);
    if (!positions.empty())
        mirrorToSliders(positions);
}

void ControlPanelBackend::onPlayerRound(quint64 runId, int round)
{
    if (!playRun_ || playRun_->id != runId)
        return;
    seqPlayerCurrentRound_.store(round);
    emit seqPlayerCurrentRoundChanged();
}

void ControlPanelBackend::onPlayerEnd(quint64 runId)
{
    if (!playRun_ || playRun_->id != runId)
        return;
    if (seqPlayerRunning_.load()) {
        seqPlayerRunning_.store(false);
        emit seqPlayerRunningChanged();
    }
    appendLog(tr("序列播放完成"));
}

} // namespace corvane::hmi
