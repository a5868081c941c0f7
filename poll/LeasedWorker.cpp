#include "poll/LeasedWorker.h"

#include <QDebug>
#include <QMetaObject>
#include <QThread>

namespace corvane::hmi {

LeasedWorker::LeasedWorker(const char* logName, QObject* parent)
    : QObject(parent), logName_(logName)
{
}

LeasedWorker::~LeasedWorker() = default;

void LeasedWorker::setLease(HandLease lease)
{
    givenHand_.store(lease.hand());
    const quint32 changes = changes_.fetch_add(1) + 1;
    if (QThread::currentThread() == thread()) {
        store(std::move(lease), changes);
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, lease = std::move(lease), changes]() mutable { store(std::move(lease), changes); },
        Qt::QueuedConnection);
}

quint64 LeasedWorker::release()
{
    dropLease();
    const quint64 token = releases_.fetch_add(1) + 1;
    // Queued behind the drop: by the time it runs, the worker is between two
    // calls or idle, and the changed count keeps it off the old hand.
    QMetaObject::invokeMethod(this, [this, token] { emit released(token); }, Qt::QueuedConnection);
    return token;
}

void LeasedWorker::store(HandLease lease, quint32 changes)
{
    // A later change may be on its way already: the newest count decides.
    lease_ = std::move(lease);
    leaseChanges_ = changes;
}

HandLease LeasedWorker::callLease()
{
    if (leaseChanges_ != changes_.load())
        return HandLease();
    if (!lease_.isLive()) {
        // The session ended: the link may go, here and now, between calls.
        lease_.reset();
        return HandLease();
    }
    return lease_;
}

void LeasedWorker::noteDropped(const char* what) const
{
    qDebug().noquote() << QStringLiteral("[%1] %2 dropped: the connection it was given for has ended")
                              .arg(QLatin1String(logName_), QLatin1String(what));
}

} // namespace corvane::hmi
