#pragma once

#include <QList>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The cyclic action tester of the legacy panels: plays the chosen steps in
// turn on a thread of its own, each followed by its own pause, for a number
// of cycles or without end. Each run has its own stop request and wake-up,
// and a new run starts only once the previous run's thread has ended, so two
// runs never send at once. The owner reaches its widgets from the hooks only
// through queued signals.
class ActionCycleTester {
public:
    struct Plan {
        std::vector<std::vector<uint16_t>> steps;
        QList<int> pauses; // ms after each step, one per step
        int repeatCount = 1;
    };
    enum class End { Completed, DeviceFault };
    struct Hooks {
        std::function<bool()> deviceOk;              // checked before every step
        std::function<bool()> endless;               // read at the start of each cycle
        std::function<void(int)> cycleStarted;       // the count of cycles begun
        std::function<void(const std::vector<uint16_t>&)> step;
        std::function<void(End)> ended;              // the run ended by itself (tester thread)
        std::function<void()> stopped;               // every stop, on the thread that stops
    };

    ActionCycleTester() = default;
    ~ActionCycleTester();
    ActionCycleTester(const ActionCycleTester&) = delete;
    ActionCycleTester& operator=(const ActionCycleTester&) = delete;

    bool isRunning() const { return running.load(); }
    // False while a run is active.
    bool start(Plan plan, Hooks hooks);
    // Ends the active run at once, also in a pause; false when none runs.
    bool stop();
    // stop(), then waits for the run's thread.
    void stopAndJoin();

private:
    struct Run {
        Plan plan;
        Hooks hooks;
        std::atomic<bool> stopRequest{false};
        std::mutex pauseLock;
        std::condition_variable wakeUp;
    };

    bool stopRun(const std::shared_ptr<Run>& run);
    void loop(std::shared_ptr<Run> run);
    void join();

    std::atomic<bool> running{false};
    std::shared_ptr<Run> current;
    std::thread thread;
};
