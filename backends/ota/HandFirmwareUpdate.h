#pragma once

// One firmware update of a hand through the hand library's UpdateFirmware,
// the run both main windows start from their firmware pages: the library call
// on a thread of the update's own, its progress reports in the library's
// order, the end of the update before its hand goes (never begun, or asked to
// leave upgrade mode), and the link of a disconnect kept open until the call
// has returned. How the progress reads on a page is the window's own.
//
// Threading rule. The update belongs to its owner's thread (the UI thread):
// start, end, keepLinkUntilEnd, release and the state are called there. The
// library call is a long task of the update's own (app/LongTasks.h); its
// progress, failure and end reach the update's thread as posts, in the order
// the task made them, and leave as signals, so a gone owner hears nothing.
// Either an end() finds the call not begun, and then it never begins, or the
// call has begun and end() asks the device to leave its upgrade mode. While a
// call runs, release() lets the update outlive its owner: it then closes the
// link it keeps and deletes itself once the call has returned.

#include "app/LongTasks.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace corvane::kaldor {
class Kaldor;
}

namespace corvane::hmi {

class IHandConnection;

class HandFirmwareUpdate : public QObject {
    Q_OBJECT

public:
    explicit HandFirmwareUpdate(QObject* parent = nullptr);
    // Waits for a call still running; an owner that may go during one
    // calls release() instead of deleting the update.
    ~HandFirmwareUpdate() override;

    // Calls hand->UpdateFirmware(path) on a thread of the update's own. False,
    // and nothing starts, while an update runs or without a hand.
    bool start(kaldor::Kaldor* hand, const QString& path);
    // From start() until the library call has returned, or until an end()
    // found it not begun.
    bool isRunning() const { return active_; }
    // From start() until the run's end has been delivered (finished): its
    // progress may still be on its way, and a link handed over meanwhile
    // stays with it until then.
    bool isPending() const { return pending_; }
    // Ends the update before its hand goes: one whose thread has not called
    // the library yet never will; one inside the call is asked to leave the
    // upgrade mode (ExitUpgradeMode on its hand, from here) and waited for up
    // to timeoutMs (0: not at all). True once no call runs.
    bool end(int timeoutMs = 0);
    // Keeps the link open until the run's end has been delivered (its library
    // call has returned by then), then closes it; closes it at once when no
    // run is pending.
    void keepLinkUntilEnd(std::unique_ptr<IHandConnection> link);
    bool holdsLink() const { return !keptLinks_.empty(); }

    // For the owner's end: an update whose call may still run leaves its
    // parent and deletes itself once the call has returned; any other is
    // deleted now. The owner forgets the pointer either way.
    static void release(HandFirmwareUpdate* update);
    // Library calls of every update that have not returned yet.
    static int callsRunning();

    // Runs on the update's thread just before it decides whether to call the
    // library; for tests only.
    void setBeforeCallForTests(std::function<void()> hook) { beforeCall_ = std::move(hook); }

signals:
    // One progress report of the library, as it gave it.
    void progress(int current, int total, int status);
    // The library call threw; the text of its exception.
    void failed(QString message);
    // The run is over: the call has returned (after its last progress and
    // failure), or it never began (cancelled). A link kept for the run still
    // counts as held while this is delivered and closes right after.
    void finished(bool cancelled);

private:
    void run(TaskContext& context, kaldor::Kaldor* hand, const std::string& path,
             const std::function<void()>& beforeCall, quint64 run);
    void onEnded(quint64 run, bool cancelled);
    void closeKeptLinks();

    // The decision between an end() and the task's call of the library.
    std::mutex decision_;
    bool inLibrary_ = false; // under decision_

    // The current run's library call may still be running: from start()
    // until its end arrived, or until end() found it not begun or returned.
    bool active_ = false;
    bool pending_ = false;
    bool exitAsked_ = false;
    bool released_ = false;
    quint64 runId_ = 0;
    kaldor::Kaldor* hand_ = nullptr;
    std::vector<std::unique_ptr<IHandConnection>> keptLinks_;
    std::function<void()> beforeCall_;
    LongTask task_;
    // Last: it ends first, before anything its task reads.
    LongTasks tasks_{this};
};

} // namespace corvane::hmi
