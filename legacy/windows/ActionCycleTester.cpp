/*
 * Plays a plan's steps in turn on a worker thread and ends when the cycles are used up, the device
 * check fails or a caller stops it. start() puts the plan and hooks into a shared Run, which the
 * thread holds for itself while the owner keeps it as the current one. Both ways of ending meet in
 * stopRun(), where the running flag lets one caller through.
 */
#include "legacy/windows/ActionCycleTester.h"

ActionCycleTester::~ActionCycleTester()
{
    stopAndJoin();
}

void ActionCycleTester::join()
{
    // A stopped run wakes at once and only posts its last queued signals, so
    // this wait is short.
    if (thread.joinable())
        thread.join();
}

bool ActionCycleTester::start(Plan plan, Hooks hooks)
{
    if (running)
        return false;
    join();
    auto run = std::make_shared<Run>();
    run->plan = std::move(plan);
    run->hooks = std::move(hooks);
    running = true;
    current = run;
    thread = std::thread([this, run] { loop(run); });
    return true;
}

bool ActionCycleTester::stopRun(const std::shared_ptr<Run>& run)
{
    // The exchange decides between a stop by the owner and the loop's own end, so the stopped hook
    // runs once for a run.
    if (!running.exchange(false))
        return false;
    if (run) {
        {
            // Set under the lock, or the loop could test the flag, miss the notify and sleep out
            // its pause.
            std::lock_guard<std::mutex> lock(run->pauseLock);
            run->stopRequest = true;
        }
        run->wakeUp.notify_all();
        if (run->hooks.stopped)
            run->hooks.stopped();
    }
    return true;
}

bool ActionCycleTester::stop()
{
    return stopRun(current);
}

void ActionCycleTester::stopAndJoin()
{
    stop();
    join();
}

void ActionCycleTester::loop(std::shared_ptr<Run> run)
{
    const Plan& plan = run->plan;
    const Hooks& hooks = run->hooks;
    size_t stepIndex = 0;
    int cycles = 0;
    while (!run->stopRequest) {
        if (!hooks.deviceOk()) {
            hooks.ended(End::DeviceFault);
            stopRun(run);
            return;
        }
        if (stepIndex == 0) {
            // With repeatCount 2 the count goes 0, 1, 2, and the third arrival here ends the run.
            if (cycles >= plan.repeatCount && !hooks.endless()) {
                hooks.ended(End::Completed);
                stopRun(run);
                return;
            }
            ++cycles;
            hooks.cycleStarted(cycles);
        }
        const std::vector<uint16_t> positions = plan.steps[stepIndex];
        const int pause = plan.pauses.value(int(stepIndex), 1000);
        stepIndex = (stepIndex + 1) % plan.steps.size();
        hooks.step(positions);

        std::unique_lock<std::mutex> lock(run->pauseLock);
        run->wakeUp.wait_for(lock, std::chrono::milliseconds(pause), [&] { return run->stopRequest.load(); });
    }
}
