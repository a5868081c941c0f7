#pragma once

// The one way to run a long task: a loop that plays steps and waits between
// them, or a test that calls the hand for seconds or minutes, beside the
// thread of the object that started it (its owner, a page backend or a
// window).
//
// - LongTasks is the owner's group of tasks, a member of the owner. Each task
//   gets a thread of the group's own; none runs on the application's pool.
//   The group's end (its shutdown() or destructor) stops every task, drops
//   what is still to be posted and returns once no task can touch the owner
//   any more: it joins every task that may use the owner's members, and lets
//   a task that uses nothing of the owner but its posts (OwnerAccess::
//   PostsOnly) finish on its own thread, with what it captured, so that an
//   owner never waits for a hand call that such a task is inside.
// - A task may be bound to one session of a HandLink: the link going down,
//   changing or coming back as a new session ends the task, so a later hand
//   never receives what a task started for an earlier one.
// - TaskContext is what the task's body sees on its own thread: whether it
//   was stopped, waits that a stop, the loss of its hand or the group's end
//   cut short at once, and posts to the owner's thread that are dropped once
//   the owner is gone (and, for commands, once the task was stopped).
// - LongTask is the owner's handle of one task: stop, wake, wait for the end
//   with a bound.
//
// Threading rule. LongTasks, LongTask and HandLink are driven from the owner's
// thread: start, the waits for the end and shutdown are called there (stop
// may be called, and the states read, from any thread). TaskContext
// belongs to the task's thread. A post is taken under the group's lock, the
// same lock its shutdown takes to close the group, and it runs on the owner's
// thread: nothing is ever posted to an owner that may be gone. A task counts
// as ended only once its body has returned and everything it captured has
// been released.

#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

class QObject;

namespace corvane::hmi {

namespace longtask {
struct TaskState;
struct GroupState;
struct SessionState;
void runTask(const std::shared_ptr<TaskState>& task);
} // namespace longtask

// One session of a HandLink: from a hand coming up to its loss. A default
// session is bound to no hand and is never lost.
class HandSession {
public:
    HandSession() = default;
    // A session that has ended already: a task started on it ends at its
    // first look.
    static HandSession ended();

    bool isBound() const { return bool(state_); }
    // The session has ended: the link went down, changed, or came up again as
    // a new session. Any thread.
    bool isLost() const;

    friend bool operator==(const HandSession& a, const HandSession& b) { return a.state_ == b.state_; }

private:
    friend class HandLink;
    friend class LongTasks;
    explicit HandSession(std::shared_ptr<longtask::SessionState> state) : state_(std::move(state)) {}
    std::shared_ptr<longtask::SessionState> state_;
};

// A hand's link as the tasks of one owner see it: up or down, and which
// session it is in. Whoever learns of the hand (a window, a page model)
// writes it; every change that ends a session stops the tasks bound to it and
// wakes their waits at once. Written on the owner's thread; read anywhere.
class HandLink {
public:
    HandLink();
    // Ends the open session.
    ~HandLink();
    HandLink(const HandLink&) = delete;
    HandLink& operator=(const HandLink&) = delete;

    // true: a session opens unless one is open (telling the link twice that
    // the hand is up keeps its session); false: the open session ends.
    void setReady(bool ready);
    // The link was replaced by another one while up: the open session ends
    // and a new one opens.
    void renew();
    bool isReady() const;
    // Sessions ended so far.
    quint64 losses() const;
    // The open session; while the link is down, a session that is lost
    // already, so a task started then ends at its first look.
    HandSession session() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

class LongTasks;
class TaskContext;

// What a task's body uses of its owner besides the posts.
enum class OwnerAccess {
    // The owner's members: the group's end waits until the body has returned.
    Members,
    // Nothing but posts: the group's end stops the task and leaves it to end
    // on its own thread; what it captured (a lease of its hand's link, say)
    // goes when it returns.
    PostsOnly,
};

// The owner's handle of one task. Default-constructed it names no task.
class LongTask {
public:
    LongTask() = default;

    bool isValid() const { return bool(state_); }
    // Asks the task to end and wakes every wait of it at once.
    void stop() const;
    // Wakes the task's waitUntil to look at its condition again.
    void notify() const;
    // The body has not returned yet.
    bool isRunning() const;
    // stop() was called (or the group ended).
    bool stopRequested() const;
    // The hand the task was bound to went away.
    bool handLost() const;
    // Either of the two: the task is ending or has ended that way.
    bool isStopped() const;
    // Waits until the body has returned and released what it captured; false
    // when timeoutMs passed first (a negative timeout waits without bound).
    // Never called from the task itself.
    bool wait(int timeoutMs) const;
    // stop(), then waits for the end without a bound, since the task may still
    // use what its owner is about to release (a hand inside a library call);
    // a warning naming `owner` goes to the log when that takes longer than
    // kStopWarnMs.
    void stopAndWait(const char* owner) const;
    static constexpr int kStopWarnMs = 3000;

    friend bool operator==(const LongTask& a, const LongTask& b) { return a.state_ == b.state_; }

private:
    friend class LongTasks;
    friend class TaskContext;
    explicit LongTask(std::shared_ptr<longtask::TaskState> state) : state_(std::move(state)) {}
    std::shared_ptr<longtask::TaskState> state_;
};

// What a task's body sees, on the task's thread.
class TaskContext {
public:
    // stop() was called, the hand went away, or the owner is ending.
    bool stopped() const;
    bool handLost() const;
    // The same as a flag, for code that polls one (true once stopped).
    const std::atomic<bool>& stopFlag() const;
    // Waits ms on the steady clock, or less once the task is stopped; true
    // while the task may go on. ms <= 0 does not wait.
    bool wait(int ms) const;
    bool wait(std::chrono::milliseconds ms) const { return wait(int(ms.count())); }
    // Waits until `ready` holds, ms have passed or the task is stopped; the
    // condition is looked at under the task's lock, at the start, after every
    // LongTask::notify() and at the end. Returns its last value, false once
    // stopped; ms < 0 waits without a time bound.
    bool waitUntil(const std::function<bool()>& ready, int ms) const;

    // Runs f on the owner's thread, in the order posted; dropped once the
    // owner is gone.
    void post(std::function<void()> f) const;
    // As post, and dropped as well when by the time it runs the task has been
    // stopped or has lost its hand: for what is meant for the hand it started
    // on (a step, a command), so a stop or a disconnect takes back what is
    // still on its way.
    void postUnlessStopped(std::function<void()> f) const;

    LongTask task() const { return LongTask(state_); }
    HandSession hand() const;

private:
    friend void longtask::runTask(const std::shared_ptr<longtask::TaskState>& task);
    explicit TaskContext(std::shared_ptr<longtask::TaskState> state) : state_(std::move(state)) {}
    std::shared_ptr<longtask::TaskState> state_;
};

// The owner's group of tasks. Declare it as the owner's last member, so it
// ends first; an owner whose destructor body tears down what its tasks use
// calls shutdown() at the top of that body.
class LongTasks {
public:
    // owner: the object whose thread (when the group is made) receives the posts.
    explicit LongTasks(QObject* owner);
    // shutdown().
    ~LongTasks();
    LongTasks(const LongTasks&) = delete;
    LongTasks& operator=(const LongTasks&) = delete;

    // Starts body(context) on a thread of its own, bound to `hand` when that
    // is a bound session. After shutdown() it starts nothing and returns an
    // invalid handle.
    LongTask start(std::function<void(TaskContext&)> body, HandSession hand = HandSession(),
                   OwnerAccess access = OwnerAccess::Members);
    // Stops every task of the group.
    void stopAll();
    // Waits until every task has ended; false when timeoutMs passed first
    // (negative: no bound).
    bool waitForAll(int timeoutMs);
    // Tasks whose body has not returned yet.
    int activeCount() const;
    // True when the calling thread is one of the group's tasks.
    bool ownsCurrentThread() const;

    // From here on nothing is posted to the owner and nothing starts: posts
    // still queued are dropped, every task is stopped, and this returns once
    // every task that may use the owner's members has ended (a warning goes
    // to the log when that takes longer than kShutdownWarnMs; it keeps
    // waiting, since such a task may still use the owner). A PostsOnly task
    // still running is left to end by itself. Called on the owner's thread;
    // later calls do nothing.
    void shutdown();

    // Called on the stopping thread after any task of the group was stopped
    // or lost its hand; for a wait made outside the group (a test's clock)
    // that must look again. Set before the first start.
    void setWakeHook(std::function<void()> hook);

    static constexpr int kShutdownWarnMs = 3000;

private:
    std::shared_ptr<longtask::GroupState> group_;
};

} // namespace corvane::hmi
