#pragma once

// The cyclic action tester of the tool's pages and windows: plays a list of
// steps (joint positions) in turn, each followed by its own pause, for a
// number of cycles or without end, until it is stopped, its device reports a
// fault or the hand it started on goes away.
//
// Threading rule. An ActionCycle belongs to its owner's thread: start, stop,
// isRunning and the waits are called there. Each run is a long task of the
// cycle's own group (app/LongTasks.h), bound to the hand session it was
// started with, so a disconnect ends it at once, pauses included. Of the
// hooks, deviceOk, ready and stepTaken run on the run's thread; the others run
// on the owner's thread, in the order the run reached them. A step still on
// its way when the run is stopped or loses its hand is dropped, so nothing of
// a stopped run reaches a later hand; the counts of cycles begun and completed
// are still shown.
// Declare the cycle after whatever its run-thread hooks use: its destructor
// stops the run and waits for it.

#include "app/LongTasks.h"

#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QObject;

namespace corvane::hmi {

class ActionCycle {
public:
    struct Plan {
        std::vector<std::vector<uint16_t>> steps;
        // Pause after each step in ms; a step without an entry pauses
        // defaultPauseMs. A pause of 0 or less does not wait.
        std::vector<int> pauses;
        int defaultPauseMs = 0;
        // A further pause after every step, after the step's own pause and the
        // completion of its cycle.
        int settleMs = 0;
        // Cycles to play unless endless; a count of 0 or less plays none.
        qint64 cycles = 1;
        // Read at the start of every cycle; setEndless() changes it mid-run.
        bool endless = false;
    };

    // Why a run ended by itself.
    enum class End { Completed, DeviceFault, HandLost };

    struct Hooks {
        // Run's thread, before every step: false ends the run (DeviceFault).
        std::function<bool()> deviceOk;
        // Run's thread, before every step: whether the device can take it now.
        // A step that is not ready is waited for up to readyPollMs (a stop ends
        // the wait; LongTask::notify wakes it), then the run looks at
        // everything again.
        std::function<bool()> ready;
        int readyPollMs = 500;
        // Run's thread, as each step leaves the run (for observers).
        std::function<void(const std::vector<uint16_t>& positions, std::size_t index)> stepTaken;
        // Owner's thread: a cycle began; its number counts from 1.
        std::function<void(int cycle)> cycleStarted;
        // Owner's thread: send this step; cycle is the number of its cycle.
        std::function<void(const std::vector<uint16_t>& positions, std::size_t index, int cycle)> step;
        // Owner's thread: the last step's pause of a cycle has passed.
        std::function<void(int completed)> cycleCompleted;
        // Owner's thread, once: the run ended by itself (its cycles done, a
        // device fault, its hand lost). Not called after stop().
        std::function<void(End end, int cyclesBegun)> ended;
    };

    // owner: whose thread the owner-side hooks run on.
    explicit ActionCycle(QObject* owner);
    ~ActionCycle();
    ActionCycle(const ActionCycle&) = delete;
    ActionCycle& operator=(const ActionCycle&) = delete;

    // Starts a run bound to `hand`. False, and nothing starts, while a run is
    // active or when the plan has no step.
    bool start(Plan plan, Hooks hooks, HandSession hand = HandSession());
    // Ends the active run at once, in a pause too; its ended hook is not
    // called. False when no run was active.
    bool stop();
    // A run was started and has neither been stopped nor delivered its end.
    bool isRunning() const { return running_; }
    // The run's task has not returned yet (also after stop(), briefly).
    bool taskAlive() const { return task_.isRunning(); }
    // Wakes the run's wait for a ready device to look again.
    void notify() const { task_.notify(); }
    // Waits for the run's task to return; false when timeoutMs passed first.
    bool waitForTask(int timeoutMs) const { return task_.wait(timeoutMs); }
    // Counts of the current or last run; any thread.
    int cyclesBegun() const;
    int cyclesCompleted() const;
    // Any thread; the running run reads it at the start of its next cycle.
    void setEndless(bool endless);
    // Stops the run, drops what it still has on its way and returns once its
    // task has ended; for an owner whose destructor tears down what the
    // run-thread hooks use. The cycle starts nothing afterwards.
    void shutdown();

private:
    struct Run;

    void play(TaskContext& context, const std::shared_ptr<Run>& run);
    void finish(const std::shared_ptr<Run>& run, End end);

    std::shared_ptr<Run> run_;
    LongTask task_;
    bool running_ = false;
    LongTasks tasks_;
};

} // namespace corvane::hmi
