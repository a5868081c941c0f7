#include "backends/ota/HandFirmwareUpdate.h"

#include "connection/IHandConnection.h"
#include "kaldor/kaldor.h"

#include <QDebug>

#include <algorithm>
#include <exception>

namespace corvane::hmi {

namespace {

std::atomic<int>& liveCalls()
{
    static std::atomic<int> count{0};
    return count;
}

void closeLink(IHandConnection& link)
{
    try {
        link.release();
    } catch (...) {
        qWarning() << "[HandFirmwareUpdate] closing the update's link failed";
    }
}

} // namespace

HandFirmwareUpdate::HandFirmwareUpdate(QObject* parent) : QObject(parent) {}

HandFirmwareUpdate::~HandFirmwareUpdate()
{
    // An update not begun never begins; one inside the call is waited for by
    // the group's end, and only then may its links close.
    {
        std::lock_guard lock(decision_);
        task_.stop();
    }
    tasks_.shutdown();
    closeKeptLinks();
}

int HandFirmwareUpdate::callsRunning() { return liveCalls().load(); }

bool HandFirmwareUpdate::start(kaldor::Kaldor* hand, const QString& path)
{
    if (!hand || active_ || released_)
        return false;
    {
        std::lock_guard lock(decision_);
        inLibrary_ = false;
    }
    const quint64 run = ++runId_;
    active_ = true;
    pending_ = true;
    exitAsked_ = false;
    hand_ = hand;
    liveCalls().fetch_add(1);
    task_ = tasks_.start([this, hand, run, path = path.toUtf8().toStdString(),
                          beforeCall = beforeCall_](TaskContext& context) {
        this->run(context, hand, path, beforeCall, run);
    });
    if (!task_.isValid()) {
        liveCalls().fetch_sub(1);
        active_ = false;
        pending_ = false;
        hand_ = nullptr;
        return false;
    }
    return true;
}

void HandFirmwareUpdate::run(TaskContext& context, kaldor::Kaldor* hand, const std::string& path,
                             const std::function<void()>& beforeCall, quint64 run)
{
    struct Leave {
        ~Leave() { liveCalls().fetch_sub(1); }
    } leave;
    if (beforeCall)
        beforeCall();
    bool begin = false;
    {
        // Decided under the lock end() takes to stop the task: either end()
        // sees the call begun and asks the device to leave upgrade mode, or
        // the call never begins.
        std::lock_guard lock(decision_);
        begin = !context.stopped();
        if (begin)
            inLibrary_ = true;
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
            hand->UpdateFirmware(path, report);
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
}

bool HandFirmwareUpdate::end(int timeoutMs)
{
    if (!active_)
        return true;
    bool inLibrary = false;
    {
        std::lock_guard lock(decision_);
        task_.stop();
        inLibrary = inLibrary_;
    }
    if (!inLibrary) {
        // Its thread will not call the library now.
        active_ = false;
        return true;
    }
    if (task_.isRunning() && !exitAsked_) {
        exitAsked_ = true;
        try {
            hand_->ExitUpgradeMode(0);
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

void HandFirmwareUpdate::keepLinkUntilEnd(std::unique_ptr<IHandConnection> link)
{
    if (!link)
        return;
    if (!pending_) {
        closeLink(*link);
        return;
    }
    qDebug() << "[HandFirmwareUpdate] the update is still inside the library; its link closes when it has returned";
    keptLinks_.push_back(std::move(link));
}

void HandFirmwareUpdate::closeKeptLinks()
{
    std::vector<std::unique_ptr<IHandConnection>> links;
    links.swap(keptLinks_);
    for (const std::unique_ptr<IHandConnection>& link : links)
        closeLink(*link);
}

void HandFirmwareUpdate::onEnded(quint64 run, bool cancelled)
{
    // The library call of this run has returned: what it kept may go now.
    // A later run's start has taken over the update's state meanwhile.
    if (run != runId_)
        return;
    active_ = false;
    pending_ = false;
    hand_ = nullptr;
    emit finished(cancelled);
    closeKeptLinks();
    if (released_)
        deleteLater();
}

void HandFirmwareUpdate::release(HandFirmwareUpdate* update)
{
    if (!update)
        return;
    bool inLibrary = false;
    {
        std::lock_guard lock(update->decision_);
        update->task_.stop();
        inLibrary = update->active_ && update->inLibrary_;
    }
    if (!inLibrary) {
        delete update;
        return;
    }
    qWarning() << "[HandFirmwareUpdate] firmware update still inside the library; it keeps its link until the call "
                  "has returned";
    update->released_ = true;
    update->setParent(nullptr);
}

} // namespace corvane::hmi
