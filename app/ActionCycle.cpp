#include "app/ActionCycle.h"

#include <atomic>

namespace corvane::hmi {

// One run: what its task plays, handed over at the start, and its counts.
struct ActionCycle::Run {
    Plan plan;
    Hooks hooks;
    std::atomic<bool> endless{false};
    std::atomic<int> begun{0};
    std::atomic<int> completed{0};
};

ActionCycle::ActionCycle(QObject* owner) : tasks_(owner) {}

ActionCycle::~ActionCycle() { shutdown(); }

void ActionCycle::shutdown()
{
    stop();
    tasks_.shutdown();
}

bool ActionCycle::start(Plan plan, Hooks hooks, HandSession hand)
{
    if (running_ || plan.steps.empty())
        return false;
    auto run = std::make_shared<Run>();
    run->endless.store(plan.endless);
    run->plan = std::move(plan);
    run->hooks = std::move(hooks);
    LongTask task = tasks_.start([this, run](TaskContext& context) { play(context, run); }, hand);
    if (!task.isValid())
        return false;
    // The end a run posts names its run: a later run is not ended by it.
    run_ = run;
    task_ = task;
    running_ = true;
    return true;
}

bool ActionCycle::stop()
{
    if (!running_)
        return false;
    running_ = false;
    task_.stop();
    return true;
}

int ActionCycle::cyclesBegun() const { return run_ ? run_->begun.load() : 0; }

int ActionCycle::cyclesCompleted() const { return run_ ? run_->completed.load() : 0; }

void ActionCycle::setEndless(bool endless)
{
    if (run_)
        run_->endless.store(endless);
}

void ActionCycle::finish(const std::shared_ptr<Run>& run, End end)
{
    // A run stopped meanwhile has had its end from whoever stopped it.
    if (run != run_ || !running_ || task_.stopRequested())
        return;
    running_ = false;
    if (run->hooks.ended)
        run->hooks.ended(end, run->begun.load());
}

void ActionCycle::play(TaskContext& context, const std::shared_ptr<Run>& run)
{
    const Plan& plan = run->plan;
    const Hooks& hooks = run->hooks;
    // The end is posted plainly: a run that lost its hand still tells its
    // owner; finish() drops the end of a run that was stopped.
    const auto end = [&](End why) { context.post([this, run, why] { finish(run, why); }); };
    std::size_t index = 0;
    for (;;) {
        if (context.stopped()) {
            if (context.handLost())
                end(End::HandLost);
            return;
        }
        if (hooks.deviceOk && !hooks.deviceOk()) {
            end(End::DeviceFault);
            return;
        }
        if (index == 0 && !run->endless.load() && run->begun.load() >= plan.cycles) {
            end(End::Completed);
            return;
        }
        if (hooks.ready && !hooks.ready()) {
            // A cycle begins only once its first step can go out.
            if (!context.waitUntil(hooks.ready, hooks.readyPollMs))
                continue;
        }
        if (index == 0) {
            const int cycle = ++run->begun;
            if (hooks.cycleStarted)
                context.post([run, cycle] { run->hooks.cycleStarted(cycle); });
        }
        const std::vector<uint16_t>& positions = plan.steps[index];
        if (hooks.stepTaken)
            hooks.stepTaken(positions, index);
        if (hooks.step)
            context.postUnlessStopped([run, index, cycle = run->begun.load()] {
                run->hooks.step(run->plan.steps[index], index, cycle);
            });
        context.wait(index < plan.pauses.size() ? plan.pauses[index] : plan.defaultPauseMs);
        if (++index == plan.steps.size()) {
            index = 0;
            // Counted also when a stop cut the pause short: the cycle's steps
            // all went out.
            const int completed = ++run->completed;
            if (hooks.cycleCompleted)
                context.post([run, completed] { run->hooks.cycleCompleted(completed); });
        }
        context.wait(plan.settleMs);
    }
}

} // namespace corvane::hmi
