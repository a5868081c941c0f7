#pragma once

// One firmware update of a hand through the hand library's UpdateFirmware,
// the run both main windows start from their firmware pages, from the start
// to the reconnection: polling paused and a short wait, the library call on a
// thread of the update's own, its progress reports in the library's order,
// the end of the update before its hand goes (never begun, or asked to leave
// upgrade mode), and after a success the link dropped and opened again a
// little later. How the progress reads on a page is the window's own.
//
// Threading rule. The update belongs to its owner's thread (the UI thread):
// start, end, reconnect and the state are called there, and the window's
// steps (setPollPause, setReconnectSteps) run there. The library call is a
// long task of the update's own that holds the lease it was started with
// (connection/HandLease.h): the link stays open until the call has returned,
// also when the window lets go of it or goes itself meanwhile. The task uses
// nothing of the update but its posts; its progress, failure and end reach
// the update's thread as posts, in the order the task made them, and leave as
// signals, so a gone owner hears nothing, and the update's end never waits
// for the call. Either an end() finds the call not begun, and then it never
// begins, or the call has begun and end() asks the device to leave its
// upgrade mode.

#include "app/LongTasks.h"
#include "connection/HandLease.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace corvane::hmi {

class HandFirmwareUpdate : public QObject {
    Q_OBJECT

public:
    static constexpr int kStartDelayMs = 200;
    static constexpr int kReconnectDelayMs = 2000;

    explicit HandFirmwareUpdate(QObject* parent = nullptr);
    // Stops a call not begun; one inside the library is not waited for.
    ~HandFirmwareUpdate() override;

    // How the window stops its polling: `idle` is to run once no poll call
    // is under way any more. Unset, the update does not wait for a poll.
    void setPollPause(std::function<void(std::function<void()> idle)> pause) { pollPause_ = std::move(pause); }
    // How the window drops the link and opens it again after a success.
    void setReconnectSteps(std::function<void()> disconnect, std::function<void()> reconnect);
    void setStartDelay(int ms) { startDelayMs_ = ms; }
    void setReconnectDelay(int ms) { reconnectDelayMs_ = ms; }

    // Pauses polling, and once the start delay has passed and no poll call
    // runs, calls UpdateFirmware(path) on the lease's hand on a thread of the
    // update's own. False, and nothing starts, while an update runs or
    // without a live lease. A lease whose session ended meanwhile gives the
    // start up (abandoned); the library is not called then.
    bool start(HandLease lease, const QString& path);
    // From start() until the library call has returned, or until the start
    // was given up or an end() found the call not begun.
    bool isRunning() const { return (scheduled_ && !cancelled_) || active_; }
    // Ends the update before its hand goes: a start still waiting is given
    // up when its wait ends; one whose thread has not called the library yet
    // never will; one inside the call is asked to leave the upgrade mode
    // (ExitUpgradeMode on its hand, from here) and waited for up to timeoutMs
    // (0: not at all). True once no call runs.
    bool end(int timeoutMs = 0);
    // After a successful update: the window's disconnect now, its reconnect
    // the reconnect delay later; nothing while one is pending.
    void reconnect();
    bool reconnectPending() const { return reconnectPending_; }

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
    // failure), or it never began (cancelled).
    void finished(bool cancelled);
    // The start was given up before its thread began: its hand went during
    // the wait, or an end() came first.
    void abandoned();

private:
    struct Call;

    void onWaitStep(quint64 run, bool delayPassed);
    void launch();
    void onEnded(quint64 run, bool cancelled);

    std::function<void(std::function<void()>)> pollPause_;
    std::function<void()> disconnect_;
    std::function<void()> reconnect_;
    int startDelayMs_ = kStartDelayMs;
    int reconnectDelayMs_ = kReconnectDelayMs;

    // The start waits for the delay and for the poll to leave its call.
    bool scheduled_ = false;
    bool delayPassed_ = false;
    bool pollIdle_ = false;
    bool cancelled_ = false;
    // The current run's library call may still be running: from its launch
    // until its end arrived, or until end() found it not begun or returned.
    bool active_ = false;
    bool exitAsked_ = false;
    bool reconnectPending_ = false;
    quint64 runId_ = 0;
    HandLease lease_;
    QString path_;
    std::shared_ptr<Call> call_;
    std::function<void()> beforeCall_;
    LongTask task_;
    // Last: it ends first.
    LongTasks tasks_{this};
};

} // namespace corvane::hmi
