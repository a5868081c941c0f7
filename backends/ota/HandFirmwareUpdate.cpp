#include "backends/ota/HandFirmwareUpdate.h"

#include "kaldor/kaldor.h"

#include <QDebug>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <string>

namespace corvane::hmi {

namespace {

std::atomic<int>& liveCalls()
{
    static std::atomic<int> count{0};
    return count;
}

} // namespace

// What the task and the update decide together: whether the library call
// begins. Shared, so that the task needs nothing of the update itself.
struct HandFirmwareUpdate::Call {
    std::mutex decision;
    bool inLibrary = false; // under decision
};

HandFirmwareUpdate::HandFirmwareUpdate(QObject* parent) : QObject(parent) {}

HandFirmwareUpdate::~HandFirmwareUpdate()
{
    // An update not begun never begins; one inside the call goes on with its
    // lease, and the link closes once the call has returned.
    if (call_) {
        std::lock_guard lock(call_->decision);
        task_.stop();
    }
    tasks_.shutdown();
}

int HandFirmwareUpdate::callsRunning() { return liveCalls().load(); }

void HandFirmwareUpdate::setReconnectSteps(std::function<void()> disconnect, std::function<void()> reconnect)
{
    disconnect_ = std::move(disconnect);
    reconnect_ = std::move(reconnect);
}

bool HandFirmwareUpdate::start(HandLease lease, const QString& path)
{
    // A start given up during its wait gives way to this one.
    if (isRunning() || !lease.isLive())
        return false;
    const quint64 run = ++runId_;
    scheduled_ = true;
    delayPassed_ = false;
    pollIdle_ = !pollPause_;
    cancelled_ = false;
    lease_ = std::move(lease);
    path_ = path;
    QPointer<HandFirmwareUpdate> self(this);
    if (pollPause_)
        pollPause_([self, run] {
            if (self)
                self->onWaitStep(run, false);
        });
    QTimer::singleShot(std::max(0, startDelayMs_), this, [this, run] { onWaitStep(run, true); });
    return true;
}

void HandFirmwareUpdate::onWaitStep(quint64 run, bool delayPassed)
{
    if (run != runId_ || !scheduled_)
        return;
    (delayPassed ? delayPassed_ : pollIdle_) = true;
    if (delayPassed_ && pollIdle_)
        launch();
}

void HandFirmwareUpdate::launch()
{
    scheduled_ = false;
    // The hand the update was started on, or none: a link that went or came
    // back as another during the wait is not flashed.
    if (cancelled_ || !lease_.isLive() || !lease_.hand()) {
        qDebug() << "[HandFirmwareUpdate] the hand went before the update began";
        lease_.reset();
        emit abandoned();
        return;
    }
    const quint64 run = runId_;
    call_ = std::make_shared<Call>();
    active_ = true;
    exitAsked_ = false;
    liveCalls().fetch_add(1);
    task_ = tasks_.start(
        [this, call = call_, lease = lease_, run, path = path_.toUtf8().toStdString(),
         beforeCall = beforeCall_](TaskContext& context) {
            struct Leave {
                ~Leave() { liveCalls().fetch_sub(1); }
            } leave;
            if (beforeCall)
                beforeCall();
            bool begin = false;
            {
                // Decided under the lock end() takes to stop the task: either
                // end() sees the call begun and asks the device to leave
                // upgrade mode, or the call never begins.
                std::lock_guard lock(call->decision);
                begin = !context.stopped();
                if (begin)
                    call->inLibrary = true;
            }
            if (begin) {
                // Every report and the end reach the owner's thread in this order.
                const auto report = [this, &context](int current, int total, kaldor::OtaProgressStatus status) {
                    qDebug() << "[HandFirmwareUpdate] progress: current=" << current << "total=" << total
                             << "status=" << int(status);
                    context.post([this, current, total, status = int(status)] { emit progress(current, total, status); });
                };
                const auto fail = [this, &context](const QString& message) {
                    qDebug() << "[HandFirmwareUpdate] UpdateFirmware threw:" << message;
                    context.post([this, message] { emit failed(message); });
                };
                try {
                    lease.hand()->UpdateFirmware(path, report);
                    qDebug() << "[HandFirmwareUpdate] UpdateFirmware returned";
                } catch (const std::exception& e) {
                    fail(QString::fromUtf8(e.what()));
                } catch (...) {
                    fail(QStringLiteral("unknown exception"));
                }
            } else {
                qDebug() << "[HandFirmwareUpdate] ended before the library call";
            }
            context.post([this, run, cancelled = !begin] { onEnded(run, cancelled); });
        },
        HandSession(), OwnerAccess::PostsOnly);
    if (!task_.isValid()) {
        liveCalls().fetch_sub(1);
        active_ = false;
        lease_.reset();
        emit abandoned();
    }
}

bool HandFirmwareUpdate::end(int timeoutMs)
{
    if (scheduled_) {
        // Over from here on; said so (abandoned) once the wait ends.
        cancelled_ = true;
        return true;
    }
    if (!active_)
        return true;
    bool inLibrary = false;
    {
        std::lock_guard lock(call_->decision);
        task_.stop();
        inLibrary = call_->inLibrary;
    }
    if (!inLibrary) {
        // Its thread will not call the library now.
        active_ = false;
        return true;
    }
    if (task_.isRunning() && !exitAsked_) {
        exitAsked_ = true;
        try {
            lease_.hand()->ExitUpgradeMode(0);
        } catch (...) {
            qWarning() << "[HandFirmwareUpdate] ExitUpgradeMode failed";
        }
    }
    if (task_.wait(std::max(0, timeoutMs))) {
        active_ = false;
        return true;
    }
    return false;
}

void HandFirmwareUpdate::onEnded(quint64 run, bool cancelled)
{
    // A later run's start has taken over the update's state meanwhile.
    if (run != runId_)
        return;
    active_ = false;
    lease_.reset();
    emit finished(cancelled);
}

void HandFirmwareUpdate::reconnect()
{
    if (reconnectPending_)
        return;
    reconnectPending_ = true;
    if (disconnect_)
        disconnect_();
    QTimer::singleShot(std::max(0, reconnectDelayMs_), this, [this] {
        reconnectPending_ = false;
        if (reconnect_)
            reconnect_();
    });
}

} // namespace corvane::hmi
