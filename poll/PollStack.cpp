#include "poll/PollStack.h"

#include <QDebug>
#include <QThread>

namespace corvane::hmi {

PollStack::PollStack(LeasedWorker* worker, const QString& threadName, QObject* parent)
    : QObject(parent), worker_(worker), thread_(new QThread(this))
{
    thread_->setObjectName(threadName);
    worker_->moveToThread(thread_);
    connect(worker_, &LeasedWorker::released, this, &PollStack::onReleased, Qt::QueuedConnection);
    connect(worker_, &LeasedWorker::pollDone, this, [this] { pollOutstanding_ = false; }, Qt::QueuedConnection);
    thread_->start(QThread::InheritPriority);
}

PollStack::~PollStack()
{
    releases_.clear();
    worker_->dropLease();
    if (thread_->isRunning()) {
        // Behind the drop: the worker lets go of its lease, then its thread ends.
        QMetaObject::invokeMethod(worker_, [] { QThread::currentThread()->quit(); }, Qt::QueuedConnection);
        if (!thread_->wait(kQuickEndMs)) {
            // A running thread must not be destroyed: it keeps the worker and
            // whatever the worker shares, and all of it goes once it ends.
            qDebug().noquote() << "[PollStack]" << thread_->objectName()
                               << "is inside a library call; it ends after the call";
            connect(thread_, &QThread::finished, worker_, &QObject::deleteLater);
            connect(thread_, &QThread::finished, thread_, &QObject::deleteLater);
            thread_->setParent(nullptr);
            return;
        }
    }
    delete worker_;
}

void PollStack::setLease(HandLease lease)
{
    // A poll asked for before reaches the worker ahead of the new lease and
    // finds none: it does not count as the new hand's.
    if (lease.isValid()) {
        pollOutstanding_ = false;
        ++leasesGiven_;
        idle_ = false;
    }
    worker_->setLease(std::move(lease));
}

void PollStack::dropLease() { worker_->dropLease(); }

void PollStack::release(std::function<void()> idle)
{
    if (!thread_->isRunning() || idle_) {
        worker_->dropLease();
        if (idle)
            idle();
        return;
    }
    const quint64 token = worker_->release();
    releases_.push_back({token, leasesGiven_, std::move(idle)});
}

void PollStack::onReleased(quint64 token)
{
    // Every release asked for up to this one is answered: the worker has
    // left every call it was in when they were asked.
    std::vector<std::function<void()>> due;
    for (auto it = releases_.begin(); it != releases_.end();) {
        if (it->token <= token) {
            if (it->leasesGiven == leasesGiven_)
                idle_ = true;
            due.push_back(std::move(it->idle));
            it = releases_.erase(it);
        } else {
            ++it;
        }
    }
    for (const std::function<void()>& idle : due)
        if (idle)
            idle();
}

bool PollStack::beginPoll()
{
    if (pollOutstanding_)
        return false;
    pollOutstanding_ = true;
    return true;
}

bool PollStack::requestPoll()
{
    if (!beginPoll())
        return false;
    QMetaObject::invokeMethod(worker_, &LeasedWorker::doPoll, Qt::QueuedConnection);
    return true;
}

} // namespace corvane::hmi
