// The two long tasks of the control hub: the action tester, a cyclic action
// tester (app/ActionCycle.h), and the sequence player, a long task of the
// hub's own (app/LongTasks.h). Both are bound to the hand session they
// started in and only wait; every step is posted back to the UI thread, which
// sends it through dispatchPositions (or the gesture request) only while that
// run is still the current one.

#include "app/ActionCycle.h"
#include "app/LongTasks.h"
#include "backends/control/ActionConfigService.h"
#include "backends/control/ControlPanelBackend.h"

#include <QDebug>

namespace corvane::hmi {

// ---- tester entries ----

void ControlPanelBackend::addActionEntry()
{
    // The new row has an empty name, which toggleTester passes over, so it plays nothing until
    // setActionEntry gives it one.
    actionEntries_.append(QVariantMap{{QStringLiteral("name"), QString()}, {QStringLiteral("interval"), 1000}});
    emit actionEntriesChanged();
}

void ControlPanelBackend::removeActionEntry(int index)
{
    // An index outside the list, -1 included, changes nothing and raises no signal.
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
    // The row is replaced as a whole. Unlike adding and removing a row, an edit raises no
    // actionEntriesChanged.
    actionEntries_[index] = QVariantMap{{QStringLiteral("name"), name}, {QStringLiteral("interval"), interval}};
}

// ---- tester ----

void ControlPanelBackend::toggleTester(const QVariantList& entries, int repeatCount, bool infiniteLoop)
{
    if (!connected()) {
        appendLog(tr("开始失败：设备未连接（s/s 控制面板）"));
        return;
    }
    // The same call starts and stops: while a run is on, the arguments are ignored and the run is
    // ended.
    if (testerRunning_.load()) {
        stopTester();
        return;
    }
    ActionCycle::Plan plan;
    ActionConfigService* store = ActionConfigService::instance();
    // An entry with no name, the name "None" or no stored positions is dropped together with its
    // interval, so steps and pauses stay paired by index. Three entries with "None" in the middle
    // give two steps and two pauses.
    for (const QVariant& v : entries) {
        const QVariantMap entry = v.toMap();
        const QString name = entry.value(QStringLiteral("name")).toString();
        const int interval = entry.value(QStringLiteral("interval")).toInt();
        if (name.isEmpty() || name == QLatin1String("None") || !store)
            continue;
        std::vector<uint16_t> positions = store->actionPositions(name);
        if (positions.empty())
            continue;
        plan.steps.push_back(std::move(positions));
        // A pause under 200 ms becomes the default of 1000, not the limit: 150 turns into 1000,
        // while 200 stays 200.
        plan.pauses.push_back(interval < 200 ? 1000 : interval);
    }
    if (plan.steps.empty()) {
        appendLog(tr("开始失败：没有选择任何动作"));
        return;
    }
    // Zero or a negative count still plays one cycle.
    plan.cycles = repeatCount <= 0 ? 1 : repeatCount;
    plan.endless = infiniteLoop;

    ActionCycle::Hooks hooks;
    // Read on the tester's thread before every step.
    hooks.deviceOk = [this] { return connected_.load(); };
    // A silent device is waited for in slices; a cycle is counted only once
    // its first step actually goes out.
    hooks.ready = [this] { return deviceResponded_.load(); };
    hooks.readyPollMs = 500;
    // The step's own index is not needed; the cycle number goes on as the count that onTesterStep
    // shows.
    hooks.step = [this](const std::vector<uint16_t>& positions, std::size_t, int cycle) {
        onTesterStep(positions, cycle);
    };
    hooks.ended = [this](ActionCycle::End end, int) { onTesterEnd(end); };
    // A run still ending after its stop is the cycle's to wait for; the
    // new run starts beside it on a thread of its own.
    if (!tester_.start(std::move(plan), std::move(hooks), session_))
        return;
    // Raised only after the start succeeded. Steps reach the UI thread as posted calls, so none
    // can run before this function returns, and onTesterStep finds the flag set.
    testerRunning_.store(true);
    testerCount_.store(0);
    emit testerRunningChanged();
    appendLog(tr("动作开始执行..."));
}

void ControlPanelBackend::setTesterRunning(bool running)
{
    if (testerRunning_.load() == running)
        return;
    // Switching off goes through stopTester, so the cycle itself ends too and not just the flag.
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
    // The flag falls before the stop and the signal. A step already posted is then dropped by
    // onTesterStep, and a slot that calls back into stopTester returns at its first check.
    testerRunning_.store(false);
    tester_.stop();
    appendLog(tr("测试停止"));
    emit testerRunningChanged();
}

void ControlPanelBackend::onTesterStep(const std::vector<uint16_t>& positions, int count)
{
    if (!testerRunning_.load())
        return;
    // The steps of one cycle carry the same count, so the signal comes once per cycle: three
    // actions over two cycles raise it at most twice, not six times.
    if (testerCount_.load() != count) {
        testerCount_.store(count);
        emit testerCountChanged();
    }
    mirrorToSliders(positions);
    dispatchPositions(positions, true);
}

void ControlPanelBackend::onTesterEnd(ActionCycle::End end)
{
    if (end == ActionCycle::End::Completed)
        appendLog(tr("执行次数已完成"));
    else
        appendLog(tr("设备出错或设备断线，测试停止。错误码:") + QString::number(0));
    // A run that ends by itself leaves through the same door as a manual stop, so with the flag
    // still up the log gets the stop line after the reason.
    stopTester();
}

// ---- sequence player ----

void ControlPanelBackend::seqTogglePlay(int repeatCount, bool loop)
{
    if (seqPlayerRunning_.load()) {
        seqStopPlay();
        return;
    }
    // A start may still be waiting for the hand's answer; a second press leaves it alone, since
    // replacing playStart_ would lose the steps already filled in.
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
        // The steps are copied under the lock and the lock is released at once, so later edits of
        // the stored sequence do not reach this play and nothing waits while positions are
        // fetched.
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
    // If no step needs an answer from the hand, the start is finished or refused within this very
    // call.
    continuePlayStart();
}

// Fills in the missing positions of each step, beginning at playStart_.next. It can return halfway
// to wait for the hand; the next call takes up the same step again because all progress is kept in
// playStart_ and playStartFetched_.
void ControlPanelBackend::continuePlayStart()
{
    while (playStart_.active && playStart_.next < playStart_.steps.size()) {
        SeqStep& step = playStart_.steps[playStart_.next];
        if (!step.positions.empty()) {
            // The flag belongs to the current step only; clearing it gives the next step its own
            // single attempt.
            playStartFetched_ = false;
            ++playStart_.next;
            continue;
        }
        // The one attempt was made and the step is still empty, so the whole start is given up.
        // Without this check a step that cannot be resolved would keep the loop going forever.
        if (playStartFetched_) {
            failPlayStart(tr("播放序列失败：步骤 \"%1\" 数据无效").arg(step.name));
            return;
        }
        int g = step.gestureId;
        // A preset step may be stored without its gesture number; it is then looked up by name
        // among the built-in presets.
        if (g < 0 && step.source == QLatin1String("preset")) {
            for (const BuiltinPreset& p : builtinPresets_) {
                if (p.name == step.name) {
                    g = p.gestureId;
                    break;
                }
            }
        }
        // With no gesture to ask the hand about, the positions are resolved here. The next pass
        // either finds them and moves on, or finds none and fails the start.
        if (g < 0) {
            step.positions = resolveStepPositions(step.source, step.name);
            playStartFetched_ = true;
            continue;
        }
        // The number is kept in the step, so onPlayerStep later sends the gesture request rather
        // than the positions.
        if (step.gestureId < 0)
            step.gestureId = g;
        playStartFetched_ = true;
        // Without a link nothing is asked; the next pass sees the attempt used up and fails the
        // start.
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
    // This frees the steps, so a reference into them is dead after this call; continuePlayStart
    // holds one and returns at once. The state is also clean before the signal goes out.
    playStart_ = PlayStart();
    playStartFetched_ = false;
    awaitingGesturePositions_ = false;
    gestureWaitTimer_.stop();
    emit seqPlayerStartingChanged();
    appendLog(message);
}

void ControlPanelBackend::finishPlayStart()
{
    // The link is tested again because it may have dropped while the positions were being fetched.
    if (!connected()) {
        failPlayStart(tr("播放序列失败：设备未连接"));
        return;
    }
    auto run = std::make_shared<PlayRun>();
    // A new number makes everything an older play still posts stale: the handlers compare it with
    // playId_ and return.
    run->id = ++playId_;
    run->steps = std::move(playStart_.steps);
    run->repeatCount = playStart_.repeatCount < 1 ? 1 : playStart_.repeatCount;
    run->loop = playStart_.loop;
    // Taken before playStart_ is reset below, as the closing log line needs it.
    const QString name = playStart_.sequenceName;
    playStart_ = PlayStart();
    playStartFetched_ = false;
    emit seqPlayerStartingChanged();

    // The running flag must be up before the first posted step arrives, or onPlayerStep would drop
    // it.
    seqPlayerRunning_.store(true);
    seqPlayerCurrentStep_.store(0);
    seqPlayerCurrentRound_.store(0);
    emit seqPlayerRunningChanged();
    emit seqPlayerCurrentStepChanged();
    emit seqPlayerCurrentRoundChanged();
    // An older play's task may still be ending; it keeps its own run.
    playTask_ = tasks_.start(
        [this, run = std::shared_ptr<const PlayRun>(std::move(run))](TaskContext& context) {
            runSequencePlayer(context, run);
        },
        session_);
    appendLog(tr("开始播放序列: %1").arg(name));
}

void ControlPanelBackend::seqStopPlay()
{
    if (!seqPlayerRunning_.load())
        return;
    // playId_ stays as it is, so it is this flag that makes onPlayerStep drop the steps already
    // posted.
    seqPlayerRunning_.store(false);
    playTask_.stop();
    emit seqPlayerRunningChanged();
    appendLog(tr("序列播放已停止"));
}

// Runs on the task's own thread. It reads the immutable run and the backend's atomics, and leaves
// every signal, log line and other state to calls posted to the UI thread.
void ControlPanelBackend::runSequencePlayer(TaskContext& context, const std::shared_ptr<const PlayRun>& run)
{
    const quint64 id = run->id;
    const std::vector<SeqStep>& steps = run->steps;
    int rounds = 0;
    enum class End { Normal, LinkLost, DeviceError } end = End::Normal;
    // A stop ends the play as it always did; only a play that lost its hand
    // without being stopped reports the lost link.
    const auto lostLink = [&context] { return context.handLost() && !context.task().stopRequested(); };
    if (!context.stopped()) {
        // With repeatCount 2 and no loop, rounds 0 and 1 are played and the test fails at 2; with
        // loop set the count is not asked.
        while (end == End::Normal && (run->loop || rounds < run->repeatCount)) {
            for (size_t j = 0; j < steps.size(); ++j) {
                if (context.stopped()) {
                    if (lostLink())
                        end = End::LinkLost;
                    break;
                }
                if (deviceErrorCode_.load() != 0) {
                    end = End::DeviceError;
                    break;
                }
                if (!connected_.load()) {
                    end = End::LinkLost;
                    break;
                }
                // A step the device does not answer for within 500 ms is passed over.
                if (!deviceResponded_.load() && !context.waitUntil([this] { return deviceResponded_.load(); }, 500))
                    continue;
                const SeqStep& step = steps[j];
                // The call runs later on the UI thread, so it carries its own copy of the
                // positions, which mutable lets it move on.
                context.postUnlessStopped([this, id, j, gesture = step.gestureId, positions = step.positions]() mutable {
                    onPlayerStep(id, static_cast<int>(j), gesture, std::move(positions));
                });
                if (step.delayMs > 0)
                    context.wait(step.delayMs);
            }
            if (end != End::Normal)
                break;
            ++rounds;
            context.post([this, id, rounds] { onPlayerRound(id, rounds); });
            // A stop breaks out of the step loop only, with end perhaps still Normal, so it is
            // tested again here to leave the round loop as well.
            if (context.stopped()) {
                if (lostLink())
                    end = End::LinkLost;
                break;
            }
        }
    } else if (lostLink()) {
        // The task was stopped before its first step: a lost hand is reported, while a requested
        // stop ends as Normal.
        end = End::LinkLost;
    }
    // Every way out clears the running state on the UI thread.
    context.post([this, id, end] {
        if (end == End::Normal) {
            onPlayerEnd(id);
            return;
        }
        // onPlayerEnd makes this check itself; the failure path needs its own, or an old run would
        // stop the play that followed it.
        if (playId_ != id)
            return;
        if (end == End::DeviceError)
            appendLog(tr("序列播放失败：设备错误，错误码:") + QString::number(deviceErrorCode_.load()));
        else
            appendLog(tr("序列播放失败：设备未连接"));
        seqStopPlay();
    });
}

void ControlPanelBackend::onPlayerStep(quint64 runId, int index, int gestureId, std::vector<uint16_t> positions)
{
    // The number drops steps of an earlier play, the flag those of this play after it was stopped.
    if (playId_ != runId || !seqPlayerRunning_.load())
        return;
    seqPlayerCurrentStep_.store(index);
    emit seqPlayerCurrentStepChanged();
    // A gesture number wins over the positions, which then only move the sliders.
    if (gestureId >= 0)
        emit setHandGestureRequest(gestureId);
    else
        dispatchPositions(positions, true);
    if (!positions.empty())
        mirrorToSliders(positions);
}

void ControlPanelBackend::onPlayerRound(quint64 runId, int round)
{
    if (playId_ != runId)
        return;
    seqPlayerCurrentRound_.store(round);
    emit seqPlayerCurrentRoundChanged();
}

void ControlPanelBackend::onPlayerEnd(quint64 runId)
{
    if (playId_ != runId)
        return;
    // After seqStopPlay the flag is already down, so the change is not signalled a second time.
    if (seqPlayerRunning_.load()) {
        seqPlayerRunning_.store(false);
        emit seqPlayerRunningChanged();
    }
    appendLog(tr("序列播放完成"));
}

} // namespace corvane::hmi
