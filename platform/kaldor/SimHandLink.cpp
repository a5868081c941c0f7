// The link of a simulated hand: attaching it to a hand object, its loss, and
// the gate every call passes (journal line, communication-log line, injected
// fault), with the link settings a caller makes.

#include "SimHand.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace corvane::kaldor::detail {

// Connects a simulated hand to its hand object and takes calls through gate() before they reach
// the device model. The gate records the call first, so a call that then fails is still logged,
// applies at most one fault and finally checks the link. Log lines go to a thread started on
// demand, which keeps slow sinks from holding up callers. detach() drops the shared flag, then
// ends a running update and the log thread.
void SimHand::attach(std::atomic<uint8_t>* connectedFlag)
{
    std::lock_guard l(m_);
    connectedFlag_ = connectedFlag;
    if (connectedFlag_)
        *connectedFlag_ = linkUp_ ? 1 : 0;
}

void SimHand::detach()
{
    {
        std::lock_guard l(m_);
        // Once this is cleared, setLinkUp() no longer writes to the hand object's flag.
        connectedFlag_ = nullptr;
        linkUp_ = false;
    }
    // Takes fwM_ and m_ itself, so m_ must be free here. As the link is already down, a stopped
    // update reports TransferTimeout, not Aborted.
    exitUpgradeMode();
    stopComLogThread();
}

void SimHand::setLinkUp(bool up)
{
    {
        std::lock_guard l(m_);
        linkUp_ = up;
        if (connectedFlag_)
            *connectedFlag_ = up ? 1 : 0;
    }
    if (!up) {
        // A running update cannot go on without the device.
        std::lock_guard f(fwM_);
        if (fwRunning_) {
            fwExit_ = true;
            fwCv_.notify_all();
        }
    }
}

bool SimHand::gate(const char* op, const ArgList& args, Kind kind)
{
    const std::string text = std::string(op) + "(" + args.str() + ")";
    journal(id_, op, text);

    // The sink is copied under the lock, so a line goes to the sink in place at the call even if
    // setComLog() replaces it later.
    ComLogSink sink;
    sim::Fault fault;
    bool fired = false;
    {
        std::lock_guard l(m_);
        if (comLogEnabled_ && comLog_)
            sink = comLog_;
        fired = takeFault(faults_, op, className(cls_), fault) != nullptr;
    }
    if (sink)
        queueComLog(std::move(sink), "[kaldor] " + text);

    bool empty = false;
    if (fired) {
        switch (fault.kind) {
        case sim::FaultKind::Throw:
            throw std::runtime_error(fault.message.empty() ? std::string("simulated failure of ") + op
                                                           : fault.message);
        case sim::FaultKind::ThrowOther:
            // Throws a plain std::string, which a handler for std::exception does not catch.
            throw fault.message.empty() ? std::string("simulated failure of ") + op : fault.message;
        case sim::FaultKind::Latency:
            std::this_thread::sleep_for(std::chrono::milliseconds(std::max(0, fault.latencyMs)));
            break;
        case sim::FaultKind::Empty:
            empty = true;
            break;
        case sim::FaultKind::Drop:
            // Takes m_, which is free again here. The link check below then sees the loss in this
            // same call: a read gets its empty answer and a command throws.
            setLinkUp(false);
            break;
        }
    }
    // Local calls do not depend on the link; only an Empty fault makes their answer empty.
    if (kind == Kind::Local)
        return empty;
    bool up;
    {
        std::lock_guard l(m_);
        up = linkUp_;
    }
    if (!up) {
        if (kind == Kind::Command)
            throw std::runtime_error(std::string("device link lost: ") + op);
        return true;
    }
    return empty;
}

void SimHand::queueComLog(ComLogSink sink, std::string line)
{
    std::lock_guard g(logM_);
    if (logStop_)
        return;
    // The thread starts with the first line, so a hand that logs nothing has none.
    if (!logThread_.joinable()) {
        logThread_ = std::thread([this] {
            std::unique_lock lk(logM_);
            for (;;) {
                logCv_.wait(lk, [this] { return logStop_ || !logQueue_.empty(); });
                // Waking to an empty queue means a stop was asked for. Testing the queue, not
                // logStop_, lets waiting lines go out first.
                if (logQueue_.empty())
                    return;
                auto item = std::move(logQueue_.front());
                logQueue_.pop_front();
                // The sink runs unlocked, so a call made from inside it can queue further lines.
                lk.unlock();
                item.first(item.second);
                lk.lock();
            }
        });
    }
    logQueue_.emplace_back(std::move(sink), std::move(line));
    logCv_.notify_one();
}

// Delivers what is queued, then ends the thread; no line comes afterwards.
void SimHand::stopComLogThread()
{
    std::thread t;
    {
        std::lock_guard g(logM_);
        logStop_ = true;
        // Moving the thread out under the lock leaves nothing to join for a second call, such as
        // the destructor's after detach().
        t = std::move(logThread_);
    }
    logCv_.notify_all();
    // A sink may itself bring about the stop. The log thread cannot join itself, so it is detached
    // then.
    if (t.joinable() && t.get_id() != std::this_thread::get_id())
        t.join();
    else if (t.joinable())
        t.detach();
}

void SimHand::setComLog(bool enable, ComLogSink sink)
{
    std::lock_guard l(m_);
    comLogEnabled_ = enable;
    comLog_ = std::move(sink);
}

void SimHand::setRequestInterval(int ms)
{
    std::lock_guard l(m_);
    requestIntervalMs_ = ms;
}

int SimHand::requestInterval()
{
    std::lock_guard l(m_);
    return requestIntervalMs_;
}

void SimHand::setReceiveTimeout(int ms)
{
    std::lock_guard l(m_);
    receiveTimeoutMs_ = ms;
}

void SimHand::setSendTimeout(int ms)
{
    std::lock_guard l(m_);
    sendTimeoutMs_ = ms;
}

} // namespace corvane::kaldor::detail
