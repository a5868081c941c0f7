#include "app/LongTasks.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QObject>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <iterator>
#include <mutex>
#include <pthread.h>
#include <system_error>
#include <thread>
#include <vector>

namespace corvane::hmi {

namespace longtask {

struct SessionState {
    std::atomic<bool> lost{false};
    std::mutex mutex;
    std::vector<std::weak_ptr<TaskState>> tasks; // bound to this session; under mutex

    // False when the session has ended already.
    bool attach(const std::shared_ptr<TaskState>& task);
    // Marks the session lost and stops every task bound to it.
    void end();
};

struct Post {
    std::function<void()> run;
    // Set for a post that a stop of this task takes back.
    std::shared_ptr<TaskState> unlessStopped;
};

struct GroupState {
    // Posts. A post is queued under postMutex only while the group is open;
    // the owner's thread takes the queue in one go and runs it.
    std::mutex postMutex;
    bool closed = false;       // under postMutex
    std::deque<Post> posts;    // under postMutex
    QObject* receiver = nullptr; // under postMutex; lives on the owner's thread
    int draining = 0;          // owner's thread only: drains under way
    // Owner's thread only: posts taken from the queue and not run yet. A post
    // that runs an event loop of its own (a modal box) drains again from
    // inside; that drain goes on with these before the newer ones, so the
    // posts still run in the order they were made.
    std::deque<Post> taken;

    // Tasks.
    mutable std::mutex taskMutex;
    std::condition_variable taskEnded;
    std::vector<std::shared_ptr<TaskState>> tasks; // under taskMutex
    bool closing = false;                          // under taskMutex

    std::function<void()> wakeHook; // set before the first start
    // The name its tasks' threads carry: the owner's class, cut to what
    // the system keeps (15 bytes), so a debugger or `top -H` tells them apart.
    std::string threadName;
    std::atomic<bool> hooksOff{false}; // set by shutdown: the owner may be gone

    void post(std::function<void()> run, std::shared_ptr<TaskState> unlessStopped);
    void drain();
    bool allEndedLocked() const;
    bool membersEndedLocked() const;
    void joinEndedLocked();
};

struct TaskState {
    std::shared_ptr<GroupState> group;
    HandSession hand;
    OwnerAccess access = OwnerAccess::Members;
    std::function<void(TaskContext&)> body;
    std::thread thread;        // owner's thread only
    std::thread::id threadId;  // under group->taskMutex

    // Every wait of the task sleeps on cv under mutex. The flags are set
    // first, then the lock is passed through before the wake-up, so a wait
    // that has just found them clear is either still to look again or asleep.
    std::mutex mutex;
    std::condition_variable cv;
    std::atomic<bool> stopFlag{false};
    std::atomic<bool> stopAsked{false};
    std::atomic<bool> lost{false};
    // The body has returned and released what it captured; set under
    // group->taskMutex and mutex.
    std::atomic<bool> done{false};

    void end(bool byLoss)
    {
        (byLoss ? lost : stopAsked).store(true);
        stopFlag.store(true);
        wake();
        if (group->wakeHook && !group->hooksOff.load())
            group->wakeHook();
    }
    void wake()
    {
        { std::lock_guard lock(mutex); }
        cv.notify_all();
    }
};

bool SessionState::attach(const std::shared_ptr<TaskState>& task)
{
    std::lock_guard lock(mutex);
    if (lost.load())
        return false;
    std::erase_if(tasks, [](const std::weak_ptr<TaskState>& t) { return t.expired(); });
    tasks.push_back(task);
    return true;
}

void SessionState::end()
{
    std::vector<std::weak_ptr<TaskState>> bound;
    {
        std::lock_guard lock(mutex);
        if (lost.exchange(true))
            return;
        bound.swap(tasks);
    }
    for (const std::weak_ptr<TaskState>& weak : bound)
        if (std::shared_ptr<TaskState> task = weak.lock())
            task->end(true);
}

namespace {

const QEvent::Type kDrainEvent = QEvent::Type(QEvent::registerEventType());

// Receives the group's wake-ups on the owner's thread. It reads nothing of
// the event: the posts themselves pass through the group's own lock.
class PostReceiver : public QObject {
public:
    explicit PostReceiver(std::weak_ptr<GroupState> group) : group_(std::move(group)) {}

    bool event(QEvent* e) override
    {
        if (std::shared_ptr<GroupState> group = group_.lock())
            group->drain();
        return QObject::event(e);
    }

private:
    std::weak_ptr<GroupState> group_;
};

} // namespace

void runTask(const std::shared_ptr<TaskState>& task)
{
    GroupState& group = *task->group;
    {
        std::lock_guard lock(group.taskMutex);
        task->threadId = std::this_thread::get_id();
    }
    if (!group.threadName.empty())
        pthread_setname_np(pthread_self(), group.threadName.c_str());
    {
        std::function<void(TaskContext&)> body = std::move(task->body);
        TaskContext context(task);
        try {
            body(context);
        } catch (const std::exception& e) {
            qWarning() << "[LongTasks] a task ended by an exception:" << e.what();
        } catch (...) {
            qWarning() << "[LongTasks] a task ended by an unknown exception";
        }
    }
    // Only now, with the body and its captures gone, does the task count as
    // ended: nothing of it can reach the owner any more.
    {
        std::lock_guard groupLock(group.taskMutex);
        std::lock_guard lock(task->mutex);
        task->done.store(true);
    }
    task->cv.notify_all();
    group.taskEnded.notify_all();
}

void GroupState::post(std::function<void()> run, std::shared_ptr<TaskState> unlessStopped)
{
    if (!run)
        return;
    std::lock_guard lock(postMutex);
    if (closed || !receiver)
        return;
    const bool wasEmpty = posts.empty();
    posts.push_back(Post{std::move(run), std::move(unlessStopped)});
    if (wasEmpty)
        QCoreApplication::postEvent(receiver, new QEvent(kDrainEvent));
}

void GroupState::drain()
{
    {
        std::lock_guard lock(postMutex);
        std::move(posts.begin(), posts.end(), std::back_inserter(taken));
        posts.clear();
    }
    ++draining;
    while (!taken.empty()) {
        {
            // A post may end the owner; what follows it is dropped then.
            std::lock_guard lock(postMutex);
            if (closed)
                break;
        }
        Post p = std::move(taken.front());
        taken.pop_front();
        if (p.unlessStopped && p.unlessStopped->stopFlag.load())
            continue;
        p.run();
    }
    if (--draining == 0) {
        bool ended = false;
        {
            std::lock_guard lock(postMutex);
            ended = closed;
        }
        if (ended)
            taken.clear();
    }
}

bool GroupState::allEndedLocked() const
{
    return std::all_of(tasks.begin(), tasks.end(),
                       [](const std::shared_ptr<TaskState>& t) { return t->done.load(); });
}

bool GroupState::membersEndedLocked() const
{
    return std::all_of(tasks.begin(), tasks.end(), [](const std::shared_ptr<TaskState>& t) {
        return t->done.load() || t->access == OwnerAccess::PostsOnly;
    });
}

void GroupState::joinEndedLocked()
{
    // An ended task's thread only has to return from its last line.
    const std::thread::id self = std::this_thread::get_id();
    std::erase_if(tasks, [self](const std::shared_ptr<TaskState>& t) {
        if (!t->done.load() || t->threadId == self)
            return false;
        if (t->thread.joinable())
            t->thread.join();
        return true;
    });
}

} // namespace longtask

using longtask::GroupState;
using longtask::SessionState;
using longtask::TaskState;

// ---- HandSession ----

bool HandSession::isLost() const { return state_ && state_->lost.load(); }

HandSession HandSession::ended()
{
    static const std::shared_ptr<SessionState> over = [] {
        auto state = std::make_shared<SessionState>();
        state->lost.store(true);
        return state;
    }();
    return HandSession(over);
}

// ---- HandLink ----

struct HandLink::State {
    mutable std::mutex mutex;
    std::shared_ptr<SessionState> open;      // null while down
    std::shared_ptr<SessionState> downSince; // a lost session handed out while down
    std::atomic<quint64> losses{0};
};

HandLink::HandLink() : state_(std::make_unique<State>()) {}

HandLink::~HandLink() { setReady(false); }

void HandLink::setReady(bool ready)
{
    std::shared_ptr<SessionState> ended;
    {
        std::lock_guard lock(state_->mutex);
        if (ready) {
            if (!state_->open)
                state_->open = std::make_shared<SessionState>();
            return;
        }
        ended = std::move(state_->open);
    }
    if (ended) {
        state_->losses.fetch_add(1);
        ended->end();
    }
}

void HandLink::renew()
{
    std::shared_ptr<SessionState> ended;
    {
        std::lock_guard lock(state_->mutex);
        ended = std::exchange(state_->open, std::make_shared<SessionState>());
    }
    if (ended) {
        state_->losses.fetch_add(1);
        ended->end();
    }
}

bool HandLink::isReady() const
{
    std::lock_guard lock(state_->mutex);
    return bool(state_->open);
}

quint64 HandLink::losses() const { return state_->losses.load(); }

HandSession HandLink::session() const
{
    std::lock_guard lock(state_->mutex);
    if (state_->open)
        return HandSession(state_->open);
    if (!state_->downSince) {
        state_->downSince = std::make_shared<SessionState>();
        state_->downSince->lost.store(true);
    }
    return HandSession(state_->downSince);
}

// ---- LongTask ----

void LongTask::stop() const
{
    if (state_ && !state_->stopAsked.load())
        state_->end(false);
}

void LongTask::notify() const
{
    if (state_)
        state_->wake();
}

bool LongTask::isRunning() const { return state_ && !state_->done.load(); }

bool LongTask::stopRequested() const { return state_ && state_->stopAsked.load(); }

bool LongTask::handLost() const { return state_ && state_->lost.load(); }

bool LongTask::isStopped() const { return state_ && state_->stopFlag.load(); }

bool LongTask::wait(int timeoutMs) const
{
    if (!state_)
        return true;
    std::unique_lock lock(state_->mutex);
    const auto ended = [this] { return state_->done.load(); };
    if (timeoutMs < 0) {
        state_->cv.wait(lock, ended);
        return true;
    }
    return state_->cv.wait_until(lock, std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs),
                                 ended);
}

void LongTask::stopAndWait(const char* owner) const
{
    stop();
    if (wait(kStopWarnMs))
        return;
    qWarning().nospace() << "[" << owner << "] a stopped task is still running after " << kStopWarnMs
                         << " ms (a call no stop reaches); waiting for it";
    wait(-1);
}

// ---- TaskContext ----

bool TaskContext::stopped() const { return state_->stopFlag.load(); }

bool TaskContext::handLost() const { return state_->lost.load(); }

const std::atomic<bool>& TaskContext::stopFlag() const { return state_->stopFlag; }

bool TaskContext::wait(int ms) const
{
    TaskState& t = *state_;
    if (ms > 0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        std::unique_lock lock(t.mutex);
        t.cv.wait_until(lock, deadline, [&t] { return t.stopFlag.load(); });
    }
    return !t.stopFlag.load();
}

bool TaskContext::waitUntil(const std::function<bool()>& ready, int ms) const
{
    TaskState& t = *state_;
    bool last = false;
    const auto look = [&] {
        if (t.stopFlag.load())
            return true;
        last = ready ? ready() : false;
        return last;
    };
    std::unique_lock lock(t.mutex);
    if (ms < 0)
        t.cv.wait(lock, look);
    else
        t.cv.wait_until(lock, std::chrono::steady_clock::now() + std::chrono::milliseconds(ms), look);
    return !t.stopFlag.load() && last;
}

void TaskContext::post(std::function<void()> f) const { state_->group->post(std::move(f), nullptr); }

void TaskContext::postUnlessStopped(std::function<void()> f) const { state_->group->post(std::move(f), state_); }

HandSession TaskContext::hand() const { return state_->hand; }

// ---- LongTasks ----

LongTasks::LongTasks(QObject* owner) : group_(std::make_shared<GroupState>())
{
    if (owner) {
        std::string name = owner->metaObject()->className();
        if (const auto colons = name.rfind("::"); colons != std::string::npos)
            name.erase(0, colons + 2);
        group_->threadName = name.substr(0, 15);
    }
    // Not the owner's child: the group deletes it, also when it outlives the owner.
    auto* receiver = new longtask::PostReceiver(group_);
    if (owner && owner->thread() != receiver->thread())
        receiver->moveToThread(owner->thread());
    group_->receiver = receiver;
}

LongTasks::~LongTasks() { shutdown(); }

LongTask LongTasks::start(std::function<void(TaskContext&)> body, HandSession hand, OwnerAccess access)
{
    auto task = std::make_shared<TaskState>();
    task->group = group_;
    task->hand = hand;
    task->access = access;
    task->body = std::move(body);
    {
        std::lock_guard lock(group_->taskMutex);
        if (group_->closing)
            return LongTask();
        group_->joinEndedLocked();
        group_->tasks.push_back(task);
    }
    if (hand.isBound() && !hand.state_->attach(task))
        task->end(true);
    try {
        task->thread = std::thread([task] { longtask::runTask(task); });
    } catch (const std::system_error& e) {
        qWarning() << "[LongTasks] no thread for a task:" << e.what();
        std::lock_guard lock(group_->taskMutex);
        task->body = nullptr;
        task->stopFlag.store(true);
        task->done.store(true);
    }
    return LongTask(task);
}

void LongTasks::stopAll()
{
    std::vector<std::shared_ptr<TaskState>> tasks;
    {
        std::lock_guard lock(group_->taskMutex);
        tasks = group_->tasks;
    }
    for (const std::shared_ptr<TaskState>& task : tasks)
        if (!task->done.load())
            LongTask(task).stop();
}

bool LongTasks::waitForAll(int timeoutMs)
{
    std::unique_lock lock(group_->taskMutex);
    const auto ended = [this] { return group_->allEndedLocked(); };
    bool all = true;
    if (timeoutMs < 0)
        group_->taskEnded.wait(lock, ended);
    else
        all = group_->taskEnded.wait_until(
            lock, std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs), ended);
    group_->joinEndedLocked();
    return all;
}

int LongTasks::activeCount() const
{
    std::lock_guard lock(group_->taskMutex);
    return int(std::count_if(group_->tasks.begin(), group_->tasks.end(),
                             [](const std::shared_ptr<TaskState>& t) { return !t->done.load(); }));
}

bool LongTasks::ownsCurrentThread() const
{
    const std::thread::id self = std::this_thread::get_id();
    std::lock_guard lock(group_->taskMutex);
    return std::any_of(group_->tasks.begin(), group_->tasks.end(),
                       [self](const std::shared_ptr<TaskState>& t) { return !t->done.load() && t->threadId == self; });
}

void LongTasks::setWakeHook(std::function<void()> hook) { group_->wakeHook = std::move(hook); }

void LongTasks::shutdown()
{
    std::deque<longtask::Post> dropped;
    QObject* receiver = nullptr;
    {
        std::lock_guard lock(group_->postMutex);
        if (group_->closed)
            return;
        group_->closed = true;
        dropped.swap(group_->posts);
        receiver = std::exchange(group_->receiver, nullptr);
    }
    // Posts a drain had taken go with the queue, unless a drain is running
    // them right now (it drops them as it returns).
    dropped.clear();
    if (group_->draining == 0)
        group_->taken.clear();
    {
        std::lock_guard lock(group_->taskMutex);
        group_->closing = true;
    }
    stopAll();
    group_->hooksOff.store(true);
    {
        std::unique_lock lock(group_->taskMutex);
        const auto ended = [this] { return group_->membersEndedLocked(); };
        if (!group_->taskEnded.wait_until(
                lock, std::chrono::steady_clock::now() + std::chrono::milliseconds(kShutdownWarnMs), ended)) {
            qWarning() << "[LongTasks] a task is still running" << kShutdownWarnMs
                       << "ms after its owner asked it to end; waiting for it";
            group_->taskEnded.wait(lock, ended);
        }
        // What is left uses nothing of the owner: it ends by itself, its
        // state kept by its own thread.
        std::erase_if(group_->tasks, [](const std::shared_ptr<TaskState>& t) {
            if (t->done.load() || t->access != OwnerAccess::PostsOnly)
                return false;
            if (t->thread.joinable())
                t->thread.detach();
            return true;
        });
        group_->joinEndedLocked();
    }
    // Posts still on their way die with their receiver; one that is running
    // the posts right now is left to return first.
    if (receiver) {
        if (group_->draining > 0 || receiver->thread() != QThread::currentThread())
            receiver->deleteLater();
        else
            delete receiver;
    }
}

} // namespace corvane::hmi
