#pragma once

// Shared rig of the poll tests: simulated hands, a worker running on a thread
// of its own, and readers of the simulated library's call journal.

#include "kaldor/SimControl.h"
#include "support/SimJournal.h"
#include "kaldor/kaldor.h"

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace polltest {

namespace sdk = corvane::kaldor;
namespace sim = corvane::kaldor::sim;

template <typename T = sdk::KaldorM1>
std::unique_ptr<T> makeHand()
{
    return T::createHandByZlgcan(sdk::HandType::Right, 1, uint8_t(0), uint8_t(0));
}

inline std::unique_ptr<sdk::KaldorM4> makeKaldorM4()
{
    return sdk::KaldorM4::createHandByZlgcan(sdk::HandType::Right, 1, uint8_t(0), uint8_t(0), "127.0.0.1", 9000);
}

inline sim::Fault fault(sim::FaultKind kind, const char* op, int count = 1, int skip = 0, int latencyMs = 0)
{
    sim::Fault f;
    f.kind = kind;
    f.operation = op;
    f.count = count;
    f.skip = skip;
    f.latencyMs = latencyMs;
    return f;
}

inline sim::Fault latency(const char* op, int ms, int count = 1)
{
    return fault(sim::FaultKind::Latency, op, count, 0, ms);
}

// Journal lines of one hand, optionally only those of one operation.
inline QStringList calls(const sdk::Kaldor& hand, const char* op = nullptr)
{
    return kbtest::journalTexts(op ? op : "", sim::handId(hand));
}

inline int countOf(const sdk::Kaldor& hand, const char* op) { return int(calls(hand, op).size()); }

// A KaldorM1 whose mixed set-point answers can be scripted; it shares the
// simulated device of a real hand, which must outlive it.
class ScriptedHand : public sdk::KaldorM1 {
public:
    explicit ScriptedHand(sdk::Kaldor& device)
        : sdk::KaldorM1(std::shared_ptr<sdk::detail::SimHand>(sdk::simOf(&device), [](sdk::detail::SimHand*) {}))
    {
    }

    std::optional<std::vector<sdk::JointFeedback>> mixAnswer;
    std::optional<sdk::JointFeedback> singleAnswer;

    std::vector<sdk::JointFeedback> MixControlByPT(const std::vector<uint16_t>& positions,
                                                   const std::vector<uint16_t>& torques) override
    {
        auto real = sdk::KaldorM1::MixControlByPT(positions, torques);
        return mixAnswer ? *mixAnswer : real;
    }
    sdk::JointFeedback SetJointMixCtrlPT(uint8_t joint, uint16_t position, uint16_t torque) override
    {
        auto real = sdk::KaldorM1::SetJointMixCtrlPT(joint, position, torque);
        return singleAnswer ? *singleAnswer : real;
    }
};

// A worker object moved to a thread of its own; torn down in the order an
// owner must use: the worker's timers stop on its thread, then the thread
// ends, then the worker is deleted.
template <typename Worker>
class WorkerRig {
public:
    WorkerRig()
        : worker(new Worker)
    {
        thread.setObjectName(QStringLiteral("TestPollThread"));
        worker->moveToThread(&thread);
        thread.start();
    }
    ~WorkerRig()
    {
        if (worker) {
            onWorker([this] { stopOnThread(); });
            thread.quit();
            thread.wait();
            delete worker;
        }
    }

    // Runs fn on the worker's thread and waits for it.
    void onWorker(const std::function<void()>& fn)
    {
        QMetaObject::invokeMethod(worker, fn, Qt::BlockingQueuedConnection);
    }
    // Waits until every event queued for the worker so far has run.
    void flush()
    {
        onWorker([] {});
    }

    Worker* worker;
    QThread thread;

private:
    void stopOnThread()
    {
        if constexpr (requires(Worker* w) { w->pausePollingAndWaitIdle(); })
            worker->pausePollingAndWaitIdle();
    }
};

} // namespace polltest
