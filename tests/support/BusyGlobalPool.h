#pragma once

// Holds the application's global thread pool full while it lives: the pool is
// capped at one thread and that thread waits until the guard goes. Work that
// still gets done meanwhile does not depend on the global pool, as on a small
// machine whose few pool threads other work holds.

#include <QThreadPool>

#include <condition_variable>
#include <memory>
#include <mutex>

class BusyGlobalPool {
public:
    BusyGlobalPool()
        : state_(std::make_shared<State>())
        , oldMax_(QThreadPool::globalInstance()->maxThreadCount())
    {
        QThreadPool* pool = QThreadPool::globalInstance();
        pool->setMaxThreadCount(1);
        pool->start([state = state_] {
            std::unique_lock lock(state->mutex);
            state->holding = true;
            state->changed.notify_all();
            state->changed.wait(lock, [&] { return state->released; });
        });
        std::unique_lock lock(state_->mutex);
        state_->changed.wait(lock, [this] { return state_->holding; });
    }
    ~BusyGlobalPool()
    {
        {
            std::lock_guard lock(state_->mutex);
            state_->released = true;
        }
        state_->changed.notify_all();
        QThreadPool::globalInstance()->setMaxThreadCount(oldMax_);
    }
    BusyGlobalPool(const BusyGlobalPool&) = delete;
    BusyGlobalPool& operator=(const BusyGlobalPool&) = delete;

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool holding = false;
        bool released = false;
    };
    std::shared_ptr<State> state_;
    int oldMax_;
};
